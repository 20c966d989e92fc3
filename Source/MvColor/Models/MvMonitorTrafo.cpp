/*
 * Predicts the XYZ colour a display shows for a device RGB value, and finds the device value for a
 * wanted colour, by running one chain of steps forwards or backwards. The parts are fitted from
 * the matrix outwards: corner patches set the matrix, grays read back through the matrix set the
 * tone curves, and patches read back through both set the correction grid. A fit therefore rests
 * on those before it, and refitting an earlier part leaves the later ones based on its old state
 * until they are fitted again. The grid and its inverse are a pair, set or dropped together.
 */
#include "MvColor/Models/MvMonitorTrafo.h"

#include <algorithm>
#include <vector>

#include "MvColor/Models/MvColorLinearization.h"
#include "MvColor/Models/MvColorLutTrafo.h"
#include "MvColor/Models/MvRGBXYZTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvInvColorTrafo.h"
#include "MvCore/MvError.h"

namespace {

// Gray patches: device values within this of each other.
constexpr double kGrayTolerance = 0.5;
// A device value may exceed the pre-curves' full scale by this before its patch is left
// out of the correction.
constexpr double kLimitTolerance = 1.0;
// Slope limits of the fitted tone curves (times their mean slope).
constexpr double kMinSlope = 0.01, kMaxSlope = 100.0;
// The correction grid: started from 3 points per channel, grown to the size code 5
// with bounds to the targets' range (adaptation flags 0x10001).
constexpr int kCorrectionStartPoints = 3;
constexpr int kCorrectionGridCode = 5;
constexpr int kCorrectionAdaptFlags = 0x10001;

// Gamma 1 in the three channels passes values through unchanged. The caller receives a new object
// and has to adopt it.
MvColorLinearization* IdentityCurves()
{
    auto* l = new MvColorLinearization(MvColorType::RGB);
    for (int c = 0; c < 3; ++c)
        l->GetCurve(c).SetGamma(1.0);
    return l;
}

// The matrix's colour type is carried over to the vector, because ColorConvert needs it to know
// which CIE type it converts from.
MvVector Column(const MvMatrix& m, int j)
{
    MvVector v = m.GetColumn(j);
    v.SetColorType(m.GetColorType());
    return v;
}

// Compares squared distances over the three channels; on a tie the first column wins. There is no
// distance limit: with 240, 10, 0 as the closest patch to red (225 + 100 = 325), that patch stands
// for full red. An empty matrix yields 0, so callers check for columns first.
int Nearest(const MvMatrix& rgb, const MvVector& target)
{
    int best = 0;
    double bestDistance = -1;
    for (int j = 0; j < rgb.GetCols(); ++j) {
        double d = 0;
        for (int i = 0; i < 3; ++i) {
            const double e = rgb.GetValue(i, j) - target[i];
            d += e * e;
        }
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = j;
        }
    }
    return best;
}

MvVector Rgb(double r, double g, double b) { return MvVector(3, MvColorType::RGB, r, g, b); }

}  // namespace

MvMonitorTrafo::MvMonitorTrafo() : MvColorTrafo(MvColorType::RGB, MvColorType::XYZ)
{
    // Types 0 and 0: the model converts by the input's colour type.
    mModel.Adopt(new MvRGBXYZMatrixTrafo(0, 0));
    // Given as RGB, these colours are converted by the model itself, which its constructor has
    // already fitted, so they keep its current primaries. SetWhite then scales them to D50.
    mModel->SetPrimaries(MvColors::RGBRed(), MvColors::RGBGreen(), Rgb(0, 0, 255));
    mModel->SetWhite(MvColors::XYZWhiteD50());
    mModel->SetBlack(MvColors::XYZBlack());
    mCurves.Adopt(IdentityCurves());
    mPreCurves.Adopt(IdentityCurves());
}

MvMonitorTrafo::~MvMonitorTrafo()
{
    // The inverse was built on the correction grid, so it is released before the grid.
    mPreCurves = MvObjectPtr<MvColorLinearization>();
    mInverseCorrection = MvObjectPtr<MvInvColorTrafo>();
    mCorrection = MvObjectPtr<MvColorLutTrafo>();
    mCurves = MvObjectPtr<MvColorLinearization>();
    mModel = MvObjectPtr<MvRGBXYZMatrixTrafo>();
}

