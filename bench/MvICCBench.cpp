/*
 * Times the reading, writing, digesting and transform building of ICC profiles, and the colour
 * throughput of the resulting chains. With MV_BENCH_LCMS2 defined, Little CMS does matching jobs
 * as the peer. The package profiles are loaded from disk once and kept as bytes, so rounds over
 * them touch no files. One round over the set is a helper of its own on either side, shared by the
 * plain benchmarks and by the versus ones that run both sides against each other. Profiles,
 * handles and input colours are prepared before the timed loops.
 */
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "MvBenchVersus.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/ICC/MvICCLutTag.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvMath/MvInterpolation.h"
#include "MvCore/MvError.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvTrafoList.h"
#include "Mvio/MvBuffer.h"
#include "MvReferenceData.h"

#if defined(MV_BENCH_LCMS2)
#include <lcms2.h>

#if defined(MV_BENCH_LIBCRYPTO)
#include <openssl/evp.h>
#endif
#endif

namespace {

// The largest profile of icc-profiles-free (a lut16 Lab profile of 432 KB).
const char* const kLargeProfile = "/usr/share/color/icc/ITULab.icc";

// Reads the raw bytes without skipping white space. A file that can't be opened gives an empty
// string, which callers test for or pass on to a peer open that then fails.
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
        // The iteration does not descend into subfolders, which is why colord is listed beside its
        // parent folder.
        for (const char* folder : {"/usr/share/color/icc", "/usr/share/color/icc/colord", "/usr/share/color/argyll/ref"}) {
            std::error_code error;
            // With the error code overload a folder that is not installed yields an empty range
            // instead of an exception, so the set simply gets smaller. Results from machines with
            // different packages are therefore not comparable; the "profiles" counter shows the
            // size of the set.
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                std::string ext = entry.path().extension().string();
                // Lower case makes names such as LCMSLABI.ICM match. The parameter is unsigned
                // char because tolower is undefined for negative values.
                std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
                if (entry.is_regular_file() && (ext == ".icc" || ext == ".icm"))
                    out.push_back(ReadBytes(entry.path().c_str()));
            }
        }
        return out;
    }();
    return profiles;
}

// The work of one round in input bytes, used as the base of the read and write rates.
int64_t TotalBytes(const std::vector<std::string>& profiles)
{
    int64_t total = 0;
    for (const std::string& p : profiles)
        total += int64_t(p.size());
    return total;
}

// One pass over the set: each profile is parsed from memory into a new object and serialised into
// a new buffer. Creating and freeing both is part of the measured time.
void ReadWriteRound(const std::vector<std::string>& profiles)
{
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

void BM_ReadWriteProfiles(benchmark::State& state)
{
    const std::vector<std::string>& profiles = PackageProfiles();
    for (auto _ : state)
        ReadWriteRound(profiles);
    // Counts the bytes read, not the bytes written as well, so a round over 10 MB of profiles
    // counts as 10 MB.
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
        // Asks for the 16-byte ID alone; the second output is passed as null.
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
        // The signature is the letter t and three decimal digits, so i = 257 gives 't257'. The
        // lookup loop builds its keys by the same rule, and the two must stay in step or the
        // lookups would miss.
        auto* tag = new MvICCTag(MV_FOURCC('t', char('0' + i / 100), char('0' + i / 10 % 10), char('0' + i % 10)));
        tag->SetType(MvICCSig::Text);
        profile->AddTag(tag, true);
    }
    uint32_t i = 0;
    for (auto _ : state) {
        // Cycling through the 1000 signatures mixes early and late positions in the list, so the
        // time is an average and not that of one lucky tag.
        const uint32_t n = i++ % 1000;
        benchmark::DoNotOptimize(profile->GetTag(MV_FOURCC('t', char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10)), true));
    }
}
BENCHMARK(BM_TagLookup1000);

