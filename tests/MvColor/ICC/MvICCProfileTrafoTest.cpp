// Transform creation from profiles: the intent and tag table on synthetic profiles, and
// both directions on the real profiles of the Debian colour packages.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafoTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCTrafo.h"
#include "MvColor/Models/MvRGBXYZTrafo.h"
#include "../MvColorTestSupport.h"
#include "MvLut16Reference.h"
#include "MvReferenceData.h"
#include "MvDevices/MvMeasDevice.h"
#include "../MvICCTestSupport.h"
#include "MvMath/MvEvaluateTrafo.h"
#include "MvMath/MvTrafoList.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvGlobalSettings.h"
#include "MvTools/MvModuleMgr.h"
#include "MvTools/MvProgress.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvXYZTrafo.h"

namespace {

MvVector Xyz(double x, double y, double z) { return MakeVector({x, y, z}, MvColorType::XYZ); }
MvVector Rgb(double r, double g, double b) { return MakeVector({r, g, b}, MvColorType::RGB); }
MvVector Lab(double l, double a, double b) { return MakeVector({l, a, b}, MvColorType::Lab); }

const std::string kIcc = "/usr/share/color/icc/";

MvObjectPtr<MvICCProfile> ReadProfile(const std::string& path)
{
    MvObjectPtr<MvICCProfile> p;
    p.Adopt(new MvICCProfile);
    p->ReadFile(MvFileSpec(MvString(path.c_str())), 2);
    return p;
}

MvObjectPtr<MvTrafo> Forward(MvICCProfile& p, int intent)
{
    MvObjectPtr<MvTrafo> t;
    t.Adopt(p.CreateTrafo(intent, kICCNoLink));
    return t;
}

MvObjectPtr<MvTrafo> Inverse(MvICCProfile& p, int intent)
{
    MvObjectPtr<MvTrafo> t;
    t.Adopt(p.CreateInverseTrafo(intent, kICCNoLink));
    return t;
}

// A matrix/TRC RGB profile with the sRGB colorants (D50) and gamma 2.2 curves.
MvObjectPtr<MvICCProfile> MakeMatrixProfile(uint32_t deviceClass)
{
    MvObjectPtr<MvICCProfile> p;
    p.Adopt(new MvICCProfile);
    p->GetHeader().deviceClass = deviceClass;
    p->GetHeader().colorSpace = MvColorType::RGB;
    p->GetHeader().pcs = MvColorType::XYZ;
    p->SetXYZTag(MvICCSig::RedColorant, Xyz(43.61, 22.25, 1.39));
    p->SetXYZTag(MvICCSig::GreenColorant, Xyz(38.51, 71.69, 9.71));
    p->SetXYZTag(MvICCSig::BlueColorant, Xyz(14.31, 6.06, 71.41));
    for (char c : {'r', 'g', 'b'})
        p->SetCurveTag(Sig(c, 'T', 'R', 'C'), MakeVector({2.2}));
    p->SetXYZTag(MvICCSig::MediaWhite, Xyz(90, 95, 80));
    return p;
}

std::vector<MvVector> RGBSamples()
{
    std::vector<MvVector> out;
    for (double r : {0.0, 40.0, 128.0, 255.0})
        for (double g : {10.0, 200.0})
            for (double b : {0.0, 90.0, 255.0})
                out.push_back(Rgb(r, g, b));
    return out;
}

// Largest channel difference of device -> PCS -> device over the samples. A colour whose
// XYZ has a component below 0 lies outside what the PCS encodes and is clipped to 0
// there: such samples (not black) are left out.
double RoundTripError(MvTrafo& forward, MvTrafo& inverse, const std::vector<MvVector>& samples)
{
    double worst = 0.0;
    for (const MvVector& s : samples) {
        const MvVector pcs = forward.Apply(s);
        if (pcs.GetColorType() == MvColorType::XYZ && pcs.Min() == 0.0 && pcs.Max() > 0.0)
            continue;
        const MvVector back = inverse.Apply(pcs);
        for (int i = 0; i < s.GetDim(); ++i)
            worst = std::max(worst, std::fabs(back[i] - s[i]));
    }
    return worst;
}

// The version 5 module stand-in: records its calls, gives an identity for the forward
// direction and nothing for the inverse.
struct FakeModuleLog {
    int calls = 0;
    bool aToB = false;
    int intent = -1;
    MvICCProfile* profile = nullptr;
};
FakeModuleLog gFakeLog;

class FakeICCMaxModule : public MvMeasDevice, public MvICCMaxTrafoModule {
public:
    void Open() override {}
    void Close() override {}
    int GetMode() override { return 0; }
    void Measure(const MvVectorData&) override {}
    void GetData(MvVectorData&) override {}
    MvTrafo* InitAToB(MvICCProfile* profile, int intent) override { return Record(profile, intent, true); }
    MvTrafo* InitBToA(MvICCProfile* profile, int intent) override { return Record(profile, intent, false); }

private:
    static MvTrafo* Record(MvICCProfile* profile, int intent, bool aToB)
    {
        gFakeLog = {gFakeLog.calls + 1, aToB, intent, profile};
        return aToB ? new MvTrafo : nullptr;
    }
};

}  // namespace

