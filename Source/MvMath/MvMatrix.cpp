/*
 * Holds and computes on a dense matrix of doubles, stored row by row in a block that several
 * matrices can share through an owner count. Assignment shares the block; in-place writers call
 * MakeUnique before they take a write pointer, while operations that change the size build a fresh
 * block and swap it in with ReplaceBlock. A matrix without elements has no block but keeps its row
 * and column counts, so element access is guarded by a null test or an element count. Operators
 * that return a new matrix check sizes first, then fill a result through a raw pointer. ToString
 * and FromString turn the same layout into text and back.
 */
#include "MvMath/MvMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "MvMath/MvNumberText.h"
#include "MvMath/MvVector.h"

namespace {

// The zero fill is relied on: SetSize leaves new cells untouched after copying the overlap, and
// the matrix product adds its terms straight into the block.
MvRefDataPtr<double>* NewBlock(int64_t count)
{
    auto* block = new MvRefDataPtr<double>(uint64_t(count));
    std::fill_n(block->GetData(), count, 0.0);
    return block;
}

// Lets go of the matrix's block, if any, and puts fresh (owned once, may be null) in its place.
void ReplaceBlock(MvRefDataPtr<double>*& block, MvRefDataPtr<double>* fresh)
{
    // Dropping the owner may end the old block's life, so callers copy what they need out of it
    // before they get here.
    if (block)
        block->DropOwner();
    block = fresh;
}

// Rows or columns a matrix header may declare. The element count is bounded by the text
// itself; this bounds an empty matrix, whose text form still has a line per row.
constexpr int kMaxTextSize = 1 << 24;

// The range from tab to carriage return also takes in line feed, vertical tab and form feed; the
// test does not depend on the locale.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Rows and columns are compared separately, so 2x3 against 3x2 fails although both have six
// elements. Colour types may differ.
void CheckSameSize(const MvMatrix& a, const MvMatrix& b)
{
    if (a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols())
        MV_RAISE(DimMismatch, "matrix sizes differ");
}

bool IsEmpty(const MvMatrix& m) { return m.GetRows() <= 0 || m.GetCols() <= 0; }

// The product is formed in 64 bits: 70000 rows by 70000 columns make 4.9e9 elements, more than an
// int holds.
int64_t CountOf(const MvMatrix& m) { return IsEmpty(m) ? 0 : int64_t(m.GetRows()) * m.GetCols(); }

// A matrix of a's size and colour type whose every element is op(element of a).
template <class Op>
MvMatrix Mapped(const MvMatrix& a, Op op)
{
    MvMatrix result(a.GetRows(), a.GetCols(), a.GetColorType());
    const int64_t count = CountOf(a);
    // Must come before GetValueRef(0, 0), which raises IndexError on a matrix without elements.
    if (count == 0)
        return result;
    const double* x = a.GetData();
    double* r = &result.GetValueRef(0, 0);
    for (int64_t i = 0; i < count; ++i)
        r[i] = op(x[i]);
    return result;
}

// Element-wise op over two matrices of one size. The result takes a's colour type; b's is ignored.
// Without elements, a itself is returned.
template <class Op>
MvMatrix Combined(const MvMatrix& a, const MvMatrix& b, Op op)
{
    CheckSameSize(a, b);
    const int64_t count = CountOf(a);
    if (count == 0)
        return a;
    MvMatrix result(a.GetRows(), a.GetCols(), a.GetColorType());
    const double* x = a.GetData();
    const double* y = b.GetData();
    double* r = &result.GetValueRef(0, 0);
    for (int64_t i = 0; i < count; ++i)
        r[i] = op(x[i], y[i]);
    return result;
}

}  // namespace

void MvMatrix::RaiseIndex() { MV_RAISE(IndexError, "matrix index"); }

MvMatrix::MvMatrix(int rows, int cols, int colorType) : mColorType(colorType), mRows(rows), mCols(cols)
{
    // Sizes are stored as given, even when they are 0 or negative; a block is allocated only if
    // there are elements to hold.
    if (const int64_t count = ElementCount())
        mBlock = NewBlock(count);
}

