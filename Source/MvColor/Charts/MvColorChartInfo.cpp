#include "MvColor/Charts/MvColorChartInfo.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "MvCore/MvError.h"

namespace {

constexpr const char* kEllipsis = "...";
constexpr int kEllipsisLength = 3;

MvString FormatNumber(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MvString text = MvString::FormatV(format, args);
    va_end(args);
    return text;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the longest valid UTF-8 prefix of the first count bytes: the last sequence
// boundary at or before count that no fault precedes. Dropping the last byte until the
// prefix is valid ends there, in one pass.
int ValidPrefixLength(const unsigned char* s, int count)
{
    int boundary = 0;
    while (boundary < count) {
        const int sequence = MvUTF8SequenceLength(s[boundary]);
        if (sequence == 0 || boundary + sequence > count)
            break;
        for (int f = 1; f < sequence; ++f)
            if (!IsContinuation(s[boundary + f]))
                return boundary;
        boundary += sequence;
    }
    return boundary;
}

// Start of the longest valid UTF-8 suffix of s[from, length): the first position from
// `from` on where decoding runs to the end without a fault. valid[k] says so for position
// k, and depends only on the positions behind k.
int ValidSuffixStart(const unsigned char* s, int length, int from)
{
    std::vector<char> valid(size_t(length - from) + 1, 0);
    valid[size_t(length - from)] = 1;
    for (int k = length - 1; k >= from; --k) {
        const int sequence = MvUTF8SequenceLength(s[k]);
        bool ok = sequence > 0 && k + sequence <= length && valid[size_t(k + sequence - from)];
        for (int f = 1; ok && f < sequence; ++f)
            ok = IsContinuation(s[k + f]);
        valid[size_t(k - from)] = ok ? 1 : 0;
    }
    int k = from;
    while (!valid[size_t(k - from)])
        ++k;
    return k;
}

// The first count bytes, shortened to whole characters.
MvString WholeHead(const MvString& text, int count)
{
    count = std::clamp(count, 0, text.GetLength());
    const auto* s = reinterpret_cast<const unsigned char*>(text.c_str());
    return text.Mid(0, ValidPrefixLength(s, count));
}

// The last count bytes, shortened to whole characters.
MvString WholeTail(const MvString& text, int count)
{
    const int length = text.GetLength();
    count = std::clamp(count, 0, length);
    const auto* s = reinterpret_cast<const unsigned char*>(text.c_str());
    const int start = ValidSuffixStart(s, length, length - count);
    return text.Mid(start, length - start);
}

// Position of the first '/' in [from, before), -1 when none.
int FindSlash(const MvString& text, int from, int before)
{
    const char* s = text.c_str();
    for (int k = std::max(from, 0); k < before; ++k)
        if (s[k] == '/')
            return k;
    return -1;
}

// Position of the last '/' in [after, before), -1 when none.
int FindSlashBackwards(const MvString& text, int after, int before)
{
    const char* s = text.c_str();
    for (int k = before - 1; k >= after && k >= 0; --k)
        if (s[k] == '/')
            return k;
    return -1;
}

}  // namespace

void MvChartIndexLabel(int index, MvString* output, int kind, const char* format)
{
    if (!output || !format)
        MV_RAISE(PtrInvalid, "chart label without output or format");
    if (kind != kMvChartLabelLetters) {
        *output = FormatNumber(format, index + 1);
        return;
    }
    if (index < 0)
        MV_RAISE(ArgErr, MvString::Format("chart label index %d", index));
    // Bijective base 26: A to Z, then AA to ZZ for 26 to 701, then AAA on, so no index
    // gets a character that is not a letter.
    char letters[8];
    int n = 0;
    for (int64_t rest = int64_t(index) + 1; rest > 0; rest = (rest - 1) / 26)
        letters[n++] = char('A' + (rest - 1) % 26);
    std::reverse(letters, letters + n);
    *output = MvString(letters, n);
}

MvString MvShortenPath(const MvString& path, int maximum)
{
    const int length = path.GetLength();
    if (length <= maximum)
        return path;
    MvString candidate = path;
    const int lastSlash = path.ReverseFind('/');
    if (lastSlash >= 0) {
        // The head is path[0, headEnd) and ends with '/'; the tail is path[tailStart,
        // length) and starts with one. Each step takes one more folder into the side that
        // is shorter so far, while head + "..." + tail fits.
        int headEnd = 0;
        int tailStart = lastSlash;
        for (;;) {
            const int headSlash = headEnd > 0 ? headEnd - 1 : 0;
            int nextHeadEnd = headEnd;
            int nextTailStart = tailStart;
            if (headSlash < length - tailStart) {
                const int slash = FindSlash(path, headSlash + 1, tailStart);
                if (slash < 0)
                    break;
                nextHeadEnd = slash + 1;
            } else {
                const int slash = FindSlashBackwards(path, headEnd, tailStart);
                if (slash < 0)
                    break;
                nextTailStart = slash;
            }
            if (nextHeadEnd + kEllipsisLength + (length - nextTailStart) > maximum)
                break;
            headEnd = nextHeadEnd;
            tailStart = nextTailStart;
        }
        if (headEnd == 0)
            candidate = path.Mid(lastSlash + 1);
        else
            candidate = path.Mid(0, headEnd) + kEllipsis + path.Mid(tailStart);
    }
    if (candidate.GetLength() <= maximum)
        return candidate;
    if (maximum > 2) {
        const int keep = std::max(maximum / 2 - 2, 0);
        return WholeHead(candidate, keep) + kEllipsis + WholeTail(candidate, keep);
    }
    return WholeHead(candidate, maximum);
}

MvString MvAbbreviate(const MvString& text, int maximum, int flags)
{
    if (maximum <= 0)
        return MvString();
    const int length = text.GetLength();
    if (length <= maximum)
        return text;
    const int room = maximum - kEllipsisLength;
    MvString head;
    MvString tail;
    if (flags & kMvAbbreviateKeepEnd) {
        tail = WholeTail(text, room);
    } else if (flags & kMvAbbreviateKeepEnds) {
        const int half = room / 2;
        head = WholeHead(text, std::min(half, length / 2));
        tail = WholeTail(text, std::min(half, length - length / 2));
    } else {
        head = WholeHead(text, room);
    }
    MvString result = head + kEllipsis + tail;
    if (result.GetLength() > maximum)
        result = result.Mid(0, maximum);
    return result;
}
