// CGATS text: reading every data set of a file through the data cache, loading a chart
// through its file constructor (dispatch, cache, reader, channel names), and writing a
// table, against Little CMS 2 (cmsIT8LoadFromFile with every value read by row and
// column, cmsIT8SaveToFile) on FOGRA39L.ti3 and on a synthetic 10,000-patch file of 45
// fields (id, name, CMYK, Lab and 36 spectral bands).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "MvBenchVersus.h"
#include "MvColor/ChartFiles/MvColorDataCache.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Charts/MvIT8Format.h"

#ifdef MV_BENCH_LCMS2
#include <lcms2.h>
#endif

namespace {

// Times reading and writing of CGATS tables, with the benchmark argument choosing the input
// through FileOf: 0 is the installed chart, 1 the generated file. The read benchmarks open and
// parse the file again on each pass, while the write benchmarks load the table once before timing
// and then save it repeatedly to a fixed path in the temporary directory. The peer functions
// follow the same split, so load cost counts in the same places on both sides.
const char* kFogra = "/usr/share/color/icc/FOGRA39L.ti3";

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The synthetic spectral file, written once.
const std::string& SpectralFile()
{
    // The initialiser of a function-local static runs on the first call only; later calls return
    // the stored path. Mode "wb" truncates, so a file left by an earlier process is replaced.
    static const std::string path = [] {
        const std::string p = TempPath("mv-bench-spectral-10000.ti3");
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fprintf(f, "CGATS.17\nORIGINATOR \"bench\"\nNUMBER_OF_FIELDS 45\nBEGIN_DATA_FORMAT\n"
                        "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B");
        // 380 to 730 in steps of 10 gives 36 columns, which with the nine named above makes the
        // declared 45. The data loop below has to write the same number of bands.
        for (int w = 380; w <= 730; w += 10)
            std::fprintf(f, " SPECTRAL_NM_%d", w);
        std::fprintf(f, "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 10000\nBEGIN_DATA\n");
        // The fixed seed repeats the same sequence in each run, which keeps timings comparable.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int p = 0; p < 10000; ++p) {
            std::fprintf(f, "%d P%d", p + 1, p + 1);
            for (int c = 0; c < 4; ++c)
                std::fprintf(f, " %.2f", 100.0 * u(random));
            // L falls in 0..100, a and b in -50..50: a draw of 0.25 gives 25 for L but -25 for a
            // or b.
            std::fprintf(f, " %.3f %.3f %.3f", 100.0 * u(random), 100.0 * u(random) - 50.0, 100.0 * u(random) - 50.0);
            for (int b = 0; b < 36; ++b)
                std::fprintf(f, " %.5f", u(random));
            std::fprintf(f, "\n");
        }
        std::fprintf(f, "END_DATA\n");
        // Closing flushes the buffered text, so the file is complete before its path is handed
        // out.
        std::fclose(f);
        return p;
    }();
    return path;
}

// The pointer stays valid after the return because SpectralFile keeps its string in a static.
// Index 0 never triggers the generation.
const char* FileOf(int which) { return which == 0 ? kFogra : SpectralFile().c_str(); }

void ReadAllDataSets(const MvFileSpec& file)
{
    MvColorDataHandle handle;
    handle.LoadFile(file);
    MvColorChartInfo info;
    const MvArray<MvMatrix> sets = handle.GetDataSetAt(0, info, 0);
    benchmark::DoNotOptimize(sets.GetSize());
}

