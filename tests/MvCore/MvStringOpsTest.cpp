/*
 * Checks the text operations of MvString: searching, cutting, replacing, splitting into tokens,
 * quoting, wildcard matching, number conversion, name comparison and hashing. Most tests walk a
 * table of inputs with written-out results and name the row through SCOPED_TRACE. Where a table is
 * too thin, random input with a fixed seed is compared with a second source, a recursive matcher
 * or the C library's strtod. Several neighbouring operations treat the same input differently,
 * above all the token functions and the two integer conversions, and the tables pin those
 * differences down.
 */
#include "MvCore/MvString.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "MvData/MvArray.h"
#include "MvTestSupport.h"

namespace {

// Calls NextToken until it returns an empty token with the position at the end of the text. An
// empty token alone is not enough, since "a,,b" has one in the middle. The final empty token is
// kept in the list, so the expected lists end with "".
std::vector<std::string> Tokens(const MvString& text, bool quotes, const char* separators)
{
    std::vector<std::string> out;
    int pos = 0;
    // The bound turns a position that never advances into a failed comparison instead of an
    // endless loop.
    for (int guard = 0; guard < 100; ++guard) {
        const MvString token = text.NextToken(pos, quotes, separators);
        out.emplace_back(token.c_str());
        if (token.IsEmpty() && pos >= text.GetLength())
            break;
    }
    return out;
}

// The matching rule written as plain recursion over every split, the reference for the
// iterative matcher.
bool ReferenceMatch(const char* p, const char* t)
{
    if (*p == 0)
        return *t == 0;
    // A star either matches nothing and is passed over, or takes one character and stays. For "a*"
    // and "ab", the star first tries to end before b, fails, takes b and then ends. The number of
    // paths grows quickly with the stars, so this suits short strings only.
    if (*p == '*')
        return ReferenceMatch(p + 1, t) || (*t && ReferenceMatch(p, t + 1));
    return *t && (*p == '?' || *p == *t) && ReferenceMatch(p + 1, t + 1);
}

}  // namespace

TEST(MvStringOps, FindAndReverseFind)
{
    // Positions 0 to 8 hold abc, ABC and abc again, so a result tells which of the three groups
    // was found.
    const MvString s("abcABCabc");
    EXPECT_EQ(s.Find("bc"), 1);
    EXPECT_EQ(s.Find("bc", 2), 7);
    // The text search moves a negative start up to 0, whereas the search for a single character
    // below raises an index error for it.
    EXPECT_EQ(s.Find("bc", -5), 1);
    EXPECT_EQ(s.Find("BC", 2), 4);
    EXPECT_EQ(s.Find("bc", 2, true), 4);
    EXPECT_EQ(s.Find("bcd"), -1);
    EXPECT_EQ(s.Find("", 3), 3);
    // Empty text is found at the start position itself, up to and including the length 9; from 10
    // on there is no such place.
    EXPECT_EQ(s.Find("", 9), 9);
    EXPECT_EQ(s.Find("", 10), -1);
    EXPECT_EQ(s.Find("abc", 7), -1);
    EXPECT_EQ(s.Find('c', 3), 8);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find('a', 20), -1);
    EXPECT_MV_ERROR(s.Find('a', -1), MvErr::IndexError);
    EXPECT_EQ(s.ReverseFind("abc"), 6);
    EXPECT_EQ(s.ReverseFind("ABC"), 3);
    EXPECT_EQ(s.ReverseFind("abc", true), 6);
    EXPECT_EQ(s.ReverseFind(""), 9);
    EXPECT_EQ(s.ReverseFind("x"), -1);
    EXPECT_EQ(s.ReverseFind('B'), 4);
    EXPECT_EQ(s.ReverseFind('x'), -1);
    // The earliest position in the text decides, not the order of the set: C comes first in the
    // set but stands at 5, and c stands at 2.
    EXPECT_EQ(s.FindOneOf("xCc"), 2);
    EXPECT_EQ(s.FindOneOf(""), -1);
    EXPECT_EQ(MvString().Find("a"), -1);
    EXPECT_EQ(MvString().Find(""), 0);
    EXPECT_EQ(MvString().ReverseFind(""), 0);
}

