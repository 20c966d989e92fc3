/*
 * Builds and evaluates curves through sample points: two cubic interpolants of one variable, and
 * three curves that turn a parameter from 0 to 1 into a point. The one-variable splines do the
 * heavy work in SetPoints, which sorts the knots and fills the segment coefficients; they share
 * one Evaluate, which finds the segment and runs its polynomial. The polyline and the smooth curve
 * keep their points and compute everything on evaluation. The Bezier chain needs its control
 * columns set, directly or by fitting, before it can be evaluated.
 */
#include "MvMath/MvSpline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "MvData/MvSortClass.h"
#include "MvMath/MvMathTools.h"

namespace {

// Sorts knots ascending, carrying the values along.
class MvKnotSorter : public MvSortClass {
public:
    // Borrows both arrays and sorts them in place, so they must outlive the sorter.
    MvKnotSorter(double* x, double* y, int count) : mX(x), mY(y), mCount(count) {}
    int GetCount() override { return mCount; }
    int Compare(int i, int j) override { return mX[i] < mX[j] ? -1 : mX[i] > mX[j] ? 1 : 0; }
    void Swap(int i, int j) override
    {
        std::swap(mX[i], mX[j]);
        std::swap(mY[i], mY[j]);
    }

private:
    double* mX;
    double* mY;
    int mCount;
};

// u = (points - 1) t split into segment k (0 .. points - 2) and fraction f; t in (0, 1).
void SplitParameter(int points, double t, int& k, double& f)
{
    // Has to precede the conversion to int, which is undefined for NaN. The callers' end tests are
    // both false for NaN, so it does get this far.
    if (std::isnan(t))
        MV_RAISE(IndexError, "curve parameter is not a number");
    const double u = (points - 1) * t;
    // With 5 points and t = 0.6, u is 2.4, so k = 2 and f = 0.4. If t just below 1 rounds u up to
    // points - 1, the limit keeps k on the last segment with f = 1, and column k + 1 still exists.
    k = std::min(int(u), points - 2);
    f = u - k;
}

}  // namespace

MvDoubleFunc::~MvDoubleFunc() = default;

MvDoubleToVectorFunc::~MvDoubleToVectorFunc() = default;

// Cubic splines.

MvCubicSpline::MvCubicSpline(const MvVector& x, const MvVector& y) { MvCubicSpline::SetPoints(x, y); }

MvCubicSpline::~MvCubicSpline() = default;

void MvCubicSpline::StorePoints(const MvVector& x, const MvVector& y)
{
    if (x.GetDim() != y.GetDim())
        MV_RAISE(DimMismatch, "knots and values of different dimension");
    // The sort works in place, so it runs on copies and the caller's vectors keep their order.
    MvVector sx(std::max(x.GetDim(), 0), x.GetColorType(), x.GetBuffer());
    MvVector sy(std::max(y.GetDim(), 0), y.GetColorType(), y.GetBuffer());
    MvKnotSorter sorter(sx.GetBuffer(), sy.GetBuffer(), sx.GetDim());
    if (sx.GetDim() > 1)
        sorter.ShellSort(0, sx.GetDim() - 1);
    mX = std::move(sx);
    mY = std::move(sy);
}

