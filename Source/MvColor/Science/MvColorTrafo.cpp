/*
 * Converts colours between device, N-ink, CIE, density and 0..1 normalised types. Convert settles
 * the target and calls Step repeatedly; a step looks at the current type and the target and moves
 * the colour one type closer, with CMY, RGB and XYZ as the stations between inks and CIE values.
 * N-ink colours are mixed down from the inks held in mInks, or from built-in ones. The free
 * ColorConvert functions share one process-wide converter, and two small transforms scale between
 * a type and its normalised form with the channel bounds fixed by SetColorType.
 */
#include "MvColor/Science/MvColorTrafo.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "MvColor/Science/MvBuildOnce.h"
#include "MvColor/Science/MvColorSeparation.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTools/MvProgress.h"
#include "MvCore/MvObject.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvLinearAlgebra.h"

MV_IMPLEMENT_CLASS(MvColor2NormTrafo, MvColorTypeTrafo)
MV_IMPLEMENT_CLASS(MvNorm2ColorTrafo, MvColor2NormTrafo)

namespace {

using namespace MvColorType;

constexpr int kMaxSteps = 100;

// The fixed RGB primaries, rows X, Y, Z of the white-relative XYZ; each row sums to 1.
constexpr double kPrimaries[9] = {
    0.4424, 0.3832, 0.1744,
    0.2261, 0.6866, 0.0873,
    0.0141, 0.1153, 0.8706,
};

// Row-major: the element of row r and column c is m[3 * r + c], the same layout as kPrimaries.
struct Matrix3 {
    double m[9];
};

// The inverse of kPrimaries, worked out once per process.
const Matrix3& InversePrimaries()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const Matrix3 inverse = [] {
        MvMatrix m(3, 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.GetValueRef(r, c) = kPrimaries[3 * r + c];
        const MvMatrix inv = Inverse(m);
        Matrix3 out{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.m[3 * r + c] = inv(r, c);
        return out;
    }();
    return inverse;
}

double SignedPow(double x, double e) { return x < 0.0 ? -std::pow(-x, e) : std::pow(x, e); }

// a coverage of f (0..1) printed over a (0..100)
double Screen(double a, double f) { return 100.0 - (1.0 - f) * (100.0 - a); }

// Ends a conversion with MvErr::WrongDataType and both type names in the text. It does not return,
// so callers need no code after it.
[[noreturn]] void NoRoute(int from, int to)
{
    const MvString text = MvString("no conversion from ") + MvColors::GetColorTypeName(from) + " to " +
        MvColors::GetColorTypeName(to);
    MV_RAISE(WrongDataType, text.c_str());
}

// A copy of in typed as type with that type's channel count; new channels 0.
MvVector& Retype(MvVector& out, const MvVector& in, int type)
{
    // The result is built in a local vector and moved out last, so out and in may be the same
    // object, as they are in the calls from Step.
    const int n = MvColors::GetDimension(type);
    MvVector v(in);
    v.SetDim(n);
    v.SetColorType(type);
    out = std::move(v);
    return out;
}

// H of r, g, b (0..1) in degrees, given their maximum, minimum and d = max - min > 0.
double Hue(double r, double g, double b, double max, double d)
{
    // The exact comparisons work because max is a copy of one of the three values. On a tie the
    // earlier channel decides. For r = 1, g = 0, b = 0.5 the first case gives -0.5, that is -30
    // degrees, returned as 330.
    double h;
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    h *= 60.0;
    return h < 0.0 ? h + 360.0 : h;
}

// Brings a hue into 0..360 by one turn at most: 360 becomes 0, -30 becomes 330, but 800 only
// becomes 440. Callers have to cope with what is still outside.
double WrapOnce(double h)
{
    if (h >= 360.0)
        return h - 360.0;
    if (h < 0.0)
        return h + 360.0;
    return h;
}

// Saturation is the spread relative to the maximum. RGB (51, 102, 51) has max 0.4 and d 0.2, which
// gives HSV (120, 50, 40).
MvVector& RGBToHSV(MvVector& out, const MvVector& in)
{
    const double r = in[0] / 255.0, g = in[1] / 255.0, b = in[2] / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    double s = 0.0;
    double h = 0.0;
    // Black would divide by a maximum of 0, and a gray would divide by d = 0 in Hue; both keep hue
    // 0 and saturation 0.
    if (max != 0.0) {
        const double d = max - min;
        s = d / max;
        if (s != 0.0)
            h = Hue(r, g, b, max, d);
    }
    out = MvVector(3, HSV, h, s * 100.0, max * 100.0);
    return out;
}

MvVector& RGBToHLS(MvVector& out, const MvVector& in)
{
    const double r = in[0] / 255.0, g = in[1] / 255.0, b = in[2] / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2.0;
    double s = 0.0;
    double h = 0.0;
    // A gray has no hue and keeps 0 for hue and saturation. The test also keeps both saturation
    // divisors from being 0, which for values in 0..1 happens only at black and at white.
    if (max != min) {
        const double d = max - min;
        s = l <= 0.5 ? d / (max + min) : d / (2.0 - max - min);
        h = Hue(r, g, b, max, d);
    }
    // The channel order is hue, lightness, saturation. RGB (51, 102, 51) gives (120, 30, 33.3).
    out = MvVector(3, HLS, h, l * 100.0, s * 100.0);
    return out;
}

// The inverse of RGBToHSV. For (120, 50, 40) the sector is 2 with f = 0, so p and u are 0.2 and v
// is 0.4, which gives back RGB (51, 102, 51). Saturation 0 skips the hue and returns v in all
// three channels.
MvVector& HSVToRGB(MvVector& out, const MvVector& in)
{
    const double s = in[1] / 100.0;
    const double v = in[2] / 100.0;
    double r = v, g = v, b = v;
    if (s != 0.0) {
        const double h = WrapOnce(in[0]) / 60.0;
        // Sector chosen on the double, so that a hue far outside 0..360 falls into the
        // last case instead of an out-of-range integer conversion.
        const double sector = std::floor(h);
        const double f = h - sector;
        const double p = (1.0 - s) * v;
        const double q = (1.0 - f * s) * v;
        const double u = (1.0 - (1.0 - f) * s) * v;
        if (sector == 0.0) {
            r = v, g = u, b = p;
        } else if (sector == 1.0) {
            r = q, g = v, b = p;
        } else if (sector == 2.0) {
            r = p, g = v, b = u;
        } else if (sector == 3.0) {
            r = p, g = q, b = v;
        } else if (sector == 4.0) {
            r = u, g = p, b = v;
        } else {
            r = v, g = p, b = q;
        }
    }
    out = MvVector(3, RGB, r * 255.0, g * 255.0, b * 255.0);
    return out;
}

// One channel of the HLS model as a function of its shifted hue: it rises from m1 to m2 over
// 0..60, stays at m2 up to 180, falls back to m1 by 240 and remains there.
double HLSValue(double m1, double m2, double h)
{
    h = WrapOnce(h);
    if (h < 60.0)
        return m1 + (m2 - m1) * h / 60.0;
    if (h < 180.0)
        return m2;
    if (h < 240.0)
        return m1 + (m2 - m1) * (240.0 - h) / 60.0;
    return m1;
}

MvVector& HLSToRGB(MvVector& out, const MvVector& in)
{
    const double h = in[0];
    const double l = in[1] / 100.0;
    const double s = in[2] / 100.0;
    // m2 is the largest and m1 the smallest channel value, with l halfway between them. For (120,
    // 30, 33.3) they are 0.4 and 0.2; red is read at 240 and blue at 0, both 0.2, and green at
    // 120, which is 0.4.
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    double r = l, g = l, b = l;
    if (s != 0.0) {
        r = HLSValue(m1, m2, h + 120.0);
        g = HLSValue(m1, m2, h);
        b = HLSValue(m1, m2, h - 120.0);
    }
    out = MvVector(3, RGB, r * 255.0, g * 255.0, b * 255.0);
    return out;
}

// The type names Write stores that ParseColorType does not read back.
int ParseStoredColorType(const MvString& text)
{
    if (text.IsEmpty() || text == MvColors::GetColorTypeName(None))
        return None;
    // A result of 0 means that the parser does not know the text, and the search goes on.
    if (const int code = MvColors::ParseColorType(text, 0))
        return code;
    if (text == MvColors::GetColorTypeName(VariableSpectrum))
        return VariableSpectrum;
    // Last resort: the text itself is taken as a type signature, so an unfamiliar name still
    // yields a code instead of being dropped.
    return int(text.ToSignature());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// MvColorTrafo

void* MvColorTrafo::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvCIETrafo::Cast(className);
}

MvColorTrafo::MvColorTrafo(int srcColorType, int dstColorType) : MvCIETrafo(srcColorType, dstColorType) {}

MvColorTrafo::~MvColorTrafo() = default;

void MvColorTrafo::Read(MvDataBase& db)
{
    MvCIETrafo::Read(db);
    // Both types are parsed before either is set, so an error in reading the second does not leave
    // just the first one applied.
    const int src = ParseStoredColorType(db.GetString("SrcType", MvString()));
    const int dst = ParseStoredColorType(db.GetString("DstType", MvString()));
    SetSrcColorType(src);
    SetDstColorType(dst);
}

void MvColorTrafo::Write(MvDataBase& db) const
{
    // Both names are worked out before anything is written. Read looks them up under the same two
    // keys.
    const MvString src = MvColors::GetColorTypeName(GetSrcColorType(), 0);
    const MvString dst = MvColors::GetColorTypeName(GetDstColorType(None), 0);
    MvCIETrafo::Write(db);
    db.SetString("SrcType", src);
    db.SetString("DstType", dst);
}

int MvColorTrafo::GetOption(int index)
{
    // -1 stands for undecided. The first query settles option 1 from the two types, 1 if either is
    // normalised and 0 otherwise, and stores it, so later queries return the stored value.
    if (index == 1 && MvCIETrafo::GetOption(1) == -1) {
        const bool norm =
            MvColors::IsNormColorType(GetSrcColorType()) || MvColors::IsNormColorType(GetDstColorType(None));
        SetOption(1, norm ? 1 : 0);
    }
    return MvCIETrafo::GetOption(index);
}

// Repeats Step on a working copy until its type is the target. CMYK to Lab, for example, runs
// CMYK, CMY, RGB, XYZ, Lab. Normalised types never enter the loop: they are scaled directly by
// NormToColor or ColorToNorm.
MvVector MvColorTrafo::Convert(int dstType, const MvVector& in) const
{
    // None as dstType asks for this transform's own destination. If that is None too, or the
    // colour already has the type, the input comes back as it is.
    const int t = dstType != None ? dstType : GetDstColorType(GetSrcColorType());
    if (t == None || in.GetColorType() == t)
        return in;
    MvVector w(in);
    // A colour of unknown type is taken to be of this transform's source type; its values are not
    // touched.
    if (!MvColors::IsKnownColorType(w.GetColorType()))
        w.SetColorType(GetSrcColorType());
    // The bare "nm" class asks for the normalised type of the value count.
    if (MvColors::IsNormColorType(w.GetColorType()) && t != NormClass)
        return NormToColor(w, t);
    if (MvColors::IsNormColorType(t))
        return ColorToNorm(w);
    // Some targets are produced by no step, and the colour could then swing between RGB and XYZ
    // for ever. The step limit turns that into an error.
    for (int step = 0; w.GetColorType() != t; ++step) {
        if (step == kMaxSteps)
            NoRoute(in.GetColorType(), t);
        Step(t, w);
    }
    return w;
}

// Makes one move from the current type of w towards t and leaves the new type in w, which the next
// call dispatches on. A branch therefore has to change the type, or Convert makes no progress.
void MvColorTrafo::Step(int t, MvVector& w) const
{
    const int c = w.GetColorType();
    if (MvColors::IsCIEColorType(c) || c == DLab) {
        if (t == Density || t == DLab || MvColors::IsCIEColorType(t)) {
            w = MvCIETrafo::Convert(t, w);
        } else {
            // CIE types leave for the device side through XYZ and RGB, whatever the device target
            // is.
            const MvVector xyz = MvCIETrafo::Convert(XYZ, w);
            XYZToRGB(w, xyz);
        }
        return;
    }
    if (MvColors::IsNColorType(c)) {
        // A single channel is tested before the N-colour targets: without an ink of its own it is
        // simply renamed to gray, otherwise it is mixed as that ink. A move from one channel to
        // four thus passes through CMY instead of being read as cyan.
        if (c == MV_FOURCC('1', 'C', 'L', 'R')) {
            if (mInks.GetSize() == 0 || mInks[0].GetColorType() == None)
                w.SetColorType(Gray);
            else
                NColorToCMY(w, w);
        } else if (MvColors::IsNColorType(t)) {
            NColorToNColor(w, w, t);
        } else if (t == CMYK) {
            // CMYK has its own branch so that black ink stays in the black channel; NColorToCMY
            // would spread it over C, M and Y.
            NColorToCMYK(w, w);
        } else {
            NColorToCMY(w, w);
        }
        return;
    }
    switch (c) {
    case CMY:
        if (t == MV_FOURCC('1', 'C', 'L', 'R')) {
            CMYToGray(w, w);
            w.SetColorType(t);
        } else if (t == MV_FOURCC('2', 'C', 'L', 'R')) {
            // Going to two channels drops yellow, while three channels keep the values and change
            // just the type.
            Retype(w, w, t);
        } else if (t == MV_FOURCC('3', 'C', 'L', 'R')) {
            w.SetColorType(t);
        } else if (t == CMYK) {
            CMYToCMYK(w, w);
        } else if (t == Gray) {
            CMYToGray(w, w);
        } else if (MvColors::IsNColorType(t)) {
            // The values keep their positions as the first three inks and the added channels are
            // 0. No black is generated here, unlike in the CMYK branch.
            NColorToNColor(w, w, t);
        } else {
            CMYToRGB(w, w);
        }
        return;
    case CMYK:
        if (MvColors::IsNColorType(t))
            CMYKToNColor(w, w, t);
        else
            CMYKToCMY(w, w);
        return;
    case Density: {
        // Status densities 0..2 read as coverage 0..100.
        MvVector cmy(3, CMY, w[0] * 50.0, w[1] * 50.0, w[2] * 50.0);
        // Densities below 0 or above 2 leave the coverage range: 2.5 gives 125 and is cut to 100.
        cmy.Clip(0.0, 100.0);
        w = std::move(cmy);
        return;
    }
    case Gray: GrayToCMY(w, w); return;
    case HLS: HLSToRGB(w, w); return;
    case HSV: HSVToRGB(w, w); return;
    case RGB:
        if (t == HLS)
            RGBToHLS(w, w);
        else if (t == HSV)
            RGBToHSV(w, w);
        else if (MvColors::IsDeviceColorType(t))
            RGBToCMY(w, w);
        else
            RGBToXYZ(w, w);
        return;
    default: NoRoute(c, t);
    }
}

// The RGB encoding is a plain square law. As the rows of kPrimaries sum to 1, RGB (255, 255, 255)
// gives exactly the white point up to rounding, and 127.5 in all channels gives a quarter of it.
MvVector& MvColorTrafo::RGBToXYZ(MvVector& out, const MvVector& in) const
{
    const double r = SignedPow(in[0] / 255.0, 2.0);
    const double g = SignedPow(in[1] / 255.0, 2.0);
    const double b = SignedPow(in[2] / 255.0, 2.0);
    const double* m = kPrimaries;
    const MvVector& white = GetWhitePoint();
    out = MvVector(3, XYZ, (m[0] * r + m[1] * g + m[2] * b) * white[0], (m[3] * r + m[4] * g + m[5] * b) * white[1],
        (m[6] * r + m[7] * g + m[8] * b) * white[2]);
    return out;
}

MvVector& MvColorTrafo::XYZToRGB(MvVector& out, const MvVector& in) const
{
    const MvVector& white = GetWhitePoint();
    // Checked before the divisions, since a zero would put infinities or NaN into the result.
    if (white[0] == 0.0 || white[1] == 0.0 || white[2] == 0.0)
        MV_RAISE(DivZero, "white point channel of 0");
    const double x = in[0] / white[0];
    const double y = in[1] / white[1];
    const double z = in[2] / white[2];
    const double* m = InversePrimaries().m;
    out = MvVector(3, RGB, SignedPow(m[0] * x + m[1] * y + m[2] * z, 0.5) * 255.0,
        SignedPow(m[3] * x + m[4] * y + m[5] * z, 0.5) * 255.0, SignedPow(m[6] * x + m[7] * y + m[8] * z, 0.5) * 255.0);
    return out;
}

// Complements each channel, so 51 becomes 80, and CMYToRGB turns 80 back into 51. Neither
// direction clips: an RGB value of 306 gives -20.
MvVector& MvColorTrafo::RGBToCMY(MvVector& out, const MvVector& in) const
{
    out = MvVector(3, CMY, 100.0 - in[0] / 255.0 * 100.0, 100.0 - in[1] / 255.0 * 100.0, 100.0 - in[2] / 255.0 * 100.0);
    return out;
}

MvVector& MvColorTrafo::CMYToRGB(MvVector& out, const MvVector& in) const
{
    out = MvVector(3, RGB, 255.0 - in[0] / 100.0 * 255.0, 255.0 - in[1] / 100.0 * 255.0, 255.0 - in[2] / 100.0 * 255.0);
    return out;
}

// The weights 3, 4 and 1 sum to 8, so equal amounts keep their value and a gray survives GrayToCMY
// and back. Gray is a coverage here: 0 is paper and 100 is full. Pure cyan of 100 gives 37.5.
MvVector& MvColorTrafo::CMYToGray(MvVector& out, const MvVector& in) const
{
    out = MvVector(1, Gray, (3.0 * in[0] + 4.0 * in[1] + in[2]) / 8.0);
    return out;
}

MvVector& MvColorTrafo::GrayToCMY(MvVector& out, const MvVector& in) const
{
    const double gray = in[0];
    out = MvVector(3, CMY, gray, gray, gray);
    return out;
}

MvVector& MvColorTrafo::CMYToCMYK(MvVector& out, const MvVector& in) const
{
    return GetSharedColorSeparation().CMYToCMYK(out, in);
}

MvVector& MvColorTrafo::CMYKToCMY(MvVector& out, const MvVector& in) const
{
    return GetSharedColorSeparation().CMYKToCMY(out, in);
}

// The first four channels keep their positions and the inks in mInks play no part.
MvVector& MvColorTrafo::CMYKToNColor(MvVector& out, const MvVector& in, int colorType) const
{
    return Retype(out, in, colorType);
}

MvVector& MvColorTrafo::NColorToNColor(MvVector& out, const MvVector& in, int colorType) const
{
    return Retype(out, in, colorType);
}

// Prints the channels one over the other by Screen, starting from bare paper. The uncovered
// remainders multiply, so the channel order does not matter apart from rounding. With channels 0
// and 5 at 50, C goes to 50 and then 75, and Y to 30. Without withBlack, mix[3] stays 0.
void MvColorTrafo::MixInks(const MvVector& in, bool withBlack, double mix[4]) const
{
    // The built-in inks: the coverage the channel adds to C, M, Y (and K with withBlack)
    // at full strength. Black adds to all three of C, M, Y without a black channel.
    struct Ink {
        double c, m, y, k;
    };
    static constexpr Ink kBlack{0, 0, 0, 1};
    static constexpr Ink kBuiltIn[7] = {
        {1, 0, 0, 0},    // cyan
        {0, 1, 0, 0},    // magenta
        {0, 0, 1, 0},    // yellow
        kBlack,          // black
        {0, 0.6, 1, 0},  // orange
        {1, 0, 0.6, 0},  // green
        {0.6, 1, 0, 0},  // violet
    };
    mix[0] = mix[1] = mix[2] = mix[3] = 0.0;
    const int n = in.GetDim();
    const int inkCount = mInks.GetSize();
    const MvVector* inks = mInks.GetData();
    const double* x = in.GetBuffer();
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        // An entry without four values, such as a gap left by SetInkColor, falls back to the
        // built-in ink of its position.
        if (i < inkCount && inks[i].GetDim() >= 4) {
            const MvVector& ink = inks[i];
            double c = ink[0], m = ink[1], y = ink[2];
            const double k = ink[3];
            // The ink's own black part is printed over its C, M and Y so that it is not lost: c =
            // 20 with k = 50 becomes 60.
            if (!withBlack) {
                c = 100.0 - (100.0 - c) * (100.0 - k) / 100.0;
                m = 100.0 - (100.0 - m) * (100.0 - k) / 100.0;
                y = 100.0 - (100.0 - y) * (100.0 - k) / 100.0;
            } else {
                mix[3] = Screen(mix[3], xi * k / 10000.0);
            }
            // Both factors are percentages, hence the 10000: 50 percent of an ink holding 60
            // percent cyan covers 0.3.
            mix[0] = Screen(mix[0], xi * c / 10000.0);
            mix[1] = Screen(mix[1], xi * m / 10000.0);
            mix[2] = Screen(mix[2], xi * y / 10000.0);
            continue;
        }
        // Channels from index 7 on have no built-in colour and count as black.
        const Ink& ink = i < 7 ? kBuiltIn[i] : kBlack;
        const double f = xi / 100.0;
        if (ink.k != 0.0) {
            if (withBlack) {
                mix[3] = Screen(mix[3], f);
            } else {
                mix[0] = Screen(mix[0], f);
                mix[1] = Screen(mix[1], f);
                mix[2] = Screen(mix[2], f);
            }
            continue;
        }
        if (ink.c != 0.0)
            mix[0] = Screen(mix[0], ink.c * f);
        if (ink.m != 0.0)
            mix[1] = Screen(mix[1], ink.m * f);
        if (ink.y != 0.0)
            mix[2] = Screen(mix[2], ink.y * f);
    }
}

MvVector& MvColorTrafo::NColorToCMYK(MvVector& out, const MvVector& in) const
{
    // The mix is complete before out is assigned, so out may be the same object as in.
    double mix[4];
    MixInks(in, true, mix);
    out = MvVector(4, CMYK, mix[0], mix[1], mix[2], mix[3]);
    return out;
}

MvVector& MvColorTrafo::NColorToCMY(MvVector& out, const MvVector& in) const
{
    double mix[4];
    MixInks(in, false, mix);
    out = MvVector(3, CMY, mix[0], mix[1], mix[2]);
    return out;
}

// Gives a channel its own ink colour, kept as CMYK for MixInks. A colour of type None is ignored
// and leaves an ink set earlier in place. Setting index 0 also changes how Step treats
// single-channel colours: as this ink and no longer as gray.
void MvColorTrafo::SetInkColor(int index, const MvVector& color)
{
    if (color.GetColorType() == None)
        return;
    if (index < 0 || index >= MvColors::kMaxChannelCount)
        MV_RAISE(IndexError, "ink index outside the channel range");
    // The conversion runs on the shared transform, so the inks already set in this object do not
    // influence the new one.
    MvVector cmyk = ColorConvert(CMYK, color);
    MvColors::ClipToColorRange(cmyk, 0.0);
    // The array only grows, so a lower index never discards inks set at higher ones.
    if (mInks.GetSize() <= index)
        mInks.SetSize(index + 1);
    mInks[index] = cmyk;
}

// ---------------------------------------------------------------------------------------
// MvDefaultColorTrafo

void* MvDefaultColorTrafo::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvColorTrafo::Cast(className);
}

