/*
 * Drives a scanning-table plug-in through the plug-in harness against a simulated SDK, from
 * creation and opening through corner teaching, scanning and read-out to parking and closing. A
 * test usually calls MakeOpen, Teach, Scan and ReadAll in that order, because a scan needs a
 * taught chart and readings need a scan. The plug-in's progress shows in a numeric device state,
 * which "QueryDevice" steps and button presses advance. The simulation's options, scripted
 * failures and call log are shared static state, so SetUp resets them and tests clear the call log
 * before they count.
 */
#pragma once

// The tests both scanning-table plug-ins share ("eye-one iO" on the i1Pro 2, "eye-one iO 3"
// on the i1Pro 3): each test binary includes this with its MvTableTraits, so the same
// behaviour is checked on both generations and the differences are named in one place.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MvAllocations.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvPluginHarness.h"
#include "MvSimKit.h"
#include "MvSimTable.h"
#include "MvTestSupport.h"

struct MvTableTraits {
    const char* name;       // display name
    const char* table;      // kit prefix of the table simulation
    const char* head;       // kit prefix (and event channel) of the head simulation
    const char* prefix;     // the table's option prefix
    const char* fn;         // the SDKs' function prefix
    const char* errorFile;  // MvError's short form of the device's source name
    // True for the i1Pro 3 generation. It selects the expected message format, the accepted open
    // statuses, the warnings and the foil handling wherever the two differ.
    bool tabulex;
    // The expected spectrum of one patch. The sample number runs through the chart row by row, so
    // in a chart of 4 columns sample 5 is row 1, column 1.
    std::vector<float> (*spectrum)(const std::string& resultIndex, int sample);
};

// Defined by the including test file.
extern const MvTableTraits kTable;

class MvTableTest : public ::testing::Test {
protected:
    // The harness member is built before SetUp runs, so this also drops what loading the plug-in
    // has recorded. Without the reset, options and scripted failures of an earlier test would
    // still apply.
    void SetUp() override
    {
        MvSimKit::Reset();
        mHost.ClearLog();
    }

    // The message of an SDK failure: the i1Pro 2 head puts the code before the name.
    static std::string SdkMessage(int code, const std::string& name)
    {
        return kTable.tabulex ? name : std::to_string(code) + ": " + name;
    }
    static std::string Fn(const char* name) { return std::string(kTable.fn) + name; }
    static std::string Opt(const char* name) { return std::string(kTable.prefix) + name; }
    // Changes the simulated device directly, not through the plug-in, to set up a state the
    // plug-in then finds.
    static void SetHeadOption(const std::string& key, const std::string& value)
    {
        MvSimKit::SetValue(std::string(kTable.head) + "/option/" + key, value);
    }
    // Options of the table are read here as well, with their key built by Opt: the simulation
    // keeps both kinds under the head's prefix.
    static std::string HeadOption(const std::string& key)
    {
        return MvSimKit::GetValue(std::string(kTable.head) + "/option/" + key);
    }
    static int SetOptionCalls(const std::string& key, const std::string& value)
    {
        return MvSimKit::CountCalls(Fn("SetOption"), "device0, " + key + ", " + value);
    }
    // The values written to an option, in order.
    static std::vector<std::string> Written(const std::string& key)
    {
        std::vector<std::string> values;
        // The separator at the end of the prefix keeps a longer key that starts with the same
        // letters from matching, and rfind from position 0 accepts the prefix only at the start.
        const std::string prefix = "device0, " + key + ", ";
        for (const MvSimKit::Call& call : MvSimKit::Calls())
            if (call.function == Fn("SetOption") && call.args.rfind(prefix, 0) == 0)
                values.push_back(call.args.substr(prefix.size()));
        return values;
    }
    // Moves the simulated head without an SDK call of the plug-in. A taught corner takes the
    // head's position, so this has to come before the button press.
    static void PlaceHead(float x, float y) { MvSimTable::PlaceHead(kTable.table, MvSimTable::Position{x, y}); }
    // The tests read the device state right after the press, so they rely on the event having been
    // handled when this returns. The ASSERT leaves only this helper, not the calling test.
    static void PressButton() { ASSERT_TRUE(MvSimKit::FireEventOnThread(kTable.head, 1)); }

