/*
 * Builds the spectra and weighting matrices on the 36-sample grid from 380 to 730 nm, and turns
 * spectra into XYZ and reflectances into densities. The parameterless getters build their table on
 * the first call, behind a build-once guard, and return it by value afterwards. Illuminants are
 * scaled to Y = 100 with a weight matrix, while the standard weight matrix is itself normalised
 * with the 5000 K illuminant. That circle is broken by passing the weights as an argument: the raw
 * weights go in first, and the normalised ones serve the other callers.
 */
#include "MvColor/Science/MvSpectra.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "MvColor/Science/MvBuildOnce.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectraTables.h"
#include "MvCore/MvError.h"
#include "MvTools/MvGlobalSettings.h"

namespace {

constexpr int kN = kMvSpectrumSamples;
// Index of the 560 nm sample: 380 + 18 * 10.
constexpr int kSample560 = 18;
constexpr double kSecondRadiation = 14387929.43;  // c2 in nm K

// Raw XYZ weights (rows X, Y, Z over 380..730 nm): the shape of the CIE 1931 2 degree
// colour-matching functions as weights for 10 nm samples; normalised before use.
constexpr double kRawWeights[3][kN] = {
    {0.011907955, 0.028266733, 0.0902728, 0.29564355, 0.94954488, 1.9180404, 2.3743703, 2.3068918,
        1.9812694, 1.3423479, 0.65508894, 0.21817931, 0.030381864, 0.066245159, 0.43443879, 1.1257946,
        1.9835663, 2.9621187, 4.0605861, 5.2062586, 6.2569894, 7.0113288, 7.2559322, 6.848803, 5.8234343,
        4.4028602, 3.0562596, 1.9404038, 1.1253845, 0.60024029, 0.31534859, 0.15597443, 0.076786029,
        0.039390944, 0.019774975, 0.018610596},
    {0.00034713164, 0.00080485293, 0.0024944741, 0.0078997864, 0.028247999, 0.079138092, 0.15623306,
        0.25991061, 0.40848292, 0.62274533, 0.94471497, 1.4214972, 2.2176765, 3.445204, 4.8323065,
        5.8855395, 6.5155775, 6.7979521, 6.7938627, 6.5015978, 5.9400708, 5.1719245, 4.3101553, 3.4374846,
        2.5973458, 1.8154866, 1.1938339, 0.73195472, 0.41617365, 0.21966957, 0.1145969, 0.056397794,
        0.027724442, 0.01422392, 0.0071411056, 0.0067206269},
    {0.056005884, 0.13351057, 0.42761076, 1.4074363, 4.5634895, 9.3657249, 11.910202, 12.163708, 11.373811,
        8.8301447, 5.5642185, 3.1858004, 1.8592975, 1.0734967, 0.54123687, 0.28382805, 0.13897662,
        0.059708619, 0.026351186, 0.014385969, 0.010929539, 0.0078814025, 0.0054279777, 0.0025638171,
        0.0011536381, 0.00037408249, 0.00012030721, 0.000015154084, -0.0000025790078, 0, 0, 0, 0, 0, 0, 0},
};

// CIE daylight coefficients at the daylight temperatures: the CIE 15 daylight-locus formula
// rounded to three decimals, except M2 at 4800 K (0.688), M1 at 6504 K (-0.295) and M2 at
// 25000 K (1.665), which are kept as the system has always stored them.
struct DaylightEntry {
    double kelvin;
    double m1;
    double m2;
};
constexpr int kDaylightEntries = 61;
constexpr DaylightEntry kDaylight[kDaylightEntries] = {
    {4000, -1.505, 2.827}, {4100, -1.464, 2.46}, {4200, -1.422, 2.127}, {4300, -1.378, 1.825},
    {4400, -1.333, 1.55}, {4500, -1.286, 1.302}, {4600, -1.238, 1.076}, {4700, -1.19, 0.871},
    {4800, -1.14, 0.688}, {4900, -1.09, 0.518}, {5000, -1.04, 0.367}, {5100, -0.989, 0.23},
    {5200, -0.939, 0.106}, {5300, -0.888, -0.005}, {5400, -0.837, -0.105}, {5500, -0.786, -0.195},
    {5503, -0.785, -0.198}, {5600, -0.736, -0.276}, {5700, -0.685, -0.348}, {5800, -0.635, -0.412},
    {5900, -0.586, -0.469}, {6000, -0.536, -0.519}, {6100, -0.487, -0.563}, {6200, -0.439, -0.602},
    {6300, -0.391, -0.635}, {6400, -0.343, -0.664}, {6500, -0.296, -0.688}, {6504, -0.295, -0.689},
    {6600, -0.25, -0.709}, {6700, -0.204, -0.726}, {6800, -0.159, -0.739}, {6900, -0.114, -0.749},
    {7000, -0.07, -0.757}, {7100, -0.026, -0.762}, {7200, 0.017, -0.765}, {7300, 0.06, -0.765},
    {7400, 0.102, -0.763}, {7500, 0.144, -0.76}, {7504, 0.145, -0.76}, {7600, 0.184, -0.755},
    {7700, 0.225, -0.748}, {7800, 0.264, -0.74}, {7900, 0.303, -0.73}, {8000, 0.342, -0.72},
    {8100, 0.38, -0.708}, {8200, 0.417, -0.695}, {8300, 0.454, -0.682}, {8400, 0.49, -0.667},
    {8500, 0.526, -0.652}, {9000, 0.697, -0.566}, {9500, 0.856, -0.471}, {10000, 1.003, -0.369},
    {10500, 1.139, -0.265}, {11000, 1.266, -0.16}, {12000, 1.495, 0.045}, {13000, 1.693, 0.239},
    {14000, 1.868, 0.419}, {15000, 2.021, 0.586}, {17000, 2.278, 0.878}, {20000, 2.571, 1.231},
    {25000, 2.907, 1.665},
};

// The member pointer selects which column of kDaylight is copied. All the columns keep the same
// index, so a position found among the temperatures is valid for both coefficients.
MvVector DaylightColumn(double DaylightEntry::*field)
{
    MvVector t(kDaylightEntries);
    for (int i = 0; i < kDaylightEntries; ++i)
        t.GetBuffer()[i] = kDaylight[i].*field;
    return t;
}

// Density responses: rows red, green, blue filter, each given from its first wavelength
// on in 10 nm steps and zero elsewhere; the visual row is shared by every status.
struct ResponseRow {
    int firstNm;
    int count;
    const double* values;
};

// Its 32 values start at 420 nm and so end exactly at 730 nm, the last sample of the grid.
constexpr double kVisual[] = {0.0001, 0.0003, 0.0006, 0.0012, 0.0021, 0.0036, 0.0062, 0.0104, 0.0179,
    0.0308, 0.0477, 0.0632, 0.076, 0.0857, 0.0922, 0.0946, 0.0923, 0.0854, 0.0755, 0.0636, 0.0507, 0.0371,
    0.0256, 0.0164, 0.0097, 0.0053, 0.0029, 0.0015, 0.0008, 0.0004, 0.0002, 0.0001};

constexpr double kStatusARed[] = {0.00126881, 0.14917082, 0.34292142, 0.25479061, 0.13785441, 0.06618383,
    0.02722796, 0.012208, 0.00500665, 0.00204724, 0.00082987, 0.00031892, 0.00012345, 0.00004801};
constexpr double kStatusAGreen[] = {0.00014374, 0.02120959, 0.19324999, 0.31942146, 0.25713428, 0.14086487,
    0.05302396, 0.01296851, 0.00186223, 0.00012138};
constexpr double kStatusABlue[] = {
    0.01310135, 0.21584478, 0.3275338, 0.26759512, 0.1365816, 0.03602872, 0.00319345, 0.00012119};
constexpr double kStatusERed[] = {
    0.03437445, 0.09716977, 0.2053487, 0.27037203, 0.22717124, 0.11896219, 0.04660162};
constexpr double kStatusEGreen[] = {
    0.03059733, 0.09004386, 0.19764395, 0.26964768, 0.23431031, 0.12664206, 0.05111481};
constexpr double kStatusEBlue[] = {
    0.02382418, 0.0763583, 0.18139414, 0.26636866, 0.24790533, 0.14291267, 0.06123672};
constexpr double kStatusMRed[] = {
    0.0005, 0.1085, 0.3599, 0.2853, 0.1362, 0.0643, 0.027, 0.0112, 0.0045, 0.0018, 0.0007, 0.0003};
constexpr double kStatusMGreen[] = {0.0004, 0.0032, 0.0143, 0.0419, 0.0946, 0.1667, 0.2239, 0.2213, 0.1473,
    0.0643, 0.0184, 0.0033, 0.0004};
constexpr double kStatusMBlue[] = {
    0.0003, 0.0319, 0.106, 0.1838, 0.2473, 0.223, 0.1369, 0.0545, 0.0137, 0.0024, 0.0002};
constexpr double kStatusTRed[] = {0.00019168, 0.00143761, 0.09584052, 0.3194684, 0.27154814, 0.17570762,
    0.0798671, 0.03194684, 0.01597342, 0.00479203, 0.00159734, 0.00095841, 0.0004792, 0.00015973,
    0.00003195};
constexpr double kStatusTGreen[] = {0.00190006, 0.00950029, 0.05700171, 0.12920388, 0.17480524, 0.1900057,
    0.16720502, 0.12540376, 0.07980239, 0.04180125, 0.01710051, 0.00475014, 0.00133004, 0.00017101,
    0.000019};
constexpr double kStatusTBlue[] = {0.00042192, 0.00210959, 0.00843834, 0.02390864, 0.05625563, 0.08438344,
    0.11532403, 0.13220072, 0.14063906, 0.13641989, 0.1195432, 0.09141539, 0.05625563, 0.02531503,
    0.00703195, 0.00028128, 0.00005626};
// A single weight of 1 makes a filter row pick out one sample.
constexpr double kOne[] = {1.0};

// The count is deduced from the array, so it cannot disagree with the values.
template <int N>
constexpr ResponseRow Row(int firstNm, const double (&values)[N])
{
    return {firstNm, N, values};
}

// Row r starts at sample (firstNm - 380) / 10; a row from 600 nm starts at sample 22. The start
// plus the count must not exceed 36, as nothing here checks it.
MvMatrix MakeResponse(const ResponseRow& red, const ResponseRow& green, const ResponseRow& blue)
{
    MvMatrix m(4, kN, MvColorType::Density);
    const ResponseRow rows[4] = {red, green, blue, Row(420, kVisual)};
    for (int r = 0; r < 4; ++r) {
        const int first = (rows[r].firstNm - kMvSpectrumFirstNm) / kMvSpectrumStepNm;
        for (int k = 0; k < rows[r].count; ++k)
            m.GetValueRef(r, first + k) = rows[r].values[k];
    }
    return m;
}

MvVector Emission() { return MvVector(kN, MvColorType::Emission); }

// Product of one weight row with a spectrum. s is a bare pointer and must hold 36 samples; only
// the matrix shape is checked.
double RowTimes(const MvMatrix& m, int row, const double* s)
{
    if (m.GetRows() <= row || m.GetCols() != kN)
        MV_RAISE(DimMismatch, "weighting matrix is not 3 x 36");
    const double* w = m.GetData() + int64_t(row) * kN;
    double sum = 0.0;
    for (int i = 0; i < kN; ++i)
        sum += w[i] * s[i];
    return sum;
}

// Planck's law up to a constant; the 560 nm sample becomes 100. Below about 40 K the
// samples underflow or overflow in that scaling: they are then scaled to their largest
// one through their logarithms, which differs only by the factor that the later scaling
// to Y = 100 removes.
void Blackbody(double kelvin, double* s)
{
    // expm1 overflows a double for arguments above about 709. At 30 K the argument at 560 nm is
    // about 856, so that sample becomes 0 and cannot serve as the divisor; at 40 K it is about 642
    // and the direct formula still works.
    bool finite = true;
    for (int i = 0; i < kN; ++i) {
        const double nm = kMvSpectrumFirstNm + kMvSpectrumStepNm * i;
        s[i] = 1.0 / (std::pow(nm, 5) * std::expm1(kSecondRadiation / (kelvin * nm)));
        finite = finite && std::isfinite(s[i]);
    }
    // The quotient is tested too, because a tiny but nonzero sample can still make 100 / s
    // overflow.
    if (finite && s[kSample560] > 0.0 && std::isfinite(100.0 / s[kSample560])) {
        const double f = 100.0 / s[kSample560];
        for (int i = 0; i < kN; ++i)
            s[i] *= f;
        return;
    }
    double logs[kN];
    double top = -HUGE_VAL;
    for (int i = 0; i < kN; ++i) {
        const double nm = kMvSpectrumFirstNm + kMvSpectrumStepNm * i;
        const double x = kSecondRadiation / (kelvin * nm);
        // log(expm1(x)) without overflow: x + log(1 - exp(-x)).
        logs[i] = -5.0 * std::log(nm) - (x + std::log1p(-std::exp(-x)));
        top = std::max(top, logs[i]);
    }
    // Subtracting the largest logarithm makes the strongest sample exactly 100 and keeps the
    // others at or below it, so the exponential cannot overflow.
    for (int i = 0; i < kN; ++i)
        s[i] = 100.0 * std::exp(logs[i] - top);
}

void Daylight(double kelvin, double* s)
{
    // p is a position in the temperature table, and the same position is then read from both
    // coefficient tables. The entry for 5000 K, for example, gives S0 - 1.04 S1 + 0.367 S2.
    const double p = GetDaylightCCTTable().InverseLookup(kelvin);
    const double m1 = GetDaylightM1Table().Lookup(p);
    const double m2 = GetDaylightM2Table().Lookup(p);
    for (int i = 0; i < kN; ++i)
        s[i] = MvSpectraTables::kDaylightS0[i] + m1 * MvSpectraTables::kDaylightS1[i] +
            m2 * MvSpectraTables::kDaylightS2[i];
}

// Row 1 of the weights is Y. The division needs a nonzero Y, which is why the illuminant functions
// return the zero spectrum before they get here.
void ScaleToY100(MvVector& s, const MvMatrix& weights)
{
    const double y = RowTimes(weights, 1, s.GetBuffer());
    s *= 100.0 / y;
}

// Lamp n (1..12) from the 5 nm table with a triangular window, to five decimals. The
// table holds two decimals, so the sums are exact in hundredths and round half up.
MvVector Fluorescent(int n)
{
    using MvSpectraTables::kFluorescent5nm;
    // Rounding to whole hundredths removes the binary error of the stored decimals, so the window
    // sums below are exact integers.
    const auto hundredths = [n](int row) { return std::llround(kFluorescent5nm[row][n - 1] * 100.0); };
    MvVector s = Emission();
    // The first sample has no neighbour at 375 nm, so its window weights add up to 3 instead of 4.
    // With both table values at 1.00 the sum is 300, (20 * 300 + 3) / 6 gives 1000, and the sample
    // is 0.01.
    double* out = s.GetBuffer();
    // 380 nm: (2 F(380) + F(385)) / 300, in units of 1e-5: (2a + b) * 10 / 3.
    out[0] = double((20 * (2 * hundredths(0) + hundredths(1)) + 3) / 6) / 1e5;
    for (int i = 1; i < kN; ++i) {
        // The last sample, i = 35, reads rows 69 to 71, so the table must reach 735 nm.
        const int row = 2 * i;  // the 5 nm row of 380 + 10 i nm
        // (F(L - 5) + 2 F(L) + F(L + 5)) / 400, in units of 1e-5: sum * 2.5.
        const long long sum = hundredths(row - 1) + 2 * hundredths(row) + hundredths(row + 1);
        // Adding 1 before the integer division by 2 rounds halves up: a sum of 401 is 1002.5 units
        // and gives 1003, stored as 0.01003.
        out[i] = double((5 * sum + 1) / 2) / 1e5;
    }
    return s;
}

// The static lamp exists once per Build type, so each type needs its own flag. Passing plain
// function pointers of one type would make all lamps share the first one built.
template <class Build>
MvVector CachedFluorescent(MvBuildOnceFlag& flag, Build build)
{
    const MvBuildOnceGuard guard(flag);
    static const MvVector lamp = build();
    return lamp;
}

// Each lamp has its own cache: the lambda types make the statics distinct.
#define MV_FLUORESCENT(n)                                                   \
    MvVector GetF##n##Spectrum()                                            \
    {                                                                       \
        static MvBuildOnceFlag flag;                                        \
        return CachedFluorescent(flag, [] { return Fluorescent(n); });      \
    }

}  // namespace

