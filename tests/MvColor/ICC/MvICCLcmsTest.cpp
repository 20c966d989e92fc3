// The profile transforms against Little CMS 2 on the same profile, intent and inputs, and
// the device-link kernels against it on the same node table. lcms2 is linked into this
// test only, as the independent reference.

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/ICC/MvICCTools.h"
#include "../MvColorTestSupport.h"
#include "MvReferenceData.h"
#include "MvMath/MvLinkGeneric.h"
#include "MvMath/MvTrafo.h"

namespace {

// Owners of the lcms2 handles.
struct LcmsProfile {
    explicit LcmsProfile(cmsHPROFILE p) : owner(p, cmsCloseProfile), handle(p) {}
    std::unique_ptr<void, cmsBool (*)(cmsHPROFILE)> owner;
    cmsHPROFILE handle;
};
struct LcmsTransform {
    explicit LcmsTransform(cmsHTRANSFORM t) : owner(t, cmsDeleteTransform), handle(t) {}
    std::unique_ptr<void, void (*)(cmsHTRANSFORM)> owner;
    cmsHTRANSFORM handle;
};

// Device values as lcms2's double formats take them: RGB and gray 0..1 (gray 1 white),
// CMYK 0..100, Lab as it is.
std::vector<double> ToLcmsDevice(const MvVector& v)
{
    std::vector<double> out(size_t(v.GetDim()));
    for (int i = 0; i < v.GetDim(); ++i) {
        double x = v[i];
        if (v.GetColorType() == MvColorType::RGB)
            x /= 255.0;
        else if (v.GetColorType() == MvColorType::Gray)
            x = 1.0 - x / 100.0;
        out[size_t(i)] = x;
    }
    return out;
}

cmsUInt32Number LcmsFormat(int type)
{
    switch (type) {
    case MvColorType::RGB: return TYPE_RGB_DBL;
    case MvColorType::Gray: return TYPE_GRAY_DBL;
    case MvColorType::CMYK: return TYPE_CMYK_DBL;
    default: return TYPE_Lab_DBL;
    }
}

struct Case {
    std::string path;
    int intent;
    int deviceType;
    double tolerance;  // largest dE76 to lcms2
};

std::vector<MvVector> Samples(int type)
{
    std::vector<MvVector> out;
    if (type == MvColorType::RGB) {
        for (double r : {0.0, 64.0, 128.0, 255.0})
            for (double g : {30.0, 200.0})
                for (double b : {0.0, 100.0, 255.0})
                    out.push_back(MakeVector({r, g, b}, type));
    } else if (type == MvColorType::Gray) {
        for (double g : {0.0, 25.0, 50.0, 75.0, 100.0})
            out.push_back(MakeVector({g}, type));
    } else if (type == MvColorType::CMYK) {
        for (double c : {0.0, 40.0, 100.0})
            for (double m : {10.0, 70.0})
                for (double y : {0.0, 55.0})
                    for (double k : {0.0, 30.0, 90.0})
                        out.push_back(MakeVector({c, m, y, k}, type));
    } else {
        for (double l : {10.0, 50.0, 90.0})
            for (double a : {-40.0, 0.0, 30.0})
                for (double b : {-50.0, 0.0, 45.0})
                    out.push_back(MakeVector({l, a, b}, type));
    }
    return out;
}

}  // namespace

