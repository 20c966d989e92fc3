/*
 * Feeds formula text to the matrix evaluator and compares the size and elements of the result, or
 * the error code, with tables of expected outcomes. ExpectCases gives each table row its own
 * evaluator, so a variable assigned in one formula cannot reach the next row. Tests that need
 * state across calls, such as variables kept after an error or the shared random sequence, make
 * their own evaluators and depend on the order of their calls. The last tests cover text output,
 * the nesting limit and very long literals.
 */
#include "MvMath/MvMatrixEvaluate.h"

#include <cmath>
#include <string>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMathTestSupport.h"

namespace {

// A formula with the matrix it must give (rows, cols, values row by row) or the code it
// must fail with.
struct Case {
    const char* formula;
    int rows;
    int cols;
    std::vector<double> values;
    // Zero selects the comparison of size and values; with another value ExpectCases looks at the
    // code alone.
    int error = 0;
};

Case Fails(const char* formula, int code) { return Case{formula, 0, 0, {}, code}; }

// The list follows row order, so [1 2; 3 4] gives 1, 2, 3, 4. It loses the shape, which is why
// ExpectCases compares rows and columns separately.
std::vector<double> ValuesOf(const MvMatrix& m)
{
    std::vector<double> out;
    for (int r = 0; r < m.GetRows(); ++r)
        for (int c = 0; c < m.GetCols(); ++c)
            out.push_back(m(r, c));
    return out;
}

void ExpectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("formula: ") + c.formula);
        MvEvaluateMatrix e;
        if (c.error) {
            // With true as second argument an error is thrown; with false it would end in a 0 x 0
            // matrix and the code would be lost.
            EXPECT_MV_ERROR(e.EvaluateText(c.formula, true), c.error);
            continue;
        }
        MvMatrix result;
        try {
            // An unexpected error is turned into a failure of this one formula, so the rest of the
            // table still runs.
            result = e.EvaluateText(c.formula, true);
        } catch (const MvError& err) {
            ADD_FAILURE() << "MvError " << err.GetCode();
            continue;
        }
        EXPECT_EQ(result.GetRows(), c.rows);
        EXPECT_EQ(result.GetCols(), c.cols);
        const std::vector<double> got = ValuesOf(result);
        // This must be an ASSERT because the loop below indexes c.values up to got.size(). When it
        // fails it leaves ExpectCases, and the remaining formulas are not run.
        ASSERT_EQ(got.size(), c.values.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.values[i], 1e-12) << "element " << i;
    }
}

}  // namespace

TEST(MvEvaluateMatrix, LiteralsAndStatements)
{
    // Inside brackets a sign starts a new element, so [1+2 3] has three elements, and a product
    // needs parentheses. A comma between digits is a decimal comma: [1,2] is the single number
    // 1.2. Elements are evaluated from left to right, so (a = 5) changes the a after it but not
    // the one before.
    ExpectCases({
        {"", 0, 0, {}},
        {"# only a comment", 0, 0, {}},
        {"2.5", 1, 1, {2.5}},
        {"[1 2; 3 4]", 2, 2, {1, 2, 3, 4}},
        {"[1 2\n3 4]", 2, 2, {1, 2, 3, 4}},
        {"[1 - 2]", 1, 2, {1, -2}},
        {"[1 -2]", 1, 2, {1, -2}},
        {"[1+2 3]", 1, 3, {1, 2, 3}},
        {"[(1*2) 3]", 1, 2, {2, 3}},
        {"[0x10 1,5 .5]", 1, 3, {16, 1.5, 0.5}},
        {"[[7]]", 1, 1, {7}},
        {"a = 2; [a sqrt(a) (a = 5) a]", 1, 4, {2, std::sqrt(2.0), 5, 5}},
        {"[1; 2; 3]", 3, 1, {1, 2, 3}},
        {"x = [1 2]; x", 1, 2, {1, 2}},
        Fails("[1 2; 3]", MvErr::FormatErr),
        Fails("[1; 2 3]", MvErr::FormatErr),
        Fails("[]", MvErr::FormatErr),
        Fails("[1 2;]", MvErr::FormatErr),
        Fails("[1 2", MvErr::FormatErr),
        Fails("[1*2]", MvErr::FormatErr),
        {"[1, 2]", 1, 2, {1, 2}},  // "1," is a number
        {"[1,2]", 1, 1, {1.2}},
        Fails("[[1 2] 3]", MvErr::WrongDataType),
        Fails("[1 2] $", MvErr::FormatErr),
    });
}

