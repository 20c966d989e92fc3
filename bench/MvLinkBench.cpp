// Device-link pixel kernels on a 4096 x 4096 image, random and flat (one colour),
// single-threaded: RGB to CMYK 8-bit, CMYK to CMYK 8-bit and 16-bit through 17- and
// 33-point grids, Lab to CMYK 16-bit, and the three-output runs CMYK to RGB and RGB to a
// wide-gamut RGB 8-bit (the peer forced to a grid there too, as the link is). Each case runs beside Little CMS 2's
// precalculated transform of the same conversion and grid size (when it is installed; with
// cmsFLAGS_NOCACHE on random pixels, with its one-pixel cache on flat ones) in alternating
// rounds on one pinned core, and beside the memory-copy limit of the image (the pixel's
// read plus write bytes moved by memcpy). The link's nodes are sampled from the peer's
// 16-bit transform, so both compute the same conversion. Counters: "Mpix/s"; on the
// comparisons "M/s" and "peer_M/s" in million pixels per second and "ratio" above 1:
// faster than the peer.
//
// Also: the RGB to CMYK 8-bit conversion through MvThreadTrafo on all cores ("speedup"
// over one thread), and the fill of a lazy 33^3 link applied from 4 threads against the
// eager fill followed by the same application.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MvBenchVersus.h"
#include "MvMath/MvLinkGeneric.h"
#include "MvMath/MvThreadTrafo.h"
#include "MvMath/MvTrafo.h"
#include "MvReferenceData.h"
#include "MvSystem/MvSystem.h"

#if MV_BENCH_LCMS2
#include <lcms2.h>
#endif

