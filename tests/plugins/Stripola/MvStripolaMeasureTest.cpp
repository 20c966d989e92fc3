// Preparation, LFP page scans and Spectropad row scans, cancel and abort, and the
// delivery of the spectra through GetData.
#include <algorithm>

#include "MvStripolaFixture.h"

namespace {

using Calls = std::vector<std::string>;

constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');

// The reading is the simulation's spectrum of that chart patch: its first 36 values.
void ExpectSpectrum(const MvVector& reading, int patch)
{
    SCOPED_TRACE("patch " + std::to_string(patch));
    ASSERT_EQ(reading.GetDim(), 36);
    EXPECT_EQ(reading.GetColorType(), kRefl);
    const std::vector<double> values = MvSimSpeclib::Spectrum(patch);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(reading[i], values[size_t(i)]) << "value " << i;
}

// Reference values of one patch, as the host hands them over.
MvVector Reference(int patch) { return MvVector(4, kCMYK, 0.1 * patch, 0.2, 0.3, 0.4); }

class MvStripolaMeasureTest : public MvStripolaTest {
protected:
    void SendReferences(int first, int count)
    {
        for (int k = first; k < first + count; ++k)
            mDevice->Measure(Reference(k));
    }
    // The "sl=" commands the Spectropad got, in order.
    static Calls ColorStrings()
    {
        Calls strings;
        for (const std::string& call : CallsOf("Speclib_Ord62"))
            if (call.rfind("Speclib_Ord62(sl=", 0) == 0)
                strings.push_back(call);
        return strings;
    }
};

TEST_F(MvStripolaMeasureTest, OnlyTheScanModeIsAccepted)
{
    MvSimSpeclib::SetInstrumentName(kLFPName);
    Make(kLFP)->Open();
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectance);
    EXPECT_TRUE(Read().GetDim() == 0);  // no results outside the scan mode
    mDevice->SetMode(kMvModeReflectanceScan);
    EXPECT_TRUE(HasLogLine("- Set mode to 5"));
    for (const int mode : {1, 2, 3, 4, 6}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Catch([&] { mDevice->SetMode(mode); }).code, MvErr::IllegalMeasureMode);
        EXPECT_TRUE(HasLogLine("- Measure mode (" + std::to_string(mode) + ") not supported!"));
        EXPECT_EQ(mDevice->GetMode(), kMvModeReflectanceScan);
    }
    EXPECT_EQ(Info("SupportsMode", "5"), "1");
    EXPECT_EQ(Info("SupportsMode", "1"), "0");
}

// The empty Measure prepares: head to the start, reflection mode, job file, calibration;
// a second preparation does not calibrate again.
TEST_F(MvStripolaMeasureTest, PreparationOfAnLFPAndItsEndState)
{
    MakeLFP();
    Prepare("12 0 0 0 6 2 6 6 1 1");
    EXPECT_EQ(HeadCalls().front(), "Speclib_Ord77(5800, 100)");  // the start position
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord42"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord34"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord21"), 1);
    EXPECT_TRUE(HasLogLine("- Calibrating sensor..."));
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord166"), 2);  // then the page is scanned
    EXPECT_EQ(Info("GetDeviceState"), "0");
    EXPECT_EQ(Info("IsBusy"), "0");
    // A prepared measurement parks the head at Close.
    Info("StartMeasurement");
    EXPECT_EQ(Info("GetDeviceState"), "5");
    MvSimKit::ClearCalls();
    mDevice->Measure(MvVector());
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord21"), 0);
    EXPECT_TRUE(HasLogLine("- already calibrated!"));
    MvSimKit::ClearCalls();
    mDevice->Close();
    EXPECT_EQ(HeadCalls(), (Calls{"Speclib_Ord62(U\r)", "Speclib_Ord77(40, 4000)"}));
}

