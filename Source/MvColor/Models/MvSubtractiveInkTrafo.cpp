/*
 * Builds a layered ink model from a chart of device values D and measured colours M, column by
 * column the same patches, and predicts colours by printing the inks one over the other. Calculate
 * resets the overprint parameters, takes paper, solids and tone curves from the chart in InitInks,
 * and leaves the rest to FitParameters. The fits share the model as their working state: an error
 * function writes trial parameters into it, mixes the patches and compares them in Lab. The ink
 * order runs from the lowest layer to the top one and must be settled before opacities are fitted.
 */
#include "MvColor/Models/MvSubtractiveInkTrafo.h"

#include <algorithm>

#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorGrid.h"
#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSortColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvFilteredInterpolation.h"
#include "MvMath/MvFindInterpolationPoints.h"
#include "MvMath/MvMathTools.h"

namespace {

// A device vector nearer than this (percent) to a wanted one is that patch.
constexpr double kSamePatch = 0.1;
// Paper patches farther than this from zero amounts are not extrapolated to the paper.
constexpr double kMaxPaperExtrapolation = 10.0;
// Channels within this of 0 or 100 % count as empty or full in the patch classes.
constexpr double kClassTolerance = 0.01;
// Thinning distances (percent): the curve fits see every 10 % step of a ramp, the
// overprint fits a coarse 40 % set, which keeps every error evaluation cheap.
constexpr double kCurveThinning = 10.0;
constexpr double kOverprintThinning = 40.0;
// Pattern search of every fit: an error (sum of squared DeltaE-76) of 1 is good enough,
// 20 iterations from a half step bound the cost of one fit.
constexpr double kFitErrorLimit = 1.0;
constexpr int kFitIterations = 20;
constexpr double kFitMinStep = 0.01;
constexpr double kFitStartStep = 0.5;
// A channel above this (percent) counts as printed in CountOverprintPatches.
constexpr double kOverprintLevel = 25.0;
// Share of the paper-to-solid difference an extrapolation base must differ from the last
// measured ramp step by.
constexpr double kRampBaseShare = 0.05;
// Class mask of CalculateFromTrafo: paper, single channels, two channels, cube corners.
constexpr int kTrafoGridClasses = kPatchWhite | kPatchOneChannel | kPatch2C | kPatchAllExtreme;

const MvVector kDefaultSubstrParam;  // empty: the default of SetSubstrParam

bool SameOrder(const MvArray<int>& a, const MvArray<int>& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int p = 0; p < a.GetSize(); ++p)
        if (a[p] != b[p])
            return false;
    return true;
}

// The ink at layer p, 0 being the lowest. Layers beyond the stored order hold the channel of the
// same number, so an empty order is the channel sequence and 3 / 0 / 1 / 2 is complete for six
// inks too.
int OrderChannel(const MvArray<int>& order, int p) { return p < order.GetSize() ? order[p] : p; }

// Y of a measured colour.
double LuminanceOf(const MvVector& color) { return ColorConvert(MvColorType::XYZ, color)[1]; }

// The measured column of the device patch nearest to target, or empty when none lies
// within kSamePatch.
MvVector MeasuredAt(const MvMatrix& D, const MvMatrix& M, const MvVector& target)
{
    // The column found in D is read from M, so both must list the same patches in the same
    // sequence.
    double d = 0.0;
    const int j = D.FindNearestColumn(target, &d);
    if (j < 0 || d >= kSamePatch)
        return MvVector();
    return M.GetColumn(j);
}

// Runs one fit and stores its clamped result; returns the best error.
double MinimizeFit(MvInkModelErrorFunc& func, MvVector& params)
{
    MvMinimizeHookeEx minimizer;
    minimizer.SetErrorLimit(kFitErrorLimit);
    minimizer.SetMaxIterations(kFitIterations);
    minimizer.SetMinStepSize(kFitMinStep);
    minimizer.SetStepSize(kFitStartStep);
    const double error = minimizer.Minimize(&func, params);
    // The search leaves its last trial in the model, which need not be the best one. Applying the
    // result again puts the best values there and also brings params itself into the permitted
    // range.
    func.ApplyParameters(params);
    return error;
}

