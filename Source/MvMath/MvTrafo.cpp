/*
 * Implements a transform base that by itself returns its input, and a holder that passes calls on
 * to an inner transform. A vector runs through Apply, Prepare and Transform, with state for the
 * sequence in an info chain; a matrix sends its columns through the same Apply. An image goes to
 * Traverse, which feeds it whole, or as rows and columns, to the virtual direct operation for its
 * value size. The holder overrides the single-vector and direct pixel steps but not ApplyMatrix or
 * the image walks, so those run on the holder and reach the inner transform piece by piece.
 */
#include "MvMath/MvTrafo.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <vector>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvProgress.h"

MV_IMPLEMENT_CLASS(MvTrafoInfo, MvCastBase)
MV_IMPLEMENT_CLASS(MvTrafo, MvObject)
MV_IMPLEMENT_CLASS(MvUseTrafo, MvTrafo)

MvTrafoInfo::~MvTrafoInfo()
{
    // Unlinked one by one: a long chain must not recurse through the destructors.
    MvTrafoInfo* next = mNext;
    mNext = nullptr;
    while (next) {
        MvTrafoInfo* after = next->mNext;
        // With its tail cut off, the nested destructor finds nothing to delete, so the call depth
        // stays the same for two infos or a million.
        next->mNext = nullptr;
        delete next;
        next = after;
    }
}

// Walks to the tail, so the cost grows with the chain length. The caller must store the result as
// its new head, since with a null head info itself becomes the chain. For a chain A, B, appending
// B again returns A and changes nothing.
MvTrafoInfo* Append(MvTrafoInfo* head, MvTrafoInfo* info)
{
    if (!head)
        return info;
    MvTrafoInfo* last = head;
    for (;; last = last->mNext) {
        if (last == info)
            return head;  // already linked: a second link would close a loop
        if (!last->mNext)
            break;
    }
    last->mNext = info;
    return head;
}

