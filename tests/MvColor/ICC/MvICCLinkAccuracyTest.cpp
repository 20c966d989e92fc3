// Device links of real profiles against the exact transform chain they sample: every
// profile of the Debian packages icc-profiles-free, colord-data, libgs-common (the
// ghostscript profiles) and argyll-ref, device values spread over the device space.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvTrafo.h"

namespace {

// The profile folders of the four packages (colord's and ghostscript's are subfolders).
std::vector<std::string> PackageProfiles()
{
    std::vector<std::string> out;
    for (const char* dir : {"/usr/share/color/icc", "/usr/share/color/argyll/ref"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error)) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            if (entry.is_regular_file() && (ext == ".icc" || ext == ".icm"))
                out.push_back(entry.path().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Device values of the type: every corner of its range and random points inside.
std::vector<MvVector> DeviceSamples(int type, int count)
{
    const MvVector lo = MvColors::GetMinVector(type), hi = MvColors::GetMaxVector(type);
    const int n = lo.GetDim();
    std::vector<MvVector> out;
    for (int corner = 0; corner < (1 << n); ++corner) {
        MvVector v = lo;
        for (int c = 0; c < n; ++c)
            if (corner >> c & 1)
                v[c] = hi[c];
        out.push_back(v);
    }
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < count; ++i) {
        MvVector v = lo;
        for (int c = 0; c < n; ++c)
            v[c] = lo[c] + (hi[c] - lo[c]) * unit(rng);
        out.push_back(v);
    }
    return out;
}

// Lab values that the PCS encodes (the link clips everything else), with a margin: a
// colour on the border lies in cells whose outer nodes the link holds clipped.
bool InsidePCS(const MvVector& lab, double margin = 0.0)
{
    return lab[0] >= 0.0 && lab[0] <= 100.0 - margin && lab[1] >= -128.0 + margin && lab[1] <= 127.0 - margin &&
        lab[2] >= -128.0 + margin && lab[2] <= 127.0 - margin;
}

struct LinkStats {
    int samples = 0;
    double median = 0.0, p95 = 0.0, max = 0.0;
};

// dE2000 of the link's results against the chain's over the samples inside the PCS.
LinkStats CompareLinkToChain(MvTrafo& link, MvTrafo& chain, const std::vector<MvVector>& samples)
{
    const MvColorDifference dE(MvColorDiffMethod::DeltaE2000);
    std::vector<double> d;
    for (const MvVector& x : samples) {
        const MvVector exact = ColorConvert(MvColorType::Lab, chain.Apply(x));
        if (!InsidePCS(exact, 1.0))
            continue;
        d.push_back(dE.DeltaE(ColorConvert(MvColorType::Lab, link.Apply(x)), exact));
    }
    LinkStats s;
    s.samples = int(d.size());
    if (d.empty())
        return s;
    std::sort(d.begin(), d.end());
    s.median = d[d.size() / 2];
    s.p95 = d[std::min(d.size() - 1, d.size() * 95 / 100)];
    s.max = d.back();
    return s;
}

// The bounds of dE2000 p95 and max of a link against its chain: 0.5 and 2 but for
// ghostscript's 5-point CMYK tables, interpolated in XYZ, whose darkest colours the link
// (interpolating Lab) follows less closely: ps_cmyk.icc's own table reaches L* 0.5 with
// chroma 11 inside single link cells, and the perceptual intent of both clips each XYZ
// channel at zero black, a kink within one cell. Those bounds are the measured ones with a
// little room, so that any loss beyond them shows.
struct LinkBound {
    double p95, max;
};
LinkBound BoundOf(const std::string& path, int intent)
{
    struct Looser {
        const char* name;
        int intent;
        LinkBound bound;
    };
    const Looser looser[] = {
        {"icc/ghostscript/ps_cmyk.icc", 0, {1.2, 7.6}},
        {"icc/ghostscript/ps_cmyk.icc", 1, {0.6, 3.6}},
        {"icc/ghostscript/gray_to_k.icc", 0, {0.5, 3.6}},
    };
    for (const Looser& l : looser)
        if (path.ends_with(l.name) && l.intent == intent)
            return l.bound;
    return {0.5, 2.0};
}

MvObjectPtr<MvICCProfile> ReadProfile(const std::string& path)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->ReadFile(MvFileSpec(MvString(path.c_str())), 2);
    return profile;
}

}  // namespace

