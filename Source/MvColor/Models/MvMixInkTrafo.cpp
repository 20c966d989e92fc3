/*
 * Predicts the colour of a print by starting from the paper spectrum and laying the inks on it one
 * at a time. Transform hands the amounts to Mix, which normalises them, asks GetToneColor for each
 * ink's colour at its amount and lets OverprintLayer merge that colour with the layers below.
 * Colours and papers are converted to reflectance when they are set, while measured tone curves
 * hold Lab and only steer a spectrum. CalcLinearizationCurves derives such curves from the model's
 * own tone colours, so colours, papers and tone parameters have to be set before it runs.
 */
#include "MvColor/Models/MvMixInkTrafo.h"

#include <algorithm>

#include "MvColor/Models/MvColorLinearization.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvMatchSpectrum.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMathTools.h"
#include "MvMath/MvSpline.h"

namespace {

using MvColors::IsSpectralColorType;

constexpr double kDefaultSubstrParam = 0.18;
// Amounts at or below this (0.1 %) leave the colour below as it is.
constexpr double kMinAmount = 0.001;

// Channels scaled to 0..1 between their type's bounds; untyped and normalised amounts
// are taken as they are.
MvVector ToNorm(const MvVector& amounts)
{
    const int n = amounts.GetDim();
    const int type = amounts.GetColorType();
    MvVector out(amounts);
    // The type was read before this line replaces it, so both return paths deliver a normalised
    // type while the scaling still uses the bounds of the original one.
    out.SetColorType(MvColors::NormColorType(n));
    if (MvColors::IsNormColorType(type) || MvColors::GetColorClass(type) == 0)
        return out;
    // Detaches the copy before the raw pointer writes to it, so the caller's amounts stay as they
    // were. With bounds 0 and 100 an amount of 25 becomes 0.25.
    out.MakeUnique();
    double* v = out.GetBuffer();
    for (int i = 0; i < n; ++i) {
        const double low = MvColors::GetChannelMin(type, i);
        v[i] = (v[i] - low) / (MvColors::GetChannelMax(type, i) - low);
    }
    return out;
}

MvVector DefaultSubstrParam() { return MvVector(1, 0, kDefaultSubstrParam); }

// The working type of two colours: reflectance when one (or, with both, each) is a spectrum.
int WorkingType(const MvVector& a, const MvVector& b, bool both)
{
    const bool sa = IsSpectralColorType(a.GetColorType());
    const bool sb = IsSpectralColorType(b.GetColorType());
    return (both ? sa && sb : sa || sb) ? MvColorType::Reflectance : MvColorType::XYZ;
}

void RaiseDim(const char* what) { MV_RAISE(DimMismatch, what); }

}  // namespace

MV_IMPLEMENT_CLASS(MvMixInkTrafo, MvTrafo)

MvMixInkTrafo::MvMixInkTrafo() : mPaper(GetConstantSpectrum(MvColorType::Reflectance, 1.0)) {}

MvMixInkTrafo::~MvMixInkTrafo() = default;

int MvMixInkTrafo::GetSrcDim() const { return mInks.GetSize(); }

int MvMixInkTrafo::GetDstDim(int /*srcDim*/) const
{
    // Ink 0 can speak for every ink because AddInk and SetInk convert each colour to reflectance
    // before they store it.
    return mInks.GetSize() > 0 ? Ink(0).mColor.GetDim() : mPaper.GetDim();
}

int MvMixInkTrafo::GetSrcColorType() const
{
    if (mInks.GetSize() == 0)
        RaiseDim("a model without inks has no source colour type");
    return MvColors::DeviceColorType(mInks.GetSize());
}

int MvMixInkTrafo::GetDstColorType(int /*srcColorType*/) const
{
    return mInks.GetSize() > 0 ? Ink(0).mColor.GetColorType() : mPaper.GetColorType();
}

bool MvMixInkTrafo::Prepare(int /*srcColorType*/) { return true; }

MvVector MvMixInkTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    MvVector out;
    return Mix(out, in);
}

