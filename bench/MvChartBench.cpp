// Chart model: deriving channel names of large measured 6-colour charts (the step every
// chart load ends with) at 10,000 and 20,000 patches, and merging two charts of 5,000 and
// of 10,000 patches.
#include <benchmark/benchmark.h>

#include <random>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"


namespace {

// Random 6-colour tints in 10 % steps (corners and solids among them) with 5 % of the
// patches repeated, as measured charts repeat patches; Lab from a simple ink mix.
MvColorChart SixColorChart(int patches)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(0, 10);
    const int type = MvColors::NColorType(6);
    MvMatrix device(6, patches, type);
    MvMatrix lab(3, patches, MvColorType::Lab);
    const double inkA[6] = {-40, 75, -5, 0, 60, -70};
    const double inkB[6] = {-50, -5, 90, 0, 70, 40};
    for (int p = 0; p < patches; ++p) {
        const int source = p % 20 == 19 ? p - 7 : -1;
        double l = 95.0;
        double a = 0.0;
        double b = 0.0;
        for (int c = 0; c < 6; ++c) {
            const double v = source >= 0 ? device.GetValue(c, source) : 10.0 * step(random);
            device.GetValueRef(c, p) = v;
            l -= v * (c == 3 ? 0.8 : 0.25);
            a += v * inkA[c] * 0.01;
            b += v * inkB[c] * 0.01;
        }
        lab.GetValueRef(0, p) = l < 5.0 ? 5.0 : l;
        lab.GetValueRef(1, p) = a * 0.4;
        lab.GetValueRef(2, p) = b * 0.4;
    }
    MvColorChart chart;
    chart.AddDataSet(device, 0);
    chart.AddDataSet(lab, 0);
    return chart;
}

void BM_DeriveChannelNames(benchmark::State& state)
{
    MvColorChart chart = SixColorChart(int(state.range(0)));
    for (auto _ : state) {
        MvColorChart copy(chart);
        copy.DeriveChannelNames();
        benchmark::DoNotOptimize(copy.GetInfo().GetKeywordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DeriveChannelNames)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Two CMYK and Lab charts with the same patch names, so every merged name is made unique.
void BM_MergeCharts(benchmark::State& state)
{
    const int patches = int(state.range(0));
    MvMatrix device(4, patches, MvColorType::CMYK);
    MvMatrix lab(3, patches, MvColorType::Lab);
    for (int p = 0; p < patches; ++p) {
        for (int c = 0; c < 4; ++c)
            device.GetValueRef(c, p) = (p * (c + 3)) % 101;
        lab.GetValueRef(0, p) = 95.0 - (p % 90);
    }
    MvColorChart chart;
    chart.AddDataSet(device, 0);
    chart.AddDataSet(lab, 0);
    for (int p = 0; p < patches; ++p)
        chart.SetPatchField(MvPatchField::SampleName, p, MvString::Format("P%d", p));
    for (auto _ : state) {
        MvColorChart target(chart);
        MvColorChart::MergeChart(target, chart, kMvMergeUniteChannels);
        benchmark::DoNotOptimize(target.GetDataSetCount());
    }
}
BENCHMARK(BM_MergeCharts)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
