/*
 * Checks how MvString reads and writes UTF-8, UTF-16, UTF-32, Latin-1, Mac Roman, hex digits and
 * four-character codes. Conversions out of the string fill an array, which small helpers copy into
 * a vector of values or of raw bytes, so a test can look at the units or at their exact order in
 * memory. Many targets start as "stale" to show that old content is replaced. Broken input gets as
 * much room as good input: a stray byte decodes to the value 0, which UTF-16 output then writes as
 * U+FFFD.
 */
#include "MvCore/MvString.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MvColor/Science/MvColors.h"
#include "MvData/MvArray.h"
#include "MvTestSupport.h"

namespace {

const int kHost = GetHostByteOrder();
// The subtraction swaps the two byte orders only as long as their codes are 0 and 1.
const int kOther = 1 - GetHostByteOrder();

// Copying into a std::vector lets one EXPECT_EQ compare length and items together and print both
// sides on failure.
template <class T>
std::vector<T> ToStd(const MvArray<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

// Gives the units as they lie in memory, so a test can check big and little endian output with the
// same literals on any host.
std::vector<unsigned char> BytesOf(const MvArray<char16_t>& units)
{
    std::vector<unsigned char> bytes(size_t(units.GetSize()) * 2);
    // An empty array may have a null data pointer, which memcpy must not be given even for a
    // length of 0.
    if (!bytes.empty())
        std::memcpy(bytes.data(), units.GetData(), bytes.size());
    return bytes;
}

MvString FromBytes(std::initializer_list<unsigned char> bytes, int unit, int byteOrder)
{
    const std::vector<unsigned char> b(bytes);
    MvString s("stale");
    s.SetUnicode(b.data(), int(b.size()), unit, byteOrder);
    return s;
}

std::string Hex(const MvString& s)
{
    std::string out;
    for (const char* p = s.c_str(); *p; ++p) {
        char digits[4];
        // The cast to unsigned char keeps a byte such as E9 from being sign-extended to FFFFFFE9,
        // which would be cut to "FFF" in the four-character buffer.
        std::snprintf(digits, sizeof digits, "%02X", unsigned(static_cast<unsigned char>(*p)));
        out += digits;
    }
    return out;
}

// UTF-8 of a code point below 0x110000, written independently of the code under test.
std::string Utf8(char32_t cp)
{
    // The lead byte carries the top bits and the following bytes six bits each. For 0x20AC, 0x20AC
    // >> 12 is 2 and gives E2, the middle six bits are 2 and give 82, and the low six are 0x2C and
    // give AC.
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

}  // namespace

TEST(MvStringEncoding, CountInvalidUTF8)
{
    struct Case {
        const char* text;
        int count;
    };
    // The count goes by bad places rather than by bad sequences. E2 asks for two continuation
    // bytes, so 41 and 42 behind it count as 2, while E2 82 at the end of the text is cut short
    // and counts once.
    for (const Case& c : {Case{"", 0}, Case{"plain ASCII", 0}, Case{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", 0},
                          Case{"\x80", 1}, Case{"a\xC3", 1}, Case{"\xC3\x41", 1}, Case{"\xE2\x82", 1},
                          Case{"\xE2\x41\x42", 2}, Case{"\x80\x80", 2}, Case{"caf\xE9", 1}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MvString(c.text).CountInvalidUTF8(), c.count);
    }
    EXPECT_EQ(MvString().CountInvalidUTF8(), 0);
}

TEST(MvStringEncoding, DecodeUTF8ValuesAndMessages)
{
    struct Case {
        const char* text;
        std::vector<char32_t> values;
        const char* errors;
    };
    // A sequence broken by a new start character keeps the bits read so far, and the new character
    // is then decoded normally: C3 41 gives C3 & 0x1F = 3, then 0x41. A run of stray continuation
    // bytes yields a single 0 and a single message. At the end of the text E2 82 gives (2 << 6) |
    // 2 = 0x82. The old six-byte form is accepted too, so values can lie above 0x10FFFF.
    const Case cases[] = {
        {"\xC3\xA9", {0xE9}, ""},
        {"\x80", {0}, "Bad UTF8 start character at 0\n"},
        {"\xC3\x41", {3, 0x41}, "Unexpected UTF8 start character at 1\n"},
        {"A\x80\x80" "B", {0x41, 0, 0x42}, "Bad UTF8 start character at 1\n"},
        {"\xF0\x9D\x84\x9E", {0x1D11E}, ""},
        {"\xE2\x82", {0x82}, ""},  // the end of the text ends a sequence without message
        {"\xFC\x84\x80\x80\x80\x80", {0x4000000}, ""},
        {"\xE2\x41\xC3\xA9", {2, 0x41, 0xE9}, "Unexpected UTF8 start character at 1\n"},
        {"x\xC3\x41\x80", {0x78, 3, 0x41, 0}, "Unexpected UTF8 start character at 2\nBad UTF8 start character at 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.text));
        MvArray<char32_t> out;
        // The old text must vanish even when nothing is wrong, since callers may test the message
        // string for being empty.
        MvString errors("stale");
        MvString(c.text).DecodeUTF8(out, kHost, false, false, &errors);
        EXPECT_EQ(ToStd(out), c.values);
        EXPECT_EQ(errors, c.errors);
    }
}

TEST(MvStringEncoding, DecodeUTF8MarkTerminatorAndByteOrder)
{
    MvArray<char32_t> out;
    MvString("A").DecodeUTF8(out, kHost, true, true);
    EXPECT_EQ(ToStd(out), (std::vector<char32_t>{0xFEFF, 0x41, 0}));
    // In the foreign order the whole 32-bit value is swapped, the mark included: 0x0000FEFF
    // becomes 0xFFFE0000 and 0x41 becomes 0x41000000.
    MvString("A").DecodeUTF8(out, kOther, true, true);
    EXPECT_EQ(ToStd(out), (std::vector<char32_t>{0xFFFE0000u, 0x41000000u, 0}));
    MvString("\x80").DecodeUTF8(out, kHost, false, true);
    EXPECT_EQ(ToStd(out), (std::vector<char32_t>{0}));  // already ends in 0
    MvString errors("stale");
    // An empty string gives an empty array although mark and terminator are both requested, so a
    // caller can't count on finding a final 0. The messages are cleared all the same.
    MvString().DecodeUTF8(out, kHost, true, true, &errors);
    EXPECT_EQ(out.GetSize(), 0);
    EXPECT_EQ(errors, "");
}

TEST(MvStringEncoding, ToUTF16MarksAndTerminator)
{
    MvArray<char16_t> out;
    MvString("A").ToUTF16(out, kMvBigEndian, true, false);
    EXPECT_EQ(BytesOf(out), (std::vector<unsigned char>{0xFE, 0xFF, 0x00, 0x41}));
    MvString("A").ToUTF16(out, kMvLittleEndian, true, false);
    EXPECT_EQ(BytesOf(out), (std::vector<unsigned char>{0xFF, 0xFE, 0x41, 0x00}));
    MvString("ab").ToUTF16(out, kHost, false, true);
    EXPECT_EQ(ToStd(out), (std::vector<char16_t>{u'a', u'b', 0}));
    // As with UTF-32, empty text produces no mark and no terminator.
    MvString().ToUTF16(out, kHost, true, true);
    EXPECT_EQ(out.GetSize(), 0);
    MvString("x\xC3\xA9").ToWide(out, true);
    EXPECT_EQ(ToStd(out), (std::vector<char16_t>{u'x', 0xE9, 0}));
    MvString errors;
    MvString("\x80").ToWide(out, false, &errors);
    EXPECT_EQ(errors, "Bad UTF8 start character at 0\n");
    EXPECT_EQ(ToStd(out), (std::vector<char16_t>{0xFFFD}));
}

TEST(MvStringEncoding, ToUTF16NeverCutsTheTextAtABrokenSequence)
{
    MvArray<char16_t> out;
    MvString("a\x80" "b").ToWide(out, true);  // the broken byte decodes to the value 0
    EXPECT_EQ(ToStd(out), (std::vector<char16_t>{u'a', 0xFFFD, u'b', 0}));
    // C0 80 is an overlong spelling of the value 0. It comes out as FFFD, so the only zero unit in
    // the array is the terminator.
    MvString("\xC0\x80").ToUTF16(out, kMvBigEndian, false, true);
    EXPECT_EQ(BytesOf(out), (std::vector<unsigned char>{0xFF, 0xFD, 0x00, 0x00}));
    MvString back;
    // If the broken byte became a zero unit, reading the array back would stop at "dir/x" and lose
    // the rest of the path. With FFFD in its place the tail survives, and the round trip shows EF
    // BF BD where 80 stood.
    MvString("dir/x\x80/../name").ToWide(out, true);
    back.SetUTF16Array(out, kHost);
    EXPECT_EQ(back, "dir/x\xEF\xBF\xBD/../name");
}

TEST(MvStringEncoding, ToUTF16WritesSurrogatePairs)
{
    MvArray<char16_t> out;
    // 0x1D11E - 0x10000 is 0xD11E. Its upper ten bits are 0x34 and give D834, its lower ten are
    // 0x11E and give DD1E.
    MvString("\xF0\x9D\x84\x9E!").ToUTF16(out, kHost, false, false);  // U+1D11E
    EXPECT_EQ(ToStd(out), (std::vector<char16_t>{0xD834, 0xDD1E, u'!'}));
    MvString("\xF0\x9D\x84\x9E").ToUTF16(out, kMvBigEndian, false, false);
    EXPECT_EQ(BytesOf(out), (std::vector<unsigned char>{0xD8, 0x34, 0xDD, 0x1E}));
    MvString("\xF4\x8F\xBF\xBF").ToUTF16(out, kHost, false, false);  // U+10FFFF
    EXPECT_EQ(ToStd(out), (std::vector<char16_t>{0xDBFF, 0xDFFF}));
    // These five bytes decode to 8 << 18 = 0x200000. A surrogate pair reaches no further than
    // 0x10FFFF, so one FFFD stands for the value.
    MvString("\xF8\x88\x80\x80\x80").ToUTF16(out, kHost, false, false);  // beyond Unicode
    EXPECT_EQ(ToStd(out), (std::vector<char16_t>{0xFFFD}));
}

TEST(MvStringEncoding, SetUnicodeDetectsMarksAndUnits)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int unit;
        int byteOrder;
        const char* text;
    };
    // Unit 0 asks for detection by the mark, and the UTF-16 and UTF-32 rows with a mark pass the
    // opposite byte order to show that the mark wins. The UTF-32 LE mark starts with the UTF-16 LE
    // mark FF FE, so the longer one has to be recognized first; read as UTF-16, the text would end
    // at the zero unit behind the mark. Lone surrogates are kept in three-byte form, D834 as ED A0
    // B4, while a UTF-32 value of 0x200000, too big for four UTF-8 bytes, is dropped.
    const Case cases[] = {
        {"UTF-16 LE mark", {0xFF, 0xFE, 0x41, 0x00}, 0, kMvBigEndian, "A"},
        {"UTF-16 BE mark", {0xFE, 0xFF, 0x00, 0x41}, 0, kMvLittleEndian, "A"},
        {"UTF-8 mark", {0xEF, 0xBB, 0xBF, 0x41}, 0, kHost, "A"},
        {"UTF-32 LE mark", {0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}, 0, kMvBigEndian, "A"},
        {"UTF-32 BE mark", {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41}, 0, kMvLittleEndian, "A"},
        {"UTF-16 BE without mark", {0x00, 0x41, 0x00, 0xE9}, 2, kMvBigEndian, "A\xC3\xA9"},
        {"UTF-16 LE without mark", {0x41, 0x00, 0xAC, 0x20}, 2, kMvLittleEndian, "A\xE2\x82\xAC"},
        {"UTF-16 mark with unit 2", {0xFE, 0xFF, 0x00, 0x42}, 2, kMvLittleEndian, "B"},
        {"UTF-16 stops at zero", {0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, 2, kMvLittleEndian, "A"},
        {"UTF-16 odd byte ignored", {0x41, 0x00, 0x42}, 2, kMvLittleEndian, "A"},
        {"UTF-32 BE without mark", {0x00, 0x01, 0xD1, 0x1E}, 4, kMvBigEndian, "\xF0\x9D\x84\x9E"},
        {"UTF-32 beyond 4 bytes left out", {0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x43}, 4, kMvBigEndian, "C"},
        {"8-bit as it is", {0x41, 0xE9}, 1, kHost, "A\xE9"},
        {"surrogate pair combined", {0x34, 0xD8, 0x1E, 0xDD}, 2, kMvLittleEndian, "\xF0\x9D\x84\x9E"},
        {"lone high surrogate", {0x34, 0xD8, 0x41, 0x00}, 2, kMvLittleEndian, "\xED\xA0\xB4" "A"},
        {"lone low surrogate", {0x1E, 0xDD}, 2, kMvLittleEndian, "\xED\xB4\x9E"},
        {"high surrogate at the end", {0x34, 0xD8}, 2, kMvLittleEndian, "\xED\xA0\xB4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvString s("stale");
        s.SetUnicode(c.bytes.data(), int(c.bytes.size()), c.unit, c.byteOrder);
        EXPECT_EQ(Hex(s), Hex(c.text));
    }
    // Without a mark, unit 0 leaves the format undecided and is refused, as is a unit size of 3.
    EXPECT_MV_ERROR(FromBytes({0x41, 0x42}, 0, kHost), MvErr::ArgErr);
    EXPECT_MV_ERROR(FromBytes({0x41, 0x42}, 3, kHost), MvErr::ArgErr);
    EXPECT_MV_ERROR(FromBytes({0x41}, 0, kHost), MvErr::ArgErr);  // too short for any mark
    MvString s("stale");
    // Null data counts as no text whatever length comes with it, and the old buffer is given up,
    // as the capacity of 0 shows.
    s.SetUnicode(nullptr, 4, 2, kHost);
    EXPECT_EQ(s.GetCapacity(), 0);
    s = "stale";
    s.SetUnicode("ab", 0, 2, kHost);
    EXPECT_EQ(s, "");
}

TEST(MvStringEncoding, SetUnicodeReadsUnalignedUnits)
{
    // The leading AA puts the first unit at an odd address, so the reader has to assemble units
    // from bytes; reading through a char16_t or char32_t pointer would be misaligned.
    const std::vector<unsigned char> utf16{0xAA, 0x41, 0x00, 0x42, 0x00};
    MvString s;
    s.SetUnicode(utf16.data() + 1, 4, 2, kMvLittleEndian);
    EXPECT_EQ(s, "AB");
    const std::vector<unsigned char> utf32{0xAA, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0xE9};
    s.SetUnicode(utf32.data() + 1, 8, 4, kMvBigEndian);
    EXPECT_EQ(s, "A\xC3\xA9");
}

TEST(MvStringEncoding, UTF16RoundTripOverTheWholeCodeSpace)
{
    std::mt19937 random(3);
    std::u16string expected;
    std::string utf8;
    for (int i = 0; i < 5000; ++i) {
        char32_t cp;
        do {
            cp = char32_t(random() % 0x110000);
        } while (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF));
        utf8 += Utf8(cp);
        if (cp > 0xFFFF) {
            expected += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            expected += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            expected += char16_t(cp);
        }
    }
    const MvString text(utf8.c_str());
    ASSERT_EQ(text.CountInvalidUTF8(), 0);
    for (int order : {kMvLittleEndian, kMvBigEndian}) {
        SCOPED_TRACE(order);
        MvArray<char16_t> units;
        text.ToUTF16(units, kHost, false, false);
        ASSERT_EQ(std::u16string(units.begin(), units.end()), expected);
        // The same array now gets a mark and a terminator in the order under test. Neither may
        // turn up in the text that is read back.
        text.ToUTF16(units, order, true, true);
        MvString back;
        back.SetUTF16Array(units, order);
        EXPECT_EQ(back, text);
        MvString detected;
        // The length is in bytes, hence the factor 2. The order passed is that of the host, so in
        // one of the two rounds it contradicts the mark.
        detected.SetUnicode(units.GetData(), 2 * units.GetSize(), 0, kHost);  // the mark tells the order
        EXPECT_EQ(detected, text);
    }
    EXPECT_EQ(MvString(expected.c_str(), -1), text);
}

TEST(MvStringEncoding, ConstructFromUTF16Units)
{
    const char16_t units[] = u"Gr\u00FC\u00DFe";
    // A length of -1 reads up to the zero unit. Other lengths count UTF-16 units, not bytes: 3
    // units give the 4 bytes of "Gr" and C3 BC.
    EXPECT_EQ(MvString(units, -1), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(MvString(units, 3), "Gr\xC3\xBC");
    EXPECT_EQ(MvString(static_cast<const char16_t*>(nullptr), 5), "");
    EXPECT_EQ(MvString(units, 0), "");
}

TEST(MvStringEncoding, Latin1AndUTF8)
{
    EXPECT_EQ(MvString("caf\xE9").Latin1ToUTF8(), "caf\xC3\xA9");
    EXPECT_EQ(MvString("\xFF\x80").Latin1ToUTF8(), "\xC3\xBF\xC2\x80");
    struct Case {
        const char* in;
        const char* out;
    };
    // Characters outside Latin-1 shrink to one byte. U+0394 has a letter of its own as substitute,
    // while U+20AC and the stray byte 80 become a question mark. C3 41 follows the decoder: the
    // value 3, then A.
    for (const Case& c : {Case{"\xCE\x94", "d"}, Case{"\xE2\x82\xAC", "?"}, Case{"caf\xC3\xA9", "caf\xE9"},
                          Case{"\x80" "ab", "?ab"}, Case{"\xC3\x41", "\x03" "A"}, Case{"plain", "plain"}}) {
        SCOPED_TRACE(Hex(c.in));
        EXPECT_EQ(Hex(MvString(c.in).UTF8ToLatin1()), Hex(c.out));
    }
    std::string all;
    // Starts at 1 because a zero byte would end the text, which leaves 255 bytes to convert.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    const MvString latin1(all.c_str());
    EXPECT_EQ(latin1.Latin1ToUTF8().CountInvalidUTF8(), 0);
    EXPECT_EQ(latin1.Latin1ToUTF8().UTF8ToLatin1(), latin1);
}

TEST(MvStringEncoding, MacRomanTablesArePermutationsAndInverse)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    const MvString win(all.c_str());
    const MvString mac = win.WinToMac();
    EXPECT_EQ(mac.MacToWin(), win);
    EXPECT_EQ(win.MacToWin().WinToMac(), win);
    // The converted text has 255 bytes, so finding 255 different values in it proves that no two
    // bytes share a target. Two that did would leave another value unseen.
    std::vector<bool> seen(256, false);
    for (int i = 0; i < mac.GetLength(); ++i)
        seen[static_cast<unsigned char>(mac[i])] = true;
    for (int b = 1; b < 256; ++b)
        EXPECT_TRUE(seen[b]) << b;
    EXPECT_EQ(Hex(MvString("\xE9\xC4\x80\xFFz").WinToMac()), "8E80C4D87A");
    EXPECT_EQ(MvString("\x8E").MacToUTF8(), "\xC3\xA9");
    EXPECT_EQ(Hex(MvString("\xC3\xA9\xC3\x84").UTF8ToMac()), "8E80");
}

TEST(MvStringEncoding, FoldToASCII)
{
    // The input is 8-bit text, not UTF-8, and one byte folds to exactly one character, so the
    // sharp s becomes a single s and the length stays the same.
    EXPECT_EQ(MvString("\xC4pfel \xE9t\xE9 Stra\xDF" "e").FoldToASCII(), "Apfel ete Strase");
    EXPECT_EQ(MvString("\xA0\xA9\xAE\xB2\xD7\xF7\xFE\xFF\x80").FoldToASCII(), " cR2x/py?");
    EXPECT_EQ(MvString("keep ASCII").FoldToASCII(), "keep ASCII");
}

TEST(MvStringEncoding, Hex)
{
    const unsigned char bytes[] = {0x0F, 0xA0};
    MvString s("stale");
    s.SetHex(bytes, 2);
    EXPECT_EQ(s, "0FA0");
    s.SetHex(nullptr, 2);
    EXPECT_EQ(s.GetCapacity(), 0);
    s.SetHex(bytes, 0);
    EXPECT_EQ(s.GetCapacity(), 0);

    unsigned char out[3] = {};
    // Starting at -1 shows that the call really writes the count. With a null target, further
    // down, only the count is delivered, which lets a caller size the buffer first.
    int count = -1;
    MvString("0fA0ff").GetHex(out, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out[0], 0x0F);
    EXPECT_EQ(out[1], 0xA0);
    EXPECT_EQ(out[2], 0xFF);
    count = -1;
    MvString("AABB").GetHex(nullptr, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(MvString().GetHexLength(), 0);
    // An odd number of digits is a format error, and so is a blank, which is not skipped as white
    // space.
    EXPECT_MV_ERROR(MvString("0FA").GetHexLength(), MvErr::FormatErr);
    EXPECT_MV_ERROR(MvString("0FA").GetHex(out), MvErr::FormatErr);
    EXPECT_MV_ERROR(MvString("0G").GetHex(out), MvErr::FormatErr);
    EXPECT_MV_ERROR(MvString("0 ").GetHex(out), MvErr::FormatErr);
}

TEST(MvStringEncoding, Signatures)
{
    // The first character goes into the top byte, short text is padded with blanks and longer text
    // is cut after four. Empty text is the exception: it gives 0, not four blanks.
    EXPECT_EQ(MvString("RGB").ToSignature(), uint32_t(MV_FOURCC('R', 'G', 'B', ' ')));
    EXPECT_EQ(MvString("ABCDE").ToSignature(), uint32_t(MV_FOURCC('A', 'B', 'C', 'D')));
    EXPECT_EQ(MvString("Lab ").ToSignature(), 0x4C616220u);
    EXPECT_EQ(MvString("").ToSignature(), 0u);
    EXPECT_EQ(MvString("\xE9").ToSignature(), 0xE9202020u);

    struct Case {
        uint32_t code;
        int flags;
        const char* text;
    };
    // A zero byte can't be stored in the text, so it shows as a question mark or, in readable
    // form, as the four characters \x00. Bytes from 0x80 up pass unchanged unless the flags forbid
    // them; 7F passes in both cases.
    const Case cases[] = {
        {0x4C616220, 0, "Lab "},
        {0x41004243, 0, "A?BC"},
        {0x41004243, kMvSignatureReadable, "A\\x00BC"},
        {0x41E9427F, 0, "A\xE9" "B\x7F"},
        {0x41E9427F, kMvSignatureNoHighBytes, "A?B\x7F"},
        {0x41E9427F, kMvSignatureReadable | kMvSignatureNoHighBytes, "A\\xE9B\x7F"},
        {0x00000000, kMvSignatureReadable, "\\x00\\x00\\x00\\x00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvString s("stale");
        const MvString copy = s.SetSignature(c.code, c.flags);
        EXPECT_EQ(s, c.text);
        EXPECT_EQ(copy, c.text);
    }
}