// Scales each row so that the 5000 K illuminant gets exactly the D50 white. The illuminant is
// first scaled to Y = 100 under the raw weights, so v[1] is already 100 up to rounding and the Y
// row's factor is white[1] / 100.
MvMatrix NormalizeXYZWeights(const MvMatrix& raw)
{
    const MvVector s = GetIlluminantSpectrum(5000.0, raw);
    const MvVector v = raw * s;
    const MvVector white = MvColors::XYZWhiteD50();
    MvMatrix result(raw);
    // Detaches the copy before it is scaled, so that raw keeps its values.
    result.MakeUnique();
    for (int k = 0; k < 3; ++k) {
        const double f = white[k] / v[k];
        for (int i = 0; i < raw.GetCols(); ++i)
            result.GetValueRef(k, i) *= f;
    }
    return result;
}

MvMatrix GetXYZWeightMatrix()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    // The raw matrix is handed down to the illuminant calculation. Calling this getter from there
    // instead would re-enter the initialisation of its own static.
    static const MvMatrix weights = [] {
        MvMatrix raw(3, kN, MvColorType::XYZ);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < kN; ++i)
                raw.GetValueRef(k, i) = kRawWeights[k][i];
        return NormalizeXYZWeights(raw);
    }();
    return weights;
}

// Picks the model by temperature: from 4000 to 25000 K, both ends included, the daylight table,
// and outside that range the blackbody. Zero and negative temperatures give the zero spectrum,
// unscaled because its Y is 0.
MvVector GetIlluminantSpectrum(double kelvin, const MvMatrix& weights)
{
    // NaN has to be caught first: each comparison below would be false for it, and it would end up
    // in the daylight branch.
    if (std::isnan(kelvin) || kelvin == HUGE_VAL)
        MV_RAISE(ArgErr, "colour temperature is not a finite number");
    MvVector s = Emission();
    if (kelvin <= 0.0)
        return s;
    if (kelvin < kDaylight[0].kelvin || kelvin > kDaylight[kDaylightEntries - 1].kelvin)
        Blackbody(kelvin, s.GetBuffer());
    else
        Daylight(kelvin, s.GetBuffer());
    ScaleToY100(s, weights);
    return s;
}