void BM_ReadAllDataSets_Mv(benchmark::State& state)
{
    // Resolving the path before the loop keeps the generation of the synthetic file out of the
    // timing.
    const MvFileSpec file{MvString(FileOf(int(state.range(0))))};
    for (auto _ : state)
        ReadAllDataSets(file);
}
BENCHMARK(BM_ReadAllDataSets_Mv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadChart_Mv(benchmark::State& state)
{
    const MvFileSpec file{MvString(FileOf(int(state.range(0))))};
    for (auto _ : state) {
        MvColorChart chart(file);
        benchmark::DoNotOptimize(chart.GetDataSetCount());
    }
}
BENCHMARK(BM_LoadChart_Mv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteTable_Mv(benchmark::State& state)
{
    MvColorDataHandle handle;
    handle.LoadFile(MvFileSpec(MvString(FileOf(int(state.range(0))))));
    MvColorChartInfo info;
    const MvArray<MvMatrix> sets = handle.GetDataSetAt(0, info, 0);
    const MvFileSpec target{MvString(TempPath("mv-bench-write.ti3").c_str())};
    for (auto _ : state) {
        // A new writer is built on each pass, so its construction is part of the measured cost.
        IT8FormatMatrixWriter writer(sets, &info, 0);
        writer.WriteFile(target);
    }
}
BENCHMARK(BM_WriteTable_Mv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef MV_BENCH_LCMS2
// The file loaded and every value read by row and column; the rows.
int LcmsReadAll(const char* path)
{
    cmsHANDLE it8 = cmsIT8LoadFromFile(nullptr, path);
    // The header's own counts bound the loops; the synthetic file gives 10000 x 45 = 450,000
    // reads.
    const int rows = int(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"));
    const int cols = int(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_FIELDS"));
    double sum = 0.0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            sum += cmsIT8GetDataRowColDbl(it8, r, c);
    benchmark::DoNotOptimize(sum);
    cmsIT8Free(it8);
    return rows;
}

void BM_ReadAllDataSets_Lcms2(benchmark::State& state)
{
    const char* path = FileOf(int(state.range(0)));
    for (auto _ : state)
        LcmsReadAll(path);
}
BENCHMARK(BM_ReadAllDataSets_Lcms2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteTable_Lcms2(benchmark::State& state)
{
    cmsHANDLE it8 = cmsIT8LoadFromFile(nullptr, FileOf(int(state.range(0))));
    const std::string target = TempPath("lcms-bench-write.ti3");
    for (auto _ : state)
        cmsIT8SaveToFile(it8, target.c_str());
    cmsIT8Free(it8);
}
BENCHMARK(BM_WriteTable_Lcms2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading and writing against Little CMS in alternating rounds on one pinned core: rates
// in million patches per second, "ratio" above 1: faster than the peer.
void BM_ReadAllDataSets_VersusLcms2(benchmark::State& state)
{
    const char* path = FileOf(int(state.range(0)));
    const MvFileSpec file{MvString(path)};
    // LcmsReadAll runs once here, before the comparison starts, to supply the patch count for the
    // rates.
    MvBenchVersus(state, LcmsReadAll(path), [&] { ReadAllDataSets(file); }, [&] { LcmsReadAll(path); });
}
BENCHMARK(BM_ReadAllDataSets_VersusLcms2)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WriteTable_VersusLcms2(benchmark::State& state)
{
    const char* path = FileOf(int(state.range(0)));
    MvColorDataHandle handle;
    handle.LoadFile(MvFileSpec(MvString(path)));
    MvColorChartInfo info;
    const MvArray<MvMatrix> sets = handle.GetDataSetAt(0, info, 0);
    const MvFileSpec target{MvString(TempPath("mv-bench-write.ti3").c_str())};
    cmsHANDLE it8 = cmsIT8LoadFromFile(nullptr, path);
    const int rows = int(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"));
    // Each side has its own target file, so neither overwrites the other's output between rounds.
    const std::string peerTarget = TempPath("lcms-bench-write.ti3");
    MvBenchVersus(
        state, rows,
        [&] {
            IT8FormatMatrixWriter writer(sets, &info, 0);
            writer.WriteFile(target);
        },
        [&] { cmsIT8SaveToFile(it8, peerTarget.c_str()); });
    // The peer lambda uses this handle, so it is freed only after the comparison has returned.
    cmsIT8Free(it8);
}
BENCHMARK(BM_WriteTable_VersusLcms2)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace
