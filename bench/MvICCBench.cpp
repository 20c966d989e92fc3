#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include "MvColor/MvICCProfile.h"
#include "Mvio/MvBuffer.h"

#if defined(MV_BENCH_LCMS2)
#include <lcms2.h>
#endif

namespace {

// The largest profile of icc-profiles-free (a lut16 Lab profile of 432 KB).
const char* const kLargeProfile = "/usr/share/color/icc/ITULab.icc";

std::string ReadBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_ProfileIdDigest(benchmark::State& state)
{
    const std::string bytes = ReadBytes(kLargeProfile);
    if (bytes.empty()) {
        state.SkipWithError("profile missing");
        return;
    }
    MvBuffer buffer(bytes.data(), bytes.size());
    uint8_t id[16];
    for (auto _ : state) {
        ComputeProfileDigests(buffer, id, nullptr);
        benchmark::DoNotOptimize(id);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ProfileIdDigest);

// A profile of 1000 tags; each lookup walks the list without allocating.
void BM_TagLookup1000(benchmark::State& state)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    for (uint32_t i = 0; i < 1000; ++i) {
        auto* tag = new MvICCTag(MV_FOURCC('t', char('0' + i / 100), char('0' + i / 10 % 10), char('0' + i % 10)));
        tag->SetType(MvICCSig::Text);
        profile->AddTag(tag, true);
    }
    uint32_t i = 0;
    for (auto _ : state) {
        const uint32_t n = i++ % 1000;
        benchmark::DoNotOptimize(profile->GetTag(MV_FOURCC('t', char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10)), true));
    }
}
BENCHMARK(BM_TagLookup1000);

#if defined(MV_BENCH_LCMS2)

void BM_LcmsProfileIdDigest(benchmark::State& state)
{
    const std::string bytes = ReadBytes(kLargeProfile);
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    if (!profile) {
        state.SkipWithError("profile missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(cmsMD5computeID(profile));
    cmsCloseProfile(profile);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_LcmsProfileIdDigest);

#endif

}  // namespace
