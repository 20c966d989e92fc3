// The PostScript calculator of type 4 functions (ISO 32000-1, 7.10.5): the program read
// as a PDF array, translated once per procedure into steps, and its 42 operators. Integer
// arithmetic is 32-bit; results that would leave it are promoted to reals or fail with
// pdfErrInvalidData, never wrap into undefined behaviour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "MvCore/MvError.h"
#include "MvPDF/PDFComplexObject.h"
#include "MvPDF/PDFDoc.h"
#include "MvPDF/PDFFunctionTrafo.h"
#include "Mvio/MvFilter.h"

namespace {

// Translates a calculator program into flat lists of steps and runs them on an operand stack.
// SetFunction parses the program as an array and hands it to Compile, which turns each nested
// array into a numbered procedure, with the program itself as number 0. Apply creates a Machine,
// pushes the clipped inputs, runs procedure 0 and reads the outputs from the stack. The values of
// Op are stored in the steps and index the table of operator words, so the enumeration and that
// table must keep the same order.
enum Op : uint8_t {
    opAbs, opAdd, opAtan, opCeiling, opCos, opCvi, opCvr, opDiv, opExp, opFloor, opIdiv, opLn, opLog, opMod,
    opMul, opNeg, opRound, opSin, opSqrt, opSub, opTruncate,
    opAnd, opBitshift, opEq, opFalse, opGe, opGt, opLe, opLt, opNe, opNot, opOr, opTrue, opXor,
    opIf, opIfelse,
    opCopy, opDup, opExch, opIndex, opPop, opRoll,
    opCount
};

// Steps of a translated procedure.
enum What : uint8_t { kPushInt, kPushReal, kPushBool, kPushProcedure, kOperator, kTooDeep };

// The operator words in the order of the table of operators.
const PDFName* OperatorNames()
{
    // The position of a word is its Op value: Compile searches the table to find the code, and the
    // trace indexes it to get the word back. A new operator needs its entry at the same place in
    // both.
    static const PDFName names[opCount] = {pdfName_abs, pdfName_add, pdfName_atan, pdfName_ceiling, pdfName_cos,
        pdfName_cvi, pdfName_cvr, pdfName_div, pdfName_exp, pdfName_floor, pdfName_idiv, pdfName_ln, pdfName_log,
        pdfName_mod, pdfName_mul, pdfName_neg, pdfName_round, pdfName_sin, pdfName_sqrt, pdfName_sub,
        pdfName_truncate, pdfName_and, pdfName_bitshift, pdfName_eq, pdfName_false, pdfName_ge, pdfName_gt,
        pdfName_le, pdfName_lt, pdfName_ne, pdfName_not, pdfName_or, pdfName_true, pdfName_xor, pdfName_if,
        pdfName_ifelse, pdfName_copy, pdfName_dup, pdfName_exch, pdfName_index, pdfName_pop, pdfName_roll};
    return names;
}

[[noreturn]] void ThrowType4Error()
{
    ThrowPDFError(pdfErrInvalidData, "Error in Type 4 function (PostScript)", nullptr, 0);
}

// sin and cos take degrees, atan answers degrees.
constexpr double kRadiansPerDegree = 0.017453292519943295;  // pi / 180
constexpr double kDegreesPerRadian = 57.29577951308232;     // 180 / pi
// add, sub and mul keep integers while the exact result stays below 2^27 in magnitude.
constexpr double kIntegerResultLimit = 134217728.0;

using Operand = PDFFunctionType4Trafo::Operand;

Operand MakeInt(int32_t i) { return Operand{pdfInt, i, 0.0}; }
Operand MakeReal(double r) { return Operand{pdfReal, 0, r}; }
Operand MakeBool(bool b) { return Operand{pdfBool, b ? 1 : 0, 0.0}; }

// The value the object writer shows for an operand, and the kind name of error texts.
PDFObj AsObject(const Operand& o, const std::vector<PDFFunctionType4Trafo::Procedure>& procedures)
{
    // For a procedure, o.i is an index into procedures, whose kept source array stands for it in
    // traces and errors.
    switch (o.kind) {
    case pdfInt:
        return PDFObj(int(o.i));
    case pdfReal:
        return PDFObj(o.r);
    case pdfBool:
        return PDFObj(o.i != 0);
    default:
        return procedures[size_t(o.i)].source;
    }
}

}  // namespace