// The patches of copies of D and M that pass the class selections, sorted by priority
// and thinned.
void FilterPatches(MvMatrix& d, MvMatrix& m, std::initializer_list<int> includeMasks, int excludeMask,
    double thinning)
{
    // The filter works on d and m in place, so each class selection narrows what the one before
    // has left: a patch must pass all the masks. Sorting comes before thinning, which therefore
    // meets the patches in priority order.
    MvPatchFilter filter(&d, &m);
    for (const int include : includeMasks)
        filter.SelectByClass(include, excludeMask, kClassTolerance);
    MvSortColorsByPriority(&d, &m, nullptr).Sort(false);
    filter.Thin(thinning, MvColorDiffMethod::Auto, nullptr);
}

// Amounts at or below this (0.1 %) leave the colour below as it is.
constexpr double kMinAmount = 0.001;

bool IsIdentity(const MvArray<int>& order)
{
    for (int p = 0; p < order.GetSize(); ++p)
        if (order[p] != p)
            return false;
    return true;
}

}  // namespace

MV_IMPLEMENT_CLASS(MvSubtractiveInkTrafo, MvMixInkTrafo)

MvSubtractiveInkTrafo::MvSubtractiveInkTrafo() = default;

MvSubtractiveInkTrafo::~MvSubtractiveInkTrafo() = default;

MvVector MvSubtractiveInkTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    MvVector out;
    return Mix(out, in, mInkOrder);
}

MvString& MvSubtractiveInkTrafo::Dump(MvString& out) const
{
    MvString text;
    MvMixInkTrafo::Dump(text);
    text += "Ink Order: ";
    if (mInkOrder.IsEmpty())
        text += "-";
    for (int p = 0; p < mInkOrder.GetSize(); ++p) {
        if (p > 0)
            text += " / ";
        text += MvString().SetInt(mInkOrder[p]);
    }
    text += "\n";
    out = text;
    return out;
}

MvVector& MvSubtractiveInkTrafo::Overprint(MvVector& out, const MvVector& under, int ink, double amount,
    const MvVector& inkColor) const
{
    // Here amount is a share 0..1, not percent. An empty inkColor means that the tone is taken
    // from the ink's own curve; the opacity is scaled by the amount, so an ink of opacity 0.4
    // printed at 0.5 covers with 0.2.
    if (amount <= kMinAmount) {
        out = under;
        return out;
    }
    MvVector tone = inkColor;
    if (tone.GetDim() <= 0)
        GetToneColor(tone, ink, amount);
    out = OverprintLayer(under, tone, GetPaper(), GetOpacity(ink) * amount, GetInkColor(ink), GetSubstrParam(ink),
        GetInkPaper(ink));
    return out;
}

void MvSubtractiveInkTrafo::SetInkOrder(const MvArray<int>& order)
{
    // The channel sequence is stored as an empty order. FitInkOrder relies on this single form
    // when it compares orders, and MoveBlackFirst when it looks for black in the order.
    if (IsIdentity(order))
        mInkOrder = MvArray<int>();
    else
        mInkOrder = order;
}

// ---------------------------------------------------------------------------------------
// Building from a chart

void MvSubtractiveInkTrafo::Calculate(const MvMatrix& D, const MvMatrix& M, int flags)
{
    // Index -1 addresses all inks. The overprint parameters are reset first so that nothing from
    // an earlier chart enters the fits; InitInks must come before MoveBlackFirst, which recognises
    // black by the ink colours.
    SetSubstrParam(-1, kDefaultSubstrParam);
    SetOpacity(-1, 0.0);
    InitInks(-1, D, M, flags);
    if (flags & FitFlagBlackFirst) {
        MoveBlackFirst();
        if (flags & FitFlagOpacityFromBlack)
            EstimateOpacityFromBlack(D, M, -1, flags);
    }
    FitParameters(D, M, flags);
}