TEST(MvICCProfileTrafo, MatrixProfileIntentsAndMediaWhite)
{
    auto scanner = MakeMatrixProfile(Sig('s', 'c', 'n', 'r'));
    const MvVector rgb = Rgb(200, 100, 50);
    // Expected: the colorant matrix over the curves, whose gamma 2.2 is stored as the
    // u8Fixed8 563/256; the colorants as s15Fixed16, hence 1e-3.
    const double gamma = 563 / 256.0;
    const MvVector expected = Xyz(43.61, 22.25, 1.39) * std::pow(200 / 255.0, gamma) +
                              Xyz(38.51, 71.69, 9.71) * std::pow(100 / 255.0, gamma) +
                              Xyz(14.31, 6.06, 71.41) * std::pow(50 / 255.0, gamma);
    for (int intent : {0, 1, 2, kICCIntentHeader, 1 | kICCMarkOutOfGamut}) {
        SCOPED_TRACE(intent);
        const MvVector xyz = Forward(*scanner, intent)->Apply(rgb);
        EXPECT_EQ(xyz.GetColorType(), int(MvColorType::XYZ));
        EXPECT_TRUE(VectorNear(xyz, expected, 1e-3));
        EXPECT_TRUE(VectorNear(Inverse(*scanner, intent & ~kICCMarkOutOfGamut)->Apply(xyz), rgb, 1e-6));
    }
    // Absolute: D50 to the media white (von Kries in XYZ scales each channel; the stored
    // colorants sum to Z 82.51, not 82.49).
    for (int intent : {3, kICCIntentAbsolute}) {
        const MvVector white = Forward(*scanner, intent)->Apply(Rgb(255, 255, 255));
        EXPECT_TRUE(VectorNear(white, Xyz(90, 95, 80), 0.05));
        EXPECT_TRUE(VectorNear(Inverse(*scanner, intent)->Apply(white), Rgb(255, 255, 255), 0.05));
    }
    // A monitor's white is D50 for the absolute intent: no scaling.
    auto monitor = MakeMatrixProfile(Sig('m', 'n', 't', 'r'));
    EXPECT_TRUE(VectorNear(Forward(*monitor, 3)->Apply(rgb), expected, 1e-3));
    // The marking bit wraps the inverse in an out-of-gamut marker over both directions.
    auto marked = Inverse(*scanner, 1 | kICCMarkOutOfGamut);
    auto* marker = MvCast<MvMarkOOGTrafo>(marked.Get());
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(marker->GetInverse(), nullptr);

    scanner->RemoveTag(MvICCSig::GreenColorant);
    EXPECT_MV_ERROR(Forward(*scanner, 0), MvErr::MissingICCTag);
    monitor->RemoveTag(Sig('g', 'T', 'R', 'C'));
    EXPECT_MV_ERROR(Inverse(*monitor, 1), MvErr::MissingICCTag);
}

