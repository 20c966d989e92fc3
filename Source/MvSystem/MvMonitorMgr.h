#pragma once

#include <cstdint>
#include <memory>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvSystem/MvDisplayBackEnd.h"
#include "Mvio/MvFileSpec.h"

// Bytes of an EDID block as the monitor list keeps it: the base block and one extension.
constexpr int kMvEdidSize = 256;

// One monitor of the list.
struct MvMonitorInfo {
    int mIndex = 0;           // position in the list
    MvRect mMonitorRect;      // on the virtual desktop
    MvRect mWorkRect;         // the desktop without panels and task bars
    MvString mDeviceName;     // the display device; "Simulated Monitor %d" for simulated ones
    bool mPrimary = false;
    bool mFlag2 = false;      // kept for callers; the manager only initialises it
    MvFileSpec mFileSpec;     // kept for callers; the manager only initialises it
    MvObjectPtr<MvObject> mObject1;  // counted references for callers; null when (re)filled
    MvObjectPtr<MvObject> mObject2;
    uint8_t mEdid[kMvEdidSize] = {};  // zeros when none
    bool mEdidValid = false;          // mEdid passed the header check
    int mValues[4] = {-1, -1, -1, -1};  // kept for callers; the manager only initialises them
    MvString mMonitorDeviceName;      // the monitor device behind the display device
};

// Marks a list of simulated monitors: the empty text and -1 as the manager makes it.
struct MvMonitorSimulationMarker {
    MvString mText;
    int32_t mValue = -1;
};

// The monitors of the desktop, from the display back end or, while the global setting
// "MonitorSimulation" is on, the simulated monitors of the monitor simulation files.
// The list is built on first use and rebuilt only when that setting or the display back
// end changes; monitors attached later are not seen. No lock: one thread at a time.
class MV_EXPORT MvMonitorMgr {
public:
    MvMonitorMgr() = default;
    MvMonitorMgr(const MvMonitorMgr&) = delete;
    MvMonitorMgr& operator=(const MvMonitorMgr&) = delete;

    int GetCount() const { return mMonitors.GetSize(); }
    // MvErr::IndexError for an index outside the list.
    MvRect GetMonitorRect(int index) const;
    MvString GetDeviceName(int index) const;
    const MvMonitorInfo& GetMonitorInfo(int index) const;
    bool IsSimulated() const { return mSimulation != nullptr; }
    // The first monitor whose rectangle holds the point, edges included and whichever
    // corner comes first; 0 when none does.
    int MonitorFromPoint(int32_t x, int32_t y) const;

    // Appends a monitor: its work area is the rectangle less 30 pixels at the bottom, no
    // EDID, the caller fields cleared.
    void AddMonitor(const MvString& name, const MvRect& rect, int index, bool primary);
    // Appends a monitor of the display system: its work area, monitor device and EDID.
    // An EDID of more than kMvEdidSize bytes is ignored; one without the EDID header logs
    // "MonitorMgr::SetEDID for monitor index '%d' failed due to invalid EDID" (category
    // 14, Monitor) and its hex dump (category 15, MonitorVerbose).
    void SetEDID(const MvDisplayMonitor& monitor);

private:
    friend MvMonitorMgr* GetMonitorMgr();
    void Rebuild();

    MvArray<MvMonitorInfo> mMonitors;
    std::unique_ptr<MvMonitorSimulationMarker> mSimulation;
};

// The process-wide list, created and brought up to date on each call.
MV_EXPORT MvMonitorMgr* GetMonitorMgr();

// EDID blocks of kMvEdidSize bytes. Copy and Clear raise MvErr::ArgErr for null blocks.
MV_EXPORT void CopyEDID(uint8_t* destination, const uint8_t* source);
MV_EXPORT void ClearEDID(uint8_t* block);
// Bytes 0 to 7 are 00 FF FF FF FF FF FF 00; false for null.
MV_EXPORT bool IsValidEDID(const uint8_t* block);
// Hex dump of the block; "" for null.
MV_EXPORT MvString DumpEDID(const uint8_t* block);
