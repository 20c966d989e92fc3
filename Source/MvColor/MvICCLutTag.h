#pragma once

#include <cstdint>

#include "MvColor/MvICCTag.h"

// lut8 ("mft1") and lut16 ("mft2") tags: everything is read from the data on each call.
class MV_EXPORT MvICCLutTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICCLutTag)
public:
    MvICCLutTag(uint32_t signature, uint32_t type);
    void SwapByteOrder() override;
};

// lutAtoB ("mAB ") and lutBtoA ("mBA ") tags.
class MV_EXPORT MvICC4LutTag : public MvICCTag {
    MV_DECLARE_CLASS(MvICC4LutTag)
public:
    MvICC4LutTag(uint32_t signature, uint32_t type);
    void SwapByteOrder() override;
};
