/*
 * Checks the formula evaluator and the text-to-number helpers by comparing results and raised
 * error codes with expected ones. Syntax, operators and number texts run as tables through
 * ExpectCases, which gives each row its own evaluator so that assignments in one row cannot reach
 * the next. Tests about state instead keep one evaluator across calls, because surviving
 * variables, the restarted read position or recovery after an error are what they check. The
 * random tests depend on a generator shared by the whole process, so they either start a new
 * process or first derive the current state from a draw. The last tests probe size: nesting up to
 * and past the limit, and long flat formulas that must not count as nested.
 */
#include "MvMath/MvEvaluate.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "MvCore/MvError.h"
#include "MvTestSupport.h"
#include "MvTools/MvRandom.h"

namespace {

// NaN compares unequal even to itself, so a table row that holds it needs the isnan branch in
// ExpectCases.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A formula, its result (NaN matches NaN) or the code it must fail with.
struct Case {
    const char* formula;
    double value;
    // Zero means the formula must succeed. With a nonzero code, value is ignored, and such rows
    // just fill in 0.0.
    int error = 0;
};

// A fresh evaluator with a = 1 and b = 2.
void ExpectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("formula: ") + c.formula);
        MvEvaluateDouble e;
        e.SetVariable("a", 1.0);
        e.SetVariable("b", 2.0);
        if (c.error) {
            EXPECT_MV_ERROR(e.EvaluateText(c.formula, true), c.error);
            continue;
        }
        double result = -12345.0;
        // An unexpected MvError is caught here, so it is reported for its own row and the rest of
        // the table still runs.
        try {
            result = e.EvaluateText(c.formula, true);
        } catch (const MvError& err) {
            ADD_FAILURE() << "MvError " << err.GetCode();
            continue;
        }
        // The branch depends on the expected value: a NaN result in a row that expects a number
        // still fails in EXPECT_DOUBLE_EQ.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(result)) << result;
        else
            EXPECT_DOUBLE_EQ(result, c.value);
    }
}

// The code and message of the error that evaluating the formula raises.
MvError ErrorOf(MvEvaluateDouble& e, const char* formula)
{
    try {
        e.EvaluateText(formula, true);
    } catch (const MvError& err) {
        return err;
    }
    // Reached when the evaluation returned normally. The failure is recorded, and the default
    // MvError lets the caller continue with its own checks.
    ADD_FAILURE() << "no error from " << formula;
    return MvError();
}

}  // namespace

TEST(MvEvaluateDouble, StatementsAndPrecedence)
{
    // The last non-empty statement gives the result, and a text without one gives 0. A sign binds
    // tighter than a power, so "-2^2" is (-2)^2 = 4, and powers group from the right: "2^3^2" is
    // 2^9 = 512. An assignment may stand as an operand, so "2 * x = 3" is 2 * (x = 3) = 6.
    // Comparisons yield 1 or 0 and group from the left: "3 > 2 > 1" becomes 1 > 1, which is 0.
    ExpectCases({
        {"", 0.0},
        {"# note", 0.0},
        {"1;;2", 2.0},
        {"3\n", 3.0},
        {"4\r\n5\r", 5.0},
        {" \t7 \t", 7.0},
        {"1 # comment ; 9", 1.0},  // the ";" belongs to the comment
        {"1 # comment\n9", 9.0},   // the line end still separates
        {"x = 1; x += 2", 3.0},
        {"y = (x = 2) * 3", 6.0},
        {"y = x = 4", 4.0},
        {"2 * x = 3", 6.0},
        {"-2^2", 4.0},
        {"2^-1", 0.5},
        {"2^3^2", 512.0},
        {"-b^-b", 0.25},
        {"10-4-3", 3.0},
        {"8/4/2", 1.0},
        {"2*3%4", 2.0},
        {"1+2*3", 7.0},
        {"2*3^2", 18.0},
        {"1+2 == 3", 1.0},
        {"1 < 2 < 3", 1.0},
        {"3 > 2 > 1", 0.0},
        {"1 == 1", 1.0},
        {"a + b", 3.0},
        {"--a", 1.0},
        {"+-+a", -1.0},
        {"x = 5; x -= 1; x *= 3; x /= 4", 3.0},
        {"x = 1 + (y = 2)", 3.0},
        {"sin = 2; sin(sin)", std::sin(2.0)},  // a call and a variable never meet
    });
}

