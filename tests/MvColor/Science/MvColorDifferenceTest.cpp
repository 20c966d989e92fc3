/*
 * Checks the colour difference methods against published values, independent reference formulas
 * and each other. A method number given at construction decides how two colours are converted,
 * subtracted and weighted; Difference gives the parts, Magnitude turns parts into one number, and
 * DeltaE gives that number directly. The matrix calls and DeltaE2000Pairs do the same for many
 * pairs, and the tests hold them to the results of single pairs. One shared table of Lab pairs
 * feeds many of the tests.
 */
#include "MvColor/Science/MvColorDifference.h"

#include <cmath>
#include <string>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvSpectra.h"

using namespace MvColorType;
namespace M = MvColorDiffMethod;

namespace {

struct LabPair {
    MvVector a;
    MvVector b;
    double dE00;  // published CIEDE2000 difference
};

double Sq(double x) { return x * x; }

MvVector Lab3(double l, double a, double b) { return MvVector(3, Lab, l, a, b); }

// The CIEDE2000 test data of Sharma, Wu and Dalal (Color Res. Appl. 30, 2005), Table 1:
// the shared table every method runs on.
const std::vector<LabPair>& SharedPairs()
{
    // Built on the first call and then shared by reference. Cases refer to a row by its position
    // counted from 1, so row n is element n - 1 and the order must not change. Rows 9 to 15 have
    // nearly opposite hues, where the formula jumps: from row 10 to row 11 b* of the second colour
    // moves by 0.0001 and the difference goes from 7.1792 to 7.2195.
    static const std::vector<LabPair> pairs = {
        {Lab3(50.0000, 2.6772, -79.7751), Lab3(50.0000, 0.0000, -82.7485), 2.0425},
        {Lab3(50.0000, 3.1571, -77.2803), Lab3(50.0000, 0.0000, -82.7485), 2.8615},
        {Lab3(50.0000, 2.8361, -74.0200), Lab3(50.0000, 0.0000, -82.7485), 3.4412},
        {Lab3(50.0000, -1.3802, -84.2814), Lab3(50.0000, 0.0000, -82.7485), 1.0000},
        {Lab3(50.0000, -1.1848, -84.8006), Lab3(50.0000, 0.0000, -82.7485), 1.0000},
        {Lab3(50.0000, -0.9009, -85.5211), Lab3(50.0000, 0.0000, -82.7485), 1.0000},
        {Lab3(50.0000, 0.0000, 0.0000), Lab3(50.0000, -1.0000, 2.0000), 2.3669},
        {Lab3(50.0000, -1.0000, 2.0000), Lab3(50.0000, 0.0000, 0.0000), 2.3669},
        {Lab3(50.0000, 2.4900, -0.0010), Lab3(50.0000, -2.4900, 0.0009), 7.1792},
        {Lab3(50.0000, 2.4900, -0.0010), Lab3(50.0000, -2.4900, 0.0010), 7.1792},
        {Lab3(50.0000, 2.4900, -0.0010), Lab3(50.0000, -2.4900, 0.0011), 7.2195},
        {Lab3(50.0000, 2.4900, -0.0010), Lab3(50.0000, -2.4900, 0.0012), 7.2195},
        {Lab3(50.0000, -0.0010, 2.4900), Lab3(50.0000, 0.0009, -2.4900), 4.8045},
        {Lab3(50.0000, -0.0010, 2.4900), Lab3(50.0000, 0.0010, -2.4900), 4.8045},
        {Lab3(50.0000, -0.0010, 2.4900), Lab3(50.0000, 0.0011, -2.4900), 4.7461},
        {Lab3(50.0000, 2.5000, 0.0000), Lab3(50.0000, 0.0000, -2.5000), 4.3065},
        {Lab3(50.0000, 2.5000, 0.0000), Lab3(73.0000, 25.0000, -18.0000), 27.1492},
        {Lab3(50.0000, 2.5000, 0.0000), Lab3(61.0000, -5.0000, 29.0000), 22.8977},
        {Lab3(50.0000, 2.5000, 0.0000), Lab3(56.0000, -27.0000, -3.0000), 31.9030},
        {Lab3(50.0000, 2.5000, 0.0000), Lab3(58.0000, 24.0000, 15.0000), 19.4535},
        {Lab3(50.0000, 2.5000, 0.0000), Lab3(50.0000, 3.1736, 0.5854), 1.0000},
        {Lab3(50.0000, 2.5000, 0.0000), Lab3(50.0000, 3.2972, 0.0000), 1.0000},
        {Lab3(50.0000, 2.5000, 0.0000), Lab3(50.0000, 1.8634, 0.5757), 1.0000},
        {Lab3(50.0000, 2.5000, 0.0000), Lab3(50.0000, 3.2592, 0.3350), 1.0000},
        {Lab3(60.2574, -34.0099, 36.2677), Lab3(60.4626, -34.1751, 39.4387), 1.2644},
        {Lab3(63.0109, -31.0961, -5.8663), Lab3(62.8187, -29.7946, -4.0864), 1.2630},
        {Lab3(61.2901, 3.7196, -5.3901), Lab3(61.4292, 2.2480, -4.9620), 1.8731},
        {Lab3(35.0831, -44.1164, 3.7933), Lab3(35.0232, -40.0716, 1.5901), 1.8645},
        {Lab3(22.7233, 20.0904, -46.6940), Lab3(23.0331, 14.9730, -42.5619), 2.0373},
        {Lab3(36.4612, 47.8580, 18.3852), Lab3(36.2715, 50.5065, 21.2231), 1.4146},
        {Lab3(90.8027, -2.0831, 1.4410), Lab3(91.1528, -1.6435, 0.0447), 1.4441},
        {Lab3(90.9257, -0.5406, -0.9208), Lab3(88.6381, -0.8985, -0.7239), 1.5381},
        {Lab3(6.7747, -0.2908, -2.4247), Lab3(5.8714, -0.0985, -2.2286), 0.6377},
        {Lab3(2.0776, 0.0795, -1.1350), Lab3(0.9033, -0.0636, -0.5514), 0.9082},
    };
    return pairs;
}

// The first colour sets the number of rows, so the list must not be empty and the other colours
// should have the same dimension.
MvMatrix Columns(const std::vector<MvVector>& colors, int type)
{
    MvMatrix m(colors.front().GetDim(), int(colors.size()), type);
    for (size_t j = 0; j < colors.size(); ++j)
        m.SetColumn(int(j), colors[j]);
    return m;
}

MvVector Differ(int method, const MvVector& a, const MvVector& b)
{
    MvVector out;
    MvColorDifference(method).Difference(out, a, b);
    return out;
}

// CIEDE2000 and CMC(l:1) by their hue angles, as the library computed them before its hue
// terms came from the components: the reference the faster form must keep to.
constexpr double kPi = 3.14159265358979323846;

double Pow7(double x) { return x * x * x * x * x * x * x; }

// Reference for CIEDE2000 written with explicit hue angles in radians. It returns weighted
// lightness, chroma and hue parts, scaled together so that the length of the vector is the whole
// difference, rotation term included; the tests compare both the parts and the length.
MvVector AngleDE2000(const MvVector& p, const MvVector& q)
{
    const double l1 = p[0], a1 = p[1], b1 = p[2];
    const double l2 = q[0], a2 = q[1], b2 = q[2];
    const double k25 = 6103515625.0;
    const double cMean = 0.5 * (std::sqrt(a1 * a1 + b1 * b1) + std::sqrt(a2 * a2 + b2 * b2));
    // g runs from 0.5 for greys down towards 0 at high chroma, so a* is stretched by up to 1.5
    // near the grey axis. 6103515625 is 25 to the power 7.
    const double g = 0.5 * (1.0 - std::sqrt(Pow7(cMean) / (Pow7(cMean) + k25)));
    const double a1p = (1.0 + g) * a1;
    const double a2p = (1.0 + g) * a2;
    const double c1p = std::sqrt(a1p * a1p + b1 * b1);
    const double c2p = std::sqrt(a2p * a2p + b2 * b2);
    // atan2 gives angles from -π to π, and the negative ones are moved up by a full turn so that
    // both hues lie between 0 and 2π. For a colour without chroma the angle has no effect, because
    // the hue part below becomes zero.
    double h1p = std::atan2(b1, a1p);
    if (h1p < 0.0)
        h1p += 2.0 * kPi;
    double h2p = std::atan2(b2, a2p);
    if (h2p < 0.0)
        h2p += 2.0 * kPi;
    // Takes the shorter way round the circle: hues of 10 and 350 degrees differ by -340, which
    // becomes 20.
    double dhp = h1p - h2p;
    if (dhp > kPi)
        dhp -= 2.0 * kPi;
    else if (dhp < -kPi)
        dhp += 2.0 * kPi;
    // The product of the chromas makes this zero as soon as one colour is grey; the mean hue then
    // drops out too, since it acts just through the hue part.
    const double dHp = 2.0 * std::sqrt(c1p * c2p) * std::sin(0.5 * dhp);
    const double lMean = 0.5 * (l1 + l2);
    const double cMeanP = 0.5 * (c1p + c2p);
    // The mean has to lie on the shorter arc between the hues. For 10 and 340 degrees the plain
    // mean is 175, the sum 350 is below 360, and 180 more gives 355; for 20 and 350 the sum is 370
    // and 185 becomes 5.
    double hMean = 0.5 * (h1p + h2p);
    if (std::fabs(h1p - h2p) > kPi)
        hMean += h1p + h2p < 2.0 * kPi ? kPi : -kPi;
    const double deg = kPi / 180.0;
    const double t = 1.0 - 0.17 * std::cos(hMean - 30.0 * deg) + 0.24 * std::cos(2.0 * hMean) +
        0.32 * std::cos(3.0 * hMean + 6.0 * deg) - 0.20 * std::cos(4.0 * hMean - 63.0 * deg);
    const double l50 = Sq(lMean - 50.0);
    const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sc = 1.0 + 0.045 * cMeanP;
    const double sh = 1.0 + 0.015 * cMeanP * t;
    // The rotation is 30 degrees at a mean hue of 275 and fades within a few multiples of 25
    // degrees on either side. The distance is not taken round the circle, so 0 and 360 give
    // different values.
    const double dTheta = 30.0 * deg * std::exp(-Sq((hMean / deg - 275.0) / 25.0));
    const double rt = -std::sin(2.0 * dTheta) * 2.0 * std::sqrt(Pow7(cMeanP) / (Pow7(cMeanP) + k25));
    MvVector v(3, None, (l1 - l2) / sl, (c1p - c2p) / sc, dHp / sh);
    // Folds the rotation term into the three parts. Their squared length s must become s + rt *
    // v[1] * v[2], so each part is multiplied by the root of the ratio. Equal colours have s = 0
    // and skip the division, and fabs keeps a negative ratio out of the root.
    const double s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (s > 0.0) {
        const double f = std::sqrt(std::fabs((s + rt * v[1] * v[2]) / s));
        for (int k = 0; k < 3; ++k)
            v[k] *= f;
    }
    return v;
}

// Reference for CMC(l:1). The weights are taken from p alone, so swapping the colours can change
// the result; l divides the lightness part and is 1 or 2 in the tests.
MvVector AngleCMC(const MvVector& p, const MvVector& q, double l)
{
    const double deg = kPi / 180.0;
    const double c1 = std::sqrt(p[1] * p[1] + p[2] * p[2]);
    const double c2 = std::sqrt(q[1] * q[1] + q[2] * q[2]);
    const double da = p[1] - q[1];
    const double db = p[2] - q[2];
    // What is left of the squared a*, b* distance after the chroma part is the hue part. For equal
    // hues rounding can push it just below zero, hence fabs before the root.
    double dh = std::sqrt(std::fabs(da * da + db * db - Sq(c1 - c2)));
    // The root has lost the direction, so the sign comes from the cross product: with p at (40, 0)
    // and q at (0, 40), 1600 > 0 makes the hue part negative.
    if (q[2] * p[1] > p[2] * q[1])
        dh = -dh;
    const double f = std::sqrt(Sq(c1 * c1) / (Sq(c1 * c1) + 1900.0));
    double h1 = std::atan2(p[2], p[1]) / deg;
    if (h1 < 0.0)
        h1 += 360.0;
    const double t = h1 >= 164.0 && h1 <= 345.0 ? 0.56 + std::fabs(0.2 * std::cos((h1 + 168.0) * deg))
                                                 : 0.36 + std::fabs(0.4 * std::cos((h1 + 35.0) * deg));
    // At L* 16 the second formula gives about 0.5112, so the change from the constant 0.511 is
    // nearly without a step.
    const double sl = p[0] < 16.0 ? 0.511 : 0.040975 * p[0] / (1.0 + 0.01765 * p[0]);
    const double sc = 0.0638 * c1 / (1.0 + 0.0131 * c1) + 0.638;
    return MvVector(3, None, (p[0] - q[0]) / (l * sl), (c1 - c2) / sc, dh / (sc * (f * t + 1.0 - f)));
}

std::string MethodTrace(int method, int pair) { return "method " + std::to_string(method) + ", pair " + std::to_string(pair); }

// A smooth reflectance with a bump at peakNm.
MvVector Bump(double base, double peakNm, double height, double width)
{
    MvVector r(36, Reflectance);
    for (int i = 0; i < 36; ++i) {
        const double x = (380.0 + 10.0 * i - peakNm) / width;
        r[i] = base + height * std::exp(-x * x);
    }
    return r;
}

}  // namespace

