/*
 * Models an additive RGB device as a 3x3 matrix plus a black, with optional tone curves in front.
 * The transform stores its red, green, blue and black in XYZ and derives the white from them; the
 * setters change these colours and then call Update, which hands them to the device model as five
 * patches to refit its matrix. Conversions use only the fitted model, so a changed colour has no
 * effect until Update has run. The curve classes apply their curves before the matrix going to XYZ
 * and after it coming back, and the built-in spaces fill both parts from a table.
 */
#include "MvColor/Models/MvRGBXYZTrafo.h"

#include <cmath>
#include <typeinfo>

#include "MvColor/Science/MvCIETools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvXYZTrafo.h"
#include "MvCore/MvError.h"
#include "MvMath/MvLinearAlgebra.h"
#include "MvMath/MvMathTools.h"
#include "MvMath/MvCurveLinearization.h"

namespace {

MvVector XYZ3(double x, double y, double z) { return MvVector(3, MvColorType::XYZ, x, y, z); }
MvVector RGB3(double r, double g, double b) { return MvVector(3, MvColorType::RGB, r, g, b); }

// Changes only the type label, not the numbers. Type 0 removes the label before plain matrix
// arithmetic.
MvVector Typed(MvVector v, int type)
{
    v.SetColorType(type);
    return v;
}

MvMatrix Identity3()
{
    MvMatrix m(3, 3);
    m.SetIdentity();
    return m;
}

// The XYZ column of the patch whose device value is nearest to target.
MvVector NearestPatch(const MvMatrix& rgb, const MvMatrix& xyz, const MvVector& target)
{
    const int j = rgb.FindNearestColumn(target);
    if (j < 0)
        MV_RAISE(DimMismatch, "device patches need three channels");
    // The column first gets the matrix's own type so that ColorConvert knows its source;
    // measurements may thus be of another type than XYZ.
    return Typed(ColorConvert(MvColorType::XYZ, Typed(xyz.GetColumn(j), xyz.GetColorType())), MvColorType::XYZ);
}

}  // namespace

// ---- the models ----

MvRGBXYZMatrixOffsetTrafo::MvRGBXYZMatrixOffsetTrafo() :
    mMatrix(Identity3()), mInverse(Identity3()), mOffset(XYZ3(0, 0, 0)), mWhite(MvColors::XYZWhiteD50())
{
}

// Besides the three results this sets mOffset and mWhite. The primaries returned still contain the
// black. A white patch is not read: the white is the sum of the primaries, which holds the black
// three times, less two blacks. With Y of 21, 71 and 7 and a black of 1 it is 99 - 2 = 97.
void MvRGBXYZMatrixOffsetTrafo::FindPrimaries(const MvMatrix& rgb, const MvMatrix& xyz, MvVector& red,
    MvVector& green, MvVector& blue)
{
    red = NearestPatch(rgb, xyz, RGB3(255, 0, 0));
    green = NearestPatch(rgb, xyz, RGB3(0, 255, 0));
    blue = NearestPatch(rgb, xyz, RGB3(0, 0, 255));
    mOffset = NearestPatch(rgb, xyz, RGB3(0, 0, 0));
    mWhite = red + green + blue - mOffset * 2.0;
}

// Expects primaries with the black already taken off. Dividing by 255 gives the XYZ per device
// step, so device 255, 0, 0 returns the full red. The inverse is computed before either member is
// written; if it raises, the old pair stays.
void MvRGBXYZMatrixOffsetTrafo::SetMatrixFrom(const MvVector& red, const MvVector& green, const MvVector& blue)
{
    MvMatrix m(3, 3);
    const MvVector* primaries[3] = {&red, &green, &blue};
    for (int j = 0; j < 3; ++j)
        m.SetColumn(j, *primaries[j] / 255.0);
    MvMatrix inverse = Inverse(m);
    mMatrix = m;
    mInverse = inverse;
}

