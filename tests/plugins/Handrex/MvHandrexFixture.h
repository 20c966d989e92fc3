#pragma once

// The fixture of the Handrex suites: a host with the plug-in loaded from its own folder,
// the simulated i1Pro 3 SDK reset before each test, helpers for the device's answers.
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvI1Pro3Sdk.h"
#include "MvPluginHarness.h"
#include "MvSimI1Pro3.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "eye-one pro 3";
inline constexpr const char* kErrorFile = "Handrex";  // MvError's short form of "Source/MvDevices/MvHandrex"

class MvHandrexTest : public ::testing::Test {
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
    // Opens with the head given (its sensor text) mounted.
    MvMeasDevice* MakeOpen(const char* head = MvSimI1Pro3::kStandardHead)
    {
        MvSimI1Pro3::SetOption("DeviceHeadSensorKey", head);
        Make()->Open();
        MvSimKit::ClearCalls();
        mHost.ClearLog();
        return mDevice;
    }
    std::string Info(const char* key, const char* data = nullptr, int outLen = 1024)
    {
        return MvPluginHarness::Info(mDevice, key, data, outLen);
    }
    // The SDK modes I1PRO3_Calibrate ran for, in order.
    static std::vector<std::string> CalibratedModes()
    {
        return MvPluginHarness::CalibratedModes("I1PRO3_SetOption", "I1PRO3_Calibrate");
    }

    MvVector Read() { return MvPluginHarness::Read(mDevice); }
    std::vector<MvVector> ReadAll(int limit = 10000) { return MvPluginHarness::ReadAll(mDevice, limit); }
    static void ExpectSample(const MvVector& reading, const std::vector<float>& sample, int colorType)
    {
        MvPluginHarness::ExpectSample(reading, sample, colorType);
    }

    MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
    MvMeasDevice* mDevice = nullptr;
};
