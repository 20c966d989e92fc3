/*
 * Fits, applies and combines the links of a colour chain. The device model must be fitted first:
 * Fit builds a polynomial for every output channel, and Transform evaluates them one after another
 * into a colour. The out-of-gamut marker runs a forward and an inverse transform and compares the
 * round trip with the input, with settings loaded once per object. The merge sums weighted
 * results, while the relabelling moves channel values unchanged under another type, for single
 * colours and for pixel rows alike.
 */
#include "MvColor/Science/MvColorTrafoTools.h"

#include <algorithm>

#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTools/MvGlobalSettings.h"
#include "MvTools/MvProgress.h"

// ---- MvDeviceFuncParamTrafo ----

MvDeviceFuncParamTrafo::~MvDeviceFuncParamTrafo() = default;

// All terms are multiplied by the same normalised channel value, so any fitted combination of them
// scales with it: at 0.5 every term is halved, at 0 the whole sum is 0 whatever the coefficients
// are.
MvVector MvDeviceFuncParamTrafo::Transform(const MvVector& in, MvTrafoInfo** info)
{
    MvVector terms = MvPolynomSrc2ParamTrafo::Transform(in, info);
    // The normalised value keeps the columns of the fit on one scale.
    if (mFactorChannel >= 0)
        terms *= NormalizeSource(in)[mFactorChannel];
    return terms;
}

// ---- MvDeviceFuncTrafo ----

MvDeviceFuncTrafo::MvDeviceFuncTrafo() { mModels.SetGrowLimit(10000); }

MvDeviceFuncTrafo::~MvDeviceFuncTrafo() = default;

// The pointer stays owned by the array. A later Fit replaces the array, so a caller that keeps the
// model longer needs its own reference.
MvMinSqrTrafo* MvDeviceFuncTrafo::GetModel(int i) const
{
    if (i < 0 || i >= mModels.GetSize())
        MV_RAISE(IndexError, MvString::Format("model %d of %d", i, mModels.GetSize()).c_str());
    return mModels[i].Get();
}

bool MvDeviceFuncTrafo::Prepare(int srcColorType)
{
    bool ok = true;
    // The call stands before "&& ok" so that the remaining models are still prepared after one has
    // failed.
    for (int i = 0; i < mModels.GetSize(); ++i)
        ok = mModels[i]->Prepare(srcColorType) && ok;
    return ok;
}

// The models grow in a local array and the members are assigned at the end, so an error thrown
// during a fit leaves the previous model in use.
void MvDeviceFuncTrafo::Fit(const MvMatrix& src, const MvMatrix& dst, const MvMatrix& weights, MvProgress* progress)
{
    // RGB is fitted as CMY, so that "no ink" is 0 on both sides and the factor channels work.
    const MvMatrix s = src.GetColorType() == MvColorType::RGB ? ColorConvert(MvColorType::CMY, src) : src;
    const MvMatrix d = dst.GetColorType() == MvColorType::RGB ? ColorConvert(MvColorType::CMY, dst) : dst;
    const int n = s.GetRows();
    const int m = d.GetRows();
    // The bounds belong to the type actually fitted: for RGB data these are the CMY bounds 0 and
    // 100, not 0 and 255.
    const MvVector lo = MvColors::GetMinVector(s.GetColorType());
    const MvVector range = MvColors::GetMaxVector(s.GetColorType()) - lo;
    MvArray<MvObjectPtr<MvMinSqrTrafo>> models;
    for (int i = 0; i < m; ++i) {
        MvMatrix row(1, d.GetCols(), d.GetColorType());
        row.SetRow(0, d.GetRow(i));
        auto* terms = new MvDeviceFuncParamTrafo(mOrder);
        // A factor channel is used when there are more outputs than inputs, and then for the first
        // three outputs. CMY to CMYK (n = 3, m = 4) gives 0, 1, 2 and -1; CMYK to CMYK gives -1
        // throughout.
        terms->SetFactorChannel(i < 3 && i < n && n < m ? i : -1);
        MvObjectPtr<MvMinSqrTrafo> model;
        model.Adopt(new MvMinSqrTrafo);
        model->SetParamTrafo(terms, true);
        model->SetNormalization(lo, range);
        MvMatrix w;
        // Weights with fewer rows than outputs repeat their last row, so a single row serves all
        // channels. Without weights w stays empty.
        if (weights.GetCols() > 0) {
            w = MvMatrix(1, weights.GetCols());
            w.SetRow(0, weights.GetRow(std::min(i, weights.GetRows() - 1)));
        }
        model->Fit(s, row, w, nullptr);
        models.Append(model);
        if (progress)
            progress->SetProgress(double(i + 1) / m);
    }
    mModels = models;
    // The callers' types are stored, not the CMY ones used for fitting; Transform relies on seeing
    // RGB here to know that it must convert.
    mSrcType = src.GetColorType();
    mDstType = dst.GetColorType();
}

