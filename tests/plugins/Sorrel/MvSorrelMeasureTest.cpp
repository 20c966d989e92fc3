// Calibration by the instrument's button, spot, emission and scan measurements and their
// failures, through the harness.
#include <algorithm>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvEmission.h"
#include "MvSorrelFixture.h"

namespace {

constexpr int kRefl = MV_FOURCC('r', 'e', 'f', 'l');
constexpr int kEmis = MV_FOURCC('e', 'm', 'i', 's');
constexpr int kXYZ = MV_FOURCC('X', 'Y', 'Z', ' ');

TEST_F(MvSorrelTest, CalibrationWaitsForTheButtonOfTheMode)
{
    struct Case {
        int mode;
        std::pair<int, int> press;  // the flags that start the calibration
    };
    for (const Case& c : {Case{kMvModeReflectance, {0, 1}}, Case{kMvModeEmission, {0, 1}}, Case{kMvModeReflectanceScan, {1, 0}}}) {
        SCOPED_TRACE(c.mode);
        MvSimKit::Reset();
        MakeOpen(c.mode);
        // The other flag does not count; then the press, held for one poll, then released.
        const std::pair<int, int> other{c.press.second, c.press.first};
        MvSimFx::ScriptButtons({{0, 0}, other, c.press, c.press});
        mDevice->WhiteCalibration();
        EXPECT_EQ(MvSimKit::CountCalls("DIGetButtonStatus"), 5);
        EXPECT_EQ(CallsOf("DIDoCalibration"), std::vector<std::string>{"DIDoCalibration(7)"});
        EXPECT_EQ(mHost.CountLogLines("Beep: "), 1);
        EXPECT_EQ(Info("Calibrated"), "1");
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvSorrelTest, CalibrationFailures)
{
    MakeOpen();
    // Nobody presses within 10 s; failing polls are logged and polling goes on.
    MvSimKit::FailNext("DIGetButtonStatus", 2, 8);
    Caught error = Catch([&] { mDevice->WhiteCalibration(); });
    EXPECT_EQ(error.code, MvErr::CalibrationFailed);
    EXPECT_EQ(mHost.CountLogLines("MvSorrel: DIGetButtonStatus failed with error 8"), 2);
    EXPECT_EQ(MvSimKit::CountCalls("DIDoCalibration"), 0);
    EXPECT_EQ(Info("Calibrated"), "0");

    // The calibration itself fails.
    MvSimFx::ScriptButtons({{0, 1}});
    MvSimKit::FailNext("DIDoCalibration", 1, 14);
    error = Catch([&] { mDevice->WhiteCalibration(); });
    EXPECT_EQ(error.code, MvErr::CalibrationFailed);
    EXPECT_EQ(mHost.CountLogLines("Beep: "), 0);
    EXPECT_EQ(Info("Calibrated"), "0");

    // A button held longer than 5 s ends the wait for its release without an error.
    MvSimKit::ClearCalls();
    MvSimFx::SetTimedPress(0, 1, 0, -1);
    mDevice->WhiteCalibration();
    EXPECT_EQ(Info("Calibrated"), "1");
}

using MvSorrelTimingTest = MvPluginTimingTest;

// The button polls sleep between each other: a calibration that waits 2 s for the
// button polls at most every 10 ms.
TEST_F(MvSorrelTimingTest, CalibrationPollsWithoutSpinning)
{
    MvPluginHarness host(MV_TEST_PLUGIN_DIR, kSlowScaleText);
    MvMeasDevice* device = host.Create(kName);
    device->Open();
    MvSimFx::ScriptButtons({{0, 1}});
    device->WhiteCalibration();  // warm-up
    MvSimKit::ClearCalls();
    MvSimFx::SetTimedPress(0, 1, KitMs(2000), KitMs(3000));
    device->WhiteCalibration();
    // One status poll per 10 ms of the press at most: a loop without its sleep polls
    // thousands of times.
    EXPECT_GE(MvSimKit::CountCalls("DIGetButtonStatus"), 2);
    EXPECT_LE(MvSimKit::CountCalls("DIGetButtonStatus"), 3000 / 10 + 2);
}

TEST_F(MvSorrelTest, SpotUnderEachConditionOnASpectralInstrument)
{
    MakeOpen();
    mDevice->Measure(MvVector());
    EXPECT_EQ(CallsOf("DISetProperty"), (std::vector<std::string>{"DISetProperty(0, 0)", "DISetProperty(2, 0)",
        "DISetProperty(3, 2)", "DISetProperty(4, 0)", "DISetProperty(4, 0)", "DISetProperty(4, 2)",
        "DISetProperty(4, 160)"}));
    const int illuminants[] = {0, 2, 160};
    for (int condition = 0; condition < 3; ++condition) {
        Info("SetMeasurementCondition", std::to_string(condition).c_str());
        ExpectSample(Read(), MvSimFx::Reflectance(0, illuminants[condition]), kRefl);
    }
}

TEST_F(MvSorrelTest, ConditionsSetTheIlluminants)
{
    MakeOpen();
    const std::pair<int, int> expected[] = {{2, 0}, {2, 2}, {2, 160}, {2, 2}, {14, 14}};
    for (int condition = 0; condition < 5; ++condition) {
        Info("SetMeasurementCondition", std::to_string(condition).c_str());
        MvSimKit::ClearCalls();
        mDevice->Measure(MvVector());
        const std::vector<std::string> calls = CallsOf("DISetProperty");
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[2], "DISetProperty(3, " + std::to_string(expected[condition].first) + ")");
        EXPECT_EQ(calls[3], "DISetProperty(4, " + std::to_string(expected[condition].second) + ")");
        EXPECT_TRUE(mHost.HasLogLine("MvSorrel: SetMeasurementCondition " + std::to_string(condition)));
    }
}

TEST_F(MvSorrelTest, SpotOnAColourInstrumentDeliversXYZ)
{
    MvSimFx::SetVariation(3);
    MakeOpen();
    mDevice->Measure(MvVector());
    // Colour readings leave the measurement illuminant as the condition set it.
    EXPECT_EQ(MvSimKit::CountCalls("DISetProperty", "4, 0"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("DISetProperty", "5, 2"), 3);
    EXPECT_EQ(MvSimKit::CountCalls("DIGetSpectrum"), 0);
    for (int condition = 0; condition < 3; ++condition) {
        Info("SetMeasurementCondition", std::to_string(condition).c_str());
        ExpectSample(Read(), MvSimFx::ColorValues(0, 2), kXYZ);
    }
}

TEST_F(MvSorrelTest, EmissionIsScaledInMode2Only)
{
    const std::vector<float> sdk = MvSimFx::Emission();
    for (const int mode : {kMvModeEmission, kMvModeAmbient}) {
        SCOPED_TRACE(mode);
        MvSimKit::Reset();
        MakeOpen(mode);
        mDevice->Measure(MvVector());
        EXPECT_EQ(MvSimKit::CountCalls("DISetProperty", "0, 3"), 1);
        EXPECT_EQ(MvSimKit::CountCalls("DISetProperty", "2, 0"), 0);
        EXPECT_EQ(CallsOf("DIGetSpectrum"), std::vector<std::string>{"DIGetSpectrum(0, 75)"});
        const float factor = mode == kMvModeEmission ? 0.421f : 1.0f;
        std::vector<float> expected(36);
        for (int i = 0; i < 36; ++i)
            expected[size_t(i)] = factor * sdk[size_t(4 + 2 * i)];
        EXPECT_EQ(expected[0], factor * sdk[4]);
        EXPECT_EQ(expected[35], factor * sdk[74]);
        ExpectSample(Read(), expected, kEmis);
        // One reading: only condition 0 reads it.
        Info("SetMeasurementCondition", "1");
        MvVector untouched(1, kRefl, 7.0);
        mDevice->GetData(untouched);
        EXPECT_EQ(untouched.GetColorType(), kRefl);
        mHost.Destroy(mDevice);
    }
}

// The room's light the simulated instrument sees in ambient mode is D50: its chromaticity
// and correlated colour temperature (about 5003 K) from the reading's spectrum.
TEST_F(MvSorrelTest, AmbientLightIsD50)
{
    MakeOpen(kMvModeAmbient);
    mDevice->Measure(MvVector());
    const MvVector xyz = ColorConvert(MvColorType::XYZ, Read());
    ASSERT_EQ(xyz.GetDim(), 3);
    const double sum = xyz[0] + xyz[1] + xyz[2];
    EXPECT_NEAR(xyz[0] / sum, 0.3457, 0.001);
    EXPECT_NEAR(xyz[1] / sum, 0.3585, 0.001);
    EXPECT_NEAR(CorrelatedColorTemperature(xyz), 5003.0, 15.0);
}

TEST_F(MvSorrelTest, EmissionOnAColourInstrument)
{
    MvSimFx::SetVariation(3);
    MakeOpen(kMvModeEmission);
    mDevice->Measure(MvVector());
    EXPECT_EQ(MvSimKit::CountCalls("DISetProperty", "5, 6"), 1);
    ExpectSample(Read(), MvSimFx::ColorValues(0, 6), kXYZ);
}

TEST_F(MvSorrelTest, ScanReadsTheSamplesBetweenTheFirstAndTheLast)
{
    MakeOpen(kMvModeReflectanceScan);
    MvSimFx::SetScanSamples(12);
    // The patches of the row only announce it; the empty vector runs the scan once.
    mDevice->Measure(MvVector(36, kRefl));
    mDevice->Measure(MvVector(36, kRefl));
    EXPECT_EQ(MvSimKit::CountCalls("DIDoMeasurement"), 0);
    mDevice->Measure(MvVector());
    EXPECT_EQ(MvSimKit::CountCalls("DIDoMeasurement"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("DISetProperty", "0, 1"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("DIGetSpectrum", "0, 36"), 0);
    EXPECT_EQ(MvSimKit::CountCalls("DIGetSpectrum", "11, 36"), 0);
    EXPECT_EQ(MvSimKit::CountCalls("DIGetSpectrum", "1, 36"), 3);
    const int illuminants[] = {0, 2, 160};
    for (int condition = 0; condition < 3; ++condition) {
        Info("SetMeasurementCondition", std::to_string(condition).c_str());
        const std::vector<MvVector> readings = ReadAll();
        ASSERT_EQ(readings.size(), 10u);
        for (int i = 0; i < 10; ++i)
            ExpectSample(readings[size_t(i)], MvSimFx::Reflectance(i + 1, illuminants[condition]), kRefl);
    }
    // After the empty vector the delivery starts again at the first patch.
    ExpectSample(Read(), MvSimFx::Reflectance(1, 160), kRefl);
}

TEST_F(MvSorrelTest, ScanOnAColourInstrument)
{
    MvSimFx::SetVariation(3);
    MakeOpen(kMvModeReflectanceScan);
    MvSimFx::SetScanSamples(5);
    mDevice->Measure(MvVector());
    const std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 3u);
    for (int i = 0; i < 3; ++i)
        ExpectSample(readings[size_t(i)], MvSimFx::ColorValues(i + 1, 2), kXYZ);
}

// A failure inside a measuring routine is logged with the SDK text of the last result
// and reaches the host as error 59; no result of the failed reading is delivered.
TEST_F(MvSorrelTest, MeasuringFailuresSurfaceAs59)
{
    struct Case {
        int mode;
        const char* function;
        const char* args;  // of the call that fails; null: the first
        int code;
        const char* text;  // the SDK text logged
    };
    const Case cases[] = {
        {kMvModeReflectance, "DISetProperty", "0, 0", 8, "The instrument failed to communicate with"},
        {kMvModeReflectance, "DIDoMeasurement", nullptr, 19,
            "It failed to measure because the instrument had not been calibrated yet"},
        {kMvModeReflectance, "DIGetSpectrum", nullptr, 22, "The data failed to provide because of no measured data"},
        {kMvModeEmission, "DIGetSpectrum", nullptr, 18, "It occurred the error to compute"},
        {kMvModeReflectanceScan, "DIDoMeasurement", nullptr, 17, "It was too bright to measure the sample"},
        {kMvModeReflectanceScan, "DIGetSpectrum", nullptr, 22, "The data failed to provide because of no measured data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " in mode " + std::to_string(c.mode));
        MvSimKit::Reset();
        MakeOpen(c.mode);
        mDevice->Measure(MvVector());  // a good reading first
        MvSimKit::FailNext(c.function, 1, c.code);
        const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
        EXPECT_EQ(error.code, MvErr::NoMeasurementData);
        EXPECT_EQ(error.message, "");
        EXPECT_TRUE(mHost.HasLogLine(std::string("\t- ERROR: ") + c.text));
        MvVector out(1, kRefl, 7.0);
        mDevice->GetData(out);
        EXPECT_EQ(out.GetDim(), c.mode == kMvModeReflectanceScan ? 0 : 1);
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvSorrelTest, ScanWithTooFewSamplesIs59)
{
    MakeOpen(kMvModeReflectanceScan);
    mDevice->Measure(MvVector());
    MvSimFx::SetScanSamples(2);
    const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(error.code, MvErr::NoMeasurementData);
    EXPECT_TRUE(mHost.HasLogLine("\t- ERROR: Normal"));
    EXPECT_TRUE(ReadAll().empty());
}

// The scan read-out grows linearly: four times the samples allocate at most eight times
// as many bytes (a quadratic step would allocate sixteen).
TEST_F(MvSorrelTest, ScanCostGrowsLinearly)
{
    MakeOpen(kMvModeReflectanceScan);
    auto scan = [&](int samples) {
        MvSimFx::SetScanSamples(samples + 2);
        MvSimKit::ClearCalls();  // each scan starts with an empty SDK call log
        mDevice->Measure(MvVector());
        const std::vector<MvVector> readings = ReadAll(samples + 1);
        EXPECT_EQ(int(readings.size()), samples);
    };
    if (!MvAllocationsCounted())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    const auto [small, large] = MvAllocatedBytes(scan, 1000, 250, 1000);
    EXPECT_LE(large, 8.0 * small) << "250: " << small << " bytes, 1000: " << large << " bytes";
}

}  // namespace
