// Device links of transform chains: grid choice, the split into curves and grid, the
// application modes, the stream form, and links of the real profiles.

#include "MvColor/ICC/MvLinkGenericTrafo.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/Models/MvColorLinearization.h"
#include "MvColor/Models/MvRGBXYZTrafo.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvTrafoList.h"
#include "MvReferenceData.h"
#include "MvTestSupport.h"
#include "MvTools/MvGlobalSettings.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFileSpec.h"

namespace {

MvVector Rgb(double r, double g, double b) { return MakeVector({r, g, b}, MvColorType::RGB); }
MvVector Lab(double l, double a, double b) { return MakeVector({l, a, b}, MvColorType::Lab); }
MvVector Cmyk(double c, double m, double y, double k) { return MakeVector({c, m, y, k}, MvColorType::CMYK); }

template <class T>
MvObjectPtr<T> Own(T* t)
{
    MvObjectPtr<T> p;
    p.Adopt(t);
    return p;
}

MvObjectPtr<MvICCProfile> ReadProfile(const std::string& path)
{
    MvObjectPtr<MvICCProfile> p;
    p.Adopt(new MvICCProfile);
    p->ReadFile(MvFileSpec(MvString(path.c_str())), 2);
    return p;
}

// A gamma 2.2 RGB linearization (separable, type RGB on both sides).
MvColorLinearization* Gamma(int type, double g)
{
    auto* l = new MvColorLinearization(type);
    for (int i = 0; i < l->GetCurveCount(); ++i)
        l->GetCurve(i).SetGamma(g);
    return l;
}

// A step that mixes its channels (not separable): the RGB to XYZ matrix of sRGB.
MvTrafo* Matrix()
{
    auto* m = new MvRGBXYZMatrixTrafo(MvColorType::RGB, MvColorType::XYZ);
    m->SetPrimaries(MakeVector({43.61, 22.25, 1.39}, MvColorType::XYZ), MakeVector({38.51, 71.69, 9.71}, MvColorType::XYZ),
        MakeVector({14.31, 6.06, 71.41}, MvColorType::XYZ));
    return m;
}

std::vector<MvVector> RGBGrid(int steps)
{
    std::vector<MvVector> out;
    for (int r = 0; r < steps; ++r)
        for (int g = 0; g < steps; ++g)
            for (int b = 0; b < steps; ++b)
                out.push_back(Rgb(255.0 * r / (steps - 1), 255.0 * g / (steps - 1), 255.0 * b / (steps - 1)));
    return out;
}

struct Error {
    double mean = 0, max = 0;
};

// ΔE*ab of the link against the float chain over the samples (both to Lab).
Error LinkError(MvTrafo& link, MvTrafo& chain, const std::vector<MvVector>& samples)
{
    Error e;
    const MvColorDifference dE76(MvColorDiffMethod::Raw);
    for (const MvVector& s : samples) {
        const double d = dE76.DeltaE(ColorConvert(MvColorType::Lab, link.Apply(s)), ColorConvert(MvColorType::Lab, chain.Apply(s)));
        e.mean += d / double(samples.size());
        e.max = std::max(e.max, d);
    }
    return e;
}

}  // namespace

TEST(MvLinkGenericTrafo, GridPointCountFollowsTheChainsCLUT)
{
    MvObjectPtr<MvTrafoList> chain = Own(new MvTrafoList);
    MvTrafo* clutStep = new MvDefaultColorTrafo(MvColorType::RGB, MvColorType::RGB);
    clutStep->SetOption(2, 17);
    chain->Append(Gamma(MvColorType::RGB, 2.2), true);
    chain->Append(clutStep, true);
    struct Case {
        int code, expected;
    };
    // Size code -2 gives 33 for three inputs, 0 gives 17, -4 gives 5.
    for (const Case& c : std::vector<Case>{{-2, 33}, {40, 33}, {9, 17}, {0, 17}, {-4, 17}, {32, 17}, {65, 65}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetLinkGridPointCount(chain.Get(), c.code), c.expected);
    }
    // Without a CLUT step the code decides alone.
    MvObjectPtr<MvTrafoList> plain = Own(new MvTrafoList(Gamma(MvColorType::RGB, 2.2), Matrix(), nullptr, nullptr,
        nullptr, nullptr, true));
    EXPECT_EQ(GetLinkGridPointCount(plain.Get(), -2), 33);
    EXPECT_EQ(GetLinkGridPointCount(plain.Get(), 12), 12);
}

