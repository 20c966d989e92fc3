#pragma once

#include "MvColor/Science/MvColorDifference.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvMinimize.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvVector.h"

class MvInvColorTrafo;

// The numeric inverse of a held forward transform: dimensions and colour types swapped,
// Transform a pattern search from zeros for the input whose forward result is nearest
// (Euclidean) to the target.
class MV_EXPORT MvInvTrafo : public MvUseTrafo {
    MV_DECLARE_CLASS(MvInvTrafo)
public:
    MvInvTrafo() = default;
    MvInvTrafo(MvTrafo* forward, bool adopt) : MvUseTrafo(forward, adopt) {}

    using MvUseTrafo::Apply;

    int GetSrcDim() const override;
    int GetDstDim(int srcDim) const override;
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;
    // The forward transform's Prepare for its own input type; true without one.
    bool Prepare(int srcColorType) override;
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override { return Transform(in, info); }
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    bool SupportsPixels8() const override { return false; }
    bool SupportsPixels16() const override { return false; }
    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;
    void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;

    // Zeros of the destination dimension and type.
    virtual MvVector NewStartVector() const;
};

// The per-call state of an MvInvColorTrafo in the caller's info chain: target, start point
// (kept for later calls with the same chain), the last error and the steps in force.
class MV_EXPORT MvInvColorTrafoInfo : public MvTrafoInfo {
    MV_DECLARE_CLASS(MvInvColorTrafoInfo)
public:
    // Holds a reference on owner unless adopt.
    MvInvColorTrafoInfo(MvInvColorTrafo* owner, bool adopt);
    ~MvInvColorTrafoInfo() override;

    MvInvColorTrafo* owner;
    MvTrafoInfo** chainHead = nullptr;  // null for a temporary info
    MvVector target;
    MvVector start;
    MvVector preferredDevice;
    double lastError = -1.0;
    double stepSize = -1.0;
    double minStep = -1.0;
    double rho = -1.0;
};

// The error of device values: their forward colour against the info's target, as the
// colour difference of the owner's method. The device values are first limited
// (LimitDevice), in place: the search never leaves the device range.
class MV_EXPORT MvInvColorErrorFunc : public MvErrorFunc {
public:
    MvInvColorErrorFunc(MvInvColorTrafoInfo* info, int method) : mInfo(info), mDifference(method) {}
    double Evaluate(MvVector& residual, MvVector& device) override;

private:
    MvInvColorTrafoInfo* mInfo;  // not owned
    MvColorDifference mDifference;
};

// The inverse of a colour transform (for example device values to CIE): for a colour, the
// device values whose forward colour comes closest by the colour difference, found by a
// coarse and a fine pattern search within the device range. Defaults come from the
// settings "gInvColorFlags" (bit 0: the coarse pass), "gInvColorDefaultRho" and
// "gInvColorDefaultErrLimit", stored on first read.
//
// Threads: concurrent Apply calls are safe when each uses its own info chain and the
// forward and limit transforms allow concurrent Apply; setters must not run meanwhile.
class MV_EXPORT MvInvColorTrafo : public MvInvTrafo {
    MV_DECLARE_CLASS(MvInvColorTrafo)
public:
    static constexpr int kFlagCoarsePass = 1;

    MvInvColorTrafo();
    MvInvColorTrafo(MvTrafo* forward, bool adopt);
    ~MvInvColorTrafo() override;

    using MvInvTrafo::Apply;
    // The device values for the colour; a chain keeps one info per inverse across calls.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;

    virtual MvVector Solve(const MvVector& target, MvInvColorTrafoInfo* info);
    // The error the search minimises for device values; a non-empty forward result is
    // used as it is.
    virtual double ComputeError(MvVector& difference, const MvVector& forward, const MvVector& device,
        MvInvColorTrafoInfo* info);
    // MvErr::PtrInvalid without a forward transform.
    virtual MvVector ApplyForward(const MvVector& device, MvTrafoInfo** chain);
    double GetErrorLimit() const { return mErrorLimit; }
    // Below 0: the default is restored and returned; else stored, and 0 returned.
    double SetErrorLimit(double limit);
    // 0 or less: automatic (0.001 and 0.5 of the device type's channel scale, the rho
    // setting).
    void SetMinStep(double step) { mMinStep = step; }
    double GetMinStep() const;
    void SetStepSize(double step) { mStepSize = step; }
    double GetStepSize() const;
    void SetRho(double rho) { mRho = rho; }
    double GetRho() const;
    // Kept in the info when the vector's colour type is known.
    void SetPreferredDevice(MvInvColorTrafoInfo* info, const MvVector& device);
    // Applied to every candidate before the range clip; adopt takes the caller's reference.
    void SetLimitTrafo(MvTrafo* limit, bool adopt);
    MvTrafo* GetLimitTrafo() const { return mLimit.Get(); }
    // The limit transform, then the clip to the device type's range.
    virtual MvVector LimitDevice(const MvVector& device, MvInvColorTrafoInfo* info);
    // Hooks around the search; they return the values unchanged here.
    virtual MvVector AfterMinimize(const MvVector& device, MvInvColorTrafoInfo*) { return device; }
    virtual MvVector BeforeMinimize(const MvVector& device, MvInvColorTrafoInfo*) { return device; }
    virtual MvErrorFunc* NewErrorFunc(MvInvColorTrafoInfo* info);
    virtual void SetStartPoint(MvInvColorTrafoInfo* info);
    // The coarse pass (rho squared, the info's step) and the fine pass (rho, the step cut
    // to the median of the minimum step, 5 x the error and half the step), each only while
    // the error is above the limit.
    virtual MvVector Minimize(const MvVector& start, MvInvColorTrafoInfo* info);

    int GetDifferenceMethod() const { return mDifference.GetType(); }

private:
    MvColorDifference mDifference;
    MvObjectPtr<MvTrafo> mLimit;
    double mErrorLimit;
    double mStepSize = 0.0;
    double mMinStep = 0.0;
    double mRho = 0.0;
};

// The settings of the inverse transforms, each read with its default stored.
MV_EXPORT int GetInvColorFlags();
MV_EXPORT double GetInvColorDefaultRho();
MV_EXPORT double GetInvColorDefaultErrLimit();
