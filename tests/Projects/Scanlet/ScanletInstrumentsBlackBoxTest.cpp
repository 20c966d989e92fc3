// The program Scanlet run as a black box on the stand-in's default mode with every
// simulated instrument beside it, under a window manager: the script plays the operator,
// who chooses a device, connects, opens a 12-patch chart cut from FOGRA39L, picks the
// measuring way and measures every patch; the transferred measurements are compared with
// the chart's colours. Several devices share one program start; the simulation's time
// scale skips the instruments' waits.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvMatrix.h"
#include "MvScanletOperatorSupport.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxTestSupport.h"

namespace {

constexpr const char* kFogra = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr int kPatches = 12;

// Measure direction choice: patch by patch, row by row, whole chart.
constexpr int kSpot = 0;
constexpr int kRows = 1;
constexpr int kChart = 2;

struct DeviceRun {
    std::string device;
    int way;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Twelve patches spread over FOGRA39L (paper, solids, overprints, greys, deep black),
// renumbered: a chart of three rows of four.
std::string CutChart(const std::string& folder)
{
    std::istringstream in(ReadAll(kFogra));
    std::vector<std::string> header;
    std::vector<std::string> data;
    bool inData = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "END_DATA")
            break;
        if (inData)
            data.push_back(line);
        else
            header.push_back(line.rfind("NUMBER_OF_SETS", 0) == 0 ? "NUMBER_OF_SETS 12" : line);
        inData = inData || line == "BEGIN_DATA";
    }
    std::string text;
    for (const std::string& line : header)
        text += line + "\n";
    const int picks[kPatches] = {0, 8, 60, 150, 300, 420, 600, 800, 1000, 1200, 1400, 1616};
    for (int k = 0; k < kPatches; ++k) {
        const std::string& line = data.at(size_t(picks[k]));
        text += std::to_string(k + 1) + line.substr(line.find_first_of(" \t")) + "\n";
    }
    text += "END_DATA\n";
    const std::string path = folder + "/Chart12.ti3";
    std::ofstream(path) << text;
    return path;
}

// Chooses and connects the device, opens the chart, chooses the way, measures the chart.
std::string MeasureLines(const DeviceRun& run, const std::string& chart)
{
    std::string script = "> 7002 @main -1\n";
    script += "> 7002 @main @device 0 \"" + run.device + "\"\n";
    script += "> 7002 @main -3\n> 7002 @main -1 1\n> 8105 @main 1\n";
    script += "> 6 @main 0 0 \"" + chart + "\"\n";
    script += "> 4601 0 " + std::to_string(run.way) + "\n";
    // One click reads the whole chart, one a row of four, one a patch.
    const int step = run.way == kChart ? kPatches : run.way == kRows ? 4 : 1;
    for (int i = 0; i < kPatches; i += step)
        script += "> 4605 @main " + std::to_string(i) + "\n";
    return script + "30000\n";
}

std::string Finish() { return "> 2314 @main 0 0 \"TransferData\"\n30000\n30000\n> 12 @main\n"; }

