#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvMath/MvDataPtr.h"

class MvVector;
class MvVectorData;
class MvProgress;

// Any matrix-like object that the numerics accept.
class MV_EXPORT MvMatrixData {
public:
    virtual ~MvMatrixData() = default;
    virtual MvMatrixData& Assign(const MvMatrixData& src) = 0;
    virtual int GetRows() const = 0;
    virtual int GetCols() const = 0;
    virtual void SetSize(int rows, int cols) = 0;
    virtual double GetValue(int row, int col) const = 0;
    virtual double& GetValueRef(int row, int col) = 0;
    virtual int GetColorType() const = 0;
    virtual void SetColorType(int type) = 0;

protected:
    MvMatrixData() = default;
    MvMatrixData(const MvMatrixData&) = default;
    MvMatrixData& operator=(const MvMatrixData&) = default;
};

// ToString and FromString flags.
constexpr int kMvMatrixNoHeader = 1;    // no "rows cols type" header
constexpr int kMvMatrixLineBreaks = 2;  // a line feed after the header and after each row
// Both flags: the free form, whose size follows from the lines of the text.
constexpr int kMvMatrixFreeForm = kMvMatrixNoHeader | kMvMatrixLineBreaks;

// The dense matrix of doubles, stored row by row, with a colour type (0 for none). Point
// sets are matrices with one point per column and one channel per row. Copies share one
// block of values until one of them writes; an empty matrix (rows or cols <= 0) holds no
// block. One matrix object is used by one thread at a time; matrices sharing a block may
// live in any threads.
class MV_EXPORT MvMatrix : public MvMatrixData {
public:
    // Values start at 0.
    explicit MvMatrix(int rows = 0, int cols = 0, int colorType = 0);
    MvMatrix(const MvMatrix& other) :
        MvMatrixData(other), mBlock(other.mBlock), mColorType(other.mColorType), mRows(other.mRows),
        mCols(other.mCols)
    {
        if (mBlock)
            mBlock->AddOwner();
    }
    // Moved-from matrices are 0 x 0.
    MvMatrix(MvMatrix&& other) noexcept :
        mBlock(other.mBlock), mColorType(other.mColorType), mRows(other.mRows), mCols(other.mCols)
    {
        other.mBlock = nullptr;
        other.mRows = other.mCols = 0;
    }
    // Size, colour type and every value through the source's getters.
    explicit MvMatrix(const MvMatrixData& src);
    // A column matrix of the vector's values and colour type.
    explicit MvMatrix(const MvVector& column);
    MvMatrix& operator=(const MvMatrix& other);
    MvMatrix& operator=(MvMatrix&& other) noexcept;
    ~MvMatrix() override
    {
        if (mBlock)
            mBlock->DropOwner();
    }

    // Colour type, size and values of the source.
    MvMatrix& Assign(const MvMatrixData& src) override;
    // A column matrix of the vector.
    MvMatrix& Assign(const MvVectorData& column);
    int GetRows() const override { return mRows; }
    int GetCols() const override { return mCols; }
    // Elements inside both the old and the new size keep their values, the others are 0.
    void SetSize(int rows, int cols) override;
    double GetValue(int row, int col) const override;  // MvErr::IndexError outside the matrix
    double& GetValueRef(int row, int col) override;    // detaches; MvErr::IndexError outside
    int GetColorType() const override { return mColorType; }
    void SetColorType(int type) override { mColorType = type; }

    // The header "rows cols type " unless kMvMatrixNoHeader, then every element printed
    // with format ("%f " when null) in row-major order; kMvMatrixLineBreaks adds a line
    // feed after the header and after each row. Returns out.
    virtual MvString& ToString(MvString& out, const char* format = nullptr, int flags = 0) const;
    // Reads the form ToString wrote with the same flags (a comma reads as the decimal
    // point in the fixed forms, separates numbers in the free form). Bad text is MvErr::FormatErr;
    // a failed read leaves the matrix unchanged.
    virtual void FromString(const MvString& text, int flags = 0);

    double operator()(int row, int col) const
    {
        if (row < 0 || row >= mRows || col < 0 || col >= mCols)
            RaiseIndex();
        return mBlock->GetData()[int64_t(row) * mCols + col];
    }
    // The row-major values; null without a block.
    const double* GetData() const { return mBlock ? mBlock->GetData() : nullptr; }
    void MakeUnique()
    {
        if (mBlock && mBlock->IsShared())
            Detach();
    }

    // SetSize(rows, cols), then rows * cols values (doubles: 1.0, not 1) row by row.
    void SetValues(int rows, int cols, ...);
    void Fill(double x);
    void SetIdentity();  // any shape

    // Vectors carry the matrix's colour type. Indexes outside the matrix and vectors of
    // another length are MvErr::IndexError.
    MvVector GetRow(int i) const;
    MvVector GetColumn(int j) const;
    void SetRow(int i, const MvVector& v);
    void SetColumn(int j, const MvVector& v);
    // index -1 appends. An empty matrix becomes a column matrix of v (with v's colour
    // type); a matrix with another row count than v's dimension is MvErr::ArgErr.
    void InsertColumn(int index, const MvVector& v);
    void RemoveColumn(int j);
    void RemoveRow(int i);
    // result = the nrows x ncols block at (row, col), with this matrix's colour type.
    void GetSubMatrix(MvMatrix& result, int row, int col, int nrows, int ncols) const;
    // Writes the block at (row, col); a block reaching outside is MvErr::IndexError.
    void SetSubMatrix(int row, int col, const MvMatrix& block);

