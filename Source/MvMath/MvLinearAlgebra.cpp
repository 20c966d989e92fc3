/*
 * Computes inverses, pseudo-inverses and singular value decompositions of double matrices. Invert
 * uses closed formulas up to 3 x 3 and Gauss-Jordan elimination above that; PseudoInverse builds
 * on Invert or on SVD, as its method argument selects. SVD passes a wide matrix on transposed,
 * because DecomposeSVD needs at least as many rows as columns. The numeric work runs on plain
 * row-major arrays and the outputs are assigned at the end, so an output may be the same object as
 * the input.
 */
#include "MvMath/MvLinearAlgebra.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "MvCore/MvError.h"
#include "MvTools/MvProgress.h"

namespace {

// Sweeps per singular value before the decomposition gives up on it (without error).
constexpr int kMaxSweeps = 30;

// |a| with the sign of b, positive when b is 0.
double Sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// A rows x cols matrix of the row-major values.
MvMatrix FromValues(int rows, int cols, const double* values, int colorType)
{
    MvMatrix m(rows, cols, colorType);
    if (rows > 0 && cols > 0)
        std::memcpy(&m.GetValueRef(0, 0), values, sizeof(double) * size_t(rows) * size_t(cols));
    return m;
}

// The first row k >= start of the row-major n-column values whose |(k, start)| is
// strictly the largest; start when all are 0.
int PivotRow(const double* values, int rows, int cols, int start)
{
    int best = start;
    double largest = std::fabs(values[int64_t(start) * cols + start]);
    for (int k = start + 1; k < rows; ++k) {
        const double a = std::fabs(values[int64_t(k) * cols + start]);
        if (a > largest) {
            largest = a;
            best = k;
        }
    }
    return best;
}

// Closed-form inverse of a 1 x 1 to 3 x 3 matrix into r; false when the value or the
// determinant is exactly 0.
bool InvertSmall(const double* a, int n, double* r)
{
    if (n == 1) {
        if (a[0] == 0.0)
            return false;
        r[0] = 1.0 / a[0];
        return true;
    }
    // The adjugate divided by the determinant: for the rows (2, 1) and (1, 1), d is 1 and r
    // becomes (1, -1), (-1, 2).
    if (n == 2) {
        const double d = a[3] * a[0] - a[2] * a[1];
        if (d == 0.0)
            return false;
        r[0] = a[3] / d;
        r[1] = -a[1] / d;
        r[2] = -a[2] / d;
        r[3] = a[0] / d;
        return true;
    }
    const double a00 = a[0], a01 = a[1], a02 = a[2];
    const double a10 = a[3], a11 = a[4], a12 = a[5];
    const double a20 = a[6], a21 = a[7], a22 = a[8];
    const double d = a00 * (a22 * a11 - a21 * a12) - a01 * (a22 * a10 - a20 * a12) + a02 * (a21 * a10 - a20 * a11);
    if (d == 0.0)
        return false;
    r[0] = (a22 * a11 - a21 * a12) / d;
    r[1] = (a21 * a02 - a22 * a01) / d;
    r[2] = (a12 * a01 - a11 * a02) / d;
    r[3] = (a20 * a12 - a22 * a10) / d;
    r[4] = (a22 * a00 - a20 * a02) / d;
    r[5] = (a10 * a02 - a12 * a00) / d;
    r[6] = (a21 * a10 - a20 * a11) / d;
    r[7] = (a20 * a01 - a21 * a00) / d;
    r[8] = (a11 * a00 - a10 * a01) / d;
    return true;
}

// Gauss-Jordan elimination with partial pivoting of the n x n values into r. A zero
// pivot zeroes row i of r in mode 2 (column i is then left as it is); otherwise false.
bool InvertGaussJordan(const double* a, int n, int mode, double* r)
{
    const size_t count = size_t(n) * size_t(n);
    // Each row operation is applied to both w and r. As w goes from a to the identity, r goes from
    // the identity to the inverse.
    std::vector<double> w(a, a + count);
    std::fill(r, r + count, 0.0);
    for (int i = 0; i < n; ++i)
        r[size_t(i) * n + i] = 1.0;
    for (int i = 0; i < n; ++i) {
        double* wi = &w[size_t(i) * n];
        double* ri = r + size_t(i) * n;
        const int g = PivotRow(w.data(), n, n, i);
        if (w[size_t(g) * n + i] == 0.0) {
            if (mode != 2)
                return false;
            std::fill(ri, ri + n, 0.0);
            continue;
        }
        if (g != i) {
            std::swap_ranges(wi, wi + n, &w[size_t(g) * n]);
            std::swap_ranges(ri, ri + n, r + size_t(g) * n);
        }
        // The pivot is copied because the loop sets wi[i] to 1 part-way; dividing by wi[i] itself
        // would leave the later columns unscaled. The factor u below is copied for the same
        // reason.
        const double m = wi[i];
        for (int l = 0; l < n; ++l) {
            wi[l] /= m;
            ri[l] /= m;
        }
        for (int k = 0; k < n; ++k) {
            if (k == i)
                continue;
            double* wk = &w[size_t(k) * n];
            double* rk = r + size_t(k) * n;
            const double u = wk[i];
            for (int l = 0; l < n; ++l) {
                wk[l] -= wi[l] * u;
                rk[l] -= ri[l] * u;
            }
        }
    }
    return true;
}

}  // namespace

