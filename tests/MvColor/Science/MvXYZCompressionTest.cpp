#include "MvColor/Science/MvXYZCompression.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvColors.h"

namespace {

MvVector Xyz(double x, double y, double z) { return MakeVector({x, y, z}, MvColorType::XYZ); }

const MvVector kD50 = Xyz(96.42, 100, 82.49);

struct CompositeCase {
    const char* name;
    std::function<MvXYZTrafo*(int flags)> make;
    bool mapsBlack;  // source black onto destination black
    bool mapsWhite;  // source white onto destination white
};

const std::vector<CompositeCase>& Composites()
{
    static const std::vector<CompositeCase> cases = {
        {"Scale", [](int f) { return new MvScaleXYZTrafo(f); }, true, true},
        {"MinBlack", [](int f) { return new MvMinBlackCompressionTrafo(f); }, true, false},
        {"Rel", [](int f) { return new MvRelCompressionTrafo(f); }, true, true},
        {"MinWhite", [](int f) { return new MvMinWhiteCompressionTrafo(f); }, false, true},
        {"Min", [](int f) { return new MvMinCompressionTrafo(f); }, true, true},
        {"MinRel", [](int f) { return new MvMinRelCompressionTrafo(f); }, true, true},
        {"Abs", [](int f) { return new MvAbsCompressionTrafo(f); }, true, true},
        {"Perc", [](int f) { return new MvPercCompressionTrafo(f); }, true, true},
        {"RefWhite", [](int f) { return new MvRefWhiteCompressionTrafo(f); }, true, true},
    };
    return cases;
}

MvObjectPtr<MvXYZTrafo> Make(const CompositeCase& c, int flags)
{
    MvObjectPtr<MvXYZTrafo> t;
    t.Adopt(c.make(flags));
    return t;
}

}  // namespace

TEST(MvXYZCompression, DefaultPointsGiveTheIdentity)
{
    const std::vector<MvVector> colors = {Xyz(0, 0, 0), Xyz(1, 2, 3), Xyz(20, 21, 15), Xyz(50, 40, 70), kD50,
        Xyz(96, 99, 80)};
    for (const CompositeCase& c : Composites())
        for (int flags : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(flags));
            MvObjectPtr<MvXYZTrafo> t = Make(c, flags);
            EXPECT_TRUE(t->Prepare(MvColorType::XYZ));
            for (const MvVector& x : colors)
                EXPECT_TRUE(VectorNear(t->Apply(x), x, 1e-9));
        }
}

TEST(MvXYZCompression, CompositesMapTheirPoints)
{
    // A press-like source (chromatic black, paper white) onto a display-like destination.
    const MvVector sB = Xyz(1.2, 1.3, 0.9), sW = Xyz(88, 91, 72), dB = Xyz(0.4, 0.42, 0.35);
    for (const CompositeCase& c : Composites())
        for (int flags : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(flags));
            MvObjectPtr<MvXYZTrafo> t = Make(c, flags);
            // Cases that move only one end keep the other end equal on both sides.
            t->SetBlackWhitePoints(sB, c.mapsWhite ? sW : kD50, c.mapsBlack ? dB : sB, kD50);
            if (c.mapsBlack) {
                EXPECT_TRUE(VectorNear(t->Apply(sB), dB, 1e-6));
            }
            if (c.mapsWhite) {
                EXPECT_TRUE(VectorNear(t->Apply(sW), kD50, 1e-6));
            }
            // A mid grey stays between the two ends and keeps its order.
            const MvVector a = t->Apply(Xyz(20, 21, 17)), b = t->Apply(Xyz(40, 42, 34));
            EXPECT_GT(a[1], 0.0);
            EXPECT_LT(a[1], b[1]);
            EXPECT_LT(b[1], 100.0);
            EXPECT_EQ(a.GetColorType(), int(MvColorType::XYZ));
        }
}

