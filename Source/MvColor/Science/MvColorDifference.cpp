#include "MvColor/Science/MvColorDifference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "MvColor/Science/MvBuildOnce.h"
#include "MvColor/Science/MvCIELab.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvDIN99.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"

namespace {

namespace M = MvColorDiffMethod;
using namespace MvColorType;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr double kDegreesPerRadian = 180.0 / kPi;
constexpr double k25Pow7 = 6103515625.0;  // 25^7 of CIEDE2000

struct MethodInfo {
    const char* name;
    const char* shortName;  // the parser's second list
    int32_t workType;       // 0: the caller's default
};

constexpr MethodInfo kMethods[M::kCount] = {
    {"Delta-Auto", "Delta", None},
    {"Delta-Raw", "dRaw", None},
    {"DeltaE-76", "dE76", Lab},
    {"Delta-LCh", "dLCh", Lab},
    {"Delta-Luv", "dLuv", Luv},
    {"Delta-JCh", "dJCh", Jab},
    {"Delta-Jab", "dJab", Jab},
    {"DeltaE-94", "dE94", Lab},
    {"DeltaE-2000", "dE00", Lab},
    {"DeltaE-DIN99", "dE99", Lab},
    {"DeltaE-DIN99d", "dE99d", XYZ},
    {"DeltaE-94-Kuehni", "dE94K", XYZ},
    {"Delta-XYZ", "dXYZ", XYZ},
    {"Delta-ab", "dab", Lab},
    {"Delta-LC", "dLC", Lab},
    {"Delta-Lh", "dLh", Lab},
    {"Delta-L", "dL", Lab},
    {"Delta-C", "dC", Lab},
    {"Delta-H", "dH", Lab},
    {"Delta-Lcsh", "dLcsh", Lcs},
    {"Delta-OOGv1", "dOOGv1", Lcs},
    {"Delta-Perceptual", "dPerc", Lcs},
    {"Delta-Colorimetric", "dCol", Lcs},
    {"Delta-Saturation", "dSat", Lcs},
    {"Delta-Lcs", "dLcs", Lcs},
    {"Delta-RGB", "dRGB", RGB},
    {"Delta-Density", "dDens", SpectralDensity},
    {"Delta-CMC 1:1", "dCMC11", Lab},
    {"Delta-CMC 2:1", "dCMC21", Lab},
    {"Delta-Sort", "dSort", XYZ},
    {"Delta-Test", "dTest", Lcs},
    {"Metamerism (D65/A)", "dMetam", Reflectance},
    {"Delta-Lab-Neutral", "dLabN", Lab},
    {"Delta-ISO20654", "dISO20654", XYZ},
    {"Delta-Spot", "dSpot", Lab},
    {"Delta-Sum", "dSum", None},
    {"Delta-Lab-Dark", "dLabD", Lab},
    {"Delta-Ch", "Delta-Ch", Lab},
};

double Sq(double x) { return x * x; }

double Pow7(double x)
{
    const double x2 = x * x;
    const double x3 = x2 * x;
    return x3 * x3 * x;
}

// Lab kernels over (L, a, b) triples p (first colour) and q (second). Each writes its
// components to out and returns their count.

// (dL, dC, dH); dH negative when b2 a1 > b1 a2.
[[gnu::always_inline]] inline int LChSplit(const double* p, const double* q, double* out)
{
    const double c1 = std::sqrt(p[1] * p[1] + p[2] * p[2]);
    const double c2 = std::sqrt(q[1] * q[1] + q[2] * q[2]);
    const double da = p[1] - q[1];
    const double db = p[2] - q[2];
    const double dc = c1 - c2;
    double dh = std::sqrt(std::fabs(da * da + db * db - dc * dc));
    if (q[2] * p[1] > p[2] * q[1])
        dh = -dh;
    out[0] = p[0] - q[0];
    out[1] = dc;
    out[2] = dh;
    return 3;
}

int DeltaE94(const double* p, const double* q, double* out)
{
    LChSplit(p, q, out);
    const double c1 = std::sqrt(p[1] * p[1] + p[2] * p[2]);
    const double c2 = std::sqrt(q[1] * q[1] + q[2] * q[2]);
    const double c = std::sqrt(c1 * c2);
    out[1] /= 1.0 + 0.045 * c;
    out[2] /= 1.0 + 0.015 * c;
    return 3;
}

// Branch-free forms of the functions CIEDE2000 needs, for the ranges it needs them on, so
// that a loop over many pairs compiles to vector code. Each keeps within a few units in the
// last place of the library function.

// Taylor coefficients, lowest power first: (-1)^k / (2k + 1) of atan to z^21 in z^2,
// 1 / n! of exp to r^13, (-1)^k / (2k + 1)! of sin to x^17 in x^2.
template <int N> struct Series {
    double c[N];
};

constexpr Series<11> kAtanSeries = [] {
    Series<11> s{};
    for (int k = 0; k < 11; ++k)
        s.c[k] = (k % 2 ? -1.0 : 1.0) / (2 * k + 1);
    return s;
}();

constexpr Series<14> kExpSeries = [] {
    Series<14> s{};
    double factorial = 1.0; // exact to 22!
    for (int n = 0; n < 14; ++n) {
        factorial *= n > 0 ? n : 1;
        s.c[n] = 1.0 / factorial;
    }
    return s;
}();

constexpr Series<9> kSinSeries = [] {
    Series<9> s{};
    double factorial = 1.0;
    for (int k = 0; k < 9; ++k) {
        if (k > 0)
            factorial *= double(2 * k) * double(2 * k + 1);
        s.c[k] = (k % 2 ? -1.0 : 1.0) / factorial;
    }
    return s;
}();

constexpr int CeilLog2(int n)
{
    return n <= 1 ? 0 : 1 + CeilLog2((n + 1) / 2);
}

// The N coefficients from c at x by Estrin's scheme: the lower half (a power of two) plus
// x^half times the upper half, recursively, with power[k] = x^(2^k). About log2(N)
// dependent steps instead of Horner's N, which matters for one pair at a time; unrolled
// at compile time, so that a loop over pairs around it still runs on vectors.
template <int N> [[gnu::always_inline]] inline double EstrinPart(const double* c, const double* power)
{
    if constexpr (N == 1) {
        return c[0];
    } else {
        constexpr int k = CeilLog2(N) - 1;
        constexpr int half = 1 << k;
        return EstrinPart<half>(c, power) + power[k] * EstrinPart<N - half>(c + half, power);
    }
}

template <int N> [[gnu::always_inline]] inline double Estrin(const Series<N>& s, double x)
{
    double power[CeilLog2(N) + 1];
    power[0] = x;
    for (int k = 1; k <= CeilLog2(N); ++k)
        power[k] = power[k - 1] * power[k - 1];
    return EstrinPart<N>(s.c, power);
}

// atan(z) for |z| <= tan(pi/16) = 0.199: the first term left out, z^23 / 23, is below
// 4e-18.
[[gnu::always_inline]] inline double AtanSmall(double z)
{
    return z * Estrin(kAtanSeries, z * z);
}

// The angle of a vector (x, y) other than zero in [0, 2 pi): atan2(y, x), moved up by a turn
// when negative. The vector is folded into the first octant, lo / hi = tan in [0, 1], and
// rotated back by the nearest multiple of pi/8 with one division:
// atan(lo / hi) = k pi/8 + atan((lo - u hi) / (hi + u lo)) with u = tan(k pi/8); the
// rounding of u = sqrt 2 - 1 moves the angle by less than 3e-17.
[[gnu::always_inline]] inline double Angle(double x, double y)
{
    constexpr double kTanPi16 = 0.19891236737965800691; // tan(pi/16)
    constexpr double kTan3Pi16 = 0.66817863791929891999; // tan(3 pi/16)
    constexpr double kTanPi8 = 0.41421356237309504880; // tan(pi/8) = sqrt 2 - 1
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const double lo = std::min(ax, ay);
    const double hi = std::max(ax, ay);
    const bool above1 = lo > kTanPi16 * hi;
    const bool above3 = lo > kTan3Pi16 * hi;
    const double u = above3 ? 1.0 : above1 ? kTanPi8 : 0.0;
    const double base = above3 ? 0.25 * kPi : above1 ? 0.125 * kPi : 0.0;
    const double octant = base + AtanSmall((lo - u * hi) / (hi + u * lo));
    const double quadrant = ay > ax ? 0.5 * kPi - octant : octant;
    const double half = x < 0.0 ? kPi - quadrant : quadrant;
    return y < 0.0 ? 2.0 * kPi - half : half;
}

// e^x for -700 <= x <= 0: x = k ln 2 + r with |r| <= ln 2 / 2 (ln 2 in two parts, the first
// with its low 32 bits zero so that k times it is exact; the split of fdlibm), e^r by its
// series (the first term left out, r^14 / 14!, is below 5e-18), and 2^k made in the
// exponent bits: adding 1.5 * 2^52 rounds to the integer k and leaves it in the low bits.
[[gnu::always_inline]] inline double ExpNegative(double x)
{
    constexpr double kLog2e = 1.44269504088896340736;
    constexpr double kLn2Hi = 6.93147180369123816490e-01;
    constexpr double kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kRound = 6755399441055744.0; // 1.5 * 2^52
    const double shifted = x * kLog2e + kRound;
    const double k = shifted - kRound;
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    const double p = Estrin(kExpSeries, r);
    // The low bits of shifted hold k + 1.5 * 2^52; k + 1023 (1 to 1023) shifted into the
    // exponent field is 2^k.
    const uint64_t scale = (std::bit_cast<uint64_t>(shifted) + 1023u) << 52;
    return p * std::bit_cast<double>(scale);
}

// sin(x) for 0 <= x <= pi/3: the first term left out, x^19 / 19!, is below 3e-17.
[[gnu::always_inline]] inline double SinSmall(double x)
{
    return x * Estrin(kSinSeries, x * x);
}

// The chroma-adjusted a' of both colours and their chromas C'.
struct PrimedChroma {
    double a1p, a2p, c1p, c2p;
};

[[gnu::always_inline]] inline PrimedChroma PrimeChroma(double a1, double b1, double a2, double b2)
{
    const double cMean = 0.5 * (std::sqrt(a1 * a1 + b1 * b1) + std::sqrt(a2 * a2 + b2 * b2));
    const double cMean7 = Pow7(cMean);
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + k25Pow7)));
    PrimedChroma r;
    r.a1p = (1.0 + g) * a1;
    r.a2p = (1.0 + g) * a2;
    r.c1p = std::sqrt(r.a1p * r.a1p + b1 * b1);
    r.c2p = std::sqrt(r.a2p * r.a2p + b2 * b2);
    return r;
}

