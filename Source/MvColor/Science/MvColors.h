#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvMath/MvVector.h"

// The byte-order code of the running machine, worked out on the first call.
MV_EXPORT int32_t GetHostByteOrder();

// Colour types: four-character codes, first character in the most significant byte.
// 0 is no colour type.
namespace MvColorType {
enum Code : int32_t {
    None = 0,
    // Class codes: a whole family, usable as a filter wherever a type is expected.
    CIEClass = MV_FOURCC('C', 'I', 'E', ' '),     // colorimetric and spectral data
    DeviceClass = MV_FOURCC('D', 'C', 'S', ' '),  // device colours
    OtherClass = MV_FOURCC('O', 'T', 'H', 'R'),   // other measurement data
    NormClass = MV_FOURCC('n', 'm', 0, 0),        // channels normalised to 0..1
    // Computed families: the two low bytes encode the channel count (ChannelCountCode).
    MultiChannelPrefix = MV_FOURCC('m', 'c', 0, 0),
    NormPrefix = NormClass,

    XYZ = MV_FOURCC('X', 'Y', 'Z', ' '),  // Y = 100 for the reference white
    XYZN = MV_FOURCC('X', 'Y', 'Z', 'N'), // XYZ divided by the reference white
    Yxy = MV_FOURCC('Y', 'x', 'y', ' '),
    Yuv = MV_FOURCC('Y', 'u', 'v', ' '),  // Y with CIE 1976 u', v'
    Lab = MV_FOURCC('L', 'a', 'b', ' '),
    LabX = MV_FOURCC('L', 'a', 'b', 'X'), // CIELAB plus a fourth channel
    LCh = MV_FOURCC('L', 'C', 'h', ' '),  // hue in degrees
    Luv = MV_FOURCC('L', 'u', 'v', ' '),
    LChu = MV_FOURCC('L', 'C', 'h', 'u'),
    Jab = MV_FOURCC('J', 'a', 'b', ' '),
    JCh = MV_FOURCC('J', 'C', 'h', ' '),
    IPT = MV_FOURCC('I', 'P', 'T', ' '),
    OLab = MV_FOURCC('O', 'L', 'a', 'b'),
    BLab = MV_FOURCC('B', 'L', 'a', 'b'),
    Lcs = MV_FOURCC('L', 'c', 's', ' '),
    Lcsh = MV_FOURCC('L', 'c', 's', 'h'),
    // Spectra of 36 samples, 380 to 730 nm in 10 nm steps.
    Reflectance = MV_FOURCC('r', 'e', 'f', 'l'),      // reflectance factor, white 1.0
    Transmission = MV_FOURCC('t', 'r', 'a', 'n'),     // transmittance factor
    Emission = MV_FOURCC('e', 'm', 'i', 's'),         // light source, Y = 100
    SpectralDensity = MV_FOURCC('d', 'e', 'n', 's'),  // optical density per wavelength
    VariableSpectrum = MV_FOURCC('v', 'a', 'r', 'r'), // a spectrum of any length
    Kelvin = MV_FOURCC('k', 'e', 'l', 'v'),           // correlated colour temperature
    RGB = MV_FOURCC('R', 'G', 'B', ' '),
    HSV = MV_FOURCC('H', 'S', 'V', ' '),
    HLS = MV_FOURCC('H', 'L', 'S', ' '),
    CMY = MV_FOURCC('C', 'M', 'Y', ' '),
    CMYK = MV_FOURCC('C', 'M', 'Y', 'K'),
    Gray = MV_FOURCC('G', 'R', 'A', 'Y'),
    DLab = MV_FOURCC('D', 'L', 'a', 'b'),     // CIELAB values used as device channels
    Density = MV_FOURCC('D', 'E', 'N', 'S'),  // status densities C, M, Y, K
};
}  // namespace MvColorType

// Flags of MvColors::GetColorTypeName and MvColors::GetFieldName.
constexpr int kMvColorNameByCount = 1;      // types of more than 9 channels as "<n>CLR"
constexpr int kMvFieldCountFromZero = 2;    // n-colour channels numbered from 0
constexpr int kMvFieldUpperCIE = 4;         // "A", "B", "H" for the Lab and LCh letters
constexpr int kMvFieldChannelNames = 8;     // "Cyan", "Red", "X", "MCH_1", ...
constexpr int kMvFieldShortNames = 16;      // "C", "R", ... with kMvFieldChannelNames

