#pragma once

#include "MvCore/MvDefs.h"

class MvVector;

// The ICC parametric curve ('para') of function type 0 to 4 at x in [0, 1], with the
// parameters in tag order g, a, b, c, d, e, f (only those the type uses are read):
//   0: x^g
//   1: (a x + b)^g for x >= -b/a (always when a = 0), else 0
//   2: (a x + b)^g + c for x >= -b/a (always when a = 0), else c
//   3: (a x + b)^g for x >= d, else c x
//   4: (a x + b)^g + e for x >= d, else c x + f
// The result is clamped to [0, 1]. x outside [0, 1] (NaN included) and a negative base of
// the power are MvErr::OutOfRange, another type MvErr::ArgErr, a missing parameter MvErr::IndexError.
MV_EXPORT double EvaluateICCParametricCurve(int type, const MvVector& params, double x);
