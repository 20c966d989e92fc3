/*
 * Checks the CIE colour transform: type handling, edge values, multi-step routes, inverses, error
 * codes, illuminant changes, thread use and the arithmetic of the Lab routes. Most tests read the
 * shared transform, which has no fixed source or destination, so the input vector's own type and
 * the requested type select the route; tests that change the illuminant or white point build a
 * transform of their own. Expected values come from literals, from the elementary functions
 * chained by hand, or from the reference formulas near the end. Round-trip tests go out from XYZ
 * or a reflectance and compare on return. The last two tests feed repeatable pseudo-random colours
 * to several routes and compare to 1e-12 or bit for bit.
 */
#include "MvColor/Science/MvCIETrafo.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvAppearance.h"
#include "MvColor/Science/MvCIELab.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvEmission.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvData/MvDataBase.h"

using namespace MvColorType;

namespace {

// A smooth reflectance: a base level with a bump centred at peakNm.
MvVector Bump(double base, double peakNm, double height)
{
    MvVector r(36, MvColorType::Reflectance);
    for (int i = 0; i < 36; ++i) {
        // Sample i lies at 380 + 10·i nm, so the 36 samples run from 380 to 730 nm. At 40 nm from
        // the peak x is 1 and the bump has fallen to 1/e of its height. Callers keep base + height
        // at or below 1 so that the result remains a physical reflectance.
        const double x = (380.0 + 10.0 * i - peakNm) / 40.0;
        r[i] = base + height * std::exp(-x * x);
    }
    return r;
}

// Turns the two opponent channels into chroma and hue in degrees and keeps the first channel. The
// formula is the same for LCh, LChu and JCh, so the caller supplies the type to stamp on the
// result.
MvVector Polar(const MvVector& v, int type)
{
    double h = std::atan2(v[2], v[1]) * 180.0 / std::numbers::pi;
    // atan2 gives angles from -180 to 180, while hues are expected from 0 up to 360. For (50, 0,
    // -10) it gives -90, which becomes 270; for a grey with both channels 0 it gives 0.
    if (h < 0)
        h += 360.0;
    return MvVector(3, type, v[0], std::hypot(v[1], v[2]), h);
}

// XYZ colours shared by the round-trip tests. Black makes the chromaticity sums zero, and {0.5,
// 0.4, 0.3} lies on the linear part of the CIELAB curve (0.4 / 100 = 0.004, below 0.008856). The
// list is built on the first call and lives on, so the returned reference stays valid.
const std::vector<MvVector>& SampleXYZ()
{
    static const std::vector<MvVector> samples = {
        MvColors::XYZWhiteD50(),
        MakeVector({41.24, 21.26, 1.93}, XYZ),
        MakeVector({20, 30, 40}, XYZ),
        MakeVector({5, 4, 3}, XYZ),
        MakeVector({0.5, 0.4, 0.3}, XYZ),
        MakeVector({80, 90, 10}, XYZ),
        MakeVector({0, 0, 0}, XYZ),
    };
    return samples;
}

}  // namespace

TEST(MvCIETrafo, DefaultsToTheD50LightSource)
{
    MvCIETrafo t(MvColorType::Reflectance, Lab);
    EXPECT_STREQ(t.GetClassName(), "MvCIETrafo");
    EXPECT_EQ(MvCast<MvCIETrafo>(&t), &t);
    EXPECT_EQ(MvCast<MvColorTypeTrafo>(&t), &t);
    EXPECT_TRUE(ValuesNear(t.GetWhitePoint(), {96.42, 100, 82.49}, 1e-10));
    EXPECT_EQ(t.GetWhitePoint().GetColorType(), XYZ);
    EXPECT_TRUE(VectorNear(t.GetIlluminant(), GetD50Spectrum(), 0));
    EXPECT_EQ(t.GetWeightMatrix(), GetXYZWeightMatrix());
    EXPECT_EQ(t.GetAppearanceParams().GetDim(), 0);
    EXPECT_EQ(t.GetSrcColorType(), MvColorType::Reflectance);
    // A fixed destination wins over the argument: the caller offers XYZ and still gets Lab.
    EXPECT_EQ(t.GetDstColorType(XYZ), Lab);
    EXPECT_EQ(t.GetSrcDim(), 36);
    EXPECT_EQ(t.GetDstDim(36), 3);
    EXPECT_TRUE(t.Prepare(0));

    // With both types 0 the transform is open, so the destination type and dimension simply follow
    // what the caller passes in, until the setters below fix them.
    MvCIETrafo open(0, 0);
    EXPECT_EQ(open.GetDstColorType(Luv), Luv);
    EXPECT_EQ(open.GetDstDim(7), 7);
    open.SetSrcColorType(XYZ);
    open.SetDstColorType(LabX);
    EXPECT_EQ(open.GetSrcDim(), 3);
    EXPECT_EQ(open.GetDstDim(3), 4);

    // Only the type key is written.
    MvDataBase db;
    t.Write(db);
    EXPECT_EQ(db.GetCount(), 1);
}

