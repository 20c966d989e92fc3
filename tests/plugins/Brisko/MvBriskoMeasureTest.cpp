// Calibration, spot and scan measuring, the paper-white cycle and the state codes of
// the Brisko plug-in, through the harness.
#include "MvBriskoFixture.h"

namespace {

constexpr int kCmyk = MV_FOURCC('C', 'M', 'Y', 'K');

std::vector<float> SpotValues(int reading, int set, int count)
{
    std::vector<float> values;
    for (int j = 0; j < count; ++j)
        values.push_back(MvSimExact::SpotPercent(reading, set, j));
    return values;
}

std::vector<float> ScanValues(int patch, int set, int count)
{
    std::vector<float> values;
    for (int j = 0; j < count; ++j)
        values.push_back(MvSimExact::ScanPercent(patch, set, j));
    return values;
}

std::vector<std::string> CalibratedSteps()
{
    std::vector<std::string> steps;
    for (const MvSimKit::Call& call : MvSimKit::Calls())
        if (call.function == "CalibrateStep")
            steps.push_back(call.args);
    return steps;
}

TEST_F(MvBriskoTest, CalibrationByItsKinds)
{
    struct Case {
        const char* steps;
        const char* mode;
        int code;
        std::vector<std::string> run;  // the steps calibrated
    };
    const Case cases[] = {
        {"Auto;White", "Hardware", 0, {"Auto", "White"}},  // "Auto" runs whatever the mode
        {"Auto", "Software", 0, {"Auto"}},
        {"White;Black", "Software", 0, {"White", "Black"}},
        {"DeviceDisplay;White", "Software", MvErr::CalibrationFailed, {}},  // the operator calibrates
        {"White;Black", "Hardware", MvErr::CalibrationFailed, {}},
        {"", "Hardware", MvErr::CalibrationFailed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.steps) + " / " + c.mode);
        MvSimKit::Reset();
        MakeOpen();
        MvSimExact::SetCalibration(1, c.steps, c.mode);
        const Caught error = Catch([&] { mDevice->WhiteCalibration(); });
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(CalibratedSteps(), c.run);
        EXPECT_TRUE(mHost.HasLogLine(std::string("- Calibration Mode: ") + c.mode));
        EXPECT_TRUE(mHost.HasLogLine(std::string("- Calibration Steps: ") + c.steps));
        EXPECT_EQ(Info("Calibrated"), c.code ? "0" : "1");
        if (!c.code) {
            EXPECT_NE(Info("Instrumentation").find("Last Calibration: 2026-12-17 06:00:00"), std::string::npos);
        }
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvBriskoTest, CalibrationFailuresOfTheSdk)
{
    MakeOpen();
    MvSimExact::SetCalibration(1, "Auto;White", "Software");
    MvSimKit::FailNext("CalibrateStep", 1, 21);
    Caught error = Catch([&] { mDevice->BlackCalibration(); });
    EXPECT_EQ(error.code, MvErr::CalibrationFailed);
    EXPECT_EQ(error.file, kErrorFile);
    EXPECT_TRUE(mHost.HasLogLine("MvBrisko::BlackCalibration()"));
    EXPECT_TRUE(mHost.HasLogLine("- Calibration step 'Auto' failed!"));
    EXPECT_TRUE(mHost.HasLogLine("- ERROR: CalibrateStep failed (error: 21)"));
    EXPECT_EQ(CalibratedSteps(), std::vector<std::string>{"Auto"});

    // No calibration mode: logged, nothing calibrated, no error.
    MvSimKit::ClearCalls();
    MvSimKit::FailNext("GetCalMode", 1, 22);
    EXPECT_EQ(Catch([&] { mDevice->WhiteCalibration(); }).code, 0);
    EXPECT_TRUE(mHost.HasLogLine("- ERROR: GetCalMode failed (error: 22)"));
    EXPECT_TRUE(CalibratedSteps().empty());

    // Measure calibrates a device whose calibration is not valid.
    MvSimKit::ClearCalls();
    MvSimExact::SetScanSupported(false);
    mDevice->Measure(MvVector());
    EXPECT_EQ(CalibratedSteps(), (std::vector<std::string>{"Auto", "White"}));
}

TEST_F(MvBriskoTest, SpotReadingThroughTheStateCodes)
{
    MvSimExact::SetScanSupported(false);  // no paper-white reading
    MakeOpen();
    EXPECT_EQ(Query(), 0);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"MEAS GET FILTERPOSITION", "MENU GO SPOTOPEN"}));
    EXPECT_EQ(Info("Button"), "0");
    EXPECT_EQ(MvSimKit::CountCalls("Execute", "MENU GO SPOTOPEN"), 1);  // the spot menu stays open
    MvSimExact::OperatorMeasuresSpot();
    EXPECT_EQ(Info("Button"), "1");
    EXPECT_EQ(Query(), 5);
    mDevice->Measure(MvVector());
    EXPECT_TRUE(mHost.HasLogLine("- M2      "));
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE(set);
        Info("DataSet", std::to_string(set).c_str());
        ExpectSpectrum(Read(), ExpectedSpectrum(SpotValues(1, set, 31)));
        ExpectSpectrum(Read(), ExpectedSpectrum(SpotValues(1, set, 31)));  // kept until the next reading
    }
    EXPECT_TRUE(mHost.HasLogLine("- Spot data[2]    0: "));
    Info("DataSet", "3");
    EXPECT_EQ(Catch([&] { Read(); }).code, MvErr::IndexError);
}

