/*
 * Checks the matrix class from storage to text: copies that share one block until one of them is
 * written, sizes and index checks, row, column and block editing, arithmetic, reductions,
 * comparisons, and writing and reading as text. The helpers flatten a matrix to a list of values,
 * write it to a string and parse it back, so that tests can compare plain data. Three things are
 * checked again and again: a refused operation leaves its target unchanged, empty matrices have a
 * defined result, and the colour type is kept or dropped by fixed rules. Several tests compare
 * data pointers or exact bits, so a change that gives equal or nearly equal numbers can still fail
 * them.
 */
#include "MvMath/MvMatrix.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvVector.h"
#include "MvMathTestSupport.h"

namespace {

// Two different tags let a test see which operand's colour type ends up in a result.
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kXYZ = MV_FOURCC('X', 'Y', 'Z', ' ');
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Flattens row by row and drops the shape: a 2 x 2 and a 1 x 4 matrix can give the same list.
// Tests where the shape matters check the rows and columns too.
std::vector<double> ValuesOf(const MvMatrix& m)
{
    std::vector<double> out;
    for (int r = 0; r < m.GetRows(); ++r)
        for (int c = 0; c < m.GetCols(); ++c)
            out.push_back(m(r, c));
    return out;
}

MvMatrix Random(int rows, int cols, unsigned seed) { return RandomMatrix(rows, cols, seed, 10.0); }

std::string Text(const MvMatrix& m, const char* format, int flags)
{
    // The string starts with other text, so a ToString that appended instead of replacing would
    // fail each comparison.
    MvString out("stale");
    m.ToString(out, format, flags);
    return out.c_str();
}

// The matrix is passed by value and serves as the state before reading. This shows what FromString
// keeps, such as the size without a header or the colour type in the free form.
MvMatrix Parse(const char* text, int flags, MvMatrix m = MvMatrix())
{
    m.FromString(text, flags);
    return m;
}

// A matrix-like object that is not an MvMatrix: element (r, c) is 10 r + c.
class MvIndexMatrix : public MvMatrixData {
public:
    MvIndexMatrix(int rows, int cols) : mRows(rows), mCols(cols) {}
    // The object is used only as a source to copy from, so assigning to it changes nothing.
    MvIndexMatrix& Assign(const MvMatrixData&) override { return *this; }
    int GetRows() const override { return mRows; }
    int GetCols() const override { return mCols; }
    void SetSize(int rows, int cols) override
    {
        mRows = rows;
        mCols = cols;
    }
    double GetValue(int row, int col) const override { return 10.0 * row + col; }
    // Writes land in a scratch value and leave the elements as the formula gives them.
    double& GetValueRef(int, int) override { return mScratch; }
    int GetColorType() const override { return kXYZ; }
    void SetColorType(int) override {}

private:
    int mRows;
    int mCols;
    double mScratch = 0.0;
};

}  // namespace

// Storage and sharing.