namespace {

constexpr int kSide = 4096;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

enum class Space { Rgb, Cmyk, Lab, WideRgb };

int Channels(Space s) { return s == Space::Cmyk ? 4 : 3; }

// A conversion: the input and output spaces of the link and of the peer.
struct Conversion {
    Space from, to;
};

// Source images, made once: random samples or one colour everywhere.
template <class T>
const std::vector<T>& Image(Space space, bool flat)
{
    static std::map<std::pair<int, bool>, std::vector<T>> images;
    auto& image = images[{int(space), flat}];
    if (image.empty()) {
        image.resize(size_t(kPixels) * Channels(space));
        std::mt19937 rng(42);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = flat ? T((i % Channels(space) + 1) * (sizeof(T) == 1 ? 50 : 12850)) : T(rng());
    }
    return image;
}

// A link whose nodes are computed by a 16-bit sampling function (the peer's transform,
// or a stand-in without the peer).
class SampledLink : public MvLinkGeneric {
public:
    using Sampler = void (*)(const void* context, const uint16_t* in, uint16_t* out);
    SampledLink(Sampler sampler, const void* context) : mSampler(sampler), mContext(context) {}
    void ComputeNode(const uint16_t* in, uint16_t* out) const override { mSampler(mContext, in, out); }

private:
    Sampler mSampler;
    const void* mContext;
};

#if !MV_BENCH_LCMS2
// A colour-like stand-in: an inverted, mixed and squared version of the inputs.
struct StandInContext {
    int n, m;
};

void StandIn(const void* context, const uint16_t* in, uint16_t* out)
{
    const auto [n, m] = *static_cast<const StandInContext*>(context);
    for (int k = 0; k < m; ++k) {
        double v = 1.0 - in[k % n] / 65535.0 * 0.8 - in[(k + 1) % n] / 65535.0 * 0.2;
        v = std::clamp(v, 0.0, 1.0);
        out[k] = uint16_t(std::lround(v * v * 65535.0));
    }
}
#endif

#if MV_BENCH_LCMS2
struct Peer {
    cmsHTRANSFORM t8 = nullptr, t16 = nullptr, sampler = nullptr;
};

cmsHPROFILE OpenProfile(Space s)
{
    switch (s) {
    case Space::Rgb: return cmsCreate_sRGBProfile();
    case Space::Lab: return cmsCreateLab4Profile(nullptr);
    case Space::WideRgb: {
        // Wide-gamut primaries, gamma 2.2, D65.
        cmsCIExyY white;
        cmsWhitePointFromTemp(&white, 6504);
        const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
        cmsToneCurve* curves[3] = {gamma, gamma, gamma};
        cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsFreeToneCurve(gamma);
        return p;
    }
    default: return cmsOpenProfileFromFile(kCMYKPrinterProfilePath, "r");
    }
}

cmsUInt32Number Format(Space s, int bytes)
{
    switch (s) {
    case Space::Rgb:
    case Space::WideRgb: return bytes == 1 ? TYPE_RGB_8 : TYPE_RGB_16;
    case Space::Lab: return bytes == 1 ? TYPE_Lab_8 : TYPE_Lab_16;
    default: return bytes == 1 ? TYPE_CMYK_8 : TYPE_CMYK_16;
    }
}

// The peer's transforms of one conversion and grid: 8-bit and 16-bit with the grid size,
// with or without its cache, and an unoptimised 16-bit one to sample the link's nodes.
// Between two RGB matrix-shaper profiles the peer would otherwise use its matrix path:
// forced to a grid it interpolates as the link does.
const Peer& GetPeer(Conversion conv, int grid, bool cache)
{
    static std::map<std::tuple<int, int, int, bool>, Peer> peers;
    Peer& p = peers[{int(conv.from), int(conv.to), grid, cache}];
    if (!p.t16) {
        cmsHPROFILE in = OpenProfile(conv.from);
        cmsHPROFILE out = OpenProfile(conv.to);
        const cmsUInt32Number flags = cmsFLAGS_GRIDPOINTS(grid) | (cache ? 0 : cmsFLAGS_NOCACHE) |
            (conv.to == Space::WideRgb ? cmsFLAGS_FORCE_CLUT : 0);
        if (conv.from != Space::Lab)
            p.t8 = cmsCreateTransform(in, Format(conv.from, 1), out, Format(conv.to, 1), INTENT_PERCEPTUAL, flags);
        p.t16 = cmsCreateTransform(in, Format(conv.from, 2), out, Format(conv.to, 2), INTENT_PERCEPTUAL, flags);
        p.sampler = cmsCreateTransform(in, Format(conv.from, 2), out, Format(conv.to, 2), INTENT_PERCEPTUAL,
            cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        cmsCloseProfile(in);
        cmsCloseProfile(out);
    }
    return p;
}

void PeerSample(const void* context, const uint16_t* in, uint16_t* out)
{
    cmsDoTransform(static_cast<cmsHTRANSFORM>(const_cast<void*>(context)), in, out, 1);
}
#endif

const MvLinkGeneric& GetLink(Conversion conv, int grid)
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<SampledLink>> links;
    auto& link = links[{int(conv.from), int(conv.to), grid}];
    if (!link) {
#if MV_BENCH_LCMS2
        link = std::make_unique<SampledLink>(PeerSample, GetPeer(conv, grid, false).sampler);
#else
        static std::map<std::pair<int, int>, StandInContext> contexts;
        StandInContext& context = contexts[{int(conv.from), int(conv.to)}];
        context = {Channels(conv.from), Channels(conv.to)};
        link = std::make_unique<SampledLink>(StandIn, &context);
#endif
        link->Init(Channels(conv.from), Channels(conv.to), grid, 0);
        link->FillTables(true, true, nullptr);
    }
    return *link;
}

template <class InT, class OutT>
void ApplyLink(const MvLinkGeneric& link, int64_t pixels, const InT* src, OutT* dst)
{
    const int n = link.GetInputChannels(), m = link.GetOutputChannels();
    const InT* in[4];
    OutT* out[4];
    int inSteps[4], outSteps[4];
    for (int c = 0; c < n; ++c) {
        in[c] = src + c;
        inSteps[c] = n;
    }
    for (int k = 0; k < m; ++k) {
        out[k] = dst + k;
        outSteps[k] = m;
    }
    if constexpr (sizeof(InT) == 2)
        link.ApplyPlanes16(int(pixels), in, out, inSteps, outSteps, nullptr);
    else if constexpr (sizeof(OutT) == 2)
        link.ApplyPlanes8To16(int(pixels), in, out, inSteps, outSteps, nullptr);
    else
        link.ApplyPlanes8(int(pixels), in, out, inSteps, outSteps, nullptr);
}

void SetSpeed(benchmark::State& state, int64_t pixelsPerIteration)
{
    state.counters["Mpix/s"] =
        benchmark::Counter(double(pixelsPerIteration) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

template <class T>
void Ours(benchmark::State& state, Conversion conv, int grid, bool flat)
{
    const MvLinkGeneric& link = GetLink(conv, grid);
    const std::vector<T>& src = Image<T>(conv.from, flat);
    std::vector<T> dst(size_t(kPixels) * 4);
    for (auto _ : state) {
        ApplyLink(link, kPixels, src.data(), dst.data());
        benchmark::DoNotOptimize(dst.data());
    }
    SetSpeed(state, kPixels);
}

#if MV_BENCH_LCMS2
// The link against the peer's transform in alternating rounds on one pinned core.
template <class T>
void Versus(benchmark::State& state, Conversion conv, int grid, bool flat)
{
    const MvLinkGeneric& link = GetLink(conv, grid);
    const Peer& peer = GetPeer(conv, grid, flat);
    cmsHTRANSFORM t = sizeof(T) == 1 ? peer.t8 : peer.t16;
    const std::vector<T>& src = Image<T>(conv.from, flat);
    std::vector<T> dst(size_t(kPixels) * 4);
    MvBenchVersus(
        state, kPixels,
        [&] {
            ApplyLink(link, kPixels, src.data(), dst.data());
            benchmark::DoNotOptimize(dst.data());
        },
        [&] {
            cmsDoTransform(t, src.data(), dst.data(), cmsUInt32Number(kPixels));
            benchmark::DoNotOptimize(dst.data());
        });
}
#endif

// The memory-copy limit: the image's read plus write bytes moved by memcpy (which reads
// and writes each byte once, so half of them are copied).
void CopyLimit(benchmark::State& state, int bytesPerPixel)
{
    const size_t bytes = size_t(kPixels) * size_t(bytesPerPixel) / 2;
    std::vector<uint8_t> a(bytes, 1), b(bytes, 0);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
    }
    SetSpeed(state, kPixels);
}

// A transform that hands its pixel runs to a link, for the thread pool.
class LinkPixelTrafo : public MvTrafo {
public:
    explicit LinkPixelTrafo(const MvLinkGeneric& link) : mLink(link) {}
    int GetSrcDim() const override { return mLink.GetInputChannels(); }
    int GetDstDim(int) const override { return mLink.GetOutputChannels(); }
    bool SupportsPixels8() const override { return true; }
    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcSteps, const int* dstSteps, MvProgress* progress) const override
    {
        mLink.ApplyPlanes8(count, src, dst, srcSteps, dstSteps, progress);
    }

private:
    const MvLinkGeneric& mLink;
};

void Threaded(benchmark::State& state, int grid)
{
    const MvLinkGeneric& link = GetLink({Space::Rgb, Space::Cmyk}, grid);
    const std::vector<uint8_t>& src = Image<uint8_t>(Space::Rgb, false);
    std::vector<uint8_t> dst(size_t(kPixels) * 4);
    MvObjectPtr<LinkPixelTrafo> trafo;
    trafo.Adopt(new LinkPixelTrafo(link));
    MvThreadTrafo threads(trafo.Get(), false, -1);
    const auto time = [&](bool parallel) {
        const auto start = std::chrono::steady_clock::now();
        if (parallel)
            threads.ApplyPixels8(kSide, kSide, src.data(), dst.data(), 0, 0, nullptr);
        else
            ApplyLink(link, kPixels, src.data(), dst.data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double serial = 0, parallel = 0;
    for (auto _ : state) {
        serial += time(false);
        parallel += time(true);
    }
    SetSpeed(state, kPixels * 2);
    state.counters["speedup"] = serial / parallel;
    state.counters["cores"] = GetCPUCount(false);
}

// Lazy against eager: a 33^3 link filled while 4 threads apply it to the random image,
// against FillTables followed by the same 4-thread application, and against the
// application alone on a filled link (the difference is the filling time); "setup_ms" is
// the time of Init and FillTables.
enum class Fill { Eager, Lazy, Filled };

void FillAndApply(benchmark::State& state, Fill mode)
{
    const std::vector<uint8_t>& src = Image<uint8_t>(Space::Rgb, false);
    std::vector<uint8_t> dst(size_t(kPixels) * 4);
#if MV_BENCH_LCMS2
    const void* context = GetPeer({Space::Rgb, Space::Cmyk}, 33, false).sampler;
    const SampledLink::Sampler sampler = PeerSample;
#else
    static const StandInContext rgbToCmyk = {3, 4};
    const void* context = &rgbToCmyk;
    const SampledLink::Sampler sampler = StandIn;
#endif
    SampledLink filled(sampler, context);
    filled.Init(3, 4, 33, 0);
    filled.FillTables(true, true, nullptr);
    double fillSeconds = 0.0;
    for (auto _ : state) {
        SampledLink fresh(sampler, context);
        if (mode != Fill::Filled) {
            const auto start = std::chrono::steady_clock::now();
            fresh.Init(3, 4, 33, mode == Fill::Lazy ? MvLinkGeneric::kLazy : 0);
            fresh.FillTables(true, true, nullptr);
            fillSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const MvLinkGeneric& link = mode == Fill::Filled ? filled : fresh;
        std::vector<std::thread> threads;
        const int64_t part = kPixels / 4;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                ApplyLink(link, part, src.data() + t * part * 3, dst.data() + t * part * 4);
            });
        for (auto& th : threads)
            th.join();
        benchmark::DoNotOptimize(dst.data());
    }
    // Init and FillTables alone (the lazy one fills the curves only).
    state.counters["setup_ms"] = benchmark::Counter(fillSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

void Register()
{
    struct Case {
        const char* name;
        Conversion conv;
        int bytes;
        int grid;
    };
    constexpr Conversion rgbCmyk{Space::Rgb, Space::Cmyk}, cmykCmyk{Space::Cmyk, Space::Cmyk},
        labCmyk{Space::Lab, Space::Cmyk}, cmykRgb{Space::Cmyk, Space::Rgb}, rgbRgb{Space::Rgb, Space::WideRgb};
    const Case cases[] = {
        {"RgbToCmyk8", rgbCmyk, 1, 17}, {"RgbToCmyk8", rgbCmyk, 1, 33},
        {"CmykToCmyk8", cmykCmyk, 1, 17}, {"CmykToCmyk8", cmykCmyk, 1, 33},
        {"CmykToCmyk16", cmykCmyk, 2, 17}, {"CmykToCmyk16", cmykCmyk, 2, 33},
        {"LabToCmyk16", labCmyk, 2, 17}, {"LabToCmyk16", labCmyk, 2, 33},
        {"CmykToRgb8", cmykRgb, 1, 17}, {"CmykToRgb8", cmykRgb, 1, 33},
        {"RgbToRgb8", rgbRgb, 1, 17}, {"RgbToRgb8", rgbRgb, 1, 33},
    };
    for (const Case& c : cases) {
        const int bytesPerPixel = (Channels(c.conv.from) + Channels(c.conv.to)) * c.bytes;
        for (bool flat : {false, true}) {
            const std::string name =
                std::string(c.name) + "/grid" + std::to_string(c.grid) + (flat ? "/flat" : "/random");
            benchmark::RegisterBenchmark(("Link/" + name).c_str(), [=](benchmark::State& s) {
                if (c.bytes == 1)
                    Ours<uint8_t>(s, c.conv, c.grid, flat);
                else
                    Ours<uint16_t>(s, c.conv, c.grid, flat);
            })->Unit(benchmark::kMillisecond)->UseRealTime();
#if MV_BENCH_LCMS2
            // Rounds enough for a spread: a random image takes several times a flat one.
            benchmark::RegisterBenchmark(("VersusLcms2/" + name).c_str(), [=](benchmark::State& s) {
                if (c.bytes == 1)
                    Versus<uint8_t>(s, c.conv, c.grid, flat);
                else
                    Versus<uint16_t>(s, c.conv, c.grid, flat);
            })->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(flat ? 0.5 : 2.0);
#endif
        }
        benchmark::RegisterBenchmark(("MemcpyLimit/" + std::string(c.name) + "/" + std::to_string(bytesPerPixel) + "B").c_str(),
            [=](benchmark::State& s) { CopyLimit(s, bytesPerPixel); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("Threaded/RgbToCmyk8/grid33/random", [](benchmark::State& s) { Threaded(s, 33); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (auto [name, mode] : {std::pair{"eager", Fill::Eager}, {"lazy", Fill::Lazy}, {"filled", Fill::Filled}})
        benchmark::RegisterBenchmark((std::string("Fill33/") + name + "/4threads").c_str(),
            [mode](benchmark::State& s) { FillAndApply(s, mode); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

const int gRegistered = (Register(), 0);

}  // namespace
