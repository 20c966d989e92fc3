#pragma once

#include <cstdint>
#include <mutex>

#include "MvColor/Science/MvColorTypeTrafo.h"
#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvMergeTrafo.h"
#include "MvMath/MvMinSqrTrafo.h"
#include "MvMath/MvVector.h"

class MvProgress;

// Small transforms that colour chains are built from. None stores more than the type key.

// The polynomial terms of MvPolynomSrc2ParamTrafo, each times input channel factorChannel
// when that is 0 or more, so that the fitted output of that channel vanishes where its
// input does.
class MV_EXPORT MvDeviceFuncParamTrafo : public MvPolynomSrc2ParamTrafo {
public:
    explicit MvDeviceFuncParamTrafo(int order) : MvPolynomSrc2ParamTrafo(order) {}
    ~MvDeviceFuncParamTrafo() override;
    bool Prepare(int /*srcColorType*/) override { return true; }
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    void SetFactorChannel(int channel) { mFactorChannel = channel; }
    int GetFactorChannel() const { return mFactorChannel; }

private:
    int32_t mFactorChannel = -1;
};

// A device-to-device (or device-to-anything) model: one least-squares polynomial per
// output channel. RGB data are fitted and applied as CMY.
class MV_EXPORT MvDeviceFuncTrafo : public MvColorTypeTrafo {
public:
    MvDeviceFuncTrafo();
    ~MvDeviceFuncTrafo() override;
    int GetSrcColorType() const override { return mSrcType; }
    int GetDstColorType(int) const override { return mDstType; }
    bool Prepare(int srcColorType) override;
    // MvErr::UndefProc before a fit.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    // src and dst: one sample per column; weights as MvMinSqrTrafo::Fit takes them.
    virtual void Fit(const MvMatrix& src, const MvMatrix& dst, const MvMatrix& weights, MvProgress* progress);
    void SetOrder(int order) { mOrder = order; }
    int GetOrder() const { return mOrder; }
    // MvErr::IndexError outside the models.
    MvMinSqrTrafo* GetModel(int i) const;
    int GetModelCount() const { return mModels.GetSize(); }

private:
    int32_t mSrcType = 0;
    int32_t mDstType = 0;
    MvArray<MvObjectPtr<MvMinSqrTrafo>> mModels;
    int32_t mOrder = 4;
};

// Replaces every result of forward whose round trip through inverse misses the input by
// more than "OOGLimit" (method "OOGMethod") by the colour "OOGColor" (RGB). The settings
// are read once, on the first Prepare.
class MV_EXPORT MvMarkOOGTrafo : public MvColorTypeTrafo {
public:
    // Adds a reference to each unless adopt.
    MvMarkOOGTrafo(MvTrafo* forward, MvTrafo* inverse, bool adopt);
    ~MvMarkOOGTrafo() override;
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;
    bool Prepare(int srcColorType) override;
    // MvErr::PtrInvalid without both transforms.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;
    double GetLimit() const { return mLimit; }
    int GetMethod() const { return mMethod; }
    const MvVector& GetMarkColor() const { return mMarkColor; }
    MvTrafo* GetForward() const { return mForward.Get(); }
    MvTrafo* GetInverse() const { return mInverse.Get(); }

private:
    void ReadSettings();

    MvObjectPtr<MvTrafo> mForward;
    MvObjectPtr<MvTrafo> mInverse;
    std::once_flag mSettingsOnce;
    double mLimit = -1.0;
    int32_t mMethod = -1;
    MvVector mMarkColor;
};

// firstWeight x first + secondWeight x second, both results converted to the merge type
// first when it is not 0.
class MV_EXPORT MvMergeColorTrafo : public MvMergeTrafo {
public:
    MvMergeColorTrafo() = default;  // no transforms, weights 0.5, type 0
    MvMergeColorTrafo(MvTrafo* first, MvTrafo* second, bool adopt, double firstWeight, double secondWeight,
        int colorType);
    ~MvMergeColorTrafo() override;
    using MvMergeTrafo::Apply;
    int GetDstDim(int srcDim) const override;
    int GetDstColorType(int srcColorType) const override;
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    int GetMergeColorType() const { return mColorType; }

private:
    int32_t mColorType = 0;
};

// Relabels a colour: the channels both types have are copied, the others set to 0.
class MV_EXPORT MvSetColorTypeTrafo : public MvTrafo {
public:
    MvSetColorTypeTrafo(int srcColorType, int dstColorType);
    int GetSrcDim() const override;
    int GetDstDim(int srcDim) const override;
    int GetSrcColorType() const override { return mSrcType; }
    int GetDstColorType(int) const override { return mDstType; }
    bool SupportsPixels8() const override { return mSrcType != 0 && mDstType != 0; }
    bool SupportsPixels16() const override { return mSrcType != 0 && mDstType != 0; }
    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;
    void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

private:
    int32_t mSrcType;
    int32_t mDstType;
};
