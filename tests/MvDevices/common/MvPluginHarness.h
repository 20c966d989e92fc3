#pragma once

// The plug-in test harness: a host as the measuring program is one. It loads a plug-in
// folder through MvModuleMgr with a host object whose debug stream collects the
// plug-in's log lines, creates and destroys devices by display name and drives their
// slots. Test binaries of plug-ins build on it:
//
//     class MvHandrelTest : public ::testing::Test {
//     protected:
//         void SetUp() override { MvSimKit::Reset(); }
//         MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
//     };
//     MvMeasDevice* device = mHost.Create("eye-one pro 2");
//     device->Open();
//     EXPECT_TRUE(mHost.HasLogLine("- OpenDevice was successful"));
//
// A plug-in's state is process-wide (one SDK handle per loaded library, and the module
// manager never unloads the i1 plug-ins), so each plug-in gets its own test binary
// (mv_add_plugin_tests in tests/plugins) and each test resets the simulation.
//
// Time: the harness sets MV_TIME_SCALE to kTestTimeScale before it loads anything, so
// the plug-in's copy of the platform layer and the simulated SDKs read that scale and
// every fixed wait takes a hundredth of its time; the old value is put back afterwards
// (the libraries keep the scale they read).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MvDevices/MvPluginHost.h"
#include "MvTools/MvModuleMgr.h"

class MvMeasDevice;
class MvStream;
class MvVector;

// What an MvError that reached the host carried.
struct Caught {
    int code = 0;
    std::string message;
    std::string file;
};
// The MvError that body throws; code 0 when it throws none.
Caught Catch(const std::function<void()>& body);

class MvPluginHarness {
public:
    static constexpr double kTestTimeScale = 0.01;
    static constexpr const char* kTestTimeScaleText = "0.01";

    // Loads every plug-in of folder (the test binary's staged plug-in folder); a failed
    // load is a test failure, not an exception. A plug-in loaded afresh takes timeScale
    // (a text as MV_TIME_SCALE holds it); the simulated-SDK kit keeps the scale it read
    // first, so a test with another scale converts its modelled times.
    explicit MvPluginHarness(const std::string& folder, const char* timeScale = kTestTimeScaleText);
    // Destroys the devices still alive, unloads the libraries, restores log and scale.
    ~MvPluginHarness();
    MvPluginHarness(const MvPluginHarness&) = delete;
    MvPluginHarness& operator=(const MvPluginHarness&) = delete;

    MvModuleMgr& Manager() { return mManager; }
    // Display names of the registered modules of type "MvMeasDevice", in order.
    std::vector<std::string> DeviceNames();

    // A new device by display name; errors pass out as MvError.
    MvMeasDevice* Create(const std::string& displayName);
    // Ends a device made by Create through the plug-in's destroy function.
    void Destroy(MvMeasDevice* device);

    // GetInfo with an out buffer of outLen bytes; the answer up to its NUL.
    static std::string Info(MvMeasDevice* device, const char* key, const char* data = nullptr, int outLen = 1024);
    // The next reading GetData hands out.
    static MvVector Read(MvMeasDevice* device);
    // Readings until the empty vector, which is not included; at most limit.
    static std::vector<MvVector> ReadAll(MvMeasDevice* device, int limit = 10000);

    // The reading is the simulated SDK's sample (its floats) as a vector of colorType.
    static void ExpectSample(const MvVector& reading, const std::vector<float>& sample, int colorType);
    // The SDK modes a simulated SDK calibrated, in order: the "MeasurementMode" each call
    // of calibrate found set by setOption (calls of the simulated-SDK kit's log).
    static std::vector<std::string> CalibratedModes(const std::string& setOption, const std::string& calibrate);

    // Log lines the plug-ins (and this process) wrote since the start or ClearLog, each
    // without its line end. Thread-safe: SDK threads log too.
    std::vector<std::string> LogLines() const;
    // True when a line contains text.
    bool HasLogLine(const std::string& text) const;
    // Lines that contain text.
    int CountLogLines(const std::string& text) const;
    void ClearLog();

private:
    class Capture;

    Capture* mCapture;  // one reference of ours
    MvStream* mPreviousLog;  // the log stream of this process before, referenced
    MvPluginHost* mHostObject = nullptr;
    MvModuleMgr mManager;
    std::vector<std::pair<std::string, MvMeasDevice*>> mDevices;  // alive, by display name
    std::optional<std::string> mSavedScale;
};
