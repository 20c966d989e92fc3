#pragma once

// The fixture of the Handrex suites: a host with the plug-in loaded from its own folder,
// the simulated i1Pro 3 SDK reset before each test, helpers for the device's answers.
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvI1Pro3Sdk.h"
#include "MvPluginTest.h"
#include "MvSimI1Pro3.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "eye-one pro 3";
inline constexpr const char* kErrorFile = "Handrex";  // MvError's short form of "Source/MvDevices/MvHandrex"

class MvHandrexTest : public MvPluginTest {
protected:
    MvHandrexTest() : MvPluginTest(kName) {}

    // Opens with the head given (its sensor text) mounted.
    MvMeasDevice* MakeOpen(const char* head = MvSimI1Pro3::kStandardHead)
    {
        MvSimI1Pro3::SetOption("DeviceHeadSensorKey", head);
        Make()->Open();
        ClearCallsAndLog();
        return mDevice;
    }
    // The SDK modes I1PRO3_Calibrate ran for, in order.
    static std::vector<std::string> CalibratedModes()
    {
        return MvPluginHarness::CalibratedModes("I1PRO3_SetOption", "I1PRO3_Calibrate");
    }
};
