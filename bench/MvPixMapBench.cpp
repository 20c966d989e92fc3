// Image export of charts: a 10,000-patch chart written as a PPM image through the
// registered pixel-map module, once with RGB patches (scaled to codes) and once with
// Lab patches (converted to RGB per pixel).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvPDF/MvHostModules.h"
#include "Mvio/MvFileSpec.h"

namespace {

constexpr int kPatches = 10000;

// Each column of the matrix is one patch and each row one channel.
MvColorChart RandomChart(int type)
{
    // The fixed seed gives the same chart in every run, so timings of separate runs stay
    // comparable.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    MvMatrix colors(3, kPatches, type);
    for (int p = 0; p < kPatches; ++p) {
        if (type == MvColorType::RGB) {
            for (int c = 0; c < 3; ++c)
                colors.GetValueRef(c, p) = 255.0 * unit(random);
        } else {
            // L spans 0 to 100, a and b span -80 to 80: a draw of 0.25 gives L = 25, or a = 160 *
            // 0.25 - 80 = -40.
            colors.GetValueRef(0, p) = 100.0 * unit(random);
            colors.GetValueRef(1, p) = 160.0 * unit(random) - 80.0;
            colors.GetValueRef(2, p) = 160.0 * unit(random) - 80.0;
        }
    }
    MvColorChart chart;
    chart.AddDataSet(colors, 0);
    return chart;
}

void ExportPPM(benchmark::State& state, int type)
{
    // Has to come before the first WriteFile, which finds the PPM writer through this
    // registration.
    MvRegisterHostModules();
    const MvColorChart chart = RandomChart(type);
    // The process id keeps benchmarks running at the same time from writing to one another's file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
        ("mv-pixmap-bench-" + std::to_string(::getpid()) + ".ppm");
    const MvFileSpec file(MvString(path.string().c_str()));
    // Chart and path are built beforehand, so only the export is timed.
    for (auto _ : state)
        chart.WriteFile(file);
    std::filesystem::remove(path);
    // Counts patches, not files, so the reported rate is patches per second.
    state.SetItemsProcessed(state.iterations() * kPatches);
}

void BM_ChartExportPPM_RGB(benchmark::State& state) { ExportPPM(state, MvColorType::RGB); }
void BM_ChartExportPPM_Lab(benchmark::State& state) { ExportPPM(state, MvColorType::Lab); }

}  // namespace

BENCHMARK(BM_ChartExportPPM_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartExportPPM_Lab)->Unit(benchmark::kMillisecond);
