// Sampled lookup tables: filling a 33^3 x 4 table from a chain of a matrix and a scale
// transform with 1, 2, 4 and all threads ("MaxTrafoThreads" 0, 1, 3 and cores - 1; the
// calling thread works as well), and lookups of 10^6 CMYK colours through a 17^4 x 3
// table, one by one on one thread (random and smooth colours) and as a matrix through a
// thread transform on all cores. The fill reports the speed-up over the serial fill as the counter "speedup".
//
// Images of 4096 x 4096 random pixels against Little CMS 2 (when the build found it), in
// alternating rounds on one pinned core, both libraries interpolating the same grid
// sampled from the same source: RGB 8-bit to CMYK 8-bit and RGB 16-bit to CMYK 16-bit
// through 33^3 (tetrahedral), CMYK 8-bit to RGB 8-bit through 17^4 (tetrahedral in C, M,
// Y, linear in K), and RGB 8-bit to CMYK 8-bit on a smooth image of gradients (Little CMS
// with its cache of the last pixel). The colour library's channel bounds give our codes
// their ranges (CMYK 0..100, RGB 0..255), as the peer's. Counters "M/s" (Mpixel/s),
// "peer_M/s", "ratio" (above 1: faster than Little CMS), "code_diff_max" (the largest
// difference of any code between the two results: rounding only) and the machine's
// 1-minute "load". Then the RGB 8-bit image through an MvThreadTrafo on 1, 2, 4 and 8
// threads with the speed-up over one thread in the same rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "MvBenchVersus.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvMatrixTrafo.h"
#include "MvMath/MvScaleTrafo.h"
#include "MvMath/MvThreadTrafo.h"
#include "MvMath/MvTrafoList.h"
#include "MvMath/MvTrafoLutTrafo.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvGlobalSettings.h"

#if defined(MV_BENCH_LCMS2)
#include <lcms2.h>
#endif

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


// ---------------------------------------------------------------------------------------
// Pixel images

constexpr int kSide = 4096;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

// RGB (0..1) to CMYK 0..100: a separation with grey-component replacement and a dot-gain
// curve, smooth but not linear (a linear source would put many interpolated values on
// exact rounding ties, which no measured profile does).
class RgbToCmyk : public MvTrafo {
public:
    int GetSrcDim() const override { return 3; }
    int GetDstDim(int) const override { return 4; }
    int GetSrcColorType() const override { return kRgb; }
    int GetDstColorType(int) const override { return kCmyk; }
    bool Prepare(int) override { return true; }
    MvVector Transform(const MvVector& in, MvTrafoInfo**) override
    {
        const double c = 1.0 - in[0], m = 1.0 - in[1], y = 1.0 - in[2];
        const double k = 0.7 * std::min(c, std::min(m, y));
        const auto gain = [](double v) { return 100.0 * std::pow(std::max(v, 0.0), 0.85); };
        return MvVector(4, kCmyk, gain(c - 0.6 * k), gain(m - 0.6 * k), gain(y - 0.55 * k), gain(k));
    }
};

// CMYK (0..1) to RGB 0..255: a soft print simulation.
class CmykToRgb : public MvTrafo {
public:
    int GetSrcDim() const override { return 4; }
    int GetDstDim(int) const override { return 3; }
    int GetSrcColorType() const override { return kCmyk; }
    int GetDstColorType(int) const override { return kRgb; }
    bool Prepare(int) override { return true; }
    MvVector Transform(const MvVector& in, MvTrafoInfo**) override
    {
        const double k = 1.0 - 0.9 * in[3];
        return MvVector(3, kRgb, 255.0 * (1.0 - 0.85 * in[0]) * (1.0 - 0.1 * in[1]) * k,
            255.0 * (1.0 - 0.8 * in[1]) * (1.0 - 0.15 * in[2]) * k, 255.0 * (1.0 - 0.9 * in[2]) * (1.0 - 0.1 * in[0]) * k);
    }
};

// The images: random samples, one seed per depth and channel count.
template <class T>
const std::vector<T>& RandomImage(int channels)
{
    static std::vector<T> images[5];
    std::vector<T>& image = images[channels];
    if (image.empty()) {
        image.resize(size_t(kPixels) * size_t(channels));
        uint64_t state = 0x9E3779B97F4A7C15ull + uint64_t(channels) * 977u + sizeof(T);
        for (T& v : image) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            v = T(state >> (64 - 8 * sizeof(T)));
        }
    }
    return image;
}

