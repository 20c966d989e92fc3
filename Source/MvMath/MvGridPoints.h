#pragma once

#include "MvCore/MvDefs.h"

// Grid codes of sampled lookup tables and device links: a positive code is the number of
// grid points per input channel; 0 and -1, -2, -4 .. -7 pick a predefined size by the
// number of input channels; -3 means "no link" and passes through unchanged.
constexpr int kMvGridNoLink = -3;

// Grid points per input for a grid code and an input channel count (below 1 counts as 1,
// above 15 as 15). A code below -7 is MvErr::ArgErr.
MV_EXPORT int GetGridPointCount(int inputCount, int gridCode);
// The next grid size of the series 2, 3, 5, 9, 17, 33, 65 at or above count (65 at most);
// 0 or less unchanged.
MV_EXPORT int NextGridPointCount(int count);
// 2^k + 1 for k above 0, else k.
MV_EXPORT int GridPointsFromShift(int k);
