// Encodings of MvString: UTF-8 checks and decoding, UTF-16 and UTF-32, 8-bit code pages,
// hexadecimal text and four-character codes.
#include "MvCore/MvString.h"

#include <cstring>

#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"

namespace {

// The value serves both widths: it is swapped as 32 bits in UTF-32 text and cut to 16 bits for
// UTF-16.
constexpr uint32_t kByteOrderMark = 0xFEFF;
constexpr uint32_t kReplacement = 0xFFFD;

// Keeps the value bits of a lead byte and drops its length marker: 0xC3 & 0x1F gives 3. A
// continuation byte (0x80 to 0xBF) keeps its low six bits, so DecodeBytes can also start a value
// from a stray one.
constexpr unsigned LeadValueMask(unsigned lead)
{
    return lead < 0x80 ? 0x7F : lead < 0xC0 ? 0x3F : lead < 0xE0 ? 0x1F : lead < 0xF0 ? 0x0F
         : lead < 0xF8 ? 0x07 : lead < 0xFC ? 0x03 : 0x01;
}

// True for the bit pattern 10xxxxxx, the form of every byte after the lead in a sequence.
constexpr bool IsContinuation(unsigned c) { return (c & 0xC0) == 0x80; }

// Walks the UTF-8 text and hands each decoded value to sink(value). With messages, the
// places of bad sequences are added to it.
template <class Sink>
void DecodeBytes(const unsigned char* s, int length, MvString* messages, Sink sink)
{
    // Each round consumes at least one byte and calls sink once, so there are never more values
    // than bytes. Callers size their buffers by that.
    int k = 0;
    while (k < length) {
        const unsigned lead = s[k];
        const int sequence = MvUTF8SequenceLength(lead);
        uint32_t value = lead & LeadValueMask(lead);
        int next = k + 1;
        if (sequence == 0 && messages)
            *messages += MvString::Format("Bad UTF8 start character at %ld\n", long(k));
        // A stray continuation byte takes up to four more with it, so a run of five gives one
        // message and one value. The value stays within 30 bits, and a six-byte sequence within
        // 31, so neither overflows.
        const int follow = sequence == 0 ? 4 : sequence - 1;
        for (int f = 0; f < follow && next < length; ++f) {
            const unsigned c = s[next];
            // next stays on the unexpected byte, which becomes the lead of the next round. 0xC3
            // 0x41 therefore gives the value 3 and then 'A', so the valid character behind a
            // broken sequence is kept.
            if (!IsContinuation(c)) {
                if (sequence >= 2 && messages)
                    *messages += MvString::Format("Unexpected UTF8 start character at %ld\n", long(next));
                break;
            }
            // Each continuation byte adds six low bits: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
            value = (value << 6) | (c & 0x3F);
            ++next;
        }
        sink(value);
        k = next;
    }
}

// Appends the UTF-8 form of value (below 0x200000) at dst; returns the bytes written.
int EncodeUTF8(uint32_t value, char* dst)
{
    if (value < 0x80) {
        dst[0] = char(value);
        return 1;
    }
    if (value < 0x800) {
        dst[0] = char(0xC0 | (value >> 6));
        dst[1] = char(0x80 | (value & 0x3F));
        return 2;
    }
    if (value < 0x10000) {
        dst[0] = char(0xE0 | (value >> 12));
        dst[1] = char(0x80 | ((value >> 6) & 0x3F));
        dst[2] = char(0x80 | (value & 0x3F));
        return 3;
    }
    dst[0] = char(0xF0 | (value >> 18));
    dst[1] = char(0x80 | ((value >> 12) & 0x3F));
    dst[2] = char(0x80 | ((value >> 6) & 0x3F));
    dst[3] = char(0x80 | (value & 0x3F));
    return 4;
}

constexpr bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Windows / Latin-1 bytes 0x80..0xFF to Mac Roman; a permutation of 0x80..0xFF.
constexpr unsigned char kWinToMac[128] = {
    0xC4, 0xC5, 0xA5, 0xC9, 0xD1, 0xF7, 0xDC, 0xB7, 0xE0, 0xE2, 0xE4, 0xE3, 0xC6, 0xB0, 0xAA, 0xFF,
    0xCD, 0xCE, 0xC3, 0xCF, 0xD3, 0xD4, 0xD2, 0xDF, 0xDA, 0xD9, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xB8,
    0xCA, 0xC1, 0xA2, 0xA3, 0xDB, 0xB4, 0xB6, 0xA4, 0xAC, 0xA9, 0xBB, 0xC7, 0xC2, 0xAD, 0xA8, 0xF8,
    0xA1, 0xB1, 0xB2, 0xB3, 0xAB, 0xB5, 0xA6, 0xE1, 0xFC, 0xB9, 0xBC, 0xC8, 0xBA, 0xBD, 0xA0, 0xC0,
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,
    0xD0, 0x84, 0xF1, 0xEE, 0xEF, 0xD5, 0x85, 0xD7, 0xAF, 0xF4, 0xF2, 0xF3, 0x86, 0xDD, 0xDE, 0xA7,
    0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,
    0xF0, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0xD6, 0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 0xFD, 0xFE, 0xD8,
};

struct ByteTable {
    unsigned char map[128];
};

// Works only because kWinToMac is a permutation of 0x80..0xFF: each index is then in range and
// each slot is filled. A duplicate entry would leave a zero in the table, and MapHighBytes would
// write it as the end of the text. Example: entry 0 is 0xC4, so map[0x44] becomes 0x80.
constexpr ByteTable InvertedWinToMac()
{
    ByteTable t{};
    for (int i = 0; i < 128; ++i)
        t.map[kWinToMac[i] - 0x80] = static_cast<unsigned char>(0x80 + i);
    return t;
}

constexpr ByteTable kMacToWin = InvertedWinToMac();

// Latin-1 bytes 0x80..0xFF folded to plain ASCII.
constexpr char kFoldToASCII[129] =
    "????????????????"
    "????????????????"
    " ?cLoY|S?ca?- R-"
    "o?23'm?. 1o>????"
    "AAAAAAACEEEEIIII"
    "DNOOOOOxOUUUUY?s"
    "aaaaaaaceeeeiiii"
    "onooooo/ouuuuypy";

// table holds the replacements for 0x80..0xFF, with index 0 for 0x80; lower bytes stay. No entry
// may be zero, since the length is counted again after GetBuffer and would stop there.
MvString MapHighBytes(const MvString& text, const unsigned char* table)
{
    // Built from bytes and count, not as a copy of the MvString, so that the writes below go to a
    // buffer text does not share.
    MvString out(text.c_str(), text.GetLength());
    char* p = out.GetBuffer();
    for (; p && *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80)
            *p = char(table[c - 0x80]);
    }
    return out;
}