// The hue difference term dH' and the cosine and sine of the mean hue h' from the
// components alone, where both chromas are above zero and the hues are not within
// rounding of opposite, where the mean hue jumps by half a turn. Returns false otherwise
// (the angles then decide). Without branches: both forms are computed and one chosen, and
// the values of a false return are not used. hMean in radians, [0, 2 pi).
[[gnu::always_inline]] inline bool HueTermsFromComponents(double a1p, double b1, double c1p, double a2p,
    double b2, double c2p, double& dHp, double& ch, double& sh, double& hMean)
{
    const double dot = a1p * a2p + b1 * b2;
    const double cross = b1 * a2p - a1p * b2;  // c1' c2' sin(h1' - h2')
    const double cc = c1p * c2p;
    const bool acute = dot > 0.0;
    const double sign = cross > 0.0 ? 1.0 : -1.0;
    // dH' = 2 sqrt(c1' c2') sin(dh'/2), by the half-angle identity and without
    // cancellation: cross sqrt(2 / (cc + dot)) within a right angle, else
    // sign sqrt(2 (cc - dot)).
    dHp = (acute ? cross : sign) * std::sqrt(acute ? 2.0 / (cc + dot) : 2.0 * (cc - dot));
    // Within a right angle the mean hue bisects the two hue directions; across more, the
    // bisector is normal to the difference of the directions, on the side of the shorter
    // arc.
    const double mx = acute ? a1p * c2p + a2p * c1p : sign * (b1 * c2p - b2 * c1p);
    const double my = acute ? b1 * c2p + b2 * c1p : -sign * (a1p * c2p - a2p * c1p);
    const double m = std::sqrt(mx * mx + my * my);
    ch = mx / m;
    sh = my / m;
    hMean = Angle(mx, my);
    return (c1p > 0.0) & (c2p > 0.0) & (acute | (std::fabs(cross) >= 1e-9 * cc));
}

