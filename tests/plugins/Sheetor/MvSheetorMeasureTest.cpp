// Chart measuring of "eye-one iSis 2": the layout sent to the instrument, both measuring
// modes, the illumination conditions, barcode layouts, the read-out protocol, cancel and
// live rows from a second thread, and the cost of large charts.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "MvAllocations.h"
#include "MvSheetorFixture.h"

namespace {

// The conditions the read-out selected, in order.
std::vector<std::string> ConditionsSet(const std::vector<std::string>& options)
{
    std::vector<std::string> conditions;
    // A find from the back limited to position 0 is a prefix test. The prefix with its comma and
    // space is 23 characters long, so "IlluminationCondition, M0" yields "M0".
    for (const std::string& option : options)
        if (option.rfind("IlluminationCondition, ", 0) == 0)
            conditions.push_back(option.substr(23));
    return conditions;
}

}  // namespace

// The announcement of a reference patch and the empty vector that starts the scan must both be
// refused, and before the instrument is triggered.
TEST_F(MvSheetorTest, MeasureOnlyInScanMode)
{
    MakeOpen()->SetMode(kMvModeReflectance);  // accepted, but it cannot measure
    for (const MvVector& patch : {MvVector(), MvVector(3, MvColorType::Lab, 50.0, 0.0, 0.0)}) {
        const Caught caught = Catch([&] { mDevice->Measure(patch); });
        EXPECT_EQ(caught.code, MvErr::IllegalMeasureMode);
        // The file recorded in the error shows that the plug-in's own source raised it.
        EXPECT_EQ(caught.file, kErrorFile);
    }
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_TriggerPreScan"), 0);
}

// The complete list is compared, so an extra, missing or moved option fails the test. The chart
// has 2 rows of 10 patches, each 6 wide, and LargeBarSizeX 60 equals the width of the ten columns.
// The first M0 is selected before the trigger, and the M0, M1 and M2 after it belong to the
// read-out.
TEST_F(MvSheetorTest, SendsTheComputedLayoutInTheInstrumentsOrder)
{
    Prepare(2, 10);
    Scan(20);
    const std::vector<std::string> expected = {
        "ColorSpaceDescription.Type, CIELab",
        "Colorimetric.Illumination, D50",
        "Colorimetric.Observer, TwoDegree",
        "Colorimetric.DensityStandard, ANSIA",
        "MeasurementFlow, 1",
        "ChartType, 0",
        "NumberOfRows, 2",
        "NumberOfColumns, 10",
        "PatchSizeX, 6.000000",
        "PatchSizeY, 6.000000",
        "ChartSizeX, 82.000000",
        "LargeBarSizeX, 60.000000",
        "LargeBarSizeY, 5.000000",
        "DistToLargeBar, 32.000000",
        "DistToFirstLineY, 11.500000",
        "MarkerDistance, 71.000000",
        "DistToFirstField, 8.500000",
        "IlluminationCondition, M0",
        "IlluminationCondition, M0",
        "IlluminationCondition, M1",
        "IlluminationCondition, M2",
    };
    EXPECT_EQ(SetOptions(), expected);
    EXPECT_TRUE(mHost.HasLogLine("MvSheetor::ScanRemission:"));
    EXPECT_TRUE(mHost.HasLogLine("- ISIS_TriggerMeasurement(false)"));
    EXPECT_TRUE(mHost.HasLogLine("- measured samples 20"));
    // Reads the value back from the simulation, so the option was stored there and not only
    // recorded as a call.
    EXPECT_EQ(MvSimIsis::GetOption("ChartSizeX"), "82.000000");
}

TEST_F(MvSheetorTest, ReadsOutEveryPatchInRowMajorOrderThenTheEmptyVector)
{
    Prepare(3, 4);
    Scan(12);
    // Drops the lines of the scan, so the log checks below see the read-out alone.
    mHost.ClearLog();
    const std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 12u);
    // With four columns the index splits into row p / 4 and column p % 4: reading 7 is row 1,
    // column 3.
    for (int p = 0; p < 12; ++p)
        ExpectPatch(readings[size_t(p)], "M0", p / 4, p % 4);
    EXPECT_TRUE(mHost.HasLogLine("- Measured scan data    0: "));
    EXPECT_TRUE(mHost.HasLogLine("- Measured scan data   11: "));
    EXPECT_TRUE(mHost.HasLogLine("- Delete measured scan data. (12 patches)"));
    // The results stay: the next read-out starts at the first patch again.
    ExpectPatch(Read(), "M0", 0, 0);
}