MvMatrix::MvMatrix(const MvMatrixData& src) :
    MvMatrix(src.GetRows(), src.GetCols(), src.GetColorType())
{
    // Elements come one by one through GetValue because the source promises no memory layout. The
    // pointer is null for a matrix without elements, which ends the loop at once.
    double* values = Values();
    for (int r = 0; r < mRows && values; ++r)
        for (int c = 0; c < mCols; ++c)
            values[int64_t(r) * mCols + c] = src.GetValue(r, c);
}

MvMatrix::MvMatrix(const MvVector& column) : MvMatrix(column.GetDim(), 1, column.GetColorType())
{
    // With a single column the row-major index equals the row number, so the vector can be copied
    // in one piece.
    if (mBlock)
        std::memcpy(mBlock->GetData(), column.GetBuffer(), sizeof(double) * size_t(mRows));
}

// Shares the other matrix's block instead of copying elements; the two part when one of them is
// next written through MakeUnique.
MvMatrix& MvMatrix::operator=(const MvMatrix& other)
{
    if (this == &other)
        return *this;
    if (other.mBlock)
        other.mBlock->AddOwner();
    if (mBlock)
        mBlock->DropOwner();
    mBlock = other.mBlock;
    mColorType = other.mColorType;
    mRows = other.mRows;
    mCols = other.mCols;
    return *this;
}

MvMatrix& MvMatrix::operator=(MvMatrix&& other) noexcept
{
    if (this == &other)
        return *this;
    if (mBlock)
        mBlock->DropOwner();
    mBlock = other.mBlock;
    mColorType = other.mColorType;
    mRows = other.mRows;
    mCols = other.mCols;
    // The source gives up its ownership without a DropOwner, since this matrix has taken it over.
    // It is left as a 0x0 matrix that keeps its colour type.
    other.mBlock = nullptr;
    other.mRows = other.mCols = 0;
    return *this;
}

// Gives this matrix a private copy of the elements, while other owners keep the old block. mBlock
// must not be null.
void MvMatrix::Detach()
{
    const uint64_t count = mBlock->GetCount();
    auto* fresh = new MvRefDataPtr<double>(count);
    std::memcpy(fresh->GetData(), mBlock->GetData(), sizeof(double) * count);
    ReplaceBlock(mBlock, fresh);
}

MvMatrix& MvMatrix::Assign(const MvMatrixData& src)
{
    mColorType = src.GetColorType();
    SetSize(src.GetRows(), src.GetCols());
    // Needed even after SetSize: an unchanged size returns early there and can leave a block that
    // is still shared with other matrices.
    MakeUnique();
    double* values = Values();
    for (int r = 0; r < mRows && values; ++r)
        for (int c = 0; c < mCols; ++c)
            values[int64_t(r) * mCols + c] = src.GetValue(r, c);
    return *this;
}

MvMatrix& MvMatrix::Assign(const MvVectorData& column)
{
    mColorType = column.GetColorType();
    SetSize(column.GetDim(), 1);
    MakeUnique();
    double* values = Values();
    for (int r = 0; r < mRows && values; ++r)
        values[r] = column.GetValue(r);
    return *this;
}

// Keeps the overlapping top left part and sets new cells to 0: the rows 1 2 3 and 4 5 6 resized to
// 3x2 become 1 2, 4 5 and 0 0. A size without elements releases the block but is still recorded.
void MvMatrix::SetSize(int rows, int cols)
{
    if (rows == mRows && cols == mCols)
        return;
    const int64_t count = rows > 0 && cols > 0 ? int64_t(rows) * cols : 0;
    MvRefDataPtr<double>* fresh = count ? NewBlock(count) : nullptr;
    if (fresh && mBlock) {
        const int keepRows = std::min(rows, mRows);
        const int keepCols = std::min(cols, mCols);
        const double* from = mBlock->GetData();
        double* to = fresh->GetData();
        // Copied row by row because the row stride changes with the column count; mCols must still
        // be the old width here.
        for (int r = 0; r < keepRows; ++r)
            std::memcpy(to + int64_t(r) * cols, from + int64_t(r) * mCols, sizeof(double) * size_t(keepCols));
    }
    ReplaceBlock(mBlock, fresh);
    mRows = rows;
    mCols = cols;
}

double MvMatrix::GetValue(int row, int col) const { return (*this)(row, col); }

