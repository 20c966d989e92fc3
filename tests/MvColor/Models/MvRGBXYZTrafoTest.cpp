/*
 * Checks the conversions between RGB and XYZ at four levels: standard spaces chosen by a code, a
 * matrix with its own primaries, white and black, the base class without a model, and a matrix
 * with tone curves. Colours mostly pass through ToXYZ and ToRGB, which name the target type and
 * leave the direction to Convert. Expected values come from CIE formulas, from sums of the
 * primaries or from a second trafo used as reference. RGB runs from 0 to 255, and XYZ is scaled so
 * that the white has Y = 100.
 */
#include "MvColor/Models/MvRGBXYZTrafo.h"

#include <cmath>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvColors.h"
#include "MvTestSupport.h"

namespace {

MvVector Xyz(double x, double y, double z) { return MakeVector({x, y, z}, MvColorType::XYZ); }
MvVector Rgb(double r, double g, double b) { return MakeVector({r, g, b}, MvColorType::RGB); }

const MvVector kD50 = Xyz(96.42, 100, 82.49);

// Only the target type is passed, so both helpers also work on a trafo constructed in the opposite
// direction, as the clipping test does with an XYZ to RGB object.
MvVector ToXYZ(const MvColorTrafo& t, const MvVector& rgb) { return t.Convert(MvColorType::XYZ, rgb); }
MvVector ToRGB(const MvColorTrafo& t, const MvVector& xyz) { return t.Convert(MvColorType::RGB, xyz); }

// A display with a visible black: primaries of the sRGB colorants plus the black.
void SetDisplay(MvRGBXYZMatrixTrafo& t, const MvVector& black)
{
    // Each primary carries the black once, because a lit channel is measured together with it. The
    // sum of the three therefore holds the black three times, and the white is r + g + b - 2
    // black.
    t.SetPrimaries(Xyz(43.61, 22.25, 1.39) + black, Xyz(38.51, 71.69, 9.71) + black,
        Xyz(14.31, 6.06, 71.41) + black);
}

}  // namespace

TEST(MvStandardRGBTrafo, EverySpaceMapsWhiteToD50AndRoundTrips)
{
    // 0 to 6 is the whole accepted range; the next test checks that -1 and 7 are refused.
    for (int code = 0; code <= 6; ++code) {
        SCOPED_TRACE(code);
        MvStandardRGBTrafo t(MvColorType::RGB, MvColorType::XYZ, code);
        EXPECT_TRUE(VectorNear(ToXYZ(t, Rgb(255, 255, 255)), kD50, 1e-9));
        EXPECT_TRUE(VectorNear(ToXYZ(t, Rgb(0, 0, 0)), Xyz(0, 0, 0), 1e-9));
        MvVector r, g, b;
        t.GetPrimaries(r, g, b);
        // The black is zero in these spaces, so the primaries must add up to the white with
        // nothing to subtract.
        EXPECT_TRUE(VectorNear(r + g + b, kD50, 1e-9));
        for (const MvVector& rgb : {Rgb(10, 128, 250), Rgb(200, 30, 90), Rgb(128, 128, 128)})
            EXPECT_TRUE(VectorNear(ToRGB(t, ToXYZ(t, rgb)), rgb, 1e-6));
    }
}

TEST(MvStandardRGBTrafo, CurvesAndPrimariesOfTheTable)
{
    // sRGB mid grey: ((128/255 + 0.055) / 1.055)^2.4 = 0.2158 (the decoding curve).
    MvStandardRGBTrafo srgb(MvColorType::RGB, MvColorType::XYZ, 3);
    // Grey has three equal channels, so the matrix just scales the white by the decoded value:
    // 0.21586 times Y = 100.
    EXPECT_NEAR(ToXYZ(srgb, Rgb(128, 128, 128))[1], 21.586, 0.002);
    // The table's sRGB red, rescaled by less than 0.05 % to sum to D50.
    EXPECT_TRUE(VectorNear(ToXYZ(srgb, Rgb(255, 0, 0)), Xyz(43.61, 22.25, 1.39), 0.03));
    // Gamma 1.8 and 2.2 at device 128.
    EXPECT_NEAR(ToXYZ(MvStandardRGBTrafo(MvColorType::RGB, MvColorType::XYZ, 1), Rgb(128, 128, 128))[1],
        100 * std::pow(128 / 255.0, 1.8), 1e-6);
    EXPECT_NEAR(ToXYZ(MvStandardRGBTrafo(MvColorType::RGB, MvColorType::XYZ, 2), Rgb(128, 128, 128))[1],
        100 * std::pow(128 / 255.0, 2.2), 1e-6);
    // The L* curve: device 50 % is L* 50, Y = 18.42 (CIE 1976).
    const MvVector lstar = ToXYZ(MvStandardRGBTrafo(MvColorType::RGB, MvColorType::XYZ, 4), Rgb(127.5, 127.5, 127.5));
    // By the inverse of the L* formula, ((50 + 16) / 116)^3 = 0.1842.
    EXPECT_NEAR(lstar[1], 18.42, 0.01);
    // Code 6: the XYZ axes.
    EXPECT_TRUE(VectorNear(ToXYZ(MvStandardRGBTrafo(MvColorType::RGB, MvColorType::XYZ, 6), Rgb(0, 255, 0)),
        Xyz(0, 100, 0), 1e-9));
    // The code is checked in the constructor, so a bad one never yields an object to convert with.
    EXPECT_MV_ERROR(MvStandardRGBTrafo(MvColorType::RGB, MvColorType::XYZ, 7), MvErr::ArgErr);
    EXPECT_MV_ERROR(MvStandardRGBTrafo(MvColorType::RGB, MvColorType::XYZ, -1), MvErr::ArgErr);
}