void MvCubicSpline::SetPoints(const MvVector& x, const MvVector& y)
{
    StorePoints(x, y);
    const int knots = mX.GetDim();
    // Coefficients of earlier points may stay behind here; Evaluate does not read them for two
    // knots or fewer.
    if (knots <= 2)
        return;
    const int n = knots - 1;
    const double* px = mX.GetBuffer();
    const double* py = mY.GetBuffer();
    const size_t segments = size_t(n);
    const size_t count = size_t(knots);
    std::vector<double> h(segments), delta(segments), alpha(count), l(count), mu(count), z(count);
    for (int i = 0; i < n; ++i) {
        h[size_t(i)] = px[i + 1] - px[i];
        delta[size_t(i)] = py[i + 1] - py[i];
    }
    // Right-hand side of the tridiagonal system for c: three times the change of secant slope at
    // each inner knot. A zero-width segment contributes nothing instead of dividing by zero. Knots
    // 0, 1, 2 with values 0, 1, 0 give alpha[1] = -3 - 3 = -6.
    for (int i = 1; i < n; ++i) {
        double a = 0.0;
        if (h[size_t(i)] != 0.0)
            a = 3.0 * delta[size_t(i)] / h[size_t(i)];
        if (h[size_t(i - 1)] != 0.0)
            a -= 3.0 * delta[size_t(i - 1)] / h[size_t(i - 1)];
        alpha[size_t(i)] = a;
    }
    l[0] = 1.0;
    // Forward elimination. Entry 0 of mu and z stays 0, which makes c[0] zero, the natural
    // condition at the left end. In the example l[1] = 4, mu[1] = 0.25 and z[1] = -1.5.
    for (int i = 1; i < n; ++i) {
        const size_t s = size_t(i);
        l[s] = 2.0 * (px[i + 1] - px[i - 1]) - h[s - 1] * mu[s - 1];
        if (l[s] == 0.0)
            continue;  // mu and z stay 0
        mu[s] = h[s] / l[s];
        z[s] = (alpha[s] - h[s - 1] * z[s - 1]) / l[s];
    }
    MvVector b(knots), c(knots), d(knots);
    double* pb = b.GetBuffer();
    double* pc = c.GetBuffer();
    double* pd = d.GetBuffer();
    // Back substitution runs downwards because c[i] needs c[i + 1]; c[n] has to be 0 for the
    // natural right end. c[i] is set even for a zero-width segment, since the segment to its left
    // reads it. The example yields c[1] = -1.5, b[0] = 1.5 and d[0] = -0.5.
    for (int i = n - 1; i >= 0; --i) {
        const size_t s = size_t(i);
        pc[i] = z[s] - mu[s] * pc[i + 1];
        if (h[s] == 0.0)
            continue;
        pb[i] = delta[s] / h[s] - h[s] * (pc[i + 1] + 2.0 * pc[i]) / 3.0;
        pd[i] = (pc[i + 1] - pc[i]) / (3.0 * h[s]);
    }
    mB = std::move(b);
    mC = std::move(c);
    mD = std::move(d);
}

double MvCubicSpline::Evaluate(double x) const
{
    const int knots = mX.GetDim();
    if (knots < 1)
        return 0.0;
    const double* px = mX.GetBuffer();
    const double* py = mY.GetBuffer();
    // Testing the end knots first also lets a single knot return its value without touching mX[1].
    if (x == px[0])
        return py[0];
    if (x == px[knots - 1])
        return py[knots - 1];
    if (knots <= 2)
        return InterpolateLinear(mX[0], mY[0], mX[1], mY[1], x);  // one knot: MvErr::IndexError
    int lo = 0;
    int hi = knots - 2;
    // Searches the segment starts only, leaving out the last knot. Without an exact hit, hi ends
    // on the last start below x, or on -1 when x lies before the first knot.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (x > px[mid])
            lo = mid + 1;
        else if (x < px[mid])
            hi = mid - 1;
        else
            return py[mid];
    }
    // Values before the first knot use the first cubic, values beyond the last knot the last one.
    const int s = std::max(hi, 0);
    const double t = x - px[s];
    // Knots 0, 1, 2 with values 0, 1, 0 give 0.5 * (1.5 + 0.5 * (0 - 0.25)) = 0.6875 at x = 0.5.
    return py[s] + t * (mB.GetBuffer()[s] + t * (mC.GetBuffer()[s] + t * mD.GetBuffer()[s]));
}

MvMonotoneCubicSpline::MvMonotoneCubicSpline(const MvVector& x, const MvVector& y)
{
    MvMonotoneCubicSpline::SetPoints(x, y);
}

MvMonotoneCubicSpline::~MvMonotoneCubicSpline() = default;

void MvMonotoneCubicSpline::SetPoints(const MvVector& x, const MvVector& y)
{
    StorePoints(x, y);
    const int knots = mX.GetDim();
    if (knots <= 2)
        return;
    const int n = knots - 1;
    const double* px = mX.GetBuffer();
    const double* py = mY.GetBuffer();
    const size_t segments = size_t(n);
    std::vector<double> h(segments), slope(segments);
    for (int i = 0; i < n; ++i) {
        h[size_t(i)] = px[i + 1] - px[i];
        slope[size_t(i)] = h[size_t(i)] != 0.0 ? (py[i + 1] - py[i]) / h[size_t(i)] : 0.0;
    }
    // Slopes belong to knots, so m has one entry more than there are segments. Evaluate reads only
    // the first n; the last one shapes the final segment through c and d.
    MvVector m(knots), c(n), d(n);
    double* pm = m.GetBuffer();
    pm[0] = slope[0];
    pm[n] = slope[size_t(n - 1)];
    for (int i = 1; i < n; ++i) {
        const double s0 = slope[size_t(i - 1)];
        const double s1 = slope[size_t(i)];
        const double h0 = h[size_t(i - 1)];
        const double h1 = h[size_t(i)];
        // A product of 0 or less means a flat side or a turn, and slope 0 there prevents overshoot
        // as well as a division by zero. For unit widths and secants 1 and 3 the slope is 6 / (3 +
        // 1) = 1.5, nearer the flatter side than the plain mean of 2.
        pm[i] = s0 * s1 <= 0.0 ? 0.0 : 3.0 * (h0 + h1) / ((2.0 * h1 + h0) / s0 + (h1 + 2.0 * h0) / s1);
    }
    for (int i = 0; i < n; ++i) {
        const double hi = h[size_t(i)];
        if (hi == 0.0)
            continue;  // a repeated knot: its segment is never evaluated inside
        // Together c and d make the cubic reach the next knot's value with slope pm[i + 1], so
        // neighbouring segments join without a kink.
        c.GetBuffer()[i] = (3.0 * slope[size_t(i)] - 2.0 * pm[i] - pm[i + 1]) / hi;
        d.GetBuffer()[i] = (pm[i] + pm[i + 1] - 2.0 * slope[size_t(i)]) / (hi * hi);
    }
    mB = std::move(m);
    mC = std::move(c);
    mD = std::move(d);
}

