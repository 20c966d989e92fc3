/*
 * Two ICC lookup table tag classes that set their type at construction and leave the byte swapping
 * to MvICCTag.
 */
#include "MvColor/MvICCLutTag.h"

MV_IMPLEMENT_CLASS(MvICCLutTag, MvICCTag)

MvICCLutTag::MvICCLutTag(uint32_t signature, uint32_t type) : MvICCTag(signature) { SetType(type); }

void MvICCLutTag::SwapByteOrder() { MvICCTag::SwapByteOrder(); }

MV_IMPLEMENT_CLASS(MvICC4LutTag, MvICCTag)

MvICC4LutTag::MvICC4LutTag(uint32_t signature, uint32_t type) : MvICCTag(signature) { SetType(type); }

void MvICC4LutTag::SwapByteOrder() { MvICCTag::SwapByteOrder(); }
