#pragma once

// The base of the plug-in suites' fixtures: a host with the test binary's staged plug-in
// folder (MV_TEST_PLUGIN_DIR) loaded, the simulated-SDK kit reset and the log emptied
// before each test, the device a test made under the suite's display name, and the
// helpers every suite uses on it.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MvAllocations.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvPluginHarness.h"
#include "MvSimKit.h"


// The calls of function in the simulated-SDK kit's log, as "function(args)".
inline std::vector<std::string> MvCallsOf(const std::string& function)
{
    std::vector<std::string> calls;
    for (const MvSimKit::Call& call : MvSimKit::Calls())
        if (call.function == function)
            calls.push_back(call.Text());
    return calls;
}

class MvPluginTest : public ::testing::Test {
protected:
    explicit MvPluginTest(const char* displayName) : mDisplayName(displayName) {}

    void SetUp() override
    {
        MvSimKit::Reset();
        mHost.ClearLog();
    }

    MvMeasDevice* Make()
    {
        mDevice = mHost.Create(mDisplayName);
        return mDevice;
    }
    // Makes the device and opens it, then forgets the SDK calls and log lines so far.
    MvMeasDevice* MakeOpen()
    {
        Make()->Open();
        ClearCallsAndLog();
        return mDevice;
    }
    // Forgets the SDK calls and the log lines so far.
    void ClearCallsAndLog()
    {
        MvSimKit::ClearCalls();
        mHost.ClearLog();
    }
    std::string Info(const char* key, const char* data = nullptr, int outLen = 1024)
    {
        return MvPluginHarness::Info(mDevice, key, data, outLen);
    }
    // The next reading GetData hands out.
    MvVector Read() { return MvPluginHarness::Read(mDevice); }
    // Readings until the empty vector, which is not included; at most limit.
    std::vector<MvVector> ReadAll(int limit = 10000) { return MvPluginHarness::ReadAll(mDevice, limit); }
    static void ExpectSample(const MvVector& reading, const std::vector<float>& sample, int colorType)
    {
        MvPluginHarness::ExpectSample(reading, sample, colorType);
    }
    // The calls of function in the SDK log, as "function(args)".
    static std::vector<std::string> CallsOf(const std::string& function) { return MvCallsOf(function); }

    MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
    MvMeasDevice* mDevice = nullptr;

private:
    const char* mDisplayName;
};

// The base of the timing fixtures. They run the plug-in at a tenth of real time, not the
// usual hundredth: a poll pause then lasts 5 ms, and the processor share shows the pauses
// rather than the cost of waking up, which under the sanitizer on a loaded machine comes
// near the 0.5 ms pause of the usual scale.
class MvPluginTimingTest : public ::testing::Test {
protected:
    static constexpr double kSlowScale = 0.1;
    static constexpr const char* kSlowScaleText = "0.1";

    void SetUp() override
    {
        // The kit keeps the scale it reads first: the usual one, read under a usual host.
        const MvPluginHarness usual(MV_TEST_PLUGIN_DIR);
        MvSimKit::TimeScale();
        MvSimKit::Reset();
    }
    // The kit's modelled milliseconds for ms of the plug-in's clock.
    static int KitMs(int ms) { return int(ms * kSlowScale / MvSimKit::TimeScale() + 0.5); }
};

// The bytes that small and large work allocate (MvAllocations.h), after one warm-up run
// of warmUp: a cost that a loaded machine does not change, where a step that grows with
// the work done so far shows as it does in time.
inline std::pair<double, double> MvAllocatedBytes(const std::function<void(int)>& work, int warmUp, int small,
    int large)
{
    work(warmUp);
    return {double(MvAllocationsOf([&] { work(small); }).bytes),
        double(MvAllocationsOf([&] { work(large); }).bytes)};
}
