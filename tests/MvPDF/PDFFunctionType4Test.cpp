// The PostScript calculator: programs and their results as tables. The kind of a result
// (integer or real) shows in the error of "if", which names the kind it got instead of a
// procedure.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Mvio/MvioTestStreams.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFFunctionTrafo.h"
#include "MvPDF/PDFStreamModules.h"
#include "PDFTestSupport.h"

namespace {

// Make turns program text into a function, Run makes and applies one in a single call, and Top and
// Error are built on Run. An error from reading the program and one from applying it therefore
// reach the caller in the same way.
struct Calculator {
    PDFTestDoc doc;

    // A type 4 function of the program; every input and output within +-10^9 (outputs
    // -1: no Range).
    MvObjectPtr<PDFFunctionTrafo> Make(const std::string& program, int inputs, int outputs, MvStream* trace = nullptr)
    {
        // With no inputs the loop adds nothing and the dictionary gets an empty Domain, which is
        // how the constant programs of the tables run.
        std::string domain;
        for (int i = 0; i < inputs; ++i)
            domain += " -1000000000 1000000000";
        // Outputs get three times the width of the inputs, so that results such as 2147483648 come
        // back without being clipped by Range.
        std::string range;
        for (int i = 0; i < outputs; ++i)
            range += " -3000000000 3000000000";
        // Zero outputs still write a Range, an empty one, while -1 leaves the key out altogether.
        // Top relies on the first, the test without a Range on the second.
        const std::string dictText =
            "<< /FunctionType 4 /Domain [" + domain + "]" + (outputs >= 0 ? " /Range [" + range + "]" : "") + " >>";
        const PDFObj dict = doc.Parse(dictText);
        MvObjectPtr<MvStream> bytes;
        bytes.Adopt(PDFMemory(program));
        const PDFObj stream = doc->NewStream(bytes.Get(), false, 0, false, dict, false);
        MvObjectPtr<PDFFunctionTrafo> f;
        f.Adopt(stream.CreateFunction(trace, false));
        return f;
    }

    std::vector<double> Run(const std::string& program, std::vector<double> in, int outputs)
    {
        auto f = Make(program, int(in.size()), outputs);
        MvVector v(int(in.size()));
        for (size_t i = 0; i < in.size(); ++i)
            v[int(i)] = in[i];
        const MvVector out = f->Apply(v);
        std::vector<double> r;
        for (int k = 0; k < out.GetDim(); ++k)
            r.push_back(out[k]);
        return r;
    }

    // The value and kind ("int", "real", "bool") that the program leaves on top.
    std::pair<double, std::string> Top(const std::string& expression)
    {
        // NaN stays in place when the first run throws, as it does for a boolean result. It
        // compares unequal to every number, so a numeric row of a table cannot pass by accident.
        double value = std::nan("");
        std::string kind = "?";
        try {
            value = Run("{ " + expression + " }", {}, 1)[0];
        } catch (const MvError&) {
        }
        // The value takes the place of the procedure: "3 4 add" leaves 7, "true exch" puts true
        // beneath it, and "if" then finds 7 where it expects an array. The message "5 expected
        // array, not int" gives the kind "int".
        try {
            Run("{ " + expression + " true exch if }", {}, 0);
            kind = "procedure";
        } catch (const MvError& e) {
            // A message without "not " is returned whole as the kind, so that an unexpected error
            // shows up in the failed comparison.
            const std::string m = e.GetMessage();
            const size_t at = m.find("not ");
            kind = at == std::string::npos ? m : m.substr(at + 4);
        }
        return {value, kind};
    }

    // Gives the code, a colon and the message as one string, or "no error" when the program runs
    // through. Tests that care only about the code compare the first two characters, such as "7:".
    std::string Error(const std::string& program, std::vector<double> in = {}, int outputs = 1)
    {
        try {
            Run(program, in, outputs);
        } catch (const MvError& e) {
            return std::to_string(int(e.GetCode())) + ": " + e.GetMessage();
        }
        return "no error";
    }
};

// Failed arithmetic, a full stack and procedures nested too deep all end in this one text.
// Operands of the wrong type and a stack with too few entries are reported differently.
constexpr const char* kType4Error = "62: 18 Error in Type 4 function (PostScript)";

}  // namespace

