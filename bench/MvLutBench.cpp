// Sampled lookup tables: filling a 33^3 x 4 table from a chain of a matrix and a scale
// transform with 1, 2, 4 and all threads ("MaxTrafoThreads" 0, 1, 3 and cores - 1; the
// calling thread works as well), and lookups of 10^6 CMYK colours through a 17^4 x 3
// table, one by one on one thread (random and smooth colours) and as a matrix through a
// thread transform on all cores. The fill reports the speed-up over the serial fill as the counter "speedup".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "MvMath/MvMatrixTrafo.h"
#include "MvMath/MvScaleTrafo.h"
#include "MvMath/MvThreadTrafo.h"
#include "MvMath/MvTrafoList.h"
#include "MvMath/MvTrafoLutTrafo.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvGlobalSettings.h"

namespace {

constexpr int kRgb = MV_FOURCC('R', 'G', 'B', ' ');
constexpr int kCmyk = MV_FOURCC('C', 'M', 'Y', 'K');
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kLookups = 1000000;

void SetMaxTrafoThreads(int n)
{
    ResetGlobalSettings();
    GetGlobalInt(kMvGlobalMaxTrafoThreads.name, n, true);
}

// RGB (0..1) to four channels: a 4 x 3 matrix, then a scale onto 0..100.
MvTrafoList* NewChain()
{
    auto* matrix = new MvMatrixTrafo();
    MvMatrix m(4, 3, kCmyk);
    m.SetValues(4, 3, 0.8, 0.1, 0.1, 0.2, 0.7, 0.1, 0.1, 0.2, 0.7, 0.3, 0.3, 0.4);
    m.SetColorType(kCmyk);
    matrix->SetMatrix(m);
    auto* scale = new MvScaleTrafo();
    const MvVector zero(4, kCmyk);
    MvVector one(4, kCmyk);
    one.Fill(1.0);
    MvVector hundred(4, kCmyk);
    hundred.Fill(100.0);
    scale->SetRanges(zero, zero, one, hundred);
    return new MvTrafoList(matrix, scale, nullptr, nullptr, nullptr, nullptr, true);
}

double gSerialFillSeconds = 0.0;

void FillTime(benchmark::State& state, int threads)
{
    SetMaxTrafoThreads(threads <= 1 ? 0 : threads - 1);
    MvTrafoList* chain = NewChain();
    const MvArray<int> grid(3, 33);
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        MvTrafoLutTrafo lut(kMvWeightsSimplex);
        const auto start = std::chrono::steady_clock::now();
        lut.SetTrafo(chain, grid, kMvLutPrecomputed);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        benchmark::DoNotOptimize(lut.GetCLUT().GetData());
    }
    chain->Release();
    const double perFill = seconds / double(std::max<int64_t>(runs, 1));
    if (threads <= 1)
        gSerialFillSeconds = perFill;
    state.counters["threads"] = threads;
    if (gSerialFillSeconds > 0.0)
        state.counters["speedup"] = gSerialFillSeconds / perFill;
    state.SetItemsProcessed(state.iterations() * 33 * 33 * 33);
    SetMaxTrafoThreads(0);
}

void BM_Fill33Cube(benchmark::State& state) { FillTime(state, int(state.range(0))); }

void BM_Fill33CubeAllCores(benchmark::State& state) { FillTime(state, GetCPUCount(false)); }

// A 17^4 x 3 table over CMYK 0..100.
MvTrafoLutTrafo* NewCmykTable(int scheme)
{
    class CmykToLab : public MvTrafo {
    public:
        int GetSrcDim() const override { return 4; }
        int GetDstDim(int) const override { return 3; }
        int GetDstColorType(int) const override { return kLab; }
        MvVector Transform(const MvVector& in, MvTrafoInfo**) override
        {
            const double c = in[0] / 100.0, m = in[1] / 100.0, y = in[2] / 100.0, k = in[3] / 100.0;
            const double w = (1.0 - k) * (1.0 - 0.3 * c * m * y);
            return MvVector(3, kLab, 100.0 * w * (1.0 - 0.4 * (c + m + y) / 3.0), 60.0 * (m - c) * w,
                50.0 * (y - 0.5 * (c + m)) * w);
        }
    };
    auto* source = new CmykToLab();
    auto* lut = new MvTrafoLutTrafo(scheme);
    MvVector lo(4, kCmyk);
    MvVector hi(4, kCmyk);
    hi.Fill(100.0);
    lut->SetInputRange(lo, hi);
    SetMaxTrafoThreads(-1);
    lut->SetTrafo(source, MvArray<int>(4, 17), kMvLutPrecomputed);
    SetMaxTrafoThreads(0);
    source->Release();
    return lut;
}

// Random colours (every lookup in another cell: the table reads miss the caches), or
// colours along a smooth path through the cube (neighbouring lookups share cells).
MvMatrix CmykColours(bool random)
{
    MvMatrix colours(4, kLookups, kCmyk);
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int j = 0; j < kLookups; ++j) {
        for (int r = 0; r < 4; ++r) {
            double v;
            if (random) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                v = double(uint32_t(state >> 33) % 100001) / 1000.0;
            } else {
                v = 50.0 + 50.0 * std::sin(double(j) * (0.00031 + 0.00007 * r) + r);
            }
            colours.GetValueRef(r, j) = v;
        }
    }
    return colours;
}

// Arguments: corner-weight scheme, random (1) or smooth (0) colours.
void BM_Lookup17Cmyk(benchmark::State& state)
{
    MvTrafoLutTrafo* lut = NewCmykTable(int(state.range(0)));
    const MvMatrix colours = CmykColours(state.range(1) != 0);
    std::vector<MvVector> inputs;
    inputs.reserve(kLookups);
    for (int j = 0; j < kLookups; ++j)
        inputs.push_back(colours.GetColumn(j));
    for (auto _ : state) {
        double sum = 0.0;
        for (const MvVector& in : inputs)
            sum += lut->Apply(in, nullptr)[0];
        benchmark::DoNotOptimize(sum);
    }
    lut->Release();
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_Lookup17CmykMatrixAllCores(benchmark::State& state)
{
    MvTrafoLutTrafo* lut = NewCmykTable(int(state.range(0)));
    lut->SetOption(5, 1);  // usable: lets the thread transform split the columns
    const MvMatrix colours = CmykColours(true);
    MvThreadTrafo threads(lut, true, -1);
    for (auto _ : state)
        benchmark::DoNotOptimize(threads.ApplyMatrix(colours, nullptr));
    state.counters["threads"] = GetCPUCount(false);
    state.SetItemsProcessed(state.iterations() * kLookups);
}

}  // namespace

BENCHMARK(BM_Fill33Cube)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fill33CubeAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
// Schemes: 0 multilinear (16 corners), 2 simplex in C, M, Y and linear in K (8 corners).
BENCHMARK(BM_Lookup17Cmyk)
    ->Args({kMvWeightsMultilinear, 1})
    ->Args({kMvWeightsSimplexLinearFourth, 1})
    ->Args({kMvWeightsMultilinear, 0})
    ->Args({kMvWeightsSimplexLinearFourth, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup17CmykMatrixAllCores)
    ->Arg(kMvWeightsMultilinear)
    ->Arg(kMvWeightsSimplexLinearFourth)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
