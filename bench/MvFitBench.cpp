// Clustering of redundant measurements through the k-d tree, and the least-squares
// polynomial fit of a printer characterisation: a degree-3 model over the 1617 patches of
// a standard chart (CMY device values to Lab).
#include <benchmark/benchmark.h>

#include "MvMath/MvMathTools.h"
#include "MvMath/MvMinSqrTrafo.h"
#include "MvTools/MvRandom.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kCMY = MV_FOURCC('C', 'M', 'Y', ' ');
constexpr int kChartPatches = 1617;

// Random Lab columns of which about a fifth repeat an earlier column exactly.
MvMatrix RandomLab(int count, int seed)
{
    MvRandom random(seed);
    MvMatrix m(3, count, kLab);
    for (int j = 0; j < count; ++j) {
        const bool duplicate = j > 0 && RandomNext(random) < 0.2;
        const int from = duplicate ? int(RandomUniform(random, 0.0, j - 0.5)) : -1;
        for (int r = 0; r < 3; ++r)
            m.GetValueRef(r, j) = from >= 0 ? m(r, from) : RandomUniform(random, r ? -100.0 : 0.0, 100.0);
    }
    return m;
}

void BM_ClusterColumns(benchmark::State& state)
{
    const MvMatrix points = RandomLab(int(state.range(0)), 7);
    int64_t listed = 0;
    for (auto _ : state) {
        const MvArray<int> groups = ClusterColumns(points, 0.0);
        listed = groups.GetSize();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listEntries"] = double(listed);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClusterColumns)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The same with a tolerance of 0.5 dE per channel, as in colour interpolation.
void BM_ClusterColumnsTolerance(benchmark::State& state)
{
    const MvMatrix points = RandomLab(int(state.range(0)), 7);
    for (auto _ : state) {
        const MvArray<int> groups = ClusterColumns(points, 0.5);
        benchmark::DoNotOptimize(groups.GetSize());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClusterColumnsTolerance)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A smooth device-to-Lab response over random device values.
void ChartData(MvMatrix& device, MvMatrix& lab)
{
    MvRandom random(3);
    device = MvMatrix(3, kChartPatches, kCMY);
    lab = MvMatrix(3, kChartPatches, kLab);
    for (int j = 0; j < kChartPatches; ++j) {
        const double c = RandomUniform(random, 0.0, 100.0);
        const double m = RandomUniform(random, 0.0, 100.0);
        const double y = RandomUniform(random, 0.0, 100.0);
        device.GetValueRef(0, j) = c;
        device.GetValueRef(1, j) = m;
        device.GetValueRef(2, j) = y;
        lab.GetValueRef(0, j) = 95.0 - 0.3 * c - 0.45 * m - 0.1 * y + 0.001 * c * m;
        lab.GetValueRef(1, j) = -0.35 * c + 0.7 * m - 0.1 * y - 0.00002 * m * m * m;
        lab.GetValueRef(2, j) = -0.4 * c - 0.05 * m + 0.9 * y - 0.002 * y * c;
    }
}

// A fresh degree-3 polynomial transform per iteration, normalised to the chart and
// fitted to it by fitTo(transform, device, lab).
template <class FitTo>
void RunFit(benchmark::State& state, FitTo fitTo)
{
    MvMatrix device, lab;
    ChartData(device, lab);
    for (auto _ : state) {
        MvMinSqrTrafo* fit = new MvMinSqrTrafo;
        fit->SetParamTrafo(new MvPolynomSrc2ParamTrafo(3), true);
        fit->SetNormalizationFromData(device);
        fitTo(*fit, device, lab);
        benchmark::DoNotOptimize(fit->GetMatrix().GetData());
        fit->Release();
    }
}

void BM_MinSqrFitDegree3(benchmark::State& state)
{
    RunFit(state, [](MvMinSqrTrafo& fit, const MvMatrix& device, const MvMatrix& lab) {
        fit.Fit(device, lab, MvMatrix());
    });
}
BENCHMARK(BM_MinSqrFitDegree3)->Unit(benchmark::kMillisecond);

void BM_MinSqrFitRobustDegree3(benchmark::State& state)
{
    RunFit(state, [](MvMinSqrTrafo& fit, const MvMatrix& device, const MvMatrix& lab) {
        fit.FitRobust(device, lab, 0.0);
    });
}
BENCHMARK(BM_MinSqrFitRobustDegree3)->Unit(benchmark::kMillisecond);

}  // namespace