// The vocabulary of colour types: classes, channel counts, names, channel bounds and
// reference colours. Stateless; callable from any thread. Unknown codes are never an
// error in the queries: class 0, dimension 0, channels 0..100, scale 100.
namespace MvColors {

// Classes and predicates.
MV_EXPORT int GetColorClass(int type);  // each class code maps to itself
MV_EXPORT bool IsCIEColorType(int type);
MV_EXPORT bool IsDeviceColorType(int type);
MV_EXPORT bool IsKnownColorType(int type);
MV_EXPORT bool IsColorClass(int type);
// Two unknown codes count as the same class.
MV_EXPORT bool IsSameColorClass(int a, int b);
// Equal, either 0, or the same class.
MV_EXPORT bool IsCompatibleColorClass(int a, int b);
// Equal or either 0; otherwise exactly one of them is a class code and holds the other.
MV_EXPORT bool MatchesColorTypeFilter(int a, int b);
// Equal, "3CLR"/"CMY ", "4CLR"/"CMYK", "1CLR"/"GRAY", or any two of class "CIE ".
MV_EXPORT bool IsSameColorType(int a, int b);
MV_EXPORT bool IsInkColorType(int type);   // CMY, CMYK, GRAY or n-colour
MV_EXPORT bool IsNColorType(int type);     // "1CLR".."FCLR" or the "mc" family
MV_EXPORT bool IsNormColorType(int type);  // the "nm" range, class code included
MV_EXPORT bool IsSpectralColorType(int type);      // dens, emis, refl, tran, varr
MV_EXPORT bool IsSpectralOrDensityType(int type);  // the same plus "DENS"

// The largest channel count a colour type can name: "ZZ" base 36 plus 165 x 165
// high-byte codes.
constexpr int kMaxChannelCount = 28520;

// Types from a channel count; counts outside 0..28520 are MvErr::DimMismatch.
MV_EXPORT int DeviceColorType(int n);   // 1 "GRAY", 3 "CMY ", 4 "CMYK", else "nCLR" / "mc"
MV_EXPORT int NColorType(int n);        // 1..4 as "1CLR".."4CLR"
MV_EXPORT int DeviceNColorType(int n);  // 1..3 as "nCLR", 4 "CMYK"
MV_EXPORT int NormColorType(int n);     // "nm01".. and the "nm" family
MV_EXPORT int NormColorTypeOf(int type);
// prefix plus two characters for n: base-36 digits below 1296, bytes 0x5B..0xFF from
// 1296 to 28520.
MV_EXPORT int ChannelCountCode(int n, int prefix);
// Channel count of a type; an undecodable "mc"/"nm" code (the bare "nm" class code
// included) is MvErr::DimMismatch.
MV_EXPORT int GetDimension(int type);

// Names.
MV_EXPORT MvString GetColorTypeName(int type, int flags = 0);
// 0 when the text names no type; a count above 28520 before "CLR" is MvErr::DimMismatch.
MV_EXPORT int ParseColorType(const MvString& text, int flags = 0);
// The column name of a channel in data files; "" for a channel outside the type.
MV_EXPORT MvString GetFieldName(int type, int channel, int flags = 0);

// Channel bounds: nominal (encoding 0), 8-bit (1) and 16-bit (2) encodings; any other
// encoding is MvErr::ArgErr.
MV_EXPORT double GetChannelMin(int type, int channel);
MV_EXPORT double GetChannelMax(int type, int channel);
MV_EXPORT MvVector ChannelMinVector(int type);
MV_EXPORT MvVector ChannelMaxVector(int type);
MV_EXPORT MvVector GetMinVector(int type, int encoding = 0);
MV_EXPORT MvVector GetMaxVector(int type, int encoding = 0);
MV_EXPORT double GetChannelScale(int type);  // the nominal full range of the channels

// Reference colours, typed as asked. inkMode: 3 three-colour black, 1 the first four
// channels, 2 the fourth channel only, other values every channel.
MV_EXPORT MvVector GetWhiteColor(int type);
MV_EXPORT MvVector GetBlackColor(int type, int inkMode = 0);
// One channel at full strength; an empty untyped vector for a channel outside the type.
MV_EXPORT MvVector GetPrimaryColor(int type, int channel);

MV_EXPORT MvVector XYZWhiteD50();
MV_EXPORT MvVector XYZWhiteD65();
MV_EXPORT MvVector XYZBlack();
MV_EXPORT MvVector LabWhite();
MV_EXPORT MvVector LabDarkGray();  // L = 800/255
MV_EXPORT MvVector RGBWhite();
MV_EXPORT MvVector RGBRed();
MV_EXPORT MvVector RGBGreen();
MV_EXPORT MvVector RGBMagenta();

// Limits a colour in place to the nominal range of its type: hues wrapped into 0..360,
// out-of-range chroma scaled back keeping the hue, and values within tolerance of a
// bound snapped to it. A type without class is MvErr::WrongDataType.
MV_EXPORT void ClipToColorRange(MvVector& color, double tolerance);
// A copy of the curve continued linearly before index first and after index last,
// bounded by the curve's maximum. An index the continuation needs outside the curve is
// MvErr::IndexError.
MV_EXPORT MvVector ExtrapolateEnds(const MvVector& curve, int first, int last);

// A whole colour from text, for settings and data files. type is a hint: 0 (any),
// "CIE ", "XYZ ", "emis" or a concrete type. Light-source names ("D50", "D65UV", "A",
// "Equal", "Uniform", "F1".."F12") give their spectrum for 0, "CIE " and "emis"; the
// tristimulus names ("D50", "A", "C", "F2", "F7", "F11") give "XYZ " for 0, "CIE " and
// "XYZ ". Otherwise a colour type name (or the hint) followed by the channel values:
// "DCS " and "nm" take every number, "CIE " three (Lab) or 36 (reflectance), a concrete
// type exactly its channel count (read as single-precision values; more are ignored).
// Malformed text is MvErr::BufferTooSmall (BufferTooSmall: too few numbers), 10 (WrongDataType: a
// token that is no finite number, a wrong count for "CIE ") or 23 (DimMismatch: more
// channels than a type allows) with throwOnError, else an empty vector; a text of an
// unknown type gives an empty vector in both modes.
MV_EXPORT MvVector ColorFromString(int type, const MvString& text, bool throwOnError);

}  // namespace MvColors