TEST(MvRGBXYZMatrixTrafo, BlackAndWhiteAreExactWithNeutralBlackCompensation)
{
    const MvVector black = Xyz(0.5, 0.4, 0.6);  // bluish, not the white's chromaticity
    MvRGBXYZMatrixTrafo t(MvColorType::RGB, MvColorType::XYZ);
    SetDisplay(t, Xyz(0, 0, 0));
    // The black is set after the primaries, and GetPrimaries below then returns primaries that
    // already include it.
    t.SetBlack(black);
    MvVector r, g, b;
    t.GetPrimaries(r, g, b);
    EXPECT_TRUE(VectorNear(ToXYZ(t, Rgb(0, 0, 0)), black, 1e-9));
    // The three primaries count the black three times; taking two away leaves the one that the
    // white contains.
    EXPECT_TRUE(VectorNear(ToXYZ(t, Rgb(255, 255, 255)), r + g + b - black * 2.0, 1e-9));
    // Far from black the model is the plain matrix over the neutral black.
    for (const MvVector& rgb : {Rgb(0, 0, 0), Rgb(3, 2, 1), Rgb(60, 200, 120), Rgb(255, 255, 255)})
        EXPECT_TRUE(VectorNear(ToRGB(t, ToXYZ(t, rgb)), rgb, 0.05));

    // Without a black the model is a plain matrix: columns are the primaries / 255.
    MvRGBXYZMatrixTrafo plain(MvColorType::RGB, MvColorType::XYZ);
    SetDisplay(plain, Xyz(0, 0, 0));
    // 51, 102 and 153 are 0.2, 0.4 and 0.6 of 255. In Y this gives 4.45 + 28.676 + 3.636 = 36.762.
    const MvVector expected = Xyz(43.61, 22.25, 1.39) * 0.2 + Xyz(38.51, 71.69, 9.71) * 0.4 + Xyz(14.31, 6.06, 71.41) * 0.6;
    EXPECT_TRUE(VectorNear(ToXYZ(plain, Rgb(51, 102, 153)), expected, 1e-9));
}

