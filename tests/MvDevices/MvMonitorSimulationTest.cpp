/*
 * Drives the simulated display from small text files written into the fixture's configuration
 * folder. The first cases cover how many monitors the files describe, their rectangles and how a
 * value is looked up; the later ones send colours through the matrix, curve, gamma ramp, gain and
 * profile steps one by one or through SimulateDisplay. A case often rewrites the file and asks
 * again at once, so the results depend on the new text being picked up without a reset. The ramp
 * comes from the in-memory display, not from the files.
 */
#include "MvDevices/MvMonitorSimulation.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MvData/MvDataBase.h"
#include "MvMonitorSimulationFixture.h"
#include "MvSystem/MvMonitorMgr.h"

namespace {

std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

constexpr int32_t kRGB = MV_FOURCC('R', 'G', 'B', ' ');

MvVector RGB(double r, double g, double b) { return MvVector(3, kRGB, r, g, b); }

void ExpectRGB(const MvVector& actual, double r, double g, double b, double tolerance = 1e-9)
{
    // A failed ASSERT_EQ leaves this helper before the channels are indexed, but the calling test
    // goes on.
    ASSERT_EQ(actual.GetDim(), 3);
    EXPECT_EQ(actual.GetColorType(), kRGB);
    EXPECT_NEAR(actual[0], r, tolerance);
    EXPECT_NEAR(actual[1], g, tolerance);
    EXPECT_NEAR(actual[2], b, tolerance);
}

}  // namespace

