/*
 * Serves one process-wide monitor list that GetMonitorMgr creates and refreshes. Each call
 * compares the simulation setting and, without simulation, the back end's generation with those of
 * the last build, and runs Rebuild when either differs. Rebuild empties the list and refills it
 * through AddMonitor for simulated monitors or SetEDID for those of the display system. The
 * lookups read the list as it stands and never refresh it.
 */
#include "MvSystem/MvMonitorMgr.h"

#include <cstring>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvTools/MvGlobalSettings.h"
#include "MvTools/MvTextTools.h"

namespace {

// Room left for a task bar below simulated monitors.
constexpr int32_t kTaskBarHeight = 30;

constexpr uint8_t kEdidHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

MvMonitorMgr* gMonitorMgr = nullptr;
// Whether the list matches the simulation setting and the back end of its last build.
bool gListCurrent = false;
// Back end generation the list was built from; while simulating it keeps its old value, as the
// back end is not consulted then.
uint32_t gListGeneration = 0;

[[noreturn]] void RaiseIndex(int index, int count)
{
    MV_RAISE(IndexError, MvString::Format("monitor index %d outside 0 to %d", index, count - 1).c_str());
}

}  // namespace

MvRect MvMonitorMgr::GetMonitorRect(int index) const { return GetMonitorInfo(index).mMonitorRect; }

MvString MvMonitorMgr::GetDeviceName(int index) const { return GetMonitorInfo(index).mDeviceName; }

// The reference points into the list, so it must not be kept across a GetMonitorMgr call, which
// may rebuild, or across an append. GetMonitorRect and GetDeviceName return copies instead.
const MvMonitorInfo& MvMonitorMgr::GetMonitorInfo(int index) const
{
    if (index < 0 || index >= mMonitors.GetSize())
        RaiseIndex(index, mMonitors.GetSize());
    return mMonitors[index];
}

int MvMonitorMgr::MonitorFromPoint(int32_t x, int32_t y) const
{
    const int count = mMonitors.GetSize();
    const MvMonitorInfo* monitors = mMonitors.GetData();
    for (int i = 0; i < count; ++i) {
        const MvRect& r = monitors[i].mMonitorRect;
        // Both edges count, so neighbours share a border and the lower index wins: with 0 to 1920
        // and 1920 to 3840, x = 1920 belongs to the first.
        const bool insideX = r.left <= r.right ? (x >= r.left && x <= r.right) : (x >= r.right && x <= r.left);
        const bool insideY = r.top <= r.bottom ? (y >= r.top && y <= r.bottom) : (y >= r.bottom && y <= r.top);
        if (insideX && insideY)
            return i;
    }
    // Also the answer for an empty list, where GetMonitorInfo(0) raises IndexError.
    return 0;
}

void MvMonitorMgr::AddMonitor(const MvString& name, const MvRect& rect, int index, bool primary)
{
    MvMonitorInfo info;
    info.mIndex = index;
    info.mDeviceName = name;
    info.mMonitorRect = rect;
    info.mWorkRect = rect;
    // Saturates instead of wrapping for a rectangle at the bottom of the int range.
    info.mWorkRect.bottom = rect.bottom < INT32_MIN + kTaskBarHeight ? INT32_MIN : rect.bottom - kTaskBarHeight;
    info.mPrimary = primary;
    mMonitors.Append(info);
}

