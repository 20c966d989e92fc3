/*
 * Checks reading and writing of numbers as text against the rules of scanf and printf, in the C
 * locale whatever the process uses. The scan functions take a begin and an end pointer and return
 * where they stopped, or null when no number was found, so a caller can go on from there.
 * Formatting is compared with snprintf over many formats and values. The whole-text parser is
 * stricter: the number must fill the text, but a comma may stand for the point.
 */
#include "MvMath/MvNumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "MvCore/MvString.h"
#include "MvMathTestSupport.h"

namespace {

struct ScanCase {
    const char* text;
    int consumed;  // -1: no number
    double value;
};

}  // namespace

TEST(MvNumberText, ScanDoubleReadsLikeScanfInFullPrecision)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The consumed count includes leading white space, so "  -2e3x" takes 6. An exponent without
    // digits is given back: "1e+" takes 1 character, and "0x" reads the zero alone. Values out of
    // range become infinity or zero and still count as read.
    const ScanCase cases[] = {
        {"1.5", 3, 1.5},
        {"  -2e3x", 6, -2000.0},
        {"\t\n+.5 7", 5, 0.5},
        {"0.1", 3, 0.1},  // the double nearest 0.1, not a float widened
        {"3.14159265358979311600", 22, 3.141592653589793},
        {"1,5", 1, 1.0},
        {"1.2.3", 3, 1.2},
        {"4a", 1, 4.0},
        {"1e", 1, 1.0},
        {"1e+", 1, 1.0},
        {"inf", 3, inf},
        {"-Infinity", 9, -inf},
        {"0x1p3", 5, 8.0},
        {"0x", 1, 0.0},
        {"1e999", 5, inf},
        {"-1e999", 6, -inf},
        {"1e-999", 6, 0.0},
        {"4.9e-324", 8, 4.9e-324},
        {"", -1, 0.0},
        {"   ", -1, 0.0},
        {".", -1, 0.0},
        {"-", -1, 0.0},
        {"+-1", -1, 0.0},
        {"--1", -1, 0.0},
        {"e5", -1, 0.0},
        {"x1", -1, 0.0},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = c.text + std::strlen(c.text);
        // A value no case expects, to show that a failed scan leaves the output untouched.
        double value = -77.0;
        const char* next = MvScanDouble(c.text, end, &value);
        if (c.consumed < 0) {
            EXPECT_EQ(next, nullptr);
            EXPECT_EQ(value, -77.0);
            continue;
        }
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next - c.text, c.consumed);
        EXPECT_EQ(value, c.value);
    }
    // NaN is unequal to itself, so it cannot be in the table. The bracketed part belongs to the
    // number, which ends after 6 characters.
    double nan = 0.0;
    const char* text = "nan(1) 2";
    EXPECT_EQ(MvScanDouble(text, text + 8, &nan), text + 6);
    EXPECT_TRUE(std::isnan(nan));
}

TEST(MvNumberText, ScanDoubleStaysInsideItsRange)
{
    // The range ends before the terminator: "12" of "123" is read.
    const char* text = "123";
    double value = 0.0;
    EXPECT_EQ(MvScanDouble(text, text + 2, &value), text + 2);
    EXPECT_EQ(value, 12.0);
    // An empty range holds no number, even though a digit stands right behind it.
    EXPECT_EQ(MvScanDouble(text, text, &value), nullptr);
}

TEST(MvNumberText, ScanIntReadsLikeScanfAndRejectsOverflow)
{
    struct IntCase {
        const char* text;
        int consumed;
        int32_t value;
    };
    // Unlike the floating-point scan, a value that does not fit fails instead of being clamped:
    // INT32_MAX is read and one more gives null.
    const IntCase cases[] = {
        {"12", 2, 12},
        {" -7 ", 3, -7},
        {"+3", 2, 3},
        {"1.5", 1, 1},
        {"2147483647", 10, INT32_MAX},
        {"-2147483648", 11, INT32_MIN},
        {"2147483648", -1, 0},
        {"99999999999999999999999", -1, 0},
        {"x", -1, 0},
        {"-", -1, 0},
        {"", -1, 0},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t value = -77;
        const char* next = MvScanInt(c.text, c.text + std::strlen(c.text), &value);
        if (c.consumed < 0) {
            EXPECT_EQ(next, nullptr);
            continue;
        }
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next - c.text, c.consumed);
        EXPECT_EQ(value, c.value);
    }
}