TEST(MvEvaluateDouble, OperatorsAndFunctionTable)
{
    // The "%" rows expect both operands to lose their fractions first: "7.9 % 2.5" is 7 % 2 = 1,
    // where a plain fmod would give 0.4. A divisor such as 0.4 thus becomes 0, and the result is
    // 0. The sign follows the left operand. "!" is the reciprocal, and division by zero gives NaN,
    // not infinity. "if" takes its second argument once the condition reaches 0.5 in magnitude, so
    // -0.5 selects it while -0.4 and NaN do not. The bounds of "limit" may come in either order,
    // and line ends separate arguments just as ";" does.
    ExpectCases({
        {"7 % -3", 1.0},
        {"-7 % 3", -1.0},
        {"7.9 % 2.5", 1.0},
        {"5 % 0.4", 0.0},
        {"-6 % 3", 0.0},
        // Operands beyond the 32-bit range and NaNs: no conversion to int takes place.
        {"10000000000 % 3", 1.0},
        {"2^31 % 5", 3.0},
        {"-(2^40) % 7", -std::fmod(std::pow(2.0, 40.0), 7.0)},
        {"5 % 2^40", 5.0},
        {"2^5000 % 3", kNaN},
        {"(0/0) % 2", kNaN},
        {"5 % (0/0)", kNaN},
        {"1/0", kNaN},
        {"0/0", kNaN},
        {"!4", 0.25},
        {"!0", kNaN},
        {"~5", 5.0},
        {"(0/0) == (0/0)", 0.0},
        {"(0/0) < 1", 0.0},
        {"(0/0) > 1", 0.0},
        {"if(0.5; 1; 2)", 1.0},
        {"if(-0.4; 1; 2)", 2.0},
        {"if(-0.5; 1; 2)", 1.0},
        {"if(0/0; 1; 2)", 2.0},
        {"limit(5; 0; 1)", 1.0},
        {"limit(5; 1; 0)", 1.0},
        {"limit(-1; 0; 1)", 0.0},
        {"limit(0.3; 1; 0)", 0.3},
        {"min(3)", 3.0},
        {"min(3; 1; 2)", 1.0},
        {"max(1;2)", 2.0},
        {"max(1\n5\n2)", 5.0},
        {"sum(1;2;3)", 6.0},
        {"avg(1;2;3;4)", 2.5},
        {"exp(1)", std::exp(1.0)},
        {"sin(1) + cos(1) + tan(1)", std::sin(1.0) + std::cos(1.0) + std::tan(1.0)},
        {"abs(-3) + fabs(-4)", 7.0},
        {"log(8)", std::log(8.0)},
        {"log10(1000)", 3.0},
        {"log2(8)", std::log(8.0) / std::log(2.0)},
        {"log(0)", -kInf},
        {"sqrt(9)", 3.0},
        {"sqrt(-1)", kNaN},
        {"int(2.7)", 2.0},
        {"int(-2.7)", -2.0},
        {"frac(-2.75)", -0.75},
        {"pow(2; 10)", 1024.0},
        {"powsign(-4; 0.5)", -2.0},
        {"powsign(9; 0.5)", 3.0},
        {"atan2(1; 0)", std::atan2(1.0, 0.0)},
        {"atan2(0; -1)", std::atan2(0.0, -1.0)},
    });
}