// Returns -1 for anything but a hexadecimal digit; both letter cases are accepted.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

int MvString::CountInvalidUTF8() const
{
    const auto* s = reinterpret_cast<const unsigned char*>(c_str());
    const int length = GetLength();
    int count = 0;
    int k = 0;
    while (k < length) {
        // k moves past every byte looked at, also an unexpected one, which is not tried again as a
        // lead. So 0xE2 0x41 0x42 counts as two places. The positions can differ from those
        // DecodeBytes reports, and stray continuation bytes count one by one here.
        const int sequence = MvUTF8SequenceLength(s[k++]);
        if (sequence == 0) {
            ++count;
            continue;
        }
        for (int f = 1; f < sequence; ++f) {
            if (k >= length)
                return count + 1;  // the text ends inside a sequence
            if (!IsContinuation(s[k++]))
                ++count;
        }
    }
    return count;
}

void MvString::DecodeUTF8(MvArray<char32_t>& out, int byteOrder, bool writeBOM, bool terminate,
                          MvString* errors) const
{
    // An empty text leaves out empty, even when a mark or a terminator is asked for.
    out.RemoveAll();
    const int length = GetLength();
    MvString messages;
    if (length > 0) {
        const bool swap = byteOrder != kMvHostByteOrder;
        out.SetGrowLimit(length + 3);
        out.SetSize(length + 2);  // at most one value per byte, the mark and the terminator
        char32_t* dst = out.GetData();
        int n = 0;
        if (writeBOM)
            dst[n++] = swap ? ByteSwap32(kByteOrderMark) : kByteOrderMark;
        DecodeBytes(reinterpret_cast<const unsigned char*>(c_str()), length, errors ? &messages : nullptr,
                    [&](uint32_t value) { dst[n++] = swap ? ByteSwap32(value) : value; });
        // n is at least 1 here because a non-empty text yields at least one value. A final zero
        // value already serves as the terminator and is not doubled.
        if (terminate && dst[n - 1] != 0)
            dst[n++] = 0;
        out.SetSize(n);
    }
    // errors is overwritten on each call, so messages of an earlier call do not pile up.
    if (errors)
        *errors = messages.IsEmpty() ? MvString("") : messages;
}

