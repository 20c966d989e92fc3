/*
 * Checks the conversion between XYZ and Lcs relative to a white, in a base form and a full form.
 * The full form takes the base result, compresses large radii in the c, s plane and then applies
 * four hue corrections, which one test rebuilds step by step. Both forms must return to the
 * starting XYZ, and the shared instance must be the same object for each thread.
 */
#include "MvColor/Science/MvLcs.h"

#include <cmath>
#include <thread>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvHueCorrectionTrafo.h"

using namespace MvColorType;

namespace {

std::vector<MvVector> Samples()
{
    return {MvColors::XYZWhiteD50(), MakeVector({41.24, 21.26, 1.93}, XYZ), MakeVector({20, 30, 40}, XYZ),
        MakeVector({5, 4, 3}, XYZ), MakeVector({35, 60, 12}, XYZ), MakeVector({10, 5, 60}, XYZ),
        MakeVector({0.3, 0.2, 0.1}, XYZ), MakeVector({50, 20, 1}, XYZ), MakeVector({15, 6, 90}, XYZ),
        MakeVector({0, 0, 0}, XYZ)};
}

std::vector<MvVector> Whites()
{
    // The last white is D50 at half its level. It must still give L = 100, which shows that L is
    // relative to the white and not to Y = 100.
    return {MvColors::XYZWhiteD50(), MvColors::XYZWhiteD65(), MakeVector({109.85, 100, 35.58}, XYZ),
        MakeVector({48.21, 50, 41.245}, XYZ)};
}

}  // namespace

TEST(MvLcs, WhiteAndBlack)
{
    const MvLcsBaseConversion base;
    const MvLcsConversion full;
    for (const MvVector& white : Whites()) {
        SCOPED_TRACE(white.ToString());
        // The cast gives both list elements the same pointer type, which the braced list needs.
        for (const MvLcsBaseConversion* c : {&base, static_cast<const MvLcsBaseConversion*>(&full)}) {
            MvVector lcs;
            c->ToLcs(lcs, white, white);
            EXPECT_EQ(lcs.GetColorType(), Lcs);
            // L is exactly 100; c and s are 630 times the opponent sums of the white's cone
            // responses, which the rounded cone matrix leaves a few millionths off zero.
            EXPECT_TRUE(ValuesNear(lcs, {100, 0, 0}, 0.003));
            EXPECT_NEAR(lcs[0], 100, 1e-12);
            c->ToLcs(lcs, MakeVector({0, 0, 0}, XYZ), white);
            EXPECT_TRUE(ValuesNear(lcs, {0, 0, 0}, 1e-12));
        }
    }
}

TEST(MvLcs, BothConversionsRoundTrip)
{
    const MvLcsBaseConversion base;
    const MvLcsConversion& full = GetSharedLcsConversion();
    for (const MvVector& white : Whites()) {
        SCOPED_TRACE(white.ToString());
        for (const MvVector& xyz : Samples()) {
            SCOPED_TRACE(xyz.ToString());
            MvVector lcs;
            MvVector back;
            // ToLcs returns the vector it fills, so its result can be passed straight on to
            // FromLcs.
            base.FromLcs(back, base.ToLcs(lcs, xyz, white), white);
            EXPECT_EQ(back.GetColorType(), XYZ);
            EXPECT_TRUE(VectorNear(back, xyz, 1e-9));
            full.FromLcs(back, full.ToLcs(lcs, xyz, white), white);
            EXPECT_TRUE(VectorNear(back, xyz, 1e-9));
        }
    }
}

TEST(MvLcs, KneeThenFourHueCorrections)
{
    const MvLcsBaseConversion base;
    const MvLcsConversion full;
    const MvHueCorrectionTrafo corrections[] = {
        {-66, -20, -14, 0}, {100, -23, -25, 0}, {-23, 83, 8, 0}, {0, -100, 10, 0}};
    const MvVector white = MvColors::XYZWhiteD50();
    int beyondKnee = 0;
    for (const MvVector& xyz : Samples()) {
        SCOPED_TRACE(xyz.ToString());
        MvVector plain;
        MvVector bent;
        base.ToLcs(plain, xyz, white);
        full.ToLcs(bent, xyz, white);
        double c = plain[1];
        double s = plain[2];
        const double r = std::hypot(c, s);
        if (r > 100) {
            // A radius r beyond 100 becomes 100 ((k + r / 100 - 1) / k)^k, k = 0.25.
            ++beyondKnee;
            // For r = 150 the new radius is 100 * (0.75 / 0.25)^0.25 = 131.6; at r = 100 it is
            // exactly 100, so the curve joins without a jump. Dividing by r makes f a common
            // factor for c and s, which keeps the hue angle.
            const double f = 100 * std::pow((0.25 + r / 100 - 1) / 0.25, 0.25) / r;
            c *= f;
            s *= f;
        }
        // The order matters: each correction works on the c and s left by the one before, and the
        // knee has to come first.
        for (const MvHueCorrectionTrafo& h : corrections)
            h.CorrectHue(c, s);
        EXPECT_TRUE(ValuesNear(bent, {plain[0], c, s}, 1e-9));
    }
    // Makes sure that at least one sample went through the knee branch.
    EXPECT_GT(beyondKnee, 0);
}

TEST(MvLcs, SharedConversionIsBuiltOnce)
{
    std::vector<const MvLcsConversion*> seen(6, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the vector needs no lock; the slots are read after
    // the joins.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &GetSharedLcsConversion(); });
    for (std::thread& t : threads)
        t.join();
    for (const MvLcsConversion* p : seen)
        EXPECT_EQ(p, &GetSharedLcsConversion());
    MvVector lcs;
    EXPECT_MV_ERROR(GetSharedLcsConversion().ToLcs(lcs, MakeVector({1, 2}, XYZ), MvColors::XYZWhiteD50()),
        MvErr::DimMismatch);
    EXPECT_MV_ERROR(GetSharedLcsConversion().FromLcs(lcs, MakeVector({1, 2}, Lcs), MvColors::XYZWhiteD50()),
        MvErr::DimMismatch);
}
