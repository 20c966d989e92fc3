#include "MvColor/Models/MvColorLinearization.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "MvColor/Science/MvCIETools.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSortColors.h"
#include "MvCore/MvError.h"
#include "Mvio/MvFileSpec.h"
#include "MvTools/MvProgress.h"
#include "MvTools/MvStatistics.h"

MV_IMPLEMENT_CLASS(MvColorLinearization, MvVectorLinearization)
MV_IMPLEMENT_CLASS(MvColorMinSqrTrafo, MvMinSqrTrafo)

namespace {

constexpr int kCurveSize = 256;

// in through op(curve i, value i) inside the frame of in's colour type.
template <class Op>
MvVector ApplyInFrame(const MvVectorLinearization& curves, const MvVector& in, Op op)
{
    const int type = in.GetColorType();
    const bool known = MvColors::IsKnownColorType(type);
    const MvVector r = known ? ColorToNorm(in) : in;
    const int n = curves.GetCurveCount();
    if (n > r.GetDim())
        MV_RAISE(IndexError, "input with fewer values than curves");
    MvVector s = r;
    s.MakeUnique();
    double* v = s.GetBuffer();
    for (int i = 0; i < n; ++i)
        v[i] = op(curves.GetCurve(i), v[i]);
    return known ? NormToColor(s, type) : s;
}

// The table lookup of MvVector::Lookup on raw values.
inline double TableLookup(const double* table, int size, double t)
{
    if (size == 1 || t <= 0.0)
        return table[0];
    if (t >= 1.0)
        return table[size - 1];
    const double x = (size - 1) * t;
    const int i = int(x);
    const double f = x - i;
    return (1.0 - f) * table[i] + f * table[i + 1];
}

// Both sample vectors divided by their own maxima; false (nothing changed) when either
// has two entries or fewer or a maximum not above 0.
bool ScaleToOwnMaxima(MvVector& a, MvVector& b)
{
    if (a.GetDim() <= 2 || b.GetDim() <= 2 || !(a.Max() > 0.0) || !(b.Max() > 0.0))
        return false;
    a /= a.Max();
    b /= b.Max();
    return true;
}

MvVector Ramp(int count)
{
    MvVector x(count);
    for (int i = 0; i < count; ++i)
        x.GetBuffer()[i] = count > 1 ? double(i) / (count - 1) : 0.0;
    return x;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// MvColorLinearization

MvColorLinearization::MvColorLinearization() = default;

MvColorLinearization::MvColorLinearization(int colorType) { SetColorType(colorType); }

MvColorLinearization::~MvColorLinearization() = default;

int MvColorLinearization::GetSrcColorType() const { return mColorType; }

int MvColorLinearization::GetDstColorType(int /*srcColorType*/) const { return mColorType; }

void MvColorLinearization::SetColorType(int colorType)
{
    const int n = MvColors::GetDimension(colorType);
    mColorType = colorType;
    SetCurveCount(n);
}

MvVector MvColorLinearization::ApplyCurves(const MvVector& in) const
{
    return ApplyInFrame(*this, in, [](const MvCurveLinearization& c, double x) { return c.Apply(x); });
}

MvVector MvColorLinearization::ApplyInverseCurves(const MvVector& in) const
{
    return ApplyInFrame(*this, in, [](const MvCurveLinearization& c, double x) { return c.ApplyInverse(x); });
}

MvMatrix MvColorLinearization::ApplyMatrix(const MvMatrix& in, MvProgress* progress)
{
    const int type = in.GetColorType();
    const int rows = in.GetRows();
    const int cols = in.GetCols();
    const int n = GetCurveCount();
    // The kernel covers a classed, non-normalised type whose channels the matrix holds
    // exactly, with identity or table curves; anything else goes column by column.
    bool direct = typeid(*this) == typeid(MvColorLinearization) && cols > 0 && MvColors::IsKnownColorType(type) &&
                  !MvColors::IsNormColorType(type) && MvColors::GetDimension(type) == rows && n <= rows;
    std::vector<MvVector> tables;
    for (int i = 0; i < n && direct; ++i) {
        tables.push_back(GetCurve(i).GetCurve());
        const int size = tables.back().GetDim();
        direct = size == kMvCurveIdentity || size >= 2;
    }
    if (!direct)
        return MvVectorLinearization::ApplyMatrix(in, progress);

    MvMatrix out(rows, cols, type);
    const double* src = in.GetData();
    double* dst = &out.GetValueRef(0, 0);
    for (int r = 0; r < rows; ++r) {
        const double min = MvColors::GetChannelMin(type, r);
        const double max = MvColors::GetChannelMax(type, r);
        const double range = max - min;
        const double* s = src + int64_t(r) * cols;
        double* d = dst + int64_t(r) * cols;
        const int size = r < n ? tables[size_t(r)].GetDim() : 0;
        const double* table = size > 0 ? tables[size_t(r)].GetBuffer() : nullptr;
        for (int j = 0; j < cols; ++j) {
            double x = (s[j] - min) / range;
            if (table) {
                if (std::isnan(x))
                    MV_RAISE(IndexError, "table position is not a number");
                x = TableLookup(table, size, x);
            }
            d[j] = x * range + min;
        }
    }
    if (progress)
        progress->SetProgress(1.0);
    return out;
}

void MvColorLinearization::ReadACV(const MvFileSpec& file, int flags)
{
    MvVectorLinearization::ReadACV(file, flags);
    const int n = GetCurveCount();
    mColorType = n == 3 ? int(MvColorType::RGB) : MvColors::DeviceColorType(n);
}

void MvColorLinearization::WriteChart(const MvFileSpec& file, int mode)
{
    const int steps = mode == kMvChartSteps51 ? 51 : 11;
    const int n = GetCurveCount();
    const int type = mColorType;
    const int norm = MvColors::NormColorType(MvColors::GetDimension(type));
    MvMatrix nominal(1, steps, MvColorType::Gray);
    MvMatrix values(n, steps, type);
    for (int k = 0; k < steps; ++k) {
        const double f = double(k) / (steps - 1);
        nominal.SetColumn(k, ColorConvert(MvColorType::Gray, MvVector(1, MvColors::NormColorType(1), f)));
        MvVector v(n, norm);
        v.Fill(f);
        values.SetColumn(k, ColorConvert(type, ApplyCurves(v)));
    }
    // A 'GRAY' linearization replaces the nominal set with its values: same colour type.
    MvColorChart(nominal, values).WriteFile(file);
}

void MvColorLinearization::ReadChart(const MvFileSpec& file)
{
    const MvColorChart chart(file);
    MvMatrix nominal = chart.GetDataSet(0);
    MvMatrix values = chart.GetDataSet(1);
    if (nominal.GetRows() != 1)
        MV_RAISE(FormatErr, "linearization chart without one row of nominal values");
    const int type = values.GetColorType();
    const int n = MvColors::GetDimension(type);
    nominal = ColorConvert(MvColorType::NormClass, nominal);
    values = ColorConvert(MvColorType::NormClass, values);
    // The curves are built aside, so a chart that fails leaves this one as it was.
    const MvVector x = nominal.GetRow(0);
    std::vector<MvCurveLinearization> curves(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        curves[size_t(i)].SetFromPointsSpline(x, values.GetRow(i), kMvCurveSmoothSpline, kCurveSize, 0);
    SetColorType(type);
    for (int i = 0; i < n; ++i)
        GetCurve(i) = curves[size_t(i)];
}

// ---------------------------------------------------------------------------------------
// MvCalcColorLinearization

MvCalcColorLinearization::MvCalcColorLinearization(int flags) : mDifference(0), mFlags(flags) {}

MvCalcColorLinearization::MvCalcColorLinearization(const MvMatrix& device, const MvMatrix& measured, int flags) :
    mDevice(device), mMeasured(measured), mDifference(0), mFlags(flags)
{
}

MvCalcColorLinearization::~MvCalcColorLinearization() = default;

void MvCalcColorLinearization::SetData(const MvMatrix& device, const MvMatrix& measured)
{
    mDevice = device;
    mMeasured = measured;
}

void MvCalcColorLinearization::SetDifferenceType(int method)
{
    if (method >= 0)
        mDifference.SetType(method);
}

void MvCalcColorLinearization::Calculate(MvVectorLinearization* target)
{
    if (!target)
        return;
    const int n = mDevice.GetRows() > 0 ? mDevice.GetRows() : 0;
    target->SetCurveCount(n);
    if (MvColorLinearization* typed = MvCast<MvColorLinearization>(target))
        typed->SetColorType(mDevice.GetColorType());
    target->SetIdentityAll();
    for (int i = 0; i < n; ++i) {
        MvMatrix deviceRamp;
        MvMatrix measuredRamp;
        ExtractRamp(i, mDevice, mMeasured, deviceRamp, measuredRamp);
        if (deviceRamp.GetCols() <= 2)
            continue;
        MvVector x;
        MvVector y;
        ComputeResponse(i, deviceRamp, measuredRamp, x, y, 0.01);
        FitChannel(i, x, y, target);
    }
}

void MvCalcColorLinearization::FitChannel(int channel, const MvVector& x, const MvVector& y,
    MvVectorLinearization* target)
{
    if (!target)
        return;
    MvVector a = x;
    MvVector b = y;
    if (ScaleToOwnMaxima(a, b)) {
        SmoothResponse(a, mSmoothingStep);
        SmoothResponse(b, mSmoothingStep);
        SetCurve(channel, b, a, target);
    } else {
        target->GetCurve(channel).SetIdentity();
    }
}

void MvCalcColorLinearization::SetCurve(int channel, const MvVector& a, const MvVector& b,
    MvVectorLinearization* target)
{
    if (!target)
        return;
    target->GetCurve(channel).SetFromPointsSpline(a, b, kMvCurveSmoothSpline, kCurveSize, 0);
}

void MvCalcColorLinearization::SmoothResponse(MvVector& values, double step)
{
    const int n = values.GetDim();
    if (n <= 0)
        return;
    values.Clip(values[0], values[n - 1]);
    if (step >= 0.0)
        values = LimitStepSizes(values, step, 1000000.0);
}

void MvCalcColorLinearization::ExtractRamp(int channel, const MvMatrix& device, const MvMatrix& measured,
    MvMatrix& deviceRamp, MvMatrix& measuredRamp) const
{
    const int type = device.GetColorType();
    MvVector start;
    MvVector end;
    if (channel < 3 && (mFlags & kMvLinearizeCommonRamp)) {
        // Black to white for RGB, paper to the three-colour solid for inks.
        start = MvColors::GetMinVector(type);
        end = MvColors::GetMaxVector(type);
        for (int i = 3; i < end.GetDim(); ++i)
            end[i] = 0.0;
    } else if (type == MvColorType::RGB) {
        end = MvColors::GetWhiteColor(type);
        start = end;
        start[channel] = 0.0;
    } else {
        start = MvColors::GetWhiteColor(type);
        end = MvColors::GetPrimaryColor(type, channel);
    }
    SelectRampPatches(start, end, device, measured, deviceRamp, measuredRamp);
}

void MvCalcColorLinearization::SelectRampPatches(const MvVector& start, const MvVector& end,
    const MvMatrix& device, const MvMatrix& measured, MvMatrix& deviceRamp, MvMatrix& measuredRamp) const
{
    const int cols = device.GetCols() > 0 ? device.GetCols() : 0;
    MvMatrix d(device.GetRows(), cols, device.GetColorType());
    MvMatrix m(measured.GetRows(), cols, measured.GetColorType());
    const MvVector direction = end - start;
    const double dd = DotProduct(direction, direction);
    int k = 0;
    for (int j = 0; j < cols; ++j) {
        const MvVector p = device.GetColumn(j);
        const MvVector l = p - start;
        // Distance from the line through start and end (from start when they coincide).
        const double distance = dd > 0.0 ? (direction * (DotProduct(l, direction) / dd) - l).Norm() : l.Norm();
        if (distance < 0.01) {
            d.SetColumn(k, p);
            m.SetColumn(k, measured.GetColumn(j));
            ++k;
        }
    }
    d.SetSize(d.GetRows(), k);
    m.SetSize(m.GetRows(), k);
    if (k > 1) {
        MvSortColorsByDistance sorter(&d, &m, nullptr);
        sorter.SetReference(start);
        sorter.Sort(false);
    }
    deviceRamp = std::move(d);
    measuredRamp = std::move(m);
}

void MvCalcColorLinearization::ComputeResponse(int channel, const MvMatrix& deviceRamp,
    const MvMatrix& measuredRamp, MvVector& x, MvVector& y, double minStep) const
{
    const int n = deviceRamp.GetCols() > 0 ? deviceRamp.GetCols() : 0;
    x = MvVector(n);
    y = MvVector(n);
    if (n == 0)
        return;
    const MvColorDifference plain(MvColorDiffMethod::Auto);
    const MvVector s = deviceRamp.GetColumn(0);
    const MvVector e = deviceRamp.GetColumn(n - 1);
    const MvVector qs = measuredRamp.GetColumn(0);
    const MvVector qe = measuredRamp.GetColumn(n - 1);
    const int method = mDifference.GetType();
    const int rampType = deviceRamp.GetColorType();
    const int toneChannel = rampType == MvColorType::CMY || rampType == MvColorType::CMYK ? channel : -1;
    const double span = method == MvColorDiffMethod::ISO20654 ? mDifference.DeltaE(qs, qe) : 0.0;
    auto share = [](double near, double far) { return near + far > 0.0 ? 100.0 * near / (near + far) : 0.0; };
    double* px = x.GetBuffer();
    double* py = y.GetBuffer();
    px[0] = py[0] = 0.0;
    int r = 1;
    for (int i = 1; i < n; ++i) {
        const MvVector p = deviceRamp.GetColumn(i);
        const MvVector m = measuredRamp.GetColumn(i);
        const double u = plain.DeltaE(p, s);
        const double v = plain.DeltaE(p, e);
        const double w = 100.0 * u / (u + v);
        if (!(w - px[r - 1] > minStep))
            continue;
        double c;
        switch (method) {
        case MvColorDiffMethod::Density:
            c = 100.0 * ToneValue(qs, qe, m, toneChannel);
            break;
        case MvColorDiffMethod::ISO20654:
            c = span > 0.0 ? 100.0 * mDifference.DeltaE(qs, m) / span : 0.0;
            break;
        case MvColorDiffMethod::Raw:
            // Measured and device data of one colour type: the measured value on the device ramp.
            c = share(plain.DeltaE(m, s), plain.DeltaE(m, e));
            break;
        default:
            c = share(mDifference.DeltaE(m, qs), mDifference.DeltaE(m, qe));
            break;
        }
        px[r] = w;
        py[r] = c;
        ++r;
    }
    x.SetDim(r);
    y.SetDim(r);
}

MvCalcLinearizationCurves::MvCalcLinearizationCurves(const MvMatrix& device, const MvMatrix& measured, int flags) :
    MvCalcColorLinearization(device, measured, flags)
{
}

void MvCalcLinearizationCurves::FitChannel(int channel, const MvVector& x, const MvVector& y,
    MvVectorLinearization* target)
{
    if (!target)
        return;
    MvVector a = x;
    MvVector b = y;
    if (mDifference.GetType() == MvColorDiffMethod::Raw && a.GetDim() > 2 && b.GetDim() > 2 && a.Max() > 0.0) {
        // The response keeps its scale against the device positions.
        const double scale = a.Max();
        a /= scale;
        b /= scale;
    } else if (!ScaleToOwnMaxima(a, b)) {
        target->GetCurve(channel).SetIdentity();
        return;
    }
    SetCurve(channel, a, b, target);
}

// ---------------------------------------------------------------------------------------
// Charts, sampling and post-processing

MvMatrix& MakeLinearizationChart(MvMatrix& out, int colorType, int steps)
{
    // Default steps: finer near paper and solid, where tone curves bend most.
    static constexpr double kDefaultSteps[] = {0.0, 0.02, 0.03, 0.05, 0.07, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4,
        0.5, 0.6, 0.7, 0.75, 0.8, 0.85, 0.9, 0.95, 0.98, 1.0};
    const int n = MvColors::GetDimension(colorType);
    const MvVector white = MvColors::GetWhiteColor(colorType);
    const MvVector black = MvColors::GetBlackColor(colorType, 0);
    std::vector<double> t;
    if (steps > 1)
        for (int i = 0; i < steps; ++i)
            t.push_back(double(i) / (steps - 1));
    else
        t.assign(std::begin(kDefaultSteps), std::end(kDefaultSteps));
    const int k = int(t.size());
    MvMatrix chart(n, k * (n + 1), colorType);
    int col = 0;
    for (int j = 0; j < n; ++j)
        for (const double f : t) {
            MvVector c = white;
            c[j] = white[j] + f * (black[j] - white[j]);
            chart.SetColumn(col++, c);
        }
    for (const double f : t) {
        MvVector c = white + (black - white) * f;
        for (int i = 3; i < n; ++i)
            c[i] = white[i];
        chart.SetColumn(col++, c);
    }
    out = std::move(chart);
    return out;
}

MvColorLinearization* LinearizationFromTrafo(MvTrafo* trafo)
{
    if (!trafo || trafo->GetSrcDim() <= 0)
        return nullptr;
    const int type = trafo->GetSrcColorType();
    const int n = trafo->GetSrcDim();
    if (trafo->GetDstColorType(type) != type)
        MV_RAISE(ArgErr, "source and destination colour types differ");
    MvObjectPtr<MvColorLinearization> result;
    result.Adopt(new MvColorLinearization(type));
    // A type without class (none among them) gets one curve per source channel.
    if (result->GetCurveCount() < n)
        result->SetCurveCount(n);
    const int boundsType = MvColors::IsKnownColorType(type) ? type : MvColors::NormColorType(n);
    const MvVector lo = MvColors::GetMinVector(boundsType);
    const MvVector hi = MvColors::GetMaxVector(boundsType);
    for (int i = 0; i < n; ++i) {
        MvVector table(kCurveSize);
        const double range = hi[i] - lo[i];
        for (int j = 0; j < kCurveSize; ++j) {
            MvVector in = lo;
            in.SetColorType(type);
            in[i] = lo[i] + range * j / (kCurveSize - 1);
            const MvVector out = trafo->Apply(in);
            table[j] = (out[i] - lo[i]) / range;
        }
        result->GetCurve(i).SetCurve(table);
    }
    return result.Detach();
}

void LimitLinearizationSlopes(MvVectorLinearization* linearization, double low, double high)
{
    if (!linearization)
        return;
    for (int i = 0; i < linearization->GetCurveCount(); ++i) {
        MvCurveLinearization& curve = linearization->GetCurve(i);
        const MvVector samples = curve.GetCurve();
        const int n = samples.GetDim();
        if (n <= 1)
            continue;
        const double mean = (samples.Max() - samples.Min()) / (n - 1);
        curve.SetCurve(LimitStepSizes(samples, low * mean, high * mean));
    }
}

int SmoothingNodeCount(double strength)
{
    return std::clamp(int(std::pow(10.0, 2.0 - 2.0 * strength) + 1.5), 2, 100);
}

void SmoothLinearization(MvVectorLinearization* linearization, double strength, int channel)
{
    if (!linearization || !(strength > 0.0))
        return;
    const int m = SmoothingNodeCount(strength);
    const MvVector x = Ramp(m);
    for (int i = 0; i < linearization->GetCurveCount(); ++i) {
        if (channel != -1 && i != channel)
            continue;
        MvCurveLinearization& curve = linearization->GetCurve(i);
        const MvVector samples = curve.GetCurve();
        if (samples.GetDim() <= 1)
            continue;
        curve.SetFromPointsSpline(x, samples.Resample(m), kMvCurveBezierData, kCurveSize, 0);
    }
}

// ---------------------------------------------------------------------------------------
// MvColorMinSqrTrafo

namespace {

int TermCount(int degree, int srcDim, int srcColorType)
{
    MvPolynomSrc2ParamTrafo model(degree);
    model.SetSource(srcDim, srcColorType);
    return model.GetDstDim(srcDim);
}

// Mean Euclidean distance between the destination points and the fitted transform's.
double MeanError(MvTrafo& trafo, const MvMatrix& src, const MvMatrix& dst)
{
    const MvMatrix fitted = trafo.ApplyMatrix(src, nullptr);
    MvStatistics stats;
    for (int j = 0; j < dst.GetCols(); ++j)
        stats.Add(dst.GetColumn(j).Distance(fitted.GetColumn(j)));
    return stats.GetMean();
}

}  // namespace

MvColorMinSqrTrafo::~MvColorMinSqrTrafo() = default;

int MvColorMinSqrTrafo::CandidateDegree(int srcDim, int srcColorType, int count, int maxDegree)
{
    // Terms allowed per source dimension: enough for smooth printer and display models
    // without letting the fit chase measurement noise.
    const int perDim = srcDim == 1 ? 5 : srcDim == 2 ? 10 : srcDim == 3 ? 60 : srcDim == 4 ? 100 : 150;
    const int limit = std::min(count / 10, perDim);
    int visited = -1;
    std::vector<int> terms;
    for (int i = 0; maxDegree >= 0; ++i) {
        if (i >= 1 && terms[size_t(i - 1)] > limit)
            break;
        if (i >= 2 && terms[size_t(i - 1)] == terms[size_t(i - 2)])
            break;
        terms.push_back(TermCount(i, srcDim, srcColorType));
        visited = i;
        if (i >= maxDegree)
            break;
    }
    if (visited < 1)
        return visited < maxDegree ? std::min(maxDegree, 1) : visited;
    if (visited > maxDegree)
        return std::max(maxDegree, 1);
    return visited;
}

void MvColorMinSqrTrafo::Fit(const MvMatrix& src, const MvMatrix& dst, const MvMatrix& weights,
    MvProgress* progress)
{
    const int p = src.GetRows();
    const int type = src.GetColorType();
    const int d = std::max(CandidateDegree(p, type, src.GetCols() > 0 ? src.GetCols() : 0, mMaxDegree), 0);
    MvSubProgress sub(progress, 0.0, 1.0);
    auto fitDegree = [&](int degree, double rangeEnd) {
        SetParamTrafo(new MvPolynomSrc2ParamTrafo(degree), true);
        sub.SetRangeEnd(rangeEnd);
        MvMinSqrTrafo::Fit(src, dst, weights, &sub);
        mDegree = degree;
    };
    fitDegree(1, 1.0 / (d + 1));
    if (d <= 1) {
        if (progress)
            progress->SetProgress(1.0);
        return;
    }
    const double linearError = MeanError(*this, src, dst);
    for (int g = d, h = 2; g >= 1; --g, ++h) {
        fitDegree(g, double(h) / (d + 1));
        if (MeanError(*this, src, dst) < linearError)
            break;
    }
}