TEST(MvICCProfileTrafo, TagPriorityPerIntent)
{
    // LUT tags from a real Lab profile, copied under other signatures.
    auto itu = ReadProfile(kIcc + "ITULab.icc");
    auto copyTag = [&](MvICCProfile& to, uint32_t from, uint32_t as) {
        MvObjectPtr<MvICCTag> tag;
        tag.Adopt(itu->GetTag(from, true)->Clone());
        tag->SetSignature(as);
        to.AddTag(tag.Get(), false);
    };
    MvObjectPtr<MvICCProfile> p;
    p.Adopt(new MvICCProfile);
    p->GetHeader() = itu->GetHeader();
    copyTag(*p, MvICCSig::AToB0, Sig('A', '2', 'B', '1'));
    // Only "A2B1": colorimetric works, perceptual has no route for a Lab device space.
    EXPECT_NE(Forward(*p, 1).Get(), nullptr);
    EXPECT_MV_ERROR(Forward(*p, 0), MvErr::MissingICCTag);
    EXPECT_MV_ERROR(Forward(*p, 2), MvErr::MissingICCTag);
    EXPECT_MV_ERROR(Inverse(*p, 1), MvErr::MissingICCTag);
    EXPECT_EQ(p->GetLutGridPoints(Sig('A', '2', 'B', '1')), itu->GetLutGridPoints(MvICCSig::AToB0));
    EXPECT_GT(p->GetLutGridPoints(Sig('A', '2', 'B', '1')), 1);
    EXPECT_EQ(p->GetLutGridPoints(MvICCSig::AToB0), 0);
    // The header intent: 20 follows it.
    p->GetHeader().intent = 1;
    EXPECT_NE(Forward(*p, kICCIntentHeader).Get(), nullptr);
    // The gamut-mapped methods build on their intent's tables: 9 on the perceptual ones
    // this profile lacks, 10 on the colorimetric ones.
    EXPECT_MV_ERROR(Forward(*p, 9), MvErr::MissingICCTag);
    EXPECT_NE(Forward(*p, 10).Get(), nullptr);

    // A formula tag comes before the LUT tag of its intent.
    p->SetTextTag(Sig('f', 'A', 'B', '1'), "x0 = x0 / 2; x1 = 0; x2 = 0");
    MvObjectPtr<MvTrafo> formula = Forward(*p, 1);
    ASSERT_NE(MvCast<MvEvaluateTypeTrafo>(formula.Get()), nullptr);
    EXPECT_TRUE(ValuesNear(formula->Apply(Lab(80, 10, 10)), {40, 0, 0}, 1e-9));
    // The "fBA" formulas run from the PCS to the device, with those dimensions and types.
    p->GetHeader().colorSpace = MvColorType::Gray;
    p->SetTextTag(Sig('f', 'B', 'A', '0'), "x0 = 100 - x0");
    MvObjectPtr<MvEvaluateTypeTrafo> toGray;
    toGray.Adopt(p->GetFormulaTrafo(Sig('f', 'B', 'A', '0')));
    EXPECT_EQ(toGray->GetSrcDim(), 3);
    EXPECT_EQ(toGray->GetDstDim(3), 1);
    EXPECT_EQ(toGray->GetSrcColorType(), int(MvColorType::Lab));
    EXPECT_EQ(toGray->GetDstColorType(MvColorType::Lab), int(MvColorType::Gray));
    EXPECT_EQ(p->GetFormulaTrafo(Sig('f', 'A', 'B', '3')), nullptr);

    // No tags at all: the perceptual builders' error; a named-colour profile has none.
    MvObjectPtr<MvICCProfile> cmyk;
    cmyk.Adopt(new MvICCProfile);
    cmyk->GetHeader().colorSpace = MvColorType::CMYK;
    cmyk->GetHeader().pcs = MvColorType::Lab;
    cmyk->GetHeader().deviceClass = Sig('p', 'r', 't', 'r');
    for (int intent : {0, 1, 2, 3})
        EXPECT_MV_ERROR(Forward(*cmyk, intent), MvErr::MissingICCTag);
    EXPECT_MV_ERROR(cmyk->CreateLutTagTrafo(MvICCSig::AToB0), MvErr::MissingICCTag);
    cmyk->GetHeader().deviceClass = Sig('n', 'm', 'c', 'l');
    EXPECT_EQ(cmyk->CreateTrafo(0, kICCNoLink), nullptr);
    EXPECT_MV_ERROR(Inverse(*cmyk, 0), MvErr::MissingICCTag);
}

TEST(MvICCProfileTrafo, VersionFiveGoesToTheModule)
{
    auto p = MakeMatrixProfile(Sig('m', 'n', 't', 'r'));
    p->GetHeader().version = 0x05000000;
    EXPECT_MV_ERROR(Forward(*p, 0), MvErr::CreateObjectErr);

    MvModuleMgr::RegisterCallback([](void*) -> MvMeasDevice* { return new FakeICCMaxModule; },
        [](MvMeasDevice* d) { delete d; }, kICCMaxTrafoModule, "MvICCMaxTrafo");
    gFakeLog = {};
    auto forward = Forward(*p, kICCIntentHeader | kICCMarkOutOfGamut);
    EXPECT_STREQ(forward->GetClassName(), "MvTrafo");
    EXPECT_EQ(gFakeLog.calls, 1);
    EXPECT_TRUE(gFakeLog.aToB);
    EXPECT_EQ(gFakeLog.intent, int(p->GetHeader().intent));
    EXPECT_EQ(gFakeLog.profile, p.Get());
    EXPECT_MV_ERROR(Inverse(*p, 1), MvErr::PtrInvalid);
    EXPECT_FALSE(gFakeLog.aToB);
    EXPECT_EQ(gFakeLog.intent, 1);
    // The device code installs how a module is seen as a profile module; without that
    // the module is none and is not asked.
    const MvICCMaxTrafoModuleCast cast = GetICCMaxTrafoModuleCast();
    ASSERT_NE(cast, nullptr);
    SetICCMaxTrafoModuleCast(nullptr);
    EXPECT_MV_ERROR(Forward(*p, 0), MvErr::CreateObjectErr);
    SetICCMaxTrafoModuleCast(cast);
    EXPECT_EQ(gFakeLog.calls, 2);
    MvModuleMgr::Get()->UnregisterModule(kICCMaxTrafoModule);
}

