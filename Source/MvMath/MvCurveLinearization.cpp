/*
 * Keeps a tone curve in one vector whose dimension also tells its kind, so a change of kind is a
 * SetDim and evaluation is a switch on the dimension. The builders turn points, parameters or a
 * colour path into evenly spaced tables through SampleUnit; the spline builder samples its spline
 * first and passes those samples to the linear builder. Resample, Reflect, Invert and Concatenate
 * rewrite the curve in place and make a table where the kind has none. Sampled parametric tables
 * are also kept in a small process-wide store behind a mutex.
 */
#include "MvMath/MvCurveLinearization.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "MvMath/MvCalcICCParametricCurve.h"
#include "MvMath/MvLightness.h"
#include "MvMath/MvMathTools.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvSpline.h"
#include "MvMath/MvTrafo.h"
#include "MvSystem/MvThreads.h"

namespace {

constexpr double kIdentityTolerance = 1e-8;
constexpr int kInvertedTableMin = 4096;
constexpr int kDefaultTableSize = 256;
constexpr double kBezierFitTolerance = 1e-5;
// The text marker of a negative kind.
constexpr char kKindMarker[] = "kind";
constexpr int kKindMarkerLength = 4;

// The sRGB transfer with the thresholds of this curve family (not those of IEC 61966-2-1).
double SRGBDecode(double x) { return x < 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

// The exponent is 1 / 2.4, and the threshold is that of SRGBDecode carried through its linear
// part: 0.03928 / 12.92 is about 0.00304.
double SRGBEncode(double x) { return x < 0.00304 ? 12.92 * x : 1.055 * std::pow(x, 0.4166666666666667) - 0.055; }

// Continued to negative x as an odd function, so the sign survives and pow never sees a negative
// base: g = 2 and x = -0.5 give -0.25. The negated test refuses a NaN exponent too.
double PowerLaw(double g, double x)
{
    if (!(g > 0.0))
        MV_RAISE(ArgErr, "power-law exponent 0 or less");
    if (g == 1.0)
        return x;
    if (g == 2.0)
        return std::fabs(x) * x;
    const double y = std::pow(std::fabs(x), g);
    return x < 0.0 ? -y : y;
}

// Undoes PowerLaw with the same sign rule: g = 2 and x = -0.25 give -0.5.
double InversePowerLaw(double g, double x)
{
    if (!(g > 0.0))
        MV_RAISE(ArgErr, "power-law exponent 0 or less");
    if (g == 1.0)
        return x;
    const double y = g == 2.0 ? std::sqrt(std::fabs(x)) : std::pow(std::fabs(x), 1.0 / g);
    return x < 0.0 ? -y : y;
}

[[noreturn]] void RaiseInvalidKind() { MV_RAISE(ArgErr, "invalid curve kind"); }

// Builders sample count values over [0, 1]; a single value would divide by zero.
void RequireTableSize(int count)
{
    if (count < 2)
        MV_RAISE(ArgErr, "curve table of fewer than 2 values");
}

// count values f(t) at even steps t = 0 .. 1; count is at least 2.
template <class F>
MvVector SampleUnit(int count, F f)
{
    MvVector table(count);
    double* out = table.GetBuffer();
    // Dividing k by count - 1, rather than adding up a step, makes the last t exactly 1.
    for (int k = 0; k < count; ++k)
        out[k] = f(double(k) / (count - 1));
    return table;
}

// count values of MvVector::InverseLookup of the table at k / (count - 1). Where the table
// never turns back, the search's interval is the one place the table passes the value;
// the values rise, so a cursor moving with them (up a rising table, down a falling one)
// finds it without a search per value: the same interval, interpolation and result.
MvVector InverseTable(const MvVector& table, int count)
{
    const int n = table.GetDim() - 1;
    const double* v = table.GetBuffer();
    // Equal end values count as falling. Such a table passes the check below only if it is
    // constant, and then every y meets one of the two end tests.
    const bool rising = n >= 1 && v[0] < v[n];
    bool monotone = n >= 1;
    for (int i = 0; i < n && monotone; ++i)
        monotone = rising ? v[i] <= v[i + 1] : v[i] >= v[i + 1];
    if (!monotone)
        return SampleUnit(count, [&table](double t) { return table.InverseLookup(t); });
    MvVector out(count);
    double* o = out.GetBuffer();
    int hi = rising ? 1 : n;  // the search's hi: y < v[hi] rising, y >= v[hi] falling
    int at = -1;              // the interval whose positions lo / n and hi / n are below
    double tLo = 0.0, tHi = 0.0;
    for (int k = 0; k < count; ++k) {
        const double y = double(k) / (count - 1);
        if (rising ? y <= v[0] : y >= v[0]) {
            o[k] = 0.0;
        } else if (rising ? y >= v[n] : y <= v[n]) {
            o[k] = 1.0;
        } else {
            // The end tests above bound both walks: rising, y < v[n] stops hi at n or before;
            // falling, hi stays at 1 or more. Since y grows with k, hi never has to go back. For
            // the falling table 1, 0.5, 0 the value y = 0.25 keeps hi = 2 and gives 0.75, then y =
            // 0.75 moves hi to 1 and gives 0.25.
            if (rising)
                while (!(y < v[hi]))
                    ++hi;
            else
                while (hi > 1 && y >= v[hi - 1])
                    --hi;
            if (hi != at) {
                at = hi;
                tLo = double(hi - 1) / n;
                tHi = double(hi) / n;
            }
            o[k] = InterpolateLinear(v[hi - 1], tLo, v[hi], tHi, y);
        }
    }
    return out;
}

void ClipUnlessAsked(MvVector& table, int flags)
{
    if (!(flags & kMvCurveNoClip))
        table.Clip(0.0, 1.0);
}

// First index with x > 0 and last with x < 1; MvErr::ArgErr when the second is before the first.
void InnerRange(const MvVector& x, int& first, int& last)
{
    // The gamma builder divides by log(x) and the dot-gain builder by x - x * x, which are 0 or
    // infinite at the ends, so coefficients come from inner points. Just the two ends are trimmed,
    // so x is expected to ascend: 0, 0.5, 1 gives first = last = 1.
    const int n = x.GetDim();
    first = 0;
    while (first < n && !(x[first] > 0.0))
        ++first;
    last = n - 1;
    while (last >= 0 && !(x[last] < 1.0))
        --last;
    if (last < first)
        MV_RAISE(ArgErr, "no point strictly inside (0, 1)");
}

// Values first..last of a local coefficient copied outward to both ends.
void ExtendEnds(MvVector& v, int first, int last)
{
    // first..last must be filled before the call. Without the copies, a lookup near 0 or 1 would
    // blend in entries that no point has set.
    double* p = v.GetBuffer();
    for (int k = 0; k < first; ++k)
        p[k] = p[first];
    for (int k = last + 1; k < v.GetDim(); ++k)
        p[k] = p[last];
}

}  // namespace

MvCurveLinearization::~MvCurveLinearization() = default;

bool MvCurveLinearization::IsIdentity() const
{
    const int n = mCurve.GetDim();
    if (n == 0)
        return true;
    if (n == 1)
        return std::fabs(mCurve[0] - 1.0) < kIdentityTolerance;
    if (n < 0)
        return false;
    const double* v = mCurve.GetBuffer();
    // The negated comparison makes a NaN value count as a deviation.
    for (int k = 0; k < n; ++k)
        if (!(std::fabs(v[k] - double(k) / (n - 1)) <= kIdentityTolerance))
            return false;
    return true;
}

void MvCurveLinearization::SetIdentity() { mCurve.SetDim(0); }

double MvCurveLinearization::Apply(double x) const
{
    const int n = mCurve.GetDim();
    switch (n) {
    case kMvCurveIdentity:
        return x;
    case kMvCurvePower:
        return PowerLaw(mCurve.GetBuffer()[0], x);
    // The lightness functions work on 0..100 and the curve on 0..1, hence the factor on both
    // sides.
    case kMvCurveLightnessToLuminance:
        return LightnessToLuminance(100.0 * x) / 100.0;
    case kMvCurveLuminanceToLightness:
        return LuminanceToLightness(100.0 * x) / 100.0;
    case kMvCurveSRGBDecode:
        return SRGBDecode(x);
    case kMvCurveSRGBEncode:
        return SRGBEncode(x);
    default:
        // 0, 1 and -2 to -5 are handled above, so a negative dimension that arrives here, such as
        // -1, is no kind.
        if (n < 0)
            RaiseInvalidKind();
        return mCurve.Lookup(x);
    }
}

void MvCurveLinearization::ApplyToValues(double* values, int64_t count) const
{
    const int n = mCurve.GetDim();
    // Kinds without a table go through Apply, qualified with the class name so that an override in
    // a derived class is not called.
    if (n < 2) {
        for (int64_t j = 0; j < count; ++j)
            values[j] = MvCurveLinearization::Apply(values[j]);
        return;
    }
    // MvVector::Lookup, value by value.
    const double* table = mCurve.GetBuffer();
    for (int64_t j = 0; j < count; ++j) {
        const double t = values[j];
        // NaN fails both end tests and needs its own branch: converting it to int further down
        // would be undefined.
        if (t <= 0.0)
            values[j] = table[0];
        else if (t >= 1.0)
            values[j] = table[n - 1];
        else if (std::isnan(t))
            values[j] = mCurve.Lookup(t);  // the lookup's error
        else {
            // t is below 1 here, so i is at most n - 2 and table[i + 1] exists. With n = 5 and t =
            // 0.6, x is 2.4, and the result is 0.6 * table[2] + 0.4 * table[3].
            const double x = (n - 1) * t;
            const int i = int(x);
            const double f = x - i;
            values[j] = (1.0 - f) * table[i] + f * table[i + 1];
        }
    }
}

// Each analytic kind is undone by the forward function of its partner, the same pairs that Invert
// swaps; a table is searched instead of being inverted as a whole.
double MvCurveLinearization::ApplyInverse(double y) const
{
    const int n = mCurve.GetDim();
    switch (n) {
    case kMvCurveIdentity:
        return y;
    case kMvCurvePower:
        return InversePowerLaw(mCurve.GetBuffer()[0], y);
    case kMvCurveLightnessToLuminance:
        return LuminanceToLightness(100.0 * y) / 100.0;
    case kMvCurveLuminanceToLightness:
        return LightnessToLuminance(100.0 * y) / 100.0;
    case kMvCurveSRGBDecode:
        return SRGBEncode(y);
    case kMvCurveSRGBEncode:
        return SRGBDecode(y);
    default:
        if (n < 0)
            RaiseInvalidKind();
        return mCurve.InverseLookup(y);
    }
}

void MvCurveLinearization::SetCurve(const MvVector& v) { mCurve = v; }

MvVector MvCurveLinearization::GetCurve() const { return mCurve; }

void MvCurveLinearization::SetGamma(double g)
{
    if (std::isnan(g))
        MV_RAISE(ArgErr, "gamma is not a number");
    if (g == 0.0) {
        mCurve.SetDim(kMvCurveLightnessToLuminance);
    } else if (g < 0.0) {
        // Beyond the int range the kind is invalid anyway.
        const double kind = std::min(std::fabs(g) + 0.5, double(INT_MAX));
        // Adding 0.5 and truncating rounds to the nearest kind: g = -2.2 gives 2.7 and so -2,
        // while g = -0.3 gives 0.8 and so dimension 0, the identity.
        mCurve.SetDim(-int(kind));
    } else {
        mCurve.SetDim(1);
        mCurve[0] = g;
    }
}

void MvCurveLinearization::SetGammaFromMidpoint(double y)
{
    // ln y / ln 0.5 is no exponent for y <= 0, and 0 or less for y >= 1.
    if (!(y > 0.0 && y < 1.0))
        MV_RAISE(ArgErr, "midpoint value outside 0 < y < 1");
    // Solves 0.5^g = y for g: y = 0.25 gives 2, y = 0.5 gives 1.
    SetGamma(std::log(y) / std::log(0.5));
}

void MvCurveLinearization::SetFromValues(const MvVector& y, int count)
{
    const int n = y.GetDim();
    if (n <= 1) {
        mCurve = y;
        return;
    }
    MvVector x(n);
    for (int k = 0; k < n; ++k)
        x.GetBuffer()[k] = double(k) / (n - 1);
    // Two values get the inputs 0 and 1 and come back unchanged as a two-value table, whatever
    // count is.
    SetFromPointsGamma(x, y, count);
}

void MvCurveLinearization::SetFromPointsGamma(const MvVector& x, const MvVector& y, int count)
{
    const int n = x.GetDim();
    // y is stored as it is, so its dimension picks the kind: a single value is then read as an
    // exponent. count is not looked at in this case.
    if (n <= 2) {
        mCurve = y;
        return;
    }
    const double ymax = y.Max();
    int first = 0;
    int last = 0;
    InnerRange(x, first, last);
    RequireTableSize(count);
    MvVector g(n);
    // The local exponent g that solves y / ymax = x^g at this point: x = 0.5, y = 0.25 and ymax =
    // 1 give 2.
    for (int k = first; k <= last; ++k)
        g.GetBuffer()[k] = std::log(y[k] / ymax) / std::log(x[k]);
    ExtendEnds(g, first, last);
    // InverseLookup turns t into a relative position among the points and Lookup reads the
    // exponent there, so x may be unevenly spaced. Exponents are interpolated rather than values,
    // which keeps a true power law a power law; t = 1 gives ymax whatever the exponent.
    mCurve = SampleUnit(count, [&](double t) { return ymax * std::pow(t, g.Lookup(x.InverseLookup(t))); });
}

void MvCurveLinearization::SetFromPointsDotGain(const MvVector& x, const MvVector& y, int count, int flags)
{
    const int n = x.GetDim();
    if (n <= 2) {
        mCurve = y;
        return;
    }
    const double ymax = y.Max();
    int first = 0;
    int last = 0;
    InnerRange(x, first, last);
    RequireTableSize(count);
    MvVector h(n);
    for (int k = first; k <= last; ++k) {
        const double xk = x[k];
        // The output is modelled as x * ymax plus h times the parabola x - x * x, which is 0 at
        // both ends. x = 0.5, y = 0.7 and ymax = 1 give h = 0.2 / 0.25 = 0.8.
        h.GetBuffer()[k] = (y[k] - xk * ymax) / (xk - xk * xk);
    }
    ExtendEnds(h, first, last);
    // The same model read backwards: t = 0.5 with h = 0.8 and ymax = 1 gives 0.25 * 0.8 + 0.5 =
    // 0.7 again. The table starts at 0 and ends at ymax.
    MvVector table =
        SampleUnit(count, [&](double t) { return (t - t * t) * h.Lookup(x.InverseLookup(t)) + t * ymax; });
    ClipUnlessAsked(table, flags);
    mCurve = std::move(table);
}

void MvCurveLinearization::SetFromPointsLinear(const MvVector& x, const MvVector& y, int count, int flags)
{
    RequireTableSize(count);
    // The position of t among x is used to read y, so the two vectors must have the same length
    // for point k of one to meet point k of the other.
    MvVector table = SampleUnit(count, [&](double t) { return y.Lookup(x.InverseLookup(t)); });
    ClipUnlessAsked(table, flags);
    // Assigned last, so an error raised while sampling leaves the old curve in place.
    mCurve = std::move(table);
}

namespace {

// Parametric curves sampled lately. Profiles are turned into transforms again and again,
// and one curve of 32768 samples costs as many pow calls; the same type, parameters (bit
// for bit), count and flags give the same table, which vectors share copy-on-write.
class RecentParametricCurves {
public:
    // The object owns the mutex from here to the destructor; copying is deleted because two copies
    // would free it twice.
    RecentParametricCurves() : mLock(NewRecursiveMutex()) {}
    ~RecentParametricCurves() { FreeRecursiveMutex(mLock); }
    RecentParametricCurves(const RecentParametricCurves&) = delete;
    RecentParametricCurves& operator=(const RecentParametricCurves&) = delete;

