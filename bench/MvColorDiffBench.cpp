// Colour differences on 10^6 Lab pairs: CIEDE2000, CIE94 and CMC(1:1) through
// MvColorDifference (the matrix form and the per-pair vector form) and CIEDE2000 through
// the loop over channel arrays, against Little CMS 2 called pair by pair when it is there;
// and RGB to CMYK and back through ColorConvert on 10^6 colours. Rates in pairs or colours
// per second.
#include <benchmark/benchmark.h>

#if defined(MV_BENCH_LCMS2)
#include <lcms2.h>
#endif

#include <cstdint>
#include <random>
#include <vector>

#include "MvBenchVersus.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"

namespace {

// Also the size of the RGB grid below, which relies on it being 100 * 100 * 100.
constexpr int kCount = 1000000;

// Pairs spread over the Lab range; the second colour within a few units of the first,
// as in measured data against a reference.
struct LabPairs {
    // The same pairs are held once per calling form, index i meaning the same pair in each, so the
    // forms are timed on equal data. The matrices have one row per channel and one column per
    // pair.
    MvMatrix first{3, kCount, MvColorType::Lab};
    MvMatrix second{3, kCount, MvColorType::Lab};
    std::vector<MvVector> firstVectors;
    std::vector<MvVector> secondVectors;
#if defined(MV_BENCH_LCMS2)
    std::vector<cmsCIELab> firstLcms;
    std::vector<cmsCIELab> secondLcms;
#endif
};

const LabPairs& Pairs()
{
    // Built on the first call and then shared read-only by the benchmarks. Callers fetch it before
    // their timing loop, so the costly construction stays out of the measured time.
    static const LabPairs pairs = [] {
        LabPairs p;
        // The fixed seed repeats the same pairs on each run with the same standard library.
        std::mt19937 random(2000);
        std::uniform_real_distribution<double> l(0.0, 100.0);
        std::uniform_real_distribution<double> ab(-100.0, 100.0);
        std::uniform_real_distribution<double> near(-4.0, 4.0);
        p.firstVectors.reserve(kCount);
        p.secondVectors.reserve(kCount);
        for (int i = 0; i < kCount; ++i) {
            // A braced list is evaluated left to right, so the draws come in the order L, a, b;
            // the sequence of random numbers depends on that.
            const double v[3] = {l(random), ab(random), ab(random)};
            // The shifted colour is not clamped: an L of 99 with a shift of +3 gives 102, and one
            // near 0 can turn negative.
            const double w[3] = {v[0] + near(random), v[1] + near(random), v[2] + near(random)};
            for (int c = 0; c < 3; ++c) {
                p.first.GetValueRef(c, i) = v[c];
                p.second.GetValueRef(c, i) = w[c];
            }
            p.firstVectors.emplace_back(3, MvColorType::Lab, v);
            p.secondVectors.emplace_back(3, MvColorType::Lab, w);
#if defined(MV_BENCH_LCMS2)
            p.firstLcms.push_back({v[0], v[1], v[2]});
            p.secondLcms.push_back({w[0], w[1], w[2]});
#endif
        }
        return p;
    }();
    return pairs;
}

void MatrixForm(benchmark::State& state, int method)
{
    const LabPairs& p = Pairs();
    const MvColorDifference diff(method);
    // Kept outside the loop, so the same result object is handed to each pass.
    MvVector out;
    for (auto _ : state) {
        diff.DeltaEVector(out, p.first, p.second);
        benchmark::DoNotOptimize(out.GetBuffer());
    }
    // One iteration handles the whole set, so 20 iterations count as 20 million pairs in the
    // reported rate.
    state.SetItemsProcessed(state.iterations() * kCount);
}

void VectorForm(benchmark::State& state, int method)
{
    const LabPairs& p = Pairs();
    const MvColorDifference diff(method);
    for (auto _ : state) {
        // The sum makes each result count: without a use of it the compiler could drop calls whose
        // value is ignored.
        double sum = 0.0;
        for (int i = 0; i < kCount; ++i)
            sum += diff.DeltaE(p.firstVectors[size_t(i)], p.secondVectors[size_t(i)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

#if defined(MV_BENCH_LCMS2)
// The callable takes two cmsCIELab pointers, first colour then second, the same order as DeltaE
// gets in VectorForm. Being a template parameter, a lambda passed here can be inlined, leaving the
// library call itself per pair.
template <class F>
void LcmsForm(benchmark::State& state, F difference)
{
    const LabPairs& p = Pairs();
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kCount; ++i)
            sum += difference(&p.firstLcms[size_t(i)], &p.secondLcms[size_t(i)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_CIEDE2000_Lcms(benchmark::State& state)
{
    // The three factors weight lightness, chroma and hue; 1.0 leaves each term of the formula
    // unscaled.
    LcmsForm(state, [](const cmsCIELab* a, const cmsCIELab* b) { return cmsCIE2000DeltaE(a, b, 1.0, 1.0, 1.0); });
}
// A method over the pairs, matrix form against Little CMS in alternating rounds.
template <class F>
void VersusLcms(benchmark::State& state, int method, F difference)
{
    const LabPairs& p = Pairs();
    const MvColorDifference diff(method);
    MvVector out;
    // MvBenchVersus times each lambda by itself and reports through SetIterationTime, so a
    // benchmark using this must be registered with UseManualTime. It also sets the rate counters,
    // which is why SetItemsProcessed is not called here.
    MvBenchVersus(
        state, kCount,
        [&] {
            // Our side writes one result per pair into out, while the peer side adds its results
            // up; both handle the same kCount pairs in a round.
            diff.DeltaEVector(out, p.first, p.second);
            benchmark::DoNotOptimize(out.GetBuffer());
        },
        [&] {
            double sum = 0.0;
            for (int i = 0; i < kCount; ++i)
                sum += difference(&p.firstLcms[size_t(i)], &p.secondLcms[size_t(i)]);
            benchmark::DoNotOptimize(sum);
        });
}
void BM_CIEDE2000_VersusLcms(benchmark::State& state)
{
    VersusLcms(state, MvColorDiffMethod::DeltaE2000,
        [](const cmsCIELab* a, const cmsCIELab* b) { return cmsCIE2000DeltaE(a, b, 1.0, 1.0, 1.0); });
}
// One pair at a time through DeltaE of two colour vectors, as a caller with single colours
// does, against Little CMS in alternating rounds.
template <class F> void PairVersusLcms(benchmark::State& state, int method, F difference)
{
    const LabPairs& p = Pairs();
    const MvColorDifference diff(method);
    MvBenchVersus(
        state, kCount,
        [&] {
            // Both sides run the same loop with the same summing, so the ratio compares the two
            // per-pair calls with equal overhead around them.
            double sum = 0.0;
            for (int i = 0; i < kCount; ++i)
                sum += diff.DeltaE(p.firstVectors[size_t(i)], p.secondVectors[size_t(i)]);
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            double sum = 0.0;
            for (int i = 0; i < kCount; ++i)
                sum += difference(&p.firstLcms[size_t(i)], &p.secondLcms[size_t(i)]);
            benchmark::DoNotOptimize(sum);
        });
}
// Named functions with one common signature: passed to PairVersusLcms they decay to the same
// pointer type, so one instantiation serves the three methods. The lambdas given to VersusLcms
// each have a type of their own.
double LcmsDE2000(const cmsCIELab* a, const cmsCIELab* b)
{
    return cmsCIE2000DeltaE(a, b, 1.0, 1.0, 1.0);
}
double LcmsCMC11(const cmsCIELab* a, const cmsCIELab* b)
{
    // The two factors are the lightness and chroma weights, 1:1 to match MvColorDiffMethod::CMC11.
    return cmsCMCdeltaE(a, b, 1.0, 1.0);
}
double LcmsCIE94(const cmsCIELab* a, const cmsCIELab* b) { return cmsCIE94DeltaE(a, b); }
void BM_CIEDE2000_PairVersusLcms(benchmark::State& state)
{
    PairVersusLcms(state, MvColorDiffMethod::DeltaE2000, LcmsDE2000);
}
void BM_CMC11_PairVersusLcms(benchmark::State& state)
{
    PairVersusLcms(state, MvColorDiffMethod::CMC11, LcmsCMC11);
}
void BM_CIE94_PairVersusLcms(benchmark::State& state)
{
    PairVersusLcms(state, MvColorDiffMethod::DeltaE94, LcmsCIE94);
}
// The loop over channel arrays (the matrices' rows) against Little CMS in alternating rounds.
void BM_CIEDE2000_ArraysVersusLcms(benchmark::State& state)
{
    const LabPairs& p = Pairs();
    // Relies on the matrix storing its rows one after another without padding: L starts at element
    // 0, a at 1,000,000 and b at 2,000,000. A change of that layout would feed mixed channels to
    // the loop without any error.
    const double* const first[3]
        = {p.first.GetData(), p.first.GetData() + kCount, p.first.GetData() + 2 * kCount};
    const double* const second[3]
        = {p.second.GetData(), p.second.GetData() + kCount, p.second.GetData() + 2 * kCount};
    // Allocated before the rounds, so neither the allocation nor the zero fill is timed; it needs
    // room for kCount results.
    std::vector<double> out(kCount);
    MvBenchVersus(
        state, kCount,
        [&] {
            DeltaE2000Pairs(first, second, out.data(), kCount);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            double sum = 0.0;
            for (int i = 0; i < kCount; ++i)
                sum += LcmsDE2000(&p.firstLcms[size_t(i)], &p.secondLcms[size_t(i)]);
            benchmark::DoNotOptimize(sum);
        });
}
void BM_CIE94_VersusLcms(benchmark::State& state)
{
    VersusLcms(state, MvColorDiffMethod::DeltaE94, [](const cmsCIELab* a, const cmsCIELab* b) { return cmsCIE94DeltaE(a, b); });
}
void BM_CMC11_VersusLcms(benchmark::State& state)
{
    VersusLcms(state, MvColorDiffMethod::CMC11,
        [](const cmsCIELab* a, const cmsCIELab* b) { return cmsCMCdeltaE(a, b, 1.0, 1.0); });
}
void BM_CIE94_Lcms(benchmark::State& state)
{
    LcmsForm(state, [](const cmsCIELab* a, const cmsCIELab* b) { return cmsCIE94DeltaE(a, b); });
}
void BM_CMC11_Lcms(benchmark::State& state)
{
    LcmsForm(state, [](const cmsCIELab* a, const cmsCIELab* b) { return cmsCMCdeltaE(a, b, 1.0, 1.0); });
}
#endif

void BM_CIEDE2000_Matrix(benchmark::State& state) { MatrixForm(state, MvColorDiffMethod::DeltaE2000); }
void BM_CIEDE2000_Vector(benchmark::State& state) { VectorForm(state, MvColorDiffMethod::DeltaE2000); }
void BM_CIE94_Matrix(benchmark::State& state) { MatrixForm(state, MvColorDiffMethod::DeltaE94); }
void BM_CIE94_Vector(benchmark::State& state) { VectorForm(state, MvColorDiffMethod::DeltaE94); }
void BM_CMC11_Matrix(benchmark::State& state) { MatrixForm(state, MvColorDiffMethod::CMC11); }
void BM_CMC11_Vector(benchmark::State& state) { VectorForm(state, MvColorDiffMethod::CMC11); }

// 10^6 RGB colours on a grid of 100 steps per channel.
const MvMatrix& RGBColors()
{
    // The index is read as three base-100 digits, the lowest one for channel 0. For i = 123456 the
    // digits are 56, 34 and 12, giving 142.8, 86.7 and 30.6. The highest step is 99, so values end
    // at 252.45 and never reach 255. The last channel has no modulo: a kCount above 1,000,000
    // would push it past that range.
    static const MvMatrix rgb = [] {
        MvMatrix m(3, kCount, MvColorType::RGB);
        for (int i = 0; i < kCount; ++i) {
            m.GetValueRef(0, i) = 2.55 * (i % 100);
            m.GetValueRef(1, i) = 2.55 * (i / 100 % 100);
            m.GetValueRef(2, i) = 2.55 * (i / 10000);
        }
        return m;
    }();
    return rgb;
}

void BM_RGBToCMYK(benchmark::State& state)
{
    const MvMatrix& rgb = RGBColors();
    for (auto _ : state) {
        // The result matrix is made anew in each iteration, so the time includes creating and
        // destroying it.
        MvMatrix cmyk = ColorConvert(MvColorType::CMYK, rgb);
        benchmark::DoNotOptimize(cmyk.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_CMYKToRGB(benchmark::State& state)
{
    // The forward conversion runs once before the loop, so only the way back is timed. Its input
    // is therefore limited to CMYK values that ColorConvert itself produces from the RGB grid.
    const MvMatrix cmyk = ColorConvert(MvColorType::CMYK, RGBColors());
    for (auto _ : state) {
        MvMatrix rgb = ColorConvert(MvColorType::RGB, cmyk);
        benchmark::DoNotOptimize(rgb.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace

BENCHMARK(BM_CIEDE2000_Matrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CIEDE2000_Vector)->Unit(benchmark::kMillisecond);
#if defined(MV_BENCH_LCMS2)
BENCHMARK(BM_CIEDE2000_Lcms)->Unit(benchmark::kMillisecond);
// Five rounds, with our side going first in rounds 1, 3 and 5. The reported ratio is the median,
// the third of the five sorted ratios when each round yields one. With manual time the time column
// shows our side alone.
BENCHMARK(BM_CIEDE2000_VersusLcms)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CIEDE2000_PairVersusLcms)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CIEDE2000_ArraysVersusLcms)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CIE94_VersusLcms)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CIE94_PairVersusLcms)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CMC11_VersusLcms)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CMC11_PairVersusLcms)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_CIE94_Matrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CIE94_Vector)->Unit(benchmark::kMillisecond);
#if defined(MV_BENCH_LCMS2)
// The plain Little CMS runs stand next to our forms of the same method, as benchmarks run in the
// order they are registered. They need the same guard as their functions, which do not exist
// without the library.
BENCHMARK(BM_CIE94_Lcms)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_CMC11_Matrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CMC11_Vector)->Unit(benchmark::kMillisecond);
#if defined(MV_BENCH_LCMS2)
BENCHMARK(BM_CMC11_Lcms)->Unit(benchmark::kMillisecond);
#endif
// Each iteration converts a million colours, hence milliseconds as the unit.
BENCHMARK(BM_RGBToCMYK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CMYKToRGB)->Unit(benchmark::kMillisecond);
