#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "MvSystem/MvDisplayBackEnd.h"

// A display system in memory: the monitors it was given, and a gamma ramp for every
// device name (the identity until one is written), so that gamma code and simulated
// monitors work without a display. The default back end of a machine without one, and
// the back end of tests. All members may be called from any thread.
class MV_EXPORT MvMemoryDisplay : public MvDisplayBackEnd {
public:
    MvMemoryDisplay() = default;

    const char* GetName() const override { return "Memory"; }
    void EnumMonitors(MvArray<MvDisplayMonitor>& out) override;
    void ReadGammaRamp(const MvString& deviceName, uint16_t* ramp) override;
    void WriteGammaRamp(const MvString& deviceName, const uint16_t* ramp) override;

    void AddMonitor(const MvDisplayMonitor& monitor);
    void RemoveAllMonitors();
    // How often EnumMonitors ran.
    int GetEnumCount() const;
    // Without gamma every read and write fails with MvErr::VideocardHasNoGammaTable; a read-only ramp makes
    // writes fail with MvErr::InvalidGammaTable. Both on at start.
    void SetGammaAvailable(bool available);
    void SetGammaWritable(bool writable);

private:
    mutable std::mutex mMutex;
    std::vector<MvDisplayMonitor> mMonitors;
    std::map<std::string, std::vector<uint16_t>> mRamps;  // by device name
    int mEnumCount = 0;
    bool mGammaAvailable = true;
    bool mGammaWritable = true;
};