MvVector& MvMonitorTrafo::RGBToXYZ(MvVector& out, const MvVector& in) const
{
    MvVector v = in;
    v.SetColorType(MvColorType::RGB);
    v = mPreCurves->ApplyCurves(v);
    if (mCorrection)
        v = mCorrection->Apply(v);
    v.SetColorType(MvColorType::RGB);
    v = mCurves->ApplyCurves(v);
    v.SetColorType(MvColorType::RGB);
    return mModel->RGBToXYZ(out, v);
}

MvVector& MvMonitorTrafo::XYZToRGB(MvVector& out, const MvVector& in) const
{
    // The result goes to a local first and out is written only at the end, so in and out may be
    // the same vector.
    MvVector v;
    mModel->XYZToRGB(v, in);
    v.SetColorType(MvColorType::RGB);
    v = mCurves->ApplyInverseCurves(v);
    if (mInverseCorrection) {
        v.SetColorType(MvColorType::RGB);
        v = mInverseCorrection->Apply(v);
    }
    v.SetColorType(MvColorType::RGB);
    out = mPreCurves->ApplyInverseCurves(v);
    out.SetColorType(MvColorType::RGB);
    return out;
}

void MvMonitorTrafo::SetFromMeasurements(const MvMatrix& rgb, const MvMatrix& xyz)
{
    if (rgb.GetRows() != 3 || rgb.GetCols() == 0 || xyz.GetCols() != rgb.GetCols())
        MV_RAISE(DimMismatch, "monitor patches: 3 device rows and one colour per patch");
    const MvVector red = Column(xyz, Nearest(rgb, Rgb(255, 0, 0)));
    const MvVector green = Column(xyz, Nearest(rgb, Rgb(0, 255, 0)));
    const MvVector blue = Column(xyz, Nearest(rgb, Rgb(0, 0, 255)));
    const MvVector white = Column(xyz, Nearest(rgb, Rgb(255, 255, 255)));
    const MvVector black = Column(xyz, Nearest(rgb, Rgb(0, 0, 0)));
    mModel->SetPrimaries(red, green, blue);
    mModel->SetWhite(white);
    // The black comes last because SetWhite scales the stored black along with the white, while
    // SetBlack keeps the white. In this order both end up as measured.
    mModel->SetBlack(black);
}

void MvMonitorTrafo::FitCurvesFromGrays(const MvMatrix& rgb, const MvMatrix& xyz)
{
    if (rgb.GetRows() != 3 || xyz.GetCols() != rgb.GetCols())
        MV_RAISE(DimMismatch, "monitor patches: 3 device rows and one colour per patch");
    std::vector<double> g;
    std::vector<double> lin[3];
    for (int j = 0; j < rgb.GetCols(); ++j) {
        const double r = rgb.GetValue(0, j), gr = rgb.GetValue(1, j), b = rgb.GetValue(2, j);
        // The spread between the largest and smallest channel decides: 128, 128.4, 128 counts as
        // gray, 128, 129, 128 does not.
        if (std::max({r, gr, b}) - std::min({r, gr, b}) > kGrayTolerance)
            continue;
        g.push_back((r + gr + b) / 3.0);
        MvVector linear;
        mModel->XYZToRGB(linear, ColorConvert(MvColorType::XYZ, Column(xyz, j)));
        for (int c = 0; c < 3; ++c)
            lin[c].push_back(linear[c]);
    }
    // Without gray patches the curves stay as they were.
    if (g.empty())
        return;
    // Relative series: device by its largest value, each linear channel from its
    // smallest to its largest; each sorted on its own.
    const double gMax = *std::max_element(g.begin(), g.end());
    for (double& v : g)
        v = gMax != 0 ? v / gMax : v;
    // Sorting the series separately pairs them by rank, so the points never fall. Device values
    // 100 and 110 measured as 0.21 and 0.20 become 100 with 0.20 and 110 with 0.21.
    std::sort(g.begin(), g.end());
    const int n = int(g.size());
    const MvVector x(n, 0, g.data());
    for (int c = 0; c < 3; ++c) {
        const double lo = *std::min_element(lin[c].begin(), lin[c].end());
        for (double& v : lin[c])
            v -= lo;
        // Taken after the smallest value was subtracted, so the series ends at 1: linear values 2,
        // 50, 202 become 0, 48, 200 and then 0, 0.24, 1. A channel of equal values stays all 0
        // instead of being divided by 0.
        const double hi = *std::max_element(lin[c].begin(), lin[c].end());
        for (double& v : lin[c])
            v = hi != 0 ? v / hi : v;
        std::sort(lin[c].begin(), lin[c].end());
        const MvVector y(n, 0, lin[c].data());
        if (n >= kMinPointFitGrays)
            mCurves->GetCurve(c).SetFromPointsSpline(x, y, 0, 256, 0);
        else
            mCurves->GetCurve(c).SetFromPointsGamma(x, y, 256);
    }
    // The curves are also run backwards, by XYZToRGB and SetCorrection, and a flat stretch would
    // have no single inverse.
    LimitLinearizationSlopes(mCurves.Get(), kMinSlope, kMaxSlope);
}

