// The subtractive ink model on printer data: one prediction of the four-ink spectral
// model fitted to FOGRA39L, and the whole fit (Calculate with every fit of the chart) on
// its 1617 patches. The fit reports how many predictions it made and its cost relative
// to that many single predictions ("overhead": 1 means the fitting adds nothing).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

#include "MvReferenceData.h"
#include "MvColor/Models/MvSubtractiveInkTrafo.h"

namespace {

constexpr int kFullFit = FitFlagToneCurves | FitFlagOpacity | FitFlagSubstrParam | FitFlagInkOrder |
                         FitFlagBlackFirst | FitFlagGamma | FitFlagCurveCorrection | FitFlagOpacityFromBlack;

// Counts the predictions of the fit.
class MvCountingInkTrafo : public MvSubtractiveInkTrafo {
public:
    using MvSubtractiveInkTrafo::Mix;
    MvVector& Mix(MvVector& out, const MvVector& amounts, const MvArray<int>& order) const override
    {
        mCount.fetch_add(1, std::memory_order_relaxed);
        return MvSubtractiveInkTrafo::Mix(out, amounts, order);
    }
    mutable std::atomic<int64_t> mCount{0};
};

// Seconds per prediction of model over the chart's patches.
double PredictionSeconds(MvSubtractiveInkTrafo& model, const MvMatrix& cmyk, int count)
{
    MvVector out;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < count; ++k)
        model.MvMixInkTrafo::Mix(out, cmyk.GetColumn(k % cmyk.GetCols()), model.GetInkOrder());
    benchmark::DoNotOptimize(out);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

void BM_InkModelPredict(benchmark::State& state)
{
    const MvFogra39Chart& chart = Fogra39Chart();
    if (!chart.ok) {
        state.SkipWithError("no FOGRA39L.ti3");
        return;
    }
    MvSubtractiveInkTrafo model;
    model.Calculate(chart.cmyk, chart.lab, kFullFit);
    MvVector out;
    int j = 0;
    for (auto _ : state) {
        model.Mix(out, chart.cmyk.GetColumn(j), model.GetInkOrder());
        benchmark::DoNotOptimize(out);
        j = (j + 1) % chart.cmyk.GetCols();
    }
}
BENCHMARK(BM_InkModelPredict);

void BM_InkModelCalculateFogra39(benchmark::State& state)
{
    const MvFogra39Chart& chart = Fogra39Chart();
    if (!chart.ok) {
        state.SkipWithError("no FOGRA39L.ti3");
        return;
    }
    // The cost of one prediction of the finished model, measured outside the timing.
    MvSubtractiveInkTrafo reference;
    reference.Calculate(chart.cmyk, chart.lab, kFullFit);
    const double one = PredictionSeconds(reference, chart.cmyk, 4 * chart.cmyk.GetCols());
    int64_t predictions = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        MvCountingInkTrafo model;
        const auto start = std::chrono::steady_clock::now();
        model.Calculate(chart.cmyk, chart.lab, kFullFit);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        predictions += model.mCount.load();
    }
    const double perFit = double(predictions) / double(state.iterations());
    state.counters["predictions"] = perFit;
    state.counters["overhead"] = seconds / double(state.iterations()) / (perFit * one);
}
BENCHMARK(BM_InkModelCalculateFogra39)->Unit(benchmark::kMillisecond);

}  // namespace