    // Calls and log lines are cleared last, so a test counts from the open device onwards. A
    // second call overwrites mDevice; tests that open several devices destroy the previous one
    // first.
    MvMeasDevice* MakeOpen()
    {
        mDevice = mHost.Create(kTable.name);
        mDevice->Open();
        MvSimKit::ClearCalls();
        mHost.ClearLog();
        return mDevice;
    }
    std::string Info(const char* key, const char* data = nullptr, int outLen = 1024)
    {
        return MvPluginHarness::Info(mDevice, key, data, outLen);
    }
    // Teaches the chart with the corner presses at (10, 10), (10, 200), (280, 200) and
    // the description given; the state machine runs to the end of the teaching.
    void Teach(const char* description = "3;4;1.0;0;0")
    {
        Info("DeviceState", "1");
        Info("QueryDevice");
        // The two queries step the state from 1 to 2 and on to 3, where corners are accepted. A
        // failure here ends Teach but not the calling test.
        ASSERT_EQ(Info("QueryDevice"), "3");
        for (const auto& [x, y] : {std::pair{10.0f, 10.0f}, {10.0f, 200.0f}, {280.0f, 200.0f}}) {
            PlaceHead(x, y);
            PressButton();
        }
        EXPECT_EQ(Info("DeviceState"), "6");
        Info("ChartMeasure", description);
        // The third press has already moved the state to 6, so five steps lead through 7, 8, 9 and
        // 10 to 11. This holds with the fourth corner switched off; switched on, state 6 would
        // wait for another press.
        for (int i = 0; i < 5; ++i)
            Info("QueryDevice");
        EXPECT_EQ(Info("DeviceState"), "11");
    }
    // Each non-empty vector hands in one reference patch, and the empty vector starts the scan.
    // The count has to be rows times columns of the chart described before. The cyan value wraps
    // at 100, so patch 250 gets 50 and large charts stay within the ink range.
    void Scan(int patches)
    {
        for (int i = 0; i < patches; ++i)
            mDevice->Measure(MvVector(4, MvColorType::CMYK, double(i % 100), 0.0, 0.0, 0.0));
        mDevice->Measure(MvVector());
    }
    std::vector<MvVector> ReadAll() { return MvPluginHarness::ReadAll(mDevice); }

    MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
    MvMeasDevice* mDevice = nullptr;
};

TEST_F(MvTableTest, RegistersAndRegistersTheTableExtensions)
{
    EXPECT_EQ(mHost.DeviceNames(), std::vector<std::string>{kTable.name});
    mDevice = mHost.Create(kTable.name);
    // The registration belongs to creating a device, not to loading the library: SetUp cleared the
    // calls made while loading, and one is counted after Create.
    EXPECT_EQ(MvSimKit::CountCalls(Fn("RegisterTableExtensions")), 1);
    EXPECT_TRUE(mHost.HasLogLine(std::string(kTable.tabulex ? "MvTabulex" : "MvTabulor") +
                                 ": i1Pro SDK Version: 2.1.0.77"));
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectanceScan);
    mHost.Destroy(mDevice);

    // A failed registration is only logged; the version query then fails.
    for (const auto& [code, line] : {std::pair{2006, std::string("The iO SDK requires a newer i1 library")},
             {5, std::string("iO SDK registration failed with error: 5")}}) {
        // Code 2006 has a log line of its own; other codes, here 5, go into a general line with
        // their number. The reset at the start of each round restores the simulation before the
        // next failure is scripted.
        SCOPED_TRACE(code);
        MvSimKit::Reset();
        MvSimKit::FailNext(Fn("RegisterTableExtensions"), 1, code);
        EXPECT_MV_ERROR(mHost.Create(kTable.name), MvErr::CreateObjectErr);
        EXPECT_TRUE(mHost.HasLogLine(line));
    }
    // Create threw in both rounds, so mDevice still holds the device destroyed above; clearing it
    // leaves no stale pointer.
    mDevice = nullptr;
}