MvVector MvDeviceFuncTrafo::Transform(const MvVector& in, MvTrafoInfo** info)
{
    if (mModels.GetSize() == 0)
        MV_RAISE(UndefProc, "device model not fitted");
    MvVector x = in;
    if (mSrcType == MvColorType::RGB) {
        // The label is set first because ColorConvert goes by the type of its input, and the
        // values may arrive untyped.
        x.SetColorType(MvColorType::RGB);
        x = ColorConvert(MvColorType::CMY, x);
    }
    MvVector out(mModels.GetSize(), mDstType);
    for (int i = 0; i < mModels.GetSize(); ++i)
        out.GetBuffer()[i] = mModels[i]->Apply(x, info)[0];
    if (mDstType == MvColorType::RGB) {
        // For an RGB destination the models deliver CMY values, although out was created as RGB.
        // Without the new label ColorConvert would find the wanted type already there and return
        // the ink values as a copy.
        out.SetColorType(MvColorType::CMY);
        out = ColorConvert(MvColorType::RGB, out);
    }
    return out;
}

// ---- MvMarkOOGTrafo ----

MvMarkOOGTrafo::MvMarkOOGTrafo(MvTrafo* forward, MvTrafo* inverse, bool adopt)
{
    // Adopting takes over the reference the caller holds; in the other branch the caller still has
    // to release its own.
    if (adopt) {
        mForward.Adopt(forward);
        mInverse.Adopt(inverse);
    } else {
        mForward = forward;
        mInverse = inverse;
    }
}

MvMarkOOGTrafo::~MvMarkOOGTrafo() = default;

int MvMarkOOGTrafo::GetSrcColorType() const { return mForward ? mForward->GetSrcColorType() : 0; }

int MvMarkOOGTrafo::GetDstColorType(int srcColorType) const
{
    return mForward ? mForward->GetDstColorType(0) : MvColorTypeTrafo::GetDstColorType(srcColorType);
}

void MvMarkOOGTrafo::ReadSettings()
{
    mLimit = GetGlobalDouble(kMvGlobalOOGLimit.name, kMvGlobalOOGLimit.defaultValue, true);
    const MvString method = GetGlobalString(kMvGlobalOOGMethod.name, kMvGlobalOOGMethod.defaultValue, true);
    mMethod = ParseColorDifferenceMethod(method.c_str());
    // An unknown method name falls back to the default method instead of failing.
    if (mMethod < 0)
        mMethod = ParseColorDifferenceMethod(kMvGlobalOOGMethod.defaultValue);
    const MvString color = GetGlobalString(kMvGlobalOOGColor.name, kMvGlobalOOGColor.defaultValue, true);
    mMarkColor = MvColors::ColorFromString(MvColorType::RGB, color, false);
    if (mMarkColor.GetDim() != 3)
        mMarkColor = MvVector(3, MvColorType::RGB, 255.0, 0.0, 255.0);  // magenta
    mMarkColor.SetColorType(MvColorType::RGB);
}

bool MvMarkOOGTrafo::Prepare(int srcColorType)
{
    bool ok = true;
    if (mForward)
        ok = mForward->Prepare(srcColorType);
    // The inverse starts from what the forward transform delivers, so it is prepared for that
    // type. It is prepared even when the forward one reported failure.
    if (mInverse)
        ok = mInverse->Prepare(mForward ? mForward->GetDstColorType(srcColorType) : srcColorType) && ok;
    // Transform uses the same flag, so it also works without a preceding Prepare, and threads
    // arriving together wait for one read. Later changes of the settings do not reach this object.
    std::call_once(mSettingsOnce, [this] { ReadSettings(); });
    return ok;
}

MvVector MvMarkOOGTrafo::Transform(const MvVector& in, MvTrafoInfo** info)
{
    if (!mForward || !mInverse)
        MV_RAISE(PtrInvalid, "out-of-gamut marking needs both transforms");
    std::call_once(mSettingsOnce, [this] { ReadSettings(); });
    const MvVector y = mForward->Apply(in, info);
    const MvVector z = mInverse->Apply(y, info);
    // The difference is taken on the input side, between the input and its round trip. One equal
    // to the limit still passes: with limit 5, a difference of 5 keeps y and 5.1 gives the mark
    // colour.
    const double d = MvColorDifference(mMethod).DeltaE(in, z);
    if (d > mLimit)
        return ColorConvert(y.GetColorType(), mMarkColor);
    return y;
}

