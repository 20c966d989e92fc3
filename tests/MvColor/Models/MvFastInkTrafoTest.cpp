/*
 * Checks a fast ink model that answers from sampled links, the grid sizes chosen for those links,
 * and the filter that spreads a short ink vector over more channels. The blending test compares
 * with the sampled model at grid nodes, where the links hold its exact values, so that only the
 * interpolation along black is left to show.
 */
#include "MvColor/Models/MvFastInkTrafo.h"

#include "../MvColorTestSupport.h"
#include "MvColor/Models/MvSimpleInkTrafo.h"

namespace {

constexpr int kRGB = MvColorType::RGB;
constexpr int kCMY = MvColorType::CMY;

MvVector RGB(double r, double g, double b) { return MvVector(3, kRGB, r, g, b); }

}  // namespace

TEST(FilterPlexary, PlacesTheInputIntoTheChannels)
{
    struct Case {
        int position;
        MvVector in;
        std::vector<double> expected;
        int srcType;
    };
    // The fifth input goes to the channel given by the position: position 5 of six leaves channel
    // 4 at 0 and fills channel 5.
    const Case cases[] = {
        {1, MvVector(3, kCMY, 10, 20, 30), {10, 20, 30, 0, 0, 0}, kCMY},
        {3, MvVector(4, MvColorType::CMYK, 10, 20, 30, 40), {10, 20, 30, 40, 0, 0}, MvColorType::CMYK},
        {5, MakeVector({10, 20, 30, 40, 50}), {10, 20, 30, 40, 0, 50}, MvColors::DeviceColorType(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        FilterPlexary filter(6, c.position);
        EXPECT_EQ(filter.GetSrcColorType(), c.srcType);
        EXPECT_EQ(filter.GetSrcDim(), c.in.GetDim());
        const MvVector out = filter.Apply(c.in);
        EXPECT_EQ(out.GetColorType(), MvColors::DeviceColorType(6));
        EXPECT_TRUE(ValuesNear(out, c.expected, 0));
    }
    // Five channels end at index 4. The constructor accepts position 6, and the error comes only
    // with Apply.
    FilterPlexary beyond(5, 6);
    const MvVector five = MakeVector({0, 1, 2, 3, 4});
    EXPECT_MV_ERROR(beyond.Apply(five), MvErr::IndexError);
}

TEST(MvFastInkTrafo, GridSizesResolveByTheCoarserSpace)
{
    MvFastInkTrafo fast;
    fast.SetGridSizes(6, 0, 0, 0, 0);
    EXPECT_EQ(fast.GetCMYGrid(), 17);
    EXPECT_EQ(fast.GetCMYKGrid(), 11);
    EXPECT_EQ(fast.GetFiveInkGrid(), 7);
    EXPECT_EQ(fast.GetFullGrid(), 5);
    fast.SetGridSizes(4, 9, 5, 0, 3);  // four channels: the full grid takes the CMYK code
    EXPECT_EQ(fast.GetFullGrid(), 5);
    EXPECT_EQ(fast.GetFiveInkGrid(), 2);
    // With two channels the full grid takes the CMY code instead, 9, and the CMY grid itself drops
    // to 2 nodes.
    fast.SetGridSizes(2, 9, 5, 5, 3);
    EXPECT_EQ(fast.GetCMYGrid(), 2);
    EXPECT_EQ(fast.GetFullGrid(), 9);
}

TEST(MvFastInkTrafo, BlendsTheLinksByBlack)
{
    // A four-ink model sampled into links of 5 points: one CMYK grid step is K = 25.
    MvSimpleInkTrafo model;
    model.SetPaper(MvVector(3, kRGB, 250, 245, 240));
    for (const MvVector& ink : {RGB(0, 160, 230), RGB(230, 0, 140), RGB(255, 240, 0), RGB(30, 30, 30)})
        model.AddInk(ink);
    MvFastInkTrafo fast;
    fast.SetGridSizes(4, 5, 5, 0, 0);
    fast.SetModels(&model, nullptr, nullptr, nullptr, 1, nullptr);
    EXPECT_EQ(fast.GetSrcColorType(), MvColorType::CMYK);
    EXPECT_TRUE(fast.Prepare(MvColorType::CMYK));
    // 25, 50 and 0 are nodes of the 5-point grid, so only K is interpolated: K = 12.5 must give
    // the plain mean of these two colours.
    const MvVector paperK = model.Apply(MvVector(4, MvColorType::CMYK, 25, 50, 0, 0));
    const MvVector stepK = model.Apply(MvVector(4, MvColorType::CMYK, 25, 50, 0, 25));
    struct Case {
        double k;
        double stepShare;
    };
    for (const Case& c : {Case{0, 0}, Case{25, 1}, Case{12.5, 0.5}}) {
        SCOPED_TRACE(c.k);
        const MvVector out = fast.Apply(MvVector(4, MvColorType::CMYK, 25, 50, 0, c.k));
        EXPECT_EQ(out.GetColorType(), kRGB);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], (1 - c.stepShare) * paperK[i] + c.stepShare * stepK[i], 1e-9) << i;
    }
    // Without models Apply raises an error rather than returning a colour.
    MvFastInkTrafo empty;
    EXPECT_MV_ERROR(empty.Apply(MvVector(4, MvColorType::CMYK, 1, 2, 3, 4)), MvErr::PtrInvalid);
}
