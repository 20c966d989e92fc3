/*
 * Transforms vectors by running a formula whose variables hold the channels, then reading the same
 * variables back as the result. SetFormula picks the evaluator: a formula containing "[" works on
 * whole matrices through TransformMatrix, any other on single numbers through TransformNumbers.
 * Both evaluators belong to the object and keep their variables between calls, so a transform
 * changes state and calls on one object must not overlap. ApplyMatrix sends a matrix through
 * column by column, and MvEvaluateTypeTrafo adds fixed dimensions and colour types around the same
 * path.
 */
#include "MvMath/MvEvaluateTrafo.h"

#include <algorithm>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvEvaluate.h"
#include "MvMath/MvMatrixEvaluate.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvProgress.h"

MV_IMPLEMENT_CLASS(MvEvaluateTrafo, MvTrafo)
MV_IMPLEMENT_CLASS(MvEvaluateTypeTrafo, MvEvaluateTrafo)

namespace {

// Milliseconds between progress reports of ApplyMatrix.
constexpr uint32_t kProgressIntervalMs = 200;

// "x0", "y12", ...
MvString IndexedName(char letter, int index) { return MvString::Format("%c%d", letter, index); }

}  // namespace

// ---- MvEvaluateTrafo ----

MvEvaluateTrafo::MvEvaluateTrafo(const MvString& formula) :
    mNumbers(std::make_unique<MvEvaluateDouble>()), mMatrices(std::make_unique<MvEvaluateMatrix>())
{
    SetFormula(formula);
}

MvEvaluateTrafo::~MvEvaluateTrafo() = default;

void MvEvaluateTrafo::SetFormula(const MvString& formula)
{
    // The scans run on a scratch evaluator, so a formula with a bad byte changes nothing.
    MvEvaluateDouble scanner;
    scanner.SetFormula(formula);
    scanner.SkipTo(MvToken::Name, "xi");
    // One "[" anywhere in the code selects the matrix evaluator. A bracket behind '#' does not
    // count, because the tokenizer skips comments.
    const bool usesMatrices = scanner.SkipTo(MvToken::OpenBracket, MvString());
    mFormula = formula;
    mNumbers->SetFormula(formula);
    mMatrices->SetFormula(formula);
    mUsesMatrices = usesMatrices;
}

MvVector MvEvaluateTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    return mUsesMatrices ? TransformMatrix(in) : TransformNumbers(in);
}

// Runs the formula once per channel if it mentions "xi", then once more with all channels as x0,
// x1 and so on. "xi = xi * 2" turns (1, 2) into (2, 4) in the first pass; the last run does not
// touch x0 and x1, so (2, 4) is the result.
MvVector MvEvaluateTrafo::TransformNumbers(const MvVector& in)
{
    MvEvaluateDouble& e = *mNumbers;
    MvVector out(in);
    const int n = in.GetDim();
    const int p = mParameters.GetDim();
    // Per-channel pass: scanned on every call, as the formula is read anew each time.
    if (n > 0 && e.SkipTo(MvToken::Name, "xi")) {
        for (int i = 0; i < n; ++i) {
            e.SetVariable("xi", in[i]);
            if (i < p)
                e.SetVariable("yi", mParameters[i]);
            e.Evaluate();
            out[i] = e.GetVariable("xi");
        }
    }
    // The last run starts from the output of the per-channel pass, not from the input.
    for (int i = 0; i < n; ++i)
        e.SetVariable(IndexedName('x', i), out[i]);
    for (int j = 0; j < p; ++j)
        e.SetVariable(IndexedName('y', j), mParameters[j]);
    e.Evaluate();
    // A channel the formula does not assign keeps its value: "x0 = x1" turns (1, 2) into (2, 2).
    for (int i = 0; i < n; ++i)
        out[i] = e.GetVariable(IndexedName('x', i));
    return out;
}

MvVector MvEvaluateTrafo::TransformMatrix(const MvVector& in)
{
    MvEvaluateMatrix& e = *mMatrices;
    e.SetVariable("x", MvMatrix(in));
    // Without parameters "y" is not set here, so a formula that reads it raises StringInvalid
    // unless the variable was set before.
    if (mParameters.GetDim() > 0)
        e.SetVariable("y", MvMatrix(mParameters));
    e.Evaluate();
    // The formula may give x another shape; its first column is the result.
    MvVector out = e.GetVariable("x").GetColumn(0);
    out.SetColorType(in.GetColorType());
    return out;
}