void MvSubtractiveInkTrafo::CalculateFromTrafo(MvTrafo* trafo, int flags)
{
    if (!trafo) {
        Calculate(MvMatrix(), MvMatrix(), flags);
        return;
    }
    // The grid is cut down before the transform is applied, so only the patches that are kept get
    // converted. D stands in for both matrices of the filter because there are no colours yet.
    MvMatrix D = GetDeviceGrid(trafo->GetSrcColorType(), 3);
    MvPatchFilter(&D, &D).SelectByClass(kTrafoGridClasses, 0, kClassTolerance);
    const MvMatrix M = trafo->ApplyMatrix(D);
    Calculate(D, M, flags);
}

// Without tone curves, gamma and curve correction are fitted first, because the overprint fits mix
// the tones these produce. With tone curves the measured ramps already give the tones, so only the
// correction is fitted, and last.
void MvSubtractiveInkTrafo::FitParameters(const MvMatrix& D, const MvMatrix& M, int flags)
{
    if ((flags & (FitFlagGamma | FitFlagCurveCorrection)) && !(flags & FitFlagToneCurves))
        FitCurves(D, M, flags);
    if (flags & FitFlagInkOrder) {
        FitInkOrder(D, M, flags);
    } else {
        // After Calculate this repeats steps already done and gives the same result; a direct call
        // of FitParameters depends on it.
        if (flags & FitFlagBlackFirst) {
            MoveBlackFirst();
            if (flags & FitFlagOpacityFromBlack)
                EstimateOpacityFromBlack(D, M, -1, flags);
        }
        if (flags & (FitFlagOpacity | FitFlagSubstrParam))
            FitOpacityAndParamInOrder(D, M, flags);
    }
    // Passing the one flag drops FitFlagAllInksOnly as well, so here each ink gets its own
    // correction after the common one.
    if ((flags & FitFlagToneCurves) && (flags & FitFlagCurveCorrection))
        FitCurves(D, M, FitFlagCurveCorrection);
}