TEST(MvCIETrafo, EdgeCaseConversions)
{
    // One conversion per row. The source type travels inside the input vector, so a row names only
    // the destination; a tolerance of 0 demands the exact values.
    struct Row {
        const char* what;
        MvVector in;
        int dst;
        std::vector<double> out;
        double tol;
    };
    // Short spectra are reduced to three bands, with the long-wave end giving X. Here the means of
    // the thirds are 0.2, 0.5 and 0.8, which gives XYZ {80, 50, 20}. Two values cannot fill three
    // bands and give black.
    std::vector<double> nine = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    // Several rows pin the result where a formula would divide by zero. Yxy with y = 0 gives what
    // y = 0.001 would: X = 0.3 · 10 / 0.001 = 3000 and Z = 0.699 · 10 / 0.001 = 6990. With v' = 0
    // the terms over v' drop out and Z = -5 · Y = -50. Black has no chromaticity and gets 1/3 for
    // both coordinates. Density stops at 4, although 0.001 against a white of 100 would be 5.
    const Row rows[] = {
        {"white to Lab", MvColors::XYZWhiteD50(), Lab, {100, 0, 0}, 1e-12},
        {"black to Lab", MakeVector({0, 0, 0}, XYZ), Lab, {0, 0, 0}, 1e-12},
        {"hue 270", MakeVector({50, 0, -10}, Lab), LCh, {50, 10, 270}, 1e-12},
        {"grey hue", MakeVector({50, 0, 0}, Lab), LCh, {50, 0, 0}, 0},
        {"LCh back", MakeVector({50, 10, 270}, LCh), Lab, {50, 0, -10}, 1e-12},
        {"Lab to LabX", MakeVector({50, 1, 2}, Lab), LabX, {50, 1, 2, 0}, 0},
        {"LabX to Lab", MakeVector({50, 1, 2, 7}, LabX), Lab, {50, 1, 2}, 0},
        {"y = 0", MakeVector({10, 0.3, 0}, Yxy), XYZ, {3000, 10, 6990}, 1e-9},
        {"black to Yxy", MakeVector({0, 0, 0}, XYZ), Yxy, {0, 1.0 / 3, 1.0 / 3}, 0},
        {"black to Yuv", MakeVector({0, 0, 0}, XYZ), Yuv, {0, 1.0 / 3, 1.0 / 3}, 0},
        {"v' = 0", MakeVector({10, 0.2, 0}, Yuv), XYZ, {0, 10, -50}, 0},
        {"XYZN", MakeVector({0.5, 1, 2}, XYZN), XYZ, {48.21, 100, 164.98}, 1e-10},
        {"very dark to DENS", MakeVector({0.001, 0.001, 0.001}, XYZ), Density, {4, 4, 4, 4}, 1e-12},
        {"white to DENS", MvColors::XYZWhiteD50(), Density, {0, 0, 0, 0}, 1e-12},
        {"two values", MakeVector({0.5, 0.7}, VariableSpectrum), XYZ, {0, 0, 0}, 0},
        {"nine values", MakeVector(nine, VariableSpectrum), XYZ, {80, 50, 20}, 1e-12},
        {"ten values", MakeVector({1, 1, 1, 2, 2, 2, 3, 3, 3, 3}, VariableSpectrum), XYZ, {300, 200, 100}, 1e-12},
        {"black Luv", MakeVector({0, 0, 0}, XYZ), Luv, {0, 0, 0}, 0},
        {"white Luv", MvColors::XYZWhiteD50(), Luv, {100, 0, 0}, 1e-12},
        {"kelvin of D50", MvColors::XYZWhiteD50(), Kelvin, {5000.7}, 0.5},
    };
    const MvCIETrafo& t = GetSharedCIETrafo();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const MvVector out = t.Convert(row.dst, row.in);
        // The value comparison below takes a plain list of numbers, so the type of the result
        // needs a check of its own.
        EXPECT_EQ(out.GetColorType(), row.dst);
        EXPECT_TRUE(ValuesNear(out, row.out, row.tol));
    }
}