TEST(MvStringOps, MidTrimFilterAndCase)
{
    const MvString s("hello world");
    struct Case {
        int pos, count;
        const char* expected;
    };
    // A count of -1 means up to the end, while other negative counts give nothing. A negative
    // start counts as 0 without shortening the piece, so -3 with a count of 2 still returns two
    // characters.
    for (const Case& c : {Case{0, 5, "hello"}, Case{6, -1, "world"}, Case{-3, 2, "he"}, Case{6, 100, "world"},
                          Case{11, 1, ""}, Case{3, 0, ""}, Case{3, -2, ""}, Case{0, -1, "hello world"}}) {
        SCOPED_TRACE(std::to_string(c.pos) + "," + std::to_string(c.count));
        EXPECT_EQ(s.Mid(c.pos, c.count), c.expected);
    }
    EXPECT_EQ(MvString("  \tab c\n ").Trim(" \t\n"), "ab c");
    EXPECT_EQ(MvString("  ab  ").Trim(" ", true, false), "ab  ");
    EXPECT_EQ(MvString("  ab  ").Trim(" ", false, true), "  ab");
    EXPECT_EQ(MvString("    ").Trim(" "), "");
    // With false only the listed characters stay, with true they are the ones removed.
    EXPECT_EQ(MvString("a1b2c3").FilterChars("0123456789", false), "123");
    EXPECT_EQ(MvString("a1b2c3").FilterChars("0123456789", true), "abc");
    // Case changes touch ASCII letters only. The two bytes of a UTF-8 letter must pass unchanged,
    // or the text would no longer be valid.
    EXPECT_EQ(MvString("aZ\xC3\xA9!").ToUpper(), "AZ\xC3\xA9!");
    EXPECT_EQ(MvString("aZ\xC3\xA9!").ToLower(), "az\xC3\xA9!");
    const MvString original("Mixed");
    const MvString upper = original.ToUpper();
    EXPECT_EQ(original, "Mixed");
    EXPECT_EQ(upper, "MIXED");
}

TEST(MvStringOps, ReplaceResumesBehindTheInsertedText)
{
    // The two matches give "aa", which is not searched again, or the result would shrink to "a".
    // In the next line, searching the inserted "bb" again would never come to an end.
    EXPECT_EQ(MvString("aaaa").Replace("aa", "a"), "aa");
    EXPECT_EQ(MvString("abab").Replace("b", "bb"), "abbabb");
    EXPECT_EQ(MvString("Hello hello").Replace("HELLO", "x", true), "x x");
    EXPECT_EQ(MvString("Hello hello").Replace("HELLO", "x"), "Hello hello");
    EXPECT_EQ(MvString("abc").Replace("", "x"), "abc");
    EXPECT_EQ(MvString("abc").Replace("b", ""), "ac");
    EXPECT_EQ(MvString("a.b.c").ReplaceChar('.', '/'), "a/b/c");
    // Replacing by the character 0 ends the text at its first match, so everything from the first
    // equals sign on is gone.
    EXPECT_EQ(MvString("key=value=x").ReplaceChar('=', 0), "key");
    EXPECT_EQ(MvString("abc").ReplaceChar('x', 0), "abc");
}

TEST(MvStringOps, LineEnds)
{
    EXPECT_EQ(MvString("a\r\nb\rc\nd").ReplaceLineEnds("\n"), "a\nb\nc\nd");
    // Only a carriage return followed by a line feed forms one line end. The reverse order is two,
    // hence two bars.
    EXPECT_EQ(MvString("a\n\rb").ReplaceLineEnds("|"), "a||b");
    EXPECT_EQ(MvString("a\nb\r\n").ReplaceLineEnds("\r\n"), "a\r\nb\r\n");
    // The first line end in the text decides, even if others follow. Text without any reports a
    // carriage return and line feed pair.
    EXPECT_EQ(MvString("x\r\ny\n").DetectLineEnd(), "\r\n");
    EXPECT_EQ(MvString("x\ry\n").DetectLineEnd(), "\r");
    EXPECT_EQ(MvString("x\ny\r\n").DetectLineEnd(), "\n");
    EXPECT_EQ(MvString("x\r").DetectLineEnd(), "\r");
    EXPECT_EQ(MvString("no line end").DetectLineEnd(), "\r\n");
    EXPECT_EQ(MvString().DetectLineEnd(), "\r\n");
}

