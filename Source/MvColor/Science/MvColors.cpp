/*
 * Answers questions about four-character colour type codes (class, channel count, name, channel
 * bounds, scale) and builds such codes from channel counts. The answers come from one constant
 * table searched by code. A code without a row falls back to a shared family row, and its channel
 * count is decoded from its own characters. ChannelCountCode and DecodeChannelCount are inverses
 * and must change together. The only state is a static object that hands GetMinVector and
 * GetMaxVector to the lookup tables of MvMath for as long as it exists.
 */
#include "MvColor/Science/MvColors.h"

#include <cstring>

#include "MvCore/MvError.h"
#include "MvMath/MvColorTypeBounds.h"

namespace {


using namespace MvColorType;

// Counts below this fit in two base-36 digits, "00" to "ZZ" (35 * 36 + 35 = 1295); larger ones use
// the high-byte form.
constexpr int kBase36Limit = 1296;       // 36 x 36
// Starting right after 'Z' keeps the two forms apart: no byte from here up is a base-36 digit, so
// the bytes alone tell the decoder which form it has.
constexpr int kHighByteFirst = 0x5B;     // the first byte above 'Z'
// With 165 values per byte the last code stands for 1296 + 165 * 164 + 164 = 28520, which is
// kMaxChannelCount.
constexpr int kHighByteRange = 165;      // 0x5B..0xFF

struct ChannelBound {
    double min;
    double max;
};

// A type of the fixed table. Channel bounds are given for the first channels; the last
// one given holds for every further channel.
struct TypeRecord {
    int32_t code;
    int32_t colorClass;
    // 0 where the code fixes no channel count, as for the class codes and VariableSpectrum.
    int32_t dim;
    const char* name;  // null: the code's own characters
    // One figure for the whole type, not per channel: LCh has 360 although its L* ends at 100.
    double scale;
    // From 1 to 4, since BoundOf indexes bounds with boundCount - 1.
    int32_t boundCount;
    ChannelBound bounds[4];
};

constexpr ChannelBound kLabL{0, 100};
constexpr ChannelBound kLabAB{-128, 128};
constexpr ChannelBound kChroma{0, 255};
constexpr ChannelBound kHue{0, 360};
constexpr ChannelBound kPercent{0, 100};

// FindFixed takes the first match, so a code may have only one row. None has its own row, which
// names type 0 "NoSpace"; NormClass has none and is handled as a family.
constexpr TypeRecord kTypes[] = {
    {XYZ, CIEClass, 3, nullptr, 200, 1, {{0, 200}}},
    {XYZN, CIEClass, 3, "XYZ-Norm", 1, 1, {{0, 1}}},
    {Yxy, CIEClass, 3, nullptr, 200, 2, {{0, 200}, {0, 1}}},
    {Yuv, CIEClass, 3, "Yu'v'", 200, 2, {{0, 200}, {0, 1}}},
    {Lab, CIEClass, 3, nullptr, 256, 2, {kLabL, kLabAB}},
    {LabX, CIEClass, 4, nullptr, 256, 4, {kLabL, kLabAB, kLabAB, kLabL}},
    {LCh, CIEClass, 3, nullptr, 360, 3, {kLabL, kChroma, kHue}},
    {Luv, CIEClass, 3, nullptr, 256, 2, {kLabL, kLabAB}},
    {LChu, CIEClass, 3, "LCh-uv", 360, 3, {kLabL, kChroma, kHue}},
    {Jab, CIEClass, 3, nullptr, 256, 2, {kLabL, kLabAB}},
    {JCh, CIEClass, 3, nullptr, 360, 3, {kLabL, kChroma, kHue}},
    {IPT, CIEClass, 3, nullptr, 256, 2, {kLabL, kLabAB}},
    {OLab, CIEClass, 3, nullptr, 256, 2, {kLabL, kLabAB}},
    {BLab, CIEClass, 3, nullptr, 256, 2, {kLabL, kLabAB}},
    {Lcs, CIEClass, 3, nullptr, 256, 2, {kLabL, {-150, 150}}},
    {Lcsh, CIEClass, 3, nullptr, 360, 3, {kLabL, kChroma, kHue}},
    {Reflectance, CIEClass, 36, "Remission", 2, 1, {{0, 2}}},
    {Transmission, CIEClass, 36, "Transmission", 2, 1, {{0, 2}}},
    {Emission, CIEClass, 36, "Emission", 2000, 1, {{0, 2000}}},
    {SpectralDensity, CIEClass, 36, "Density", 10, 1, {{0, 10}}},
    {VariableSpectrum, CIEClass, 0, "VariableSpectrum", 2000, 1, {{0, 2000}}},
    {Kelvin, CIEClass, 1, "Kelvin", 30000, 1, {{1000, 30000}}},
    {RGB, DeviceClass, 3, nullptr, 255, 1, {{0, 255}}},
    {HSV, DeviceClass, 3, nullptr, 360, 2, {kHue, kPercent}},
    {HLS, DeviceClass, 3, nullptr, 360, 2, {kHue, kPercent}},
    {CMY, DeviceClass, 3, nullptr, 100, 1, {kPercent}},
    {CMYK, DeviceClass, 4, nullptr, 100, 1, {kPercent}},
    {Gray, DeviceClass, 1, nullptr, 100, 1, {kPercent}},
    {DLab, DeviceClass, 3, nullptr, 256, 2, {kLabL, kLabAB}},
    {Density, OtherClass, 4, "CMYK-Density", 10, 1, {{0, 10}}},
    {CIEClass, CIEClass, 0, "CIESpace", 100, 1, {kPercent}},
    {DeviceClass, DeviceClass, 0, "DevSpace", 100, 1, {kPercent}},
    {OtherClass, OtherClass, 0, "OtherSpace", 100, 1, {kPercent}},
    {None, None, 0, "NoSpace", 100, 1, {kPercent}},
};

// The families without a row of their own.
constexpr TypeRecord kNColorFamily{0, DeviceClass, 0, nullptr, 100, 1, {kPercent}};
// Of these fallback rows only class, scale and bounds are read. Name and dimension are taken from
// rows FindFixed returns, so the zeros here never reach a caller.
constexpr TypeRecord kNormFamily{0, NormClass, 0, nullptr, 1, 1, {{0, 1}}};
constexpr TypeRecord kUnknown{0, None, 0, nullptr, 100, 1, {kPercent}};

// Compares the two upper characters only; prefix must have zeros in its lower 16 bits, or nothing
// matches.
bool IsFamily(int type, int prefix) { return (uint32_t(type) & 0xFFFF0000u) == uint32_t(prefix); }

// "1CLR".."9CLR", "ACLR".."FCLR": the channel count, else 0.
int NColorDigit(int type)
{
    if ((uint32_t(type) & 0x00FFFFFFu) != (uint32_t(MV_FOURCC(0, 'C', 'L', 'R')) & 0x00FFFFFFu))
        return 0;
    const int c = int((uint32_t(type) >> 24) & 0xFF);
    if (c >= '1' && c <= '9')
        return c - '0';
    // "ACLR" is 10 and "FCLR" is 15; "GCLR" is no n-colour code and gives 0.
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

const TypeRecord* FindFixed(int type)
{
    for (const TypeRecord& record : kTypes)
        if (record.code == type)
            return &record;
    return nullptr;
}

// Never raises: a code without a row gets its family's row, else kUnknown. The channel count is
// not decoded here, so a malformed "mc" code still has a class and bounds while GetDimension
// raises for it.
const TypeRecord& Record(int type)
{
    if (const TypeRecord* record = FindFixed(type))
        return *record;
    if (IsFamily(type, NormClass))
        return kNormFamily;
    if (IsFamily(type, MultiChannelPrefix) || NColorDigit(type) > 0)
        return kNColorFamily;
    return kUnknown;
}

// Clamps the index instead of rejecting it: channel 2 of Lab uses bounds[1] (-128..128) like
// channel 1, channel 35 of Reflectance uses bounds[0], and a negative channel gets the first
// bound.
const ChannelBound& BoundOf(const TypeRecord& record, int channel)
{
    const int last = record.boundCount - 1;
    return record.bounds[channel < 0 ? 0 : (channel > last ? last : channel)];
}

int Base36Value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

char Base36Digit(int value) { return char(value < 10 ? '0' + value : 'A' + value - 10); }

// Marked noreturn because DeviceColorType ends in this call instead of a return.
[[noreturn]] void RaiseChannelCount(int n)
{
    MV_RAISE(DimMismatch, MvString::Format("no colour type for %d channels", n).c_str());
}

// Reads the two low bytes: "0G" is 0 * 36 + 16 = 16, and 0x5C 0x82 is 1296 + 165 * 1 + 39 = 1500.
// The bare "mc" and "nm" codes end in zero bytes, which fit neither form, so they raise.
int DecodeChannelCount(int type)
{
    const int high = int((uint32_t(type) >> 8) & 0xFF);
    const int low = int(uint32_t(type) & 0xFF);
    const int highDigit = Base36Value(high);
    const int lowDigit = Base36Value(low);
    if (highDigit >= 0 && lowDigit >= 0)
        return highDigit * 36 + lowDigit;
    if (high >= kHighByteFirst && low >= kHighByteFirst)
        return kBase36Limit + kHighByteRange * (high - kHighByteFirst) + (low - kHighByteFirst);
    // Also a base-36 digit next to a high byte: ChannelCountCode never makes that form.
    MV_RAISE(DimMismatch, MvString().SetSignature(uint32_t(type), kMvSignatureReadable) + ": no channel count");
}

// Valid for n from 1 to 15; NColorDigit reads no letter beyond 'F'.
int NColorCode(int n) { return MV_FOURCC(n < 10 ? '0' + n : 'A' + n - 10, 'C', 'L', 'R'); }

}  // namespace

int32_t GetHostByteOrder() { return kMvHostByteOrder; }

namespace MvColors {

int GetColorClass(int type) { return Record(type).colorClass; }

bool IsCIEColorType(int type) { return GetColorClass(type) == CIEClass; }

bool IsDeviceColorType(int type) { return GetColorClass(type) == DeviceClass; }

bool IsKnownColorType(int type) { return GetColorClass(type) != None; }

bool IsColorClass(int type)
{
    return type == CIEClass || type == DeviceClass || type == OtherClass || type == NormClass;
}

bool IsSameColorClass(int a, int b) { return GetColorClass(a) == GetColorClass(b); }

bool IsCompatibleColorClass(int a, int b) { return a == b || a == 0 || b == 0 || IsSameColorClass(a, b); }

bool MatchesColorTypeFilter(int a, int b)
{
    if (a == b || a == 0 || b == 0)
        return true;
    // Stricter than IsCompatibleColorClass: Lab against XYZ fails although they share a class,
    // while Lab against "CIE " passes. Two different class codes fail as well.
    return IsColorClass(a) != IsColorClass(b) && IsSameColorClass(a, b);
}

bool IsSameColorType(int a, int b)
{
    if (a == b)
        return true;
    // Tests both orders, so the result does not depend on which argument comes first.
    const auto pair = [a, b](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
    if (pair(NColorCode(3), CMY) || pair(NColorCode(4), CMYK) || pair(NColorCode(1), Gray))
        return true;
    return IsCIEColorType(a) && IsCIEColorType(b);
}

bool IsInkColorType(int type) { return type == CMY || type == CMYK || type == Gray || IsNColorType(type); }

bool IsNColorType(int type) { return NColorDigit(type) > 0 || IsFamily(type, MultiChannelPrefix); }

bool IsNormColorType(int type) { return IsFamily(type, NormClass); }

bool IsSpectralColorType(int type)
{
    return type == SpectralDensity || type == Emission || type == Reflectance || type == Transmission ||
           type == VariableSpectrum;
}

bool IsSpectralOrDensityType(int type) { return IsSpectralColorType(type) || type == Density; }

int ChannelCountCode(int n, int prefix)
{
    if (n < 0 || n > kMaxChannelCount)
        RaiseChannelCount(n);
    int high = 0;
    int low = 0;
    if (n < kBase36Limit) {
        // 16 gives 16 / 36 = 0 and 16 % 36 = 16, so the digits "0G".
        high = Base36Digit(n / 36);
        low = Base36Digit(n % 36);
    } else {
        // 1500 leaves m = 204, so high is 0x5B + 1 and low is 0x5B + 39.
        const int m = n - kBase36Limit;
        high = kHighByteFirst + m / kHighByteRange;
        low = kHighByteFirst + m % kHighByteRange;
    }
    // The count is OR-ed in, so the two low bytes of prefix must be zero.
    return int(uint32_t(prefix) | (uint32_t(high) << 8) | uint32_t(low));
}

int DeviceColorType(int n)
{
    switch (n) {
    case 0:
        return None;
    case 1:
        return Gray;
    case 2:
        return NColorCode(2);
    case 3:
        return CMY;
    case 4:
        return CMYK;
    default:
        break;
    }
    // From 16 on a count no longer fits the single leading digit of "nCLR" and moves to the
    // two-character "mc" form.
    if (n >= 5 && n <= 15)
        return NColorCode(n);
    if (n >= 16 && n <= kMaxChannelCount)
        return ChannelCountCode(n, MultiChannelPrefix);
    RaiseChannelCount(n);
}

int NColorType(int n) { return n >= 1 && n <= 4 ? NColorCode(n) : DeviceColorType(n); }

// Differs from NColorType only at 4, which gives CMYK instead of "4CLR".
int DeviceNColorType(int n) { return n >= 1 && n <= 3 ? NColorCode(n) : DeviceColorType(n); }

// Without the test, 0 would become the code "nm00" of class NormClass instead of no type.
int NormColorType(int n) { return n == 0 ? int(None) : ChannelCountCode(n, NormPrefix); }

// Types of dimension 0, such as VariableSpectrum or an unknown code, give None; a malformed "mc"
// code raises in GetDimension.
int NormColorTypeOf(int type) { return NormColorType(GetDimension(type)); }

int GetDimension(int type)
{
    if (const TypeRecord* record = FindFixed(type))
        return record->dim;
    if (const int n = NColorDigit(type))
        return n;
    if (IsFamily(type, MultiChannelPrefix) || IsFamily(type, NormClass))
        return DecodeChannelCount(type);
    return 0;
}

MvString GetColorTypeName(int type, int flags)
{
    const TypeRecord* record = FindFixed(type);
    if (record && record->name)
        return MvString(record->name);
    // Has to come before GetDimension, which raises for the bare class code.
    if (type == NormClass)
        return MvString("NormSpace");
    const int dim = GetDimension(type);
    // Named rows have already returned, so a 36-sample spectrum keeps its name; "ACLR" becomes
    // "10CLR" and "mc0G" becomes "16CLR".
    if ((flags & kMvColorNameByCount) && dim > 9)
        return MvString::Format("%dCLR", dim);
    char text[5];
    int length = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Unsigned, so that count bytes from 0x80 up pass the test below; as negative chars they
        // would be dropped.
        const unsigned char c = static_cast<unsigned char>(uint32_t(type) >> shift);
        if (c > 0x20)
            text[length++] = char(c);
    }
    return length > 0 ? MvString(text, length) : MvString("None");
}

double GetChannelMin(int type, int channel) { return BoundOf(Record(type), channel).min; }

double GetChannelMax(int type, int channel) { return BoundOf(Record(type), channel).max; }

MvVector ChannelMinVector(int type) { return GetMinVector(type, 0); }

MvVector ChannelMaxVector(int type) { return GetMaxVector(type, 0); }

// The encoding is checked but does not change the result: the lower bounds are the same for all
// three. A type of dimension 0 gives an empty vector.
MvVector GetMinVector(int type, int encoding)
{
    if (encoding < 0 || encoding > 2)
        MV_RAISE(ArgErr, "unknown value encoding");
    const TypeRecord& record = Record(type);
    MvVector v(GetDimension(type), type);
    double* values = v.GetBuffer();
    for (int i = 0; i < v.GetDim(); ++i)
        values[i] = BoundOf(record, i).min;
    return v;
}

MvVector GetMaxVector(int type, int encoding)
{
    if (encoding < 0 || encoding > 2)
        MV_RAISE(ArgErr, "unknown value encoding");
    const TypeRecord& record = Record(type);
    MvVector v(GetDimension(type), type);
    double* values = v.GetBuffer();
    const int dim = v.GetDim();
    for (int i = 0; i < dim; ++i)
        values[i] = BoundOf(record, i).max;
    if (encoding == 0)
        return v;
    // Largest codes of the 8-bit and 16-bit encodings: a, b up to 127 (32767/256 in 16
    // bits), XYZ up to 255/128 x 100 (65535/32768 x 100).
    const double ab = encoding == 1 ? 127.0 : 32767.0 / 256.0;
    // Types not listed keep their nominal maxima in every encoding. The fixed indexes rely on the
    // dimensions in kTypes: 3 for the first group, 4 for LabX.
    switch (type) {
    case BLab:
    case DLab:
    case IPT:
    case Jab:
    case Lab:
    case Luv:
    case OLab:
        values[0] = 100;
        values[1] = values[2] = ab;
        break;
    case LabX:
        values[0] = values[3] = 100;
        values[1] = values[2] = ab;
        break;
    case XYZ:
        // About 199.22 for 8 bits and 199.997 for 16 bits, just under the nominal 200.
        for (int i = 0; i < dim; ++i)
            values[i] = encoding == 1 ? 255.0 / 128.0 * 100.0 : 65535.0 / 32768.0 * 100.0;
        break;
    default:
        break;
    }
    return v;
}

double GetChannelScale(int type) { return Record(type).scale; }

}  // namespace MvColors

namespace {

// The bounds the lookup tables of MvMath turn their outputs into codes over.
constexpr MvColorTypeBounds kLutBounds{&MvColors::GetMinVector, &MvColors::GetMaxVector};

// Registers the bounds during static construction and withdraws them on destruction, so that
// MvMath is not left with this pointer afterwards. Code that runs in an earlier static constructor
// cannot count on them yet.
struct LutBoundsInstaller {
    LutBoundsInstaller() { SetColorTypeBounds(&kLutBounds); }
    ~LutBoundsInstaller() { SetColorTypeBounds(nullptr); }
} gLutBoundsInstaller;

}  // namespace