TEST(MvEvaluateDouble, NumberTexts)
{
    // Both "." and "," start the fraction, and a further separator is skipped, so "1.2.3" reads as
    // 1.23. Fractions follow the radix: "0x1.8" is 1 + 8/16 = 1.5. Leading zeros do not select
    // octal. A prefix without digits is 0, but a digit outside the radix is an error.
    ExpectCases({
        {"0x10", 16.0},
        {"0b11", 3.0},
        {"0b101", 5.0},
        {"0x1F", 31.0},
        {"0X1f", 31.0},
        {"0x1.8", 1.5},
        {"1,5", 1.5},
        {"2,5", 2.5},
        {"2.5", 2.5},
        {".5", 0.5},
        {",25", 0.25},
        {"1.2.3", 1.23},
        {"1,2.3", 1.23},
        {",", 0.0},
        {"0x", 0.0},
        {"007", 7.0},
        {"0b2", 0.0, MvErr::FormatErr},
        {"1a", 0.0, MvErr::FormatErr},
        {"0xG", 0.0, MvErr::FormatErr},
    });
}

TEST(MvEvaluateDouble, SyntaxAndLookupErrors)
{
    // A known function with the wrong number of arguments fails with the same code as an unknown
    // name, and names are case-sensitive. Malformed calls such as "f()" or "f(1" expect FormatErr
    // although f is unknown too, so the syntax error takes precedence over the lookup. A comma
    // belongs to numbers and names, which is why "max(1, 2)" is malformed. There is no exponent
    // notation, so "1e3" fails.
    ExpectCases({
        {"max(1, 2)", 0.0, MvErr::FormatErr},
        {"sin(1;2)", 0.0, MvErr::UndefProc},
        {"Sin(1)", 0.0, MvErr::UndefProc},
        {"limit(1;2)", 0.0, MvErr::UndefProc},
        {"if(1;2)", 0.0, MvErr::UndefProc},
        {"atan2(1)", 0.0, MvErr::UndefProc},
        {"foo(1)", 0.0, MvErr::UndefProc},
        {"[1 2]", 0.0, MvErr::UndefProc},
        {"2 x", 0.0, MvErr::FormatErr},
        {"2x", 0.0, MvErr::FormatErr},
        {"x_1", 0.0, MvErr::FormatErr},
        {"1e3", 0.0, MvErr::FormatErr},
        {"f()", 0.0, MvErr::FormatErr},
        {"f(1;)", 0.0, MvErr::FormatErr},
        {"f(1", 0.0, MvErr::FormatErr},
        {"a <= b", 0.0, MvErr::FormatErr},
        {"a != b", 0.0, MvErr::FormatErr},
        {"(1", 0.0, MvErr::FormatErr},
        {"1)", 0.0, MvErr::FormatErr},
        {"1 +", 0.0, MvErr::FormatErr},
        {"=1", 0.0, MvErr::FormatErr},
        {"1 $", 0.0, MvErr::FormatErr},
        {"\xC3\xA4 = 1", 0.0, MvErr::FormatErr},
        {"c", 0.0, MvErr::StringInvalid},
        {"x *= 2", 0.0, MvErr::StringInvalid},
    });
}

TEST(MvEvaluateDouble, UndefinedVariableNamesItself)
{
    MvEvaluateDouble e;
    const MvError err = ErrorOf(e, "x *= y");  // fails before the right side is read
    EXPECT_EQ(err.GetCode(), MvErr::StringInvalid);
    EXPECT_STREQ(err.GetMessage(), "Undefined: x");
    const MvError other = ErrorOf(e, "x = 1; x += y");
    EXPECT_STREQ(other.GetMessage(), "Undefined: y");
    EXPECT_EQ(e.GetVariable("x"), 1.0);  // assignments before the failure stay
    EXPECT_MV_ERROR(e.GetVariable("y"), MvErr::StringInvalid);
}