TEST(MvMatrix, CopiesShareValuesUntilOneWrites)
{
    const MvMatrix source = MakeMatrix(2, 2, {1, 2, 3, 4}, kLab);
    MvMatrix copy = source;
    // Equal data pointers are the proof of sharing; equal values would also pass for a deep copy.
    EXPECT_EQ(copy.GetData(), source.GetData());
    // The allocation check runs only where counting is available. Copying, default construction,
    // assignment and reading an element must then all leave the count as it was. The element is
    // read from a non-const matrix, so operator() must not detach.
    if (MvAllocationCount::Available()) {
        const long before = MvAllocationCount::Now();
        MvMatrix more(source);
        MvMatrix assigned;
        assigned = more;
        EXPECT_EQ(assigned(1, 1), 4.0);
        EXPECT_EQ(MvAllocationCount::Now(), before);
    }
    // GetValueRef has to detach before it returns, since it cannot tell whether the caller will
    // write through the reference.
    copy.GetValueRef(0, 1) = 20.0;
    EXPECT_NE(copy.GetData(), source.GetData());
    EXPECT_EQ(ValuesOf(source), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(ValuesOf(copy), (std::vector<double>{1, 20, 3, 4}));
    EXPECT_EQ(copy.GetColorType(), kLab);

    // Every writing operation detaches first.
    struct Case {
        const char* name;
        void (*write)(MvMatrix&);
    };
    // The lambdas capture nothing and so convert to the plain function pointer in Case. In the
    // entry "plus matrix" the right operand is the matrix being written, so detaching must not
    // spoil its own input.
    const Case cases[] = {
        {"Fill", [](MvMatrix& m) { m.Fill(0.0); }},
        {"SetIdentity", [](MvMatrix& m) { m.SetIdentity(); }},
        {"SetRow", [](MvMatrix& m) { m.SetRow(0, MvVector(2, 0, 7.0, 7.0)); }},
        {"SetColumn", [](MvMatrix& m) { m.SetColumn(1, MvVector(2, 0, 7.0, 7.0)); }},
        {"SetSubMatrix", [](MvMatrix& m) { m.SetSubMatrix(1, 1, MakeMatrix(1, 1, {9})); }},
        {"SetValues", [](MvMatrix& m) { m.SetValues(2, 2, 0.0, 0.0, 0.0, 0.0); }},
        {"Assign", [](MvMatrix& m) { m.Assign(MvIndexMatrix(2, 2)); }},
        {"times", [](MvMatrix& m) { m *= 2.0; }},
        {"minus", [](MvMatrix& m) { m -= 1.0; }},
        {"divided", [](MvMatrix& m) { m /= 2.0; }},
        {"plus matrix", [](MvMatrix& m) { m += m; }},
        {"FromString", [](MvMatrix& m) { m.FromString("2 2 0 0 0 0 0"); }},
    };
    for (const Case& c : cases) {
        // Each operation starts from a new sharing copy; without detaching, its write would show
        // up in source.
        SCOPED_TRACE(c.name);
        MvMatrix other = source;
        c.write(other);
        EXPECT_EQ(ValuesOf(source), (std::vector<double>{1, 2, 3, 4}));
    }
}

TEST(MvMatrix, Constructors)
{
    const MvMatrix sized(2, 3, kLab);
    EXPECT_EQ(sized.GetRows(), 2);
    EXPECT_EQ(sized.GetCols(), 3);
    EXPECT_EQ(sized.GetColorType(), kLab);
    EXPECT_EQ(ValuesOf(sized), std::vector<double>(6, 0.0));

    const MvMatrix empty;
    EXPECT_EQ(empty.GetData(), nullptr);
    // A zero or negative dimension gives a matrix without a block.
    EXPECT_EQ(MvMatrix(0, 5).GetData(), nullptr);
    EXPECT_EQ(MvMatrix(-1, 5).GetData(), nullptr);

    // Copying from another MvMatrixData goes through its virtual methods, and its colour type
    // comes along.
    const MvMatrix fromData(MvIndexMatrix(2, 3));
    EXPECT_EQ(ValuesOf(fromData), (std::vector<double>{0, 1, 2, 10, 11, 12}));
    EXPECT_EQ(fromData.GetColorType(), kXYZ);

    const MvMatrix column(MvVector(3, kLab, 50.0, 1.0, 2.0));
    EXPECT_EQ(column.GetRows(), 3);
    EXPECT_EQ(column.GetCols(), 1);
    EXPECT_EQ(column.GetColorType(), kLab);
    EXPECT_EQ(ValuesOf(column), (std::vector<double>{50, 1, 2}));

    MvMatrix assigned(4, 4);
    // Assign takes over the size of the source, so the 4 x 4 matrix becomes 1 x 2. A vector
    // becomes a single column, as in the constructor.
    assigned.Assign(MvIndexMatrix(1, 2));
    EXPECT_EQ(ValuesOf(assigned), (std::vector<double>{0, 1}));
    EXPECT_EQ(assigned.GetColorType(), kXYZ);
    // Assigning a matrix to itself must not drop the block before it is read.
    assigned.Assign(assigned);
    EXPECT_EQ(ValuesOf(assigned), (std::vector<double>{0, 1}));
    assigned.Assign(MvRampVector(3, kLab, 1.0, 1.0));
    EXPECT_EQ(assigned.GetRows(), 3);
    EXPECT_EQ(assigned.GetCols(), 1);
    EXPECT_EQ(ValuesOf(assigned), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(assigned.GetColorType(), kLab);

    MvMatrix moved = MakeMatrix(1, 2, {5, 6});
    // Keeping the address shows that the move hands over the block instead of copying it.
    const double* block = moved.GetData();
    MvMatrix target(std::move(moved));
    EXPECT_EQ(target.GetData(), block);
    EXPECT_EQ(moved.GetRows(), 0);  // NOLINT: the moved-from state is defined
}

TEST(MvMatrix, ElementAccessChecksRowAndColumn)
{
    MvMatrix m = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
    // Row and column need separate checks. In a 2 x 3 matrix, (0, 3) would be flat position 0*3 +
    // 3 = 3, which lies inside the six values and would silently give element (1, 0).
    const int bad[][2] = {{-1, 0}, {2, 0}, {0, -1}, {0, 3}, {5, 5}};
    for (const auto& index : bad) {
        SCOPED_TRACE(testing::Message() << index[0] << ", " << index[1]);
        EXPECT_MV_ERROR(m.GetValue(index[0], index[1]), MvErr::IndexError);
        EXPECT_MV_ERROR(m.GetValueRef(index[0], index[1]), MvErr::IndexError);
        EXPECT_MV_ERROR(m(index[0], index[1]), MvErr::IndexError);
    }
    EXPECT_EQ(m.GetValue(1, 2), 6.0);
    EXPECT_MV_ERROR(MvMatrix().GetValue(0, 0), MvErr::IndexError);
}

TEST(MvMatrix, SetSizeKeepsTheOverlap)
{
    MvMatrix m = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}, kLab);
    const double* block = m.GetData();
    m.SetSize(2, 3);
    // Asking for the present size must not reallocate.
    EXPECT_EQ(m.GetData(), block);
    // Values keep their row and column, not their flat position: from 2 x 3 to 3 x 2, the first
    // two columns 1, 2 and 4, 5 stay and the new row is zero. Resizing the flat block alone would
    // give 1 to 6.
    m.SetSize(3, 2);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{1, 2, 4, 5, 0, 0}));
    EXPECT_EQ(m.GetColorType(), kLab);
    m.SetSize(1, 4);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{1, 2, 0, 0}));
    m.SetSize(0, 4);
    EXPECT_EQ(m.GetData(), nullptr);
    // Growing again after size zero gives zeros; the earlier values are gone.
    m.SetSize(2, 2);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{0, 0, 0, 0}));

    // A shared block is left to its other owner.
    const MvMatrix shared = MakeMatrix(1, 2, {7, 8});
    MvMatrix copy = shared;
    copy.SetSize(1, 3);
    copy.GetValueRef(0, 0) = 0.0;
    EXPECT_EQ(ValuesOf(shared), (std::vector<double>{7, 8}));
}

