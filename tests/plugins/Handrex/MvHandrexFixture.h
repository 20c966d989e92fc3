#pragma once

// The fixture of the Handrex suites: a host with the plug-in loaded from its own folder,
// the simulated i1Pro 3 SDK reset before each test, helpers for the device's answers.
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvI1Pro3Sdk.h"
#include "../MvHandheldSuite.h"
#include "MvPluginTest.h"
#include "MvSimI1Pro3.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "eye-one pro 3";
inline constexpr const char* kErrorFile = "Handrex";  // MvError's short form of "Source/MvDevices/MvHandrex"

// The plug-in as the shared hand-held suite sees it.
inline const MvHandheldPlugin kHandrex{kName, "MvHandrex", "I1PRO3_", kErrorFile, false,
    "MvHandrex: i1Pro3 SDK Version: 3.1.0.500", {"CreateHandrex", "MvPluginInit", "_ZN9MvHandrex4OpenEv"},
    {
        {1, MvErr::DeviceError, "i1Pro:eException"},
        {12, MvErr::MeasDeviceNotFound, "i1Pro:eDeviceNotConnected"},
        {21, MvErr::DeviceError, "i1Pro:e3StandardHeadNotMounted"},
        {25, MvErr::DeviceError, "i1Pro:e3RawValuesTooHigh"},
        {52, MvErr::DeviceError, "i1Pro:eDeviceCommunicationError"},
        {68, MvErr::DeviceError, "i1Pro:e3StripRecognitionNoSubstrate"},
        {72, MvErr::DeviceError, "i1Pro:eWavelengthShift"},
        {3, MvErr::DeviceError, ""},  // a code without a name: no prefix either
        {99, MvErr::DeviceError, ""},
    }};

class MvHandrexTest : public MvHandheldTest {
protected:
    MvHandrexTest() : MvHandheldTest(kHandrex) {}

    // Opens with the head given (its sensor text) mounted.
    MvMeasDevice* MakeOpen(const char* head = MvSimI1Pro3::kStandardHead)
    {
        MvSimI1Pro3::SetOption("DeviceHeadSensorKey", head);
        Make()->Open();
        ClearCallsAndLog();
        return mDevice;
    }
};
