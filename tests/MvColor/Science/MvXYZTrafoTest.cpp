/*
 * Checks the XYZ transforms by giving them source and destination black and white points, applying
 * them to chosen colours and comparing the results with values worked out by hand. The points,
 * flags or matrices go in first and Apply then yields an XYZ colour. Later tests cover the
 * black-point classes, white scaling, gamma, the white adaptation matrices and a weighted
 * adaptation. The last one shows that a setter marks a transform dirty and that Prepare clears the
 * mark.
 */
#include "MvColor/Science/MvXYZTrafo.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColors.h"

namespace {

MvVector Xyz(double x, double y, double z) { return MakeVector({x, y, z}, MvColorType::XYZ); }

// Serves as source and destination white at once, so a correct transform must return it unchanged.
const MvVector kD50 = Xyz(96.42, 100, 82.49);

// Adopt takes over the reference a new object starts with. Constructing the holder from the raw
// pointer would add a second one, and the object would never be destroyed.
template <class T>
MvObjectPtr<T> Make()
{
    MvObjectPtr<T> t;
    t.Adopt(new T);
    return t;
}

}  // namespace

TEST(MvXYZTrafo, BaseMapsTheRangesLinearly)
{
    MvObjectPtr<MvXYZTrafo> fresh = Make<MvXYZTrafo>();
    // With no points set, the transform is the identity for XYZ input.
    EXPECT_TRUE(VectorNear(fresh->Apply(Xyz(20, 30, 40)), Xyz(20, 30, 40), 1e-12));
    // A Lab input is first converted to XYZ, and the result carries the XYZ type.
    const MvVector lab = MakeVector({50, 20, -30}, MvColorType::Lab);
    EXPECT_TRUE(VectorNear(fresh->Apply(lab), CIEConvert(MvColorType::XYZ, lab), 1e-9));
    EXPECT_EQ(fresh->Apply(lab).GetColorType(), int(MvColorType::XYZ));

    // Black moves from 1 to 2 while white stays, so Y becomes 2 + (Y - 1) * 98 / 99: 1 gives 2 and
    // 100 gives 100.
    fresh->SetBlackWhitePoints(Xyz(1, 1, 1), kD50, Xyz(2, 2, 2), kD50);
    EXPECT_TRUE(VectorNear(fresh->Apply(Xyz(1, 1, 1)), Xyz(2, 2, 2), 1e-12));
    EXPECT_TRUE(VectorNear(fresh->Apply(kD50), kD50, 1e-12));

    MvObjectPtr<MvDummyXYZTrafo> dummy = Make<MvDummyXYZTrafo>();
    dummy->SetBlackWhitePoints(Xyz(1, 1, 1), kD50, Xyz(2, 2, 2), kD50);
    // The dummy takes the same points but ignores them; tolerance 0 demands the exact input back.
    EXPECT_TRUE(VectorNear(dummy->Apply(Xyz(1, 1, 1)), Xyz(1, 1, 1), 0));
}