// One evaluation: the operand stack and the operators over it.
class PDFFunctionType4Trafo::Machine {
public:
    Machine(const PDFFunctionType4Trafo& f) : mFunction(f) {}

    void Push(const Operand& o)
    {
        // Checked before writing, since the stack is a fixed array: the 101st operand fails.
        if (mCount >= kMaxStack)
            ThrowType4Error();
        mStack[mCount++] = o;
    }
    Operand Pop()
    {
        if (mCount == 0)
            MV_RAISE(IndexError, "operand stack empty");
        return mStack[--mCount];
    }
    int Count() const { return mCount; }
    const Operand& At(int i) const { return mStack[i]; }

    static double RealOf(const Operand& o)
    {
        // Integers and reals mix freely in arithmetic; booleans and procedures are refused.
        if (o.kind == pdfInt)
            return double(o.i);
        if (o.kind == pdfReal)
            return o.r;
        MV_PDF_RAISE(pdfErrExpectedNumber, "pdfErrExpectedNumber");
    }
    // A real is rounded by adding 0.5 and truncating, as the integer reading of values.
    static int32_t IntOf(const Operand& o)
    {
        if (o.kind == pdfInt)
            return o.i;
        if (o.kind == pdfReal) {
            const double t = o.r + 0.5;
            // The limits are those of t before truncation, so -2147483648.5 still fits. The
            // negated test sends NaN to INT32_MIN along with values out of range, because
            // converting those would be undefined.
            if (!(t > -2147483649.0 && t < 2147483648.0))
                return INT32_MIN;
            return int32_t(t);
        }
        MV_PDF_RAISE(pdfErrExpectedNumber, "pdfErrExpectedNumber");
    }
    static bool BoolOf(const Operand& o)
    {
        if (o.kind != pdfBool)
            MV_PDF_RAISE(pdfErrExpectedBoolean, "pdfErrExpectedBoolean");
        return o.i != 0;
    }

    void Run(int procedure, int depth);

private:
    // Procedures reached through references can run themselves: the nesting and the
    // steps of one evaluation are bounded, so such a program fails instead of running
    // without end.
    static constexpr int64_t kMaxSteps = int64_t(1) << 20;

    void Execute(int op, int depth);
    void Trace(const char* name);
    void Arithmetic(int op);

    const PDFFunctionType4Trafo& mFunction;
    // Just the first mCount entries hold values; the rest are never initialised.
    Operand mStack[kMaxStack];
    int mCount = 0;
    // Summed over all procedures of one evaluation, not per procedure.
    int64_t mSteps = 0;
};

void PDFFunctionType4Trafo::Machine::Trace(const char* name)
{
    // The function's holder is a plain MvObject and must be a PDFDoc here, since the cast does not
    // check it.
    auto* doc = static_cast<PDFDoc*>(mFunction.mDocument.Get());
    // With a name this is the line before an operator: the stack, then the word. Without one it
    // shows the stack afterwards, marked by an arrow and followed by an empty line.
    MvString line = name ? "\t" : "-->\t";
    for (int i = 0; i < mCount; ++i) {
        // The document is needed just to print operands, so an empty stack can be traced without
        // one.
        if (!doc)
            MV_RAISE(PtrInvalid, "trace without document");
        if (i > 0)
            line += "\t";
        line += doc->ObjectToText(AsObject(mStack[i], mFunction.mProcedures));
    }
    if (name) {
        line += "\t";
        line += name;
        line += "\n";
    } else {
        line += "\n\n";
    }
    mFunction.mTrace->Write(line.c_str(), line.GetLength());
}

