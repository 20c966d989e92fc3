/*
 * Turns measured colour pairs, one sample per matrix column and one channel per row, into a
 * transform from the source's colour type towards the target's. NewColorInterpolationTrafo chooses
 * a method, prepares the data (missing cube corners, spectra to Lab, input curves), has BuildModel
 * fit the main model and then adds corrections fitted to what that model leaves over. Every stage
 * works on the output of the stages before it, so their order is part of the result. Along the way
 * the stages leave diagnostic notes in a process-wide map, which GetDiagnosticNote reads under the
 * same lock.
 */
#include "MvColor/Models/MvColorInterpolation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "MvColor/Science/MvColorGrid.h"
#include "MvColor/Models/MvColorLinearization.h"
#include "MvColor/Models/MvColorLutTrafo.h"
#include "MvColor/Science/MvColorTrafoTools.h"
#include "MvColor/Models/MvMonitorTrafo.h"
#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Models/MvDeviceCubeCorners.h"
#include "MvColor/Models/MvFastInkTrafo.h"
#include "MvColor/Models/MvSimpleInkTrafo.h"
#include "MvColor/Models/MvSubtractiveInkTrafo.h"
#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvFilteredInterpolation.h"
#include "MvMath/MvFindInterpolationPoints.h"
#include "MvMath/MvGridPoints.h"
#include "MvMath/MvInterpolation.h"
#include "MvMath/MvMathTools.h"
#include "MvMath/MvMergeTrafo.h"
#include "MvMath/MvNeuralNet.h"
#include "MvMath/MvPointInterpolation.h"
#include "MvMath/MvTrafoList.h"
#include "MvTools/MvGlobalSettings.h"
#include "MvTools/MvProgress.h"

