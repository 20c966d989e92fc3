#pragma once

#include <cstdint>

#include "MvColor/Science/MvColorDifference.h"
#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvMinSqrTrafo.h"
#include "MvMath/MvVector.h"
#include "MvMath/MvVectorLinearization.h"

class MvFileSpec;
class MvProgress;

// WriteChart modes.
constexpr int kMvChartSteps11 = 0;  // any mode other than 1
constexpr int kMvChartSteps51 = 1;

// Per-channel tone curves of a colour type: the curves work on channel values normalised
// to 0..1 between the bounds of the input's colour type, inputs and outputs stay in the
// type's own range. The curve count follows the colour type.
class MV_EXPORT MvColorLinearization : public MvVectorLinearization {
    MV_DECLARE_CLASS(MvColorLinearization)
public:
    MvColorLinearization();  // type 0, no curves
    explicit MvColorLinearization(int colorType);  // one identity curve per channel
    ~MvColorLinearization() override;

    using MvVectorLinearization::ApplyMatrix;
    using MvVectorLinearization::ReadACV;

    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;
    // The frame: to 0..1 by the input's colour type when it has a class, curve i on value
    // i, back to the type. Fewer values than curves is MvErr::IndexError.
    MvVector ApplyCurves(const MvVector& in) const override;
    MvVector ApplyInverseCurves(const MvVector& in) const override;
    // The same frame over whole matrices (one colour per column), with table curves
    // evaluated in one pass.
    MvMatrix ApplyMatrix(const MvMatrix& in, MvProgress* progress = nullptr) override;
    // The base reader, then "RGB " for three curves, else the device type of the count.
    void ReadACV(const MvFileSpec& file, int flags) override;

    // Stores the type and sets the curve count to its channel count.
    virtual void SetColorType(int colorType);
    // A chart of 11 (or 51) steps: the nominal values as 'GRAY', then every channel's
    // curve output in the colour type. For a 'GRAY' linearization the second data set
    // replaces the first (same type), so that chart holds the curve values alone.
    virtual void WriteChart(const MvFileSpec& file, int mode);
    // The colour type and curves from a chart: nominal values in a one-row first data set
    // (else MvErr::FormatErr), one measured row per channel in the second (fewer data sets or
    // rows: MvErr::IndexError). A failed read leaves the linearization unchanged.
    virtual void ReadChart(const MvFileSpec& file);
    int GetColorType() const { return mColorType; }

private:
    int32_t mColorType = 0;
};

// Flags of MvCalcColorLinearization.
constexpr int kMvLinearizeCommonRamp = 1;  // channels 0..2 from the ramp of all three together

// Tone curves from measured ramps: for each device channel the patches on the ramp from
// the type's white to the channel's solid (or the common ramp of the first three
// channels), their relative device positions and relative responses by a colour
// difference, and a 256-entry curve from response to device value that linearizes the
// device. The calculator keeps its own copies of the data (sharing the caller's values).
class MV_EXPORT MvCalcColorLinearization {
public:
    explicit MvCalcColorLinearization(int flags = 0);
    MvCalcColorLinearization(const MvMatrix& device, const MvMatrix& measured, int flags);
    MvCalcColorLinearization(const MvCalcColorLinearization&) = delete;
    MvCalcColorLinearization& operator=(const MvCalcColorLinearization&) = delete;
    virtual ~MvCalcColorLinearization();

    void SetData(const MvMatrix& device, const MvMatrix& measured);
    // The colour-difference method of the response; a negative one is ignored.
    void SetDifferenceType(int method);
    void SetDifferenceMethod(int method) { SetDifferenceType(method); }
    int GetDifferenceType() const { return mDifference.GetType(); }

    // Fills the target: one curve per device channel, linear where a ramp has two patches
    // or fewer. Null does nothing.
    virtual void Calculate(MvVectorLinearization* target);
    // Stores the curve of one channel from its sample positions x and responses y
    // (percent, first pair 0).
    virtual void FitChannel(int channel, const MvVector& x, const MvVector& y, MvVectorLinearization* target);
    // The channel's curve becomes a 256-entry smooth spline table giving b from a.
    virtual void SetCurve(int channel, const MvVector& a, const MvVector& b, MvVectorLinearization* target);
    // Values limited to the first..last range, then sorted with steps of at least step.
    virtual void SmoothResponse(MvVector& values, double step);