TEST(MvICCProfileTrafo, SRGBProfileGivesThePublishedValues)
{
    auto p = ReadProfile(kIcc + "sRGB.icc");
    auto forward = Forward(*p, 0);
    // D50 white of the PCS, and the sRGB mid grey: ((128/255 + 0.055)/1.055)^2.4 = 21.59 %
    // (IEC 61966-2-1; the profile's curve is a table, hence 0.1).
    EXPECT_TRUE(VectorNear(forward->Apply(Rgb(255, 255, 255)), Xyz(96.42, 100, 82.49), 0.05));
    EXPECT_NEAR(forward->Apply(Rgb(128, 128, 128))[1], 21.59, 0.1);
    // Bradford-adapted sRGB red (0.4361, 0.2225, 0.0139), the published D50 colorant.
    EXPECT_TRUE(VectorNear(forward->Apply(Rgb(255, 0, 0)), Xyz(43.61, 22.25, 1.39), 0.05));
    auto inverse = Inverse(*p, 0);
    EXPECT_LT(RoundTripError(*forward, *inverse, RGBSamples()), 0.05);
    // Lab input is accepted by the inverse: L* 100 is the device white.
    EXPECT_TRUE(VectorNear(inverse->Apply(Lab(100, 0, 0)), Rgb(255, 255, 255), 0.05));
}

TEST(MvICCProfileTrafo, RealProfilesRoundTripBothWays)
{
    struct Case {
        std::string path;
        int intent;
        double tolerance;  // largest device channel error of the round trip
    };
    std::vector<Case> cases;
    for (const char* name : {"AdobeRGB1998.icc", "AppleRGB.icc", "BestRGB.icc", "BetaRGB.icc", "Bluish.icc",
             "BruceRGB.icc", "CIE-RGB.icc", "ColorMatchRGB.icc", "DonRGB4.icc", "ECI-RGBv1.icc", "ECI-RGBv2.icc",
             "EktaSpacePS5.icc", "Gamma5000K.icc", "Gamma5500K.icc", "Gamma6500K.icc", "NTSC-RGB.icc", "PAL-RGB.icc",
             "ProPhotoRGB.icc", "Rec709.icc", "SMPTE-C-RGB.icc", "SwappedRedAndGreen.icc", "WideGamutRGB.icc",
             "sRGB.icc"})
        cases.push_back({kIcc + "colord/" + name, 0, 0.05});
    for (const char* name : {"ACES_P3.icm", "ClayRGB1998.icm", "DisplayP3.icm", "EBU3213_PAL.icm", "ProPhoto.icm",
             "ProPhotoLin.icm", "Rec2020.icm", "Rec709.icm", "SMPTE431_P3.icm", "SMPTE_RP145_NTSC.icm", "sRGB.icm"})
        cases.push_back({"/usr/share/color/argyll/ref/" + std::string(name), 1, 0.05});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto p = ReadProfile(c.path);
        EXPECT_LT(RoundTripError(*Forward(*p, c.intent), *Inverse(*p, c.intent), RGBSamples()), c.tolerance);
    }

    // Gray: device gray is ink 0..100; the TRC maps it onto Y or L*.
    for (const char* name : {"Gray.icc", "Gray-CIE_L.icc"}) {
        SCOPED_TRACE(name);
        auto p = ReadProfile(kIcc + name);
        std::vector<MvVector> grays;
        for (double g : {0.0, 10.0, 50.0, 90.0, 100.0})
            grays.push_back(MakeVector({g}, MvColorType::Gray));
        EXPECT_LT(RoundTripError(*Forward(*p, 0), *Inverse(*p, 0), grays), 0.05);
        EXPECT_NEAR(ColorConvert(MvColorType::Lab, Forward(*p, 0)->Apply(grays[0]))[0], 100.0, 0.05);
    }

    // LUT profiles: Lab device space through the tables, within their 16-bit grid accuracy.
    for (const char* name : {"LCMSLABI.ICM", "ITULab.icc"}) {
        SCOPED_TRACE(name);
        auto p = ReadProfile(kIcc + name);
        std::vector<MvVector> labs = {Lab(50, 0, 0), Lab(75, 20, -30), Lab(30, -40, 25), Lab(90, 5, 60)};
        EXPECT_LT(RoundTripError(*Forward(*p, 0), *Inverse(*p, 0), labs), 0.5);
    }
}