void PDFFunctionType4Trafo::Machine::Run(int procedure, int depth)
{
    // if and ifelse pass depth + 1, so a procedure that runs itself through a reference stops here
    // before it exhausts the native stack.
    if (depth > kMaxProcedureDepth)
        ThrowType4Error();
    const bool tracing = mFunction.mTrace.Get() != nullptr;
    const std::vector<Step>& steps = mFunction.mProcedures[size_t(procedure)].steps;
    // The full length is charged on entry, before any step runs. This bounds programs that branch
    // widely without nesting deeply, which the depth check alone would let run on.
    mSteps += int64_t(steps.size());
    if (mSteps > kMaxSteps)
        ThrowType4Error();
    for (const Step& s : steps) {
        switch (s.what) {
        case kPushInt:
            Push(MakeInt(s.i));
            break;
        case kPushReal:
            Push(MakeReal(s.r));
            break;
        case kPushBool:
            Push(MakeBool(s.i != 0));
            break;
        case kPushProcedure:
            // A procedure is not run when it is met; its index waits on the stack until if or
            // ifelse takes it.
            Push(Operand{pdfArray, s.i, 0.0});
            break;
        case kOperator:
            if (tracing)
                Trace(OperatorNames()[s.op]);
            Execute(s.op, depth);
            if (tracing)
                Trace(nullptr);
            break;
        default:
            // Reached for the kTooDeep step that Compile leaves in place of a body, so excessive
            // nesting fails when it is run, not when the function is loaded.
            ThrowType4Error();  // procedures nested beyond the limit
        }
    }
}

void PDFFunctionType4Trafo::Machine::Arithmetic(int op)
{
    // The second operand lies on top, so it is popped first; sub and the ordered comparisons
    // depend on this.
    const Operand b = Pop();
    const Operand a = Pop();
    if (a.kind == pdfInt && b.kind == pdfInt) {
        const double x = double(a.i);
        const double y = double(b.i);
        // Computed in doubles, where results below the limit are exact and nothing overflows.
        // 10000 x 10000 = 100000000 stays an integer, while 12000 x 12000 = 144000000 reaches past
        // 2^27 and becomes a real.
        const double exact = op == opAdd ? x + y : op == opSub ? x - y : x * y;
        Push(std::fabs(exact) < kIntegerResultLimit ? MakeInt(int32_t(exact)) : MakeReal(exact));
        return;
    }
    const double x = RealOf(a);
    const double y = RealOf(b);
    Push(MakeReal(op == opAdd ? x + y : op == opSub ? x - y : x * y));
}

