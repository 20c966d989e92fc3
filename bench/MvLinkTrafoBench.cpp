// Device links of profile transforms: filling a 33^3 link of colord's sRGB.icc (RGB to
// Lab) and a 17^4 link of the CMYK fixture profile (CMYK to Lab), eager, serially
// ("MaxTrafoThreads" 0) and on all cores, each round beside Little CMS 2 creating the
// precalculated transform of the same profile and grid (cmsFLAGS_GRIDPOINTS with
// cmsFLAGS_HIGHRESPRECALC, 16-bit). Ours includes the chain creation from the read
// profile, the split into curves and grid and the fill. Counters beside the timings:
// the accuracy of each table against its own float chain over 20^3 (RGB) or 9^4 (CMYK)
// samples, mean and maximum ΔE*ab ("dE_mean", "dE_max", "peer_dE_mean", "peer_dE_max").
//
// Transforms between two profiles: colord's sRGB.icc to the CMYK fixture, perceptual and
// relative colorimetric, 33^3 16-bit, the profiles read beforehand: ours chains the
// source's device-to-PCS transform and the destination's inverse and fills the link, the
// peer runs cmsCreateTransform with the same grid; alternating rounds on one pinned core.
// The "/first" cases forget the recently sampled parametric curves before each round, so
// ours is a first creation in the process.
//
// Also: the inverse colour transform over a CMYK to Lab forward model (the fixture's
// A2B0 float chain), colours per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "MvBenchVersus.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvLinkGenericTrafo.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvInvColorTrafo.h"
#include "MvMath/MvCurveLinearization.h"
#include "MvMath/MvTrafoList.h"
#include "MvReferenceData.h"
#include "MvTools/MvGlobalSettings.h"
#include "Mvio/MvFileSpec.h"

#if MV_BENCH_LCMS2
#include <lcms2.h>
#endif