namespace {

// Milliseconds between progress reports of ApplyMatrix.
constexpr uint32_t kMatrixProgressMs = 200;
// Pixels between progress reports of the image traversals.
constexpr int64_t kPixelProgressStep = 65535;

// Pointer to a virtual member: a call through it still dispatches to the override in the derived
// class, which lets one Traverse serve both value sizes.
template <class T>
using DirectOp = void (MvTrafo::*)(int, const T* const*, T* const*, const int*, const int*, MvProgress*) const;

// Number of pixels from p on, stepping by step values, that equal their predecessor in
// all channels, up to limit; the first difference ends the run.
template <class T>
int EqualRun(const T* p, int64_t step, int limit, size_t pixelBytes)
{
    // The loop reads up to p + limit * step, so the caller must make sure that limit more pixels
    // exist in that direction. Pixels 7 7 7 9 with limit 3 give 2.
    int run = 0;
    for (int i = 1; i <= limit; ++i, ++run)
        if (std::memcmp(p + i * step, p + (i - 1) * step, pixelBytes) != 0)
            break;
    return run;
}

// Splits an interleaved image into calls of the direct operation. interval 0 sends the
// whole image in one call; otherwise every interval steps the direction with the longer
// run of equal source pixels is chosen and one row or column of what is left is handed
// over per call.
template <class T>
void Traverse(const MvTrafo& trafo, DirectOp<T> direct, int width, int height, const T* src, T* dst, int srcExtra,
    int dstExtra, MvProgress* progress, int interval)
{
    // Tested before the pointers, so an empty image is accepted even with null buffers.
    if (width <= 0 || height <= 0)
        return;
    if (!src || !dst)
        MV_RAISE(ArgErr, "null pixel buffer");
    const int s = trafo.GetSrcDim();
    const int d = trafo.GetDstDim(0);
    if (s < 0 || d < 0 || srcExtra < 0 || dstExtra < 0)
        MV_RAISE(ArgErr, "negative channel count");
    const int64_t srcPixel = int64_t(s) + srcExtra;
    const int64_t dstPixel = int64_t(d) + dstExtra;
    const int64_t srcRow = srcPixel * width;
    const int64_t dstRow = dstPixel * width;
    // Row strides are handed over as int, so a whole row must fit one; as width is at least 1, the
    // pixel strides then fit too. With 4 values per pixel the widest accepted row is 536870911
    // pixels.
    if (srcRow > INT_MAX || dstRow > INT_MAX)
        MV_RAISE(ArgErr, "image row too long");
    const int64_t total = int64_t(width) * height;
    // One call over all pixels only while the count fits the call.
    if (interval == 0 && total > INT_MAX)
        interval = 1;

    // One view per channel, all sharing one stride. For 3 channels and 1 extra value the views
    // start at src, src + 1 and src + 2 with pixel stride 4, so the extra value is never
    // addressed; at width 2 the row stride is 8.
    std::vector<const T*> srcViews(static_cast<size_t>(s));
    std::vector<T*> dstViews(static_cast<size_t>(d));
    for (int c = 0; c < s; ++c)
        srcViews[size_t(c)] = src + c;
    for (int c = 0; c < d; ++c)
        dstViews[size_t(c)] = dst + c;
    std::vector<int> srcPixelStrides(static_cast<size_t>(s), int(srcPixel));
    std::vector<int> dstPixelStrides(static_cast<size_t>(d), int(dstPixel));

    // Rows follow each other without padding, so the pixel stride also leads from the end of one
    // row to the start of the next and the image can pass as a single run.
    if (interval == 0) {
        (trafo.*direct)(int(total), srcViews.data(), dstViews.data(), srcPixelStrides.data(), dstPixelStrides.data(),
            progress);
        return;
    }

    std::vector<int> srcRowStrides(static_cast<size_t>(s), int(srcRow));
    std::vector<int> dstRowStrides(static_cast<size_t>(d), int(dstRow));
    // Channels only: differing extra values do not end a run of equal pixels.
    const size_t pixelBytes = size_t(s) * sizeof(T);
    // The part not yet done is the rectangle whose top-left pixel the views point at.
    int r = 0;
    // r counts finished rows and k finished columns. Every pass raises exactly one of them by one,
    // so r + k is the number of direct calls made so far.
    int k = 0;
    int rowsLeft = height;
    int colsLeft = width;
    bool byRows = true;
    int64_t nextReport = 0;
    while (r < height) {
        if (progress) {
            // The rest is always a rectangle, so the pixels done follow from its area. In a 100 x
            // 100 image after 4 rows and 6 columns, 96 * 94 = 9024 pixels are left and 976 are
            // done.
            const int64_t done = total - int64_t(rowsLeft) * colsLeft;
            if (done >= nextReport) {
                progress->SetProgress(double(done) / double(total));
                nextReport = done + kPixelProgressStep;
            }
        }
        // The two bounds keep both EqualRun probes inside the remaining rectangle, and s >= 1
        // guarantees that srcViews[0] exists. Near the right or bottom edge, or on a tie, the last
        // direction stays in force; the first is by rows. With interval 10, runs of 10 along the
        // row and 3 down the column choose rows until the next probe ten calls later.
        if (s >= 1 && (r + k) % interval == 0 && k + interval < width && r + interval < height) {
            const int alongRow = EqualRun(srcViews[0], srcPixel, interval, pixelBytes);
            const int alongColumn = EqualRun(srcViews[0], srcRow, interval, pixelBytes);
            if (alongRow > alongColumn)
                byRows = true;
            else if (alongColumn > alongRow)
                byRows = false;
        }
        if (byRows) {
            (trafo.*direct)(colsLeft, srcViews.data(), dstViews.data(), srcPixelStrides.data(), dstPixelStrides.data(),
                nullptr);
            // Leaves before the views advance, so they are not moved beyond the last row of the
            // buffers.
            if (++r == height)
                break;
            for (const T*& p : srcViews)
                p += srcRow;
            for (T*& p : dstViews)
                p += dstRow;
            --rowsLeft;
        } else {
            (trafo.*direct)(rowsLeft, srcViews.data(), dstViews.data(), srcRowStrides.data(), dstRowStrides.data(),
                nullptr);
            // With the last column done nothing remains, although r may still be below height;
            // this break is what ends the loop in that case.
            if (++k == width)
                break;
            for (const T*& p : srcViews)
                p += srcPixel;
            for (T*& p : dstViews)
                p += dstPixel;
            --colsLeft;
        }
    }
}

// Deletes the chain of one Apply(in) call, also when the transform throws.
class InfoChain {
public:
    InfoChain() = default;
    InfoChain(const InfoChain&) = delete;
    InfoChain& operator=(const InfoChain&) = delete;
    // Deleting the head takes the whole chain with it, through the MvTrafoInfo destructor.
    ~InfoChain() { delete mHead; }
    MvTrafoInfo** Address() { return &mHead; }

private:
    MvTrafoInfo* mHead = nullptr;
};

}  // namespace

MvTrafo::MvTrafo()
{
    for (int32_t& option : mOptions)
        option = -1;
}

MvTrafo::~MvTrafo() = default;