TEST(PDFCalculator, OperatorResultsAndKinds)
{
    Calculator c;
    struct Case {
        const char* expression;
        // Halves are rounded in two ways. The operands of idiv go upwards, so 2.5 counts as 3 and
        // -2.5 as -2, whereas round goes away from zero and makes -2.5 into -3. The quotient
        // itself is cut towards zero: -7 by 2 gives -3.
        double value;
        // Sums, differences and products of integers stay integers only below 134217728 in
        // magnitude, and the result decides, not the operands: 1 minus 134217728 is -134217727 and
        // still "int". A bit shift may fill all 32 bits and remain an integer.
        const char* kind;
    } cases[] = {
        {"3 4 add", 7, "int"},
        {"1.5 2 add", 3.5, "real"},
        {"134217726 1 add", 134217727, "int"},
        {"134217727 1 add", 134217728, "real"},
        {"100000 2000 mul", 200000000, "real"},
        {"0 134217728 sub", -134217728, "real"},
        {"1 134217728 sub", -134217727, "int"},
        {"7 2 idiv", 3, "int"},
        {"-7 2 idiv", -3, "int"},
        {"-7 2 mod", -1, "int"},
        {"7 -2 mod", 1, "int"},
        {"7.4 2 idiv", 3, "int"},
        {"2.5 1 idiv", 3, "int"},
        {"-2.5 1 idiv", -2, "int"},
        {"0 sqrt", 0, "real"},
        {"0 1 atan", 0, "real"},
        {"1 0 atan", 90, "real"},
        {"0 -1 atan", 180, "real"},
        {"-1 0 atan", 270, "real"},
        {"0 0 atan", 0, "real"},
        {"2.5 round", 3, "real"},
        {"-2.5 round", -3, "real"},
        {"3 round", 3, "int"},
        {"2.3 ceiling", 3, "real"},
        {"-2.7 ceiling", -2, "real"},
        {"-2.3 floor", -3, "real"},
        {"4 floor", 4, "int"},
        {"4.0 floor", 4, "real"},
        {"-2.7 truncate", -2, "real"},
        {"-2 3 exp", -8, "real"},
        {"-2 2 exp", 4, "real"},
        {"-2 0.5 exp", 0, "real"},
        {"2 -1 exp", 0.5, "real"},
        {"-8 1 bitshift", -16, "int"},
        {"-8 -1 bitshift", -4, "int"},
        {"1 31 bitshift", -2147483648.0, "int"},
        {"12 10 and", 8, "int"},
        {"12 10 or", 14, "int"},
        {"12 10 xor", 6, "int"},
        {"0 not", -1, "int"},
        {"3.7 cvi", 3, "int"},
        {"-3.7 cvi", -3, "int"},
        {"3 cvr", 3, "real"},
        {"3 2 div", 1.5, "real"},
        {"-3 abs", 3, "int"},
        {"-3.5 abs", 3.5, "real"},
        {"3 neg", -3, "int"},
        {"100 log", 2, "real"},
        {"1 ln", 0, "real"},
        {"16 sqrt", 4, "real"},
        // Results outside 32 bits: promoted to reals, never wrapped.
        {"1 31 bitshift abs", 2147483648.0, "real"},
        {"1 31 bitshift neg", 2147483648.0, "real"},
        {"1 31 bitshift -1 idiv", 2147483648.0, "real"},
        {"1 31 bitshift -1 mod", 0, "int"},
        {"-2147483647 1 sub", -2147483648.0, "real"},
        {"1 32 bitshift", 0, "int"},
        {"-5 -40 bitshift", -1, "int"},
        {"5 -32 bitshift", 0, "int"},
        {"1 -2147483648 bitshift", 0, "int"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expression);
        const auto [value, kind] = c.Top(k.expression);
        EXPECT_DOUBLE_EQ(value, k.value);
        EXPECT_EQ(kind, k.kind);
    }
    // Angles are in degrees. The sine and cosine results are compared with a tolerance because the
    // conversion to radians is not exact in floating point.
    const auto [sine, s] = c.Top("90 sin");
    EXPECT_NEAR(sine, 1.0, 1e-15);
    EXPECT_NEAR(c.Top("0 cos").first, 1.0, 1e-15);
    EXPECT_NEAR(c.Top("60 cos").first, 0.5, 1e-15);
}