int MvMixInkTrafo::AddInk(const MvVector& color, const MvVector& paper)
{
    if (!MvColors::IsKnownColorType(color.GetColorType()))
        MV_RAISE(ArgErr, "ink colour of an unknown colour type");
    MvInkRecord record;
    record.mColor = ColorConvert(MvColorType::Reflectance, color);
    // An empty paper stays empty in the record instead of being replaced by the current model
    // paper. GetInkPaper resolves it at each use, so such an ink follows a later SetPaper.
    if (paper.GetDim() > 0)
        record.mPaper = ColorConvert(MvColorType::Reflectance, paper);
    mInks.Append(record);
    return mInks.GetSize() - 1;
}

void MvMixInkTrafo::SetInk(int ink, const MvVector& color, const MvVector& paper)
{
    (void)Ink(ink);
    // Both conversions finish before the record is touched, so a failing one leaves the ink
    // unchanged, and the arguments may refer to the record's own colour or paper. Opacity, tone
    // parameters and a stored tone curve are kept and still apply to the new colour.
    MvVector c = ColorConvert(MvColorType::Reflectance, color);
    MvVector p = paper.GetDim() > 0 ? ColorConvert(MvColorType::Reflectance, paper) : MvVector();
    MvInkRecord& record = Ink(ink);
    record.mColor = c;
    record.mPaper = p;
}

const MvVector& MvMixInkTrafo::GetInkColor(int ink) const { return Ink(ink).mColor; }

const MvVector& MvMixInkTrafo::GetInkPaper(int ink) const
{
    const MvInkRecord& record = Ink(ink);
    return record.mPaper.GetDim() > 0 ? record.mPaper : mPaper;
}

// Defines the getter and the setter of one numeric field. A negative index averages on reading, so
// opacities 0.2 and 0.6 give 0.4, but writes the same value to every ink, so setting what was read
// for -1 levels out the differences between inks. With no inks the setter does nothing.
#define MV_INK_NUMBER_ACCESSORS(Name, field)                 \
    double MvMixInkTrafo::Get##Name(int ink) const           \
    {                                                        \
        if (ink >= 0)                                        \
            return Ink(ink).field;                           \
        const int n = mInks.GetSize();                       \
        if (n == 0)                                          \
            return 0.0;                                      \
        double sum = 0.0;                                    \
        for (const MvInkRecord& record : mInks)              \
            sum += record.field;                             \
        return sum / n;                                      \
    }                                                        \
    void MvMixInkTrafo::Set##Name(int ink, double value)     \
    {                                                        \
        if (ink >= 0) {                                      \
            Ink(ink).field = value;                          \
            return;                                          \
        }                                                    \
        for (int i = 0; i < mInks.GetSize(); ++i)            \
            Ink(i).field = value;                            \
    }

MV_INK_NUMBER_ACCESSORS(Opacity, mOpacity)
MV_INK_NUMBER_ACCESSORS(YuleNielsenGamma, mYuleNielsenGamma)
MV_INK_NUMBER_ACCESSORS(CurveCorrection, mCurveCorrection)

#undef MV_INK_NUMBER_ACCESSORS

int MvMixInkTrafo::GetCurveType(int ink) const { return Ink(ink).mCurveType; }

MvVector MvMixInkTrafo::GetSubstrParam(int ink) const
{
    if (ink >= 0)
        return Ink(ink).mSubstrParam;
    if (mInks.GetSize() == 0)
        return DefaultSubstrParam();
    // Inks may hold vectors of different length, so each element is averaged only over the inks
    // that have it: {0.2} and {0.4, 0.6} give {0.3, 0.6}.
    int longest = 0;
    for (const MvInkRecord& record : mInks)
        longest = std::max(longest, record.mSubstrParam.GetDim());
    MvVector sum(longest);
    MvVector count(longest);
    for (const MvInkRecord& record : mInks) {
        const MvVector& s = record.mSubstrParam;
        for (int k = 0; k < s.GetDim(); ++k) {
            sum[k] += s[k];
            count[k] += 1.0;
        }
    }
    // No count is zero here, because the longest vector contributes to every element.
    for (int k = 0; k < longest; ++k)
        sum[k] /= count[k];
    return sum;
}

void MvMixInkTrafo::SetSubstrParam(int ink, const MvVector& value)
{
    // Taken as a copy, so the value may be a reference into one of the records that the loop
    // overwrites. Replacing an empty vector here means that this setter never stores one.
    const MvVector s = value.GetDim() > 0 ? value : DefaultSubstrParam();
    if (ink >= 0) {
        Ink(ink).mSubstrParam = s;
        return;
    }
    for (int i = 0; i < mInks.GetSize(); ++i)
        Ink(i).mSubstrParam = s;
}

