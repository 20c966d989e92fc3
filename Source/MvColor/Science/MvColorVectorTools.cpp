/*
 * Turns colours into text, hue names, display values and bytes, and finds matrices by colour type
 * in an array. Work that depends on colour appearance goes through ColorConvert; its errors reach
 * the caller except in hue naming, which answers with an empty string. A search has two stages:
 * FindColorType resolves a class or open request to a concrete type, then GetMatrixOfType returns
 * the first set of that type. No state is kept between calls.
 */
#include "MvColor/Science/MvColorVectorTools.h"

#include <algorithm>
#include <cmath>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvNumberText.h"

namespace {

double Limit(double x, double low, double high)
{
    // NaN is tested first because clamp would hand it through, and the later rounding to an
    // integer has no defined result for it.
    return std::isnan(x) ? low : std::clamp(x, low, high);
}

bool IsTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; }

// The printf format of channel i when no format is given.
const char* ChannelFormat(int type, int channel, bool aligned)
{
    const bool cie = MvColors::GetColorClass(type) == MvColorType::CIEClass;
    if (aligned) {
        const double upper = MvColors::GetChannelMax(type, channel);
        const bool wide = MvColors::GetChannelMin(type, channel) < 0.0;  // room for the sign
        if (upper < 10.0)
            return wide ? "%7.4f " : "%6.4f ";
        // An upper bound of exactly 100 fails the second test, so CMYK channels get one decimal
        // while CIE channels get two.
        if (cie || upper < 100.0)
            return wide ? "%6.2f " : "%5.2f ";
        if (upper < 1000.0)
            return wide ? "%6.1f " : "%5.1f ";
        return "%.1f ";
    }
    // Untyped values get two decimals without a look at channel bounds.
    if (type == 0)
        return "%.2f ";
    const double upper = MvColors::GetChannelMax(type, channel);
    if (upper < 10.0)
        return "%.4f ";
    if (cie || upper < 100.0)
        return "%.2f ";
    return "%.1f ";
}

// The colour as JCh (J, C, h in degrees) through the shared colour conversion; errors of
// the conversion pass through.
bool ToJCh(const MvVector& color, MvVector& jch)
{
    jch = ColorConvert(MvColorType::JCh, color);
    return jch.GetDim() >= 3;
}

bool HasType(const MvArray<MvMatrix>& sets, int type)
{
    for (const MvMatrix& set : sets)
        if (set.GetColorType() == type)
            return true;
    return false;
}

// Class codes and concrete types share one int parameter, so a class must be recognised before
// types are compared for equality.
bool IsClassRequest(int request)
{
    return request == MvColorType::CIEClass || request == MvColorType::DeviceClass ||
           request == MvColorType::OtherClass || request == MvColorType::NormClass;
}

}  // namespace