TEST(MvXYZTrafo, FourPointsOfEachClass)
{
    // Each destination point lies above its source point in each channel, so a transform that
    // ignored an end could not pass its exact check.
    const MvVector sB = Xyz(1.0, 1.1, 0.8), sW = Xyz(90, 95, 80), dB = Xyz(3.0, 3.2, 2.5), dW = Xyz(94, 98, 84);
    struct Case {
        const char* name;
        // Returns a new object through the common base; the loop adopts its first reference.
        std::function<MvXYZTrafo*()> make;
        bool blackExact;  // source black lands exactly on the destination black
        // False means only that the white end is not checked, as some curves act near one end
        // alone.
        bool whiteExact;
    };
    const Case cases[] = {
        {"base", [] { return new MvXYZTrafo; }, true, true},
        {"black compensation", [] { return new MvBlackCompensationTrafo; }, true, true},
        {"relative curve", [] { return new MvRelCurveTrafo; }, true, true},
        {"black curve", [] { return new MvBlackCurveTrafo; }, true, false},
        {"white curve", [] { return new MvWhiteCurveTrafo; }, false, true},
        {"minimum black", [] { return new MvMinBlackCorrectionTrafo; }, true, false},
        {"minimum white", [] { return new MvMinWhiteCorrectionTrafo; }, false, true},
        {"black tone", [] { return new MvBlackToneTrafo; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvObjectPtr<MvXYZTrafo> t;
        t.Adopt(c.make());
        t->SetBlackWhitePoints(sB, sW, dB, dW);
        if (c.blackExact) {
            EXPECT_TRUE(VectorNear(t->Apply(sB), dB, 1e-9));
        }
        if (c.whiteExact) {
            EXPECT_TRUE(VectorNear(t->Apply(sW), dW, 1e-9));
        }
        // A mid-range colour has no simple expected value for the curves, so it is only required
        // to be free of NaN and infinity.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(std::isfinite(t->Apply(Xyz(40, 45, 35))[i]));
    }
    // The reverse shift brings the destination black back.
    MvObjectPtr<MvInvBlackToneTrafo> back = Make<MvInvBlackToneTrafo>();
    // The inverse gets the four points in the same order as the forward class and turns the
    // direction itself.
    back->SetBlackWhitePoints(sB, sW, dB, dW);
    EXPECT_TRUE(VectorNear(back->Apply(dB), sB, 1e-9));
    // The white curve leaves channels at or below the knee alone; so do the corrections
    // with a channel beyond their threshold.
    MvObjectPtr<MvWhiteCurveTrafo> white = Make<MvWhiteCurveTrafo>();
    white->SetBlackWhitePoints(sB, sW, dB, dW);
    EXPECT_TRUE(VectorNear(white->Apply(Xyz(20, 30, 40)), Xyz(20, 30, 40), 0));
    MvObjectPtr<MvMinBlackCorrectionTrafo> minBlack = Make<MvMinBlackCorrectionTrafo>();
    minBlack->SetBlackWhitePoints(sB, sW, dB, dW);
    // X and Z sit exactly at the source black, yet Y = 50 alone switches the correction off for
    // the whole colour.
    EXPECT_TRUE(VectorNear(minBlack->Apply(Xyz(1.0, 50, 0.8)), Xyz(1.0, 50, 0.8), 0));
    // Outside the source range the relative curve is linear.
    MvObjectPtr<MvRelCurveTrafo> rel = Make<MvRelCurveTrafo>();
    rel->SetBlackWhitePoints(sB, sW, dB, dW);
    // Y = 100 lies 5 above the source white, so u is 5 / 93.9 = 0.0532 of the range, and the
    // expected Y is 3.2 + 94.8 * 1.0532 = 103.05. It is not clamped to 98.
    const double u = (100.0 - 95.0) / (95.0 - 1.1);
    EXPECT_NEAR(rel->Apply(Xyz(50, 100, 50))[1], 3.2 + (98 - 3.2) * (1 + u), 1e-9);
}

TEST(MvXYZTrafo, BlackPointClassesAndScalings)
{
    const MvVector darkXYZ = CIEConvert(MvColorType::XYZ, MvColors::LabDarkGray());
    // No points are set here: the class brings its own, with this dark gray as source black and
    // zero as destination. The second class runs the other way.
    MvObjectPtr<MvICC4ToZeroPerceptualBlackPointTrafo> toZero = Make<MvICC4ToZeroPerceptualBlackPointTrafo>();
    EXPECT_TRUE(VectorNear(toZero->Apply(darkXYZ), Xyz(0, 0, 0), 1e-9));
    EXPECT_TRUE(VectorNear(toZero->Apply(kD50), kD50, 1e-9));
    MvObjectPtr<MvZeroToICC4PerceptualBlackPointTrafo> fromZero = Make<MvZeroToICC4PerceptualBlackPointTrafo>();
    EXPECT_TRUE(VectorNear(fromZero->Apply(Xyz(0, 0, 0)), darkXYZ, 1e-9));

    MvObjectPtr<MvWhiteYTrafo> whiteY = Make<MvWhiteYTrafo>();
    // A source white with Y = 0 cannot serve as a divisor, so the colour passes through unchanged.
    whiteY->SetSrcWhite(Xyz(90, 0, 80));
    EXPECT_TRUE(VectorNear(whiteY->Apply(Xyz(10, 20, 30)), Xyz(10, 20, 30), 0));
    // The factor is 100 / 80 = 1.25 and applies to X, Y and Z alike; the white's own X and Z play
    // no part.
    whiteY->SetSrcWhite(Xyz(90, 80, 70));
    EXPECT_TRUE(VectorNear(whiteY->Apply(Xyz(10, 20, 30)), Xyz(12.5, 25, 37.5), 1e-12));

    // A zero source black gives gamma 1; with a black, the curve keeps both ends.
    MvObjectPtr<MvXYZGammaTrafo> gamma = Make<MvXYZGammaTrafo>();
    EXPECT_TRUE(VectorNear(gamma->Apply(Xyz(20, 30, 40)), Xyz(20, 30, 40), 1e-12));
    gamma->SetSrcBlack(Xyz(2, 2, 2));
    // The middle value is not compared with a number; it only has to come back to 50 through the
    // inverse with the same source black.
    const MvVector mid = gamma->Apply(Xyz(50, 50, 50));
    MvObjectPtr<MvInvXYZGammaTrafo> inverse = Make<MvInvXYZGammaTrafo>();
    inverse->SetSrcBlack(Xyz(2, 2, 2));
    EXPECT_TRUE(VectorNear(inverse->Apply(mid), Xyz(50, 50, 50), 1e-9));
    EXPECT_TRUE(VectorNear(gamma->Apply(Xyz(2, 2, 2)), Xyz(2, 2, 2), 1e-12));

    // Black compensation with the black-tone bit: the neutralised blacks map onto each other.
    MvObjectPtr<MvBlackCompensationTrafo> bpc = Make<MvBlackCompensationTrafo>();
    const MvVector sB = Xyz(2, 1, 0.5), sW = kD50, dB = Xyz(4, 4, 4), dW = kD50;
    bpc->SetBlackWhitePoints(sB, sW, dB, dW);
    // The flag is set after the points and must still take effect in the next Apply.
    bpc->SetFlags(MvXYZTrafo::kBlackTone);
    // Here a neutral black keeps the Y of its black: Y = 1 is 1% of kD50, or 0.9642 1 0.8249, and
    // Y = 4 gives 3.8568 4 3.2996.
    EXPECT_TRUE(VectorNear(bpc->Apply(Xyz(0.9642, 1, 0.8249)), Xyz(3.8568, 4, 3.2996), 1e-9));

    // The neutral black: the white's chromaticity at the black's X + Y + Z.
    MvObjectPtr<MvBlackToneTrafo> tone = Make<MvBlackToneTrafo>();
    tone->SetNeutralBlack(Xyz(2, 1, 0.5), kD50);
    // The black sums to 2 + 1 + 0.5 = 3.5 and the white to 278.91, so the scale is about 0.01255
    // and the neutral Y about 1.255, not the black's own 1.
    const double scale = 3.5 / (96.42 + 100 + 82.49);
    EXPECT_TRUE(VectorNear(tone->GetNeutralBlack(), Xyz(96.42 * scale, 100 * scale, 82.49 * scale), 1e-12));
}

TEST(MvXYZTrafo, WhiteAdaptationMatrices)
{
    // Published D65 to D50 Bradford matrix (with D65 95.047 100 108.883, D50 96.422 100 82.521).
    const MvVector d65 = Xyz(95.047, 100, 108.883), d50 = Xyz(96.422, 100, 82.521);
    const double bradford[9] = {1.0478112, 0.0228866, -0.0501270, 0.0295424, 0.9904844,
                                -0.0170491, -0.0092345, 0.0150436, 0.7521316};
    // CAT02 with the same whites.
    const double cat02[9] = {1.0425739, 0.0308911, -0.0528126, 0.0221935, 1.0018566,
                             -0.0210737, -0.0011649, -0.0034205, 0.7617890};
    struct Case {
        int method;
        // Nine values in row order: index 5 is row 5 / 3 = 1, column 5 % 3 = 2.
        const double* expected;
        double tolerance;
    };
    const Case cases[] = {{2, bradford, 2e-6}, {4, cat02, 2e-3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        MvObjectPtr<MvWhiteXYZTrafo> t;
        t.Adopt(new MvWhiteXYZTrafo(d65, d50, c.method));
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(t->GetMatrix().GetValue(i / 3, i % 3), c.expected[i], c.tolerance) << i;
    }
    // Every method maps the source white onto the destination white; method 0 scales.
    for (int method : {0, 1, 2, 3, 4, 6}) {
        SCOPED_TRACE(method);
        MvObjectPtr<MvWhiteXYZTrafo> t;
        t.Adopt(new MvWhiteXYZTrafo(d65, d50, method));
        EXPECT_TRUE(VectorNear(t->Apply(d65), d50, 1e-9));
    }
    MvObjectPtr<MvWhiteXYZTrafo> plain;
    // The white ratios are 100 / 50, 100 / 100 and 100 / 200, so 10 becomes 20, 10 and 5.
    plain.Adopt(new MvWhiteXYZTrafo(Xyz(50, 100, 200), Xyz(100, 100, 100), 0));
    EXPECT_TRUE(VectorNear(plain->Apply(Xyz(10, 10, 10)), Xyz(20, 10, 5), 1e-12));
    // The constructor itself must throw; ADD_FAILURE is reached only when it does not.
    for (int method : {5, 8, -1}) {
        SCOPED_TRACE(method);
        try {
            MvWhiteXYZTrafo bad(d65, d50, method);
            ADD_FAILURE();
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::UnexpectedErr);
        }
    }
    // Method 7: the cone matrix set here; without one the products fail.
    MvObjectPtr<MvWhiteXYZTrafo> custom;
    custom.Adopt(new MvWhiteXYZTrafo(d65, d50, 2));
    // Switching the method does not throw. The lack of a cone matrix shows up in Apply, and the
    // object stays usable once one is set.
    custom->SetMethod(7);
    EXPECT_THROW(custom->Apply(d65), MvError);
    MvMatrix cone(3, 3);
    // These are the Bradford cone values, so method 7 must then agree with method 2.
    cone.SetValues(3, 3, 0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296);
    custom->SetConeMatrix(cone);
    MvWhiteXYZTrafo bradfordStep(d65, d50, 2);
    EXPECT_TRUE(VectorNear(custom->Apply(Xyz(30, 40, 50)), bradfordStep.Apply(Xyz(30, 40, 50)), 1e-12));
}

TEST(MvXYZTrafo, BrightenerCorrectionWeighting)
{
    const MvVector paper = Xyz(95, 100, 110), target = Xyz(96.42, 100, 82.49);
    MvObjectPtr<MvBrightenerCorrectionTrafo> t;
    t.Adopt(new MvBrightenerCorrectionTrafo(paper, target, 2));
    MvObjectPtr<MvWhiteXYZTrafo> full;
    full.Adopt(new MvWhiteXYZTrafo(paper, target, 2));
    // The weight divides by Z, so a colour with Z = 0 is returned exactly as it came.
    EXPECT_TRUE(VectorNear(t->Apply(Xyz(30, 20, 0)), Xyz(30, 20, 0), 0));  // no Z: unchanged
    // At a white whose X is not below its Z the adaptation applies in full.
    const MvVector warm = Xyz(120, 100, 110);
    EXPECT_TRUE(VectorNear(t->Apply(warm), full->Apply(warm), 1e-12));
    // Half way in Z and bluish: weight (1 - 0.25) * X / Z.
    const MvVector blue = Xyz(20, 25, 55);
    // Z = 55 is half the paper's 110, which gives 0.75 * 20 / 55 = 0.273; the result is that share
    // of the adapted colour mixed with the rest of the input.
    const double w = (1 - 0.5 * 0.5) * 20.0 / 55.0;
    const MvVector adapted = full->Apply(blue);
    const MvVector out = t->Apply(blue);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], (1 - w) * blue[i] + w * adapted[i], 1e-12);
}

TEST(MvXYZTrafo, DirtyUntilPrepared)
{
    MvObjectPtr<MvWhiteYTrafo> t = Make<MvWhiteYTrafo>();
    EXPECT_TRUE(t->IsDirty());
    EXPECT_TRUE(t->Prepare(MvColorType::XYZ));
    EXPECT_FALSE(t->IsDirty());
    // Preparing again with nothing changed leaves the transform clean.
    t->Prepare(MvColorType::XYZ);
    EXPECT_FALSE(t->IsDirty());
    t->SetDstWhite(MakeVector({50, 0, 0}, MvColorType::Lab));  // any CIE colour
    EXPECT_TRUE(t->IsDirty());
    // Apply runs while the transform is still dirty, so it has to take up the new white itself. L
    // = 50 has a Y near 18.42, so 10 becomes about 1.842.
    EXPECT_NEAR(t->Apply(Xyz(10, 10, 10))[1], 10 * CIEConvert(MvColorType::XYZ, MakeVector({50, 0, 0}, MvColorType::Lab))[1] / 100, 1e-12);
}