TEST(MvLinkGenericTrafo, SplitMovesSeparableRunsIntoCurves)
{
    MvObjectPtr<MvTrafoList> in = Own(new MvTrafoList), middle = Own(new MvTrafoList), out = Own(new MvTrafoList);
    // Curves, a matrix, a conversion to Lab, curves on Lab.
    MvObjectPtr<MvTrafoList> chain = Own(new MvTrafoList(Gamma(MvColorType::RGB, 2.2), Gamma(MvColorType::RGB, 0.8),
        Matrix(), new MvDefaultColorTrafo(MvColorType::XYZ, MvColorType::Lab), Gamma(MvColorType::Lab, 1.1), nullptr,
        true));
    SplitForLink(chain.Get(), in.Get(), middle.Get(), out.Get(), 0);
    EXPECT_EQ(in->GetCount(), 2);
    EXPECT_EQ(out->GetCount(), 2);  // the seam conversion Lab -> Lab, then the curves
    EXPECT_EQ(in->GetDstColorType(MvColorType::RGB), int(MvColorType::RGB));
    EXPECT_EQ(middle->GetSrcColorType(), int(MvColorType::RGB));
    EXPECT_EQ(middle->GetDstColorType(MvColorType::RGB), int(MvColorType::Lab));
    // The three parts together are the chain.
    MvObjectPtr<MvTrafoList> joined = Own(new MvTrafoList(in.Get(), middle.Get(), out.Get()));
    for (const MvVector& s : RGBGrid(3))
        EXPECT_TRUE(VectorNear(joined->Apply(s), chain->Apply(s), 1e-9));

    // Only curves: an identity step for the grid.
    MvObjectPtr<MvTrafoList> curves = Own(new MvTrafoList(Gamma(MvColorType::RGB, 2.2), nullptr, nullptr, nullptr,
        nullptr, nullptr, true));
    SplitForLink(curves.Get(), in.Get(), middle.Get(), out.Get(), 0);
    EXPECT_EQ(in->GetCount(), 1);
    EXPECT_EQ(out->GetCount(), 0);
    ASSERT_GE(middle->GetCount(), 1);
    EXPECT_TRUE(VectorNear(middle->Apply(Rgb(10, 20, 30)), Rgb(10, 20, 30), 1e-9));
    // A step kept out of the curves by option 6, and a mixing first step.
    MvObjectPtr<MvTrafoList> kept = Own(new MvTrafoList(Gamma(MvColorType::RGB, 2.2), Matrix(), nullptr, nullptr,
        nullptr, nullptr, true));
    kept->GetFirst()->SetOption(6, 0);
    SplitForLink(kept.Get(), in.Get(), middle.Get(), out.Get(), 0);
    EXPECT_EQ(in->GetCount(), 0);
    MvObjectPtr<MvTrafoList> mixing = Own(new MvTrafoList(Matrix(), nullptr, nullptr, nullptr, nullptr, nullptr, true));
    SplitForLink(mixing.Get(), in.Get(), middle.Get(), out.Get(), 0);
    EXPECT_EQ(in->GetCount(), 0);
    EXPECT_EQ(out->GetCount(), 0);
    EXPECT_MV_ERROR(SplitForLink(mixing.Get(), in.Get(), nullptr, out.Get(), 0), MvErr::ArgErr);
}

TEST(MvLinkGenericTrafo, XYZSourceGetsShapingGammas)
{
    MvObjectPtr<MvTrafoList> in = Own(new MvTrafoList), middle = Own(new MvTrafoList), out = Own(new MvTrafoList);
    MvObjectPtr<MvTrafoList> chain = Own(new MvTrafoList(new MvDefaultColorTrafo(MvColorType::XYZ, MvColorType::Lab),
        nullptr, nullptr, nullptr, nullptr, nullptr, true));
    SplitForLink(chain.Get(), in.Get(), middle.Get(), out.Get(), 0);
    ASSERT_GE(in->GetCount(), 1);
    // The D50 white lands at 0.875 of the range (0..200) in every channel.
    const MvVector w = in->Apply(MvColors::XYZWhiteD50());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(w[i], 175.0, 1e-6);
    MvObjectPtr<MvTrafoList> joined = Own(new MvTrafoList(in.Get(), middle.Get(), out.Get()));
    const MvVector x = MakeVector({20, 30, 25}, MvColorType::XYZ);
    EXPECT_TRUE(VectorNear(joined->Apply(x), chain->Apply(x), 1e-9));
}

