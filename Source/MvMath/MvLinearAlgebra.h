#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"

// Inversion, pseudo-inverse and singular value decomposition are members of MvMatrix
// (Invert, PseudoInverse, SVD, DecomposeSVD, FindPivotRow), defined in MvLinearAlgebra.cpp.

// The inverse of a square matrix; a singular one is MvErr::SingularMatrixErr, a non-square one
// MvErr::DimMismatch.
MV_EXPORT MvMatrix Inverse(const MvMatrix& a);
// sqrt(a * a + b * b) without overflow or destructive underflow.
MV_EXPORT double Pythag(double a, double b);