TEST(MvColorDifference, CIEDE2000MatchesThePublishedPairs)
{
    const MvColorDifference de00(M::DeltaE2000);
    std::vector<MvVector> first;
    std::vector<MvVector> second;
    int index = 0;
    for (const LabPair& p : SharedPairs()) {
        SCOPED_TRACE("pair " + std::to_string(++index));
        EXPECT_NEAR(de00.DeltaE(p.a, p.b), p.dE00, 1e-4);
        EXPECT_NEAR(de00.DeltaE(p.b, p.a), p.dE00, 1e-4);
        // The vector's length is the difference; its parts are first minus second.
        MvVector d;
        de00.Difference(d, p.a, p.b);
        ASSERT_EQ(d.GetDim(), 3);
        EXPECT_EQ(d.GetColorType(), 0);
        EXPECT_NEAR(d.Norm(), p.dE00, 1e-4);
        EXPECT_NEAR(de00.Magnitude(d), de00.DeltaE(p.a, p.b), 1e-12);
        if (p.a[0] != p.b[0]) {
            EXPECT_EQ(d[0] > 0, p.a[0] > p.b[0]);
        }
        // Any colour type the conversion reaches gives the same difference, away from the
        // mean-hue discontinuity at opposite hues (pairs 9 to 16).
        if (index > 16) {
            EXPECT_NEAR(de00.DeltaE(ColorConvert(XYZ, p.a), ColorConvert(LCh, p.b)), de00.DeltaE(p.a, p.b), 1e-9);
        }
        first.push_back(p.a);
        second.push_back(p.b);
    }
    MvVector all;
    de00.DeltaEVector(all, Columns(first, Lab), Columns(second, Lab));
    ASSERT_EQ(all.GetDim(), 34);
    for (int i = 0; i < 34; ++i)
        EXPECT_NEAR(all[i], SharedPairs()[size_t(i)].dE00, 1e-4) << i;
}