namespace {

// These texts are the lookup keys for GetDiagnosticNote, so changing one breaks callers that pass
// it literally.
constexpr const char* kNoteLinearization = "NewColorInterpolationTrafo-Linearization";
constexpr const char* kNoteLutGrid = "NewColorInterpolationTrafo-LUT-Grid";
constexpr const char* kNoteSubtractive = "NewColorInterpolationTrafo-Subtractive";
constexpr const char* kNoteCorrectionGrid = "NewColorInterpolationTrafo-Correction-Grid";

// The curves alone are the result when they reproduce the data within this share of the
// channel scale.
constexpr double kLinearizationShare = 0.005;
// Sources of this many channels or more: no cube-corner completion for the grid models,
// the subtractive model by default.
constexpr int kManyChannels = 10;
// Lower than kManyChannels on purpose of the tests below: with 8 or 9 device channels the
// automatic choice for a CIE target is already the subtractive model, while an explicitly
// requested grid or fast ink model still gets its cube corners completed.
constexpr int kSubtractiveChannels = 8;
// Pre-linearization: slopes within 0.1..10 times the mean, smoothing 0.5 (0.25 for the
// automatic and filtered methods).
constexpr double kMinSlope = 0.1;
constexpr double kMaxSlope = 10.0;
// Fit options of the subtractive model: tone curves, opacity, substrate, ink order; the
// alternative: opacity, substrate, all inks only, gamma, curve correction.
constexpr int kSubtractiveFit = 0x0F;
constexpr int kSubtractiveFitAlternative = 0xD6;
// Network defaults for negative settings.
constexpr int kDefaultLearnCycles = 100;
constexpr double kDefaultMomentum = 0.5;
constexpr int kLayerInput = 0;
constexpr int kLayerHidden = 0x103;
constexpr int kLayerOutput = 0x101;
// Adaptation flags of the model grid (bounded to the data, clipped) and the correction
// grid (clipped).
constexpr int kModelGridAdapt = kMvAdaptBoundToData | kMvAdaptClip;
constexpr int kCorrectionGridAdapt = kMvAdaptClip;
// The point finders' tolerance.
constexpr double kFinderTolerance = 0.1;

std::mutex gNoteLock;

// Hands out a bare reference, so gNoteLock must be held for as long as the map is used. The
// function-local static is built on first use and does not depend on initialisation order.
std::map<std::string, std::string>& Notes()
{
    static std::map<std::string, std::string> notes;
    return notes;
}

// Storing an empty text removes the key, which is how a new build clears the notes of the previous
// one.
void SetDiagnosticNote(const char* key, const MvString& text)
{
    const std::lock_guard<std::mutex> lock(gNoteLock);
    if (text.IsEmpty())
        Notes().erase(key);
    else
        Notes()[key] = text.c_str();
}

// The largest absolute element of target minus trafo applied to every source column.
double TrafoError(MvTrafo* trafo, const MvMatrix& source, const MvMatrix& target)
{
    const MvMatrix out = trafo->ApplyMatrix(source);
    const MvMatrix difference = target - out;
    // Without samples the error is 0, and AbsMax is not asked about an empty matrix.
    return difference.GetCols() > 0 ? std::fabs(difference.AbsMax()) : 0.0;
}

// What the model misses at each sample: for a target of 52 and a model value of 50 the residual is
// 2, which a correction learns and Merge adds back. The colour type is set explicitly, so it does
// not depend on what the subtraction leaves.
MvMatrix Residual(MvTrafo* model, const MvMatrix& points, const MvMatrix& target)
{
    MvMatrix r = target - model->ApplyMatrix(points);
    r.SetColorType(target.GetColorType());
    return r;
}

// Adopt takes over the reference that new supplies. Constructing an MvObjectPtr from a plain
// pointer, as BuildModel's returns do, adds a reference instead, so the local pointer can release
// its own.
template <class T>
MvObjectPtr<T> Make(T* object)
{
    MvObjectPtr<T> p;
    p.Adopt(object);
    return p;
}

// Hands the caller's progress to the first step that reports, and to no later one.
struct ProgressHandOver {
    MvProgress* pending;
    // Gives null from the second call on, so receivers have to accept null. Call it only where the
    // step will really report, because taking the pointer uses it up for all later steps.
    MvProgress* Take()
    {
        MvProgress* p = pending;
        pending = nullptr;
        return p;
    }
};

// For a device source and a CIE target, up to 4 channels give a grid, 5 to 7 the fast ink model,
// both with pre-linearization switched on in flags, and 8 or more the subtractive model. For other
// targets a device source gets a grid or, above 4 channels, the fast ink model, with flags
// unchanged.
int ChooseMethod(int srcType, int dstType, int channels, int& flags)
{
    if (!MvColors::IsDeviceColorType(srcType))
        return kMvMethodColorLut;
    if (MvColors::IsCIEColorType(dstType)) {
        if (channels >= kSubtractiveChannels)
            return kMvMethodSubtractiveInk;
        flags |= kMvInterpolationPreLinearize;
    }
    return channels > 4 ? kMvMethodFastInk : kMvMethodColorLut;
}

// Used for the model grid and the correction grid alike, so both follow the same weight and pass
// flags. The grid holds no data until InitFromData.
MvObjectPtr<MvColorLutTrafo> NewGrid(int type, int flags)
{
    MvObjectPtr<MvColorLutTrafo> grid = Make(new MvColorLutTrafo(type));
    if (flags & kMvInterpolationSecondOrder)
        grid->GetHyperSquareWeights()->SetFlags(kMvWeightsSecondOrder);
    if (flags & kMvInterpolationPlainPasses)
        grid->SetChannelMasks(0, 0, 0);
    return grid;
}

// Nodes grow as points to the power of channels: 3 points give 81 nodes for 4 channels but 243 for
// 5, where 2 points give 32. The start is never finer than the final count n.
int StartGridPoints(int channels, int n) { return std::min(channels < 5 ? 3 : 2, n); }

// Both weights are 1, so the correction is added in full. Callers replace their pointer to the
// model with the result, which means the merged transform must keep both parts alive.
MvObjectPtr<MvTrafo> Merge(MvTrafo* correction, MvTrafo* model)
{
    return Make<MvTrafo>(new MvMergeTrafo(correction, model, false, 1.0, 1.0));
}

// Negative settings are replaced by values derived from the data or by constants: with 99 samples,
// hidden becomes 99 and the rate 1/100.
MvObjectPtr<MvTrafo> BuildNetwork(const MvMatrix& Q, const MvMatrix& D, ProgressHandOver& progress)
{
    int hidden = GetGlobalInt(kMvGlobalNetworkHiddenLayerSize.name, kMvGlobalNetworkHiddenLayerSize.defaultValue, true);
    int cycles = GetGlobalInt(kMvGlobalNetworkLearnCycles.name, kMvGlobalNetworkLearnCycles.defaultValue, true);
    double rate = GetGlobalDouble(kMvGlobalNetworkLearnRate.name, kMvGlobalNetworkLearnRate.defaultValue, true);
    double momentum =
        GetGlobalDouble(kMvGlobalNetworkLearnMomentum.name, kMvGlobalNetworkLearnMomentum.defaultValue, true);
    double noise = GetGlobalDouble(kMvGlobalNetworkLearnNoise.name, kMvGlobalNetworkLearnNoise.defaultValue, true);
    if (hidden < 0)
        hidden = Q.GetCols();
    if (cycles < 0)
        cycles = kDefaultLearnCycles;
    if (rate < 0.0)
        rate = 1.0 / (Q.GetCols() + 1);
    if (momentum < 0.0)
        momentum = kDefaultMomentum;
    noise = std::max(noise, 0.0);
    MvArray<int> sizes;
    MvArray<int> kinds;
    sizes.Append(Q.GetRows());
    kinds.Append(kLayerInput);
    // A hidden size of 0 leaves the layer out and connects the input directly to the output.
    if (hidden > 0) {
        sizes.Append(hidden);
        kinds.Append(kLayerHidden);
    }
    sizes.Append(D.GetRows());
    kinds.Append(kLayerOutput);
    MvObjectPtr<MvBPNeuralNetworkScaled> net = Make(new MvBPNeuralNetworkScaled());
    net->SetLayers(sizes, kinds);
    // Learn receives unscaled Q and D, so the channel ranges have to be set before the first
    // cycle.
    net->SetScaling(RowMinima(Q), RowMinima(D), RowMaxima(Q), RowMaxima(D));
    // With no cycles nothing is reported, and the progress stays available for a later correction
    // step.
    MvProgress* sink = cycles > 0 ? progress.Take() : nullptr;
    for (int i = 0; i < cycles; ++i) {
        // For 100 cycles this runs from 1/101 to 100/101; it never reaches 1, since work follows
        // in the caller.
        if (sink)
            sink->SetProgress(double(i + 1) / double(cycles + 1));
        net->Learn(Q, D, rate, momentum, noise);
    }
    return MvObjectPtr<MvTrafo>(net.Get());
}

// Q is the source after any input curves. D goes in and out: the subtractive case may replace
// spectra by Lab, and the caller's later residuals must use that converted D. The colour types of
// both matrices select branches, so they have to be set.
MvObjectPtr<MvTrafo> BuildModel(int method, const MvMatrix& Q, MvMatrix& D, int flags, int gridParameter,
    double smoothing, bool cieSource, ProgressHandOver& progress)
{
    const int qType = Q.GetColorType();
    const int n = Q.GetRows();
    const bool alternative = (flags & kMvInterpolationAlternative) != 0;
    switch (method) {
    case kMvMethodFilteredInterpolation: {
        MvFindInterpolationPoints* finder = alternative
            ? static_cast<MvFindInterpolationPoints*>(new MvKDFindNextSectorPoints(kFinderTolerance))
            : new MvAutoFindPoints(kFinderTolerance, 0.0, 0.0);
        MvObjectPtr<MvFilteredGeneralInterpolation> u = Make(new MvFilteredGeneralInterpolation(finder, true, smoothing));
        u->SetPointsAndValues(Q, D);
        return MvObjectPtr<MvTrafo>(u.Get());
    }
    case kMvMethodCubeCorners: {
        MvObjectPtr<MvTrafo> interpolation = Make(NewFilteredInterpolation(Q, D));
        // The filtered interpolation serves only to estimate the corners, 2 to the power of n of
        // them (16 for four channels), and is released afterwards. The finished transform
        // interpolates between these corner values, so samples inside the cube act only through
        // them.
        const MvMatrix corners = interpolation->ApplyMatrix(GetDeviceGrid(qType, 2));
        return Make<MvTrafo>(new MvTrafoList(new MvDefaultColorTrafo(qType, MvColors::NormColorType(n)),
            new MvHyperSquareDataTrafo(kMvWeightsSimplexLinearFourth, corners), nullptr, nullptr, nullptr, nullptr,
            true));
    }
    case kMvMethodLeastSquares: {
        if (MvColors::IsDeviceColorType(qType) && MvColors::IsDeviceColorType(D.GetColorType())) {
            MvObjectPtr<MvDeviceFuncTrafo> u = Make(new MvDeviceFuncTrafo());
            u->SetOrder(alternative ? 3 : 4);
            u->Fit(Q, D, MvMatrix(), progress.Take());
            return MvObjectPtr<MvTrafo>(u.Get());
        }
        MvObjectPtr<MvColorMinSqrTrafo> u = Make(new MvColorMinSqrTrafo());
        // Otherwise the order set by the constructor stays in force.
        if (alternative)
            u->SetOrder(3);
        u->Fit(Q, D, MvMatrix(), progress.Take());
        return MvObjectPtr<MvTrafo>(u.Get());
    }
    case kMvMethodColorLut: {
        int code = gridParameter;
        // A grid parameter of 0 leaves the choice to this code, which depends on the source kind
        // and the alternative flag; GetGridPointCount then turns the code into points for n
        // channels.
        if (code == 0)
            code = cieSource ? (alternative ? -2 : -5) : (alternative ? -7 : -2);
        const int points = GetGridPointCount(n, code);
        MvObjectPtr<MvColorLutTrafo> u = NewGrid(qType, flags);
        // The grid is first filled coarsely from the data, then FitToData refines it to the final
        // number of points.
        u->InitFromData(Q, D, StartGridPoints(n, points));
        u->FitToData(Q, D, points, kModelGridAdapt, progress.Take());
        SetDiagnosticNote(kNoteLutGrid, MvString().SetInt(points));
        return MvObjectPtr<MvTrafo>(u.Get());
    }
    case kMvMethodSimpleInk: {
        MvObjectPtr<MvSimpleInkTrafo> u = Make(new MvSimpleInkTrafo());
        u->Fit(Q, D);
        return MvObjectPtr<MvTrafo>(u.Get());
    }
    case kMvMethodFastInk: {
        MvObjectPtr<MvFastInkTrafo> u = Make(new MvFastInkTrafo());
        // kMvGridNoLink keeps the model's own grid sizes; any other parameter, 0 included, is
        // passed on.
        if (alternative)
            u->SetGridSizes(n, -1, -1, -1, 2);
        else if (gridParameter != kMvGridNoLink)
            u->SetGridSizes(n, 0, 0, 0, gridParameter);
        u->Train(Q, D, progress.Take());
        return MvObjectPtr<MvTrafo>(u.Get());
    }
    case kMvMethodSubtractiveInk: {
        MvMatrix q2 = Q;
        MvObjectPtr<MvTrafoList> u = Make(new MvTrafoList());
        // The ink model is fitted on CMY, so the same conversion becomes the first step of the
        // list and the result still accepts RGB.
        if (qType == MvColorType::RGB) {
            q2 = ColorConvert(MvColorType::CMY, Q);
            u->Append(new MvDefaultColorTrafo(MvColorType::RGB, MvColorType::CMY), true);
        }
        MvObjectPtr<MvSubtractiveInkTrafo> k = Make(new MvSubtractiveInkTrafo());
        k->Calculate(q2, D, alternative ? kSubtractiveFitAlternative : kSubtractiveFit);
        // This has to follow Calculate, which needs the spectra. From here on D matches the Lab
        // output of the list, so residuals are formed in one colour space.
        if (!(flags & kMvInterpolationKeepSpectral) && MvColors::IsSpectralColorType(D.GetColorType()))
            D = ColorConvert(MvColorType::Lab, D);
        u->Append(k.Get(), false);
        u->Append(new MvDefaultColorTrafo(0, D.GetColorType()), true);
        MvString dump;
        k->Dump(dump);
        SetDiagnosticNote(kNoteSubtractive, dump);
        return MvObjectPtr<MvTrafo>(u.Get());
    }
    case kMvMethodMonitor: {
        const bool forward = qType == MvColorType::RGB && MvColors::IsCIEColorType(D.GetColorType());
        const bool inverse = D.GetColorType() == MvColorType::RGB && MvColors::IsCIEColorType(qType);
        if (!forward && !inverse)
            MV_RAISE(ArgErr, "the monitor model maps RGB to CIE or CIE to RGB");
        // The fits take device data first and CIE data second in both directions; only the source
        // and destination types tell the model which way it runs.
        const MvMatrix& rgb = forward ? Q : D;
        const MvMatrix& cie = forward ? D : Q;
        MvObjectPtr<MvMonitorTrafo> m = Make(new MvMonitorTrafo());
        m->SetSrcColorType(qType);
        m->SetDstColorType(D.GetColorType());
        m->SetPrimariesFromData(rgb, cie);
        // For this method the flag means tone curves inside the model; the caller skips its
        // separate input curves, so the channels are not linearized twice.
        if (flags & kMvInterpolationPreLinearize)
            m->FitToneCurves(rgb, cie);
        if (!alternative)
            m->FitCorrection(rgb, cie);
        MvObjectPtr<MvTrafoList> u = Make(new MvTrafoList());
        u->Append(m.Get(), false);
        u->Append(new MvDefaultColorTrafo(0, D.GetColorType()), true);
        return MvObjectPtr<MvTrafo>(u.Get());
    }
    case kMvMethodNeuralNetwork:
        return BuildNetwork(Q, D, progress);
    default:
        MV_RAISE(UnexpectedErr, MvString::Format("no colour interpolation method %d", method).c_str());
    }
}

}  // namespace