void MvMixInkTrafo::SetToneCurve(int ink, const MvVector& positions, const MvMatrix& colors)
{
    (void)Ink(ink);
    const int steps = colors.GetCols();
    // Zero steps pass when both arguments are empty, which is how a curve is removed. If the curve
    // type is still the measured one afterwards, GetToneColor raises IndexError for tones between
    // paper and full tone. The rising order of the positions is not checked here.
    if (positions.GetDim() != steps || steps == 1)
        MV_RAISE(ArgErr, MvString::Format("tone curve of %d positions and %d colours", positions.GetDim(), steps).c_str());
    MvInkRecord& record = Ink(ink);
    record.mCurvePositions = positions;
    record.mCurveColors = colors;
}

const MvVector& MvMixInkTrafo::GetCurvePositions(int ink) const { return Ink(ink).mCurvePositions; }

const MvMatrix& MvMixInkTrafo::GetCurveColors(int ink) const { return Ink(ink).mCurveColors; }

// Reaches only the inks without a paper of their own. Measured curves keep the Lab colours they
// were stored with, so they do not follow the new paper.
void MvMixInkTrafo::SetPaper(const MvVector& paper) { mPaper = ColorConvert(MvColorType::Reflectance, paper); }

void MvMixInkTrafo::CopyInk(int ink, const MvMixInkTrafo* source, int sourceInk)
{
    if (!source)
        return;
    if (ink < 0 || ink >= mInks.GetSize())
        MV_RAISE(ArgErr, MvString::Format("CopyInk: no ink %d", ink).c_str());
    // The whole record is copied, including an empty paper, which then stands for this model's
    // paper and not the source's. The index in the source is checked by the element access, with
    // its own error, before anything here changes.
    const MvInkRecord record = source->Ink(sourceInk);
    Ink(ink) = record;
}

MvString& MvMixInkTrafo::Dump(MvString& out) const
{
    MvString text = "White: ";
    text += MvColors::FormatValues(ColorConvert(MvColorType::Lab, mPaper), nullptr, kMvFormatTypeName);
    text += "\n";
    text += "Lab / YuleNielsenGamma / CurveCorrection / CurveType / Opacity / SubstrParam\n";
    for (int i = 0; i < mInks.GetSize(); ++i) {
        const MvInkRecord& record = Ink(i);
        const MvString lab = MvColors::FormatValues(ColorConvert(MvColorType::Lab, record.mColor), nullptr, kMvFormatTypeName);
        text += MvString::Format("%3d: %s / %.2f / %.2f / %d / %.3f / %s\n", i, lab.c_str(), record.mYuleNielsenGamma,
            record.mCurveCorrection, int(record.mCurveType), record.mOpacity,
            record.mSubstrParam.ToString("%.2f", ", ").c_str());
    }
    // Curve correction and curve type have no average in the table and show a dash. Without inks
    // the line still appears, with 0 for the first two numbers and the default substrate
    // parameter.
    text += MvString::Format("Avg: - / %.2f / - / - / %.3f / %s\n", GetYuleNielsenGamma(-1), GetOpacity(-1),
        GetSubstrParam(-1).ToString("%.2f", ", ").c_str());
    out = text;
    return out;
}

MvVector& MvMixInkTrafo::MixAdditive(MvVector& out, const MvVector& amounts) const
{
    if (amounts.GetDim() <= 0) {
        out = MvVector();
        return out;
    }
    const MvVector a = ToNorm(amounts);
    // Read from the original amounts, because the normalised copy no longer carries their type.
    const bool spectral = IsSpectralColorType(amounts.GetColorType());
    MvVector result;
    for (int i = 0; i < a.GetDim(); ++i) {
        const MvVector& color = Ink(i).mColor;
        const int type = spectral && IsSpectralColorType(color.GetColorType()) ? MvColorType::Reflectance
                                                                                : MvColorType::XYZ;
        // Inks add up here without paper or overprint: amounts 0.5 and 0.25 give half of ink 0
        // plus a quarter of ink 1. Inks beyond the last amount are left out.
        const MvVector x = a[i] * ColorConvert(type, color);
        if (i == 0)
            result = x;
        else
            Combine(result, result, x);
    }
    out = result;
    return out;
}

