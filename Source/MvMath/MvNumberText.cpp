/*
 * Converts between numbers and text through from_chars and to_chars, with a C library style
 * conversion for the cases these do not cover. The scanners read from a bounded range and return
 * the position after the number, or null with the output value untouched; MvParseNumberText builds
 * on MvScanDouble and also demands that only white space follows. In the other direction
 * MvFormatDouble fills a caller's buffer, and both MvAppendDouble overloads use the length it
 * returns to make room when their small buffer is too short.
 */
#include "MvMath/MvNumberText.h"

#include <charconv>
#include <cstdarg>
#include <cstring>
#include <string>
#include <system_error>

#include "MvCore/MvString.h"
#include "MvSystem/MvLocale.h"

namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int FormatC(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = MvFormatC(buffer, size, format, args);
    va_end(args);
    return n;
}

}  // namespace

const char* MvScanDouble(const char* p, const char* end, double* value)
{
    while (p < end && IsCSpace(*p))
        ++p;
    const char* start = p;
    bool negative = false;
    // The sign is taken off here because from_chars accepts no plus and a hex prefix stands behind
    // the sign.
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // A second sign is refused here, since from_chars would itself accept a minus.
    if (p == end || *p == '+' || *p == '-')
        return nullptr;
    double v = 0.0;
    std::from_chars_result r{p, std::errc::invalid_argument};
    // The hex format of from_chars knows no prefix, so it is skipped. Without hex digits behind
    // it, as in "0xg", the general pass reads the 0 and stops at the x.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        r = std::from_chars(p + 2, end, v, std::chars_format::hex);
    if (r.ec == std::errc::invalid_argument)
        r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return nullptr;
    if (r.ec == std::errc::result_out_of_range) {
        // The C library's conversion of just this number decides between HUGE_VAL, a
        // denormal and 0; the copy keeps it from scanning the rest of the text.
        const std::string number(start, size_t(r.ptr - start));
        *value = ParseDouble(number.c_str());
        // The copied text began at the sign, so no negation follows.
        return r.ptr;
    }
    *value = negative ? -v : v;
    return r.ptr;
}

bool MvParseNumberText(const char* p, const char* end, double* value)
{
    // Declared outside the block because p and end point into it afterwards.
    std::string copy;
    // Only the first comma becomes a point: "1,5" is 1.5, while "1,234,5" stops at the second
    // comma and fails.
    if (const void* comma = std::memchr(p, ',', size_t(end - p))) {
        copy.assign(p, end);
        copy[size_t(static_cast<const char*>(comma) - p)] = '.';
        p = copy.data();
        end = p + copy.size();
    }
    double v = 0.0;
    const char* after = MvScanDouble(p, end, &v);
    if (!after)
        return false;
    while (after < end && IsCSpace(*after))
        ++after;
    if (after != end)
        return false;
    *value = v;
    return true;
}

const char* MvScanInt(const char* p, const char* end, int32_t* value)
{
    while (p < end && IsCSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end || *p < '0' || *p > '9')
        return nullptr;
    uint64_t magnitude = 0;
    const std::from_chars_result r = std::from_chars(p, end, magnitude);
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not. The
    // negation below is done in 64 bits, where that magnitude fits.
    const uint64_t limit = negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX);
    if (r.ec != std::errc() || magnitude > limit)
        return nullptr;
    *value = negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
    return r.ptr;
}

int MvFormatDouble(char* buffer, int size, const char* format, double value)
{
    if (!format)
        format = "%f";
    // "%f" and "%.<digits>f" with a plain suffix, the forms the text formats use, go
    // through to_chars, which rounds as printf does in the C locale.
    int precision = -1;
    const char* suffix = nullptr;
    if (format[0] == '%' && format[1] == 'f') {
        precision = 6;
        suffix = format + 2;
    } else if (format[0] == '%' && format[1] == '.' && format[2] >= '0' && format[2] <= '9') {
        const char* p = format + 2;
        int digits = 0;
        // Stopping at 100 keeps digits from overflowing; a precision of 100 or more takes the
        // printf path.
        while (*p >= '0' && *p <= '9' && digits < 100)
            digits = digits * 10 + (*p++ - '0');
        if (*p == 'f' && digits < 100) {
            precision = digits;
            suffix = p + 1;
        }
    }
    // A further % in the suffix, such as "%%", needs printf's own interpretation.
    if (suffix && !std::strchr(suffix, '%') && size >= 0) {
        // The largest double has 309 digits before the point: with 6 decimals it takes 316
        // characters and fits, with 99 it does not.
        char number[400];  // longer numbers take the printf path
        const std::to_chars_result r =
            std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, precision);
        if (r.ec == std::errc()) {
            const size_t numberLength = size_t(r.ptr - number);
            const size_t suffixLength = std::strlen(suffix);
            const size_t length = numberLength + suffixLength;
            // Strictly less, to leave room for the terminator. The length is returned even when
            // nothing was written, so the caller can retry with length + 1.
            if (length < size_t(size)) {
                std::memcpy(buffer, number, numberLength);
                std::memcpy(buffer + numberLength, suffix, suffixLength);
                buffer[length] = 0;
            }
            return int(length);
        }
    }
    return FormatC(buffer, size_t(size), format, value);
}

void MvAppendDouble(MvString& out, const char* format, double value)
{
    char text[128];
    const int n = MvFormatDouble(text, int(sizeof text), format, value);
    if (n < 0)
        return;
    if (n < int(sizeof text)) {
        out.Append(text, n);
        return;
    }
    // One more than n for the terminator, which is not appended.
    std::string big(size_t(n) + 1, '\0');
    MvFormatDouble(big.data(), n + 1, format, value);
    out.Append(big.data(), n);
}

void MvAppendDouble(std::string& out, const char* format, double value)
{
    char text[128];
    const int n = MvFormatDouble(text, int(sizeof text), format, value);
    if (n < 0)
        return;
    if (n < int(sizeof text)) {
        out.append(text, size_t(n));
        return;
    }
    const size_t start = out.size();
    // Formats in place behind the existing text; the extra character takes the terminator and is
    // cut off again below.
    out.resize(start + size_t(n) + 1);
    MvFormatDouble(out.data() + start, n + 1, format, value);
    out.resize(start + size_t(n));
}
