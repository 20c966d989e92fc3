// Registration, SDK binding (the three SDK builds), open, close, modes, the command
// protocol, device information and measurement conditions of the Brisko plug-in.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "MvBriskoFixture.h"

namespace {

TEST_F(MvBriskoTest, RegistersTheExactAndBindsItsSdk)
{
    EXPECT_EQ(mHost.DeviceNames(), std::vector<std::string>{"eXact"});
    Make();
    EXPECT_TRUE(mHost.HasLogLine("MvBrisko::MvBrisko()"));
    EXPECT_TRUE(mHost.HasLogLine("- Driver version: 3.1.4.159"));
    EXPECT_TRUE(mHost.HasLogLine("- Interface version: 2.1"));
    EXPECT_EQ(MvSimKit::CountCalls("GetInterfaceVersion"), 1);
    EXPECT_FALSE(MvSimExact::IsConnected());
    EXPECT_EQ(Info("Name"), "eXact");
    EXPECT_EQ(Info("SupportsMode", "5"), "0");  // scanning is known only after Open
}

// A host over one staged plug-in folder, in a test of its own: the plug-in reads its
// folder when it is loaded, and the fixture's host would hold the main folder's copy.
class MvBriskoLoadTest : public ::testing::Test {
protected:
    void SetUp() override { MvSimKit::Reset(); }
};

TEST_F(MvBriskoLoadTest, LoadsTheSdkOfItsOwnFolderOnly)
{
    struct Case {
        const char* folder;
        int code;         // of creating the device
        bool scanning;    // "SupportsMode" 5 after Open
    };
    const Case cases[] = {
        {MV_TEST_PLUGIN_DIR, 0, true},
        {MV_TEST_BRISKO_NOSCAN_DIR, 0, false},  // ScanIsSupported is optional
        {MV_TEST_BRISKO_NOEXECUTE_DIR, MvErr::CreateObjectErr, false},
        {MV_TEST_BRISKO_NOSDK_DIR, MvErr::CreateObjectErr, false},
    };
    // The current folder holds a complete SDK, which must not be taken.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(MV_TEST_PLUGIN_DIR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        MvSimKit::Reset();
        MvPluginHarness host(c.folder);
        MvMeasDevice* device = nullptr;
        const Caught error = Catch([&] { device = host.Create(kName); });
        EXPECT_EQ(error.code, c.code);
        if (c.code) {
            // The create function returned no device rather than throwing; the host names it.
            EXPECT_EQ(error.message, kName);
            EXPECT_TRUE(host.HasLogLine(std::string("- Couldn't load library '") + c.folder + "/libeXact.so'"));
            continue;
        }
        device->Open();
        EXPECT_EQ(MvPluginHarness::Info(device, "SupportsMode", "5"), c.scanning ? "1" : "0");
        device->SetMode(kMvModeReflectanceScan);
        if (!c.scanning) {
            // An empty Measure runs the scan, which this instrument cannot.
            EXPECT_EQ(Catch([&] { device->Measure(MvVector()); }).code, MvErr::UndefProc);
            EXPECT_TRUE(host.HasLogLine("- Scan not supported"));
        }
        host.Destroy(device);
        EXPECT_FALSE(MvSimExact::IsConnected());
    }
    std::filesystem::current_path(saved);
}

