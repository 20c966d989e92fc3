#pragma once

// The fixture of the Stripola suites: a host with the plug-in loaded from its own folder,
// the simulated Barbieri SDK reset before each test, the user's configuration folder in
// a fresh temporary folder (the SDK folder and the job file land there) and the
// plug-in's log in a file. The plug-in has no InitPlugin, so it writes its log to its
// own default debug output, which MV_DEBUG_LOG sends to that file.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvPluginHarness.h"
#include "MvPluginTest.h"
#include "MvSimKit.h"
#include "MvSimStripolaSdk.h"
#include "MvTestSupport.h"

inline constexpr const char* kPad = "barbieri Spectropad";
inline constexpr const char* kLFP = "barbieri Spectro LFP";
inline constexpr const char* kQb = "barbieri Spectro LFP qb";
inline constexpr const char* kErrorFile = "Stripola";  // MvError's short form of "Source/MvDevices/MvStripola"
inline constexpr int kRefl = MV_FOURCC('r', 'e', 'f', 'l');

// Instrument names of the models the suites use most.
inline constexpr const char* kLFPName = "Spectro LFP 2 RT";  // type 3
inline constexpr const char* kQbName = "Spectro LFP Sqb";     // type 1
inline constexpr const char* kPadName = "Spectropad 2 R";     // type 12

class MvStripolaTest : public ::testing::Test {
protected:
    MvStripolaTest()
    {
        setenv("XDG_CONFIG_HOME", mConfig.Path().c_str(), 1);
        mLogPath = mConfig.File("plugin.log");
        setenv("MV_DEBUG_LOG", mLogPath.c_str(), 1);
    }

    void SetUp() override
    {
        MvSimKit::Reset();
        ClearLog();
    }

    MvMeasDevice* Make(const char* name)
    {
        mDevice = mHost.Create(name);
        return mDevice;
    }
    // A device of the class for the simulated instrument name, opened, in scan mode.
    MvMeasDevice* MakeOpen(const char* className, const char* instrument)
    {
        MvSimSpeclib::SetInstrumentName(instrument);
        Make(className)->Open();
        mDevice->SetMode(kMvModeReflectanceScan);
        MvSimKit::ClearCalls();
        ClearLog();
        return mDevice;
    }
    MvMeasDevice* MakeLFP() { return MakeOpen(kLFP, kLFPName); }
    MvMeasDevice* MakeQb() { return MakeOpen(kQb, kQbName); }
    MvMeasDevice* MakePad() { return MakeOpen(kPad, kPadName); }

    std::string Info(const char* key, const char* data = nullptr, int outLen = 1024)
    {
        return MvPluginHarness::Info(mDevice, key, data, outLen);
    }
    MvVector Read() { return MvPluginHarness::Read(mDevice); }
    std::vector<MvVector> ReadAll(int limit = 10000) { return MvPluginHarness::ReadAll(mDevice, limit); }

    // The calls of function in the SDK log, as "function(args)".
    static std::vector<std::string> CallsOf(const std::string& function) { return MvCallsOf(function); }
    // The calls of the head and text-command ordinals (62, 77, 78), in order.
    static std::vector<std::string> HeadCalls()
    {
        std::vector<std::string> calls;
        for (const MvSimKit::Call& call : MvSimKit::Calls())
            if (call.function == "Speclib_Ord62" || call.function == "Speclib_Ord77" || call.function == "Speclib_Ord78")
                calls.push_back(call.Text());
        return calls;
    }

    // The plug-in's log lines since the last ClearLog.
    std::vector<std::string> LogLines() const
    {
        std::ifstream file(mLogPath);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(file, line))
            lines.push_back(line);
        return lines;
    }
    bool HasLogLine(const std::string& text) const { return CountLogLines(text) > 0; }
    int CountLogLines(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : LogLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    void ClearLog() { std::ofstream(mLogPath, std::ios::trunc); }

    // The SDK folder under the temporary configuration folder, with its final '/'.
    std::string SdkFolder() const { return mConfig.Path().string() + "/Morvane/Stripola/"; }
    std::string JobFile() const { return MvReadWholeFile(SdkFolder() + "BarbieriSpectro.job.txt"); }

    // Describes a chart and prepares it with the empty Measure.
    void Prepare(const char* chartOptions)
    {
        Info("SetChartOpts", chartOptions);
        mDevice->Measure(MvVector());
    }

    MvEnvScope mEnv{"XDG_CONFIG_HOME", "MV_DEBUG_LOG"};
    MvTempDir mConfig;
    std::string mLogPath;
    MvPluginHarness mHost{MV_TEST_PLUGIN_DIR};
    MvMeasDevice* mDevice = nullptr;
};
