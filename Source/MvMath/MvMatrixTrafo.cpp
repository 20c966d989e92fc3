/*
 * Maps a vector by one matrix product. The matrix itself is the record of both dimensions and of
 * the destination colour type, so just the source colour type is kept beside it.
 */
#include "MvMath/MvMatrixTrafo.h"

MV_IMPLEMENT_CLASS(MvMatrixTrafo, MvTrafo)

MvMatrixTrafo::~MvMatrixTrafo() = default;

int MvMatrixTrafo::GetSrcDim() const { return mMatrix.GetCols(); }

int MvMatrixTrafo::GetDstDim(int /*srcDim*/) const { return mMatrix.GetRows(); }

int MvMatrixTrafo::GetSrcColorType() const { return mSrcColorType; }

int MvMatrixTrafo::GetDstColorType(int /*srcColorType*/) const { return mMatrix.GetColorType(); }

bool MvMatrixTrafo::Prepare(int /*srcColorType*/) { return true; }

MvVector MvMatrixTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    if (mMatrix.GetCols() < 1)
        return in;
    return mMatrix * in;
}

void MvMatrixTrafo::SetSrcColorType(int colorType) { mSrcColorType = colorType; }

// The type is held in the matrix, so a later SetMatrix replaces it too.
void MvMatrixTrafo::SetDstColorType(int colorType) { mMatrix.SetColorType(colorType); }

MvMatrix MvMatrixTrafo::GetMatrix() const { return mMatrix; }

void MvMatrixTrafo::SetMatrix(const MvMatrix& matrix) { mMatrix = matrix; }