void MvString::ToUTF16(MvArray<char16_t>& out, int byteOrder, bool writeBOM, bool terminate,
                       MvString* errors) const
{
    MvArray<char32_t> points;
    const int host = kMvHostByteOrder;
    // The mark is requested in host order because the swap below covers all units at once. No
    // terminator is requested, since the loop would turn that zero into U+FFFD.
    DecodeUTF8(points, host, writeBOM, false, errors);
    out.RemoveAll();
    const int count = points.GetSize();
    // An empty text ends here with an empty array, without mark or terminator.
    if (count == 0)
        return;
    const bool swap = byteOrder != host;
    // Room for two units per code point plus the terminator.
    out.SetSize(NarrowToInt(2 * int64_t(count) + 1));
    char16_t* dst = out.GetData();
    const char32_t* src = points.GetData();
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t cp = src[i];
        if (cp == 0 || cp > 0x10FFFF) {
            // A zero from a broken sequence would end the text early wherever it goes.
            dst[n++] = char16_t(kReplacement);
        } else if (cp <= 0xFFFF) {
            dst[n++] = char16_t(cp);
        } else {
            // The 20 bits above 0x10000 are split into two halves of ten. U+1F600 leaves 0xF600,
            // which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            dst[n++] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            dst[n++] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    if (swap)
        for (int i = 0; i < n; ++i)
            dst[i] = ByteSwap16(uint16_t(dst[i]));
    if (terminate)
        dst[n++] = 0;
    out.SetSize(n);
}

// Since ToUTF16 adds nothing for an empty text, out then has no terminator even with terminate
// set.
void MvString::ToWide(MvArray<char16_t>& out, bool terminate, MvString* errors) const
{
    ToUTF16(out, kMvHostByteOrder, false, terminate, errors);
}

// The string is emptied before bytes is read, so bytes must not point into its own buffer. It also
// stays empty when the unit turns out to be unknown.
void MvString::SetUnicode(const void* bytes, int byteCount, int unit, int byteOrder)
{
    *this = MvString();
    if (!bytes || byteCount <= 0)
        return;
    const auto* b = static_cast<const unsigned char*>(bytes);
    // Only the starting assumption: a mark found below overrides byteOrder.
    bool swap = byteOrder != kMvHostByteOrder;
    int skip = 0;
    // The four-byte mark must be tried first: in little endian it is FF FE 00 00, which begins
    // with the two-byte mark FF FE. Once it matches, unit is 4 and the UTF-16 test is passed over.
    if (byteCount >= 4 && (unit == 0 || unit == 4)) {
        uint32_t first;
        std::memcpy(&first, b, 4);
        if (first == kByteOrderMark) {
            unit = 4;
            skip = 1;
            swap = false;
        } else if (first == ByteSwap32(kByteOrderMark)) {
            unit = 4;
            skip = 1;
            swap = true;
        }
    }
    if (byteCount >= 2 && (unit == 0 || unit == 2)) {
        uint16_t first;
        std::memcpy(&first, b, 2);
        if (first == kByteOrderMark) {
            unit = 2;
            ++skip;
            swap = false;
        } else if (first == ByteSwap16(uint16_t(kByteOrderMark))) {
            unit = 2;
            ++skip;
            swap = true;
        }
    }
    // The UTF-8 mark is dropped only when the unit is to be detected; with unit 1 all bytes are
    // kept, the mark included.
    if (byteCount >= 3 && unit == 0 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        Assign(reinterpret_cast<const char*>(b + 3), byteCount - 3);
        return;
    }
    if (unit == 1) {
        Assign(reinterpret_cast<const char*>(b), byteCount);
        return;
    }
    if (unit != 2 && unit != 4)
        MV_RAISE(ArgErr, "unknown text unit");

    // An incomplete unit at the end is ignored: 7 bytes of UTF-16 are read as 3 units. skip counts
    // units too, not bytes.
    const int units = byteCount / unit;
    // UTF-16: at most 3 bytes per unit (a pair gives 4 for 2); UTF-32: at most 4.
    MvString text = WithReserve(NarrowToInt(int64_t(units) * (unit == 2 ? 3 : 4)));
    char* dst = text.mData;
    int n = 0;
    for (int i = skip; i < units; ++i) {
        uint32_t value;
        if (unit == 2) {
            uint16_t u;
            std::memcpy(&u, b + size_t(i) * 2, 2);
            value = swap ? ByteSwap16(u) : u;
            // A surrogate without its partner is kept as a value of its own and encoded in three
            // bytes.
            if (IsHighSurrogate(value) && i + 1 < units) {
                uint16_t low;
                std::memcpy(&low, b + size_t(i + 1) * 2, 2);
                if (swap)
                    low = ByteSwap16(low);
                if (IsLowSurrogate(low)) {
                    // Reverses the split in ToUTF16: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200
                    // = 0x1F600. The extra ++i steps over the low half.
                    value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00u);
                    ++i;
                }
            }
        } else {
            std::memcpy(&value, b + size_t(i) * 4, 4);
            if (swap)
                value = ByteSwap32(value);
        }
        if (value == 0)
            break;
        if (value >= 0x200000)
            continue;  // beyond the four-byte form
        n += EncodeUTF8(value, dst + n);
    }
    // dst is null when there was no whole unit, as WithReserve then makes no buffer. The length
    // has to be set by hand because the bytes were written directly.
    if (dst) {
        dst[n] = 0;
        text.mLength = n;
    }
    *this = static_cast<MvString&&>(text);
}