TEST(MvEvaluateMatrix, ProductsSumsAndBroadcasting)
{
    // A single number on the right is added to each element, but on the left of + or - it is a
    // size mismatch; for * either side works. The assigning forms follow the same rule, so x += [1
    // 2] fails for x = 2. The sign binds tighter than the power: -2^2 is (-2)^2 = 4. The last
    // product is 1*3 + 2*4 = 11.
    ExpectCases({
        {"[1 2; 3 4] * [5; 6]", 2, 1, {17, 39}},
        Fails("[1 2; 3 4] * [5 6]", MvErr::DimMismatch),
        {"[1 2 3] + 1", 1, 3, {2, 3, 4}},
        {"[1 2 3] - 1", 1, 3, {0, 1, 2}},
        Fails("1 + [1 2 3]", MvErr::DimMismatch),
        Fails("1 - [1 2 3]", MvErr::DimMismatch),
        {"2 * [1 2]", 1, 2, {2, 4}},
        {"[1 2] * 2", 1, 2, {2, 4}},
        {"[1 2] + [3 4]", 1, 2, {4, 6}},
        {"[1 2] - [3 5]", 1, 2, {-2, -3}},
        Fails("[1 2] + [1 2 3]", MvErr::DimMismatch),
        {"-[1 2]", 1, 2, {-1, -2}},
        {"+[1 2]", 1, 2, {1, 2}},
        {"-2^2", 1, 1, {4}},
        {"x = 2; x += 3", 1, 1, {5}},
        {"x = [1 2]; x += 1", 1, 2, {2, 3}},
        {"x = [1 2]; x *= [3; 4]", 1, 1, {11}},
        Fails("x = 2; x += [1 2]", MvErr::DimMismatch),
        Fails("y += 1", MvErr::StringInvalid),
    });
}

TEST(MvEvaluateMatrix, TransposeInverseAndDivision)
{
    // inv refuses singular and non-square matrices, while ! also takes rows and columns: ![1 1] is
    // the column 0.5, 0.5, each element divided by 1*1 + 1*1. The tall division gives (1*1 + 1*2 +
    // 1*2) / (1 + 1 + 1) = 5/3.
    ExpectCases({
        {"~[1 2 3]", 3, 1, {1, 2, 3}},
        {"trans([1 2 3])", 3, 1, {1, 2, 3}},
        {"~[1 2; 3 4]", 2, 2, {1, 3, 2, 4}},
        {"inv([2 0; 0 4])", 2, 2, {0.5, 0, 0, 0.25}},
        {"inv([4])", 1, 1, {0.25}},
        Fails("inv([1 2])", MvErr::DimMismatch),
        Fails("inv([0])", MvErr::SingularMatrixErr),
        Fails("inv([1 2; 2 4])", MvErr::SingularMatrixErr),
        {"[1 2; 3 4] / [1 2; 3 4]", 2, 2, {1, 0, 0, 1}},
        {"[6 8] / 2", 1, 2, {3, 4}},
        Fails("[1 2] / 0", MvErr::DivZero),
        Fails("[1 2] / [1; 2; 3]", MvErr::DimMismatch),
        // Least squares: the X of B X = A for a tall B.
        {"[1; 2; 2] / [1; 1; 1]", 1, 1, {5.0 / 3.0}},
        {"!4", 1, 1, {0.25}},
        {"![2 0; 0 4]", 2, 2, {0.5, 0, 0, 0.25}},
        {"![1 1]", 2, 1, {0.5, 0.5}},
        {"![1; 1]", 1, 2, {0.5, 0.5}},
        {"1 / [1 1]", 2, 1, {0.5, 0.5}},
    });
    MvEvaluateMatrix e;
    // Neither the zero matrix nor the divisor with two equal rows has an inverse. Only the absence
    // of an exception is checked here, not the values.
    EXPECT_NO_THROW(e.EvaluateText("![0 0; 0 0] + [1 2; 1 2] / [1 2; 1 2]", true));  // no singularity error
}