TEST(MvCIETrafo, SpectralSteps)
{
    const MvCIETrafo& t = GetSharedCIETrafo();
    MvVector dens(36, SpectralDensity);
    dens.Fill(1.0);
    // Densities of 10 and 12 must give a reflectance of exactly 0, not 1e-10 or 1e-12, while the
    // ordinary density 1 next to them gives 0.1.
    dens[3] = 10.0;
    dens[4] = 12.0;
    const MvVector r = t.Convert(MvColorType::Reflectance, dens);
    EXPECT_EQ(r.GetColorType(), MvColorType::Reflectance);
    EXPECT_EQ(r[3], 0.0);
    EXPECT_EQ(r[4], 0.0);
    EXPECT_NEAR(r[5], 0.1, 1e-15);

    // Emission over a light source with a zero sample: reflectance 1 there.
    MvCIETrafo dark(0, 0);
    MvVector light = GetD50Spectrum();
    light[0] = 0.0;
    // The 0 keeps the spectrum unscaled. Scaling it to a luminance would change the divisor and
    // move the quotient checked below away from 0.5.
    dark.SetIlluminant(light, 0.0);
    MvVector e = GetD50Spectrum();
    e *= 0.5;
    const MvVector q = dark.Convert(MvColorType::Reflectance, e);
    EXPECT_EQ(q[0], 1.0);
    EXPECT_NEAR(q[1], 0.5, 1e-15);
    EXPECT_EQ(dark.Convert(Transmission, e).GetColorType(), Transmission);

    // MvColorType::Reflectance times the light source, and as transmittance the same values.
    const MvVector sample = Bump(0.2, 600, 0.6);
    const MvVector emission = t.Convert(Emission, sample);
    EXPECT_TRUE(VectorNear(emission, Multiply(sample, GetD50Spectrum()), 1e-15));
    const MvVector tran = t.Convert(Transmission, sample);
    EXPECT_EQ(tran.GetColorType(), Transmission);
    EXPECT_TRUE(VectorNear(tran, sample, 0));
    // Transmittance is weighted with the light source just as reflectance is, so equal samples
    // must give equal XYZ.
    EXPECT_TRUE(VectorNear(t.Convert(XYZ, tran), t.Convert(XYZ, sample), 1e-12));
    EXPECT_TRUE(VectorNear(t.Convert(SpectralDensity, sample), ReflectanceToSpectralDensity(sample), 0));
    {
        // The inner block bounds the life of the mode object, so the transform and the direct
        // function are both called under the same density status.
        const MvDensityModeScope mode(int(MvDensityStatus::StatusT));
        EXPECT_TRUE(VectorNear(t.Convert(Density, sample), ReflectanceToDensity(sample), 0));
        EXPECT_TRUE(VectorNear(t.Convert(Density, tran), ReflectanceToDensity(sample), 0));
    }
    // A temperature becomes the light source of that temperature.
    const MvVector kelvin = MakeVector({6500}, Kelvin);
    EXPECT_TRUE(VectorNear(t.Convert(Emission, kelvin), GetD65Spectrum(), 0));
}

TEST(MvCIETrafo, RouteExamples)
{
    const MvCIETrafo& t = GetSharedCIETrafo();
    const MvVector& w = t.GetWhitePoint();
    const MvMatrix& m = t.GetWeightMatrix();
    const MvVector d50 = GetD50Spectrum();
    const MvVector sample = Bump(0.1, 520, 0.7);
    const MvVector xyz = MakeVector({30, 40, 20}, XYZ);

    // Jab -> JCh -> XYZ -> Lab
    const MvVector jab = MakeVector({40, 10, -20}, Jab);
    // Polar does the first step by hand: {40, 10, -20} has chroma 22.36 and hue 296.57. The empty
    // vector stands for the appearance parameters, which are also empty in a default transform.
    const MvVector viaJCh = XYZToLab(JChToXYZ(Polar(jab, JCh), w, MvVector()), w);
    EXPECT_TRUE(VectorNear(t.Convert(Lab, jab), viaJCh, 1e-12));
    // refl -> XYZ -> Lab -> LCh
    const MvVector lab = XYZToLab(SpectrumToXYZ(Multiply(sample, d50), m), w);
    EXPECT_TRUE(VectorNear(t.Convert(LCh, sample), Polar(lab, LCh), 1e-12));
    EXPECT_EQ(t.Convert(LCh, sample).GetColorType(), LCh);
    // XYZ -> emis -> refl
    MvVector emission;
    XYZToEmission(emission, xyz, m);
    const MvVector refl = t.Convert(MvColorType::Reflectance, xyz);
    EXPECT_EQ(refl.GetColorType(), MvColorType::Reflectance);
    // The solver yields an emission; dividing each sample by the light source turns it into the
    // reflectance that would produce that emission under D50.
    for (int i = 0; i < 36; ++i)
        EXPECT_NEAR(refl[i], emission[i] / d50[i], 1e-15) << i;
    // kelv -> emis -> XYZ -> Yxy
    const MvVector d65 = SpectrumToXYZ(GetD65Spectrum(), m);
    // Yxy stores Y first and then the shares of X and Y in this sum.
    const double s = d65[0] + d65[1] + d65[2];
    EXPECT_TRUE(ValuesNear(t.Convert(Yxy, MakeVector({6500}, Kelvin)), {d65[1], d65[0] / s, d65[1] / s}, 1e-12));
    // dens -> refl -> DENS
    MvVector dens(36, SpectralDensity);
    for (int i = 0; i < 36; ++i)
        dens[i] = 0.05 * i;
    MvVector fromDens(36, MvColorType::Reflectance);
    // Density D means reflectance 10^-D. The ramp runs from 0 to 1.75, so sample 20, with density
    // 1, becomes 0.1.
    for (int i = 0; i < 36; ++i)
        fromDens[i] = std::pow(10.0, -0.05 * i);
    EXPECT_TRUE(VectorNear(t.Convert(Density, dens), ReflectanceToDensity(fromDens), 1e-12));
    // LChu -> Luv -> XYZ -> Lab
    const MvVector lchu = MakeVector({60, 30, 200}, LChu);
    const MvVector luv = t.Convert(Luv, lchu);
    // {60, 30, 200} has u = -28.19 and v = -10.26. Both are negative, so the hue comes back as 200
    // only if atan2's negative angle is wrapped.
    EXPECT_TRUE(ValuesNear(Polar(luv, LChu), {60, 30, 200}, 1e-12));
    EXPECT_TRUE(VectorNear(t.Convert(Lab, lchu), XYZToLab(t.Convert(XYZ, luv), w), 1e-12));
    // DLab is CIELAB under another type name.
    const MvVector dlab = t.Convert(DLab, xyz);
    EXPECT_EQ(dlab.GetColorType(), DLab);
    EXPECT_TRUE(VectorNear(dlab, XYZToLab(xyz, w), 0));
    EXPECT_TRUE(VectorNear(t.Convert(LCh, dlab), Polar(dlab, LCh), 1e-12));
}