// Forwards with an empty order, so an override of the three-argument form also serves this one and
// Transform.
MvVector& MvMixInkTrafo::Mix(MvVector& out, const MvVector& amounts) const { return Mix(out, amounts, MvArray<int>()); }

MvVector& MvMixInkTrafo::Mix(MvVector& out, const MvVector& amounts, const MvArray<int>& order) const
{
    const MvVector a = ToNorm(amounts);
    MvVector current(mPaper);
    int type = mPaper.GetColorType();
    const int orderLength = order.GetSize();
    for (int i = 0; i < a.GetDim(); ++i) {
        // A partial order has to permute the first channels, since the later ones follow by their
        // own number: {1, 0} prints three channels as 1, 0, 2.
        const int g = i < orderLength ? order[i] : i;
        // Fetched before the amount is looked at, so a channel without an ink raises an error even
        // when its amount is 0.
        const MvInkRecord& ink = Ink(g);
        if (IsSpectralColorType(type)) {
            type = ink.mColor.GetColorType();
            current = ColorConvert(type, current);
        }
        const double amount = a[g];
        if (amount > kMinAmount) {
            MvVector tone;
            GetToneColor(tone, g, amount);
            // The opaque share grows with the amount: opacity 0.5 at amount 0.4 gives 0.2. The
            // result becomes the layer below for the next ink, which is why the print order
            // matters.
            current = OverprintLayer(current, tone, mPaper, ink.mOpacity * amount, ink.mColor, ink.mSubstrParam,
                GetInkPaper(g));
        }
    }
    out = ColorConvert(type, current);
    return out;
}

bool MvMixInkTrafo::HasMeasuredCurve(const MvInkRecord& record) const
{
    // The measured type counts even without stored steps, so that GetToneColor reports the missing
    // curve instead of quietly using another method. The automatic type needs at least two steps.
    return record.mCurveType == kMvInkCurveMeasured ||
           (record.mCurveType == kMvInkCurveAuto && record.mCurveColors.GetCols() >= 2);
}

MvVector& MvMixInkTrafo::GetToneColor(MvVector& out, int ink, double tone) const
{
    const MvInkRecord& record = Ink(ink);
    const MvVector& color = record.mColor;
    // The two end tones return the stored colours directly, so full tone and bare paper are exact
    // whatever the curve or the exponent says.
    if (tone == 1.0) {
        out = color;
        return out;
    }
    if (tone == 0.0) {
        out = GetInkPaper(ink);
        return out;
    }
    const MvVector& paper = GetInkPaper(ink);
    const double n = record.mYuleNielsenGamma;
    // The correction vanishes at both ends and is strongest in the middle: tone 0.5 with
    // correction 0.2 gives 0.55. A large correction can push the value outside 0..1; a measured
    // curve is then skipped and the Yule-Nielsen colour is used.
    const double v = tone + record.mCurveCorrection * tone * (1.0 - tone);
    MvVector r;
    if (HasMeasuredCurve(record)) {
        if (v > 0.0 && v < 1.0) {
            const MvVector& positions = record.mCurvePositions;
            const int steps = positions.GetDim();
            if (steps < 2 || record.mCurveColors.GetCols() != steps)
                MV_RAISE(IndexError, "measured tone curve without matching positions");
            // The tone is taken as a share of the last position: with a last position of 100, 0.3
            // looks up 30. The lookup needs rising positions, and the spline through the step
            // colours is evaluated at the place it finds.
            const double t = positions.InverseLookup(positions[steps - 1] * v);
            MvSmoothSpline(record.mCurveColors).Evaluate(r, t);
        }
    } else if (record.mCurveType == kMvInkCurveAuto) {
        r = YuleNielsenInterpolate(color, paper, v, n);
    }
    // A measured curve yields three Lab values, not a spectrum. The Yule-Nielsen spectrum at the
    // same tone then supplies the shape and is matched to that Lab colour. An empty result, from a
    // skipped curve or another curve type, takes the Yule-Nielsen spectrum as it is.
    if (r.GetDim() != color.GetDim()) {
        const MvVector t = YuleNielsenInterpolate(color, paper, v, n);
        r = r.GetDim() <= 0 ? t : MatchSpectrumToColor(t, r);
    }
    out = ColorConvert(color.GetColorType(), r);
    return out;
}