// Tone curves in front of a matrix into XYZ, whether kept out of the curves by option 6 or
// not, and linear RGB without curves: the profile split adds the L* curve to the input
// curves and takes it back at the start of the grid, so near black the 33-point grid
// follows L* instead of missing by several units as over linear light.
TEST(MvLinkGenericTrafo, ProfileSplitShapesLinearLightWithTheLightnessCurve)
{
    std::vector<MvVector> samples = RGBGrid(9);
    for (const MvVector& dark : {Rgb(1, 2, 3), Rgb(4, 0, 0), Rgb(0, 6, 1), Rgb(10, 10, 10), Rgb(3, 3, 12)})
        samples.push_back(dark);
    struct Case {
        const char* name;
        bool curves, kept;  // tone curves, and option 6 = 0 on them
        double plainMin;    // the chain's own split over linear light: at least this far off
    };
    const Case cases[] = {{"gamma 2.2 curves", true, false, 3.0}, {"curves kept by option 6", true, true, 0.0},
        {"linear RGB", false, false, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvObjectPtr<MvTrafoList> chain = Own(new MvTrafoList);
        if (c.curves) {
            chain->Append(Gamma(MvColorType::RGB, 2.2), true);
            chain->GetLast()->SetOption(6, c.kept ? 0 : -1);
        }
        chain->Append(Matrix(), true);
        chain->Append(new MvDefaultColorTrafo(MvColorType::XYZ, MvColorType::Lab), true);
        MvObjectPtr<MvTrafoList> in = Own(new MvTrafoList), middle = Own(new MvTrafoList), out = Own(new MvTrafoList);
        SplitForProfileLink(chain.Get(), in.Get(), middle.Get(), out.Get(), 33);
        ASSERT_GT(in->GetCount(), 0);
        // Mid grey (linear 0.18 after the curves) lies near L* 49.5 of the range.
        const double linear = c.curves ? 255.0 * std::pow(0.18, 1.0 / 2.2) : 0.18 * 255.0;
        EXPECT_NEAR(in->Apply(Rgb(linear, linear, linear))[0], 255.0 * 0.4950, 0.05);
        MvObjectPtr<MvTrafoList> joined = Own(new MvTrafoList(in.Get(), middle.Get(), out.Get()));
        for (const MvVector& x : samples)
            ASSERT_TRUE(VectorNear(joined->Apply(x), chain->Apply(x), 1e-6));

        MvObjectPtr<MvLinkGenericTrafo> shaped = Own(new MvLinkGenericTrafo), plain = Own(new MvLinkGenericTrafo);
        shaped->SetProfileTrafo(chain.Get(), 33, 0, nullptr);
        plain->SetTrafo(chain.Get(), 33, 0, nullptr);
        EXPECT_TRUE(shaped->UsesInputCurves());
        EXPECT_LT(LinkError(*shaped, *chain, samples).max, 0.3);
        if (c.plainMin > 0) {
            EXPECT_GT(LinkError(*plain, *chain, samples).max, c.plainMin);
        }
    }
}

// A LUT tag's input curves work on channels normalised to 0..1: the profile split takes
// them, with the normalisation and its inverse, into the input curves; the three parts
// still give the chain.
TEST(MvLinkGenericTrafo, ProfileSplitTakesTheTableCurvesIntoTheLinkCurves)
{
    auto p = ReadProfile(kCMYKPrinterProfilePath);
    MvObjectPtr<MvTrafo> chain = Own(p->CreateTrafo(1, kICCNoLink));
    MvObjectPtr<MvTrafoList> list = Own(new MvTrafoList);
    list->Append(chain.Get(), false);
    list->Append(new MvDefaultColorTrafo(MvColorType::XYZ, MvColorType::Lab), true);
    MvObjectPtr<MvTrafoList> in = Own(new MvTrafoList), middle = Own(new MvTrafoList), out = Own(new MvTrafoList);
    SplitForLink(list.Get(), in.Get(), middle.Get(), out.Get(), 9);
    const int plainCurves = in->GetCount();
    SplitForProfileLink(list.Get(), in.Get(), middle.Get(), out.Get(), 9);
    EXPECT_GT(in->GetCount(), plainCurves);
    MvObjectPtr<MvTrafoList> joined = Own(new MvTrafoList(in.Get(), middle.Get(), out.Get()));
    bool curved = false;
    for (const MvVector& x : {Cmyk(0, 0, 0, 0), Cmyk(10, 20, 30, 40), Cmyk(50, 5, 95, 0), Cmyk(100, 100, 100, 100)}) {
        EXPECT_TRUE(VectorNear(joined->Apply(x), list->Apply(x), 1e-6));
        curved = curved || !VectorNear(in->Apply(x), x, 0.01);
    }
    EXPECT_TRUE(curved);
}

TEST(MvLinkGenericTrafo, ApplyModesGoThroughThePixelTables)
{
    MvObjectPtr<MvTrafoList> chain = Own(new MvTrafoList(Gamma(MvColorType::RGB, 2.2), Matrix(),
        new MvDefaultColorTrafo(MvColorType::XYZ, MvColorType::Lab), nullptr, nullptr, nullptr, true));
    MvObjectPtr<MvLinkGenericTrafo> link = Own(new MvLinkGenericTrafo);
    link->SetTrafo(chain.Get(), 33, 0, nullptr);
    EXPECT_EQ(link->GetSrcDim(), 3);
    EXPECT_EQ(link->GetDstColorType(0), int(MvColorType::Lab));
    EXPECT_FALSE(link->HoldsSourceTrafos());  // complete: the sources are gone
    EXPECT_EQ(link->GetOption(5), 1);
    // The curves put linear light into the grid: its first cells span the steep start of
    // L*, where the simplex interpolation misses most (up to about 6.5 on a 33-point grid).
    const Error e16 = LinkError(*link, *chain, RGBGrid(9));
    EXPECT_LT(e16.max, 7.0);
    EXPECT_LT(e16.mean, 0.5);
    // Mode 8: the result lies on the 8-bit codes of the output range.
    link->SetApplyMode(MvLinkGenericTrafo::kApply8);
    const MvVector lab8 = link->Apply(Rgb(100, 150, 200));
    const MvVector lo = link->GetOutMin8(), hi = link->GetOutMax8();
    for (int k = 0; k < 3; ++k) {
        const double code = (lab8[k] - lo[k]) / (hi[k] - lo[k]) * 255.0;
        EXPECT_NEAR(code, std::round(code), 1e-9);
    }
    EXPECT_LT(LinkError(*link, *chain, RGBGrid(9)).max, 7.5);
    link->SetApplyMode(MvLinkGenericTrafo::kApply8To16);
    EXPECT_LT(LinkError(*link, *chain, RGBGrid(9)).max, 7.0);
    EXPECT_MV_ERROR(link->Apply(MakeVector({1, 2})), MvErr::DimMismatch);
    // The 8-bit in, 16-bit out image path.
    const unsigned char px[8] = {100, 150, 200, 7, 0, 0, 0, 9};
    unsigned short got[6] = {};
    link->ApplyPixels8To16(2, px, got, 1, 0, nullptr);
    MvVector decoded;
    decoded.FromUInt16(got, link->GetOutMin16(), link->GetOutMax16());
    link->SetApplyMode(MvLinkGenericTrafo::kApply8To16);
    EXPECT_TRUE(VectorNear(MakeVector({decoded[0], decoded[1], decoded[2]}, MvColorType::Lab),
        link->Apply(Rgb(100, 150, 200)), 1e-9));
    EXPECT_NEAR(double(got[3]), 0.0, 0.5);  // black of the second pixel: L* 0
}

TEST(MvLinkGenericTrafo, EagerFillsEqualTheLazyFill)
{
    MvObjectPtr<MvTrafoList> chain = Own(new MvTrafoList(Gamma(MvColorType::RGB, 2.2), Matrix(),
        new MvDefaultColorTrafo(MvColorType::XYZ, MvColorType::Lab), nullptr, nullptr, nullptr, true));
    // Lazy nodes come from ComputeNode one by one, eager ones from the matrix path, serial
    // and on worker threads.
    MvObjectPtr<MvLinkGenericTrafo> lazy = Own(new MvLinkGenericTrafo);
    lazy->SetTrafo(chain.Get(), 17, MvLinkGeneric::kLazy, nullptr);
    EXPECT_TRUE(lazy->HoldsSourceTrafos());
    MvObjectPtr<MvLinkGenericTrafo> serial = Own(new MvLinkGenericTrafo), threaded = Own(new MvLinkGenericTrafo);
    serial->SetTrafo(chain.Get(), 17, 0, nullptr);
    ResetGlobalSettings();
    GetGlobalInt(kMvGlobalMaxTrafoThreads.name, -1, true);
    threaded->SetTrafo(chain.Get(), 17, 0, nullptr);
    ResetGlobalSettings();
    ASSERT_EQ(serial->GetNodeCount(), threaded->GetNodeCount());
    EXPECT_TRUE(threaded->IsLUTComplete());
    EXPECT_FALSE(threaded->HoldsSourceTrafos());
    for (int node = 0; node < serial->GetNodeCount(); ++node) {
        ASSERT_TRUE(VectorNear(serial->GetNode(node), threaded->GetNode(node), 0)) << node;
        ASSERT_TRUE(VectorNear(serial->GetNode(node), lazy->GetNode(node), 1e-9)) << node;
    }
    // The lazy link let its sources go with its last node.
    lazy->Apply(Rgb(1, 2, 3));
    EXPECT_FALSE(lazy->HoldsSourceTrafos());
}

TEST(MvLinkGenericTrafo, StreamRoundTripKeepsExplicitRanges)
{
    MvObjectPtr<MvTrafo> middle = Own<MvTrafo>(Matrix());
    MvObjectPtr<MvLinkGenericTrafo> link = Own(new MvLinkGenericTrafo);
    // Inputs 0..128 only, outputs up to 100: finer codes than the types' ranges.
    const MvVector inMin = MakeVector({0, 0, 0}), inMax = MakeVector({128, 128, 128});
    const MvVector outMin = MakeVector({0, 0, 0}), outMax = MakeVector({100, 100, 100});
    link->SetTrafosWithRanges(nullptr, middle.Get(), nullptr, inMin, inMax, outMin, outMax, 9, 0, nullptr);
    EXPECT_EQ(link->GetSrcColorType(), int(MvColorType::RGB));
    EXPECT_TRUE(VectorNear(link->GetInMax16(), MakeVector({128, 128, 128}, MvColorType::RGB), 0));
    MvObjectPtr<MvBuffer> buffer = Own(new MvBuffer);
    link->WriteLink(*buffer);
    buffer->Seek(0, MvStream::kFromStart);
    MvObjectPtr<MvLinkGenericTrafo> back = Own(new MvLinkGenericTrafo);
    back->ReadLink(*buffer);
    EXPECT_EQ(back->GetDstColorType(0), int(MvColorType::XYZ));
    EXPECT_TRUE(VectorNear(back->GetInMax16(), link->GetInMax16(), 0));
    EXPECT_TRUE(VectorNear(back->GetOutMax8(), link->GetOutMax8(), 0));
    for (const MvVector& s : {Rgb(0, 0, 0), Rgb(10, 64, 127), Rgb(128, 128, 128), Rgb(33, 99, 5)})
        EXPECT_TRUE(VectorNear(back->Apply(s), link->Apply(s), 0));
    EXPECT_TRUE(VectorNear(link->Apply(Rgb(128, 128, 128)), middle->Apply(Rgb(128, 128, 128)), 0.01));

    // Malformed blocks: error 19, the link unchanged.
    uint64_t size = 0;
    const char* bytes = buffer->GetData(&size);
    std::string good(bytes, size);
    for (std::string bad : {std::string("XEGT") + good.substr(4), good.substr(0, good.size() - 2),
             good.substr(0, good.size() - 4) + "EEGX", good.substr(0, good.size() / 2)}) {
        MvObjectPtr<MvBuffer> in = Own(new MvBuffer(bad.data(), bad.size()));
        EXPECT_MV_ERROR(back->ReadLink(*in), MvErr::FormatErr);
    }
    EXPECT_TRUE(VectorNear(back->Apply(Rgb(10, 64, 127)), link->Apply(Rgb(10, 64, 127)), 0));
    EXPECT_MV_ERROR(link->SetTrafosWithRanges(nullptr, nullptr, nullptr, inMin, inMax, outMin, outMax, 9, 0, nullptr),
        MvErr::ArgErr);
    EXPECT_MV_ERROR(link->SetTrafosWithRanges(nullptr, middle.Get(), nullptr, inMin, inMax, MakeVector({0}), outMax, 9,
                        0, nullptr),
        MvErr::DimMismatch);
    EXPECT_MV_ERROR(link->SetTrafo(nullptr, 9, 0, nullptr), MvErr::ArgErr);
}

TEST(MvLinkGenericTrafo, ProfileLinksReproduceTheirChains)
{
    MvTempDir dir;
    struct Case {
        std::string path;
        int intent;
        std::vector<MvVector> samples;
        double mean, max;  // ΔE*ab of the 17-point link against the chain
    };
    std::vector<MvVector> cmyk;
    for (double c : {0.0, 30.0, 100.0})
        for (double m : {0.0, 60.0})
            for (double y : {10.0, 90.0})
                for (double k : {0.0, 45.0, 100.0})
                    cmyk.push_back(Cmyk(c, m, y, k));
    std::vector<MvVector> labs;
    for (double l : {5.0, 50.0, 95.0})
        for (double a : {-40.0, 0.0, 30.0})
            for (double b : {-30.0, 0.0, 50.0})
                labs.push_back(Lab(l, a, b));
    const std::vector<Case> cases = {
        {"/usr/share/color/icc/colord/sRGB.icc", 0, RGBGrid(7), 0.3, 1.5},
        {"/usr/share/color/icc/colord/AdobeRGB1998.icc", 1, RGBGrid(7), 0.3, 2.0},
        {"/usr/share/color/icc/ITULab.icc", 0, labs, 0.5, 3.0},
        {kCMYKPrinterProfilePath, 0, cmyk, 0.6, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto p = ReadProfile(c.path);
        MvObjectPtr<MvTrafo> chain = Own(p->CreateTrafo(c.intent, kICCNoLink));
        for (int code : {-1, 0, -2}) {
            SCOPED_TRACE(code);
            int outGrid = -99;
            MvObjectPtr<MvTrafo> t = Own(p->CreateTrafo(c.intent, code, &outGrid));
            auto* link = MvCast<MvLinkGenericTrafo>(t.Get());
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->GetDstColorType(0), int(MvColorType::Lab));  // also for XYZ PCS
            EXPECT_NE(outGrid, -99);
            const Error e16 = LinkError(*link, *chain, c.samples);
            if (link->GetGridPoints() >= 17) {
                EXPECT_LT(e16.mean, c.mean);
                EXPECT_LT(e16.max, c.max);
            }
            link->SetApplyMode(MvLinkGenericTrafo::kApply8);
            EXPECT_LT(LinkError(*link, *chain, c.samples).max, c.max + 2.5);
            link->SetApplyMode(MvLinkGenericTrafo::kApply16);
        }
        // A link written to a file and read back gives the same samples.
        MvObjectPtr<MvLinkGenericTrafo> link = Own(MvCast<MvLinkGenericTrafo>(p->CreateTrafo(c.intent, 0)));
        const MvFileSpec file(MvString(dir.File("link.bin").c_str()));
        link->WriteLinkFile(file);
        MvObjectPtr<MvLinkGenericTrafo> back = Own(new MvLinkGenericTrafo);
        back->ReadLinkFile(file);
        for (const MvVector& s : c.samples)
            ASSERT_TRUE(VectorNear(back->Apply(s), link->Apply(s), 0));
        // The inverse direction as a link: the CIE side is its source.
        MvObjectPtr<MvTrafo> inverse = Own(p->CreateInverseTrafo(c.intent, 0));
        EXPECT_EQ(inverse->GetSrcColorType(), int(MvColorType::Lab));
    }
}

TEST(MvLinkGenericTrafo, ProfileGridLimitsTheLinkGrid)
{
    // A finer request than the profile's table, where a link on the table's grid gives
    // the chain's results (a Lab to Lab table between curves): the table's grid.
    auto lab = ReadProfile("/usr/share/color/icc/LCMSLABI.ICM");
    const int own = lab->GetLutGridPoints(MvICCSig::AToB0);
    ASSERT_GT(own, 2);
    int outGrid = 0;
    MvObjectPtr<MvTrafo> t = Own(lab->CreateTrafo(0, 33, &outGrid));
    EXPECT_EQ(outGrid, own);
    EXPECT_EQ(MvCast<MvLinkGenericTrafo>(t.Get())->GetGridPoints(), own);
    // The CMYK fixture's 9-point table behind its input curves: the link keeps the curves
    // in its curve tables, so the table's grid gives the chain's results.
    auto p = ReadProfile(kCMYKPrinterProfilePath);
    t = Own(p->CreateTrafo(0, 33, &outGrid));
    EXPECT_EQ(outGrid, 9);
    EXPECT_EQ(MvCast<MvLinkGenericTrafo>(t.Get())->GetGridPoints(), 9);
    EXPECT_TRUE(MvCast<MvLinkGenericTrafo>(t.Get())->UsesInputCurves());
    // A coarser request stays.
    t = Own(p->CreateTrafo(0, 5, &outGrid));
    EXPECT_EQ(outGrid, 5);
    // -3 returns the chain, also when the out grid is asked for.
    outGrid = 7;
    t = Own(p->CreateTrafo(0, kICCNoLink, &outGrid));
    EXPECT_EQ(outGrid, 0);
    EXPECT_EQ(MvCast<MvLinkGenericTrafo>(t.Get()), nullptr);
}

namespace {

// FNV-1a over the bytes of an array.
template <class T>
uint64_t Fnv(const T* data, size_t count, uint64_t h = 1469598103934665603ull)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count * sizeof(T); ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Every table of the link and its 8-bit and 16-bit pixel results on random and smooth
// images (runs of equal pixels and neighbours in one cell), in one hash.
uint64_t LinkHash(const MvLinkGenericTrafo& link)
{
    const int n = link.GetInputChannels(), m = link.GetOutputChannels();
    uint64_t h = Fnv(link.GetClut(), size_t(link.GetNodeCount()) * size_t(m));
    h = Fnv(link.GetInputCurves16(), size_t(MvLinkGeneric::kCurveLength) * size_t(n), h);
    h = Fnv(link.GetInputCurves8(), size_t(MvLinkGeneric::kInput8Length) * size_t(n), h);
    h = Fnv(link.GetOutputCurves16(), size_t(MvLinkGeneric::kCurveLength) * size_t(m), h);
    h = Fnv(link.GetOutputCurves8(), size_t(MvLinkGeneric::kCurveLength) * size_t(m), h);
    constexpr int kWidth = 512, kHeight = 8;
    std::mt19937 rng(7);
    std::vector<uint16_t> src16(size_t(kWidth) * kHeight * n), dst16(size_t(kWidth) * kHeight * m);
    std::vector<uint8_t> src8(src16.size()), dst8(dst16.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < n; ++c) {
                // Rows 0-3 random, rows 4-7 a slow ramp with runs of equal pixels.
                const size_t at = (size_t(y) * kWidth + x) * n + c;
                const uint32_t ramp = uint32_t((x / 3) * (c + 1) * 37 + y * 1000) % 65536;
                src16[at] = uint16_t(y < 4 ? rng() : ramp);
                src8[at] = uint8_t(y < 4 ? rng() : ramp >> 8);
            }
    link.ApplyPixels8(kWidth, kHeight, src8.data(), dst8.data(), 0, 0, nullptr);
    link.ApplyPixels16(kWidth, kHeight, src16.data(), dst16.data(), 0, 0, nullptr);
    h = Fnv(dst8.data(), dst8.size(), h);
    return Fnv(dst16.data(), dst16.size(), h);
}

}  // namespace

// The tables and pixel results of links of real profiles, serial and on worker threads,
// hashed as the fill of the commit before the block fill went stage by stage computed
// them: a faster fill or kernel must give the same values to the last bit.
TEST(MvLinkGenericTrafo, ProfileLinkTablesKeepTheirValues)
{
    const char* const srgb = "/usr/share/color/icc/colord/sRGB.icc";
    struct Case {
        const char* name;
        const char* from;  // null: from Lab
        const char* to;    // null: to Lab
        int intent, grid;
        uint64_t hash;
    };
    const Case cases[] = {
        {"sRGB to Lab", srgb, nullptr, 0, 33, 0x6dc01911db1252feull},
        {"CMYK to Lab", kCMYKPrinterProfilePath, nullptr, 0, 17, 0x12b293a5c568cd1eull},
        {"Lab to CMYK", nullptr, kCMYKPrinterProfilePath, 0, 33, 0x390a995af7e9f3ffull},
        {"sRGB to CMYK perceptual", srgb, kCMYKPrinterProfilePath, 0, 33, 0x75dff0c24d147e0aull},
        {"sRGB to CMYK relative", srgb, kCMYKPrinterProfilePath, 1, 17, 0x2b1629a1bd86c94aull},
        {"CMYK to sRGB", kCMYKPrinterProfilePath, srgb, 0, 17, 0xd715328dd01563eaull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvObjectPtr<MvTrafoList> chain = Own(new MvTrafoList);
        MvObjectPtr<MvICCProfile> from;
        if (c.from) {
            from = ReadProfile(c.from);
            chain->Append(from->CreateTrafo(c.intent, kICCNoLink), true);
        }
        else
            chain->Append(new MvDefaultColorTrafo(MvColorType::Lab, MvColorType::Lab), true);
        if (c.to) {
            auto to = ReadProfile(c.to);
            MvObjectPtr<MvTrafo> back = Own(to->CreateInverseTrafo(c.intent, kICCNoLink));
            const int pcs = chain->GetDstColorType(0);
            if (pcs != back->GetSrcColorType())
                chain->Append(new MvDefaultColorTrafo(pcs, back->GetSrcColorType()), true);
            chain->Append(back.Get(), false);
        } else if (chain->GetDstColorType(0) != MvColorType::Lab) {
            chain->Append(new MvDefaultColorTrafo(chain->GetDstColorType(0), MvColorType::Lab), true);
        }
        for (int threads : {0, -1}) {
            SCOPED_TRACE(threads);
            ResetGlobalSettings();
            GetGlobalInt(kMvGlobalMaxTrafoThreads.name, threads, true);
            MvObjectPtr<MvLinkGenericTrafo> link = Own(new MvLinkGenericTrafo);
            link->SetTrafo(chain.Get(), c.grid, 0, nullptr);
            ResetGlobalSettings();
            ASSERT_EQ(link->GetGridPoints(), c.grid);
            const uint64_t hash = LinkHash(*link);
            EXPECT_EQ(hash, c.hash) << "0x" << std::hex << hash;
        }
    }
}

namespace {

// RGB to RGB, unchanged below 128 in the first channel and an error above it; it says it
// mixes its channels, so nothing samples it before the fill.
class FailingAbove128 : public MvTrafo {
public:
    FailingAbove128() { SetOption(1, 0); }
    int GetSrcDim() const override { return 3; }
    int GetDstDim(int) const override { return 3; }
    int GetSrcColorType() const override { return MvColorType::RGB; }
    int GetDstColorType(int) const override { return MvColorType::RGB; }
    MvVector Transform(const MvVector& in, MvTrafoInfo**) override
    {
        if (in[0] > 128.0)
            MV_RAISE(ArgErr, "no colour above 128");
        return in;
    }
};

}  // namespace

// An eager fill whose source fails passes the error on and leaves the grid lazy: no node
// is taken as filled, and the nodes the source can compute still come when asked for.
TEST(MvLinkGenericTrafo, SourceErrorDuringTheFillLeavesNoNodeFilled)
{
    for (int threads : {0, -1}) {
        SCOPED_TRACE(threads);
        ResetGlobalSettings();
        GetGlobalInt(kMvGlobalMaxTrafoThreads.name, threads, true);
        MvObjectPtr<MvTrafo> failing = Own<MvTrafo>(new FailingAbove128);
        MvObjectPtr<MvLinkGenericTrafo> link = Own(new MvLinkGenericTrafo);
        EXPECT_MV_ERROR(link->SetTrafosByColorTypes(nullptr, failing.Get(), nullptr, MvColorType::RGB,
                            MvColorType::RGB, 33, 0, nullptr),
            MvErr::ArgErr);
        ResetGlobalSettings();
        EXPECT_TRUE(link->IsLazy());
        EXPECT_EQ(link->GetFilledCount(), 0);
        EXPECT_TRUE(link->HoldsSourceTrafos());
        EXPECT_TRUE(VectorNear(link->Apply(Rgb(10, 20, 30)), Rgb(10, 20, 30), 0.01));
        EXPECT_GT(link->GetFilledCount(), 0);
    }
}