TEST(MvCIETrafo, InvertibleRoutesRoundTrip)
{
    // Each of these types keeps enough to rebuild XYZ. Density is left out because conversion from
    // it to Lab is an error, and Kelvin because one number cannot hold three channels.
    const int types[] = {Lab, LCh, LabX, DLab, Luv, LChu, XYZN, Yxy, Yuv, JCh, Jab, IPT, OLab, BLab, Lcs, Lcsh};
    const MvCIETrafo& t = GetSharedCIETrafo();
    for (int type : types) {
        SCOPED_TRACE(TypeName(type));
        for (const MvVector& xyz : SampleXYZ()) {
            SCOPED_TRACE(xyz.ToString());
            const MvVector there = t.Convert(type, xyz);
            EXPECT_EQ(there.GetColorType(), type);
            EXPECT_EQ(there.GetDim(), MvColors::GetDimension(type));
            // Black is the delicate sample here: as Yxy it is {0, 1/3, 1/3}, and the nonzero y is
            // what lets the way back divide and return 0.
            EXPECT_TRUE(VectorNear(t.Convert(XYZ, there), xyz, 1e-6));
        }
    }
    // Spectra through their other kinds.
    const MvVector sample = Bump(0.05, 450, 0.8);
    // The sample runs from 0.05 to about 0.85, so its densities stay between roughly 0.07 and 1.3,
    // far from the high densities that are cut to reflectance 0 and could not be undone.
    for (int type : {SpectralDensity, Emission, Transmission}) {
        SCOPED_TRACE(TypeName(type));
        EXPECT_TRUE(VectorNear(t.Convert(MvColorType::Reflectance, t.Convert(type, sample)), sample, 1e-12));
    }
}

TEST(MvCIETrafo, XYZToSpectrumReproducesTheXYZ)
{
    const MvCIETrafo& t = GetSharedCIETrafo();
    for (const MvVector& xyz : SampleXYZ()) {
        SCOPED_TRACE(xyz.ToString());
        for (int type : {MvColorType::Reflectance, Transmission, Emission}) {
            const MvVector s = t.Convert(type, xyz);
            EXPECT_EQ(s.GetColorType(), type);
            EXPECT_EQ(s.GetDim(), 36);
            // Many spectra share one XYZ, so the spectrum itself has no single right answer. The
            // test converts it back and compares the XYZ instead, with a wider tolerance than the
            // closed formulas need.
            EXPECT_TRUE(VectorNear(t.Convert(XYZ, s), xyz, 1e-3)) << TypeName(type);
        }
        const MvVector d = t.Convert(SpectralDensity, xyz);
        EXPECT_EQ(d.GetColorType(), SpectralDensity);
    }
}

TEST(MvCIETrafo, FailuresAreWrongDataType)
{
    const MvCIETrafo& t = GetSharedCIETrafo();
    const MvVector sample = Bump(0.2, 500, 0.5);
    EXPECT_MV_ERROR(t.Convert(Lab, MakeVector({255, 0, 0}, RGB)), MvErr::WrongDataType);
    EXPECT_MV_ERROR(t.Convert(VariableSpectrum, sample), MvErr::WrongDataType);
    EXPECT_MV_ERROR(t.Convert(CMYK, sample), MvErr::WrongDataType);
    EXPECT_MV_ERROR(t.Convert(CIEClass, MakeVector({6500}, Kelvin)), MvErr::WrongDataType);
    EXPECT_MV_ERROR(t.Convert(Lab, MakeVector({1, 1, 1, 1}, Density)), MvErr::WrongDataType);
    EXPECT_MV_ERROR(t.Convert(RGB, MakeVector({1, 1, 1}, XYZ)), MvErr::WrongDataType);
    EXPECT_MV_ERROR(t.Convert(Lab, MakeVector({1, 1, 1}, CIEClass)), MvErr::WrongDataType);
    EXPECT_MV_ERROR(t.Convert(Lab, MakeVector({1, 1, 1}, 0)), MvErr::WrongDataType);
    // The type is acceptable here and only the length is wrong, so the error is a different one:
    // 35 samples do not fit the 36 columns of the weight matrix.
    EXPECT_MV_ERROR(t.Convert(Lab, MvVector(35, MvColorType::Reflectance)), MvErr::DimMismatch);

    const MvVector lab = MakeVector({50, 1, 2}, Lab);
    // Asking for the type the input already has returns its values unchanged, hence the tolerance
    // of 0.
    const MvVector same = t.Convert(Lab, lab);
    EXPECT_TRUE(VectorNear(same, lab, 0));

    // Without a destination, Apply converts to type 0, which no coloured input reaches.
    MvCIETrafo open(0, 0);
    EXPECT_MV_ERROR(open.Apply(lab), MvErr::WrongDataType);
    EXPECT_MV_ERROR(open.Transform(lab, nullptr), MvErr::WrongDataType);
    MvCIETrafo toLab(XYZ, Lab);
    EXPECT_TRUE(ValuesNear(toLab.Apply(MvColors::XYZWhiteD50()), {100, 0, 0}, 1e-12));
}