namespace {

const char* const kSRGB = "/usr/share/color/icc/colord/sRGB.icc";

struct Case {
    const char* path;
    int channels;
    int grid;
};

MvObjectPtr<MvICCProfile> ReadProfile(const char* path)
{
    MvObjectPtr<MvICCProfile> p;
    p.Adopt(new MvICCProfile);
    p->ReadFile(MvFileSpec(MvString(path)), 2);
    return p;
}

// The device-to-Lab chain of the profile, as CreateTrafo samples it.
MvObjectPtr<MvTrafo> LabChain(MvICCProfile& p)
{
    MvObjectPtr<MvTrafo> chain;
    chain.Adopt(p.CreateTrafo(0, kICCNoLink));
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    list->Append(chain.Get(), false);
    const int dst = chain->GetDstColorType(0);
    if (dst != MvColorType::Lab)
        list->Append(new MvDefaultColorTrafo(dst, MvColorType::Lab), true);
    return MvObjectPtr<MvTrafo>(list.Get());
}

MvObjectPtr<MvLinkGenericTrafo> MakeLink(MvICCProfile& p, int grid)
{
    MvObjectPtr<MvTrafo> chain = LabChain(p);
    MvObjectPtr<MvLinkGenericTrafo> link;
    link.Adopt(new MvLinkGenericTrafo);
    link->SetTrafo(chain.Get(), grid, 0, nullptr);
    return link;
}

// Device samples: a regular grid of steps per channel (0..1).
std::vector<std::vector<double>> Samples(int channels)
{
    const int steps = channels == 4 ? 9 : 20;
    std::vector<std::vector<double>> out;
    int total = 1;
    for (int c = 0; c < channels; ++c)
        total *= steps;
    for (int i = 0; i < total; ++i) {
        std::vector<double> s(static_cast<size_t>(channels));
        int rest = i;
        for (int c = channels - 1; c >= 0; --c) {
            s[size_t(c)] = double(rest % steps) / (steps - 1);
            rest /= steps;
        }
        out.push_back(s);
    }
    return out;
}

void SetThreads(int threads)
{
    ResetGlobalSettings();
    GetGlobalInt(kMvGlobalMaxTrafoThreads.name, threads, true);
}

void Accuracy(benchmark::State& state, MvICCProfile& p, MvLinkGenericTrafo& link, int channels)
{
    MvObjectPtr<MvTrafo> chain = LabChain(p);
    const int type = channels == 4 ? MvColorType::CMYK : MvColorType::RGB;
    const double scale = MvColors::GetChannelScale(type);
    const MvColorDifference dE(MvColorDiffMethod::Raw);
    double sum = 0, worst = 0;
    const auto samples = Samples(channels);
    for (const auto& s : samples) {
        MvVector v(channels, type);
        for (int c = 0; c < channels; ++c)
            v[c] = s[size_t(c)] * scale;
        const double d = dE.DeltaE(link.Apply(v), chain->Apply(v));
        sum += d;
        worst = std::max(worst, d);
    }
    state.counters["dE_mean"] = sum / double(samples.size());
    state.counters["dE_max"] = worst;
}

#if MV_BENCH_LCMS2
struct Peer {
    cmsHPROFILE device = nullptr;
    cmsHPROFILE lab = nullptr;
    cmsUInt32Number format = 0;
};

Peer OpenPeer(const Case& c)
{
    Peer p;
    p.device = cmsOpenProfileFromFile(c.path, "r");
    p.lab = cmsCreateLab4Profile(nullptr);
    p.format = c.channels == 4 ? TYPE_CMYK_16 : TYPE_RGB_16;
    return p;
}

cmsHTRANSFORM PeerCreate(const Peer& p, int grid)
{
    return cmsCreateTransform(p.device, p.format, p.lab, TYPE_Lab_16, INTENT_PERCEPTUAL,
        cmsFLAGS_GRIDPOINTS(grid) | cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_NOCACHE);
}

void PeerAccuracy(benchmark::State& state, const Peer& p, int grid, int channels)
{
    cmsHTRANSFORM table = PeerCreate(p, grid);
    cmsHTRANSFORM exact = cmsCreateTransform(p.device, channels == 4 ? TYPE_CMYK_DBL : TYPE_RGB_DBL, p.lab,
        TYPE_Lab_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    double sum = 0, worst = 0;
    const auto samples = Samples(channels);
    for (const auto& s : samples) {
        cmsUInt16Number in[4];
        double din[4];
        for (int c = 0; c < channels; ++c) {
            in[c] = cmsUInt16Number(std::lround(s[size_t(c)] * 65535.0));
            din[c] = s[size_t(c)] * (channels == 4 ? 100.0 : 1.0);
        }
        cmsUInt16Number out[3];
        cmsDoTransform(table, in, out, 1);
        cmsCIELab a, b;
        cmsLabEncoded2Float(&a, out);
        cmsDoTransform(exact, din, &b, 1);
        const double d = cmsDeltaE(&a, &b);
        sum += d;
        worst = std::max(worst, d);
    }
    state.counters["peer_dE_mean"] = sum / double(samples.size());
    state.counters["peer_dE_max"] = worst;
    cmsDeleteTransform(table);
    cmsDeleteTransform(exact);
}
#endif

void BM_LinkFill(benchmark::State& state, Case c, int threads)
{
    MvObjectPtr<MvICCProfile> p = ReadProfile(c.path);
    SetThreads(threads);
    auto ours = [&] { benchmark::DoNotOptimize(MakeLink(*p, c.grid).Get()); };
#if MV_BENCH_LCMS2
    Peer peer = OpenPeer(c);
    auto theirs = [&] { cmsDeleteTransform(PeerCreate(peer, c.grid)); };
    if (threads == 0) {
        MvBenchVersus(state, 1, ours, theirs);
    } else {
        for (auto _ : state)
            ours();
    }
    PeerAccuracy(state, peer, c.grid, c.channels);
    cmsCloseProfile(peer.device);
    cmsCloseProfile(peer.lab);
#else
    for (auto _ : state)
        ours();
#endif
    MvObjectPtr<MvLinkGenericTrafo> link = MakeLink(*p, c.grid);
    Accuracy(state, *p, *link, c.channels);
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    ResetGlobalSettings();
}

// sRGB to the CMYK fixture: the chain of both profiles' transforms, as a link.
MvObjectPtr<MvLinkGenericTrafo> MakeProfileLink(MvICCProfile& from, MvICCProfile& to, int intent, int grid)
{
    MvObjectPtr<MvTrafoList> chain;
    chain.Adopt(new MvTrafoList);
    chain->Append(from.CreateTrafo(intent, kICCNoLink), true);
    MvObjectPtr<MvTrafo> back;
    back.Adopt(to.CreateInverseTrafo(intent, kICCNoLink));
    const int pcs = chain->GetDstColorType(0);
    if (pcs != back->GetSrcColorType())
        chain->Append(new MvDefaultColorTrafo(pcs, back->GetSrcColorType()), true);
    chain->Append(back.Get(), false);
    MvObjectPtr<MvLinkGenericTrafo> link;
    link.Adopt(new MvLinkGenericTrafo);
    link->SetTrafo(chain.Get(), grid, 0, nullptr);
    return link;
}

// Eight other parametric curves sampled: the recently sampled tables that a transform
// creation reuses are gone, and the next creation is a first one.
void ForgetRecentCurves()
{
    for (int k = 0; k < 8; ++k) {
        MvCurveLinearization curve;
        curve.SampleParametric(0, MvVector(1, 0, 1.0 + 0.001 * k), 2, 0);
    }
}

void BM_ProfileToProfile(benchmark::State& state, int intent, int grid, bool first)
{
    MvObjectPtr<MvICCProfile> from = ReadProfile(kSRGB);
    MvObjectPtr<MvICCProfile> to = ReadProfile(kCMYKPrinterProfilePath);
    SetThreads(0);
    auto ours = [&] { benchmark::DoNotOptimize(MakeProfileLink(*from, *to, intent, grid).Get()); };
#if MV_BENCH_LCMS2
    cmsHPROFILE peerFrom = cmsOpenProfileFromFile(kSRGB, "r");
    cmsHPROFILE peerTo = cmsOpenProfileFromFile(kCMYKPrinterProfilePath, "r");
    MvBenchVersus(
        state, 1, ours,
        [&] {
            cmsDeleteTransform(cmsCreateTransform(peerFrom, TYPE_RGB_16, peerTo, TYPE_CMYK_16, cmsUInt32Number(intent),
                cmsFLAGS_GRIDPOINTS(grid) | cmsFLAGS_NOCACHE));
        },
        [&] {
            if (first)
                ForgetRecentCurves();
        });
    cmsCloseProfile(peerFrom);
    cmsCloseProfile(peerTo);
#else
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            ForgetRecentCurves();
            state.ResumeTiming();
        }
        ours();
    }
#endif
    ResetGlobalSettings();
}

