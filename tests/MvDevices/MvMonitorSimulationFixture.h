#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MvDevices/MvMonitorSimulation.h"
#include "MvSystem/MvMemoryDisplay.h"
#include "MvTestSupport.h"
#include "MvTools/MvGlobalSettings.h"

// The simulation files live in a fresh configuration folder; the display is in memory
// with one monitor whose ramp is the identity.
class MvMonitorSimulationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", mConfig.Path().c_str(), 1);
        ResetGlobalSettings();
        mDisplay = new MvMemoryDisplay();
        MvDisplayMonitor monitor;
        monitor.mDeviceName = "DP-1";
        monitor.mMonitorRect = MvRect(0, 0, 1920, 1080);
        monitor.mWorkRect = monitor.mMonitorRect;
        monitor.mPrimary = true;
        mDisplay->AddMonitor(monitor);
        SetDisplayBackEnd(mDisplay);
    }
    void TearDown() override
    {
        ResetGlobalSettings();
        SetDisplayBackEnd(nullptr);
    }

    void Write(const char* name, const std::string& text)
    {
        const std::filesystem::path folder = mConfig.Path() / "Morvane";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name) << text;
    }
    void WriteSimulation(const std::string& text) { Write(kMvMonitorSimulationFile, text); }
    void WriteControls(const std::string& text) { Write(kMvMonitorSimulationControlsFile, text); }
    // One monitor "Main" whose section holds the given lines.
    void WriteMonitor(const std::string& lines) { WriteSimulation("Display0 = Main\nMain = \n{\n" + lines + "}\n"); }

    MvTempDir mConfig;
    MvEnvScope mConfigEnv{"XDG_CONFIG_HOME"};  // back before mConfig goes
    MvMemoryDisplay* mDisplay = nullptr;  // owned by the back-end slot
};