TEST_F(MvMonitorSimulationTest, MonitorCountStopsAtTheFirstDisplayWithoutASection)
{
    EXPECT_EQ(GetSimulatedMonitorCount(), 0);  // no files
    const struct {
        const char* what;
        const char* text;
        int count;
    } cases[] = {
        {"two of three", "Display0 = A\nDisplay1 = B\nA = 1\nB = 2\n", 2},
        {"Display0 names a missing key", "Display0 = Gone\nDisplay1 = B\nB = 2\n", 0},
        {"all three, by key paths", "Display0 = S/A\nDisplay1 = S/B\nDisplay2 = S/C\nS = \n{\nA = 1\nB = 2\nC = 3\n}\n", 3},
        {"a fourth is not counted", "Display0 = A\nDisplay1 = A\nDisplay2 = A\nDisplay3 = A\nA = 1\n", 3},
        {"no Display0", "Display1 = A\nA = 1\n", 0},
        {"empty value", "Display0 = \n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSimulation(c.text);
        EXPECT_EQ(GetSimulatedMonitorCount(), c.count);
    }
}

TEST_F(MvMonitorSimulationTest, RectanglesComeFromTheNamedKeyOrTheDefaultLayout)
{
    // Without a file monitor i lies at (1280 i, 0) and measures 960 x 1024.
    EXPECT_EQ(GetSimulatedMonitorRect(0), MvRect(0, 0, 960, 1024));
    // The left edge is 1280 * 1 and the right edge 1280 + 960 = 2240, which leaves a gap of 320
    // after monitor 0.
    EXPECT_EQ(GetSimulatedMonitorRect(1), MvRect(1280, 0, 2240, 1024));

    WriteSimulation(
        "Rect0 = Big\nBig = 0 0 1920 1200\n"
        "Rect2 = Short\nShort = 10 20 30\n"
        "Rect3 = Odd\nOdd = -100\t50  640 480 99\n");
    EXPECT_EQ(GetSimulatedMonitorRect(0), MvRect(0, 0, 1920, 1200));
    EXPECT_EQ(GetSimulatedMonitorRect(1), MvRect(1280, 0, 2240, 1024));  // Rect1 missing
    EXPECT_EQ(GetSimulatedMonitorRect(2), MvRect(10, 20, 40, 20));       // a missing height reads as 0
    // The four numbers are left, top, width and height, split at tabs or runs of spaces: -100 +
    // 640 = 540 and 50 + 480 = 530. The fifth number is ignored.
    EXPECT_EQ(GetSimulatedMonitorRect(3), MvRect(-100, 50, 540, 530));

    WriteSimulation("Rect0 = Missing\n");  // names no key: the default text
    EXPECT_EQ(GetSimulatedMonitorRect(0), MvRect(0, 0, 960, 1024));
    WriteSimulation("Rect0 = Huge\nHuge = 2147483000 0 2000 10\n");
    // 2147483000 + 2000 does not fit in a 32-bit int, so the right edge stops at the largest one
    // instead of wrapping to a negative value.
    EXPECT_EQ(GetSimulatedMonitorRect(0), MvRect(2147483000, 0, 2147483647, 10));
}

TEST_F(MvMonitorSimulationTest, ControlsTakePrecedenceOverTheSimulationFile)
{
    WriteSimulation(
        "Display0 = First\nDisplay1 = Second\nSimulonDisplay = Display1\n"
        "First = \n{\nBrightness = 0.1\n}\n"
        "Second = \n{\nBrightness = 0.5\nRedGain = 2\n}\n");
    // SimulonDisplay names Display1, which names Second, so the 0.1 of First is passed over.
    EXPECT_EQ(S(GetMonitorSimulationValue("Brightness", "1.0")), "0.5");
    EXPECT_EQ(S(GetMonitorSimulationValue("BlueGain", "1.0")), "1.0");

    WriteControls("Second = \n{\nBrightness = 0.7\n}\nFirst = \n{\nRedGain = 9\n}\n");
    EXPECT_EQ(S(GetMonitorSimulationValue("Brightness", "1.0")), "0.7");
    EXPECT_EQ(S(GetMonitorSimulationValue("RedGain", "1.0")), "2");  // the controls' First is not asked

    // Without the simulation file the controls are not read at all.
    std::filesystem::remove(mConfig.Path() / "Morvane" / "MonitorSimulation.txt");
    EXPECT_EQ(S(GetMonitorSimulationValue("Brightness", "1.0")), "1.0");
    MvDataBase simulation;
    MvDataBase controls;
    // Both databases start with an entry so that the counts of 0 show they are emptied, not merely
    // left unfilled.
    simulation.SetString("Stale", "1");
    controls.SetString("Stale", "1");
    ReadMonitorSimulationFiles(simulation, controls);
    EXPECT_EQ(simulation.GetCount(), 0);
    EXPECT_EQ(controls.GetCount(), 0);
}

TEST_F(MvMonitorSimulationTest, ABrokenFileCountsAsMissing)
{
    WriteSimulation("Display0 = A\nA = 1\n{\nB = 2\n");  // a block that never ends
    EXPECT_EQ(GetSimulatedMonitorCount(), 0);
    EXPECT_EQ(S(GetMonitorSimulationValue("Brightness", "1.0")), "1.0");
}

TEST_F(MvMonitorSimulationTest, WithoutFilesTheDisplayShowsItsInputUnchanged)
{
    ExpectRGB(SimulateDisplay(RGB(0.0, 128.0, 255.0)), 0.0, 128.0, 255.0);
    ExpectRGB(SimulateDisplay(RGB(12.5, 200.25, 77.0)), 12.5, 200.25, 77.0);

    // Values beyond the first three pass through; fewer than three are refused.
    const MvVector four(4, kRGB, 1.0, 2.0, 3.0, 4.0);
    const MvVector out = SimulateDisplay(four);
    ASSERT_EQ(out.GetDim(), 4);
    EXPECT_EQ(out[3], 4.0);
    EXPECT_EQ(four[0], 1.0);
    EXPECT_MV_ERROR(SimulateDisplayGains(MvVector(2, kRGB, 1.0, 2.0)), MvErr::DimMismatch);
}

TEST_F(MvMonitorSimulationTest, MatrixMixesTheChannelsAndIsLimitedToTheRGBRange)
{
    // The nine numbers are rows, one for each output channel: red is 0 * 10 + 1 * 20 + 0 * 30 =
    // 20.
    WriteMonitor("Matrix = 0 1 0 1 0 0 0 0 1\n");
    ExpectRGB(SimulateDisplayMatrix(RGB(10, 20, 30)), 20, 10, 30);
    // Red comes to 2 * 200 = 400 and is cut to 255, blue to -200 and is raised to 0.
    WriteMonitor("Matrix = 2 0 0 0 1 0 -1 0 0\n");
    ExpectRGB(SimulateDisplayMatrix(RGB(200, 20, 30)), 255, 20, 0);
    WriteMonitor("Matrix = 1 0 0 0 1\n");  // missing items read as 0
    ExpectRGB(SimulateDisplayMatrix(RGB(1, 2, 3)), 1, 2, 0);
    WriteMonitor("Matrix = 0,5 nan x 0 1 0 0 0 1\n");  // comma decimal point; no number is 0
    ExpectRGB(SimulateDisplayMatrix(RGB(100, 2, 3)), 50, 2, 3);
    WriteMonitor("Matrix = 0 0 0 0 0 0 0 0 0\n");  // the clip keeps the colour type
    ExpectRGB(SimulateDisplayMatrix(RGB(100, 2, 3)), 0, 0, 0);
}

TEST_F(MvMonitorSimulationTest, CurvesArePowersOrSampledTables)
{
    // A single number is an exponent applied to the value divided by 255; two or more are samples
    // spread evenly from 0 to 255 with linear interpolation. For the table 1 0, an input of 51
    // lies 0.2 along it, giving 0.8 * 255 = 204.
    const struct {
        const char* lut;
        double in;
        double out;
    } cases[] = {
        {"2", 128, 255.0 * (128.0 / 255) * (128.0 / 255)},  // about 64.25
        {"0 0.5 1", 77, 77},
        {"0 1", 200, 200},
        {"", 33, 33},                     // no number: identity
        {"1 0", 51, 204},                 // inverted
        {"0.2 0.2 0.8 0.8", 0, 51},       // the ends are the table's
        {"0.2 0.2 0.8 0.8", 255, 204},
        {"0 0.5 1", 300, 255},            // clamped beyond 1
        {"0.5 x 0", 64, 255 * std::sqrt(64.0 / 255)},  // the list ends at the first non-number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lut);
        // Green has no table and stays at 64, and blue keeps a fixed exponent, so a red table
        // leaking into another channel would show.
        WriteMonitor(std::string("RLUT = ") + c.lut + "\nBLUT = 0.5\n");
        const MvVector out = SimulateDisplayCurves(RGB(c.in, 64, 64));
        EXPECT_NEAR(out[0], c.out, 1e-9);
        EXPECT_NEAR(out[1], 64, 1e-9);
        EXPECT_NEAR(out[2], 255.0 * std::sqrt(64.0 / 255), 1e-9);
    }
}

TEST_F(MvMonitorSimulationTest, GainsScaleAfterTheCurvesWithoutLimit)
{
    WriteMonitor("Brightness = 0.5\n");
    ExpectRGB(SimulateDisplay(RGB(200, 100, 50)), 100, 50, 25);
    // Brightness multiplies each channel's own gain: red is 200 * 0.5 * 2 = 200, green 100 * 0.5 *
    // 4 = 200. A gain that is no number counts as 0, not as the default 1.
    WriteMonitor("Brightness = 0.5\nRedGain = 2\nGreenGain = 4\nBlueGain = x\n");
    ExpectRGB(SimulateDisplayGains(RGB(200, 100, 50)), 200, 200, 0);
    WriteMonitor("RedGain = 3\n");
    // 600 is kept: the gain step has no upper limit, unlike the matrix.
    ExpectRGB(SimulateDisplay(RGB(200, 0, 0)), 600, 0, 0);
}

TEST_F(MvMonitorSimulationTest, GammaStepUsesTheRampOfTheFirstMonitor)
{
    uint16_t ramp[3 * kMvGammaRampSize];
    for (int k = 0; k < kMvGammaRampSize; ++k) {
        // Ramp entries are 16 bits wide, and 255 * 257 = 65535 is full scale. Halving in integers
        // gives 32767 at index 255, or about 127.498 on the 0 to 255 scale, hence the wider
        // tolerance for red below.
        ramp[k] = uint16_t(k * 257 / 2);                                     // red halved
        ramp[kMvGammaRampSize + k] = uint16_t(k * 257);                      // green identity
        ramp[2 * kMvGammaRampSize + k] = uint16_t(65535 - k * 257);          // blue inverted
    }
    mDisplay->WriteGammaRamp("DP-1", ramp);
    const MvVector out = SimulateDisplayGamma(RGB(255, 100, 0));
    EXPECT_NEAR(out[0], 127.5, 0.01);
    EXPECT_NEAR(out[1], 100, 1e-9);
    EXPECT_NEAR(out[2], 255, 1e-9);

    mDisplay->SetGammaAvailable(false);
    EXPECT_MV_ERROR(SimulateDisplayGamma(RGB(1, 2, 3)), MvErr::VideocardHasNoGammaTable);
    // The whole chain fails with the ramp step rather than skipping it.
    EXPECT_MV_ERROR(SimulateDisplay(RGB(1, 2, 3)), MvErr::VideocardHasNoGammaTable);
}

TEST_F(MvMonitorSimulationTest, SimulatedMonitorsHaveRampsOfTheirOwn)
{
    // With the simulation on, the first monitor is "Simulated Monitor 0": the in-memory
    // display keeps a ramp for it as for any device.
    WriteSimulation("Display0 = A\nA = \n{\nBrightness = 0.5\n}\n");
    GetGlobalBool("MonitorSimulation", true, true);
    ASSERT_EQ(S(GetMonitorMgr()->GetDeviceName(0)), "Simulated Monitor 0");
    ExpectRGB(SimulateDisplay(RGB(100, 50, 10)), 50, 25, 5);
}

TEST_F(MvMonitorSimulationTest, AnICCProfileGivesTheAbsoluteColourOfTheDisplay)
{
    // A bare name is looked up in the user's colour-profile folder.
    MvTempDir data;
    // Declared after data, so the variable gets its old value back before the folder goes.
    MvEnvScope dataEnv{"XDG_DATA_HOME"};
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    std::filesystem::create_directories(data.Path() / "icc");
    std::filesystem::copy_file("/usr/share/color/icc/sRGB.icc", data.Path() / "icc" / "Display.icc");
    WriteMonitor("ICCProfile = Display.icc\n");
    const MvVector white = SimulateDisplayProfile(RGB(255, 255, 255));
    // The profile step changes the colour type from RGB to XYZ, on a scale where white has Y =
    // 100.
    EXPECT_EQ(white.GetColorType(), int(MV_FOURCC('X', 'Y', 'Z', ' ')));
    // A display profile's absolute white is D50 (96.42, 100, 82.49).
    EXPECT_NEAR(white[0], 96.42, 0.05);
    EXPECT_NEAR(white[1], 100.0, 0.05);
    EXPECT_NEAR(white[2], 82.49, 0.05);
    // The D50 sRGB red colorant (0.4361, 0.2225, 0.0139).
    EXPECT_NEAR(SimulateDisplayProfile(RGB(255, 0, 0))[1], 22.25, 0.05);

    WriteMonitor("ICCProfile = /usr/share/color/icc/colord/x11-colors.icc\n");  // named colours
    EXPECT_MV_ERROR(SimulateDisplayProfile(RGB(1, 2, 3)), MvErr::PtrInvalid);
    WriteMonitor("ICCProfile = No Such Display.icc\n");
    EXPECT_THROW(SimulateDisplayProfile(RGB(1, 2, 3)), MvError);
    WriteMonitor("ICCProfile = \n");
    // An empty profile name skips the conversion, so the vector keeps its RGB type as well as its
    // values.
    ExpectRGB(SimulateDisplayProfile(RGB(1, 2, 3)), 1, 2, 3);
}