// Damps the samples from 380 to 420 nm by (i / 5) cubed, that is 0, 0.008, 0.064, 0.216 and 0.512.
// The factor would reach 1 at 430 nm, so the change joins the untouched samples without a jump.
MvVector GetIlluminantSpectrumReducedUV(double kelvin, const MvMatrix& weights)
{
    MvVector s = GetIlluminantSpectrum(kelvin, weights);
    if (kelvin <= 0.0)
        return s;  // the zero spectrum: nothing to scale
    double* v = s.GetBuffer();
    for (int i = 0; i < 5; ++i)
        v[i] *= double(i * i * i) / 125.0;
    // The damping lowers Y, so the spectrum is brought back to 100 a second time.
    ScaleToY100(s, weights);
    return s;
}

// 2850 K lies below the daylight table, so this spectrum comes from the blackbody formula.
MvVector GetIlluminantASpectrum()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvVector s = GetIlluminantSpectrum(2850.0, GetXYZWeightMatrix());
    return s;
}

MvVector GetD50Spectrum()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvVector s = GetIlluminantSpectrum(5000.0, GetXYZWeightMatrix());
    return s;
}

// Uses 6500 K, which has its own entry in the daylight table beside the one for 6504 K.
MvVector GetD65Spectrum()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvVector s = GetIlluminantSpectrum(6500.0, GetXYZWeightMatrix());
    return s;
}