// Fills in one ink, or all of them for ink = -1. Paper comes first because the ramps need it as
// their start at 0 %. A paper patch between 0.1 and 10 % away without FitFlagToneCurves leaves
// paperColor empty, which does no harm: only the ramps read it, and they need the same flag.
void MvSubtractiveInkTrafo::InitInks(int ink, const MvMatrix& D, const MvMatrix& M, int flags)
{
    const int n = D.GetRows();
    const int type = D.GetColorType();
    const int measuredType = M.GetColorType();
    // Paper: the patch at zero amounts, else the model paper, else extrapolated.
    MvVector paperColor;
    double d = 0.0;
    const MvVector zero = n > 0 ? MvColors::GetWhiteColor(type) : MvVector();
    const int paperPatch = n > 0 ? D.FindNearestColumn(zero, &d) : -1;
    if (paperPatch >= 0 && d < kSamePatch) {
        paperColor = M.GetColumn(paperPatch);
        SetPaper(paperColor);
    } else if (paperPatch < 0 || d > kMaxPaperExtrapolation) {
        paperColor = measuredType != 0 ? ColorConvert(measuredType, GetPaper()) : GetPaper();
    } else if (flags & FitFlagToneCurves) {
        // Smoothed device values near the paper, then a linear step from them past the
        // paper: c = 2 F(Q) - F(2 Q - Z).
        MvObjectPtr<MvFilteredGeneralInterpolation> interpolation;
        interpolation.Adopt(new MvFilteredGeneralInterpolation(new MvAutoFindPoints(kSamePatch, 0.0, 0.0), true,
            0.001));
        interpolation->SetPoints(D);
        interpolation->SetValues(D);
        // The points q and 2 q - zero lie at equal steps from the paper, so the straight line
        // through them ends at zero amounts. If q is 4 % in one channel and the lightness is 92
        // there and 90 at 8 %, the paper gets 2 x 92 - 90 = 94.
        const MvVector q = interpolation->Apply(zero);
        interpolation->SetValues(M);
        paperColor = 2.0 * interpolation->Apply(q) - interpolation->Apply(2.0 * q - zero);
        paperColor.SetColorType(measuredType);
        SetPaper(paperColor);
    }

    const MvColorDifference autoDifference(MvColorDiffMethod::Auto);
    for (int i = 0; i < n; ++i) {
        if (ink != -1 && ink != i)
            continue;
        double ds = 0.0;
        const int solid = D.FindNearestColumn(MvColors::GetPrimaryColor(type, i), &ds);
        if (solid < 0)
            continue;
        MvVector b = M.GetColumn(solid);
        // A missing ink is added even from a patch that is not quite solid, so that ink i exists
        // for the calls below. An ink already in the model is replaced only by a true solid.
        if (i >= GetInkCount())
            AddInk(b, MvVector());
        else if (ds < kSamePatch)
            SetInk(i, b, MvVector());

        MvVector positions;
        MvMatrix colors;
        const MvArray<int> ramp = (flags & FitFlagToneCurves) ? FindChannelRamp(D, i, kRampUniqueValues) : MvArray<int>();
        if (ramp.GetSize() > 2 && paperColor.GetDim() > 0) {
            MvArray<double> t;
            MvArray<MvVector> c;
            for (int r = 0; r < ramp.GetSize(); ++r) {
                t.Append(D(i, ramp[r]));
                c.Append(M.GetColumn(ramp[r]));
            }
            // The ramp is in rising order; one that starts above 0 % gets the paper as its first
            // point.
            if (t[0] > 0.0) {
                t.InsertAt(0, 0.0);
                c.InsertAt(0, paperColor);
            }
            const int j = t.GetSize();
            const double top = t[j - 1];
            if (top < 100.0) {
                // Extrapolate the solid from the last steps that still differ visibly from
                // the nearest patch.
                const double delta = kRampBaseShare * autoDifference.DeltaE(paperColor, b);
                // Steps back from the last but one point until the colour differs from b by more
                // than 5 % of the paper-to-solid difference, but not below the middle of the ramp.
                // A nearer base would give a direction made up largely of measuring noise.
                int f = j - 2;
                while (f > j / 2 && !(autoDifference.DeltaE(c[f], b) > delta))
                    --f;
                // Equal positions would divide by zero. With f at 80 % and the ramp ending at 90
                // %, the factor is (100 - 90) / (90 - 80) = 1, so b moves on by one more step of
                // the same size.
                if (t[f] < top)
                    b = b + (c[j - 1] - c[f]) * ((100.0 - top) / (top - t[f]));
                t.Append(100.0);
                c.Append(b);
                SetInk(i, b, MvVector());
            }
            positions = MvVector(t.GetSize(), 0, t.GetData());
            colors = MvMatrix(c[0].GetDim(), c.GetSize(), measuredType);
            for (int k = 0; k < c.GetSize(); ++k)
                colors.SetColumn(k, c[k]);
            colors = ColorConvert(MvColorType::Lab, colors);
        }
        SetToneCurve(i, positions, colors);
    }
}

// The pass with i = -1 fits one set of values for all inks; the passes after it refine ink by ink,
// starting from what it left in the model. FitFlagAllInksOnly sets k to 0 and stops after the
// common pass. Fewer than three single-ink patches leave the curves as they are.
void MvSubtractiveInkTrafo::FitCurves(const MvMatrix& D, const MvMatrix& M, int flags)
{
    const int k = (flags & FitFlagAllInksOnly) ? 0 : GetInkCount();
    MvMatrix d = D;
    MvMatrix m = M;
    FilterPatches(d, m, {kPatchOneChannel}, kPatchWhite, kCurveThinning);
    if (d.GetCols() < 3)
        return;
    for (int i = -1; i < k; ++i) {
        MvCurveErrorTrafo func(this, d, m, flags, i);
        MvVector params = func.GetStartParameters();
        MinimizeFit(func, params);
    }
}