// CIEDE2000 from the hue terms on: v = (dL'/SL, dC'/SC, dH'/SH), and the squared difference
// with the rotation term, |v|^2 + RT v1 v2, as the return value. hMean in radians,
// [0, 2 pi).
[[gnu::always_inline]] inline double DeltaE2000Terms(
    double l1, double l2, double c1p, double c2p, double dHp, double ch, double sh, double hMean, double* v)
{
    constexpr double kCos30 = 0.86602540378443864676, kSin30 = 0.5;
    constexpr double kCos6 = 0.99452189536827333692, kSin6 = 0.10452846326765347140;
    constexpr double kCos63 = 0.45399049973954679156, kSin63 = 0.89100652418836786236;
    const double lMean = 0.5 * (l1 + l2);
    const double cMeanP = 0.5 * (c1p + c2p);

    // T from cos and sin of the mean hue alone: the multiple angles by their identities.
    const double c2h = 2.0 * ch * ch - 1.0;
    const double s2h = 2.0 * sh * ch;
    const double c3h = ch * (4.0 * ch * ch - 3.0);
    const double s3h = sh * (3.0 - 4.0 * sh * sh);
    const double c4h = 2.0 * c2h * c2h - 1.0;
    const double s4h = 2.0 * s2h * c2h;
    const double t = 1.0 - 0.17 * (ch * kCos30 + sh * kSin30) + 0.24 * c2h
        + 0.32 * (c3h * kCos6 - s3h * kSin6) - 0.20 * (c4h * kCos63 + s4h * kSin63);

    const double l50 = Sq(lMean - 50.0);
    const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sc = 1.0 + 0.045 * cMeanP;
    const double shue = 1.0 + 0.015 * cMeanP * t;
    // The exponent lies in [-121, 0] for a mean hue in [0, 360) degrees, and twice dTheta
    // in [0, pi/3].
    const double dTheta
        = 30.0 * kRadiansPerDegree * ExpNegative(-Sq((hMean * kDegreesPerRadian - 275.0) / 25.0));
    const double cMeanP7 = Pow7(cMeanP);
    const double rt = -SinSmall(2.0 * dTheta) * 2.0 * std::sqrt(cMeanP7 / (cMeanP7 + k25Pow7));

    v[0] = (l1 - l2) / sl;
    v[1] = (c1p - c2p) / sc;
    v[2] = dHp / shue;
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + rt * v[1] * v[2];
}

// The CIEDE2000 terms v of a pair and its squared difference, the hue terms from the
// components or, where those do not serve, the angles.
double DeltaE2000Squared(const double* p, const double* q, double* v)
{
    const double l1 = p[0], a1 = p[1], b1 = p[2];
    const double l2 = q[0], a2 = q[1], b2 = q[2];
    const PrimedChroma pc = PrimeChroma(a1, b1, a2, b2);
    double dHp;
    double ch;
    double sh;
    double hMean; // radians in [0, 2 pi)
    if (!HueTermsFromComponents(pc.a1p, b1, pc.c1p, pc.a2p, b2, pc.c2p, dHp, ch, sh, hMean)) {
        double h1p = std::atan2(b1, pc.a1p);
        if (h1p < 0.0)
            h1p += 2.0 * kPi;
        double h2p = std::atan2(b2, pc.a2p);
        if (h2p < 0.0)
            h2p += 2.0 * kPi;
        double dhp = h1p - h2p;
        if (dhp > kPi)
            dhp -= 2.0 * kPi;
        else if (dhp < -kPi)
            dhp += 2.0 * kPi;
        dHp = 2.0 * std::sqrt(pc.c1p * pc.c2p) * std::sin(0.5 * dhp);
        hMean = 0.5 * (h1p + h2p);
        if (std::fabs(h1p - h2p) > kPi)
            hMean += h1p + h2p < 2.0 * kPi ? kPi : -kPi;
        ch = std::cos(hMean);
        sh = std::sin(hMean);
    }
    return DeltaE2000Terms(l1, l2, pc.c1p, pc.c2p, dHp, ch, sh, hMean, v);
}

int DeltaE2000(const double* p, const double* q, double* out)
{
    double v[3];
    const double e2 = DeltaE2000Squared(p, q, v);
    // The rotation term folded into the length, so that the vector's length is dE00 (no
    // scaling for equal colours).
    const double s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const double f = s > 0.0 ? std::sqrt(std::fabs(e2 / s)) : 1.0;
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] * f;
    return 3;
}

// dE00 straight from its square, without the vector.
double DeltaE2000Length(const double* p, const double* q)
{
    double v[3];
    return std::sqrt(std::fabs(DeltaE2000Squared(p, q, v)));
}

