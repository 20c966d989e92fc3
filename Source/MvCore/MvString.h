#pragma once

#include <cstdarg>
#include <cstdint>
#include <utility>

#include "MvCore/MvDefs.h"

template <class T>
class MvArray;

#if defined(__GNUC__)
#define MV_SCANF_FORMAT(fmtIndex, argIndex) __attribute__((format(scanf, fmtIndex, argIndex)))
#else
#define MV_SCANF_FORMAT(fmtIndex, argIndex)
#endif

// Split flags.
constexpr int kMvSplitQuoted = 1;         // a field in double quotes may hold the separator
constexpr int kMvSplitTrailingEmpty = 2;  // a trailing separator (or "") adds one empty field

// SetSignature flags.
constexpr int kMvSignatureNoHighBytes = 1;  // bytes from 0x80 on also become '?'
constexpr int kMvSignatureReadable = 2;     // other bytes as \xHH instead of '?'

// The one text type of the code base: 8-bit text (UTF-8 by convention) whose buffer is
// shared by copies and copied before the first write. Buffers and share counters come
// from the two memory pools. A string without buffer reads as "".
class MV_EXPORT MvString {
public:
    MvString() = default;
    MvString(const char* text);  // NOLINT: implicit by design
    MvString(const char* bytes, int count);
    MvString(const MvString& other);
    MvString(MvString&& other) noexcept
        : mData(std::exchange(other.mData, nullptr)), mShare(std::exchange(other.mShare, nullptr)),
          mLength(std::exchange(other.mLength, 0)), mCapacity(std::exchange(other.mCapacity, 0))
    {
    }
    // Inline: most strings destroyed in bulk were moved from and hold no buffer.
    ~MvString()
    {
        if (mShare)
            ReleaseBlocks();
    }

    // An unshared buffer for reserve text bytes with length 0 (no buffer for reserve <= 0).
    static MvString WithReserve(int reserve);

    MvString& operator=(const MvString& other);
    MvString& operator=(MvString&& other) noexcept
    {
        if (this != &other) {
            if (mShare)
                ReleaseBlocks();
            mData = std::exchange(other.mData, nullptr);
            mShare = std::exchange(other.mShare, nullptr);
            mLength = std::exchange(other.mLength, 0);
            mCapacity = std::exchange(other.mCapacity, 0);
        }
        return *this;
    }
    MvString& operator=(const char* text);
    // The one-character text of c; the character 0 gives the empty text.
    MvString& operator=(char c);

    // Replaces the text by count bytes, reusing an unshared buffer that is big enough.
    void Assign(const char* bytes, int count);
    // Sets the text length to n (growing the buffer when needed); new bytes are zero.
    void SetLength(int n);
    // The writable buffer (null without one); the length is counted again afterwards.
    char* GetBuffer(int* length = nullptr);
    // Gives the string a buffer of its own (one for "" when it has none).
    void MakeUnique(bool resetLength = false);
    // Sets the string afresh to a buffer for count bytes, copied from bytes when given.
    void Allocate(const char* bytes, int count);
    // Appends count bytes; a null bytes only reserves room for count more bytes.
    void Append(const char* bytes, int count);

    MvString& operator+=(const MvString& other);
    MvString& operator+=(char c);  // a zero character is not appended
    MvString& operator+=(const char* text);

    int GetLength() const;
    bool IsEmpty() const { return !mData || GetLength() == 0; }
    int GetCapacity() const { return mCapacity; }
    bool IsShared() const;
    const char* c_str() const { return mData ? mData : ""; }
    operator const char*() const { return c_str(); }  // NOLINT: implicit by design

    // Bounds are the buffer, not the text: 0 <= i < capacity - 1; else MvErr::IndexError.
    char& operator[](int i);
    char operator[](int i) const;

