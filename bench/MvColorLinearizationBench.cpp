// Colour linearization: four 256-entry tone curves applied to a million CMYK colours
// (against Little CMS 2 evaluating four tabulated tone curves per colour), the
// linearization of the FOGRA39L ramps, and the automatic-degree polynomial fit over its
// 1617 patches.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "MvReferenceData.h"
#include "MvColor/Models/MvColorLinearization.h"
#include "MvColor/Science/MvColors.h"
#include "MvTools/MvRandom.h"

#if defined(MV_BENCH_LCMS2)
#include <lcms2.h>
#endif

namespace {

constexpr int kColors = 1'000'000;
constexpr int kTableSize = 256;
constexpr double kGammas[4] = {1.4, 1.6, 1.8, 2.2};

MvMatrix RandomCMYK()
{
    MvRandom random(3);
    MvMatrix m(4, kColors, MvColorType::CMYK);
    for (int j = 0; j < kColors; ++j)
        for (int r = 0; r < 4; ++r)
            m.GetValueRef(r, j) = RandomUniform(random, 0.0, 100.0);
    return m;
}

// The FOGRA39L set, or false with the benchmark marked as skipped.
bool LoadFogra39(benchmark::State& state, MvMatrix& cmyk, MvMatrix& lab)
{
    if (ReadCMYKLabSet(kFogra39Path, cmyk, lab))
        return true;
    state.SkipWithError("FOGRA39L.ti3 not installed");
    return false;
}

std::vector<double> GammaTable(double gamma)
{
    std::vector<double> t(kTableSize);
    for (int j = 0; j < kTableSize; ++j)
        t[size_t(j)] = std::pow(j / double(kTableSize - 1), gamma);
    return t;
}

void BM_ColorLinearizationApply(benchmark::State& state)
{
    MvColorLinearization lin(MvColorType::CMYK);
    for (int c = 0; c < 4; ++c) {
        const std::vector<double> t = GammaTable(kGammas[c]);
        lin.GetCurve(c).SetCurve(MvVector(kTableSize, 0, t.data()));
    }
    const MvMatrix colors = RandomCMYK();
    for (auto _ : state) {
        const MvMatrix out = lin.ApplyMatrix(colors);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kColors);
}
BENCHMARK(BM_ColorLinearizationApply)->Unit(benchmark::kMillisecond);

#if defined(MV_BENCH_LCMS2)
// The same curves as Little CMS tabulated float curves, on the same values scaled to 0..1
// and back, written to a planar result of doubles like the matrix.
void BM_LcmsToneCurves(benchmark::State& state)
{
    cmsToneCurve* curves[4];
    for (int c = 0; c < 4; ++c) {
        const std::vector<double> t = GammaTable(kGammas[c]);
        std::vector<cmsFloat32Number> f(t.begin(), t.end());
        curves[c] = cmsBuildTabulatedToneCurveFloat(nullptr, kTableSize, f.data());
    }
    const MvMatrix colors = RandomCMYK();
    const double* in = colors.GetData();
    std::vector<double> out(size_t(4) * kColors);
    for (auto _ : state) {
        for (int c = 0; c < 4; ++c) {
            const double* s = in + int64_t(c) * kColors;
            double* d = out.data() + int64_t(c) * kColors;
            for (int j = 0; j < kColors; ++j)
                d[j] = 100.0 * cmsEvalToneCurveFloat(curves[c], cmsFloat32Number(s[j] / 100.0));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kColors);
    for (cmsToneCurve* c : curves)
        cmsFreeToneCurve(c);
}
BENCHMARK(BM_LcmsToneCurves)->Unit(benchmark::kMillisecond);
#endif

void BM_CalcColorLinearizationFogra39(benchmark::State& state)
{
    MvMatrix cmyk;
    MvMatrix lab;
    if (!LoadFogra39(state, cmyk, lab))
        return;
    for (auto _ : state) {
        MvCalcColorLinearization calc(cmyk, lab, 0);
        MvColorLinearization lin;
        calc.Calculate(&lin);
        benchmark::DoNotOptimize(lin.GetCurveCount());
    }
}
BENCHMARK(BM_CalcColorLinearizationFogra39)->Unit(benchmark::kMillisecond);

void BM_PolynomialFitFogra39(benchmark::State& state)
{
    MvMatrix cmyk;
    MvMatrix lab;
    if (!LoadFogra39(state, cmyk, lab))
        return;
    int degree = 0;
    for (auto _ : state) {
        MvColorMinSqrTrafo fit;
        fit.Fit(cmyk, lab, MvMatrix(), nullptr);
        degree = fit.GetDegree();
    }
    state.counters["degree"] = degree;
}
BENCHMARK(BM_PolynomialFitFogra39)->Unit(benchmark::kMillisecond);

}  // namespace