TEST(MvColorDifference, HueTermsFromComponentsAgreeWithTheAngles)
{
    // The shared pairs both ways, then pairs around the cases the components treat apart:
    // no chroma, opposite and right-angled hues, equal hues, the CMC hue bounds and the
    // CIEDE2000 mean hue around 0 and 275 degrees; and pairs spread over the Lab range.
    std::vector<std::pair<MvVector, MvVector>> pairs;
    for (const LabPair& p : SharedPairs()) {
        pairs.emplace_back(p.a, p.b);
        pairs.emplace_back(p.b, p.a);
    }
    auto polar = [](double l, double c, double hDegrees) {
        const double h = hDegrees * kPi / 180.0;
        return Lab3(l, c * std::cos(h), c * std::sin(h));
    };
    // Besides: the quadrant bounds, the hues where the arc tangent of the pairs' loop
    // changes its reduction (11.25 and 33.75 degrees and their mirror images), and hue
    // differences on both sides of where opposite hues leave the component form (a sine
    // of 1e-9, 5.7e-8 degrees).
    for (const double h : {0.0, 11.25, 33.75, 45.0, 56.25, 78.75, 90.0, 163.9, 164.0, 164.1, 180.0, 270.0,
             275.0, 344.9, 345.0, 345.1, 359.99}) {
        for (const double dh : {0.0, 1e-9, 0.5, 89.9, 90.0, 90.1, 179.0, 179.999, 179.99999994, 179.99999995,
                 180.0, 180.00000005, 181.0}) {
            // Turns the second hue both ways from the first. Chroma and lightness differ as well,
            // so those parts do not vanish when dh is 0. Of the steps near 180 degrees,
            // 179.99999994 is 6e-8 short and 179.99999995 is 5e-8 short, one on each side of the
            // 5.7e-8 bound.
            pairs.emplace_back(polar(50, 30, h), polar(52, 28, h + dh));
            pairs.emplace_back(polar(50, 30, h), polar(52, 28, h - dh));
        }
        pairs.emplace_back(polar(40, 20, h), Lab3(40, 0, 0));
        pairs.emplace_back(Lab3(40, 0, 0), polar(41, 5, h));
    }
    pairs.emplace_back(Lab3(40, 0, 0), Lab3(40, 0, 0));
    pairs.emplace_back(Lab3(60, 10, 0), Lab3(60, -10, 0));
    pairs.emplace_back(Lab3(60, 0, 10), Lab3(60, 0, -10));
    // Signed zeros, and mean hues on the 0/360 degree seam where the rotation term jumps.
    pairs.emplace_back(Lab3(60, -0.0, 0.0), Lab3(60, 0.0, -0.0));
    pairs.emplace_back(Lab3(60, 10, -0.0), Lab3(61, 12, 0.0));
    // The hues are about 2.9 and 357.1 degrees, so their mean falls on the seam. The reference
    // measures the distance to 275 degrees without wrapping: 275 from 0, but 85 from 360.
    pairs.emplace_back(Lab3(60, 20, 1), Lab3(60, 20, -1));
    pairs.emplace_back(Lab3(60, 20, -1), Lab3(60, 20, 1));
    pairs.emplace_back(Lab3(60, 20, 1e-12), Lab3(60, 20, -2e-12));
    // The fixed seed repeats the same number sequence on each run. The 32-bit arithmetic wraps
    // around, and the upper 24 bits divided by 2^24 give a fraction from 0 up to but not including
    // 1.
    uint32_t seed = 7;
    auto uniform = [&seed](double lo, double hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * double(seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 4000; ++i) {
        const MvVector a = Lab3(uniform(0, 100), uniform(-128, 128), uniform(-128, 128));
        // Odd rounds take the second colour close by, within 5 in a* and b* and 0.5 in L*; even
        // rounds go up to 150 and 15, so it may leave the usual Lab range.
        const double spread = i % 2 ? 5.0 : 150.0;
        pairs.emplace_back(a, Lab3(a[0] + uniform(-spread, spread) / 10, a[1] + uniform(-spread, spread),
                                  a[2] + uniform(-spread, spread)));
    }
    const MvColorDifference de00(M::DeltaE2000);
    const MvColorDifference cmc11(M::CMC11);
    const MvColorDifference cmc21(M::CMC21);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const MvVector& a = pairs[i].first;
        const MvVector& b = pairs[i].second;
        SCOPED_TRACE("pair " + std::to_string(i) + ": " + std::to_string(a[0]) + " " + std::to_string(a[1]) + " " +
            std::to_string(a[2]) + " / " + std::to_string(b[0]) + " " + std::to_string(b[1]) + " " +
            std::to_string(b[2]));
        // Compares part by part, which also catches a wrong sign or a wrong split that the length
        // alone would hide. DeltaE is a separate call and has to agree with the length.
        EXPECT_TRUE(VectorNear(Differ(M::DeltaE2000, a, b), AngleDE2000(a, b), 1e-10));
        EXPECT_NEAR(de00.DeltaE(a, b), AngleDE2000(a, b).Norm(), 1e-10);
        EXPECT_TRUE(VectorNear(Differ(M::CMC11, a, b), AngleCMC(a, b, 1.0), 1e-10));
        EXPECT_NEAR(cmc11.DeltaE(a, b), AngleCMC(a, b, 1.0).Norm(), 1e-10);
        EXPECT_NEAR(cmc21.DeltaE(a, b), AngleCMC(a, b, 2.0).Norm(), 1e-10);
    }
    // All pairs at once through the loop over arrays, the edge cases inside its blocks
    // among the others: the same differences as one pair at a time.
    std::vector<double> channels[6];
    for (const auto& [a, b] : pairs) {
        for (int c = 0; c < 3; ++c) {
            channels[c].push_back(a[c]);
            channels[3 + c].push_back(b[c]);
        }
    }
    // The pointers are taken after the last push_back, because growing a vector can move its
    // storage.
    const double* const first[3] = {channels[0].data(), channels[1].data(), channels[2].data()};
    const double* const second[3] = {channels[3].data(), channels[4].data(), channels[5].data()};
    std::vector<double> batch(pairs.size());
    DeltaE2000Pairs(first, second, batch.data(), int64_t(pairs.size()));
    // The Lab matrices of DeltaEVector run through the same loops (CMC's too).
    MvMatrix firstColumns(3, int(pairs.size()), Lab);
    MvMatrix secondColumns(3, int(pairs.size()), Lab);
    for (size_t i = 0; i < pairs.size(); ++i) {
        firstColumns.SetColumn(int(i), pairs[i].first);
        secondColumns.SetColumn(int(i), pairs[i].second);
    }
    MvVector cmc11Batch;
    cmc11.DeltaEVector(cmc11Batch, firstColumns, secondColumns);
    MvVector cmc21Batch;
    cmc21.DeltaEVector(cmc21Batch, firstColumns, secondColumns);
    MvVector de00Batch;
    de00.DeltaEVector(de00Batch, firstColumns, secondColumns);
    for (size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        const MvVector& a = pairs[i].first;
        const MvVector& b = pairs[i].second;
        EXPECT_NEAR(batch[i], AngleDE2000(a, b).Norm(), 1e-10);
        EXPECT_NEAR(batch[i], de00.DeltaE(a, b), 1e-10);
        EXPECT_NEAR(de00Batch[int(i)], batch[i], 1e-10);
        EXPECT_NEAR(cmc11Batch[int(i)], AngleCMC(a, b, 1.0).Norm(), 1e-10);
        EXPECT_NEAR(cmc11Batch[int(i)], cmc11.DeltaE(a, b), 1e-10);
        EXPECT_NEAR(cmc21Batch[int(i)], AngleCMC(a, b, 2.0).Norm(), 1e-10);
    }
}

