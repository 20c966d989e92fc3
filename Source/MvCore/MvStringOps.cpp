// Text operations of MvString: searching, editing, tokens, quoting, numbers and names.
#include "MvCore/MvString.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "MvCore/MvError.h"
#include "MvData/MvArray.h"
#include "MvSystem/MvLocale.h"

namespace {

// The token methods fall back to this set when separators is null or empty. All four bytes pass
// IsSkipSpace, so runs of them yield no empty tokens.
constexpr const char* kDefaultSeparators = " \t\n\r";

// Membership table of a byte set; the zero byte is never a member.
class ByteSet {
public:
    // A null or empty set leaves the table false throughout. The unsigned view keeps bytes from
    // 128 up from becoming negative indexes.
    explicit ByteSet(const char* set)
    {
        if (set)
            for (const unsigned char* p = reinterpret_cast<const unsigned char*>(set); *p; ++p)
                mHas[*p] = true;
    }
    bool Has(char c) const { return mHas[static_cast<unsigned char>(c)]; }

private:
    bool mHas[256] = {};
};

// Folds ASCII letters only, whatever the locale; bytes from 128 up pass unchanged.
char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }
char FoldUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }

int TextLength(const char* text) { return text ? int(strnlen(text, INT32_MAX - 1)) : 0; }

bool EqualsAt(const char* s, const char* text, int n, bool noCase)
{
    if (!noCase)
        return std::memcmp(s, text, size_t(n)) == 0;
    for (int i = 0; i < n; ++i)
        if (FoldLower(s[i]) != FoldLower(text[i]))
            return false;
    return true;
}

// White space that token scanning skips when it is also a separator.
bool IsSkipSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0; }

// White space as the C library's conversions skip it in the C locale.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

struct TokenRange {
    int begin;
    int end;  // begin == end: the empty token
};

// Reads one token at pos and moves pos behind it, so repeated calls walk the text. With "," as
// separator, "a,,b" gives {0, 1} with pos 2, then the empty {3, 3} with pos 3, then {3, 4} with
// pos 4.
TokenRange ScanToken(const char* s, int length, int& pos, bool quotes, const ByteSet& separators)
{
    if (pos < 0)
        MV_RAISE(IndexError, "negative token position");
    int p = pos;
    while (p < length) {
        const char c = s[p++];
        // White space is skipped only if it also separates: with "," as the only separator, " a"
        // keeps its leading space.
        if (IsSkipSpace(c) && separators.Has(c))
            continue;
        if (separators.Has(c)) {
            pos = p;
            return {p, p};
        }
        const int begin = p - 1;
        int end = -1;
        // Only a quote as the token's first byte starts a quoted token, in which separators are
        // ordinary bytes. The range keeps the quotes and escapes, and a separator behind the
        // closing quote is left for the next scan.
        if (quotes && c == '"') {
            bool escaped = false;
            while (p < length) {
                const char b = s[p++];
                if (b == '"' && !escaped)
                    break;
                // A backslash that is itself escaped does not escape the next byte, so the last
                // quote of "a\\" closes the token.
                escaped = b == '\\' && !escaped;
            }
            end = p;  // behind the closing quote, or the end of the text
        } else {
            while (p < length) {
                if (separators.Has(s[p++])) {
                    end = p - 1;  // the separator is consumed, not part of the token
                    break;
                }
            }
            if (end < 0)
                end = p;
        }
        pos = p;
        return {begin, end};
    }
    pos = p;
    return {p, p};
}

