// Reference colours of the colour types and limiting colours to the range of their type.
#include "MvColor/Science/MvColors.h"

#include <cmath>

#include "MvCore/MvError.h"

namespace {

using namespace MvColorType;

// The D50 white of every conversion, Y = 100.
constexpr double kD50X = 96.42;
constexpr double kD50Y = 100.0;
constexpr double kD50Z = 82.49;

constexpr int kSpectrumSamples = 36;  // 380..730 nm in 10 nm steps

MvVector Filled(int type, int dim, double value)
{
    MvVector v(dim, type);
    v.Fill(value);
    return v;
}

// These types share one white, (100, 0, 0), and one black, (0, 0, 0). LabX is left out because its
// colours have four channels, so the white and black functions treat it in cases of their own.
bool IsLabLike(int type)
{
    switch (type) {
    case BLab:
    case DLab:
    case IPT:
    case Jab:
    case JCh:
    case LCh:
    case LChu:
    case Lab:
    case Lcs:
    case Lcsh:
    case Luv:
    case OLab:
        return true;
    default:
        return false;
    }
}

// The channel of a hue in degrees, or -1.
int HueChannel(int type)
{
    switch (type) {
    case LCh:
    case LChu:
    case JCh:
    case Lcsh:
        return 2;
    case HSV:
    case HLS:
        return 0;
    default:
        return -1;
    }
}

// Types whose channels 1 and 2 are the two chromatic axes.
bool HasChromaticPair(int type)
{
    switch (type) {
    case Lab:
    case LabX:
    case DLab:
    case BLab:
    case Luv:
    case OLab:
    case Lcs:
    case IPT:
    case Jab:
        return true;
    default:
        return false;
    }
}

}  // namespace