// The black is taken out of the matrix here and added again in ToXYZ, so device 0, 0, 0 gives
// mOffset and 255, 0, 0 gives the red patch.
void MvRGBXYZMatrixOffsetTrafo::Fit(const MvMatrix& rgb, const MvMatrix& xyz)
{
    MvVector r, g, b;
    FindPrimaries(rgb, xyz, r, g, b);
    SetMatrixFrom(r - mOffset, g - mOffset, b - mOffset);
}

MvVector MvRGBXYZMatrixOffsetTrafo::ToXYZ(const MvVector& rgb) const
{
    return Typed(mMatrix * Typed(rgb, 0) + mOffset, MvColorType::XYZ);
}

MvVector MvRGBXYZMatrixOffsetTrafo::ToRGB(const MvVector& xyz) const
{
    return Typed(mInverse * Typed(xyz - mOffset, 0), MvColorType::RGB);
}

MvRGBXYZMatrixBPCTrafo::MvRGBXYZMatrixBPCTrafo() : mNeutralBlack(XYZ3(0, 0, 0)) {}

void MvRGBXYZMatrixBPCTrafo::Fit(const MvMatrix& rgb, const MvMatrix& xyz)
{
    MvVector r, g, b;
    FindPrimaries(rgb, xyz, r, g, b);
    const double whiteSum = mWhite.Sum();
    if (whiteSum == 0.0)
        MV_RAISE(DivZero, "RGB white of zero luminance");
    // A black with the white's chromaticity and the measured black's X + Y + Z. White 96, 100, 84
    // (sum 280) and black 1, 1, 0.8 (sum 2.8) give the factor 0.01 and a neutral black of 0.96, 1,
    // 0.84.
    mNeutralBlack = mWhite * (mOffset.Sum() / whiteSum);
    // A black of 0, 0, 0 gives a neutral black of 0, 0, 0 as well, so no shift is needed.
    mShiftBlack = mNeutralBlack != mOffset;
    r -= mNeutralBlack;
    g -= mNeutralBlack;
    b -= mNeutralBlack;
    // The primaries contain the measured black but had the neutral one subtracted, so they add up
    // to white minus neutral black plus twice the difference of the two blacks. In the example
    // above X is 2 x 0.04 = 0.08 too high; the scaling removes this.
    ScalePrimariesToWhite(r, g, b, mWhite - mNeutralBlack);
    SetMatrixFrom(r, g, b);
}

MvVector MvRGBXYZMatrixBPCTrafo::ToXYZ(const MvVector& rgb) const
{
    // The matrix takes device 0, 0, 0 to the neutral black; the shift afterwards moves that to the
    // measured black.
    const MvVector xyz = Typed(mMatrix * Typed(rgb, 0) + mNeutralBlack, MvColorType::XYZ);
    if (!mShiftBlack)
        return xyz;
    return Typed(ShiftBlackTone(xyz, mNeutralBlack, mOffset, mWhite), MvColorType::XYZ);
}

MvVector MvRGBXYZMatrixBPCTrafo::ToRGB(const MvVector& xyz) const
{
    if (!mShiftBlack)
        return Typed(mInverse * Typed(xyz - mNeutralBlack, 0), MvColorType::RGB);
    // Undoes ToXYZ in reverse order: the shift comes first, with the two blacks swapped, then the
    // inverse matrix.
    const MvVector shifted = ShiftBlackTone(Typed(xyz, MvColorType::XYZ), mOffset, mNeutralBlack, mWhite);
    return Typed(mInverse * Typed(shifted - mNeutralBlack, 0), MvColorType::RGB);
}

// ---- MvRGBXYZBaseTrafo ----

