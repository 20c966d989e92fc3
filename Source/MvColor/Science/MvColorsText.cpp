// Colour type names in texts: parsing type names and naming the channel columns of data files.
#include "MvColor/Science/MvColors.h"

#include "MvCore/MvError.h"

namespace {

using namespace MvColorType;

// Builds a channel-count code from its leading character, so '6' gives the code of "6CLR".
constexpr int32_t Clr(char digit) { return MV_FOURCC(digit, 'C', 'L', 'R'); }
constexpr int32_t Nm(char digit) { return MV_FOURCC('n', 'm', '0', digit); }

// The order in which names are tried; a code listed twice never wins the second time.
constexpr int32_t kParseList[] = {
    CIEClass, DeviceClass, NormClass, OtherClass, Reflectance, Emission, Transmission, Kelvin,
    LabX, XYZ, Lab, Luv, Yxy, RGB, Gray, HSV, HLS, CMYK, CMY,
    Clr('1'), Clr('2'), Clr('3'), Clr('4'), Clr('5'), Clr('6'), Clr('7'), Clr('8'), Clr('9'),
    Clr('A'), Clr('B'), Clr('C'), Clr('D'), Clr('E'), Clr('F'),
    LCh, LChu, JCh, Jab, Yuv, OLab, IPT, BLab,
    Nm('1'), Nm('2'), Nm('3'), Nm('4'), Nm('5'), Nm('6'), Nm('7'), Nm('8'), Nm('9'),
    Nm('A'), Nm('B'), Nm('C'), Nm('D'), Nm('E'), Nm('F'),
    Density, XYZN, Lcs, Lcsh, Kelvin, Emission, Reflectance, Transmission, SpectralDensity,
};
// Pins the length of the list: adding or removing an entry means changing this number too.
static_assert(sizeof kParseList / sizeof kParseList[0] == 66);

// Folds ASCII letters alone and ignores the locale, so bytes of accented characters compare
// exactly.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Reads count bytes from both sides without looking for an end, so callers check the lengths
// first.
bool EqualNoCase(const char* a, const char* b, int count)
{
    for (int i = 0; i < count; ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

bool IsNameDelimiter(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// The first occurrence of name in text, ignoring ASCII case; -1 when none. Works on
// byte counts, so NUL bytes inside the text are ordinary characters.
int FindNoCase(const char* text, int textLength, const char* name, int nameLength)
{
    // An empty name is found at position 0. IsDelimitedAt then accepts it only if the text is
    // empty or starts with a delimiter.
    if (nameLength <= 0)
        return textLength >= 0 ? 0 : -1;
    for (int i = 0; i + nameLength <= textLength; ++i)
        if (EqualNoCase(text + i, name, nameLength))
            return i;
    return -1;
}

// A name found by the search counts only as a whole word.
bool IsDelimitedAt(const char* text, int textLength, int pos, int nameLength)
{
    const int end = pos + nameLength;
    return (pos == 0 || IsNameDelimiter(text[pos - 1])) && (end == textLength || IsNameDelimiter(text[end]));
}

int ParseChannelCountName(const MvString& text)
{
    const int length = text.GetLength();
    const char first = text.c_str()[0];
    int count = 0;
    // Letters continue the digits in four-character names: "ACLR" gives 65 - 55 = 10 and "FCLR"
    // gives 15. Other texts are read as a decimal number.
    if (length == 4 && first >= 'A' && first <= 'F')
        count = first - 55;  // 'A' = 10
    else
        count = text.ToInt();
    if (count <= 0)
        return 0;
    // Counts of 1 to 4 keep their literal nCLR code; larger ones go to DeviceColorType, which
    // picks the type for the count.
    if (count <= 4)
        return MV_FOURCC('0' + count, 'C', 'L', 'R');
    return MvColors::DeviceColorType(count);
}

MvString Numbered(const MvString& prefix, int number) { return prefix + MvString().SetInt(number); }

// The channel's letter out of one letter per channel.
MvString Letter(const char* letters, int channel) { return MvString(letters + channel, 1); }

// Step 3 of GetFieldName: the channel names of a few common types.
MvString ChannelName(int type, int channel, int flags)
{
    static constexpr const char* kInks[] = {"Cyan", "Magenta", "Yellow", "Black"};
    static constexpr const char* kInkLetters[] = {"C", "M", "Y", "K"};
    static constexpr const char* kRGB[] = {"Red", "Green", "Blue"};
    static constexpr const char* kRGBLetters[] = {"R", "G", "B"};
    const bool shortNames = flags & kMvFieldShortNames;
    const bool upper = flags & kMvFieldUpperCIE;
    switch (type) {
    case CMY:
    case CMYK:
        // CMY and CMYK share the tables. GetFieldName has already checked the channel against the
        // type's dimension, and the test here keeps the index inside the four entries.
        return channel < 4 ? MvString((shortNames ? kInkLetters : kInks)[channel]) : MvString();
    case Lab:
    case DLab:
        return channel < 3 ? Letter(upper ? "LAB" : "Lab", channel) : MvString();
    case LCh:
        return channel < 3 ? Letter(upper ? "LCH" : "LCh", channel) : MvString();
    case Gray:
        return channel == 0 ? MvString("Gray") : MvString();
    case RGB:
        return channel < 3 ? MvString((shortNames ? kRGBLetters : kRGB)[channel]) : MvString();
    case XYZ:
        return channel < 3 ? Letter("XYZ", channel) : MvString();
    default:
        break;
    }
    // The first channel is MCH_1, or MCH_0 with kMvFieldCountFromZero. The other numbered names of
    // this file ignore that flag.
    if (MvColors::IsNColorType(type))
        return Numbered("MCH_", (flags & kMvFieldCountFromZero) ? channel : channel + 1);
    // An empty name tells GetFieldName to go on to its general naming rules.
    return MvString();
}

}  // namespace

namespace MvColors {

// Tries ever looser readings and returns the first that fits: the text as a four-character code,
// as a whole name ignoring case, as a text containing a name as a word, and last as a channel
// count. Swapping the stages would let a word inside the text beat an exact name.
int ParseColorType(const MvString& text, int flags)
{
    const char* bytes = text.c_str();
    const int length = text.GetLength();
    if (length == 4) {
        const int code = MV_FOURCC(bytes[0], bytes[1], bytes[2], bytes[3]);
        const MvString name = GetColorTypeName(code, flags);
        // Any four bytes form a code, so it is accepted only if its name reads back as exactly the
        // same text. This stage also reaches types that are not in kParseList.
        if (name.GetLength() == 4 && name == text)
            return code;
    }
    for (const int32_t code : kParseList) {
        const MvString name = GetColorTypeName(code, flags);
        if (name.GetLength() == length && EqualNoCase(name.c_str(), bytes, length))
            return code;
    }
    // Given the name "Lab", the text "Lab D50" matches, while "Labor" fails because a letter
    // follows. The order of the list decides, not the position in the text: a text holding both
    // Lab and RGB as words gives Lab, which is listed earlier.
    for (const int32_t code : kParseList) {
        const MvString name = GetColorTypeName(code, flags);
        const int pos = FindNoCase(bytes, length, name.c_str(), name.GetLength());
        if (pos >= 0 && IsDelimitedAt(bytes, length, pos, name.GetLength()))
            return code;
    }
    if (text.Find("CLR") >= 0)
        return ParseChannelCountName(text);
    return None;
}

MvString GetFieldName(int type, int channel, int flags)
{
    // Handled before the range check because the number of samples is not fixed by the type; the
    // channel is used as given.
    if (type == VariableSpectrum)
        return Numbered("SPECTRAL_ID_", channel + 1);
    const int dim = GetDimension(type);
    if (channel < 0 || channel >= dim)
        return MvString();
    if (flags & kMvFieldChannelNames) {
        MvString name = ChannelName(type, channel, flags);
        if (!name.IsEmpty())
            return name;
    }
    // Channel 0 is 380 nm and channel 35 is 730 nm. The value is used by the spectral types below
    // and by no others.
    const int wavelength = 380 + 10 * channel;  // nm
    switch (type) {
    case SpectralDensity:
        return Numbered("Density_", wavelength);
    case Emission:
        return Numbered("E_", wavelength);
    case Reflectance:
        return Numbered("SPECTRAL_NM_", wavelength);
    case Transmission:
        return Numbered("T_", wavelength);
    default:
        break;
    }
    // DLab borrows the name of Lab, so the columns of both types read alike.
    const MvString name = GetColorTypeName(type == DLab ? int(Lab) : type, flags);
    if (dim == 1)
        return name;
    // A letter suffix needs one letter of the name per channel: a three-channel type named "XYZ"
    // gives "XYZ_Y" for channel 1. Types with more than four channels, a shorter name or a bare
    // channel count get a number from 1 instead.
    if (dim > 4 || name.GetLength() < dim || IsNColorType(type))
        return Numbered(name + "_", channel + 1);
    return name + "_" + MvString(name.c_str() + channel, 1);
}

}  // namespace MvColors
