/*
 * Checks the spectral functions: illuminant spectra, their conversion to XYZ, the three-band
 * basis, and densities computed from reflectances. Spectra have 36 samples, where index i stands
 * for 380 + 10 * i nm, and most checks go through the XYZ weight matrix, whose Y row sets the
 * common scale of Y = 100. Expected values are published figures, formulas evaluated here or small
 * cases worked out by hand. Density results also depend on a current status, which the tests set
 * through a scope object.
 */
#include "MvColor/Science/MvSpectra.h"

#include <cmath>
#include <thread>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvSpectraTables.h"

using namespace MvColorType;

namespace {

MvVector XYZOf(const MvVector& spectrum) { return SpectrumToXYZ(spectrum, GetXYZWeightMatrix()); }

// A NaN differs from 0.0 and so makes the result false. An empty vector passes, which is why the
// dimension needs a check of its own.
bool AllZero(const MvVector& s)
{
    for (int i = 0; i < s.GetDim(); ++i)
        if (s[i] != 0.0)
            return false;
    return true;
}

// The CIE daylight-locus coefficients before rounding.
void DaylightFormula(double t, double& m1, double& m2)
{
    // The chromaticity x is a cubic in 1/t with one set of constants up to 7000 K and another
    // above. At 4000 K it gives about 0.3823.
    const double xd = t <= 7000 ? -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063
                                : -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 0.24748e3 / t + 0.237040;
    // On the daylight locus y follows from x alone; x = 0.3823 gives about 0.3838.
    const double yd = -3.000 * xd * xd + 2.870 * xd - 0.275;
    const double m = 0.0241 + 0.2562 * xd - 0.7341 * yd;
    // Both coefficients share the denominator m. At 4000 K they come to about -1.505 and 2.827,
    // which are the first entries of the stored tables.
    m1 = (-1.3515 - 1.7703 * xd + 5.9114 * yd) / m;
    m2 = (0.0300 - 31.4424 * xd + 30.0717 * yd) / m;
}

}  // namespace

TEST(MvSpectra, WeightMatrixIsNormalisedToTheD50White)
{
    const MvMatrix w = GetXYZWeightMatrix();
    ASSERT_EQ(w.GetRows(), 3);
    ASSERT_EQ(w.GetCols(), 36);
    EXPECT_EQ(w.GetColorType(), XYZ);
    double sums[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 36; ++i)
            sums[k] += w(k, i);
    // The Y row keeps its raw values; X and Z scale by about 0.99998 and 0.99972.
    EXPECT_NEAR(sums[1], 72.98313725457, 1e-9);
    // Dividing by the sum of the raw weights leaves the factor by which the row was scaled.
    EXPECT_NEAR(sums[0] / 72.988735735, 0.99998, 1e-5);
    EXPECT_NEAR(sums[2] / 73.0074073671762, 0.99972, 1e-5);
    EXPECT_NEAR(w(1, 18), 6.7938627, 1e-12);
    EXPECT_LT(w(2, 28), 0.0);  // the small negative Z weight at 660 nm
    EXPECT_EQ(w(2, 29), 0.0);

    EXPECT_TRUE(ValuesNear(XYZOf(GetD50Spectrum()), {96.42, 100, 82.49}, 1e-10));
    // The 5000 K daylight has to reach the same white as the D50 spectrum, to the same tight
    // tolerance.
    EXPECT_TRUE(ValuesNear(XYZOf(GetIlluminantSpectrum(5000, w)), {96.42, 100, 82.49}, 1e-10));

    // Normalising a normalised matrix changes nothing; a wrong shape is error 23.
    const MvMatrix again = NormalizeXYZWeights(w);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(again(k, 20), w(k, 20), 1e-12);
    EXPECT_MV_ERROR(NormalizeXYZWeights(MvMatrix(3, 10)), MvErr::DimMismatch);
}