TEST_F(MvTableTest, OpenStatusesAndModes)
{
    // The open statuses each generation accepts (the i1iO 3 also those of its head alone).
    const struct {
        int open;
        bool opens;
    } cases[] = {{15, true}, {13, kTable.tabulex}, {12, kTable.tabulex}, {3, kTable.tabulex}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        MvSimKit::Reset();
        MvSimTable::SetTableStatus(kTable.head, 5, c.open);
        // Every status needs a new device, since Open on an open one returns without looking for
        // devices. A status that is not accepted surfaces as MeasDeviceNotFound.
        MvMeasDevice* device = mHost.Create(kTable.name);
        const Caught error = Catch([&] { device->Open(); });
        EXPECT_EQ(error.code, c.opens ? 0 : int(MvErr::MeasDeviceNotFound));
        mHost.Destroy(device);
    }
    MvSimKit::Reset();
    MakeOpen();
    mDevice->Open();  // open already: nothing
    EXPECT_EQ(MvSimKit::CountCalls(Fn("GetDevices")), 0);
    // This mode is accepted without an error but has no effect on the table, whereas the modes in
    // the loop below are refused with an error. Reading the mode again at the end shows that a
    // refusal leaves it unchanged too.
    mDevice->SetMode(kMvModeReflectance);  // the table stays in the scan mode
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectanceScan);
    EXPECT_EQ(HeadOption("MeasurementMode"), "ReflectanceScan");
    for (int mode : {2, 3, 4, 0})
        EXPECT_MV_ERROR(mDevice->SetMode(mode), MvErr::IllegalMeasureMode);
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectanceScan);
}

TEST_F(MvTableTest, TeachingByButton)
{
    MakeOpen();
    EXPECT_EQ(Info("DeviceState"), "1");
    // The step from 1 to 2 switches on the foil that holds the chart; the next one, to 3, drives
    // the head to the load position.
    EXPECT_EQ(Info("QueryDevice"), "2");
    EXPECT_EQ(HeadOption(Opt("EnableElectrostaticFoil")), "1");
    EXPECT_EQ(Info("QueryDevice"), "3");
    EXPECT_EQ(MvSimKit::CountCalls(Fn("SetPosition"), "110.2, 120"), 1);  // the load position
    EXPECT_EQ(Written(Opt("IsVisorCoordinate")), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Info("QueryDevice"), "3");  // waits for the button
    EXPECT_EQ(Info("NeedsChartPosition"), "1");
    for (const auto& [x, y] : {std::pair{10.0f, 10.0f}, {10.0f, 200.0f}, {280.0f, 200.0f}}) {
        PlaceHead(x, y);
        PressButton();  // the head's button on the SDK's thread
    }
    // The last press itself moves the state from 3 to 6; no query is needed in between. Each
    // accepted corner also lights the indicator once, hence three LED writes.
    EXPECT_EQ(Info("DeviceState"), "6");
    EXPECT_EQ(SetOptionCalls("IndicatorLedKey", "IndicatorLedIOPositionAccept"), 3);
    EXPECT_EQ(Info("QueryDevice"), "7");  // corner 3 computed
    // Corners 0 to 2 move half a millimetre onto the scanned row; 3 completes the parallelogram.
    const std::vector<std::string> corners = {"10.500;10.000", "10.500;200.000", "279.500;200.000", "279.500;10.000"};
    // Corner 3 is corner 0 plus corner 2 minus corner 1: x is 10.5 + 279.5 - 10.5 = 279.5 and y is
    // 10 + 200 - 200 = 10. The shift applies to x alone, inwards from both sides.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Info("GetCorner", std::to_string(i).c_str()), corners[size_t(i)]);
        EXPECT_EQ(Info("GetLastCorner", std::to_string(i).c_str()), corners[size_t(i)]);
    }
    // An index outside the corners and a missing index both give an empty answer instead of an
    // error.
    EXPECT_EQ(Info("GetCorner", "7"), "");
    EXPECT_EQ(Info("GetCorner"), "");
    EXPECT_EQ(Info("NeedsChartPosition"), "0");
    EXPECT_EQ(Info("QueryDevice"), "8");
    // 10 rows, 20 columns, gap 1: width |279.5 - 10.5| / 19 - 1, height 190 / 9 - 1.
    EXPECT_EQ(Info("ChartMeasure", "10;20;1.0;0;1"), "10;20;1.00;13.16;1");
    EXPECT_EQ(Info("QueryDevice"), "9");
    EXPECT_EQ(Info("QueryDevice"), "10");
    // Takes the head away from home, so the parking step has a move to make; a head already at
    // home is not moved. State 11 is where the queries stop advancing.
    PlaceHead(50.0f, 60.0f);
    EXPECT_EQ(Info("QueryDevice"), "11");  // parked
    EXPECT_EQ(MvSimKit::CountCalls(Fn("MoveToHomePosition")), 1);
    EXPECT_EQ(Info("QueryDevice"), "11");
    PressButton();  // no corner outside the teaching
    EXPECT_EQ(Info("DeviceState"), "11");
}