void PDFFunctionType4Trafo::Machine::Execute(int op, int depth)
{
    switch (op) {
    case opAdd:
    case opSub:
    case opMul:
        Arithmetic(op);
        return;
    case opAbs:
    case opNeg: {
        Operand x = Pop();
        if (x.kind == pdfInt) {
            if (op == opNeg || x.i < 0) {
                // The negation of the smallest integer does not fit 32 bits: a real.
                if (x.i == INT32_MIN)
                    x = MakeReal(2147483648.0);
                else
                    x.i = -x.i;
            }
        } else {
            // RealOf raises for booleans and procedures, so x is known to be a real and just its
            // value needs changing.
            const double v = RealOf(x);
            x.r = op == opNeg ? -v : std::fabs(v);
        }
        Push(x);
        return;
    }
    case opAtan: {
        // The denominator is on top. atan2 answers -180 to 180 degrees, and negative angles are
        // moved up a turn: numerator -1 with denominator 0 gives -90, hence 270.
        const double den = RealOf(Pop());
        const double num = RealOf(Pop());
        double angle = std::atan2(num, den) * kDegreesPerRadian;
        if (angle < 0.0)
            angle += 360.0;
        Push(MakeReal(angle));
        return;
    }
    case opCeiling:
    case opFloor:
    case opRound:
    case opTruncate: {
        const Operand x = Pop();
        // An integer has no fraction to remove and keeps its kind; reals stay reals.
        if (x.kind == pdfInt) {
            Push(x);
            return;
        }
        const double v = RealOf(x);
        double t;
        if (op == opRound) {
            t = std::trunc(std::fabs(v) + 0.5);
            if (v < 0)
                t = -t;
        } else {
            // Truncation toward zero; beyond 32 bits the value is integral already or
            // keeps its own integral part.
            t = std::trunc(v);
            // Truncation already is the ceiling of a negative value and the floor of a positive
            // one, so just the other case is corrected: ceiling of 2.3 goes 2 to 3, floor of -2.3
            // goes -2 to -3. Whole values are left alone by t != v.
            if (op == opCeiling && t != v && v >= 0)
                t += 1.0;
            else if (op == opFloor && t != v && v < 0)
                t -= 1.0;
        }
        Push(MakeReal(t));
        return;
    }
    case opCos:
        Push(MakeReal(std::cos(RealOf(Pop()) * kRadiansPerDegree)));
        return;
    case opSin:
        Push(MakeReal(std::sin(RealOf(Pop()) * kRadiansPerDegree)));
        return;
    case opCvi: {
        const Operand x = Pop();
        if (x.kind == pdfInt) {
            Push(x);
            return;
        }
        const double t = std::trunc(RealOf(x));
        // Tested after truncation and before the cast, which is undefined outside 32 bits. NaN
        // fails the comparisons and raises as well.
        if (!(t >= -2147483648.0 && t <= 2147483647.0))
            ThrowType4Error();  // no 32-bit integer holds it
        Push(MakeInt(int32_t(t)));
        return;
    }
    case opCvr:
        Push(MakeReal(RealOf(Pop())));
        return;
    case opDiv: {
        const double b = RealOf(Pop());
        const double a = RealOf(Pop());
        // Also catches -0.0, which compares equal to 0.0.
        if (b == 0.0)
            ThrowType4Error();
        Push(MakeReal(a / b));
        return;
    }
    case opExp: {
        const double exponent = RealOf(Pop());
        const double base = RealOf(Pop());
        // A negative base with a fractional exponent has no real result and pow would return NaN;
        // 0 is pushed instead, so -8 with exponent 0.5 gives 0.
        Push(MakeReal(base < 0.0 && exponent != std::trunc(exponent) ? 0.0 : std::pow(base, exponent)));
        return;
    }
    case opIdiv:
    case opMod: {
        // Reals are accepted and rounded by IntOf: 2.6 counts as 3.
        const int32_t b = IntOf(Pop());
        const int32_t a = IntOf(Pop());
        if (b == 0)
            ThrowType4Error();
        // Taken apart for mod as well, because INT32_MIN % -1 is just as undefined in C++ as the
        // division.
        if (b == -1) {
            // The one quotient that leaves 32 bits: promoted to a real; the remainder is 0.
            if (op == opMod)
                Push(MakeInt(0));
            else
                Push(a == INT32_MIN ? MakeReal(2147483648.0) : MakeInt(-a));
            return;
        }
        // C++ division truncates toward zero and the remainder takes the sign of the dividend: -7
        // and 2 give -3 and -1.
        Push(MakeInt(op == opIdiv ? a / b : a % b));
        return;
    }
    case opLn:
    case opLog: {
        const double x = RealOf(Pop());
        // Negated so that NaN is refused along with zero and negative values.
        if (!(x > 0.0))
            ThrowType4Error();
        Push(MakeReal(op == opLn ? std::log(x) : std::log10(x)));
        return;
    }
    case opSqrt: {
        const double x = RealOf(Pop());
        if (x < 0.0)
            ThrowType4Error();
        Push(MakeReal(std::sqrt(x)));
        return;
    }
    case opAnd:
    case opOr:
    case opXor: {
        const Operand b = Pop();
        const Operand a = Pop();
        // Two booleans combine logically and give a boolean; otherwise both are taken as integers
        // and combined bit by bit. A boolean paired with a number raises in IntOf.
        if (a.kind == pdfBool && b.kind == pdfBool) {
            const bool x = a.i != 0;
            const bool y = b.i != 0;
            Push(MakeBool(op == opAnd ? x && y : op == opOr ? x || y : x != y));
            return;
        }
        const uint32_t x = uint32_t(IntOf(a));
        const uint32_t y = uint32_t(IntOf(b));
        Push(MakeInt(int32_t(op == opAnd ? x & y : op == opOr ? x | y : x ^ y)));
        return;
    }
    case opNot: {
        const Operand x = Pop();
        if (x.kind == pdfBool)
            Push(MakeBool(x.i == 0));
        else
            Push(MakeInt(int32_t(~uint32_t(IntOf(x)))));
        return;
    }
    case opBitshift: {
        const int32_t shift = IntOf(Pop());
        const int32_t value = IntOf(Pop());
        // 32 places or more shift every bit out: 0 to the left, the sign to the right.
        int32_t result;
        // A positive count moves left and a negative one right: 3 by 4 gives 48, -8 by -1 gives
        // -4. The left shift goes through unsigned so that bits may leave at the top, and counts
        // of 32 or more are handled apart because C++ does not define them.
        if (shift >= 0)
            result = shift >= 32 ? 0 : int32_t(uint32_t(value) << shift);
        else
            result = shift <= -32 ? (value < 0 ? -1 : 0) : value >> -shift;
        Push(MakeInt(result));
        return;
    }
    case opEq:
    case opNe: {
        const Operand b = Pop();
        const Operand a = Pop();
        bool equal;
        // Operands of the same kind compare directly; an integer and a real compare as reals, so 2
        // equals 2.0. A boolean against a number raises in RealOf.
        if (a.kind == pdfBool && b.kind == pdfBool)
            equal = a.i == b.i;
        else if (a.kind == pdfInt && b.kind == pdfInt)
            equal = a.i == b.i;
        else
            equal = RealOf(a) == RealOf(b);
        Push(MakeBool(op == opEq ? equal : !equal));
        return;
    }
    case opGe:
    case opGt:
    case opLe:
    case opLt: {
        const Operand b = Pop();
        const Operand a = Pop();
        bool r;
        if (a.kind == pdfInt && b.kind == pdfInt) {
            r = op == opGe ? a.i >= b.i : op == opGt ? a.i > b.i : op == opLe ? a.i <= b.i : a.i < b.i;
        } else {
            // Booleans have no order and raise here.
            const double x = RealOf(a);
            const double y = RealOf(b);
            r = op == opGe ? x >= y : op == opGt ? x > y : op == opLe ? x <= y : x < y;
        }
        Push(MakeBool(r));
        return;
    }
    case opFalse:
        Push(MakeBool(false));
        return;
    case opTrue:
        Push(MakeBool(true));
        return;
    case opIf:
    case opIfelse: {
        // ifelse finds the condition, the true branch and the false branch, in that order up to
        // the top, so the false branch is popped first. if has just the one procedure.
        const Operand second = Pop();
        const Operand first = op == opIfelse ? Pop() : second;
        const bool condition = BoolOf(Pop());
        // A false if ends before the kind of its operand is looked at.
        if (op == opIf && !condition)
            return;
        // second is the procedure of if and the false branch of ifelse; first is the true branch
        // of ifelse.
        const Operand& chosen = op == opIf || !condition ? second : first;
        if (chosen.kind != pdfArray)
            AsObject(chosen, mFunction.mProcedures).ThrowExpected(pdfArray);
        // All operands are off the stack by now, so the branch sees just what lay beneath the
        // condition.
        Run(chosen.i, depth + 1);
        return;
    }
    case opCopy: {
        const int32_t n = IntOf(Pop());
        // Zero or a negative count copies nothing, but the count itself has been removed.
        if (n <= 0)
            return;
        if (n > mCount)
            MV_RAISE(IndexError, "copy below the bottom of the stack");
        // n is at most mCount here, so the sum cannot overflow. The check is made once for the
        // whole block because the copy bypasses Push.
        if (mCount + n > kMaxStack)
            ThrowType4Error();
        std::copy(mStack + mCount - n, mStack + mCount, mStack + mCount);
        mCount += n;
        return;
    }
    case opDup:
        if (mCount == 0)
            MV_RAISE(IndexError, "dup on an empty stack");
        Push(mStack[mCount - 1]);
        return;
    case opExch: {
        const Operand b = Pop();
        const Operand a = Pop();
        Push(b);
        Push(a);
        return;
    }
    case opIndex: {
        const int32_t n = IntOf(Pop());
        // The index has already been popped, so 0 means the value now on top and mCount - 1 the
        // bottom one.
        if (n < 0 || n >= mCount)
            MV_RAISE(IndexError, "index below the bottom of the stack");
        Push(mStack[mCount - 1 - n]);
        return;
    }
    case opPop:
        Pop();
        return;
    case opRoll: {
        // The turn lies above the size of the group, so it is popped first.
        const int32_t j = IntOf(Pop());
        const int32_t n = IntOf(Pop());
        if (n <= 0)
            return;
        // A group larger than the stack is an error even when the turn would be none.
        if (n > mCount)
            MV_RAISE(IndexError, "roll below the bottom of the stack");
        // Brings the turn into 0..n - 1; the remainder of a negative j is negative and gets n
        // added. For the group a b c, j = 1 leads to c a b, and j = -1 becomes 2 and leads to b c
        // a.
        int32_t shift = j % n;
        if (shift < 0)
            shift += n;
        if (shift == 0)
            return;
        // The top n turn toward the top by shift places.
        std::rotate(mStack + mCount - n, mStack + mCount - shift, mStack + mCount);
        return;
    }
    default:
        return;
    }
}