TEST(MvSpectra, IlluminantXYZ)
{
    struct Row {
        const char* name;
        MvVector spectrum;
        std::vector<double> xyz;
        double tol;
    };
    const MvMatrix w = GetXYZWeightMatrix();
    // The last four rows bracket the daylight range: 4000 K and 25000 K still belong to it, while
    // one kelvin outside either end gives a blackbody. Y is 100 throughout, and the tolerances
    // follow the number of decimals in the expected values.
    const Row rows[] = {
        {"D50", GetD50Spectrum(), {96.42, 100, 82.49}, 1e-10},
        {"D65", GetD65Spectrum(), {95.048, 100, 108.890}, 5e-4},
        {"A", GetIlluminantASpectrum(), {109.92, 100, 35.43}, 5e-3},
        {"equal energy", GetEqualEnergySpectrum(), {100.006, 100, 100.005}, 5e-4},
        {"4000 K daylight", GetIlluminantSpectrum(4000, w), {99.644, 100, 60.964}, 5e-4},
        {"3999 K blackbody", GetIlluminantSpectrum(3999, w), {100.983, 100, 64.408}, 5e-4},
        {"25000 K daylight", GetIlluminantSpectrum(25000, w), {98.116, 100, 194.624}, 5e-4},
        {"25001 K blackbody", GetIlluminantSpectrum(25001, w), {100.116, 100, 196.298}, 5e-4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.spectrum.GetColorType(), Emission);
        EXPECT_EQ(row.spectrum.GetDim(), 36);
        EXPECT_TRUE(ValuesNear(XYZOf(row.spectrum), row.xyz, row.tol));
    }
}

TEST(MvSpectra, FixedIlluminantSamples)
{
    struct Row {
        const char* name;
        MvVector spectrum;
        double at380, at560, at730;
    };
    const Row rows[] = {
        {"A", GetIlluminantASpectrum(), 0.131788, 1.356612, 2.943809},
        {"D50", GetD50Spectrum(), 0.340905, 1.393666, 1.206262},
        {"D65", GetD65Spectrum(), 0.691898, 1.385459, 0.968502},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The expected samples have six decimals, so half a unit in the last one is allowed.
        EXPECT_NEAR(row.spectrum[0], row.at380, 5e-7);
        EXPECT_NEAR(row.spectrum[18], row.at560, 5e-7);
        EXPECT_NEAR(row.spectrum[35], row.at730, 5e-7);
    }
    const MvVector e = GetEqualEnergySpectrum();
    for (int i = 0; i < 36; ++i)
        EXPECT_NEAR(e[i], 100.0 / 72.98313725457, 1e-12);
    EXPECT_NEAR(e[0], 1.3701795, 1e-7);
}

TEST(MvSpectra, DaylightTablesRoundTheFormulaExceptThreeStoredEntries)
{
    const MvVector t = GetDaylightCCTTable();
    const MvVector m1 = GetDaylightM1Table();
    const MvVector m2 = GetDaylightM2Table();
    ASSERT_EQ(t.GetDim(), 61);
    ASSERT_EQ(m1.GetDim(), 61);
    ASSERT_EQ(m2.GetDim(), 61);
    EXPECT_EQ(t.GetColorType(), 0);
    EXPECT_EQ(t[0], 4000);
    EXPECT_EQ(t[16], 5503);
    EXPECT_EQ(t[27], 6504);
    EXPECT_EQ(t[38], 7504);
    EXPECT_EQ(t[48], 8500);
    EXPECT_EQ(t[60], 25000);
    EXPECT_EQ(m1[0], -1.505);
    EXPECT_EQ(m2[0], 2.827);
    EXPECT_EQ(m1[26], -0.296);  // 6500 K, the D65 entry
    EXPECT_EQ(m2[26], -0.688);
    for (int i = 0; i < 61; ++i) {
        SCOPED_TRACE(t[i]);
        if (i > 0) {
            // The temperatures must rise strictly, so that any temperature between two entries has
            // one pair of neighbours and a gap above zero to divide by.
            EXPECT_GT(t[i], t[i - 1]);
        }
        double f1;
        double f2;
        DaylightFormula(t[i], f1, f2);
        // The entries excluded here differ from the rounded formula; their stored values are
        // pinned separately after the loop.
        const bool stored1 = t[i] == 6504;
        const bool stored2 = t[i] == 4800 || t[i] == 25000;
        if (!stored1) {
            // Rounding to three decimals moves a value by at most 0.0005; the extra 1e-12 absorbs
            // floating-point error for values close to half-way.
            EXPECT_NEAR(m1[i], f1, 0.0005 + 1e-12);
        }
        if (!stored2) {
            EXPECT_NEAR(m2[i], f2, 0.0005 + 1e-12);
        }
    }
    EXPECT_EQ(m2[8], 0.688);   // 4800 K, formula 0.686
    EXPECT_EQ(m1[27], -0.295); // 6504 K, formula -0.294
    EXPECT_EQ(m2[60], 1.665);  // 25000 K, formula 1.655
}

