// Registration, open outcomes, close, modes and the SDK result texts of the Sorrel plug-in.
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvSorrel/MvSorrel.h"
#include "MvSorrelFixture.h"
#include "MvSystem/MvSleepRecord.h"
#include "MvSystem/MvSystem.h"

namespace {

// Runs the Sorrel device against a simulated SDK and checks its life from registration to release.
// SDK failures are injected with FailNext, and the recorded calls show which functions were
// reached and in which order. The tests share one picture of opening: find the instrument, switch
// property 8 to 1, then gather the device information. A failure after the instrument was found
// has to close it again, and closing sets property 8 back to 0.
TEST_F(MvSorrelTest, RegistersOneDeviceAndStartsInMode1)
{
    EXPECT_EQ(mHost.DeviceNames(), std::vector<std::string>{kName});
    Make();
    EXPECT_EQ(mDevice->GetMode(), kMvModeReflectance);
    EXPECT_TRUE(mHost.HasLogLine("MvSorrel: FD7 SDK version 1.4.2"));
}

// The settling wait after finding the instrument, counted, not timed: the plug-in's sleeps
// are in its own copy of the platform layer, so the same device class runs on this
// process's copy here.
TEST_F(MvSorrelTest, OpenWaitsForTheInstrumentToSettle)
{
    MvMeasDevice* device = CreateSorrel(nullptr);
    ASSERT_NE(device, nullptr);
    // Cleared after the device is made, so only the sleeps of Open are counted.
    ResetSleepRecord();
    device->Open();
    // Copied before the device is destroyed, so sleeps during closing would not enter the result.
    const MvSleepRecord asked = GetSleepRecord();
    MvDestroyMeasDevice(device);
    EXPECT_EQ(asked.calls, 1);
    EXPECT_EQ(asked.nominalMs, 250);
}

TEST_F(MvSorrelTest, OpenSwitchesRemoteModeOnAndLogsTheDeviceInformation)
{
    Make();
    mDevice->Open();
    EXPECT_TRUE(MvSimFx::IsOpen());
    EXPECT_EQ(MvSimFx::GetProperty(8), 1);
    const std::vector<std::string> calls = MvSimKit::CallTexts();
    // Guards the fixed indexes below. Entry 0 is a call made before the search for the instrument
    // and is not compared here.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[1], "DIEnumDevice()");
    EXPECT_EQ(calls[2], "DISetProperty(8, 1)");
    EXPECT_EQ(calls[3], "DIGetDevInfo()");
    EXPECT_TRUE(mHost.HasLogLine("- Device opened"));
    EXPECT_TRUE(mHost.HasLogLine("Serial: 2004711"));
    EXPECT_TRUE(mHost.HasLogLine("FactoryDate: 2019/6/14 9:30:5"));
    EXPECT_TRUE(mHost.HasLogLine("Variation: 100"));

    // With the record emptied, a repeated search by the second Open would be seen.
    MvSimKit::ClearCalls();
    mDevice->Open();  // already open
    EXPECT_EQ(MvSimKit::CountCalls("DIEnumDevice"), 0);

    mDevice->Close();
    // Remote mode is switched off before the close, while the device handle is still open.
    EXPECT_EQ(MvSimKit::CallTexts(), (std::vector<std::string>{"DISetProperty(8, 0)", "DICloseDevice()"}));
    EXPECT_FALSE(MvSimFx::IsOpen());
    MvSimKit::ClearCalls();
    mDevice->Close();  // no handle
    EXPECT_TRUE(MvSimKit::CallTexts().empty());
}

// SDK code 23 from the search becomes MeasDeviceNotFound, while the other codes in the next test
// become DeviceError. No handle was obtained, so DICloseDevice must not be called.
TEST_F(MvSorrelTest, OpenWithoutInstrumentIsError39)
{
    MvSimFx::SetPresent(false);
    Make();
    const Caught error = Catch([&] { mDevice->Open(); });
    EXPECT_EQ(error.code, MvErr::MeasDeviceNotFound);
    EXPECT_EQ(error.file, kErrorFile);
    EXPECT_TRUE(mHost.HasLogLine("- ERROR: Failed to obtain the device handle."));
    EXPECT_TRUE(mHost.HasLogLine("- ERROR CODE: 23"));
    EXPECT_FALSE(mHost.HasLogLine("- Device opened"));
    EXPECT_EQ(MvSimKit::CountCalls("DICloseDevice"), 0);
}

// Any other SDK failure while opening closes the instrument again and reaches the host
// as error 74 with the SDK text.
TEST_F(MvSorrelTest, OpenFailuresCloseAgainAndRaise74)
{
    struct Case {
        const char* function;
        int code;
        const char* description;
        // False where the search itself fails, since there is no handle to close yet. True for the
        // two steps after it.
        bool closes;
        const char* text;  // the SDK text of the code
    };
    // Code 38 has no text of its own here, so the message is the number in parentheses.
    const Case cases[] = {
        {"DIEnumDevice", 9, "Failed to obtain the device handle.", false, "Connection mistakes"},
        {"DIEnumDevice", 28, "Failed to obtain the device handle.", false, "Not support in this version"},
        {"DIEnumDevice", 38, "Failed to obtain the device handle.", false, "(38)"},
        {"DIEnumDevice", 10003, "Failed to obtain the device handle.", false,
            "The query failed because it was not applicable in the present version"},
        {"DISetProperty", 8, "Failed to set Remote Mode", true, "The instrument failed to communicate with"},
        {"DIGetDevInfo", 26, "Failed to gather device informations", true,
            "Spot measurement or calibration process was interrupted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.code));
        MvSimKit::Reset();
        mHost.ClearLog();
        Make();
        // Armed after Make, so the failure hits a call made by Open. It applies once, which lets
        // the second Open succeed.
        MvSimKit::FailNext(c.function, 1, c.code);
        const Caught error = Catch([&] { mDevice->Open(); });
        EXPECT_EQ(error.code, MvErr::DeviceError);
        EXPECT_EQ(error.message, c.text);
        EXPECT_TRUE(mHost.HasLogLine(std::string("- ERROR: ") + c.description));
        EXPECT_TRUE(mHost.HasLogLine("- ERROR CODE: " + std::to_string(c.code)));
        EXPECT_FALSE(mHost.HasLogLine("- Device opened"));
        EXPECT_EQ(MvSimKit::CountCalls("DICloseDevice"), c.closes ? 1 : 0);
        EXPECT_FALSE(MvSimFx::IsOpen());
        // The device is closed: a new Open starts from the beginning and succeeds.
        mDevice->Open();
        EXPECT_TRUE(MvSimFx::IsOpen());
        mHost.Destroy(mDevice);
    }
}

// A failure to switch remote mode off must not keep the close from being tried. Neither error
// leaves Close as an exception, and the second Close makes no SDK call because the handle is gone.
TEST_F(MvSorrelTest, CloseFailuresAreLoggedAndForgetTheHandle)
{
    Make()->Open();
    MvSimKit::FailNext("DISetProperty", 1, 8);
    MvSimKit::FailNext("DICloseDevice", 1, 9);
    mDevice->Close();
    EXPECT_TRUE(mHost.HasLogLine("- DISetProperty failed with error 8"));
    EXPECT_TRUE(mHost.HasLogLine("- DICloseDevice failed with error 9"));
    MvSimKit::ClearCalls();
    mDevice->Close();
    EXPECT_TRUE(MvSimKit::CallTexts().empty());
}

TEST_F(MvSorrelTest, SetModeAcceptsModes1245)
{
    Make();
    // A refused mode must leave the mode of the new device in place, so GetMode is checked after
    // each refusal.
    for (const int mode : {3, 0, 6, -1}) {
        const Caught error = Catch([&] { mDevice->SetMode(mode); });
        EXPECT_EQ(error.code, MvErr::ArgErr) << mode;
        EXPECT_EQ(error.message, "MvSorrel: Measure mode (" + std::to_string(mode) + ") not supported");
        EXPECT_EQ(mDevice->GetMode(), kMvModeReflectance);
    }
    // The order makes each mode differ from the one before it, starting from mode 1. The device is
    // not open, and setting a mode must make no SDK call.
    for (const int mode : {4, 2, 5, 1}) {
        MvSimKit::ClearCalls();
        mDevice->SetMode(mode);
        EXPECT_EQ(mDevice->GetMode(), mode);
        EXPECT_TRUE(MvSimKit::CallTexts().empty());
    }
}

// Destroying an open device must do what Close does: property 8 is back at 0 and the instrument is
// closed.
TEST_F(MvSorrelTest, ReleaseClosesTheInstrument)
{
    Make()->Open();
    mHost.Destroy(mDevice);
    EXPECT_FALSE(MvSimFx::IsOpen());
    EXPECT_EQ(MvSimFx::GetProperty(8), 0);
}

}  // namespace