MvRGBXYZBaseTrafo::MvRGBXYZBaseTrafo(int srcColorType, int dstColorType) :
    MvColorTrafo(srcColorType, dstColorType), mBlack(XYZ3(0, 0, 0))
{
    // Calls the base class by name, because this class's own RGBToXYZ raises while no model is
    // set. The colours must be there before a derived constructor sets a model, which is fitted to
    // them at once.
    MvColorTrafo::RGBToXYZ(mRed, MvColors::RGBRed());
    MvColorTrafo::RGBToXYZ(mGreen, RGB3(0, 255, 0));
    MvColorTrafo::RGBToXYZ(mBlue, RGB3(0, 0, 255));
}

MvRGBXYZBaseTrafo::~MvRGBXYZBaseTrafo() = default;

// RGBToXYZ and XYZToRGB are virtual, so a derived class's curves take part here too. A destination
// of 0 asks for the counterpart: RGB goes to XYZ, a CIE type such as Lab goes to RGB. Other inputs
// keep the 0 and leave the choice to the base class.
MvVector MvRGBXYZBaseTrafo::Convert(int dstType, const MvVector& in) const
{
    // The two steps of the model directly, without walking the conversion route.
    MvVector out;
    if (in.GetColorType() == MvColorType::RGB && (dstType == 0 || dstType == MvColorType::XYZ))
        return RGBToXYZ(out, in);
    if (in.GetColorType() == MvColorType::XYZ && (dstType == 0 || dstType == MvColorType::RGB))
        return XYZToRGB(out, in);
    if (dstType == 0) {
        if (in.GetColorType() == MvColorType::RGB)
            dstType = MvColorType::XYZ;
        else if (MvColors::IsCIEColorType(in.GetColorType()))
            dstType = MvColorType::RGB;
    }
    return MvColorTrafo::Convert(dstType, in);
}

// A direct loop for RGB to XYZ when the model is just a matrix plus a black; everything else takes
// the base class route. It must give the same values as RGBToXYZ for each column, so a change to
// the clips or the formula there has to be made here as well.
MvMatrix MvRGBXYZBaseTrafo::ConvertMatrix(int dstType, const MvMatrix& in) const
{
    const MvRGBXYZTrafo* model = mModel.Get();
    const MvRGBXYZMatrixOffsetTrafo* matrixModel = nullptr;
    const MvVector* black = nullptr;
    // Tests for the exact class, since a class derived from it could compute ToXYZ differently.
    // That is also why the black-compensating model has its own branch, which accepts it only when
    // it does not shift the black.
    if (model && typeid(*model) == typeid(MvRGBXYZMatrixOffsetTrafo)) {
        matrixModel = static_cast<const MvRGBXYZMatrixOffsetTrafo*>(model);
        black = &matrixModel->GetOffset();
    } else if (model && typeid(*model) == typeid(MvRGBXYZMatrixBPCTrafo)) {
        const auto* bpc = static_cast<const MvRGBXYZMatrixBPCTrafo*>(model);
        if (!bpc->ShiftsBlack()) {
            matrixModel = bpc;
            black = &bpc->GetNeutralBlack();
        }
    }
    const int cols = in.GetCols();
    // Exact classes again: MvRGBXYZCurveTrafo overrides RGBToXYZ, and this loop would skip its
    // curves.
    const bool plain = typeid(*this) == typeid(MvRGBXYZBaseTrafo) || typeid(*this) == typeid(MvRGBXYZMatrixTrafo);
    if (!plain || !matrixModel || in.GetColorType() != MvColorType::RGB ||
        (dstType != 0 && dstType != MvColorType::XYZ) || in.GetRows() != 3 || cols <= 0 || black->GetDim() != 3)
        return MvColorTrafo::ConvertMatrix(dstType, in);
    const MvMatrix m = matrixModel->GetMatrix();
    if (m.GetRows() != 3 || m.GetCols() != 3)
        return MvColorTrafo::ConvertMatrix(dstType, in);
    // ToXYZ per column: the matrix product's sums from 0 in column order, then the black;
    // the clips of RGBToXYZ around it.
    const double* a = m.GetData();
    const double k[3] = {(*black)[0], (*black)[1], (*black)[2]};
    const double* src = in.GetData();
    MvMatrix out(3, cols, MvColorType::XYZ);
    double* dst = &out.GetValueRef(0, 0);
    const auto clip = [](double x, double low, double high) { return x < low ? low : x > high ? high : x; };
    for (int j = 0; j < cols; ++j) {
        double rgb[3];
        for (int c = 0; c < 3; ++c) {
            // Values lie row by row, so channel c of patch j is at c * cols + j: with 1000
            // patches, blue of patch 5 is at 2005. The 64-bit index keeps the product from
            // overflowing int.
            rgb[c] = src[int64_t(c) * cols + j];
            if (mClipRGB)
                rgb[c] = clip(rgb[c], 0.0, 255.0);
        }
        for (int i = 0; i < 3; ++i) {
            double sum = 0.0;
            for (int c = 0; c < 3; ++c)
                sum += a[3 * i + c] * rgb[c];
            double x = sum + k[i];
            if (mClipXYZ)
                x = clip(x, 0.0, 200.0);
            dst[int64_t(i) * cols + j] = x;
        }
    }
    return out;
}