// Fits ink t, or one common set for all inks when t is -1, on overprint patches only, since paper
// and single inks say nothing about how a layer covers another. When no patch is left, the model
// stays unchanged and the result is 0.
double MvSubtractiveInkTrafo::FitOpacityAndParam(const MvMatrix& D, const MvMatrix& M, int flags, int t)
{
    const int n = D.GetRows();
    if (n < 2)
        return 0.0;
    MvMatrix d = D;
    MvMatrix m = M;
    FilterPatches(d, m, {kPatch2C | kPatchAllExtreme, kPatch2C | kPatch3C | kPatch4C, kPatchEdge},
        kPatchWhite | kPatchOneChannel, kOverprintThinning);
    if (flags & FitFlagAllInksOnly)
        t = -1;
    MvPatchFilter filter(&d, &m);
    // Layers are cleared from the top down to t. With the order 3 / 0 / 1 / 2 and t = 0, inks 2
    // and 1 must be empty while ink 3 below may be printed. The inks above t therefore cannot
    // influence its values.
    if (t >= 0) {
        // Only patches in which ink t is the top layer.
        filter.SelectByChannelRange(t, 0.1, 100.0);
        for (int p = n - 1; p >= 0; --p) {
            const int a = OrderChannel(mInkOrder, p);
            if (a == t)
                break;
            filter.SelectByChannelRange(a, 0.0, 0.0);
        }
    } else if (d.GetCols() > 0 && RowMaxima(d).Min() <= 0.0) {
        d = MvMatrix(d.GetRows(), 0, d.GetColorType());
    }
    if (d.GetCols() <= 0)
        return 0.0;

    MvOpacityAndParamErrorTrafo func(this, d, m, flags, t);
    double error = 0.0;
    int fitted = 0;
    if ((flags & FitFlagOpacity) && (flags & FitFlagSubstrParam)) {
        // Opacity first on default scattering, then the scattering on that opacity.
        const MvVector substr = GetSubstrParam(t);
        SetSubstrParam(t, kDefaultSubstrParam);
        func.SetFlags(FitFlagOpacity);
        MvVector params = func.GetStartParameters();
        MinimizeFit(func, params);
        SetSubstrParam(t, substr);
        func.SetFlags(FitFlagSubstrParam);
        params = func.GetStartParameters();
        fitted = params.GetDim();
        error = MinimizeFit(func, params);
    } else {
        MvVector params = func.GetStartParameters();
        fitted = params.GetDim();
        error = MinimizeFit(func, params);
    }
    for (int i = 0; i < n && i < GetInkCount(); ++i) {
        if (t >= 0 && i != t)
            continue;
        // A fitted value is kept only if the patches support it. Each patch gives three colour
        // values: with 4 scattering parameters one overprint (3 < 4) is too few and the default
        // returns, while two (6) are enough.
        const int g = CountOverprintPatches(d, i, mInkOrder);
        if ((flags & FitFlagOpacity) && g == 0)
            SetOpacity(i, 0.0);
        if ((flags & FitFlagSubstrParam) && 3 * g < fitted)
            SetSubstrParam(i, kDefaultSubstrParam);
    }
    return error;
}

// The common fit comes first and gives every ink a start value. The single fits then go from the
// second layer upwards, so each ink is fitted over layers that already have their final values.
double MvSubtractiveInkTrafo::FitOpacityAndParamInOrder(const MvMatrix& D, const MvMatrix& M, int flags)
{
    if (flags & FitFlagAllInksOnly)
        return FitOpacityAndParam(D, M, flags, -1);
    double e = FitOpacityAndParam(D, M, flags | FitFlagAllInksOnly, -1);
    // The lowest ink has nothing below it to be fitted against.
    for (int p = 1; p < D.GetRows(); ++p) {
        const double ep = FitOpacityAndParam(D, M, flags, OrderChannel(mInkOrder, p));
        e += ep * ep;
    }
    return e;
}