// The escapes shared by Unquote and Unescape over text[begin, end).
MvString Unescaped(const char* text, int begin, int end, bool dropQuotes)
{
    MvString out = MvString::WithReserve(end - begin);
    char* dst = out.GetBuffer();
    int n = 0;
    for (int i = begin; i < end; ++i) {
        const char c = text[i];
        // A backslash at the very end, or before a byte other than a quote or backslash, is copied
        // as it is, so \n stays two characters.
        if (c == '\\' && i + 1 < end) {
            const char next = text[i + 1];
            if (next == '"') {
                // With dropQuotes an escaped quote vanishes along with its backslash; a bare quote
                // is still copied.
                if (!dropQuotes)
                    dst[n++] = '"';
                ++i;
                continue;
            }
            if (next == '\\') {
                dst[n++] = '\\';
                ++i;
                continue;
            }
        }
        dst[n++] = c;
    }
    if (dst)
        dst[n] = 0;
    return out;
}

double StrtodC(const char* text)
{
    // Must live until strtod returns, because strtod takes its decimal point from the current
    // locale.
    const MvCLocaleScope scope;
    return std::strtod(text, nullptr);
}

// strtod in the C locale over text[begin, end); text must be terminated at or after end.
double ParseNumber(const char* text, const char* end)
{
    const char* p = text;
    while (p < end && IsCSpace(*p))
        ++p;
    const char* number = p;
    bool negative = false;
    // std::from_chars accepts neither leading white space nor a plus sign, so both are consumed
    // here and the sign is applied at the end.
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // std::from_chars would take a minus of its own, so "+-5" would give -5 without this test; it
    // gives 0.
    if (p < end && (*p == '+' || *p == '-'))
        return 0.0;
    // Hexadecimal forms and results beyond the double range take the C library's own
    // path, which the fast parser does not cover.
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return StrtodC(number);
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    // strtod is given number, not p, because it must see the sign that was stepped over.
    if (r.ec == std::errc::result_out_of_range)
        return StrtodC(number);
    // Text that starts no number gives 0. Text behind a number is ignored, so "12abc" is 12.
    if (r.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

MvString FromChars(const char* begin, const char* end) { return MvString(begin, int(end - begin)); }

int FormatInto(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = MvFormatC(buffer, size, format, args);
    va_end(args);
    return n;
}

}  // namespace

// Searching.

int MvString::Find(const char* text, int start, bool noCase) const
{
    const int length = GetLength();
    if (start < 0)
        start = 0;
    const int n = TextLength(text);
    // Null or empty text matches at start itself, up to and including the end of the string.
    if (n == 0)
        return start <= length ? start : -1;
    // This also catches a text longer than the string, since length - n is then negative.
    if (start > length - n)
        return -1;
    const char* s = c_str();
    if (!noCase) {
        const std::string_view all(s, size_t(length));
        const size_t at = all.find(std::string_view(text, size_t(n)), size_t(start));
        return at == std::string_view::npos ? -1 : int(at);
    }
    for (int i = start; i <= length - n; ++i)
        if (EqualsAt(s + i, text, n, true))
            return i;
    return -1;
}

int MvString::Find(char c, int start) const
{
    // A negative start raises here, while the text search above moves it to 0.
    if (start < 0)
        MV_RAISE(IndexError, "negative search start");
    const int length = GetLength();
    if (c == 0 || start >= length)
        return -1;
    const void* at = std::memchr(c_str() + start, c, size_t(length - start));
    return at ? int(static_cast<const char*>(at) - c_str()) : -1;
}

// Starts at the last offset where text still fits and goes down, so the first hit is the last
// occurrence. Null or empty text matches at the end.
int MvString::ReverseFind(const char* text, bool noCase) const
{
    const int length = GetLength();
    const int n = TextLength(text);
    if (n == 0)
        return length;
    const char* s = c_str();
    for (int i = length - n; i >= 0; --i)
        if (EqualsAt(s + i, text, n, noCase))
            return i;
    return -1;
}

int MvString::ReverseFind(char c) const
{
    if (c == 0)
        return -1;
    const char* s = c_str();
    for (int i = GetLength() - 1; i >= 0; --i)
        if (s[i] == c)
            return i;
    return -1;
}

int MvString::FindOneOf(const char* set) const
{
    const ByteSet members(set);
    const char* s = c_str();
    const int length = GetLength();
    for (int i = 0; i < length; ++i)
        if (members.Has(s[i]))
            return i;
    return -1;
}

// In the pattern, '*' stands for any run of bytes, even none, and '?' for exactly one; there is no
// way to escape them. Case matters here, so EqualsName folds both sides first.
bool MatchWildcard(const char* pattern, const char* text)
{
    if (pattern == text)
        return true;
    if (!pattern || !text)
        return false;
    if (std::strcmp(pattern, text) == 0)
        return true;
    // A mismatch backs up to the last star, which absorbs one more byte. The budget is
    // the number of bytes the stars may absorb in all: once the text left is shorter
    // than the literal bytes left behind the star, no match remains. Linear in the
    // pattern for each text byte, without recursion, whatever the input.
    const int64_t textLength = int64_t(std::strlen(text));
    const char* p = pattern;
    const char* t = text;
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    int64_t literalsAfterStar = 0;
    {
        int64_t literals = 0;
        for (const char* q = pattern; *q; ++q)
            literals += *q != '*';
        if (textLength < literals)
            return false;
    }
    while (*t) {
        if (*p == '*') {
            // The star absorbs nothing at first. Saving only the latest star is enough, because
            // giving more text to an earlier one cannot open a new match.
            starPattern = ++p;
            starText = t;
            literalsAfterStar = 0;
            for (const char* q = p; *q; ++q)
                literalsAfterStar += *q != '*';
            continue;
        }
        if (*p && (*p == '?' || *p == *t)) {
            ++p;
            ++t;
            continue;
        }
        if (!starPattern)
            return false;
        // With "*ab" against "aab" the first try fails at index 1. The star then takes one byte,
        // two are left for two literals, and the retry from index 1 matches.
        ++starText;
        if (textLength - (starText - text) < literalsAfterStar)
            return false;
        p = starPattern;
        t = starText;
    }
    while (*p == '*')
        ++p;
    return *p == 0;
}

// Cutting and editing.

MvString MvString::Mid(int pos, int count) const
{
    const int length = GetLength();
    // A negative pos becomes 0 without shortening count, so Mid(-2, 3) of "abcdef" is "abc".
    if (pos < 0)
        pos = 0;
    if (pos >= length || count == 0 || count < -1)
        return MvString();
    // A count of -1 means the rest of the string. The sum is formed in 64 bits because it can
    // exceed int.
    if (count == -1 || int64_t(pos) + count > length)
        count = length - pos;
    return MvString(c_str() + pos, count);
}

MvString MvString::Trim(const char* set, bool left, bool right) const
{
    const ByteSet members(set);
    const char* s = c_str();
    int begin = 0;
    int end = GetLength();
    if (left)
        while (begin < end && members.Has(s[begin]))
            ++begin;
    // Stops at begin, so a string made only of members ends as an empty range.
    if (right)
        while (end > begin && members.Has(s[end - 1]))
            --end;
    if (begin == 0 && end == GetLength())
        return *this;
    return MvString(s + begin, end - begin);
}

// With remove set, the members of set are dropped; otherwise only members are kept. With "-" as
// set, "a-b" gives "ab" or "-".
MvString MvString::FilterChars(const char* set, bool remove) const
{
    const ByteSet members(set);
    const int length = GetLength();
    MvString out = WithReserve(length);
    const char* s = c_str();
    int n = 0;
    for (int i = 0; i < length; ++i)
        if (members.Has(s[i]) != remove)
            out.mData[n++] = s[i];
    if (out.mData) {
        out.mData[n] = 0;
        out.mLength = n;
    }
    return out;
}

MvString MvString::ToUpper() const
{
    MvString out(c_str(), GetLength());
    for (int i = 0; i < out.mLength; ++i)
        out.mData[i] = FoldUpper(out.mData[i]);
    return out;
}

MvString MvString::ToLower() const
{
    MvString out(c_str(), GetLength());
    for (int i = 0; i < out.mLength; ++i)
        out.mData[i] = FoldLower(out.mData[i]);
    return out;
}

MvString MvString::Replace(const char* oldText, const char* newText, bool noCase) const
{
    const int oldLength = TextLength(oldText);
    if (oldLength == 0)
        return *this;
    const int newLength = TextLength(newText);
    int at = Find(oldText, 0, noCase);
    if (at < 0)
        return *this;
    const char* s = c_str();
    const int length = GetLength();
    MvString out = WithReserve(length);
    int from = 0;
    while (at >= 0) {
        out.Append(s + from, at - from);
        out.Append(newText, newLength);
        // The search goes on behind the replaced text of the source, so inserted text is never
        // searched and matches do not overlap: "aaa" with "aa" replaced by "b" is "ba".
        from = at + oldLength;
        at = Find(oldText, from, noCase);
    }
    out.Append(s + from, length - from);
    return out;
}

MvString MvString::ReplaceChar(char a, char b) const
{
    const int length = GetLength();
    if (a == 0)
        return *this;
    // Replacing by the zero byte cuts the string at the first a: "x,y" with ',' as a is "x".
    if (b == 0) {
        const int at = Find(a, 0);
        return at < 0 ? *this : MvString(c_str(), at);
    }
    MvString out(c_str(), length);
    for (int i = 0; i < length; ++i)
        if (out.mData[i] == a)
            out.mData[i] = b;
    return out;
}

MvString MvString::ReplaceLineEnds(const char* lineEnd) const
{
    const int endLength = TextLength(lineEnd);
    const char* s = c_str();
    const int length = GetLength();
    MvString out = WithReserve(length);
    int from = 0;
    for (int i = 0; i < length; ++i) {
        if (s[i] != '\r' && s[i] != '\n')
            continue;
        out.Append(s + from, i - from);
        out.Append(lineEnd, endLength);
        // CR LF counts as one line end, so its second byte is skipped; LF CR gives two.
        if (s[i] == '\r' && i + 1 < length && s[i + 1] == '\n')
            ++i;
        from = i + 1;
    }
    out.Append(s + from, length - from);
    return out;
}

// The first line end decides, even in mixed text. Text without one reports CR LF.
MvString MvString::DetectLineEnd() const
{
    const char* s = c_str();
    const int length = GetLength();
    for (int i = 0; i < length; ++i) {
        if (s[i] == '\n')
            return MvString("\n");
        if (s[i] == '\r')
            return MvString(i + 1 < length && s[i + 1] == '\n' ? "\r\n" : "\r");
    }
    return MvString("\r\n");
}

MvString MvString::StripTrailingZeros() const
{
    const char* s = c_str();
    const int length = GetLength();
    const char* point = static_cast<const char*>(std::memchr(s, '.', size_t(length)));
    if (!point)
        return *this;
    const int dot = int(point - s);
    // Zeros at the end of an exponent are digits of the exponent, not of the fraction.
    for (int i = dot + 1; i < length; ++i)
        if (s[i] == 'e' || s[i] == 'E')
            return *this;
    int end = length;
    while (end > dot + 1 && s[end - 1] == '0')
        --end;
    // Without fraction digits the point goes too: "2.000" becomes "2", and ".0", which would
    // become empty, gives "0".
    if (end == dot + 1)
        end = dot;
    if (end == 0)
        return MvString("0");
    return MvString(s, end);
}

// Tokens.

MvString MvString::NextToken(int& pos, bool quotes, const char* separators) const
{
    const ByteSet set((separators && *separators) ? separators : kDefaultSeparators);
    const TokenRange r = ScanToken(c_str(), GetLength(), pos, quotes, set);
    return FromChars(c_str() + r.begin, c_str() + r.end);
}

// Counting ends at the first empty token, so "a,,b" with "," counts 1; GetTokenAt stops there too.
int MvString::GetTokenCount(bool quotes, const char* separators) const
{
    const ByteSet set((separators && *separators) ? separators : kDefaultSeparators);
    const char* s = c_str();
    const int length = GetLength();
    int pos = 0;
    int count = 0;
    for (;;) {
        const TokenRange r = ScanToken(s, length, pos, quotes, set);
        if (r.begin == r.end)
            return count;
        ++count;
    }
}

// Scans from the start on each call, so a loop over the indexes takes quadratic time. A negative
// index or one past the last token gives an empty string.
MvString MvString::GetTokenAt(int index, bool quotes, const char* separators) const
{
    const ByteSet set((separators && *separators) ? separators : kDefaultSeparators);
    const char* s = c_str();
    const int length = GetLength();
    int pos = 0;
    for (int i = 0; i <= index; ++i) {
        const TokenRange r = ScanToken(s, length, pos, quotes, set);
        if (r.begin == r.end)
            return MvString();
        if (i == index)
            return FromChars(s + r.begin, s + r.end);
    }
    return MvString();
}

void MvString::Tokenize(MvArray<MvString>& array, const char* separators) const
{
    array.RemoveAll();
    const ByteSet set((separators && *separators) ? separators : kDefaultSeparators);
    const char* s = c_str();
    const int length = GetLength();
    int pos = 0;
    while (pos < length) {
        const TokenRange r = ScanToken(s, length, pos, true, set);
        // ScanToken has moved pos even for an empty token, so the loop always advances.
        if (r.begin == r.end)
            continue;
        // A token of one lone quote needs the length test, or the same byte would count as both
        // quotes.
        if (r.end - r.begin >= 2 && s[r.begin] == '"' && s[r.end - 1] == '"')
            array.Append(Unescaped(s, r.begin + 1, r.end - 1, false));
        else
            array.Append(FromChars(s + r.begin, s + r.end));
    }
}

// Empty fields are kept. With kMvSplitQuoted a field that opens with a quote runs over separators
// up to a piece ending in a quote, so "x,y",z gives "x,y" with its quotes, then z.
void MvString::Split(MvArray<MvString>& array, char separator, int flags) const
{
    array.RemoveAll();
    const bool quoted = flags & kMvSplitQuoted;
    const char* s = c_str();
    const int length = GetLength();
    int pos = 0;
    int quoteStart = -1;  // index of the opening quote of an open quoted field
    while (pos < length) {
        if (quoted && quoteStart < 0 && s[pos] == '"')
            quoteStart = pos++;
        int end = pos;
        while (end < length && s[end] != separator)
            ++end;
        if (quoted && quoteStart >= 0) {
            // The first test keeps the opening quote from closing its own field when a separator
            // follows directly.
            if (end - 1 > quoteStart && s[end - 1] == '"') {
                array.Append(FromChars(s + quoteStart, s + end));
                quoteStart = -1;
            }
        } else {
            array.Append(FromChars(s + pos, s + end));
        }
        // Without a separator behind the last field, pos becomes length + 1. So pos ends equal to
        // length only if the text is empty or ends in a separator, as the trailing-empty test
        // needs.
        pos = end + 1;
    }
    if (quoteStart >= 0)
        array.Append(FromChars(s + quoteStart, s + length));  // never closed: nothing is dropped
    else if ((flags & kMvSplitTrailingEmpty) && pos == length)
        array.Append(MvString());
}

// Quoting.

MvString MvString::Quote() const
{
    const char* s = c_str();
    const int length = GetLength();
    // Room for every byte escaped plus two quotes; formed in 64 bits, so NarrowToInt can raise
    // instead of the size wrapping.
    MvString out = WithReserve(NarrowToInt(2 * int64_t(length) + 2));
    char* dst = out.mData;
    int n = 0;
    dst[n++] = '"';
    for (int i = 0; i < length; ++i) {
        if (s[i] == '"' || s[i] == '\\')
            dst[n++] = '\\';
        dst[n++] = s[i];
    }
    dst[n++] = '"';
    dst[n] = 0;
    out.mLength = n;
    return out;
}

// Undoes Quote. Unless both outer quotes are there, the string comes back unchanged, backslashes
// included.
MvString MvString::Unquote() const
{
    const char* s = c_str();
    const int length = GetLength();
    if (length < 2 || s[0] != '"' || s[length - 1] != '"')
        return *this;
    return Unescaped(s, 1, length - 1, false);
}

MvString MvString::Unescape(bool dropQuotes) const
{
    const int length = GetLength();
    if (length < 2)
        return *this;
    return Unescaped(c_str(), 0, length, dropQuotes);
}

// Numbers.

int MvString::ToInt() const
{
    const char* p = c_str();
    while (IsCSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    const int64_t limit = negative ? -int64_t(INT_MIN) : INT_MAX;
    int64_t value = 0;
    // Stops adding once value has passed limit, so it never exceeds ten times limit plus 9 and
    // cannot overflow 64 bits; "99999999999" ends as INT_MAX.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= limit)
            value = value * 10 + (*p - '0');
    if (value > limit)
        value = limit;
    return int(negative ? -value : value);
}

int64_t MvString::ToInt64() const
{
    // Unlike ToInt, this skips no white space and takes no plus sign: " 5" and "+5" give 0.
    const char* p = c_str();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = unsigned(*p - '0');
        // Tests before multiplying, as value * 10 + digit could wrap.
        if (value > (limit - digit) / 10) {
            value = limit;  // saturate, and skip the remaining digits
            while (p[1] >= '0' && p[1] <= '9')
                ++p;
            continue;
        }
        value = value * 10 + digit;
    }
    // INT64_MIN has no positive counterpart, so its magnitude cannot be negated as int64_t.
    if (negative)
        return value == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(value);
    return int64_t(value);
}

double MvString::ToDouble() const
{
    const char* s = c_str();
    const int length = GetLength();
    // The first comma is read as a decimal point, so "1,5" is 1.5 and "1,234.5" is 1.234.
    const char* comma = static_cast<const char*>(std::memchr(s, ',', size_t(length)));
    if (!comma)
        return ParseNumber(s, s + length);
    MvString copy(s, length);
    copy.mData[comma - s] = '.';
    return ParseNumber(copy.mData, copy.mData + length);
}

double ParseDouble(const char* text)
{
    if (!text)
        return 0.0;
    return ParseNumber(text, text + std::strlen(text));
}

// The leading integer decides before the words, so "0.5" is false.
bool MvString::ToBool() const
{
    if (ToInt() != 0)
        return true;
    return CompareNoCase("true") == 0 || CompareNoCase("yes") == 0;
}

MvString MvString::SetLong(int32_t value)
{
    // Fits the 11 characters of -2147483648. to_chars adds no terminator, so the length is passed
    // on.
    char digits[16];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    Assign(digits, int(r.ptr - digits));
    return *this;
}

MvString MvString::SetInt(int value) { return SetLong(int32_t(value)); }

MvString MvString::AssignBool(bool value)
{
    Assign(value ? "1" : "0", 1);
    return *this;
}

MvString MvString::SetUInt64(uint64_t value)
{
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    Assign(digits, int(r.ptr - digits));
    return *this;
}

MvString MvString::SetDouble(double value, const char* format)
{
    if (!format)
        format = "%f";
    // Short results go through the stack into the own buffer, which is reused when unshared.
    char small[64];
    // format must take exactly one double. A count outside 0 to 63 means small does not hold the
    // whole text, and Format does the work again.
    const int n = FormatInto(small, sizeof small, format, value);
    if (n >= 0 && n < int(sizeof small))
        Assign(small, n);
    else
        *this = Format(format, value);
    return *this;
}

int ScanFormatted(const char* text, const char* format, ...)
{
    if (!text || !format)
        return EOF;
    va_list args;
    va_start(args, format);
    const int fields = MvScanC(text, format, args);
    va_end(args);
    return fields;
}

// Names and hashes.

bool MvString::IsRGBChannelName() const
{
    return *this == "RGB_R" || *this == "RGB_G" || *this == "RGB_B";
}

bool MvString::EqualsName(const MvString& other, bool caseInsensitive, bool ignoreTrailingBlanks,
                          bool underscoreIsBlank, bool unquote, bool wildcardFallback) const
{
    const MvString a = unquote ? Unquote() : *this;
    const MvString b = unquote ? other.Unquote() : other;
    const char* x = a.c_str();
    const char* y = b.c_str();
    int lx = a.GetLength();
    int ly = b.GetLength();
    if (ignoreTrailingBlanks) {
        auto trailing = [](char c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; };
        while (lx > 0 && trailing(x[lx - 1]))
            --lx;
        while (ly > 0 && trailing(y[ly - 1]))
            --ly;
    }
    if (lx == ly) {
        int i = 0;
        for (; i < lx; ++i) {
            char cx = x[i];
            char cy = y[i];
            if (underscoreIsBlank) {
                cx = cx == '_' ? ' ' : cx;
                cy = cy == '_' ? ' ' : cy;
            }
            if (caseInsensitive) {
                cx = FoldLower(cx);
                cy = FoldLower(cy);
            }
            if (cx != cy)
                break;
        }
        if (i == lx)
            return true;
    }
    if (!wildcardFallback)
        return false;
    // The fallback ignores case and treats underscores as blanks, whatever the flags say.
    auto prepare = [](const MvString& s) {
        MvString out(s.c_str(), s.GetLength());
        char* p = out.GetBuffer();
        for (; p && *p; ++p)
            *p = *p == '_' ? ' ' : FoldLower(*p);
        return out;
    };
    // other is the pattern and this string the text, so swapping them can change the result.
    return MatchWildcard(prepare(b).c_str(), prepare(a).c_str());
}

// Each step is h * 37 plus the byte, so "ab" gives 97 * 37 + 98 = 3687. Overflow wraps, and the
// mask clears the top bit, so the result is never negative as int32_t.
uint32_t MvString::GetHashCode() const
{
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(c_str()); *p; ++p)
        h = h * 37u + *p;
    return h & 0x7FFFFFFFu;
}