void MvMonitorMgr::SetEDID(const MvDisplayMonitor& monitor)
{
    // Taken before AddMonitor appends, so it is the position of the new entry.
    const int index = mMonitors.GetSize();
    AddMonitor(monitor.mDeviceName, monitor.mMonitorRect, index, monitor.mPrimary);
    MvMonitorInfo& info = mMonitors[index];
    // Replaces the work area AddMonitor derived with its task bar allowance by the one the system
    // reported.
    info.mWorkRect = monitor.mWorkRect;
    info.mMonitorDeviceName = monitor.mMonitorDeviceName;

    // Zero-filled so that a short EDID is padded: 128 bytes leave the second half zero. An empty
    // or oversized one leaves only zeros, fails the header check and is logged as well; the
    // monitor stays in the list with mEdidValid false.
    uint8_t block[kMvEdidSize] = {};
    const int size = monitor.mEdid.GetSize();
    if (size > 0 && size <= kMvEdidSize)
        std::memcpy(block, monitor.mEdid.GetData(), size_t(size));
    if (IsValidEDID(block)) {
        CopyEDID(info.mEdid, block);
        info.mEdidValid = true;
        return;
    }
    LogPrintf(kMvLogMonitor, "MonitorMgr::SetEDID for monitor index '%d' failed due to invalid EDID", index);
    LogPrintf(kMvLogMonitorDump, "-> %s", DumpEDID(block).c_str());
}

void MvMonitorMgr::Rebuild()
{
    mMonitors.RemoveAll();
    if (mSimulation) {
        MvArray<MvDisplayMonitor> simulated;
        // Without a simulation back end the list stays empty.
        if (MvDisplayBackEnd* simulation = GetSimulationBackEnd())
            simulation->EnumMonitors(simulated);
        for (int i = 0; i < simulated.GetSize(); ++i)
            AddMonitor(simulated[i].mDeviceName, simulated[i].mMonitorRect, i, simulated[i].mPrimary);
        return;
    }
    MvArray<MvDisplayMonitor> system;
    GetDisplayBackEnd().EnumMonitors(system);
    for (const MvDisplayMonitor& monitor : system)
        SetEDID(monitor);
}

MvMonitorMgr* GetMonitorMgr()
{
    if (!gMonitorMgr)
        gMonitorMgr = new MvMonitorMgr();  // lives until the process ends
    MvMonitorMgr& mgr = *gMonitorMgr;
    const bool simulate =
        GetGlobalBool(kMvGlobalMonitorSimulation.name, kMvGlobalMonitorSimulation.defaultValue, true);
    // The marker must change before Rebuild runs, since Rebuild picks its source by it.
    if (simulate && !mgr.mSimulation) {
        mgr.mSimulation = std::make_unique<MvMonitorSimulationMarker>();
        gListCurrent = false;
    } else if (!simulate && mgr.mSimulation) {
        mgr.mSimulation.reset();
        gListCurrent = false;
    }
    // A new display back end (tests, or the first choice) makes a system list stale.
    uint32_t generation = gListGeneration;
    if (!mgr.mSimulation) {
        // Called first because choosing the back end can change the generation; a number read
        // earlier would be outdated at once and cause a second rebuild on the next call.
        GetDisplayBackEnd();
        generation = GetDisplayBackEndGeneration();
        if (generation != gListGeneration)
            gListCurrent = false;
    }
    if (gListCurrent)
        return &mgr;
    mgr.Rebuild();
    gListGeneration = generation;
    // Set only after Rebuild has returned: if it throws, the flag is still false and the next call
    // builds the list again.
    gListCurrent = true;
    return &mgr;
}

void CopyEDID(uint8_t* destination, const uint8_t* source)
{
    if (!destination || !source)
        MV_RAISE(ArgErr, "CopyEDID: null block");
    // Copies the full kMvEdidSize bytes whatever the EDID's real length, so both blocks must be
    // that large; memmove lets them overlap.
    std::memmove(destination, source, kMvEdidSize);
}

void ClearEDID(uint8_t* block)
{
    if (!block)
        MV_RAISE(ArgErr, "ClearEDID: null block");
    std::memset(block, 0, kMvEdidSize);
}

bool IsValidEDID(const uint8_t* block) { return block && std::memcmp(block, kEdidHeader, sizeof kEdidHeader) == 0; }

MvString DumpEDID(const uint8_t* block) { return HexDump(block, block ? kMvEdidSize : 0); }