// The SDK's values fill channels 2 to 32 at most; the channels outside are continued.
TEST_F(MvBriskoTest, SpotReadOutByWavelengthCount)
{
    for (const int wavelengths : {31, 40, 16}) {
        SCOPED_TRACE(wavelengths);
        MvSimKit::Reset();
        MvSimExact::SetScanSupported(false);
        MvSimExact::SetSpectralSets("M0;M1", wavelengths);
        MakeOpen();
        MvSimExact::OperatorMeasuresSpot();
        mDevice->Measure(MvVector());
        ExpectSpectrum(Read(), ExpectedSpectrum(SpotValues(1, 0, wavelengths)));
        Info("DataSet", "1");
        ExpectSpectrum(Read(), ExpectedSpectrum(SpotValues(1, 1, wavelengths)));
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvBriskoTest, MeasureWithoutInstrumentIs39)
{
    MvSimExact::SetScanSupported(false);
    MakeOpen();
    MvSimExact::OperatorMeasuresSpot();
    mDevice->Measure(MvVector());
    mDevice->Close();
    for (const int mode : {kMvModeReflectance, kMvModeReflectanceScan}) {
        mDevice->SetMode(mode);
        const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
        EXPECT_EQ(error.code, MvErr::MeasDeviceNotFound) << mode;
        EXPECT_EQ(error.file, kErrorFile);
    }
    EXPECT_EQ(Query(), 8);
}

// Paper white, reference patches, the scan and its read-out, as a host drives them.
TEST_F(MvBriskoTest, ScanWithPaperWhiteThroughTheStateCodes)
{
    MakeOpen(kMvModeReflectanceScan);
    Info("PatchWidth", "6.5");
    Info("PatchCount", "10");
    EXPECT_EQ(Info("NeedsPaperWhite"), "1");
    EXPECT_EQ(Query(), 1);
    EXPECT_EQ(Info("PaperWhite"), "1");
    EXPECT_EQ(Commands().back(), "MENU GO TASKLISTPAPER");
    EXPECT_EQ(Query(), 2);
    MvSimExact::PaperDone();
    EXPECT_EQ(Query(), 3);  // the scan is set up again
    EXPECT_EQ(MvSimExact::GetScanConfig(), "10 6.5");
    EXPECT_EQ(MvSimExact::GetScanStatus(), kExactScanReady);

    // The empty Measure reads the paper white; GetData delivers it once.
    mDevice->Measure(MvVector());
    ExpectSpectrum(Read(), ExpectedSpectrum(SpotValues(0, 0, 31)));
    EXPECT_TRUE(mHost.HasLogLine("- PaperWhite data[0]    0: "));
    EXPECT_EQ(Info("NeedsPaperWhite"), "0");

    // Reference patches, the scan set-up, the operator's scan.
    for (int i = 0; i < 10; ++i)
        mDevice->Measure(MvVector(4, kCmyk, 0.1 * i, 0.2, 0.3, 0.4));
    Info("Measure");
    EXPECT_EQ(Query(), 0);
    MvSimExact::OperatorStartsScan();
    EXPECT_EQ(Query(), 0);
    MvSimExact::OperatorScans(10);
    EXPECT_EQ(Query(), 5);
    EXPECT_TRUE(mHost.HasLogLine("- Measured samples: 3 x 10 (31)"));
    mDevice->Measure(MvVector());  // reads them again
    for (const int set : {0, 2}) {
        SCOPED_TRACE(set);
        Info("DataSet", std::to_string(set).c_str());
        const std::vector<MvVector> readings = ReadAll(11);
        ASSERT_EQ(readings.size(), 10u);
        for (int i = 0; i < 10; ++i)
            ExpectSpectrum(readings[size_t(i)], ExpectedSpectrum(ScanValues(i, set, 31)));
    }
    // "NeedsPaperWhite" with "1" asks for a new paper-white reading.
    EXPECT_EQ(Info("NeedsPaperWhite", "1"), "1");
}

TEST_F(MvBriskoTest, ScanStateCodes)
{
    MvSimExact::SetFilterPosition(1);  // M1: no paper-white reading
    MakeOpen(kMvModeReflectanceScan);
    Info("HasFilterChanged");
    Info("PatchWidth", "5");
    EXPECT_EQ(Query(), 4);  // no reference patches yet
    mDevice->Measure(MvVector(4, kCmyk, 0.1, 0.2, 0.3, 0.4));
    MvSimKit::ClearCalls();
    EXPECT_EQ(Query(), 0);
    EXPECT_EQ(MvSimKit::CountCalls("ScanStart"), 1);  // set up at IDLE
    EXPECT_EQ(Query(), 0);
    // A scan error leaves for the home menu.
    MvSimKit::FailNext("ScanGetStatus", 1, 30);
    MvSimKit::ClearCalls();
    EXPECT_EQ(Query(), 8);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"MEAS GET FILTERPOSITION", "MENU GO HOME"}));
    // The patch width 0 sets up no scan.
    Info("PatchWidth", "0");
    mHost.ClearLog();
    MvSimKit::ClearCalls();
    Info("Measure");
    EXPECT_EQ(MvSimKit::CountCalls("ScanConfig"), 0);
    EXPECT_TRUE(mHost.HasLogLine("MvBrisko::SetDeviceModeScan() - ERROR: "));
}

