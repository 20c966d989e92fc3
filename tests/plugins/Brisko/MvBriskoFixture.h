#pragma once

// The fixture of the Brisko suites: a host with the plug-in loaded from its own folder
// (which holds the simulated eXact SDK), the simulation reset before each test.
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvExactSdk.h"
#include "MvMath/MvVector.h"
#include "MvPluginTest.h"
#include "MvSimExact.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"

inline constexpr const char* kName = "eXact";
inline constexpr const char* kErrorFile = "Brisko";  // MvError's short form of "Source/MvDevices/MvBrisko"
inline constexpr int kRefl = MV_FOURCC('r', 'e', 'f', 'l');

class MvBriskoTest : public MvPluginTest {
protected:
    MvBriskoTest() : MvPluginTest(kName) {}

    // Open in mode, with the condition line seen last taken in, the logs emptied.
    MvMeasDevice* MakeOpen(int mode = kMvModeReflectance)
    {
        Make()->Open();
        mDevice->SetMode(mode);
        Info("HasFilterChanged");
        ClearCallsAndLog();
        return mDevice;
    }
    int Query() { return std::stoi(Info("QueryDevice")); }
    // The text commands sent, in order.
    static std::vector<std::string> Commands()
    {
        std::vector<std::string> commands;
        for (const MvSimKit::Call& call : MvSimKit::Calls())
            if (call.function == "Execute")
                commands.push_back(call.args);
        return commands;
    }
    // Names of the SDK functions called, in order, leaving out Execute unless asked for.
    static std::vector<std::string> Functions(bool withExecute = false)
    {
        std::vector<std::string> names;
        for (const MvSimKit::Call& call : MvSimKit::Calls())
            if (withExecute || call.function != "Execute")
                names.push_back(call.function);
        return names;
    }
};

// The 36-channel spectrum the device makes of SDK percent values at 400 nm and up:
// value j / 100 at channel j + 2 for the values that fit up to channel 32, the rest
// continued linearly and limited to 0 to the largest value (independent of the device).
inline std::vector<double> ExpectedSpectrum(const std::vector<float>& percent)
{
    std::vector<double> v(36, 0.0);
    const int taken = std::min(int(percent.size()), 31);
    for (int j = 0; j < taken; ++j)
        v[size_t(j + 2)] = double(percent[size_t(j)]) / 100.0;
    const int last = 1 + taken;
    double top = 0.0;
    for (const double x : v)
        top = std::max(top, x);
    auto limit = [&](double x) { return std::min(std::max(x, 0.0), top); };
    for (int i = 1; i >= 0; --i)
        v[size_t(i)] = limit(2.0 * v[size_t(i + 1)] - v[size_t(i + 2)]);
    for (int i = last + 1; i < 36; ++i)
        v[size_t(i)] = limit(2.0 * v[size_t(i - 1)] - v[size_t(i - 2)]);
    return v;
}

inline void ExpectSpectrum(const MvVector& reading, const std::vector<double>& expected)
{
    ASSERT_EQ(reading.GetDim(), int(expected.size()));
    EXPECT_EQ(reading.GetColorType(), kRefl);
    for (int i = 0; i < reading.GetDim(); ++i)
        EXPECT_NEAR(reading[i], expected[size_t(i)], 1e-12) << "channel " << i;
}
