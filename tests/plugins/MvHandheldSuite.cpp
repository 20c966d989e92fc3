// The behaviour both hand-held plug-ins share, run on each through its MvHandheldPlugin:
// the entry points, the SDK reset on unloading, the SDK's errors as the host meets them,
// and the cost of long scans.
#include "MvHandheldSuite.h"

#include <string>
#include <vector>

#include "MvAllocations.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvSystem/MvLibrary.h"
#include "MvTestSupport.h"

TEST_P(MvHandheldSuiteTest, RegistersOneDeviceAndExportsOnlyTheEntryPoints)
{
    EXPECT_EQ(mHost.DeviceNames(), std::vector<std::string>{mPlugin.name});
    MvLibrary* library = mHost.Manager().FindLibrary(mPlugin.library);
    ASSERT_NE(library, nullptr);
    for (const char* name : {"InitPlugin", "RegisterModules", "UnRegisterModules"})
        EXPECT_NE(library->GetFunction(name), nullptr) << name;
    for (const char* name : mPlugin.hiddenSymbols)
        EXPECT_EQ(library->GetFunction(name), nullptr) << name;

    auto registerModules = reinterpret_cast<MvRegisterModulesFn>(library->GetFunction("RegisterModules"));
    registerModules(nullptr);  // a null function registers nothing
    EXPECT_EQ(mHost.DeviceNames().size(), 1u);

    // The plug-in's log reaches the host's stream (InitPlugin).
    Make();
    EXPECT_TRUE(mHost.HasLogLine(mPlugin.sdkVersionLog));
}

TEST_P(MvHandheldSuiteTest, UnloadingResetsTheSdk)
{
    {
        MvPluginHarness second(MV_TEST_PLUGIN_DIR);
        MvSimKit::ClearCalls();
    }  // unloads: UnRegisterModules
    EXPECT_EQ(MvSimKit::CountCalls(Fn("SetGlobalOption"), "Reset, All"), 1);
}

TEST_P(MvHandheldSuiteTest, ConstructionFailsWithTheSdk)
{
    MvSimKit::FailNext(Fn("GetGlobalOption"), 1, 9);
    EXPECT_MV_ERROR(Make(), MvErr::CreateObjectErr);
    EXPECT_TRUE(mHost.HasLogLine("Error: 74 \"" + SdkMessage(9, "i1Pro:eInvalidHandle") + "\""));
}

TEST_P(MvHandheldSuiteTest, SdkErrorsBecomeMvErrorsWithTheErrorNames)
{
    ASSERT_FALSE(mPlugin.sdkErrors.empty());
    MakeOpen();
    for (const MvHandheldPlugin::SdkError& c : mPlugin.sdkErrors) {
        SCOPED_TRACE(c.sdk);
        MvSimKit::FailNext(Fn("GetOption"), 1, c.sdk);
        const Caught error = Catch([&] { Info("SerialNumber"); });
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, SdkMessage(c.sdk, c.name));
        EXPECT_EQ(error.file, mPlugin.errorFile);
    }
}

TEST_P(MvHandheldSuiteTest, LongScansCostLinearly)
{
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    mDevice->WhiteCalibration();
    if (!MvAllocationsCounted())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    auto scanBytes = [this](int patches) {
        const uint64_t start = MvAllocationsSoFar().bytes;
        Scan(patches);
        const size_t delivered = ReadAll(patches + 1).size();
        const uint64_t end = MvAllocationsSoFar().bytes;
        EXPECT_EQ(delivered, size_t(patches));
        MvSimKit::ClearCalls();
        mHost.ClearLog();
        return double(end - start);
    };
    // Four times the patches: linear work allocates four times the bytes, a step that
    // grows with the patches so far sixteen.
    scanBytes(1000);  // warm-up
    const double small = scanBytes(1000);
    const double large = scanBytes(4000);
    EXPECT_LE(large, 6.0 * small) << "1000 patches " << small << " bytes, 4000 patches " << large << " bytes";
}