// The lut16 Lab profile of icc-profiles-free (16-point CLUT).
const char* const kLabLutProfile = "/usr/share/color/icc/LCMSLABI.ICM";
// Shared by the colour benchmarks of both sides, which makes their items per second directly
// comparable.
constexpr int kChainColors = 1000000;

// Lab colours spread over the gamut, as the chain's normalised values and as Lab.
std::vector<double> LabColors()
{
    std::vector<double> lab(size_t(3 * kChainColors));
    // Each channel steps through its own cycle, and the lengths 1000, 997 and 991 have no common
    // factor, so no colour repeats within the million. Colour 1 has the remainders 919, 44 and
    // 508, which give L = 91.99, a = -91.16 and b = 2.63. The products reach 1.3e12 and need 64
    // bits.
    for (int i = 0; i < kChainColors; ++i) {
        lab[size_t(3 * i)] = 100.0 * ((int64_t(i) * 7919) % 1000) / 999.0;
        lab[size_t(3 * i + 1)] = -100.0 + 200.0 * ((int64_t(i) * 104729) % 997) / 996.0;
        lab[size_t(3 * i + 2)] = -100.0 + 200.0 * ((int64_t(i) * 1299709) % 991) / 990.0;
    }
    return lab;
}

// Builds the chain by hand from the steps of the lookup table tag, in contrast to CreatedChain,
// which lets the profile assemble it.
void BM_LabLutStepChain(benchmark::State& state)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->ReadFile(MvFileSpec(kLabLutProfile), 2);
    auto* lut = MvCast<MvICCLutTag>(profile->GetTag(MvICCSig::AToB0, true));
    // The cast gives null when the tag is absent or is not a lookup table, and the steps below
    // can't be made without it.
    if (!lut) {
        state.SkipWithError("profile missing");
        return;
    }
    MvObjectPtr<MvTrafoList> chain;
    chain.Adopt(new MvTrafoList);
    // The order is that of the tag's data path: input curves, then the table, then output curves.
    // Each step takes what the one before it delivers.
    chain->Append(lut->NewInputTrafo(MvColorType::Lab), true);
    chain->Append(lut->NewLutTrafo(kMvWeightsSimplex, MvColorType::Lab, MvColorType::Lab), true);
    chain->Append(lut->NewOutputTrafo(MvColorType::Lab), true);
    const std::vector<double> lab = LabColors();
    // The colours are handed over under a normalised type, so the loop scales them itself: a = 0
    // becomes (0 + 128) / 256 = 0.5.
    const int norm = MvColors::NormColorType(3);
    for (auto _ : state) {
        // Summing one channel of each result makes the loop depend on every Apply, so the compiler
        // can't drop the calls.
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

// ---- transforms created from profiles ----

const char* const kSRGBProfile = "/usr/share/color/icc/colord/sRGB.icc";

// Whole device values from 0 to 255; colour 1 is (239, 25, 253). The multipliers are odd, so each
// channel takes all 256 values before it starts again, and the triples repeat after 256 colours.
std::vector<double> RGBColors()
{
    std::vector<double> rgb(size_t(3 * kChainColors));
    for (int i = 0; i < kChainColors; ++i) {
        rgb[size_t(3 * i)] = double((int64_t(i) * 7919) % 256);
        rgb[size_t(3 * i + 1)] = double((int64_t(i) * 104729) % 256);
        rgb[size_t(3 * i + 2)] = double((int64_t(i) * 1299709) % 256);
    }
    return rgb;
}

// The device-to-PCS chain of CreateTrafo (perceptual) over 10^6 double colours.
void CreatedChain(benchmark::State& state, const char* path, int type)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->ReadFile(MvFileSpec(path), 2);
    MvObjectPtr<MvTrafo> chain;
    // The pointer adopts the new transform, so it is let go when the benchmark returns.
    chain.Adopt(profile->CreateTrafo(0, kICCNoLink));
    // The type picks the matching input: RGB gets the 0 to 255 values, and any other type gets the
    // Lab colours.
    const std::vector<double> colors = type == MvColorType::RGB ? RGBColors() : LabColors();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kChainColors; ++i) {
            // Colours go in under their own type and in their own units here, without the scaling
            // by hand of the step chain.
            const MvVector in(3, type, colors[size_t(3 * i)], colors[size_t(3 * i + 1)], colors[size_t(3 * i + 2)]);
            sum += chain->Apply(in, nullptr)[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChainColors);
}
void BM_CreatedChainSRGB(benchmark::State& state) { CreatedChain(state, kSRGBProfile, MvColorType::RGB); }
BENCHMARK(BM_CreatedChainSRGB)->Unit(benchmark::kMillisecond);
void BM_CreatedChainLabLut(benchmark::State& state) { CreatedChain(state, kLabLutProfile, MvColorType::Lab); }
BENCHMARK(BM_CreatedChainLabLut)->Unit(benchmark::kMillisecond);

