#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDictionary.h"

// Token kinds of the formula language; SkipTo takes one.
namespace MvToken {
enum Kind : int {
    End = 0,
    Separator = 1,  // line feed, carriage return or ';'
    Name = 2,
    Number = 3,
    OpenBracket = 4,    // [
    CloseBracket = 5,   // ]
    OpenParen = 6,      // (
    CloseParen = 7,     // )
    Assign = 8,         // =
    AddAssign = 9,      // +=
    SubAssign = 10,     // -=
    MulAssign = 11,     // *=
    DivAssign = 12,     // /=
    Plus = 13,          // +
    Minus = 14,         // -
    Times = 15,         // *
    Divide = 16,        // /
    Remainder = 17,     // %
    Power = 18,         // ^
    Equal = 19,         // ==
    Less = 20,          // <
    Greater = 21,       // >
    Invert = 22,        // !
    Transpose = 23,     // ~
};
}  // namespace MvToken

// Operators and brackets nest at most this deep; deeper text is MvErr::FormatErr, so hostile
// formulas cannot exhaust the stack of the recursive parser.
constexpr int kMvEvaluateMaxNesting = 1000;

// The interpreter of the formula language over a value type T: statements separated by
// ';' or line ends, variables, numbers, operators and a function table. Each Evaluate
// reads the formula text anew; no parsed form is kept. Variables live until
// ClearVariables. Every failure is an MvError and leaves the evaluator usable.
//
// One evaluator is used by one thread at a time: every operation moves the read position
// and the current token. The only state shared between evaluators is the generator of
// "rnd", which is updated atomically.
//
// Instantiated for double (MvEvaluateDouble) and MvMatrix (MvEvaluateMatrix) only.
template <class T>
class MV_EXPORT MvEvaluateBase {
public:
    MvEvaluateBase() = default;
    MvEvaluateBase(const MvEvaluateBase&) = delete;
    MvEvaluateBase& operator=(const MvEvaluateBase&) = delete;
    virtual ~MvEvaluateBase();

    // Stores the text and rewinds; variables stay.
    virtual void SetFormula(const MvString& text);
    // Runs every statement from the start; the value of the last one, Zero without any.
    virtual T Evaluate();
    // SetFormula and Evaluate; without rethrow any failure gives Zero.
    virtual T EvaluateText(const MvString& text, bool rethrow);
    virtual void ClearVariables();
    virtual void SetVariable(const MvString& name, const T& value);
    // MvErr::StringInvalid "Undefined: <name>" for a name that is not set.
    virtual T GetVariable(const MvString& name);
    // Rewinds and reads tokens until one of the kind (for names and numbers also with
    // that text) is current: true then, false at the end of the text.
    virtual bool SkipTo(int kind, const MvString& text);
    virtual void NextToken();
    // Precedence levels, loosest first; each leaves the token after its expression current.
    virtual T ParseComparison();  // == < >
    virtual T ParseSum();         // + -
    virtual T ParseProduct();     // * / %
    virtual T ParsePower();       // ^, right-associative
    virtual T ParseUnary();       // prefix + - ! ~ and the primaries
    // Operators reach the table under their own text. The base has no table: MvErr::UndefProc.
    virtual T CallFunction(const MvString& name, const MvArray<T>& args);
    virtual T ParseNumber();         // the base: MvErr::UndefProc
    virtual T ParseMatrixLiteral();  // the base: MvErr::UndefProc
    virtual char CurrentChar();      // 0 outside the text
    virtual char NextChar();
    virtual T Zero() = 0;
    virtual int TokenAsInt();
    virtual double TokenAsNumber();
    // Skips blanks and line ends, then reads the run of word characters (, . 0-9 A-Z a-z).
    virtual MvString& ReadWord(MvString& out);
    // The list "(a; b; ...)" starting at the current "("; leaves the ")" current.
    virtual MvArray<T> ReadArguments();

private:
    // Pieces of ParseUnary and of the operator levels, apart so that the frames of the
    // recursion stay small.
    T ParseNameOperand();  // a call, an assignment or a variable
    T CallOperator(int kind, const T& operand);
    T CallOperator(int kind, const T& left, const T& right);

protected:
    // Counts one level of nesting while it lives; past the limit it raises MvErr::FormatErr.
    class NestingGuard {
    public:
        explicit NestingGuard(MvEvaluateBase& owner);
        ~NestingGuard() { --mOwner.mNesting; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        MvEvaluateBase& mOwner;
    };

    MvDictionary<T> mVariables;  // names and values at the same index
    int mTokenKind = MvToken::Separator;
    MvString mTokenText;  // of the last name or number token
    MvString mFormula;
    int mPosition = 0;    // index of the current character
    int mNesting = 0;     // levels of the expression being read
};

extern template class MvEvaluateBase<double>;

// The evaluator over doubles: no built-in constants, angles in radians, truth values 1
// and 0; arithmetic outside a function's domain gives NaN or infinities, not errors.
class MV_EXPORT MvEvaluateDouble : public MvEvaluateBase<double> {
public:
    MvEvaluateDouble() = default;
    ~MvEvaluateDouble() override;

    double CallFunction(const MvString& name, const MvArray<double>& args) override;
    double ParseNumber() override;
    double Zero() override { return 0.0; }
};

// The number of a number token. radix 0 picks 16 for "0x", 2 for "0b", else 10. Every
// '.' and ',' is skipped, the digits after the first one being the fraction: "1.2.3" is
// 1.23. No exponent. A character that is not a digit of the radix is MvErr::FormatErr. Leading
// and trailing blanks, tabs, line ends and NULs are ignored; nothing left gives 0.
MV_EXPORT double TextToNumber(const MvString& text, int radix);
// The leading integer in 32-bit wrap-around arithmetic; the first character that is not
// a digit of the radix ends it without error.
MV_EXPORT int TextToInt(const MvString& text, int radix);

namespace MvEvaluateDetail {
// The one-argument functions over numbers that both evaluators share: "exp", "sin",
// "cos", "tan", "abs", "fabs", "log", "log10", "log2", "sqrt", "int", "frac" and "rnd".
// True with the value in result; false for any other name.
//
// "rnd" (x) advances the process-wide minimal standard generator (seeded with 123456789
// when the library is loaded, never reseeded) atomically, so evaluators on several
// threads draw distinct values of the one sequence, and gives state / (2^31 - 1) * x.
MV_EXPORT bool ScalarFunction(const char* name, double x, double& result);
}  // namespace MvEvaluateDetail
