#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"

// Sample colours of a colour type on a regular grid over its channel bounds, one per
// column, last channel fastest. steps = 1 gives the type's white alone; grids of more
// than 2^31 - 1 nodes and negative steps are MvErr::ArgErr.
MV_EXPORT MvMatrix MakeColorGrid(int colorType, int steps);
// The nodes of that grid that lie on the two-dimensional faces of the channel cube (at
// most two coordinates strictly inside). steps below 2 choose 11 steps for up to three
// channels, fewer for more channels.
MV_EXPORT MvMatrix MakeGridSurface(int colorType, int steps);

// The name the ink models know MakeColorGrid by.
inline MvMatrix GetDeviceGrid(int colorType, int steps) { return MakeColorGrid(colorType, steps); }