TEST_F(MvBriskoTest, OpenConnectsAndReadsTheDeviceInformation)
{
    Make()->Open();
    EXPECT_TRUE(MvSimExact::IsConnected());
    EXPECT_EQ(Commands(), (std::vector<std::string>{"MENU GO HOME", "VERSION GET", "INSTRUMENT GET APERTURE",
        "CALSTATUS GET TIMESTAMP", "MEAS GET FILTERPOSITION", "SCAN GET PREPAREDNESS", "IsM0M1Compliant",
        "VERSION GET", "SERIALNUM GET INST", "SERIALNUM GET OEM", "SERIALNUM GET MODEL"}));
    EXPECT_TRUE(mHost.HasLogLine("Version: eXact 1.50\nSerial: 1234567\nOEM Serial: OEM-4711\nModel: eXact Standard"));
    EXPECT_TRUE(mHost.HasLogLine("- Open was successful"));
    EXPECT_EQ(Info("Instrumentation"),
        "Name: eXact 1.50\nSerial: 1234567\nAperture: 4mm\nLast Calibration: 2026-12-01 08:00:00");
    EXPECT_EQ(Info("SerialNumber"), "1234567");
    EXPECT_EQ(Info("SupportsMode", "5"), "1");

    // A second Open changes nothing.
    MvSimKit::ClearCalls();
    mDevice->Open();
    EXPECT_TRUE(mHost.HasLogLine("- The device is already open"));
    EXPECT_EQ(MvSimKit::CountCalls("Connect"), 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MvBriskoTest, OpenWithoutInstrumentIs39)
{
    MvSimExact::SetPresent(false);
    Make();
    const Caught error = Catch([&] { mDevice->Open(); });
    EXPECT_EQ(error.code, MvErr::MeasDeviceNotFound);
    EXPECT_EQ(error.file, kErrorFile);
    EXPECT_TRUE(mHost.HasLogLine("- Connect failed: No instrument found (error: 3)"));
}

TEST_F(MvBriskoTest, InstrumentNameFallsBack)
{
    struct Case {
        bool version, model;  // whether these commands answer
        const char* name;
    };
    for (const Case& c : {Case{false, true, "eXact Standard"}, Case{false, false, "eXact"}}) {
        SCOPED_TRACE(c.name);
        MvSimKit::Reset();
        MvSimExact::SetReply("VERSION GET", c.version ? "eXact 1.50" : "");
        MvSimExact::SetReply("SERIALNUM GET MODEL", c.model ? "eXact Standard" : "");
        Make()->Open();
        EXPECT_EQ(Info("Instrumentation").substr(0, Info("Instrumentation").find('\n')), std::string("Name: ") + c.name);
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvBriskoTest, ScanSupportNeedsInterfaceFunctionAndPreparedness)
{
    struct Case {
        const char* interface;
        bool sdkSupport;
        const char* prepared;
        bool supported;
        bool asksPreparedness;
    };
    const Case cases[] = {
        {"2.1", true, "1", true, true},
        {"2.1", true, "true", true, true},
        {"2.1", true, "0", false, true},
        {"2.1", true, "", false, true},  // the command fails
        {"2.1", false, "1", false, false},
        {"1.1", true, "1", false, false},  // this interface never scans
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.interface) + " " + c.prepared);
        MvSimKit::Reset();
        MvSimExact::SetInterfaceVersion(c.interface);
        MvSimExact::SetScanSupported(c.sdkSupport);
        MvSimExact::SetReply("SCAN GET PREPAREDNESS", c.prepared);
        Make()->Open();
        EXPECT_EQ(Info("SupportsMode", "5"), c.supported ? "1" : "0");
        EXPECT_EQ(MvSimKit::CountCalls("Execute", "SCAN GET PREPAREDNESS"), c.asksPreparedness ? 1 : 0);
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvBriskoTest, CloseAbortsCalibrationThenScanThenGoesHome)
{
    MakeOpen();
    MvSimExact::SetCalProgress(1);
    mDevice->Close();
    EXPECT_EQ(Functions(true), (std::vector<std::string>{"GetCalProgress", "AbortCalibration", "ScanAbort",
        "ScanGetStatus", "Execute", "Disconnect"}));
    EXPECT_EQ(Commands(), std::vector<std::string>{"MENU GO HOME"});
    EXPECT_TRUE(mHost.HasLogLine("- Disconnected"));
    EXPECT_FALSE(MvSimExact::IsConnected());

    // Closed: nothing more is sent; a new Open connects again.
    MvSimKit::ClearCalls();
    mDevice->Close();
    EXPECT_TRUE(Functions(true).empty());
    mDevice->Open();
    EXPECT_TRUE(MvSimExact::IsConnected());
}

TEST_F(MvBriskoTest, ModesAndTheHomeMenu)
{
    MakeOpen();
    mDevice->SetMode(kMvModeReflectanceScan);
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectanceScan);
    EXPECT_EQ(Commands(), std::vector<std::string>{"MENU GO HOME"});
    EXPECT_TRUE(mHost.HasLogLine("MvBrisko::SetMode(): 5"));
    EXPECT_TRUE(mHost.HasLogLine("MvBrisko::SendMode(): 5"));
    // A running scan is left before the menu changes.
    MvSimExact::OperatorStartsScan();
    MvSimKit::ClearCalls();
    mDevice->SetMode(kMvModeReflectance);
    EXPECT_EQ(Functions(true), (std::vector<std::string>{"ScanGetStatus", "ScanAbort", "Execute"}));
    for (const int mode : {kMvModeEmission, kMvModeTransmission, kMvModeAmbient, 0}) {
        const Caught error = Catch([&] { mDevice->SetMode(mode); });
        EXPECT_EQ(error.code, MvErr::IllegalMeasureMode) << mode;
        EXPECT_EQ(error.file, kErrorFile);
    }
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectance);
}

TEST_F(MvBriskoTest, CommandFailuresAreLoggedNotThrown)
{
    MakeOpen();
    // A failing menu command: logged with the SDK's text, the device goes on.
    MvSimExact::SetReply("MENU GO HOME", "");
    EXPECT_EQ(Info("Cancel"), "");
    EXPECT_TRUE(mHost.HasLogLine("- ERROR: COMMAND 'MENU GO HOME', Command failed: MENU GO HOME (error: 10)"));
    EXPECT_TRUE(mHost.HasLogLine("MvBrisko::SetDeviceModeIdle() - ERROR: Command failed: MENU GO HOME (error: 10)"));

    // Without a connection nothing reaches the SDK's Execute.
    mDevice->Close();
    MvSimKit::ClearCalls();
    mHost.ClearLog();
    EXPECT_EQ(Info("GetMeasurementCondition", "1"), "0");
    EXPECT_EQ(MvSimKit::CountCalls("Execute"), 0);
    EXPECT_TRUE(mHost.HasLogLine("- Device not connected"));
    EXPECT_TRUE(mHost.HasLogLine("- ERROR: COMMAND 'MEAS GET FILTERPOSITION', "));
}