namespace {

// The version 4 perceptual reference black, L* = 800/255, as the fraction of the white's Y
// (CIE 1976 below L* 8: Y/Yn = L* / (24389/27)), and the map of each XYZ channel from it
// onto zero black, the white staying; nothing darker than zero.
std::array<double, 3> PerceptualToZeroBlack(const std::array<double, 3>& xyz)
{
    constexpr double white[3] = {96.42, 100.0, 82.49};
    const double t = 800.0 / 255.0 / (24389.0 / 27.0);
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = std::max(0.0, (xyz[size_t(i)] / white[i] - t) / (1 - t) * white[i]);
    return out;
}

}  // namespace

// ghostscript's version 4 CMYK profiles hold only perceptual tables, whose black is 0.
// Relative colorimetric takes the table as it is; perceptual and saturation move the
// perceptual reference black onto zero and clip what lies below. Against an evaluation of
// the table from the file's bytes (the same interpolation scheme), every FOGRA39 patch and
// the darkest inks are within 0.1 dE2000, and no L* is below 0.
TEST(MvICCProfileTrafo, Version4PerceptualTablesServeTheColorimetricIntentAsTheyAre)
{
    const MvFogra39Chart& fogra = Fogra39Chart();
    ASSERT_TRUE(fogra.ok);
    MvMatrix cmyk = fogra.cmyk;
    for (const std::vector<double>& dark : std::vector<std::vector<double>>{
             {0, 0, 0, 100}, {100, 100, 100, 100}, {100, 0, 0, 100}, {60, 50, 50, 100}})
        cmyk.InsertColumn(-1, MakeVector(dark, MvColorType::CMYK));
    const MvColorDifference dE00(MvColorDiffMethod::DeltaE2000);
    struct Case {
        int intent;
        bool perceptualBlack;
    };
    for (const char* name : {"ps_cmyk.icc", "gray_to_k.icc"}) {
        const std::string path = kIcc + "ghostscript/" + name;
        const MvLut16Reference table(path, "A2B0");
        ASSERT_TRUE(table.Ok()) << path;
        auto p = ReadProfile(path);
        ASSERT_EQ(p->GetHeader().version >> 24, 4u);
        for (const Case& c : {Case{1, false}, Case{0, true}, Case{2, true}}) {
            SCOPED_TRACE(std::string(name) + " intent " + std::to_string(c.intent));
            const MvMatrix lab = ColorConvert(MvColorType::Lab, Forward(*p, c.intent)->ApplyMatrix(cmyk));
            double worst = 0.0, darkest = 100.0;
            for (int j = 0; j < cmyk.GetCols(); ++j) {
                std::array<double, 3> xyz = table.ToXYZ({cmyk(0, j), cmyk(1, j), cmyk(2, j), cmyk(3, j)});
                if (c.perceptualBlack)
                    xyz = PerceptualToZeroBlack(xyz);
                const std::array<double, 3> want = MvReferenceLab(xyz);
                const MvVector got = MakeVector({lab(0, j), lab(1, j), lab(2, j)}, MvColorType::Lab);
                worst = std::max(worst, dE00.DeltaE(got, MakeVector({want[0], want[1], want[2]}, MvColorType::Lab)));
                darkest = std::min(darkest, got[0]);
            }
            EXPECT_LT(worst, 0.1);
            EXPECT_GE(darkest, 0.0);
        }
        // Back from the PCS the same holds: the colorimetric inverse reads the table at the
        // colour itself, the perceptual one at the colour moved up from zero black.
        const MvMatrix xyz = Forward(*p, 1)->ApplyMatrix(fogra.cmyk);
        auto colorimetric = Inverse(*p, 1), perceptual = Inverse(*p, 0);
        int compared = 0, differing = 0;
        for (int j = 0; j < xyz.GetCols(); j += 7) {
            const std::array<double, 3> moved = PerceptualToZeroBlack({xyz(0, j), xyz(1, j), xyz(2, j)});
            if (std::min({moved[0], moved[1], moved[2]}) <= 0.0)
                continue;  // clipped: no colour of the perceptual side maps there
            ++compared;
            const MvVector a = colorimetric->Apply(MakeVector({xyz(0, j), xyz(1, j), xyz(2, j)}, MvColorType::XYZ));
            const MvVector b = perceptual->Apply(MakeVector({moved[0], moved[1], moved[2]}, MvColorType::XYZ));
            differing += !VectorNear(a, b, 1e-6);
        }
        EXPECT_GT(compared, 200) << name;
        EXPECT_EQ(differing, 0) << name;
    }
}