// ---- MvMergeColorTrafo ----

MvMergeColorTrafo::MvMergeColorTrafo(MvTrafo* first, MvTrafo* second, bool adopt, double firstWeight,
    double secondWeight, int colorType) :
    MvMergeTrafo(first, second, adopt, firstWeight, secondWeight), mColorType(colorType)
{
}

MvMergeColorTrafo::~MvMergeColorTrafo() = default;

int MvMergeColorTrafo::GetDstDim(int srcDim) const
{
    return mColorType ? MvColors::GetDimension(mColorType) : MvMergeTrafo::GetDstDim(srcDim);
}

int MvMergeColorTrafo::GetDstColorType(int srcColorType) const
{
    return mColorType ? mColorType : MvMergeTrafo::GetDstColorType(srcColorType);
}

// Missing members are skipped and the weights are not rescaled: with weights 0.5 and 0.5 and one
// member, the result is half of that member's. Without members it is an empty vector.
MvVector MvMergeColorTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    Prepare(in.GetColorType());
    MvVector sum;
    const std::pair<MvTrafo*, double> members[2] = {{GetFirstTrafo(), GetFirstWeight()},
                                                    {GetSecondTrafo(), GetSecondWeight()}};
    for (const auto& [trafo, weight] : members) {
        if (!trafo)
            continue;
        MvVector v = trafo->Apply(in, info);
        // Conversion comes before weighting because colour conversions are generally not linear; a
        // halved colour would convert to something other than half the converted one.
        if (mColorType)
            v = ColorConvert(mColorType, v);
        v *= weight;
        // The first result seeds the sum and so fixes its channel count.
        if (sum.GetDim() == 0)
            sum = v;
        else
            sum += v;
    }
    if (mColorType && sum.GetDim() > 0)
        sum.SetColorType(mColorType);
    return sum;
}

// ---- MvSetColorTypeTrafo ----

MvSetColorTypeTrafo::MvSetColorTypeTrafo(int srcColorType, int dstColorType) :
    mSrcType(srcColorType), mDstType(dstColorType)
{
}

int MvSetColorTypeTrafo::GetSrcDim() const { return mSrcType ? MvColors::GetDimension(mSrcType) : 0; }

int MvSetColorTypeTrafo::GetDstDim(int srcDim) const { return mDstType ? MvColors::GetDimension(mDstType) : srcDim; }

// No colour conversion takes place: CMY (10, 20, 30) becomes CMYK (10, 20, 30, 0), and the way
// back drops the fourth channel. With destination type 0 the channel count is kept.
MvVector MvSetColorTypeTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    MvVector out(GetDstDim(in.GetDim()), mDstType);
    const int shared = std::min(in.GetDim(), out.GetDim());
    for (int i = 0; i < shared; ++i)
        out.GetBuffer()[i] = in[i];
    return out;
}

namespace {

// Strides count elements of T, not bytes, and are given per channel, so planar and interleaved
// layouts both work. src needs entries just for the shared channels; further destination channels
// are filled with 0.
template <typename T>
void RelabelPixels(int count, int srcDim, int dstDim, const T* const* src, T* const* dst, const int* srcStrides,
    const int* dstStrides)
{
    const int shared = std::min(srcDim, dstDim);
    for (int c = 0; c < dstDim; ++c) {
        T* out = dst[c];
        const int outStep = dstStrides[c];
        if (c < shared) {
            const T* from = src[c];
            const int inStep = srcStrides[c];
            for (int k = 0; k < count; ++k, from += inStep, out += outStep)
                *out = *from;
        } else {
            for (int k = 0; k < count; ++k, out += outStep)
                *out = 0;
        }
    }
}

}  // namespace

void MvSetColorTypeTrafo::ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
    const int* srcStrides, const int* dstStrides, MvProgress*) const
{
    // The 0 passed to GetDstDim matters just for destination type 0, for which SupportsPixels8
    // returns false.
    RelabelPixels(count, GetSrcDim(), GetDstDim(0), src, dst, srcStrides, dstStrides);
}

void MvSetColorTypeTrafo::ApplyPixels16Direct(int count, const unsigned short* const* src,
    unsigned short* const* dst, const int* srcStrides, const int* dstStrides, MvProgress*) const
{
    RelabelPixels(count, GetSrcDim(), GetDstDim(0), src, dst, srcStrides, dstStrides);
}
