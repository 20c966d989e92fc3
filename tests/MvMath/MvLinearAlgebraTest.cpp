/*
 * Checks matrix inversion, the pseudo-inverse and the singular value decomposition, mostly by
 * multiplying results back together, and by exact comparison where the numbers come out exactly.
 * The helpers at the top build inputs (diagonal, identity, random, orthogonal) and test the
 * defining identities; the tests feed them shapes and ranks that reach the special cases. Seeds
 * are fixed, so a run repeats with the same matrices. Besides values, the tests pin the color type
 * of results, aliasing of input and output, empty and singular input, and the fractions reported
 * to a progress object.
 */
#include "MvMath/MvLinearAlgebra.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvMatrix.h"
#include "MvMathTestSupport.h"
#include "MvTrafoTestSupport.h"

namespace {

// A non-zero color type for inputs, so that a result of type 0 shows the type was dropped and not
// merely never set.
constexpr int kXYZ = MV_FOURCC('X', 'Y', 'Z', ' ');

MvMatrix Diagonal(std::vector<double> values)
{
    const int n = int(values.size());
    MvMatrix m(n, n);
    m.Fill(0.0);
    for (int i = 0; i < n; ++i)
        m.GetValueRef(i, i) = values[size_t(i)];
    return m;
}

MvMatrix Identity(int n)
{
    MvMatrix m(n, n);
    m.SetIdentity();
    return m;
}

MvMatrix Random(int rows, int cols, unsigned seed) { return RandomMatrix(rows, cols, seed, 5.0); }

// A random n x n orthogonal matrix: a product of plane rotations.
MvMatrix RandomOrthogonal(int n, unsigned seed)
{
    // One rotation by a random angle for each pair i < j: n = 4 multiplies six of them, n = 1
    // leaves the identity. A product of orthogonal matrices stays orthogonal up to rounding, so
    // the result can serve as a known factor of an SVD.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    MvMatrix q = Identity(n);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            MvMatrix g = Identity(n);
            const double a = angle(random);
            g.GetValueRef(i, i) = std::cos(a);
            g.GetValueRef(j, j) = std::cos(a);
            g.GetValueRef(i, j) = -std::sin(a);
            g.GetValueRef(j, i) = std::sin(a);
            q = q * g;
        }
    return q;
}

// Largest absolute difference between entries, 0 for two empty matrices of one shape. Different
// shapes record a failure and return 1e300, above the tolerances used here, so the loops never
// index b outside its bounds.
double MaxDiff(const MvMatrix& a, const MvMatrix& b)
{
    EXPECT_EQ(a.GetRows(), b.GetRows());
    EXPECT_EQ(a.GetCols(), b.GetCols());
    if (a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols())
        return 1e300;
    double d = 0.0;
    for (int r = 0; r < a.GetRows(); ++r)
        for (int c = 0; c < a.GetCols(); ++c)
            d = std::max(d, std::fabs(a(r, c) - b(r, c)));
    return d;
}

// U W Vᵀ rebuilds A, U and V have orthonormal columns, W is diagonal and non-negative.
void ExpectDecomposition(const MvMatrix& a, const MvMatrix& u, const MvMatrix& w, const MvMatrix& v)
{
    // The thin form is expected: a 7 x 3 input gives U 7 x 3, W 3 x 3 and V 3 x 3, a 2 x 3 input
    // gives U 2 x 2, W 2 x 2 and V 3 x 2. The shapes are asserted first because the products below
    // need them.
    const int k = std::min(a.GetRows(), a.GetCols());
    ASSERT_EQ(u.GetRows(), a.GetRows());
    ASSERT_EQ(u.GetCols(), k);
    ASSERT_EQ(w.GetRows(), k);
    ASSERT_EQ(w.GetCols(), k);
    ASSERT_EQ(v.GetRows(), a.GetCols());
    ASSERT_EQ(v.GetCols(), k);
    // At least 1, so that a zero matrix still gets a tolerance above 0; the strict comparison
    // could not pass otherwise.
    const double scale = std::max(1.0, a.Norm());
    EXPECT_LT(MaxDiff(u * w * Transpose(v), a), 1e-12 * scale);
    EXPECT_LT(MaxDiff(Transpose(v) * v, Identity(k)), 1e-12);
    EXPECT_TRUE(w.IsDiagonal(0.0));
    for (int i = 0; i < k; ++i)
        EXPECT_GE(w(i, i), 0.0);
    // Columns of U that belong to a zero singular value may be zero.
    const MvMatrix utu = Transpose(u) * u;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            if (w(i, i) <= 1e-12 * scale || w(j, j) <= 1e-12 * scale)
                continue;
            EXPECT_NEAR(utu(i, j), i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
        }
}