TEST(MvMatrix, SetValuesFillAndIdentity)
{
    MvMatrix m;
    m.SetValues(2, 2, 1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{1, 2, 3, 4}));
    m.Fill(0.5);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
    MvMatrix wide(2, 3);
    // In a matrix that is not square, ones go where row and column are equal, here (0, 0) and (1,
    // 1).
    wide.SetIdentity();
    EXPECT_EQ(ValuesOf(wide), (std::vector<double>{1, 0, 0, 0, 1, 0}));
    MvMatrix empty;
    // With no elements there is nothing to fill, and no block may be created.
    empty.Fill(1.0);
    empty.SetIdentity();
    EXPECT_EQ(empty.GetData(), nullptr);
}

// Rows, columns and blocks.

TEST(MvMatrix, RowsAndColumns)
{
    MvMatrix m = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}, kLab);
    const MvVector row = m.GetRow(1);
    EXPECT_EQ(ValuesOf(row), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(row.GetColorType(), kLab);
    const MvVector column = m.GetColumn(2);
    EXPECT_EQ(ValuesOf(column), (std::vector<double>{3, 6}));
    EXPECT_EQ(column.GetColorType(), kLab);
    // The two values are the nearest invalid ones on either side of the range 0 to 1.
    for (int i : {-1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_MV_ERROR(m.GetRow(i), MvErr::IndexError);
        EXPECT_MV_ERROR(m.SetRow(i, row), MvErr::IndexError);
    }
    for (int j : {-1, 3}) {
        SCOPED_TRACE(j);
        EXPECT_MV_ERROR(m.GetColumn(j), MvErr::IndexError);
        EXPECT_MV_ERROR(m.SetColumn(j, column), MvErr::IndexError);
    }
    // The column is written second, so it replaces the 8 just set in row 0 and the old 5 in row 1.
    m.SetRow(0, MvVector(3, 0, 7.0, 8.0, 9.0));
    m.SetColumn(1, MvVector(2, 0, -1.0, -2.0));
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{7, -1, 9, 4, -2, 6}));
    // A vector of the wrong length is an index error, not a dimension mismatch.
    EXPECT_MV_ERROR(m.SetRow(0, MvVector(2)), MvErr::IndexError);
    EXPECT_MV_ERROR(m.SetColumn(0, MvVector(3)), MvErr::IndexError);
    // The refused calls above must not have written a part of their vector.
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{7, -1, 9, 4, -2, 6}));
}

TEST(MvMatrix, InsertAndRemoveColumnsAndRows)
{
    MvMatrix m;
    // Position -1 appends. The first column put into an empty matrix sets the number of rows and
    // the colour type; the later ones have type 0 and leave kLab in place.
    m.InsertColumn(-1, MvVector(3, kLab, 1.0, 2.0, 3.0));
    EXPECT_EQ(m.GetRows(), 3);
    EXPECT_EQ(m.GetCols(), 1);
    EXPECT_EQ(m.GetColorType(), kLab);
    m.InsertColumn(-1, MvVector(3, 0, 7.0, 8.0, 9.0));
    // The first row grows from 1 to 1 7, then -1 1 7, then -1 1 0.5 7: a column goes in before the
    // one that now has the given index.
    m.InsertColumn(0, MvVector(3, 0, -1.0, -2.0, -3.0));
    m.InsertColumn(2, MvVector(3, 0, 0.5, 0.5, 0.5));
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{-1, 1, 0.5, 7, -2, 2, 0.5, 8, -3, 3, 0.5, 9}));
    EXPECT_EQ(m.GetColorType(), kLab);
    // With four columns, positions -1 to 4 are valid, so 5 and -2 are the first ones refused.
    EXPECT_MV_ERROR(m.InsertColumn(5, MvVector(3)), MvErr::IndexError);
    EXPECT_MV_ERROR(m.InsertColumn(-2, MvVector(3)), MvErr::IndexError);
    // A column of the wrong length is an argument error here, whereas SetColumn reports an index
    // error.
    EXPECT_MV_ERROR(m.InsertColumn(0, MvVector(2)), MvErr::ArgErr);

    MvMatrix three = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_MV_ERROR(three.InsertColumn(4, MvVector(2)), MvErr::IndexError);

    // The higher index goes first so that the lower one still names the same column. The 0.5
    // column and then the -1 column go, leaving 1 7, 2 8 and 3 9.
    m.RemoveColumn(2);
    m.RemoveColumn(0);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{1, 7, 2, 8, 3, 9}));
    m.RemoveRow(1);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{1, 7, 3, 9}));
    m.RemoveRow(0);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{3, 9}));
    EXPECT_MV_ERROR(m.RemoveColumn(2), MvErr::IndexError);
    EXPECT_MV_ERROR(m.RemoveColumn(-1), MvErr::IndexError);
    EXPECT_MV_ERROR(m.RemoveRow(1), MvErr::IndexError);
    // Taking out the last column frees the block but leaves the colour type.
    m.RemoveColumn(1);
    m.RemoveColumn(0);
    EXPECT_EQ(m.GetCols(), 0);
    EXPECT_EQ(m.GetData(), nullptr);
    EXPECT_EQ(m.GetColorType(), kLab);
}