// Three rows make two row-pair triggers, rows 0 and 1 together and then row 2 alone. The
// whole-chart setting replaces them with one trigger and logs no scanning lines.
TEST_F(MvSheetorTest, RowPairsAndWholeChartTriggerTheInstrumentDifferently)
{
    Prepare(3, 2);
    Scan(6);
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_TriggerMeasurement", "false"), 2);
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_TriggerMeasurement", "true"), 0);
    EXPECT_EQ(mHost.CountLogLines("- scanning line: "), 2);
    EXPECT_TRUE(mHost.HasLogLine("- scanning line: 0 + 1"));
    EXPECT_TRUE(mHost.HasLogLine("- scanning line: 2"));
    EXPECT_FALSE(mHost.HasLogLine("- scanning line: 2 + 3"));
    EXPECT_EQ(Info("GetCurrentRow", ""), "-1");  // after the scan
    // The last pair measured stays readable: row 2 in the first half.
    EXPECT_FALSE(Info("GetCurrentData", "x;1").empty());
    // The index counts the patches of a pair row by row. With two columns a pair has indexes 0 to
    // 3, so 4 lies outside it and gives an empty text, not an error.
    EXPECT_TRUE(Info("GetCurrentData", "x;4").empty());

    // The counts below must cover the second scan alone.
    MvSimKit::ClearCalls();
    mHost.ClearLog();
    Info("SetScanWholeChart", "TRUE");
    Scan(6);
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_TriggerMeasurement", "true"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_TriggerMeasurement", "false"), 0);
    EXPECT_EQ(mHost.CountLogLines("- scanning line: "), 0);
    EXPECT_TRUE(mHost.HasLogLine("- ISIS_TriggerMeasurement(true)"));
    const std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 6u);
    ExpectPatch(readings[5], "M0", 2, 1);
}

// Index 0 measures each condition the instrument names, so "M0;M2" leaves M1 out. Index 1 or 2
// measures M1 or M2 alone, and the flow option changes from 1 to 0.
TEST_F(MvSheetorTest, EachConditionIndexMeasuresItsConditions)
{
    const struct {
        const char* names;
        int index;
        std::vector<std::string> measured;
        const char* flow;
    } cases[] = {
        {"M0;M1;M2", 0, {"M0", "M1", "M2"}, "MeasurementFlow, 1"},
        {"M0;M2", 0, {"M0", "M2"}, "MeasurementFlow, 1"},
        {"M0;M1;M2", 1, {"M1"}, "MeasurementFlow, 0"},
        {"M0;M1;M2", 2, {"M2"}, "MeasurementFlow, 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.names) + " index " + std::to_string(c.index));
        // Empties the call record, so that SetOptions() returns the options of this case only.
        MvSimKit::Reset();
        // The names are in place before Prepare opens the device.
        MvSimIsis::SetOption("IlluminationModesKey", c.names);
        Prepare(2, 3);
        Info("SetMeasurementCondition", std::to_string(c.index).c_str());
        Scan(6);
        std::vector<std::string> expected = {"M0"};  // selected before the trigger
        expected.insert(expected.end(), c.measured.begin(), c.measured.end());
        const std::vector<std::string> options = SetOptions();
        EXPECT_EQ(ConditionsSet(options), expected);
        EXPECT_NE(std::find(options.begin(), options.end(), c.flow), options.end());
        // The read-out delivers the selected condition's own spectra.
        const std::vector<MvVector> readings = ReadAll();
        ASSERT_EQ(readings.size(), 6u);
        // With index 0 several conditions are measured, but the read-out delivers M0.
        const std::string selected = c.index == 0 ? "M0" : c.measured.front();
        for (int p = 0; p < 6; ++p)
            ExpectPatch(readings[size_t(p)], selected, p / 3, p % 3);
        // Prepare opens a device of its own for each case, so this one is ended here.
        mHost.Destroy(mDevice);
    }
}

// A scan with index 0 stores the spectra of all three conditions, so another selection changes the
// read-out without a new scan. A scan with a single condition replaces the stored results and
// leaves nothing for the others.
TEST_F(MvSheetorTest, ReadOutFollowsTheConditionSelectedAfterTheScan)
{
    Prepare(2, 2);
    Scan(4);
    Info("SetMeasurementCondition", "2");
    std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 4u);
    ExpectPatch(readings[3], "M2", 1, 1);
    // This selection also decides what the next Scan(4) measures.
    Info("SetMeasurementCondition", "1");
    ExpectPatch(Read(), "M1", 0, 0);

    // A scan of M1 alone has nothing for M0: the read-out is empty, never the
    // announced reference values.
    Scan(4);
    Info("SetMeasurementCondition", "0");
    EXPECT_EQ(Read().GetDim(), 0);
    // Going back to M1 shows that the empty read-out for M0 did not discard the results.
    Info("SetMeasurementCondition", "1");
    readings = ReadAll();
    ASSERT_EQ(readings.size(), 4u);
    ExpectPatch(readings[0], "M1", 0, 0);
}