TEST(MvEvaluateDouble, VariablesLiveAcrossFormulasUntilCleared)
{
    MvEvaluateDouble e;
    e.SetVariable("k", 2.0);
    // The formula may be set before n exists, because variables are looked up during evaluation.
    // The runs then give 1 + 2 = 3 and 3 + 2 = 5.
    e.SetFormula("n = n + k");
    e.SetVariable("n", 1.0);
    EXPECT_EQ(e.Evaluate(), 3.0);
    EXPECT_EQ(e.Evaluate(), 5.0);  // each Evaluate reads the text anew
    EXPECT_EQ(e.EvaluateText("n * 2", true), 10.0);
    e.SetVariable("n", 0.5);  // replaced in place
    EXPECT_EQ(e.GetVariable("n"), 0.5);
    EXPECT_EQ(e.EvaluateText("Rate.1,x = 4; Rate.1,x", true), 4.0);  // '.' and ',' inside names
    e.ClearVariables();
    EXPECT_MV_ERROR(e.GetVariable("k"), MvErr::StringInvalid);
    e.SetFormula("n + 1");
    // The variable n was created by SetVariable and changed by formulas; clearing must remove it
    // as well as k.
    EXPECT_MV_ERROR(e.Evaluate(), MvErr::StringInvalid);
}

TEST(MvEvaluateDouble, FailureKeepsEvaluatorUsable)
{
    MvEvaluateDouble e;
    // With false as the second argument, an error is expected to yield 0 instead of an exception.
    EXPECT_EQ(e.EvaluateText("1 +", false), 0.0);
    EXPECT_MV_ERROR(e.EvaluateText("1 +", true), MvErr::FormatErr);
    EXPECT_EQ(e.EvaluateText("foo(1)", false), 0.0);
    // The first statement has already run when the second one fails, so x keeps its 3 and the
    // later formula can use it.
    EXPECT_MV_ERROR(e.EvaluateText("x = 3; y = (", true), MvErr::FormatErr);
    EXPECT_EQ(e.GetVariable("x"), 3.0);
    EXPECT_EQ(e.EvaluateText("x + 1", true), 4.0);
}

TEST(MvEvaluateDouble, SkipToFindsTokensOutsideComments)
{
    MvEvaluateDouble e;
    struct SkipCase {
        const char* formula;
        int kind;
        const char* text;
        bool found;
    };
    // Kind and complete text must both match: "xi" is not found in "xi2", nor the number "1" in
    // "12". Tokens without a text of their own are sought with "". End can be sought like other
    // kinds.
    const SkipCase cases[] = {
        {"y = xi * 2", MvToken::Name, "xi", true},
        {"y = x * 2", MvToken::Name, "xi", false},
        {"y = xi2", MvToken::Name, "xi", false},
        {"y = 2 # xi", MvToken::Name, "xi", false},
        {"x = [1 2]", MvToken::OpenBracket, "", true},
        {"x = 1 # [", MvToken::OpenBracket, "", false},
        {"x = 12", MvToken::Number, "12", true},
        {"x = 12", MvToken::Number, "1", false},
        {"x += 1", MvToken::AddAssign, "", true},
        {"x", MvToken::End, "", true},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.formula);
        // Setting the formula puts the read position back to the start, so one evaluator can serve
        // all rows although SkipTo consumes tokens.
        e.SetFormula(c.formula);
        EXPECT_EQ(e.SkipTo(c.kind, c.text), c.found);
    }
    // Here the bad byte comes before the wanted name, so the scan meets it and must raise an error
    // rather than report "not found".
    e.SetFormula("y = 1 $ xi");
    EXPECT_MV_ERROR(e.SkipTo(MvToken::Name, "xi"), MvErr::FormatErr);
    e.SetFormula("xi $");
    EXPECT_TRUE(e.SkipTo(MvToken::Name, "xi"));  // the scan stops before the bad byte
}