MvVector& MvRGBXYZBaseTrafo::RGBToXYZ(MvVector& out, const MvVector& in) const
{
    if (!mModel)
        MV_RAISE(UndefProc, "RGB transform without a device model");
    MvVector rgb = in;
    if (mClipRGB)
        rgb.Clip(0.0, 255.0);
    out = mModel->ToXYZ(rgb);
    if (mClipXYZ)
        out.Clip(0.0, 200.0);
    out.SetColorType(MvColorType::XYZ);
    return out;
}

MvVector& MvRGBXYZBaseTrafo::XYZToRGB(MvVector& out, const MvVector& in) const
{
    if (!mModel)
        MV_RAISE(UndefProc, "RGB transform without a device model");
    // Clips a copy, so the caller's colour is unchanged. The input is limited to 0..200 before the
    // model and the device value to 0..255 after it, each only if its flag is set.
    MvVector xyz = in;
    if (mClipXYZ)
        xyz.Clip(0.0, 200.0);
    out = mModel->ToRGB(xyz);
    if (mClipRGB)
        out.Clip(0.0, 255.0);
    out.SetColorType(MvColorType::RGB);
    return out;
}

// With adopt the pointer takes over the caller's reference, as for a model just created with new.
// The model is then fitted to the stored colours right away.
void MvRGBXYZBaseTrafo::SetRGBXYZTrafo(MvRGBXYZTrafo* model, bool adopt)
{
    if (adopt)
        mModel.Adopt(model);
    else
        mModel = model;
    Update();
}

void MvRGBXYZBaseTrafo::GetPrimaries(MvVector& red, MvVector& green, MvVector& blue) const
{
    red = mRed;
    green = mGreen;
    blue = mBlue;
}

// Each primary contains the black once, so the sum has it three times and two are taken off.
MvVector MvRGBXYZBaseTrafo::GetWhite() const { return Typed(mRed + mGreen + mBlue - mBlack * 2.0, MvColorType::XYZ); }

// An RGB colour is converted by this transform in its present state, so the result depends on what
// was set before.
MvVector MvRGBXYZBaseTrafo::ToXYZColor(const MvVector& color) const
{
    return Typed(Convert(MvColorType::XYZ, color), MvColorType::XYZ);
}

void MvRGBXYZBaseTrafo::SetFromColorTrafo(const MvColorTrafo& trafo)
{
    // All five colours are read before the first setter runs, so the source may be this transform
    // itself.
    const MvVector r = trafo.Convert(MvColorType::XYZ, MvColors::RGBRed());
    const MvVector g = trafo.Convert(MvColorType::XYZ, RGB3(0, 255, 0));
    const MvVector b = trafo.Convert(MvColorType::XYZ, RGB3(0, 0, 255));
    const MvVector w = trafo.Convert(MvColorType::XYZ, MvColors::RGBWhite());
    const MvVector k = trafo.Convert(MvColorType::XYZ, RGB3(0, 0, 0));
    // The primaries go first because SetBlack and SetWhite rescale the stored ones.
    SetPrimaries(r, g, b);
    SetBlack(k);
    SetWhite(w);
}