TEST(MvNumberText, AppendDoubleFormatsLikePrintfAtAnyLength)
{
    MvString out;
    // A null format means "%f". The second call adds to the text, and -0.125, exactly halfway,
    // rounds to the even digit, -0.12.
    MvAppendDouble(out, nullptr, 1.5);
    MvAppendDouble(out, " %.2f;", -0.125);
    EXPECT_STREQ(out.c_str(), "1.500000 -0.12;");

    // "%f" of 1e300 runs past any small buffer.
    MvString big;
    MvAppendDouble(big, "%f", 1e300);
    // 1e300 has 301 digits before the point and 6 after it, 308 characters in all, so 400 are
    // enough.
    char expected[400];
    std::snprintf(expected, sizeof expected, "%f", 1e300);
    EXPECT_STREQ(big.c_str(), expected);
    EXPECT_GT(big.GetLength(), 300);
}

TEST(MvNumberText, FormatDoubleMatchesPrintfForEveryFormat)
{
    // Fixed formats take a path of their own; every result must equal printf's.
    const char* formats[] = {"%f", "%f ", "%.0f", "%.1f;", "%.2f ", "%.17f", "%.6f\t", "%g", "%.17g ",
        "%10.3f", "%-8.2f|", "%f%%", "%e", "%.99f"};
    // The halves test ties at "%.0f", where 0.5 gives 0 but 1.5 and 2.5 both give 2. Signed zeros,
    // infinities and NaNs are there for their sign and spelling.
    std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.0078125, 1e-7, 5e-7, 123456.789,
        -1e21, 1e300, -1e-300, 4.9e-324, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed makes a failure repeatable.
    std::mt19937_64 random(9);
    for (int i = 0; i < 200; ++i) {
        const uint64_t bits = random();
        double v;
        // Random bits taken as a double reach all magnitudes, NaNs included. The value added after
        // it is an ordinary one, from -1000 to 1000 in steps of 0.001.
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        values.push_back(double(random() % 2000001) / 1000.0 - 1000.0);
    }
    for (const char* format : formats) {
        for (double v : values) {
            SCOPED_TRACE(testing::Message() << format << " of " << v);
            char expected[1024];
            const int n = std::snprintf(expected, sizeof expected, format, v);
            char got[1024];
            ASSERT_EQ(MvFormatDouble(got, int(sizeof got), format, v), n);
            ASSERT_STREQ(got, expected);
            // Too small a buffer still tells the whole length.
            char small[4];
            // The return value follows snprintf: the length the full text needs, not what fitted,
            // so a caller can enlarge the buffer and try again.
            ASSERT_EQ(MvFormatDouble(small, int(sizeof small), format, v), n);
            std::string appended = "x";
            MvAppendDouble(appended, format, v);
            ASSERT_EQ(appended, std::string("x") + expected);
        }
    }
}

TEST(MvNumberText, IgnoresTheProcessLocale)
{
    const MvCommaLocale locale;
    // Without such a locale the checks below would prove nothing, so the test is skipped rather
    // than passed.
    if (!locale.Active())
        GTEST_SKIP() << "no locale with a decimal comma installed";
    MvString out;
    MvAppendDouble(out, "%.3f", 2.5);
    EXPECT_STREQ(out.c_str(), "2.500");
    const char* text = "2.25";
    double value = 0.0;
    EXPECT_EQ(MvScanDouble(text, text + 4, &value), text + 4);
    EXPECT_EQ(value, 2.25);
}

TEST(MvNumberText, ParseNumberTextTakesAWholeTextWithPointOrComma)
{
    // One comma may take the place of the point, also before an exponent: "1,5e2" is 150. A second
    // separator or anything but white space after the number refuses the whole text.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"127,5", true, 127.5},
        {" 95,5\n", true, 95.5},
        {"-0,25", true, -0.25},
        {"1,5e2", true, 150.0},
        {"12.5", true, 12.5},
        {"7", true, 7.0},
        {"1,234,5", false, 0},
        {"1.5,2", false, 0},
        {"1,5 2", false, 0},
        {"n/a", false, 0},
        {"", false, 0},
        {",", false, 0},
        {"5x", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -77.0;
        EXPECT_EQ(MvParseNumberText(c.text, c.text + std::strlen(c.text), &value), c.ok);
        // A refused text leaves the output as it was.
        EXPECT_EQ(value, c.ok ? c.value : -77.0);
    }
    // Within its range only: the comma behind it is not looked at.
    const char* text = "12,5";
    double value = 0.0;
    EXPECT_TRUE(MvParseNumberText(text, text + 2, &value));
    EXPECT_EQ(value, 12.0);
}
