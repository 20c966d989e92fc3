/*
 * Evaluates expressions whose values are matrices, with a plain number carried as a 1 x 1 matrix
 * so that operators, functions and literals share one value type. Literals are read from the
 * current token onward, and each element goes through ParseUnary and must come out as 1 x 1.
 * CallFunction handles operators, named functions and element access to variables alike, choosing
 * by argument count and then by name. Errors leave as raised MvErr codes, so a returned matrix is
 * a finished result.
 */
#include "MvMath/MvMatrixEvaluate.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "MvCore/MvError.h"
#include "MvMath/MvNumberText.h"

namespace {

// The inverse of "inv": not square MvErr::DimMismatch, singular MvErr::SingularMatrixErr.
MvMatrix InvertMatrix(const MvMatrix& a)
{
    MvMatrix result;
    a.Invert(result, 0);
    return result;
}

// The pseudo-inverse of "!" and "/" through the normal equations; singular matrices give
// a partial result, no error.
MvMatrix PseudoInvertMatrix(const MvMatrix& a)
{
    MvMatrix result;
    // Method 0 ignores the tolerance, so 1e-6 has no effect on the result.
    a.PseudoInverse(result, 0, 1e-6);
    return result;
}

// A scalar index of element access: the value plus 0.5, truncated toward zero; MvErr::IndexError
// unless it is finite and inside 0..count-1.
int ElementIndex(double value, int count)
{
    const double index = std::trunc(value + 0.5);
    // The negated test also catches NaN, which fails both comparisons, and it runs before the cast
    // because converting an out-of-range double to int is undefined. With count 3, 1.6 becomes 2.1
    // and then index 2, while 2.5 becomes 3 and raises.
    if (!(index >= 0.0 && index < double(count)))
        MV_RAISE(IndexError, "Element index outside the matrix");
    return int(index);
}

}  // namespace

MvEvaluateMatrix::MvEvaluateMatrix() = default;

MvEvaluateMatrix::~MvEvaluateMatrix() = default;

// The zero value is the empty 0 x 0 matrix, for which IsScalar is false, not a 1 x 1 matrix
// holding 0.
MvMatrix MvEvaluateMatrix::Zero() { return MvMatrix(); }

bool MvEvaluateMatrix::IsScalar(const MvMatrix& value) const { return value.GetRows() == 1 && value.GetCols() == 1; }

MvMatrix MvEvaluateMatrix::FromNumber(double x) const
{
    MvMatrix m(1, 1);
    m.GetValueRef(0, 0) = x;
    return m;
}

MvMatrix MvEvaluateMatrix::ParseNumber() { return FromNumber(TokenAsNumber()); }

MvMatrix MvEvaluateMatrix::ParseMatrixLiteral() { return ReadMatrixLiteral(); }

MvMatrix MvEvaluateMatrix::ReadMatrixLiteral()
{
    // Expects the opening bracket as the current token and returns with the closing bracket still
    // current, so the caller has to step past it.
    if (mTokenKind != MvToken::OpenBracket)
        MV_RAISE(FormatErr, nullptr);
    // Elements in row-major order: the first row grows the column count, every later row
    // adds exactly that many, so the flat list is the matrix.
    MvArray<double> values;
    int rows = 1;
    int cols = 1;
    // Both loop bounds grow while the loops run. For rows "1 2" and "3 4", the token after 1 is
    // neither separator nor bracket, so cols becomes 2; the separator after 2 makes rows 2, and
    // the bracket after 4 ends the loop.
    for (int k = 0; k < rows; ++k) {
        NextToken();  // the "[" or the row separator
        for (int l = 0; l < cols; ++l) {
            const MvMatrix element = ParseUnary();
            if (!IsScalar(element))
                MV_RAISE(WrongDataType, "Matrix element is not a number");
            values.Append(element(0, 0));
            if (k == 0 && mTokenKind != MvToken::Separator && mTokenKind != MvToken::CloseBracket)
                ++cols;
        }
        if (mTokenKind == MvToken::Separator)
            ++rows;
    }
    // A later row with too many elements also ends here: the surplus token is no separator, so
    // rows stops growing.
    if (mTokenKind != MvToken::CloseBracket)
        MV_RAISE(FormatErr, nullptr);
    MvMatrix result(rows, cols);
    // There is at least one element, so (0, 0) exists, and the block is contiguous and row-major
    // like the list.
    std::memcpy(&result.GetValueRef(0, 0), values.GetData(), sizeof(double) * size_t(values.GetSize()));
    return result;
}