TEST_F(MvBriskoTest, ScanStatusWithoutScanSupport)
{
    MvSimExact::SetScanSupported(false);
    MakeOpen(kMvModeReflectanceScan);
    struct Case {
        int status;
        int code;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{4, 2}, Case{5, 3}, Case{-1, 8}}) {
        SCOPED_TRACE(c.status);
        MvSimExact::SetScanStatus(c.status);
        EXPECT_EQ(Query(), c.code);
    }
}

// A scan whose read-out loses a patch delivers nothing of it: error 59, no results.
// A host playing the operator (the measuring program) measures the paper white and scans
// the strip it handed while it polls the state: each scanned patch is its sample, as the
// instrument reads it.
TEST_F(MvBriskoTest, AHostsOperatorMeasuresThePaperWhiteAndScansTheHandedStrip)
{
    std::vector<std::string> told;
    MvSimKit::SetOperator([&told](const std::string& what) { told.push_back(what); });
    std::vector<std::vector<float>> strip(3, std::vector<float>(MvSimKit::kSampleBands));
    for (size_t i = 0; i < strip.size(); ++i)
        for (size_t k = 0; k < strip[i].size(); ++k)
            strip[i][k] = 0.1f + 0.2f * float(i) + 0.01f * float(k);
    MvSimKit::SetSamples(strip);
    MakeOpen(kMvModeReflectanceScan);
    Info("PatchWidth", "10");
    Info("PatchCount", "3");
    EXPECT_EQ(Info("PaperWhite"), "1");
    EXPECT_EQ(Query(), 3);
    mDevice->Measure(MvVector());
    EXPECT_EQ(Read().GetDim(), 36);  // the paper white, delivered once
    Info("Measure");
    for (int i = 0; i < 3; ++i)
        mDevice->Measure(MvVector(4, kCmyk, 0.1 * i, 0.2, 0.3, 0.4));
    EXPECT_EQ(Query(), 5);
    EXPECT_EQ(told, (std::vector<std::string>{
                        "Measure the paper white with the instrument", "Scan the strip with the instrument"}));
    mDevice->Measure(MvVector());
    const std::vector<MvVector> readings = ReadAll(4);
    ASSERT_EQ(readings.size(), 3u);
    for (size_t i = 0; i < readings.size(); ++i) {
        SCOPED_TRACE(i);
        // Indices 2 to 32 hold 400 to 700 nm, read within the simulated deviation (1 %).
        for (int k = 2; k <= 32; ++k)
            EXPECT_NEAR(readings[i][k], strip[i][size_t(k)], 0.01) << k;
    }
    MvSimKit::SetOperator(nullptr);
}

TEST_F(MvBriskoTest, FailedPatchReadDiscardsTheScan)
{
    MvSimExact::SetFilterPosition(1);
    MakeOpen(kMvModeReflectanceScan);
    Info("HasFilterChanged");
    for (int i = 0; i < 4; ++i)
        mDevice->Measure(MvVector(4, kCmyk, 0.1, 0.2, 0.3, 0.4));
    MvSimExact::OperatorScans(4);
    MvSimExact::FailScanPatch(2, 1);
    const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(error.code, MvErr::NoMeasurementData);
    EXPECT_EQ(error.file, kErrorFile);
    EXPECT_TRUE(mHost.HasLogLine("- ERROR: Patch not read (error: 14)"));
    EXPECT_TRUE(ReadAll().empty());
    Info("DataSet", "1");
    EXPECT_TRUE(ReadAll().empty());
}

}  // namespace