TEST(MvSpectra, DaylightBetweenEntriesInterpolatesTheCoefficients)
{
    using namespace MvSpectraTables;
    // Table values of the basis, as the CIE prints them.
    EXPECT_EQ(kDaylightS0[0], 63.4);
    EXPECT_EQ(kDaylightS0[2], 94.8);
    EXPECT_EQ(kDaylightS1[1], 35.0);
    EXPECT_EQ(kDaylightS2[2], -1.1);
    EXPECT_EQ(kDaylightS0[35], 71.7);
    EXPECT_EQ(kDaylightS1[35], -11.6);
    EXPECT_EQ(kDaylightS2[35], 7.6);

    const MvMatrix w = GetXYZWeightMatrix();
    const MvVector s = GetIlluminantSpectrum(5050, w);
    MvVector expected(36, Emission);
    // The spectrum is S0 + M1 * S1 + M2 * S2. The coefficients -1.0145 and 0.2985 carry a fourth
    // decimal because 5050 K lies half-way between two entries of three decimals.
    for (int i = 0; i < 36; ++i)
        expected[i] = kDaylightS0[i] - 1.0145 * kDaylightS1[i] + 0.2985 * kDaylightS2[i];
    // The expected mixture is brought to Y = 100 too, since the function returns a scaled
    // spectrum.
    expected *= 100.0 / XYZOf(expected)[1];
    EXPECT_TRUE(VectorNear(s, expected, 1e-12));
}

TEST(MvSpectra, NonPositiveTemperaturesGiveTheZeroSpectrum)
{
    const MvMatrix w = GetXYZWeightMatrix();
    for (double t : {0.0, -1.0, -6500.0}) {
        SCOPED_TRACE(t);
        const MvVector plain = GetIlluminantSpectrum(t, w);
        const MvVector uv = GetIlluminantSpectrumReducedUV(t, w);
        EXPECT_EQ(plain.GetDim(), 36);
        EXPECT_EQ(uv.GetDim(), 36);
        EXPECT_EQ(plain.GetColorType(), Emission);
        EXPECT_EQ(uv.GetColorType(), Emission);
        EXPECT_TRUE(AllZero(plain));
        EXPECT_TRUE(AllZero(uv));  // not NaN from scaling a zero Y
    }
    // A NaN fails every comparison, so a plain test for t <= 0 would not catch it. Positive
    // infinity is an error as well, whereas negative infinity counts as one more non-positive
    // temperature.
    EXPECT_MV_ERROR(GetIlluminantSpectrum(NAN, w), MvErr::ArgErr);
    EXPECT_MV_ERROR(GetIlluminantSpectrumReducedUV(NAN, w), MvErr::ArgErr);
    EXPECT_MV_ERROR(GetIlluminantSpectrum(HUGE_VAL, w), MvErr::ArgErr);
    EXPECT_TRUE(AllZero(GetIlluminantSpectrum(-HUGE_VAL, w)));
}

TEST(MvSpectra, VeryLowTemperaturesStayFinite)
{
    const MvMatrix w = GetXYZWeightMatrix();
    // At 1 K the exponent in Planck's law is about 37900 at 380 nm and 19700 at 730 nm, while exp
    // overflows a double at about 710. Computed directly, every sample would be zero and no
    // scaling could bring Y to 100.
    for (double t : {1.0, 10.0, 30.0, 100.0, 1000.0, 1e6}) {
        SCOPED_TRACE(t);
        const MvVector s = GetIlluminantSpectrum(t, w);
        for (int i = 0; i < 36; ++i)
            ASSERT_TRUE(std::isfinite(s[i]) && s[i] >= 0.0) << i;
        EXPECT_NEAR(XYZOf(s)[1], 100.0, 1e-9);
    }
    // The cold end rises towards long wavelengths.
    const MvVector cold = GetIlluminantSpectrum(10.0, w);
    EXPECT_GT(cold[35], cold[34]);
}

