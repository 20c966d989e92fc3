#pragma once

// The fixture of the Sheetor suites: a host with the plug-in loaded from its own folder,
// the simulated i1iSis SDK reset before each test, helpers for layouts and read-outs.
#include <string>
#include <vector>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvPluginTest.h"
#include "MvSimIsis.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "eye-one iSis 2";
inline constexpr const char* kErrorFile = "Sheetor";  // MvError's short form of "Source/MvDevices/MvSheetor"

class MvSheetorTest : public MvPluginTest {
protected:
    MvSheetorTest() : MvPluginTest(kName) {}

    // An open device in mode 5 with a rows x columns chart of 6 x 6 patches.
    void Prepare(int rows, int columns)
    {
        MakeOpen()->SetMode(kMvModeReflectanceScan);
        Info("SetRowCount", std::to_string(rows).c_str());
        Info("SetColCount", std::to_string(columns).c_str());
        Info("SetPatchWidth", "6");
        Info("SetPatchHeight", "6");
    }
    // Announces patches reference patches, then runs the scan.
    void Scan(int patches)
    {
        for (int p = 0; p < patches; ++p)
            mDevice->Measure(MvVector(3, MvColorType::Lab, 50.0, double(p), 0.0));
        mDevice->Measure(MvVector());
    }

    // Readings until the empty vector, which is not included; at most limit.
    std::vector<MvVector> ReadAll(int limit = 100000) { return MvPluginHarness::ReadAll(mDevice, limit); }
    // The reading is the simulation's spectrum of the patch under the condition.
    static void ExpectPatch(const MvVector& reading, const std::string& condition, int row, int column)
    {
        SCOPED_TRACE(condition + " row " + std::to_string(row) + " column " + std::to_string(column));
        MvPluginHarness::ExpectSample(reading, MvSimIsis::Spectrum(condition, row, column), MvColorType::Reflectance);
    }
    // The SDK options set through ISIS_SetOption, "key, value" each, in order.
    static std::vector<std::string> SetOptions()
    {
        std::vector<std::string> options;
        for (const MvSimKit::Call& call : MvSimKit::Calls())
            if (call.function == "ISIS_SetOption")
                options.push_back(call.args);
        return options;
    }
};
