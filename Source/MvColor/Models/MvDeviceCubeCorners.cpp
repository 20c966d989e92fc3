/*
 * Completes sample sets with the corners of their device cube and tests whether a transform treats
 * its channels independently. CompleteDeviceCubeCorners picks the predictor, none between device
 * types and a freshly fitted ink model otherwise, and hands it to AddMissingCubeCorners, which
 * finds the gaps, predicts their targets and appends both matrices in step. Column j of source
 * belongs to column j of target throughout. The channel test records one curve per axis and then
 * compares the grid's nodes with those curves.
 */
#include "MvColor/Models/MvDeviceCubeCorners.h"

#include <algorithm>
#include <cmath>

#include "MvColor/Models/MvSubtractiveInkTrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvMatchSpectrum.h"
#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvFilteredInterpolation.h"
#include "MvMath/MvFindInterpolationPoints.h"
#include "MvMath/MvGridPoints.h"
#include "MvMath/MvLutTrafo.h"
#include "MvMath/MvMathTools.h"

namespace {

// A sample nearer than this (device units) to a corner is that corner.
constexpr double kCornerPresent = 0.1;
// The local correction fades out linearly up to this distance of the nearest sample.
constexpr double kCorrectionReach = 100.0;
// Fits of the temporary model: tone curves, opacity, substrate parameters, ink order.
constexpr int kCornerModelFlags = FitFlagToneCurves | FitFlagOpacity | FitFlagSubstrParam | FitFlagInkOrder;
// Cube corners are 2^n; per-channel grids g^n nodes: both bounded so that bad input
// cannot run for hours.
constexpr int kMaxCornerChannels = 16;
// This is 16,777,216 nodes: four channels of 64 points just fit, four of 65 do not.
constexpr int64_t kMaxTestNodes = int64_t(1) << 24;
// Option 1 of a transform: 1 when it works channel by channel, 0 when not, -1 unknown.
constexpr int kOptionPerChannel = 1;

MvVector Corner(int k, int n, int type)
{
    const MvVector unit = GridIndexToVector(k, n, 2);
    MvVector corner(n, type);
    for (int i = 0; i < n; ++i)
        corner[i] = MvColors::GetChannelMin(type, i) + unit[i] * (MvColors::GetChannelMax(type, i) -
                                                                 MvColors::GetChannelMin(type, i));
    return corner;
}

bool SkipCorner(const MvVector& corner, int type, int options)
{
    const int n = corner.GetDim();
    // Counts the channels at their maximum. With six channels kCornersSkipOverFourFull drops 7 of
    // the 64 corners: six with five channels full and one with six.
    int full = 0;
    for (int i = 0; i < n; ++i)
        if (corner[i] >= MvColors::GetChannelMax(type, i))
            ++full;
    if ((options & kCornersSkipFullBlack) && n > 3 && corner[3] >= MvColors::GetChannelMax(type, 3))
        return true;
    return (options & kCornersSkipOverFourFull) && n > 4 && full > 4;
}

MvVector Lab(const MvVector& color) { return ColorConvert(MvColorType::Lab, color); }

// The node values of a grid given by points per input: the lookup table's own nodes, or
// trafo sampled over the channel range of its source type.
struct Grid {
    // Value reads the table when lut is set and otherwise calls trafo, so one of the two must be
    // set before use.
    MvArray<int> points;
    int n = 0;
    MvLutTrafo* lut = nullptr;
    MvTrafo* trafo = nullptr;
    int type = 0;

    // Node number from the indices, the last input fastest.
    MvVector Value(const MvArray<int>& index) const
    {
        if (lut) {
            // Mixed-radix numbering: with 3 points per input, index {1, 0, 2} gives (1 * 3 + 0) *
            // 3 + 2 = 11.
            int node = 0;
            for (int i = 0; i < n; ++i)
                node = node * points[i] + index[i];
            MvVector out;
            lut->GetNodeOutput(out, node);
            return out;
        }
        MvVector in(n, type);
        for (int i = 0; i < n; ++i) {
            // Index 1 of 5 points lies a quarter up the channel range. A single point sits at the
            // minimum, which also avoids dividing by zero.
            const double lo = MvColors::GetChannelMin(type, i);
            const double hi = MvColors::GetChannelMax(type, i);
            in[i] = lo + (points[i] > 1 ? double(index[i]) / (points[i] - 1) : 0.0) * (hi - lo);
        }
        return trafo->Apply(in);
    }
};

}  // namespace