MvDefaultColorTrafo::MvDefaultColorTrafo(int srcColorType, int dstColorType) :
    MvColorTrafo(srcColorType, dstColorType)
{
}

MvDefaultColorTrafo::~MvDefaultColorTrafo() = default;

int MvDefaultColorTrafo::GetOption(int index)
{
    // Asks MvCIETrafo directly and so passes over the rule for normalised types in MvColorTrafo.
    // Here the undecided option becomes 1 only when source and destination are the same known
    // setting other than None.
    if (index == 1 && MvCIETrafo::GetOption(1) == -1) {
        const int src = GetSrcColorType();
        SetOption(1, src != None && src == GetDstColorType(None) ? 1 : 0);
    }
    return MvCIETrafo::GetOption(index);
}

// Built on first use and then handed to all callers as the same const object; the reference stays
// valid until static objects are destroyed at exit.
const MvDefaultColorTrafo& GetSharedColorTrafo()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvObjectPtr<MvDefaultColorTrafo> shared = [] {
        MvObjectPtr<MvDefaultColorTrafo> p;
        p.Adopt(new MvDefaultColorTrafo(0, 0));
        return p;
    }();
    return *shared;
}

MvVector ColorConvert(int dstType, const MvVector& in)
{
    if (in.GetColorType() == dstType)
        return in;
    return GetSharedColorTrafo().Convert(dstType, in);
}