// The reference points into the block. Do not hold it across an assignment from this matrix: the
// block is then shared, and a write through the old reference would change both matrices. Loops
// take the pointer once instead of calling this for each element, which would repeat the checks.
double& MvMatrix::GetValueRef(int row, int col)
{
    if (row < 0 || row >= mRows || col < 0 || col >= mCols)
        RaiseIndex();
    MakeUnique();
    return mBlock->GetData()[int64_t(row) * mCols + col];
}

// Takes exactly rows * cols further arguments, row by row. Each must be a double: va_arg reads
// them as such, so write 1.0 and not 1.
void MvMatrix::SetValues(int rows, int cols, ...)
{
    SetSize(rows, cols);
    MakeUnique();
    double* values = Values();
    va_list args;
    va_start(args, cols);
    for (int64_t i = 0; i < ElementCount(); ++i)
        values[i] = va_arg(args, double);
    va_end(args);
}

void MvMatrix::Fill(double x)
{
    MakeUnique();
    std::fill_n(Values(), ElementCount(), x);
}

// Works for any shape: a 2x3 matrix gets the rows 1 0 0 and 0 1 0. The size is not changed.
void MvMatrix::SetIdentity()
{
    MakeUnique();
    double* values = Values();
    for (int r = 0; r < mRows && values; ++r)
        for (int c = 0; c < mCols; ++c)
            values[int64_t(r) * mCols + c] = r == c ? 1.0 : 0.0;
}

// Rows, columns and blocks.

MvVector MvMatrix::GetRow(int i) const
{
    if (i < 0 || i >= mRows)
        MV_RAISE(IndexError, "row outside the matrix");
    const double* values = Values();
    // A row is contiguous, so a pointer to its first element is enough. A row of a matrix without
    // columns is valid and gives an empty vector.
    return MvVector(std::max(mCols, 0), mColorType, values ? values + int64_t(i) * mCols : nullptr);
}

MvVector MvMatrix::GetColumn(int j) const
{
    if (j < 0 || j >= mCols)
        MV_RAISE(IndexError, "column outside the matrix");
    MvVector column(std::max(mRows, 0), mColorType);
    double* out = column.GetBuffer();
    const double* values = Values();
    // The elements of a column lie mCols apart, so they are gathered one at a time.
    for (int r = 0; r < mRows && values; ++r)
        out[r] = values[int64_t(r) * mCols + j];
    return column;
}

void MvMatrix::SetRow(int i, const MvVector& v)
{
    // A vector of the wrong length is reported as IndexError too, and both tests come before
    // anything is changed.
    if (i < 0 || i >= mRows || v.GetDim() != mCols)
        MV_RAISE(IndexError, "row outside the matrix or of another length");
    MakeUnique();
    if (double* values = Values())
        std::memcpy(values + int64_t(i) * mCols, v.GetBuffer(), sizeof(double) * size_t(mCols));
}

void MvMatrix::SetColumn(int j, const MvVector& v)
{
    if (j < 0 || j >= mCols || v.GetDim() != mRows)
        MV_RAISE(IndexError, "column outside the matrix or of another length");
    MakeUnique();
    double* values = Values();
    const double* in = v.GetBuffer();
    for (int r = 0; r < mRows && values; ++r)
        values[int64_t(r) * mCols + j] = in[r];
}

void MvMatrix::InsertColumn(int index, const MvVector& v)
{
    // -1 means append, the same as passing the current column count.
    if (index == -1)
        index = std::max(mCols, 0);
    if (index < 0 || index > std::max(mCols, 0))
        MV_RAISE(IndexError, "column position outside the matrix");
    // A matrix without elements takes over the vector's length and colour type, whatever row count
    // it had: a 5x0 matrix given three values becomes 3x1. The length test below therefore applies
    // only when there are elements.
    if (ElementCount() == 0) {
        *this = MvMatrix(v);
        return;
    }
    if (v.GetDim() != mRows)
        MV_RAISE(ArgErr, "column of another length than the matrix");
    // Tested before the addition below, which would overflow.
    if (mCols == INT32_MAX)
        MV_RAISE(OutOfRange, "too many matrix columns");
    const int cols = mCols + 1;
    MvRefDataPtr<double>* fresh = NewBlock(int64_t(mRows) * cols);
    const double* from = mBlock->GetData();
    double* to = fresh->GetData();
    const double* in = v.GetBuffer();
    for (int r = 0; r < mRows; ++r) {
        const double* src = from + int64_t(r) * mCols;
        double* dst = to + int64_t(r) * cols;
        // Each row is copied in two pieces around the new element. Inserting 9 at index 1 into 1 2
        // 3 copies 1, writes 9, then copies the remaining mCols - index = 2 values, giving 1 9 2
        // 3.
        std::memcpy(dst, src, sizeof(double) * size_t(index));
        dst[index] = in[r];
        std::memcpy(dst + index + 1, src + index, sizeof(double) * size_t(mCols - index));
    }
    ReplaceBlock(mBlock, fresh);
    mCols = cols;
}