TEST(MvSpectra, ReducedUltravioletDampsTheFirstFiveSamples)
{
    const MvMatrix w = GetXYZWeightMatrix();
    for (double t : {2850.0, 5000.0, 6500.0}) {
        SCOPED_TRACE(t);
        const MvVector s = GetIlluminantSpectrum(t, w);
        const MvVector uv = GetIlluminantSpectrumReducedUV(t, w);
        EXPECT_NEAR(XYZOf(uv)[1], 100.0, 1e-9);
        // Sample 20 (580 nm) is not damped, so its ratio shows the common factor that brings the
        // damped spectrum back to Y = 100.
        const double scale = uv[20] / s[20];
        for (int i = 0; i < 36; ++i) {
            // The factors for 380 to 420 nm are 0, 0.008, 0.064, 0.216 and 0.512; from 430 nm on
            // the spectrum is only rescaled.
            const double factor = i < 5 ? double(i * i * i) / 125.0 : 1.0;
            EXPECT_NEAR(uv[i], s[i] * factor * scale, 1e-12) << i;
        }
    }
}

TEST(MvSpectra, FluorescentLampsAtTenNanometres)
{
    // The published check values to five decimals. Resampled from the CIE 5 nm table a
    // few of them fall exactly half-way between two fifth decimals, where the stored
    // values round up: hence a tolerance of one unit in the fifth decimal.
    struct Row {
        // Keeping the getter and not its result means each spectrum is built inside the loop,
        // under the trace that names its lamp.
        MvVector (*get)();
        double at380, at440, at550, at610, at730;
    };
    const Row rows[] = {
        {GetF1Spectrum, 0.02033, 0.22067, 0.18848, 0.11115, 0.00775},
        {GetF2Spectrum, 0.0128, 0.16218, 0.18188, 0.13793, 0.00568},
        {GetF3Spectrum, 0.00887, 0.13703, 0.17672, 0.1564, 0.00495},
        {GetF4Spectrum, 0.00613, 0.12223, 0.16672, 0.17727, 0.00495},
        {GetF5Spectrum, 0.0203, 0.208, 0.19427, 0.10455, 0.00688},
        {GetF6Spectrum, 0.01137, 0.14893, 0.18942, 0.13155, 0.00447},
        {GetF7Spectrum, 0.02767, 0.22632, 0.19015, 0.1161, 0.02257},
        {GetF8Spectrum, 0.01307, 0.16655, 0.18443, 0.13353, 0.03675},
        {GetF9Spectrum, 0.00973, 0.15, 0.18142, 0.1442, 0.03132},
        {GetF10Spectrum, 0.0095, 0.18628, 0.37288, 0.329, 0.00217},
        {GetF11Spectrum, 0.00817, 0.16288, 0.36395, 0.4071, 0.00235},
        {GetF12Spectrum, 0.00853, 0.11875, 0.3288, 0.50597, 0.00263},
    };
    const double tol = 1e-5 + 1e-12;
    int lamp = 0;
    for (const Row& row : rows) {
        // The trace counts from 1, so its number agrees with the F number of the lamp.
        SCOPED_TRACE(++lamp);
        const MvVector s = row.get();
        EXPECT_EQ(s.GetColorType(), Emission);
        ASSERT_EQ(s.GetDim(), 36);
        EXPECT_NEAR(s[0], row.at380, tol);
        EXPECT_NEAR(s[6], row.at440, tol);
        EXPECT_NEAR(s[17], row.at550, tol);
        EXPECT_NEAR(s[23], row.at610, tol);
        EXPECT_NEAR(s[35], row.at730, tol);
        for (int i = 0; i < 36; ++i)  // five decimals
            EXPECT_NEAR(s[i] * 1e5, std::round(s[i] * 1e5), 1e-6) << i;
    }
    // The triangular window over the 5 nm table.
    using MvSpectraTables::kFluorescent5nm;
    // Rows 11, 12 and 13 are 435, 440 and 445 nm with weights 1, 2 and 1. Dividing by 400 removes
    // the weight sum of 4 and a further factor of 100.
    const double f1at440 = (kFluorescent5nm[11][0] + 2 * kFluorescent5nm[12][0] + kFluorescent5nm[13][0]) / 400;
    EXPECT_NEAR(GetF1Spectrum()[6], f1at440, 5e-6 + 1e-12);
    // At 380 nm the table has no row to the left, so the weights are 2 and 1 and the divisor is
    // 300: 2.85 / 300 = 0.0095.
    EXPECT_EQ(GetF10Spectrum()[0], 0.0095);  // (2 x 1.11 + 0.63) / 300
}