TEST(MvColorDifference, CIEDE2000PairsOverArraysOfAnyLength)
{
    // The published pairs both ways, repeated past several blocks of the loop: each count
    // fills exactly its first entries, a partial last block too, and leaves the rest.
    std::vector<double> channels[6];
    std::vector<double> expected;
    // A pass adds 68 entries, 34 rows in both orders, so the loop stops at 1156. The largest count
    // tested, 1100, stays inside the arrays.
    while (expected.size() < 1100) {
        for (const LabPair& p : SharedPairs()) {
            for (const auto& [a, b] : {std::pair(p.a, p.b), std::pair(p.b, p.a)}) {
                for (int c = 0; c < 3; ++c) {
                    channels[c].push_back(a[c]);
                    channels[3 + c].push_back(b[c]);
                }
                expected.push_back(p.dE00);
            }
        }
    }
    const double* const first[3] = {channels[0].data(), channels[1].data(), channels[2].data()};
    const double* const second[3] = {channels[3].data(), channels[4].data(), channels[5].data()};
    const MvColorDifference de00(M::DeltaE2000);
    for (const int64_t count : {0, 1, 3, 68, 255, 256, 257, 1024, 1100}) {
        SCOPED_TRACE("count " + std::to_string(count));
        // The extra last entry starts at -1, a value no difference can have, and the check after
        // the loop shows that nothing was written past count.
        std::vector<double> out(size_t(count) + 1, -1.0);
        DeltaE2000Pairs(first, second, out.data(), count);
        for (int64_t i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(out[size_t(i)], expected[size_t(i)], 1e-4);
            const MvVector a = Lab3(first[0][i], first[1][i], first[2][i]);
            const MvVector b = Lab3(second[0][i], second[1][i], second[2][i]);
            EXPECT_NEAR(out[size_t(i)], de00.DeltaE(a, b), 1e-10);
        }
        EXPECT_EQ(out[size_t(count)], -1.0);
    }
}

TEST(MvColorDifference, MethodsOnTheSharedPairs)
{
    // Independent evaluations of the formulas (to 6 decimals) for ten of the pairs.
    const int methods[] = {M::DeltaE76, M::LCh, M::Luv, M::DeltaE94, M::DIN99, M::DIN99d, M::DeltaE94Kuehni, M::XYZ,
        M::RGB, M::Density, M::CMC11, M::CMC21, M::Sort, M::Test, M::LabNeutral, M::ISO20654, M::LabDark, M::Ch};
    struct Row {
        int pair;
        // The values stand at the same positions as the 18 entries of methods, so inserting a
        // method there means adding a column to every row.
        std::vector<double> deltaE;  // in the order of methods
    };
    // Pair 1 can be followed by hand: a* differs by 2.6772 and b* by 2.9734 at equal L*, so
    // DeltaE76 is the root of 16.0085, 4.001063. LCh repeats it because it just splits the same
    // distance, and Ch does so where the lightness is equal.
    const Row rows[] = {
        {1, {4.001063, 4.001063, 5.759816, 1.380130, 1.472143, 2.826661, 2.243216, 3.535926, 13.437836, 0.042424,
                1.738736, 1.738736, 7.541560, 4.632840, 7.689258, 1.833010, 4.001063, 4.001063}},
        {7, {2.236068, 2.236068, 2.433337, 2.236068, 1.537929, 2.905441, 2.104266, 0.808938, 3.464075, 0.009542,
                3.504809, 3.504809, 1.596054, 1.265917, 3.162278, 1.182973, 2.236068, 2.236068}},
        {9, {4.980000, 4.980000, 6.821916, 4.800694, 4.632290, 7.384960, 5.205386, 0.932676, 9.479745, 0.009673,
                6.578381, 6.578381, 1.865352, 1.319541, 14.890200, 1.155361, 4.980000, 4.980000}},
        {10, {4.980000, 4.980000, 6.821883, 4.800694, 4.632277, 7.384943, 5.205365, 0.932676, 9.479683, 0.009673,
                 6.578381, 6.578381, 1.865352, 1.319570, 14.890200, 1.155361, 4.980000, 4.980000}},
        {16, {3.535534, 3.535534, 5.225271, 3.407744, 3.162182, 5.301371, 3.966258, 1.127277, 7.539000, 0.012408,
                 4.668530, 4.668530, 2.623157, 1.254834, 6.187184, 1.561698, 3.535534, 3.535534}},
        {17, {36.868008, 36.868008, 42.821827, 31.039374, 24.617819, 30.946887, 30.255306, 57.013994, 143.029075,
                 0.445768, 42.108755, 37.923276, 67.039691, 113.303541, 315.696279, 49.432803, 277.500000, 28.814059}},
        {19, {30.253099, 30.253099, 39.989756, 23.964093, 20.706246, 29.013366, 26.147372, 8.161555, 66.687331,
                 0.072697, 38.360059, 38.061769, 14.842876, 13.541745, 449.955015, 9.829544, 36.335245, 29.652150}},
        {25, {3.181924, 3.181924, 2.470935, 1.374282, 1.177217, 1.555220, 1.470299, 0.813591, 5.821604, 0.009296,
                 1.428230, 1.420486, 1.810398, 0.903097, 6.617003, 1.655248, 3.177707, 3.175300}},
        {29, {6.584680, 6.584680, 4.893905, 2.640155, 2.621359, 3.148058, 2.695329, 1.422653, 7.872597, 0.016823,
                 3.086955, 3.060441, 2.900421, 2.139274, 18.908382, 2.284881, 6.580516, 6.577388}},
        {33, {0.944132, 0.944132, 0.920053, 0.938751, 1.390350, 1.107910, 0.950297, 0.164471, 2.574170, 0.001127,
                 1.803172, 0.952801, 0.172813, 0.328759, 0.918067, 1.608620, 0.902436, 0.274653}},
    };
    for (const Row& row : rows) {
        const LabPair& p = SharedPairs()[size_t(row.pair - 1)];
        for (size_t m = 0; m < std::size(methods); ++m) {
            SCOPED_TRACE(MethodTrace(methods[m], row.pair));
            const double expected = row.deltaE[m];
            EXPECT_NEAR(MvColorDifference(methods[m]).DeltaE(p.a, p.b), expected, 1e-6 * std::max(1.0, expected));
        }
    }
}

