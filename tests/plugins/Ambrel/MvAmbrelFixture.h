#pragma once

// The fixture of the Ambrel suites: a host with the plug-in loaded from its own folder,
// the simulated MYIRO SDK reset before each test, helpers for states and readings.
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvAmbrel/MvAmbrel.h"  // the state bits "DeviceStates" answers
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvPluginTest.h"
#include "MvSimFdx.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "MYIRO-1";

class MvAmbrelTest : public MvPluginTest {
protected:
    MvAmbrelTest() : MvPluginTest(kName) {}

    MvMeasDevice* MakeOpen(int mode = kMvModeReflectance)
    {
        Make()->Open();
        mDevice->SetMode(mode);
        ClearCallsAndLog();
        return mDevice;
    }
    // Open, calibrated (event 8) and with the mode's condition applied.
    MvMeasDevice* MakeReady(int mode)
    {
        MakeOpen(mode);
        mDevice->WhiteCalibration();
        Info("Button");
        ClearCallsAndLog();
        return mDevice;
    }
    // The instrument measured on its button.
    static void PressButton()
    {
        MvSimFdx::Fire(1);
        MvSimFdx::Fire(2);
        MvSimFdx::Fire(3, 1, 0);
    }
    unsigned States() { return unsigned(std::stoul(Info("DeviceStates"))); }
};