TEST(MvStringOps, StripTrailingZeros)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Only zeros behind a decimal point are dropped, so "100" keeps its own. The point goes along
    // when nothing is left behind it, and ".000" becomes "0" rather than empty text. A number with
    // an exponent is left alone.
    for (const Case& c : {Case{"12.500", "12.5"}, Case{"12.000", "12"}, Case{".000", "0"}, Case{"100", "100"},
                          Case{"100.", "100"}, Case{"0.0", "0"}, Case{"-3.140", "-3.14"}, Case{".5", ".5"},
                          Case{"1.000e+10", "1.000e+10"}, Case{"", ""}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MvString(c.in).StripTrailingZeros(), c.out);
    }
}

TEST(MvStringOps, NextTokenSeparatorsAndWhiteSpace)
{
    struct Case {
        const char* text;
        bool quotes;
        const char* separators;
        std::vector<std::string> tokens;  // ends with the first empty token at the end
    };
    // Null or empty separators mean white space, where a run counts as one gap. With explicit
    // separators two in a row enclose an empty token, and blanks belong to the token. In quote
    // mode a token keeps its quotes and its backslashes. An escaped quote doesn't close it, but a
    // quote behind an escaped backslash does, and the closing quote ends the token even if text
    // follows directly.
    const Case cases[] = {
        {"  alpha beta", false, nullptr, {"alpha", "beta", ""}},
        {"\t a\r\n b \n", false, "", {"a", "b", ""}},
        {"a,,b", false, ",", {"a", "", "b", ""}},
        {"a, b", false, ",", {"a", " b", ""}},
        {",a", false, ",", {"", "a", ""}},
        {"\"x y\" z", true, nullptr, {"\"x y\"", "z", ""}},
        {"\"x y\" z", false, nullptr, {"\"x", "y\"", "z", ""}},
        {"\"a\\\" b\" c", true, nullptr, {"\"a\\\" b\"", "c", ""}},
        {"\"a\\\\\" b", true, nullptr, {"\"a\\\\\"", "b", ""}},
        {"\"open to the end", true, nullptr, {"\"open to the end", ""}},
        {"\"ab\"cd", true, nullptr, {"\"ab\"", "cd", ""}},
        {"a;b c", false, "; ", {"a", "b", "c", ""}},
        {"", false, nullptr, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(c.text, c.quotes, c.separators), c.tokens);
    }
    // A negative position is a caller's error, whereas one beyond the end just yields the empty
    // token that also ends a normal walk.
    int pos = -1;
    EXPECT_MV_ERROR(MvString("a").NextToken(pos), MvErr::IndexError);
    pos = 50;
    EXPECT_EQ(MvString("a b").NextToken(pos), "");
}

TEST(MvStringOps, TokenCountTokenAtAndTokenize)
{
    // Counting stops at the first empty token, so the b behind the two commas is not counted, and
    // GetTokenAt doesn't reach it either. Tokenize differs: it skips the gap and delivers both a
    // and b.
    EXPECT_EQ(MvString("a,,b").GetTokenCount(false, ","), 1);
    EXPECT_EQ(MvString("  alpha beta ").GetTokenCount(), 2);
    EXPECT_EQ(MvString("\"x y\" z").GetTokenCount(true), 2);
    EXPECT_EQ(MvString("\"x y\" z").GetTokenCount(false), 3);
    EXPECT_EQ(MvString("").GetTokenCount(), 0);
    EXPECT_EQ(MvString("a b c").GetTokenAt(2), "c");
    EXPECT_EQ(MvString("a b c").GetTokenAt(3), "");
    EXPECT_EQ(MvString("a,,b").GetTokenAt(2, false, ","), "");
    EXPECT_EQ(MvString("\"x y\" z").GetTokenAt(0, true), "\"x y\"");

    MvArray<MvString> array;
    array.Append("stale");
    MvString("a,,b").Tokenize(array, ",");
    EXPECT_EQ(MvStdStrings(array), (std::vector<std::string>{"a", "b"}));
    // Unlike NextToken, Tokenize removes the quotes and resolves the escapes. A quoted empty text
    // still counts as an item, although an unquoted gap doesn't.
    MvString("\"x y\" z \"q\\\"r\" \"\"").Tokenize(array);
    EXPECT_EQ(MvStdStrings(array), (std::vector<std::string>{"x y", "z", "q\"r", ""}));
    MvString("   ").Tokenize(array);
    EXPECT_EQ(array.GetSize(), 0);
}