// The decomposition promises no order of the singular values (a diagonal 1, 3 stays 1, 3), so they
// are sorted upwards before a comparison with known ones.
std::vector<double> SortedDiagonal(const MvMatrix& w)
{
    std::vector<double> d;
    for (int i = 0; i < w.GetRows(); ++i)
        d.push_back(w(i, i));
    std::sort(d.begin(), d.end());
    return d;
}

// The four Moore-Penrose conditions.
void ExpectPseudoInverse(const MvMatrix& a, const MvMatrix& p, double tol)
{
    ASSERT_EQ(p.GetRows(), a.GetCols());
    ASSERT_EQ(p.GetCols(), a.GetRows());
    // Together the four conditions admit exactly one matrix, whatever the rank of a, so two
    // methods that both meet them must also agree with each other.
    EXPECT_LT(MaxDiff(a * p * a, a), tol);
    EXPECT_LT(MaxDiff(p * a * p, p), tol);
    EXPECT_LT(MaxDiff(Transpose(a * p), a * p), tol);
    EXPECT_LT(MaxDiff(Transpose(p * a), p * a), tol);
}

}  // namespace

TEST(MvLinearAlgebra, PythagAvoidsOverflow)
{
    EXPECT_EQ(Pythag(3.0, 4.0), 5.0);
    EXPECT_EQ(Pythag(-4.0, 3.0), 5.0);
    EXPECT_EQ(Pythag(0.0, 0.0), 0.0);
    EXPECT_EQ(Pythag(0.0, -2.0), 2.0);
    // Squaring 1e300 overflows to infinity and squaring 3e-300 underflows to 0, so a plain root of
    // the sum of squares fails both lines.
    EXPECT_DOUBLE_EQ(Pythag(1e300, 1e300), std::sqrt(2.0) * 1e300);
    EXPECT_DOUBLE_EQ(Pythag(3e-300, 4e-300), 5e-300);
}

TEST(MvLinearAlgebra, InvertClosedFormsAndElimination)
{
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const MvMatrix a = Random(n, n, unsigned(n));
        MvMatrix inv;
        a.Invert(inv);
        EXPECT_EQ(inv.GetColorType(), 0);
        EXPECT_LT(MaxDiff(a * inv, Identity(n)), 1e-12);
        EXPECT_LT(MaxDiff(inv * a, Identity(n)), 1e-12);
        MvMatrix same;
        a.Invert(same, 2);  // regular: every mode gives the same inverse
        EXPECT_EQ(same, inv);
    }
    MvMatrix swap;
    // The zero in the first pivot place rules out dividing by it directly; the matrix is regular
    // all the same, with determinant -1, and is its own inverse.
    MakeMatrix(2, 2, {0, 1, 1, 0}).Invert(swap);
    EXPECT_EQ(swap, MakeMatrix(2, 2, {0, 1, 1, 0}));

    // Exact adjugate of a 3 x 3 with determinant 1.
    MvMatrix inv3;
    MakeMatrix(3, 3, {1, 2, 0, 0, 1, 0, 3, 0, 1}, kXYZ).Invert(inv3);
    EXPECT_EQ(inv3, MakeMatrix(3, 3, {1, -2, 0, 0, 1, 0, -3, 6, 1}));
    EXPECT_EQ(inv3.GetColorType(), 0);
    EXPECT_EQ(Inverse(MakeMatrix(1, 1, {4})), MakeMatrix(1, 1, {0.25}));

    // The result may be the matrix itself.
    MvMatrix self = MakeMatrix(2, 2, {4, 0, 0, 2});
    self.Invert(self);
    EXPECT_EQ(self, MakeMatrix(2, 2, {0.25, 0, 0, 0.5}));

    // Near-singular matrices invert without complaint.
    MvMatrix near;
    // The determinant is about 1e-12: small, but not zero, so this counts as regular. Only the
    // size is checked, since the entries, near 1e12, are dominated by rounding.
    MakeMatrix(2, 2, {1, 1, 1, 1 + 1e-12}).Invert(near);
    EXPECT_EQ(near.GetRows(), 2);
}

