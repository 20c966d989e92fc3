// The program Scanlet and its simulated instruments driven by an operator with mouse and
// keyboard under a window manager, on the stand-in's default mode: a row scan that works as
// offered, a device service that goes away and comes back, waits that Cancel ends, an
// instrument unplugged while it measures. The transferred files are read back by the
// colour library and by Little CMS.
#include <lcms2.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvMatrix.h"
#include "MvScanletOperatorSupport.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxTestSupport.h"

namespace {

using namespace MvScanletSpots;
constexpr int kPatches = 12;
constexpr const char* kWizard = "Setup Wizard";

// The TECHKON wizard (335 x 447): its illuminant choice and OK.
constexpr MvScreenSpot kTechkonIlluminant{250, 174};
constexpr MvScreenSpot kTechkonOk{287, 424};

// A transferred measurement of every patch of the chart: the instrument and condition its
// header names, as the library and Little CMS read them.
void ExpectTransferred(const std::string& path, const std::string& instrument, const std::string& condition)
{
    SCOPED_TRACE(path);
    MvFileSpec file;
    file.SetPath(path.c_str());
    const MvColorChart chart(file);
    EXPECT_EQ(chart.GetDataSetByType(MvColorType::Reflectance).GetCols(), kPatches);
    EXPECT_EQ(chart.GetDataSetByType(MvColorType::Lab).GetCols(), kPatches);
    EXPECT_EQ(std::string(chart.GetInfo().GetKeyword(MvChartKey::Instrumentation).c_str()), instrument);
    EXPECT_EQ(std::string(chart.GetInfo().GetValue("MEASUREMENT_CONDITION").c_str()), condition);
    std::unique_ptr<void, void (*)(cmsHANDLE)> it8(cmsIT8LoadFromFile(nullptr, path.c_str()), cmsIT8Free);
    ASSERT_NE(it8.get(), nullptr);
    EXPECT_EQ(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"), kPatches);
    const char* read = cmsIT8GetProperty(it8.get(), "MEASUREMENT_CONDITION");
    EXPECT_STREQ(read ? read : "(none)", condition.c_str());
    EXPECT_GE(cmsIT8FindDataFormat(it8.get(), "LAB_L"), 0);
}

class ScanletOperatorDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = MvScanletOperatorMissing(mManager); !missing.empty())
            GTEST_SKIP() << missing;
        mFolder = mDir.Path().string();
        mChart = MvScanletCutChart(mFolder);
        mTransfer = mFolder + "/documents/Quorvex/Transfer/";
    }
    // A program start with the 12-patch chart on the command line under the simulation's
    // time scale, with the scripted failures of the simulated SDKs.
    void Start(const char* timeScale, const std::string& failures = {})
    {
        mProgram = std::make_unique<MvBlackBoxProgram>(MV_SCANLET_PROGRAM, std::vector<std::string>{mChart});
        {
            MvEnvScope env{"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "MV_TIME_SCALE", "MV_SIM_FAIL"};
            setenv("XDG_CONFIG_HOME", (mFolder + "/config").c_str(), 1);
            setenv("XDG_DOCUMENTS_DIR", (mFolder + "/documents").c_str(), 1);
            setenv("MV_TIME_SCALE", timeScale, 1);
            if (!failures.empty())
                setenv("MV_SIM_FAIL", failures.c_str(), 1);
            ASSERT_TRUE(mProgram->Start());
        }
        ASSERT_TRUE(mProgram->WaitForLine("U 1 2311 0 0 0 \"\"", 60000));
        ASSERT_TRUE(mProgram->WaitForLine("U * 3012 * -1 0 \"Chart12.ti3, 12 patches\"", 10000));
        ASSERT_TRUE(mHands.FindWindow());
    }
    void Connect(MvScreenSpot button = kConnect)
    {
        const size_t from = Lines();
        mHands.Click(button);
        ASSERT_TRUE(MvScanletWaitAfter(*mProgram, from, "U * 4602 * 204 0 \"\"", 30000));
    }
    size_t Lines() const { return mProgram->LogLines().size(); }
    bool WaitAfter(size_t from, const std::string& pattern, int timeoutMs = 10000) const
    {
        return MvScanletWaitAfter(*mProgram, from, pattern, timeoutMs);
    }
    // The three rows of the chart scanned with a click on each.
    void ScanEveryRow()
    {
        const size_t from = Lines();
        for (int patch : {0, 4, 8})
            ASSERT_NO_FATAL_FAILURE(MvScanletClickPatch(mHands, *mProgram, patch));
        ASSERT_TRUE(WaitAfter(from, "U * 2313 * 1 0 *", 20000));
    }
    void TransferAndClose()
    {
        mHands.Click(kTransferAfterOne);
        ASSERT_TRUE(mProgram->WaitForLine(
            "U * 4607 * 1 0 \"Transferred to " + mTransfer + "Measurement-1.txt\"", 10000));
        ASSERT_NO_FATAL_FAILURE(MvScanletCloseAndExpectExit(mHands, *mProgram));
    }

    MvwxWindowManager mManager;
    MvTempDir mDir;
    std::string mFolder;
    std::string mChart;
    std::string mTransfer;
    std::unique_ptr<MvBlackBoxProgram> mProgram;
    MvScanletOperator mHands;
};