TEST(MvCIETrafo, ConvertMatrixColumnByColumn)
{
    const MvCIETrafo& t = GetSharedCIETrafo();
    // Even without columns the result must carry the destination type, because callers may read
    // the type before they look at the size.
    const MvMatrix none = t.ConvertMatrix(Lab, MvMatrix(3, 0, XYZ));
    EXPECT_EQ(none.GetCols(), 0);
    EXPECT_EQ(none.GetColorType(), Lab);
    // Columns without values are still converted one by one: empty spectra of any length
    // give black, empty Lab colours have no channels to read.
    const MvMatrix black = t.ConvertMatrix(XYZ, MvMatrix(0, 2, MvColorType::VariableSpectrum));
    ASSERT_EQ(black.GetRows(), 3);
    ASSERT_EQ(black.GetCols(), 2);
    EXPECT_TRUE(VectorNear(black.GetColumn(1), MvColors::XYZBlack(), 0));
    EXPECT_MV_ERROR(t.ConvertMatrix(XYZ, MvMatrix(0, 2, Lab)), MvErr::DimMismatch);

    // Each column has its own base and peak (420 to 660 nm), so a swapped or repeated column would
    // show up in the comparison below.
    MvMatrix spectra(36, 5, MvColorType::Reflectance);
    for (int j = 0; j < 5; ++j)
        spectra.SetColumn(j, Bump(0.1 * j, 420 + 60 * j, 0.5));
    const MvMatrix lab = t.ConvertMatrix(Lab, spectra);
    ASSERT_EQ(lab.GetRows(), 3);
    ASSERT_EQ(lab.GetCols(), 5);
    EXPECT_EQ(lab.GetColorType(), Lab);
    for (int j = 0; j < 5; ++j)
        EXPECT_TRUE(VectorNear(lab.GetColumn(j), t.Convert(Lab, spectra.GetColumn(j)), 0));
}

TEST(MvCIETrafo, IlluminantAndWhitePoint)
{
    MvCIETrafo t(MvColorType::Reflectance, Lab);
    // Reflectance 1 everywhere sends back the light source itself, so its XYZ is the white point
    // and its Lab must be {100, 0, 0} whenever illuminant and white point agree.
    const MvVector white = GetConstantSpectrum(MvColorType::Reflectance, 1.0);
    t.SetIlluminant(GetD65Spectrum(), 100.0);
    EXPECT_TRUE(VectorNear(t.GetWhitePoint(), SpectrumToXYZ(GetD65Spectrum(), GetXYZWeightMatrix()), 1e-12));
    EXPECT_NEAR(t.GetWhitePoint()[1], 100.0, 1e-12);
    EXPECT_TRUE(ValuesNear(t.Convert(Lab, white), {100, 0, 0}, 1e-12));

    // Scaling to a luminance, or keeping the spectrum as it is.
    MvVector half = GetD65Spectrum();
    half *= 0.5;
    // Halved D65 has Y = 50, so reaching 80 takes a factor of 1.6. The call with 0 further down
    // leaves the 50 as it is.
    t.SetIlluminant(half, 80.0);
    EXPECT_NEAR(t.GetWhitePoint()[1], 80.0, 1e-12);
    t.SetIlluminant(half, 0.0);
    EXPECT_NEAR(t.GetWhitePoint()[1], 50.0, 1e-12);

    // A white point gets the light source the emission solver finds for it. A white of
    // the D50 shape gets the scaled D50 spectrum itself.
    const MvVector brightD50 = MakeVector({1.2 * 96.42, 120, 1.2 * 82.49}, XYZ);
    t.SetWhitePoint(brightD50);
    EXPECT_TRUE(VectorNear(t.GetWhitePoint(), brightD50, 0));
    EXPECT_TRUE(VectorNear(t.GetIlluminant(), 1.2 * GetD50Spectrum(), 1e-9));
    EXPECT_TRUE(ValuesNear(t.Convert(Lab, brightD50), {100, 0, 0}, 1e-12));
    // This check goes through the solved light source and not the stored white point, which is why
    // it gets 1e-9 where the XYZ input above gets 1e-12.
    EXPECT_TRUE(ValuesNear(t.Convert(Lab, white), {100, 0, 0}, 1e-9));

    // Other whites are approached with a light source that stays at or below the D50
    // shape scaled by the white's largest ratio to the D50 white (1.32 here, from Z); the
    // conversions of XYZ use the white point itself.
    const MvVector d65White = MakeVector({95.047, 100, 108.883}, XYZ);
    t.SetWhitePoint(d65White);
    EXPECT_TRUE(VectorNear(t.GetWhitePoint(), d65White, 0));
    const MvVector light = t.GetIlluminant();
    EXPECT_EQ(light.GetColorType(), Emission);
    const MvVector d50 = GetD50Spectrum();
    for (int i = 0; i < 36; ++i) {
        EXPECT_GE(light[i], 0.0);
        EXPECT_LE(light[i], d50[i] * 108.883 / 82.49 + 1e-12);
    }
    // The light source only comes near the white point, to within 0.4. Code that needs the exact
    // white must read GetWhitePoint and not sum the illuminant.
    EXPECT_TRUE(VectorNear(SpectrumToXYZ(light, t.GetWeightMatrix()), d65White, 0.4));
    EXPECT_TRUE(ValuesNear(t.Convert(Lab, d65White), {100, 0, 0}, 1e-12));
}

