/*
 * Converts between raw bytes, numbers and text, and copies memory blocks. Both number-list parsers
 * share one token loop and differ only in the conversion they pass to it. The hex dump builds each
 * line in a fixed local array and appends it to a string reserved beforehand.
 */
#include "MvTools/MvTextTools.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "MvData/MvArray.h"

namespace {

constexpr const char* kNumberSeparators = " \t\r\n";

// out = convert(token) for every token of text between the separators.
template <class T, class Convert>
void ParseTokens(MvArray<T>& out, const MvString& text, Convert convert)
{
    out.RemoveAll();
    int pos = 0;
    for (;;) {
        const MvString token = text.NextToken(pos, false, kNumberSeparators);
        // An empty token marks the end of the text and is the only way out of the loop.
        if (token.IsEmpty())
            return;
        out.Append(convert(token));
    }
}

}  // namespace

MvString HexDump(const unsigned char* data, int n)
{
    if (!data || n <= 0)
        return MvString();
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const int perLine = n <= 1024 ? 16 : 32;
    const int offsetDigits = n <= 256 ? 2 : n <= 65536 ? 4 : 8;  // always wide enough
    // Per line: offset (at most 11 bytes), b/4 blanks, 2b digits, one blank, b characters.
    char line[11 + 32 / 4 + 3 * 32 + 1];
    // Rounds up without overflowing near the largest int: 20 bytes at 16 per line give 19 / 16 + 1
    // = 2 lines.
    const int lines = (n - 1) / perLine + 1;
    // For 16 bytes per line and two offset digits this is 5 + 2 + 52 = 59; the 5 covers "0x", the
    // colon, the blank before the characters and the line end.
    const int64_t lineBytes = 5 + offsetDigits + perLine * 13 / 4;  // with its line end
    MvString text = MvString::WithReserve(NarrowToInt(int64_t(lines) * lineBytes));
    for (int start = 0; start < n; start += perLine) {
        if (start > 0)
            text.Append("\n", 1);
        int k = 0;
        line[k++] = '0';
        line[k++] = 'x';
        for (int d = offsetDigits - 1; d >= 0; --d)
            line[k++] = "0123456789abcdef"[(unsigned(start) >> (4 * d)) & 15];
        line[k++] = ':';
        for (int i = 0; i < perLine; ++i) {
            if (i % 4 == 0)
                line[k++] = ' ';
            if (start + i < n) {
                line[k++] = kDigits[data[start + i] >> 4];
                line[k++] = kDigits[data[start + i] & 15];
            } else {
                // Blanks stand in for missing bytes, so the character column of a short last line
                // stays aligned.
                line[k++] = ' ';
                line[k++] = ' ';
            }
        }
        line[k++] = ' ';
        for (int i = 0; i < perLine; ++i) {
            if (start + i >= n) {
                line[k++] = ' ';
                continue;
            }
            // As signed values, bytes 128..255 are negative, so the single test below turns them
            // into dots too.
            const auto c = static_cast<signed char>(data[start + i]);
            line[k++] = c < 32 ? '.' : char(c);
        }
        text.Append(line, k);
    }
    return text;
}

void ParseNumberList(MvArray<double>& out, const MvString& text)
{
    ParseTokens(out, text, [](const MvString& token) { return token.ToDouble(); });
}

void ParseNumberList(MvArray<int>& out, const MvString& text)
{
    ParseTokens(out, text, [](const MvString& token) { return token.ToInt(); });
}

MvString IntToString(int v) { return MvString().SetInt(v); }

MvString ReplaceArg1(const MvString& text, const MvString& value) { return text.Replace("%1", value); }

void* DuplicateBuffer(const void* data, size_t n)
{
    // malloc(0) may return null, which would look like a failure, so at least one byte is
    // requested.
    void* block = std::malloc(n > 0 ? n : 1);
    if (!block)
        throw std::bad_alloc();
    if (data && n > 0)
        std::memcpy(block, data, n);
    return block;
}