// The eye-one pro 2 scans row by row with its wizard's Zebra ruler unticked. Its dual
// condition, refused while a single measurement is held, leaves the choice at the condition
// the instrument keeps; the file names the data set of the readings, M0.
TEST_F(ScanletOperatorDevices, RowByRowWorksAsOfferedAndTheConditionChoiceShowsTheInstrument)
{
    ASSERT_NO_FATAL_FAILURE(Start("0.01"));
    ASSERT_NO_FATAL_FAILURE(MvScanletChooseDevice(mHands, *mProgram, "eye-one pro 2"));
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Its wizard, as the operator leaves it: the ruler unticked.
    mHands.Click(kWizardButton);
    ASSERT_TRUE(mHands.WaitForWindow(kWizard, 10000));
    ASSERT_TRUE(mProgram->WaitForLine("A * 4613 * 107 0 \"SetUseRuler=0;\"", 5000));
    mHands.Keys("Return");
    ASSERT_TRUE(mProgram->WaitForLine("A * 4613 * 119 5100 \"\"", 10000));
    mHands.Choose(kDirectionChoice, 1);
    ASSERT_TRUE(mProgram->WaitForLine("U * 4601 * 1 0 \"Row by row (scan)\"", 10000));
    const size_t scanned = mProgram->LogLines().size();
    ASSERT_NO_FATAL_FAILURE(ScanEveryRow());
    EXPECT_EQ(MvScanletLineAfter(*mProgram, scanned, "U * 4602 * 1002 0 *"), -1);

    // Dual chosen: refused, said, and the choice back at M0.
    mHands.Choose(kConditionBesideWizard, 1);
    ASSERT_TRUE(mProgram->WaitForLine("A * 7008 * 1 0 \"M0,M1,M2 (Dual)\"", 10000));
    ASSERT_TRUE(mProgram->WaitForLine(
        "U * 4602 * -1002 0 \"eye-one pro 2 keeps M0 (Single): No result for measurement condition 1\"",
        10000));
    ASSERT_TRUE(mProgram->WaitForLine("U * 7008 * 0 0 \"M0 (Single)\"", 10000));
    ASSERT_TRUE(mHands.WaitForDialog());
    mHands.Keys("Return");
    MvScanletOperator::Pause(300);
    ASSERT_NO_FATAL_FAILURE(TransferAndClose());
    ExpectTransferred(mTransfer + "Measurement-1.txt", "eye-one pro 2", "M0");
}