void MvSubtractiveInkTrafo::FitInkOrder(const MvMatrix& D, const MvMatrix& M, int flags)
{
    const int inks = GetInkCount();
    if (inks < 2)
        return;
    MvArray<int> bestOrder;
    MvArray<double> bestOpacity;
    MvArray<MvVector> bestSubstr;
    double bestError = 0.0;
    bool haveBest = false;
    // Each candidate is fitted in the model itself, so the best values must be copied out before
    // the next one overwrites them. On equal errors the earlier candidate wins.
    for (int method = 0; method < 4; ++method) {
        SetInkOrder(GetInkOrderCandidate(method));
        if (flags & FitFlagBlackFirst)
            MoveBlackFirst();
        if (haveBest && SameOrder(mInkOrder, bestOrder))
            continue;  // fitted already: its error is the best error
        // Every candidate starts from the same defaults; otherwise its error would depend on the
        // candidates tried before it.
        if (flags & FitFlagOpacity)
            SetOpacity(-1, 0.0);
        if (flags & FitFlagSubstrParam)
            SetSubstrParam(-1, kDefaultSubstrParam);
        const double e = FitOpacityAndParamInOrder(D, M, flags);
        if (!haveBest || e < bestError) {
            haveBest = true;
            bestError = e;
            bestOrder = mInkOrder;
            bestOpacity.RemoveAll();
            bestSubstr.RemoveAll();
            for (int k = 0; k < inks; ++k) {
                bestOpacity.Append(GetOpacity(k));
                bestSubstr.Append(GetSubstrParam(k));
            }
        }
    }
    // The model now holds the values of the last candidate fitted. Order and defaults are set
    // first, then the saved values return ink by ink.
    SetInkOrder(bestOrder);
    if (flags & FitFlagOpacity)
        SetOpacity(-1, 0.0);
    if (flags & FitFlagSubstrParam)
        SetSubstrParam(-1, kDefaultSubstrParam);
    // Inks without overprints keep the defaults: nothing in the chart supports a value.
    for (int k = 0; k < inks; ++k) {
        const int g = CountOverprintPatches(D, k, mInkOrder);
        if ((flags & FitFlagOpacity) && 3 * g >= 1)
            SetOpacity(k, bestOpacity[k]);
        // One colour value more than there are parameters is asked for: 2 parameters need one
        // overprint patch (3 >= 3), 3 parameters need two (6 >= 4). The count uses the whole
        // chart, not the thinned one of the fit.
        if ((flags & FitFlagSubstrParam) && 3 * g >= bestSubstr[k].GetDim() + 1)
            SetSubstrParam(k, bestSubstr[k]);
    }
}

// Method 0 is the channel sequence, 1 puts the darkest ink lowest, 2 the lightest, and 3 puts
// channel 3 below 0, 1 and 2. With fewer than four inks method 3 falls back to the channel
// sequence.
MvArray<int> MvSubtractiveInkTrafo::GetInkOrderCandidate(int method) const
{
    const int c = GetInkCount();
    MvArray<int> order;
    for (int i = 0; i < c; ++i)
        order.Append(i);
    if (method == 1 || method == 2) {
        MvArray<double> lightness;
        for (int i = 0; i < c; ++i)
            lightness.Append(ColorConvert(MvColorType::Lab, GetInkColor(i))[0]);
        // Shell sort with gaps c, (c + 1) / 2, ... 1: equal lightness keeps the channel
        // sequence.
        for (int gap = c; gap > 1;) {
            gap = (gap + 1) / 2;
            for (int i = gap; i < c; ++i)
                for (int j = i; j >= gap && lightness[order[j - gap]] > lightness[order[j]]; j -= gap)
                    std::swap(order[j - gap], order[j]);
        }
        if (method == 2)
            for (int i = 0, j = c - 1; i < j; ++i, --j)
                std::swap(order[i], order[j]);
    } else if (method == 3 && c >= 4) {
        order[0] = 3;
        order[1] = 0;
        order[2] = 1;
        order[3] = 2;
    }
    return order;
}

// Black is searched among the solids of the model, one full-tone column per ink against its
// colour, so no chart is needed but the inks must be set.
void MvSubtractiveInkTrafo::MoveBlackFirst()
{
    const int inks = GetInkCount();
    if (inks <= 0)
        return;
    const int type = GetSrcColorType();
    MvMatrix device(inks, inks, type);
    MvMatrix colors;
    for (int i = 0; i < inks; ++i) {
        device.SetColumn(i, MvColors::GetPrimaryColor(type, i));
        colors.InsertColumn(-1, GetInkColor(i));
    }
    int cyan = -1;
    int magenta = -1;
    int yellow = -1;
    int black = -1;
    FindProcessInks(device, colors, cyan, magenta, yellow, black, 0xffff);
    if (black <= 0)
        return;
    MvArray<int> order;
    int position = -1;
    for (int p = 0; p < mInkOrder.GetSize(); ++p)
        if (mInkOrder[p] == black)
            position = p;
    if (position == 0)
        return;
    // The other inks keep their relative sequence: 2 / 1 / 0 / 3 with black 3 becomes 3 / 2 / 1 /
    // 0.
    if (position > 0) {
        order.Append(black);
        for (int p = 0; p < mInkOrder.GetSize(); ++p)
            if (p != position)
                order.Append(mInkOrder[p]);
    } else {
        // Black is not listed when the order is empty. Only the layers up to its channel need to
        // be written, because OrderChannel maps the later ones to themselves.
        order.Append(black);
        for (int i = 0; i < black; ++i)
            order.Append(i);
    }
    SetInkOrder(order);
}

