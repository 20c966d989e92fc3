#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvTrafo.h"

// Multiplies the input vector by a matrix: rows = output dimension, columns = input
// dimension, the matrix's colour type is the destination colour type. An empty matrix is
// the identity. Only the type key is stored; no direct pixel paths.
class MV_EXPORT MvMatrixTrafo : public MvTrafo {
    MV_DECLARE_CLASS(MvMatrixTrafo)
public:
    MvMatrixTrafo() = default;
    ~MvMatrixTrafo() override;

    int GetSrcDim() const override;               // matrix columns
    int GetDstDim(int srcDim) const override;     // matrix rows
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;  // the matrix's colour type
    bool Prepare(int srcColorType) override;      // true
    // matrix x in, typed like the matrix; an input of another dimension than the column
    // count is MvErr::DimMismatch.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    virtual void SetSrcColorType(int colorType);
    virtual void SetDstColorType(int colorType);
    virtual MvMatrix GetMatrix() const;
    virtual void SetMatrix(const MvMatrix& matrix);  // shares the argument's values

private:
    MvMatrix mMatrix;
    int32_t mSrcColorType = 0;
};