void MvString::SetUTF16Array(const MvArray<char16_t>& units, int byteOrder)
{
    // SetUnicode takes bytes, hence the doubling; a mark at the start of the array overrides
    // byteOrder.
    SetUnicode(units.GetData(), NarrowToInt(2 * int64_t(units.GetSize())), 2, byteOrder);
}

MvString::MvString(const char16_t* units, int n)
{
    if (!units)
        return;
    if (n < 0) {
        n = 0;
        // The bound keeps the byte count 2 * n within the int range. Without a count, the units
        // must end with a zero.
        while (n < INT32_MAX / 2 && units[n])
            ++n;
    }
    SetUnicode(units, NarrowToInt(2 * int64_t(n)), 2, kMvHostByteOrder);
}

MvString MvString::Latin1ToUTF8() const
{
    const auto* s = reinterpret_cast<const unsigned char*>(c_str());
    const int length = GetLength();
    // Twice the length is the worst case, when every byte is 0x80 or above.
    MvString out = WithReserve(NarrowToInt(2 * int64_t(length)));
    int n = 0;
    for (int i = 0; i < length; ++i) {
        const unsigned c = s[i];
        if (c < 0x80) {
            out.mData[n++] = char(c);
        } else {
            // c / 64 is 2 or 3 here, so the lead is 0xC2 or 0xC3. Example: 0xE9 is 233, giving
            // 0xC0 + 3 = 0xC3 and 0x80 + 41 = 0xA9.
            out.mData[n++] = char(0xC0 + c / 64);
            out.mData[n++] = char(0x80 + c % 64);
        }
    }
    if (out.mData) {
        out.mData[n] = 0;
        out.mLength = n;
    }
    return out;
}

MvString MvString::UTF8ToLatin1() const
{
    const int length = GetLength();
    // One byte is written per decoded value, so the length of the source is enough.
    MvString out = WithReserve(length);
    int n = 0;
    char* dst = out.mData;
    // U+0000 from a broken sequence becomes '?' too: a zero byte would cut the text.
    DecodeBytes(reinterpret_cast<const unsigned char*>(c_str()), length, nullptr, [&](uint32_t value) {
        dst[n++] = (value != 0 && value <= 0xFF) ? char(value) : value == 0x394 ? 'd' : '?';
    });
    if (dst) {
        dst[n] = 0;
        out.mLength = n;
    }
    return out;
}