// Factors out the larger magnitude, so only a ratio of at most 1 is squared: for 3 and 4, q is
// 0.75 and the result is 4 * sqrt(1.5625) = 5.
double Pythag(double a, double b)
{
    const double absA = std::fabs(a);
    const double absB = std::fabs(b);
    if (absA > absB) {
        const double q = absB / absA;
        return absA * std::sqrt(1.0 + q * q);
    }
    if (absB == 0.0)
        return 0.0;
    const double q = absA / absB;
    return absB * std::sqrt(1.0 + q * q);
}

MvMatrix Inverse(const MvMatrix& a)
{
    MvMatrix result;
    a.Invert(result, 0);
    return result;
}

int MvMatrix::FindPivotRow(int start) const
{
    if (start < 0 || start >= mRows || start >= mCols)
        MV_RAISE(IndexError, "pivot column outside the matrix");
    return PivotRow(Values(), mRows, mCols, start);
}

// Mode decides what a singular matrix does: 0 raises SingularMatrixErr, 1 gives an empty result, 2
// eliminates past the zero pivots. The values are worked out in a separate vector, so result keeps
// its old contents when an error is raised.
MvMatrix& MvMatrix::Invert(MvMatrix& result, int mode) const
{
    if (mRows != mCols)
        MV_RAISE(DimMismatch, "only square matrices have an inverse");
    if (ElementCount() == 0) {
        result = *this;
        return result;
    }
    const int n = mRows;
    std::vector<double> r(size_t(n) * size_t(n));
    bool regular;
    if (n <= 3) {
        // A zero determinant is singular in modes 0 and 1; mode 2 eliminates instead.
        regular = InvertSmall(Values(), n, r.data());
        if (!regular && mode == 2)
            regular = InvertGaussJordan(Values(), n, mode, r.data());
    } else {
        regular = InvertGaussJordan(Values(), n, mode, r.data());
    }
    if (!regular) {
        // Mode 2 does not get here, because InvertGaussJordan never returns false for it.
        if (mode != 1)
            MV_RAISE(SingularMatrixErr, "singular matrix");
        result = MvMatrix();
        return result;
    }
    result = FromValues(n, n, r.data(), 0);
    return result;
}