TEST(MvMatrix, SubMatrices)
{
    const MvMatrix m = MakeMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, kXYZ);
    MvMatrix block;
    // The arguments are first row, first column, number of rows and number of columns. The output
    // matrix is resized to the block and takes over the colour type.
    m.GetSubMatrix(block, 1, 1, 2, 2);
    EXPECT_EQ(ValuesOf(block), (std::vector<double>{5, 6, 8, 9}));
    EXPECT_EQ(block.GetColorType(), kXYZ);
    m.GetSubMatrix(block, 0, 2, 3, 1);
    EXPECT_EQ(ValuesOf(block), (std::vector<double>{3, 6, 9}));
    MvMatrix self = m;
    // The output is also the source here, so it must not be resized or written before the block
    // has been read.
    self.GetSubMatrix(self, 0, 0, 2, 2);  // into itself
    EXPECT_EQ(ValuesOf(self), (std::vector<double>{1, 2, 4, 5}));

    // The entries cover a negative start, a start inside with an end outside (row 2 plus 2 rows is
    // 4, beyond 3), and a negative size.
    const int outside[][4] = {{-1, 0, 1, 1}, {0, -1, 1, 1}, {2, 0, 2, 1}, {0, 2, 1, 2}, {0, 0, 4, 1}, {0, 0, 1, -1}};
    for (const auto& b : outside) {
        SCOPED_TRACE(testing::Message() << b[0] << "," << b[1] << " " << b[2] << "x" << b[3]);
        EXPECT_MV_ERROR(m.GetSubMatrix(block, b[0], b[1], b[2], b[3]), MvErr::IndexError);
    }

    MvMatrix target(3, 4);
    target.SetSubMatrix(1, 2, MakeMatrix(2, 2, {1, 2, 3, 4}));
    EXPECT_EQ(ValuesOf(target), (std::vector<double>{0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4}));
    target.SetSubMatrix(0, 0, target);  // onto itself
    EXPECT_EQ(target(1, 2), 1.0);
    // A block that does not fit is refused before anything is written.
    const int badPositions[][2] = {{2, 2}, {1, 3}, {-1, 0}, {0, -1}, {3, 0}};
    for (const auto& at : badPositions) {
        SCOPED_TRACE(testing::Message() << at[0] << "," << at[1]);
        // A new copy for each position keeps a wrong write from affecting the next case. Comparing
        // it with target shows that no part of the block was written.
        MvMatrix copy = target;
        EXPECT_MV_ERROR(copy.SetSubMatrix(at[0], at[1], MakeMatrix(2, 2, {9, 9, 9, 9})), MvErr::IndexError);
        EXPECT_TRUE(copy == target);
    }
    // The block has four rows and the target three, so it does not fit even at the origin.
    EXPECT_MV_ERROR(target.SetSubMatrix(0, 0, MvMatrix(4, 1)), MvErr::IndexError);
    // No index error is expected even though position (10, 10) lies outside the target.
    target.SetSubMatrix(10, 10, MvMatrix());  // an empty block writes nothing
}

// Arithmetic.

TEST(MvMatrix, ProductSizesAndColourTypes)
{
    const MvMatrix a = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}, kXYZ);
    const MvMatrix b = MakeMatrix(3, 2, {7, 8, 9, 10, 11, 12}, kXYZ);
    const MvMatrix ab = a * b;
    EXPECT_EQ(ab.GetRows(), 2);
    EXPECT_EQ(ab.GetCols(), 2);
    // The first element is 1*7 + 2*9 + 3*11 = 58.
    EXPECT_EQ(ValuesOf(ab), (std::vector<double>{58, 64, 139, 154}));
    EXPECT_EQ(ab.GetColorType(), 0);  // not square

    const MvMatrix s = MakeMatrix(3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3}, kXYZ);
    // The colour type survives where both operands are square and have the same type. A square
    // result alone is not enough, as the 2 x 2 product above shows.
    EXPECT_EQ((s * s).GetColorType(), kXYZ);
    EXPECT_EQ((s * MakeMatrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, kLab)).GetColorType(), 0);
    EXPECT_EQ((s * b).GetColorType(), 0);
    EXPECT_MV_ERROR(a * a, MvErr::DimMismatch);

    // The inner dimension is zero, so each of the 2 x 3 elements is an empty sum and must be 0,
    // not left unset.
    const MvMatrix inner = MvMatrix(2, 0) * MvMatrix(0, 3);
    EXPECT_EQ(ValuesOf(inner), std::vector<double>(6, 0.0));
}

TEST(MvMatrix, ProductSumsInAscendingOrderLikeTheReference)
{
    // Floating-point addition depends on the order of its terms, so each element must be summed
    // over k from 0 upward to match bit for bit. A faster product may visit the elements in
    // another order, but not add up one element's terms in another order.
    const MvMatrix a = Random(37, 53, 1);
    const MvMatrix b = Random(53, 41, 2);
    const MvMatrix ab = a * b;
    for (int r = 0; r < 37; ++r) {
        for (int c = 0; c < 41; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 53; ++k)
                sum += b(k, c) * a(r, k);
            ASSERT_TRUE(SameBits(ab(r, c), sum)) << r << ", " << c;
        }
    }
}

