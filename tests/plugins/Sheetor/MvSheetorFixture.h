#pragma once

// The fixture of the Sheetor suites: a host with the plug-in loaded from its own folder,
// the simulated i1iSis SDK reset before each test, helpers for layouts and read-outs.
#include <functional>
#include <string>
#include <vector>

#include "MvColor/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvPluginHarness.h"
#include "MvSimIsis.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "eye-one iSis 2";
inline constexpr const char* kErrorFile = "Sheetor";  // MvError's short form of "Source/MvDevices/MvSheetor"

struct Caught {
    int code = 0;
    std::string message;
    std::string file;
};

// The MvError that body throws; code 0 when it throws none.
inline Caught Catch(const std::function<void()>& body)
{
    try {
        body();
    } catch (const MvError& error) {
        return Caught{error.GetCode(), error.GetMessage() ? error.GetMessage() : "",
            error.GetFile() ? error.GetFile() : ""};
    }
    return Caught{};
}

class MvSheetorTest : public ::testing::Test {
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

    MvVector Read()
    {
        MvVector reading;
        mDevice->GetData(reading);
        return reading;
    }
    // Readings until the empty vector, which is not included; at most limit.
    std::vector<MvVector> ReadAll(int limit = 100000)
    {
        std::vector<MvVector> readings;
        for (MvVector reading = Read(); reading.GetDim() > 0 && int(readings.size()) < limit; reading = Read())
            readings.push_back(reading);
        return readings;
    }
    // The reading is the simulation's spectrum of the patch under the condition.
    static void ExpectPatch(const MvVector& reading, const std::string& condition, int row, int column)
    {
        ASSERT_EQ(reading.GetDim(), 36);
        EXPECT_EQ(reading.GetColorType(), MvColorType::Reflectance);
        const std::vector<float> expected = MvSimIsis::Spectrum(condition, row, column);
        for (int i = 0; i < 36; ++i)
            ASSERT_EQ(reading[i], double(expected[size_t(i)]))
                << condition << " row " << row << " column " << column << " channel " << i;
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

    MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
    MvMeasDevice* mDevice = nullptr;
};