TEST_F(MvStripolaMeasureTest, PreparationFailuresEndInState15)
{
    struct Case {
        const char* label;
        const char* function;  // scripted to answer 0
        std::vector<std::pair<int, std::string>> attempts;
        const char* message;   // of error 74
    };
    const Case cases[] = {
        // First: the mode is selected once per loaded plug-in.
        {"reflection mode refused", "Speclib_Ord70", {}, ""},
        {"calibration refused", "Speclib_Ord21", {}, ""},
        {"move to start refused", "Speclib_Ord77", {}, ""},
        {"auto positioning fails", nullptr, std::vector<std::pair<int, std::string>>(9, {0, ""}),
            "Error: AutoPositioning failed. Please check the chart position!"},
        {"0x205", nullptr, {{0, "Error 0x205: no chart"}},
            "Error: AutoPositioning failed. Please check the chart position!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MvSimKit::Reset();
        MakeLFP();
        Info("AutoPositioning", "1");
        if (c.function)
            MvSimSpeclib::ScriptResult(c.function, 1, 0);
        MvSimSpeclib::ScriptAutoPositioning(c.attempts);
        Info("SetChartOpts", "12 0 0 0 6 2 6 6 1 1");
        const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
        EXPECT_EQ(error.code, MvErr::DeviceError);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.file, kErrorFile);
        EXPECT_EQ(Info("GetDeviceState"), "15");
        EXPECT_EQ(Info("GetLastError"), "");  // the message went into the error
        EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord166"), 0);
        mHost.Destroy(mDevice);
    }

    // An abort requested during the preparation (here by the SDK's messages of a
    // positioning that succeeded in the end) stops it too.
    MvSimKit::Reset();
    MakeLFP();
    Info("AutoPositioning", "1");
    MvSimSpeclib::ScriptAutoPositioning({{0, "inversion not found"}, {1, ""}});
    Info("SetChartOpts", "12 0 0 0 6 2 6 6 1 1");
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::DeviceError);
    EXPECT_EQ(Info("GetDeviceState"), "15");
    mHost.Destroy(mDevice);

    // A positioning that answers neither 0 nor 1 leaves the measurement unprepared, without error.
    MvSimKit::Reset();
    MakeLFP();
    Info("AutoPositioning", "1");
    MvSimSpeclib::ScriptAutoPositioning({{2, ""}});
    Prepare("12 0 0 0 6 2 6 6 1 1");
    EXPECT_EQ(Info("GetDeviceState"), "0");
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord21"), 0);
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord166"), 0);
}

TEST_F(MvStripolaMeasureTest, AnUnrecognisedInstrumentPreparesButCannotScan)
{
    MakeOpen(kPad, "Barbieri test unit");
    EXPECT_EQ(Info("Aperture", "-1"), "");
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "");
    EXPECT_EQ(Info("SupportsMeasurementConditions"), "0");
    Info("SetChartOpts", "12 0 0 0 6 2 6 6 1 1");
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::UndefProc);
}