TEST_F(MvTableTest, TeachingByTextAndTheFourthCorner)
{
    MakeOpen();
    Info("SetCorners", "10;10\n10;200");  // two lines: nothing
    EXPECT_EQ(Info("GetCorner", "0"), "");
    Info("SetCorners", "10;10\n10;200\n280;200");
    // Text corners go through the same half-millimetre shift as pressed ones, and the fourth is
    // computed at once, without a state step.
    EXPECT_EQ(Info("GetCorner", "3"), "279.500;10.000");
    EXPECT_EQ(Info("NeedsChartPosition"), "0");
    Info("ResetCorners");
    EXPECT_EQ(Info("NeedsChartPosition"), "1");
    Info("ResetLastCorners");
    EXPECT_EQ(Info("GetLastCorner", "0"), "");

    // With the fourth corner taught: state 6 waits for its press.
    Info("SetUseFourthCorner", "yes");
    EXPECT_EQ(Info("GetUseFourthCorner"), "1");
    // Enters the teaching state directly, without the foil and load position steps.
    // "TriggerButton" then takes the head's position as the real button does.
    Info("DeviceState", "3");
    for (const auto& [x, y] : {std::pair{10.0f, 10.0f}, {10.0f, 200.0f}, {280.0f, 200.0f}}) {
        PlaceHead(x, y);
        Info("TriggerButton");
    }
    // With the fourth corner in use, three presses are not enough: the query stays at 6 instead of
    // computing the parallelogram, and the corner pressed at (281, 11) is kept as (280.5, 11).
    EXPECT_EQ(Info("QueryDevice"), "6");
    PlaceHead(281.0f, 11.0f);
    Info("TriggerButton");
    EXPECT_EQ(Info("GetCorner", "3"), "280.500;11.000");
    EXPECT_EQ(Info("QueryDevice"), "7");  // stays until the caller moves it on
    Info("IncDeviceState");
    EXPECT_EQ(Info("DeviceState"), "8");
    Info("SetUseFourthCorner");
    EXPECT_EQ(Info("GetUseFourthCorner"), "0");

    // A corner at y = 0 is not a taught corner; incomplete corners wait in state 8.
    Info("SetCorners", "10;0\n10;200\n280;200");
    // The y value of 0 makes corner 0 count as missing although text was given for it, so the
    // position is still needed and the state cannot pass 8.
    EXPECT_EQ(Info("NeedsChartPosition"), "1");
    EXPECT_EQ(Info("QueryDevice"), "8");
    EXPECT_EQ(Info("QueryDevice"), "8");
}