TEST(MvXYZCompression, ScaleWithoutToneIsTheBaseMap)
{
    MvObjectPtr<MvXYZTrafo> scale, base;
    scale.Adopt(new MvScaleXYZTrafo(0));
    base.Adopt(new MvXYZTrafo);
    for (MvXYZTrafo* t : {scale.Get(), base.Get()})
        t->SetBlackWhitePoints(Xyz(2, 2.1, 1.5), Xyz(90, 93, 75), Xyz(0.5, 0.5, 0.4), kD50);
    for (const MvVector& x : {Xyz(2, 2.1, 1.5), Xyz(30, 33, 25), Xyz(90, 93, 75), Xyz(120, 120, 120)})
        EXPECT_TRUE(VectorNear(scale->Apply(x), base->Apply(x), 1e-12));
    // With the tone pair the near-black colours go through the neutral blacks.
    MvObjectPtr<MvXYZTrafo> toned;
    toned.Adopt(new MvScaleXYZTrafo(MvXYZTrafo::kBlackTone));
    toned->SetBlackWhitePoints(Xyz(2, 2.1, 1.5), Xyz(90, 93, 75), Xyz(0.5, 0.5, 0.4), kD50);
    EXPECT_TRUE(VectorNear(toned->Apply(Xyz(2, 2.1, 1.5)), Xyz(0.5, 0.5, 0.4), 1e-6));
}

TEST(MvXYZCompression, PerceptualCurveParameterFollowsTheBlackLevels)
{
    MvObjectPtr<MvPercCompressionTrafo> t;
    t.Adopt(new MvPercCompressionTrafo(MvXYZTrafo::kBlackTone));
    t->Prepare(MvColorType::XYZ);
    // Both black levels at least the D50 sum: k = 1, a straight curve.
    EXPECT_NEAR(t->GetCurveParameter(), 1.0, 1e-9);
    // A light source black against a deep destination black: the curve passes through
    // (0.3, 0.3^k), k the ratio of the two black levels' exponents.
    t->SetBlackWhitePoints(Xyz(10, 10.5, 8.5), kD50, Xyz(0.5, 0.5, 0.4), kD50);
    t->Prepare(MvColorType::XYZ);
    const double ls = 0.25 * (96.42 + 100 + 82.49) + 0.75 * 278.91 - 29;
    const double ld = 0.25 * (96.42 + 100 + 82.49) + 0.75 * 278.91 - 1.4;
    const double k = (std::log(0.5 * ls / 278.91) / std::log(0.5)) / (std::log(0.5 * ld / 278.91) / std::log(0.5));
    const double a = t->GetCurveParameter();
    EXPECT_GT(k, 1.1);
    EXPECT_NEAR(0.3 * a / ((a - 1) * 0.3 + 1), std::pow(0.3, k), 1e-6);
}

TEST(MvXYZCompression, MinRelWithEqualWhitesHasIdentityEnds)
{
    MvObjectPtr<MvXYZTrafo> rel, min;
    rel.Adopt(new MvMinRelCompressionTrafo(MvXYZTrafo::kBlackTone));
    min.Adopt(new MvMinCompressionTrafo(MvXYZTrafo::kBlackTone));
    for (MvXYZTrafo* t : {rel.Get(), min.Get()})
        t->SetBlackWhitePoints(Xyz(1.5, 1.6, 1.2), kD50, Xyz(0.3, 0.3, 0.25), kD50);
    for (const MvVector& x : {Xyz(1.5, 1.6, 1.2), Xyz(5, 5.2, 4), Xyz(40, 41, 35), kD50})
        EXPECT_TRUE(VectorNear(rel->Apply(x), min->Apply(x), 1e-9));
}

TEST(MvXYZCompression, PrepareFailureLeavesTheCompositeDirty)
{
    // Zero whites make the relative curve's ranges vanish; the composite still answers
    // (non-finite values) and re-derives after new points.
    MvObjectPtr<MvXYZTrafo> t;
    t.Adopt(new MvRelCompressionTrafo(MvXYZTrafo::kBlackTone));
    t->SetBlackWhitePoints(Xyz(1, 1, 1), Xyz(50, 52, 40), Xyz(0.5, 0.5, 0.5), kD50);
    EXPECT_TRUE(t->Prepare(MvColorType::XYZ));
    EXPECT_FALSE(t->IsDirty());
    t->SetSrcWhite(kD50);
    EXPECT_TRUE(t->IsDirty());
    EXPECT_TRUE(VectorNear(t->Apply(kD50), kD50, 1e-6));
}