void MvRGBXYZBaseTrafo::SetFromMeasurements(const MvMatrix& rgb, const MvMatrix& xyz)
{
    const MvVector r = NearestPatch(rgb, xyz, MvColors::RGBRed());
    const MvVector g = NearestPatch(rgb, xyz, RGB3(0, 255, 0));
    const MvVector b = NearestPatch(rgb, xyz, RGB3(0, 0, 255));
    const MvVector w = NearestPatch(rgb, xyz, MvColors::RGBWhite());
    const MvVector k = NearestPatch(rgb, xyz, RGB3(0, 0, 0));
    SetPrimaries(r, g, b);
    SetBlack(k);
    SetWhite(w);
}

// The three colours are converted before any is stored; if one raises, the old set stays whole.
// The black is kept, and the white follows from the new sum.
void MvRGBXYZBaseTrafo::SetPrimaries(const MvVector& red, const MvVector& green, const MvVector& blue)
{
    MvVector r = ToXYZColor(red);
    MvVector g = ToXYZColor(green);
    MvVector b = ToXYZColor(blue);
    mRed = r;
    mGreen = g;
    mBlue = b;
    Update();
}

// Keeps the present white; the primaries are rescaled to fit between it and the new black.
void MvRGBXYZBaseTrafo::SetBlack(const MvVector& color)
{
    PlacePrimaries(ToXYZColor(color), GetWhite());
}

void MvRGBXYZBaseTrafo::PlacePrimaries(const MvVector& black, const MvVector& white)
{
    MvVector r = mRed - black, g = mGreen - black, b = mBlue - black;
    // The scaling works on colours without black. Once the parts add up to white minus black,
    // putting the black back on each makes GetWhite return the white: (white - black) + 3 black -
    // 2 black.
    ScalePrimariesToWhite(r, g, b, white - black);
    mRed = Typed(r + black, MvColorType::XYZ);
    mGreen = Typed(g + black, MvColorType::XYZ);
    mBlue = Typed(b + black, MvColorType::XYZ);
    mBlack = Typed(black, MvColorType::XYZ);
    Update();
}

void MvRGBXYZBaseTrafo::SetWhite(const MvVector& color)
{
    const MvVector white = GetWhite();
    const MvVector newWhite = Typed(ColorConvert(MvColorType::XYZ, color), MvColorType::XYZ);
    const double sum = white.Sum();
    if (sum == 0.0)
        MV_RAISE(DivZero, "RGB white of zero luminance");
    // The black is scaled by the ratio of the X + Y + Z sums, which keeps its proportion to the
    // white: halving a white sum of 280 to 140 takes a black sum of 2.8 to 1.4.
    PlacePrimaries(mBlack * (newWhite.Sum() / sum), newWhite);
}

// The temperature is rounded to whole kelvins, so 5000.6 asks for D5001.
void MvRGBXYZBaseTrafo::SetWhiteFromTemperature(double kelvin)
{
    // "D<kelvin>" is the CIE daylight of that correlated colour temperature.
    SetWhite(MvColors::ColorFromString(MvColorType::XYZ, MvString::Format("D%d", int(std::lround(kelvin))), true));
}

void MvRGBXYZBaseTrafo::AdaptWhite(const MvVector& color, int method)
{
    const MvVector target = Typed(ColorConvert(MvColorType::XYZ, color), MvColorType::XYZ);
    MvObjectPtr<MvWhiteXYZTrafo> adapt;
    adapt.Adopt(new MvWhiteXYZTrafo(GetWhite(), target, method));
    mRed = Typed(adapt->Apply(mRed), MvColorType::XYZ);
    mGreen = Typed(adapt->Apply(mGreen), MvColorType::XYZ);
    mBlue = Typed(adapt->Apply(mBlue), MvColorType::XYZ);
    mBlack = Typed(adapt->Apply(mBlack), MvColorType::XYZ);
    // The colours above were written without Update; this call refits the model and takes up what
    // is left between the adapted white and the target.
    SetWhite(target);
}

