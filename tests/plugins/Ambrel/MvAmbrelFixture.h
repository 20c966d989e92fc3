#pragma once

// The fixture of the Ambrel suites: a host with the plug-in loaded from its own folder,
// the simulated MYIRO SDK reset before each test, helpers for states and readings.
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvAmbrel/MvAmbrel.h"  // the state bits "DeviceStates" answers
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvPluginHarness.h"
#include "MvSimFdx.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "MYIRO-1";


class MvAmbrelTest : public ::testing::Test {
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
    // Open, calibrated (event 8) and with the mode's condition applied.
    MvMeasDevice* MakeReady(int mode)
    {
        MakeOpen(mode);
        mDevice->WhiteCalibration();
        Info("Button");
        MvSimKit::ClearCalls();
        mHost.ClearLog();
        return mDevice;
    }
    // The instrument measured on its button.
    static void PressButton()
    {
        MvSimFdx::Fire(1);
        MvSimFdx::Fire(2);
        MvSimFdx::Fire(3, 1, 0);
    }
    std::string Info(const char* key, const char* data = nullptr, int outLen = 1024)
    {
        return MvPluginHarness::Info(mDevice, key, data, outLen);
    }
    unsigned States() { return unsigned(std::stoul(Info("DeviceStates"))); }
    MvVector Read() { return MvPluginHarness::Read(mDevice); }
    std::vector<MvVector> ReadAll(int limit = 10000) { return MvPluginHarness::ReadAll(mDevice, limit); }

    MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
    MvMeasDevice* mDevice = nullptr;
};