TEST(MvEvaluateMatrix, PowersComparisonsAndStatistics)
{
    // Powers group from the right: 2 ^ (3 ^ 2) = 2 ^ 9 = 512. powsign takes the power of the
    // magnitude and puts the sign back, so -4 with 0.5 gives -2. == compares whole matrices and
    // gives one number, 0 for different sizes.
    ExpectCases({
        {"[1 -2 3] ^ 2", 1, 3, {1, 4, 9}},
        {"pow([1 -2 3]; 2)", 1, 3, {1, 4, 9}},
        {"powsign([-4 9]; 0.5)", 1, 2, {-2, 3}},
        {"2 ^ 3 ^ 2", 1, 1, {512}},
        Fails("2 ^ [1 2]", MvErr::UndefProc),
        Fails("pow(2; [1 2])", MvErr::UndefProc),
        Fails("powsign(2; [1 2])", MvErr::UndefProc),
        {"[1 2] == [1 2]", 1, 1, {1}},
        {"[1 2] == [1 2 3]", 1, 1, {0}},
        Fails("[1 2] < [3 4]", MvErr::UndefProc),
        Fails("1 < 2", MvErr::UndefProc),
        Fails("1 > 2", MvErr::UndefProc),
        Fails("5 % 3", MvErr::UndefProc),
        {"sum([1 2; 3 4])", 1, 1, {10}},
        {"avg([1 2; 3 4])", 1, 1, {2.5}},
        {"min([1 2; 3 4])", 1, 1, {1}},
        {"max([1 2; 3 4])", 1, 1, {4}},
        {"norm([1 2; 3 4])", 1, 1, {std::sqrt(30.0)}},
        Fails("sum([])", MvErr::FormatErr),
        {"sqrt(9)", 1, 1, {3}},
        {"exp(0) + log(1) + abs(-2) + int(2.5) + frac(2.5)", 1, 1, {5.5}},
        Fails("sqrt([4 9])", MvErr::UndefProc),
        Fails("foo(1)", MvErr::UndefProc),
        Fails("min(1; 2)", MvErr::UndefProc),
        Fails("if(1; 2; 3)", MvErr::UndefProc),
        Fails("limit(1; 2; 3)", MvErr::UndefProc),
    });
    MvEvaluateMatrix e;
    // An empty matrix has to come in as a variable, since the literal [] is a format error.
    e.SetVariable("empty", MvMatrix());
    e.SetVariable("nan", e.FromNumber(std::nan("")));
    // NaN is not equal to itself, so the comparison must not take a shortcut for the same variable
    // on both sides.
    EXPECT_EQ(ValuesOf(e.EvaluateText("nan == nan", true)), std::vector<double>{0.0});
    EXPECT_EQ(ValuesOf(e.EvaluateText("sum(empty) + avg(empty) + norm(empty)", true)), std::vector<double>{0.0});
    EXPECT_MV_ERROR(e.EvaluateText("min(empty)", true), MvErr::DimMismatch);
    EXPECT_MV_ERROR(e.EvaluateText("max(empty)", true), MvErr::DimMismatch);
}