TEST_F(MvTableTest, GeometryWarningsAndRecognition)
{
    // All cases use the same corners, 269 wide and 190 high after the shift. 10 rows by 20 columns
    // with gap 1 give patches of 269 / 19 - 1 = 13.16 by 190 / 9 - 1 = 20.11; 30 by 50 with gap
    // 0.5 give 4.99 by 6.05, too small both ways; 30 by 20 with gap 1 gives a height of 5.55, too
    // small in dual mode.
    const struct {
        const char* type;     // "DeviceTypeKey" of an i1Pro 3; null: default
        bool dual;            // i1Pro 2 dual mode
        const char* chart;    // rows;columns;gap
        const char* warnings;
        const char* recognition;
    } tabulor[] = {
        {nullptr, false, "10;20;1.0", "", "RecognitionPosition"},
        {nullptr, false, "10;20;-1.0", "MvTabulorErrGapSizeClipped", "RecognitionPosition"},
        {nullptr, false, "10;20;4.0", "MvTabulorErrGapSizeTooLarge", "RecognitionPosition"},
        {nullptr, false, "30;50;0.5",
            "MvTabulorErrPatchHeightTooSmallForSingleMode;MvTabulorErrPatchWidthTooSmallForSingleMode",
            "RecognitionBasic"},
        {nullptr, true, "30;20;1.0", "MvTabulorErrPatchHeightTooSmallForDualMode", "RecognitionPosition"},
    },
      tabulex[] = {
        {nullptr, false, "10;20;1.0", "", "RecognitionPosition"},
        {nullptr, false, "10;20;-1.0", "MvTabulorErrGapSizeClipped", "RecognitionPosition"},
        {nullptr, false, "30;50;0.5", "MvTabulexErrPatchHeightTooSmall;MvTabulexErrPatchWidthTooSmall",
            "RecognitionBasic"},
        {"i1Pro3(LA)", false, "10;20;1.0", "MvTabulexErrPatchWidthTooSmallPlus", "RecognitionPosition"},
        {"i1Pro3(XX)", false, "10;20;1.0", "", "RecognitionBasic"},  // unknown model: no method set
    };
    // The conditional yields a reference to an array only because both tables have the same
    // element type and the same length. A case added to one table needs a counterpart in the
    // other, or this no longer compiles.
    const auto& cases = kTable.tabulex ? tabulex : tabulor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chart);
        // The reset removes the device type and the recognition method of the previous case. The
        // type is set before MakeOpen so that the device is created and opened with it.
        MvSimKit::Reset();
        if (c.type)
            SetHeadOption("DeviceTypeKey", c.type);
        MakeOpen();
        if (c.dual)
            Info("SetDualMode", "1");
        Info("SetCorners", "10;10\n10;200\n280;200");
        Info("ChartMeasure", (std::string(c.chart) + ";0;0").c_str());
        // Several warnings are joined by semicolons, height before width. They do not stop the
        // call: the recognition method is still chosen, except for an unknown model.
        EXPECT_EQ(Info("LastError"), c.warnings);
        EXPECT_EQ(HeadOption("RecognitionKey"), c.recognition);
        if (c.type && std::string(c.type) == "i1Pro3(XX)") {
            EXPECT_TRUE(mHost.HasLogLine("Unknown model!"));
        }
        mHost.Destroy(mDevice);
    }

    // A chart needs two rows and two columns for the estimate.
    MakeOpen();
    // The patch size divides by columns - 1 and rows - 1, so a count of one would divide by zero.
    // Zero and one are told apart by their messages but share the error code.
    Info("SetCorners", "10;10\n10;200\n280;200");
    for (const auto& [chart, message] : {std::pair{"10;0;1;0;0", "Number of columns is zero!"},
             {"0;10;1;0;0", "Number of rows is zero!"}, {"10;1;1;0;0", "Number of columns is one!"},
             {"1;10;1;0;0", "Number of rows is one!"}}) {
        SCOPED_TRACE(chart);
        const Caught error = Catch([&] { Info("ChartMeasure", chart); });
        EXPECT_EQ(error.code, MvErr::DivZero);
        EXPECT_EQ(error.message, message);
    }
    // Without valid corners the description is kept and the width stays as it was.
    Info("ResetCorners");
    // The decimal comma in "2,5" is read like a point. The width in the answer is a computed
    // value, so the 9 handed in is not taken over, and without corners it remains 0.00.
    EXPECT_EQ(Info("ChartMeasure", "4;5;2,5;9;1"), "4;5;2.50;0.00;1");
}

TEST_F(MvTableTest, ScanDeliversTheChartInOrder)
{
    MakeOpen();
    Teach("3;4;1.0;0;0");
    MvSimKit::ClearCalls();
    Scan(12);
    // The call carries corners 0 to 2, then rows and columns; the fourth corner is not passed.
    EXPECT_EQ(MvSimKit::CountCalls(Fn("ScanChart"), "10.5, 10, 10.5, 200, 279.5, 200, 3, 4"), 1);
    EXPECT_EQ(Written(Opt("ScanChartGapSize")), std::vector<std::string>{"1.000000"});
    // The speed is written once for each row attempt: three rows that succeed at once give three
    // entries.
    EXPECT_EQ(Written(Opt("ScanChartScanSpeed")), (std::vector<std::string>{"80", "80", "80"}));
    const std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        const std::vector<float> expected = kTable.spectrum("M0", k);  // row 0 first
        ASSERT_EQ(readings[size_t(k)].GetDim(), 36);
        EXPECT_EQ(readings[size_t(k)][5], double(expected[5])) << k;
    }
}

TEST_F(MvTableTest, ScanOfAnotherCondition)
{
    MakeOpen();
    if (!kTable.tabulex)
        Info("SetDualMode", "1");
    Teach("2;3;1.0;0;0");
    Info("SetMeasurementCondition", "2");
    Scan(6);
    const std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 6u);
    // Condition 2 has to deliver the M2 data. Sample 4 of a chart with 3 columns lies in row 1,
    // column 1, so a mix-up of rows would show as well.
    EXPECT_EQ(readings[4][0], double(kTable.spectrum("M2", 4)[0]));
}