TEST(MvMatrix, ElementWiseAndScalarArithmetic)
{
    const MvMatrix a = MakeMatrix(2, 2, {1, -2, 3, 4}, kLab);
    const MvMatrix b = MakeMatrix(2, 2, {0.5, 0.5, 1, 1}, kXYZ);
    struct Case {
        const char* name;
        MvMatrix result;
        std::vector<double> expected;
        int type;
    };
    // The left operand decides the colour type, and Transpose drops it. AddToColumns adds the
    // factor times the vector to each column: 2 * 1 raises row 0 from 1, -2 to 3, 0, and 2 * -1
    // lowers row 1 from 3, 4 to 1, 2.
    const Case cases[] = {
        {"plus", a + b, {1.5, -1.5, 4, 5}, kLab},
        {"minus", a - b, {0.5, -2.5, 2, 3}, kLab},
        {"times x", a * 2.0, {2, -4, 6, 8}, kLab},
        {"x times", 2.0 * a, {2, -4, 6, 8}, kLab},
        {"plus x", a + 1.0, {2, -1, 4, 5}, kLab},
        {"minus x", a - 1.0, {0, -3, 2, 3}, kLab},
        {"divided", a / 4.0, {0.25, -0.5, 0.75, 1}, kLab},
        {"Pow", Pow(a, 2.0), {1, 4, 9, 16}, kLab},
        {"member Pow", MakeMatrix(1, 2, {4, 9}).Pow(0.5), {2, 3}, 0},
        {"PowSigned", a.PowSigned(3.0), {1, -8, 27, 64}, kLab},
        {"Transpose", Transpose(a), {1, 3, -2, 4}, 0},
        {"AddToColumns", AddToColumns(a, 2.0, MvVector(2, 0, 1.0, -1.0)), {3, 0, 1, 2}, kLab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValuesOf(c.result), c.expected);
        EXPECT_EQ(c.result.GetColorType(), c.type);
    }
    const MvMatrix wide = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
    const MvMatrix t = Transpose(wide);
    EXPECT_EQ(t.GetRows(), 3);
    EXPECT_EQ(ValuesOf(t), (std::vector<double>{1, 4, 2, 5, 3, 6}));

    // Divided by x is a product with 1/x.
    const MvMatrix five = MakeMatrix(1, 1, {5});
    // Multiplying by the reciprocal rounds twice and can differ in the last bit from a direct
    // division, so the two must not be exchanged.
    EXPECT_TRUE(SameBits((five / 3.0)(0, 0), 5.0 * (1.0 / 3.0)));

    EXPECT_MV_ERROR(a + wide, MvErr::DimMismatch);
    EXPECT_MV_ERROR(a - wide, MvErr::DimMismatch);
    EXPECT_MV_ERROR(a / 0.0, MvErr::DivZero);
    // The vector needs one element for each row, here two.
    EXPECT_MV_ERROR(AddToColumns(a, 1.0, MvVector(3)), MvErr::DimMismatch);
}

TEST(MvMatrix, IdentityScalarsShareTheBlock)
{
    const MvMatrix a = MakeMatrix(2, 2, {1, 2, 3, 4});
    // These scalars change no value, so the result can share the block of a instead of computing a
    // new one.
    const MvMatrix cases[] = {a * 1.0, 1.0 * a, a + 0.0, a - 0.0, a / 1.0, Pow(a, 1.0), a.PowSigned(1.0)};
    for (const MvMatrix& m : cases)
        EXPECT_EQ(m.GetData(), a.GetData());
    MvMatrix copy = a * 1.0;
    // Sharing must stay invisible: a write to the result detaches it and leaves a as it was.
    copy.GetValueRef(0, 0) = 9.0;
    EXPECT_EQ(a(0, 0), 1.0);
    // An empty matrix keeps its shape when scaled.
    EXPECT_EQ((MvMatrix(0, 3) * 5.0).GetCols(), 3);
}

TEST(MvMatrix, MatrixTimesVector)
{
    const MvMatrix m = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}, kXYZ);
    // Row 0 gives 1*1 + 2*0 + 3*(-1) = -2 and row 1 gives 4 - 6 = -2. The colour type comes from
    // the matrix, not from the vector.
    const MvVector v = m * MvVector(3, kLab, 1.0, 0.0, -1.0);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{-2, -2}));
    EXPECT_EQ(v.GetColorType(), kXYZ);
    EXPECT_MV_ERROR(m * MvVector(2), MvErr::DimMismatch);
    // Two rows without columns still give a vector of two elements.
    EXPECT_EQ((MvMatrix(2, 0) * MvVector()).GetDim(), 2);
}

TEST(MvMatrix, InPlaceArithmetic)
{
    MvMatrix m = MakeMatrix(2, 2, {2, 4, 6, 8}, kLab);
    // The steps give 1 2 3 4, then 0 1 2 3, then 0 0.5 1 1.5, then 1 1.5 2 2.5. All of these are
    // exact in binary, so the comparison can be exact.
    m *= 0.5;
    m -= 1.0;
    m /= 2.0;
    m += MakeMatrix(2, 2, {1, 1, 1, 1});
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{1, 1.5, 2, 2.5}));
    EXPECT_EQ(m.GetColorType(), kLab);
    EXPECT_MV_ERROR(m /= 0.0, MvErr::DivZero);
    EXPECT_MV_ERROR(m += MvMatrix(2, 3), MvErr::DimMismatch);
    // The refused division and addition must have been checked before the first element was
    // written.
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{1, 1.5, 2, 2.5}));
    MvMatrix empty;
    empty += MvMatrix();
    EXPECT_EQ(empty.GetData(), nullptr);
}

// Reductions and predicates.