TEST(MvLinearAlgebra, InvertSingularModes)
{
    struct Case {
        const char* name;
        MvMatrix a;
        MvMatrix mode2;
    };
    // Mode 2 keeps the size and leaves zeros where no pivot is left. For {1, 2, 2, 4} the result X
    // = {0, 0.5, 0, 0} still satisfies A X A = A: A X is {0, 0.5, 0, 1}, and times A that gives
    // {1, 2, 2, 4} again.
    const Case cases[] = {
        {"2 x 2", MakeMatrix(2, 2, {1, 2, 2, 4}), MakeMatrix(2, 2, {0, 0.5, 0, 0})},
        {"1 x 1", MakeMatrix(1, 1, {0}), MakeMatrix(1, 1, {0})},
        {"4 x 4 diagonal", Diagonal({1, 2, 0, 4}), Diagonal({1, 0.5, 0, 0.25})},
        // mode 2: only the size checked
        {"3 x 3", MakeMatrix(3, 3, {1, 2, 3, 2, 4, 6, 1, 1, 1}), MvMatrix()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as 2 x 2, so that the 0 x 0 result of mode 1 is a visible change and not the
        // initial state.
        MvMatrix r = Identity(2);
        EXPECT_MV_ERROR(c.a.Invert(r, 0), MvErr::SingularMatrixErr);
        EXPECT_MV_ERROR(Inverse(c.a), MvErr::SingularMatrixErr);
        c.a.Invert(r, 1);
        EXPECT_EQ(r.GetRows(), 0);
        EXPECT_EQ(r.GetCols(), 0);
        EXPECT_EQ(r.GetColorType(), 0);
        c.a.Invert(r, 2);
        if (c.mode2.GetRows() > 0) {
            EXPECT_EQ(r, c.mode2);
        }
        EXPECT_EQ(r.GetRows(), c.a.GetRows());
    }
}

TEST(MvLinearAlgebra, InvertShapes)
{
    MvMatrix r;
    EXPECT_MV_ERROR(MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}).Invert(r), MvErr::DimMismatch);
    // An empty matrix is the exception to the type rule: its inverse keeps the color type of the
    // input.
    const MvMatrix empty(0, 0, kXYZ);
    empty.Invert(r);
    EXPECT_EQ(r.GetRows(), 0);
    EXPECT_EQ(r.GetColorType(), kXYZ);
}

// The argument is both the column searched and the first row looked at, as elimination needs it;
// rows above are already used up.
TEST(MvLinearAlgebra, FindPivotRowTakesTheFirstLargestMagnitude)
{
    const MvMatrix m = MakeMatrix(4, 4, {1, 0, 0, 0, -3, 0, 5, 0, 3, 0, -5, 0, 2, 0, 1, 0});
    EXPECT_EQ(m.FindPivotRow(0), 1);  // |-3| first, the later 3 ties
    EXPECT_EQ(m.FindPivotRow(1), 1);  // all zero: the start row
    EXPECT_EQ(m.FindPivotRow(2), 2);  // row 1 holds 5 as well but lies above the start
    EXPECT_MV_ERROR(m.FindPivotRow(4), MvErr::IndexError);
}