// A smooth image: gradients over the whole image, a different one per channel, so
// neighbouring pixels fall in one cell and 8-bit pixels repeat in runs along a row.
template <class T>
const std::vector<T>& SmoothImage(int channels)
{
    static std::vector<T> images[5];
    std::vector<T>& image = images[channels];
    if (image.empty()) {
        image.resize(size_t(kPixels) * size_t(channels));
        const double top = sizeof(T) == 1 ? 255.0 : 65535.0;
        size_t k = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                for (int c = 0; c < channels; ++c, ++k) {
                    const double u = double(x) / (kSide - 1), v = double(y) / (kSide - 1);
                    const double t = c == 0 ? u : c == 1 ? v : c == 2 ? 0.5 * (u + v) : u * v;
                    image[k] = T(t * top + 0.5);
                }
    }
    return image;
}

// A precomputed table of the source, filled serially (no job threads are made here).
MvTrafoLutTrafo* NewTable(MvTrafo* source, int scheme, int inputs, int points)
{
    SetMaxTrafoThreads(0);
    auto* lut = new MvTrafoLutTrafo(scheme);
    lut->SetTrafo(source, MvArray<int>(inputs, points), kMvLutPrecomputed);
    return lut;
}

MvTrafoLutTrafo* NewRgbToCmyk()
{
    auto* source = new RgbToCmyk();
    MvTrafoLutTrafo* lut = NewTable(source, kMvWeightsSimplex, 3, 33);
    source->Release();
    return lut;
}

#if defined(MV_BENCH_LCMS2)

// The source sampled at Little CMS's own grid: the same nodes as our table (both place
// node k at k / (points - 1) of the code range). Outputs scaled from the destination
// type's range to 0..65535.
struct LcmsSampling {
    MvTrafo* source;
    int inputs;
    int outputs;
    double outMax;
};

int SampleSource(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* s = static_cast<const LcmsSampling*>(cargo);
    MvVector v(s->inputs);
    for (int i = 0; i < s->inputs; ++i)
        v[i] = in[i] / 65535.0;
    const MvVector r = s->source->Apply(v);
    for (int j = 0; j < s->outputs; ++j) {
        const double x = r[j] / s->outMax * 65535.0;
        out[j] = cmsUInt16Number(x <= 0.0 ? 0 : x >= 65535.0 ? 65535 : int(x + 0.5));
    }
    return 1;
}

// The top of a colour type's channels, the same the colour library gives our tables' codes
// (CMYK 100, RGB 255).
double TypeMax(int type) { return MvColors::GetMaxVector(type)[0]; }