void CompleteDeviceCubeCorners(MvMatrix& source, MvMatrix& target)
{
    if (MvColors::IsDeviceColorType(source.GetColorType()) && MvColors::IsDeviceColorType(target.GetColorType())) {
        AddMissingCubeCorners(nullptr, source, target, 0);
        return;
    }
    const bool rgb = source.GetColorType() == MvColorType::RGB;
    // RGB samples are turned into ink amounts for the ink model; other source types go in as they
    // are.
    MvMatrix device = rgb ? ColorConvert(MvColorType::CMY, source) : source;
    MvObjectPtr<MvSubtractiveInkTrafo> model;
    model.Adopt(new MvSubtractiveInkTrafo());
    model->Calculate(device, target, kCornerModelFlags);
    // Columns from this number on are the appended corners. They must reach source in the same
    // order, because target has already grown by the same columns.
    const int before = device.GetCols();
    AddMissingCubeCorners(model.Get(), device, target, kCornersCorrectToData);
    if (!rgb) {
        source = device;
        return;
    }
    // Only the appended corners go back to RGB: the caller's samples stay as they were.
    for (int j = before; j < device.GetCols(); ++j)
        source.InsertColumn(-1, ColorConvert(MvColorType::RGB, device.GetColumn(j)));
}

void AddMissingCubeCorners(MvTrafo* model, MvMatrix& source, MvMatrix& target, int options)
{
    const int type = source.GetColorType();
    const int n = MvColors::GetDimension(type);
    if (n <= 0 || n > kMaxCornerChannels)
        MV_RAISE(ArgErr, "cube corners of a type without device channels, or of too many");
    if (source.GetRows() != n)
        MV_RAISE(DimMismatch, "samples of another channel count than their colour type");
    // Presence tests and the local correction work on the measured samples, not on corners
    // predicted in this call.
    const MvMatrix samples = source;
    const MvMatrix values = target;
    const bool correct = model && (options & kCornersCorrectToData) && MvColors::IsCIEColorType(target.GetColorType());
    MvObjectPtr<MvFilteredGeneralInterpolation> toDevice;
    MvObjectPtr<MvFilteredGeneralInterpolation> toTarget;
    MvMatrix addedSource(n, 0, type);
    MvMatrix addedTarget;
    const int corners = 1 << n;
    for (int k = 0; k < corners; ++k) {
        const MvVector corner = Corner(k, n, type);
        if (SkipCorner(corner, type, options))
            continue;
        // With no samples the distance stays infinite, so each corner counts as missing and the
        // correction below is not attempted.
        double distance = HUGE_VAL;
        if (samples.GetCols() > 0 && samples.FindNearestColumn(corner, &distance) >= 0 && distance < kCornerPresent)
            continue;
        MvVector v = corner;
        if (model) {
            v = model->Apply(corner);
            if (correct && distance < kCorrectionReach) {
                // Built for the first corner that needs them and then reused, so a set without
                // such corners costs no interpolation setup.
                if (!toDevice) {
                    toDevice.Adopt(new MvFilteredGeneralInterpolation(new MvAutoFindPoints(kCornerPresent, 0.0, 0.0),
                        true, 0.001));
                    // Mapping the samples onto themselves yields the smoothed position the data
                    // has near the corner. The model is evaluated there and compared with targets
                    // smoothed by the same settings, so the step from the data to the corner is
                    // not mistaken for model error.
                    toDevice->SetPointsAndValues(samples, samples);
                    toTarget.Adopt(new MvFilteredGeneralInterpolation(new MvAutoFindPoints(kCornerPresent, 0.0, 0.0),
                        true, 0.001));
                    toTarget->SetPointsAndValues(samples, values);
                }
                // The model's error near the corner, weighted down with the distance.
                MvVector p = toDevice->Apply(corner);
                p.SetColorType(type);
                const MvVector error = Lab(toTarget->Apply(corner)) - Lab(model->Apply(p));
                // A nearest sample 25 away adds 0.75 of the error; the share would reach zero at a
                // distance of 100.
                MvVector corrected = Lab(v) + (1.0 - distance / kCorrectionReach) * error;
                corrected.SetColorType(MvColorType::Lab);
                // A spectral prediction stays a spectrum, matched to the corrected Lab colour;
                // other predictions are replaced by that colour.
                v = MvColors::IsSpectralColorType(v.GetColorType()) ? MatchSpectrumToColor(v, corrected) : corrected;
            }
        }
        addedSource.InsertColumn(-1, corner);
        addedTarget.InsertColumn(-1, ColorConvert(target.GetColorType(), v));
    }
    // Both matrices change together, once every corner is known.
    for (int j = 0; j < addedSource.GetCols(); ++j) {
        // An exception while predicting corners leaves the caller's matrices unchanged, since
        // appending starts after the loop.
        source.InsertColumn(-1, addedSource.GetColumn(j));
        target.InsertColumn(-1, addedTarget.GetColumn(j));
    }
}

