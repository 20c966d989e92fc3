#pragma once

// The fixture of the Sorrel suites: a host with the plug-in loaded from its own folder,
// the simulated FD-7/FD-5 SDK reset before each test.
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvPluginHarness.h"
#include "MvSimFx.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "Konica Minolta FD-7/5";
inline constexpr const char* kErrorFile = "Sorrel";  // MvError's short form of "Source/MvDevices/MvSorrel"

class MvSorrelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MvSimKit::Reset();
        mHost.ClearLog();
    }

    MvMeasDevice* Make()
    {
        mDevice = mHost.Create(kName);
        return mDevice;
    }
    MvMeasDevice* MakeOpen(int mode = kMvModeReflectance)
    {
        Make()->Open();
        mDevice->SetMode(mode);
        MvSimKit::ClearCalls();
        mHost.ClearLog();
        return mDevice;
    }
    std::string Info(const char* key, const char* data = nullptr, int outLen = 1024)
    {
        return MvPluginHarness::Info(mDevice, key, data, outLen);
    }
    MvVector Read() { return MvPluginHarness::Read(mDevice); }
    std::vector<MvVector> ReadAll(int limit = 10000) { return MvPluginHarness::ReadAll(mDevice, limit); }
    static void ExpectSample(const MvVector& reading, const std::vector<float>& sample, int colorType)
    {
        MvPluginHarness::ExpectSample(reading, sample, colorType);
    }
    // The calls of function in the SDK log, as "function(args)".
    static std::vector<std::string> CallsOf(const std::string& function)
    {
        std::vector<std::string> calls;
        for (const MvSimKit::Call& call : MvSimKit::Calls())
            if (call.function == function)
                calls.push_back(call.Text());
        return calls;
    }

    MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
    MvMeasDevice* mDevice = nullptr;
};
