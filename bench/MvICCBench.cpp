#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Every profile of icc-profiles-free, colord-data and argyll-ref, held in memory.
const std::vector<std::string>& PackageProfiles()
{
    static const std::vector<std::string> profiles = [] {
        std::vector<std::string> out;
        for (const char* folder : {"/usr/share/color/icc", "/usr/share/color/icc/colord", "/usr/share/color/argyll/ref"}) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                std::string ext = entry.path().extension().string();
                std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
                if (entry.is_regular_file() && (ext == ".icc" || ext == ".icm"))
                    out.push_back(ReadBytes(entry.path().c_str()));
            }
        }
        return out;
    }();
    return profiles;
}

int64_t TotalBytes(const std::vector<std::string>& profiles)
{
    int64_t total = 0;
    for (const std::string& p : profiles)
        total += int64_t(p.size());
    return total;
}

void BM_ReadWriteProfiles(benchmark::State& state)
{
    const std::vector<std::string>& profiles = PackageProfiles();
    for (auto _ : state) {
        for (const std::string& bytes : profiles) {
            MvObjectPtr<MvICCProfile> profile;
            profile.Adopt(new MvICCProfile);
            MvBuffer in(bytes.data(), bytes.size());
            profile->Read(in, 2);
            MvBuffer out;
            profile->Write(out, 0, false);
            benchmark::DoNotOptimize(out.GetSize());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TotalBytes(profiles));
    state.counters["profiles"] = double(profiles.size());
}
BENCHMARK(BM_ReadWriteProfiles)->Unit(benchmark::kMillisecond);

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

void BM_LcmsReadWriteProfiles(benchmark::State& state)
{
    const std::vector<std::string>& profiles = PackageProfiles();
    std::vector<char> out;
    for (auto _ : state) {
        for (const std::string& bytes : profiles) {
            cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
            if (!profile)
                continue;
            const cmsInt32Number count = cmsGetTagCount(profile);
            for (cmsInt32Number i = 0; i < count; ++i)
                benchmark::DoNotOptimize(cmsReadTag(profile, cmsGetTagSignature(profile, cmsUInt32Number(i))));
            cmsUInt32Number size = 0;
            if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
                out.resize(size);
                cmsSaveProfileToMem(profile, out.data(), &size);
            }
            benchmark::DoNotOptimize(out.data());
            cmsCloseProfile(profile);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TotalBytes(profiles));
}
BENCHMARK(BM_LcmsReadWriteProfiles)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