MvMatrix ColorConvert(int dstType, const MvMatrix& in)
{
    if (in.GetColorType() == dstType)
        return in;
    return GetSharedColorTrafo().ConvertMatrix(dstType, in);
}

// Scales each channel by its bounds: with bounds 0 and 255, 51 becomes 0.2. The normalised type
// follows from the number of values. Colours already normalised or of unknown type have no bounds
// to scale by and are only retyped. Nothing is clipped.
MvVector ColorToNorm(const MvVector& color)
{
    const int n = color.GetDim();
    const int type = color.GetColorType();
    MvVector out(color);
    out.SetColorType(MvColors::NormColorType(n));
    if (MvColors::IsNormColorType(type) || !MvColors::IsKnownColorType(type))
        return out;
    // Has to come before the raw pointer is taken, so that the writes below cannot reach data
    // shared with color.
    out.MakeUnique();
    double* v = out.GetBuffer();
    for (int i = 0; i < n; ++i) {
        const double min = MvColors::GetChannelMin(type, i);
        const double max = MvColors::GetChannelMax(type, i);
        v[i] = (v[i] - min) / (max - min);
    }
    return out;
}

// The inverse of ColorToNorm for a known type. For the bare class or an unknown type there are no
// bounds, and the values are passed on with just the type changed.
MvVector NormToColor(const MvVector& values, int colorType)
{
    if (colorType == NormClass || !MvColors::IsKnownColorType(colorType)) {
        MvVector out(values);
        out.SetColorType(colorType);
        return out;
    }
    const int n = MvColors::GetDimension(colorType);
    const int have = values.GetDim();
    MvVector out(n, colorType);
    double* v = out.GetBuffer();
    const double* in = values.GetBuffer();
    for (int i = 0; i < n; ++i) {
        const double min = MvColors::GetChannelMin(colorType, i);
        const double max = MvColors::GetChannelMax(colorType, i);
        // Missing channels become 0, not the channel minimum, and surplus values are dropped.
        v[i] = i < have ? in[i] * (max - min) + min : 0.0;
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// MvColor2NormTrafo, MvNorm2ColorTrafo

MvColor2NormTrafo::MvColor2NormTrafo(int colorType) { SetColorType(colorType); }

MvColor2NormTrafo::~MvColor2NormTrafo() = default;

void MvColor2NormTrafo::SetColorType(int colorType)
{
    if (colorType == mColorType)
        return;
    // Everything is looked up before the first member changes, so an error leaves the old type and
    // its bounds together. mMin and mRange must belong to mColorType at all times.
    const int normType = MvColors::NormColorTypeOf(colorType);
    const MvVector min = MvColors::ChannelMinVector(colorType);
    const MvVector range = MvColors::ChannelMaxVector(colorType) - min;
    mColorType = colorType;
    mNormType = normType;
    mMin = min;
    mRange = range;
}

int MvColor2NormTrafo::GetSrcColorType() const { return mColorType; }

int MvColor2NormTrafo::GetDstColorType(int /*srcColorType*/) const { return mNormType; }

int MvColor2NormTrafo::GetOption(int index)
{
    // An undecided option 1 is settled as 1 without looking at the types, since one end is always
    // the normalised type.
    if (index == 1 && MvColorTypeTrafo::GetOption(1) == -1)
        SetOption(1, 1);
    return MvColorTypeTrafo::GetOption(index);
}

// The count comes from the input, so mMin and mRange must cover it. Values outside the bounds give
// results outside 0..1.
MvVector MvColor2NormTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    const int n = in.GetDim();
    MvVector out(n, mNormType);
    for (int i = 0; i < n; ++i)
        out[i] = (in[i] - mMin[i]) / mRange[i];
    return out;
}

MvMatrix MvColor2NormTrafo::ApplyMatrix(const MvMatrix& in, MvProgress* progress)
{
    // Serves both directions, but only for exactly these two classes: a class derived further may
    // have its own Transform, which the loops below would bypass. Such objects, empty input and
    // more rows than there are bounds go to the base class.
    const bool toNorm = typeid(*this) == typeid(MvColor2NormTrafo);
    const int rows = in.GetRows(), cols = in.GetCols();
    if ((!toNorm && typeid(*this) != typeid(MvNorm2ColorTrafo)) || cols <= 0 || rows > mMin.GetDim() ||
        rows > mRange.GetDim())
        return MvColorTypeTrafo::ApplyMatrix(in, progress);
    MvMatrix out(rows, cols, toNorm ? mNormType : mColorType);
    // Without rows there is no element (0, 0) to take the address of.
    if (rows > 0) {
        const double* src = in.GetData();
        double* dst = &out.GetValueRef(0, 0);
        for (int i = 0; i < rows; ++i) {
            const double min = mMin[i], range = mRange[i];
            // Rows are channels and lie one after the other, so one pair of bounds serves a whole
            // inner loop. The offset is computed in 64 bits because row times column count can
            // pass the int range: 15 * 200000000 is 3000000000.
            const double* a = src + int64_t(i) * cols;
            double* b = dst + int64_t(i) * cols;
            if (toNorm)
                for (int j = 0; j < cols; ++j)
                    b[j] = (a[j] - min) / range;
            else
                for (int j = 0; j < cols; ++j)
                    b[j] = min + range * a[j];
        }
    }
    if (progress)
        progress->SetProgress(1.0);
    return out;
}

MvNorm2ColorTrafo::MvNorm2ColorTrafo(int colorType) : MvColor2NormTrafo(colorType) {}

MvNorm2ColorTrafo::~MvNorm2ColorTrafo() = default;

// Source and destination are exchanged against the base class, while the members keep their
// meaning: mColorType is still the device or CIE side.
int MvNorm2ColorTrafo::GetSrcColorType() const { return mNormType; }

int MvNorm2ColorTrafo::GetDstColorType(int /*srcColorType*/) const { return mColorType; }

// Undoes the base class scaling: with minimum 0 and range 255, 0.2 becomes 51. ApplyMatrix repeats
// this formula for matrices, so the two have to change together.
MvVector MvNorm2ColorTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    const int n = in.GetDim();
    MvVector out(n, mColorType);
    for (int i = 0; i < n; ++i)
        out[i] = mMin[i] + mRange[i] * in[i];
    return out;
}