// CIEDE2000 of many pairs in blocks: a loop without branches or calls over a block, which
// the compiler turns into vector code, marks the pairs whose hues the angles must decide
// (no chroma, opposite hues: rare), and the per-pair kernel then redoes those. Every other
// result is DeltaE2000Length's to the last bit: the same operations in the same order.
constexpr int kPairBlock = 256;

struct LabArrays {
    const double* l;
    const double* a;
    const double* b;
};

[[gnu::always_inline]] inline void DeltaE2000Block(
    LabArrays p, LabArrays q, double* __restrict out, unsigned char* __restrict redo, int n)
{
    for (int j = 0; j < n; ++j) {
        const double b1 = p.b[j];
        const double b2 = q.b[j];
        const PrimedChroma pc = PrimeChroma(p.a[j], b1, q.a[j], b2);
        double dHp;
        double ch;
        double sh;
        double hMean;
        const bool ok = HueTermsFromComponents(pc.a1p, b1, pc.c1p, pc.a2p, b2, pc.c2p, dHp, ch, sh, hMean);
        double v[3];
        out[j] = std::sqrt(std::fabs(DeltaE2000Terms(p.l[j], q.l[j], pc.c1p, pc.c2p, dHp, ch, sh, hMean, v)));
        redo[j] = !ok;
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define MV_LAB_PAIRS_AVX2 1
// The block loops compiled for AVX2 (four pairs a register), chosen at run time where the
// processor has it.
__attribute__((target("avx2"))) void DeltaE2000BlockAvx2(
    LabArrays p, LabArrays q, double* __restrict out, unsigned char* __restrict redo, int n)
{
    DeltaE2000Block(p, q, out, redo, n);
}
#endif

void DeltaE2000BlockDefault(
    LabArrays p, LabArrays q, double* __restrict out, unsigned char* __restrict redo, int n)
{
    DeltaE2000Block(p, q, out, redo, n);
}

// CMC(l:c) with c = 1 and the first colour as the reference. Without branches, so that a
// loop over many pairs compiles to vector code.
[[gnu::always_inline]] inline int DeltaECMC(const double* p, const double* q, double l, double* out)
{
    LChSplit(p, q, out);
    const double l1 = p[0];
    const double c1 = std::sqrt(p[1] * p[1] + p[2] * p[2]);
    const double c14 = Sq(c1 * c1);
    const double f = std::sqrt(c14 / (c14 + 1900.0));
    // T from the hue's cosine and sine: cos(h + k) by the sum identity. The hue lies
    // outside [164, 345] degrees on the open arc from 345 to 164, under half a turn, so
    // the test is two cross products. Without chroma T has no weight (f = 0). T jumps at
    // both bounds, so their cosines and sines are those of the bounds in radians rounded
    // to double, 164 * (pi / 180): a colour on a bound keeps its side.
    constexpr double kCos164 = -0.96126169593831889, kSin164 = 0.27563735581699922;
    constexpr double kCos345 = 0.96592582628906831, kSin345 = -0.25881904510252068;
    constexpr double kCos168 = -0.97814760073380563793, kSin168 = 0.20791169081775933699;
    constexpr double kCos35 = 0.81915204428899178967, kSin35 = 0.57357643635104609616;
    const double ch = p[1] / c1;
    const double sh = p[2] / c1;
    const bool outside = (kCos345 * sh - kSin345 * ch > 0.0) & (ch * kSin164 - sh * kCos164 > 0.0);
    const double tOutside = 0.36 + std::fabs(0.4 * (ch * kCos35 - sh * kSin35));
    const double tInside = 0.56 + std::fabs(0.2 * (ch * kCos168 - sh * kSin168));
    const double t = c1 > 0.0 ? (outside ? tOutside : tInside) : 0.0;
    const double slLight = 0.040975 * l1 / (1.0 + 0.01765 * l1);
    const double sl = l1 < 16.0 ? 0.511 : slLight;
    const double sc = 0.0638 * c1 / (1.0 + 0.0131 * c1) + 0.638;
    const double shue = sc * (f * t + 1.0 - f);
    out[0] /= l * sl;
    out[1] /= sc;
    out[2] /= shue;
    return 3;
}

// CMC of many pairs: the same loop form as CIEDE2000's, without pairs to redo.
[[gnu::always_inline]] inline void DeltaECMCBlock(
    LabArrays p, LabArrays q, double l, double* __restrict out, int n)
{
    for (int j = 0; j < n; ++j) {
        const double a[3] = {p.l[j], p.a[j], p.b[j]};
        const double b[3] = {q.l[j], q.a[j], q.b[j]};
        double v[3];
        DeltaECMC(a, b, l, v);
        out[j] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
}

#if defined(MV_LAB_PAIRS_AVX2)
__attribute__((target("avx2"))) void DeltaECMCBlockAvx2(
    LabArrays p, LabArrays q, double l, double* __restrict out, int n)
{
    DeltaECMCBlock(p, q, l, out, n);
}
#endif

void DeltaECMCBlockDefault(LabArrays p, LabArrays q, double l, double* __restrict out, int n)
{
    DeltaECMCBlock(p, q, l, out, n);
}

void DeltaECMCPairs(LabArrays p, LabArrays q, double l, double* out, int64_t count)
{
#if defined(MV_LAB_PAIRS_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    for (int64_t start = 0; start < count; start += kPairBlock) {
        const int n = int(std::min<int64_t>(kPairBlock, count - start));
        const LabArrays ps{p.l + start, p.a + start, p.b + start};
        const LabArrays qs{q.l + start, q.a + start, q.b + start};
#if defined(MV_LAB_PAIRS_AVX2)
        if (avx2)
            DeltaECMCBlockAvx2(ps, qs, l, out + start, n);
        else
#endif
            DeltaECMCBlockDefault(ps, qs, l, out + start, n);
    }
}

// The methods that work on two Lab triples alone; -1 for the others.
int LabKernel(int method, const double* p, const double* q, double* out)
{
    switch (method) {
    case M::DeltaE76:
        out[0] = p[0] - q[0];
        out[1] = p[1] - q[1];
        out[2] = p[2] - q[2];
        return 3;
    case M::LCh: return LChSplit(p, q, out);
    case M::DeltaE94: return DeltaE94(p, q, out);
    case M::DeltaE2000: return DeltaE2000(p, q, out);
    case M::ab:
        out[0] = p[1] - q[1];
        out[1] = p[2] - q[2];
        return 2;
    case M::LC:
    case M::Lh:
    case M::L:
    case M::C:
    case M::H: {
        double s[3];
        LChSplit(p, q, s);
        if (method == M::LC) {
            out[0] = s[0];
            out[1] = s[1];
            return 2;
        }
        if (method == M::Lh) {
            out[0] = s[0];
            out[1] = s[2];
            return 2;
        }
        out[0] = s[method == M::L ? 0 : method == M::C ? 1 : 2];
        return 1;
    }
    case M::CMC11: return DeltaECMC(p, q, 1.0, out);
    case M::CMC21: return DeltaECMC(p, q, 2.0, out);
    case M::LabNeutral:
    case M::LabDark: {
        double d0 = p[0] - q[0], d1 = p[1] - q[1], d2 = p[2] - q[2];
        // Differences below 1 shrink, larger ones grow: d (|d| + 1) / 2.
        if (method == M::LabNeutral) {
            d1 = d1 * (std::fabs(d1) + 1.0) / 2.0;
            d2 = d2 * (std::fabs(d2) + 1.0) / 2.0;
        } else {
            d0 = d0 * (std::fabs(d0) + 1.0) / 2.0;
        }
        out[0] = d0;
        out[1] = d1;
        out[2] = d2;
        return 3;
    }
    case M::Spot: {
        double s[3];
        LChSplit(p, q, s);
        DeltaE2000(p, q, out);
        out[0] = std::copysign(std::max(std::fabs(out[0]), 0.4 * std::fabs(s[0])), out[0]);
        out[1] = std::copysign(std::max(std::fabs(out[1]), 0.4 * std::fabs(s[1])), out[1]);
        return 3;
    }
    case M::Ch: out[0] = std::sqrt(Sq(p[1] - q[1]) + Sq(p[2] - q[2])); return 1;
    default: return -1;
    }
}

bool IsLabKernelMethod(int method)
{
    switch (method) {
    case M::DeltaE76: case M::LCh: case M::DeltaE94: case M::DeltaE2000: case M::ab: case M::LC: case M::Lh:
    case M::L: case M::C: case M::H: case M::CMC11: case M::CMC21: case M::LabNeutral: case M::LabDark:
    case M::Spot: case M::Ch:
        return true;
    default:
        return false;
    }
}

// The Lab triple of a colour: its values when it is Lab already, else a converted copy.
const double* LabValues(const MvVector& color, MvVector& holder)
{
    holder = ColorConvert(Lab, color);
    if (holder.GetDim() < 3)
        MV_RAISE(IndexError, "Lab colour with fewer than three channels");
    return holder.GetBuffer();
}

MvVector& FromValues(MvVector& out, const double* values, int n)
{
    out = MvVector(n, None, values);
    return out;
}

// Lcs coordinates of a colour with the chromatic weights of the weighted Lcs methods.
void LcsValues(const MvVector& color, bool weighted, double& l, double& c, double& s)
{
    const MvVector lcs = ColorConvert(Lcs, color);
    l = lcs[0];
    c = lcs[1];
    s = lcs[2];
    if (weighted) {
        c *= 1.3;
        s *= 0.95;
    }
}

struct LcsConstants {
    double k, pMin, pMax, q, r;
};

constexpr LcsConstants kPerceptual{2.0, 0.25, 0.65, 0.0, -0.0003};
constexpr LcsConstants kSaturation{6.0, 0.5, 1.0, 0.25, -0.0004};

MvVector& LcsDifference(MvVector& out, int method, const MvVector& a, const MvVector& b)
{
    double l1, c1, s1, l2, c2, s2;
    const bool weighted = method != M::Lcsh;
    LcsValues(a, weighted, l1, c1, s1);
    LcsValues(b, weighted, l2, c2, s2);
    const double ch1 = std::sqrt(c1 * c1 + s1 * s1);
    const double ch2 = std::sqrt(c2 * c2 + s2 * s2);
    const double d2 = Sq(c1 - c2) + Sq(s1 - s2);
    const double lSign = l2 > l1 ? -1.0 : 1.0;
    const double cSign = ch2 > ch1 ? -1.0 : 1.0;
    const double hSign = s2 * c1 > c2 * s1 ? -1.0 : 1.0;

    if (method == M::OOGv1) {
        double w = std::fabs(ch1 - ch2);
        const double hue = std::sqrt(std::fabs(d2 - w * w));
        const double dl = std::fabs(l1 - l2);
        // E: the lightness the chroma reduction would aim at; B weighs the lightness
        // difference by the side of E the colours lie on.
        double e;
        double bl;
        if (ch1 > ch2) {
            e = l1 - (1.0 - ch2 / ch1) * std::min(0.5, 0.01 * ch1) * (l1 - 50.0);
            bl = 0.4 * (std::fabs(e - l2) - std::fabs(e - l1)) + 0.6 * dl;
        } else if (ch2 > ch1) {
            e = l2 - (1.0 - ch1 / ch2) * std::min(0.5, 0.01 * ch2) * (l2 - 50.0);
            bl = 0.4 * (std::fabs(e - l1) - std::fabs(e - l2)) + 0.6 * dl;
        } else {
            e = (l1 + l2) / 2.0;
            bl = dl;
        }
        const double g = std::sqrt(std::fabs(ch1 * ch2));
        double h = 1.0 / (1.0 + 0.01 * g);
        if (g > 30.0) {
            h *= std::max(0.2, 0.01 * e);
        } else if (g > 10.0) {
            const double u = (g - 10.0) / 20.0;
            const double m = 3.0 * u * u - 2.0 * u * u * u;
            h *= std::max(0.2, 0.01 * e) * m + (1.0 - m);
        }
        w = w * (h * w + 2.0) / (w + 2.0);
        out = MvVector(3, None, lSign * bl, cSign * w, hSign * hue);
        return out;
    }

    const double dc0 = ch1 - ch2;
    double chroma;
    double hue;
    if (ch1 > 0.0 && ch2 > 0.0 && ch1 != ch2) {
        // The colour of larger chroma scaled down to the smaller chroma: the hue part is
        // what remains between them; both parts split d2 in proportion.
        const double u1 = ch1 > ch2 ? ch2 / ch1 : 1.0;
        const double u2 = ch2 > ch1 ? ch1 / ch2 : 1.0;
        const double j = Sq(u1 * c1 - u2 * c2) + Sq(u1 * s1 - u2 * s2);
        const double den = j + dc0 * dc0;
        const double rho = den > 0.0 ? d2 / den : 0.0;
        chroma = std::sqrt(rho * dc0 * dc0);
        hue = std::sqrt(rho * j);
    } else {
        chroma = std::fabs(dc0);
        hue = std::sqrt(std::fabs(d2 - dc0 * dc0));
    }
    if (method != M::Lcsh) {
        const LcsConstants& k = method == M::Saturation ? kSaturation : kPerceptual;
        const double cMin = std::min(ch1, ch2);
        const double lm = ((ch2 * ch2 + 1.0) * l2 + (ch1 * ch1 + 1.0) * l1) / (ch1 * ch1 + ch2 * ch2 + 2.0);
        const double kc = std::exp(-0.0005 * cMin * cMin) * (k.pMax - k.pMin) + k.pMin;
        const double x = std::exp(std::min(0.01 * (cMin + lm), 1.0) * Sq(100.0 - lm) * k.r);
        const double f = (x * (1.0 - k.q) + k.q) * kc;
        chroma = chroma * (f * chroma + k.k) / (chroma + k.k);
    }
    out = MvVector(3, None, lSign * std::fabs(l1 - l2), cSign * chroma, hSign * hue);
    return out;
}

// The two light sources of the metamerism index, built once per process.
struct MetamerismTrafos {
    MvObjectPtr<MvDefaultColorTrafo> d65;
    MvObjectPtr<MvDefaultColorTrafo> a;
};

const MetamerismTrafos& GetMetamerismTrafos()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MetamerismTrafos trafos = [] {
        MetamerismTrafos t;
        t.d65.Adopt(new MvDefaultColorTrafo(0, 0));
        t.d65->SetIlluminant(GetD65Spectrum(), 0.0);
        t.a.Adopt(new MvDefaultColorTrafo(0, 0));
        t.a->SetIlluminant(GetIlluminantASpectrum(), 0.0);
        return t;
    }();
    return trafos;
}

// CIELAB after Kuehni's change of X, relative to the D50 white changed alike.
MvVector KuehniLab(const MvVector& color)
{
    static const MvVector kWhite = [] {
        MvVector w = MvColors::XYZWhiteD50();
        w[0] = 1.06 * w[0] - 0.1 * w[2];
        return w;
    }();
    MvVector xyz = ColorConvert(XYZ, color);
    xyz[0] = 1.06 * xyz[0] - 0.1 * xyz[2];
    return XYZToLab(xyz, kWhite);
}

MvVector& VectorDifference(MvVector& out, const MvVector& a, const MvVector& b)
{
    out = a - b;
    out.SetColorType(None);
    return out;
}

MvVector& ConvertedDifference(MvVector& out, int type, const MvVector& a, const MvVector& b)
{
    return VectorDifference(out, ColorConvert(type, a), ColorConvert(type, b));
}

// The method a Lab kernel can serve for these two colours without any conversion, or -1.
int DirectLabMethod(int method, int typeA, int typeB)
{
    if (typeA != Lab || typeB != Lab)
        return -1;
    return method == M::Auto ? int(M::DeltaE76) : method;
}

double Norm(const double* v, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += v[i] * v[i];
    return std::sqrt(s);
}

// The length of a Lab kernel's vector; CIEDE2000's straight from its square.
double LabKernelLength(int method, const double* p, const double* q)
{
    if (method == M::DeltaE2000)
        return DeltaE2000Length(p, q);
    double values[3];
    return Norm(values, LabKernel(method, p, q, values));
}

}  // namespace