namespace MvColors {

MvVector LabBlack() { return MvVector(3, MvColorType::Lab, 0.0, 0.0, 0.0); }

MvVector RGBBlack() { return MvVector(3, MvColorType::RGB, 0.0, 0.0, 0.0); }

MvVector RGBBlue() { return MvVector(3, MvColorType::RGB, 0.0, 0.0, 255.0); }

MvVector MakeColor(int colorType, double x, double y, double z) { return MvVector(3, colorType, x, y, z); }

// A given format is applied to every channel and must take one double; the comma flag has an
// effect just with such a format. Without one, RGB (255, 0, 10) becomes "255.0 0.0 10.0".
MvString FormatValues(const MvVector& color, const char* format, int flags)
{
    MvString text;
    const int type = color.GetColorType();
    for (int i = 0; i < color.GetDim(); ++i) {
        if (format) {
            MvAppendDouble(text, format, color[i]);
            if (flags & kMvFormatCommas)
                text += ',';
        } else {
            MvAppendDouble(text, ChannelFormat(type, i, (flags & kMvFormatAligned) != 0), color[i]);
        }
    }
    if (flags & kMvFormatTypeName) {
        const int length = text.GetLength();
        if (length > 0 && !IsTrailingSpace(text.c_str()[length - 1]))
            text += ' ';
        text += GetColorTypeName(type, 0);
    }
    // The built-in formats end in a space that separates the channels, which leaves one too many
    // after the last.
    int length = text.GetLength();
    while (length > 0 && IsTrailingSpace(text.c_str()[length - 1]))
        --length;
    if (length < text.GetLength())
        text.SetLength(length);
    return text;
}

MvString GetHueName(const MvVector& color)
{
    MvVector jch;
    try {
        if (!ToJCh(color, jch))
            return MvString();
    } catch (const MvError&) {
        return MvString();
    }
    const double j = jch[0];
    const double c = jch[1];
    double h = jch[2];
    if (h < 0.0)
        h += 360.0;
    // Chroma is tested before hue because the hue angle says little about a nearly neutral colour;
    // lightness then picks the name.
    if (c < 15.0)
        return j < 30.0 ? "Black" : j < 70.0 ? "Gray" : "White";
    // Magenta spans the zero angle, so it needs both bounds, and the tests after it need just an
    // upper one. A hue of -30 has become 330 by now and lands here; 300 falls through to Violet.
    if (h < 20.0 || h > 315.0)
        return "Magenta";
    if (h < 45.0)
        return "Red";
    if (h < 80.0)
        return "Orange";
    if (h < 110.0)
        return "Yellow";
    if (h < 185.0)
        return "Green";
    if (h < 240.0)
        return "Cyan";
    if (h < 280.0)
        return "Blue";
    return "Violet";
}

int FindColorType(const MvArray<MvMatrix>& sets, int typeOrClass)
{
    if (sets.IsEmpty())
        return 0;
    // The preferred types win over array order: with a Lab set before a Reflectance set, request 0
    // gives Reflectance. If none is present, request 0 takes the first set's type, which may
    // itself be 0, and the CIE class continues with the general class search.
    if (typeOrClass == 0 || typeOrClass == MvColorType::CIEClass) {
        for (int preferred : {MvColorType::Reflectance, MvColorType::Emission, MvColorType::Transmission,
                 MvColorType::Lab, MvColorType::XYZ})
            if (HasType(sets, preferred))
                return preferred;
        if (typeOrClass == 0)
            return sets[0].GetColorType();
    }
    if (IsClassRequest(typeOrClass)) {
        for (const MvMatrix& set : sets)
            if (GetColorClass(set.GetColorType()) == typeOrClass)
                return set.GetColorType();
        return 0;
    }
    return HasType(sets, typeOrClass) ? typeOrClass : 0;
}

MvMatrix GetMatrixOfType(const MvArray<MvMatrix>& sets, int typeOrClass)
{
    int type = typeOrClass;
    if (type == 0 || IsClassRequest(type)) {
        // Request 0 may come back as 0 when the first set is untyped; the loop below then returns
        // that set.
        type = FindColorType(sets, typeOrClass);
        // A class without a set must not answer with an untyped set.
        if (type == 0 && typeOrClass != 0)
            return MvMatrix();
    }
    for (const MvMatrix& set : sets)
        if (set.GetColorType() == type)
            return set;
    return MvMatrix();
}

// Each column yields six values: RGB limited to 0..255, then a, L and b scaled to 0..1, in that
// order. L 50, a 0, b -128 gives 0.5, 0.5 and 0 in the last three rows.
MvMatrix LabViewValues(const MvMatrix& lab)
{
    const int n = lab.GetCols();
    if (n == 0 || lab.GetRows() < 3)
        return MvMatrix();
    const MvMatrix rgb = ColorConvert(MvColorType::RGB, lab);
    MvMatrix out(6, n);
    // Rows are stored one after another: row r of column p at r * cols + p.
    const double* l = lab.GetData();
    const double* r = rgb.GetData();
    const int64_t rgbCols = rgb.GetCols();
    double* o = &out.GetValueRef(0, 0);
    for (int64_t p = 0; p < n; ++p) {
        for (int64_t c = 0; c < 3; ++c)
            o[c * n + p] = Limit(r[c * rgbCols + p], 0.0, 255.0);
        o[3 * n + p] = Limit((l[n + p] + 128.0) / 256.0, 0.0, 1.0);
        o[4 * n + p] = Limit(l[p] / 100.0, 0.0, 1.0);
        o[5 * n + p] = Limit((l[2 * n + p] + 128.0) / 256.0, 0.0, 1.0);
    }
    return out;
}

std::array<int, 3> RGBBytes(const MvVector& rgb)
{
    std::array<int, 3> bytes = {0, 0, 0};
    // Channels the colour lacks stay 0. Limiting comes before rounding, so 127.5 gives 128 and 300
    // gives 255.
    for (int k = 0; k < 3 && k < rgb.GetDim(); ++k)
        bytes[size_t(k)] = static_cast<int>(std::lround(Limit(rgb[k], 0.0, 255.0)));
    return bytes;
}

}  // namespace MvColors

// Numbering starts at 2, the unnumbered base counting as the first: with "A" and "A-2" taken, "A"
// becomes "A-3".
MvString MakeUniqueName(const MvArray<MvString>& names, const MvString& base)
{
    if (names.Find(base) < 0)
        return base;
    // At most names.GetSize() suffixes are taken, so the loop ends.
    for (int n = 2;; ++n) {
        MvString name = MvString::Format("%s-%d", base.c_str(), n);
        if (names.Find(name) < 0)
            return name;
    }
}
