#pragma once

// The fixture of the Handrel suites: a host with the plug-in loaded from its own folder,
// the simulated i1Pro SDK reset before each test, helpers for the device's answers.
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvPluginHarness.h"
#include "MvSimI1Pro.h"
#include "MvSimKit.h"
#include "MvMath/MvVector.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "eye-one pro 2";
inline constexpr const char* kErrorFile = "Handrel";  // MvError's short form of "Source/MvDevices/MvHandrel"

class MvHandrelTest : public ::testing::Test {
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
    MvMeasDevice* MakeOpen()
    {
        Make()->Open();
        MvSimKit::ClearCalls();
        mHost.ClearLog();
        return mDevice;
    }
    std::string Info(const char* key, const char* data = nullptr, int outLen = 1024)
    {
        return MvPluginHarness::Info(mDevice, key, data, outLen);
    }
    // The SDK modes I1_Calibrate ran for, in order.
    static std::vector<std::string> CalibratedModes()
    {
        return MvPluginHarness::CalibratedModes("I1_SetOption", "I1_Calibrate");
    }

    // The next reading GetData hands out.
    MvVector Read() { return MvPluginHarness::Read(mDevice); }
    // Readings until the empty vector, which is not included; at most limit.
    std::vector<MvVector> ReadAll(int limit = 10000) { return MvPluginHarness::ReadAll(mDevice, limit); }
    static void ExpectSample(const MvVector& reading, const std::vector<float>& sample, int colorType)
    {
        MvPluginHarness::ExpectSample(reading, sample, colorType);
    }

    MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
    MvMeasDevice* mDevice = nullptr;
};