TEST_F(MvBriskoTest, ConditionNamesByInstrument)
{
    struct Case {
        const char* name;
        const char* compliant;
        const char* line0;
        const char* line1;
    };
    const Case cases[] = {
        {"eXact 1.50", "true", "M0/M2/M3", "M1"},
        {"eXact_Xp 2.0", "true", "M0/M1/M2", "M1"},
        {"eXact_Xp 2.0", "1", "M0/M1/M2", "M1"},
        {"eXact_Xp 2.0", "false", "M0/M2", "M1"},
        {"eXact_Xp 2.0", "", "M0/M2", "M1"},  // the command fails
        {"eXact_XP 2.0", "true", "M0/M2/M3", "M1"},  // case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.compliant);
        MvSimKit::Reset();
        MvSimExact::SetReply("VERSION GET", c.name);
        MvSimExact::SetReply("IsM0M1Compliant", c.compliant);
        Make()->Open();
        EXPECT_EQ(Info("GetMeasurementConditionNames"), c.line0);
        std::string tabs = c.line0;
        std::replace(tabs.begin(), tabs.end(), '/', '\t');
        EXPECT_EQ(Info("DataSets"), tabs);
        MvSimExact::SetFilterPosition(1);
        EXPECT_EQ(Info("DataSets"), c.line1);
        EXPECT_EQ(Info("GetMeasurementConditionNames"), c.line0);  // the stored position
        EXPECT_EQ(Info("GetMeasurementCondition", "1"), "1");
        EXPECT_EQ(Info("GetMeasurementConditionNames"), c.line1);
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvBriskoTest, SetMeasurementConditionChoosesFilterAndDataSet)
{
    MakeOpen();
    Info("DataSet", "2");
    Info("SetMeasurementCondition", "1");  // line 1 has one name: the data set stays
    EXPECT_EQ(Info("GetMeasurementCondition"), "1");
    EXPECT_EQ(Info("DataSet"), "2");
    Info("SetMeasurementCondition", "0");
    EXPECT_EQ(Info("GetMeasurementCondition"), "0");
    EXPECT_EQ(Info("DataSet"), "0");
    Info("SetMeasurementCondition", "");  // nothing
    EXPECT_EQ(Info("GetMeasurementCondition"), "0");
    EXPECT_TRUE(Commands().empty());  // nothing goes to the instrument
    EXPECT_EQ(Catch([&] { Info("SetMeasurementCondition", "-1"); }).code, MvErr::ArgErr);
}

TEST_F(MvBriskoTest, ConditionChangeOnTheInstrumentIsReportedOnce)
{
    MakeOpen();
    EXPECT_EQ(Info("HasFilterChanged"), "0");
    MvSimExact::SetFilterPosition(1);
    EXPECT_EQ(Query(), 7);
    EXPECT_TRUE(mHost.HasLogLine("Measurement condition has been changed! Measurement attempt is aborted."));
    EXPECT_EQ(Info("GetMeasurementCondition"), "1");  // taken over from the instrument
    EXPECT_EQ(Info("HasFilterChanged"), "0");
    MvSimExact::SetFilterPosition(0);
    EXPECT_EQ(Info("HasFilterChanged"), "1");
    // During a calibration the question has no answer.
    MvSimExact::SetFilterPosition(1);
    MvSimExact::SetCalProgress(1);
    EXPECT_EQ(Info("HasFilterChanged"), "");
}

using MvBriskoTimingTest = MvPluginTimingTest;

// The busy wait sleeps between its polls: an instrument busy for 1 s after connecting is
// asked for its status at most every 10 ms (a loop without its sleep asks thousands of
// times).
TEST_F(MvBriskoTimingTest, BusyWaitSleepsBetweenPolls)
{
    MvPluginHarness host(MV_TEST_PLUGIN_DIR, kSlowScaleText);
    MvSimKit::Reset();
    MvMeasDevice* device = host.Create(kName);
    MvSimExact::SetBusyOnConnect(KitMs(1000));
    device->Open();
    EXPECT_EQ(MvPluginHarness::Info(device, "SerialNumber"), "1234567");  // read once the instrument was free
    const int polls = MvSimKit::CountCalls("ScanGetStatus") - 1;  // the home menu asks once
    EXPECT_GE(polls, 2);
    EXPECT_LE(polls, 1000 / 10 + 1);
    host.Destroy(device);
}

TEST_F(MvBriskoTest, BusyInstrumentKeepsItsInformationUnread)
{
    // Busy for far longer than the wait's 5 s (a loaded machine can stretch the scaled wait
    // by more than a second's margin): the device information stays unread.
    Make();
    MvSimExact::SetBusyOnConnect(30000);
    mDevice->Open();
    EXPECT_EQ(Info("SerialNumber"), "");
    EXPECT_EQ(Info("Instrumentation"), "");
    EXPECT_TRUE(mHost.HasLogLine("- Open was successful"));
}

}  // namespace