void MvMatrix::RemoveColumn(int j)
{
    if (j < 0 || j >= mCols)
        MV_RAISE(IndexError, "column outside the matrix");
    const int cols = mCols - 1;
    // Removing the last column leaves no block, but the row count stays: 3x1 becomes 3x0.
    MvRefDataPtr<double>* fresh = mRows > 0 && cols > 0 ? NewBlock(int64_t(mRows) * cols) : nullptr;
    if (fresh && mBlock) {
        const double* from = mBlock->GetData();
        double* to = fresh->GetData();
        for (int r = 0; r < mRows; ++r) {
            const double* src = from + int64_t(r) * mCols;
            double* dst = to + int64_t(r) * cols;
            std::memcpy(dst, src, sizeof(double) * size_t(j));
            // cols is already the reduced width, so cols - j values follow the removed one. With 4
            // columns and j = 1, one value is copied before the gap and 3 - 1 = 2 after it.
            std::memcpy(dst + j, src + j + 1, sizeof(double) * size_t(cols - j));
        }
    }
    ReplaceBlock(mBlock, fresh);
    mCols = cols;
}

void MvMatrix::RemoveRow(int i)
{
    if (i < 0 || i >= mRows)
        MV_RAISE(IndexError, "row outside the matrix");
    const int rows = mRows - 1;
    MvRefDataPtr<double>* fresh = rows > 0 && mCols > 0 ? NewBlock(int64_t(rows) * mCols) : nullptr;
    if (fresh && mBlock) {
        const double* from = mBlock->GetData();
        double* to = fresh->GetData();
        const size_t rowBytes = sizeof(double) * size_t(mCols);
        // Rows are contiguous and keep their width, so the parts above and below the removed row
        // each move with one copy.
        std::memcpy(to, from, rowBytes * size_t(i));
        std::memcpy(to + int64_t(i) * mCols, from + int64_t(i + 1) * mCols, rowBytes * size_t(rows - i));
    }
    ReplaceBlock(mBlock, fresh);
    mRows = rows;
}

void MvMatrix::GetSubMatrix(MvMatrix& result, int row, int col, int nrows, int ncols) const
{
    // The sums are formed in 64 bits so that a large start plus a large size cannot wrap and pass.
    // An empty block may start right at the edge, for example at row == mRows with nrows 0.
    if (row < 0 || col < 0 || nrows < 0 || ncols < 0 || int64_t(row) + nrows > mRows ||
        int64_t(col) + ncols > mCols)
        MV_RAISE(IndexError, "block outside the matrix");
    MvMatrix block(nrows, ncols, mColorType);
    if (block.mBlock) {
        const double* from = Values();
        double* to = block.mBlock->GetData();
        for (int i = 0; i < nrows; ++i)
            std::memcpy(to + int64_t(i) * ncols, from + int64_t(row + i) * mCols + col,
                sizeof(double) * size_t(ncols));
    }
    result = std::move(block);  // result may be this matrix
}