TEST(MvCIETrafo, BadWhitesAndLightSourcesChangeNothing)
{
    MvCIETrafo t(XYZ, Lab);
    // Both are held as objects of their own and not as references, since a reference into the
    // transform would compare it with itself at the end.
    const MvVector before = t.GetWhitePoint();
    const MvVector light = t.GetIlluminant();
    EXPECT_MV_ERROR(t.SetWhitePoint(MakeVector({96, 100, 82}, Lab)), MvErr::WrongDataType);
    EXPECT_MV_ERROR(t.SetWhitePoint(MakeVector({96, 100}, XYZ)), MvErr::DimMismatch);
    // Each channel of a white divides the matching channel in CIELAB, so zero, negative and NaN
    // values are refused. NaN is the subtle one: it compares false with everything, so a plain
    // test for "less than or equal to zero" would let it through.
    for (const MvVector& bad : {MakeVector({96, 0, 82}, XYZ), MakeVector({-1, 100, 82}, XYZ),
             MakeVector({96, 100, NAN}, XYZ), MakeVector({0, 0, 0}, XYZ)}) {
        SCOPED_TRACE(bad.ToString());
        EXPECT_MV_ERROR(t.SetWhitePoint(bad), MvErr::ArgErr);
    }
    EXPECT_MV_ERROR(t.SetIlluminant(GetConstantSpectrum(MvColorType::Reflectance, 1.0), 100), MvErr::WrongDataType);
    EXPECT_MV_ERROR(t.SetIlluminant(GetConstantSpectrum(Emission, 0.0), 100), MvErr::ArgErr);
    // A black light source is refused with and without scaling: scaling would divide by its
    // luminance of 0, and keeping it would give a white point of 0.
    EXPECT_MV_ERROR(t.SetIlluminant(GetConstantSpectrum(Emission, 0.0), 0), MvErr::ArgErr);
    EXPECT_MV_ERROR(t.SetIlluminant(MvVector(20, Emission), 100), MvErr::DimMismatch);
    EXPECT_TRUE(VectorNear(t.GetWhitePoint(), before, 0));
    EXPECT_TRUE(VectorNear(t.GetIlluminant(), light, 0));
    // Conversions stay finite.
    const MvVector lab = t.Convert(Lab, MakeVector({20, 30, 40}, XYZ));
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::isfinite(lab[k]));
}

