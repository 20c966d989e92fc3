// A strip scan through "eye-one pro 2" as a host runs it, over the simulated i1Pro SDK:
// one Measure per patch with its CMYK reference, the empty Measure that scans, then one
// GetData per patch and the closing empty one. Rows of 2000 and 4000 patches: the time
// per row should grow linearly with the patch count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MvColor/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvTools/MvModuleMgr.h"
#include "Mvio/MvFileSpec.h"

namespace {

constexpr const char* kName = "eye-one pro 2";

// The manager with the plug-in folder loaded. The simulated instrument's own times (a
// scan takes seconds) are scaled away so that only the software is measured.
MvModuleMgr& Manager()
{
    static MvModuleMgr* manager = [] {
        setenv("MV_TIME_SCALE", "0.0001", 1);
        auto* m = new MvModuleMgr;
        try {
            MvFileSpec folder;
            folder.SetPath(MV_PLUGIN_DIR);
            m->LoadLibraries(folder, 1);
        } catch (const MvError& e) {
            std::fprintf(stderr, "loading %s: %s\n", MV_PLUGIN_DIR, e.GetMessage() ? e.GetMessage() : "");
        }
        if (m->FindModule(kName) < 0) {
            std::fprintf(stderr, "no \"%s\" in %s\n", kName, MV_PLUGIN_DIR);
            std::exit(1);
        }
        return m;
    }();
    return *manager;
}

void BM_HandrelStripScan(benchmark::State& state)
{
    const int patches = int(state.range(0));
    std::vector<MvVector> row;
    for (int i = 0; i < patches; ++i)
        row.push_back(MvVector(4, MvColorType::CMYK, i % 101, 100 - i % 101, 0.0, 0.0));
    MvMeasDevice* device = Manager().Create(kName);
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
    Manager().Destroy(kName, device);
}
BENCHMARK(BM_HandrelStripScan)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