MvVector GetEqualEnergySpectrum()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    // The level 100 is only a starting value; the scaling replaces it with the level at which Y is
    // 100, still equal in every sample.
    static const MvVector s = [] {
        MvVector e = GetConstantSpectrum(MvColorType::Emission, 100.0);
        ScaleToY100(e, GetXYZWeightMatrix());
        return e;
    }();
    return s;
}

// Expanded outside the unnamed namespace so that the getters have external linkage. The number is
// the lamp's, counted from 1; Fluorescent subtracts 1 for the table column.
MV_FLUORESCENT(1)
MV_FLUORESCENT(2)
MV_FLUORESCENT(3)
MV_FLUORESCENT(4)
MV_FLUORESCENT(5)
MV_FLUORESCENT(6)
MV_FLUORESCENT(7)
MV_FLUORESCENT(8)
MV_FLUORESCENT(9)
MV_FLUORESCENT(10)
MV_FLUORESCENT(11)
MV_FLUORESCENT(12)
#undef MV_FLUORESCENT

MvVector GetConstantSpectrum(int colorType, double value)
{
    MvVector s(kN, colorType);
    s.Fill(value);
    return s;
}

// No scaling takes place here, the weights carry it: a light scaled to Y = 100 gives Y = 100 again
// only with the same weights.
MvVector SpectrumToXYZ(const MvVector& spectrum, const MvMatrix& weights)
{
    MvVector xyz = weights * spectrum;
    xyz.SetColorType(MvColorType::XYZ);
    return xyz;
}