TEST(MvMatrix, Reductions)
{
    const MvMatrix m = MakeMatrix(2, 2, {-3, 2, 3, 1});
    EXPECT_EQ(m.Sum(), 3.0);
    EXPECT_EQ(m.Mean(), 0.75);
    // The squares are 9 + 4 + 9 + 1 = 23.
    EXPECT_EQ(m.Norm(), std::sqrt(23.0));
    EXPECT_EQ(m.Max(), 3.0);
    EXPECT_EQ(m.Min(), -3.0);
    EXPECT_EQ(m.AbsMax(), -3.0);  // the first of equal magnitudes
    // AbsMax compares magnitudes but returns the element with its sign.
    EXPECT_EQ(MakeMatrix(1, 3, {1, -4, 2}).AbsMax(), -4.0);

    const MvMatrix empty(0, 3);
    EXPECT_EQ(empty.Sum(), 0.0);
    // The mean must not divide by the element count here, since 0/0 would give NaN.
    EXPECT_EQ(empty.Mean(), 0.0);
    EXPECT_EQ(empty.Norm(), 0.0);
    // Sums have a neutral value for no elements, but an extreme has none, so an error is raised.
    EXPECT_MV_ERROR(empty.Max(), MvErr::DimMismatch);
    EXPECT_MV_ERROR(empty.Min(), MvErr::DimMismatch);
    EXPECT_MV_ERROR(empty.AbsMax(), MvErr::DimMismatch);
}

TEST(MvMatrix, Equality)
{
    const MvMatrix a = MakeMatrix(2, 2, {1, 2, 3, 4});
    // The colour type plays no part in equality.
    EXPECT_TRUE(a == MakeMatrix(2, 2, {1, 2, 3, 4}, kLab));
    EXPECT_FALSE(a == MakeMatrix(2, 2, {1, 2, 3, 5}));
    EXPECT_FALSE(a == MakeMatrix(1, 4, {1, 2, 3, 4}));
    const MvMatrix nan = MakeMatrix(1, 1, {kNaN});
    // Both sides are the same object with the same block, so equality must not be decided by
    // comparing pointers.
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(MvMatrix(0, 3) == MvMatrix(0, 3));
    // The shape counts even when neither matrix has elements.
    EXPECT_FALSE(MvMatrix(0, 3) == MvMatrix(3, 0));
    EXPECT_TRUE(a != MvMatrix());
}

TEST(MvMatrix, DiagonalAndIdentityWithTolerance)
{
    struct Case {
        const char* name;
        MvMatrix m;
        double tol;
        bool diagonal;
        bool identity;
    };
    // For IsIdentity it is not enough that each diagonal element lies within the tolerance of 1:
    // 1.009 and 0.992 do, but they are 0.017 apart and are refused, while 1.005 and 0.996 are
    // 0.009 apart and pass. An off-diagonal element of exactly the tolerance, -0.01, is accepted.
    // NaN fails even with tolerance 1, so the test must be written so that a false comparison
    // means refusal. 0 x 0 counts as diagonal but not as identity.
    const Case cases[] = {
        {"diag(1.005, 0.996)", MakeMatrix(2, 2, {1.005, 0, 0, 0.996}), 0.01, true, true},
        {"diag(1.009, 0.992)", MakeMatrix(2, 2, {1.009, 0, 0, 0.992}), 0.01, true, false},
        {"diag(0.98, 0.98)", MakeMatrix(2, 2, {0.98, 0, 0, 0.98}), 0.01, true, false},
        {"small off-diagonal", MakeMatrix(2, 2, {1, 0.005, -0.01, 1}), 0.01, true, true},
        {"large off-diagonal", MakeMatrix(2, 2, {1, 0.02, 0, 1}), 0.01, false, false},
        {"exact identity", MakeMatrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), 0.0, true, true},
        {"scaled", MakeMatrix(2, 2, {2, 0, 0, 3}), 0.0, true, false},
        {"not square", MakeMatrix(1, 2, {1, 0}), 0.1, false, false},
        {"0 x 0", MvMatrix(), 0.0, true, false},
        {"NaN off-diagonal", MakeMatrix(2, 2, {1, kNaN, 0, 1}), 1.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.m.IsDiagonal(c.tol), c.diagonal);
        EXPECT_EQ(c.m.IsIdentity(c.tol), c.identity);
    }
}

// Text forms.