namespace {

// A gray display profile whose TRC starts at Y = start (a visible black).
MvObjectPtr<MvICCProfile> MakeGrayProfile(double start)
{
    MvObjectPtr<MvICCProfile> p;
    p.Adopt(new MvICCProfile);
    p->GetHeader().deviceClass = Sig('m', 'n', 't', 'r');
    p->GetHeader().colorSpace = MvColorType::Gray;
    p->GetHeader().pcs = MvColorType::XYZ;
    p->SetCurveTag(Sig('k', 'T', 'R', 'C'), MakeVector({start, 1.0}));
    return p;
}

double CIELightness(double y) { return 116.0 * std::cbrt(y) - 16.0; }  // CIE 1976, y > 0.008856

}  // namespace

TEST(MvICCBlackPoint, KnownBlacksOfSyntheticProfiles)
{
    // Gray with Y = 5 % at full ink: L* 26.74.
    auto gray = MakeGrayProfile(0.05);
    MvVector device;
    const MvVector black = gray->GetBlackPoint(1, &device, false);
    EXPECT_EQ(black.GetColorType(), int(MvColorType::Lab));
    EXPECT_NEAR(black[0], CIELightness(0.05), 0.01);
    EXPECT_TRUE(ValuesNear(device, {100}, 1e-9));
    // No A2B tag: the BPC black point is the plain one, neutral.
    EXPECT_NEAR(gray->GetBPCBlackPoint(1, nullptr, false)[0], CIELightness(0.05), 0.01);
    // The PCS black goes to full ink and back to the device's black.
    EXPECT_NEAR(gray->GetRoundTripBlack(0, 3)[1], 5.0, 0.01);
    EXPECT_NEAR(gray->GetMediaBlackPoint(true)[1], 5.0, 0.01);
    double maxInk = -1;
    EXPECT_TRUE(ValuesNear(gray->GetDeviceBlack(1, &maxInk), {100}, 1e-6));
    EXPECT_NEAR(maxInk, 100.0, 1e-6);
    EXPECT_TRUE(ValuesNear(gray->GetDeviceWhite(1), {0}, 1e-6));

    // A black point above L* 50 comes back as 50.
    EXPECT_EQ(MakeGrayProfile(0.3)->GetBlackPoint(1, nullptr, true)[0], 50.0);

    // An RGB profile: the device black of PCS black is 0 0 0, so the ink limit is 300.
    auto rgb = MakeMatrixProfile(Sig('m', 'n', 't', 'r'));
    EXPECT_TRUE(ValuesNear(rgb->GetDeviceBlack(1, &maxInk), {0, 0, 0}, 1e-6));
    EXPECT_NEAR(maxInk, 300.0, 1e-6);
    EXPECT_NEAR(rgb->GetBlackPoint(0, nullptr, true)[0], 0.0, 1e-6);

    // An input profile: the colour type's ends, without transforms.
    auto scanner = MakeMatrixProfile(Sig('s', 'c', 'n', 'r'));
    scanner->RemoveTag(MvICCSig::RedColorant);
    EXPECT_TRUE(ValuesNear(scanner->GetDeviceBlack(1, nullptr), {0, 0, 0}, 0));
    EXPECT_TRUE(ValuesNear(scanner->GetDeviceWhite(1), {255, 255, 255}, 0));
    EXPECT_TRUE(ValuesNear(scanner->GetRoundTripBlack(0, 3), {0, 0, 0}, 0));
    // A broken profile: the device black and the black point fall back, the BPC one raises.
    EXPECT_TRUE(ValuesNear(scanner->GetBlackPoint(1, nullptr, false), {0, 0, 0}, 0));

    // A PCS that is no CIE type: black XYZ 0 and the colour type's black.
    rgb->GetHeader().pcs = MvColorType::RGB;
    maxInk = 7;
    EXPECT_EQ(rgb->GetBlackPoint(1, nullptr, false).GetColorType(), int(MvColorType::XYZ));
    EXPECT_TRUE(ValuesNear(rgb->GetDeviceBlack(1, &maxInk), {0, 0, 0}, 0));
    EXPECT_EQ(maxInk, 7);
}