int MvTrafo::GetSrcDim() const { return 0; }

int MvTrafo::GetDstDim(int srcDim) const { return srcDim; }

int MvTrafo::GetSrcColorType() const { return 0; }

int MvTrafo::GetDstColorType(int srcColorType) const { return srcColorType; }

bool MvTrafo::Prepare(int /*srcColorType*/) { return GetOption(5) == 1; }

// Transform runs whatever Prepare answers; the result is not looked at here.
MvVector MvTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    Prepare(in.GetColorType());
    return Transform(in, info);
}

MvVector MvTrafo::Apply(const MvVector& in)
{
    InfoChain chain;
    // Calls the virtual two-argument form, so a class that overrides only that one, such as
    // MvUseTrafo, is reached from here as well. The result is complete before chain is destroyed.
    return Apply(in, chain.Address());
}

MvMatrix MvTrafo::ApplyMatrix(const MvMatrix& in, MvProgress* progress)
{
    MvMatrix result;
    const int n = in.GetCols();
    if (n <= 0) {
        result.SetColorType(GetDstColorType(in.GetColorType()));
    } else {
        uint32_t lastReport = GetClock();
        // The first column is done outside the loop because the result's dimension and colour type
        // are taken from its output.
        MvVector column = in.GetColumn(0);
        MvVector out = Apply(column);
        result.SetSize(out.GetDim(), n);
        result.SetColorType(out.GetColorType());
        result.SetColumn(0, out);
        for (int j = 1; j < n; ++j) {
            if (progress && GetElapsedClock(lastReport) > kMatrixProgressMs) {
                // n is at least 2 whenever the loop body runs, so the divisor is never zero.
                progress->SetProgress(double(j) / double(n - 1));
                lastReport = GetClock();
            }
            MvVector next = in.GetColumn(j);
            // Only the directly preceding distinct column is remembered: columns a, a, b, a cost
            // three Apply calls, not two.
            if (next != column) {
                out = Apply(next);
                column = std::move(next);
            }
            result.SetColumn(j, out);
        }
    }
    if (progress)
        progress->SetProgress(1.0);
    return result;
}

void MvTrafo::Apply(const MvVectorData& in, MvVectorData& out)
{
    const MvVector input(in);
    // The result is finished before out is written, so a transform that throws leaves out as it
    // was.
    out.Assign(Apply(input));
}

void MvTrafo::ApplyMatrix(const MvMatrixData& in, MvMatrixData& out, MvProgress* progress)
{
    const MvMatrix input(in);
    out.Assign(ApplyMatrix(input, progress));
}

void MvTrafo::Read(MvDataBase& db) { db.GetString("Type", MvString()); }

void MvTrafo::Write(MvDataBase& db) const { db.SetString("Type", GetClassName()); }

int MvTrafo::GetOption(int index)
{
    if (index < 0 || index >= kOptionCount)
        return -1;
    return std::atomic_ref<int32_t>(mOptions[index]).load(std::memory_order_relaxed);
}

void MvTrafo::SetOption(int index, int value)
{
    if (index == -1) {
        // Each option is stored atomically but the group is not: a concurrent reader may see some
        // options new and others still old.
        for (int32_t& option : mOptions)
            std::atomic_ref<int32_t>(option).store(value, std::memory_order_relaxed);
    } else if (index >= 0 && index < kOptionCount) {
        std::atomic_ref<int32_t>(mOptions[index]).store(value, std::memory_order_relaxed);
    }
}

bool MvTrafo::SupportsPixels8() const { return false; }

void MvTrafo::ApplyPixels8(int width, int height, const unsigned char* src, unsigned char* dst, int srcExtra,
    int dstExtra, MvProgress* progress) const
{
    if (width <= 0 || height <= 0)
        return;
    // An image whose shorter side is below 20 goes over in one call, as 19 / 10 gives 1, which is
    // turned into 0. A shorter side of 20 gives interval 2, one of 300 gives 30.
    const int interval = std::min(width, height) / 10;
    Traverse<unsigned char>(*this, &MvTrafo::ApplyPixels8Direct, width, height, src, dst, srcExtra, dstExtra,
        progress, interval <= 1 ? 0 : interval);
}

void MvTrafo::ApplyPixels8Direct(int, const unsigned char* const*, unsigned char* const*, const int*, const int*,
    MvProgress*) const
{
    MV_RAISE(UndefProc, "transform has no 8-bit pixel path");
}

bool MvTrafo::SupportsPixels16() const { return false; }