MvMatrix MvEvaluateTrafo::ApplyMatrix(const MvMatrix& in, MvProgress* progress)
{
    MvMatrix out;
    const int n = in.GetCols();
    if (n <= 0) {
        out.SetColorType(GetDstColorType(in.GetColorType()));
        return out;
    }
    uint32_t start = GetClock();
    // The first column is transformed ahead of the loop because its result fixes the row count and
    // colour type of the output.
    const MvVector first = Apply(in.GetColumn(0));
    out.SetSize(first.GetDim(), n);
    out.SetColorType(first.GetColorType());
    out.SetColumn(0, first);
    for (int i = 1; i < n; ++i) {
        if (progress && GetElapsedClock(start) > kProgressIntervalMs) {
            // The loop is entered only for n of 2 or more, so the divisor is at least 1; the last
            // column would report exactly 1.
            progress->SetProgress(double(i) / double(n - 1));
            start = GetClock();
        }
        out.SetColumn(i, Apply(in.GetColumn(i)));
    }
    return out;
}

void MvEvaluateTrafo::Read(MvDataBase& db)
{
    MvTrafo::Read(db);
    const MvString formula = db.GetString("Formula", mFormula);
    SetFormula(formula);
    // Cleared after SetFormula, so a formula it rejects leaves the old variables in place.
    mNumbers->ClearVariables();
    mMatrices->ClearVariables();
}

void MvEvaluateTrafo::Write(MvDataBase& db) const
{
    MvTrafo::Write(db);
    db.SetString("Formula", mFormula);
}

// Reaches just the evaluator in use. If a later SetFormula switches to the other kind, the
// variable has to be set again.
void MvEvaluateTrafo::SetVariable(const MvString& name, double value)
{
    if (mUsesMatrices)
        mMatrices->SetVariable(name, mMatrices->FromNumber(value));
    else
        mNumbers->SetVariable(name, value);
}

double MvEvaluateTrafo::GetVariable(const MvString& name)
{
    // A matrix variable is reported by its top left element.
    if (mUsesMatrices)
        return mMatrices->GetVariable(name)(0, 0);
    return mNumbers->GetVariable(name);
}

// Whole names are compared, so "x1" is not found in "x10". The scan moves the evaluator's read
// position, which the next Evaluate resets.
bool MvEvaluateTrafo::UsesName(const MvString& name)
{
    if (mUsesMatrices)
        return mMatrices->SkipTo(MvToken::Name, name);
    return mNumbers->SkipTo(MvToken::Name, name);
}

// ---- MvEvaluateTypeTrafo ----

MvEvaluateTypeTrafo::MvEvaluateTypeTrafo(const MvString& formula, int srcDim, int dstDim, int srcColorType,
    int dstColorType) :
    MvEvaluateTrafo(formula),
    mSrcDim(srcDim), mDstDim(dstDim), mSrcColorType(srcColorType), mDstColorType(dstColorType)
{
}

MvEvaluateTypeTrafo::~MvEvaluateTypeTrafo() = default;

MvVector MvEvaluateTypeTrafo::Transform(const MvVector& in, MvTrafoInfo** info)
{
    // Every channel variable of either side exists, whatever the input's own dimension.
    MvVector sized(in);
    // Going from 3 to 4 channels, the vector gets 4 so that the formula can assign x3; going from
    // 4 to 3, it keeps x3 readable and the result is cut to 3 below.
    sized.SetDim(std::max(mSrcDim, mDstDim));
    MvVector out = MvEvaluateTrafo::Transform(sized, info);
    out.SetDim(mDstDim);
    out.SetColorType(mDstColorType);
    return out;
}

void MvEvaluateTypeTrafo::Read(MvDataBase& db)
{
    const int srcDim = db.GetInt("SrcDim", mSrcDim);
    const int dstDim = db.GetInt("DstDim", mDstDim);
    // Checked before the base class reads, so dimensions out of range leave the formula and its
    // variables as they were.
    if (srcDim < 0 || srcDim > kMaxDim || dstDim < 0 || dstDim > kMaxDim)
        MV_RAISE(FormatErr, "Formula transform dimension out of range");
    const int srcColorType = db.GetInt("SrcColorType", mSrcColorType);
    const int dstColorType = db.GetInt("DstColorType", mDstColorType);
    MvEvaluateTrafo::Read(db);  // may fail: the dimensions are taken only afterwards
    mSrcDim = srcDim;
    mDstDim = dstDim;
    mSrcColorType = srcColorType;
    mDstColorType = dstColorType;
}

void MvEvaluateTypeTrafo::Write(MvDataBase& db) const
{
    MvEvaluateTrafo::Write(db);
    db.SetInt("SrcDim", mSrcDim);
    db.SetInt("DstDim", mDstDim);
    db.SetInt("SrcColorType", mSrcColorType);
    db.SetInt("DstColorType", mDstColorType);
}