// Computes opacities directly from luminances instead of searching, and returns the number of inks
// set. It needs the patches of the paper, the dark colour, each solid and that solid together with
// the dark; an ink that lacks one keeps its opacity. The formula takes the dark layer to lie
// below, which is why callers run MoveBlackFirst before it.
int MvSubtractiveInkTrafo::EstimateOpacityFromBlack(const MvMatrix& D, const MvMatrix& M, int ink, int flags)
{
    if (!(flags & (FitFlagOpacityFromBlack | FitFlagOpacity)) || D.GetRows() <= 0)
        return 0;
    const int type = D.GetColorType();
    const MvVector paper = MeasuredAt(D, M, MvColors::GetWhiteColor(type));
    if (paper.GetDim() <= 0)
        return 0;
    const double yp = LuminanceOf(paper);
    MvVector dark;
    int black = -1;
    // In this case black stays -1, so the loop below leaves out no channel as the dark one.
    if (flags & FitFlagCMYBlack) {
        dark = MvColors::GetBlackColor(type, 3);
    } else {
        int cyan = -1;
        int magenta = -1;
        int yellow = -1;
        FindProcessInks(D, M, cyan, magenta, yellow, black, 0xffff);
        if (black < 0)
            return 0;
        dark = MvColors::GetPrimaryColor(type, black);
    }
    const MvVector darkColor = MeasuredAt(D, M, dark);
    if (darkColor.GetDim() <= 0)
        return 0;
    const double yk = LuminanceOf(darkColor);
    int set = 0;
    for (int i = 0; i < D.GetRows() && i < GetInkCount(); ++i) {
        if ((ink >= 0 && i != ink) || i == black)
            continue;
        const MvVector solid = MvColors::GetPrimaryColor(type, i);
        const MvVector single = MeasuredAt(D, M, solid);
        if (single.GetDim() <= 0)
            continue;
        const MvVector over = MeasuredAt(D, M, solid + dark);
        if (over.GetDim() <= 0)
            continue;
        const double yi = LuminanceOf(single);
        const double yik = LuminanceOf(over);
        // Transparent: Yik = Yk Yi / Yp gives 0; opaque: Yik = Yi gives 1.
        const double w = yik * yp - yk * yi;
        const double q = yi * yp - yk * yi;
        // With Yp = 80, Yk = 4 and Yi = 40 a transparent ink would give Yik = 2 and an opaque one
        // 40. A measured 21 gives w = 1520 and q = 3040, so opacity 0.5. The division runs only
        // for q > w > 0, so a zero or negative q is never a divisor.
        SetOpacity(i, w <= 0.0 ? 0.0 : (q > w ? w / q : 1.0));
        ++set;
    }
    return set;
}