MvColorDifference::MvColorDifference(int method) : mMethod(method) {}

MvColorDifference::~MvColorDifference() = default;

MvVector& MvColorDifference::Difference(MvVector& out, const MvVector& a, const MvVector& b) const
{
    int method = mMethod;
    if (method < 0 || method >= M::kCount)
        MV_RAISE(ArgErr, MvString::Format("unknown colour-difference method %d", method).c_str());
    if (method == M::Auto) {
        if (!MvColors::IsCIEColorType(a.GetColorType())) {
            // The colour of fewer channels into the other's type (b into a's when equal).
            if (a.GetDim() < b.GetDim())
                return VectorDifference(out, ColorConvert(b.GetColorType(), a), b);
            return VectorDifference(out, a, ColorConvert(a.GetColorType(), b));
        }
        method = M::DeltaE76;
    }
    double values[3];
    if (IsLabKernelMethod(method)) {
        MvVector la;
        MvVector lb;
        const double* p = LabValues(a, la);
        const double* q = LabValues(b, lb);
        return FromValues(out, values, LabKernel(method, p, q, values));
    }
    switch (method) {
    case M::Raw: return VectorDifference(out, a, b);
    case M::Luv: return ConvertedDifference(out, Luv, a, b);
    case M::JCh: {
        const MvVector j1 = ColorConvert(JCh, a);
        const MvVector j2 = ColorConvert(JCh, b);
        const MvVector e1 = ColorConvert(Jab, a);
        const MvVector e2 = ColorConvert(Jab, b);
        const double dj = j1[0] - j2[0];
        const double dc = j1[1] - j2[1];
        double dh = std::sqrt(std::fabs(e1.SquaredDistance(e2) - dj * dj - dc * dc));
        if (e2[2] * e1[1] > e1[2] * e2[1])
            dh = -dh;
        out = MvVector(3, None, dj, dc, dh);
        return out;
    }
    case M::Jab: return ConvertedDifference(out, Jab, a, b);
    case M::DIN99: {
        const MvVector p = LabToDIN99(ColorConvert(Lab, a));
        const MvVector q = LabToDIN99(ColorConvert(Lab, b));
        return FromValues(out, values, LChSplit(p.GetBuffer(), q.GetBuffer(), values));
    }
    case M::DIN99d: {
        const MvVector white = MvColors::XYZWhiteD50();
        const MvVector p = XYZToDIN99d(ColorConvert(XYZ, a), white);
        const MvVector q = XYZToDIN99d(ColorConvert(XYZ, b), white);
        return FromValues(out, values, LChSplit(p.GetBuffer(), q.GetBuffer(), values));
    }
    case M::DeltaE94Kuehni: {
        const MvVector p = KuehniLab(a);
        const MvVector q = KuehniLab(b);
        return FromValues(out, values, DeltaE94(p.GetBuffer(), q.GetBuffer(), values));
    }
    case M::XYZ: return ConvertedDifference(out, XYZ, a, b);
    case M::Lcsh:
    case M::OOGv1:
    case M::Perceptual:
    case M::Colorimetric:
    case M::Saturation: return LcsDifference(out, method, a, b);
    case M::Lcs: return ConvertedDifference(out, Lcs, a, b);
    case M::RGB: return ConvertedDifference(out, RGB, a, b);
    case M::Density: {
        const MvVector p = ColorConvert(Density, a);
        const MvVector q = ColorConvert(Density, b);
        // Reflectance factors of the four status densities.
        out = MvVector(4, None);
        for (int i = 0; i < 4; ++i)
            out[i] = std::pow(0.1, p[i]) - std::pow(0.1, q[i]);
        return out;
    }
    case M::Sort: {
        const MvVector d = ColorConvert(XYZ, a) - ColorConvert(XYZ, b);
        out = MvVector(1, None, d.Norm() + (d.Max() - d.Min()));
        return out;
    }
    case M::Test: {
        const MvVector p = ColorConvert(XYZ, a);
        const MvVector q = ColorConvert(XYZ, b);
        out = MvVector(2, None, p.Distance(q), p.Sum() - q.Sum());
        return out;
    }
    case M::Metamerism: {
        const MetamerismTrafos& t = GetMetamerismTrafos();
        const MvVector d65 = t.d65->Convert(Lab, a) - t.d65->Convert(Lab, b);
        const MvVector illA = t.a->Convert(Lab, a) - t.a->Convert(Lab, b);
        return VectorDifference(out, d65, illA);
    }
    case M::ISO20654: {
        const MvVector white = MvColors::XYZWhiteD50();
        const MvVector p = ColorConvert(XYZ, a);
        const MvVector q = ColorConvert(XYZ, b);
        out = MvVector(3, None);
        for (int i = 0; i < 3; ++i)
            out[i] = LightnessFromY(100.0 * p[i] / white[i]) - LightnessFromY(100.0 * q[i] / white[i]);
        return out;
    }
    case M::Sum: out = MvVector(1, None, a.Sum() - b.Sum()); return out;
    default: MV_RAISE(ArgErr, "unknown colour-difference method");
    }
}

