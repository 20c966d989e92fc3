// The colour interpolation factory on FOGRA39L (1617 CMYK patches with Lab): the time to
// the finished transform for the automatic choice and for the other methods, with the
// mean and maximum DeltaE-76 on the chart ("mean", "max") and on every tenth patch held
// out of the fit ("heldMean", "heldMax"); then the automatic CMYK-to-Lab transform
// applied to 10^5 colours beside Little CMS 2 applying the A2B0 of the CMYK fixture
// profile as a double-precision transform.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "MvReferenceData.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Models/MvColorInterpolation.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Models/MvFastInkTrafo.h"
#include "MvColor/Models/MvSubtractiveInkTrafo.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvTrafo.h"
#include "MvTools/MvRandom.h"

#ifdef MV_BENCH_LCMS2
#include <lcms2.h>
#endif

namespace {

// Times building a transform from chart data and applying it, and reports how closely the result
// reproduces the data. Build wraps the factory's transform in an owning pointer, and Quality runs
// a transform over device columns and compares the output with the measured ones. The chart
// benchmark uses both twice, first on the full chart and then on the split one. The two apply
// benchmarks draw their input from the same seeded generator, so their colour rates refer to
// identical values.
const char* const kFixtureProfile = kCMYKPrinterProfilePath;
constexpr int kColors = 100000;

// The flags reach the factory unchanged, so the number given at registration alone decides which
// method is built.
MvObjectPtr<MvTrafo> Build(const MvMatrix& s, const MvMatrix& d, int flags)
{
    MvObjectPtr<MvTrafo> t;
    t.Adopt(NewColorInterpolationTrafo(s, d, flags, 0, nullptr));
    return t;
}

// Column j of d must be the measurement for column j of s. Both results are reset here, so a
// caller may pass the same variables again. Differences of 1, 2 and 6 give a mean of 3 and a worst
// of 6.
void Quality(MvTrafo* t, const MvMatrix& s, const MvMatrix& d, double& mean, double& worst)
{
    const MvColorDifference difference(MvColorDiffMethod::DeltaE76);
    const MvMatrix out = t->ApplyMatrix(s);
    mean = 0.0;
    worst = 0.0;
    for (int j = 0; j < s.GetCols(); ++j) {
        const double e = difference.DeltaE(d.GetColumn(j), out.GetColumn(j));
        mean += e;
        worst = std::max(worst, e);
    }
    // With no columns the divisor becomes 1 and the mean stays 0 instead of turning into 0/0.
    mean /= std::max(1, s.GetCols());
}

void BM_FactoryFogra39(benchmark::State& state, int flags)
{
    const MvFogra39Chart& chart = Fogra39Chart();
    if (!chart.ok) {
        state.SkipWithError("no FOGRA39L.ti3");
        return;
    }
    // Declared outside the loop so that the last transform built is still there for the quality
    // figures, which are computed after timing has ended.
    MvObjectPtr<MvTrafo> t;
    for (auto _ : state)
        t = Build(chart.cmyk, chart.lab, flags);
    double mean = 0.0;
    double worst = 0.0;
    Quality(t.Get(), chart.cmyk, chart.lab, mean, worst);
    state.counters["mean"] = mean;
    state.counters["max"] = worst;
    // Every tenth patch held out.
    MvMatrix fitS;
    MvMatrix fitD;
    MvMatrix heldS;
    MvMatrix heldD;
    SplitHeldOut(chart.cmyk, chart.lab, 10, fitS, fitD, heldS, heldD);
    // This second fit runs after the timed loop and does not count towards the reported time.
    MvObjectPtr<MvTrafo> held = Build(fitS, fitD, flags);
    // Overwrites mean and worst, so the full-chart counters have to be stored before this call.
    Quality(held.Get(), heldS, heldD, mean, worst);
    state.counters["heldMean"] = mean;
    state.counters["heldMax"] = worst;
}
// A single iteration makes the reported time that of one build, not an average.
BENCHMARK_CAPTURE(BM_FactoryFogra39, auto, 0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FactoryFogra39, leastSquares, 3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FactoryFogra39, grid, 4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FactoryFogra39, subtractive, 7)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FactoryFogra39, network, 9)->Unit(benchmark::kMillisecond)->Iterations(1);
// The added bit lies above the method number: 7 | 0x1000 is 0x1007, which leaves the 7 intact.
BENCHMARK_CAPTURE(BM_FactoryFogra39, subtractiveWithGrid, 7 | 0x1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FactoryFogra39, leastSquaresShepard, 3 | 0x10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Returns interleaved colours, with colour j at indices 4j to 4j+3 in percent. The fixed seed
// gives each caller the same sequence.
std::vector<double> RandomCMYK()
{
    MvRandom random(7);
    std::vector<double> v(size_t(kColors) * 4);
    for (double& x : v)
        x = RandomUniform(random, 0.0, 100.0);
    return v;
}

void BM_ApplyAutoCMYKToLab(benchmark::State& state)
{
    const MvFogra39Chart& chart = Fogra39Chart();
    if (!chart.ok) {
        state.SkipWithError("no FOGRA39L.ti3");
        return;
    }
    const MvObjectPtr<MvTrafo> t = Build(chart.cmyk, chart.lab, 0);
    const std::vector<double> in = RandomCMYK();
    // Takes the colour type from the chart, so the input is tagged like the data the transform was
    // fitted to.
    MvMatrix m(4, kColors, chart.cmyk.GetColorType());
    // Moves the interleaved values into one column per colour; channel 3 of colour 2 comes from
    // index 11.
    for (int j = 0; j < kColors; ++j)
        for (int i = 0; i < 4; ++i)
            m.GetValueRef(i, j) = in[size_t(j) * 4 + size_t(i)];
    for (auto _ : state) {
        MvMatrix out = t->ApplyMatrix(m);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kColors);
}
BENCHMARK(BM_ApplyAutoCMYKToLab)->Unit(benchmark::kMillisecond);

// A six-ink chart: paper, 25 % ramps of every ink, the two-ink solids and random mixes of
// CMYK with one extra ink, measured through a subtractive model.
void SixInkChart(MvMatrix& device, MvMatrix& lab)
{
    MvSubtractiveInkTrafo model;
    model.SetPaper(ColorConvert(MvColorType::Reflectance, MvVector(3, MvColorType::Lab, 94, 0, -2)));
    const double inks[][3] = {{55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}, {60, 60, 70}, {50, -60, 20}};
    for (const auto& ink : inks)
        model.AddInk(MvVector(3, MvColorType::Lab, ink[0], ink[1], ink[2]), MvVector());
    const int type = MvColors::DeviceColorType(6);
    device = MvMatrix(6, 0, type);
    MvRandom random(3);
    // Truncation puts each channel on a 25 % step: a draw of 3.7 becomes 3 and then 75. The upper
    // limit of 4.999 keeps the result at 100 or below.
    for (int k = 0; k < 600; ++k) {
        MvVector v(6, type);
        for (int i = 0; i < 4; ++i)
            v[i] = 25.0 * int(RandomUniform(random, 0.0, 4.999));
        // Even patches set channel 4 and odd ones channel 5, so 300 patches go to each extra ink.
        v[4 + k % 2] = 25.0 * int(RandomUniform(random, 0.0, 4.999));
        device.InsertColumn(-1, v);
    }
    lab = ColorConvert(MvColorType::Lab, model.ApplyMatrix(device));
}

void BM_FastInkTrainSixInks(benchmark::State& state)
{
    MvMatrix device;
    MvMatrix lab;
    SixInkChart(device, lab);
    double mean = 0.0;
    double worst = 0.0;
    // The time covers construction, training and the Quality pass. The errors are taken on the
    // training patches themselves, so they show the residual of the fit.
    for (auto _ : state) {
        MvObjectPtr<MvFastInkTrafo> fast;
        fast.Adopt(new MvFastInkTrafo());
        fast->Train(device, lab, nullptr);
        Quality(fast.Get(), device, lab, mean, worst);
    }
    state.counters["mean"] = mean;
    state.counters["max"] = worst;
}
BENCHMARK(BM_FastInkTrainSixInks)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef MV_BENCH_LCMS2
void BM_Lcms2A2B0CMYKToLab(benchmark::State& state)
{
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(kFixtureProfile, "r");
    if (!cmyk) {
        state.SkipWithError("no fixture profile");
        return;
    }
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // The double formats take interleaved CMYK in percent, so the random values go in unscaled.
    // Without the no-optimize flag Little CMS could replace the profile's pipeline with a
    // resampled one.
    cmsHTRANSFORM xform =
        cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    std::vector<double> in = RandomCMYK();
    std::vector<double> out(size_t(kColors) * 3);
    for (auto _ : state) {
        cmsDoTransform(xform, in.data(), out.data(), kColors);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kColors);
    // These are plain C handles without destructors, so they are released by hand.
    cmsDeleteTransform(xform);
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);
}
BENCHMARK(BM_Lcms2A2B0CMYKToLab)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
