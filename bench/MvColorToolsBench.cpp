// The colour tools on printer data: patch classification, the class selection and
// duplicate thinning that the ink-model fitting runs (on the 1617 patches of FOGRA39L
// and on synthetic sets of 5000 and 10000 patches), and the priority sort against
// std::sort of the same keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "MvReferenceData.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSortColors.h"
#include "MvTools/MvRandom.h"

namespace {

// Random CMYK columns on a 5 % raster, so that repeats and near repeats occur.
MvMatrix RandomCMYK(int count, int seed)
{
    MvRandom random(seed);
    MvMatrix m(4, count, MvColorType::CMYK);
    for (int j = 0; j < count; ++j)
        for (int r = 0; r < 4; ++r)
            m.GetValueRef(r, j) = 5.0 * int(RandomUniform(random, 0.0, 20.999));
    return m;
}

void BM_Classify(benchmark::State& state)
{
    const MvMatrix m = RandomCMYK(1'000'000, 11);
    std::vector<MvVector> colors;
    colors.reserve(size_t(m.GetCols()));
    for (int j = 0; j < m.GetCols(); ++j)
        colors.push_back(m.GetColumn(j));
    for (auto _ : state) {
        int bits = 0;
        for (const MvVector& c : colors)
            bits ^= Classify(c, 0.1, -1);
        benchmark::DoNotOptimize(bits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(colors.size()));
}
BENCHMARK(BM_Classify)->Unit(benchmark::kMillisecond);

// Overprints without paper, thinned to patches at least 2 % apart.
void SelectAndThin(benchmark::State& state, const MvMatrix& device)
{
    int kept = 0;
    for (auto _ : state) {
        MvMatrix data = device;
        MvMatrix companion = device;
        MvPatchFilter filter(&data, &companion);
        filter.SelectByClass(0, kPatchWhite, 0.01);
        filter.RemoveDuplicates(2.0, MvColorDiffMethod::Auto, nullptr);
        kept = data.GetCols();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * device.GetCols());
}

void BM_SelectAndThinFogra39(benchmark::State& state)
{
    MvMatrix device;
    MvMatrix lab;
    if (!ReadCMYKLabSet(kFogra39Path, device, lab)) {
        state.SkipWithError("FOGRA39L.ti3 not installed");
        return;
    }
    SelectAndThin(state, device);
}
BENCHMARK(BM_SelectAndThinFogra39)->Unit(benchmark::kMillisecond);

void BM_SelectAndThinSynthetic(benchmark::State& state)
{
    SelectAndThin(state, RandomCMYK(int(state.range(0)), 5));
}
BENCHMARK(BM_SelectAndThinSynthetic)->Arg(5'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_PrioritySort(benchmark::State& state)
{
    const MvMatrix device = RandomCMYK(int(state.range(0)), 9);
    for (auto _ : state) {
        MvMatrix data = device;
        MvSortColorsByPriority sorter(&data, &data, nullptr);
        sorter.Sort(false);
        benchmark::DoNotOptimize(data.GetData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrioritySort)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The yardstick: std::sort of the same keys (distance from the centre, sum, channels from
// the last) precomputed per patch, including the reordering of the columns.
void BM_StdSortOfPriorityKeys(benchmark::State& state)
{
    const MvMatrix device = RandomCMYK(int(state.range(0)), 9);
    const int n = device.GetCols();
    for (auto _ : state) {
        using Key = std::tuple<double, double, double, double, double, double, int>;
        std::vector<Key> keys(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            double d = 0.0;
            double s = 0.0;
            for (int r = 0; r < 4; ++r) {
                d += (device(r, j) - 50.0) * (device(r, j) - 50.0);
                s += device(r, j);
            }
            keys[size_t(j)] = Key(-d, s, device(3, j), device(2, j), device(1, j), device(0, j), j);
        }
        std::sort(keys.begin(), keys.end());
        MvMatrix data(4, n, MvColorType::CMYK);
        for (int i = 0; i < n; ++i)
            data.SetColumn(i, device.GetColumn(std::get<6>(keys[size_t(i)])));
        benchmark::DoNotOptimize(data.GetData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSortOfPriorityKeys)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