    void ExtractRamp(int channel, const MvMatrix& device, const MvMatrix& measured, MvMatrix& deviceRamp,
        MvMatrix& measuredRamp) const;
    // The patches within 0.01 of the line through start and end, by distance from start.
    void SelectRampPatches(const MvVector& start, const MvVector& end, const MvMatrix& device,
        const MvMatrix& measured, MvMatrix& deviceRamp, MvMatrix& measuredRamp) const;
    // Relative device positions x and responses y in percent; a patch that does not move
    // x on by more than minStep is skipped.
    void ComputeResponse(int channel, const MvMatrix& deviceRamp, const MvMatrix& measuredRamp, MvVector& x,
        MvVector& y, double minStep) const;

protected:
    MvMatrix mDevice;
    MvMatrix mMeasured;
    MvColorDifference mDifference;
    double mSmoothingStep = 0.0001;
    int mFlags;
};

// The response curves themselves: device value to relative response, unsmoothed.
class MV_EXPORT MvCalcLinearizationCurves : public MvCalcColorLinearization {
public:
    MvCalcLinearizationCurves(const MvMatrix& device, const MvMatrix& measured, int flags);
    void FitChannel(int channel, const MvVector& x, const MvVector& y, MvVectorLinearization* target) override;
};

// The test chart of a linearization: each channel alone from the white to full strength,
// then the first three channels together, in steps (steps < 2: 21 default steps, finer
// near the ends). Returns out.
MV_EXPORT MvMatrix& MakeLinearizationChart(MvMatrix& out, int colorType, int steps);
inline MvMatrix GetToneSteps(int colorType, int steps)
{
    MvMatrix out;
    return MakeLinearizationChart(out, colorType, steps);
}

// The per-channel curves of a transform whose source and destination types agree
// (else MvErr::ArgErr), sampled at 256 points; null for no transform or no source channels.
// The caller owns the one reference of the result.
MV_EXPORT MvColorLinearization* LinearizationFromTrafo(MvTrafo* trafo);
// Keeps every step of every table curve between low and high times its mean step.
MV_EXPORT void LimitLinearizationSlopes(MvVectorLinearization* linearization, double low, double high);
// Refits the table curves (of one channel, or all for -1) through fewer nodes: from 100
// at strength 0 down to 2 at strength 1; strength 0 or less changes nothing.
MV_EXPORT void SmoothLinearization(MvVectorLinearization* linearization, double strength, int channel);
// The node count SmoothLinearization uses for a strength.
MV_EXPORT int SmoothingNodeCount(double strength);

// The least-squares polynomial transform that chooses its degree when fitted: it grows
// with the number of points, is capped by the maximum degree and by a term limit per
// source dimension, and a degree above 1 stays only when it fits better than the linear
// fit.
class MV_EXPORT MvColorMinSqrTrafo : public MvMinSqrTrafo {
    MV_DECLARE_CLASS(MvColorMinSqrTrafo)
public:
    MvColorMinSqrTrafo() = default;
    ~MvColorMinSqrTrafo() override;

    void SetMaxDegree(int degree) { mMaxDegree = degree; }
    void SetOrder(int degree) { SetMaxDegree(degree); }
    int GetMaxDegree() const { return mMaxDegree; }
    // The degree the last fit kept (-1 before a fit).
    int GetDegree() const { return mDegree; }
    void Fit(const MvMatrix& src, const MvMatrix& dst, const MvMatrix& weights, MvProgress* progress) override;

    // The candidate degree for points of srcDim channels (of srcColorType) and count
    // points, before comparing fits.
    static int CandidateDegree(int srcDim, int srcColorType, int count, int maxDegree);

private:
    int32_t mMaxDegree = 5;
    int32_t mDegree = -1;
};
