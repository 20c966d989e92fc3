// Filtered interpolation over the 1617 patches of a printer chart (CMYK in 0..100 to Lab
// from a smooth synthetic printer model), 10^4 queries spread over the CMYK cube; and the
// neighbour search alone, through the k-d tree candidates and by scanning every point.
// Rates in queries per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "MvMath/MvFilteredInterpolation.h"
#include "MvMath/MvFindInterpolationPoints.h"

namespace {

constexpr int kPatches = 1617;
constexpr int kQueries = 10000;
constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');

double LabF(double t) { return t > 0.008856451679035631 ? std::cbrt(t) : 7.787037037037037 * t + 4.0 / 29.0; }

// A smooth CMYK (0..100) to Lab printer: each ink absorbs in three bands with a little
// dot gain, the bands mix multiplicatively.
MvVector Printer(const MvVector& cmyk)
{
    double band[3] = {1.0, 1.0, 1.0};
    const double absorb[4][3] = {{0.92, 0.25, 0.08}, {0.15, 0.88, 0.2}, {0.03, 0.12, 0.9}, {0.93, 0.92, 0.9}};
    for (int i = 0; i < 4; ++i) {
        const double x = cmyk[i] / 100.0;
        const double area = x + 0.15 * x * (1.0 - x);  // dot gain
        for (int b = 0; b < 3; ++b)
            band[b] *= 1.0 - absorb[i][b] * area;
    }
    const double x = 0.45 * band[0] + 0.35 * band[1] + 0.2 * band[2];
    const double y = 0.25 * band[0] + 0.65 * band[1] + 0.1 * band[2];
    const double z = 0.02 * band[0] + 0.13 * band[1] + 0.85 * band[2];
    const double fy = LabF(y);
    return MvVector(3, kLab, 116.0 * fy - 16.0, 500.0 * (LabF(x) - fy), 200.0 * (fy - LabF(z)));
}

// Radical inverse of k in the given base, for evenly spread fill patches.
double Halton(int k, int base)
{
    double f = 1.0, r = 0.0;
    for (int i = k; i > 0; i /= base) {
        f /= base;
        r += f * (i % base);
    }
    return r;
}

// A chart: a CMY grid of six levels at six K levels (1296 patches, the 16 cube corners
// among them), filled up to 1617 with evenly spread patches.
struct Chart {
    Chart() : cmyk(4, kPatches, kCMYK), lab(3, kPatches, kLab)
    {
        const double levels[6] = {0, 10, 20, 40, 70, 100};
        int k = 0;
        for (int kk = 0; kk < 6; ++kk)
            for (int c = 0; c < 6; ++c)
                for (int m = 0; m < 6; ++m)
                    for (int y = 0; y < 6; ++y, ++k)
                        cmyk.SetColumn(k, MvVector(4, kCMYK, levels[c], levels[m], levels[y], levels[kk]));
        for (int h = 1; k < kPatches; ++h, ++k)
            cmyk.SetColumn(
                k, MvVector(4, kCMYK, 100 * Halton(h, 2), 100 * Halton(h, 3), 100 * Halton(h, 5), 100 * Halton(h, 7)));
        for (int j = 0; j < kPatches; ++j)
            lab.SetColumn(j, Printer(cmyk.GetColumn(j)));
        uint64_t s = 0x9E3779B97F4A7C15ull;
        for (int q = 0; q < kQueries; ++q) {
            MvVector v(4, kCMYK);
            for (int i = 0; i < 4; ++i) {
                s = s * 6364136223846793005ull + 1442695040888963407ull;
                v[i] = 100.0 * double(s >> 11) / 9007199254740992.0;
            }
            queries.push_back(v);
        }
    }
    MvMatrix cmyk;
    MvMatrix lab;
    std::vector<MvVector> queries;
};

const Chart& TheChart()
{
    static const Chart chart;
    return chart;
}

void SetRate(benchmark::State& state)
{
    state.counters["queries/s"] = benchmark::Counter(double(state.iterations()) * kQueries, benchmark::Counter::kIsRate);
}

void BM_FilteredInterpolation(benchmark::State& state)
{
    const Chart& chart = TheChart();
    MvTrafo* trafo = NewFilteredInterpolation(chart.cmyk, chart.lab);
    double worst = 0.0;
    for (auto _ : state) {
        for (const MvVector& q : chart.queries) {
            const MvVector lab = trafo->Apply(q);
            benchmark::DoNotOptimize(lab.GetBuffer());
        }
    }
    for (int q = 0; q < kQueries; q += 10)
        worst = std::max(worst, trafo->Apply(chart.queries[size_t(q)]).Distance(Printer(chart.queries[size_t(q)])));
    state.counters["max dE"] = worst;
    SetRate(state);
    trafo->Release();
}
BENCHMARK(BM_FilteredInterpolation)->Unit(benchmark::kMillisecond);

void BM_FindPointsTree(benchmark::State& state)
{
    const Chart& chart = TheChart();
    MvAutoFindPoints finder(0.1, 0.0, 0.0);
    finder.SetPoints(chart.cmyk);
    MvArray<int> found;
    for (auto _ : state) {
        for (const MvVector& q : chart.queries) {
            finder.FindPoints(found, q);
            benchmark::DoNotOptimize(found.GetData());
        }
    }
    SetRate(state);
}
BENCHMARK(BM_FindPointsTree)->Unit(benchmark::kMillisecond);

// The same orthant search over every point, for comparison.
void BM_FindSectorPointsScan(benchmark::State& state)
{
    const Chart& chart = TheChart();
    MvAutoFindPoints finder(0.1, 0.0, 0.0);
    finder.SetPoints(chart.cmyk);
    MvSectorSearch search;
    for (auto _ : state) {
        for (const MvVector& q : chart.queries) {
            finder.FindSectorPoints(search, q, nullptr);
            benchmark::DoNotOptimize(search.result.GetData());
        }
    }
    SetRate(state);
}
BENCHMARK(BM_FindSectorPointsScan)->Unit(benchmark::kMillisecond);

}  // namespace