// Called after every change of the stored colours. The patches have exactly the device values the
// models search for, so each search finds its own column. Without a model the colours are only
// stored, and SetRGBXYZTrafo fits the model later.
void MvRGBXYZBaseTrafo::Update()
{
    if (!mModel)
        return;
    MvMatrix rgb(3, 5, MvColorType::RGB);
    const MvVector devices[5] = {RGB3(0, 0, 0), RGB3(255, 0, 0), RGB3(0, 255, 0), RGB3(0, 0, 255),
                                 RGB3(255, 255, 255)};
    MvMatrix xyz(3, 5, MvColorType::XYZ);
    const MvVector colors[5] = {mBlack, mRed, mGreen, mBlue, GetWhite()};
    for (int j = 0; j < 5; ++j) {
        rgb.SetColumn(j, devices[j]);
        xyz.SetColumn(j, colors[j]);
    }
    mModel->Fit(rgb, xyz);
}

MvRGBXYZMatrixTrafo::MvRGBXYZMatrixTrafo(int srcColorType, int dstColorType) :
    MvRGBXYZBaseTrafo(srcColorType, dstColorType)
{
    SetRGBXYZTrafo(new MvRGBXYZMatrixBPCTrafo, true);
}

// ---- tone curves ----

MvRGBXYZCurveTrafo::MvRGBXYZCurveTrafo(int srcColorType, int dstColorType) :
    MvRGBXYZMatrixTrafo(srcColorType, dstColorType)
{
    mCurves.SetGammaAll(2.0);
}

MvRGBXYZCurveTrafo::~MvRGBXYZCurveTrafo() = default;

// The matrix needs linear values, so the curves come first. The clips of the base class therefore
// act on the curves' output, not on the device value.
MvVector& MvRGBXYZCurveTrafo::RGBToXYZ(MvVector& out, const MvVector& in) const
{
    const MvVector linear = mCurves.ApplyCurves(Typed(in, MvColorType::RGB));
    return MvRGBXYZMatrixTrafo::RGBToXYZ(out, linear);
}

MvVector& MvRGBXYZCurveTrafo::XYZToRGB(MvVector& out, const MvVector& in) const
{
    MvVector linear;
    MvRGBXYZMatrixTrafo::XYZToRGB(linear, in);
    out = mCurves.ApplyInverseCurves(linear);
    out.SetColorType(MvColorType::RGB);
    return out;
}

void MvRGBXYZCurveTrafo::SetGammasFromMidGray(const MvVector& color)
{
    MvVector rgb;
    // Calls the matrix step by class name to leave out the present curves. The result is the
    // linear value the gray needs in each channel; 51 is passed on as 51 / 255 = 0.2.
    MvRGBXYZMatrixTrafo::XYZToRGB(rgb, Typed(ColorConvert(MvColorType::XYZ, color), MvColorType::XYZ));
    for (int c = 0; c < 3; ++c)
        mCurves.GetCurve(c).SetGammaFromMidpoint(rgb[c] / 255.0);
}

void MvRGBXYZCurveTrafo::SetGammas(const MvVector& gammas)
{
    if (gammas.GetDim() < 3)
        MV_RAISE(DimMismatch, "three gammas needed");
    for (int c = 0; c < 3; ++c)
        mCurves.GetCurve(c).SetGamma(gammas[c]);
}