TEST(MvCIETrafo, SharedConversion)
{
    const MvCIETrafo& shared = GetSharedCIETrafo();
    EXPECT_EQ(&shared, &GetSharedCIETrafo());
    EXPECT_EQ(shared.GetSrcColorType(), 0);
    EXPECT_EQ(shared.GetDstColorType(0), 0);
    const MvVector sample = Bump(0.3, 640, 0.5);
    EXPECT_TRUE(VectorNear(CIEConvert(MvColorType::Reflectance, sample), sample, 0));
    EXPECT_TRUE(VectorNear(CIEConvert(Lab, sample), shared.Convert(Lab, sample), 0));

    // Many threads at once on the shared transform give the single-thread results.
    std::vector<MvVector> inputs;
    for (int j = 0; j < 64; ++j)
        inputs.push_back(Bump(0.01 * j, 400 + 5 * j, 0.3));
    // The reference results are computed before the first thread starts, so they come from
    // undisturbed single-thread calls.
    std::vector<MvVector> expected;
    for (const MvVector& in : inputs)
        expected.push_back(CIEConvert(Lab, in));
    // One counter per thread: thread k writes only failures[k], and the values are read after the
    // joins, so no lock or atomic is needed.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    // The lambda takes k by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because all threads are joined before those objects go out of scope.
    for (size_t k = 0; k < failures.size(); ++k)
        threads.emplace_back([&, k] {
            for (int round = 0; round < 20; ++round)
                for (size_t j = 0; j < inputs.size(); ++j) {
                    const MvVector lab = CIEConvert(Lab, inputs[j]);
                    const MvVector lcs = CIEConvert(Lcs, CIEConvert(XYZ, lab));
                    // The Lab result must equal the single-thread one exactly. The Lcs value is
                    // tested only for being finite; it is there to run a second kind of route
                    // concurrently.
                    if (lab != expected[j] || !std::isfinite(lcs[1]))
                        ++failures[k];
                }
        });
    for (std::thread& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

namespace {

// The conversions as they were before the one-step routes and the fast cube root: the
// standard library's cube root, the weighted sums of a spectrum, then CIELAB.
double ReferenceLabF(double t)
{
    // This is (6/29)^3, about 0.008856, where the cube root and the line meet: both give 6/29 =
    // 0.2069, so the curve has no step.
    constexpr double kEpsilon = 216.0 / 24389.0;
    if (t > kEpsilon)
        return std::cbrt(t);
    if (t >= -kEpsilon)
        return 841.0 / 108.0 * t + 16.0 / 116.0;
    // Mirrors the cube-root branch through the point (0, 16/116), so the curve stays continuous
    // for negative input: at -0.008856 this and the line both give 0.069.
    return 32.0 / 116.0 - std::cbrt(-t);
}

MvVector ReferenceLab(double x, double y, double z, const MvVector& white)
{
    const double fx = ReferenceLabF(x / white[0]);
    const double fy = ReferenceLabF(y / white[1]);
    const double fz = ReferenceLabF(z / white[2]);
    // At the white all three values are 1, giving {100, 0, 0}. At black all are 16/116, so L is 0
    // and the differences vanish.
    return MvVector(3, MvColorType::Lab, 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz));
}

MvVector ReferenceSpectrumLab(const MvVector& s, const MvCIETrafo& trafo, bool withLight)
{
    const MvMatrix& m = trafo.GetWeightMatrix();
    const MvVector& light = trafo.GetIlluminant();
    double x = 0.0, y = 0.0, z = 0.0;
    for (int i = 0; i < m.GetCols(); ++i) {
        // Reflectance and transmission still need the light source. An emission already contains
        // it, and multiplying again would count it twice.
        const double e = withLight ? s[i] * light[i] : s[i];
        x += m(0, i) * e;
        y += m(1, i) * e;
        z += m(2, i) * e;
    }
    return ReferenceLab(x, y, z, trafo.GetWhitePoint());
}

void ExpectNear(const MvVector& actual, const MvVector& expected, int k)
{
    // A wrong dimension ends the helper before the loop reads three channels. ASSERT leaves only
    // this function, which must return void for it to compile, so the caller's loop goes on.
    ASSERT_EQ(actual.GetDim(), 3) << k;
    EXPECT_EQ(actual.GetColorType(), MvColorType::Lab);
    for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(actual[c], expected[c], 1e-12) << "colour " << k << " channel " << c;
}

}  // namespace

TEST(MvCIETrafo, LabRoutesAgreeWithThePreviousArithmetic)
{
    constexpr int kCount = 100000;
    const MvCIETrafo& trafo = GetSharedCIETrafo();
    const MvVector& white = trafo.GetWhitePoint();
    // A fixed seed makes every run test the same colours, so a reported index k can be reproduced.
    // The generator relies on unsigned 64-bit arithmetic wrapping around.
    uint64_t state = 0x2545F4914F6CDD1Dull;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Dropping 11 bits leaves 53, the precision of a double, and the divisor is 2^53. The
        // conversion is therefore exact and the result stays below 1.
        return double(state >> 11) / 9007199254740992.0;  // [0, 1)
    };
    MvMatrix xyzColumns(3, kCount, MvColorType::XYZ);
    std::vector<MvVector> expected;
    expected.reserve(kCount);
    for (int k = 0; k < kCount; ++k) {
        // Mostly inside the white's box, some dark (the linear segment), some negative.
        const double scale = k % 10 == 0 ? 1.0 : 110.0;
        const double x = next() * scale - (k % 17 == 0 ? 0.5 : 0.0);
        const double y = next() * scale;
        const double z = next() * scale * 1.2;
        const MvVector xyz(3, MvColorType::XYZ, x, y, z);
        xyzColumns.SetColumn(k, xyz);
        expected.push_back(ReferenceLab(x, y, z, white));
        ExpectNear(XYZToLab(xyz, white), expected.back(), k);
        ExpectNear(CIEConvert(MvColorType::Lab, xyz), expected.back(), k);
    }
    const MvMatrix lab = trafo.ConvertMatrix(MvColorType::Lab, xyzColumns);
    EXPECT_EQ(lab.GetColorType(), MvColorType::Lab);
    for (int k = 0; k < kCount; ++k)
        ExpectNear(lab.GetColumn(k), expected[size_t(k)], k);

    // 36-sample reflectances, transmissions and emissions: the matrix form sums the same
    // terms in the same order as the vector form, so the two agree to the last bit.
    const int n = trafo.GetWeightMatrix().GetCols();
    for (const int type : {MvColorType::Reflectance, MvColorType::Transmission, MvColorType::Emission}) {
        SCOPED_TRACE(type);
        constexpr int kSpectra = kCount / 10;
        MvMatrix spectra(n, kSpectra, type);
        for (int k = 0; k < kSpectra; ++k) {
            MvVector s(n, type);
            for (int i = 0; i < n; ++i)
                s[i] = next() * (type == MvColorType::Emission ? 2.0 : 1.0);
            spectra.SetColumn(k, s);
            const MvVector one = CIEConvert(MvColorType::Lab, s);
            // The reference is held to 1e-12 only, because it uses another cube root. The
            // comparisons between the library's own routes further down are exact.
            ExpectNear(one, ReferenceSpectrumLab(s, trafo, type != MvColorType::Emission), k);
        }
        const MvMatrix all = trafo.ConvertMatrix(MvColorType::Lab, spectra);
        // The colour transform (which has a Convert of its own) takes the same pass.
        const MvMatrix viaColor = ColorConvert(MvColorType::Lab, spectra);
        for (int k = 0; k < kSpectra; ++k) {
            const MvVector one = CIEConvert(MvColorType::Lab, spectra.GetColumn(k));
            const MvVector color = ColorConvert(MvColorType::Lab, spectra.GetColumn(k));
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(all(c, k), one[c]) << k;
                ASSERT_EQ(viaColor(c, k), color[c]) << k;
                ASSERT_EQ(color[c], one[c]) << k;
            }
        }
    }
}