void MvMatrix::SetSubMatrix(int row, int col, const MvMatrix& block)
{
    // Returns before the range test, so a block without elements is accepted at any position.
    if (block.ElementCount() == 0)
        return;
    if (row < 0 || col < 0 || int64_t(row) + block.mRows > mRows || int64_t(col) + block.mCols > mCols)
        MV_RAISE(IndexError, "block reaches outside the matrix");
    MakeUnique();
    const double* from = block.Values();  // after the detach: block may be this matrix
    double* to = Values();
    // If block is this matrix, the range test lets only position 0, 0 through, and source and
    // target are the same memory; memmove allows that, memcpy does not.
    for (int i = 0; i < block.mRows; ++i)
        std::memmove(to + int64_t(row + i) * mCols + col, from + int64_t(i) * block.mCols,
            sizeof(double) * size_t(block.mCols));
}

// Arithmetic.

MvMatrix MvMatrix::Pow(double e) const
{
    // The power is taken element by element, not as a repeated matrix product. Exponent 1 returns
    // a plain copy. As std::pow does, a negative element with a fractional exponent gives NaN.
    if (e == 1.0 || ElementCount() == 0)
        return *this;
    return Mapped(*this, [e](double x) { return std::pow(x, e); });
}

MvMatrix MvMatrix::PowSigned(double e) const
{
    if (e == 1.0 || ElementCount() == 0)
        return *this;
    return Mapped(*this, [e](double x) { return SignedPow(x, e); });
}

MvMatrix& MvMatrix::operator*=(double x)
{
    MakeUnique();
    double* values = Values();
    for (int64_t i = 0; i < ElementCount(); ++i)
        values[i] *= x;
    return *this;
}

MvMatrix& MvMatrix::operator-=(double x)
{
    MakeUnique();
    double* values = Values();
    for (int64_t i = 0; i < ElementCount(); ++i)
        values[i] -= x;
    return *this;
}

MvMatrix& MvMatrix::operator/=(double x)
{
    // Raised before MakeUnique, so the matrix is unchanged on failure. Negative zero is caught as
    // well.
    if (x == 0.0)
        MV_RAISE(DivZero, "matrix divided by 0");
    MakeUnique();
    double* values = Values();
    for (int64_t i = 0; i < ElementCount(); ++i)
        values[i] /= x;
    return *this;
}

MvMatrix& MvMatrix::operator+=(const MvMatrix& other)
{
    CheckSameSize(*this, other);
    if (ElementCount() == 0)
        return *this;
    MakeUnique();
    double* values = Values();
    const double* b = other.Values();  // after the detach: other may be this matrix
    for (int64_t i = 0; i < ElementCount(); ++i)
        values[i] += b[i];
    return *this;
}

// Reductions.

double MvMatrix::Sum() const
{
    const double* values = Values();
    double sum = 0.0;
    for (int64_t i = 0; i < ElementCount(); ++i)
        sum += values[i];
    return sum;
}

double MvMatrix::Mean() const
{
    const int64_t count = ElementCount();
    // An empty matrix has mean 0 instead of a division by zero, unlike Max, Min and AbsMax, which
    // raise.
    return count ? Sum() / double(count) : 0.0;
}

// Square root of the sum of squares over all elements: 3 and 4 give 5. An empty matrix gives 0.
double MvMatrix::Norm() const
{
    const double* values = Values();
    double sum = 0.0;
    for (int64_t i = 0; i < ElementCount(); ++i)
        sum += values[i] * values[i];
    return std::sqrt(sum);
}

double MvMatrix::Max() const
{
    if (ElementCount() == 0)
        MV_RAISE(DimMismatch, "maximum of an empty matrix");
    const double* values = Values();
    double m = values[0];
    // Comparisons with NaN are false, so a NaN in the first element stays the result, while later
    // ones are passed over. Min behaves the same way.
    for (int64_t i = 1; i < ElementCount(); ++i)
        if (values[i] > m)
            m = values[i];
    return m;
}

double MvMatrix::Min() const
{
    if (ElementCount() == 0)
        MV_RAISE(DimMismatch, "minimum of an empty matrix");
    const double* values = Values();
    double m = values[0];
    for (int64_t i = 1; i < ElementCount(); ++i)
        if (values[i] < m)
            m = values[i];
    return m;
}

// Returns the element of largest magnitude with its sign: 2, -5, 3 give -5. On equal magnitudes
// the first one wins.
double MvMatrix::AbsMax() const
{
    if (ElementCount() == 0)
        MV_RAISE(DimMismatch, "largest magnitude of an empty matrix");
    const double* values = Values();
    double m = values[0];
    for (int64_t i = 1; i < ElementCount(); ++i)
        if (std::fabs(values[i]) > std::fabs(m))
            m = values[i];
    return m;
}