TEST(MvEvaluateMatrix, ElementAccessRoundsIndexes)
{
    // Indexes count from 0. The results fit adding 0.5 and cutting toward zero: 0.6 becomes 1.1
    // and then 1, while -1.6 becomes -1.1 and then -1, which is refused. NaN, infinity (2^5000
    // overflows a double) and 3000000000 do not fit an int, so they must be caught before the
    // conversion, which C++ leaves undefined for them.
    ExpectCases({
        {"M = [1 2; 3 4]; M(1; 0)", 1, 1, {3}},
        {"M = [1 2; 3 4]; M(0.6; 0)", 1, 1, {3}},
        {"M = [1 2; 3 4]; M(-1; 0)", 1, 1, {1}},  // -0.5 truncates to 0
        {"M = [1 2; 3 4]; M(1.49; 1)", 1, 1, {4}},
        {"M = [1 2; 3 4]; M(M(0; 0); 1)", 1, 1, {4}},
        Fails("M = [1 2; 3 4]; M(2; 0)", MvErr::IndexError),
        Fails("M = [1 2; 3 4]; M(0; 2)", MvErr::IndexError),
        Fails("M = [1 2; 3 4]; M(-1.6; 0)", MvErr::IndexError),
        Fails("M = [1 2; 3 4]; M(sqrt(-1); 0)", MvErr::IndexError),
        Fails("M = [1 2; 3 4]; M(0; 1/0)", MvErr::DivZero),
        Fails("M = [1 2; 3 4]; M(0; 2^5000)", MvErr::IndexError),
        Fails("M = [1 2; 3 4]; M(0; -(2^5000))", MvErr::IndexError),
        Fails("M = [1 2; 3 4]; M(0; 3000000000)", MvErr::IndexError),
        Fails("M = [1 2; 3 4]; M(1)", MvErr::UndefProc),
        Fails("M = [1 2; 3 4]; M([0 1]; 0)", MvErr::WrongDataType),
        Fails("M = [1 2]; M(0; 0; 0)", MvErr::UndefProc),
        Fails("N(0; 0)", MvErr::UndefProc),
        {"pow = [5 6]; pow(2; 3)", 1, 1, {8}},  // the function table comes first
    });
}

TEST(MvEvaluateMatrix, EvaluateTextAndVariables)
{
    MvEvaluateMatrix e;
    const MvMatrix zero = e.EvaluateText("foo(1)", false);
    EXPECT_EQ(zero.GetRows(), 0);
    EXPECT_EQ(zero.GetCols(), 0);
    EXPECT_MV_ERROR(e.EvaluateText("foo(1)", true), MvErr::UndefProc);
    // A plain try block is used because the message text is checked as well as the code.
    try {
        e.EvaluateText("x = [1 2]; q", true);
        ADD_FAILURE();
    } catch (const MvError& err) {
        EXPECT_EQ(err.GetCode(), MvErr::StringInvalid);
        EXPECT_STREQ(err.GetMessage(), "Undefined: q");
    }
    EXPECT_EQ(ValuesOf(e.GetVariable("x")), (std::vector<double>{1, 2}));  // kept after the failure
    MvMatrix typed = MakeMatrix(2, 1, {3, 4});
    typed.SetColorType(MV_FOURCC('L', 'a', 'b', ' '));
    e.SetVariable("c", typed);
    EXPECT_EQ(e.GetVariable("c").GetColorType(), MV_FOURCC('L', 'a', 'b', ' '));
    // The product does not take over the colour type of c.
    EXPECT_EQ(e.EvaluateText("[1 2] * c", true).GetColorType(), 0);
    EXPECT_EQ(e.EvaluateText("3", true).GetColorType(), 0);
    e.ClearVariables();
    EXPECT_MV_ERROR(e.GetVariable("x"), MvErr::StringInvalid);
    EXPECT_TRUE(e.IsScalar(e.FromNumber(2.0)));
    EXPECT_FALSE(e.IsScalar(MakeMatrix(1, 2, {1, 2})));
    EXPECT_FALSE(e.IsScalar(MvMatrix()));
}

