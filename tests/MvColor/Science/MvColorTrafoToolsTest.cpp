/*
 * Checks the transforms that retag channels, mark colours a round trip cannot reproduce, mix two
 * conversions by weight, and fit a CMY to CMYK separation. Each test builds a transform, sends a
 * vector through Apply and compares the result with values worked out by hand or by ColorConvert;
 * the retagging test also feeds raw pixel buffers. The marking transform takes its limit, method
 * and mark colour from the process-wide global settings, so tests using it reset that store first
 * and write their own values before building the marker.
 */
#include "MvColor/Science/MvColorTrafoTools.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "MvColor/Models/MvRGBXYZTrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvTestSupport.h"
#include "MvTools/MvGlobalSettings.h"

namespace {

constexpr int k6CLR = MV_FOURCC('6', 'C', 'L', 'R');

MvVector Lab(double l, double a, double b) { return MakeVector({l, a, b}, MvColorType::Lab); }

// The arguments are taken by value and their types deduced, so a colour type has to be passed as
// int(...) and a null pointer could not be written as a plain 0. The new object goes straight into
// the smart pointer, which then owns it.
template <class T, class... A>
MvObjectPtr<T> Make(A... args)
{
    MvObjectPtr<T> t;
    t.Adopt(new T(args...));
    return t;
}

// Lab to sRGB (clipped, so colours outside the gamut do not come back) and back.
MvObjectPtr<MvMarkOOGTrafo> MakeSRGBMarker()
{
    auto toRGB = Make<MvStandardRGBTrafo>(int(MvColorType::Lab), int(MvColorType::RGB), 3);
    toRGB->SetClipRGB(true);
    auto toLab = Make<MvStandardRGBTrafo>(int(MvColorType::RGB), int(MvColorType::Lab), 3);
    // Both smart pointers go out of scope on return while the marker is used afterwards, so this
    // relies on the marker keeping its own reference to each transform.
    return Make<MvMarkOOGTrafo>(static_cast<MvTrafo*>(toRGB.Get()), static_cast<MvTrafo*>(toLab.Get()), false);
}

// Resets the global settings on entry and again on exit. The destructor also runs when a fatal
// assertion leaves the test early, so no limit or mark colour leaks into the next test.
class SettingsScope {
public:
    SettingsScope() { ResetGlobalSettings(); }
    ~SettingsScope() { ResetGlobalSettings(); }
};

}  // namespace

TEST(MvSetColorTypeTrafo, CopiesSharedChannelsAndZeroFillsInVectorsAndPixels)
{
    MvSetColorTypeTrafo t(MvColorType::CMYK, k6CLR);
    EXPECT_EQ(t.GetSrcDim(), 4);
    EXPECT_EQ(t.GetDstDim(4), 6);
    const MvVector v = t.Apply(MakeVector({10, 20, 30, 40}, MvColorType::CMYK));
    EXPECT_EQ(v.GetColorType(), k6CLR);
    EXPECT_TRUE(ValuesNear(v, {10, 20, 30, 40, 0, 0}, 0));
    // Back to fewer channels: the first ones only.
    EXPECT_TRUE(ValuesNear(MvSetColorTypeTrafo(k6CLR, MvColorType::CMY).Apply(v), {10, 20, 30}, 0));

    ASSERT_TRUE(t.SupportsPixels8());
    ASSERT_TRUE(t.SupportsPixels16());
    EXPECT_FALSE(MvSetColorTypeTrafo(0, k6CLR).SupportsPixels8());
    // Two pixels of CMYK plus one extra sample into 6 channels.
    const std::vector<unsigned char> src8 = {1, 2, 3, 4, 99, 5, 6, 7, 8, 99};
    // The fill value 77 shows that the two channels CMYK lacks are really written as 0 and not
    // just skipped.
    std::vector<unsigned char> dst8(12, 77);
    // The fifth argument is the number of extra source samples per pixel: the source advances by 4
    // + 1 = 5, which skips each 99, while the target advances by 6.
    t.ApplyPixels8(2, 1, src8.data(), dst8.data(), 1, 0, nullptr);
    EXPECT_EQ(dst8, (std::vector<unsigned char>{1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0}));
    // Without an extra sample the source step is 4. The full-scale 65535 has to come through
    // unscaled.
    const std::vector<unsigned short> src16 = {1000, 2000, 3000, 65535, 9, 8, 7, 6};
    std::vector<unsigned short> dst16(12, 77);
    t.ApplyPixels16(2, 1, src16.data(), dst16.data(), 0, 0, nullptr);
    EXPECT_EQ(dst16, (std::vector<unsigned short>{1000, 2000, 3000, 65535, 0, 0, 9, 8, 7, 6, 0, 0}));
}

