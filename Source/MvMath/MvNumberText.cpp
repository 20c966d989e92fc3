#include "MvMath/MvNumberText.h"

#include <charconv>
#include <cstdarg>
#include <cstring>
#include <string>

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
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end || *p == '+' || *p == '-')
        return nullptr;
    double v = 0.0;
    std::from_chars_result r{p, std::errc::invalid_argument};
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
        return r.ptr;
    }
    *value = negative ? -v : v;
    return r.ptr;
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
    const uint64_t limit = negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX);
    if (r.ec != std::errc() || magnitude > limit)
        return nullptr;
    *value = negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
    return r.ptr;
}

void MvAppendDouble(MvString& out, const char* format, double value)
{
    if (!format)
        format = "%f";
    char text[128];
    const int n = FormatC(text, sizeof text, format, value);
    if (n < 0)
        return;
    if (n < int(sizeof text))
        out.Append(text, n);
    else
        out += MvString::Format(format, value);  // "%f" of a large value runs to 300 digits
}
