/*
 * Checks the in-memory display that other tests install in place of a real one. It keeps one gamma
 * ramp per device name, returns the monitors it was given and counts the enumerations. Its two
 * switches make gamma calls fail on demand.
 */
#include "MvSystem/MvMemoryDisplay.h"

#include <cstring>

#include "MvTestSupport.h"

TEST(MvMemoryDisplay, EveryDeviceHasItsOwnRampStartingAsTheIdentity)
{
    MvMemoryDisplay display;
    EXPECT_STREQ(display.GetName(), "Memory");
    uint16_t ramp[3 * kMvGammaRampSize];
    display.ReadGammaRamp("any name", ramp);
    // Steps of 51 touch both ends of each channel, 0 and 255, and four entries between.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < kMvGammaRampSize; k += 51)
            EXPECT_EQ(ramp[c * kMvGammaRampSize + k], k * 257);

    // Entry 5 of the identity is 1285, so 7 marks the ramp of A, and B must still show 1285.
    ramp[5] = 7;
    display.WriteGammaRamp("A", ramp);
    uint16_t a[3 * kMvGammaRampSize];
    uint16_t b[3 * kMvGammaRampSize];
    display.ReadGammaRamp("A", a);
    display.ReadGammaRamp("B", b);
    EXPECT_EQ(std::memcmp(a, ramp, sizeof a), 0);
    EXPECT_EQ(b[5], 5 * 257);
}

TEST(MvMemoryDisplay, MonitorsAndFailuresAreWhatTheTestSetUp)
{
    MvMemoryDisplay display;
    MvDisplayMonitor monitor;
    monitor.mDeviceName = "M";
    monitor.mMonitorRect = MvRect(1, 2, 3, 4);
    display.AddMonitor(monitor);
    MvArray<MvDisplayMonitor> monitors;
    display.EnumMonitors(monitors);
    ASSERT_EQ(monitors.GetSize(), 1);
    EXPECT_EQ(monitors[0].mMonitorRect, MvRect(1, 2, 3, 4));
    display.RemoveAllMonitors();
    // The array still held one monitor, so EnumMonitors has to replace its contents, not append.
    display.EnumMonitors(monitors);
    EXPECT_EQ(monitors.GetSize(), 0);
    EXPECT_EQ(display.GetEnumCount(), 2);

    uint16_t ramp[3 * kMvGammaRampSize] = {};
    display.SetGammaWritable(false);
    EXPECT_MV_ERROR(display.WriteGammaRamp("M", ramp), MvErr::InvalidGammaTable);
    display.SetGammaAvailable(false);
    EXPECT_MV_ERROR(display.ReadGammaRamp("M", ramp), MvErr::VideocardHasNoGammaTable);
    EXPECT_MV_ERROR(display.WriteGammaRamp("M", ramp), MvErr::VideocardHasNoGammaTable);
    // The null buffer is reported ahead of the missing ramp, which is still in force.
    EXPECT_MV_ERROR(display.ReadGammaRamp("M", nullptr), MvErr::ArgErr);
}