TEST_F(MvTableTest, RowRetriesAndTheSpeedFallBack)
{
    MakeOpen();
    Teach("3;4;1.0;0;0");
    // Row 1 of a chart with 4 columns reports 3, 5 and 2 samples on its first three attempts; too
    // many count as a mismatch just like too few. The fourth attempt is not scripted and succeeds.
    MvSimTable::SetRowSamples(kTable.table, 1, 0, 3);
    MvSimTable::SetRowSamples(kTable.table, 1, 1, 5);
    MvSimTable::SetRowSamples(kTable.table, 1, 2, 2);
    MvSimKit::ClearCalls();
    Scan(12);
    // Suggested speeds 20 and 80: 80, 60, 40, then 0 on the repeats of row 1.
    EXPECT_EQ(Written(Opt("ScanChartScanSpeed")), (std::vector<std::string>{"80", "80", "60", "40", "0", "80"}));
    EXPECT_TRUE(mHost.HasLogLine("- MEASURED SAMPLES MISMATCH: Recognized 3 patches instead of 4 on row 1."));
    // Only the accepted attempt of row 1 is kept, so the repeats add no patches.
    EXPECT_EQ(ReadAll().size(), 12u);

    // With the speed flag every row runs at 0.
    Info("ChartMeasure", "3;4;1.0;0;1");
    MvSimKit::ClearCalls();
    Scan(12);
    // Six entries for three rows: the scripted counts of row 1 apply to this scan again, since
    // ClearCalls leaves them in place. Rows 0 and 2 take one attempt each, row 1 takes four.
    EXPECT_EQ(Written(Opt("ScanChartScanSpeed")), (std::vector<std::string>{"0", "0", "0", "0", "0", "0"}));

    // Ten mismatches on one row end the scan.
    for (int attempt = 0; attempt < 10; ++attempt)
        MvSimTable::SetRowSamples(kTable.table, 0, attempt, 1);
    const Caught error = Catch([&] { Scan(12); });
    EXPECT_EQ(error.code, MvErr::DeviceError);
    EXPECT_EQ(error.message, SdkMessage(66, "i1Pro:eIncompleteScan"));
    const std::vector<std::string> rows = MvSimTable::RowLog(kTable.table);
    // Every attempt logs a begin and an end line, so ten attempts give 20. Index 17 is the end of
    // the ninth attempt, which still answers 2111 for a repeat; index 19 ends the tenth with 2110,
    // which stops the scan. The log holds this scan alone.
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[17], "end 0 = 2111");
    EXPECT_EQ(rows[19], "end 0 = 2110");
}

TEST_F(MvTableTest, ErrorsInsideTheRowCallbacksEndTheScan)
{
    MakeOpen();
    Teach("3;4;1.0;0;0");
    MvSimKit::FailNext(Fn("GetSpectrum"), 1, 14);
    Caught error = Catch([&] { Scan(12); });
    EXPECT_EQ(error.code, MvErr::DeviceError);
    EXPECT_EQ(error.message, SdkMessage(14, "i1Pro:eNoDataAvailable"));
    // A failed spectrum read is not retried like a sample mismatch: row 0 ends with the stop code
    // at once, and the original SDK error reaches the caller of Measure.
    EXPECT_EQ(MvSimTable::RowLog(kTable.table), (std::vector<std::string>{"begin 0", "end 0 = 2110"}));

    // An empty result-index list has no row to store.
    SetHeadOption("AvailableResultIndexesKey", "");
    error = Catch([&] { Scan(12); });
    EXPECT_EQ(error.code, MvErr::DimMismatch);
    // The patch counter starts again: the next scan hands in every reference anew.
    MvSimKit::RemoveValue(std::string(kTable.head) + "/option/AvailableResultIndexesKey");
    if (!kTable.tabulex)
        SetHeadOption("AvailableResultIndexesKey", "M0;M1;M2");
    Scan(12);
    EXPECT_EQ(ReadAll().size(), 12u);
}

TEST_F(MvTableTest, AScanWithoutATaughtChartIsRefused)
{
    MakeOpen();
    // A reference is accepted without a taught chart; the refusal comes with the empty vector,
    // before any ScanChart call.
    mDevice->Measure(MvVector(4, MvColorType::CMYK, 1.0, 2.0, 3.0, 4.0));
    const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(error.code, MvErr::CalibrationFailed);
    EXPECT_EQ(error.message, "chart not taught");
    EXPECT_EQ(MvSimKit::CountCalls(Fn("ScanChart")), 0);
    EXPECT_EQ(MvPluginHarness::Read(mDevice).GetDim(), 0);  // no reference leaves as data
}

