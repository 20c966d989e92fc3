#pragma once

#include "MvCore/MvDefs.h"

// CIELAB companding and the CIE 1976 lightness, on the scale Y = 100 for the white.
// Stateless; callable from any thread.

// t^(1/3) above (6/29)^3, the linear segment down to -(6/29)^3 and its point-symmetric
// continuation about (0, 16/116) below, so slightly negative XYZ stay finite and monotone.
MV_EXPORT double LabF(double t);
MV_EXPORT double LabFInverse(double f);

// Relative luminance Y (0..100) of a CIE 1976 lightness L* (0..100) and back.
MV_EXPORT double LightnessToY(double lightness);
MV_EXPORT double LightnessFromY(double y);
// The names the numerics use for the same two conversions.
inline double LightnessToLuminance(double lightness) { return LightnessToY(lightness); }
inline double LuminanceToLightness(double y) { return LightnessFromY(y); }