double MvColorDifference::DeltaE(const MvVector& a, const MvVector& b) const
{
    // The kernels straight on the values when nothing overrides the steps of DeltaE.
    if (typeid(*this) == typeid(MvColorDifference) && a.GetDim() == 3 && b.GetDim() == 3) {
        const int method = DirectLabMethod(mMethod, a.GetColorType(), b.GetColorType());
        if (IsLabKernelMethod(method))
            return LabKernelLength(method, a.GetBuffer(), b.GetBuffer());
    }
    MvVector d;
    return Magnitude(Difference(d, a, b));
}

double MvColorDifference::Magnitude(const MvVector& difference) const
{
    if (mMethod == M::Density)
        return difference.GetDim() > 0 ? std::fabs(difference.AbsMax()) : 0.0;
    return difference.Norm();
}

MvMatrix& MvColorDifference::DifferenceMatrix(MvMatrix& out, const MvMatrix& a, const MvMatrix& b) const
{
    const int n = a.GetCols();
    if (n <= 0) {
        out = a;
        return out;
    }
    MvVector d;
    Difference(d, a.GetColumn(0), b.GetColumn(0));
    MvMatrix result(d.GetDim(), n, None);
    result.SetColumn(0, d);
    for (int j = 1; j < n; ++j)
        result.SetColumn(j, Difference(d, a.GetColumn(j), b.GetColumn(j)));
    out = std::move(result);
    return out;
}

