#pragma once

#include "MvColor/Models/MvMixInkTrafo.h"
#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvMinimize.h"
#include "MvMath/MvVector.h"

// Fit flags of Calculate and FitParameters; combine by or.
enum MvInkFitFlag : int {
    FitFlagToneCurves = 0x1,        // tone curves from the single-ink ramps; may extrapolate the paper
    FitFlagOpacity = 0x2,           // fit the opacity
    FitFlagSubstrParam = 0x4,       // fit the substrate parameters
    FitFlagInkOrder = 0x8,          // try four ink orders and keep the best
    FitFlagAllInksOnly = 0x10,      // one parameter set for all inks, no per-ink fits
    FitFlagBlackFirst = 0x20,       // the black ink printed first
    FitFlagGamma = 0x40,            // fit the Yule-Nielsen exponent
    FitFlagCurveCorrection = 0x80,  // fit the curve correction
    FitFlagOpacityFromBlack = 0x100,  // with FitFlagBlackFirst: opacities from overprints on black
    FitFlagCMYBlack = 0x200,        // the dark reference is the three-colour black
};

// Fit ranges: the parameters never leave them.
constexpr double kMinYuleNielsenGamma = 0.25;
constexpr double kMaxYuleNielsenGamma = 4.0;
constexpr double kMaxCurveCorrection = 1.0;  // the range is -1..1

// The print model with an ink order of its own: position p of the order holds the
// channel printed p-th, the first lowest; channels from the order's length on follow in
// their own sequence. The identity order is stored empty.
//
// Threads: as MvMixInkTrafo; SetInkOrder must not run while another thread applies the
// model.
class MV_EXPORT MvSubtractiveInkTrafo : public MvMixInkTrafo {
    MV_DECLARE_CLASS(MvSubtractiveInkTrafo)
public:
    MvSubtractiveInkTrafo();
    ~MvSubtractiveInkTrafo() override;

    using MvMixInkTrafo::Mix;

    // Mix in the model's order.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    // The table of MvMixInkTrafo, then "Ink Order: " and the channels joined by " / ",
    // or "-" for the identity.
    MvString& Dump(MvString& out) const override;

    // under with ink printed on it at amount 0..1: inkColor is its colour at that tone,
    // or empty for the model's tone colour. Amounts at or below 0.001 give under.
    virtual MvVector& Overprint(MvVector& out, const MvVector& under, int ink, double amount,
        const MvVector& inkColor) const;

    // Builds the model from a chart: D the device values (one patch per column, 0..100),
    // M their measured colours (any type ColorConvert takes). Defaults, InitInks, black
    // first and opacity from black when asked, then FitParameters.
    virtual void Calculate(const MvMatrix& D, const MvMatrix& M, int flags);
    // Calculate on the nodes of a three-step device grid (paper, single channels, two-
    // channel patches and cube corners) mapped by trafo; null: two empty matrices.
    virtual void CalculateFromTrafo(MvTrafo* trafo, int flags);
    // The fits selected by flags, on an initialised model.
    virtual void FitParameters(const MvMatrix& D, const MvMatrix& M, int flags);

    // Paper, ink colours and (FitFlagToneCurves) tone curves of ink (-1: all) from the
    // chart; channels beyond the ink count add inks.
    void InitInks(int ink, const MvMatrix& D, const MvMatrix& M, int flags);
    // Yule-Nielsen exponent and / or curve correction from the single-ink patches, shared
    // by all inks, then (without FitFlagAllInksOnly) per ink.
    void FitCurves(const MvMatrix& D, const MvMatrix& M, int flags);
    // Opacity and / or substrate parameters of ink t (-1: shared) from the overprints in
    // which t lies on top; returns the final error (0 when no patch is left).
    double FitOpacityAndParam(const MvMatrix& D, const MvMatrix& M, int flags, int t);
    // The shared fit, then every ink but the lowest alone; returns the summed error.
    double FitOpacityAndParamInOrder(const MvMatrix& D, const MvMatrix& M, int flags);
    // Tries the four order candidates and keeps the best one with its parameters.
    void FitInkOrder(const MvMatrix& D, const MvMatrix& M, int flags);
    // 0 identity, 1 by rising L* of the inks, 2 by falling L*, 3 black (3) first.
    MvArray<int> GetInkOrderCandidate(int method) const;
    // Puts the black ink (found by its colour) first in the order.
    void MoveBlackFirst();
    // Opacity of ink (-1: all) from its overprint on the dark reference; returns the
    // number of inks set (0 without paper or dark patches).
    int EstimateOpacityFromBlack(const MvMatrix& D, const MvMatrix& M, int ink, int flags);

    // Not checked against the ink count: a channel without an ink is MvErr::IndexError when the
    // model is applied.
    void SetInkOrder(const MvArray<int>& order);
    const MvArray<int>& GetInkOrder() const { return mInkOrder; }

private:
    MvArray<int> mInkOrder;  // empty: the identity
};

// Patches of D in which channel i is above 25 % over at least one channel above 25 %
// printed before i in order.
MV_EXPORT int CountOverprintPatches(const MvMatrix& D, int i, const MvArray<int>& order);

// The error of the model's parameters over a chart: per patch the DeltaE-76 between the
// measured and the predicted colour, the error their sum of squares. Evaluate stores the
// parameters in the model (clamped to their fit ranges) before it predicts.
class MV_EXPORT MvInkModelErrorFunc : public MvErrorFunc {
public:
    // Holds a reference to model (null: MvErr::PtrInvalid on use); D and M are shared.
    MvInkModelErrorFunc(MvSubtractiveInkTrafo* model, const MvMatrix& D, const MvMatrix& M, int flags, int ink);
    double Evaluate(MvVector& residual, MvVector& params) override;
    // Clamps params in place and stores them in the model.
    virtual void ApplyParameters(MvVector& params) = 0;
    virtual MvVector GetStartParameters() const = 0;
    void SetFlags(int flags) { mFlags = flags; }

protected:
    MvSubtractiveInkTrafo& Model() const;

    MvObjectPtr<MvSubtractiveInkTrafo> mModel;
    MvMatrix mDevice;
    MvMatrix mMeasured;
    MvMatrix mMeasuredLab;
    int mFlags;
    int mInk;  // -1: all inks
};

// Yule-Nielsen exponent (FitFlagGamma) and / or curve correction (FitFlagCurveCorrection).
class MV_EXPORT MvCurveErrorTrafo : public MvInkModelErrorFunc {
public:
    using MvInkModelErrorFunc::MvInkModelErrorFunc;
    void ApplyParameters(MvVector& params) override;
    MvVector GetStartParameters() const override;
};

// Opacity (FitFlagOpacity) and / or substrate parameters (FitFlagSubstrParam), all 0..1.
class MV_EXPORT MvOpacityAndParamErrorTrafo : public MvInkModelErrorFunc {
public:
    using MvInkModelErrorFunc::MvInkModelErrorFunc;
    void ApplyParameters(MvVector& params) override;
    MvVector GetStartParameters() const override;
};