// Parses the whole set once, so that benchmarks of transform creation don't include the reading.
std::vector<MvObjectPtr<MvICCProfile>> ReadPackageProfiles()
{
    std::vector<MvObjectPtr<MvICCProfile>> profiles;
    for (const std::string& bytes : PackageProfiles()) {
        MvObjectPtr<MvICCProfile> profile;
        profile.Adopt(new MvICCProfile);
        MvBuffer in(bytes.data(), bytes.size());
        profile->Read(in, 2);
        profiles.push_back(profile);
    }
    return profiles;
}

// Both directions of every profile that has them; the transforms made.
int CreateAllRound(std::vector<MvObjectPtr<MvICCProfile>>& profiles)
{
    int created = 0;
    for (auto& profile : profiles) {
        // First device to PCS, then the inverse. Each direction has its own try block, so a
        // profile that lacks one of them can still count for the other.
        for (bool inverse : {false, true}) {
            try {
                MvObjectPtr<MvTrafo> t;
                // The transform is released at the end of the try block, so a round covers
                // creating and destroying it.
                t.Adopt(inverse ? profile->CreateInverseTrafo(0, kICCNoLink) : profile->CreateTrafo(0, kICCNoLink));
                created += t ? 1 : 0;
            } catch (const MvError&) {
                // abstract and named-colour profiles have no such direction
            }
        }
    }
    return created;
}

// Both directions of every package profile that has them (profiles read beforehand).
void BM_CreateAllTrafos(benchmark::State& state)
{
    std::vector<MvObjectPtr<MvICCProfile>> profiles = ReadPackageProfiles();
    int created = 0;
    for (auto _ : state)
        created = CreateAllRound(profiles);
    // The number from the last round. It shows how much work a round holds and can be compared
    // with the counter of the Little CMS benchmark.
    state.counters["transforms"] = double(created);
}
BENCHMARK(BM_CreateAllTrafos)->Unit(benchmark::kMillisecond);

// The BPC black point of the CMYK fixture (relative colorimetric).
const char* const kCMYKProfile = kCMYKPrinterProfilePath;

void BM_BPCBlackPointCMYK(benchmark::State& state)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    // Read once before the loop, so the timing holds the black point computation and not the file
    // access.
    profile->ReadFile(MvFileSpec(kCMYKProfile), 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(profile->GetBPCBlackPoint(1, nullptr, true));
}
BENCHMARK(BM_BPCBlackPointCMYK)->Unit(benchmark::kMillisecond);

#if defined(MV_BENCH_LCMS2)