TEST(MvEvaluateMatrix, RandomIsSharedWithTheNumberEvaluator)
{
    MvEvaluateDouble numbers;
    MvEvaluateMatrix matrices;
    const double first = numbers.EvaluateText("rnd(1)", true);
    const MvMatrix second = matrices.EvaluateText("rnd(1)", true);
    ASSERT_TRUE(matrices.IsScalar(second));
    // The first draw is the generator state divided by 2147483647, so multiplying and rounding
    // gets the integer state back.
    const int state = int(std::lround(first * 2147483647.0));
    // The second draw must be the direct successor of the first, so no other draw may come between
    // the two calls. The product needs 64 bits: a state near 2^31 times 48271 is about 10^14.
    EXPECT_EQ(second(0, 0), (int64_t(state) * 48271 % 2147483647) / 2147483647.0);
    EXPECT_MV_ERROR(matrices.EvaluateText("rnd([1 2])", true), MvErr::UndefProc);
}

TEST(MvEvaluateMatrix, ToText)
{
    MvEvaluateMatrix e;
    EXPECT_STREQ(e.ToText(MakeMatrix(2, 2, {1, 2, 3, 4})).c_str(), "[ 1 2; 3 4 ]");
    EXPECT_STREQ(e.ToText(MvMatrix()).c_str(), "[ ]");
    EXPECT_STREQ(e.ToText(e.FromNumber(0.5)).c_str(), "[ 0.5 ]");
    // The format has to bring its own separator: without a leading blank, 1 and 2 run together as
    // 12.
    EXPECT_STREQ(e.ToText(MakeMatrix(1, 2, {1, 2}), "%g").c_str(), "[12 ]");
    EXPECT_STREQ(e.ToText(MakeMatrix(2, 1, {0.25, -1}), " %.3f").c_str(), "[ 0.250; -1.000 ]");
}

TEST(MvEvaluateMatrix, NestingIsLimited)
{
    const int limit = kMvEvaluateMaxNesting;
    // The expected result 2 relies on an even limit, because an odd number of signs would give -2
    // and an odd number of nested inv calls 0.5.
    const std::pair<std::string, std::string> cases[] = {{"[", "]"}, {"(", ")"}, {"-", ""}, {"inv(", ")"}};
    for (const auto& [open, close] : cases) {
        SCOPED_TRACE(open);
        MvEvaluateMatrix e;
        const std::string deepestText = MvRepeatText(open, limit) + "2" + MvRepeatText(close, limit);
        const MvMatrix deepest = e.EvaluateText(deepestText.c_str(), true);
        ASSERT_TRUE(e.IsScalar(deepest));
        EXPECT_EQ(deepest(0, 0), 2.0);
        const std::string deeper = MvRepeatText(open, limit + 1) + "2" + MvRepeatText(close, limit + 1);
        EXPECT_MV_ERROR(e.EvaluateText(deeper.c_str(), true), MvErr::FormatErr);
        // Input this deep must end in an error and not use up the call stack.
        EXPECT_MV_ERROR(e.EvaluateText((MvRepeatText(open, 100000) + "2").c_str(), true), MvErr::FormatErr);
    }
}

// No time is measured. Copying the whole matrix for each added element would move about 5 * 10^9
// values for 100000 elements, which would show as a very slow test.
TEST(MvEvaluateMatrix, LargeLiteralsGrowInLinearTime)
{
    MvEvaluateMatrix e;
    std::string row = "[";
    for (int i = 0; i < 100000; ++i)
        row += std::to_string(i % 10) + " ";
    row += "]";
    const MvMatrix m = e.EvaluateText(row.c_str(), true);
    EXPECT_EQ(m.GetRows(), 1);
    EXPECT_EQ(m.GetCols(), 100000);
    // The last element comes from i = 99999, and 99999 % 10 is 9.
    EXPECT_EQ(m(0, 99999), 9.0);
    std::string column = "[";
    for (int i = 0; i < 100000; ++i)
        column += "1;";
    column += "2]";
    const MvMatrix c = e.EvaluateText(column.c_str(), true);
    // 100000 ones, each ended by a semicolon, and the final 2 make 100001 rows.
    EXPECT_EQ(c.GetRows(), 100001);
    EXPECT_EQ(c.GetCols(), 1);
    EXPECT_EQ(c(100000, 0), 2.0);
}