// Point curves.

MvLinearSpline::MvLinearSpline(const MvMatrix& points) : mPoints(points) {}

MvLinearSpline::~MvLinearSpline() = default;

void MvLinearSpline::Evaluate(MvVector& out, double t) const
{
    const int count = mPoints.GetCols();
    if (t <= 0.0 || count == 1) {
        out = mPoints.GetColumn(0);
        return;
    }
    if (t >= 1.0) {
        out = mPoints.GetColumn(count - 1);
        return;
    }
    int k = 0;
    double f = 0.0;
    SplitParameter(count, t, k, f);
    out = (1.0 - f) * mPoints.GetColumn(k) + f * mPoints.GetColumn(k + 1);
}

MvSmoothSpline::MvSmoothSpline(const MvMatrix& points) : mPoints(points) {}

MvSmoothSpline::~MvSmoothSpline() = default;

void MvSmoothSpline::SetPoints(const MvMatrix& points) { mPoints = points; }

void MvSmoothSpline::Evaluate(MvVector& out, double t) const
{
    const int count = mPoints.GetCols();
    // Without columns the result is an empty vector, and no column is read.
    if (count <= 0) {
        out = MvVector(0, mPoints.GetColorType());
        return;
    }
    if (count == 1 || t <= 0.0) {
        out = mPoints.GetColumn(0);
        return;
    }
    if (t >= 1.0) {
        out = mPoints.GetColumn(count - 1);
        return;
    }
    int k = 0;
    double f = 0.0;
    SplitParameter(count, t, k, f);
    const MvVector a = mPoints.GetColumn(k);
    const MvVector b = mPoints.GetColumn(k + 1);
    MvVector result = a + f * (b - a);
    // The weight is 0 at both f = 0 and f = 1, so the bend never moves the curve off a or b; at f
    // = 0.5 it is 0.1875. The first segment has no column before it and the last none after it, so
    // each drops that term.
    if (k > 0) {
        const double g = 1.0 - f;
        result += (0.5 * (g - g * g * g)) * (a - ProjectOntoLine(mPoints.GetColumn(k - 1), b, a));
    }
    if (k + 2 < count)
        result += (0.5 * (f - f * f * f)) * (b - ProjectOntoLine(mPoints.GetColumn(k + 2), a, b));
    out = std::move(result);
}

// Bezier chains.

MvBezierSpline::~MvBezierSpline() = default;

void MvBezierSpline::Evaluate(MvVector& out, double t) const
{
    const int segments = (mControl.GetCols() - 1) / 3;
    if (segments < 2)
        MV_RAISE(ArgErr, "Bezier curve with fewer than 2 segments");
    // Written as a negation so that NaN, which fails every comparison, is rejected too.
    if (!(t >= 0.0 && t <= 1.0))
        MV_RAISE(ArgErr, "Bezier parameter outside [0, 1]");
    // With 2 segments and t = 0.75, s is 4.5, j is 3 and u is 0.5, so columns 3 to 6 get the
    // weights 1/8, 3/8, 3/8, 1/8.
    const double s = 3.0 * segments * t;
    int j = 3 * int(std::floor(s / 3.0));
    // At t = 1 j would start past the last segment; stepping back gives u = 1, which is exactly
    // the last control column.
    if (j >= 3 * segments)
        j = 3 * segments - 3;
    const double u = (s - j) / 3.0;
    const double v = 1.0 - u;
    const double w0 = v * v * v;
    const double w1 = 3.0 * u * v * v;
    const double w2 = 3.0 * u * u * v;
    const double w3 = u * u * u;
    const int rows = mControl.GetRows();
    const int cols = mControl.GetCols();
    const double* c = mControl.GetData();
    MvVector result(rows, mControl.GetColorType());
    double* r = result.GetBuffer();
    for (int i = 0; i < rows; ++i) {
        const double* row = c + int64_t(i) * cols + j;
        r[i] = w0 * row[0] + w1 * row[1] + w2 * row[2] + w3 * row[3];
    }
    out = std::move(result);
}

