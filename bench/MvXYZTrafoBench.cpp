/*
 * Times XYZ colour transforms one colour at a time, with the benchmark argument choosing the
 * transform from a table of factory functions. The chosen transform gets its black and white
 * points and is prepared for XYZ before timing starts, so the loop measures Apply alone on a fixed
 * ramp of colours. Rates are colours per second.
 */
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvCustomXYZTrafo.h"
#include "MvColor/Science/MvXYZCompression.h"
#include "MvColor/Science/MvXYZTrafo.h"

namespace {

constexpr int kColors = 1000000;

MvVector Xyz(double x, double y, double z) { return MvVector(3, MvColorType::XYZ, x, y, z); }

// The gamut-mapping transforms over one million XYZ colours, each colour a value on the
// stack (three values live inside MvVector: no heap block per colour).
const std::vector<std::function<MvXYZTrafo*()>>& Makers()
{
    // The position in this list is the benchmark argument: 0 to 10 construct a class directly, 11
    // to 19 go through NewXYZTrafo. Inserting an entry shifts the arguments of those after it.
    static const std::vector<std::function<MvXYZTrafo*()>> makers = {
        [] { return new MvXYZTrafo; },
        [] { return new MvXYZGammaTrafo; },
        [] { return new MvBlackToneTrafo; },
        [] { return new MvBlackCompensationTrafo; },
        [] { return new MvMinBlackCorrectionTrafo; },
        [] { return new MvRelCurveTrafo; },
        [] { return new MvBlackCurveTrafo; },
        [] { return new MvWhiteCurveTrafo; },
        [] { return new MvPercCurveTrafo; },
        [] { return new MvWhiteXYZTrafo(Xyz(95.047, 100, 108.883), Xyz(96.42, 100, 82.49), 2); },
        [] { return new MvBrightenerCorrectionTrafo(Xyz(95, 100, 110), Xyz(96.42, 100, 82.49), 2); },
        // The composite methods of the factory: 29, 26, 15, 27, 28, 30, 2, 0, 31.
        [] { return NewXYZTrafo(29); },
        [] { return NewXYZTrafo(26); },
        [] { return NewXYZTrafo(15); },
        [] { return NewXYZTrafo(27); },
        [] { return NewXYZTrafo(28); },
        [] { return NewXYZTrafo(30); },
        [] { return NewXYZTrafo(2); },
        [] { return NewXYZTrafo(0); },
        [] { return NewXYZTrafo(31); },
    };
    return makers;
}

void BM_XYZTrafo(benchmark::State& state)
{
    MvObjectPtr<MvXYZTrafo> t;
    t.Adopt(Makers()[size_t(state.range(0))]());
    t->SetBlackWhitePoints(Xyz(1.0, 1.1, 0.8), Xyz(92, 96, 80), Xyz(3.0, 3.2, 2.5), Xyz(96.42, 100, 82.49));
    t->Prepare(MvColorType::XYZ);
    // Names the dynamic type behind the base pointer; the spelling depends on the compiler.
    state.SetLabel(typeid(*t.Get()).name());
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kColors; ++i) {
            // Y runs from 0 to 99.9 in steps of 0.1 and repeats after 1000 colours. X and Z keep
            // the ratios of the white 96.42, 100, 82.49, so i = 500 gives the grey 48.21, 50,
            // 41.245.
            const double v = (i % 1000) * 0.1;
            sum += t->Apply(Xyz(v * 0.9642, v, v * 0.8249), nullptr)[1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kColors);
}
// The range must match the 20 entries of Makers(), since the argument indexes the vector without a
// check.
BENCHMARK(BM_XYZTrafo)->DenseRange(0, 19)->Unit(benchmark::kMillisecond);

}  // namespace
