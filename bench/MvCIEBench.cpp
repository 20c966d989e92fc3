// CIE conversions per colour: 36-sample reflectance spectra to Lab under D50 (through
// CIEConvert, through ConvertMatrix, and a million spectra in one pass) and XYZ to Lab
// (CIEConvert and the plain XYZToLab), each against Little CMS 2's cmsXYZ2Lab when the
// build found it; the spectral comparison weighs the spectrum with the same matrix and
// light source first. Rates in Mcolour/s. The comparisons run in alternating rounds on one
// pinned core and report the ratio (above 1: faster than Little CMS) and the load.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "MvBenchVersus.h"
#include "MvColor/Science/MvCIELab.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"

#if defined(MV_BENCH_LCMS2)
#include <lcms2.h>
#endif

namespace {

constexpr int kColors = 4096;

// Smooth reflectances of varied level, peak and width.
std::vector<MvVector> MakeSpectra(int count)
{
    std::vector<MvVector> spectra;
    spectra.reserve(size_t(count));
    uint32_t noise = 12345;
    for (int j = 0; j < count; ++j) {
        noise = noise * 1664525u + 1013904223u;
        const double base = 0.02 + 0.3 * double(noise >> 24) / 255.0;
        const double peak = 400.0 + 320.0 * double((noise >> 8) & 0xFF) / 255.0;
        MvVector r(36, MvColorType::Reflectance);
        for (int i = 0; i < 36; ++i) {
            const double x = (380.0 + 10.0 * i - peak) / 50.0;
            r[i] = base + (0.95 - base) * std::exp(-x * x);
        }
        spectra.push_back(r);
    }
    return spectra;
}

std::vector<MvVector> MakeXYZ(int count)
{
    std::vector<MvVector> colors;
    colors.reserve(size_t(count));
    for (const MvVector& r : MakeSpectra(count))
        colors.push_back(CIEConvert(MvColorType::XYZ, r));
    return colors;
}

void SetRate(benchmark::State& state, int64_t colorsPerIteration)
{
    state.counters["Mcolour/s"] = benchmark::Counter(
        double(colorsPerIteration) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Every colour through CIEConvert to Lab, one after the other.
void RunToLab(benchmark::State& state, const std::vector<MvVector>& colors)
{
    for (auto _ : state)
        for (const MvVector& color : colors) {
            MvVector lab = CIEConvert(MvColorType::Lab, color);
            benchmark::DoNotOptimize(lab);
        }
    SetRate(state, int64_t(colors.size()));
}

void BM_SpectrumToLab(benchmark::State& state) { RunToLab(state, MakeSpectra(kColors)); }
BENCHMARK(BM_SpectrumToLab);

void BM_SpectrumToLabMatrix(benchmark::State& state)
{
    const std::vector<MvVector> spectra = MakeSpectra(kColors);
    MvMatrix columns(36, kColors, MvColorType::Reflectance);
    for (int j = 0; j < kColors; ++j)
        columns.SetColumn(j, spectra[size_t(j)]);
    const MvCIETrafo& trafo = GetSharedCIETrafo();
    for (auto _ : state) {
        MvMatrix lab = trafo.ConvertMatrix(MvColorType::Lab, columns);
        benchmark::DoNotOptimize(lab);
    }
    SetRate(state, kColors);
}
BENCHMARK(BM_SpectrumToLabMatrix);

// One million spectra in one pass, on one core: the time per iteration is the time for
// the million.
void BM_MillionSpectraToLab(benchmark::State& state)
{
    constexpr int kMillion = 1000000;
    const std::vector<MvVector> spectra = MakeSpectra(kColors);
    for (auto _ : state)
        for (int k = 0; k < kMillion; ++k) {
            MvVector lab = CIEConvert(MvColorType::Lab, spectra[size_t(k % kColors)]);
            benchmark::DoNotOptimize(lab);
        }
    SetRate(state, kMillion);
}
BENCHMARK(BM_MillionSpectraToLab)->Unit(benchmark::kMillisecond);

void BM_XYZToLab(benchmark::State& state) { RunToLab(state, MakeXYZ(kColors)); }
BENCHMARK(BM_XYZToLab);

void BM_XYZToLabFunction(benchmark::State& state)
{
    const std::vector<MvVector> colors = MakeXYZ(kColors);
    const MvVector white = MvColors::XYZWhiteD50();
    for (auto _ : state)
        for (const MvVector& xyz : colors) {
            MvVector lab = XYZToLab(xyz, white);
            benchmark::DoNotOptimize(lab);
        }
    SetRate(state, kColors);
}
BENCHMARK(BM_XYZToLabFunction);

#if defined(MV_BENCH_LCMS2)

// Against Little CMS 2 in alternating rounds on one pinned core (see MvBenchVersus.h): the
// same colours, converted by our three entry points and by cmsXYZ2Lab (spectra: weighed
// with the same matrix and light source first, a 3 x 36 dot product).
std::vector<cmsCIEXYZ> LcmsXYZ()
{
    std::vector<cmsCIEXYZ> colors;
    for (const MvVector& v : MakeXYZ(kColors))
        colors.push_back({v[0] / 100.0, v[1] / 100.0, v[2] / 100.0});
    return colors;
}

// Both sides store every result: ours into a vector of MvVector, the peer into an array
// of cmsCIELab, each made before the rounds.
void LcmsToLab(const std::vector<cmsCIEXYZ>& colors, std::vector<cmsCIELab>& out)
{
    for (size_t k = 0; k < colors.size(); ++k)
        cmsXYZ2Lab(cmsD50_XYZ(), &out[k], &colors[k]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
}

MvMatrix Columns(const std::vector<MvVector>& colors)
{
    MvMatrix columns(colors[0].GetDim(), int(colors.size()), colors[0].GetColorType());
    for (size_t j = 0; j < colors.size(); ++j)
        columns.SetColumn(int(j), colors[j]);
    return columns;
}

void BM_XYZToLabVersusLcms(benchmark::State& state)
{
    const std::vector<MvVector> colors = MakeXYZ(kColors);
    const std::vector<cmsCIEXYZ> peer = LcmsXYZ();
    const MvVector white = MvColors::XYZWhiteD50();
    const MvMatrix columns = Columns(colors);
    std::vector<MvVector> ours(colors.size());
    MvMatrix oursMatrix;
    std::vector<cmsCIELab> theirs(peer.size());
    const int form = int(state.range(0));
    MvBenchVersus(
        state, kColors,
        [&] {
            if (form == 0) {
                for (size_t k = 0; k < colors.size(); ++k)
                    ours[k] = XYZToLab(colors[k], white);
            } else if (form == 1) {
                for (size_t k = 0; k < colors.size(); ++k)
                    ours[k] = CIEConvert(MvColorType::Lab, colors[k]);
            } else {
                oursMatrix = GetSharedCIETrafo().ConvertMatrix(MvColorType::Lab, columns);
            }
            benchmark::DoNotOptimize(ours.data());
            benchmark::DoNotOptimize(oursMatrix);
            benchmark::ClobberMemory();
        },
        [&] { LcmsToLab(peer, theirs); });
}
// 0: XYZToLab, 1: CIEConvert, 2: MvCIETrafo::ConvertMatrix.
BENCHMARK(BM_XYZToLabVersusLcms)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->MinTime(0.5);

void BM_SpectrumToLabVersusLcms(benchmark::State& state)
{
    const std::vector<MvVector> spectra = MakeSpectra(kColors);
    const MvMatrix columns = Columns(spectra);
    const MvMatrix weights = GetXYZWeightMatrix();
    const MvVector light = GetD50Spectrum();
    // The weights times the light source, scaled to Little CMS's Y = 1.
    std::vector<double> w(3 * 36);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 36; ++i)
            w[size_t(k * 36 + i)] = weights(k, i) * light[i] / 100.0;
    std::vector<MvVector> ours(spectra.size());
    MvMatrix oursMatrix;
    std::vector<cmsCIELab> theirs(spectra.size());
    const int form = int(state.range(0));
    MvBenchVersus(
        state, kColors,
        [&] {
            if (form == 1) {
                for (size_t k = 0; k < spectra.size(); ++k)
                    ours[k] = CIEConvert(MvColorType::Lab, spectra[k]);
            } else {
                oursMatrix = GetSharedCIETrafo().ConvertMatrix(MvColorType::Lab, columns);
            }
            benchmark::DoNotOptimize(ours.data());
            benchmark::DoNotOptimize(oursMatrix);
            benchmark::ClobberMemory();
        },
        [&] {
            for (size_t k = 0; k < spectra.size(); ++k) {
                const double* s = spectra[k].GetBuffer();
                cmsCIEXYZ xyz = {0, 0, 0};
                for (int i = 0; i < 36; ++i) {
                    xyz.X += w[size_t(i)] * s[i];
                    xyz.Y += w[size_t(36 + i)] * s[i];
                    xyz.Z += w[size_t(72 + i)] * s[i];
                }
                cmsXYZ2Lab(cmsD50_XYZ(), &theirs[k], &xyz);
            }
            benchmark::DoNotOptimize(theirs.data());
            benchmark::ClobberMemory();
        });
}
// 1: CIEConvert, 2: MvCIETrafo::ConvertMatrix.
BENCHMARK(BM_SpectrumToLabVersusLcms)->Arg(1)->Arg(2)->UseManualTime()->MinTime(0.5);

#endif

}  // namespace