namespace MvColors {

MvVector GetWhiteColor(int type)
{
    if (IsLabLike(type))
        return MvVector(3, type, 100.0, 0.0, 0.0);
    // Chromaticities are derived from the D50 constants, so they stay in step with them. With the
    // sum 278.91, x is about 0.3457 and y about 0.3585; with the denominator 1843.89, u' is about
    // 0.2092 and v' about 0.4881.
    const double sum = kD50X + kD50Y + kD50Z;
    const double uvDenominator = kD50X + 15.0 * kD50Y + 3.0 * kD50Z;
    switch (type) {
    case LabX:
        return MvVector(4, type, 100.0, 0.0, 0.0, 0.0);
    case HLS:
        return MvVector(3, type, 0.0, 100.0, 0.0);
    case HSV:
        return MvVector(3, type, 0.0, 0.0, 100.0);
    case RGB:
        return Filled(type, 3, 255.0);
    case XYZ:
        return MvVector(3, type, kD50X, kD50Y, kD50Z);
    case Yxy:
        return MvVector(3, type, 100.0, kD50X / sum, kD50Y / sum);
    case Yuv:
        return MvVector(3, type, 100.0, 4.0 * kD50X / uvDenominator, 9.0 * kD50Y / uvDenominator);
    case Gray:
        // Gray counts ink, not light: white is 0 here, while GetBlackColor and GetPrimaryColor use
        // 100.
        return MvVector(1, type, 0.0);
    case Reflectance:
    case Transmission:
    case Emission:
        return Filled(type, kSpectrumSamples, 1.0);
    case VariableSpectrum:
        // A variable spectrum has no fixed number of samples, so its white and its black are
        // vectors of length 0. Callers must not index them.
        return MvVector(0, type);
    default:
        return ChannelMinVector(type);  // CMY among them
    }
}

MvVector GetBlackColor(int type, int inkMode)
{
    if (IsLabLike(type))
        return MvVector(3, type, 0.0, 0.0, 0.0);
    switch (type) {
    case LabX:
        // The fourth channel runs against lightness: 0 in the white, 100 in the black.
        return MvVector(4, type, 0.0, 0.0, 0.0, 100.0);
    case HLS:
    case HSV:
    case RGB:
    case XYZ:
        return MvVector(3, type);
    case Yxy:
    case Yuv:
        // With no light the chromaticity would be 0/0, so a nearly neutral 0.33 stands in for both
        // coordinates.
        return MvVector(3, type, 0.0, 0.33, 0.33);
    case CMY:
        return Filled(type, 3, 100.0);
    case Gray:
        return MvVector(1, type, 100.0);
    case Reflectance:
    case Transmission:
    case Emission:
        return Filled(type, kSpectrumSamples, 0.0);
    case VariableSpectrum:
        return MvVector(0, type);
    default:
        break;
    }
    // Ink types and the rest: which channels print at full strength.
    MvVector black = ChannelMaxVector(type);
    const int dim = black.GetDim();
    double* values = black.GetBuffer();
    // Starts from every channel at its maximum and clears those the mode excludes. For CMYK, mode
    // 3 keeps C, M and Y, mode 2 keeps K alone, and mode 1 keeps all four. Mode 2 with three
    // channels or fewer has no channel 3 to keep and leaves them all full. Any other mode number
    // clears nothing.
    for (int i = 0; i < dim; ++i) {
        bool full = true;
        if (inkMode == 3)
            full = i < 3;
        else if (inkMode == 1)
            full = i < 4;
        else if (inkMode == 2)
            full = dim <= 3 || i == 3;
        if (!full)
            values[i] = 0.0;
    }
    return black;
}

// A channel outside the type's dimension gives a default-constructed vector, so callers must check
// the result before indexing it.
MvVector GetPrimaryColor(int type, int channel)
{
    const int dim = GetDimension(type);
    if (channel < 0 || channel >= dim)
        return MvVector();
    if (type == RGB) {
        MvVector v(3, type);
        v[channel] = 255.0;
        return v;
    }
    if (type == Gray)
        return MvVector(1, type, 100.0);
    if (dim == 3 && IsCIEColorType(type)) {
        // A display colour that shows the channel: grey for lightness, magenta and yellow
        // for the two colour axes.
        static constexpr double kDisplay[3][3] = {{127.5, 127.5, 127.5}, {224, 0, 224}, {224, 224, 0}};
        // The result is typed RGB, not the type asked for, so callers have to read the colour type
        // from the vector.
        return MvVector(3, RGB, kDisplay[channel]);
    }
    // For the remaining types one channel stands at its maximum and the others at their minimum.
    MvVector v = ChannelMinVector(type);
    v[channel] = GetChannelMax(type, channel);
    return v;
}

MvVector XYZWhiteD50() { return MvVector(3, XYZ, kD50X, kD50Y, kD50Z); }
MvVector XYZWhiteD65() { return MvVector(3, XYZ, 95.04, 100.0, 108.89); }
MvVector XYZBlack() { return MvVector(3, XYZ); }
MvVector LabWhite() { return MvVector(3, Lab, 100.0, 0.0, 0.0); }
// 800/255 is a lightness of about 3.14, a little above black.
MvVector LabDarkGray() { return MvVector(3, Lab, 800.0 / 255.0, 0.0, 0.0); }
MvVector RGBWhite() { return MvVector(3, RGB, 255.0, 255.0, 255.0); }
MvVector RGBRed() { return MvVector(3, RGB, 255.0, 0.0, 0.0); }
MvVector RGBGreen() { return MvVector(3, RGB, 0.0, 255.0, 0.0); }
MvVector RGBMagenta() { return MvVector(3, RGB, 255.0, 0.0, 255.0); }

// Works in three steps whose order matters: a hue is wrapped, a chromatic pair is scaled as a
// whole, and then each channel is limited alone. Limiting first would cut a hue of 370 to the end
// of its range instead of turning it to 10, and would shift the hue angle of a colour with a large
// a or b.
void ClipToColorRange(MvVector& color, double tolerance)
{
    const int type = color.GetColorType();
    if (!IsKnownColorType(type))
        MV_RAISE(WrongDataType, "colour without colour type");
    const int dim = color.GetDim();
    if (dim <= 0)
        return;
    color.MakeUnique();
    double* values = color.GetBuffer();

    const int hue = HueChannel(type);
    if (hue >= 0 && hue < dim) {
        // fmod keeps the sign of its first argument, hence the correction after it: -30 stays -30
        // and becomes 330, while 725 becomes 5.
        double h = std::fmod(values[hue], 360.0);
        if (h < 0.0)
            h += 360.0;
        values[hue] = h;
    }

    if (HasChromaticPair(type) && dim >= 3) {
        // One factor for both axes keeps the hue angle.
        const double a = values[1];
        const double b = values[2];
        const double min1 = GetChannelMin(type, 1);
        const double max1 = GetChannelMax(type, 1);
        const double min2 = GetChannelMin(type, 2);
        const double max2 = GetChannelMax(type, 2);
        // The smallest factor wins, so that both axes fit. With limits of -128 and 127, a = 254
        // and b = 100 give w = 0.5 and the pair (127, 50). An axis inside its limits contributes
        // no factor, and a pair inside both is left untouched.
        double w = 1.0;
        if (a < min1)
            w = std::fmin(w, min1 / a);
        if (a > max1)
            w = std::fmin(w, max1 / a);
        if (b < min2)
            w = std::fmin(w, min2 / b);
        if (b > max2)
            w = std::fmin(w, max2 / b);
        if (w < 1.0) {
            values[1] = a * w;
            values[2] = b * w;
        }
    }

    // The tolerance widens the limits inwards: in a range of 0 to 100 with tolerance 0.5, 0.3
    // becomes 0 and 99.7 becomes 100. With tolerance 0 this is a plain clamp. It also catches the
    // rounding left by the scaling above.
    for (int i = 0; i < dim; ++i) {
        const double low = GetChannelMin(type, i);
        const double high = GetChannelMax(type, i);
        if (values[i] < low + tolerance)
            values[i] = low;
        else if (values[i] > high - tolerance)
            values[i] = high;
    }
}

// Samples first to last are kept; those outside are replaced by a straight-line continuation of
// the two nearest samples. If there is something to fill, the kept part needs at least two
// samples, because each step reads two neighbours.
MvVector ExtrapolateEnds(const MvVector& curve, int first, int last)
{
    MvVector out(curve);
    const int dim = out.GetDim();
    if (first < 1 && last + 1 >= dim)
        return out;  // nothing to continue
    const double top = curve.Max();
    // A continuation does not pass the curve's maximum, nor 0 on the other side of it.
    const auto bound = [top](double g) {
        if (g < 0.0 && g < top)
            return std::fmin(top, 0.0);
        if (g > 0.0 && g > top)
            return std::fmax(top, 0.0);
        return g;
    };
    // Runs outwards, so each new sample builds on the one just written. With 0.3 at first and 0.5
    // after it, the samples before it become 0.1, then 0 instead of -0.1, and stay 0.
    for (int i = first; i >= 1; --i)
        out[i - 1] = bound(2.0 * out[i] - out[i + 1]);
    for (int i = last + 1; i < dim; ++i)
        out[i] = bound(2.0 * out[i - 1] - out[i - 2]);
    return out;
}

}  // namespace MvColors
