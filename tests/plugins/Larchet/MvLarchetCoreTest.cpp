// Registration, open and close by instrument status, modes and the device information,
// through the harness.
#include <filesystem>

#include "MvLarchetFixture.h"
#include "MvTools/MvModuleMgr.h"
#include "Mvio/MvFileSpec.h"

namespace {

// A new device is in reflectance mode before any SetMode, and creating it must not touch the SDK,
// so a host can list and create devices with no instrument attached.
TEST_F(MvLarchetTest, RegistersOneDeviceUnderItsDisplayName)
{
    EXPECT_EQ(mHost.DeviceNames(), std::vector<std::string>{kName});
    EXPECT_EQ(Make()->GetMode(), kMvModeReflectance);
    EXPECT_TRUE(MvSimKit::Calls().empty());  // construction talks to no SDK
}

TEST_F(MvLarchetTest, OpenConnectsTheFirstInstrumentAndLogsItsInformation)
{
    Make()->Open();
    // The whole list is compared, so an extra, missing or reordered call fails the test. The
    // handler is registered before the device list and the connection, and the system information
    // is read both before and after connecting.
    EXPECT_EQ(MvSimKit::CallTexts(),
              (std::vector<std::string>{"FD9_GetSystemInfo()", "FD9_RegisterDisplayImage(0, 0, 0)",
                                        "FD9_RegisterDeviceEventHandler(handler)", "FD9_GetDeviceList(1)",
                                        "FD9_Connect(FD-9 USB0, MYIRO-9)", "FD9_GetSystemInfo()"}));
    EXPECT_TRUE(MvSimFd9::HasHandler());
    EXPECT_TRUE(mHost.HasLogLine("MvLarchet::Open"));
    EXPECT_TRUE(mHost.HasLogLine("MvLarchet: SDK version 1.6.2"));
    EXPECT_TRUE(mHost.HasLogLine("- Connected to FD-9 USB0"));
    EXPECT_TRUE(mHost.HasLogLine("- Device opened"));
    EXPECT_EQ(Info("DeviceState"), "0");

    // Open on an open device does nothing and logs nothing.
    MvSimKit::ClearCalls();
    mHost.ClearLog();
    mDevice->Open();
    EXPECT_TRUE(MvSimKit::Calls().empty());
    EXPECT_TRUE(mHost.LogLines().empty());
}

TEST_F(MvLarchetTest, OpenFailuresAreErrorThirtyNineAfterClose)
{
    struct Case {
        const char* name;
        // The SDK function that fails, or empty for none. It fails once, except for the system
        // information, whose count of -1 keeps it failing for both reads.
        const char* function;
        int code;
        int devices;
        bool opens;
        const char* logLine;  // null: none asked for
        // True only where FD9_Connect had succeeded before Open failed. In the other failing rows
        // there is no connection, and a disconnect call would be wrong.
        bool disconnects;     // the connection made is given back
    };
    const Case cases[] = {
        {"connected", "", 0, 1, true, nullptr, false},
        {"calibration warning still connects", "FD9_Connect", 1901, 1, true, nullptr, false},
        {"connection failure", "FD9_Connect", 1003, 1, false, "- ERROR (1003): Connection failure.", false},
        {"code without a text", "FD9_Connect", 4711, 1, false, "- ERROR (4711): ", false},
        {"no instrument", "", 0, 0, false, "- ERROR: Failed to find devices. No device connected?", false},
        {"device list fails", "FD9_GetDeviceList", 1002, 1, false, "- ERROR (1002): Device detection failure.",
         false},
        {"no information after connecting", "FD9_GetSystemInfo", 1007, 1, false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvSimKit::Reset();
        mHost.ClearLog();
        MvSimKit::SetInt("FD9/Devices", c.devices);
        Make();
        // A failing system information fails both reads; only the one after connecting counts.
        if (*c.function)
            MvSimKit::FailNext(c.function, std::strcmp(c.function, "FD9_GetSystemInfo") == 0 ? -1 : 1, c.code);
        const Caught error = Catch([&] { mDevice->Open(); });
        if (c.opens) {
            EXPECT_EQ(error.code, 0);
        } else {
            EXPECT_EQ(error.code, MvErr::MeasDeviceNotFound);
            EXPECT_EQ(error.file, kErrorFile);
        }
        if (c.logLine) {
            EXPECT_TRUE(mHost.HasLogLine(c.logLine)) << c.logLine;
        }
        EXPECT_EQ(MvSimKit::CountCalls("FD9_Disconnect"), c.disconnects ? 1 : 0);
        if (c.disconnects) {
            EXPECT_FALSE(MvSimFd9::HasHandler());
        }
        // Code 1901 from FD9_Connect counts as a warning: the device stays open and no error line
        // is written, unlike 1003 and 4711, which end the Open.
        if (c.code == 1901) {
            EXPECT_FALSE(mHost.HasLogLine("- ERROR (1901)"));
        }
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvLarchetTest, CloseStopsOrEndsTheMeasurementByInstrumentStatus)
{
    struct Case {
        // The rows sit on the edges where the behaviour changes: 8 stops but 9 exits, 10 exits but
        // 11 does nothing, and the same change lies between 103 and 104 and between 206 and 207.
        int status;  // -1: the status query fails
        bool stops;
        bool exits;
    };
    const Case cases[] = {
        {0, false, false},   {1, false, false},   {2, true, false},    {5, true, false},   {8, true, false},
        {9, false, true},    {10, false, true},   {11, false, false},  {101, false, true}, {103, false, true},
        {104, false, false}, {201, false, true},  {206, false, true},  {207, false, false}, {301, false, true},
        {-1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        MvSimKit::Reset();
        MakeOpen();
        if (c.status < 0)
            MvSimKit::FailNext("FD9_GetStatus", 1, 1102);
        else
            MvSimKit::SetInt("FD9/Status", c.status);
        mDevice->Close();
        EXPECT_EQ(CallsOf("FD9_StopMeasurement"), c.stops ? std::vector<std::string>{"FD9_StopMeasurement(true)"}
                                                          : std::vector<std::string>{});
        EXPECT_EQ(CallsOf("FD9_ExitMeasurement"), c.exits ? std::vector<std::string>{"FD9_ExitMeasurement(0, 0)"}
                                                          : std::vector<std::string>{});
        // Whatever the status asks for, and even when it can't be read, Close goes on to
        // disconnect once and to take the handler out by registering null.
        EXPECT_EQ(MvSimKit::CountCalls("FD9_Disconnect"), 1);
        EXPECT_EQ(MvSimKit::CountCalls("FD9_RegisterDeviceEventHandler", "null"), 1);
        EXPECT_FALSE(MvSimFd9::HasHandler());
        if (c.status < 0) {
            EXPECT_TRUE(
                mHost.HasLogLine("- ERROR (1102): Couldn't use with disconnect state. - MvLarchet::GetDeviceStatus()"));
        }

        // Closed: a second Close only clears the data.
        MvSimKit::ClearCalls();
        mDevice->Close();
        EXPECT_TRUE(MvSimKit::Calls().empty());
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvLarchetTest, CloseLogsFailuresAndStillDisconnects)
{
    MakeOpen();
    // Status 4 is one of those that make Close stop the measurement, so the first queued failure
    // is reached. Close is called without Catch: both failures may only be logged, and the steps
    // after them still have to run.
    MvSimKit::SetInt("FD9/Status", 4);
    MvSimKit::FailNext("FD9_StopMeasurement", 1, 1101);
    MvSimKit::FailNext("FD9_Disconnect", 1, 1004);
    mDevice->Close();
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (1101): Busy (being processed). - FD9_StopMeasurement(true)"));
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (1004): Disconnection failure."));
    EXPECT_FALSE(MvSimFd9::HasHandler());
    // The device counts as closed: Open connects again.
    MvSimKit::ClearCalls();
    mDevice->Open();
    EXPECT_EQ(MvSimKit::CountCalls("FD9_Connect"), 1);
}

TEST_F(MvLarchetTest, DestroyClosesTheDevice)
{
    MakeOpen();
    // The host does not call Close first. Destroying an open device has to disconnect it and
    // remove the handler, so that no event can reach a deleted object.
    mHost.Destroy(mDevice);
    EXPECT_EQ(MvSimKit::CountCalls("FD9_Disconnect"), 1);
    EXPECT_FALSE(MvSimFd9::HasHandler());
}

// The device is never opened here. A mode is only stored, so the SDK sees no call, a refused mode
// leaves the old one in place, and setting the current mode again is allowed.
TEST_F(MvLarchetTest, OnlyModesOneAndFiveAreAccepted)
{
    Make();
    for (int mode : {0, 2, 3, 4, 6, -1}) {
        SCOPED_TRACE(mode);
        const Caught error = Catch([&] { mDevice->SetMode(mode); });
        EXPECT_EQ(error.code, MvErr::ArgErr);
        EXPECT_EQ(error.message, "MvLarchet: Measure mode (" + std::to_string(mode) + ") not supported");
        EXPECT_EQ(error.file, kErrorFile);
        EXPECT_EQ(mDevice->GetMode(), kMvModeReflectance);
    }
    mDevice->SetMode(kMvModeReflectanceScan);
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectanceScan);
    mDevice->SetMode(kMvModeReflectanceScan);
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectanceScan);
    mDevice->SetMode(kMvModeReflectance);
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectance);
    EXPECT_TRUE(MvSimKit::Calls().empty());
}

TEST_F(MvLarchetTest, DeviceInformationFromTheSystemInformation)
{
    FD9_SystemInfo info = MvSimFd9::DefaultSystemInfo();
    // Copied with memcpy because of the NUL in the middle: the "X" behind it must not appear in
    // the answer. The product name below fills all 32 bytes, so reading it has to stop at the
    // field's width.
    std::memcpy(info.productCode, "F9\0X", 4);  // fixed-width fields end at their first NUL
    std::memcpy(info.productName, "KONICA MINOLTA FD-9 0123456789AB", 32);  // the whole field, no NUL
    MvSimFd9::SetSystemInfo(info);
    MakeOpen();
    // Where the product shows its own name, only the leading 19 characters are replaced and the
    // rest of the field is kept.
    const std::string product = kShowsMyiroName ? "MYIRO-9 0123456789AB" : "KONICA MINOLTA FD-9 0123456789AB";
    const std::string expected = "ProductName: " + product +
                                 "\nProductCode: F9\nSerialNumber: 30012345\nFirmwareVersion: 2.11.7\n"
                                 "FactoryCalibrationDate: 21-03-09\nFirstMeasurementDate: 22-11-30\n"
                                 "MacAddress: 00-1a-2b-c3-d4-ff\n";
    EXPECT_EQ(Info("Instrumentation"), expected);

    // The replacement is case-sensitive.
    std::strcpy(info.productName, "Konica Minolta FD-9");
    MvSimFd9::SetSystemInfo(info);
    mDevice->Close();
    mDevice->Open();
    // 33 characters are the 13 of "ProductName: ", the 19 of the name and the line feed. The line
    // feed matters: the field still holds the old digits behind the new NUL, and they must not be
    // read.
    EXPECT_EQ(Info("Instrumentation").substr(0, 33), "ProductName: Konica Minolta FD-9\n");
}

// A plug-in library of these two names that cannot be loaded is only logged: a host
// loading a damaged copy of the real library goes on without an error.
TEST_F(MvLarchetTest, AFailedLoadOfThisPluginIsOnlyLogged)
{
    // Named, so that it lasts until the end of the test and still covers the load at the bottom.
    const MvDebugCategoriesScope categories;
    MvTempDir temp;
    const std::filesystem::path real = std::filesystem::path(MV_TEST_PLUGIN_DIR) / (std::string(LarchetTestProduct().pluginFile) + ".so");
    std::string bytes = MvReadWholeFile(std::filesystem::canonical(real));
    // Makes sure a real library was read before a byte of it is changed; an empty string would
    // have no second byte to overwrite.
    ASSERT_GT(bytes.size(), 4096u);
    bytes[1] = 'X';  // the ELF signature: the loader refuses it at once
    // The copy keeps the plug-in's file name, because only a failed load under that name is passed
    // over with a log line.
    const std::filesystem::path broken = temp.Path() / (std::string(LarchetTestProduct().pluginFile) + ".so");
    MvWriteWholeFile(broken, bytes);
    mHost.ClearLog();
    MvModuleMgr manager;
    MvFileSpec folder;
    // The path ends with a slash so that it is taken as a folder and not as a file name.
    folder.SetPath(MvString((temp.Path().string() + "/").c_str()));
    const Caught error = Catch([&] { manager.LoadLibraries(folder, 1); });
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(manager.GetModuleCount(), 0);
    EXPECT_TRUE(mHost.HasLogLine("Library not loaded! (" + broken.string() + ")"));
}

}  // namespace