void BM_InverseCMYK(benchmark::State& state)
{
    MvObjectPtr<MvICCProfile> p = ReadProfile(kCMYKPrinterProfilePath);
    MvObjectPtr<MvTrafo> forward = LabChain(*p);
    MvObjectPtr<MvInvColorTrafo> inverse;
    inverse.Adopt(new MvInvColorTrafo(forward.Get(), false));
    // 200 in-gamut targets: the forward colours of every 32nd sample of a 9^4 grid.
    std::vector<MvVector> targets;
    const auto samples = Samples(4);
    for (size_t i = 0; i < samples.size() && targets.size() < 200; i += 32) {
        const auto& s = samples[i];
        targets.push_back(
            forward->Apply(MvVector(4, MvColorType::CMYK, s[0] * 100, s[1] * 100, s[2] * 100, s[3] * 100)));
    }
    int64_t colors = 0;
    for (auto _ : state) {
        for (const MvVector& t : targets)
            benchmark::DoNotOptimize(inverse->Apply(t));
        colors += int64_t(targets.size());
    }
    state.counters["colors/s"] = benchmark::Counter(double(colors), benchmark::Counter::kIsRate);
}

void Register()
{
    const Case cases[] = {{kSRGB, 3, 33}, {kCMYKPrinterProfilePath, 4, 17}};
    for (const Case& c : cases)
        for (int threads : {0, -1}) {
            // The profile, the grid and the peer's 16-bit precalculated form in the name.
            const std::string name = std::string("LinkFill/") +
                                     (c.channels == 4 ? "CMYKFixture17" : "colordSRGB33") + "/peer16bitHighResPrecalc" +
                                     (threads == 0 ? "/serial" : "/allCores");
            auto* b = benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { BM_LinkFill(s, c, threads); });
            b->Unit(benchmark::kMillisecond);
            if (threads == 0)
                b->UseManualTime();
            else
                b->UseRealTime();
        }
    for (bool first : {false, true})
        for (int intent : {0, 1}) {
            const std::string name = std::string("ProfileLink/colordSRGBToCMYKFixture33/peer16bit/") +
                                     (intent == 0 ? "perceptual" : "relative") + (first ? "/first" : "");
            benchmark::RegisterBenchmark(
                name.c_str(), [=](benchmark::State& s) { BM_ProfileToProfile(s, intent, 33, first); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
        }
    benchmark::RegisterBenchmark("InverseColorTrafo/CMYKToLab", BM_InverseCMYK)->Unit(benchmark::kMillisecond);
}

const int gRegistered = (Register(), 0);

}  // namespace