// Tolerances: matrix/TRC profiles 0.05 dE (both evaluate the same curves; parametric curves
// are sampled at 32768 points here). LUT profiles 0.5 dE: the same grid, interpolated
// tetrahedrally by lcms2 and multilinearly here for Lab input. CMYK tables are split
// differently: this library interpolates tetrahedrally in C, M and Y and linearly in K,
// lcms2 linearly in the first input (C) and tetrahedrally in M, Y and K. The two agree
// where the table is smooth across its cells, as on the FOGRA39 fixture; on coarse tables
// they do not (ghostscript's 5-point ps_cmyk.icc differs by up to 13.5 dE2000 for that
// reason alone), so the CMYK comparison keeps to the fixture.
TEST(MvICCLcms, ForwardTransformsAgreeWithLittleCMS)
{
    const std::string icc = "/usr/share/color/icc/";
    const std::string argyll = "/usr/share/color/argyll/ref/";
    std::vector<Case> cases = {
        {icc + "sRGB.icc", 0, MvColorType::RGB, 0.05},
        {icc + "sRGB.icc", 1, MvColorType::RGB, 0.05},
        {icc + "colord/sRGB.icc", 1, MvColorType::RGB, 0.05},
        {icc + "colord/AdobeRGB1998.icc", 1, MvColorType::RGB, 0.05},
        {icc + "colord/ProPhotoRGB.icc", 0, MvColorType::RGB, 0.05},
        {icc + "colord/ECI-RGBv2.icc", 1, MvColorType::RGB, 0.05},
        {argyll + "Rec2020.icm", 1, MvColorType::RGB, 0.05},
        {argyll + "ClayRGB1998.icm", 1, MvColorType::RGB, 0.05},
        {icc + "Gray.icc", 0, MvColorType::Gray, 0.05},
        {icc + "Gray-CIE_L.icc", 1, MvColorType::Gray, 0.05},
        {icc + "LCMSLABI.ICM", 0, MvColorType::Lab, 0.5},
        {icc + "ITULab.icc", 0, MvColorType::Lab, 0.5},
        {kCMYKPrinterProfilePath, 1, MvColorType::CMYK, 0.5},
        {kCMYKPrinterProfilePath, 0, MvColorType::CMYK, 0.5},
        {kCMYKPrinterProfilePath, 3, MvColorType::CMYK, 0.5},
    };
    // A version 2 Lab profile: lcms2 forces black-point compensation towards a version 4
    // one for the perceptual intent, which is not part of a single profile's transform.
    LcmsProfile lab(cmsCreateLab2Profile(nullptr));
    const MvColorDifference dE(MvColorDiffMethod::DeltaE76);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " intent " + std::to_string(c.intent));
        MvObjectPtr<MvICCProfile> profile;
        profile.Adopt(new MvICCProfile);
        profile->ReadFile(MvFileSpec(MvString(c.path.c_str())), 2);
        MvObjectPtr<MvTrafo> ours;
        ours.Adopt(profile->CreateTrafo(c.intent, kICCNoLink));

        LcmsProfile theirs(cmsOpenProfileFromFile(c.path.c_str(), "r"));
        ASSERT_NE(theirs.handle, nullptr);
        LcmsTransform t(cmsCreateTransform(theirs.handle, LcmsFormat(c.deviceType), lab.handle, TYPE_Lab_DBL,
            cmsUInt32Number(c.intent), cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
        ASSERT_NE(t.handle, nullptr);
        double worst = 0.0;
        for (const MvVector& s : Samples(c.deviceType)) {
            const std::vector<double> in = ToLcmsDevice(s);
            cmsCIELab ref;
            cmsDoTransform(t.handle, in.data(), &ref, 1);
            const MvVector pcs = ours->Apply(s);
            // XYZ below 0 lies outside what the PCS encodes: clipped to 0 here, kept by lcms2.
            if (pcs.GetColorType() == MvColorType::XYZ && pcs.Min() == 0.0 && pcs.Max() > 0.0)
                continue;
            const MvVector mine = ColorConvert(MvColorType::Lab, pcs);
            const double d = dE.DeltaE(mine, MakeVector({ref.L, ref.a, ref.b}, MvColorType::Lab));
            worst = std::max(worst, d);
        }
        EXPECT_LT(worst, c.tolerance);
    }
}