TEST(MvRGBXYZMatrixTrafo, SettersKeepWhiteOrPrimaryChromaticities)
{
    // The steps below build on each other: every setter works on the state that the previous one
    // left, so their order matters.
    MvRGBXYZMatrixTrafo t(MvColorType::RGB, MvColorType::XYZ);
    SetDisplay(t, Xyz(0, 0, 0));
    const MvVector white = t.GetWhite();
    MvVector r0, g0, b0;
    t.GetPrimaries(r0, g0, b0);

    t.SetWhite(white);  // the current white changes nothing
    MvVector r, g, b;
    t.GetPrimaries(r, g, b);
    EXPECT_TRUE(VectorNear(r, r0, 1e-9));

    t.SetBlack(Xyz(1, 1, 1));  // the white stays
    EXPECT_TRUE(VectorNear(t.GetWhite(), white, 1e-9));
    EXPECT_TRUE(VectorNear(ToXYZ(t, Rgb(0, 0, 0)), Xyz(1, 1, 1), 1e-9));

    // The factor between old and new white also applies to the black, which goes from 1 to 2 in
    // each component.
    t.SetWhite(white * 2.0);  // black scaled with the white
    EXPECT_TRUE(VectorNear(t.GetBlack(), Xyz(2, 2, 2), 1e-9));
    EXPECT_TRUE(VectorNear(ToXYZ(t, Rgb(255, 255, 255)), white * 2.0, 1e-9));

    // The white has Y = 200 at this point, so the adaptation has to change the luminance as well
    // as the chromaticity to land on Y = 100.
    t.AdaptWhite(Xyz(95.05, 100, 108.9), 2);  // Bradford to D65
    EXPECT_TRUE(VectorNear(ToXYZ(t, Rgb(255, 255, 255)), Xyz(95.05, 100, 108.9), 1e-6));

    // From measured patches: the nearest to red, green, blue, white and black.
    const MvMatrix rgb = Columns(MvColorType::RGB, {{0, 0, 0}, {250, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
    // The columns pair with those of rgb by position. The red patch is at 250, so no exact match
    // for 255 exists and the nearest one has to serve. The white patch equals the sum of the three
    // primaries, for example 43.61 + 38.51 + 14.31 = 96.43.
    MvMatrix xyz = Columns(MvColorType::XYZ,
        {{0, 0, 0}, {43.61, 22.25, 1.39}, {38.51, 71.69, 9.71}, {14.31, 6.06, 71.41}, {96.43, 100, 82.51}});
    MvRGBXYZMatrixTrafo measured(MvColorType::RGB, MvColorType::XYZ);
    measured.SetFromMeasurements(rgb, xyz);
    EXPECT_TRUE(VectorNear(ToXYZ(measured, Rgb(255, 255, 255)), Xyz(96.43, 100, 82.51), 1e-9));
}

TEST(MvRGBXYZBaseTrafo, WithoutModelIsUndefinedAndClipsWhenAsked)
{
    MvRGBXYZBaseTrafo bare(MvColorType::RGB, MvColorType::XYZ);
    MvVector out;
    // The base class only dispatches; without a derived model both directions raise the error
    // instead of returning a colour.
    EXPECT_MV_ERROR(bare.RGBToXYZ(out, Rgb(1, 2, 3)), MvErr::UndefProc);
    EXPECT_MV_ERROR(bare.XYZToRGB(out, Xyz(1, 2, 3)), MvErr::UndefProc);

    MvStandardRGBTrafo srgb(MvColorType::XYZ, MvColorType::RGB, 3);
    // Without clipping the negative channel is passed on, which keeps the information that the
    // colour cannot be displayed.
    EXPECT_LT(ToRGB(srgb, Xyz(5, 30, 90))[0], 0.0);  // outside the gamut
    srgb.SetClipRGB(true);
    EXPECT_TRUE(VectorNear(ToRGB(srgb, Xyz(300, 300, 300)), Rgb(255, 255, 255), 1e-9));
    EXPECT_GE(ToRGB(srgb, Xyz(5, 30, 90))[0], 0.0);
    // Type 0 converts RGB to XYZ and CIE colours to RGB.
    EXPECT_EQ(srgb.Convert(0, Rgb(1, 2, 3)).GetColorType(), int(MvColorType::XYZ));
    // The input's colour type decides here, not the direction given to the constructor: the same
    // object has just converted RGB to XYZ.
    EXPECT_EQ(srgb.Convert(0, MakeVector({50, 0, 0}, MvColorType::Lab)).GetColorType(), int(MvColorType::RGB));
}

TEST(MvRGBXYZCurveTrafo, GammasFromMidGrayAndFittedCurves)
{
    MvStandardRGBTrafo reference(MvColorType::RGB, MvColorType::XYZ, 2);  // gamma 2.2
    MvRGBXYZCurveTrafo t(MvColorType::RGB, MvColorType::XYZ);
    t.SetFromColorTrafo(reference);
    // One grey is enough for the exponents once primaries and white are known: 127.5 is half of
    // full scale and gives Y = 100 * 0.5^2.2 = 21.76, and log(0.2176) / log(0.5) leads back to
    // 2.2.
    t.SetGammasFromMidGray(ToXYZ(reference, Rgb(127.5, 127.5, 127.5)));
    for (const MvVector& rgb : {Rgb(20, 128, 240), Rgb(255, 64, 0)})
        EXPECT_TRUE(VectorNear(ToXYZ(t, rgb), ToXYZ(reference, rgb), 1e-6));

    MvMatrix rgb(3, 0, MvColorType::RGB), xyz(3, 0, MvColorType::XYZ);
    // The ramp has 18 greys from 0 to 255. Device 100, checked below, lies between the samples 90
    // and 105, so the fitted curve is tested away from its data.
    for (int v = 0; v <= 255; v += 15) {
        rgb.InsertColumn(rgb.GetCols(), Rgb(v, v, v));
        xyz.InsertColumn(xyz.GetCols(), ToXYZ(reference, Rgb(v, v, v)));
    }
    MvRGBXYZCurveTrafo fitted(MvColorType::RGB, MvColorType::XYZ);
    fitted.SetFromColorTrafo(reference);
    fitted.FitCurves(rgb, xyz);
    EXPECT_TRUE(VectorNear(ToXYZ(fitted, Rgb(100, 100, 100)), ToXYZ(reference, Rgb(100, 100, 100)), 0.05));
}