void MvBezierSpline::SetControlPointsFromData(const MvMatrix& data)
{
    const int n = data.GetCols() - 1;
    if (n < 2)
        MV_RAISE(ArgErr, "fewer than 3 data points for Bezier control points");
    const int rows = data.GetRows();
    const int cols = 3 * n + 1;
    MvMatrix control(rows, cols, data.GetColorType());
    const double* p = data.GetData();
    // A matrix without rows has no element to refer to; the row loop then never uses the null
    // pointer.
    double* c = control.GetRows() > 0 ? &control.GetValueRef(0, 0) : nullptr;
    for (int r = 0; r < rows; ++r) {
        const double* pr = p + int64_t(r) * (n + 1);
        double* cr = c + int64_t(r) * cols;
        cr[0] = pr[0];
        cr[3 * n] = pr[n];
        for (int j = 0; j < n; ++j) {
            cr[3 * j + 1] = (2.0 * pr[j] + pr[j + 1]) / 3.0;
            cr[3 * j + 2] = (pr[j] + 2.0 * pr[j + 1]) / 3.0;
        }
        // Each junction is the midpoint of the two handles beside it, which keeps the chain smooth
        // there. Data 0, 6, 0 gives the controls 0, 2, 4, 4, 4, 2, 0: the curve passes through 4,
        // not through the data value 6.
        for (int j = 1; j < n; ++j)
            cr[3 * j] = (pr[j - 1] + 4.0 * pr[j] + pr[j + 1]) / 6.0;
    }
    mControl = std::move(control);
}

void MvBezierSpline::FitToData(const MvMatrix& data, double tolerance, int maxPasses)
{
    if (!(tolerance >= 1.28e-6))
        MV_RAISE(ArgErr, "Bezier fit tolerance below 1.28e-6");
    SetControlPointsFromData(data);
    const int n = data.GetCols() - 1;
    const int rows = data.GetRows();
    const int cols = 3 * n + 1;
    const double* p = data.GetData();
    double* c = rows > 0 ? &mControl.GetValueRef(0, 0) : nullptr;
    MvMatrix best;
    double bestDistance = 0.0;  // the largest junction distance of the best pass
    // At least one pass runs, so best is filled whenever the loop ends without meeting the
    // tolerance.
    for (int pass = 0; pass < std::max(maxPasses, 1); ++pass) {
        for (int r = 0; r < rows; ++r) {
            const double* pr = p + int64_t(r) * (n + 1);
            double* cr = c + int64_t(r) * cols;
            // These shares are what moving data column k by 1.5 e would do to the controls, so the
            // smooth joints survive the correction. For 0, 6, 0 e is 2 and one pass gives 0, 3, 6,
            // 6, 6, 3, 0. The guards on the quarter shares keep the first and last columns pinned.
            for (int k = 1; k < n; ++k) {
                const int j = 3 * k;
                const double e = pr[k] - cr[j];
                if (k > 1)
                    cr[j - 3] += e / 4.0;
                cr[j - 2] += e / 2.0;
                cr[j - 1] += e;
                cr[j] += e;
                cr[j + 1] += e;
                cr[j + 2] += e / 2.0;
                if (k < n - 1)
                    cr[j + 3] += e / 4.0;
            }
        }
        bool done = true;
        double largest = 0.0;
        // Measured only after the full pass, because correcting one junction shifts its neighbours
        // by a quarter of the error.
        for (int k = 1; k < n; ++k) {
            double sum = 0.0;
            for (int r = 0; r < rows; ++r) {
                const double e = p[int64_t(r) * (n + 1) + k] - c[int64_t(r) * cols + 3 * k];
                sum += e * e;
            }
            const double distance = std::sqrt(sum);
            if (distance > tolerance)
                done = false;
            largest = std::max(largest, distance);
        }
        if (done)
            return;
        if (pass == 0 || largest < bestDistance) {
            best = mControl;
            // The next pass writes through c into mControl's buffer, so the saved copy must not
            // share it.
            best.MakeUnique();
            bestDistance = largest;
        }
    }
    mControl = std::move(best);
}
