// The Ambrel deliverable as a host drives it: "MYIRO-1" made by name through the module
// manager, opened and closed over the simulated MYIRO SDK, and the state word the SDK's
// events keep.
#include <string>
#include <vector>

#include "MvAmbrelFixture.h"

// Making the device already logs the SDK version, yet must not reach for the instrument:
// connecting is left to Open. The device name is known to the host before a device exists, and
// mode 1 is in force before Open.
TEST_F(MvAmbrelTest, RegistersOneDeviceReadsTheSdkVersionAndStartsInMode1)
{
    EXPECT_EQ(mHost.DeviceNames(), std::vector<std::string>{kName});
    Make();
    EXPECT_TRUE(mHost.HasLogLine("MvAmbrel: MYIRO SDK version 1.4.2"));
    EXPECT_EQ(mDevice->GetMode(), 1);
    EXPECT_EQ(MvSimKit::CountCalls("FDX_Connect"), 0);
}

TEST_F(MvAmbrelTest, OpenConnectsTheFirstPortAndReadsTheMetadata)
{
    // Twenty ports exceed the 16 that Open makes room for. The first listing call passes null to
    // learn the count, the second passes an array of 16, so USB0 to USB15 are logged and USB16 to
    // USB19 are dropped.
    MvSimFdx::SetPortCount(20);
    Make()->Open();
    EXPECT_TRUE(MvSimFdx::HasHandler());
    EXPECT_EQ(MvSimKit::CountCalls("FDX_GetDevicePortList", "null, 0, 0"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("FDX_GetDevicePortList", "ports, 16, 16"), 1);  // capped
    EXPECT_EQ(MvSimKit::CountCalls("FDX_Connect", "USB0, 10"), 1);
    EXPECT_TRUE(mHost.HasLogLine("- 15: [USB] 00001015 (USB15)"));
    EXPECT_FALSE(mHost.HasLogLine("(USB16)"));
    EXPECT_TRUE(mHost.HasLogLine("- Device opened"));
    EXPECT_EQ(Info("SerialNumber"), "1234567");
    EXPECT_EQ(Info("DeviceStates"), "0");

    // Open again does nothing.
    MvSimKit::ClearCalls();
    // The first Open filled both the call record and the log, so both are emptied before the
    // second one is judged by their silence.
    mHost.ClearLog();
    mDevice->Open();
    EXPECT_TRUE(MvSimKit::Calls().empty());
    EXPECT_FALSE(mHost.HasLogLine("MvAmbrel::Open"));
}

TEST_F(MvAmbrelTest, OpenFailuresLeaveTheDeviceClosed)
{
    // The failing function returns result on its next call; null scripts no failure. The code and
    // message are what Open must throw.
    struct Case {
        const char* what;
        int ports;
        const char* failing;
        int result;
        int code;
        std::string message;
    };
    // An empty port list and FDX_ERROR_DISCONNECT (-9997) both mean that no instrument is there
    // and give 39; the other SDK failures give 74. The message is the SDK's name for the result,
    // so -5, which has none, leaves it empty.
    const Case cases[] = {
        {"no port", 0, nullptr, 0, 39, ""},
        {"listing fails", 1, "FDX_GetDevicePortList", -9991, 74, "FDX_ERROR_COMMUNICATION_SEND"},
        {"connect: disconnected", 1, "FDX_Connect", -9997, 39, "FDX_ERROR_DISCONNECT"},
        {"connect fails", 1, "FDX_Connect", -9998, 74, "FDX_ERROR_CONNECT"},
        {"connect: unnamed code", 1, "FDX_Connect", -5, 74, ""},
        {"handler unavailable", 1, "FDX_RegisterDeviceEventHandler", -9994, 74, "FDX_ERROR_INSTRUMENT_UNAVAILABLE"},
        {"handler refused", 1, "FDX_RegisterDeviceEventHandler", -9999, 74, "FDX_ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvSimKit::Reset();
        MvSimFdx::SetPortCount(c.ports);
        if (c.failing)
            MvSimKit::FailNext(c.failing, 1, c.result);
        Make();
        const Caught caught = Catch([&] { mDevice->Open(); });
        EXPECT_EQ(caught.code, c.code);
        EXPECT_EQ(caught.message, c.message);
        EXPECT_EQ(caught.file, "MvAmbrel");  // the short form of "Source/MvDevices/MvAmbrel"
        // Closed: the registration failure handed the instrument back, and Close does nothing.
        const bool connected = c.failing && std::string(c.failing) == "FDX_RegisterDeviceEventHandler";
        // The two handler cases fail after FDX_Connect succeeded, so Open itself must disconnect
        // once. The other five never held a connection.
        EXPECT_EQ(MvSimKit::CountCalls("FDX_Disconnect"), connected ? 1 : 0);
        MvSimKit::ClearCalls();
        mDevice->Close();
        EXPECT_EQ(MvSimKit::CountCalls("FDX_Disconnect"), 0);
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvAmbrelTest, CloseDisconnectsAndLogsAFailure)
{
    MakeOpen();
    // A refused disconnect is logged and not thrown, and the device still counts as closed: the
    // second Close makes no further SDK call.
    MvSimKit::FailNext("FDX_Disconnect", 1, -9981);
    mDevice->Close();
    EXPECT_EQ(MvSimKit::CountCalls("FDX_Disconnect"), 1);
    EXPECT_TRUE(mHost.HasLogLine("FDX_ERROR_CMOS_OVERFLOW (-9981)"));
    MvSimKit::ClearCalls();
    mDevice->Close();
    EXPECT_EQ(MvSimKit::CountCalls("FDX_Disconnect"), 0);
}

TEST_F(MvAmbrelTest, SetModeAcceptsFourModesAndClearsTheInitialisedBit)
{
    MakeReady(kMvModeReflectance);
    ASSERT_EQ(States(), kMvAmbrelCalibrationCompleted | kMvAmbrelDeviceInited);
    // These values lie around and between the accepted modes 1, 2, 4 and 5. A refused mode must
    // leave both the current mode and the state word alone, as the check after the loop shows.
    for (int mode : {0, 3, 6, -1}) {
        const Caught caught = Catch([&] { mDevice->SetMode(mode); });
        EXPECT_EQ(caught.code, 3);
        EXPECT_EQ(caught.message, "MvAmbrel: Measure mode (" + std::to_string(mode) + ") not supported");
    }
    mDevice->SetMode(kMvModeReflectance);  // the current mode changes nothing
    EXPECT_EQ(States(), kMvAmbrelCalibrationCompleted | kMvAmbrelDeviceInited);
    // The order makes each call a real change (1 to 2, 4, 5 and back to 1), since setting the
    // current mode does nothing. Returning to mode 1 does not bring the initialised bit back; the
    // calibration bit survives the changes.
    for (int mode : {2, 4, 5, 1}) {
        mDevice->SetMode(mode);
        EXPECT_EQ(mDevice->GetMode(), mode);
    }
    EXPECT_EQ(States(), kMvAmbrelCalibrationCompleted);
}

TEST_F(MvAmbrelTest, EachEventChangesTheStateWord)
{
    // Each case starts from an empty word, reaches its state through events, then fires one.
    struct Case {
        std::vector<int> before;  // events; -1 stands for the query "Button"
        int event;
        unsigned after;
    };
    // The word that busyEvents builds: 8 completes the calibration, the query applies the
    // condition and sets the initialised bit, 1 waits, 3 completes and 5 reports no response. The
    // query has to follow 8, because an uncalibrated poll applies nothing.
    const unsigned busy = kMvAmbrelCalibrationCompleted | kMvAmbrelDeviceInited | kMvAmbrelMeasureWaiting | kMvAmbrelMeasureCompleted | kMvAmbrelDeviceNoResponse;
    const std::vector<int> busyEvents = {8, -1, 1, 3, 5};
    // Event 0 keeps a completed calibration and drops the rest, 6 replaces the whole word, and 7
    // and 42 change nothing. Events 3 and 4 displace each other's bit but keep the waiting bit, as
    // 8 and 9 do with the calibration bits.
    const Case cases[] = {
        {busyEvents, 0, kMvAmbrelCalibrationCompleted},
        {{9, 1, 4}, 0, 0},
        {{}, 1, kMvAmbrelMeasureWaiting},
        {busyEvents, 2, busy & ~kMvAmbrelMeasureCompleted},
        {{4}, 2, 0},
        {{1, 4}, 3, kMvAmbrelMeasureWaiting | kMvAmbrelMeasureCompleted},
        {{3}, 4, kMvAmbrelMeasureFailed},
        {{8}, 5, kMvAmbrelCalibrationCompleted | kMvAmbrelDeviceNoResponse},
        {busyEvents, 6, kMvAmbrelDeviceDisconnected},
        {{1}, 7, kMvAmbrelMeasureWaiting},
        {{9}, 8, kMvAmbrelCalibrationCompleted},
        {{8, 1}, 9, kMvAmbrelCalibrationFailed | kMvAmbrelMeasureWaiting},
        {{1}, 42, kMvAmbrelMeasureWaiting},
    };
    MakeOpen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Event 0 alone would keep a completed calibration. Event 9 first turns it into a failed
        // one, which 0 does clear, so the pair empties the word whatever the previous case left.
        MvSimFdx::Fire(9);
        MvSimFdx::Fire(0);
        ASSERT_EQ(States(), 0u);
        for (int event : c.before) {
            if (event < 0)
                Info("Button");
            else
                MvSimFdx::Fire(event);
        }
        MvSimFdx::Fire(c.event);
        EXPECT_EQ(States(), c.after);
    }
}

TEST_F(MvAmbrelTest, ScanErrorsOfEventsBecomeTheLastError)
{
    MakeOpen();
    struct Case {
        int error;
        bool stored;
        const char* name;
    };
    // Stored and ignored codes alternate within one range: -9897 is ignored although -9898 and
    // -9896 are kept. The device must therefore pick codes one by one, not by limits.
    const Case cases[] = {
        {-9899, true, "FDX_ERROR_PATCH_NOT_DETECTED"}, {-9898, true, "FDX_ERROR_TOO_FEW_DATA"},
        {-9897, false, "FDX_ERROR_PATCH_NOT_MATCH"},   {-9896, true, "FDX_ERROR_SCAN_SPEED_FAST"},
        {-9893, true, "FDX_ERROR_SCAN_START_LATE"},    {-9892, false, "FDX_ERROR_SCAN_MEASURE_OPERATION_WRONG"},
        {-9999, false, "FDX_ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Info("LastError");  // reads and clears
        MvSimFdx::Fire(4, 0, c.error);
        const std::string last = Info("LastError");
        // The search from position 0 is a prefix test: error 74 and the SDK's name must open the
        // text, while what follows the comma is left open.
        if (c.stored)
            EXPECT_EQ(last.rfind(std::string("Error=74 (") + c.name + ",", 0), 0u) << last;
        else
            EXPECT_EQ(last, "No Error");
    }
}