TEST(MvStringOps, SplitKeepsEmptyFieldsAndQuotedSeparators)
{
    struct Case {
        const char* text;
        int flags;
        std::vector<std::string> fields;
    };
    // Here empty fields count, so "a,,b" has three. Only an empty field at the very end is dropped
    // unless the flag asks for it: "," has two empty fields and returns one. Quoted fields keep
    // their quotes.
    const Case cases[] = {
        {"a,,b", 0, {"a", "", "b"}},
        {"a,b,", 0, {"a", "b"}},
        {"a,b,", kMvSplitTrailingEmpty, {"a", "b", ""}},
        {"", 0, {}},
        {"", kMvSplitTrailingEmpty, {""}},
        {",", 0, {""}},
        {"\"1,2\",3", kMvSplitQuoted, {"\"1,2\"", "3"}},
        {"\"1,2\",3", 0, {"\"1", "2\"", "3"}},
        {"\"\",x", kMvSplitQuoted, {"\"\"", "x"}},
        // A quote that never closes keeps the rest of the text as its field.
        {"x,\"never closed,y", kMvSplitQuoted, {"x", "\"never closed,y"}},
        {"\"open,", kMvSplitQuoted | kMvSplitTrailingEmpty, {"\"open,"}},
        {"\"a,b,c\",", kMvSplitQuoted | kMvSplitTrailingEmpty, {"\"a,b,c\"", ""}},
    };
    MvArray<MvString> array;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " flags " + std::to_string(c.flags));
        // The empty rows run on a default-constructed string, which was never given any text.
        c.text[0] ? MvString(c.text).Split(array, ',', c.flags) : MvString().Split(array, ',', c.flags);
        EXPECT_EQ(MvStdStrings(array), c.fields);
    }
}

TEST(MvStringOps, QuoteUnquoteAndUnescape)
{
    const char* texts[] = {"", "plain", "with \"quotes\"", "back\\slash", "end\\", "\\\"", "\"\"", "\"x"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const MvString quoted = MvString(t).Quote();
        // Whatever Quote adds, Unquote must take away again. The texts ending in a backslash or
        // holding quotes are the ones that break if escaping and removal disagree.
        EXPECT_EQ(quoted.Unquote(), t);
        EXPECT_EQ(quoted.Mid(0, 1), "\"");
    }
    EXPECT_EQ(MvString("").Quote(), "\"\"");
    EXPECT_EQ(MvString("a\"b\\c").Quote(), "\"a\\\"b\\\\c\"");

    struct Case {
        const char* in;
        const char* out;
    };
    // Quotes are removed only as a pair, and a single quote character can't serve as both ends.
    // Inside, only an escaped quote or backslash is resolved, so a backslash followed by n stays
    // two characters. A backslash right before the closing quote stays, since nothing is left for
    // it to escape.
    for (const Case& c : {Case{"\"\"", ""}, Case{"\"abc", "\"abc"}, Case{"abc\"", "abc\""}, Case{"\"", "\""},
                          Case{"\"a\\nb\"", "a\\nb"}, Case{"\"a\\\\b\"", "a\\b"}, Case{"\"a\\\"\"", "a\""},
                          Case{"\"a\\\"", "a\\"}, Case{"unquoted", "unquoted"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MvString(c.in).Unquote(), c.out);
    }
    EXPECT_EQ(MvString("say \\\"hi\\\" \\\\ \\n").Unescape(false), "say \"hi\" \\ \\n");
    // With true the escaped quotes disappear altogether instead of losing just their backslashes.
    EXPECT_EQ(MvString("say \\\"hi\\\"").Unescape(true), "say hi");
    EXPECT_EQ(MvString("end\\").Unescape(false), "end\\");
    EXPECT_EQ(MvString("\\").Unescape(true), "\\");
}

TEST(MvStringOps, MatchWildcard)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // The pattern has to cover the whole text. For "*a*b" and "xaxxbx" the b is found, but the
    // last x is left over and the match fails.
    for (const Case& c : {Case{"*.txt", "a.txt", true}, Case{"*.txt", ".txt", true}, Case{"*.txt", "a.TXT", false},
                          Case{"a?c", "abc", true}, Case{"a?c", "ac", false}, Case{"*", "", true},
                          Case{"", "", true}, Case{"", "a", false}, Case{"a*", "", false}, Case{"**a**", "a", true},
                          Case{"*a*b", "xaxxb", true}, Case{"*a*b", "xaxxbx", false}, Case{"?*?", "ab", true},
                          Case{"?*?", "a", false}, Case{"a*b*c", "abbbbc", true}}) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.match);
    }
    const char* same = "a*";
    EXPECT_TRUE(MatchWildcard(same, same));
    // Null matches nothing, on either side.
    EXPECT_FALSE(MatchWildcard(nullptr, "a"));
    EXPECT_FALSE(MatchWildcard("a", nullptr));
}