MvString MvEvaluateMatrix::ToText(const MvMatrix& value, const char* format) const
{
    // Nothing else separates the columns, so a caller's format must bring its own spacing. The
    // default prints rows 1 2 and 3 4 as "[ 1 2; 3 4 ]".
    if (!format)
        format = " %g";
    MvString text("[");
    for (int r = 0; r < value.GetRows(); ++r) {
        if (r > 0)
            text += ";";
        for (int c = 0; c < value.GetCols(); ++c)
            MvAppendDouble(text, format, value(r, c));
    }
    text += " ]";
    return text;
}

MvMatrix MvEvaluateMatrix::CallFunction(const MvString& name, const MvArray<MvMatrix>& args)
{
    const char* f = name.c_str();
    const auto is = [f](const char* text) { return std::strcmp(f, text) == 0; };
    const int count = args.GetSize();
    if (count == 1) {
        const MvMatrix& a = args[0];
        if (is("+"))
            return a;
        if (is("-"))
            return -1.0 * a;
        if (is("!"))
            return PseudoInvertMatrix(a);
        if (is("~") || is("trans"))
            return Transpose(a);
        if (is("inv"))
            return InvertMatrix(a);
        if (is("min"))
            return FromNumber(a.Min());
        if (is("max"))
            return FromNumber(a.Max());
        if (is("sum"))
            return FromNumber(a.Sum());
        if (is("avg"))
            return FromNumber(a.Mean());
        if (is("norm"))
            return FromNumber(a.Norm());
        double result;
        // Tried last and for 1 x 1 arguments only; result is read only when the lookup succeeds.
        if (IsScalar(a) && MvEvaluateDetail::ScalarFunction(f, a(0, 0), result))
            return FromNumber(result);
    } else if (count == 2) {
        const MvMatrix& a = args[0];
        const MvMatrix& b = args[1];
        // Only a number on the right is spread over the elements; a 1 x 1 left operand with a
        // larger right one raises DimMismatch.
        if (is("+"))
            return IsScalar(b) ? a + b(0, 0) : a + b;
        if (is("-"))
            return IsScalar(b) ? a - b(0, 0) : a - b;
        if (is("*")) {
            if (IsScalar(a))
                return a(0, 0) * b;
            if (IsScalar(b))
                return b(0, 0) * a;
            return a * b;
        }
        // The inverse multiplies from the left, so a needs as many rows as b: a 3 x 1 by a 3 x 2
        // gives 2 x 1.
        if (is("/"))
            return IsScalar(b) ? a / b(0, 0) : PseudoInvertMatrix(b) * a;
        if (is("^") || is("pow") || is("powsign")) {
            if (!IsScalar(b))
                MV_RAISE(UndefProc, nullptr);
            const double e = b(0, 0);
            return is("powsign") ? a.PowSigned(e) : is("pow") ? a.Pow(e) : Pow(a, e);
        }
        if (is("=="))
            return FromNumber(a == b ? 1.0 : 0.0);
        // Built-in names are matched first, so a variable called "pow" cannot be indexed this way.
        // Indexes are zero-based, row then column.
        const int variable = mVariables.Find(name);
        if (variable >= 0) {
            if (!IsScalar(a) || !IsScalar(b))
                MV_RAISE(WrongDataType, "Element index is not a number");
            const MvMatrix& m = std::as_const(mVariables.values)[variable];
            return FromNumber(m(ElementIndex(a(0, 0), m.GetRows()), ElementIndex(b(0, 0), m.GetCols())));
        }
    }
    MV_RAISE(UndefProc, nullptr);
}