// The temperatures ascend without repeats, so one temperature belongs to one position in the
// table.
MvVector GetDaylightCCTTable()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvVector table = DaylightColumn(&DaylightEntry::kelvin);
    return table;
}

MvVector GetDaylightM1Table()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvVector table = DaylightColumn(&DaylightEntry::m1);
    return table;
}

MvVector GetDaylightM2Table()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvVector table = DaylightColumn(&DaylightEntry::m2);
    return table;
}

// The filter rows cover 600 to 730, 500 to 590 and 420 to 490 nm, so the colour bands do not
// overlap.
MvMatrix GetStatusAResponse()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvMatrix m =
        MakeResponse(Row(600, kStatusARed), Row(500, kStatusAGreen), Row(420, kStatusABlue));
    return m;
}

MvMatrix GetStatusEResponse()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvMatrix m =
        MakeResponse(Row(590, kStatusERed), Row(500, kStatusEGreen), Row(400, kStatusEBlue));
    return m;
}

// Each colour filter reads a single sample, at 620, 530 and 430 nm, so a reflectance of 0.1 there
// gives density 1. The visual row is still a weighted sum over its whole range.
MvMatrix GetStatusIResponse()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvMatrix m = MakeResponse(Row(620, kOne), Row(530, kOne), Row(430, kOne));
    return m;
}