    MvMatrix Pow(double e) const;
    MvMatrix PowSigned(double e) const;  // -((-x)^e) for x < 0

    MvMatrix& operator*=(double x);
    MvMatrix& operator-=(double x);
    MvMatrix& operator/=(double x);  // x = 0: MvErr::DivZero
    MvMatrix& operator+=(const MvMatrix& other);  // sizes differ: MvErr::DimMismatch

    // Over all elements in row-major order. Sum, Mean and Norm of an empty matrix are 0;
    // Max, Min and AbsMax raise MvErr::DimMismatch for it.
    double Sum() const;
    double Mean() const;
    double Norm() const;  // Frobenius
    double Max() const;
    double Min() const;
    double AbsMax() const;  // sign kept; the first of equal magnitudes
    // Same size and every element equal (a NaN element makes them unequal).
    bool operator==(const MvMatrix& other) const;
    bool IsDiagonal(double tol) const;
    // Square, non-empty, off-diagonal magnitudes <= tol, diagonal within tol of its first
    // element, which lies within tol of 1.
    bool IsIdentity(double tol) const;

    // Point sets, in MvMathTools.cpp. Keeps one column (the lowest index) of every group
    // of ClusterColumns(*this, tolerance) and compacts this matrix, other (may be this
    // matrix) and, when given, the per-column text fields alike. Column 0 always stays.
    void RemoveDuplicateColumns(MvMatrix& other, double tolerance, MvArray<MvArray<MvString>>* fields = nullptr);
    // The column nearest to v among the columns start .. count-1 (the earlier one on
    // ties, an exact hit ends the scan), or -1 with distance sqrt(DBL_MAX) when v's
    // dimension differs from the row count or no column is scanned. A negative start is
    // MvErr::IndexError.
    int FindNearestColumn(const MvVector& v, double* distance = nullptr, int start = 0) const;

    // Linear algebra, in MvLinearAlgebra.cpp. Results may be this matrix itself.
    // Singularity is an exact zero (value, determinant or pivot), no tolerance. mode, for
    // a singular matrix: 0 MvErr::SingularMatrixErr, 1 an empty result, 2 rows of zero pivot become 0.
    // Not square: MvErr::DimMismatch. The inverse has colour type 0.
    MvMatrix& Invert(MvMatrix& result, int mode = 0) const;
    // The generalised inverse: method 0 through the normal equations (tolerance unused),
    // 1 through the singular values, keeping those above tolerance times the largest.
    // Other methods: MvErr::ArgErr. Colour type 0.
    MvMatrix& PseudoInverse(MvMatrix& result, int method = 0, double tolerance = 1e-6,
        MvProgress* progress = nullptr) const;
    // this = u * w * transpose(v), with k = min(rows, cols): u rows x k, w k x k diagonal,
    // v cols x k. The singular values are not sorted and are non-negative once converged.
    void SVD(MvMatrix& u, MvMatrix& w, MvMatrix& v, MvProgress* progress = nullptr) const;
    // The decomposition proper for rows >= cols (else MvErr::ArgErr): u rows x cols, w and v
    // cols x cols. Progress advances by 1 / (2 cols) per reduction step and per value.
    void DecomposeSVD(MvMatrix& u, MvMatrix& w, MvMatrix& v, MvProgress* progress = nullptr) const;
    // The first row k >= start whose |(k, start)| is the largest; start when all are 0.
    int FindPivotRow(int start) const;

private:
    [[noreturn]] static void RaiseIndex();
    void Detach();
    int64_t ElementCount() const { return mRows > 0 && mCols > 0 ? int64_t(mRows) * mCols : 0; }
    double* Values() { return mBlock ? mBlock->GetData() : nullptr; }
    const double* Values() const { return mBlock ? mBlock->GetData() : nullptr; }

    MvRefDataPtr<double>* mBlock = nullptr;  // rows * cols values, row-major
    int32_t mColorType = 0;
    int32_t mRows = 0;
    int32_t mCols = 0;
};

// Matrix product; A's colour type when both are square of one size with equal types,
// else 0. A.cols != B.rows is MvErr::DimMismatch.
MV_EXPORT MvMatrix operator*(const MvMatrix& a, const MvMatrix& b);
MV_EXPORT MvMatrix operator+(const MvMatrix& a, const MvMatrix& b);  // sizes differ: MvErr::DimMismatch
MV_EXPORT MvMatrix operator-(const MvMatrix& a, const MvMatrix& b);
// x = 1 (or 0 for plus and minus) and empty matrices give a copy sharing a's block.
MV_EXPORT MvMatrix operator*(const MvMatrix& a, double x);
MV_EXPORT MvMatrix operator*(double x, const MvMatrix& a);
MV_EXPORT MvMatrix operator+(const MvMatrix& a, double x);
MV_EXPORT MvMatrix operator-(const MvMatrix& a, double x);
MV_EXPORT MvMatrix operator/(const MvMatrix& a, double x);  // times 1/x; x = 0: MvErr::DivZero
MV_EXPORT MvMatrix Pow(const MvMatrix& a, double e);
// Matrix times column vector, typed like m; m.cols != v's dimension is MvErr::DimMismatch.
MV_EXPORT MvVector operator*(const MvMatrix& m, const MvVector& v);
MV_EXPORT MvMatrix Transpose(const MvMatrix& a);  // colour type 0
// x * v added to every column of a; v's dimension != a.rows is MvErr::DimMismatch.
MV_EXPORT MvMatrix AddToColumns(const MvMatrix& a, double x, const MvVector& v);