// The peer of the Lab table benchmarks above, over the same profile and the same million colours.
void BM_LcmsLabLutNoOptimize(benchmark::State& state)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(kLabLutProfile, "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    if (!profile || !lab) {
        state.SkipWithError("profile missing");
        return;
    }
    // Without the first flag Little CMS may replace the pipeline by a precomputed shortcut, and
    // without the second it keeps the last colour and its result. With both set, each colour runs
    // through the actual stages, as in the chains above.
    cmsHTRANSFORM transform = cmsCreateTransform(profile, TYPE_Lab_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL,
                                                 cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    const std::vector<double> in = LabColors();
    std::vector<double> out(in.size());
    for (auto _ : state) {
        // All colours go through in one call, whereas the chains above are called once per colour,
        // so the figures also contain that difference in call overhead.
        cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(kChainColors));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChainColors);
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
}
BENCHMARK(BM_LcmsLabLutNoOptimize)->Unit(benchmark::kMillisecond);

void BM_LcmsSRGBNoOptimize(benchmark::State& state)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(kSRGBProfile, "r");
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    if (!profile || !xyz) {
        state.SkipWithError("profile missing");
        return;
    }
    cmsHTRANSFORM transform = cmsCreateTransform(profile, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_PERCEPTUAL,
                                                 cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    std::vector<double> in = RGBColors();
    // Little CMS takes floating-point RGB in the range 0 to 1, so 239 becomes 0.937. The scaling
    // is done before the loop and is not timed.
    for (double& v : in)
        v /= 255.0;
    std::vector<double> out(in.size());
    for (auto _ : state) {
        cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(kChainColors));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChainColors);
    cmsDeleteTransform(transform);
    cmsCloseProfile(xyz);
    cmsCloseProfile(profile);
}
BENCHMARK(BM_LcmsSRGBNoOptimize)->Unit(benchmark::kMillisecond);

// Builds the pixel format of doubles for whatever colour space a profile has; a CMYK profile gets
// four channels. A byte count of 0 is the library's code for 8-byte doubles, because the field is
// too narrow to hold an 8.
cmsUInt32Number LcmsDoubleFormat(cmsColorSpaceSignature space)
{
    const int channels = int(cmsChannelsOf(space));
    return FLOAT_SH(1) | COLORSPACE_SH(_cmsLCMScolorSpace(space)) | CHANNELS_SH(channels) | BYTES_SH(0);
}

// Opens the same bytes as the other side. Those Little CMS refuses are left out, so the list may
// be shorter than the set. The caller has to close the handles.
std::vector<cmsHPROFILE> LcmsPackageProfiles()
{
    std::vector<cmsHPROFILE> profiles;
    for (const std::string& bytes : PackageProfiles())
        if (cmsHPROFILE p = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())))
            profiles.push_back(p);
    return profiles;
}

int LcmsCreateAllRound(const std::vector<cmsHPROFILE>& profiles, cmsHPROFILE lab)
{
    int created = 0;
    for (cmsHPROFILE p : profiles) {
        const cmsUInt32Number format = LcmsDoubleFormat(cmsGetColorSpace(p));
        for (bool inverse : {false, true}) {
            // The inverse direction swaps the two ends, with Lab as input and the profile as
            // output.
            cmsHTRANSFORM t = inverse ? cmsCreateTransform(lab, TYPE_Lab_DBL, p, format, INTENT_PERCEPTUAL,
                                                           cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE)
                                      : cmsCreateTransform(p, format, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL,
                                                           cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
            // A direction that the profile can't provide gives a null handle, the counterpart of
            // the exception caught in CreateAllRound, and is not counted.
            if (t) {
                ++created;
                cmsDeleteTransform(t);
            }
        }
    }
    return created;
}

void BM_LcmsCreateAllTrafos(benchmark::State& state)
{
    // Opening the profiles stays outside the loop, as it does in BM_CreateAllTrafos.
    std::vector<cmsHPROFILE> profiles = LcmsPackageProfiles();
    cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
    int created = 0;
    for (auto _ : state)
        created = LcmsCreateAllRound(profiles, lab);
    state.counters["transforms"] = double(created);
    cmsCloseProfile(lab);
    for (cmsHPROFILE p : profiles)
        cmsCloseProfile(p);
}
BENCHMARK(BM_LcmsCreateAllTrafos)->Unit(benchmark::kMillisecond);

void BM_LcmsDetectDestinationBlackPoint(benchmark::State& state)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(kCMYKProfile, "r");
    if (!profile) {
        state.SkipWithError("profile missing");
        return;
    }
    cmsCIEXYZ black;
    for (auto _ : state) {
        // The peer of BM_BPCBlackPointCMYK, on the same printer profile and with the same intent.
        cmsDetectDestinationBlackPoint(&black, profile, INTENT_RELATIVE_COLORIMETRIC, 0);
        benchmark::DoNotOptimize(black);
    }
    cmsCloseProfile(profile);
}
BENCHMARK(BM_LcmsDetectDestinationBlackPoint)->Unit(benchmark::kMillisecond);