// Unlike in Status A the bands overlap: blue runs from 380 to 540, green from 480 to 620 and red
// from 570 to 710 nm.
MvMatrix GetStatusTResponse()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvMatrix m =
        MakeResponse(Row(570, kStatusTRed), Row(480, kStatusTGreen), Row(380, kStatusTBlue));
    return m;
}

MvMatrix GetStatusMResponse()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvMatrix m =
        MakeResponse(Row(620, kStatusMRed), Row(480, kStatusMGreen), Row(410, kStatusMBlue));
    return m;
}

MvVector ReflectanceToSpectralDensity(const MvVector& reflectance)
{
    const int n = reflectance.GetDim();
    MvVector d(n > 0 ? n : 0, MvColorType::SpectralDensity);
    const double* r = reflectance.GetBuffer();
    double* out = d.GetBuffer();
    // Reflectances below 1e-10, zero and negative ones included, are set to density 10. That is
    // the value of the logarithm at the limit, so the curve has no step there; 0.01 gives 2.
    for (int i = 0; i < n; ++i)
        out[i] = r[i] < 1e-10 ? 10.0 : -std::log10(r[i]);
    return d;
}

MvVector ReflectanceToDensity(const MvVector& reflectance)
{
    // Only the low byte of the global mode holds the status.
    const int status = gDensityMode & 0xFF;
    MvVector result(4, MvColorType::Density);
    // This mode takes the largest spectral density in each band instead of a filter-weighted one.
    // The fixed indexes expect a reflectance on the 36-sample grid.
    if (status == int(MvDensityStatus::MaximumDensity)) {
        const MvVector d = ReflectanceToSpectralDensity(reflectance);
        result[0] = d.Max(18, 27);  // 560..650 nm
        result[1] = d.Max(13, 23);  // 510..610 nm
        result[2] = d.Max(4, 10);   // 420..480 nm
        result[3] = d.Max(4, 27);   // 420..650 nm
        return result;
    }
    MvMatrix response;
    switch (MvDensityStatus(status)) {
    case MvDensityStatus::StatusA: response = GetStatusAResponse(); break;
    case MvDensityStatus::StatusI: response = GetStatusIResponse(); break;
    case MvDensityStatus::StatusT: response = GetStatusTResponse(); break;
    case MvDensityStatus::StatusM: response = GetStatusMResponse(); break;
    // Status E is also the fallback for a status value not listed here, although
    // GetDensityStatusName calls such a value unknown.
    default: response = GetStatusEResponse(); break;
    }
    // The reflectance is weighted first and the logarithm taken afterwards; averaging spectral
    // densities would give another result. Clipping keeps the logarithm away from zero and
    // negative sums and limits the density to the range -10 to 10.
    MvVector v = response * reflectance;
    v.Clip(1e-10, 1e10);
    for (int k = 0; k < 4; ++k)
        result[k] = -std::log10(v[k]);
    return result;
}

