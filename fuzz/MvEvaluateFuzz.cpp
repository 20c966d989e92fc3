// Both formula evaluators and the formula transform over arbitrary text: every formula
// must end in a value or an MvError (no crash, no stack overflow, no read outside the
// text), a failure must leave the evaluator usable, and the token scans must agree with
// evaluation about bad bytes.
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvMath/MvEvaluate.h"
#include "MvMath/MvEvaluateTrafo.h"
#include "MvMath/MvMatrixEvaluate.h"

namespace {

// Matrix products grow with the cube of the literal sizes; short texts keep runs fast.
constexpr size_t kMaxInput = 1024;

template <class Evaluator>
void Run(Evaluator& e, const MvString& text)
{
    bool failed = false;
    try {
        e.EvaluateText(text, true);
    } catch (const MvError&) {
        failed = true;
    }
    e.EvaluateText(text, false);  // never throws
    try {
        e.SetFormula(text);
        e.SkipTo(MvToken::Name, "xi");
        e.SkipTo(MvToken::OpenBracket, "");
    } catch (const MvError& err) {
        // A byte that begins no token fails evaluation as well.
        if (err.GetCode() != MvErr::FormatErr || !failed)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const MvString text(reinterpret_cast<const char*>(data), int(size));

    MvEvaluateDouble numbers;
    numbers.SetVariable("x0", 0.25);
    numbers.SetVariable("xi", 0.5);
    Run(numbers, text);
    if (numbers.EvaluateText("1 + 1", true) != 2.0)
        std::abort();

    MvEvaluateMatrix matrices;
    MvMatrix x(3, 1);
    x.GetValueRef(1, 0) = 2.0;
    matrices.SetVariable("x", x);
    Run(matrices, text);
    const MvMatrix two = matrices.EvaluateText("[1 1] * [1; 1]", true);
    if (!matrices.IsScalar(two) || two(0, 0) != 2.0)
        std::abort();
    matrices.ToText(matrices.EvaluateText(text, false));

    try {
        MvEvaluateTypeTrafo trafo(text, 3, 3, MV_FOURCC('R', 'G', 'B', ' '), MV_FOURCC('L', 'a', 'b', ' '));
        MvMatrix colours(3, 2);
        colours.GetValueRef(0, 1) = 1.0;
        try {
            const MvMatrix out = trafo.ApplyMatrix(colours);
            if (out.GetRows() != 3 || out.GetCols() != 2)
                std::abort();
        } catch (const MvError&) {
        }
    } catch (const MvError& err) {
        if (err.GetCode() != MvErr::FormatErr)
            std::abort();
    }
    return 0;
}