TEST(MvEvaluateDouble, TokenizerAndWords)
{
    MvEvaluateDouble e;
    MvString word;
    e.SetFormula("  \n\tab.1,c+2");
    // Leading blanks and line ends are skipped, and the word stops at "+", which stays the current
    // character for the next check.
    EXPECT_STREQ(e.ReadWord(word).c_str(), "ab.1,c");
    EXPECT_EQ(e.CurrentChar(), '+');
    EXPECT_EQ(e.NextChar(), '2');
    // At the end of the text NextChar returns 0, and calling it again must keep returning 0 rather
    // than move past the end.
    EXPECT_EQ(e.NextChar(), 0);
    EXPECT_EQ(e.NextChar(), 0);
    e.SetFormula("0x1F 12.5");
    // The number accessors refer to the current token, so NextToken has to be called before they
    // are used.
    e.NextToken();
    EXPECT_EQ(e.TokenAsInt(), 31);
    EXPECT_EQ(e.TokenAsNumber(), 31.0);
    e.NextToken();
    EXPECT_EQ(e.TokenAsInt(), 12);
    EXPECT_EQ(e.TokenAsNumber(), 12.5);
}

TEST(MvEvaluateDouble, TextToNumberAndInt)
{
    struct NumberCase {
        const char* text;
        int radix;
        double number;
        int integer;
    };
    // Radix 0 lets a prefix choose the base, with decimal as the default. The integer column shows
    // wrapping modulo 2^32: 4294967297 is 2^32 + 1 and becomes 1, and 0xFFFFFFFF becomes -1.
    // Fractions are cut off, so "12.75" gives 12.
    const NumberCase cases[] = {
        {"", 0, 0.0, 0},
        {" \t\r\n", 0, 0.0, 0},
        {"42", 0, 42.0, 42},
        {"  -42 \n", 0, -42.0, -42},
        {"+7", 0, 7.0, 7},
        {"-", 0, 0.0, 0},
        {"-0x10", 0, -16.0, -16},
        {"0b1010", 0, 10.0, 10},
        {"12.75", 0, 12.75, 12},
        {"3,5", 0, 3.5, 3},
        {"ff", 16, 255.0, 255},
        {"0x10", 16, 0.0, 0},  // an explicit radix takes no prefix; for numbers 'x' is no digit
        {"z", 36, 35.0, 35},
        {"777", 8, 511.0, 511},
        {"4294967297", 0, 4294967297.0, 1},            // integers wrap around in 32 bits
        {"0xFFFFFFFF", 0, 4294967295.0, -1},
        {"-2147483648", 0, -2147483648.0, INT32_MIN},
        {"99999999999999999999", 0, 1e20, 1661992959},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        // NumberCase has no column for an error, so the one row where TextToNumber must fail is
        // picked out here. TextToInt stops at the "x" in the same text and returns 0.
        if (c.radix == 16 && std::string(c.text) == "0x10") {
            EXPECT_MV_ERROR(TextToNumber(c.text, c.radix), MvErr::FormatErr);
        } else {
            EXPECT_DOUBLE_EQ(TextToNumber(c.text, c.radix), c.number);
        }
        EXPECT_EQ(TextToInt(c.text, c.radix), c.integer);
    }
    EXPECT_EQ(TextToInt("12ab", 0), 12);  // ends at the first non-digit, without error
    EXPECT_EQ(TextToInt("1.9", 0), 1);
    EXPECT_MV_ERROR(TextToNumber("12ab", 0), MvErr::FormatErr);
    EXPECT_MV_ERROR(TextToNumber("2", 2), MvErr::FormatErr);
}

// More integer digits than a double's range: zeros before the first significant digit
// do not change the value, and a value beyond the range is infinite, never NaN.
TEST(MvEvaluateDouble, TextToNumberOfLongDigitRuns)
{
    // 400 digits exceed the decimal range of a double, which ends near 1.8e308. Weighting a
    // leading zero by its power of ten would compute 0 * infinity, which is NaN.
    const std::string zeros(400, '0');
    EXPECT_EQ(TextToNumber((zeros + "1").c_str(), 0), 1.0);
    EXPECT_EQ(TextToNumber((zeros + "12.5").c_str(), 0), 12.5);
    EXPECT_EQ(TextToNumber(("0x" + zeros + "1F").c_str(), 0), 31.0);
    EXPECT_EQ(TextToNumber(("1" + zeros).c_str(), 0), kInf);
    EXPECT_EQ(TextToNumber(("-1" + zeros + ".5").c_str(), 0), -kInf);
    MvEvaluateDouble e;
    // The same long run of zeros must also survive the path through the evaluator's own tokens.
    EXPECT_EQ(e.EvaluateText((zeros + "3 * 2").c_str(), true), 6.0);
}