// The simulated barcode describes 3 rows of 5 patches, 7.5 by 8 in size. In this mode the plug-in
// must not send its own layout options, and its getters answer with the instrument's values after
// the scan.
TEST_F(MvSheetorTest, BarcodeModeOneTakesTheLayoutFromTheInstrument)
{
    MvSimIsis::SetBarcodeLayout(3, 5, 7.5, 8);
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    Info("SetBarcodeMode", "1");
    // Announces no reference patches, so this is just the empty vector that starts the scan.
    Scan(0);
    const std::vector<std::string> options = SetOptions();
    EXPECT_NE(std::find(options.begin(), options.end(), "ChartType, 41"), options.end());
    for (const std::string& option : options)
        for (const char* key : {"NumberOfRows", "NumberOfColumns", "PatchSizeX", "ChartSizeX", "MarkerDistance"})
            EXPECT_NE(option.rfind(std::string(key) + ", ", 0), 0u) << option;
    // There are no padding zeros here, unlike the six decimals answered after SetPatchWidth.
    EXPECT_EQ(Info("GetPatchWidth"), "7.5");
    EXPECT_EQ(Info("GetPatchHeight"), "8");
    EXPECT_EQ(Info("GetRowCount"), "3");
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_TriggerMeasurement", "false"), 2);  // the barcode's rows
    const std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 15u);
    // With five columns index 14 is row 2, column 4, the last patch of the chart.
    ExpectPatch(readings[14], "M0", 2, 4);

    // Barcode mode 2 differs in the chart type it sends: 40 where mode 1 sends 41.
    Info("SetBarcodeMode", "2");
    MvSimKit::ClearCalls();
    Scan(0);
    const std::vector<std::string> workflow = SetOptions();
    EXPECT_NE(std::find(workflow.begin(), workflow.end(), "ChartType, 40"), workflow.end());
}

// Two cases let an SDK call fail and the third takes the chart away. Each must end in the same
// DeviceError with the SDK's extended text, drop the earlier results and set the current row back
// to -1.
TEST_F(MvSheetorTest, InstrumentFailuresEndTheScanWithDeviceError)
{
    const struct {
        const char* function;
        bool chartMissing;
    } cases[] = {{"ISIS_TriggerPreScan", false}, {"ISIS_TriggerMeasurement", false}, {nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function ? c.function : "no chart");
        MvSimKit::Reset();
        Prepare(2, 2);
        Scan(4);  // a good scan first: its results must not survive the failed one
        // Armed only after the good scan, so the failure hits the second one.
        if (c.function)
            MvSimKit::FailNext(c.function, 1, 8);
        MvSimIsis::SetChartInserted(!c.chartMissing);
        // Announcing a reference patch must still succeed. The error is expected from the empty
        // vector that follows.
        mDevice->Measure(MvVector(3, MvColorType::Lab, 50.0, 0.0, 0.0));
        const Caught caught = Catch([&] { mDevice->Measure(MvVector()); });
        EXPECT_EQ(caught.code, MvErr::DeviceError);
        EXPECT_EQ(caught.file, kErrorFile);
        EXPECT_EQ(caught.message, MvSimIsis::GetOption("ExtendedErrorInformation"));
        EXPECT_NE(caught.message.find("failed with code"), std::string::npos);
        EXPECT_TRUE(mHost.HasLogLine("MyISISException: "));
        EXPECT_EQ(Read().GetDim(), 0);
        EXPECT_EQ(Info("GetCurrentRow", ""), "-1");
        mHost.Destroy(mDevice);
    }
}

// 60000 x 60000 is 3,600,000,000, more than a signed 32-bit count can hold (2,147,483,647). The
// size must be refused before the first spectrum is fetched.
TEST_F(MvSheetorTest, AnImpossibleLayoutFromTheInstrumentIsADeviceError)
{
    MvSimIsis::SetBarcodeLayout(60000, 60000, 1, 1);  // 3.6e9 patches
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    Info("SetBarcodeMode", "1");
    // Read in row pairs, this chart would need 30000 triggers. As a whole it needs one.
    Info("SetScanWholeChart", "1");
    const Caught caught = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(caught.code, MvErr::DeviceError);
    EXPECT_EQ(caught.message, "The instrument reports a chart of 60000 x 60000 patches");
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_GetSpectrum"), 0);
    EXPECT_EQ(Read().GetDim(), 0);
}