void MvMonitorTrafo::SetCorrection(const MvMatrix& rgb, const MvMatrix& xyz)
{
    // Any other row count returns quietly and leaves an existing correction in place, whereas a
    // differing number of patches raises.
    if (rgb.GetRows() != 3)
        return;
    if (xyz.GetCols() != rgb.GetCols())
        MV_RAISE(DimMismatch, "monitor patches: one colour per patch");
    const MvVector limit = mPreCurves->ApplyCurves(Rgb(255, 255, 255));
    std::vector<MvVector> devices, models;
    for (int j = 0; j < rgb.GetCols(); ++j) {
        MvVector device = rgb.GetColumn(j);
        device.SetColorType(MvColorType::RGB);
        bool skip = false;
        for (int c = 0; c < 3; ++c)
            skip = skip || device[c] > limit[c] + kLimitTolerance;
        if (skip)
            continue;
        MvVector model;
        mModel->XYZToRGB(model, ColorConvert(MvColorType::XYZ, Column(xyz, j)));
        model.SetColorType(MvColorType::RGB);
        devices.push_back(mPreCurves->ApplyInverseCurves(device));
        // The measured colour is taken back through the matrix and the tone curves. This is the
        // value the grid has to put out for the remaining forward steps to arrive at the measured
        // colour.
        models.push_back(mCurves->ApplyInverseCurves(model));
    }
    // Counts the patches left after the skips above, not the columns passed in.
    if (int(devices.size()) < kMinCorrectionPatches) {
        mInverseCorrection = MvObjectPtr<MvInvColorTrafo>();
        mCorrection = MvObjectPtr<MvColorLutTrafo>();
        return;
    }
    MvMatrix dev(3, int(devices.size())), mod(3, int(models.size()));
    dev.SetColorType(MvColorType::RGB);
    mod.SetColorType(MvColorType::RGB);
    for (int j = 0; j < int(devices.size()); ++j) {
        dev.SetColumn(j, devices[size_t(j)]);
        mod.SetColumn(j, models[size_t(j)]);
    }
    MvObjectPtr<MvColorLutTrafo> correction;
    correction.Adopt(new MvColorLutTrafo(MvColorType::RGB));
    // The fit starts from a grid that changes nothing, with 3 x 3 x 3 = 27 nodes.
    MvObjectPtr<MvTrafo> identity;
    identity.Adopt(new MvDefaultColorTrafo(MvColorType::RGB, MvColorType::RGB));
    MvArray<int> points;
    for (int c = 0; c < 3; ++c)
        points.Append(kCorrectionStartPoints);
    correction->InitGrid(MvColorType::RGB);  // nodes over 0..255
    correction->SetTrafo(identity.Get(), points, kMvLutPrecomputed);
    correction->FitToData(dev, mod, kCorrectionGridCode, kCorrectionAdaptFlags, nullptr);
    // Grid and inverse are built in locals and stored together at the end. If the fit raises, the
    // members still hold the earlier pair.
    MvObjectPtr<MvInvColorTrafo> inverse;
    inverse.Adopt(new MvInvColorTrafo(correction.Get(), false));
    mCorrection = correction;
    mInverseCorrection = inverse;
}