MvVector& MvColorDifference::DeltaEVector(MvVector& out, const MvMatrix& a, const MvMatrix& b) const
{
    const int n = std::max(a.GetCols(), 0);
    if (b.GetCols() < n)
        MV_RAISE(IndexError, "fewer second colours than first colours");
    const int method = DirectLabMethod(mMethod, a.GetColorType(), b.GetColorType());
    if (typeid(*this) == typeid(MvColorDifference) && IsLabKernelMethod(method) && a.GetRows() == 3 &&
        b.GetRows() == 3 && n > 0) {
        // Nothing here can fail: the differences go straight into out's own values, which
        // a caller who converts list after list keeps from call to call.
        out.SetDim(n);
        out.SetColorType(None);
        out.MakeUnique();
        double* r = out.GetBuffer();
        // Row-major channels: L, a, b of column j at j, stride + j, 2 stride + j.
        const double* pa = a.GetData();
        const double* pb = b.GetData();
        const int sa = a.GetCols();
        const int sb = b.GetCols();
        if (method == M::DeltaE2000) {
            const double* const p[3] = {pa, pa + sa, pa + 2 * sa};
            const double* const q[3] = {pb, pb + sb, pb + 2 * sb};
            DeltaE2000Pairs(p, q, r, n);
            return out;
        }
        if (method == M::CMC11 || method == M::CMC21) {
            DeltaECMCPairs(
                {pa, pa + sa, pa + 2 * sa}, {pb, pb + sb, pb + 2 * sb}, method == M::CMC21 ? 2.0 : 1.0, r, n);
            return out;
        }
        for (int j = 0; j < n; ++j) {
            const double p[3] = {pa[j], pa[sa + j], pa[2 * sa + j]};
            const double q[3] = {pb[j], pb[sb + j], pb[2 * sb + j]};
            r[j] = LabKernelLength(method, p, q);
        }
        return out;
    }
    MvVector result(n, None);
    double* r = result.GetBuffer();
    for (int j = 0; j < n; ++j)
        r[j] = DeltaE(a.GetColumn(j), b.GetColumn(j));
    out = std::move(result);
    return out;
}