TEST(MvMatrix, ToStringWritesTheFormsByteForByte)
{
    const MvMatrix one = MakeMatrix(1, 2, {1, 2});
    const MvMatrix lab = MakeMatrix(2, 2, {1, 2, 3, 4.5}, kLab);
    struct Case {
        const MvMatrix* m;
        const char* format;
        int flags;
        const char* expected;
    };
    // The header is rows, columns and colour type, each followed by a blank. A null format writes
    // six decimals and a blank. A given format must bring its own separator, as "%g," does. The
    // free form has no header but ends each row with a line break.
    const Case cases[] = {
        {&one, nullptr, 0, "1 2 0 1.000000 2.000000 "},
        {&one, nullptr, kMvMatrixLineBreaks, "1 2 0 \n1.000000 2.000000 \n"},
        {&one, nullptr, kMvMatrixNoHeader, "1.000000 2.000000 "},
        {&one, nullptr, kMvMatrixFreeForm, "1.000000 2.000000 \n"},
        {&lab, "%g,", 0, "2 2 1281450528 1,2,3,4.5,"},
        {&lab, "%.1f ", kMvMatrixFreeForm, "1.0 2.0 \n3.0 4.5 \n"},
        {&lab, "%.1f ", kMvMatrixLineBreaks, "2 2 1281450528 \n1.0 2.0 \n3.0 4.5 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Text(*c.m, c.format, c.flags), c.expected);
    }
    EXPECT_EQ(Text(MvMatrix(), nullptr, 0), "0 0 0 ");
    EXPECT_EQ(Text(MvMatrix(), nullptr, kMvMatrixFreeForm), "");
    MvString out;
    // ToString returns the string it was given, so calls can be chained.
    EXPECT_EQ(&one.ToString(out), &out);
}

TEST(MvMatrix, FixedFormReadsHeaderAndElements)
{
    // An element may use a decimal comma: 1,5 is read as 1.5.
    const MvMatrix m = Parse("2 2 0 1,5 2 3 4", 0);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{1.5, 2, 3, 4}));
    EXPECT_EQ(m.GetColorType(), 0);

    // Reading stops once rows times columns elements are there, so the words after them do no
    // harm.
    const MvMatrix typed = Parse("2 1 1281450528\n0.1\n-7 trailing words", kMvMatrixLineBreaks);
    EXPECT_EQ(typed.GetRows(), 2);
    EXPECT_EQ(typed.GetCols(), 1);
    EXPECT_EQ(typed.GetColorType(), kLab);
    EXPECT_EQ(ValuesOf(typed), (std::vector<double>{0.1, -7}));  // 0.1 in full double precision

    // Without header the size and colour type stay.
    const MvMatrix kept = Parse("9 8 7 6 5", kMvMatrixNoHeader, MvMatrix(2, 2, kXYZ));
    EXPECT_EQ(ValuesOf(kept), (std::vector<double>{9, 8, 7, 6}));
    EXPECT_EQ(kept.GetColorType(), kXYZ);

    // With zero rows no elements are read, and the old 1 x 1 content is replaced; 5 is the colour
    // type.
    const MvMatrix empty = Parse("0 3 5", 0, MakeMatrix(1, 1, {1}));
    EXPECT_EQ(empty.GetRows(), 0);
    EXPECT_EQ(empty.GetCols(), 3);
    EXPECT_EQ(empty.GetColorType(), 5);
}

