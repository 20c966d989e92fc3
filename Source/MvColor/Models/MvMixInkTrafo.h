#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvVector.h"

// Curve types of an ink.
constexpr int kMvInkCurveAuto = 0;      // the measured curve when there is one, else Yule-Nielsen
constexpr int kMvInkCurveMeasured = 5;  // the measured tone curve

// One ink of the print model.
struct MvInkRecord {
    MvVector mColor;  // full tone (100 %), a reflectance spectrum ('refl')
    MvVector mPaper;  // the paper the ink was measured on; empty: the model paper
    // Scattering parameters of the overprint: element 0 the ink's pick-up of the light
    // below, element 1 (default 0.5) the share the layer below takes of it.
    MvVector mSubstrParam = MvVector(1, 0, 0.18);
    double mOpacity = 0.0;           // 0 transparent .. 1 opaque layer
    double mYuleNielsenGamma = 2.0;  // exponent n of the tone interpolation
    double mCurveCorrection = 0.0;   // tone-value correction c: v = x + c x (1 - x)
    int32_t mCurveType = kMvInkCurveAuto;
    MvVector mCurvePositions;  // tone of each measured step in percent, rising
    MvMatrix mCurveColors;     // Lab of each measured step, one column per step
};

// The print model: one amount per ink (device channel i is ink i, 0..100 % or normalised
// 0..1) gives the colour of the print, each ink laid as a semi-transparent layer over
// what lies below it, the first ink of the order lowest. Tone colours come from the
// Yule-Nielsen interpolation between paper and full tone, or from a measured tone curve.
// Source type: the device type of the ink count; destination: the inks' type ('refl').
//
// Threads: predictions only read the model, so several threads may apply one model while
// nobody changes it.
class MV_EXPORT MvMixInkTrafo : public MvTrafo {
    MV_DECLARE_CLASS(MvMixInkTrafo)
public:
    // No ink; the paper an ideal white (36 values 1.0, 'refl').
    MvMixInkTrafo();
    ~MvMixInkTrafo() override;

    int GetSrcDim() const override;                        // the ink count
    int GetDstDim(int srcDim) const override;              // ink 0's colour, else the paper's
    int GetSrcColorType() const override;                  // no ink: MvErr::DimMismatch
    int GetDstColorType(int srcColorType) const override;  // ink 0's colour, else the paper's
    bool Prepare(int srcColorType) override;               // true
    // Mix without an ink order.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    // Inks. An ink index outside the inks is MvErr::IndexError in every accessor; for
    // the getters of numbers a negative index means the mean over all inks (0 without
    // inks), for the setters every ink.
    int GetInkCount() const { return mInks.GetSize(); }
    // Appends an ink and returns its index. A colour whose type is not a known colour
    // type is MvErr::ArgErr; on any error no ink is added.
    int AddInk(const MvVector& color, const MvVector& paper);
    // Colour and paper stored as reflectance spectra; an empty paper: the model paper.
    void SetInk(int ink, const MvVector& color, const MvVector& paper);
    const MvVector& GetInkColor(int ink) const;
    // The ink's own paper, or the model paper.
    const MvVector& GetInkPaper(int ink) const;
    double GetOpacity(int ink) const;
    double GetYuleNielsenGamma(int ink) const;
    double GetCurveCorrection(int ink) const;
    // No range check: callers that fit keep the values in range.
    void SetOpacity(int ink, double value);
    void SetYuleNielsenGamma(int ink, double value);
    void SetCurveCorrection(int ink, double value);
    int GetCurveType(int ink) const;
    // For a negative index the mean of each element over the inks that have it; without
    // inks the default (0.18).
    MvVector GetSubstrParam(int ink) const;
    // An empty vector stands for the default (one value 0.18).
    void SetSubstrParam(int ink, const MvVector& value);
    // The measured tone curve: positions in percent, rising, one per column of the Lab
    // colours; the curve type stays. Counts that differ, or a single step, are MvErr::ArgErr;
    // two empty arguments remove the curve.
    void SetToneCurve(int ink, const MvVector& positions, const MvMatrix& colors);
    const MvVector& GetCurvePositions(int ink) const;
    const MvMatrix& GetCurveColors(int ink) const;

    // The model paper ('refl').
    const MvVector& GetPaper() const { return mPaper; }
    void SetPaper(const MvVector& paper);

    // Replaces the record of ink by sourceInk's of source; a null source does nothing, an
    // ink outside this model's inks is MvErr::ArgErr.
    virtual void CopyInk(int ink, const MvMixInkTrafo* source, int sourceInk);
    // The table of paper, inks and their parameters as text.
    virtual MvString& Dump(MvString& out) const;
    // The sum of the full tones, each scaled by its amount, as reflectance when both the
    // amounts and the inks are spectra, else as XYZ. Empty amounts give an empty vector.
    virtual MvVector& MixAdditive(MvVector& out, const MvVector& amounts) const;
    // The print of the amounts: order[i] is the ink printed at position i, channels from
    // the order's length on follow in their own sequence. An amount channel without an
    // ink is MvErr::IndexError.
    virtual MvVector& Mix(MvVector& out, const MvVector& amounts, const MvArray<int>& order) const;
    virtual MvVector& Mix(MvVector& out, const MvVector& amounts) const;
    // The colour of one ink alone at tone 0..1 on its paper, in the type of its colour.
    virtual MvVector& GetToneColor(MvVector& out, int ink, double tone) const;
    // a + b, both as reflectance when both are spectra, else as XYZ.
    virtual MvVector& Combine(MvVector& out, const MvVector& a, const MvVector& b) const;
    // Measured tone curves (type 5) of ink (-1: every ink) from the model's own tone
    // colours, spaced by a linearization with the colour-difference method; method -1
    // does nothing. The curve correction becomes 0.
    virtual void CalcLinearizationCurves(int ink, int differenceMethod);

protected:
    // The Yule-Nielsen mix of ink and paper at tone v with exponent n, 'refl'.
    static MvVector YuleNielsenInterpolate(const MvVector& ink, const MvVector& paper, double v, double n);
    // under with one layer of ink on it: inkTone the ink's colour at its tone, x the
    // opaque share (opacity x amount), inkFull its full tone (empty: inkTone), inkPaper
    // the paper it was measured on (empty: paper). As reflectance when under or inkTone
    // is a spectrum, else as XYZ.
    static MvVector OverprintLayer(const MvVector& under, const MvVector& inkTone, const MvVector& paper, double x,
        const MvVector& inkFull, const MvVector& substrParam, const MvVector& inkPaper);
    void RemoveAllInks() { mInks.RemoveAll(); }

private:
    const MvInkRecord& Ink(int ink) const { return mInks[ink]; }
    MvInkRecord& Ink(int ink) { return mInks[ink]; }
    bool HasMeasuredCurve(const MvInkRecord& record) const;

    MvArray<MvInkRecord> mInks;  // ink i is device channel i
    MvVector mPaper;             // the model paper, 'refl'
};