int PDFFunctionType4Trafo::Compile(const PDFObj& procedure, int depth)
{
    // A procedure given by reference is translated once, however often it is named.
    if (procedure.IsRef()) {
        const auto known = mByReference.find(procedure.GetObjNum());
        if (known != mByReference.end())
            return known->second;
        // Entered before the elements are read, so a procedure that refers to itself finds its own
        // index instead of being translated without end. The index is the one that emplace_back
        // fills next.
        mByReference[procedure.GetObjNum()] = int(mProcedures.size());
    }
    const int index = int(mProcedures.size());
    mProcedures.emplace_back();
    // Kept with its reference, for traces and error texts.
    mProcedures.back().source = procedure;
    // Beyond the limit the body is not read; a single failing step takes its place, and
    // translation of the rest goes on.
    if (depth > kMaxProcedureDepth) {
        mProcedures.back().steps.push_back(Step{kTooDeep, 0, 0, 0.0});
        return index;
    }
    const PDFName* names = OperatorNames();
    const int count = procedure.GetArraySize();
    // Collected in a local vector because the nested Compile calls append to mProcedures, which
    // may move its elements; a reference into it would not survive them.
    std::vector<Step> steps;
    steps.reserve(size_t(count));
    for (int k = 0; k < count; ++k) {
        const PDFObj stored = procedure.GetArrayItem(k);
        // The resolved value decides the kind of step, while stored is kept because its object
        // number is needed to recognise a shared procedure.
        const PDFObj element = stored.IsRef() ? stored.Resolve() : stored;
        switch (element.GetRawKind()) {
        case pdfInt:
            steps.push_back(Step{kPushInt, 0, element.GetInt(), 0.0});
            break;
        case pdfReal:
            steps.push_back(Step{kPushReal, 0, 0, element.GetReal()});
            break;
        case pdfBool:
            steps.push_back(Step{kPushBool, 0, element.GetBool() ? 1 : 0, 0.0});
            break;
        case pdfArray:
            // Nested procedures are translated at once, and the step carries their index. Passing
            // the reference itself lets the lookup at the top of Compile work.
            steps.push_back(Step{kPushProcedure, 0, Compile(stored.IsRef() ? stored : element, depth + 1), 0.0});
            break;
        case pdfName: {
            const PDFName name = element.GetName();
            // The words are compared here, once per translation, so that evaluation can switch on
            // a small number.
            for (int op = 0; op < opCount; ++op) {
                if (names[op] == name) {
                    steps.push_back(Step{kOperator, uint8_t(op), 0, 0.0});
                    break;
                }
            }
            break;  // other words do nothing
        }
        default:
            break;  // null, strings, dictionaries and streams are skipped
        }
    }
    // Addressed by index again, since the list may have moved in the meantime.
    mProcedures[size_t(index)].steps = std::move(steps);
    return index;
}