// A device link of one CLUT stage sampled from the source, and its transform.
cmsHTRANSFORM NewLcmsTransform(MvTrafo* source, int inputs, int outputs, double outMax, int points,
    cmsColorSpaceSignature from, cmsColorSpaceSignature to, cmsUInt32Number inFormat, cmsUInt32Number outFormat)
{
    LcmsSampling sampling{source, inputs, outputs, outMax};
    cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(link, 4.3);
    cmsSetDeviceClass(link, cmsSigLinkClass);
    cmsSetColorSpace(link, from);
    cmsSetPCS(link, to);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, cmsUInt32Number(inputs), cmsUInt32Number(outputs));
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(points), cmsUInt32Number(inputs),
        cmsUInt32Number(outputs), nullptr);
    cmsStageSampleCLut16bit(clut, SampleSource, &sampling, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, clut);
    cmsWriteTag(link, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsHTRANSFORM transform = cmsCreateTransform(link, inFormat, nullptr, outFormat, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(link);
    return transform;
}

template <class T>
void VersusLcms(benchmark::State& state, MvTrafoLutTrafo* lut, cmsHTRANSFORM transform, int inputs, int outputs,
    bool smooth = false)
{
    const std::vector<T>& src = smooth ? SmoothImage<T>(inputs) : RandomImage<T>(inputs);
    std::vector<T> ours(size_t(kPixels) * size_t(outputs));
    std::vector<T> theirs(ours.size());
    MvBenchVersus(
        state, kPixels,
        [&] {
            if constexpr (sizeof(T) == 1)
                lut->ApplyPixels8(kSide, kSide, src.data(), ours.data(), 0, 0, nullptr);
            else
                lut->ApplyPixels16(kSide, kSide, src.data(), ours.data(), 0, 0, nullptr);
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            // Row by row, as our traversal hands rows to the kernel.
            for (int r = 0; r < kSide; ++r)
                cmsDoTransform(transform, src.data() + size_t(r) * kSide * size_t(inputs),
                    theirs.data() + size_t(r) * kSide * size_t(outputs), kSide);
            benchmark::DoNotOptimize(theirs.data());
        });
    // Both sample the same source on the same grid: their codes differ by rounding only.
    int largest = 0;
    for (size_t k = 0; k < ours.size(); ++k)
        largest = std::max(largest, std::abs(int(ours[k]) - int(theirs[k])));
    state.counters["code_diff_max"] = largest;
    cmsDeleteTransform(transform);
    lut->Release();
}

template <class T>
void RgbToCmykVersusLcms(benchmark::State& state, bool smooth = false)
{
    auto* source = new RgbToCmyk();
    const bool wide = sizeof(T) == 2;
    cmsHTRANSFORM transform = NewLcmsTransform(source, 3, 4, TypeMax(kCmyk), 33, cmsSigRgbData, cmsSigCmykData,
        wide ? TYPE_RGB_16 : TYPE_RGB_8, wide ? TYPE_CMYK_16 : TYPE_CMYK_8);
    source->Release();
    VersusLcms<T>(state, NewRgbToCmyk(), transform, 3, 4, smooth);
}

void BM_RgbToCmyk8VersusLcms(benchmark::State& state) { RgbToCmykVersusLcms<uint8_t>(state); }

void BM_RgbToCmyk8SmoothVersusLcms(benchmark::State& state) { RgbToCmykVersusLcms<uint8_t>(state, true); }

void BM_RgbToCmyk16VersusLcms(benchmark::State& state) { RgbToCmykVersusLcms<uint16_t>(state); }

void BM_CmykToRgb8VersusLcms(benchmark::State& state)
{
    auto* source = new CmykToRgb();
    cmsHTRANSFORM transform =
        NewLcmsTransform(source, 4, 3, TypeMax(kRgb), 17, cmsSigCmykData, cmsSigRgbData, TYPE_CMYK_8, TYPE_RGB_8);
    MvTrafoLutTrafo* lut = NewTable(source, kMvWeightsSimplexLinearFourth, 4, 17);
    source->Release();
    VersusLcms<uint8_t>(state, lut, transform, 4, 3);
}

#endif

// The RGB 8-bit image on n threads (the calling thread and n - 1 workers), each round
// beside the same image on one thread, so that "speedup" compares the two under the same
// load.
void BM_RgbToCmyk8Threads(benchmark::State& state)
{
    const int threads = int(state.range(0));
    MvTrafoLutTrafo* lut = NewRgbToCmyk();
    const std::vector<uint8_t>& src = RandomImage<uint8_t>(3);
    std::vector<uint8_t> dst(size_t(kPixels) * 4);
    MvThreadTrafo split(lut, true, threads - 1);
    using Clock = std::chrono::steady_clock;
    double seconds = 0.0, serialSeconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        lut->ApplyPixels8(kSide, kSide, src.data(), dst.data(), 0, 0, nullptr);
        const auto middle = Clock::now();
        split.ApplyPixels8(kSide, kSide, src.data(), dst.data(), 0, 0, nullptr);
        const auto end = Clock::now();
        serialSeconds += std::chrono::duration<double>(middle - start).count();
        const double s = std::chrono::duration<double>(end - middle).count();
        seconds += s;
        state.SetIterationTime(s);
        benchmark::DoNotOptimize(dst.data());
    }
    state.counters["M/s"] = double(kPixels) * double(state.iterations()) / 1e6 / seconds;
    state.counters["threads"] = threads;
    state.counters["speedup"] = serialSeconds / seconds;
    state.counters["load"] = MvBenchLoad1();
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
#if defined(MV_BENCH_LCMS2)
BENCHMARK(BM_RgbToCmyk8VersusLcms)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbToCmyk8SmoothVersusLcms)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmykToRgb8VersusLcms)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbToCmyk16VersusLcms)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_RgbToCmyk8Threads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
