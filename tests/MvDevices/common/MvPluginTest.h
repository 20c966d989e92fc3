#pragma once

// The base of the plug-in suites' fixtures: a host with the test binary's staged plug-in
// folder (MV_TEST_PLUGIN_DIR) loaded, the simulated-SDK kit reset and the log emptied
// before each test, the device a test made under the suite's display name, and the
// helpers every suite uses on it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvMath/MvVector.h"
#include "MvPluginHarness.h"
#include "MvSimKit.h"

class MvMeasDevice;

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
    static std::vector<std::string> CallsOf(const std::string& function)
    {
        std::vector<std::string> calls;
        for (const MvSimKit::Call& call : MvSimKit::Calls())
            if (call.function == function)
                calls.push_back(call.Text());
        return calls;
    }

    MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
    MvMeasDevice* mDevice = nullptr;

private:
    const char* mDisplayName;
};