void PDFFunctionType4Trafo::SetFunction(const PDFObj& function)
{
    PDFFunctionTrafo::SetFunction(function);
    PDFDoc* doc = function.GetDocument();
    // The document's parser reads the program below, so a function without one cannot be loaded.
    if (!doc)
        MV_RAISE(PtrInvalid, "calculator function without document");
    MvObjectPtr<MvStream> data;
    data.Adopt(function.OpenStreamData(1, 0));
    MapBraceStream* braces = new MapBraceStream;
    braces->SetStream(data.Get(), false);
    // The parser steps back a byte at a time, which the brace mapping cannot.
    MvObjectPtr<MvSeekableStream> seekable;
    seekable.Adopt(new MvSeekableStream);
    seekable->SetStream(braces, true);
    PDFObj program;
    // With the braces mapped to brackets, a program arrives as one array whose inner procedures
    // are nested arrays.
    doc->ReadObject(program, seekable.Get(), true);
    std::vector<Procedure> procedures;
    // Compile numbers procedures by the length of the list, so it has to start empty for the
    // program to become number 0, the one Apply runs.
    mProcedures.swap(procedures);
    // The recorded indexes belong to the previous list and would point to the wrong procedures.
    mByReference.clear();
    mProgram = program;
    // A program that is no array does not fail here; Apply raises for it at each evaluation.
    mProgramIsArray = program.GetKind() == pdfArray;
    try {
        if (mProgramIsArray)
            Compile(program, 0);
    } catch (...) {
        mProcedures.swap(procedures);
        throw;
    }
}

MvVector PDFFunctionType4Trafo::Apply(const MvVector& in, MvTrafoInfo** /*info*/)
{
    const MvVector x = ClipToIntervals(mDomain, in);
    if (!mProgramIsArray)
        mProgram.ThrowExpected(pdfArray);
    // The stack and the step count live in this local object, so evaluations running at the same
    // time share the translated steps but no operands.
    Machine machine(*this);
    // Inputs enter as reals in order, the last one on top. Arithmetic on them therefore gives
    // reals, even for whole values.
    for (int i = 0; i < x.GetDim(); ++i)
        machine.Push(MakeReal(x[i]));
    machine.Run(0, 0);
    MvVector out(mN);
    if (machine.Count() < mN)
        MV_RAISE(IndexError, "fewer results than outputs");
    // Read from the bottom of the stack upward: output 0 is the deepest operand, and operands
    // above the first mN are ignored. A boolean or procedure among the outputs raises in RealOf.
    for (int i = 0; i < mN; ++i)
        out[i] = Machine::RealOf(machine.At(i));
    return ClipToRange(out, out);
}