bool IsPerChannelTrafo(MvTrafo* trafo, double tolerance, int gridCode)
{
    if (!trafo)
        return true;
    Grid grid;
    int n = trafo->GetSrcDim();
    int a = trafo->GetSrcColorType();
    int m = trafo->GetDstDim(n);
    int b = trafo->GetDstColorType(a);
    grid.lut = static_cast<MvLutTrafo*>(trafo->Cast(MvLutTrafo::kClassName));
    if (grid.lut) {
        const MvCLUT& clut = grid.lut->GetCLUT();
        if (n <= 0)
            n = clut.GetInputCount();
        if (m <= 0)
            m = clut.GetOutputChannels();
        for (int i = 0; i < clut.GetInputCount(); ++i)
            grid.points.Append(clut.GetGridPoints(i));
    } else {
        if (!MvColors::IsKnownColorType(a))
            return false;
        // Two points are the least that can show an influence of one channel on another.
        const int g = std::max(GetGridPointCount(n, gridCode), 2);
        for (int i = 0; i < n; ++i)
            grid.points.Append(g);
        grid.trafo = trafo;
        grid.type = a;
    }
    if (tolerance < 0.0)
        tolerance = MvColors::IsKnownColorType(b) ? 0.001 * MvColors::GetChannelScale(b) : 0.0;
    if (n <= 0 || n != m || a != b || grid.points.GetSize() != n)
        return false;
    grid.n = n;
    int64_t nodes = 1;
    // The product is tested after each factor, so the 64-bit count stops long before it could
    // overflow.
    for (int i = 0; i < n; ++i)
        if ((nodes *= grid.points[i]) > kMaxTestNodes)
            MV_RAISE(ArgErr, "per-channel test over too large a grid");

    // The axis curves: channel i along axis i with every other index 0.
    MvArray<MvVector> curves;
    MvArray<int> index;
    index.SetSize(n);
    for (int i = 0; i < n; ++i)
        index[i] = 0;
    // Channel i is recorded while input i runs and the others rest at index 0. Three channels of 5
    // points take 15 evaluations.
    for (int i = 0; i < n; ++i) {
        MvVector curve(grid.points[i]);
        for (int j = 0; j < grid.points[i]; ++j) {
            index[i] = j;
            curve[j] = grid.Value(index)[i];
        }
        index[i] = 0;
        curves.Append(curve);
    }
    // Every node, the last index fastest.
    for (;;) {
        const MvVector value = grid.Value(index);
        if (value.GetDim() < n)
            return false;
        // A channel that gives 48 on its axis but 52 at the same index with another input raised
        // depends on that input, and the test fails at a tolerance below 4.
        for (int i = 0; i < n; ++i)
            if (std::fabs(value[i] - curves[i][index[i]]) > tolerance)
                return false;
        // Counts like an odometer: with 5 points per input {0, 4, 4} turns into {1, 0, 0}. Running
        // off the front means that the last node has been compared.
        int i = n - 1;
        while (i >= 0 && ++index[i] == grid.points[i])
            index[i--] = 0;
        if (i < 0)
            return true;
    }
}

bool IsPerChannel(MvTrafo* trafo, double tolerance, int gridCode)
{
    if (!trafo)
        return true;
    // An answer given by the transform itself spares the grid evaluation; -1 leaves the question
    // to the measurement.
    const int option = trafo->GetOption(kOptionPerChannel);
    if (option != -1)
        return option == 1;
    return IsPerChannelTrafo(trafo, tolerance, gridCode);
}
