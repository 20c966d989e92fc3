/*
 * Runs formula text by recursive descent, computing values while it reads. Evaluate rewinds, makes
 * the first token current with NextToken and then takes one statement after another, each
 * descending from ParseComparison to ParseUnary. Operators and named functions both end up in the
 * virtual CallFunction, which a derived class fills with its own table. The levels communicate
 * through mTokenKind, mTokenText and mPosition, so a token must be current before a level is
 * called, and the level leaves the first token it did not use. TextToNumber and TextToInt turn
 * number tokens into values.
 */
#include "MvMath/MvEvaluate.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "MvCore/MvError.h"
#include "MvMath/MvMatrix.h"
#include "MvTools/MvRandom.h"

namespace {

// Result of dividing by zero and of "!" on zero, so 1 / 0 is NaN here and not infinity.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The generator state of "rnd", shared by every evaluator of the process.
std::atomic<int32_t> gRandomState{123456789};

// The character 0 counts as a blank too, so NULs padding a number text are trimmed like spaces.
bool IsBlank(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// '.' and ',' belong to words, so "1,5" is one number token. For the same reason a comma cannot
// separate arguments: "a,b" is read as a single name.
bool IsWordChar(char c)
{
    return c == ',' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// 0..35 for 0-9, A-Z and a-z; -1 for anything else.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

// The part of a number text shared by TextToNumber and TextToInt: blanks trimmed, the
// sign and the radix prefix taken off. Returns false when no characters are left.
bool PrepareNumberText(const MvString& text, int& radix, const char*& begin, const char*& end, bool& negative)
{
    // begin and end point into the buffer of text, so text has to outlive them and stay unchanged
    // while they are used.
    begin = text.c_str();
    end = begin + text.GetLength();
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    negative = false;
    if (begin < end && *begin == '-') {
        negative = true;
        ++begin;
    } else if (begin < end && *begin == '+') {
        ++begin;
    }
    // A prefix is looked for only when the radix is left open, and after the sign, so "-0x10" is
    // -16. With radix 16 given, the 'x' stays in the text and is no valid digit.
    if (radix == 0) {
        radix = 10;
        // A bare "0x" passes this test and leaves nothing behind the prefix; the function then
        // returns false and the callers give 0.
        if (end - begin >= 2 && begin[0] == '0') {
            if (begin[1] == 'b' || begin[1] == 'B') {
                radix = 2;
                begin += 2;
            } else if (begin[1] == 'x' || begin[1] == 'X') {
                radix = 16;
                begin += 2;
            }
        }
    }
    return begin < end;
}

// Gives the name under which CallFunction knows the operator. Compound assignments map to their
// plain operator, so "a += 2" calls "+" and the caller stores the result.
const char* OperatorText(int kind)
{
    switch (kind) {
    case MvToken::Plus:
    case MvToken::AddAssign:
        return "+";
    case MvToken::Minus:
    case MvToken::SubAssign:
        return "-";
    case MvToken::Times:
    case MvToken::MulAssign:
        return "*";
    case MvToken::Divide:
    case MvToken::DivAssign:
        return "/";
    case MvToken::Remainder:
        return "%";
    case MvToken::Power:
        return "^";
    case MvToken::Equal:
        return "==";
    case MvToken::Less:
        return "<";
    case MvToken::Greater:
        return ">";
    case MvToken::Invert:
        return "!";
    case MvToken::Transpose:
        return "~";
    default:
        return "";
    }
}

// Being noreturn lets functions that yield a value end in this call without a return statement.
[[noreturn]] void RaiseFormat() { MV_RAISE(FormatErr, nullptr); }

#if defined(_MSC_VER)
// Keeps the marked helpers out of the recursive levels; inlined, their strings and arrays would
// enlarge the stack frame of each level.
#define MV_NOINLINE __declspec(noinline)
#else
#define MV_NOINLINE __attribute__((noinline))
#endif

// One step of the shared generator; a compare-and-swap loop, so concurrent callers each
// get their own state of the sequence.
int32_t NextRandom()
{
    // Relaxed order is enough, as no other data is published through the state. When the exchange
    // fails it reloads state, so the next step is computed from the value another thread has
    // stored.
    int32_t state = gRandomState.load(std::memory_order_relaxed);
    int32_t next;
    do {
        next = RandomStep(state);
    } while (!gRandomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return next;
}

}  // namespace

// Works from the most significant digit down: the scale is set one radix step above the first
// digit and divided by the radix before each digit is added.
double TextToNumber(const MvString& text, int radix)
{
    const char* p;
    const char* end;
    bool negative;
    if (!PrepareNumberText(text, radix, p, end, negative))
        return 0.0;
    // Leading zeros add nothing; left in, a long run of them would make the scale infinite.
    while (p < end && *p == '0')
        ++p;
    // The digits before the first separator give the scale of the first digit.
    const char* point = p;
    // Without a separator, point ends up at end and all digits are whole ones.
    while (point < end && *point != '.' && *point != ',')
        ++point;
    double scale = negative ? -1.0 : 1.0;
    // For "12.5" the two digits before the point make the scale 100. Then '1' adds 1 * 10, '2'
    // adds 2 * 1, the point is skipped and '5' adds 5 * 0.1, which gives 12.5. The sign is carried
    // in the scale, so the digits need no extra step.
    for (const char* q = p; q < point; ++q)
        scale *= radix;
    double value = 0.0;
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '.' || c == ',')
            continue;
        if (IsBlank(c))
            break;
        const int digit = DigitValue(c);
        // "1e5" ends here with an error in radix 10, as 'e' has the digit value 14; in radix 16 it
        // is an ordinary digit.
        if (digit < 0 || digit >= radix)
            RaiseFormat();
        scale /= radix;
        if (digit != 0)  // 0 times an infinite scale would turn the value into NaN
            value += digit * scale;
    }
    return value;
}

// Unlike TextToNumber this stops quietly at a foreign character: "12.9" gives 12, and a text that
// starts with one gives 0.
int TextToInt(const MvString& text, int radix)
{
    const char* p;
    const char* end;
    bool negative;
    if (!PrepareNumberText(text, radix, p, end, negative))
        return 0;
    uint32_t value = 0;  // unsigned: wraps around instead of overflowing
    for (; p < end; ++p) {
        if (IsBlank(*p))
            break;
        const int digit = DigitValue(*p);
        if (digit < 0 || digit >= radix)
            break;
        // The wrap-around shows in the sign of the result: "4294967295" comes back as -1.
        value = value * uint32_t(radix) + uint32_t(digit);
    }
    // Negated while still unsigned, so "-2147483648" reaches the smallest int without a signed
    // overflow.
    if (negative)
        value = 0u - value;
    return int(value);
}

// Names are matched exactly, including case. On false, result has not been written, so the caller
// must not read it.
bool MvEvaluateDetail::ScalarFunction(const char* name, double x, double& result)
{
    const auto is = [name](const char* text) { return std::strcmp(name, text) == 0; };
    if (is("exp"))
        result = std::exp(x);
    else if (is("sin"))
        result = std::sin(x);
    else if (is("cos"))
        result = std::cos(x);
    else if (is("tan"))
        result = std::tan(x);
    else if (is("abs") || is("fabs"))
        result = std::fabs(x);
    else if (is("log"))
        result = std::log(x);
    else if (is("log10"))
        result = std::log10(x);
    else if (is("log2"))
        result = std::log(x) / std::log(2.0);
    else if (is("sqrt"))
        result = std::sqrt(x);
    else if (is("int"))
        std::modf(x, &result);
    else if (is("frac")) {
        // modf keeps the sign in both parts: for -2.75 "int" gives -2 and "frac" gives -0.75.
        double whole;
        result = std::modf(x, &whole);
    } else if (is("rnd"))
        result = NextRandom() / 2147483647.0 * (x - 0.0) + 0.0;
    else
        return false;
    return true;
}

// ---- MvEvaluateBase ----

template <class T>
MvEvaluateBase<T>::NestingGuard::NestingGuard(MvEvaluateBase& owner) : mOwner(owner)
{
    // Tested before the count goes up: a constructor that throws gets no destructor call, so a
    // level counted first would never be taken back.
    if (mOwner.mNesting >= kMvEvaluateMaxNesting)
        MV_RAISE(FormatErr, "Formula nested too deeply");
    ++mOwner.mNesting;
}

template <class T>
MvEvaluateBase<T>::~MvEvaluateBase() = default;

template <class T>
void MvEvaluateBase<T>::SetFormula(const MvString& text)
{
    // The current token is left as it was; Evaluate and SkipTo rewind and read their first token
    // themselves. Code that calls a parse level directly has to call NextToken first.
    mFormula = text;
    mPosition = 0;
}

// Statements take effect as they are read, so variables assigned before a failing statement keep
// their new values.
template <class T>
T MvEvaluateBase<T>::Evaluate()
{
    T result = Zero();
    mPosition = 0;
    mNesting = 0;
    NextToken();
    while (mTokenKind != MvToken::End) {
        // Empty statements leave the result alone: "2;;" still gives 2, and blank lines before a
        // statement are passed over.
        if (mTokenKind != MvToken::Separator) {
            result = ParseComparison();
            if (mTokenKind == MvToken::End)
                return result;
            // An expression must be followed by a separator or the end; "2 3" is an error, not two
            // statements.
            if (mTokenKind != MvToken::Separator)
                RaiseFormat();
        }
        NextToken();
    }
    return result;
}

template <class T>
T MvEvaluateBase<T>::EvaluateText(const MvString& text, bool rethrow)
{
    // The text stays set as the formula even when the evaluation fails, and so do the variables
    // assigned up to then.
    try {
        SetFormula(text);
        return Evaluate();
    } catch (...) {
        if (rethrow)
            throw;
    }
    return Zero();
}

template <class T>
void MvEvaluateBase<T>::ClearVariables()
{
    // Names and values are paired by index, so both arrays have to be emptied together.
    mVariables.values.RemoveAll();
    mVariables.keys.RemoveAll();
}

template <class T>
void MvEvaluateBase<T>::SetVariable(const MvString& name, const T& value)
{
    const int i = mVariables.Find(name);
    if (i >= 0) {
        mVariables.values[i] = value;
        return;
    }
    // A new name goes to the end of both arrays, which keeps the pair at one index.
    mVariables.values.Append(value);
    mVariables.keys.Append(name);
}

template <class T>
T MvEvaluateBase<T>::GetVariable(const MvString& name)
{
    const int i = mVariables.Find(name);
    if (i < 0)
        MV_RAISE(StringInvalid, (MvString("Undefined: ") + name).c_str());
    return std::as_const(mVariables.values)[i];
}

// Names and numbers are compared as written, so "1" does not match the token "1.0"; for other
// kinds text is ignored. The scan moves the read position and the current token, which Evaluate
// resets. A character that starts no token raises FormatErr if it is met before the match.
template <class T>
bool MvEvaluateBase<T>::SkipTo(int kind, const MvString& text)
{
    mPosition = 0;
    for (;;) {
        NextToken();
        // Tested before the end check, so a search for MvToken::End succeeds at the end of the
        // text.
        if (mTokenKind == kind &&
            ((kind != MvToken::Name && kind != MvToken::Number) || mTokenText == text))
            return true;
        if (mTokenKind == MvToken::End)
            return false;
    }
}

template <class T>
void MvEvaluateBase<T>::NextToken()
{
    // Set first, so the plain return at the end of the text and a raised format error both leave
    // End as the current kind.
    mTokenKind = MvToken::End;
    char c = CurrentChar();
    bool comment = false;
    while (c != 0) {
        if (comment) {
            // The line end is not part of the comment: it stays in c and becomes a Separator, so a
            // comment after one statement does not swallow the break before the next.
            if (c == '\n' || c == '\r')
                break;
        } else if (c == '#') {
            comment = true;
        } else if (c != ' ' && c != '\t') {
            break;
        }
        c = NextChar();
    }
    int kind;
    switch (c) {
    case 0:
        // Moving on keeps every further call at the end; the bound keeps the int in range.
        if (mPosition <= mFormula.GetLength())
            ++mPosition;
        return;
    // Line ends separate just like ';', even inside parentheses. An expression therefore cannot
    // continue after an operator at the end of a line: "1 +" followed by a line break finds no
    // operand and raises.
    case '\n':
    case '\r':
    case ';':
        kind = MvToken::Separator;
        break;
    case '(':
        kind = MvToken::OpenParen;
        break;
    case ')':
        kind = MvToken::CloseParen;
        break;
    case '[':
        kind = MvToken::OpenBracket;
        break;
    case ']':
        kind = MvToken::CloseBracket;
        break;
    case '%':
        kind = MvToken::Remainder;
        break;
    case '^':
        kind = MvToken::Power;
        break;
    case '<':
        kind = MvToken::Less;
        break;
    case '>':
        kind = MvToken::Greater;
        break;
    case '!':
        kind = MvToken::Invert;
        break;
    case '~':
        kind = MvToken::Transpose;
        break;
    case '+':
    case '-':
    case '*':
    case '/':
    case '=': {
        // The three tables are paired by index: '*' is at 2, which selects Times alone and
        // MulAssign when '=' follows.
        static constexpr char kOps[] = "+-*/=";
        static constexpr int kSingle[] = {MvToken::Plus, MvToken::Minus, MvToken::Times, MvToken::Divide,
            MvToken::Assign};
        static constexpr int kWithEquals[] = {MvToken::AddAssign, MvToken::SubAssign, MvToken::MulAssign,
            MvToken::DivAssign, MvToken::Equal};
        const int index = int(std::strchr(kOps, c) - kOps);
        // This already steps past the first character. If '=' follows, the NextChar at the end of
        // the function skips it; otherwise the character belongs to the next token, as the '-' in
        // "a=-1" does.
        if (NextChar() == '=') {
            kind = kWithEquals[index];
            break;
        }
        mTokenKind = kSingle[index];
        return;  // the position is already behind the single character
    }
    default:
        // A sign is never part of a number token; ParseUnary applies it. The token takes the whole
        // run of word characters, so "2x" is one number token and not a product.
        if ((c >= '0' && c <= '9') || c == '.' || c == ',') {
            ReadWord(mTokenText);
            mTokenKind = MvToken::Number;
            return;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            ReadWord(mTokenText);
            mTokenKind = MvToken::Name;
            return;
        }
        RaiseFormat();
    }
    mTokenKind = kind;
    NextChar();
}

// The levels recurse once per nesting level of the formula, so they keep their frames
// small: argument arrays, names and results of calls live in the helpers below.

template <class T>
T MvEvaluateBase<T>::ParseComparison()
{
    T left = ParseSum();
    while (mTokenKind == MvToken::Equal || mTokenKind == MvToken::Less || mTokenKind == MvToken::Greater) {
        // Kept in a local because reading the right operand overwrites mTokenKind. The other
        // levels do the same.
        const int op = mTokenKind;
        NextToken();
        // The loop groups from the left and comparisons yield plain values: over doubles "3 > 2 >
        // 1" becomes 1 > 1, which is 0.
        left = CallOperator(op, left, ParseSum());
    }
    return left;
}

template <class T>
T MvEvaluateBase<T>::ParseSum()
{
    T left = ParseProduct();
    while (mTokenKind == MvToken::Plus || mTokenKind == MvToken::Minus) {
        const int op = mTokenKind;
        NextToken();
        // The right operand is one product, so "7 - 2 - 1" is (7 - 2) - 1 = 4.
        left = CallOperator(op, left, ParseProduct());
    }
    return left;
}

template <class T>
T MvEvaluateBase<T>::ParseProduct()
{
    T left = ParsePower();
    while (mTokenKind == MvToken::Times || mTokenKind == MvToken::Divide || mTokenKind == MvToken::Remainder) {
        const int op = mTokenKind;
        NextToken();
        left = CallOperator(op, left, ParsePower());
    }
    return left;
}

template <class T>
T MvEvaluateBase<T>::ParsePower()
{
    // The base is a unary expression, so a prefix sign binds tighter than the power: "-2^2" is
    // (-2)^2 = 4.
    T left = ParseUnary();
    while (mTokenKind == MvToken::Power) {
        // A chain of powers recurses without any bracket, so it has to count as nesting as well.
        NestingGuard guard(*this);
        NextToken();
        // The inner call takes the rest of the chain, which makes "2^3^2" equal to 2^9 = 512; the
        // loop body therefore runs at most once.
        left = CallOperator(MvToken::Power, left, ParsePower());
    }
    return left;
}

template <class T>
T MvEvaluateBase<T>::ParseUnary()
{
    switch (mTokenKind) {
    case MvToken::Number: {
        // The number is taken from the current token, so the value must be read before NextToken
        // moves on.
        T result = ParseNumber();
        NextToken();
        return result;
    }
    case MvToken::Name:
        return ParseNameOperand();
    case MvToken::OpenParen: {
        NestingGuard guard(*this);
        NextToken();
        // Assignments are operands too, so "(a = 2) * 3" sets a and gives 6. One expression is
        // allowed here: "(1; 2)" stops at the separator and raises.
        T result = ParseComparison();
        if (mTokenKind != MvToken::CloseParen)
            RaiseFormat();
        NextToken();
        return result;
    }
    case MvToken::OpenBracket: {
        NestingGuard guard(*this);
        // ParseMatrixLiteral is entered with "[" current and has to leave its last token current,
        // as the NextToken below moves past it. Over doubles the base version raises UndefProc.
        T result = ParseMatrixLiteral();
        NextToken();
        return result;
    }
    case MvToken::Plus:
    case MvToken::Minus:
    case MvToken::Invert:
    case MvToken::Transpose: {
        NestingGuard guard(*this);
        const int op = mTokenKind;
        NextToken();
        // Recursing into this same level allows stacked prefixes such as "--2" and takes only the
        // next operand, not a whole product or power.
        return CallOperator(op, ParseUnary());
    }
    default:
        RaiseFormat();
    }
}

template <class T>
MV_NOINLINE T MvEvaluateBase<T>::ParseNameOperand()
{
    // A copy, because NextToken and the expressions read below overwrite mTokenText.
    const MvString name = mTokenText;
    NextToken();
    switch (mTokenKind) {
    case MvToken::OpenParen: {
        NestingGuard guard(*this);
        // Arguments are evaluated completely before the call; the ")" is still current afterwards
        // and is skipped once the function has returned.
        const MvArray<T> args = ReadArguments();
        T result = CallFunction(name, args);
        NextToken();
        return result;
    }
    case MvToken::Assign: {
        NestingGuard guard(*this);
        NextToken();
        // The right side is a full expression, whatever stands before the name: "2 * a = 3 + 1"
        // sets a to 4 and gives 8. "a = b = 3" sets both names.
        T result = ParseComparison();
        SetVariable(name, result);
        return result;
    }
    case MvToken::AddAssign:
    case MvToken::SubAssign:
    case MvToken::MulAssign:
    case MvToken::DivAssign: {
        NestingGuard guard(*this);
        const int op = mTokenKind;
        NextToken();
        const T old = GetVariable(name);  // before the right side: the variable must exist
        T result = CallOperator(op, old, ParseComparison());
        SetVariable(name, result);
        return result;
    }
    default:
        // A function name without parentheses ends up here too and is reported as an undefined
        // variable.
        return GetVariable(name);
    }
}

// The number of arguments tells the prefix form from the binary one: "-" with one value negates,
// with two it subtracts.
template <class T>
MV_NOINLINE T MvEvaluateBase<T>::CallOperator(int kind, const T& operand)
{
    return CallFunction(OperatorText(kind), MvArray<T>{operand});
}

template <class T>
MV_NOINLINE T MvEvaluateBase<T>::CallOperator(int kind, const T& left, const T& right)
{
    return CallFunction(OperatorText(kind), MvArray<T>{left, right});
}

template <class T>
T MvEvaluateBase<T>::CallFunction(const MvString&, const MvArray<T>&)
{
    MV_RAISE(UndefProc, nullptr);
}

template <class T>
T MvEvaluateBase<T>::ParseNumber()
{
    MV_RAISE(UndefProc, nullptr);
}

template <class T>
T MvEvaluateBase<T>::ParseMatrixLiteral()
{
    MV_RAISE(UndefProc, nullptr);
}

template <class T>
char MvEvaluateBase<T>::CurrentChar()
{
    // The 0 returned outside the text is what NextToken takes for the end; it is no word character
    // either, so ReadWord stops there.
    if (mPosition < 0 || mPosition >= mFormula.GetLength())
        return 0;
    return mFormula.c_str()[mPosition];
}

template <class T>
char MvEvaluateBase<T>::NextChar()
{
    ++mPosition;
    return CurrentChar();
}

template <class T>
int MvEvaluateBase<T>::TokenAsInt()
{
    // More lenient than TokenAsNumber: the token "1.9" gives 1, and a wrong digit ends the number
    // instead of raising.
    return TextToInt(mTokenText, 0);
}

template <class T>
double MvEvaluateBase<T>::TokenAsNumber()
{
    return TextToNumber(mTokenText, 0);
}

template <class T>
MvString& MvEvaluateBase<T>::ReadWord(MvString& out)
{
    // When NextToken calls this, a word character is already current and nothing is skipped; the
    // loop matters for direct calls.
    char c = CurrentChar();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        c = NextChar();
    const int start = mPosition;
    while (IsWordChar(c))
        c = NextChar();
    out.Assign(mFormula.c_str() + start, mPosition - start);
    return out;
}

template <class T>
MvArray<T> MvEvaluateBase<T>::ReadArguments()
{
    // At least one argument is required: for "f()" ParseComparison meets the ")" and raises
    // FormatErr. The same happens when a line break follows ';' in the list, as it counts as a
    // second separator.
    if (mTokenKind != MvToken::OpenParen)
        RaiseFormat();
    MvArray<T> args;
    for (;;) {
        NextToken();
        args.Append(ParseComparison());
        if (mTokenKind == MvToken::CloseParen)
            return args;
        if (mTokenKind != MvToken::Separator)
            RaiseFormat();
    }
}

// The two value types of the language.
template class MvEvaluateBase<double>;
// The member definitions are in a source file, so other sources can link just the types
// instantiated here; a further value type needs its own line.
template class MvEvaluateBase<MvMatrix>;

// ---- MvEvaluateDouble ----

MvEvaluateDouble::~MvEvaluateDouble() = default;

double MvEvaluateDouble::ParseNumber() { return TokenAsNumber(); }

// The table is chosen by argument count first and by name second. What no fixed-count branch
// returns falls through to the functions taking any number of values, so "max" of one value is
// that value.
double MvEvaluateDouble::CallFunction(const MvString& name, const MvArray<double>& args)
{
    const char* f = name.c_str();
    const int count = args.GetSize();
    const auto is = [f](const char* text) { return std::strcmp(f, text) == 0; };
    if (count == 1) {
        const double x = args[0];
        if (is("+") || is("~"))
            return x;  // "~" is the transpose of a single value
        if (is("-"))
            return -x;
        if (is("!"))
            return x == 0.0 ? kNaN : 1.0 / x;
        double result;
        if (MvEvaluateDetail::ScalarFunction(f, x, result))
            return result;
    } else if (count == 2) {
        const double a = args[0];
        const double b = args[1];
        if (is("+"))
            return a + b;
        if (is("-"))
            return a - b;
        if (is("*"))
            return a * b;
        if (is("/"))
            return b == 0.0 ? kNaN : a / b;
        if (is("%")) {
            // The remainder of the operands truncated toward zero, computed on doubles so
            // that no value needs to fit an int; + 0.0 turns -0 into 0 as integers give.
            const double divisor = std::trunc(b);
            // 7.9 % 3.5 is computed as 7 % 3 = 1. The sign follows the left operand: -7 % 3 is -1.
            return divisor == 0.0 ? 0.0 : std::fmod(std::trunc(a), divisor) + 0.0;
        }
        if (is("^") || is("pow"))
            return std::pow(a, b);
        // Raises the magnitude and puts the sign back, so powsign(-4; 0.5) is -2 where pow gives
        // NaN.
        if (is("powsign"))
            return a < 0.0 ? -std::pow(-a, b) : std::pow(a, b);
        if (is("<"))
            return a < b ? 1.0 : 0.0;
        if (is(">"))
            return a > b ? 1.0 : 0.0;
        if (is("=="))
            return a == b ? 1.0 : 0.0;
        if (is("atan2"))
            return std::atan2(a, b);
    } else if (count == 3 && is("limit")) {
        const double x = args[0];
        const double p = args[1];
        const double q = args[2];
        // The bounds may come in either order: limit(7; 5; 1) lies above both and gives the
        // larger, 5. A NaN fails these comparisons and is returned as it is.
        if (x < p && x < q)
            return p < q ? p : q;
        if (x > p && x > q)
            return p > q ? p : q;
        return x;
    }
    if (count >= 1) {
        if (is("min") || is("max")) {
            const bool wantMin = is("min");
            double result = args[0];
            for (int i = 1; i < count; ++i) {
                const double v = args[i];
                // The negated comparisons are also true when either side is NaN: a NaN replaces
                // the result and is itself replaced by the next value, so max(1; NaN; 3) is 3.
                if (wantMin ? !(v > result) : !(result > v))
                    result = v;
            }
            return result;
        }
        if (is("sum") || is("avg")) {
            double sum = 0.0;
            for (int i = 0; i < count; ++i)
                sum += args[i];
            // The branch needs at least one argument, so count cannot be 0 here.
            return is("avg") ? sum / count : sum;
        }
    }
    // Both branches were evaluated as arguments before this choice, so assignments in either one
    // have happened: "if(1; a = 2; b = 3)" sets a and b. A magnitude from 0.5 up counts as true,
    // so -1 does too; NaN takes the third argument.
    if (count == 3 && is("if"))
        return std::fabs(args[0]) >= 0.5 ? args[1] : args[2];
    // A known name with the wrong number of arguments gets here as well, for example pow(2).
    MV_RAISE(UndefProc, nullptr);
}