// Method 0 goes through Invert in mode 2, with the normal equations when the matrix is not square;
// method 1 inverts the singular values of an SVD. Tolerance matters to method 1 alone. For a rows
// x cols input the result is cols x rows.
MvMatrix& MvMatrix::PseudoInverse(MvMatrix& result, int method, double tolerance, MvProgress* progress) const
{
    if (ElementCount() == 0) {
        result = *this;
        return result;
    }
    if (method != 0 && method != 1)
        MV_RAISE(ArgErr, "unknown pseudo-inverse method");
    MvMatrix out;
    if (method == 0) {
        if (progress)
            progress->SetProgress(0.5);
        MvMatrix inner;
        if (mRows == mCols) {
            Invert(out, 2);
        } else if (mRows < mCols) {
            const MvMatrix t = Transpose(*this);
            out = t * (*this * t).Invert(inner, 2);  // right inverse
        } else {
            const MvMatrix t = Transpose(*this);
            out = (t * *this).Invert(inner, 2) * t;  // left inverse
        }
    } else {
        MvMatrix u, w, v;
        SVD(u, w, v, progress);
        const int k = w.GetRows();
        double* diagonal = &w.GetValueRef(0, 0);
        // The decomposition does not sort its singular values, so the largest has to be searched
        // for.
        double largest = diagonal[0];
        for (int i = 1; i < k; ++i)
            largest = std::max(largest, diagonal[int64_t(i) * k + i]);
        for (int i = 0; i < k; ++i) {
            double& x = diagonal[int64_t(i) * k + i];
            // With tolerance 0.01 and values 10 and 0.05 the limit is 0.1: 10 becomes 0.1 and 0.05
            // becomes 0. In an all-zero matrix the strict comparison prevents a division by 0.
            x = x > tolerance * largest ? 1.0 / x : 0.0;
        }
        out = (v * w) * Transpose(u);
    }
    out.SetColorType(0);
    result = std::move(out);
    if (progress)
        progress->SetProgress(1.0);
    return result;
}

void MvMatrix::SVD(MvMatrix& u, MvMatrix& w, MvMatrix& v, MvProgress* progress) const
{
    if (ElementCount() == 0) {
        u = MvMatrix();
        w = MvMatrix();
        v = MvMatrix();
        return;
    }
    if (mRows >= mCols) {
        DecomposeSVD(u, w, v, progress);
        return;
    }
    // Aᵀ = U' W V'ᵀ gives A = V' W U'ᵀ.
    MvMatrix tu, tw, tv;
    Transpose(*this).DecomposeSVD(tu, tw, tv, progress);
    u = std::move(tv);
    w = std::move(tw);
    v = std::move(tu);
}

