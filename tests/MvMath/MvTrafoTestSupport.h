#pragma once

#include <cstdint>
#include <vector>

#include "MvMath/MvTrafo.h"
#include "MvTools/MvProgress.h"

// One call of a direct pixel operation as a recording transform saw it.
struct MvPixelCall {
    int count;
    std::vector<int> srcStrides;
    std::vector<int> dstStrides;
    MvProgress* progress;
};

// A transform of srcDim to dstDim channels with both direct pixel paths, which records
// every direct call. Output channel c is a mix of input channels c and c + 1 (modulo the
// input dimension), written before channel c + 1 is read: a caller that hands one buffer
// as both source and destination sees corrupted values. The vector path computes the
// same integers as the 16-bit path.
class MvRecordingTrafo : public MvTrafo {
public:
    MvRecordingTrafo(int srcDim, int dstDim, int salt = 0) : mSrcDim(srcDim), mDstDim(dstDim), mSalt(salt) {}

    const char* GetClassName() const override { return "MvRecordingTrafo"; }
    int GetSrcDim() const override { return mSrcDim; }
    int GetDstDim(int) const override { return mDstDim; }
    bool SupportsPixels8() const override { return true; }
    bool SupportsPixels16() const override { return true; }

    template <class T>
    static T Mix(unsigned a, unsigned b, int c, int salt, unsigned mask)
    {
        return T((a * 3u + b + unsigned(c) * 17u + unsigned(salt) * 5u + 1u) & mask);
    }
    // The output of one pixel, for reference results.
    template <class T>
    void MapPixel(const T* in, T* out) const
    {
        const unsigned mask = sizeof(T) == 1 ? 0xFFu : 0xFFFFu;
        for (int c = 0; c < mDstDim; ++c)
            out[c] = Mix<T>(in[c % mSrcDim], in[(c + 1) % mSrcDim], c, mSalt, mask);
    }

    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override
    {
        Run(count, src, dst, srcStrides, dstStrides, progress, 0xFFu);
    }
    void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override
    {
        Run(count, src, dst, srcStrides, dstStrides, progress, 0xFFFFu);
    }

    MvVector Transform(const MvVector& in, MvTrafoInfo**) override
    {
        ++mTransformCalls;
        MvVector out(mDstDim, in.GetColorType());
        for (int c = 0; c < mDstDim; ++c)
            out[c] = Mix<unsigned short>(unsigned(in[c % mSrcDim]), unsigned(in[(c + 1) % mSrcDim]), c, mSalt,
                0xFFFFu);
        return out;
    }

    mutable std::vector<MvPixelCall> mCalls;
    int mTransformCalls = 0;

private:
    template <class T>
    void Run(int count, const T* const* src, T* const* dst, const int* srcStrides, const int* dstStrides,
        MvProgress* progress, unsigned mask) const
    {
        mCalls.push_back({count, std::vector<int>(srcStrides, srcStrides + mSrcDim),
            std::vector<int>(dstStrides, dstStrides + mDstDim), progress});
        for (int64_t k = 0; k < count; ++k)
            for (int c = 0; c < mDstDim; ++c) {
                const unsigned a = src[c % mSrcDim][k * srcStrides[c % mSrcDim]];
                const unsigned b = src[(c + 1) % mSrcDim][k * srcStrides[(c + 1) % mSrcDim]];
                dst[c][k * dstStrides[c]] = Mix<T>(a, b, c, mSalt, mask);
            }
    }

    int mSrcDim;
    int mDstDim;
    int mSalt;
};

// A progress sink that keeps every value.
class MvRecordingProgress : public MvProgress {
public:
    void SetProgress(double fraction) override { mValues.push_back(fraction); }
    std::vector<double> mValues;
};