void MvTrafo::ApplyPixels16(int width, int height, const unsigned short* src, unsigned short* dst, int srcExtra,
    int dstExtra, MvProgress* progress) const
{
    if (width <= 0 || height <= 0)
        return;
    // Here only single rows and columns go over in one call. The interval is at least 10, so an
    // image with a side of 10 or less never passes the probe's bounds in Traverse and is walked by
    // rows; a shorter side of 150 gives 15.
    const int interval = width == 1 || height == 1 ? 0 : std::max(10, std::min(width, height) / 10);
    Traverse<unsigned short>(*this, &MvTrafo::ApplyPixels16Direct, width, height, src, dst, srcExtra, dstExtra,
        progress, interval);
}

void MvTrafo::ApplyPixels16Direct(int, const unsigned short* const*, unsigned short* const*, const int*,
    const int*, MvProgress*) const
{
    MV_RAISE(UndefProc, "transform has no 16-bit pixel path");
}

MvPreparedPixels::~MvPreparedPixels() = default;

std::unique_ptr<MvPreparedPixels> MvTrafo::PreparePixels() const
{
    return nullptr;
}

MvVector MvTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/) { return in; }

// Leaves the options of trafo as they are, unlike SetTrafo, which resets them.
MvUseTrafo::MvUseTrafo(MvTrafo* trafo, bool adopt) : mTrafo(trafo)
{
    if (mTrafo && !adopt)
        mTrafo->AddRef();
}

MvUseTrafo::~MvUseTrafo()
{
    if (mTrafo)
        mTrafo->Release();
}

int MvUseTrafo::GetSrcDim() const { return mTrafo ? mTrafo->GetSrcDim() : MvTrafo::GetSrcDim(); }

int MvUseTrafo::GetDstDim(int srcDim) const
{
    return mTrafo ? mTrafo->GetDstDim(srcDim) : MvTrafo::GetDstDim(srcDim);
}

int MvUseTrafo::GetSrcColorType() const { return mTrafo ? mTrafo->GetSrcColorType() : MvTrafo::GetSrcColorType(); }

int MvUseTrafo::GetDstColorType(int srcColorType) const
{
    return mTrafo ? mTrafo->GetDstColorType(srcColorType) : MvTrafo::GetDstColorType(srcColorType);
}

bool MvUseTrafo::Prepare(int srcColorType)
{
    return mTrafo ? mTrafo->Prepare(srcColorType) : MvTrafo::Prepare(srcColorType);
}

MvVector MvUseTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    return mTrafo ? mTrafo->Apply(in, info) : MvTrafo::Apply(in, info);
}

int MvUseTrafo::GetOption(int index) { return mTrafo ? mTrafo->GetOption(index) : MvTrafo::GetOption(index); }

// While a transform is held its options are the only ones in use, so a change made here is seen by
// everyone else who shares that transform.
void MvUseTrafo::SetOption(int index, int value)
{
    if (mTrafo)
        mTrafo->SetOption(index, value);
    else
        MvTrafo::SetOption(index, value);
}

bool MvUseTrafo::SupportsPixels8() const { return mTrafo && mTrafo->SupportsPixels8(); }

void MvUseTrafo::ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
    const int* srcStrides, const int* dstStrides, MvProgress* progress) const
{
    if (mTrafo)
        mTrafo->ApplyPixels8Direct(count, src, dst, srcStrides, dstStrides, progress);
    else
        MvTrafo::ApplyPixels8Direct(count, src, dst, srcStrides, dstStrides, progress);
}

bool MvUseTrafo::SupportsPixels16() const { return mTrafo && mTrafo->SupportsPixels16(); }

void MvUseTrafo::ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
    const int* srcStrides, const int* dstStrides, MvProgress* progress) const
{
    if (mTrafo)
        mTrafo->ApplyPixels16Direct(count, src, dst, srcStrides, dstStrides, progress);
    else
        MvTrafo::ApplyPixels16Direct(count, src, dst, srcStrides, dstStrides, progress);
}

void MvUseTrafo::SetTrafo(MvTrafo* trafo, bool adopt)
{
    // The new reference first: trafo may be the one held.
    if (trafo)
        trafo->AddRef();
    MvTrafo* old = mTrafo;
    mTrafo = trafo;
    if (old)
        old->Release();
    // The reference added above is the one kept, so the caller's is given back. Adopting the
    // transform already held goes from 2 references to 3, to 2 when old is released, and to 1
    // here.
    if (trafo && adopt)
        trafo->Release();
    // Must follow the switch: the call is forwarded to the transform now held, or sets this
    // object's own options when trafo is null.
    SetOption(-1, -1);
}