MvString& MvString::operator=(char c)
{
    Assign(&c, c ? 1 : 0);
    return *this;
}

MvString operator+(const MvString& a, char c)
{
    MvString s = a;
    s += c;
    return s;
}

MvString operator+(char c, const MvString& a)
{
    MvString s;
    s = c;
    s += a;
    return s;
}

MvString MvString::ReplaceLast(const char* find, const char* replacement, bool noCase) const
{
    // Must come before the search: ReverseFind returns the length for empty text, and the
    // replacement would then be appended.
    if (!find || !*find)
        return *this;
    const int at = ReverseFind(find, noCase);
    if (at < 0)
        return *this;
    const int length = static_cast<int>(std::strlen(find));
    return Mid(0, at) + MvString(replacement ? replacement : "") + Mid(at + length);
}

MvString MvIntArrayToText(const MvArray<int32_t>& values)
{
    MvString text;
    for (int i = 0; i < values.GetSize(); ++i) {
        if (i > 0)
            text += ' ';
        text += MvString().SetLong(values[i]);
    }
    return text;
}

MvString& MvString::Join(const MvArray<MvString>& items, const MvString& separator)
{
    // Built apart from this string, because separator or an element of items may be this string
    // itself.
    MvString joined;
    for (int i = 0; i < items.GetSize(); ++i) {
        joined += items[i];
        if (i + 1 < items.GetSize())
            joined += separator;
    }
    *this = joined;
    return *this;
}