    bool Find(int type, const MvVector& params, int count, int flags, MvVector& table) const
    {
        // Held until the table is handed over, as Add on another thread may overwrite the entry.
        MvMutexLocker lock(mLock);
        for (const Entry& e : mEntries)
            if (e.Matches(type, params, count, flags)) {
                table = e.table;
                return true;
            }
        return false;
    }
    void Add(int type, const MvVector& params, int count, int flags, const MvVector& table)
    {
        MvMutexLocker lock(mLock);
        // The entries form a ring: the ninth curve replaces the first, and being found does not
        // renew an entry. Two threads that miss at once may both add the same curve, which costs a
        // slot but changes no result.
        Entry& e = mEntries[mNext];
        mNext = (mNext + 1) % kEntries;
        e.type = type;
        e.params.assign(params.GetBuffer(), params.GetBuffer() + params.GetDim());
        e.count = count;
        e.flags = flags;
        e.table = table;
    }

private:
    static constexpr int kEntries = 8;
    struct Entry {
        int type = -1, count = 0, flags = 0;
        std::vector<double> params;
        MvVector table;
        bool Matches(int t, const MvVector& p, int n, int f) const
        {
            // A count of 0 marks an unused entry. The empty test keeps a possibly null data
            // pointer away from memcmp.
            return count > 0 && t == type && n == count && f == flags && size_t(p.GetDim()) == params.size() &&
                   (params.empty() || std::memcmp(params.data(), p.GetBuffer(), params.size() * sizeof(double)) == 0);
        }
    };
    MvRecursiveMutex* mLock;
    Entry mEntries[kEntries];
    int mNext = 0;
};

RecentParametricCurves& RecentCurves()
{
    // Built on first use; the language makes this initialisation run once even when several
    // threads arrive together.
    static RecentParametricCurves recent;
    return recent;
}

}  // namespace

void MvCurveLinearization::SampleParametric(int type, const MvVector& params, int count, int flags)
{
    RequireTableSize(count);
    MvVector table;
    if (RecentCurves().Find(type, params, count, flags, table)) {
        mCurve = std::move(table);
        return;
    }
    // Sampled outside the store's lock, so other threads need not wait for it. If a parameter is
    // refused, nothing is added and the curve stays as it was.
    table = SampleUnit(count, [&](double t) { return EvaluateICCParametricCurve(type, params, t); });
    ClipUnlessAsked(table, flags);
    RecentCurves().Add(type, params, count, flags, table);
    mCurve = std::move(table);
}

void MvCurveLinearization::SetFromColorPath(MvTrafo* trafo, const MvVector& from, const MvVector& to,
    int curveType, int count, int flags)
{
    if (!trafo) {
        SetIdentity();
        return;
    }
    const int n = count < 2 ? kDefaultTableSize : count;
    const MvVector a = trafo->Apply(from);
    const MvVector b = trafo->Apply(to);
    // Equal end colours would leave no way to measure, and u + v below could be 0. Negated so that
    // a NaN distance also ends here.
    if (!(b.Distance(a) > 0.0)) {
        SetIdentity();
        return;
    }
    MvVector x(n);
    MvVector y(n);
    for (int k = 0; k < n; ++k) {
        const double t = double(k) / (n - 1);
        const MvVector colour = trafo->Apply((1.0 - t) * from + t * to);
        const double u = colour.Distance(a);
        const double v = colour.Distance(b);
        x.GetBuffer()[k] = t;
        // The share of the way covered: a colour 30 from a and 10 from b gives 0.75, one at a
        // gives 0 and one at b gives 1.
        y.GetBuffer()[k] = u / (u + v);
    }
    SetFromPointsSpline(x, y, curveType, n, flags);
}

void MvCurveLinearization::SetFromPointsSpline(const MvVector& x, const MvVector& y, int curveType, int count,
    int flags)
{
    const int n = x.GetDim();
    if (n <= 2) {
        SetFromPointsLinear(x, y, count, 0);
        return;
    }
    // The cast turns a negative type into a large number, so one comparison refuses both sides of
    // the range.
    if (unsigned(curveType) > 5u)
        MV_RAISE(ArgErr, "curve type above 5");
    RequireTableSize(count);
    MvMatrix points(2, n);
    points.SetRow(0, x);
    points.SetRow(1, y);
    MvVector xs(count);
    MvVector ys(count);
    MvVector point;
    switch (curveType) {
    case kMvCurveBezierData:
    case kMvCurveBezierFit: {
        MvBezierSpline bezier;
        if (curveType == kMvCurveBezierData)
            bezier.SetControlPointsFromData(points);
        else
            bezier.FitToData(points, kBezierFitTolerance);
        for (int k = 0; k < count; ++k) {
            // The Bezier runs over its own parameter, not over x, so xs comes out unevenly spaced
            // and the linear builder at the end has to bring the samples to even steps.
            bezier.Evaluate(point, double(k) / (count - 1));
            xs.GetBuffer()[k] = point[0];
            ys.GetBuffer()[k] = point[1];
        }
        // A Bezier curve stays within the hull of its control points, so its peak can fall below
        // that of the data; y.Max() is the height to return to.
        if (curveType == kMvCurveBezierData)
            ys = RescaleToPeak(ys, y.Max());
        break;
    }
    case kMvCurveCubicSpline:
    case kMvCurveMonotoneSpline: {
        // These splines are functions of x itself, so xs is already even here.
        const auto sample = [&](const MvDoubleFunc& spline) {
            for (int k = 0; k < count; ++k) {
                const double t = double(k) / (count - 1);
                xs.GetBuffer()[k] = t;
                ys.GetBuffer()[k] = spline.Evaluate(t);
            }
        };
        if (curveType == kMvCurveCubicSpline)
            sample(MvCubicSpline(x, y));
        else
            sample(MvMonotoneCubicSpline(x, y));
        break;
    }
    default: {
        const MvSmoothSpline smooth(points);
        for (int k = 0; k < count; ++k) {
            smooth.Evaluate(point, double(k) / (count - 1));
            xs.GetBuffer()[k] = point[0];
            ys.GetBuffer()[k] = point[1];
        }
        break;
    }
    }
    // Every spline type ends here: the samples are read at even steps, and clipping happens just
    // once, as flags asks.
    SetFromPointsLinear(xs, ys, count, flags);
}

bool MvCurveLinearization::IsGamma() const { return mCurve.GetDim() == 1 && mCurve[0] > 0.0; }

void MvCurveLinearization::Resample(int count)
{
    if (count == mCurve.GetDim())
        return;
    RequireTableSize(count);
    // Apply reads mCurve during the sampling, so the new table is built in full before it replaces
    // the old one.
    mCurve = SampleUnit(count, [this](double t) { return Apply(t); });
}

void MvCurveLinearization::Invert()
{
    const int n = mCurve.GetDim();
    switch (n) {
    case kMvCurveIdentity:
        return;
    case kMvCurvePower: {
        const double g = mCurve[0];
        // An exponent of 0 has no inverse either: 1/0 would store an infinite exponent.
        if (!(g > 0.0))
            MV_RAISE(ArgErr, "power-law exponent 0 or less cannot be inverted");
        mCurve[0] = 1.0 / g;
        return;
    }
    case kMvCurveLightnessToLuminance:
        mCurve.SetDim(kMvCurveLuminanceToLightness);
        return;
    case kMvCurveLuminanceToLightness:
        mCurve.SetDim(kMvCurveLightnessToLuminance);
        return;
    case kMvCurveSRGBDecode:
        mCurve.SetDim(kMvCurveSRGBEncode);
        return;
    case kMvCurveSRGBEncode:
        mCurve.SetDim(kMvCurveSRGBDecode);
        return;
    default:
        break;
    }
    if (n < 0)
        RaiseInvalidKind();
    // A table of 256 values becomes one of 4096, a table of 5000 keeps 5000.
    mCurve = InverseTable(mCurve, std::max(n, kInvertedTableMin));
}

void MvCurveLinearization::Reflect()
{
    if (mCurve.GetDim() < 2)
        Resample(kDefaultTableSize);
    const int n = mCurve.GetDim();
    // The storage may be shared copy-on-write, for instance with the store of recent parametric
    // curves. It has to be separated before the buffer is written, or the other holders would
    // change as well.
    mCurve.MakeUnique();
    double* v = mCurve.GetBuffer();
    // Works inwards from both ends, swapping each pair as 1 - value. In an odd table i meets j,
    // and both writes then store the same number: 0, 0.25, 1 becomes 0, 0.75, 1.
    for (int i = 0, j = n - 1; i <= j; ++i, --j) {
        const double a = v[i];
        v[i] = 1.0 - v[j];
        v[j] = 1.0 - a;
    }
}

void MvCurveLinearization::Concatenate(const MvCurveLinearization& other, int count)
{
    // The loop at the end would otherwise read the table it is overwriting, so the curve is
    // applied from a copy.
    if (&other == this) {
        const MvCurveLinearization copy(other);
        Concatenate(copy, count);
        return;
    }
    // Takes over the other curve with its kind, so no table is made and count has no effect.
    if (IsIdentity()) {
        mCurve = other.mCurve;
        return;
    }
    const int dim = mCurve.GetDim();
    const int otherDim = other.mCurve.GetDim();
    // Picks the table size, never below the present one: 256 values followed by a table of 1024
    // become 1024, while two power laws without a count give 256. Kinds without a table have a
    // dimension below 2, so one of the branches always turns them into a table.
    if (count > 1 && count > dim)
        Resample(count);
    else if (otherDim > dim && otherDim >= 3)
        Resample(otherDim);
    else if (dim < 3)
        Resample(kDefaultTableSize);
    // When no branch resampled, the table may still be shared with another curve.
    mCurve.MakeUnique();
    double* v = mCurve.GetBuffer();
    for (int k = 0; k < mCurve.GetDim(); ++k)
        v[k] = other.Apply(v[k]);
}

MvString MvCurveLinearization::ToString(const char* format) const
{
    const int n = mCurve.GetDim();
    if (n >= 0)
        return mCurve.ToString(format, nullptr);
    // Without the marker a negative kind would read back as the identity.
    return MvString::Format("%s %d", kKindMarker, n);
}

void MvCurveLinearization::FromString(const MvString& text)
{
    const char* p = text.c_str();
    const char* end = p + text.GetLength();
    // Blanks are skipped just to find the marker; text without one is passed on whole.
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    if (end - p >= kKindMarkerLength && std::equal(p, p + kKindMarkerLength, kKindMarker)) {
        p += kKindMarkerLength;
        // from_chars does not skip blanks itself, so the gap in "kind -4" has to be passed first.
        while (p < end && *p == ' ')
            ++p;
        int kind = 0;
        const std::from_chars_result r = std::from_chars(p, end, kind);
        if (r.ec != std::errc() || kind >= 0)
            MV_RAISE(FormatErr, "curve kind marker without a negative kind");
        // A kind that does not exist, such as -9, is accepted here and raises its error when the
        // curve is evaluated.
        mCurve.SetDim(kind);
        return;
    }
    mCurve.FromString(text);
}
