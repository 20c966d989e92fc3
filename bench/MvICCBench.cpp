#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "MvColor/MvColors.h"
#include "MvColor/MvICCLutTag.h"
#include "MvColor/MvICCProfile.h"
#include "MvMath/MvInterpolation.h"
#include "MvMath/MvTrafoList.h"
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

// The lut16 Lab profile of icc-profiles-free (16-point CLUT).
const char* const kLabLutProfile = "/usr/share/color/icc/LCMSLABI.ICM";
constexpr int kChainColors = 1000000;

// Lab colours spread over the gamut, as the chain's normalised values and as Lab.
std::vector<double> LabColors()
{
    std::vector<double> lab(size_t(3 * kChainColors));
    for (int i = 0; i < kChainColors; ++i) {
        lab[size_t(3 * i)] = 100.0 * ((int64_t(i) * 7919) % 1000) / 999.0;
        lab[size_t(3 * i + 1)] = -100.0 + 200.0 * ((int64_t(i) * 104729) % 997) / 996.0;
        lab[size_t(3 * i + 2)] = -100.0 + 200.0 * ((int64_t(i) * 1299709) % 991) / 990.0;
    }
    return lab;
}

void BM_LabLutStepChain(benchmark::State& state)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->ReadFile(MvFileSpec(kLabLutProfile), 2);
    auto* lut = MvCast<MvICCLutTag>(profile->GetTag(MvICCSig::AToB0, true));
    if (!lut) {
        state.SkipWithError("profile missing");
        return;
    }
    MvObjectPtr<MvTrafoList> chain;
    chain.Adopt(new MvTrafoList);
    chain->Append(lut->NewInputTrafo(MvColorType::Lab), true);
    chain->Append(lut->NewLutTrafo(kMvWeightsSimplex, MvColorType::Lab, MvColorType::Lab), true);
    chain->Append(lut->NewOutputTrafo(MvColorType::Lab), true);
    const std::vector<double> lab = LabColors();
    const int norm = MvColors::NormColorType(3);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kChainColors; ++i) {
            // Normalised Lab: L/100, (a + 128)/256, (b + 128)/256.
            const MvVector in(3, norm, lab[size_t(3 * i)] / 100.0, (lab[size_t(3 * i + 1)] + 128.0) / 256.0,
                              (lab[size_t(3 * i + 2)] + 128.0) / 256.0);
            sum += chain->Apply(in, nullptr)[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChainColors);
}
BENCHMARK(BM_LabLutStepChain)->Unit(benchmark::kMillisecond);

#if defined(MV_BENCH_LCMS2)

void BM_LcmsLabLutNoOptimize(benchmark::State& state)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(kLabLutProfile, "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    if (!profile || !lab) {
        state.SkipWithError("profile missing");
        return;
    }
    cmsHTRANSFORM transform = cmsCreateTransform(profile, TYPE_Lab_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL,
                                                 cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    const std::vector<double> in = LabColors();
    std::vector<double> out(in.size());
    for (auto _ : state) {
        cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(kChainColors));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChainColors);
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
}
BENCHMARK(BM_LcmsLabLutNoOptimize)->Unit(benchmark::kMillisecond);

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
