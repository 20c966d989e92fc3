// The monitor simulation over arbitrary files: the input up to its first NUL byte is the
// simulation file, the rest the controls file. Counts, rectangles, values and every
// display step answer or fail with an MvError.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "MvCore/MvError.h"
#include "MvDevices/MvMonitorSimulation.h"
#include "MvTools/MvGlobalSettings.h"
#include "MvFuzzTempFolder.h"

namespace {

std::string gFolder;  // the maker's folder in a configuration folder of this process

void Write(const char* name, const uint8_t* data, size_t size)
{
    std::ofstream out(gFolder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& folder = MvFuzzTempFolder("MvMonitorSimulationFuzz");
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ResetGlobalSettings();
    gFolder = folder + "/Morvane";
    mkdir(gFolder.c_str(), 0700);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t first = nul ? size_t(nul - data) : size;
    Write(kMvMonitorSimulationFile, data, first);
    Write(kMvMonitorSimulationControlsFile, data + first + (nul ? 1 : 0), size - first - (nul ? 1 : 0));
    const int count = GetSimulatedMonitorCount();
    if (count < 0 || count > 3)
        std::abort();
    for (int i = 0; i < 3; ++i)
        GetSimulatedMonitorRect(i);
    GetMonitorSimulationValue("Matrix", "x");
    const MvVector rgb(3, MV_FOURCC('R', 'G', 'B', ' '), 128.0, 64.0, 32.0);
    using Step = MvVector (*)(const MvVector&);
    for (Step step : {&SimulateDisplayMatrix, &SimulateDisplayCurves, &SimulateDisplayGains, &SimulateDisplayProfile}) {
        try {
            const MvVector out = step(rgb);
            if (out.GetDim() != 3)
                std::abort();
        } catch (const MvError&) {
        }
    }
    return 0;
}