TEST_F(MvTableTest, QueryKeys)
{
    MakeOpen();
    // The rows run in order on one device, and the state carries over from row to row. "7" is set,
    // an empty text leaves it, and the increment gives 8; the increment stops at 12 and the
    // decrement at 0. Moving a row changes the answers after it.
    const struct {
        const char* key;
        const char* data;
        int outLen;  // 0: null out
        const char* answer;
        int error;
    } cases[] = {
        {"Name", nullptr, 32, kTable.tabulex ? "eye-one iO 3" : "eye-one iO", 0},
        {"Name", nullptr, 0, nullptr, MvErr::ArgErr},
        {"Name", nullptr, 5, nullptr, MvErr::BufferTooSmall},
        {"NeedsWhiteCalibration", nullptr, 2, "0", 0},
        {"NeedsWhiteCalibration", nullptr, 0, nullptr, 0},
        {"SupportsMode", "1", 2, "1", 0},
        {"SupportsMode", "5", 2, "1", 0},
        {"SupportsMode", "3", 2, "0", 0},
        {"SupportsMode", "2", 2, "0", 0},
        {"SupportsMode", "3", 1, nullptr, MvErr::BufferTooSmall},
        {"SupportsMode", nullptr, 2, nullptr, MvErr::ArgErr},
        {"SupportsWizard", nullptr, 2, "1", 0},
        {"SupportsWizard", nullptr, 1, nullptr, MvErr::ArgErr},
        {"SupportsMeasurementConditions", nullptr, 2, "1", 0},  // the i1Pro 2 head answers too
        {"NeedsChartPosition", nullptr, 2, "1", 0},
        {"DeviceState", nullptr, 4, "1", 0},
        {"DeviceState", "7", 4, "7", 0},
        {"DeviceState", "", 4, "7", 0},
        {"IncDeviceState", nullptr, 0, nullptr, 0},
        {"DeviceState", nullptr, 4, "8", 0},
        {"DeviceState", "12", 0, nullptr, 0},
        {"IncDeviceState", nullptr, 0, nullptr, 0},
        {"DeviceState", nullptr, 4, "12", 0},
        {"DeviceState", "0", 0, nullptr, 0},
        {"DecDeviceState", nullptr, 0, nullptr, 0},
        {"DeviceState", nullptr, 4, "0", 0},
        {"GetUseFourthCorner", nullptr, 0, nullptr, MvErr::ArgErr},
        {"GetUseFourthCorner", nullptr, 2, "0", 0},
        {"GetCorner", "0", 0, nullptr, 0},
        {"ChartMeasure", nullptr, 64, "0;0;1.00;0.00;0", 0},
        {"ChartMeasure", nullptr, 8, nullptr, MvErr::BufferTooSmall},
        {"SerialNumber", nullptr, 16, kTable.tabulex ? "3012345" : "1012345", 0},  // the head's keys
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.data ? c.data : "null") + " " + std::to_string(c.outLen));
        // At least one zeroed character exists even for length 0, where a null pointer is passed
        // instead. A null answer means that the buffer is not compared, only the error code.
        std::vector<char> out(size_t(std::max(c.outLen, 1)), '\0');
        const Caught error = Catch([&] { mDevice->GetInfo(c.key, c.data, c.outLen ? out.data() : nullptr, c.outLen); });
        EXPECT_EQ(error.code, c.error);
        if (c.answer) {
            EXPECT_EQ(std::string(out.data()), c.answer);
        }
    }
    // "QueryDevice" with a null out still runs the state step.
    Info("DeviceState", "1");
    mDevice->GetInfo("QueryDevice", nullptr, nullptr, 0);
    EXPECT_EQ(Info("DeviceState"), "2");
    EXPECT_MV_ERROR(mDevice->GetInfo(nullptr, nullptr, nullptr, 0), MvErr::ArgErr);
}