TEST(MvICCBlackPoint, CMYKFixtureRampFitsAndOldVariants)
{
    auto cmyk = ReadProfile(kCMYKPrinterProfilePath);
    MvVector device;
    const MvVector bpc = cmyk->GetBPCBlackPoint(0, &device, true);
    EXPECT_GT(bpc[0], 0.0);
    EXPECT_LT(bpc[0], 50.0);
    EXPECT_EQ(bpc[1], 0.0);
    EXPECT_EQ(device.GetColorType(), int(MvColorType::CMYK));
    double maxInk = 0;
    cmyk->GetDeviceBlack(1, &maxInk);
    EXPECT_GT(maxInk, 250.0);  // a press profile's total ink limit lies near 300 %
    EXPECT_LE(maxInk, 400.0);

    // "UseOldBPC" switches to the older forms.
    ResetGlobalSettings();
    GetGlobalBool("UseOldBPC", true, true);
    const MvVector old = cmyk->GetBlackPoint(1, nullptr, false);
    EXPECT_EQ(old[1], 0.0);
    EXPECT_EQ(old[2], 0.0);
    const MvVector oldBPC = cmyk->GetBPCBlackPoint(1, nullptr, true);
    ResetGlobalSettings();
    EXPECT_NEAR(oldBPC[0], cmyk->GetBPCBlackPoint(1, nullptr, true)[0], 3.0);
}

namespace {

class MvRecordingProgress : public MvProgress {
public:
    void SetProgress(double fraction) override { values.push_back(fraction); }
    std::vector<double> values;
};

// The XYZ step of a gamut-mapped chain (the only MvXYZTrafo in it).
MvXYZTrafo* MappingStep(MvTrafo* t)
{
    auto* list = MvCast<MvTrafoList>(t);
    if (!list)
        return nullptr;
    for (int i = 0; i < list->GetCount(); ++i)
        if (auto* x = dynamic_cast<MvXYZTrafo*>(list->GetTrafo(i)))
            return x;
    return nullptr;
}

MvVector AsXYZ(const MvVector& v) { return CIEConvert(MvColorType::XYZ, v); }

}  // namespace

TEST(MvICCProfileTrafo, GamutMappedBuildersTakeThePointsOfTheMethod)
{
    auto p = MakeMatrixProfile(Sig('s', 'c', 'n', 'r'));
    const MvVector zero = Xyz(0, 0, 0), d50 = Xyz(96.42, 100, 82.49), media = p->GetMediaWhitePoint(true);
    EXPECT_TRUE(VectorNear(media, Xyz(90, 95, 80), 1e-3));
    struct Row {
        int method;
        bool aToB;
        MvVector sB, sW, dB, dW;
    };
    const MvVector roundTrip = p->GetRoundTripBlack(0, 3);
    const MvVector black0 = AsXYZ(p->GetBlackPoint(0, nullptr, true));
    const MvVector bpc1 = AsXYZ(p->GetBPCBlackPoint(1, nullptr, true));
    const std::vector<Row> rows = {
        {9, true, black0, d50, zero, d50},
        {9, false, zero, d50, AsXYZ(p->GetBPCBlackPoint(0, nullptr, true)), d50},
        {10, false, zero, d50, bpc1, d50},
        {11, true, zero, d50, zero, media},
        {12, false, zero, media, zero, d50},
        {29, true, roundTrip, media, zero, d50},
        {15, false, zero, d50, roundTrip, media},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("method " + std::to_string(r.method) + (r.aToB ? " AToB" : " BToA"));
        MvObjectPtr<MvTrafo> t = r.aToB ? Forward(*p, r.method) : Inverse(*p, r.method);
        MvXYZTrafo* x = MappingStep(t.Get());
        ASSERT_NE(x, nullptr);
        EXPECT_TRUE(VectorNear(x->GetSrcBlack(), r.sB, 1e-6));
        EXPECT_TRUE(VectorNear(x->GetSrcWhite(), r.sW, 1e-6));
        EXPECT_TRUE(VectorNear(x->GetDstBlack(), r.dB, 1e-6));
        EXPECT_TRUE(VectorNear(x->GetDstWhite(), r.dW, 1e-6));
        EXPECT_EQ(r.aToB ? t->GetSrcColorType() : t->GetDstColorType(0), int(MvColorType::RGB));
    }
    // A PCS that is no CIE type: the perceptual transform of the same direction.
    p->GetHeader().pcs = MvColorType::RGB;
    MvObjectPtr<MvTrafo> mapped = Forward(*p, 9);
    EXPECT_EQ(MappingStep(mapped.Get()), nullptr);
    EXPECT_TRUE(VectorNear(mapped->Apply(Rgb(40, 128, 200)), Forward(*p, 0)->Apply(Rgb(40, 128, 200)), 1e-12));
}