TEST(MvColorDifference, EveryMethodIsZeroForEqualColours)
{
    for (int method = 0; method < M::kCount; ++method) {
        const MvColorDifference diff(method);
        int index = 0;
        for (const LabPair& p : SharedPairs()) {
            ++index;
            for (const MvVector& c : {p.a, p.b}) {
                SCOPED_TRACE(MethodTrace(method, index));
                MvVector d;
                diff.Difference(d, c, c);
                EXPECT_GT(d.GetDim(), 0);
                EXPECT_EQ(d.GetColorType(), 0);
                // Exact comparison: equal inputs must cancel completely, not just to within
                // rounding. This also rules out a NaN from 0/0, which would not compare equal to
                // 0.
                EXPECT_EQ(d.Norm(), 0.0) << d.ToString();
                EXPECT_EQ(diff.DeltaE(c, c), 0.0);
            }
            // Every method gives a finite difference for every pair.
            SCOPED_TRACE(MethodTrace(method, index));
            EXPECT_TRUE(std::isfinite(diff.DeltaE(p.a, p.b)));
        }
    }
}

TEST(MvColorDifference, PartialDifferencesOfLab)
{
    const MvVector a = Lab3(50, 0, 0);
    const MvVector b = Lab3(50, 3, 4);
    struct Case {
        int method;
        std::vector<double> expected;
    };
    // The second colour has chroma 5 from a* 3 and b* 4. The methods differ in the parts they keep
    // and in sign: C gives -5, Ch the positive length 5, Lh drops the chroma, and Sum adds the
    // parts up to 0 - 3 - 4 = -7.
    const Case cases[] = {
        {M::Auto, {0, -3, -4}}, {M::DeltaE76, {0, -3, -4}}, {M::LCh, {0, -5, 0}}, {M::Ch, {5}}, {M::ab, {-3, -4}},
        {M::LC, {0, -5}}, {M::Lh, {0, 0}}, {M::L, {0}}, {M::C, {-5}}, {M::H, {0}},
        {M::LabNeutral, {0, -6, -10}},  // d (|d| + 1) / 2
        {M::LabDark, {0, -3, -4}}, {M::Sum, {-7}}, {M::Raw, {0, -3, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_TRUE(ValuesNear(Differ(c.method, a, b), c.expected, 1e-12));
    }
    EXPECT_DOUBLE_EQ(MvColorDifference(M::DeltaE76).DeltaE(a, b), 5);

    // The hue part: same chroma, different hue; negative when b2 a1 > b1 a2.
    const MvVector red = Lab3(60, 40, 0);
    const MvVector yellowish = Lab3(40, 0, 40);
    // Both chromas are 40, so the whole a*, b* distance, the root of 1600 + 1600, goes to hue;
    // swapping the colours turns the signs.
    EXPECT_TRUE(ValuesNear(Differ(M::LCh, red, yellowish), {20, 0, -std::sqrt(3200.0)}, 1e-9));
    EXPECT_TRUE(ValuesNear(Differ(M::LCh, yellowish, red), {-20, 0, std::sqrt(3200.0)}, 1e-9));
    EXPECT_TRUE(ValuesNear(Differ(M::LabDark, red, yellowish), {210, 40, -40}, 1e-9));
}

TEST(MvColorDifference, CIE94UsesTheGeometricMeanChroma)
{
    const MvColorDifference de94(M::DeltaE94);
    int index = 0;
    for (const LabPair& p : SharedPairs()) {
        SCOPED_TRACE(++index);
        // Both chromas weigh alike, so the difference is symmetric.
        EXPECT_NEAR(de94.DeltaE(p.a, p.b), de94.DeltaE(p.b, p.a), 1e-12);
    }
    // (ΔL, ΔC / (1 + 0.045 C), ΔH / (1 + 0.015 C)) with C = sqrt(C1 C2) = 40.
    const MvVector d = Differ(M::DeltaE94, Lab3(50, 20, 0), Lab3(40, 80, 0));
    // C is the root of 20 * 80, which is 40. The chroma weight is then 1 + 0.045 * 40 = 2.8; both
    // hues are 0, so the hue part vanishes.
    EXPECT_TRUE(ValuesNear(d, {10, -60 / 2.8, 0}, 1e-12));
    const MvVector h = Differ(M::DeltaE94, Lab3(50, 0, 40), Lab3(50, 40, 0));
    EXPECT_TRUE(ValuesNear(h, {0, 0, std::sqrt(3200.0) / 1.6}, 1e-12));
}

TEST(MvColorDifference, CMCTakesTheFirstColourAsReference)
{
    // CMC of pair 17 and 33 with the colours swapped: the weights follow the first colour.
    struct Case {
        int pair;
        double forward;
        double swapped;
    };
    // In pair 17 the first colour has chroma 2.5 and the second about 30.8. The chroma weight is
    // about 0.79 with the one as reference and 2.04 with the other, so the swap nearly halves the
    // difference; pair 33 has two dark, almost grey colours and hardly changes.
    const Case cases[] = {{17, 42.108755, 22.736740}, {33, 1.803172, 1.804111}};
    const MvColorDifference cmc(M::CMC11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        const LabPair& p = SharedPairs()[size_t(c.pair - 1)];
        EXPECT_NEAR(cmc.DeltaE(p.a, p.b), c.forward, 1e-6 * c.forward);
        EXPECT_NEAR(cmc.DeltaE(p.b, p.a), c.swapped, 1e-6 * c.swapped);
    }
    // The lightness part of CMC 2:1 is half that of 1:1.
    const LabPair& p = SharedPairs()[16];
    const MvVector d11 = Differ(M::CMC11, p.a, p.b);
    const MvVector d21 = Differ(M::CMC21, p.a, p.b);
    EXPECT_NEAR(d21[0], d11[0] / 2, 1e-12);
    EXPECT_NEAR(d21[1], d11[1], 1e-12);
    EXPECT_NEAR(d21[2], d11[2], 1e-12);
    // A dark reference (L < 16) weighs lightness by 0.511.
    EXPECT_NEAR(Differ(M::CMC11, Lab3(10, 0, 0), Lab3(9, 0, 0))[0], 1 / 0.511, 1e-12);
}

TEST(MvColorDifference, SpotRaisesTheFirstTwoComponents)
{
    int index = 0;
    for (const LabPair& p : SharedPairs()) {
        SCOPED_TRACE(++index);
        const MvVector spot = Differ(M::Spot, p.a, p.b);
        const MvVector de00 = Differ(M::DeltaE2000, p.a, p.b);
        const MvVector split = Differ(M::LCh, p.a, p.b);
        // Each of the first two parts has the larger size of the CIEDE2000 part and 0.4 times the
        // unweighted one, so heavy weighting cannot shrink it too far. Only the size is compared
        // here; the sign follows below.
        EXPECT_DOUBLE_EQ(std::fabs(spot[0]), std::max(std::fabs(de00[0]), 0.4 * std::fabs(split[0])));
        EXPECT_DOUBLE_EQ(std::fabs(spot[1]), std::max(std::fabs(de00[1]), 0.4 * std::fabs(split[1])));
        EXPECT_DOUBLE_EQ(spot[2], de00[2]);
        EXPECT_EQ(std::signbit(spot[0]), std::signbit(de00[0]));
        EXPECT_EQ(std::signbit(spot[1]), std::signbit(de00[1]));
    }
}

TEST(MvColorDifference, AppearanceMethods)
{
    int index = 0;
    for (const LabPair& p : SharedPairs()) {
        SCOPED_TRACE(++index);
        const MvVector jch1 = ColorConvert(JCh, p.a);
        const MvVector jch2 = ColorConvert(JCh, p.b);
        const MvVector jab = ColorConvert(Jab, p.a) - ColorConvert(Jab, p.b);
        const MvVector d = Differ(M::JCh, p.a, p.b);
        // J and C are plain subtractions. The hue part has no check of its own: with the first two
        // fixed, the length fixes its size but not its sign.
        EXPECT_NEAR(d[0], jch1[0] - jch2[0], 1e-9);
        EXPECT_NEAR(d[1], jch1[1] - jch2[1], 1e-9);
        // (ΔJ, ΔC, ΔH) split the Jab distance.
        EXPECT_NEAR(d.Norm(), jab.Norm(), 1e-6);
        EXPECT_TRUE(VectorNear(Differ(M::Jab, p.a, p.b), jab, 1e-12));
        EXPECT_TRUE(VectorNear(Differ(M::Luv, p.a, p.b), ColorConvert(Luv, p.a) - ColorConvert(Luv, p.b), 1e-12));
    }
}

TEST(MvColorDifference, LcsMethods)
{
    int index = 0;
    for (const LabPair& p : SharedPairs()) {
        SCOPED_TRACE(++index);
        const MvVector l1 = ColorConvert(Lcs, p.a);
        const MvVector l2 = ColorConvert(Lcs, p.b);
        EXPECT_TRUE(VectorNear(Differ(M::Lcs, p.a, p.b), l1 - l2, 1e-12));

        // The unweighted split: |ΔL| signed, chroma and hue parts splitting the c, s distance.
        const MvVector split = Differ(M::Lcsh, p.a, p.b);
        EXPECT_NEAR(split[0], l1[0] - l2[0], 1e-9);
        // Hue is what the chroma part leaves of the squared c, s distance, so the two squares must
        // add up to it.
        EXPECT_NEAR(split[1] * split[1] + split[2] * split[2], Sq(l1[1] - l2[1]) + Sq(l1[2] - l2[2]), 1e-9);
        EXPECT_EQ(split[1] < 0, std::hypot(l2[1], l2[2]) > std::hypot(l1[1], l1[2]));
        EXPECT_TRUE(VectorNear(Differ(M::Lcsh, p.b, p.a), split * -1.0, 1e-9));

        // Perceptual and saturation share the weighted split and differ in the chroma
        // compression only; colorimetric is perceptual.
        const MvVector perc = Differ(M::Perceptual, p.a, p.b);
        const MvVector sat = Differ(M::Saturation, p.a, p.b);
        EXPECT_TRUE(VectorNear(Differ(M::Colorimetric, p.a, p.b), perc, 0));
        EXPECT_DOUBLE_EQ(perc[0], split[0]);
        EXPECT_DOUBLE_EQ(sat[0], split[0]);
        EXPECT_DOUBLE_EQ(perc[2], sat[2]);
        // The weighted c, s distance, with 1.3 on c and 0.95 on s, is an upper bound for the
        // chroma part: compression may reduce it but not increase it. The 1e-9 leaves room for
        // rounding.
        const double weighted = std::hypot(1.3 * (l1[1] - l2[1]), 0.95 * (l1[2] - l2[2]));
        EXPECT_LE(std::fabs(perc[1]), weighted + 1e-9);
        EXPECT_LE(std::fabs(sat[1]), weighted + 1e-9);

        const MvVector oog = Differ(M::OOGv1, p.a, p.b);
        ASSERT_EQ(oog.GetDim(), 3);
        EXPECT_TRUE(std::isfinite(oog.Norm()));
    }
    // Two greys: no chroma, the lightness alone.
    const MvVector d = Differ(M::OOGv1, Lab3(70, 0, 0), Lab3(40, 0, 0));
    const double dl = ColorConvert(Lcs, Lab3(70, 0, 0))[0] - ColorConvert(Lcs, Lab3(40, 0, 0))[0];
    EXPECT_NEAR(d[0], dl, 1e-3);
    EXPECT_NEAR(d[1], 0, 1e-2);
}

TEST(MvColorDifference, DensityMethod)
{
    const MvColorDifference dens(M::Density);
    // For densities the magnitude is the largest absolute part, 0.3, not the length. DeltaE76 on
    // the same vector gives the root of 0.01 + 0.09 + 0.04. An empty vector yields 0.
    EXPECT_DOUBLE_EQ(dens.Magnitude(MakeVector({0.1, -0.3, 0.2, 0})), 0.3);
    EXPECT_DOUBLE_EQ(dens.Magnitude(MvVector()), 0.0);
    EXPECT_DOUBLE_EQ(MvColorDifference(M::DeltaE76).Magnitude(MakeVector({0.1, -0.3, 0.2, 0})),
        std::sqrt(0.14));
    // Reflectance factors of the status densities.
    const MvVector d = Differ(M::Density, MakeVector({1, 0, 2, 0.5}, Density), MakeVector({0, 0, 1, 0.5}, Density));
    // A density D stands for the factor 10^-D: 1 against 0 is 0.1 - 1 = -0.9, and 2 against 1 is
    // 0.01 - 0.1 = -0.09.
    EXPECT_TRUE(ValuesNear(d, {-0.9, 0, -0.09, 0}, 1e-12));
    EXPECT_DOUBLE_EQ(dens.DeltaE(MakeVector({1, 0, 2, 0.5}, Density), MakeVector({0, 0, 1, 0.5}, Density)), 0.9);
}

TEST(MvColorDifference, AutoAndRaw)
{
    // CIE first colours: DeltaE 76 against any colour the conversion reaches.
    const MvVector lab = Lab3(50, 10, 10);
    const MvVector xyz = ColorConvert(XYZ, Lab3(60, 0, 0));
    EXPECT_TRUE(VectorNear(Differ(M::Auto, lab, xyz), Differ(M::DeltaE76, lab, xyz), 1e-12));
    // Device colours: the one of fewer channels into the other's type.
    const MvVector rgb = MakeVector({255, 0, 0}, RGB);
    const MvVector cmyk = MakeVector({0, 50, 50, 0}, CMYK);
    const MvVector rgbAsCmyk = ColorConvert(CMYK, rgb);
    // RGB has three channels and CMYK four, so in either order RGB is the one converted. The
    // result stays first minus second, so the swap just turns the sign.
    EXPECT_TRUE(VectorNear(Differ(M::Auto, rgb, cmyk), rgbAsCmyk - cmyk, 1e-12));
    EXPECT_TRUE(VectorNear(Differ(M::Auto, cmyk, rgb), cmyk - rgbAsCmyk, 1e-12));
    const MvVector cmy = MakeVector({0, 100, 100}, CMY);
    EXPECT_TRUE(ValuesNear(Differ(M::Auto, rgb, cmy), {0, 0, 0}, 1e-12));
    EXPECT_TRUE(ValuesNear(Differ(M::Auto, cmy, rgb), {0, 0, 0}, 1e-12));
    // Raw: no conversion at all.
    EXPECT_TRUE(ValuesNear(Differ(M::Raw, rgb, cmy), {255, -100, -100}, 0));
    // Without conversion the dimensions must match; one value against three is an error. Sum takes
    // different dimensions, since it subtracts totals: 255 - (50 + 50) = 155.
    EXPECT_MV_ERROR(Differ(M::Raw, MakeVector({1}, Gray), rgb), MvErr::DimMismatch);
    EXPECT_TRUE(ValuesNear(Differ(M::Sum, rgb, cmyk), {155}, 0));
}

TEST(MvColorDifference, XYZMethods)
{
    const MvVector a = MakeVector({40, 30, 20}, XYZ);
    const MvVector b = MakeVector({41, 32, 17}, XYZ);
    EXPECT_TRUE(ValuesNear(Differ(M::XYZ, a, b), {-1, -2, 3}, 1e-12));
    // The length of (-1, -2, 3) is the root of 14; added to it is the spread from the largest to
    // the smallest part, 3 - (-2) = 5.
    EXPECT_TRUE(ValuesNear(Differ(M::Sort, a, b), {std::sqrt(14.0) + 5}, 1e-12));
    EXPECT_TRUE(ValuesNear(Differ(M::Test, a, b), {std::sqrt(14.0), 0}, 1e-12));
    // ISO 20654: lightness of each tristimulus ratio to the D50 white.
    const MvVector w = MvColors::XYZWhiteD50();
    // The factor on X is (66 / 116)^3, the ratio at which L* is 50. White has 100, so the first
    // part is 100 - 50 and the other two are 0.
    const MvVector iso = Differ(M::ISO20654, w, MakeVector({w[0] * 0.18418651851244416, w[1], w[2]}, XYZ));
    EXPECT_TRUE(ValuesNear(iso, {50, 0, 0}, 1e-9));
}

TEST(MvColorDifference, Metamerism)
{
    const MvColorDifference meta(M::Metamerism);
    const MvVector r1 = Bump(0.2, 450, 0.5, 40);
    const MvVector r2 = Bump(0.25, 600, 0.3, 30);
    EXPECT_EQ(meta.DeltaE(r1, r1), 0);
    // Lab colours carry no spectrum: they look alike under both light sources.
    EXPECT_EQ(meta.DeltaE(Lab3(50, 10, 0), Lab3(60, 0, 0)), 0);

    // Builds the expectation from two separate conversions: the Lab difference under D65 minus
    // that under illuminant A. A pair whose difference is the same under both lights gives zero,
    // however unlike the spectra are.
    MvCIETrafo d65(0, 0);
    d65.SetIlluminant(GetD65Spectrum(), 0);
    MvCIETrafo a(0, 0);
    a.SetIlluminant(GetIlluminantASpectrum(), 0);
    const MvVector expected =
        (d65.Convert(Lab, r1) - d65.Convert(Lab, r2)) - (a.Convert(Lab, r1) - a.Convert(Lab, r2));
    const MvVector d = Differ(M::Metamerism, r1, r2);
    EXPECT_TRUE(VectorNear(d, expected, 1e-9));
    EXPECT_GT(d.Norm(), 0.1);
}

TEST(MvColorDifference, MatricesAndVectors)
{
    std::vector<MvVector> first;
    std::vector<MvVector> second;
    for (const LabPair& p : SharedPairs()) {
        first.push_back(p.a);
        second.push_back(p.b);
    }
    second.push_back(Lab3(1, 2, 3));  // b may have more columns
    const MvMatrix a = Columns(first, Lab);
    const MvMatrix b = Columns(second, Lab);
    const MvMatrix ax = ColorConvert(XYZ, a);
    for (const int method : {int(M::Auto), int(M::DeltaE76), int(M::DeltaE94), int(M::DeltaE2000), int(M::H),
             int(M::CMC21), int(M::Spot), int(M::Ch), int(M::DIN99), int(M::Density)}) {
        SCOPED_TRACE(method);
        const MvColorDifference diff(method);
        MvVector fast;
        diff.DeltaEVector(fast, a, b);
        MvVector converted;
        // The first matrix is in XYZ here, so a conversion has to come before the Lab methods;
        // that costs some rounding, and the result is held to 1e-9 instead of near-exact equality.
        diff.DeltaEVector(converted, ax, b);
        MvMatrix vectors;
        diff.DifferenceMatrix(vectors, a, b);
        ASSERT_EQ(fast.GetDim(), 34);
        ASSERT_EQ(vectors.GetCols(), 34);
        EXPECT_EQ(vectors.GetRows(), Differ(method, first[0], second[0]).GetDim());
        EXPECT_EQ(vectors.GetColorType(), 0);
        for (int j = 0; j < 34; ++j) {
            SCOPED_TRACE(j);
            const double one = diff.DeltaE(first[size_t(j)], second[size_t(j)]);
            EXPECT_DOUBLE_EQ(fast[j], one);
            if (j >= 16) {  // past the pairs of opposite hues and near-zero hue differences
                EXPECT_NEAR(converted[j], one, 1e-9);
            }
            EXPECT_DOUBLE_EQ(diff.Magnitude(vectors.GetColumn(j)), one);
        }
    }
    const MvColorDifference de00(M::DeltaE2000);
    MvVector out;
    EXPECT_MV_ERROR(de00.DeltaEVector(out, b, a), MvErr::IndexError);
    MvMatrix m;
    EXPECT_MV_ERROR(de00.DifferenceMatrix(m, b, a), MvErr::IndexError);
    // With no columns in the first matrix the result is empty and its type stays Lab, unlike the
    // untyped results above. For DeltaEVector the second matrix may be empty as well.
    de00.DifferenceMatrix(m, MvMatrix(3, 0, Lab), a);
    EXPECT_EQ(m.GetCols(), 0);
    EXPECT_EQ(m.GetColorType(), Lab);
    de00.DeltaEVector(out, MvMatrix(3, 0, Lab), MvMatrix());
    EXPECT_EQ(out.GetDim(), 0);
    // The result vector is reused: a copy taken from it keeps its values, and a typed
    // vector of another length comes back untyped with one value per pair.
    de00.DeltaEVector(out, a, b);
    const MvVector kept = out;
    const double first0 = kept[0];
    MvVector typed(50, Lab);
    de00.DeltaEVector(typed, a, b);
    EXPECT_EQ(typed.GetDim(), 34);
    EXPECT_EQ(typed.GetColorType(), 0);
    EXPECT_EQ(typed[0], first0);
    // Overwrites out with zeros. kept was copied before, so its first value must not follow; it
    // would if the copy still shared storage that was written in place.
    de00.DeltaEVector(out, b, b);  // all zero now
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(kept[0], first0);
}

TEST(MvColorDifference, SubclassStepsAreUsed)
{
    // A subclass that redefines the difference is not bypassed by the Lab kernels.
    class Halved : public MvColorDifference {
    public:
        Halved() : MvColorDifference(M::DeltaE76) {}
        // Takes the base result and halves it, so the distance 5 of the pair below must come out
        // as 2.5. Any route that skips this override gives 5.
        MvVector& Difference(MvVector& out, const MvVector& a, const MvVector& b) const override
        {
            MvColorDifference::Difference(out, a, b);
            out *= 0.5;
            return out;
        }
    };
    const Halved halved;
    EXPECT_DOUBLE_EQ(halved.DeltaE(Lab3(50, 0, 0), Lab3(50, 3, 4)), 2.5);
    MvVector out;
    halved.DeltaEVector(out, MvMatrix(Lab3(50, 0, 0)), MvMatrix(Lab3(50, 3, 4)));
    EXPECT_TRUE(ValuesNear(out, {2.5}, 1e-12));
}

TEST(MvColorDifference, Errors)
{
    const MvVector lab = Lab3(50, 0, 0);
    // kCount is 38, so 38 is the first number past the range. The constructor takes a bad number
    // without complaint, and the error comes from each call that computes a difference.
    for (const int method : {-1, 38, 1000}) {
        SCOPED_TRACE(method);
        MvColorDifference diff(method);
        MvVector v;
        MvMatrix m;
        EXPECT_MV_ERROR(diff.Difference(v, lab, lab), MvErr::ArgErr);
        EXPECT_MV_ERROR(diff.DeltaE(lab, lab), MvErr::ArgErr);
        EXPECT_MV_ERROR(diff.DifferenceMatrix(m, MvMatrix(lab), MvMatrix(lab)), MvErr::ArgErr);
        EXPECT_MV_ERROR(diff.DeltaEVector(v, MvMatrix(lab), MvMatrix(lab)), MvErr::ArgErr);
    }
    MvColorDifference diff(M::DeltaE2000);
    EXPECT_EQ(diff.GetType(), M::DeltaE2000);
    diff.SetType(M::Ch);
    EXPECT_EQ(diff.GetType(), M::Ch);
    // Values of the type OtherClass cannot be brought to Lab, while a Lab vector with two values
    // has the right type but too few components. The two cases give different errors.
    EXPECT_MV_ERROR(diff.DeltaE(MakeVector({1, 2, 3}, OtherClass), lab), MvErr::WrongDataType);
    EXPECT_MV_ERROR(diff.DeltaE(MakeVector({1, 2}, Lab), lab), MvErr::IndexError);
}

TEST(MvColorDifference, WorkColorTypes)
{
    // Indexed by method number, so the order must follow the method constants. The argument RGB is
    // what a method without a type of its own gives back, such as Sum; the last line shows this
    // with type 0.
    const int expected[M::kCount] = {
        RGB, RGB, Lab, Lab, Luv, Jab, Jab, Lab, Lab, Lab, XYZ, XYZ, XYZ, Lab, Lab, Lab, Lab, Lab, Lab, Lcs,
        Lcs, Lcs, Lcs, Lcs, Lcs, RGB, SpectralDensity, Lab, Lab, XYZ, Lcs, Reflectance, Lab, XYZ, Lab, RGB, Lab, Lab,
    };
    for (int method = 0; method < M::kCount; ++method) {
        SCOPED_TRACE(method);
        EXPECT_EQ(TypeName(MvColorDifference(method).GetWorkColorType(RGB)), TypeName(expected[method]));
    }
    EXPECT_EQ(MvColorDifference(-3).GetWorkColorType(CMYK), CMYK);
    EXPECT_EQ(MvColorDifference(38).GetWorkColorType(CMYK), CMYK);
    EXPECT_EQ(MvColorDifference(M::Sum).GetWorkColorType(0), 0);
}

TEST(MvColorDifference, ParseMethodNames)
{
    // The position in both lists is the method number expected from the parser, so a new method
    // needs its long and short name at the same index.
    const char* names[M::kCount] = {"Delta-Auto", "Delta-Raw", "DeltaE-76", "Delta-LCh", "Delta-Luv", "Delta-JCh",
        "Delta-Jab", "DeltaE-94", "DeltaE-2000", "DeltaE-DIN99", "DeltaE-DIN99d", "DeltaE-94-Kuehni", "Delta-XYZ",
        "Delta-ab", "Delta-LC", "Delta-Lh", "Delta-L", "Delta-C", "Delta-H", "Delta-Lcsh", "Delta-OOGv1",
        "Delta-Perceptual", "Delta-Colorimetric", "Delta-Saturation", "Delta-Lcs", "Delta-RGB", "Delta-Density",
        "Delta-CMC 1:1", "Delta-CMC 2:1", "Delta-Sort", "Delta-Test", "Metamerism (D65/A)", "Delta-Lab-Neutral",
        "Delta-ISO20654", "Delta-Spot", "Delta-Sum", "Delta-Lab-Dark", "Delta-Ch"};
    const char* shortNames[M::kCount] = {"Delta", "dRaw", "dE76", "dLCh", "dLuv", "dJCh", "dJab", "dE94", "dE00",
        "dE99", "dE99d", "dE94K", "dXYZ", "dab", "dLC", "dLh", "dL", "dC", "dH", "dLcsh", "dOOGv1", "dPerc", "dCol",
        "dSat", "dLcs", "dRGB", "dDens", "dCMC11", "dCMC21", "dSort", "dTest", "dMetam", "dLabN", "dISO20654",
        "dSpot", "dSum", "dLabD", "Delta-Ch"};
    for (int i = 0; i < M::kCount; ++i) {
        EXPECT_EQ(ParseColorDifferenceMethod(names[i]), i) << names[i];
        EXPECT_EQ(ParseColorDifferenceMethod(shortNames[i]), i) << shortNames[i];
    }
    struct Case {
        const char* text;
        int method;
    };
    // Matching is exact in case and length, so deltae-76 and a trailing blank fail. A leading
    // number is read and the rest ignored, as with 12 apples, but it must lie from 1 to 37: 0 is
    // refused although Auto is method 0.
    const Case cases[] = {
        {"DeltaE-2000", 8}, {"dE00", 8}, {"dE2000", 8}, {"8", 8}, {"Delta-Auto", 0}, {"Delta", 0}, {"Auto", 0},
        {"0", -1}, {"deltae-76", -1}, {"DeltaE-76 ", -1}, {"Nothing", -1}, {"", -1}, {"37", 37}, {"38", -1},
        {"12 apples", 12}, {"CIECAM02", 5}, {"Perceptual", 21}, {"dPerc", 21}, {"-3", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseColorDifferenceMethod(c.text), c.method) << '"' << c.text << '"';
    EXPECT_EQ(ParseColorDifferenceMethod(nullptr), -1);
}

// Differences 0, 2 and 4 of patches 0, 2 and 3 of four: a* -60, 0 and 60 at L* 55, b* 45;
// patch 1, not compared, grey at L* 80.
TEST(MvColorDifference, DifferenceRampRunsFromGreenToRedOverTheLargest)
{
    // The a* value is -60 + 120 * d / largest: with a largest of 4, 2 gives 0 and 1 gives -30.
    // Negative and NaN differences count as 0, and when the largest is 0 or infinite the compared
    // patches stay at the green end.
    const struct {
        const char* name;
        std::vector<double> deltaE;
        std::vector<double> a;  // of patches 0, 2 and 3
    } cases[] = {
        {"proportional", {0, 2, 4}, {-60, 0, 60}},
        {"negative as none", {-1, 1, 4}, {-60, -30, 60}},
        {"not a number as none", {NAN, 2, 4}, {-60, 0, 60}},
        {"infinite largest", {1, 2, INFINITY}, {-60, -60, -60}},
        {"all zero", {0, 0, 0}, {-60, -60, -60}},
    };
    MvArray<int> patches;
    for (int p : {0, 2, 3})
        patches.Append(p);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MvMatrix colors = DifferenceRampColors(4, patches, MakeVector(c.deltaE));
        ASSERT_EQ(colors.GetCols(), 4);
        EXPECT_EQ(colors.GetColorType(), int(MvColorType::Lab));
        EXPECT_TRUE(ValuesNear(colors.GetColumn(1), {80, 0, 0}, 0));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(ValuesNear(colors.GetColumn(patches[i]), {55, c.a[size_t(i)], 45}, 1e-12)) << i;
    }
    EXPECT_EQ(DifferenceRampColors(2, MvArray<int>(), MvVector(0)).GetCols(), 2);
    // Patch 3 does not exist among three patches, which are numbered 0 to 2; in the next check
    // three patches meet just two differences.
    EXPECT_MV_ERROR(DifferenceRampColors(3, patches, MakeVector({0, 1, 2})), MvErr::IndexError);
    EXPECT_MV_ERROR(DifferenceRampColors(4, patches, MakeVector({0, 1})), MvErr::DimMismatch);
}