// The first two values of "rnd" in a process, checked in a fresh process: the generator
// is process-wide and the other tests of this binary draw from it.
TEST(MvEvaluateDouble, RandomSequenceStartsFromItsSeed)
{
    // The "threadsafe" style runs the test binary again for the child process, so the generator
    // there is untouched. A plain fork would inherit the state left by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, since a failed expectation inside it would not
    // reach the parent. The exact check works out as 123456789 * 48271 = 5959382661819, remainder
    // 115541394, divided by 2147483647, about 0.0538. The product needs 64 bits, hence the LL
    // suffix.
    EXPECT_EXIT(
        {
            MvEvaluateDouble e;
            const double first = e.EvaluateText("rnd(1)", true);
            const double second = e.EvaluateText("rnd(1)", true);
            const bool ok = std::fabs(first - 0.0538031543) < 1e-9 && std::fabs(second - 0.1320608496) < 1e-9 &&
                first == (123456789LL * 48271 % 2147483647) / 2147483647.0;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MvEvaluateDouble, RandomScalesTheNextState)
{
    MvEvaluateDouble e;
    const double first = e.EvaluateText("rnd(1)", true);
    // rnd(1) is the state divided by 2147483647, so multiplying back and rounding recovers the
    // integer exactly; a double has ample precision for 31 bits.
    const int state = int(std::lround(first * 2147483647.0));
    const double scaled = e.EvaluateText("rnd(10)", true);
    // Compared without tolerance, so the order matters: divide first, then scale. It also requires
    // that no other draw happens between the two calls.
    EXPECT_EQ(scaled, RandomStep(state) / 2147483647.0 * 10.0);
    const double negative = e.EvaluateText("rnd(-2)", true);
    EXPECT_LT(negative, 0.0);
    EXPECT_GE(negative, -2.0);
}

TEST(MvEvaluateDouble, RandomDrawsDistinctStatesOnThreads)
{
    MvEvaluateDouble probe;
    // Drawn before the threads start, this state fixes the point from which the expected sequence
    // is computed below.
    int state = int(std::lround(probe.EvaluateText("rnd(1)", true) * 2147483647.0));
    constexpr int kThreads = 4;
    constexpr int kDraws = 2000;
    // Sized up front so that each thread appends to its own inner vector while the outer one never
    // changes.
    std::vector<std::vector<int>> drawn(kThreads);
    std::vector<std::thread> threads;
    std::atomic<bool> failed{false};
    for (int t = 0; t < kThreads; ++t) {
        // The index t is captured by value, because the loop goes on changing it while the thread
        // runs.
        threads.emplace_back([&drawn, &failed, t] {
            MvEvaluateDouble e;  // one evaluator per thread; only the generator is shared
            try {
                for (int i = 0; i < kDraws; ++i)
                    drawn[size_t(t)].push_back(int(std::lround(e.EvaluateText("rnd(1)", true) * 2147483647.0)));
            } catch (...) {
                // An exception that left the thread function would terminate the process, so it is
                // turned into a flag that is checked after the joins.
                failed = true;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    ASSERT_FALSE(failed);
    std::vector<int> all;
    for (const std::vector<int>& d : drawn)
        all.insert(all.end(), d.begin(), d.end());
    std::vector<int> expected;
    // The 4 * 2000 = 8000 draws must be the next 8000 states after the probe's.
    for (int i = 0; i < kThreads * kDraws; ++i)
        expected.push_back(state = RandomStep(state));
    // How the threads interleave is not fixed, so both lists are sorted before comparing. A state
    // drawn twice or lost would still show up as a difference.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);  // every state of the sequence exactly once
}

TEST(MvEvaluateDouble, NestingIsLimited)
{
    const int limit = kMvEvaluateMaxNesting;
    struct DeepCase {
        std::string open;
        std::string close;
        std::string middle;
        double value;
    };
    // One repetition of each opener counts as one nesting level, including signs, powers and
    // assignments that have no closing part. With "-", the expected value depends on whether the
    // limit is odd or even; the others leave 1 unchanged.
    const DeepCase cases[] = {
        {"(", ")", "1", 1.0},
        {"-", "", "1", limit % 2 ? -1.0 : 1.0},
        {"!", "", "1", 1.0},
        {"abs(", ")", "1", 1.0},
        {"1^", "", "1", 1.0},
        {"x=", "", "1", 1.0},
    };
    for (const DeepCase& c : cases) {
        SCOPED_TRACE(c.open);
        MvEvaluateDouble e;
        // Exactly the limit must still evaluate, and one level more must fail, which pins the
        // boundary from both sides.
        const std::string deepest = MvRepeatText(c.open, limit) + c.middle + MvRepeatText(c.close, limit);
        EXPECT_EQ(e.EvaluateText(deepest.c_str(), true), c.value);
        const std::string deeper =
            MvRepeatText(c.open, limit + 1) + c.middle + MvRepeatText(c.close, limit + 1);
        EXPECT_MV_ERROR(e.EvaluateText(deeper.c_str(), true), MvErr::FormatErr);
        // At this depth the limit has to stop the descent early; recursing through all 200000
        // levels could exhaust the stack.
        const std::string hostile = MvRepeatText(c.open, 200000) + c.middle;
        EXPECT_MV_ERROR(e.EvaluateText(hostile.c_str(), true), MvErr::FormatErr);
        EXPECT_EQ(e.EvaluateText("(((2)))", true), 2.0);  // the count starts afresh
    }
}

TEST(MvEvaluateDouble, DeepFormulaOnWorkerThread)
{
    // Worker threads have the default stack; the limit must hold there too.
    bool ok = false;
    std::thread worker([&ok] {
        MvEvaluateDouble e;
        const int limit = kMvEvaluateMaxNesting;
        // "(-" uses two levels, so limit / 2 repetitions reach the limit when it is even. Each
        // repetition flips the sign, so the expected 3 also relies on limit / 2 being even; keep
        // this in mind when changing the limit.
        const std::string deepest = MvRepeatText("(-", limit / 2) + "3" + MvRepeatText(")", limit / 2);
        try {
            ok = e.EvaluateText(deepest.c_str(), true) == 3.0;
        } catch (...) {
        }
    });
    // Joining first makes the worker's write to ok visible here. If the evaluation throws, ok
    // stays false and the test fails.
    worker.join();
    EXPECT_TRUE(ok);
}

TEST(MvEvaluateDouble, LongFlatFormulas)
{
    MvEvaluateDouble e;
    std::string sum = "0";
    std::string args = "sum(0";
    for (int i = 0; i < 20000; ++i) {
        // Chained operators and argument lists add no nesting, so 20000 terms must pass despite
        // the limit.
        sum += "+1";
        args += ";1";
    }
    args += ")";
    EXPECT_EQ(e.EvaluateText(sum.c_str(), true), 20000.0);
    EXPECT_EQ(e.EvaluateText(args.c_str(), true), 20000.0);
    EXPECT_EQ(e.EvaluateText((MvRepeatText(";", 50000) + "4").c_str(), true), 4.0);
    // The explicit length 3 keeps the bytes after the NUL in the string. If they were read, the
    // "$" would raise a FormatErr.
    EXPECT_EQ(e.EvaluateText(MvString("5\0$", 3), true), 5.0);  // a NUL ends the text
    const std::string digits = MvRepeatText("9", 5000);
    // A number too large for a double becomes infinite within a formula too, without raising an
    // error.
    EXPECT_TRUE(std::isinf(e.EvaluateText(digits.c_str(), true)));
}