class ScanletInstruments : public ::testing::Test {
protected:
    // Runs the script under a window manager; false when the program did not end in time.
    bool RunProgram(const std::string& script, const std::string& failures = {}, const char* timeScale = "0.01")
    {
        if (!mManager.Running())
            return false;
        mProgram = std::make_unique<MvBlackBoxProgram>(MV_SCANLET_PROGRAM, std::vector<std::string>{}, script);
        {
            MvEnvScope env{"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "MV_TIME_SCALE", "MV_SIM_FAIL"};
            setenv("XDG_CONFIG_HOME", (mProgram->Folder() + "/config").c_str(), 1);
            setenv("XDG_DOCUMENTS_DIR", (mProgram->Folder() + "/documents").c_str(), 1);
            setenv("MV_TIME_SCALE", timeScale, 1);
            if (!failures.empty())
                setenv("MV_SIM_FAIL", failures.c_str(), 1);
            if (!mProgram->Start())
                return false;
        }
        int status = -1;
        if (!mProgram->WaitForExit(120000, &status))
            return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string Folder() const { return mProgram->Folder(); }

    // The instrument each measurement entry names (line 4 of its overview text), by id.
    std::map<int, std::string> Entries() const
    {
        std::map<int, std::string> entries;
        for (const std::string& line : mProgram->LogLines()) {
            std::istringstream fields(line);
            std::string direction, source, id, target;
            int entry = 0;
            if (!(fields >> direction >> source >> id >> target >> entry) || id != "2313" || entry <= 0)
                continue;
            const size_t quote = line.find('"');
            std::vector<std::string> parts;
            std::string text = line.substr(quote + 1);
            for (size_t at; (at = text.find("\\n")) != std::string::npos; text.erase(0, at + 2))
                parts.push_back(text.substr(0, at));
            if (parts.size() >= 5)
                entries[entry] = parts[4];
        }
        return entries;
    }

    std::string TransferredFile(int entry) const
    {
        return Folder() + "/documents/Quorvex/Transfer/Measurement-" + std::to_string(entry) + ".txt";
    }

    // The largest CIEDE2000 of a transferred measurement against the chart's Lab values.
    double WorstDeltaE(int entry, const std::string& chart) const
    {
        MvFileSpec file;
        file.SetPath(TransferredFile(entry).c_str());
        MvColorChart measured(file);
        MvFileSpec referenceFile;
        referenceFile.SetPath(chart.c_str());
        MvColorChart reference(referenceFile);
        const MvMatrix expected = reference.GetDataSetByType(MvColorType::Lab);
        MvMatrix readings = measured.GetDataSetByType(MvColorType::Reflectance);
        if (readings.GetCols() != kPatches)
            readings = measured.GetDataSetByType(MvColorType::CIEClass);
        EXPECT_EQ(readings.GetCols(), kPatches) << "entry " << entry;
        EXPECT_EQ(expected.GetCols(), kPatches);
        if (readings.GetCols() != kPatches || expected.GetCols() != kPatches)
            return 1e9;
        const MvColorDifference de2000(MvColorDiffMethod::DeltaE2000);
        double worst = 0.0;
        double sum = 0.0;
        for (int i = 0; i < kPatches; ++i) {
            const double de = de2000.DeltaE(ColorConvert(MvColorType::Lab, readings.GetColumn(i)), expected.GetColumn(i));
            worst = std::max(worst, de);
            sum += de;
        }
        // A small, real deviation: never the chart's values copied, never one constant reading.
        EXPECT_GT(sum / kPatches, 0.001) << "entry " << entry;
        return worst;
    }

    void ExpectMeasured(const std::vector<DeviceRun>& runs, const std::string& chart)
    {
        const std::map<int, std::string> entries = Entries();
        ASSERT_EQ(entries.size(), runs.size()) << MvScanletLogTail(Folder());
        int id = 1;
        for (const DeviceRun& run : runs) {
            SCOPED_TRACE(run.device + " way " + std::to_string(run.way));
            ASSERT_EQ(entries.at(id), run.device);
            EXPECT_LT(WorstDeltaE(id, chart), MvSimKit::kSampleDeltaE);
            // The condition of the readings: every instrument's first, M0, the one data set
            // the file holds.
            MvFileSpec file;
            file.SetPath(TransferredFile(id).c_str());
            EXPECT_EQ(std::string(MvColorChart(file).GetInfo().GetValue("MEASUREMENT_CONDITION").c_str()), "M0");
            ++id;
        }
    }

    // One program start measuring the chart with each run's device and way in turn.
    void MeasureInOneRun(const std::vector<DeviceRun>& runs)
    {
        const std::string chart = CutChart(::testing::TempDir());
        std::string script = "30000\n30000\n";
        for (const DeviceRun& run : runs)
            script += MeasureLines(run, chart);
        ASSERT_TRUE(RunProgram(script + Finish())) << MvScanletLogTail(Folder());
        ExpectMeasured(runs, chart);
    }

    MvwxWindowManager mManager;
    std::unique_ptr<MvBlackBoxProgram> mProgram;
};

const std::vector<DeviceRun> kHandHelds = {
    {"eye-one pro 2", kSpot},
    {"eye-one pro 2", kRows},
    {"eye-one pro 3", kSpot},
    {"eye-one pro 3", kRows},
    {"MYIRO-1", kSpot},
    {"MYIRO-1", kRows},
    {"Konica Minolta FD-7/5", kSpot},
    {"Konica Minolta FD-7/5", kRows},
    {"eXact", kSpot},
    {"eXact", kRows},
    // A strip reader: the row it is given per pass.
    {"barbieri Spectropad", kRows},
};

const std::vector<DeviceRun> kChartReaders = {
    {"eye-one iO", kChart},
    {"eye-one iO 3", kChart},
    {"eye-one iSis 2", kChart},
    {"Konica Minolta FD-9", kChart},
    {"MYIRO-9", kChart},
    {"barbieri Spectro LFP", kChart},
    {"barbieri Spectro LFP qb", kChart},
};

TEST_F(ScanletInstruments, HandHeldsMeasureTheChartPatchByPatchAndRowByRow)
{
    if (!mManager.Running())
        GTEST_SKIP() << mManager.Missing();
    MeasureInOneRun(kHandHelds);
    const std::string log = ReadAll(Folder() + "/log.txt");
    // Each offers its ways in the measure direction choice; the FD-7 asks for its button;
    // the eXact for its paper white, then a strip per row; the Spectropad for each row.
    EXPECT_NE(log.find(" 4601 1 \"Row by row (scan)\""), std::string::npos);
    EXPECT_NE(log.find("\"Press the button on the instrument\""), std::string::npos);
    EXPECT_NE(log.find("\"Measure the paper white with the instrument\""), std::string::npos);
    EXPECT_NE(log.find("\"Scan the strip with the instrument\""), std::string::npos);
    EXPECT_NE(log.find("\"Measure the row with the Spectropad\""), std::string::npos);
}

// The TECHKON devices talk to the simulated device service, a program of its own: started
// beside the program, it measures the patches the default mode hands it, and it ends
// cleanly on SIGTERM.
TEST_F(ScanletInstruments, TechkonDevicesMeasureThroughTheSimulatedDeviceService)
{
    if (!mManager.Running())
        GTEST_SKIP() << mManager.Missing();
    MvTechkonServiceProcess service(MV_SCANLET_PROGRAM);
    ASSERT_GT(service.Port(), 0);
    MvEnvScope env{"MV_TECHKON_PORT"};
    setenv("MV_TECHKON_PORT", std::to_string(service.Port()).c_str(), 1);
    MeasureInOneRun({
        {"TECHKON SpectroDens", kSpot},
        {"TECHKON SpectroDens", kRows},
        {"TECHKON SpectroJet", kSpot},
        {"TECHKON SpectroJet", kRows},
    });
    const int status = service.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ScanletInstruments, ChartReadersReadTheWholeChart)
{
    if (!mManager.Running())
        GTEST_SKIP() << mManager.Missing();
    MeasureInOneRun(kChartReaders);
}

// A scanning table's session leaves nothing that stops its head's hand-held: after the
// table read the chart, the head alone is found and measures, in both generations.
TEST_F(ScanletInstruments, AHandHeldMeasuresAfterItsScanningTable)
{
    if (!mManager.Running())
        GTEST_SKIP() << mManager.Missing();
    MeasureInOneRun({
        {"eye-one iO", kChart},
        {"eye-one pro 2", kSpot},
        {"eye-one iO 3", kChart},
        {"eye-one pro 3", kRows},
    });
}

// The FD-7 waits for its button at connect: the window says so as a wait the operator may
// end, and Disconnect ends it at once; the instrument stays closed. On a tenth of the
// simulation's time the wait lasts.
TEST_F(ScanletInstruments, AWaitForTheOperatorIsShownAndCanBeCancelled)
{
    if (!mManager.Running())
        GTEST_SKIP() << mManager.Missing();
    std::string script = "30000\n30000\n> 7002 @main @device 0 \"Konica Minolta FD-7/5\"\n";
    script += "> 8105 @main 1\n> 8105 @main 0\n";
    for (int i = 0; i < 6; ++i)
        script += "30000\n";
    ASSERT_TRUE(RunProgram(script + "> 12 @main\n", {}, "0.1")) << MvScanletLogTail(Folder());
    const std::vector<std::string> expected = {
        "U 1 4602 $main 404 0 \"Connecting Konica Minolta FD-7/5...\"",
        "U 1 4602 $main 404 1 \"Connecting Konica Minolta FD-7/5...\"",
        "U 1 4602 $main 404 1 \"Press the button on the instrument\"",
        "U 1 4602 $main 403 0 \"\"",
        "U 1 4602 $main 1001 0 \"Konica Minolta FD-7/5: cancelled\"",
    };
    EXPECT_EQ(MvCompareExchange(mProgram->LogLines(), expected), "");
    const std::string log = ReadAll(Folder() + "/log.txt");
    EXPECT_EQ(log.find("U 1 4602 1000000 34 "), std::string::npos) << "connected after the cancel";
}

// The instrument unplugged at its fourth reading: the patch stays unmeasured, the panel
// shows it, connecting again recovers.
TEST_F(ScanletInstruments, AnUnpluggedInstrumentIsShownAndRecovers)
{
    if (!mManager.Running())
        GTEST_SKIP() << mManager.Missing();
    const std::string chart = CutChart(::testing::TempDir());
    std::string script = "30000\n30000\n";
    script += "> 7002 @main @device 0 \"eye-one pro 2\"\n> 8105 @main 1\n";
    script += "> 6 @main 0 0 \"" + chart + "\"\n";
    for (int i = 0; i < 4; ++i)
        script += "> 4605 @main " + std::to_string(i) + "\n";
    script += "> 8105 @main 1\n";
    for (int i = 3; i < kPatches; ++i)
        script += "> 4605 @main " + std::to_string(i) + "\n";
    ASSERT_TRUE(RunProgram(script + "30000\n" + Finish(), "I1_TriggerMeasurement:3:1:12"))
        << MvScanletLogTail(Folder());
    ExpectMeasured({{"eye-one pro 2", kSpot}}, chart);
    const std::vector<std::string> expected = {
        "U 1 4602 $main 204 0 \"\"",
        // The fourth patch: no reading, the instrument shown as not connected.
        "U 1 4602 $main 403 0 \"\"",
        "U 1 4602 $main 1002 0 *",
        "U 1 4602 $main 34 0 \"\"",
        "U 1 2313 $main 1 0 *",
    };
    EXPECT_EQ(MvCompareExchange(mProgram->LogLines(), expected), "");
    const std::string log = ReadAll(Folder() + "/log.txt");
    const size_t said = log.find("\"eye-one pro 2: the instrument does not answer (");
    ASSERT_NE(said, std::string::npos);
    const std::string line = log.substr(said, log.find('\n', said) - said);
    EXPECT_NE(line.find("eDeviceNotConnected); connect it again\""), std::string::npos) << line;
}

} // namespace