TEST_F(MvTableTest, MoveToAndParking)
{
    MakeOpen();
    SetHeadOption(Opt("IsVisorCoordinate"), "0");
    Info("MoveTo", "12,5;30.25");
    EXPECT_EQ(MvSimKit::CountCalls(Fn("SetPosition"), "12.5, 30.25"), 1);
    // Starting from 0, the move writes 0 and then 1. The option is left at 1, which is why the
    // second move writes nothing to it.
    EXPECT_EQ(Written(Opt("IsVisorCoordinate")), (std::vector<std::string>{"0", "1"}));
    MvSimKit::ClearCalls();
    Info("MoveTo", "40;50");  // visor coordinates on: the option stays
    EXPECT_TRUE(Written(Opt("IsVisorCoordinate")).empty());

    MvSimKit::ClearCalls();
    Info("ParkDevice");
    EXPECT_EQ(MvSimKit::CountCalls(Fn("MoveToHomePosition")), 1);
    MvSimKit::ClearCalls();
    Info("ParkDevice");  // at home: only the options
    EXPECT_EQ(MvSimKit::CountCalls(Fn("MoveToHomePosition")), 0);
    EXPECT_EQ(Written(Opt("HoldPosition")), std::vector<std::string>{"0"});
    // Parking at home still writes the hold option on both generations, but the foil option only
    // on the i1Pro 3 table.
    EXPECT_EQ(Written(Opt("EnableElectrostaticFoil")).size(), kTable.tabulex ? 1u : 0u);

    Info("DeviceState", "5");
    Info("Cancel");
    EXPECT_EQ(Info("DeviceState"), "0");
    MvSimKit::ClearCalls();
    mDevice->Close();  // parks, releases the foil, closes
    EXPECT_EQ(Written(Opt("EnableElectrostaticFoil")), std::vector<std::string>{"0"});
    EXPECT_EQ(MvSimKit::CountCalls(Fn("CloseDevice")), 1);
    EXPECT_EQ(Info("DeviceState"), "12");
}

TEST_F(MvTableTest, DeviceEvents)
{
    MakeOpen();
    // The number of beeps tells the events apart: three error beeps for event 3, one default beep
    // for event 2. Event 99 is unknown and must leave the state alone.
    ASSERT_TRUE(MvSimKit::FireEventOnThread(kTable.head, 3));
    EXPECT_EQ(mHost.CountLogLines("Beep: error"), 3);
    ASSERT_TRUE(MvSimKit::FireEventOnThread(kTable.head, 2));
    EXPECT_EQ(mHost.CountLogLines("Beep: default"), 1);
    ASSERT_TRUE(MvSimKit::FireEventOnThread(kTable.head, 99));
    ASSERT_TRUE(MvSimKit::FireEventOnThread(kTable.head, 1));  // no teaching state: ignored
    EXPECT_EQ(Info("DeviceState"), "1");
    MvSimKit::SetInt(std::string(kTable.head) + "/connected/0", 0);
    ASSERT_TRUE(MvSimKit::FireEventOnThread(kTable.head, 18));  // departure: closed
    EXPECT_EQ(MvSimKit::CountCalls(Fn("CloseDevice")), 1);
    EXPECT_EQ(Info("DeviceState"), "12");
    // Closing on departure also removes the event sink, so later events no longer reach the closed
    // device.
    EXPECT_FALSE(MvSimKit::HasEventSink(kTable.head));
}

TEST_F(MvTableTest, LargeChartsCostLinearly)
{
    MakeOpen();
    Teach("10;50;1.0;0;0");
    if (!MvAllocationsCounted())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    auto scanBytes = [this](int rows) {
        // Only the description changes; the corners from Teach are kept, so a new row count needs
        // no new teaching.
        Info("ChartMeasure", (std::to_string(rows) + ";50;1.0;0;0").c_str());
        const uint64_t start = MvAllocationsSoFar().bytes;
        Scan(rows * 50);
        const size_t delivered = ReadAll().size();
        const uint64_t end = MvAllocationsSoFar().bytes;
        EXPECT_EQ(delivered, size_t(rows * 50));
        // Clearing comes after the end value is taken, so it is not part of the measured bytes,
        // and the next run starts with empty logs.
        MvSimKit::ClearCalls();
        mHost.ClearLog();
        return double(end - start);
    };
    // Four times the patches: linear work allocates four times the bytes, a step that
    // grows with the patches so far sixteen.
    scanBytes(10);  // warm-up
    const double small = scanBytes(10);
    const double large = scanBytes(40);
    EXPECT_LE(large, 6.0 * small) << "500 patches " << small << " bytes, 2000 patches " << large << " bytes";
}