TEST(MvMarkOOGTrafo, MarksRoundTripsBeyondTheLimitInMagenta)
{
    SettingsScope settings;
    auto marker = MakeSRGBMarker();
    EXPECT_EQ(marker->GetSrcColorType(), int(MvColorType::Lab));
    EXPECT_EQ(marker->GetDstColorType(0), int(MvColorType::RGB));
    const MvVector gray = marker->Apply(Lab(50, 0, 0));
    EXPECT_GT(gray[0], 100.0);
    // Nearly equal channels rule out the magenta mark, whose green is 0.
    EXPECT_NEAR(gray[0], gray[1], 0.5);
    // a* 120 lies far outside sRGB: the clipped round trip misses by far more than 5 dE76.
    EXPECT_TRUE(ValuesNear(marker->Apply(Lab(50, 120, 0)), {255, 0, 255}, 1e-9));
    EXPECT_EQ(marker->GetLimit(), 5.0);
    // The last argument false reads without storing, so the text found here was put there by the
    // marker itself.
    EXPECT_EQ(GetGlobalString("OOGColor", "", false), MvString("255 0 255"));  // defaults stored

    // Building the marker without transforms is accepted; the error comes from Apply.
    MvMarkOOGTrafo empty(nullptr, nullptr, false);
    EXPECT_MV_ERROR(empty.Apply(Lab(50, 0, 0)), MvErr::PtrInvalid);
}

TEST(MvMarkOOGTrafo, ReadsLimitMethodAndColourFromTheSettings)
{
    SettingsScope settings;
    // With true as the last argument the getter stores the given default if the key is absent, so
    // it serves as a setter right after a reset.
    GetGlobalDouble("OOGLimit", 1000.0, true);
    GetGlobalString("OOGColor", "0 255 0", true);
    auto lenient = MakeSRGBMarker();
    // The green mark is what makes this check work: its red is 0, whereas the default magenta
    // would also pass a test for red above 200.
    EXPECT_GT(lenient->Apply(Lab(50, 120, 0))[0], 200.0);  // within the limit: the clipped red

    // The old limit has to go first, because a getter keeps a value that is already stored.
    ResetGlobalSettings();
    GetGlobalDouble("OOGLimit", 0.0, true);
    GetGlobalString("OOGColor", "no colour", true);  // unreadable: magenta
    GetGlobalString("OOGMethod", "dE00", true);
    auto strict = MakeSRGBMarker();
    EXPECT_TRUE(ValuesNear(strict->Apply(Lab(50, 120, 0)), {255, 0, 255}, 1e-9));
    EXPECT_EQ(strict->GetMethod(), ParseColorDifferenceMethod("dE00"));
}