TEST(MvSpectra, ConstantSpectrumAndXYZ)
{
    const MvVector r = GetConstantSpectrum(Reflectance, 0.5);
    EXPECT_EQ(r.GetColorType(), Reflectance);
    EXPECT_TRUE(ValuesNear(r, std::vector<double>(36, 0.5), 0.0));
    const MvVector xyz = SpectrumToXYZ(GetD50Spectrum(), GetXYZWeightMatrix());
    EXPECT_EQ(xyz.GetColorType(), XYZ);
    // One sample too few is refused, and so is a weight matrix with 20 columns on the next line;
    // neither is padded or cut.
    EXPECT_MV_ERROR(SpectrumToXYZ(MvVector(35, Emission), GetXYZWeightMatrix()), MvErr::DimMismatch);
    EXPECT_MV_ERROR(GetIlluminantSpectrum(5000, MvMatrix(3, 20)), MvErr::DimMismatch);
}

TEST(MvSpectra, ThreeBandBasis)
{
    const MvMatrix b = GetThreeBandBasis();
    ASSERT_EQ(b.GetRows(), 3);
    ASSERT_EQ(b.GetCols(), 36);
    EXPECT_EQ(b.GetColorType(), XYZ);
    for (int i = 0; i < 36; ++i) {
        SCOPED_TRACE(380 + 10 * i);
        // The three bands share out each wavelength completely, so a weight lost by one band must
        // turn up in another.
        EXPECT_NEAR(b(0, i) + b(1, i) + b(2, i), 1.0, 1e-15);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(b(k, i), 0.0);
            EXPECT_LE(b(k, i), 1.0);
        }
        if (i <= 7) {  // up to 450 nm
            EXPECT_EQ(b(2, i), 1.0);
        }
        if (i >= 17) {  // from 550 nm
            EXPECT_EQ(b(2, i), 0.0);
        }
        // At 550 nm (i = 17) rows 0 and 2 are both zero, so row 1 carries the full weight there.
        // Row 0 then rises until it reaches 1 at 620 nm.
        if (i <= 17) {
            EXPECT_EQ(b(0, i), 0.0);
        }
        if (i >= 24) {  // from 620 nm
            EXPECT_EQ(b(0, i), 1.0);
        }
    }
    EXPECT_NEAR(b(2, 12), 0.5, 1e-15);  // the smooth step's middle, 500 nm
    // Row 0 is still zero at 500 nm, which leaves the other half to row 1.
    EXPECT_NEAR(b(1, 12), 0.5, 1e-15);
}