// PCS to device on the Lab colours of device samples (so that they lie in the gamut).
// Tolerances in device units: 0.1 of 255 for matrix/TRC profiles (the inverted curves
// differ most near black), 0.5 % ink for the
// CMYK tables (the same grid, interpolated as in the forward direction).
TEST(MvICCLcms, InverseTransformsAgreeWithLittleCMS)
{
    const std::vector<Case> cases = {
        {"/usr/share/color/icc/sRGB.icc", 1, MvColorType::RGB, 0.1},
        {"/usr/share/color/icc/colord/AdobeRGB1998.icc", 0, MvColorType::RGB, 0.1},
        {"/usr/share/color/argyll/ref/DisplayP3.icm", 1, MvColorType::RGB, 0.1},
        {"/usr/share/color/icc/Gray.icc", 1, MvColorType::Gray, 0.05},
        {kCMYKPrinterProfilePath, 1, MvColorType::CMYK, 0.5},
    };
    LcmsProfile lab(cmsCreateLab2Profile(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " intent " + std::to_string(c.intent));
        MvObjectPtr<MvICCProfile> profile;
        profile.Adopt(new MvICCProfile);
        profile->ReadFile(MvFileSpec(MvString(c.path.c_str())), 2);
        MvObjectPtr<MvTrafo> forward, inverse;
        forward.Adopt(profile->CreateTrafo(c.intent, kICCNoLink));
        inverse.Adopt(profile->CreateInverseTrafo(c.intent, kICCNoLink));
        LcmsProfile theirs(cmsOpenProfileFromFile(c.path.c_str(), "r"));
        LcmsTransform t(cmsCreateTransform(lab.handle, TYPE_Lab_DBL, theirs.handle, LcmsFormat(c.deviceType),
            cmsUInt32Number(c.intent), cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
        ASSERT_NE(t.handle, nullptr);
        double worst = 0.0;
        for (const MvVector& s : Samples(c.deviceType)) {
            const MvVector pcs = forward->Apply(s);
            if (pcs.GetColorType() == MvColorType::XYZ && pcs.Min() == 0.0 && pcs.Max() > 0.0)
                continue;
            const MvVector labColor = ColorConvert(MvColorType::Lab, pcs);
            const cmsCIELab in{labColor[0], labColor[1], labColor[2]};
            std::vector<double> ref(size_t(s.GetDim()));
            cmsDoTransform(t.handle, &in, ref.data(), 1);
            const std::vector<double> mine = ToLcmsDevice(inverse->Apply(labColor));
            // Back in device units: RGB 0..255, gray and CMYK percent.
            const double scale = c.deviceType == MvColorType::RGB ? 255.0 : c.deviceType == MvColorType::Gray ? 100.0 : 1.0;
            for (size_t i = 0; i < ref.size(); ++i)
                worst = std::max(worst, std::fabs(mine[i] - ref[i]) * scale);
        }
        EXPECT_LT(worst, c.tolerance);
    }
}

// Black points against cmsDetectBlackPoint and cmsDetectDestinationBlackPoint (both
// without flags). Tolerances: 1.0 L* for the black point (lcms2 finds the perceptual
// black of a version 2 printer profile by a round trip, this library from the inverse
// table's black: 0.8 apart on the CMYK fixture, the others agree to 0.001); 0.1 L* for the
// BPC black point (the same ramp and fit over each side's interpolation of the tables).
TEST(MvICCLcms, BlackPointsAgreeWithLittleCMS)
{
    struct BlackCase {
        std::string path;
        int intent;
    };
    const std::vector<BlackCase> cases = {
        {kCMYKPrinterProfilePath, 0},
        {kCMYKPrinterProfilePath, 1},
        {"/usr/share/color/icc/sRGB.icc", 0},
        {"/usr/share/color/icc/Gray.icc", 1},
        {"/usr/share/color/icc/ITULab.icc", 0},
    };
    for (const BlackCase& c : cases) {
        SCOPED_TRACE(c.path + " intent " + std::to_string(c.intent));
        MvObjectPtr<MvICCProfile> profile;
        profile.Adopt(new MvICCProfile);
        profile->ReadFile(MvFileSpec(MvString(c.path.c_str())), 2);
        LcmsProfile theirs(cmsOpenProfileFromFile(c.path.c_str(), "r"));
        cmsCIEXYZ xyz;
        cmsCIELab lab;
        ASSERT_TRUE(cmsDetectBlackPoint(&xyz, theirs.handle, cmsUInt32Number(c.intent), 0));
        cmsXYZ2Lab(nullptr, &lab, &xyz);
        EXPECT_NEAR(profile->GetBlackPoint(c.intent, nullptr, true)[0], lab.L, 1.0);
        ASSERT_TRUE(cmsDetectDestinationBlackPoint(&xyz, theirs.handle, cmsUInt32Number(c.intent), 0));
        cmsXYZ2Lab(nullptr, &lab, &xyz);
        EXPECT_NEAR(profile->GetBPCBlackPoint(c.intent, nullptr, true)[0], lab.L, 0.1);
    }
}

// colord's Crayons.icc, a version 4 named-colour profile, read as a chart: every colour's
// Lab equals lcms2's colour-index-to-Lab transform, and its name lcms2's name with blanks
// as "_". Version 4 named colours keep the 16-bit Lab encoding of version 2. lcms2
// computes in single precision: 1e-4 is far below one code (0.0015 L*, 0.004 a*, b*).
TEST(MvICCLcms, NamedColorsOfAVersion4ProfileAgreeWithLittleCMS)
{
    const std::string path = "/usr/share/color/icc/colord/Crayons.icc";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " not installed";
    const MvColorChart chart{MvFileSpec(MvString(path.c_str()))};
    const MvMatrix lab = chart.GetDataSetByType(MvColorType::Lab);

    LcmsProfile theirs(cmsOpenProfileFromFile(path.c_str(), "r"));
    ASSERT_NE(theirs.handle, nullptr);
    EXPECT_GE(cmsGetEncodedICCversion(theirs.handle), 0x4000000u);
    LcmsProfile pcs(cmsCreateLab4Profile(nullptr));
    LcmsTransform t(cmsCreateTransform(theirs.handle, TYPE_NAMED_COLOR_INDEX, pcs.handle, TYPE_Lab_DBL,
        INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
    ASSERT_NE(t.handle, nullptr);
    const cmsNAMEDCOLORLIST* list = cmsGetNamedColorList(t.handle);
    ASSERT_NE(list, nullptr);
    const int count = int(cmsNamedColorCount(list));
    ASSERT_EQ(count, 24);
    ASSERT_EQ(lab.GetCols(), count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const cmsUInt16Number index = cmsUInt16Number(i);
        cmsCIELab ref;
        cmsDoTransform(t.handle, &index, &ref, 1);
        EXPECT_NEAR(lab(0, i), ref.L, 1e-4);
        EXPECT_NEAR(lab(1, i), ref.a, 1e-4);
        EXPECT_NEAR(lab(2, i), ref.b, 1e-4);
        char name[256], prefix[33], suffix[33];
        ASSERT_TRUE(cmsNamedColorInfo(list, cmsUInt32Number(i), name, prefix, suffix, nullptr, nullptr));
        std::string expected = std::string(prefix) + name + suffix;
        std::replace(expected.begin(), expected.end(), ' ', '_');
        EXPECT_EQ(std::string(chart.GetPatchField(MvPatchField::SampleName, i).c_str()), expected);
    }
    EXPECT_NEAR(lab(0, 0), 91.356, 0.0005);
    EXPECT_NEAR(lab(1, 0), 1.332, 0.0005);
    EXPECT_NEAR(lab(2, 0), 8.570, 0.0005);
}

// The device-link kernels and lcms2 on the same node table (random nodes, one and three
// inputs, regular and other grids): within one 16-bit code at every input.
TEST(MvICCLcms, LinkKernelsAgreeWithLittleCMSOnTheSameTable)
{
    struct Case {
        int inputs, outputs, grid;
    } cases[] = {{3, 4, 17}, {3, 4, 33}, {3, 3, 9}, {3, 8, 10}, {3, 9, 17}, {1, 3, 17}, {1, 2, 12}};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inputs << " in, " << c.outputs << " out, grid " << c.grid);
        MvLinkGeneric link;
        link.Init(c.inputs, c.outputs, c.grid, 0);
        link.FillTables(false, false, nullptr);
        std::vector<uint16_t> nodes(size_t(link.GetNodeCount()) * size_t(c.outputs));
        for (auto& v : nodes)
            v = uint16_t(rng());
        link.SetNodeValuesRange(0, link.GetNodeCount(), nodes.data());

        cmsStage* stage = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(c.grid), cmsUInt32Number(c.inputs),
            cmsUInt32Number(c.outputs), nodes.data());
        ASSERT_NE(stage, nullptr);
        std::unique_ptr<cmsPipeline, void (*)(cmsPipeline*)> pipe(
            cmsPipelineAlloc(nullptr, cmsUInt32Number(c.inputs), cmsUInt32Number(c.outputs)), cmsPipelineFree);
        ASSERT_TRUE(cmsPipelineInsertStage(pipe.get(), cmsAT_BEGIN, stage));
        int worst = 0;
        for (int i = 0; i < 3000; ++i) {
            uint16_t in[3], ours[9], theirs[9];
            for (int k = 0; k < c.inputs; ++k)
                in[k] = i < 4 ? uint16_t(i * 21845) : uint16_t(rng());
            link.ApplyOne16(in, ours);
            cmsPipelineEval16(in, theirs, pipe.get());
            for (int k = 0; k < c.outputs; ++k)
                worst = std::max(worst, std::abs(int(ours[k]) - int(theirs[k])));
        }
        EXPECT_LE(worst, 1);
    }
}

// One profile step with black-point compensation against lcms2 between the profile and
// its Lab identity profile (relative colorimetric, cmsFLAGS_BLACKPOINTCOMPENSATION): from
// Lab lcms2 scales the zero black of the Lab profile onto cmsDetectDestinationBlackPoint
// of the printer profile. To Lab lcms2 would start from cmsDetectBlackPoint, so there the
// reference is lcms2's plain transform scaled as ISO 18619 does, each XYZ channel from
// [destination black point, D50] onto [0, D50]. Tolerances as the plain transforms': 0.5 %
// ink and 0.5 dE76, the black points 0.1 L* apart.
TEST(MvICCLcms, ProfileStepsWithBlackPointCompensationAgreeWithLittleCMS)
{
    const int relative = 1;
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->ReadFile(MvFileSpec(MvString(kCMYKPrinterProfilePath)), 2);
    LcmsProfile theirs(cmsOpenProfileFromFile(kCMYKPrinterProfilePath, "r"));
    LcmsProfile lab(cmsCreateLab2Profile(nullptr));
    ASSERT_NE(theirs.handle, nullptr);
    const cmsUInt32Number flags = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;
    const std::vector<MvVector> samples = Samples(MvColorType::CMYK);
    MvMatrix cmyk(4, int(samples.size()), MvColorType::CMYK);
    for (size_t i = 0; i < samples.size(); ++i)
        cmyk.SetColumn(int(i), samples[i]);
    // In-gamut Lab colours: those of the device samples.
    const MvMatrix inGamut = ConvertThroughProfile(*profile, relative, false, cmyk);

    cmsCIEXYZ black;
    ASSERT_TRUE(cmsDetectDestinationBlackPoint(&black, theirs.handle, relative, 0));
    const cmsCIEXYZ* white = cmsD50_XYZ();
    for (bool compensate : {false, true}) {
        SCOPED_TRACE(compensate ? "compensated" : "plain");
        LcmsTransform toDevice(cmsCreateTransform(lab.handle, TYPE_Lab_DBL, theirs.handle, TYPE_CMYK_DBL,
            relative, flags | (compensate ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0)));
        LcmsTransform toLab(
            cmsCreateTransform(theirs.handle, TYPE_CMYK_DBL, lab.handle, TYPE_Lab_DBL, relative, flags));
        ASSERT_NE(toDevice.handle, nullptr);
        ASSERT_NE(toLab.handle, nullptr);
        const MvMatrix device = ConvertThroughProfile(*profile, relative, compensate, inGamut);
        const MvMatrix measured = ConvertThroughProfile(*profile, relative, compensate, cmyk);
        EXPECT_EQ(device.GetColorType(), int(MvColorType::CMYK));
        EXPECT_EQ(measured.GetColorType(), int(MvColorType::Lab));
        double worstInk = 0.0, worstLab = 0.0;
        for (int p = 0; p < cmyk.GetCols(); ++p) {
            const cmsCIELab in{inGamut(0, p), inGamut(1, p), inGamut(2, p)};
            double ink[4];
            cmsDoTransform(toDevice.handle, &in, ink, 1);
            for (int k = 0; k < 4; ++k)
                worstInk = std::max(worstInk, std::fabs(device(k, p) - ink[k]));

            const std::vector<double> values = ToLcmsDevice(cmyk.GetColumn(p));
            cmsCIELab plain;
            cmsDoTransform(toLab.handle, values.data(), &plain, 1);
            cmsCIELab expected = plain;
            if (compensate) {
                cmsCIEXYZ xyz;
                cmsLab2XYZ(nullptr, &xyz, &plain);
                xyz.X = (xyz.X - black.X) * white->X / (white->X - black.X);
                xyz.Y = (xyz.Y - black.Y) * white->Y / (white->Y - black.Y);
                xyz.Z = (xyz.Z - black.Z) * white->Z / (white->Z - black.Z);
                // Darker than the black point is held at black: no light below zero.
                xyz.X = std::max(xyz.X, 0.0);
                xyz.Y = std::max(xyz.Y, 0.0);
                xyz.Z = std::max(xyz.Z, 0.0);
                cmsXYZ2Lab(nullptr, &expected, &xyz);
            }
            EXPECT_GE(measured(0, p), 0.0) << "sample " << p;
            worstLab = std::max(worstLab,
                std::hypot(
                    measured(0, p) - expected.L, measured(1, p) - expected.a, measured(2, p) - expected.b));
        }
        EXPECT_LT(worstInk, 0.5);
        EXPECT_LT(worstLab, 0.5);
    }
    // Compensated there and back: the blacks cancel.
    const MvMatrix back = ConvertThroughProfile(
        *profile, relative, true, ConvertThroughProfile(*profile, relative, true, cmyk));
    const MvMatrix plainBack = ConvertThroughProfile(*profile, relative, false, inGamut);
    double worst = 0.0;
    for (int p = 0; p < cmyk.GetCols(); ++p)
        for (int k = 0; k < 4; ++k)
            worst = std::max(worst, std::fabs(back(k, p) - plainBack(k, p)));
    EXPECT_LT(worst, 0.5);
}

TEST(MvICCLcms, ProfileStepsRefuseColoursOfAnotherSpace)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    profile->ReadFile(MvFileSpec(MvString(kCMYKPrinterProfilePath)), 2);
    const MvMatrix rgb(3, 2, MvColorType::RGB);
    EXPECT_MV_ERROR(ConvertThroughProfile(*profile, 1, true, rgb), MvErr::WrongDataType);
    // A profile of named CMYK colours has no transform from device colours.
    MvColorChart chart;
    chart.AddDataSet(Columns(MvColorType::CMYK, {{100, 0, 0, 0}}), 0);
    chart.AddDataSet(Columns(MvColorType::Lab, {{55, -37, -50}}), 0);
    MvObjectPtr<MvICCProfile> named;
    named.Adopt(new MvICCProfile);
    MakeNamedColorProfile(*named, chart);
    EXPECT_MV_ERROR(ConvertThroughProfile(*named, 1, false, Columns(MvColorType::CMYK, {{0, 100, 0, 0}})),
        MvErr::TrafoCreationErr);
}