MvVector& MvMixInkTrafo::Combine(MvVector& out, const MvVector& a, const MvVector& b) const
{
    // The sum is complete before it is assigned, so out may be the same object as a or b;
    // MixAdditive accumulates that way.
    const int type = WorkingType(a, b, true);
    out = ColorConvert(type, a) + ColorConvert(type, b);
    return out;
}

MvVector MvMixInkTrafo::YuleNielsenInterpolate(const MvVector& ink, const MvVector& paper, double v, double n)
{
    const MvVector c = ColorConvert(MvColorType::Reflectance, ink);
    const MvVector p = ColorConvert(MvColorType::Reflectance, paper);
    if (v == 0.0)
        return p;
    if (v == 1.0)
        return c;
    const int dim = c.GetDim();
    if (p.GetDim() != dim)
        RaiseDim("ink and paper spectra of different length");
    // Mixing happens on the n-th roots. With n = 2, ink 0.04, paper 0.81 and v = 0.5 the roots 0.2
    // and 0.9 average to 0.55, which gives 0.3025, darker than the plain mean 0.425. The exponent
    // must not be 0.
    const MvVector cn = c.PowSigned(1.0 / n);
    const MvVector pn = p.PowSigned(1.0 / n);
    MvVector r(dim, MvColorType::Reflectance);
    const double* cv = cn.GetBuffer();
    const double* pv = pn.GetBuffer();
    double* rv = r.GetBuffer();
    double top = 0.0;
    for (int i = 0; i < dim; ++i) {
        rv[i] = v * cv[i] + (1.0 - v) * pv[i];
        top = i == 0 ? rv[i] : std::max(top, rv[i]);
    }
    // Since top is the largest mixed value, the clamp only removes negatives. The inner maximum
    // keeps the upper bound from falling below 0 when all values are negative, which std::clamp
    // does not allow.
    for (int i = 0; i < dim; ++i)
        rv[i] = std::clamp(rv[i], 0.0, std::max(top, 0.0));
    return r.PowSigned(n);
}

MvVector MvMixInkTrafo::OverprintLayer(const MvVector& under, const MvVector& inkTone, const MvVector& paper, double x,
    const MvVector& inkFull, const MvVector& substrParam, const MvVector& inkPaper)
{
    const int f = WorkingType(under, inkTone, false);
    MvVector u = ColorConvert(f, under);
    MvVector k = ColorConvert(f, inkTone);
    const MvVector w = ColorConvert(f, paper);
    const MvVector p = inkPaper.GetDim() > 0 ? ColorConvert(f, inkPaper) : w;
    const int dim = u.GetDim();
    if (k.GetDim() != dim || w.GetDim() != dim || p.GetDim() != dim)
        RaiseDim("overprint of colours of different length");

    // The stored default of one element 0.18 gives a = 0.072 for the ink and, with the share 0.5,
    // b = 0.036 for the layer below.
    double a = substrParam.GetDim() > 0 ? 0.4 * substrParam[0] : kDefaultSubstrParam;
    double b = (substrParam.GetDim() >= 2 ? substrParam[1] : 0.5) * a;
    MvVector opaque;
    if (x > 0.0) {
        MvVector full = inkFull.GetDim() > 0 ? ColorConvert(f, inkFull) : k;
        if (full.GetDim() != dim)
            RaiseDim("full tone of another length than the ink");
        // Limiting the full tone to the ink's present colour keeps the remainder from going
        // negative for shares up to 1. With ink 0.5, full tone 0.2 and share 0.5, the opaque part
        // is 0.1 and 0.4 stays transparent. At share 1 and full tone nothing transparent remains,
        // so the ink hides what lies below, and scattering fades to 0 with it.
        full = ElementMin(full, k);
        opaque = x * full;
        k -= opaque;
        a *= 1.0 - x;
        b *= 1.0 - x;
    }

    MvVector r(dim, f);
    u.MakeUnique();
    k.MakeUnique();
    double* uv = u.GetBuffer();
    double* kv = k.GetBuffer();
    const double* wv = w.GetBuffer();
    const double* pv = p.GetBuffer();
    double* rv = r.GetBuffer();
    const bool scatter = b != 0.0 || a != 0.0;
    for (int i = 0; i < dim; ++i) {
        double uu = uv[i];
        double kk = kv[i];
        const double ww = wv[i];
        const double pp = pv[i];
        // Scattering lightens both partners, more strongly the more the other one absorbs. With
        // both papers 0.9, below 0.4, ink 0.45, a = 0.072 and b = 0.036, the layer below rises to
        // 0.4045 and the ink to 0.46, so the product over the paper is about 0.207 instead of 0.2.
        if (scatter) {
            double lifted = uu;
            if (pp > kk && pp > 0.0) {
                const double s = 1.0 - kk / pp;
                lifted = uu + b * s * s * (ww - uu);
            }
            // The test takes the lifted value below, the factor the value before the lift.
            if (ww > lifted && ww > 0.0) {
                const double s = 1.0 - uu / ww;
                kk += a * s * s * (pp - kk);
            }
            uu = lifted;
        }
        // Two negative values would multiply to a positive one, so the smaller value is taken
        // instead. In the next case the sum caps the quotient when the ink's paper is very dark:
        // 0.5 below, ink 0.1 and paper 0.01 would give 5 and are held at 0.6. A paper value of 0
        // or less leaves the plain product.
        if (uu < 0.0 || kk < 0.0)
            rv[i] = std::min(uu, kk);
        else if (pp > 0.0)
            rv[i] = std::min(uu / pp * kk, uu + kk);  // u / p first: an ink on its own paper stays exact
        else
            rv[i] = uu * kk;
    }
    // The opaque part is added after the multiplication because it does not depend on the layers
    // below. It is empty when the opaque share is 0 or less.
    if (opaque.GetDim() > 0)
        r += opaque;
    r.SetColorType(f);
    return r;
}