// 25 patches of 6 per line, 4 lines per page: the first page holds 24 patches, the fifth
// line (one patch) is the second page; with 5 lines per page one page holds them all.
TEST_F(MvStripolaMeasureTest, LFPPageScanDeliversEachPage)
{
    MakeLFP();
    Info("SetChartOpts", "25 0 0 0 6 4 6 6 1 1");
    MvSimSpeclib::SetPeakValue(3, 1.2);
    SendReferences(0, 24);
    mDevice->Measure(MvVector());
    EXPECT_EQ(CallsOf("Speclib_Ord166"), (Calls{"Speclib_Ord166(job, 0)", "Speclib_Ord166(job, 1)",
        "Speclib_Ord166(job, 2)", "Speclib_Ord166(job, 3)"}));
    const Calls head = HeadCalls();
    EXPECT_EQ(std::count(head.begin(), head.end(), "Speclib_Ord62(D\r)"), 1);
    EXPECT_EQ(head.back(), "Speclib_Ord62(U\r)");
    EXPECT_EQ(MvSimSpeclib::LineCallbacksTaken(), 24);
    EXPECT_EQ(Info("GetDeviceState"), "0");
    EXPECT_EQ(Info("GetActualPage"), "1");
    EXPECT_EQ(Info("GetLastMeasData"), "1\t-1\t-1\t");
    EXPECT_TRUE(HasLogLine("MvStripola::ScanRemissionLFP"));
    EXPECT_EQ(CountLogLines("RANGE WARNING!"), 1);
    std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 24u);
    for (int k = 0; k < 24; ++k)
        ExpectSpectrum(readings[size_t(k)], k);
    EXPECT_EQ(readings[3][0], 1.2);
    // The page is read; the chart's 25th patch is not measured yet.
    EXPECT_EQ(Read().GetDim(), 0);

    // The second page: its one patch on the last, partial line.
    Info("StartMeasurement");
    SendReferences(24, 1);
    MvSimKit::ClearCalls();
    mDevice->Measure(MvVector());
    EXPECT_EQ(CallsOf("Speclib_Ord166"), Calls{"Speclib_Ord166(job, 0)"});
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord21"), 0);
    readings = ReadAll();
    ASSERT_EQ(readings.size(), 1u);
    ExpectSpectrum(readings[0], 24);
    EXPECT_EQ(Info("GetActualPage"), "1");
    // The cursor (at 1) is below the chart's 25 patches: it stays, the answers are empty.
    EXPECT_EQ(Read().GetDim(), 0);
    EXPECT_EQ(Read().GetDim(), 0);

    // One page of 5 lines reads the short fifth line with the others.
    Info("SetActualPage", "0");
    Info("SetChartOpts", "25 0 0 0 6 5 6 6 1 1");
    SendReferences(0, 25);
    MvSimKit::ClearCalls();
    mDevice->Measure(MvVector());
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord166"), 5);
    readings = ReadAll();
    ASSERT_EQ(readings.size(), 25u);
    for (int k = 0; k < 25; ++k)
        ExpectSpectrum(readings[size_t(k)], k);
}