// A TECHKON device chosen without its service is not found and shows nothing of the device
// before; once the service answers it is found and connects; its wizard offers its lights.
// The service stopped: said in words; a reading then fails in words; the service back: the
// next reading connects again and keeps the row-by-row scan.
TEST_F(ScanletOperatorDevices, TheTechkonServiceLostAndFoundIsSaidAndTheNextReadingConnects)
{
    int port = 0;
    {
        MvTechkonServiceProcess probe(MV_SCANLET_PROGRAM);
        port = probe.Port();
    }
    ASSERT_GT(port, 0);
    MvEnvScope env{"MV_TECHKON_PORT"};
    setenv("MV_TECHKON_PORT", std::to_string(port).c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(Start("0.01"));
    const std::string missing
        = "TECHKON SpectroDens: the TECHKON device service does not answer on port " + std::to_string(port);

    ASSERT_NO_FATAL_FAILURE(MvScanletChooseDevice(mHands, *mProgram, "Simulon (printer)"));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(mProgram->WaitForLine("U * 10709 * 0 0 \"3.14159\"", 5000));
    size_t from = Lines();
    ASSERT_NO_FATAL_FAILURE(
        MvScanletChooseDevice(mHands, *mProgram, "TECHKON SpectroDens", "Simulon (printer)"));
    ASSERT_TRUE(WaitAfter(from, "U * 4602 * 1002 0 \"" + missing + "\"", 5000));
    EXPECT_GE(MvScanletLineAfter(*mProgram, from, "U * 10709 * 0 0 \"-\""), 0);
    EXPECT_GE(MvScanletLineAfter(*mProgram, from, "U * 4602 * 8 0 \"\""), 0);
    EXPECT_EQ(MvScanletLineAfter(*mProgram, from, "U * 4602 * 409 0 \"\""), -1);

    from = Lines();
    auto service = std::make_unique<MvTechkonServiceProcess>(MV_SCANLET_PROGRAM, port);
    ASSERT_EQ(service->Port(), port);
    ASSERT_TRUE(WaitAfter(from, "U * 4602 * 409 0 \"\""));
    ASSERT_NO_FATAL_FAILURE(Connect());
    from = Lines();
    mHands.Choose(kDirectionChoice, 1);
    ASSERT_TRUE(WaitAfter(from, "U * 4601 * 1 0 \"Row by row (scan)\""));

    // The wizard's lights from the instrument; D65 chosen is set on it.
    mHands.Click(kWizardButton);
    ASSERT_TRUE(mHands.WaitForWindow(kWizard, 10000));
    ASSERT_TRUE(mProgram->WaitForLine("U * 4612 * 0 0 *", 5000));
    const std::vector<std::string> lines = mProgram->LogLines();
    std::string record;
    for (const std::string& line : lines)
        if (line.find(" 4612 ") != std::string::npos)
            record = line;
    EXPECT_NE(record.find("IlluminantNames = \\\"A\\tC\\tD50\\tD65\\\""), std::string::npos) << record;
    EXPECT_NE(record.find("ObserverNames = \\\"O2\\tO10\\\""), std::string::npos) << record;
    ASSERT_TRUE(mHands.ClickIn(kWizard, kTechkonIlluminant));
    MvScanletOperator::Pause(400);
    mHands.Keys("Down Return");
    MvScanletOperator::Pause(300);
    ASSERT_TRUE(mHands.ClickIn(kWizard, kTechkonOk));
    ASSERT_TRUE(mProgram->WaitForLine("A * 4613 * 7 0 \"D65\"", 10000));
    ASSERT_TRUE(mProgram->WaitForLine("U * 4613 * 7 0 \"D65\"", 10000));

    // The service gone: said without a reading; a reading fails in words.
    from = Lines();
    EXPECT_EQ(service->Stop(), 0);
    ASSERT_TRUE(WaitAfter(from, "U * 4602 * 8 0 \"\""));
    ASSERT_TRUE(WaitAfter(from, "U * 4602 * 1002 0 \"" + missing + "\""));
    from = Lines();
    ASSERT_NO_FATAL_FAILURE(MvScanletClickPatch(mHands, *mProgram, 0));
    ASSERT_TRUE(WaitAfter(from, "U * 4602 * 1002 0 \"" + missing + "\""));

    // Back: found, and the next reading connects, still row by row.
    service = std::make_unique<MvTechkonServiceProcess>(MV_SCANLET_PROGRAM, port);
    ASSERT_TRUE(WaitAfter(from,
        "U * 4602 * 404 0 \"TECHKON SpectroDens: the TECHKON device service answers "
        "again; the next measurement connects the device\"",
        10000));
    from = Lines();
    ASSERT_NO_FATAL_FAILURE(ScanEveryRow());
    EXPECT_GE(MvScanletLineAfter(*mProgram, from, "U * 4602 * 204 0 \"\""), 0);
    EXPECT_GE(MvScanletLineAfter(*mProgram, from, "U * 4601 * 1 0 \"Row by row (scan)\""), 0);
    ASSERT_NO_FATAL_FAILURE(TransferAndClose());
    ExpectTransferred(mTransfer + "Measurement-1.txt", "TECHKON SpectroDens", "M0");
    // Its signal handler ends the service cleanly.
    const int status = service->Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The instruments' own times: connecting the eye-one pro 2 is a wait whose connect button
// offers Cancel, and the FD-7's wait for its button too; Cancel is answered at once, the
// instrument not connected, and it connects again afterwards.
TEST_F(ScanletOperatorDevices, EveryWaitOffersCancelAndCancelEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(Start("1"));
    const auto cancelled = [&](const std::string& device, const char* wait) {
        SCOPED_TRACE(device);
        ASSERT_TRUE(WaitAfter(0, std::string("U * 4602 * 404 1 \"") + wait + "\"", 20000));
        const size_t from = Lines();
        mHands.Click(kConnect);
        ASSERT_TRUE(WaitAfter(from, "U * 4602 * 1001 0 \"" + device + ": cancelled\"", 5000));
        // Answered within the Cancel itself: the connect button sent the cancel, not a
        // connection, and the reply came inside that call.
        const int cancel = MvScanletLineAfter(*mProgram, from, "A 1 8105 * 0 0 \"\"");
        ASSERT_GE(cancel, 0);
        EXPECT_EQ(MvScanletLineAfter(*mProgram, from, "A 1 8105 * 1 0 \"\""), -1);
        EXPECT_EQ(MvScanletLineAfter(*mProgram, size_t(cancel), "U 1 4602 * 403 0 \"\""), cancel + 1);
    };
    ASSERT_NO_FATAL_FAILURE(MvScanletChooseDevice(mHands, *mProgram, "eye-one pro 2"));
    mHands.Click(kConnect);
    ASSERT_NO_FATAL_FAILURE(cancelled("eye-one pro 2", "Connecting eye-one pro 2..."));

    ASSERT_NO_FATAL_FAILURE(
        MvScanletChooseDevice(mHands, *mProgram, "Konica Minolta FD-7/5", "eye-one pro 2"));
    mHands.Click(kConnect);
    ASSERT_NO_FATAL_FAILURE(cancelled("Konica Minolta FD-7/5", "Press the button on the instrument"));
    // The instrument connects again once its own wait has run out: the operator presses
    // its button this time.
    const size_t from = Lines();
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(MvScanletLineAfter(*mProgram, from, "U * 4602 * 1002 0 *"), -1);
    ASSERT_NO_FATAL_FAILURE(MvScanletCloseAndExpectExit(mHands, *mProgram));
}

// The MYIRO-1 unplugged at its second reading (FDX_GetMeasureData answers -9997): the
// error in the status line, the device shown as not connected, the patch unmeasured;
// connected again, it measures the chart, and the file names the condition of its
// readings, M0 of its three.
TEST_F(ScanletOperatorDevices, AnInstrumentUnpluggedWhileMeasuringSaysSo)
{
    // Four calls a reading: the patch count, then M0, M1 and M2.
    ASSERT_NO_FATAL_FAILURE(Start("0.01", "FDX_GetMeasureData:4:1:-9997"));
    ASSERT_NO_FATAL_FAILURE(MvScanletChooseDevice(mHands, *mProgram, "MYIRO-1"));
    ASSERT_NO_FATAL_FAILURE(Connect());
    for (const char* item :
        {"U * 7007 * 0 0 \"M0\"", "U * 7007 * 1 0 \"M1\"", "U * 7007 * 2 0 \"M2\"", "U * 7008 * 0 0 \"M0\""})
        EXPECT_TRUE(mProgram->WaitForLine(item, 1000)) << item;
    ASSERT_NO_FATAL_FAILURE(MvScanletClickPatch(mHands, *mProgram, 0));
    const size_t from = Lines();
    ASSERT_NO_FATAL_FAILURE(MvScanletClickPatch(mHands, *mProgram, 1));
    ASSERT_TRUE(mProgram->WaitForLine("U * 4602 * 1002 0 \"MYIRO-1: the instrument does not answer "
                                      "(FDX_ERROR_DISCONNECT); connect it again\"",
        10000));
    EXPECT_GE(MvScanletLineAfter(*mProgram, from, "U * 4602 * 403 0 \"\""), 0);
    EXPECT_EQ(MvScanletLineAfter(*mProgram, from, "U * 3011 * * 0 *"), -1);

    ASSERT_NO_FATAL_FAILURE(Connect());
    for (int patch = 1; patch < kPatches; ++patch)
        ASSERT_NO_FATAL_FAILURE(MvScanletClickPatch(mHands, *mProgram, patch));
    ASSERT_TRUE(mProgram->WaitForLine("U * 2313 * 1 0 *", 10000));
    ASSERT_NO_FATAL_FAILURE(TransferAndClose());
    ExpectTransferred(mTransfer + "Measurement-1.txt", "MYIRO-1", "M0");
}

} // namespace