MvString GetDiagnosticNote(const char* key)
{
    // The note is copied while the lock is held, so the returned text survives a later build. A
    // null key is replaced because std::string cannot be built from null.
    const std::lock_guard<std::mutex> lock(gNoteLock);
    const auto it = Notes().find(key ? key : "");
    return it == Notes().end() ? MvString() : MvString(it->second.c_str());
}

// The returned transform carries a reference that the caller must release. Source and target need
// their colour types set and matching columns; both are copied, as samples may be added and types
// converted.
MvTrafo* NewColorInterpolationTrafo(const MvMatrix& source, const MvMatrix& target, int flags, int gridParameter,
    MvProgress* progress)
{
    const double smoothing = source.GetRows() <= 4 ? 0.01 : 0.1;
    MvMatrix S = source;
    MvMatrix D = target;
    MvObjectPtr<MvTrafoList> L = Make(new MvTrafoList());
    for (const char* key : {kNoteLinearization, kNoteLutGrid, kNoteSubtractive, kNoteCorrectionGrid})
        SetDiagnosticNote(key, MvString());
    ProgressHandOver handOver{progress};

    const int srcType = S.GetColorType();
    int method = flags & kMvInterpolationMethodMask;
    if (method == kMvMethodAuto)
        method = ChooseMethod(srcType, D.GetColorType(), S.GetRows(), flags);

    // Curves alone, when they are good enough for a device correction.
    MvObjectPtr<MvColorLinearization> p0;
    double e0 = 0.0;
    // Applies only when both sides share one device type, such as CMYK to CMYK. For a channel
    // scale of 100, curves with a largest error below 0.5 are returned at once; otherwise p0 and
    // e0 are kept for the comparison at the end.
    if (srcType == D.GetColorType() && (method == kMvMethodColorLut || method == kMvMethodFastInk) &&
        MvColors::IsDeviceColorType(srcType)) {
        p0 = Make(new MvColorLinearization());
        MvCalcLinearizationCurves calc(S, D, 0);
        calc.SetDifferenceMethod(MvColorDiffMethod::Raw);
        calc.Calculate(p0.Get());
        e0 = TrafoError(p0.Get(), S, D);
        if (e0 < kLinearizationShare * MvColors::GetChannelScale(srcType)) {
            SetDiagnosticNote(kNoteLinearization, MvString::Format("Delta Linearization = %.2f\n", e0));
            p0->AddRef();
            return p0.Get();
        }
    }

    // Drops corrections that are not combined with the chosen method. The Shepard flag is left
    // alone by every branch.
    if (method == kMvMethodFilteredInterpolation)
        flags &= ~(kMvInterpolationCorrectedFilter | kMvInterpolationCorrectionGrid | kMvInterpolationLeastSquares);
    else if (method == kMvMethodColorLut || method == kMvMethodFastInk)
        flags &= ~kMvInterpolationCorrectionGrid;
    else if (method == kMvMethodLeastSquares)
        flags &= ~kMvInterpolationLeastSquares;

    const bool deviceSource = MvColors::IsDeviceColorType(srcType);
    // Corners are added to S and D together, so columns stay paired. The grid and fast ink models
    // skip this from 10 channels, where a cube already has 1024 corners.
    if (method != kMvMethodSimpleInk && method != kMvMethodSubtractiveInk && deviceSource &&
        !((method == kMvMethodColorLut || method == kMvMethodFastInk) && S.GetRows() >= kManyChannels) &&
        MvColors::IsCIEColorType(D.GetColorType()) && !CheckDeviceCubeCorners(S))
        CompleteDeviceCubeCorners(S, D);

    // The subtractive model is exempt because it is fitted to the spectra and converts D itself
    // afterwards.
    if (!(flags & kMvInterpolationKeepSpectral) && method != kMvMethodSubtractiveInk) {
        if (MvColors::IsSpectralColorType(S.GetColorType()))
            S = ColorConvert(MvColorType::Lab, S);
        if (MvColors::IsSpectralColorType(D.GetColorType()))
            D = ColorConvert(MvColorType::Lab, D);
    }
    // Evaluated after the conversion, so a spectral source turned into Lab counts as CIE when the
    // grid code is chosen.
    const bool cieSource = MvColors::IsCIEColorType(S.GetColorType());

    if ((flags & kMvInterpolationPreLinearize) && method != kMvMethodMonitor && deviceSource &&
        MvColors::IsCIEColorType(D.GetColorType())) {
        MvObjectPtr<MvColorLinearization> p1 = Make(new MvColorLinearization(srcType));
        const int mode = srcType == MvColorType::RGB || srcType == MvColorType::CMY ? kMvLinearizeCommonRamp : 0;
        MvCalcColorLinearization calc(S, D, mode);
        calc.Calculate(p1.Get());
        // Identity curves are not added; the list then stays empty and the model is fitted to S
        // directly.
        if (!p1->IsIdentity()) {
            LimitLinearizationSlopes(p1.Get(), kMinSlope, kMaxSlope);
            // flags still hold the caller's method, because an automatic pick is stored only in
            // method.
            SmoothLinearization(p1.Get(), (flags & 0x3) ? 0.5 : 0.25, -1);
            L->Append(p1.Get(), false);
        }
    }
    // The model sits behind the curves in the list, so it must be fitted to their output, not to
    // the raw source.
    MvMatrix Q = L->GetCount() > 0 ? L->ApplyMatrix(S) : S;
    Q.SetColorType(S.GetColorType());

    MvObjectPtr<MvTrafo> U = BuildModel(method, Q, D, flags, gridParameter, smoothing, cieSource, handOver);

    // Adds columns to Q and D but not to S. The closing comparison of S with D stays valid because
    // it runs only for a device target, while this step needs a CIE target.
    if ((flags & (kMvInterpolationCorrectedFilter | kMvInterpolationCorrectionGrid)) &&
        MvColors::IsDeviceColorType(Q.GetColorType()) && MvColors::IsCIEColorType(D.GetColorType()) &&
        !CheckDeviceCubeCorners(Q))
        AddMissingCubeCorners(U.Get(), Q, D, kCornersCorrectToData);

    if (flags & kMvInterpolationCorrectionGrid) {
        const MvMatrix R = Residual(U.Get(), Q, D);
        // The parameter is free to size this grid: the grid and fast ink methods, which use it for
        // themselves, had the flag cleared above.
        const int code = gridParameter != 0 ? gridParameter : ((flags & kMvInterpolationAlternative) ? -4 : -1);
        const int points = GetGridPointCount(Q.GetRows(), code);
        MvObjectPtr<MvColorLutTrafo> grid = NewGrid(Q.GetColorType(), flags);
        grid->InitFromData(Q, R, StartGridPoints(Q.GetRows(), points));
        grid->FitToData(Q, R, points, kCorrectionGridAdapt, handOver.Take());
        U = Merge(grid.Get(), U.Get());
        SetDiagnosticNote(kNoteCorrectionGrid, MvString().SetInt(points));
    }
    // R is taken again from the merged U, so this fit sees only what the correction grid left
    // over.
    if (flags & kMvInterpolationLeastSquares) {
        const MvMatrix R = Residual(U.Get(), Q, D);
        MvObjectPtr<MvColorMinSqrTrafo> fit = Make(new MvColorMinSqrTrafo());
        fit->SetOrder(gridParameter > 0 ? gridParameter : ((flags & kMvInterpolationAlternative) ? 3 : 5));
        fit->Fit(Q, R, MvMatrix(), handOver.Take());
        U = Merge(fit.Get(), U.Get());
    }
    // Inverse-distance interpolation follows the remaining residual at the samples themselves, so
    // it comes after the smoother fits.
    if (flags & kMvInterpolationShepard) {
        const MvMatrix R = Residual(U.Get(), Q, D);
        MvObjectPtr<MvShepardInterpolation> shepard = Make(new MvShepardInterpolation(2.0, kMvShepardInverseDistance));
        shepard->SetPointData(Q, R);
        U = Merge(shepard.Get(), U.Get());
    }
    // Unlike the corrections before it, this one receives D itself together with U, and encloses
    // everything built so far.
    if (flags & kMvInterpolationCorrectedFilter) {
        MvObjectPtr<MvCorrectedFilteredGeneralInterpolation> wrapped = Make(new MvCorrectedFilteredGeneralInterpolation(
            new MvAutoFindPoints(kFinderTolerance, 0.0, 0.0), U.Get(), false, smoothing));
        wrapped->SetPointsAndValues(Q, D);
        U = MvObjectPtr<MvTrafo>(wrapped.Get());
    }

    L->Append(U.Get(), false);
    const int wanted = target.GetColorType();
    // A spectral target that was fitted as Lab is delivered as Lab; no spectra are reconstructed.
    if (L->GetDstColorType(0) != wanted)
        L->Append(new MvDefaultColorTrafo(0, MvColors::IsSpectralColorType(wanted) ? MvColorType::Lab : wanted), true);

    if (p0) {
        const double e1 = TrafoError(L.Get(), S, D);
        // A tie goes to the curves: with errors of 0.8 for both, p0 is returned and the whole list
        // is dropped.
        if (e0 <= e1) {
            SetDiagnosticNote(kNoteLinearization, MvString::Format("Delta Linearization/Trafo = %.2f/%.2f\n", e0, e1));
            p0->AddRef();
            return p0.Get();
        }
    }
    // A list with one entry is returned as that entry, so callers cannot count on an MvTrafoList.
    // The extra reference keeps the result alive when L is released on return.
    MvTrafo* result = L->GetCount() == 1 ? L->GetTrafo(0) : L.Get();
    result->AddRef();
    return result;
}