// A host naming the device entry the operator chose has that model attached, and the
// samples it hands are met as the instrument meets them: a table's head over the whole
// chart, a Spectropad along the row it is given (here row 1, after a new measurement).
TEST_F(MvStripolaMeasureTest, TheChosenEntryIsAttachedAndMeetsTheHandedSamples)
{
    struct Case {
        const char* entry;
        const char* chart;
        int row;
        int first;  // of the patches measured
        int count;
    };
    const Case cases[] = {
        {kLFP, "8 0 0 0 4 2 6 6 1 1", 0, 0, 8},
        {kQb, "8 0 0 0 4 2 6 6 1 1", 0, 0, 8},
        {kPad, "8 0 0 0 4 1 6 6 1 1", 1, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        MvSimKit::Reset();
        MvSimKit::SetChosenDevice(c.entry);
        std::vector<std::vector<float>> samples(size_t(c.count), std::vector<float>(MvSimKit::kSampleBands));
        for (size_t k = 0; k < samples.size(); ++k)
            for (size_t i = 0; i < samples[k].size(); ++i)
                samples[k][i] = 0.1f + 0.1f * float(k) + 0.005f * float(i);
        MvSimKit::SetSamples(samples);
        Make(c.entry)->Open();  // error 39 unless the attached model is the entry's
        EXPECT_EQ(Info("Name"), c.entry);
        mDevice->SetMode(kMvModeReflectanceScan);
        Info("SetChartOpts", c.chart);
        Info("StartMeasurement");
        Info("SetActualRow", std::to_string(c.row).c_str());
        SendReferences(c.first, c.count);
        mDevice->Measure(MvVector());
        const std::vector<MvVector> readings = ReadAll();
        ASSERT_EQ(readings.size(), size_t(c.count));
        for (size_t k = 0; k < readings.size(); ++k)
            for (int i = 0; i < 36; ++i)
                EXPECT_NEAR(readings[k][i], samples[k][size_t(i)], 0.01) << "patch " << k << ", value " << i;
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvStripolaMeasureTest, GetDataCursorRules)
{
    MakeLFP();
    Info("SetChartOpts", "12 0 0 0 6 2 6 6 1 1");
    SendReferences(0, 12);
    mDevice->Measure(MvVector());
    for (int k = 0; k < 12; ++k)
        ExpectSpectrum(Read(), k);
    EXPECT_EQ(Read().GetDim(), 0);  // after the chart's last patch: the cursor ends
    ExpectSpectrum(Read(), 0);      // and starts again
    ExpectSpectrum(Read(), 1);
    // Without scan data there is nothing to read, and the cursor stays.
    Info("DeleteScanData");
    EXPECT_EQ(Read().GetDim(), 0);
    EXPECT_EQ(Read().GetDim(), 0);
}

// The Spectropad measures the row the host selected; it shows the row's title, name and
// reference colours first.
TEST_F(MvStripolaMeasureTest, SpectropadRowScan)
{
    MakePad();
    Info("SetChartOpts", "14 0 0 0 6 1 6 6 1 1");
    SendReferences(0, 6);
    mDevice->Measure(MvVector());
    const Calls commands = CallsOf("Speclib_Ord62");
    ASSERT_GE(commands.size(), 8u);
    EXPECT_EQ(commands[0], "Speclib_Ord62(LineTitleTop=Measure line 1 ...\r)");
    EXPECT_EQ(commands[1], "Speclib_Ord62(LineName=1\r)");
    EXPECT_EQ(commands[2], "Speclib_Ord62(sl=4,1,0,0,0,0.00,0.20,0.30,0.40\r)");
    EXPECT_EQ(commands[7], "Speclib_Ord62(sl=4,1,0,5,0,0.50,0.20,0.30,0.40\r)");
    EXPECT_EQ(CallsOf("Speclib_Ord166"), Calls{"Speclib_Ord166(job, 0)"});
    EXPECT_EQ(MvSimSpeclib::LineCallbacks(), 0);  // no line callback on the Spectropad
    EXPECT_EQ(Info("GetDeviceState"), "5");       // the row scan keeps the state
    std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 6u);
    for (int k = 0; k < 6; ++k)
        ExpectSpectrum(readings[size_t(k)], k);

    // Row 2, the last: two patches. Their references go to columns 0 and 1 (the last page
    // holds the patches that remain) and only they are read.
    Info("StartMeasurement");
    Info("SetActualRow", "2");
    EXPECT_EQ(Info("GetDeviceState"), "7");  // a new row cancels the old one
    Info("SetActualPage", "2");
    SendReferences(12, 2);
    MvSimKit::ClearCalls();
    mDevice->Measure(MvVector());
    EXPECT_EQ(ColorStrings(), (Calls{"Speclib_Ord62(sl=4,3,0,0,0,1.20,0.20,0.30,0.40\r)",
        "Speclib_Ord62(sl=4,3,0,1,0,1.30,0.20,0.30,0.40\r)", "Speclib_Ord62(sl=4,3,0,2,0,\r)",
        "Speclib_Ord62(sl=4,3,0,3,0,\r)", "Speclib_Ord62(sl=4,3,0,4,0,\r)", "Speclib_Ord62(sl=4,3,0,5,0,\r)"}));
    EXPECT_EQ(CallsOf("Speclib_Ord62").back(), "Speclib_Ord62(LineTitleTop=Measurement finished!\r)");
    readings = ReadAll();
    ASSERT_EQ(readings.size(), 2u);
    ExpectSpectrum(readings[0], 12);
    ExpectSpectrum(readings[1], 13);

    // Row 3 lies beyond the chart.
    Info("StartMeasurement");
    Info("SetActualRow", "3");
    SendReferences(0, 1);
    const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(error.code, MvErr::DeviceError);
    EXPECT_EQ(error.message, "Dimension mismatch!");
    EXPECT_EQ(Info("GetDeviceState"), "15");
}

// A cancel (abort without an SDK message) raises the head, resets the scan and reports
// 56; an abort with a message is error 74 with it; a failed line is 71.
TEST_F(MvStripolaMeasureTest, CancelAbortAndFailedLines)
{
    struct Case {
        const char* label;
        const char* className;
        const char* instrument;
        int abortLine;          // -1: none
        const char* lineError;  // at chart line 1, or null
        bool failFirstLine;
        int code;
        const char* message;
        const char* state;
        bool headUp;            // "U" after the lines
    };
    const Case cases[] = {
        {"LFP cancel", kLFP, kLFPName, 1, nullptr, false, MvErr::Cancel, "", "0", true},
        {"LFP abort with message", kLFP, kLFPName, -1, "Error 0x0107: paper jam", false, MvErr::DeviceError,
            "Error 0x0107: paper jam", "15", false},
        {"LFP failed line", kLFP, kLFPName, -1, nullptr, true, MvErr::MeasureFailed, "Measurement failed at line 0.",
            "15", false},
        {"Spectropad cancel", kPad, kPadName, 0, nullptr, false, MvErr::Cancel, "", "5", false},
        {"Spectropad failed row", kPad, kPadName, -1, nullptr, true, MvErr::MeasureFailed,
            "Measurement failed at line 1.", "15", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MvSimKit::Reset();
        MakeOpen(c.className, c.instrument);
        Info("SetChartOpts", "12 0 0 0 6 2 6 6 1 1");
        SendReferences(0, 6);
        if (c.abortLine >= 0)
            MvSimSpeclib::ScriptLineAbort(c.abortLine);
        if (c.lineError)
            MvSimSpeclib::ScriptLineError(1, c.lineError);
        if (c.failFirstLine)
            MvSimSpeclib::ScriptResult("Speclib_Ord166", 1, 0);
        MvSimKit::ClearCalls();
        const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(Info("GetDeviceState"), c.state);
        EXPECT_EQ(HeadCalls().back() == "Speclib_Ord62(U\r)", c.headUp);
        EXPECT_EQ(MvSimSpeclib::AbortPending(), c.code == MvErr::DeviceError);
        EXPECT_EQ(Info("IsBusy"), "0");
        EXPECT_EQ(Info("Button"), "0");
        // Nothing of the scan is left, not even the reference values.
        EXPECT_EQ(Read().GetDim(), 0);
        EXPECT_EQ(Read().GetDim(), 0);
        EXPECT_EQ(Info("GetActualPage"), "0");
        mHost.Destroy(mDevice);
    }

    // A head that does not go down measures nothing: an error, not an empty success that
    // would hand out the reference values.
    MvSimKit::Reset();
    MakeLFP();
    Info("SetChartOpts", "12 0 0 0 6 2 6 6 1 1");
    SendReferences(0, 12);
    MvSimSpeclib::ScriptResult("Speclib_Ord62", 1, 0);
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::MeasureFailed);
    EXPECT_EQ(MvSimKit::CountCalls("Speclib_Ord166"), 0);
    EXPECT_EQ(Info("GetDeviceState"), "15");
    EXPECT_EQ(Read().GetDim(), 0);
    mHost.Destroy(mDevice);

    // A warning of the SDK does not stop the scan.
    MvSimKit::Reset();
    MakeLFP();
    Info("SetChartOpts", "12 0 0 0 6 2 6 6 1 1");
    SendReferences(0, 12);
    MvSimSpeclib::ScriptLineError(1, "Warning: lamp ageing");
    mDevice->Measure(MvVector());
    EXPECT_EQ(ReadAll().size(), 12u);
    EXPECT_EQ(Info("GetLastWarning"), "Warning: lamp ageing");
}

// A page scan of four times the patches, references in and spectra out, allocates at most
// six times as many bytes.
TEST_F(MvStripolaMeasureTest, ScanCostGrowsLinearly)
{
    MakeLFP();
    const MvVector reference = Reference(1);
    auto scan = [&](int patches) {
        const std::string chart = std::to_string(patches) + " 0 0 0 20 " + std::to_string(patches / 20) + " 6 6 1 1";
        Info("SetChartOpts", chart.c_str());
        Info("StartMeasurement");
        MvSimKit::ClearCalls();
        for (int k = 0; k < patches; ++k)
            mDevice->Measure(reference);
        mDevice->Measure(MvVector());
        int read = 0;
        while (Read().GetDim() > 0)
            ++read;
        EXPECT_EQ(read, patches);
    };
    if (!MvAllocationsCounted())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    const auto [small, large] = MvAllocatedBytes(scan, 2000, 500, 2000);
    EXPECT_LE(large, 6.0 * small) << "500: " << small << " bytes, 2000: " << large << " bytes";
}

}  // namespace