TEST(MvStringOps, MatchWildcardAgreesWithTheRecursiveRule)
{
    std::mt19937 random(7);
    const char alphabet[] = "ab*?";
    for (int n = 0; n < 20000; ++n) {
        std::string pattern, text;
        for (int i = int(random() % 7); i > 0; --i)
            pattern += alphabet[random() % 4];
        // The text draws from the first two letters only, so wildcards occur in the pattern alone.
        // With at most 6 pattern and 7 text characters the recursive reference stays cheap and
        // matches are frequent.
        for (int i = int(random() % 8); i > 0; --i)
            text += alphabet[random() % 2];
        ASSERT_EQ(MatchWildcard(pattern.c_str(), text.c_str()), ReferenceMatch(pattern.c_str(), text.c_str()))
            << pattern << " / " << text;
    }
}

TEST(MvStringOps, MatchWildcardStaysFastOnHostilePatterns)
{
    // Exponential for plain backtracking over every star.
    std::string pattern;
    for (int i = 0; i < 40; ++i)
        pattern += "*a";
    pattern += "*b";
    // The text has plenty of places for the 40 stars but no b, so the failure shows only at the
    // last part of the pattern. Adding one b at the end makes the same pattern match.
    const std::string text(5000, 'a');
    EXPECT_FALSE(MatchWildcard(pattern.c_str(), text.c_str()));
    EXPECT_TRUE(MatchWildcard(pattern.c_str(), (text + "b").c_str()));
}

TEST(MvStringOps, IntegerConversions)
{
    struct Case {
        const char* text;
        int asInt;
        int64_t asInt64;
    };
    // ToInt skips leading white space and accepts a plus sign, ToInt64 does neither, so "  +17x"
    // gives 17 and 0. Both stop at the first character that is no digit, and both hold at the
    // limit of their type instead of wrapping around.
    const Case cases[] = {
        {"42", 42, 42},
        {"-42", -42, -42},
        {"  +17x", 17, 0},
        {"\t-8", -8, 0},
        {"12abc", 12, 12},
        {"1a", 1, 1},  // a letter ends the digits
        {"-", 0, 0},
        {"", 0, 0},
        {"abc", 0, 0},
        {"99999999999", 2147483647, 99999999999},
        {"-99999999999", -2147483647 - 1, -99999999999},
        {"9223372036854775807", 2147483647, INT64_MAX},
        {"9223372036854775808", 2147483647, INT64_MAX},
        {"-9223372036854775808", -2147483647 - 1, INT64_MIN},
        {"-9223372036854775809", -2147483647 - 1, INT64_MIN},
        {"123456789012345678901234567890", 2147483647, INT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MvString(c.text).ToInt(), c.asInt);
        EXPECT_EQ(MvString(c.text).ToInt64(), c.asInt64);
    }
}

