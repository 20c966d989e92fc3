#pragma once

#include <memory>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvVector.h"

class MvEvaluateDouble;
class MvEvaluateMatrix;

// A transform whose mapping is a formula text. The channel values of a colour go into
// formula variables, the formula runs, and the output is read back from variables.
//
// A formula without a "[" token runs on the number evaluator, either per channel (it
// reads and assigns "xi"; "yi" holds the matching parameter) or on the whole colour
// ("x0", "x1", ... and the parameters "y0", "y1", ...); a per-channel formula runs once
// per channel and then once more over the whole colour. A formula with a "[" runs on the
// matrix evaluator with the colour as the column "x" (and the parameters as "y"), and
// the output is column 0 of "x" afterwards.
//
// Variables stay in the evaluators for the transform's whole life, so a caller's
// SetVariable works as a constant of the formula. Apply changes the evaluators: one
// transform serves one thread at a time.
class MV_EXPORT MvEvaluateTrafo : public MvTrafo {
    MV_DECLARE_CLASS(MvEvaluateTrafo)
public:
    // A character of the formula that begins no token is MvErr::FormatErr.
    explicit MvEvaluateTrafo(const MvString& formula);
    MvEvaluateTrafo(const MvEvaluateTrafo&) = delete;
    MvEvaluateTrafo& operator=(const MvEvaluateTrafo&) = delete;
    ~MvEvaluateTrafo() override;

    // The output keeps the input's dimension and colour type (number evaluator), or
    // takes the row count of "x" and the input's colour type (matrix evaluator). Errors
    // of the evaluators pass out unchanged and leave the transform usable.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    // Every column through Apply(in), without skipping repeated columns (a formula may
    // draw random numbers or keep state). Progress between columns only, at most every
    // 200 ms. A result whose dimension differs from the first one's is MvErr::IndexError.
    MvMatrix ApplyMatrix(const MvMatrix& in, MvProgress* progress = nullptr) override;
    // "Type" and "Formula". Read replaces the formula (its variables are cleared, as in a
    // transform built from it); a formula that fails to scan is MvErr::FormatErr and changes
    // nothing.
    void Read(MvDataBase& db) override;
    void Write(MvDataBase& db) const override;

    // Variables of the active evaluator; the matrix evaluator holds a 1 x 1 matrix and
    // answers its element (0, 0). A name that is not set is MvErr::StringInvalid.
    virtual void SetVariable(const MvString& name, double value);
    virtual double GetVariable(const MvString& name);
    // Whether the formula mentions the name as a name token (outside comments).
    virtual bool UsesName(const MvString& name);

    const MvString& GetFormula() const { return mFormula; }
    bool UsesMatrices() const { return mUsesMatrices; }

protected:
    // Stores the formula in both evaluators after scanning it; MvErr::FormatErr leaves the
    // transform as it was.
    void SetFormula(const MvString& formula);

private:
    MvVector TransformNumbers(const MvVector& in);
    MvVector TransformMatrix(const MvVector& in);

    MvString mFormula;
    std::unique_ptr<MvEvaluateDouble> mNumbers;
    std::unique_ptr<MvEvaluateMatrix> mMatrices;
    MvVector mParameters;  // "yi", "y0", ... or "y"; nothing fills it yet
    bool mUsesMatrices = false;
};

// A formula transform between fixed dimensions and colour types, as the ICC profile
// classes build them from formula tags: the input is resized to the larger of the two
// dimensions (new channels 0) before the formula runs, the output to the destination
// dimension, and the output takes the destination colour type.
class MV_EXPORT MvEvaluateTypeTrafo : public MvEvaluateTrafo {
    MV_DECLARE_CLASS(MvEvaluateTypeTrafo)
public:
    MvEvaluateTypeTrafo(const MvString& formula, int srcDim, int dstDim, int srcColorType, int dstColorType);
    ~MvEvaluateTypeTrafo() override;

    int GetSrcDim() const override { return mSrcDim; }
    int GetDstDim(int /*srcDim*/) const override { return mDstDim; }
    int GetSrcColorType() const override { return mSrcColorType; }
    int GetDstColorType(int /*srcColorType*/) const override { return mDstColorType; }
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    // Adds "SrcDim", "DstDim", "SrcColorType" and "DstColorType" (decimal codes). Read
    // takes missing keys as they are now; a dimension outside 0..kMaxDim is MvErr::FormatErr.
    void Read(MvDataBase& db) override;
    void Write(MvDataBase& db) const override;

    // Bound of the dimensions a stored transform may ask for.
    static constexpr int kMaxDim = 4096;

private:
    int mSrcDim;
    int mDstDim;
    int mSrcColorType;
    int mDstColorType;
};