int MvColorDifference::GetWorkColorType(int defaultType) const
{
    if (mMethod < M::DeltaE76 || mMethod >= M::kCount || mMethod == M::Sum)
        return defaultType;
    return kMethods[mMethod].workType;
}

void DeltaE2000Pairs(const double* const first[3], const double* const second[3], double* out, int64_t count)
{
#if defined(MV_LAB_PAIRS_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    unsigned char redo[kPairBlock];
    for (int64_t start = 0; start < count; start += kPairBlock) {
        const int n = int(std::min<int64_t>(kPairBlock, count - start));
        const LabArrays p{first[0] + start, first[1] + start, first[2] + start};
        const LabArrays q{second[0] + start, second[1] + start, second[2] + start};
        double* r = out + start;
#if defined(MV_LAB_PAIRS_AVX2)
        if (avx2)
            DeltaE2000BlockAvx2(p, q, r, redo, n);
        else
#endif
            DeltaE2000BlockDefault(p, q, r, redo, n);
        for (int j = 0; j < n; ++j) {
            if (redo[j]) {
                const double a[3] = {p.l[j], p.a[j], p.b[j]};
                const double b[3] = {q.l[j], q.a[j], q.b[j]};
                r[j] = DeltaE2000Length(a, b);
            }
        }
    }
}

int ParseColorDifferenceMethod(const char* text)
{
    if (!text)
        return -1;
    for (int i = 0; i < M::kCount; ++i)
        if (std::strcmp(text, kMethods[i].name) == 0)
            return i;
    for (int i = 0; i < M::kCount; ++i)
        if (std::strcmp(text, kMethods[i].shortName) == 0)
            return i;
    const int number = MvString(text).ToInt();
    if (number >= 1 && number < M::kCount)
        return number;
    struct Alias {
        const char* name;
        int method;
    };
    static constexpr Alias kAliases[] = {
        {"Auto", M::Auto},
        {"dE2000", M::DeltaE2000},
        {"CIECAM02", M::JCh},
        {"Perceptual", M::Perceptual},
    };
    for (const Alias& alias : kAliases)
        if (std::strcmp(text, alias.name) == 0)
            return alias.method;
    return -1;
}

namespace {
// The ramp of DifferenceRampColors: a* runs from green (-) to red (+) at this lightness and
// b*; patches outside the comparison are light grey.
constexpr double kRampLightness = 55, kRampGreenRedA = 60, kRampB = 45;
constexpr double kOutsideLightness = 80;
}  // namespace

MvMatrix DifferenceRampColors(int count, const MvArray<int>& patches, const MvVector& deltaE)
{
    if (patches.GetSize() != deltaE.GetDim())
        MV_RAISE(DimMismatch, "one difference is needed for every listed patch");
    for (int i = 0; i < patches.GetSize(); ++i)
        if (patches[i] < 0 || patches[i] >= count)
            MV_RAISE(IndexError, "a patch outside the ramp's patches");
    double largest = 0;
    for (int i = 0; i < deltaE.GetDim(); ++i)
        largest = std::max(largest, deltaE[i]);
    MvMatrix colors(3, std::max(count, 0), MvColorType::Lab);
    for (int p = 0; p < colors.GetCols(); ++p)
        colors.SetColumn(p, MvVector(3, MvColorType::Lab, kOutsideLightness, 0.0, 0.0));
    for (int i = 0; i < patches.GetSize(); ++i) {
        const double d = deltaE[i];
        const double share = largest > 0 && std::isfinite(d) ? std::clamp(d / largest, 0.0, 1.0) : 0.0;
        colors.SetColumn(patches[i],
            MvVector(3, MvColorType::Lab, kRampLightness, kRampGreenRedA * (2 * share - 1), kRampB));
    }
    return colors;
}