MvString MvString::WinToMac() const { return MapHighBytes(*this, kWinToMac); }

MvString MvString::MacToWin() const { return MapHighBytes(*this, kMacToWin.map); }

MvString MvString::MacToUTF8() const { return MacToWin().Latin1ToUTF8(); }

// Goes through Latin-1, so a character outside it has already been replaced when the Mac Roman
// table is applied.
MvString MvString::UTF8ToMac() const { return UTF8ToLatin1().WinToMac(); }

MvString MvString::FoldToASCII() const
{
    // The index stays below 128, so the terminator of the literal is never used as a replacement.
    return MapHighBytes(*this, reinterpret_cast<const unsigned char*>(kFoldToASCII));
}

void MvString::SetHex(const void* bytes, int n)
{
    if (!bytes || n <= 0) {
        *this = MvString();
        return;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto* b = static_cast<const unsigned char*>(bytes);
    // The digits are built in a separate string and moved in at the end, so bytes may lie in this
    // string's own buffer. The byte 0xA7 gives "A7".
    MvString text = WithReserve(NarrowToInt(2 * int64_t(n)));
    for (int i = 0; i < n; ++i) {
        text.mData[2 * i] = kDigits[b[i] >> 4];
        text.mData[2 * i + 1] = kDigits[b[i] & 15];
    }
    text.mLength = 2 * n;
    text.mData[2 * n] = 0;
    *this = static_cast<MvString&&>(text);
}

int MvString::GetHexLength() const
{
    const int length = GetLength();
    if (length % 2)
        MV_RAISE(FormatErr, "odd number of hexadecimal digits");
    return length / 2;
}

void MvString::GetHex(void* buffer, int* count) const
{
    // Runs before the null test, so an odd length is an error even when only counting; the digits
    // themselves are checked only when there is a buffer.
    const int n = GetHexLength();
    if (buffer) {
        const char* s = c_str();
        auto* dst = static_cast<unsigned char*>(buffer);
        for (int i = 0; i < n; ++i) {
            const int high = HexDigit(s[2 * i]);
            const int low = HexDigit(s[2 * i + 1]);
            // The bytes decoded before the bad digit are already in buffer at this point, while
            // count has not been set.
            if (high < 0 || low < 0)
                MV_RAISE(FormatErr, "not a hexadecimal digit");
            dst[i] = static_cast<unsigned char>(high * 16 + low);
        }
    }
    if (count)
        *count = n;
}

uint32_t MvString::ToSignature() const
{
    const int length = GetLength();
    if (length == 0)
        return 0;
    const char* s = c_str();
    uint32_t code = 0;
    // "AB" gives 0x41422020. Bytes behind the fourth are ignored, and the cast to unsigned char
    // keeps high bytes from spreading their sign over the code.
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | (i < length ? static_cast<unsigned char>(s[i]) : unsigned(' '));
    return code;
}

MvString MvString::SetSignature(uint32_t code, int flags)
{
    // Four bytes of at most four characters each need 16 places.
    char text[17];
    int n = 0;
    // Most significant byte first, the order ToSignature packs them in.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned c = (code >> shift) & 0xFF;
        // This flag takes precedence: with it, high bytes are escaped whether or not
        // kMvSignatureNoHighBytes is set. 0x41000042 becomes A\x00\x00B.
        if (flags & kMvSignatureReadable) {
            if (c >= 0x20 && c <= 0x7F) {
                text[n++] = char(c);
            } else {
                const MvString escaped = Format("\\x%02X", c);
                // The escape is exactly four characters, since c is at most 0xFF; its terminator
                // is not copied because Assign gets the count.
                std::memcpy(text + n, escaped.c_str(), 4);
                n += 4;
            }
        } else {
            const bool replace = c < 0x20 || ((flags & kMvSignatureNoHighBytes) && c >= 0x80);
            text[n++] = replace ? '?' : char(c);
        }
    }
    Assign(text, n);
    return *this;
}
