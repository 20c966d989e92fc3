#pragma once

// The fixture of the Sorrel suites: a host with the plug-in loaded from its own folder,
// the simulated FD-7/FD-5 SDK reset before each test.
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvPluginTest.h"
#include "MvSimFx.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "Konica Minolta FD-7/5";
inline constexpr const char* kErrorFile = "Sorrel";  // MvError's short form of "Source/MvDevices/MvSorrel"

class MvSorrelTest : public MvPluginTest {
protected:
    MvSorrelTest() : MvPluginTest(kName) {}

    MvMeasDevice* MakeOpen(int mode = kMvModeReflectance)
    {
        Make()->Open();
        mDevice->SetMode(mode);
        ClearCallsAndLog();
        return mDevice;
    }
};