TEST(MvICCProfileTrafo, GamutMappedIntentsOnTheCMYKFixture)
{
    auto cmyk = ReadProfile(kCMYKPrinterProfilePath);
    const MvVector solid = MakeVector({100, 100, 100, 100}, MvColorType::CMYK);
    // Method 9 moves the device black onto the PCS black; the perceptual table keeps it.
    const MvVector plain = CIEConvert(MvColorType::Lab, Forward(*cmyk, 0)->Apply(solid));
    const MvVector mapped = CIEConvert(MvColorType::Lab, Forward(*cmyk, 9)->Apply(solid));
    EXPECT_GT(plain[0], 2.0);
    EXPECT_LT(mapped[0], plain[0] - 1.0);
    // Every method number gives a transform both ways, the unassigned ones included.
    for (int method : {0, 2, 4, 9, 10, 11, 12, 13, 15, 19, 21, 26, 27, 28, 29, 30, 31, 99}) {
        SCOPED_TRACE(method);
        const MvVector lab = Forward(*cmyk, method)->Apply(MakeVector({20, 40, 60, 10}, MvColorType::CMYK));
        EXPECT_EQ(lab.GetDim(), 3);
        const MvVector back = Inverse(*cmyk, method)->Apply(Lab(50, 10, -20));
        EXPECT_EQ(back.GetDim(), 4);
        EXPECT_EQ(back.GetColorType(), int(MvColorType::CMYK));
    }
    ResetGlobalSettings();  // the custom intent stored its defaults
}

TEST(MvICCProfileTrafo, TransformFromTargetData)
{
    // Without characterization data: the tags' transform.
    auto p = MakeMatrixProfile(Sig('p', 'r', 't', 'r'));
    MvRecordingProgress progress;
    MvObjectPtr<MvTrafo> fallback;
    fallback.Adopt(p->CreateTrafoFromTargetData(1, 0, &progress));
    EXPECT_EQ(progress.values.back(), 1.0);
    const MvVector rgb = Rgb(40, 128, 200);
    EXPECT_TRUE(VectorNear(fallback->Apply(rgb), Forward(*p, 1)->Apply(rgb), 1e-12));

    // A CGATS table of the profile's own colours in 'targ': a model fitted to them.
    MvObjectPtr<MvTrafo> truth = Forward(*p, 1);
    std::string text = "CGATS.17\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
                       "SAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                       "NUMBER_OF_SETS 125\nBEGIN_DATA\n";
    int id = 1;
    for (int r = 0; r < 5; ++r)
        for (int g = 0; g < 5; ++g)
            for (int b = 0; b < 5; ++b) {
                const MvVector d = Rgb(r * 63.75, g * 63.75, b * 63.75);
                const MvVector lab = CIEConvert(MvColorType::Lab, truth->Apply(d));
                text += std::to_string(id++) + " " + std::to_string(d[0]) + " " + std::to_string(d[1]) + " " +
                        std::to_string(d[2]) + " " + std::to_string(lab[0]) + " " + std::to_string(lab[1]) + " " +
                        std::to_string(lab[2]) + "\n";
            }
    text += "END_DATA\n";
    p->SetTextTag(Sig('t', 'a', 'r', 'g'), MvString(text.c_str()));
    MvObjectPtr<MvTrafo> fitted;
    fitted.Adopt(p->CreateTrafoFromTargetData(3, 0));
    EXPECT_EQ(MappingStep(fitted.Get()), nullptr);
    // The fitted model gives Lab; the tags' chain of this profile ends in XYZ.
    EXPECT_EQ(fitted->Apply(rgb).GetColorType(), int(MvColorType::Lab));
    EXPECT_EQ(fallback->Apply(rgb).GetColorType(), int(MvColorType::XYZ));
    const MvVector expected = CIEConvert(MvColorType::Lab, truth->Apply(rgb));
    const MvVector got = ColorConvert(MvColorType::Lab, fitted->Apply(rgb));
    EXPECT_TRUE(VectorNear(got, expected, 2.0));

    // A broken table falls back to the tags.
    p->SetTextTag(Sig('t', 'a', 'r', 'g'), MvString("CGATS.17\nBEGIN_DATA\n1 2\n"));
    fallback.Adopt(p->CreateTrafoFromTargetData(1, 0));
    EXPECT_TRUE(VectorNear(fallback->Apply(rgb), Forward(*p, 1)->Apply(rgb), 1e-12));
}