TEST(MvSpectra, ResponseRowsSumToOne)
{
    struct Row {
        const char* name;
        MvMatrix m;
        double red;
    };
    const Row rows[] = {
        {"A", GetStatusAResponse(), 1.0},
        {"E", GetStatusEResponse(), 1.0},
        {"I", GetStatusIResponse(), 1.0},
        {"T", GetStatusTResponse(), 1.0},
        {"M", GetStatusMResponse(), 1.0002},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.m.GetRows(), 4);
        ASSERT_EQ(row.m.GetCols(), 36);
        EXPECT_EQ(row.m.GetColorType(), Density);
        for (int k = 0; k < 4; ++k) {
            double sum = 0.0;
            for (int i = 0; i < 36; ++i)
                sum += row.m(k, i);
            // The visual row sums to 1.0001 for every status in the list, and the red row departs
            // from 1 for Status M alone.
            const double expected = k == 0 ? row.red : k == 3 ? 1.0001 : 1.0;
            EXPECT_NEAR(sum, expected, 2e-7) << "row " << k;
        }
        EXPECT_EQ(row.m(3, 3), 0.0);  // no visual response below 420 nm
        EXPECT_EQ(row.m(3, 4), 0.0001);
        EXPECT_EQ(row.m(3, 19), 0.0946);
    }
    const MvMatrix i = GetStatusIResponse();
    // Indices 24, 15 and 5 are 620, 530 and 430 nm. These weights of 1.0 already make up the row
    // sums checked above, so each channel depends on a single wavelength.
    EXPECT_EQ(i(0, 24), 1.0);
    EXPECT_EQ(i(1, 15), 1.0);
    EXPECT_EQ(i(2, 5), 1.0);
}

TEST(MvSpectra, DensitiesOfConstantReflectances)
{
    // -log10(r x row sum): the Status M red row sums to 1.0002 and the visual row to 1.0001.
    struct Row {
        int status;
        double reflectance;
        std::vector<double> density;
        double tol;
    };
    const double mRed = -std::log10(1.0002);
    const double visual = -std::log10(1.0001);
    // A constant reflectance r gives -log10(r * row sum), so 0.1 yields 1 plus the small offset of
    // its row. Zero reflectance stops at exactly 10 whatever the row sum. Status 5 uses no filter
    // rows, hence no visual offset.
    const Row rows[] = {
        {0, 1.0, {0, 0, 0, visual}, 1e-7},
        {1, 1.0, {0, 0, 0, visual}, 1e-7},
        {2, 1.0, {0, 0, 0, visual}, 1e-7},
        {3, 1.0, {0, 0, 0, visual}, 1e-7},
        {4, 1.0, {mRed, 0, 0, visual}, 1e-7},
        {7, 1.0, {0, 0, 0, visual}, 1e-7},  // unknown codes count as Status E
        {1, 0.1, {1, 1, 1, 1 + visual}, 1e-7},
        {4, 0.1, {1 + mRed, 1, 1, 1 + visual}, 1e-7},
        {0, 0.0, {10, 10, 10, 10}, 0},
        {4, 0.0, {10, 10, 10, 10}, 0},
        {5, 0.0, {10, 10, 10, 10}, 0},
        {5, 1.0, {0, 0, 0, 0}, 0},
        {5, 0.01, {2, 2, 2, 2}, 1e-12},
    };
    EXPECT_NEAR(mRed, -0.0000869, 1e-7);
    EXPECT_NEAR(visual, -0.0000434, 1e-7);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "status " << row.status << ", r " << row.reflectance);
        // ReflectanceToDensity takes no status argument; it reads the current one, so the scope
        // object must be alive during the call.
        const MvDensityModeScope mode(row.status);
        const MvVector d = ReflectanceToDensity(GetConstantSpectrum(Reflectance, row.reflectance));
        EXPECT_EQ(d.GetColorType(), Density);
        EXPECT_TRUE(ValuesNear(d, row.density, row.tol));
    }
}

