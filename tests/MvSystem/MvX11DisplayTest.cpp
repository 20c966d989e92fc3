/*
 * Checks the resampling of a gamma channel on plain arrays, the refusal to create a back end
 * without a display, and, on a live X server, the monitor list and a gamma ramp read and written
 * back. The last test skips itself where there is no usable server, no active output or no gamma
 * table.
 */
#include "MvSystem/MvX11Display.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MvTestSupport.h"

TEST(MvX11Display, ResamplingKeepsTheEndsAndInterpolatesBetween)
{
    // A CRTC with 1024 entries: a linear ramp survives the way down and up.
    std::vector<uint16_t> crtc(1024);
    // Adding 511, half of 1023, rounds to the nearest value; entry 1023 gives exactly 65535.
    for (int i = 0; i < 1024; ++i)
        crtc[size_t(i)] = uint16_t((i * 65535 + 511) / 1023);
    uint16_t ramp[256];
    ResampleGammaChannel(crtc.data(), 1024, ramp, 256);
    // 256 entries over the full range are 65535 / 255 = 257 apart; the tolerance of 1 is for
    // rounding.
    for (int k = 0; k < 256; ++k)
        EXPECT_NEAR(ramp[k], k * 257, 1) << k;
    std::vector<uint16_t> back(1024);
    ResampleGammaChannel(ramp, 256, back.data(), 1024);
    for (int i = 0; i < 1024; ++i)
        EXPECT_NEAR(back[size_t(i)], crtc[size_t(i)], 1) << i;

    // Between two entries the value is interpolated, and the ends map onto each other.
    const uint16_t two[2] = {1000, 3000};
    uint16_t five[5];
    // Output k reads the source at position k * (2 - 1) / (5 - 1), so output 1 lies a quarter of
    // the way: 1000 + 2000 / 4 = 1500.
    ResampleGammaChannel(two, 2, five, 5);
    const uint16_t expected[5] = {1000, 1500, 2000, 2500, 3000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(five[i], expected[i]) << i;
    uint16_t same[2];
    ResampleGammaChannel(two, 2, same, 2);
    EXPECT_EQ(same[1], 3000);
    EXPECT_MV_ERROR(ResampleGammaChannel(two, 0, same, 2), MvErr::ArgErr);
}

TEST(MvX11Display, NoDisplayGivesNoBackEnd)
{
    // A copy of the old value, because the pointer from getenv need not survive the changes below.
    std::optional<std::string> saved;
    if (const char* old = std::getenv("DISPLAY"))
        saved = old;
    unsetenv("DISPLAY");
    EXPECT_EQ(NewX11Display(), nullptr);
    setenv("DISPLAY", "", 1);
    EXPECT_EQ(NewX11Display(), nullptr);
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

// Against the X server of $DISPLAY when there is one (Xvfb in CI): outputs are listed
// and a ramp read is written back unchanged.
TEST(MvX11Display, EnumeratesTheOutputsOfARunningServer)
{
    const std::unique_ptr<MvDisplayBackEnd> display(NewX11Display());
    if (!display)
        GTEST_SKIP() << "no X display with RandR 1.3";
    EXPECT_STREQ(display->GetName(), "X11");
    MvArray<MvDisplayMonitor> monitors;
    display->EnumMonitors(monitors);
    int primaries = 0;
    for (const MvDisplayMonitor& m : monitors) {
        SCOPED_TRACE(m.mDeviceName.c_str());
        EXPECT_FALSE(m.mDeviceName.IsEmpty());
        EXPECT_LT(m.mMonitorRect.left, m.mMonitorRect.right);
        EXPECT_LT(m.mMonitorRect.top, m.mMonitorRect.bottom);
        EXPECT_GE(m.mWorkRect.left, m.mMonitorRect.left);
        EXPECT_LE(m.mWorkRect.bottom, m.mMonitorRect.bottom);
        primaries += m.mPrimary ? 1 : 0;
    }
    if (monitors.IsEmpty())
        GTEST_SKIP() << "the server has no active output";
    EXPECT_EQ(primaries, 1);

    uint16_t ramp[3 * kMvGammaRampSize];
    // An output without a gamma table reports it by an exception; that skips the rest, while
    // another error code also fails the test.
    try {
        display->ReadGammaRamp(monitors[0].mDeviceName, ramp);
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::VideocardHasNoGammaTable);
        GTEST_SKIP() << "no gamma ramp: " << e.GetMessage();
    }
    // Writes back just what was read, so the screen keeps its look.
    display->WriteGammaRamp(monitors[0].mDeviceName, ramp);
    uint16_t again[3 * kMvGammaRampSize];
    display->ReadGammaRamp(monitors[0].mDeviceName, again);
    for (int i = 0; i < 3 * kMvGammaRampSize; ++i)
        ASSERT_NEAR(again[i], ramp[i], 1) << i;
    // An unknown output name gives the same error as an output without a table.
    EXPECT_MV_ERROR(display->ReadGammaRamp("no such output", ramp), MvErr::VideocardHasNoGammaTable);
}
