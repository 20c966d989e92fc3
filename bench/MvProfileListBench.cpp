// The installed-profile list over the Debian colour folders beside opening every profile
// with Little CMS 2, and the characterization data of a profile beside reading the same
// CGATS text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MvBenchVersus.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCProfileList.h"
#include "MvColor/ICC/MvICCTag.h"
#include "MvColor/ICC/MvICCTools.h"
#include "MvColor/Charts/MvIT8Format.h"
#include "MvSystem/MvSystem.h"
#include "MvReferenceData.h"

#if defined(MV_BENCH_LCMS2)
#include <lcms2.h>
#endif

namespace {

constexpr const char* kColorFolder = "/usr/share/color/icc";
constexpr const char* kExtraFolders[] = {"/usr/share/color/icc/colord/", "/usr/share/color/argyll/ref/"};

// Reconfigures the one manager that GetInstance hands out, so a call also changes what pointers
// from earlier calls see.
MvProfileListMgr* FreshList()
{
    SetProfileFolder(kColorFolder);
    MvProfileListMgr* manager = MvProfileListMgr::GetInstance();
    manager->ResetForTests();
    for (const char* folder : kExtraFolders)
        manager->AddFolder(MvFileSpec(folder));
    return manager;
}

bool IsProfileName(const std::filesystem::path& path)
{
    // Lowercasing first lets X.ICC match. The cast matters because tolower is undefined for
    // negative char values.
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".icc" || ext == ".icm";
}

void BM_FirstProfileCount(benchmark::State& state)
{
    int count = 0;
    // FreshList sits inside the measured lambda so that each run counts from a reset manager.
    const auto ours = [&] { count = FreshList()->GetProfileCount(); };
#if defined(MV_BENCH_LCMS2)
    int opened = 0;
    const auto peer = [&] {
        // Restarted on each run, so the counter shows one pass rather than the sum of all runs.
        opened = 0;
        std::vector<std::string> folders{kColorFolder};
        for (const char* folder : kExtraFolders)
            folders.emplace_back(folder);
        for (const std::string& folder : folders) {
            // With the error code a missing folder yields the end iterator instead of an exception
            // and adds no profiles.
            std::error_code error;
            for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
                 it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
                // Depth 0 is the folder itself: a/b/x.icc at depth 2 is opened, a/b/c/x.icc at
                // depth 3 is passed over.
                if (it.depth() > 2 || !it->is_regular_file() || !IsProfileName(it->path()))
                    continue;
                // A file Little CMS cannot open gives null and is not counted.
                if (cmsHPROFILE profile = cmsOpenProfileFromFile(it->path().c_str(), "r")) {
                    benchmark::DoNotOptimize(cmsGetColorSpace(profile));
                    cmsCloseProfile(profile);
                    ++opened;
                }
            }
        }
    };
    MvBenchVersus(state, 1, ours, peer);
    state.counters["peer_profiles"] = opened;
#else
    for (auto _ : state)
        ours();
#endif
    state.counters["profiles"] = count;
}
BENCHMARK(BM_FirstProfileCount)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LaterQueries(benchmark::State& state)
{
    MvProfileListMgr* manager = FreshList();
    // This untimed call takes the cost of the first count, leaving the loop with repeat queries
    // only.
    manager->GetProfileCount();
    for (auto _ : state) {
        const int count = manager->GetProfileCount();
        benchmark::DoNotOptimize(manager->GetHeader(count - 1));
    }
}
BENCHMARK(BM_LaterQueries);

void BM_TargetDataOfProfile(benchmark::State& state)
{
    const MvString text = MvReadTextFile(MvFileSpec(kFogra39Path), int64_t(1) << 30);
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    // The profile is assembled in memory as a CMYK printer profile with Lab as connection space,
    // so no profile file is read.
    profile->GetHeader().deviceClass = MV_FOURCC('p', 'r', 't', 'r');
    profile->GetHeader().colorSpace = MV_FOURCC('C', 'M', 'Y', 'K');
    profile->GetHeader().pcs = MV_FOURCC('L', 'a', 'b', ' ');
    MvObjectPtr<MvICCTag> targ;
    // targ is the ICC tag for characterization data; it carries the whole CGATS text.
    targ.Adopt(NewICCTag(MvICCSig::Text, MV_FOURCC('t', 'a', 'r', 'g')));
    targ->SetType(MvICCSig::Text);
    targ->SetFromText(text);
    profile->AddTag(targ.Get(), false);
    int patches = 0;
    // The matrix has one column per patch, so the column count is the patch count.
    const auto ours = [&] { patches = ReadProfileTargetData(*profile, kMvTargetTrg2First, nullptr).GetCols(); };
    // Parses the same string directly, so the gap to the other lambda is the cost of going through
    // the profile.
    const auto plain = [&] {
        MvMatrix cmyk;
        IT8Format2MatrixReader reader(&cmyk, MvColorType::CMYK, nullptr, false);
        reader.ReadString(text);
        benchmark::DoNotOptimize(cmyk.GetCols());
    };
    MvBenchVersus(state, 1, ours, plain);
    state.counters["patches"] = patches;
}
BENCHMARK(BM_TargetDataOfProfile)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Runs every benchmark linked into the program, including those registered in other source files.
BENCHMARK_MAIN();
