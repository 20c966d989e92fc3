#pragma once

// The fixture of the Larchet and Fernwick suites: a host with the binary's plug-in loaded
// from its own folder, the simulated FD-9 SDK reset before each test, and helpers that
// set up a chart, announce it and let the instrument run.
#include <cstring>
#include <string>
#include <vector>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"

#include "MvLarchetTestProduct.h"
// The folder of the binary that links these objects.
#ifndef MV_TEST_PLUGIN_DIR
#define MV_TEST_PLUGIN_DIR (LarchetTestProduct().pluginDir)
#endif
#include "MvPluginTest.h"
#include "MvSimFd9.h"
#include "MvSimKit.h"
#include "MvTestSupport.h"

inline const char* const kName = LarchetTestProduct().deviceName;
inline const bool kShowsMyiroName = LarchetTestProduct().showsMyiroName;
inline constexpr const char* kErrorFile = "Larchet";  // MvError's short form of "Source/MvDevices/MvLarchet"

// An int32 of a record at a byte offset, read independently of the SDK header's structs.
inline int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    if (offset + 4 <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The instrument is fed a chart: its events until the queue is empty.
inline void FeedChart()
{
    MvSimFd9::Post(2);
    MvSimFd9::Post(3);
    MvSimFd9::Pump();
}

class MvLarchetTest : public MvPluginTest {
protected:
    MvLarchetTest() : MvPluginTest(kName) {}

    MvMeasDevice* MakeOpen(int mode = kMvModeReflectanceScan)
    {
        Make()->Open();
        mDevice->SetMode(mode);
        ClearCallsAndLog();
        return mDevice;
    }
    // "ChartSetup" with the given keys (text values as they stand).
    void Setup(const std::vector<std::pair<std::string, std::string>>& keys)
    {
        MvDataBase record;
        for (const auto& [key, value] : keys)
            record.SetString(MvString(key.c_str()), MvString(value.c_str()));
        Info("ChartSetup", record.ToString().c_str());
    }
    // A rows x cols chart on one page of the given patch size, 1 gap.
    void SetupGrid(int rows, int cols, bool freeform, int page = 0)
    {
        Setup({{"ModeFreeform", freeform ? "true" : "false"}, {"Rows", std::to_string(rows)},
               {"Cols", std::to_string(cols)}, {"MaxRows", std::to_string(rows)}, {"Page", std::to_string(page)},
               {"PatchWidth", "6"}, {"PatchHeight", "6"}, {"GapWidth", "1"}, {"GapHeight", "1"}});
    }
    static MvVector Cmyk(int i) { return MvVector(4, MvColorType::CMYK, i % 100, 10.0, 20.0, 30.0 + i % 7); }
    // Announces patches CMYK references, then starts the measurement.
    void Announce(int patches)
    {
        for (int i = 0; i < patches; ++i)
            mDevice->Measure(Cmyk(i));
        mDevice->Measure(MvVector());
    }
};
