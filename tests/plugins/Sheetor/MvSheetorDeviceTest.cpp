// The Sheetor deliverable as a host drives it: loaded through the module manager,
// "eye-one iSis 2" made by name, opened, closed and ended through the plug-in's destroy
// function, over the simulated i1iSis SDK; the SDK error handler.
#include <string>
#include <vector>

#include "MvSheetorFixture.h"
#include "MvSystem/MvLibrary.h"

// Checks the Sheetor device through three records: its answers to the host, the SDK calls noted by
// the simulation and the lines in the host's log. Tests clear the calls or the log just before the
// step of interest, so that counts and exact lists cover that step alone. Order matters
// throughout: Open looks for the instrument before it registers the error handler, and Close moves
// home before it removes the handler.
TEST_F(MvSheetorTest, RegistersOneDeviceAndExportsOnlyTheEntryPoints)
{
    EXPECT_EQ(mHost.DeviceNames(), std::vector<std::string>{kName});
    MvLibrary* library = mHost.Manager().FindLibrary("MvSheetor");
    ASSERT_NE(library, nullptr);
    for (const char* name : {"InitPlugin", "RegisterModules", "UnRegisterModules"})
        EXPECT_NE(library->GetFunction(name), nullptr) << name;
    for (const char* name : {"CreateSheetor", "MvPluginInit", "_ZN9MvSheetor4OpenEv"})
        EXPECT_EQ(library->GetFunction(name), nullptr) << name;

    Make();
    EXPECT_TRUE(mHost.HasLogLine("MvSheetor: SDK Version 2.3.0.14"));
    EXPECT_EQ(mDevice->GetMode(), 0);
    EXPECT_EQ(Info("GetCurrentRow", ""), "-1");
    EXPECT_EQ(Info("GetBarcodeMode"), "0");
    EXPECT_EQ(Info("GetScanWholeChart"), "0");
    EXPECT_EQ(Info("GetRowCount"), "0");
    EXPECT_EQ(Info("GetMeasurementCondition"), "0");
}

TEST_F(MvSheetorTest, UnloadingResetsTheSdk)
{
    {
        MvPluginHarness second(MV_TEST_PLUGIN_DIR);
        // Cleared once the second host has loaded the plug-in, so the single reset counted below
        // comes from unloading.
        MvSimKit::ClearCalls();
    }  // unloads: UnRegisterModules
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_SetOption", "Reset, All"), 1);
}

TEST_F(MvSheetorTest, OpenReadsTheInstrumentAndBuildsTheLayoutCopy)
{
    Make();
    // Making the device may call the SDK too, and the indexes below need Open's first call at 0.
    MvSimKit::ClearCalls();
    mDevice->Open();
    const std::vector<std::string> calls = MvSimKit::CallTexts();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "ISIS_IsConnected()");
    EXPECT_EQ(calls[1], "ISIS_RegisterErrorHandler(handler)");
    for (const char* line : {"MvSheetor::Open", "Serial number: ISIS2-204512", "White tile ID of the device: WT-8841",
             "Calibration date of the device: 2026-03-14", "Firmware Version of the device: 2.01.07",
             "Available illumination modes of the device: M0;M1;M2", "Max. Chart Size X of the device: 330",
             "- Available measurement modes", "- OpenDevice was successful"})
        EXPECT_TRUE(mHost.HasLogLine(line)) << line;
    // The names are separated by semicolons here, not by tabs as in the Netraline plug-in.
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "M0;M1;M2");
    EXPECT_EQ(Info("Button"), "1");

    // A second Open does nothing and logs nothing.
    MvSimKit::ClearCalls();
    mHost.ClearLog();
    mDevice->Open();
    EXPECT_TRUE(MvSimKit::Calls().empty());
    EXPECT_TRUE(mHost.LogLines().empty());
}

TEST_F(MvSheetorTest, OpenWithoutInstrumentFailsAndStaysClosed)
{
    MvSimIsis::SetConnected(false);
    Make();
    const Caught caught = Catch([&] { mDevice->Open(); });
    EXPECT_EQ(caught.code, MvErr::MeasDeviceNotFound);
    EXPECT_EQ(caught.file, kErrorFile);
    // The connection check comes first, so a failed Open leaves no handler registered.
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_RegisterErrorHandler"), 0);
    EXPECT_MV_ERROR(Info("Button"), MvErr::MeasDeviceNotFound);  // not open
}

TEST_F(MvSheetorTest, CloseMovesHomeBeforeUnregisteringTheHandler)
{
    Make();
    mDevice->Close();  // closed: nothing
    EXPECT_EQ(MvSimKit::CountCalls("ISIS_MoveHome"), 0);
    mDevice->Open();
    MvSimKit::ClearCalls();
    mDevice->Close();
    // The handler must still be registered during the move home, or a failure of that move would
    // go unreported.
    EXPECT_EQ(MvSimKit::CallTexts(), (std::vector<std::string>{"ISIS_MoveHome()", "ISIS_RegisterErrorHandler(null)"}));
    EXPECT_TRUE(mHost.HasLogLine("MvSheetor::Close"));
    EXPECT_MV_ERROR(Info("Button"), MvErr::MeasDeviceNotFound);

    // Destroying an open device closes it the same way.
    mDevice->Open();
    MvSimKit::ClearCalls();
    mHost.Destroy(mDevice);
    EXPECT_EQ(MvSimKit::CallTexts(), (std::vector<std::string>{"ISIS_MoveHome()", "ISIS_RegisterErrorHandler(null)"}));
}

TEST_F(MvSheetorTest, SetModeStoresTheScanAndSpotModesAndRefusesOthers)
{
    Make();
    for (const int mode : {1, 2, 4, 5}) {
        mDevice->SetMode(mode);
        EXPECT_EQ(mDevice->GetMode(), mode);
    }
    // A refused mode leaves the stored one alone: 5 is the last mode accepted by the loop above.
    // Mode 0 is refused although a new device starts with it.
    for (const int mode : {0, 3, 6, -1}) {
        const Caught caught = Catch([&] { mDevice->SetMode(mode); });
        EXPECT_EQ(caught.code, MvErr::IllegalMeasureMode) << mode;
        EXPECT_EQ(caught.file, kErrorFile);
        EXPECT_EQ(mDevice->GetMode(), 5);
    }
    mHost.ClearLog();
    mDevice->SetMode(5);  // the current mode: logged, nothing else
    EXPECT_TRUE(mHost.HasLogLine("MvSheetor::SetMode 5"));
}

TEST_F(MvSheetorTest, SdkFailuresAreLoggedByTheHandlerAndNeverEscapeIntoTheSdk)
{
    MakeOpen();
    // The 7 given here comes back in the log line as both the failure code and the internal code.
    MvSimKit::FailNext("ISIS_MoveHome", 1, 7);
    mDevice->Close();  // the handler runs inside ISIS_MoveHome and returns normally
    EXPECT_TRUE(mHost.HasLogLine(
        "MyISISException: ISIS_MoveHome failed with code 7 (ISIS_MoveHome) internal error code: 7"));
    // Closed all the same, handler unregistered: further failures are not reported.
    mHost.ClearLog();
    // With the handler gone, this failure shows only as an instrument that was not found, and no
    // exception line is logged.
    MvSimKit::FailNext("ISIS_IsConnected", 1, 9);
    EXPECT_MV_ERROR(mDevice->Open(), MvErr::MeasDeviceNotFound);
    EXPECT_FALSE(mHost.HasLogLine("MyISISException"));
}
