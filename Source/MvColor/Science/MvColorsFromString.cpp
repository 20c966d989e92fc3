// Whole colour values from text: light-source names and type names followed by values.
#include <cfloat>
#include <cmath>
#include <utility>

#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvEmission.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvCore/MvError.h"
#include "MvMath/MvNumberText.h"

namespace {

using namespace MvColorType;

// Plain comparisons do not depend on the locale and accept negative chars, for which std::isdigit
// is undefined.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The light source a name stands for as a spectrum; an empty vector when none.
MvVector SpectrumFromName(const MvString& token)
{
    const char* t = token.c_str();
    const int length = token.GetLength();
    // The length is tested first, so a short token is never indexed past its end. "D65" gives (6 *
    // 10 + 5) * 100 = 6500 K.
    if (length >= 3 && t[0] == 'D' && IsDigit(t[1]) && IsDigit(t[2])) {
        const double kelvin = ((t[1] - '0') * 10 + (t[2] - '0')) * 100.0;
        if (length >= 5 && t[3] == 'U' && t[4] == 'V')
            return GetIlluminantSpectrumReducedUV(kelvin, GetXYZWeightMatrix());
        // A fourth digit rules the name out: "D655" matches nothing here and ends as an empty
        // vector.
        if (length == 3 || !IsDigit(t[3]))
            return GetIlluminantSpectrum(kelvin, GetXYZWeightMatrix());
    }
    if (token == "A")
        return GetIlluminantASpectrum();
    if (token == "Equal" || token == "Uniform")
        return GetEqualEnergySpectrum();
    using SpectrumFunction = MvVector (*)();
    static constexpr SpectrumFunction kFluorescent[] = {GetF1Spectrum, GetF2Spectrum, GetF3Spectrum, GetF4Spectrum,
        GetF5Spectrum, GetF6Spectrum, GetF7Spectrum, GetF8Spectrum, GetF9Spectrum, GetF10Spectrum, GetF11Spectrum,
        GetF12Spectrum};
    if (length >= 2 && length <= 3 && t[0] == 'F') {
        // Compares the whole token with "F1" to "F12", so "F01" or "F13" is not taken.
        for (int i = 0; i < 12; ++i)
            if (token == MvString::Format("F%d", i + 1))
                return kFluorescent[i]();
    }
    return MvVector();
}

// The XYZ of a tristimulus name; an empty vector when none.
MvVector XYZFromName(const MvString& text, const MvString& token)
{
    if (token.GetLength() == 3 && text.c_str()[0] == 'D') {
        MvVector xyz;
        XYZFromTemperature(xyz, text.Mid(1, 2).ToInt() * 100.0, GetXYZWeightMatrix());
        return xyz;
    }
    struct NamedWhite {
        const char* name;
        double x, y, z;
    };
    static constexpr NamedWhite kWhites[] = {
        {"A", 109.85, 100, 35.58},
        {"C", 98.07, 100, 118.23},
        {"F2", 99.19, 100, 67.4},
        {"F7", 95.04, 100, 108.76},
        {"F11", 100.97, 100, 64.37},
    };
    // The whole text must equal the name, not just its first token, so "A" followed by values is
    // left to the typed parser.
    for (const NamedWhite& white : kWhites)
        if (text == white.name)
            return MvVector(3, XYZ, white.x, white.y, white.z);
    return MvVector();
}


// A parse failure is reported, not raised, so that the quiet mode writes no error log.
struct ParseResult {
    // Stays empty on failure; an empty value with code 0 is also a valid result, so success is
    // judged by code alone.
    MvVector value;
    int code = 0;  // MvErr code, 0 for success
    MvString message;
};

ParseResult Failure(int code, const MvString& message)
{
    ParseResult r;
    r.code = code;
    r.message = message;
    return r;
}

// Takes the vector by value and moves it on, so a caller that passes an rvalue can avoid a copy.
ParseResult Success(MvVector value)
{
    ParseResult r;
    r.value = std::move(value);
    return r;
}

// Every number of the text, as MvVector reads a list.
bool ReadAllNumbers(const MvString& text, MvVector& v)
{
    v.FromString(text);
    // A vector without values passes; the caller decides whether a count of 0 is acceptable.
    for (int i = 0; i < v.GetDim(); ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// Exactly n numbers in turn, each as a single-precision value.
ParseResult ReadNumbers(const MvString& text, int type, int n)
{
    MvVector v(n, type);
    const char* p = text.c_str();
    const char* end = p + text.GetLength();
    for (int i = 0; i < n; ++i) {
        while (p < end && IsCSpace(*p))
            ++p;
        // For " 10 20" and n = 3 the text ends at i = 2, which reports "colour text holds 2 of 3
        // values". Text after the nth number is never looked at.
        if (p == end)
            return Failure(MvErr::BufferTooSmall, MvString::Format("colour text holds %d of %d values", i, n));
        double value = 0.0;
        const char* next = MvScanDouble(p, end, &value);
        // The FLT_MAX test must come before the cast below, because converting a double outside
        // the float range is undefined.
        if (!next || !std::isfinite(value) || std::fabs(value) > FLT_MAX)
            return Failure(MvErr::WrongDataType, MvString::Format("colour value %d is not a number", i + 1));
        // Rounds to single precision: 0.1 is stored as about 0.100000001.
        v[i] = double(float(value));
        p = next;
    }
    return Success(std::move(v));
}

ParseResult ParseTypedValues(int type, const MvString& text)
{
    MvString rest = text;
    // A type named in the text overrides the hint, which counts only when the text names none.
    if (const int code = MvColors::ParseColorType(text, 0)) {
        type = code;
        rest = text.Replace(MvColors::GetColorTypeName(code, 0), "");
    }
    // These class codes fix no channel count, so the number of values read picks the concrete
    // type.
    if (type == DeviceClass || type == NormClass || type == CIEClass) {
        MvVector v;
        if (!ReadAllNumbers(rest, v))
            return Failure(MvErr::WrongDataType, "colour value is not a finite number");
        const int n = v.GetDim();
        // Tested here so that too many values are reported as a result before DeviceColorType or
        // NormColorType would raise. CIE counts are checked further down.
        if (type != CIEClass && n > MvColors::kMaxChannelCount)
            return Failure(MvErr::DimMismatch, MvString::Format("%d colour values", n));
        if (type == DeviceClass) {
            // Three device values mean RGB, whereas DeviceColorType(3) would give CMY. Other
            // counts follow it: 1 is GRAY, 4 is CMYK, 6 is "6CLR".
            v.SetColorType(n == 3 ? int(RGB) : MvColors::DeviceColorType(n));
        } else if (type == NormClass) {
            v.SetColorType(MvColors::NormColorType(n));
        } else if (n == 3 || n == 36) {
            v.SetColorType(n == 3 ? int(Lab) : int(Reflectance));
        } else {
            return Failure(MvErr::WrongDataType, MvString::Format("%d CIE values, expected 3 or 36", n));
        }
        return Success(std::move(v));
    }
    const int n = MvColors::GetDimension(type);
    // An unknown type or one without a fixed count is no failure, so it gives an empty vector even
    // with throwOnError.
    if (n <= 0)
        return Success(MvVector());
    return ReadNumbers(rest, type, n);
}

}  // namespace

namespace MvColors {

// Tries light-source spectra, then tristimulus names, then typed values, and the first match wins.
// With hint 0 "D50" therefore gives a spectrum and with "XYZ " a tristimulus value, while "C",
// which has no spectrum here, gives XYZ in both cases.
MvVector ColorFromString(int type, const MvString& text, bool throwOnError)
{
    int pos = 0;
    const MvString token = text.NextToken(pos);
    if (type == None || type == CIEClass || type == Emission) {
        MvVector spectrum = SpectrumFromName(token);
        if (spectrum.GetDim() > 0)
            return spectrum;
    }
    if (type == None || type == CIEClass || type == XYZ) {
        MvVector xyz = XYZFromName(text, token);
        if (xyz.GetDim() > 0)
            return xyz;
    }
    ParseResult r;
    // Only errors raised by the called functions arrive here; ordinary parse failures come back in
    // r.code and are raised below, outside the try block.
    try {
        r = ParseTypedValues(type, text);
    } catch (const MvError&) {
        // An undecodable type code or a channel count beyond every type.
        if (throwOnError)
            throw;
        return MvVector();
    }
    if (r.code != 0) {
        if (throwOnError)
            MV_RAISE_CODE(r.code, r.message.c_str());
        return MvVector();
    }
    // The move is explicit because r.value is a member, which a return statement would otherwise
    // copy.
    return std::move(r.value);
}

}  // namespace MvColors