void BM_LcmsProfileIdDigest(benchmark::State& state)
{
    const std::string bytes = ReadBytes(kLargeProfile);
    // An unreadable file arrives here as zero bytes, which Little CMS can't open, so the null test
    // below also covers a missing profile.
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

// The peer of ReadWriteRound. The output buffer belongs to the caller and is reused from profile
// to profile, so it soon stops allocating.
void LcmsReadWriteRound(const std::vector<std::string>& profiles, std::vector<char>& out)
{
    for (const std::string& bytes : profiles) {
        cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
        if (!profile)
            continue;
        // Opening a profile parses no more than its header and tag directory; the tags are decoded
        // on demand. Each one is therefore requested here, to match a full read.
        const cmsInt32Number count = cmsGetTagCount(profile);
        for (cmsInt32Number i = 0; i < count; ++i)
            benchmark::DoNotOptimize(cmsReadTag(profile, cmsGetTagSignature(profile, cmsUInt32Number(i))));
        cmsUInt32Number size = 0;
        // The first save has no destination and delivers the size needed; the second writes into a
        // buffer of that size.
        if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
            out.resize(size);
            cmsSaveProfileToMem(profile, out.data(), &size);
        }
        benchmark::DoNotOptimize(out.data());
        cmsCloseProfile(profile);
    }
}

void BM_LcmsReadWriteProfiles(benchmark::State& state)
{
    const std::vector<std::string>& profiles = PackageProfiles();
    std::vector<char> out;
    for (auto _ : state)
        LcmsReadWriteRound(profiles, out);
    state.SetBytesProcessed(int64_t(state.iterations()) * TotalBytes(profiles));
}
BENCHMARK(BM_LcmsReadWriteProfiles)->Unit(benchmark::kMillisecond);

// The comparisons above again, in alternating rounds on one pinned core: rates in million
// bytes (reading and writing, digests) or transforms per second, "ratio" above 1: faster
// than the peer.
// Both sides read every profile with every tag and write it again (the peer reads each
// tag with cmsReadTag and saves): read and write, no parse alone.
void BM_ReadEveryTagAndWriteProfiles_VersusLcms(benchmark::State& state)
{
    const std::vector<std::string>& profiles = PackageProfiles();
    std::vector<char> out;
    // The second argument is the amount of work in one round, followed by this library's side and
    // then the peer's.
    MvBenchVersus(state, TotalBytes(profiles), [&] { ReadWriteRound(profiles); },
        [&] { LcmsReadWriteRound(profiles, out); });
}
// Manual time makes the benchmark library use the time handed to it through the state instead of
// its own clock around the loop, which would mix both sides.
BENCHMARK(BM_ReadEveryTagAndWriteProfiles_VersusLcms)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ProfileIdDigest_VersusLcms(benchmark::State& state)
{
    const std::string bytes = ReadBytes(kLargeProfile);
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    if (!profile) {
        state.SkipWithError("profile missing");
        return;
    }
    MvBuffer buffer(bytes.data(), bytes.size());
    uint8_t id[16];
    MvBenchVersus(
        state, int64_t(bytes.size()),
        [&] {
            ComputeProfileDigests(buffer, id, nullptr);
            benchmark::DoNotOptimize(id);
        },
        [&] { benchmark::DoNotOptimize(cmsMD5computeID(profile)); });
    cmsCloseProfile(profile);
}
BENCHMARK(BM_ProfileIdDigest_VersusLcms)->UseManualTime();