// Measure blocks the main thread while a second thread polls the live row and data through GetInfo
// and then cancels. The chart has ten rows, so five pairs, and the scan must stop before the
// fifth.
TEST_F(MvSheetorTest, CancelFromAnotherThreadStopsTheRowPairScan)
{
    MvSimIsis::SetRowPairMs(5000);  // 50 ms per pair at the test scale
    Prepare(10, 4);
    // The patches are announced before the thread starts, because a later Measure would clear a
    // cancel that had already been sent.
    for (int p = 0; p < 40; ++p)
        mDevice->Measure(MvVector(3, MvColorType::Lab, 50.0, double(p), 0.0));

    // Only the flag is atomic. liveData is a plain string, which the main thread reads after the
    // join.
    std::atomic<bool> sawRow{false};
    std::string liveData;
    std::thread host([&] {
        MvMeasDevice* device = mDevice;
        // The limit lets the thread finish even if no live row appears. The cancel is then still
        // sent, and the check of sawRow fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string row = MvPluginHarness::Info(device, "GetCurrentRow", "");
            const std::string data = MvPluginHarness::Info(device, "GetCurrentData", "patch;5", 4096);
            // Row and data come from two separate queries, so the loop goes on until both have a
            // value.
            if (row != "-1" && !data.empty()) {
                sawRow = true;
                liveData = data;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        device->GetInfo("Cancel", nullptr, nullptr, 0);
    });
    const Caught caught = Catch([&] { mDevice->Measure(MvVector()); });
    // The join comes before the checks: it makes liveData readable here, and destroying a thread
    // that was not joined would end the process.
    host.join();
    EXPECT_TRUE(sawRow);
    EXPECT_EQ(caught.code, MvErr::Cancel);
    EXPECT_LT(MvSimIsis::MeasuredRowPairs(), 5);
    // The live column is patch 5 of the pair: row 1, column 1 when the first pair was read.
    MvVector live(36, MvColorType::Reflectance);
    live.FromString(MvString(liveData.c_str()));
    EXPECT_GT(live[0], 0.0);
    // Nothing of the cancelled scan is delivered.
    EXPECT_EQ(Read().GetDim(), 0);
    EXPECT_EQ(Info("GetCurrentRow", ""), "-1");

    // The next Measure clears the flag: a full scan runs.
    MvSimIsis::SetRowPairMs(0);
    Scan(40);
    const std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 40u);
    // With four columns index 39 is row 9, column 3, so the scan ran to the last patch.
    ExpectPatch(readings[39], "M0", 9, 3);
}

TEST_F(MvSheetorTest, CancelBeforeTheConditionsOfAWholeChartScan)
{
    Prepare(2, 2);
    Info("SetScanWholeChart", "1");
    Scan(4);
    ASSERT_EQ(ReadAll().size(), 4u);
    // A cancel that arrives while the whole chart is measured stops before the read-out.
    MvSimIsis::SetRowPairMs(20000);
    // The first scan already made one whole-chart trigger. A count of 2 therefore means that the
    // second scan is under way, and a cancel sent earlier would be cleared by Measure.
    std::thread host([&] {
        while (MvSimKit::CountCalls("ISIS_TriggerMeasurement", "true") < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mDevice->GetInfo("Cancel", nullptr, nullptr, 0);
    });
    const Caught caught = Catch([&] { mDevice->Measure(MvVector()); });
    host.join();
    EXPECT_EQ(caught.code, MvErr::Cancel);
    // The first scan delivered four readings, so an empty read-out shows that the cancelled one
    // dropped them.
    EXPECT_EQ(Read().GetDim(), 0);
}

TEST_F(MvSheetorTest, LargeChartsCostLinearly)
{
    if (!MvAllocationsCounted())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    // Runs one scan with its full read-out on a new device and returns the bytes allocated for it.
    auto run = [this](int rows, int columns) {
        MvSimKit::Reset();
        Prepare(rows, columns);
        // Counting starts after Prepare, so opening the device and setting the layout do not enter
        // the result.
        const uint64_t start = MvAllocationsSoFar().bytes;
        Scan(rows * columns);
        const size_t read = ReadAll().size();
        const double bytes = double(MvAllocationsSoFar().bytes - start);
        EXPECT_EQ(read, size_t(rows * columns));
        // A patch is fetched four times, once for the live pair and once for each condition: 500
        // patches make 2000 calls.
        EXPECT_EQ(MvSimKit::CountCalls("ISIS_GetSpectrum"), 4 * rows * columns);  // pairs, then 3 conditions
        mHost.Destroy(mDevice);
        mHost.ClearLog();
        return bytes;
    };
    // Four times the patches: linear work allocates four times the bytes, quadratic 16.
    run(10, 50);  // warm-up
    const double small = run(10, 50);
    const double large = run(40, 50);
    // The bound of 6 lies between the 4 of linear work and the 16 of quadratic work, with some
    // slack for fixed costs.
    EXPECT_LE(large, 6.0 * small) << "500 patches " << small << " bytes, 2000 patches " << large << " bytes";
}