// Splits this m x n matrix into U W Vᵀ, with U m x n and both W and V n x n. The working copy ua
// first holds the input, then the reflection vectors, and in the end U.
void MvMatrix::DecomposeSVD(MvMatrix& uOut, MvMatrix& wOut, MvMatrix& vOut, MvProgress* progress) const
{
    const int m = mRows;
    const int n = mCols;
    if (m < n)
        MV_RAISE(ArgErr, "singular value decomposition needs at least as many rows as columns");
    if (ElementCount() == 0) {
        uOut = *this;
        wOut = MvMatrix();
        vOut = MvMatrix();
        return;
    }
    // Golub-Reinsch: Householder bidiagonalisation, accumulation, implicit QR sweeps.
    std::vector<double> uValues(Values(), Values() + ElementCount());
    std::vector<double> vValues(size_t(n) * size_t(n), 0.0);
    // w collects the diagonal and e the superdiagonal of the bidiagonal form: e[i] stands in row i
    // - 1, column i, so e[0] has no place there.
    std::vector<double> w(size_t(n), 0.0);
    std::vector<double> e(size_t(n), 0.0);
    double* const ua = uValues.data();
    double* const va = vValues.data();
    auto U = [ua, n](int r, int c) -> double& { return ua[int64_t(r) * n + c]; };
    auto V = [va, n](int r, int c) -> double& { return va[int64_t(r) * n + c]; };
    const double steps = 2.0 * n;

    double g = 0.0, scale = 0.0, anorm = 0.0, s = 0.0, f = 0.0, h = 0.0;
    int l = 0;
    for (int i = 0; i < n; ++i) {
        l = i + 1;
        // Stores the result of the row reflection made in the previous pass, so g and scale must
        // survive until here.
        e[size_t(i)] = scale * g;
        g = s = scale = 0.0;
        if (i < m) {
            // Dividing by the sum of magnitudes keeps the squares in s in range; an all-zero
            // column skips the reflection and leaves w[i] at 0.
            for (int k = i; k < m; ++k)
                scale += std::fabs(U(k, i));
            if (scale != 0.0) {
                for (int k = i; k < m; ++k) {
                    U(k, i) /= scale;
                    s += U(k, i) * U(k, i);
                }
                f = U(i, i);
                // g takes the sign opposite to f, so f - g adds magnitudes instead of cancelling
                // and h is below 0. Leaving the scaling aside, the column (3, 4) gives s = 25, g =
                // -5, h = -40 and a first vector element of 8; w[i] becomes -5.
                g = -Sign(std::sqrt(s), f);
                h = f * g - s;
                U(i, i) = f - g;
                if (i != n - 1) {
                    for (int j = l; j < n; ++j) {
                        double sum = 0.0;
                        for (int k = i; k < m; ++k)
                            sum += U(k, i) * U(k, j);
                        f = sum / h;
                        for (int k = i; k < m; ++k)
                            U(k, j) += f * U(k, i);
                    }
                }
                for (int k = i; k < m; ++k)
                    U(k, i) *= scale;
            }
        }
        w[size_t(i)] = scale * g;
        g = s = scale = 0.0;
        if (i < m && i != n - 1) {
            for (int k = l; k < n; ++k)
                scale += std::fabs(U(i, k));
            if (scale != 0.0) {
                for (int k = l; k < n; ++k) {
                    U(i, k) /= scale;
                    s += U(i, k) * U(i, k);
                }
                f = U(i, l);
                g = -Sign(std::sqrt(s), f);
                h = f * g - s;
                U(i, l) = f - g;
                // From e[l] onwards the array is scratch space here; the following passes store
                // the final values over it.
                for (int k = l; k < n; ++k)
                    e[size_t(k)] = U(i, k) / h;
                if (i != m - 1) {
                    for (int j = l; j < m; ++j) {
                        double sum = 0.0;
                        for (int k = l; k < n; ++k)
                            sum += U(j, k) * U(i, k);
                        for (int k = l; k < n; ++k)
                            U(j, k) += sum * e[size_t(k)];
                    }
                }
                for (int k = l; k < n; ++k)
                    U(i, k) *= scale;
            }
        }
        // The largest |w| + |e| is the scale against which the sweeps below judge a value
        // negligible.
        anorm = std::max(anorm, std::fabs(w[size_t(i)]) + std::fabs(e[size_t(i)]));
        // The reduction covers the first half of the progress: with n = 4 it runs from 1/8 to 4/8,
        // and the diagonalisation from 5/8 to 1.
        if (progress)
            progress->SetProgress((i + 1) / steps);
    }

    // Right-hand transformations.
    for (int i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            if (g != 0.0) {
                for (int j = l; j < n; ++j)
                    V(j, i) = (U(i, j) / U(i, l)) / g;
                for (int j = l; j < n; ++j) {
                    double sum = 0.0;
                    for (int k = l; k < n; ++k)
                        sum += U(i, k) * V(k, j);
                    for (int k = l; k < n; ++k)
                        V(k, j) += sum * V(k, i);
                }
            }
            for (int j = l; j < n; ++j)
                V(i, j) = V(j, i) = 0.0;
        }
        V(i, i) = 1.0;
        g = e[size_t(i)];
        l = i;
    }

    // Left-hand transformations.
    for (int i = n - 1; i >= 0; --i) {
        l = i + 1;
        g = w[size_t(i)];
        for (int j = l; j < n; ++j)
            U(i, j) = 0.0;
        // With w[i] at 0 there is no reflection to apply: the column is cleared, and the addition
        // of 1 below turns it into a unit vector.
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j < n; ++j) {
                double sum = 0.0;
                for (int k = l; k < m; ++k)
                    sum += U(k, i) * U(k, j);
                f = (sum / U(i, i)) * g;
                for (int k = i; k < m; ++k)
                    U(k, j) += f * U(k, i);
            }
            for (int j = i; j < m; ++j)
                U(j, i) *= g;
        } else {
            for (int j = i; j < m; ++j)
                U(j, i) = 0.0;
        }
        U(i, i) += 1.0;
    }

    // Diagonalisation of the bidiagonal form.
    for (int k = n - 1; k >= 0; --k) {
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
            bool cancel = true;
            int nm = 0;
            // Looks upwards for the start l of the block that ends at k. A negligible e[l] splits
            // the matrix there; a negligible w[l - 1] does so only after e[l] has been rotated
            // away, for which cancel stays true.
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                // e[0] is always 0; l = 0 also ends the search for a NaN anorm.
                if (l == 0 || std::fabs(e[size_t(l)]) + anorm == anorm) {
                    cancel = false;
                    break;
                }
                if (std::fabs(w[size_t(nm)]) + anorm == anorm)
                    break;
            }
            if (cancel) {
                // w[nm] is negligible: chase e[l] out of row nm with rotations from the left.
                double c = 0.0;
                s = 1.0;
                for (int i = l; i <= k; ++i) {
                    f = s * e[size_t(i)];
                    e[size_t(i)] = c * e[size_t(i)];
                    if (std::fabs(f) + anorm == anorm)
                        break;
                    g = w[size_t(i)];
                    h = Pythag(f, g);
                    w[size_t(i)] = h;
                    c = g / h;
                    s = -f / h;
                    for (int j = 0; j < m; ++j) {
                        const double y = U(j, nm);
                        const double z = U(j, i);
                        U(j, nm) = y * c + z * s;
                        U(j, i) = z * c - y * s;
                    }
                }
            }
            double z = w[size_t(k)];
            if (l == k) {
                // Flipping a column of V together with the sign of its singular value leaves the
                // product U W Vᵀ unchanged.
                if (z < 0.0) {
                    w[size_t(k)] = -z;
                    for (int j = 0; j < n; ++j)
                        V(j, k) = -V(j, k);
                }
                break;
            }
            // Shift from the bottom 2 x 2 minor.
            double x = w[size_t(l)];
            nm = k - 1;
            double y = w[size_t(nm)];
            g = e[size_t(nm)];
            h = e[size_t(k)];
            // l is below k here, so the search found e[k], w[k - 1] and w[l], the divisors of the
            // shift, not negligible. Giving g the sign of f avoids cancellation in the sum.
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = Pythag(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + Sign(g, f))) - h)) / x;
            double c = 1.0;
            s = 1.0;
            // Each step rotates columns j and i of V, which creates an element below the diagonal,
            // then rotates the same columns of U to remove it. This pushes the disturbance down
            // row by row until it leaves the block at k.
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = e[size_t(i)];
                y = w[size_t(i)];
                h = s * g;
                g = c * g;
                z = Pythag(f, h);
                e[size_t(j)] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int r = 0; r < n; ++r) {
                    const double a = V(r, j);
                    const double b = V(r, i);
                    V(r, j) = a * c + b * s;
                    V(r, i) = b * c - a * s;
                }
                z = Pythag(f, h);
                w[size_t(j)] = z;
                if (z != 0.0) {
                    c = f / z;
                    s = h / z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int r = 0; r < m; ++r) {
                    const double a = U(r, j);
                    const double b = U(r, i);
                    U(r, j) = a * c + b * s;
                    U(r, i) = b * c - a * s;
                }
            }
            // The first step wrote into e[l], which lies outside the block, so it is cleared
            // again. f and x are the last superdiagonal and diagonal values, not yet stored.
            e[size_t(l)] = 0.0;
            e[size_t(k)] = f;
            w[size_t(k)] = x;
        }
        if (progress)
            progress->SetProgress((2 * n - k) / steps);
    }

    std::vector<double> diagonal(size_t(n) * size_t(n), 0.0);
    for (int i = 0; i < n; ++i)
        diagonal[size_t(i) * n + i] = w[size_t(i)];
    // All outputs built before any is assigned: they may alias this matrix.
    MvMatrix uNew = FromValues(m, n, ua, mColorType);
    MvMatrix wNew = FromValues(n, n, diagonal.data(), 0);
    MvMatrix vNew = FromValues(n, n, va, 0);
    uOut = std::move(uNew);
    wOut = std::move(wNew);
    vOut = std::move(vNew);
}