// Pairs each device value with the linear value that the matrix alone gives for the measured
// colour, both as fractions of 255: device 128 with linear 56 gives the point 0.502, 0.22. The
// matrix has to be set beforehand, since these points depend on it. All patches take part, not
// only grays.
void MvRGBXYZCurveTrafo::FitCurves(const MvMatrix& rgb, const MvMatrix& xyz)
{
    const int n = rgb.GetCols();
    if (xyz.GetCols() != n || rgb.GetRows() < 3)
        MV_RAISE(DimMismatch, "device and measured patches differ");
    MvVector x[3], y[3];
    for (auto& v : x)
        v.SetDim(n);
    for (auto& v : y)
        v.SetDim(n);
    for (int k = 0; k < n; ++k) {
        const MvVector measured =
            Typed(ColorConvert(MvColorType::XYZ, Typed(xyz.GetColumn(k), xyz.GetColorType())), MvColorType::XYZ);
        MvVector linear;
        MvRGBXYZMatrixTrafo::XYZToRGB(linear, measured);
        for (int c = 0; c < 3; ++c) {
            x[c].GetBuffer()[k] = rgb.GetValue(c, k) / 255.0;
            y[c].GetBuffer()[k] = linear[c] / 255.0;
        }
    }
    for (int c = 0; c < 3; ++c)
        mCurves.GetCurve(c).SetFromPointsGamma(x[c], y[c], 256);
}

// ---- built-in spaces ----

namespace {

// One row per space code, used directly as the index. In the rows with primaries the three Y
// values add up to about 100.
struct StandardRGBSpace {
    double primaries[9];  // red, green, blue XYZ; all 0 takes MvColorTrafo's own model
    double curve;         // SetGamma argument
};

// D50-adapted primaries: code 2 Adobe RGB (1998), 3 sRGB (IEC 61966-2-1), 1 and 4 ECI RGB.
constexpr StandardRGBSpace kStandardSpaces[7] = {
    {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 2.0},
    {{65.03, 32.03, 0, 17.8, 60.21, 6.78, 13.59, 7.77, 75.71}, 1.8},
    {{60.97, 31.11, 1.95, 20.53, 62.57, 6.09, 14.92, 6.32, 74.46}, 2.2},
    {{43.61, 22.25, 1.39, 38.51, 71.69, 9.71, 14.31, 6.06, 71.41}, kMvCurveSRGBDecode},
    {{65.03, 32.03, 0, 17.8, 60.21, 6.78, 13.59, 7.77, 75.71}, kMvCurveLightnessToLuminance},
    {{67.13, 30.33, 0, 17.46, 66.38, 4.07, 11.83, 3.29, 78.42}, 2.2},
    {{96.42, 0, 0, 0, 100, 0, 0, 0, 82.49}, 2.2},
};

}  // namespace

MvStandardRGBTrafo::MvStandardRGBTrafo(int srcColorType, int dstColorType, int code) :
    MvRGBXYZCurveTrafo(srcColorType, dstColorType)
{
    // Checked before the code indexes the table, which has rows 0 to 6.
    if (code < 0 || code > 6)
        MV_RAISE(ArgErr, MvString::Format("RGB space code %d outside 0..6", code).c_str());
    const StandardRGBSpace& space = kStandardSpaces[code];
    SetBlack(XYZ3(0, 0, 0));
    if (code == 0) {
        // Uses ColorConvert, not this object's own conversion, which would run the colours through
        // its present model and curves.
        SetPrimaries(ColorConvert(MvColorType::XYZ, MvColors::RGBRed()), ColorConvert(MvColorType::XYZ, RGB3(0, 255, 0)),
            ColorConvert(MvColorType::XYZ, RGB3(0, 0, 255)));
    } else {
        const double* p = space.primaries;
        SetPrimaries(XYZ3(p[0], p[1], p[2]), XYZ3(p[3], p[4], p[5]), XYZ3(p[6], p[7], p[8]));
    }
    // Evens out the rounding of the table: the X values of code 3 add up to 96.43, while D50 has
    // 96.42. The black is 0 and stays 0 under the scaling.
    SetWhite(MvColors::XYZWhiteD50());
    GetCurves().SetGammaAll(space.curve);
}