TEST(MvStringOps, DoubleConversions)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"3.5", 3.5},        {"3,5", 3.5},      {"1,234,5", 1.234}, {"  -2.5e3xyz", -2500.0},
        {"+.25", 0.25},      {"", 0.0},         {"abc", 0.0},       {"+-1", 0.0},
        {"0x1A", 26.0},      {"-0x10", -16.0},  {"1e-400", 0.0},    {"1e", 1.0},
        {"\n\v\f 7", 7.0},   {"5.", 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MvString(c.text).ToDouble(), c.value);
    }
    EXPECT_EQ(MvString("1e999").ToDouble(), HUGE_VAL);
    EXPECT_EQ(MvString("-1e999").ToDouble(), -HUGE_VAL);
    EXPECT_TRUE(std::isinf(MvString("inf").ToDouble()));
    EXPECT_TRUE(std::isnan(MvString("nan").ToDouble()));
    // Negative zero compares equal to zero, so only the sign bit can show that the minus was kept.
    EXPECT_TRUE(std::signbit(MvString("-0").ToDouble()));
    EXPECT_EQ(ParseDouble("3,5"), 3.0);  // no comma rule
    EXPECT_EQ(ParseDouble("2.5"), 2.5);
    EXPECT_EQ(ParseDouble(nullptr), 0.0);
}

TEST(MvStringOps, DoubleParsingMatchesTheCLibrary)
{
    std::mt19937_64 random(11);
    char text[64];
    for (int n = 0; n < 20000; ++n) {
        // Shifting by 11 leaves 53 random bits, as many as a double holds, so the division gives
        // an exact value from 0 up to below 1. The exponent then spreads the values from 2^-100 to
        // just under 2^99.
        const double v = std::ldexp(double(random() >> 11) / double(1ull << 53), int(random() % 200) - 100) *
                         ((random() & 1) ? -1 : 1);
        // Odd rounds print 17 digits, enough to identify a double exactly; even rounds print a
        // short form that usually has to be rounded to the nearest double.
        std::snprintf(text, sizeof text, n % 2 ? "%.17g" : "%.6e", v);
        ASSERT_EQ(ParseDouble(text), std::strtod(text, nullptr)) << text;
    }
}

TEST(MvStringOps, ToBool)
{
    // The words count in any case but only as the whole text, so " true" and "truex" fail. Other
    // text goes by its number, where a leading blank does no harm and any value but 0 is true.
    for (const char* t : {"TRUE", "Yes", "yes", "true", "1", "-2", " 5"}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(MvString(t).ToBool());
    }
    for (const char* t : {"", "0", "no", " true", "truex", "false", "y"}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(MvString(t).ToBool());
    }
}

TEST(MvStringOps, NumberSetters)
{
    MvString s("old");
    // The smallest 32-bit value is written as a difference because 2147483648 with a minus in
    // front is no int literal.
    const MvString copy = s.SetLong(-2147483647 - 1);
    EXPECT_EQ(s, "-2147483648");
    EXPECT_EQ(copy, "-2147483648");
    EXPECT_EQ(s.SetInt(42), "42");
    EXPECT_EQ(s.SetUInt64(18446744073709551615ull), "18446744073709551615");
    EXPECT_EQ(s.SetDouble(1.5), "1.500000");
    EXPECT_EQ(s.SetDouble(0.376, "%.2f"), "0.38");
    EXPECT_EQ(s.SetDouble(1e300, "%g"), "1e+300");
}

TEST(MvStringOps, FormatIsNeverCut)
{
    const std::string big(5000, 'x');
    const MvString s = MvString::Format("%s|%d", big.c_str(), 7);
    EXPECT_EQ(s.GetLength(), 5002);
    EXPECT_EQ(std::string(s.c_str()), big + "|7");
    const std::string edge(255, 'y');  // exactly fills the short-result buffer
    EXPECT_EQ(MvString::Format("%s", edge.c_str()).GetLength(), 255);
    // One character more than the edge case above, so this result no longer fits the short buffer
    // and has to come out whole by the longer route.
    EXPECT_EQ(MvString::Format("%s!", edge.c_str()).GetLength(), 256);
}

