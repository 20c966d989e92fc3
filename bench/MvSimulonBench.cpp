// A printer chart of 1617 CMYK patches measured through "Simulon (printer)" as a host
// does it: the plug-in loaded from the plug-in folder by the module manager, each patch
// a Measure and a GetData across the plug-in boundary, every reading a 36-value
// reflectance spectrum. Rates in patches per second, spot and scan.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "MvBenchPlugins.h"
#include "MvColor/Science/MvColors.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvDevices/MvPluginHost.h"
#include "MvMath/MvVector.h"

namespace {

constexpr int kPatches = 1617;
constexpr const char* kPrinter = "Simulon (printer)";

// Tone values in 5 % steps, fixed seed: the same chart on every run.
const std::vector<MvVector>& Chart()
{
    static const std::vector<MvVector> chart = [] {
        std::mt19937 random(1617);
        std::uniform_int_distribution<int> step(0, 20);
        std::vector<MvVector> patches;
        for (int i = 0; i < kPatches; ++i)
            patches.push_back(MvVector(4, MvColorType::CMYK, 5.0 * step(random), 5.0 * step(random),
                5.0 * step(random), 5.0 * step(random)));
        return patches;
    }();
    return chart;
}

MvModuleMgr& Manager() { return MvBenchPluginManager(kPrinter); }

void BM_SimulonPrinterChartSpot(benchmark::State& state)
{
    const std::vector<MvVector>& chart = Chart();
    MvMeasDevice* device = Manager().Create(kPrinter);
    device->Open();
    device->SetMode(kMvModeReflectance);
    MvVector reading;
    for (auto _ : state) {
        for (const MvVector& patch : chart) {
            device->Measure(patch);
            device->GetData(reading);
        }
        benchmark::DoNotOptimize(reading.GetDim());
    }
    state.SetItemsProcessed(state.iterations() * kPatches);
    device->Close();
    Manager().Destroy(kPrinter, device);
}
BENCHMARK(BM_SimulonPrinterChartSpot)->Unit(benchmark::kMillisecond);

void BM_SimulonPrinterChartScan(benchmark::State& state)
{
    const std::vector<MvVector>& chart = Chart();
    MvMeasDevice* device = Manager().Create(kPrinter);
    device->Open();
    device->SetMode(kMvModeReflectanceScan);
    MvVector reading;
    for (auto _ : state) {
        for (const MvVector& patch : chart)
            device->Measure(patch);
        device->Measure(MvVector());
        for (device->GetData(reading); reading.GetDim() > 0; device->GetData(reading))
            benchmark::DoNotOptimize(reading[0]);
    }
    state.SetItemsProcessed(state.iterations() * kPatches);
    device->Close();
    Manager().Destroy(kPrinter, device);
}
BENCHMARK(BM_SimulonPrinterChartScan)->Unit(benchmark::kMillisecond);

}  // namespace