TEST(MvLinearAlgebra, PseudoInverseByBothMethods)
{
    MvMatrix p;
    // A row vector a has the pseudo-inverse aᵀ / (a aᵀ), here {1, 1} / 2.
    MakeMatrix(1, 2, {1, 1}).PseudoInverse(p, 0, 1e-6);
    EXPECT_EQ(p, MakeMatrix(2, 1, {0.5, 0.5}));
    // The singular value 0 must stay 0 in the result instead of being inverted.
    Diagonal({2, 0}).PseudoInverse(p, 1, 1e-6);
    EXPECT_LT(MaxDiff(p, Diagonal({0.5, 0})), 1e-15);
    EXPECT_MV_ERROR(Diagonal({2, 1}).PseudoInverse(p, 2, 1e-6), MvErr::ArgErr);

    struct Case {
        const char* name;
        MvMatrix a;
    };
    const Case cases[] = {
        {"tall", Random(6, 3, 3)},
        {"wide", Random(3, 5, 4)},
        {"square", Random(4, 4, 5)},
        {"typed", MakeMatrix(3, 2, {1, 2, 3, 4, 5, 7}, kXYZ)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvMatrix normal, singular;
        c.a.PseudoInverse(normal, 0, 1e-6);
        c.a.PseudoInverse(singular, 1, 1e-6);
        EXPECT_EQ(normal.GetColorType(), 0);
        EXPECT_EQ(singular.GetColorType(), 0);
        ExpectPseudoInverse(c.a, normal, 1e-10);
        ExpectPseudoInverse(c.a, singular, 1e-10);
        EXPECT_LT(MaxDiff(normal, singular), 1e-10);
    }

    // Rank deficient: only the singular values give the Moore-Penrose inverse.
    MvMatrix a = Random(5, 3, 6);
    // The third column depends on the first two, so the rank is 2. Rounding can leave the third
    // singular value tiny instead of 0; inverted, it would swamp the result, so it has to fall
    // under the threshold.
    for (int r = 0; r < 5; ++r)
        a.GetValueRef(r, 2) = a(r, 0) - 2.0 * a(r, 1);
    a.PseudoInverse(p, 1, 1e-9);
    ExpectPseudoInverse(a, p, 1e-10);

    const MvMatrix empty(0, 3);
    empty.PseudoInverse(p, 2, 0.0);  // the method is not looked at
    EXPECT_EQ(p.GetRows(), 0);
}

TEST(MvLinearAlgebra, PseudoInverseProgress)
{
    MvRecordingProgress normal;
    MvMatrix p;
    Random(4, 3, 1).PseudoInverse(p, 0, 1e-6, &normal);
    EXPECT_EQ(normal.mValues, (std::vector<double>{0.5, 1.0}));

    MvRecordingProgress singular;
    Random(4, 3, 1).PseudoInverse(p, 1, 1e-6, &singular);
    ASSERT_EQ(singular.mValues.size(), 7u);  // 2 x 3 from the decomposition, then 1.0
    EXPECT_EQ(singular.mValues.back(), 1.0);
    EXPECT_EQ(singular.mValues[5], 1.0);
}

TEST(MvLinearAlgebra, SvdOfDiagonalMatricesKeepsOrderAndSigns)
{
    MvMatrix u, w, v;
    // U and V carry the same sign, which cancels: (-1) x 3 x (-1) = 3. W stays in input order and
    // is not sorted by size.
    Diagonal({1, 3}).SVD(u, w, v);
    EXPECT_EQ(w, Diagonal({1, 3}));
    EXPECT_EQ(u, Diagonal({-1, -1}));
    EXPECT_EQ(v, Diagonal({-1, -1}));

    Diagonal({2, 0}).SVD(u, w, v);
    EXPECT_EQ(w, Diagonal({2, 0}));
    EXPECT_EQ(u, Diagonal({-1, 1}));
    EXPECT_EQ(v, Diagonal({-1, 1}));
}

TEST(MvLinearAlgebra, SvdRebuildsTheMatrix)
{
    struct Case {
        const char* name;
        MvMatrix a;
    };
    MvMatrix zeroColumn = Random(4, 3, 8);
    MvMatrix repeated = Random(5, 4, 9);
    for (int r = 0; r < 4; ++r)
        zeroColumn.GetValueRef(r, 0) = 0.0;
    for (int r = 0; r < 5; ++r)
        repeated.GetValueRef(r, 3) = repeated(r, 1);
    MvMatrix zeroRow = Random(3, 3, 10);
    for (int c = 0; c < 3; ++c)
        zeroRow.GetValueRef(1, c) = 0.0;
    // Full rank in each shape first, then inputs with zero singular values, where a decomposition
    // has to split or skip a column; the bidiagonal one has its zero in the middle of the
    // diagonal.
    const Case cases[] = {
        {"square", Random(5, 5, 1)},
        {"tall", Random(7, 3, 2)},
        {"wide", Random(2, 3, 3)},
        {"wider", Random(3, 8, 4)},
        {"column", Random(4, 1, 5)},
        {"row", Random(1, 4, 6)},
        {"one", MakeMatrix(1, 1, {-2})},
        {"zero column", zeroColumn},
        {"repeated column", repeated},
        {"zero row", zeroRow},
        {"upper bidiagonal with a zero", MakeMatrix(3, 3, {1, 1, 0, 0, 0, 1, 0, 0, 1})},
        {"all zero", MvMatrix(3, 2)},
        {"rank one", MakeMatrix(3, 3, {1, 2, 3, 2, 4, 6, 3, 6, 9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MvMatrix a = c.a;
        const MvMatrix before = a;
        MvMatrix u, w, v;
        a.SVD(u, w, v);
        EXPECT_EQ(a, before);
        ExpectDecomposition(a, u, w, v);
    }
}

TEST(MvLinearAlgebra, SvdFindsKnownSingularValues)
{
    struct Case {
        int rows, cols;
        std::vector<double> sigma;
    };
    const Case cases[] = {
        {4, 3, {5.0, 2.0, 0.5}},
        {3, 3, {1e3, 1.0, 1e-3}},
        {3, 5, {7.0, 7.0, 1.0}},
        {5, 4, {3.0, 0.0, 2.0, 0.0}},
    };
    for (const Case& c : cases) {
        // Rows and columns as one number: 43 stands for 4 x 3.
        SCOPED_TRACE(c.rows * 10 + c.cols);
        const int k = int(c.sigma.size());
        // A = Q1 Σ Q2ᵀ with Q1, Q2 orthogonal and Σ rows x cols.
        MvMatrix sigma(c.rows, c.cols);
        sigma.Fill(0.0);
        for (int i = 0; i < k; ++i)
            sigma.GetValueRef(i, i) = c.sigma[size_t(i)];
        // Orthogonal factors on either side do not change singular values, so the values put on
        // the diagonal must come back.
        const MvMatrix a = RandomOrthogonal(c.rows, 21) * sigma * Transpose(RandomOrthogonal(c.cols, 22));
        MvMatrix u, w, v;
        a.SVD(u, w, v);
        ExpectDecomposition(a, u, w, v);
        std::vector<double> want = c.sigma;
        // Sorted upwards, want.back() is the largest value and sets the error allowed for all of
        // them: 1e-8 in the case with 1e3, also for its 1e-3.
        std::sort(want.begin(), want.end());
        const std::vector<double> got = SortedDiagonal(w);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-11 * want.back());
    }
}

TEST(MvLinearAlgebra, SvdShapesAndErrors)
{
    MvMatrix u, w, v;
    Random(2, 3, 7).SVD(u, w, v);
    EXPECT_EQ(u.GetRows(), 2);
    EXPECT_EQ(u.GetCols(), 2);
    EXPECT_EQ(w.GetRows(), 2);
    EXPECT_EQ(v.GetRows(), 3);
    EXPECT_EQ(v.GetCols(), 2);
    EXPECT_MV_ERROR(Random(2, 3, 7).DecomposeSVD(u, w, v), MvErr::ArgErr);

    // Filled beforehand, so that the zero row counts below show that the outputs were emptied.
    u = w = v = Identity(2);
    MvMatrix().SVD(u, w, v);
    EXPECT_EQ(u.GetRows() + w.GetRows() + v.GetRows(), 0);

    // Outputs may alias the input.
    MvMatrix a = Random(4, 2, 8);
    const MvMatrix original = a;
    a.SVD(a, w, v);
    ExpectDecomposition(original, a, w, v);
}

TEST(MvLinearAlgebra, SvdProgressRisesToOne)
{
    MvRecordingProgress progress;
    MvMatrix u, w, v;
    Random(5, 3, 2).SVD(u, w, v, &progress);
    ASSERT_EQ(progress.mValues.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(progress.mValues[i], double(i + 1) / 6.0);
    EXPECT_EQ(progress.mValues.back(), 1.0);

    MvRecordingProgress wide;
    Random(2, 5, 2).SVD(u, w, v, &wide);  // decomposes the 5 x 2 transpose
    EXPECT_EQ(wide.mValues.size(), 4u);
}
