#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvVector.h"

// The channel bounds of a colour type in an encoding (0 plain values, 1 8-bit and 2
// 16-bit codes), which the colour-type services install (MvColors::GetMinVector and
// GetMaxVector) for the lookup tables below them; either may throw MvError for a type
// without bounds. Without them the tables convert every destination over 0..1.
struct MvColorTypeBounds {
    MvVector (*min)(int type, int encoding);
    MvVector (*max)(int type, int encoding);
};
// bounds must live until the process ends; null removes them.
MV_EXPORT void SetColorTypeBounds(const MvColorTypeBounds* bounds);
// The installed bounds, null before.
MV_EXPORT const MvColorTypeBounds* GetColorTypeBounds();
