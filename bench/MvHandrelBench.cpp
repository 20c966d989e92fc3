// A strip scan through the i1 hand-held plug-ins as a host runs it, over their simulated
// SDKs ("eye-one pro 2" on the i1Pro SDK, "eye-one pro 3" on the i1Pro 3 SDK): one
// Measure per patch with its CMYK reference, the empty Measure that scans, then one
// GetData per patch and the closing empty one. Rows of 2000 and 4000 patches: the time
// per row should grow linearly with the patch count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "MvBenchPlugins.h"
#include "MvColor/Science/MvColors.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"

namespace {

// The manager with the plug-in folder loaded. The simulated instrument's own times (a
// scan takes seconds) are scaled away first, so that only the software is measured.
MvModuleMgr& Manager(const char* name)
{
    static const bool scaled = setenv("MV_TIME_SCALE", "0.0001", 1) == 0;
    (void)scaled;
    return MvBenchPluginManager(name);
}

void BM_StripScan(benchmark::State& state, const char* name)
{
    const int patches = int(state.range(0));
    std::vector<MvVector> row;
    for (int i = 0; i < patches; ++i)
        row.push_back(MvVector(4, MvColorType::CMYK, i % 101, 100 - i % 101, 0.0, 0.0));
    MvMeasDevice* device = Manager(name).Create(name);
    device->Open();
    device->SetMode(kMvModeReflectanceScan);
    device->WhiteCalibration();
    MvVector reading;
    for (auto _ : state) {
        for (const MvVector& patch : row)
            device->Measure(patch);
        device->Measure(MvVector());
        int delivered = 0;
        for (device->GetData(reading); reading.GetDim() > 0; device->GetData(reading))
            ++delivered;
        if (delivered != patches)
            state.SkipWithError("the scan did not deliver every patch");
    }
    state.SetItemsProcessed(state.iterations() * patches);
    device->Close();
    Manager(name).Destroy(name, device);
}
BENCHMARK_CAPTURE(BM_StripScan, Handrel, "eye-one pro 2")->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripScan, Handrex, "eye-one pro 3")->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