TEST(MvSpectra, DensityChannelsFollowTheirFilters)
{
    MvVector r = GetConstantSpectrum(Reflectance, 0.5);
    r[24] = 0.02;  // 620 nm
    {
        const MvDensityModeScope mode(int(MvDensityStatus::StatusI));
        const MvVector d = ReflectanceToDensity(r);
        EXPECT_NEAR(d[0], -std::log10(0.02), 1e-12);
        EXPECT_NEAR(d[1], -std::log10(0.5), 1e-12);
        EXPECT_NEAR(d[2], -std::log10(0.5), 1e-12);
    }
    {
        // Maximum density: the largest spectral density over 560-650, 510-610, 420-480
        // and 420-650 nm.
        MvVector s = GetConstantSpectrum(Reflectance, 1.0);
        s[3] = 1e-6;   // 410 nm: outside every range
        s[9] = 0.1;    // 470 nm: blue and visual
        s[15] = 0.01;  // 530 nm: green and visual
        s[27] = 0.5;   // 650 nm: red and visual
        const MvDensityModeScope mode(int(MvDensityStatus::MaximumDensity));
        // The visual range takes in all three marked samples and reports the darkest, 0.01, as
        // density 2. The 1e-6 at 410 nm would show up as density 6 if it were counted.
        EXPECT_TRUE(ValuesNear(ReflectanceToDensity(s), {-std::log10(0.5), 2, 1, 2}, 1e-12));
        // Twenty samples end at 570 nm, inside the red range, so the lookup runs out of bounds. An
        // empty spectrum gets a different error, the one for a wrong dimension.
        EXPECT_MV_ERROR(ReflectanceToDensity(MvVector(20, Reflectance)), MvErr::IndexError);
        EXPECT_MV_ERROR(ReflectanceToDensity(MvVector(0, Reflectance)), MvErr::DimMismatch);
    }
    // The filter statuses need 36 samples.
    const MvDensityModeScope mode(int(MvDensityStatus::StatusE));
    EXPECT_MV_ERROR(ReflectanceToDensity(MvVector(20, Reflectance)), MvErr::DimMismatch);
    // A reflectance above 1e10 is clipped there.
    EXPECT_TRUE(ValuesNear(ReflectanceToDensity(GetConstantSpectrum(Reflectance, 1e12)), {-10, -10, -10, -10}, 1e-12));
}

TEST(MvSpectra, SpectralDensityCutOff)
{
    const MvVector d = ReflectanceToSpectralDensity(MakeVector({1e-10, 1e-11, 2, 0, -0.5, 1, 0.1}, Reflectance));
    EXPECT_EQ(d.GetColorType(), SpectralDensity);
    // Values at or below 1e-10, zero and negative ones included, all give 10. There is no limit at
    // zero density: a reflectance of 2 gives -0.30103.
    EXPECT_TRUE(ValuesNear(d, {10, 10, -0.30103, 10, 10, 0, 1}, 5e-6));
    EXPECT_EQ(d[0], 10.0);
    EXPECT_EQ(ReflectanceToSpectralDensity(MvVector()).GetDim(), 0);
}

TEST(MvSpectra, DensityStatusNames)
{
    // Both -1 and the default argument ask for the current status, which is Status-E while no
    // scope has set another. With a scope of 3 the same call gives Status-T.
    EXPECT_STREQ(GetDensityStatusName(-1), "Status-E");
    EXPECT_STREQ(GetDensityStatusName(), "Status-E");
    const char* const names[] = {"Status-A", "Status-E", "Status-I", "Status-T", "Status-M", "Maximum-Density"};
    for (int code = 0; code < 6; ++code)
        EXPECT_STREQ(GetDensityStatusName(code), names[code]);
    EXPECT_STREQ(GetDensityStatusName(7), "Unknown");
    // 0x104 has 4 in its low byte, the code for Status-M.
    EXPECT_STREQ(GetDensityStatusName(0x104), "Status-M");  // the low byte counts
    const MvDensityModeScope mode(3);
    EXPECT_STREQ(GetDensityStatusName(-1), "Status-T");
}

TEST(MvSpectra, CachedTablesAreSharedCopies)
{
    MvVector d50 = GetD50Spectrum();
    d50[0] = 123.0;  // the caller's copy only
    EXPECT_NEAR(GetD50Spectrum()[0], 0.340905, 5e-7);

    std::vector<std::thread> threads;
    // The vector has its full size before the threads start, so each thread writes to its own
    // element and nothing is reallocated meanwhile.
    std::vector<double> seen(8, 0.0);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = XYZOf(GetD65Spectrum())[2] + GetF7Spectrum()[6]; });
    // All threads are joined before the results are read. The comparison is exact, since every
    // thread must have computed from the same table values.
    for (std::thread& t : threads)
        t.join();
    for (double v : seen)
        EXPECT_EQ(v, seen[0]);
}