TEST(MvMergeColorTrafo, WeightsResultsInTheMergeType)
{
    auto toXYZ = Make<MvDefaultColorTrafo>(0, int(MvColorType::XYZ));
    auto toLab = Make<MvDefaultColorTrafo>(0, int(MvColorType::Lab));
    const MvVector x = Lab(60, 20, -10);
    const MvVector xyz = ColorConvert(MvColorType::XYZ, x);
    // Both branches describe the same colour, so in XYZ the sum is 0.25 xyz + 0.5 xyz = 0.75 xyz.
    // The weights are not normalised to 1, and the Lab branch has to be converted before it is
    // weighted.
    MvMergeColorTrafo both(toLab.Get(), toXYZ.Get(), false, 0.25, 0.5, MvColorType::XYZ);
    EXPECT_EQ(both.GetDstColorType(MvColorType::Lab), int(MvColorType::XYZ));
    EXPECT_EQ(both.GetDstDim(3), 3);
    const MvVector merged = both.Apply(x);
    EXPECT_EQ(merged.GetColorType(), int(MvColorType::XYZ));
    EXPECT_TRUE(VectorNear(merged, xyz * 0.75, 1e-9));

    // A missing second transform adds nothing, whatever its weight. Merge type 0 leaves the result
    // in Lab, so (60, 20, -10) becomes (120, 40, -20).
    MvMergeColorTrafo one(toLab.Get(), nullptr, false, 2.0, 0.5, 0);
    EXPECT_TRUE(VectorNear(one.Apply(xyz), x * 2.0, 1e-9));
}

TEST(MvDeviceFuncTrafo, CMYToCMYKFitKeepsZeroInputsAtZero)
{
    // A smooth separation the polynomials represent exactly: K the mean of the colours
    // over 3, every colour reduced in proportion to the next one.
    auto separate = [](double c, double m, double y) {
        // For (50, 60, 70) this gives C 50 * 0.7 = 35, M 60 * 0.65 = 39, Y 70 * 0.75 = 52.5 and K
        // 180 / 9 = 20. A colour of 0 stays 0 because it is a factor of its own term.
        return MakeVector({c * (1 - m / 200), m * (1 - y / 200), y * (1 - c / 200), (c + m + y) / 9},
            MvColorType::CMYK);
    };
    MvMatrix src(3, 0, MvColorType::CMY), dst(4, 0, MvColorType::CMYK);
    // Five steps per axis give 125 samples. Inserting at GetCols() appends, so column n of both
    // matrices belongs to the same sample.
    for (double c = 0; c <= 100; c += 25)
        for (double m = 0; m <= 100; m += 25)
            for (double y = 0; y <= 100; y += 25) {
                src.InsertColumn(src.GetCols(), MakeVector({c, m, y}, MvColorType::CMY));
                dst.InsertColumn(dst.GetCols(), separate(c, m, y));
            }
    MvDeviceFuncTrafo t;
    t.SetOrder(3);  // the order the interpolation factory's flag 0x200 sets
    EXPECT_MV_ERROR(t.Apply(MakeVector({1, 2, 3}, MvColorType::CMY)), MvErr::UndefProc);
    t.Fit(src, dst, MvMatrix(), nullptr);
    // One model per output channel, so the valid indices are 0 to 3.
    EXPECT_EQ(t.GetModelCount(), 4);
    EXPECT_EQ(t.GetSrcColorType(), int(MvColorType::CMY));
    EXPECT_EQ(t.GetDstColorType(0), int(MvColorType::CMYK));
    EXPECT_MV_ERROR(t.GetModel(4), MvErr::IndexError);
    const MvVector noCyan = t.Apply(MakeVector({0, 60, 30}, MvColorType::CMY));
    // Compared exactly: a small remainder from the fit would print a trace of an ink that was not
    // asked for.
    EXPECT_EQ(noCyan[0], 0.0);
    const MvVector noYellow = t.Apply(MakeVector({40, 70, 0}, MvColorType::CMY));
    EXPECT_EQ(noYellow[2], 0.0);
    EXPECT_TRUE(VectorNear(t.Apply(MakeVector({50, 60, 70}, MvColorType::CMY)), separate(50, 60, 70), 1e-3));

    // RGB data are fitted as CMY.
    MvMatrix rgbSrc = ColorConvert(MvColorType::RGB, src);
    MvDeviceFuncTrafo fromRGB;
    fromRGB.SetOrder(3);
    fromRGB.Fit(rgbSrc, dst, MvMatrix(), nullptr);
    EXPECT_EQ(fromRGB.Apply(ColorConvert(MvColorType::RGB, MakeVector({0, 60, 30}, MvColorType::CMY)))[0], 0.0);
}