TEST(MvMatrix, FixedFormFailuresLeaveTheMatrixUnchanged)
{
    struct Case {
        const char* name;
        const char* text;
        int flags;
    };
    // Sizes have to be checked before memory is reserved: 100000 x 100000 would be 10^10 elements
    // for a text of three. 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits. 16777217 is one
    // beyond the size limit, which also holds when the other dimension is zero. Two negative
    // dimensions have a positive product, so each sign needs its own check.
    const Case cases[] = {
        {"three of four elements", "2 2 0 1 2 3", 0},
        {"no header", "", 0},
        {"two header integers", "2 2", 0},
        {"header not integers", "2 x 0 1 2", 0},
        {"decimal in the header", "2,5 1 0 1 2", 0},
        {"header beyond 32 bits", "4294967297 1 0 1", 0},
        {"element not a number", "1 3 0 1 x 3", kMvMatrixLineBreaks},
        {"size far beyond the text", "100000 100000 0 1 2 3", 0},
        {"empty with too many rows", "100000000 0 0", kMvMatrixLineBreaks},
        {"rows without columns beyond the line ends", "4 0 0\n\n\n", kMvMatrixLineBreaks},
        {"rows without columns beyond the size limit", "16777217 0 0", 0},
        {"columns without rows beyond the size limit", "0 16777217 0", 0},
        {"negative rows", "-5 2 0 1 2", 0},
        {"negative rows and columns", "-5 -2147483648 0", 0},
        {"negative columns", "2 -1 0", kMvMatrixLineBreaks},
        {"no elements without header", "", kMvMatrixNoHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The matrix starts with known content, so a size, value or colour type taken over before
        // the error would show.
        MvMatrix m = MakeMatrix(1, 2, {5, 6}, kLab);
        EXPECT_MV_ERROR(m.FromString(c.text, c.flags), MvErr::FormatErr);
        EXPECT_EQ(ValuesOf(m), (std::vector<double>{5, 6}));
        EXPECT_EQ(m.GetColorType(), kLab);
    }
}

TEST(MvMatrix, FreeFormTakesItsSizeFromTheLines)
{
    struct Case {
        const char* text;
        int rows;
        int cols;
        std::vector<double> values;
    };
    // The first line with numbers sets the columns, and later line ends count only as separators:
    // 1 2 followed by 3 4 5 6 is six numbers in two columns, so three rows. Commas separate here,
    // so 1,2,3 is three elements, unlike in the fixed form. The first word ends the reading.
    const Case cases[] = {
        {"1 2 3\n4 5 6", 2, 3, {1, 2, 3, 4, 5, 6}},
        {"1,2,3", 1, 3, {1, 2, 3}},
        {"1 2\n3 4 5 6", 3, 2, {1, 2, 3, 4, 5, 6}},
        {"1 2\n\n3\n4\n", 2, 2, {1, 2, 3, 4}},
        {"1.5, -2.5 ,\r\n3e1\t4", 2, 2, {1.5, -2.5, 30, 4}},
        {"\n\n1 2\n3 4", 2, 2, {1, 2, 3, 4}},  // leading line ends are skipped
        {"  \r\n\t7", 1, 1, {7}},
        {"1 2 3\n4 5 6\nend 7", 2, 3, {1, 2, 3, 4, 5, 6}},
        {"", 0, 0, {}},
        {"words", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from a 4 x 4 matrix shows that the size is replaced while the colour type
        // stays.
        const MvMatrix m = Parse(c.text, kMvMatrixFreeForm, MvMatrix(4, 4, kLab));
        EXPECT_EQ(m.GetRows(), c.rows);
        EXPECT_EQ(m.GetCols(), c.cols);
        EXPECT_EQ(ValuesOf(m), c.values);
        EXPECT_EQ(m.GetColorType(), kLab);
    }
    // Five numbers do not fill rows of three, nor three numbers rows of two; the matrix must then
    // stay as it was.
    for (const char* bad : {"1 2 3\n4 5", "1 2\n3"}) {
        SCOPED_TRACE(bad);
        MvMatrix m = MakeMatrix(1, 1, {9});
        EXPECT_MV_ERROR(m.FromString(bad, kMvMatrixFreeForm), MvErr::FormatErr);
        EXPECT_EQ(ValuesOf(m), (std::vector<double>{9}));
    }
}

TEST(MvMatrix, TextFormsReadBackWithTheirFlags)
{
    // The negative zero compares equal to zero, so only the comparison of bits below can tell
    // whether its sign survived.
    const MvMatrix m = MakeMatrix(2, 3, {0.1, 1.0 / 3.0, -2.5e-7, 1e20, -0.0, 42}, kXYZ);
    for (int flags : {0, kMvMatrixLineBreaks, kMvMatrixFreeForm}) {
        SCOPED_TRACE(flags);
        MvString text;
        // Seventeen significant digits are enough to get any double back exactly.
        m.ToString(text, "%.17g ", flags);
        // The free form carries no colour type, so the target starts with kXYZ; in the other two
        // forms the header supplies it.
        const MvMatrix back = Parse(text.c_str(), flags, MvMatrix(0, 0, kXYZ));
        // The sizes are asserted because the loop below reads six values straight from the block.
        ASSERT_EQ(back.GetRows(), 2);
        ASSERT_EQ(back.GetCols(), 3);
        EXPECT_EQ(back.GetColorType(), kXYZ);
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(SameBits(back.GetData()[i], m.GetData()[i])) << i;
        // With the default format: to six decimals.
        m.ToString(text, nullptr, flags);
        EXPECT_EQ(Parse(text.c_str(), flags)(0, 0), 0.1);
    }
}

// Rows without columns: what the reader takes, the writer writes in a form it reads again.
TEST(MvMatrix, RowsWithoutColumnsReadBack)
{
    struct Case {
        const char* text;
        int flags;
        int rows;
    };
    // The first and third texts have words after the header, which are ignored because a matrix
    // without columns has no elements to read.
    const Case cases[] = {
        {"3 0 0 x y z", 0, 3},
        {"3 0 0 ", 0, 3},
        {"3 0 0 x y z", kMvMatrixLineBreaks, 3},
        {"0 4 0", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MvMatrix m = Parse(c.text, c.flags);
        EXPECT_EQ(m.GetRows(), c.rows);
        MvString written;
        // The text is written with the same flags it is read with, because the forms differ in
        // header and line ends.
        m.ToString(written, "%.17g ", c.flags);
        const MvMatrix back = Parse(written.c_str(), c.flags);
        EXPECT_EQ(back.GetRows(), m.GetRows());
        EXPECT_EQ(back.GetCols(), m.GetCols());
    }
}

TEST(MvMatrix, TextFormsIgnoreTheProcessLocale)
{
    const MvCommaLocale locale;
    // Without such a locale on the machine the test could not show anything, so it is skipped
    // instead of passing.
    if (!locale.Active())
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const MvMatrix m = MakeMatrix(1, 2, {1.5, -0.25});
    // Output must use the decimal point whatever the locale says.
    EXPECT_EQ(Text(m, nullptr, 0), "1 2 0 1.500000 -0.250000 ");
    EXPECT_EQ(ValuesOf(Parse("1.5 2.5\n3 4", kMvMatrixFreeForm)), (std::vector<double>{1.5, 2.5, 3, 4}));
    // The fixed form takes both the comma and the point, also under this locale.
    EXPECT_EQ(ValuesOf(Parse("1 2 0 1,5 2.5", 0)), (std::vector<double>{1.5, 2.5}));
}

// Empty matrices of every shape, written in each text form, read back as the same shape
// (the free form, which takes its size from the numbers, as 0 x 0).
TEST(MvMatrix, EmptyMatricesReadBackInEveryForm)
{
    // 10 x 0 was read from "10 0 1 2 3" and written as a shorter header (found by
    // MvMathTextFuzz).
    const int shapes[][2] = {{0, 0}, {0, 7}, {10, 0}, {1, 0}, {0, 1}, {3, 0}, {0, 100000}, {100000, 0}};
    for (int flags : {0, kMvMatrixLineBreaks, kMvMatrixFreeForm}) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::to_string(flags) + ": " + std::to_string(shape[0]) + " x " + std::to_string(shape[1]));
            const MvMatrix m(shape[0], shape[1], 0);
            MvString written;
            m.ToString(written, nullptr, flags);
            // The target starts with a size and a colour type of its own, so a value that
            // FromString fails to replace is noticed.
            MvMatrix back(2, 2, kLab);
            EXPECT_NO_THROW(back.FromString(written, flags));
            // An empty matrix in the free form has no numbers to take a size from and no header,
            // so it reads as 0 x 0 and the target keeps kLab.
            const bool free = flags == kMvMatrixFreeForm;
            EXPECT_EQ(back.GetRows(), free ? 0 : shape[0]);
            EXPECT_EQ(back.GetCols(), free ? 0 : shape[1]);
            EXPECT_EQ(back.GetColorType(), free ? kLab : 0);
            MvString again;
            back.ToString(again, nullptr, flags);
            // Writing the matrix that was read must give the same text again. The free form is
            // left out because its shape is lost.
            if (!free) {
                EXPECT_EQ(std::string(again.c_str()), std::string(written.c_str()));
            }
        }
    }
}
