#pragma once

// The fixture of the Handrel suites: a host with the plug-in loaded from its own folder,
// the simulated i1Pro SDK reset before each test, helpers for the device's answers.
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvPluginTest.h"
#include "MvSimI1Pro.h"
#include "MvSimKit.h"
#include "MvMath/MvVector.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "eye-one pro 2";
inline constexpr const char* kErrorFile = "Handrel";  // MvError's short form of "Source/MvDevices/MvHandrel"

class MvHandrelTest : public MvPluginTest {
protected:
    MvHandrelTest() : MvPluginTest(kName) {}

    MvMeasDevice* MakeOpen()
    {
        Make()->Open();
        ClearCallsAndLog();
        return mDevice;
    }
    // The SDK modes I1_Calibrate ran for, in order.
    static std::vector<std::string> CalibratedModes()
    {
        return MvPluginHarness::CalibratedModes("I1_SetOption", "I1_Calibrate");
    }
};