const char* GetDensityStatusName(int status)
{
    // -1 stands for the current global mode. It has to be replaced before the masking, which would
    // turn it into 255 and so into the unknown name.
    if (status == -1)
        status = gDensityMode;
    switch (status & 0xFF) {
    case 0: return "Status-A";
    case 1: return "Status-E";
    case 2: return "Status-I";
    case 3: return "Status-T";
    case 4: return "Status-M";
    case 5: return "Maximum-Density";
    default: return "Unknown";
    }
}

// Three smooth bands that add up to 1 at every sample, the middle one being what the outer two
// leave. At 500 nm, i = 12, the short band is g(0.5) = 0.5 and the long band 0, so the middle is
// 0.5.
MvMatrix GetThreeBandBasis()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvMatrix basis = [] {
        // Smooth step from 0 to 1, flat at both ends and clamped outside them.
        const auto g = [](double x) { return x > 1.0 ? 1.0 : x > 0.0 ? 3.0 * x * x - 2.0 * x * x * x : 0.0; };
        MvMatrix b(3, kN, MvColorType::XYZ);
        for (int i = 0; i < kN; ++i) {
            // The short band is 1 up to 450 nm and falls to 0 at 550 nm, where the long band
            // starts its rise to 1 at 620 nm. They are never both above 0, so the middle band
            // cannot become negative.
            const double shortBand = g(1.0 - (i - 7) / 10.0);
            const double longBand = g((i - 17) / 7.0);
            b.GetValueRef(2, i) = shortBand;
            b.GetValueRef(0, i) = longBand;
            b.GetValueRef(1, i) = 1.0 - longBand - shortBand;
        }
        return b;
    }();
    return basis;
}
