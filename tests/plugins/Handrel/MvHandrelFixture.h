#pragma once

// The fixture of the Handrel suites: a host with the plug-in loaded from its own folder,
// the simulated i1Pro SDK reset before each test, helpers for the device's answers.
#include <functional>
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvPluginHarness.h"
#include "MvSimI1Pro.h"
#include "MvSimKit.h"
#include "MvMath/MvVector.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "eye-one pro 2";
inline constexpr const char* kErrorFile = "Handrel";  // MvError's short form of "Source/MvDevices/MvHandrel"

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

class MvHandrelTest : public ::testing::Test {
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
    // The SDK modes I1_Calibrate ran for, in order.
    static std::vector<std::string> CalibratedModes()
    {
        std::vector<std::string> modes;
        std::string current;
        for (const MvSimKit::Call& call : MvSimKit::Calls()) {
            const std::string prefix = "device0, MeasurementMode, ";
            if (call.function == "I1_SetOption" && call.args.rfind(prefix, 0) == 0)
                current = call.args.substr(prefix.size());
            if (call.function == "I1_Calibrate")
                modes.push_back(current);
        }
        return modes;
    }

    // The next reading GetData hands out.
    MvVector Read()
    {
        MvVector reading;
        mDevice->GetData(reading);
        return reading;
    }
    // Readings until the empty vector, which is not included; at most limit.
    std::vector<MvVector> ReadAll(int limit = 10000)
    {
        std::vector<MvVector> readings;
        for (MvVector reading = Read(); reading.GetDim() > 0 && int(readings.size()) < limit; reading = Read())
            readings.push_back(reading);
        return readings;
    }
    // The reading is the simulated SDK's sample (36 floats) as a 'refl' or 'emis' vector.
    static void ExpectSample(const MvVector& reading, const std::vector<float>& sample, int colorType)
    {
        ASSERT_EQ(reading.GetDim(), 36);
        EXPECT_EQ(reading.GetColorType(), colorType);
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ(reading[i], double(sample[size_t(i)])) << "channel " << i;
    }

    MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
    MvMeasDevice* mDevice = nullptr;
};

