#pragma once

#include "MvSystem/MvDisplayBackEnd.h"

// The monitors the kernel's DRM connectors report under /sys/class/drm: every entry
// "card<N>-<connector>" whose "status" is "connected" and whose "enabled" (when present)
// is not "disabled", in name order. The device name is the connector part ("DP-1"), the
// monitor device name the whole entry name; the EDID is the connector's "edid" file.
// Sysfs knows no desktop layout: each monitor gets the size of its preferred mode (first
// line of "modes") and they are placed side by side from (0, 0) in list order; the work
// area is the whole monitor, the first is the primary. The gamma ramps are out of reach
// (they belong to the display server), so ramp calls fail with MvErr::VideocardHasNoGammaTable.
class MV_EXPORT MvSysfsDisplay : public MvDisplayBackEnd {
public:
    // root: the folder holding the connector entries; tests pass a fake tree.
    explicit MvSysfsDisplay(const MvString& root = "/sys/class/drm");

    const char* GetName() const override { return "Sysfs"; }
    void EnumMonitors(MvArray<MvDisplayMonitor>& out) override;
    void ReadGammaRamp(const MvString& deviceName, uint16_t* ramp) override;
    void WriteGammaRamp(const MvString& deviceName, const uint16_t* ramp) override;

    bool HasConnectedMonitor();

private:
    MvString mRoot;
};