// Counts the patches in which ink i and at least one ink below it both exceed 25 %, each patch
// once. In the channel sequence, ink 2 counts 0 / 40 / 100 but not 0 / 20 / 100; the lowest ink
// gets 0.
int CountOverprintPatches(const MvMatrix& D, int i, const MvArray<int>& order)
{
    int count = 0;
    for (int j = 0; j < D.GetCols(); ++j) {
        if (D(i, j) <= kOverprintLevel)
            continue;
        for (int p = 0; p < D.GetRows(); ++p) {
            const int a = OrderChannel(order, p);
            if (a == i)
                break;
            if (D(a, j) > kOverprintLevel) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// Error functions

MvInkModelErrorFunc::MvInkModelErrorFunc(MvSubtractiveInkTrafo* model, const MvMatrix& D, const MvMatrix& M,
    int flags, int ink) :
    mModel(model), mDevice(D), mMeasured(M), mFlags(flags), mInk(ink)
{
    // Converted once here, because a search calls Evaluate many times on the same measurements.
    if (M.GetCols() > 0)
        mMeasuredLab = ColorConvert(MvColorType::Lab, M);
}

MvSubtractiveInkTrafo& MvInkModelErrorFunc::Model() const
{
    if (!mModel)
        MV_RAISE(PtrInvalid, "ink model error function without a model");
    return *mModel;
}

// Changes the model: the trial parameters stay in it afterwards. They are clamped in a copy, so
// the search keeps its own values, and a trial outside the range gets the error of the nearest
// limit. The residual holds one DeltaE per patch and the result their sum of squares; for 25
// patches a sum of 1 is a root mean square of 0.2.
double MvInkModelErrorFunc::Evaluate(MvVector& residual, MvVector& params)
{
    MvSubtractiveInkTrafo& model = Model();
    MvVector p = params;
    ApplyParameters(p);
    const int count = mDevice.GetCols();
    residual = MvVector(count, 0, nullptr);
    const MvColorDifference difference(MvColorDiffMethod::DeltaE76);
    const MvArray<int>& order = model.GetInkOrder();
    double error = 0.0;
    MvVector predicted;
    for (int j = 0; j < count; ++j) {
        model.Mix(predicted, mDevice.GetColumn(j), order);
        const double e = difference.DeltaE(mMeasuredLab.GetColumn(j), ColorConvert(MvColorType::Lab, predicted));
        residual[j] = e;
        error += e * e;
    }
    return error;
}

// The layout is gamma first, if fitted, then the correction, and must match GetStartParameters.
// Clamped values are written back to p, which is how MinimizeFit hands the caller values within
// the limits.
void MvCurveErrorTrafo::ApplyParameters(MvVector& p)
{
    MvSubtractiveInkTrafo& model = Model();
    const bool gamma = (mFlags & FitFlagGamma) != 0;
    const bool correction = (mFlags & FitFlagCurveCorrection) != 0;
    if (gamma && p.GetDim() > 0) {
        p[0] = std::clamp(p[0], kMinYuleNielsenGamma, kMaxYuleNielsenGamma);
        model.SetYuleNielsenGamma(mInk, p[0]);
    }
    const int c = gamma ? 1 : 0;
    if (correction && p.GetDim() > c) {
        p[c] = std::clamp(p[c], -kMaxCurveCorrection, kMaxCurveCorrection);
        model.SetCurveCorrection(mInk, p[c]);
    }
}

MvVector MvCurveErrorTrafo::GetStartParameters() const
{
    const MvSubtractiveInkTrafo& model = Model();
    MvVector p;
    if (mFlags & FitFlagGamma)
        p = p.Concat(MvVector(1, 0, model.GetYuleNielsenGamma(mInk)));
    if (mFlags & FitFlagCurveCorrection)
        p = p.Concat(MvVector(1, 0, model.GetCurveCorrection(mInk)));
    return p;
}

// Opacity comes first, if fitted, and the rest of the vector is the scattering. All entries share
// the range 0..1, so one clip covers both.
void MvOpacityAndParamErrorTrafo::ApplyParameters(MvVector& p)
{
    MvSubtractiveInkTrafo& model = Model();
    if (p.GetDim() <= 0)
        return;
    p.Clip(0.0, 1.0, -1, -1);
    const bool opacity = (mFlags & FitFlagOpacity) != 0;
    if (opacity)
        model.SetOpacity(mInk, p[0]);
    if (mFlags & FitFlagSubstrParam) {
        const MvVector substr = opacity ? p.SubVector(1, -1) : p;
        if (substr.GetDim() > 0)
            model.SetSubstrParam(mInk, substr);
    }
}

MvVector MvOpacityAndParamErrorTrafo::GetStartParameters() const
{
    const MvSubtractiveInkTrafo& model = Model();
    MvVector p;
    if (mFlags & FitFlagOpacity)
        p = MvVector(1, 0, model.GetOpacity(mInk));
    if (mFlags & FitFlagSubstrParam)
        p = p.Concat(model.GetSubstrParam(mInk));
    // The vector now holds plain parameters, so no colour type may remain attached to it.
    p.SetColorType(0);
    return p;
}