#if defined(MV_BENCH_LIBCRYPTO)
// The same digest as plain MD5 over the same bytes (libcrypto): the profile's bytes with
// the flags, the rendering intent and the ID itself counted as zeros, hashed where they
// lie. The peer above serialises the profile again before it hashes.
void BM_ProfileIdDigest_VersusPlainMD5(benchmark::State& state)
{
    const std::string bytes = ReadBytes(kLargeProfile);
    // An ICC header has 128 bytes. The hashing below uses fixed offsets up to 100 and the length
    // size() - 100, which would wrap around for a shorter input.
    if (bytes.size() < 128) {
        state.SkipWithError("profile missing");
        return;
    }
    MvBuffer buffer(bytes.data(), bytes.size());
    uint8_t id[16];
    // Sized for the longest digest libcrypto can deliver; MD5 fills the first 16 bytes.
    unsigned char peerId[EVP_MAX_MD_SIZE];
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    static const unsigned char zeros[16] = {};
    MvBenchVersus(
        state, int64_t(bytes.size()),
        [&] {
            ComputeProfileDigests(buffer, id, nullptr);
            benchmark::DoNotOptimize(id);
        },
        [&] {
            // The pieces must follow one another without a gap: 44 bytes, 4 zeros up to 48, 16
            // bytes up to 64, 4 zeros up to 68, 16 bytes up to 84, 16 zeros up to 100, then the
            // rest. Zeros stand in for the fields because the source bytes are constant and stay
            // as they are.
            EVP_DigestInit_ex(context, EVP_md5(), nullptr);
            EVP_DigestUpdate(context, bytes.data(), 44);
            EVP_DigestUpdate(context, zeros, 4);  // flags
            EVP_DigestUpdate(context, bytes.data() + 48, 16);
            EVP_DigestUpdate(context, zeros, 4);  // rendering intent
            EVP_DigestUpdate(context, bytes.data() + 68, 16);
            EVP_DigestUpdate(context, zeros, 16);  // the ID
            EVP_DigestUpdate(context, bytes.data() + 100, bytes.size() - 100);
            unsigned int n = 0;
            EVP_DigestFinal_ex(context, peerId, &n);
            benchmark::DoNotOptimize(peerId);
        });
    EVP_MD_CTX_free(context);
    // Compares the results of the last round, after the timing. Differing digests would mean the
    // two sides did different work, so the benchmark reports an error instead of a rate.
    if (std::memcmp(id, peerId, 16) != 0)
        state.SkipWithError("the digests differ");
}
BENCHMARK(BM_ProfileIdDigest_VersusPlainMD5)->UseManualTime();
#endif

void BM_CreateAllTrafos_VersusLcms(benchmark::State& state)
{
    // Each side gets its own opened set, prepared before the rounds start, so what is timed is the
    // making of transforms alone.
    std::vector<MvObjectPtr<MvICCProfile>> profiles = ReadPackageProfiles();
    std::vector<cmsHPROFILE> peerProfiles = LcmsPackageProfiles();
    cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
    int created = 0;
    MvBenchVersus(state, 1, [&] { created = CreateAllRound(profiles); },
        [&] { benchmark::DoNotOptimize(LcmsCreateAllRound(peerProfiles, lab)); });
    // This is the count of this library's side; the peer's goes to DoNotOptimize and is not
    // reported.
    state.counters["transforms"] = double(created);
    cmsCloseProfile(lab);
    for (cmsHPROFILE p : peerProfiles)
        cmsCloseProfile(p);
}
BENCHMARK(BM_CreateAllTrafos_VersusLcms)->UseManualTime()->Unit(benchmark::kMillisecond);

#endif

}  // namespace