void MvMixInkTrafo::CalcLinearizationCurves(int ink, int differenceMethod)
{
    if (differenceMethod == -1 || mInks.IsEmpty())
        return;
    // The one-channel chart holds the channel's own ramp, then the same steps again as
    // the common ramp; the stored curve takes the first, whose positions rise.
    const MvMatrix steps = GetToneSteps(MvColors::NColorType(1), 0);
    const int rampSteps = steps.GetCols() / 2;
    MvArray<int> ramp;
    for (int j = 0; j < rampSteps; ++j)
        ramp.Append(j);
    // A negative index processes every ink, while one beyond the last ink matches none and changes
    // nothing.
    for (int i = 0; i < mInks.GetSize(); ++i) {
        if (ink >= 0 && ink != i)
            continue;
        // Cleared before the tone colours are computed, so the new curve does not include the old
        // correction and later predictions do not apply it on top. A curve already stored is still
        // in use at this point and shapes the colours that follow.
        SetCurveCorrection(i, 0.0);
        MvMatrix colors;
        for (int j = 0; j < steps.GetCols(); ++j) {
            MvVector color;
            GetToneColor(color, i, steps(0, j) * 0.01);
            if (j == 0)
                colors = MvMatrix(color.GetDim(), steps.GetCols(), color.GetColorType());
            colors.SetColumn(j, color);
        }
        MvCalcColorLinearization calc;
        calc.SetDifferenceMethod(differenceMethod);
        // The calculation gets both ramps; only the stored result is cut down to the first.
        calc.SetData(steps, colors);
        MvObjectPtr<MvColorLinearization> linearization;
        linearization.Adopt(new MvColorLinearization());
        calc.Calculate(linearization.Get());
        const MvMatrix linearized = linearization->ApplyMatrix(steps);
        MvInkRecord& record = Ink(i);
        // The linearized tones become the positions and the colours stay those of the original
        // steps, so the curve changes how tones are spaced along the ramp and not which colours it
        // passes through.
        record.mCurvePositions = SelectColumns(linearized, ramp).GetRow(0);
        record.mCurvePositions.SetColorType(0);
        record.mCurveColors = ColorConvert(MvColorType::Lab, SelectColumns(colors, ramp));
        // Set together with the new positions and colours, so from here on GetToneColor reads this
        // curve.
        record.mCurveType = kMvInkCurveMeasured;
    }
}