TEST(MvCIETrafo, SharedLabKernelAgreesBitForBitWithTheTransformsOwnRoutes)
{
    // CIEConvert takes XYZ and spectra to Lab with a kernel of its own (the channels in
    // vector lanes where the processor has them). A transform of its own converts in one
    // step with plain sums, and the route through XYZ sums once more apart: all three give
    // the same bits.
    const MvCIETrafo& shared = GetSharedCIETrafo();
    // An instance apart from the shared one, given the same open types and default light source,
    // so that any difference in the bits comes from the route and not from the settings.
    MvObjectPtr<MvCIETrafo> own;
    own.Adopt(new MvCIETrafo(0, 0));
    const MvVector& white = shared.GetWhitePoint();
    uint64_t state = 0x5851F42D4C957F2Dull;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / 9007199254740992.0;
    };
    // Comparing bytes is stricter than ==, since it tells -0 from 0. The dimensions are tested
    // first, so memcmp never reads past a shorter vector.
    const auto same = [](const MvVector& a, const MvVector& b) {
        return a.GetDim() == 3 && b.GetDim() == 3 && a.GetColorType() == Lab && b.GetColorType() == Lab &&
               std::memcmp(a.GetBuffer(), b.GetBuffer(), 3 * sizeof(double)) == 0;
    };
    for (int k = 0; k < 2000; ++k) {
        // Every fifth colour is scaled to the dark range to reach the linear segment, and the 0.3
        // taken off X makes some values negative, so all branches of the curve are used.
        const double scale = k % 5 == 0 ? 1.0 : 120.0;
        const MvVector xyz(3, XYZ, next() * scale - 0.3, next() * scale, next() * scale * 1.2);
        const MvVector fast = CIEConvert(Lab, xyz);
        ASSERT_TRUE(same(fast, own->Convert(Lab, xyz))) << k;
        ASSERT_TRUE(same(fast, XYZToLab(xyz, white))) << k;
    }
    const int n = shared.GetWeightMatrix().GetCols();
    for (const int type : {Reflectance, Transmission, Emission}) {
        SCOPED_TRACE(type);
        for (int k = 0; k < 500; ++k) {
            MvVector s(n, type);
            // In every seventh spectrum 0.2 is taken off each sample, so a reflectance there lies
            // between -0.24 and 0.96. Otherwise it goes up to 1.2, beyond what a real surface
            // gives, and emissions go up to 150.
            for (int i = 0; i < n; ++i)
                s[i] = (next() - (k % 7 == 0 ? 0.2 : 0.0)) * (type == Emission ? 150.0 : 1.2);
            const MvVector fast = CIEConvert(Lab, s);
            ASSERT_TRUE(same(fast, own->Convert(Lab, s))) << k;
            ASSERT_TRUE(same(fast, XYZToLab(CIEConvert(XYZ, s), white))) << k;
        }
        // A spectrum of another length is no one-step route: the step's error as before.
        EXPECT_MV_ERROR(CIEConvert(Lab, MvVector(n - 1, type)), MvErr::DimMismatch);
    }
}