// Every profile's 33-point link (or the grid the profile's own table allows) reproduces
// its exact chain within BoundOf, for both intents that every profile answers, over the
// colours at least one unit inside the PCS.
TEST(MvICCLinkAccuracy, LinksOfThePackagedProfilesKeepTheirChainsAccuracy)
{
    const std::vector<std::string> paths = PackageProfiles();
    for (const char* wanted : {"/usr/share/color/icc/sRGB.icc", "/usr/share/color/icc/colord/sRGB.icc",
             "/usr/share/color/icc/ghostscript/ps_cmyk.icc", "/usr/share/color/argyll/ref/sRGB.icm"})
        if (std::find(paths.begin(), paths.end(), wanted) == paths.end())
            GTEST_SKIP() << wanted << " missing: install icc-profiles-free, colord-data, libgs-common, argyll-ref";
    for (const std::string& path : paths) {
        MvObjectPtr<MvICCProfile> profile = ReadProfile(path);
        for (int intent : {0, 1}) {
            SCOPED_TRACE(path + " intent " + std::to_string(intent));
            MvObjectPtr<MvTrafo> chain, link;
            chain.Adopt(profile->CreateTrafo(intent, kICCNoLink));
            if (!chain)
                continue;  // named colours
            int grid = 0;
            link.Adopt(profile->CreateTrafo(intent, 33, &grid));
            const LinkStats s = CompareLinkToChain(*link, *chain, DeviceSamples(chain->GetSrcColorType(), 600));
            const std::string name = path.substr(path.find("color/") + 6);
            std::printf("%-50s intent %d grid %2d: n %4d median %.3f p95 %.3f max %.3f\n", name.c_str(), intent, grid,
                s.samples, s.median, s.p95, s.max);
            ASSERT_GT(s.samples, 0);
            const LinkBound bound = BoundOf(path, intent);
            EXPECT_LE(s.p95, bound.p95);
            EXPECT_LE(s.max, bound.max);
        }
    }
}

// The profile's own coarser table sets the link grid only where the link then gives the
// chain's results: the tag's curves kept in the link's curve tables, the table on its own
// grid; a table interpolated in another space than the link's keeps the grid asked for.
TEST(MvICCLinkAccuracy, TheProfilesTableSetsTheGridOnlyWhereItReproducesTheChain)
{
    struct Case {
        std::string path;
        int grid;  // of a link asked for 33 points
    };
    const Case cases[] = {
        {"/usr/share/color/icc/CineLogCurve.icc", 2},              // 2 points between log curves
        {"/usr/share/color/icc/ghostscript/ps_cmyk.icc", 33},      // 5 points in XYZ
        {"/usr/share/color/icc/LCMSLABI.ICM", 16},                 // 16 points, Lab to Lab
        {kCMYKPrinterProfilePath, 9},                              // 9 points behind 1024-entry curves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!std::filesystem::exists(c.path))
            GTEST_SKIP() << c.path << " missing";
        MvObjectPtr<MvICCProfile> profile = ReadProfile(c.path);
        int grid = 0;
        MvObjectPtr<MvTrafo> link, chain;
        link.Adopt(profile->CreateTrafo(0, 33, &grid));
        chain.Adopt(profile->CreateTrafo(0, kICCNoLink));
        EXPECT_EQ(grid, c.grid);
        const LinkStats s = CompareLinkToChain(*link, *chain, DeviceSamples(chain->GetSrcColorType(), 300));
        EXPECT_LE(s.max, BoundOf(c.path, 0).max);
    }
}