TEST(MvStringOps, ScanFormatted)
{
    int a = 0, b = 0;
    double d = 0;
    EXPECT_EQ(ScanFormatted("12 34", "%d %d", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    // Text that doesn't fit the format gives 0 fields, while input that ends before the first
    // field gives EOF, as with sscanf.
    EXPECT_EQ(ScanFormatted("x", "%d", &a), 0);
    EXPECT_EQ(ScanFormatted("", "%d", &a), EOF);
    EXPECT_EQ(ScanFormatted("2.75", "%lf", &d), 1);
    EXPECT_EQ(d, 2.75);
}

TEST(MvStringOps, NumbersIgnoreACommaDecimalLocale)
{
    const MvCommaLocale locale;
    // Without such a locale the checks below still run, but they then prove only the behaviour in
    // the C locale.
    if (!locale.Active()) {
        GTEST_LOG_(INFO) << "no comma-decimal locale installed; checked in the C locale only";
    } else {
        char native[32];
        std::snprintf(native, sizeof native, "%.1f", 1.5);
        EXPECT_STREQ(native, "1,5");  // the locale is really active
    }
    // Output must keep the point even while snprintf writes a comma, or numbers stored on one
    // machine could not be read on another.
    EXPECT_EQ(MvString::Format("%.2f", 1.5), "1.50");
    EXPECT_EQ(MvString().SetDouble(2.25), "2.250000");
    EXPECT_EQ(MvString("2.5").ToDouble(), 2.5);
    EXPECT_EQ(MvString("2,5").ToDouble(), 2.5);
    EXPECT_EQ(MvString("0x1p4").ToDouble(), 16.0);
    EXPECT_EQ(MvString("1e999").ToDouble(), HUGE_VAL);
    EXPECT_EQ(ParseDouble("7.75"), 7.75);
    double d = 0;
    EXPECT_EQ(ScanFormatted("3.25", "%lf", &d), 1);
    EXPECT_EQ(d, 3.25);
}

TEST(MvStringOps, EqualsName)
{
    // The five flags stand in the order of the EqualsName parameters, so a row reads like a call.
    struct Case {
        const char* a;
        const char* b;
        bool caseInsensitive, trailing, underscore, unquote, wildcard;
        bool equal;
    };
    // The wildcard flag implies more than wildcards: with no other flag set, the two matching rows
    // differ in case, and in the second an underscore in the pattern stands for a blank, the
    // question mark for 8 and the star for the rest. The last row shows that turning on all flags
    // doesn't make different names equal.
    const Case cases[] = {
        {"Cyan", "Cyan", false, false, false, false, false, true},
        {"Cyan", "cyan", false, false, false, false, false, false},
        {"Cyan", "cyan", true, false, false, false, false, true},
        {"Cyan \t\r\n", "Cyan", false, true, false, false, false, true},
        {"Cyan ", "Cyan", false, false, false, false, false, false},
        {"Spot_1", "Spot 1", false, false, true, false, false, true},
        {"Spot_1", "Spot 1", false, false, false, false, false, false},
        {"\"Name\"", "Name", false, false, false, true, false, true},
        {"\"Name\"", "Name", false, false, false, false, false, false},
        {"PANTONE_185_C", "pantone*c", false, false, false, false, true, true},
        {"PANTONE 185 C", "pantone_1?5*", false, false, false, false, true, true},
        {"Black", "cyan*", true, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(MvString(c.a).EqualsName(c.b, c.caseInsensitive, c.trailing, c.underscore, c.unquote, c.wildcard),
                  c.equal);
    }
}

TEST(MvStringOps, HashCode)
{
    EXPECT_EQ(MvString().GetHashCode(), 0u);
    EXPECT_EQ(MvString("").GetHashCode(), 0u);
    EXPECT_EQ(MvString("A").GetHashCode(), 65u);
    // The hash starts at 0 and is multiplied by 37 before the next byte is added: 65 * 37 + 66 =
    // 2471.
    EXPECT_EQ(MvString("AB").GetHashCode(), 65u * 37 + 66);
    uint32_t h = 0;
    // Bytes of FF must count as 255 and not as -1, and a hundred of them overflow 32 bits many
    // times. The sum wraps around, and the result is returned with its top bit cleared.
    const std::string longText(100, '\xFF');
    for (unsigned char c : longText)
        h = h * 37 + c;
    EXPECT_EQ(MvString(longText.c_str()).GetHashCode(), h & 0x7FFFFFFF);
}
