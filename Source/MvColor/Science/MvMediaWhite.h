#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// Media-white modes of FindMediaWhite.
constexpr int kMvMediaWhiteBrightest = 0;  // the largest X + Y + Z

// The media white of measured colours (one per column, any colour type ColorConvert
// brings to 'XYZ '). Mode 0 takes the column whose XYZ has the largest X + Y + Z, the
// first of equal ones. color receives that column in the matrix's own type, white its
// XYZ and *index (when given) its column; a matrix without columns gives empty vectors
// and -1. Another mode is MvErr::ArgErr.
MV_EXPORT void FindMediaWhite(const MvMatrix& measured, MvVector& color, MvVector& white, int mode, int* index);