    bool operator==(const MvString& other) const;
    bool operator!=(const MvString& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    // Unsigned byte order: the order of sorted containers.
    bool operator<(const MvString& other) const;
    // -1, 0 or 1 by unsigned bytes; a null text is MvErr::ArgErr.
    int Compare(const MvString& other) const;
    int Compare(const char* text) const;
    // Signed bytes with A-Z folded; the difference of the first differing values.
    int CompareNoCase(const MvString& other) const;
    int CompareNoCase(const char* text) const;

    // printf-style formatting in the C numeric conventions, whatever the process locale.
    // The result is never cut.
    static MvString Format(const char* format, ...) MV_PRINTF_FORMAT(1, 2);
    static MvString FormatV(const char* format, va_list args);

    // Text operations work on bytes; only A-Z and a-z take part in case folding. Sets
    // (separators, trim and filter sets) are texts whose bytes are the members; a null
    // text counts as "". Unless noted, an operation returns a new string.

    // Searching: byte indices, -1 when not found.
    // An empty text is found at start (a negative start counts as 0) when start <= length.
    int Find(const char* text, int start = 0, bool noCase = false) const;
    int Find(char c, int start = 0) const;  // start < 0: MvErr::IndexError
    int ReverseFind(const char* text, bool noCase = false) const;  // "" is found at the length
    int ReverseFind(char c) const;
    int FindOneOf(const char* set) const;

    // Cutting and editing.
    // count -1 (or past the end): up to the end; "" for pos >= length, count 0 or count < -1.
    MvString Mid(int pos, int count = -1) const;
    MvString Trim(const char* set, bool left = true, bool right = true) const;
    MvString FilterChars(const char* set, bool remove) const;
    MvString ToUpper() const;
    MvString ToLower() const;
    // Left to right; the search resumes behind each inserted text. An empty old text
    // returns an unchanged copy.
    MvString Replace(const char* oldText, const char* newText, bool noCase = false) const;
    // A copy with the last occurrence of find replaced; unchanged when find is empty or
    // absent.
    MvString ReplaceLast(const char* find, const char* replacement, bool noCase = false) const;
    // This text becomes the items with the separator between them, neither quoted nor
    // escaped.
    MvString& Join(const MvArray<MvString>& items, const MvString& separator);
    MvString ReplaceChar(char a, char b) const;  // b zero: the text up to the first a
    // CR LF, lone CR and lone LF each become lineEnd.
    MvString ReplaceLineEnds(const char* lineEnd) const;
    // "\r\n", "\r" or "\n" by the first line end; "\r\n" when there is none.
    MvString DetectLineEnd() const;
    // 12.500 -> 12.5, 12.000 -> 12, .000 -> 0; texts without a point or with an
    // exponent stay unchanged.
    MvString StripTrailingZeros() const;

    // Tokens. Empty separators mean " \t\n\r". Leading white space that is a separator
    // is skipped; a separator that is not white space yields an empty token. With quotes,
    // a token starting with a double quote runs to the closing unescaped quote and keeps
    // quotes and escapes. pos < 0: MvErr::IndexError.
    MvString NextToken(int& pos, bool quotes = false, const char* separators = nullptr) const;
    // Tokens from position 0 before the first empty one.
    int GetTokenCount(bool quotes = false, const char* separators = nullptr) const;
    MvString GetTokenAt(int index, bool quotes = false, const char* separators = nullptr) const;
    // Every non-empty token of the whole text, quotes on; quoted tokens are stored unquoted.
    void Tokenize(MvArray<MvString>& array, const char* separators = nullptr) const;
    // Fields at one separator byte, empty fields kept; flags kMvSplitQuoted,
    // kMvSplitTrailingEmpty. Escapes are not interpreted. A quoted field whose quote
    // never closes runs to the end of the text.
    void Split(MvArray<MvString>& array, char separator, int flags = 0) const;

    // Quoting: double quotes, with \" and \\ as the escapes.
    MvString Quote() const;
    MvString Unquote() const;  // unchanged unless the text is in double quotes
    MvString Unescape(bool dropQuotes) const;

    // Numbers, always in the C conventions (a point as decimal separator).
    int ToInt() const;        // strtol rules, saturated to the int range
    int64_t ToInt64() const;  // optional '-', then decimal digits up to the first other byte; saturated
    double ToDouble() const;  // strtod rules; the first comma counts as the decimal point
    bool ToBool() const;      // ToInt() != 0, or "true" / "yes" in any case
    // The setters set the string and return a copy of it.
    MvString SetLong(int32_t value);
    MvString SetInt(int value);
    MvString SetUInt64(uint64_t value);
    MvString SetDouble(double value, const char* format = nullptr);  // null format: "%f"
    MvString AssignBool(bool value);  // "1" or "0"

    // Name comparison with the options of the readers of names in files and lists.
    bool EqualsName(const MvString& other, bool caseInsensitive, bool ignoreTrailingBlanks,
                    bool underscoreIsBlank, bool unquote, bool wildcardFallback) const;
    // Exactly "RGB_R", "RGB_G" or "RGB_B" (case and blanks count).
    bool IsRGBChannelName() const;
    // h = h * 37 + byte over the unsigned bytes, 32-bit wrap-around, low 31 bits.
    uint32_t GetHashCode() const;

    // Encodings. Byte-order codes: 1 little endian, 0 big endian (kMvHostByteOrder: this machine).
    // From UTF-16 units in host order: null gives "", n < 0 reads up to the first zero unit.
    MvString(const char16_t* units, int n);
    // Places where the text breaks the UTF-8 rules.
    int CountInvalidUTF8() const;
    // Code points (values as decoded, no range checks), each byte-swapped when byteOrder
    // is not the host's. Bad sequences are described in errors, never raised.
    void DecodeUTF8(MvArray<char32_t>& out, int byteOrder, bool writeBOM, bool terminate,
                    MvString* errors = nullptr) const;
    // UTF-16 units; code points above U+FFFF become surrogate pairs, values beyond
    // U+10FFFF and zeros inside the text (from broken sequences) become U+FFFD.
    void ToUTF16(MvArray<char16_t>& out, int byteOrder, bool writeBOM, bool terminate,
                 MvString* errors = nullptr) const;
    // UTF-16 in host order without mark: the form of wide-character system calls.
    void ToWide(MvArray<char16_t>& out, bool terminate, MvString* errors = nullptr) const;
    // Sets the text from UTF-16 (unit 2), UTF-32 (unit 4), 8-bit text as it is (unit 1)
    // or the unit told by a byte-order mark (unit 0); a zero unit ends the text. A mark
    // sets the byte order. An undetected unit is MvErr::ArgErr.
    void SetUnicode(const void* bytes, int byteCount, int unit, int byteOrder);
    void SetUTF16Array(const MvArray<char16_t>& units, int byteOrder);
    MvString Latin1ToUTF8() const;
    // Values up to 0xFF as bytes, U+0394 as "d", anything else (and U+0000) as "?".
    MvString UTF8ToLatin1() const;
    MvString WinToMac() const;  // bytes from 0x80 on, Windows / Latin-1 to Mac Roman
    MvString MacToWin() const;
    MvString MacToUTF8() const;
    MvString UTF8ToMac() const;
    MvString FoldToASCII() const;  // Latin-1 bytes from 0x80 on to plain ASCII
    // 2 * n upper-case hexadecimal digits; null bytes or n <= 0 give "" without buffer.
    void SetHex(const void* bytes, int n);
    int GetHexLength() const;  // length / 2; an odd length is MvErr::FormatErr
    // Decodes into buffer (GetHexLength bytes; null only counts); a bad digit is MvErr::FormatErr.
    void GetHex(void* buffer, int* count = nullptr) const;
    // First four bytes, blank-padded, first byte most significant; 0 for "".
    uint32_t ToSignature() const;
    MvString SetSignature(uint32_t code, int flags = 0);

private:
    void Release();
    void ReleaseBlocks();
    // GetLength that stores a length GetBuffer left uncounted; for the writing operations.
    int CountLength();

    char* mData = nullptr;
    int32_t* mShare = nullptr;
    int32_t mLength = 0;  // -1: not counted yet (after GetBuffer)
    int32_t mCapacity = 0;        // buffer bytes including the terminator
};

MV_EXPORT MvString operator+(const MvString& a, const MvString& b);
// The text with the character appended (the character 0 appends nothing), or the
// character followed by the text.
MV_EXPORT MvString operator+(const MvString& a, char c);
MV_EXPORT MvString operator+(char c, const MvString& a);
inline bool operator==(const char* text, const MvString& s) { return s == text; }
inline bool operator!=(const char* text, const MvString& s) { return !(s == text); }

// The decimal texts of the values joined by single blanks; "" for no values.
MV_EXPORT MvString MvIntArrayToText(const MvArray<int32_t>& values);

// Case-insensitive comparison of two C texts, as MvString::CompareNoCase.
MV_EXPORT int CompareNoCase(const char* a, const char* b);

// '*' matches any run of bytes (also none), '?' exactly one byte; case-sensitive.
// A null pattern or text matches nothing (unless both are the same pointer).
MV_EXPORT bool MatchWildcard(const char* pattern, const char* text);
// strtod rules in the C locale (no comma rule); null gives 0.
MV_EXPORT double ParseDouble(const char* text);
// sscanf in the C locale: the number of fields read, or EOF.
MV_EXPORT int ScanFormatted(const char* text, const char* format, ...) MV_SCANF_FORMAT(2, 3);
// The bytes of the UTF-8 sequence a lead byte starts (up to 6, as CountInvalidUTF8
// counts them); 0 for a continuation byte.
constexpr int MvUTF8SequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3
         : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
}
