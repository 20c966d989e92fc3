#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

struct MvPoint {
    int32_t x = 0;
    int32_t y = 0;
    constexpr MvPoint() = default;
    constexpr MvPoint(int32_t px, int32_t py) : x(px), y(py) {}
};

// A rectangle on the virtual desktop in pixels: left, top, right, bottom.
struct MvRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr MvRect() = default;
    constexpr MvRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    bool operator==(const MvRect&) const = default;

    constexpr int32_t GetWidth() const { return right - left; }
    constexpr int32_t GetHeight() const { return bottom - top; }
    constexpr int32_t GetY() const { return top; }
    // Edges included, whichever of left/right and top/bottom is the larger.
    constexpr bool Contains(int32_t x, int32_t y) const
    {
        const bool inX = left <= right ? (x >= left && x <= right) : (x >= right && x <= left);
        const bool inY = top <= bottom ? (y >= top && y <= bottom) : (y >= bottom && y <= top);
        return inX && inY;
    }
    constexpr bool Contains(const MvPoint& p) const { return Contains(p.x, p.y); }
};

// Entries per channel of a display gamma ramp; a ramp is 3 such channels, red, green and
// blue one after the other (entry k of channel c at c * kMvGammaRampSize + k).
constexpr int kMvGammaRampSize = 256;

// One monitor as the display system reports it.
struct MvDisplayMonitor {
    MvRect mMonitorRect;
    MvRect mWorkRect;            // the monitor's part of the desktop not taken by panels
    MvString mDeviceName;        // names the display in ReadGammaRamp / WriteGammaRamp
    MvString mMonitorDeviceName; // the monitor device behind the display
    bool mPrimary = false;
    MvArray<uint8_t> mEdid;      // the EDID bytes as the system has them (any length, may be empty)
};

// The narrow interface to the display system: the monitors of the desktop and the gamma
// ramp of each. Implementations: in memory (MvMemoryDisplay), X11 through XRandR
// (NewX11Display) and the kernel's DRM connectors in sysfs (MvSysfsDisplay).
class MV_EXPORT MvDisplayBackEnd {
public:
    virtual ~MvDisplayBackEnd();

    // A short name of the implementation: "Memory", "X11" or "Sysfs".
    virtual const char* GetName() const = 0;
    // Replaces out by the active monitors in the system's order. Raises nothing for a
    // desktop without monitors.
    virtual void EnumMonitors(MvArray<MvDisplayMonitor>& out) = 0;
    // Reads the 3 x 256 ramp of the named display. MvErr::VideocardHasNoGammaTable
    // when there is no such display or its ramp cannot be read.
    virtual void ReadGammaRamp(const MvString& deviceName, uint16_t* ramp) = 0;
    // Writes the ramp. MvErr::VideocardHasNoGammaTable when there is no such display,
    // MvErr::InvalidGammaTable (InvalidGammaTable) when the display refuses the ramp.
    virtual void WriteGammaRamp(const MvString& deviceName, const uint16_t* ramp) = 0;

protected:
    MvDisplayBackEnd() = default;
    MvDisplayBackEnd(const MvDisplayBackEnd&) = delete;
    MvDisplayBackEnd& operator=(const MvDisplayBackEnd&) = delete;
};

// The back end of the process. Chosen on first use: X11 when a display can be opened,
// else the sysfs connectors when the kernel lists a connected one, else an empty
// in-memory display. Callers use it from one thread at a time, as the monitor manager
// and the gamma code do.
MV_EXPORT MvDisplayBackEnd& GetDisplayBackEnd();
// Installs a back end and takes ownership of it (null: choose again on next use). The
// previous one is deleted, so nothing may still be using it. Bumps the generation.
MV_EXPORT void SetDisplayBackEnd(MvDisplayBackEnd* adopted);
// Counts the installations; the monitor manager rebuilds its list when it changes.
MV_EXPORT uint32_t GetDisplayBackEndGeneration();

// The simulated monitors of the monitor simulation (MvDevices), which registers its back
// end here when it is linked in; null otherwise. The monitor manager lists them while the
// "MonitorSimulation" setting is on. Not owned: a registered back end lives until the
// process ends.
MV_EXPORT void SetSimulationBackEnd(MvDisplayBackEnd* backEnd);
MV_EXPORT MvDisplayBackEnd* GetSimulationBackEnd();