TEST(PDFCalculator, BooleansComparisonsAndConditionals)
{
    Calculator c;
    struct Case {
        const char* program;
        // Each program turns its truth value into a number, since a boolean left on the stack is
        // refused as a result.
        double result;
    } cases[] = {
        {"{ 1 1.0 eq { 1 } { 0 } ifelse }", 1},
        {"{ true true eq { 1 } { 0 } ifelse }", 1},
        {"{ true false and { 1 } { 0 } ifelse }", 0},
        {"{ true false or { 1 } { 0 } ifelse }", 1},
        {"{ true true xor { 1 } { 0 } ifelse }", 0},
        {"{ false not { 1 } { 0 } ifelse }", 1},
        {"{ 2 3 lt { 1 } { 0 } ifelse }", 1},
        {"{ 2 3 ge { 1 } { 0 } ifelse }", 0},
        {"{ 2.5 2 gt { 1 } { 0 } ifelse }", 1},
        {"{ 2 2 le { 1 } { 0 } ifelse }", 1},
        {"{ 2 3 ne { 1 } { 0 } ifelse }", 1},
        {"{ 5 false 7 if }", 5},          // false: both popped, nothing run
        {"{ 5 true { 2 mul } if }", 10},
        {"{ 1 true { true { 3 add } if } if }", 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(c.Run(k.program, {}, 1), (std::vector<double>{k.result}));
    }
    // Inputs are reals: 1 eq compares the real 1.0 with the integer 1.
    EXPECT_EQ(c.Run("{ 1 eq { 0.25 } { 0.75 } ifelse }", {1}, 1), (std::vector<double>{0.25}));
    EXPECT_EQ(c.Run("{ 1 eq { 0.25 } { 0.75 } ifelse }", {0.5}, 1), (std::vector<double>{0.75}));
    // The input arrives as the real 2.0 and is compared with the integer 2, so ordering works
    // across the two kinds just as eq does.
    EXPECT_EQ(c.Run("{ 2 ge { 1 } { 0 } ifelse }", {2}, 1), (std::vector<double>{1}));
}

TEST(PDFCalculator, StackOperators)
{
    Calculator c;
    struct Case {
        const char* program;
        // Listed from the bottom of the stack to the top; its length also sets the number of
        // outputs. For "3 1 roll" the top entry of 1 2 3 moves to the bottom, giving 3 1 2, and a
        // turn of 4 does the same because 4 is one more than a full round.
        std::vector<double> result;
    } cases[] = {
        {"{ 1 2 3 3 1 roll }", {3, 1, 2}},
        {"{ 1 2 3 3 -1 roll }", {2, 3, 1}},
        {"{ 1 2 3 3 4 roll }", {3, 1, 2}},
        {"{ 1 2 3 3 0 roll }", {1, 2, 3}},
        {"{ 1 2 3 0 5 roll }", {1, 2, 3}},
        {"{ 1 2 3 2 6 roll }", {1, 2, 3}},  // j a multiple of n
        {"{ 1 2 3 3 copy }", {1, 2, 3, 1, 2, 3}},
        {"{ 1 2 3 0 copy }", {1, 2, 3}},
        {"{ 1 2 3 -1 copy }", {1, 2, 3}},
        {"{ 1 2 3 0 index }", {1, 2, 3, 3}},
        {"{ 1 2 3 2 index }", {1, 2, 3, 1}},
        {"{ 1 2 exch }", {2, 1}},
        {"{ 1 2 pop }", {1}},
        {"{ 1 dup }", {1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(c.Run(k.program, {}, int(k.result.size())), k.result);
    }
    // The count is popped before the stack is measured: here 4 is taken off and only three entries
    // are left to copy. Likewise index 3 would need a fourth entry.
    EXPECT_EQ(c.Error("{ 1 2 3 4 copy }", {}, 1).substr(0, 2), "7:");
    EXPECT_EQ(c.Error("{ 1 2 3 3 index }", {}, 1).substr(0, 2), "7:");
    EXPECT_EQ(c.Error("{ 1 2 4 1 roll }", {}, 1).substr(0, 2), "7:");
    // A group larger than the stack is refused whatever the turn.
    for (const char* program : {"{ 1 2 3 1000000 0 roll }", "{ 1 2 3 2147483647 2147483647 roll }", "{ 1 2 4 4 roll }"}) {
        SCOPED_TRACE(program);
        // The last program turns four entries by four, which would change nothing, yet only two
        // entries are there and it fails all the same.
        EXPECT_EQ(c.Error(program, {}, 1).substr(0, 2), "7:");
    }
    EXPECT_EQ(c.Error("{ dup }", {}, 1).substr(0, 2), "7:");
    EXPECT_EQ(c.Error("{ pop }", {}, 1).substr(0, 2), "7:");
    EXPECT_EQ(c.Error("{ 2 index }", {0.5}, 1).substr(0, 2), "7:");
    // The stack holds 100 entries: copy and pushes beyond fail with PDF error 18.
    EXPECT_EQ(c.Error("{ 1 2 3 4 5 6 7 8 9 10 10 copy 20 copy 40 copy 80 copy }", {}, 1), kType4Error);
    std::string hundred = "{";
    // One push more than the name says: the 101st entry is the one that does not fit.
    for (int i = 0; i < 101; ++i)
        hundred += " 1";
    EXPECT_EQ(c.Error(hundred + " }", {}, 1), kType4Error);
    // The last copy brings 80 entries to exactly 100, which is still accepted. The single output
    // is 1 although 10 lies on top, so a program may leave more entries than Range has pairs, and
    // the surplus is no error.
    EXPECT_EQ(c.Run("{ 1 2 3 4 5 6 7 8 9 10 10 copy 20 copy 40 copy 20 copy }", {}, 1), (std::vector<double>{1}));
}

TEST(PDFCalculator, Errors)
{
    Calculator c;
    for (const char* program : {"{ 1 0 div }", "{ 1 0 idiv }", "{ 1 0 mod }", "{ 0 ln }", "{ 0 log }", "{ -4 sqrt }",
             "{ -1 ln }", "{ 3000000000 cvi }", "{ 0 0 div cvi }"}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(c.Error(program), kType4Error);
    }
    EXPECT_EQ(c.Error("{ true 1 eq }"), "62: 2 pdfErrExpectedNumber");
    EXPECT_EQ(c.Error("{ true 1 and }"), "62: 2 pdfErrExpectedNumber");
    EXPECT_EQ(c.Error("{ true 1 add }"), "62: 2 pdfErrExpectedNumber");
    EXPECT_EQ(c.Error("{ { 1 } 2 lt }"), "62: 2 pdfErrExpectedNumber");
    // The condition lies beneath the procedure, so it is the 1 that is refused here; in the next
    // line the condition is valid and the 2 is refused as a procedure.
    EXPECT_EQ(c.Error("{ 1 { 2 } if }"), "62: 1 pdfErrExpectedBoolean");
    EXPECT_EQ(c.Error("{ true 2 if }"), "62: 5 expected array, not int");
    EXPECT_EQ(c.Error("{ false { 1 } 2 ifelse }"), "62: 5 expected array, not int");
    EXPECT_EQ(c.Run("{ true { 1 } 2 ifelse }", {}, 1), (std::vector<double>{1}));  // only the chosen one counts
    // Results must be numbers.
    EXPECT_EQ(c.Error("{ true }"), "62: 2 pdfErrExpectedNumber");
    EXPECT_EQ(c.Error("{ { 1 } }"), "62: 2 pdfErrExpectedNumber");
    // With neither inputs nor pushes there is nothing to fill the one output, and the error is
    // that of a stack with too few entries.
    EXPECT_EQ(c.Error("{ }", {}, 1).substr(0, 2), "7:");
    // A program written without braces fails at every Apply; an empty one at set-up.
    EXPECT_EQ(c.Error("2 add", {1}, 1), "62: 5 expected array, not int");
    EXPECT_EQ(c.Error("", {1}, 1), "62: 21 Unexpected EOF while trying to read an object");
    EXPECT_EQ(c.Error("{ 1 add", {1}, 1).substr(0, 6), "62: 21");
}

TEST(PDFCalculator, ProgramText)
{
    Calculator c;
    // An empty procedure gives the input clipped to Domain, then to Range.
    auto f = c.Make("{ }", 1, 1);
    EXPECT_EQ(f->Apply(MvVector(1, 0, 5.0))[0], 5.0);
    EXPECT_EQ(c.Run("{ dup }", {0.5}, 1), (std::vector<double>{0.5}));
    // No Range: an empty output.
    auto noRange = c.Make("{ 1 add }", 1, -1);
    EXPECT_EQ(noRange->Apply(MvVector(1, 0, 5.0)).GetDim(), 0);
    // Every program starts with the input 2, so "1 add" gives 3. In the row with the comment, (2 +
    // 1) * 2 = 6 shows that the braces inside the comment neither open nor close a procedure.
    struct Case {
        const char* program;
        double result;
    } cases[] = {
        {"{ 1 add foo +5 }", 3},              // words that are no operators do nothing
        {"{ 1 /add }", 3},                    // a name with a solidus executes as well
        {"{ (str) 1 add <414243> null << /K 1 >> }", 3},  // skipped
        {"{ 1 add } 99 mul", 3},              // text after the program is not read
        {"{ 1 add % a comment with } and { braces\n 2 mul }", 6},
        {"{ TRUE { 1 add } if }", 3},
        {"{ 1 copy pop }", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(c.Run(k.program, {2}, 1), (std::vector<double>{k.result}));
    }
    // Inputs come in order, the first at the bottom.
    EXPECT_EQ(c.Run("{ sub }", {10, 3}, 1), (std::vector<double>{7}));
    // The input is clipped to Domain before the program sees it.
    EXPECT_EQ(c.Run("{ }", {2e9}, 1), (std::vector<double>{1e9}));
}

TEST(PDFCalculator, ProceduresNestedTooDeepFail)
{
    Calculator c;
    std::string deep;
    for (int i = 0; i < 150; ++i)
        deep += "true { ";
    deep += "7";
    for (int i = 0; i < 150; ++i)
        deep += " } if";
    // The limit on nesting lies between the two depths tried: 150 procedures fail and 50 run.
    EXPECT_EQ(c.Error("{ " + deep + " }"), kType4Error);
    std::string fine;
    for (int i = 0; i < 50; ++i)
        fine += "true { ";
    fine += "7";
    for (int i = 0; i < 50; ++i)
        fine += " } if";
    EXPECT_EQ(c.Run("{ " + fine + " }", {}, 1), (std::vector<double>{7}));
    // A procedure that runs itself twice through a reference: bounded in depth and
    // steps, an error instead of 2^100 runs.
    const PDFObj self = PDFObj::MakeArray(0);
    // The array needs an object number before it is filled, because the reference to it becomes
    // one of its own items.
    const PDFObj ref = c.doc->SetObject(self, 0, 0);
    for (int k = 0; k < 2; ++k) {
        self.AppendArrayItem(PDFObj(true));
        self.AppendArrayItem(ref);
        self.AppendArrayItem(PDFObj::MakeName(pdfName_if, false));
    }
    // The reference is written into the program text as number, generation and R, so the procedure
    // comes from the document instead of from braces. This works because the function is made in
    // the same document.
    const std::string program = "{ 1 true " + std::to_string(ref.GetObjNum()) + " 0 R if }";
    EXPECT_EQ(c.Error(program), kType4Error);
}

TEST(PDFCalculator, TraceWritesEachOperator)
{
    Calculator c;
    MvObjectPtr<MvBuffer> trace;
    trace.Adopt(new MvBuffer());
    auto f = c.Make("{ dup }", 1, 1, trace.Get());
    // A traced function needs its document before Apply; without this call Apply throws, as the
    // end of the test shows. The trace holds the stack before the operator, its name, and after
    // the arrow the whole stack, both entries, although there is one output.
    f->SetDocument(c.doc.Get(), false);
    f->Apply(MvVector(1, 0, 0.5));
    EXPECT_EQ(ContentOf(trace.Get()), "\t0.5\tdup\n-->\t0.5\t0.5\n\n");
    auto noDoc = c.Make("{ dup }", 1, 1, trace.Get());
    EXPECT_MV_ERROR(noDoc->Apply(MvVector(1, 0, 0.5)), MvErr::PtrInvalid);
}

// A program is read up to a limit of its own; one that is longer fails while it is read,
// and a compressed one is not decoded beyond the limit.
TEST(PDFCalculator, ProgramLengthIsLimited)
{
    Calculator c;
    const int64_t limit = MapBraceStream::kMaxBytes;
    // One brace, limit - 5 blanks and the four characters " 1 }" make exactly the limit, which is
    // accepted. The next text has one blank more and is refused.
    EXPECT_EQ(c.Run("{" + std::string(size_t(limit - 5), ' ') + " 1 }", {}, 1), (std::vector<double>{1}));
    const std::string tooLong = "{" + std::string(size_t(limit - 4), ' ') + " 1 }";
    const std::string refused = "11 calculator program longer than " + std::to_string(limit) + " bytes";
    EXPECT_PDF_ERROR(c.Run(tooLong, {}, 1), refused.c_str());

    PDFTestModules real({}, {}, true);
    PDFFlateEncode encoder;
    const std::string bomb = PDFFilterWritten(encoder, "{" + std::string(size_t(16 * limit), ' ') + " 1 }", true);
    // Put together by hand instead of through Make, because the dictionary also needs a Filter and
    // the length of the encoded data.
    const PDFObj dict = c.doc.Parse("<< /FunctionType 4 /Domain [] /Range [0 1] /Filter /FlateDecode /Length " +
                                    std::to_string(bomb.size()) + " >>");
    MvObjectPtr<MvStream> bytes;
    bytes.Adopt(PDFMemory(bomb));
    const PDFObj stream = c.doc->NewStream(bytes.Get(), false, 0, true, dict, false);
    // Nothing is applied here: the refusal comes while the function is being created, with the
    // same message as for plain text.
    EXPECT_PDF_ERROR(MvObjectPtr<PDFFunctionTrafo>().Adopt(stream.CreateFunction(nullptr, false)), refused.c_str());
}

TEST(MapBraceStream, MapsEveryBrace)
{
    MapBraceStream braces;
    MvObjectPtr<MvStream> in;
    in.Adopt(PDFMemory("{ 1 { 2 } % } x\n(}) }"));
    braces.SetStream(in.Get(), false);
    // Braces within the comment and the string are mapped too, as the stream works on single bytes
    // and knows nothing of PostScript syntax.
    EXPECT_EQ(ReadAll(&braces, 3), "[ 1 [ 2 ] % ] x\n(]) ]");
    braces.ReleaseStream();
}
