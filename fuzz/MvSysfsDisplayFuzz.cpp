// The kernel's DRM connector files over arbitrary bytes, through the monitor list: the
// parts of the input (cut at "@@\n") are the status, enabled, modes and EDID files of one
// connector. Every monitor listed keeps an EDID only when the block has the EDID header.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvFuzzInput.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvSystem/MvSysfsDisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::vector<std::string> parts = MvFuzzParts(data, size, "@@\n", 4);
    const std::string root = MvFuzzTempFolder("MvSysfsDisplayFuzz");
    std::filesystem::create_directories(root + "/card0-DP-1");
    const char* const names[] = {"status", "enabled", "modes", "edid"};
    for (int i = 0; i < 4; ++i)
        MvFuzzWriteFile("MvSysfsDisplayFuzz", std::string("card0-DP-1/") + names[i], parts[size_t(i)]);
    SetDisplayBackEnd(new MvSysfsDisplay(root.c_str()));
    try {
        MvMonitorMgr* monitors = GetMonitorMgr();
        for (int i = 0; i < monitors->GetCount(); ++i) {
            const MvMonitorInfo& info = monitors->GetMonitorInfo(i);
            if (info.mEdidValid != IsValidEDID(info.mEdid))
                std::abort();
        }
    } catch (const MvError&) {
    }
    SetDisplayBackEnd(nullptr);
    return 0;
}