// Exact comparison without tolerance; the colour type does not count. Sizes must match even
// without elements, so 0x3 differs from 0x5. A NaN makes the result false, even when a matrix is
// compared with itself.
bool MvMatrix::operator==(const MvMatrix& other) const
{
    if (mRows != other.mRows || mCols != other.mCols)
        return false;
    const double* a = Values();
    const double* b = other.Values();
    for (int64_t i = 0; i < ElementCount(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

bool MvMatrix::IsDiagonal(double tol) const
{
    if (mRows != mCols)
        return false;
    const double* values = Values();
    // The negated test makes a NaN off the diagonal fail; written as > tol it would pass. Diagonal
    // elements are not looked at, and a 0x0 matrix counts as diagonal.
    for (int r = 0; r < mRows && values; ++r)
        for (int c = 0; c < mCols; ++c)
            if (r != c && !(std::fabs(values[int64_t(r) * mCols + c]) <= tol))
                return false;
    return true;
}

bool MvMatrix::IsIdentity(double tol) const
{
    if (ElementCount() == 0 || !IsDiagonal(tol))
        return false;
    const double* values = Values();
    const double first = values[0];
    if (!(std::fabs(first - 1.0) <= tol))
        return false;
    // Later diagonal elements are measured against the first one, not against 1: with tol 0.5 a
    // diagonal of 1.5 and 2.0 is accepted.
    for (int i = 1; i < mRows; ++i)
        if (!(std::fabs(values[int64_t(i) * mCols + i] - first) <= tol))
            return false;
    return true;
}

// Text forms.

MvString& MvMatrix::ToString(MvString& out, const char* format, int flags) const
{
    const int64_t count = ElementCount();
    // Only an estimate, 12 characters per element plus room for the header; the cap keeps the
    // value within int.
    MvString text = MvString::WithReserve(int(std::min<int64_t>(12 * count + 40, 1 << 28)));
    const bool lineBreaks = (flags & kMvMatrixLineBreaks) != 0;
    if (!(flags & kMvMatrixNoHeader)) {
        text += MvString::Format("%d %d %ld ", mRows, mCols, long(mColorType));
        if (lineBreaks)
            text += '\n';
    }
    // The format must bring its own separator, like the blank here, or the numbers run together
    // and cannot be read back. This default writes six decimals, so finer digits are lost.
    if (!format)
        format = "%f ";
    const double* values = Values();
    // With line breaks on, rows without columns still write a line end each; the header test in
    // FromString counts on that.
    for (int r = 0; r < mRows; ++r) {
        for (int c = 0; c < mCols && values; ++c)
            MvAppendDouble(text, format, values[int64_t(r) * mCols + c]);
        if (lineBreaks)
            text += '\n';
    }
    out = text;
    return out;
}

void MvMatrix::FromString(const MvString& text, int flags)
{
    // Compared with the whole mask, so each bit of kMvMatrixFreeForm must be set.
    if ((flags & kMvMatrixFreeForm) == kMvMatrixFreeForm) {
        // Numbers separated by blanks or commas; the first line gives the width, later
        // line breaks do not matter.
        const char* p = text.c_str();
        const char* end = p + text.GetLength();
        std::vector<double> values;
        int64_t width = 0;
        bool firstLine = true;
        for (;;) {
            bool lineBreak = false;
            // Line breaks are noticed only while skipping ahead to the next number. For 1 2 3, a
            // line break and 4 5 6, the width stops growing at 3 and the six values make a 2x3
            // matrix.
            for (; p < end && IsCSpace(*p); ++p)
                lineBreak = lineBreak || *p == '\n' || *p == '\r';
            double value = 0.0;
            const char* next = MvScanDouble(p, end, &value);
            // The scan ends at the end of the text or at the first thing that is no number; the
            // values read so far form the matrix.
            if (!next)
                break;
            // Breaks before the first number are ignored, so leading blank lines do not end the
            // first line.
            if (lineBreak && !values.empty())
                firstLine = false;
            if (firstLine)
                ++width;
            values.push_back(value);
            // Stops at a line break and leaves it for the loop above; skipping it here would let
            // the first line run on.
            for (p = next; p < end && (*p == ' ' || *p == '\t' || *p == ','); ++p) {
            }
        }
        MvMatrix result(0, 0, mColorType);
        if (!values.empty()) {
            // width is at least 1 here, because the first value always counts towards it.
            if (int64_t(values.size()) % width != 0)
                MV_RAISE(FormatErr, "matrix text ends inside a row");
            result = MvMatrix(int(int64_t(values.size()) / width), int(width), mColorType);
            std::memcpy(result.mBlock->GetData(), values.data(), sizeof(double) * values.size());
        }
        *this = std::move(result);
        return;
    }

    // In this form a comma is a decimal sign: 1,5 is read as 1.5, while the free form reads it as
    // 1 and 5.
    const MvString copy = text.Find(',') >= 0 ? text.ReplaceChar(',', '.') : text;
    const char* p = copy.c_str();
    const char* end = p + copy.GetLength();
    // Without a header the matrix keeps its present size and colour type, so it must have been
    // sized before the call.
    int rows = mRows;
    int cols = mCols;
    int type = mColorType;
    if (!(flags & kMvMatrixNoHeader)) {
        if (!(p = MvScanInt(p, end, &rows)) || !(p = MvScanInt(p, end, &cols)) ||
            !(p = MvScanInt(p, end, &type)))
            MV_RAISE(FormatErr, "matrix header is not three integers");
        if (rows < 0 || cols < 0)
            MV_RAISE(FormatErr, "matrix header declares a negative size");
        if (rows > kMaxTextSize || cols > kMaxTextSize)
            MV_RAISE(FormatErr, "matrix header declares too many rows or columns");
        // Every row takes at least one character, a number or its line end: a header
        // cannot ask for more rows than the text could have written. Rows without columns
        // and without line ends take none, as ToString writes them: a matrix without
        // elements writes back as the header it was read from.
        const int perRow = (flags & kMvMatrixLineBreaks) ? std::max(cols, 1) : cols;
        if (int64_t(rows) * perRow > end - p)
            MV_RAISE(FormatErr, "matrix header declares more rows than the text holds");
    }
    const int64_t count = rows > 0 && cols > 0 ? int64_t(rows) * cols : 0;
    // Every number takes at least one character: checked before the block is allocated.
    if (count > end - p)
        MV_RAISE(FormatErr, "matrix text holds fewer numbers than its size");
    // Filled on the side and moved in at the end, so a text that fails halfway leaves this matrix
    // as it was.
    MvMatrix result(rows, cols, type);
    double* values = result.Values();
    for (int64_t i = 0; i < count; ++i) {
        if (!(p = MvScanDouble(p, end, &values[i])))
            MV_RAISE(FormatErr, "matrix text ends or holds no number where an element belongs");
    }
    *this = std::move(result);
}

// Free functions.

MvMatrix operator*(const MvMatrix& a, const MvMatrix& b)
{
    if (a.GetCols() != b.GetRows())
        MV_RAISE(DimMismatch, "matrix product of unfitting sizes");
    const bool square = a.GetRows() == a.GetCols() && b.GetRows() == b.GetCols() && a.GetRows() == b.GetRows();
    // The colour type survives only if both factors are square, of one size and of the same type;
    // otherwise the product gets 0.
    const int type = square && a.GetColorType() == b.GetColorType() ? a.GetColorType() : 0;
    MvMatrix result(a.GetRows(), b.GetCols(), type);
    // An inner dimension of 0 leaves the zero fill as the answer: 2x0 times 0x3 is a 2x3 matrix of
    // zeros.
    if (IsEmpty(result) || IsEmpty(a))
        return result;
    const int n = a.GetCols();
    const int m = b.GetCols();
    const double* __restrict x = a.GetData();
    const double* __restrict y = b.GetData();
    // The result has its own new block, so writing through r cannot touch the factors. x and y may
    // be the same memory, as in a * a, since neither is written.
    double* __restrict r = &result.GetValueRef(0, 0);
    // Row by row with the inner loop along a row of b and of the result: every element
    // still sums its products in ascending k from 0, and memory is walked contiguously.
    for (int i = 0; i < a.GetRows(); ++i) {
        double* ri = r + int64_t(i) * m;
        const double* xi = x + int64_t(i) * n;
        for (int k = 0; k < n; ++k) {
            // For the rows 1 2 and 3 4 times 5 6 and 7 8, the first result row gets 5 6 with
            // factor 1, then 14 16 with factor 2, which gives 19 22.
            const double f = xi[k];
            const double* yk = y + int64_t(k) * m;
            for (int j = 0; j < m; ++j)
                ri[j] += yk[j] * f;
        }
    }
    return result;
}

MvMatrix operator+(const MvMatrix& a, const MvMatrix& b)
{
    return Combined(a, b, [](double x, double y) { return x + y; });
}

MvMatrix operator-(const MvMatrix& a, const MvMatrix& b)
{
    return Combined(a, b, [](double x, double y) { return x - y; });
}

MvMatrix operator*(const MvMatrix& a, double x)
{
    // Nothing to compute, so the copy is returned without a pass over the elements.
    if (x == 1.0 || IsEmpty(a))
        return a;
    return Mapped(a, [x](double v) { return v * x; });
}

MvMatrix operator*(double x, const MvMatrix& a) { return a * x; }

MvMatrix operator+(const MvMatrix& a, double x)
{
    if (x == 0.0 || IsEmpty(a))
        return a;
    return Mapped(a, [x](double v) { return v + x; });
}

// Subtracting 0 passes -0.0, which still equals 0.0 and takes the shortcut in operator+.
MvMatrix operator-(const MvMatrix& a, double x) { return a + -x; }

MvMatrix operator/(const MvMatrix& a, double x)
{
    if (x == 0.0)
        MV_RAISE(DivZero, "matrix divided by 0");
    if (x == 1.0)
        return a;
    // Multiplies by the reciprocal, so the last digit can differ from operator/=, which divides
    // each element: 49 divided by 49 comes out just below 1 here.
    return a * (1.0 / x);
}

MvMatrix Pow(const MvMatrix& a, double e) { return a.Pow(e); }

MvVector operator*(const MvMatrix& m, const MvVector& v)
{
    if (m.GetCols() != v.GetDim())
        MV_RAISE(DimMismatch, "matrix columns differ from the vector dimension");
    // The result takes the matrix's colour type, not the vector's; a negative row count is raised
    // to 0.
    MvVector result(std::max(m.GetRows(), 0), m.GetColorType());
    if (IsEmpty(m))
        return result;
    const int n = m.GetCols();
    const double* x = m.GetData();
    const double* y = v.GetBuffer();
    double* out = result.GetBuffer();
    for (int i = 0; i < m.GetRows(); ++i) {
        const double* row = x + int64_t(i) * n;
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            sum += row[j] * y[j];
        out[i] = sum;
    }
    return result;
}

MvMatrix Transpose(const MvMatrix& a)
{
    // The colour type is not carried over. Sizes are swapped even without elements, so 0x3 becomes
    // 3x0.
    MvMatrix result(a.GetCols(), a.GetRows(), 0);
    if (IsEmpty(a))
        return result;
    const int rows = a.GetRows();
    const int cols = a.GetCols();
    const double* x = a.GetData();
    double* r = &result.GetValueRef(0, 0);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            r[int64_t(j) * rows + i] = x[int64_t(i) * cols + j];
    return result;
}

MvMatrix AddToColumns(const MvMatrix& a, double x, const MvVector& v)
{
    if (v.GetDim() != a.GetRows())
        MV_RAISE(DimMismatch, "vector dimension differs from the matrix rows");
    if (IsEmpty(a))
        return a;
    MvMatrix result(a);
    const int cols = a.GetCols();
    // GetValueRef detaches the copy before it is written, so a stays unchanged even if both share
    // a block.
    double* r = &result.GetValueRef(0, 0);
    const double* y = v.GetBuffer();
    for (int i = 0; i < a.GetRows(); ++i) {
        // Each row gets one constant across its columns: with x = 2 and v = 1, 3 the first row
        // grows by 2 and the second by 6.
        const double add = x * y[i];
        for (int j = 0; j < cols; ++j)
            r[int64_t(i) * cols + j] += add;
    }
    return result;
}
