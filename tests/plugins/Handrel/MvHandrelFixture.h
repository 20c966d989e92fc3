#pragma once

// The fixture of the Handrel suites: a host with the plug-in loaded from its own folder,
// the simulated i1Pro SDK reset before each test, helpers for the device's answers.
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "../MvHandheldSuite.h"
#include "MvPluginTest.h"
#include "MvSimI1Pro.h"
#include "MvSimKit.h"
#include "MvMath/MvVector.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "eye-one pro 2";
inline constexpr const char* kErrorFile = "Handrel";  // MvError's short form of "Source/MvDevices/MvHandrel"

// The plug-in as the shared hand-held suite sees it.
inline const MvHandheldPlugin kHandrel{kName, "MvHandrel", "I1_", kErrorFile, true,
    "MvHandrel: i1Pro SDK Version: 4.2.3.1001", {"CreateHandrel", "MvPluginInit", "DebugPrintf", "_ZN9MvHandrel4OpenEv"},
    {
        {1, MvErr::DeviceError, "i1Pro:eException"},
        {11, MvErr::DeviceError, "i1Pro:eDeviceNotOpen"},
        {12, MvErr::MeasDeviceNotFound, "i1Pro:eDeviceNotConnected"},
        {20, MvErr::DeviceError, "i1Pro:eDeviceAlreadyOpen"},
        {52, MvErr::DeviceError, "i1Pro:eDeviceCommunicationError"},
        {67, MvErr::DeviceError, "i1Pro:eDeviceNotMoved"},
        {72, MvErr::DeviceError, "i1Pro:eWavelengthShift"},
        {16, MvErr::DeviceError, ""},  // a code without a name
        {99, MvErr::DeviceError, ""},
    }};

class MvHandrelTest : public MvHandheldTest {
protected:
    MvHandrelTest() : MvHandheldTest(kHandrel) {}
};