// A profile with XYZ on its device side: the link takes XYZ device values in their own
// range and gives Lab; its inverse takes Lab and gives XYZ device values.
TEST(MvICCLinkAccuracy, LinksOfXYZDevicesTakeAndGiveXYZ)
{
    const std::string path = "/usr/share/color/icc/LCMSXYZI.ICM";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " missing: install icc-profiles-free";
    MvObjectPtr<MvICCProfile> profile = ReadProfile(path);
    MvObjectPtr<MvTrafo> link, chain, inverseLink, inverseChain;
    link.Adopt(profile->CreateTrafo(0, 33));
    chain.Adopt(profile->CreateTrafo(0, kICCNoLink));
    inverseLink.Adopt(profile->CreateInverseTrafo(0, 33));
    inverseChain.Adopt(profile->CreateInverseTrafo(0, kICCNoLink));
    EXPECT_EQ(link->GetSrcColorType(), int(MvColorType::XYZ));
    EXPECT_EQ(link->GetDstColorType(0), int(MvColorType::Lab));
    EXPECT_EQ(inverseLink->GetSrcColorType(), int(MvColorType::Lab));
    EXPECT_EQ(inverseLink->GetDstColorType(0), int(MvColorType::XYZ));
    const MvColorDifference dE(MvColorDiffMethod::DeltaE2000);
    // X = 0 at Y = 100: L* 100 with a* beyond the PCS, clipped.
    EXPECT_NEAR(link->Apply(MakeVector({0, 100, 10}, MvColorType::XYZ))[0], 100.0, 0.5);
    for (const MvVector& xyz : {MakeVector({96.42, 100, 82.49}, MvColorType::XYZ), MakeVector({20, 10, 5}, MvColorType::XYZ),
             MakeVector({1, 1, 1}, MvColorType::XYZ), MakeVector({40, 60, 30}, MvColorType::XYZ)}) {
        SCOPED_TRACE(::testing::Message() << xyz[0] << " " << xyz[1] << " " << xyz[2]);
        const MvVector exact = ColorConvert(MvColorType::Lab, chain->Apply(xyz));
        ASSERT_TRUE(InsidePCS(exact));
        EXPECT_LT(dE.DeltaE(ColorConvert(MvColorType::Lab, link->Apply(xyz)), exact), 0.5);
        EXPECT_TRUE(VectorNear(inverseLink->Apply(exact),
            inverseChain->Apply(ColorConvert(inverseChain->GetSrcColorType(), exact)), 0.2));
    }
}

// ghostscript's gray_to_k.icc: a 5-point CMYK table interpolated in XYZ whose black at
// K 100 % is XYZ 0, so along the last quarter of K the Lab falls steeply to 0 within the
// last cells of an evenly spaced 33-point link (2 dE2000 off on this ramp, 3.7 over the
// device space). The link spreads its K nodes so that this quarter gets the most of them;
// the K ramp near black then follows the chain.
TEST(MvICCLinkAccuracy, LinkNodesCrowdWhereTheFourthInputFallsToBlack)
{
    const std::string path = "/usr/share/color/icc/ghostscript/gray_to_k.icc";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " missing: install libgs-common";
    MvObjectPtr<MvICCProfile> profile = ReadProfile(path);
    MvObjectPtr<MvTrafo> link, chain;
    link.Adopt(profile->CreateTrafo(1, 33));
    chain.Adopt(profile->CreateTrafo(1, kICCNoLink));
    const MvColorDifference dE(MvColorDiffMethod::DeltaE2000);
    for (const double cmy : {0.0, 40.0, 100.0})
        for (const double k : {76.0, 90.0, 96.0, 97.5, 98.5, 99.0, 99.3, 99.6}) {
            SCOPED_TRACE(::testing::Message() << "CMY " << cmy << " K " << k);
            const MvVector x = MakeVector({cmy, cmy * 0.5, cmy * 0.25, k}, MvColorType::CMYK);
            const MvVector exact = ColorConvert(MvColorType::Lab, chain->Apply(x));
            if (!InsidePCS(exact, 0.5))
                continue;
            EXPECT_LT(dE.DeltaE(ColorConvert(MvColorType::Lab, link->Apply(x)), exact), 1.0);
        }
}
