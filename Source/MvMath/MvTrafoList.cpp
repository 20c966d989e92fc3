/*
 * Runs a chain of transforms as though it were one. The entries sit in one array of counted
 * pointers, and the queries, preparation and vector Apply walk it in order, handing the result of
 * one entry to the next. Pixel calls of both sample widths meet in one template: a lone entry
 * works directly on the caller's buffers, while a longer chain first has its entries and channel
 * counts collected and is then run through intermediate storage. The number of pixels decides
 * whether that storage holds whole images or two single pixels.
 */
#include "MvMath/MvTrafoList.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "MvCore/MvError.h"

MV_IMPLEMENT_CLASS(MvTrafoList, MvTrafo)

namespace {

// Runs shorter than this go pixel by pixel instead of through intermediate images.
constexpr int kMinImagePixels = 10;
// Channels of the work pixels that live on the stack; wider chains use the heap.
constexpr int kStackChannels = 64;

// The member called through this pointer is virtual, so a nested list or a lookup table in the
// chain still runs its own override.
template <class T>
using DirectOp = void (MvTrafo::*)(int, const T* const*, T* const*, const int*, const int*, MvProgress*) const;

// Channel views of an interleaved buffer of channels values per pixel.
template <class T>
struct Interleaved {
    // Channel j of pixel p lies at base[p * channels + j]; with 3 channels, channel 1 of pixel 2
    // is base[7]. The views only point into base, so the buffer must outlive them.
    void Set(T* base, int channels)
    {
        read.resize(size_t(channels));
        write.resize(size_t(channels));
        strides.assign(size_t(channels), channels);
        for (int j = 0; j < channels; ++j) {
            read[size_t(j)] = base + j;
            write[size_t(j)] = base + j;
        }
    }
    std::vector<const T*> read;
    std::vector<T*> write;
    std::vector<int> strides;
};

// The chain of n >= 2 entries over count pixels; dims[k] is the input dimension of
// entry k and dims[n] the output dimension.
template <class T>
void RunChain(const MvTrafo* const* entries, int n, const int* dims, int count, const T* const* src, T* const* dst,
    const int* srcStrides, const int* dstStrides, DirectOp<T> direct)
{
    if (count >= kMinImagePixels) {
        // Even entries write A, odd ones B; the last one writes the destination.
        int a = 0;
        // Each image is as wide as the widest result written to it. With dims {3, 4, 3, 4} and
        // three entries, A gets 4 channels and B 3; the last result is left out because it goes to
        // the destination. With two entries B stays empty and is not touched.
        int b = 0;
        for (int k = 0; k + 1 < n; ++k)
            (k % 2 == 0 ? a : b) = std::max(k % 2 == 0 ? a : b, dims[k + 1]);
        std::unique_ptr<T[]> imageA(new T[size_t(count) * size_t(a)]);
        std::unique_ptr<T[]> imageB(new T[size_t(count) * size_t(b)]);
        Interleaved<T> viewA, viewB;
        viewA.Set(imageA.get(), a);
        viewB.Set(imageB.get(), b);
        for (int k = 0; k < n; ++k) {
            // Reading and writing swap images at each step, so an entry's input and output differ.
            // For entry 0 the input chosen here is replaced by the caller's source. The strides
            // are those of the image, not of the entry, so a narrow result in a wide image is
            // found again by the next entry.
            const Interleaved<T>& in = k % 2 == 1 ? viewA : viewB;
            const Interleaved<T>& out = k % 2 == 0 ? viewA : viewB;
            (entries[k]->*direct)(count, k == 0 ? src : in.read.data(), k == n - 1 ? dst : out.write.data(),
                k == 0 ? srcStrides : in.strides.data(), k == n - 1 ? dstStrides : out.strides.data(), nullptr);
        }
        return;
    }

    // Two work pixels taking turns as source and destination: an entry never reads a
    // channel that it has already overwritten.
    const int s = dims[0];
    const int d = dims[n];
    // The source and destination dimensions count too, since the work pixels also receive the
    // copied source pixel and the final result.
    const int wide = *std::max_element(dims, dims + n + 1);
    T stackValues[2 * kStackChannels];
    const T* stackRead[2 * kStackChannels];
    T* stackWrite[2 * kStackChannels];
    int stackStrides[kStackChannels];
    std::vector<T> heapValues;
    std::vector<const T*> heapRead;
    std::vector<T*> heapWrite;
    std::vector<int> heapStrides;
    T* values = stackValues;
    const T** read = stackRead;
    T** write = stackWrite;
    int* strides = stackStrides;
    // A widest step of 64 channels still fits the stack arrays, 65 moves all four to the heap. The
    // strides need just one set, because both work pixels use the same zeros.
    if (wide > kStackChannels) {
        heapValues.resize(2 * size_t(wide));
        heapRead.resize(2 * size_t(wide));
        heapWrite.resize(2 * size_t(wide));
        heapStrides.resize(size_t(wide));
        values = heapValues.data();
        read = heapRead.data();
        write = heapWrite.data();
        strides = heapStrides.data();
    }
    // Pixel 0 at values[0 .. wide), pixel 1 at values[wide .. 2 wide); one pixel per call,
    // so the strides are never stepped.
    for (int j = 0; j < 2 * wide; ++j) {
        read[j] = values + j;
        write[j] = values + j;
    }
    std::fill(strides, strides + wide, 0);
    // The source pixel is copied completely before a destination channel is written, so a
    // destination that shares the pixel's samples does not disturb its own input.
    for (int64_t p = 0; p < count; ++p) {
        for (int c = 0; c < s; ++c)
            values[c] = src[c][p * srcStrides[c]];
        // The index flips after each entry and ends on the pixel written last: three entries go 0
        // to 1, 1 to 0, 0 to 1, and the result is read from pixel 1.
        int current = 0;
        for (int k = 0; k < n; ++k, current ^= 1)
            (entries[k]->*direct)(1, read + current * wide, write + (current ^ 1) * wide, strides, strides, nullptr);
        const T* result = values + current * wide;
        for (int c = 0; c < d; ++c)
            dst[c][p * dstStrides[c]] = result[c];
    }
}

template <class T>
void ApplyDirect(const MvTrafoList& list, int count, const T* const* src, T* const* dst, const int* srcStrides,
    const int* dstStrides, MvProgress* progress, DirectOp<T> direct)
{
    const int n = list.GetCount();
    if (n == 0)
        return;
    if (n == 1) {
        if (const MvTrafo* only = list.GetTrafo(0))
            (only->*direct)(count, src, dst, srcStrides, dstStrides, progress);
        return;
    }
    if (count <= 0)
        return;
    // Entries and dimensions are looked up once here, so that RunChain does not repeat the checks
    // and virtual queries for each pixel.
    std::vector<const MvTrafo*> entries(static_cast<size_t>(n));
    std::vector<int> dims(static_cast<size_t>(n) + 1);
    dims[0] = list.GetSrcDim();
    // An entry's output dimension may depend on its input, so each is asked with what its
    // predecessor delivers, beginning with the dimension the first entry reports.
    for (int k = 0; k < n; ++k) {
        entries[size_t(k)] = list.GetTrafo(k);
        if (!entries[size_t(k)])
            MV_RAISE(PtrInvalid, "null transform in the list");
        dims[size_t(k) + 1] = entries[size_t(k)]->GetDstDim(dims[size_t(k)]);
    }
    // The dimensions become array sizes in RunChain, where a negative one would turn into a huge
    // size_t.
    for (int dim : dims)
        if (dim < 0)
            MV_RAISE(ArgErr, "negative channel count in the list");
    RunChain(entries.data(), n, dims.data(), count, src, dst, srcStrides, dstStrides, direct);
}

}  // namespace

// Nulls are dropped by Append, so (a, null, b) gives a list of two neighbouring entries.
MvTrafoList::MvTrafoList(MvTrafo* t1, MvTrafo* t2, MvTrafo* t3, MvTrafo* t4, MvTrafo* t5, MvTrafo* t6, bool adopt)
{
    for (MvTrafo* t : {t1, t2, t3, t4, t5, t6})
        Append(t, adopt);
}

MvTrafoList::~MvTrafoList()
{
    for (MvTrafo* t : mTrafos)
        if (t)
            t->Release();
}

void MvTrafoList::Append(MvTrafo* trafo, bool adopt)
{
    if (!trafo)
        return;
    // Stored before the reference is added: if the array throws while growing, no reference is
    // left behind that nothing would release.
    mTrafos.Append(trafo);
    if (!adopt)
        trafo->AddRef();
}

void MvTrafoList::Prepend(MvTrafo* trafo, bool adopt)
{
    if (!trafo)
        return;
    mTrafos.InsertAt(0, trafo);
    if (!adopt)
        trafo->AddRef();
}

void MvTrafoList::AppendList(const MvTrafoList& other, bool flatten)
{
    const MvArray<MvTrafo*> entries = other.mTrafos;  // stays intact when other is this list
    for (MvTrafo* t : entries) {
        if (!t)
            continue;
        // With flatten, [a, [b, [c]]] contributes a, b and c, and the nested lists themselves get
        // no reference from this one. Without it the nested list is appended as a single entry.
        MvTrafoList* nested = flatten ? MvCast<MvTrafoList>(t) : nullptr;
        if (nested)
            AppendList(*nested, true);
        else
            Append(t, false);
    }
}

MvTrafo* MvTrafoList::GetTrafo(int i) const { return mTrafos[i]; }

MvTrafo* MvTrafoList::GetFirst() const { return mTrafos[0]; }

MvTrafo* MvTrafoList::GetLast() const { return mTrafos[mTrafos.GetSize() - 1]; }

void MvTrafoList::RemoveFirst()
{
    // The entry leaves the array before its reference is released, so the list does not hold a
    // pointer to an object that Release may have destroyed.
    MvTrafo* t = mTrafos[0];
    mTrafos.RemoveAt(0);
    if (t)
        t->Release();
}

void MvTrafoList::RemoveLast()
{
    MvTrafo* t = mTrafos.Pop();
    if (t)
        t->Release();
}

// Unlike GetTrafo this also refuses a null entry, which lets the callers use the result without a
// check.
MvTrafo* MvTrafoList::Entry(int i) const
{
    MvTrafo* t = mTrafos[i];
    if (!t)
        MV_RAISE(PtrInvalid, "null transform in the list");
    return t;
}

int MvTrafoList::GetSrcDim() const { return GetCount() ? Entry(0)->GetSrcDim() : 0; }

// An empty chain returns srcDim unchanged.
int MvTrafoList::GetDstDim(int srcDim) const
{
    for (int i = 0; i < GetCount(); ++i)
        srcDim = Entry(i)->GetDstDim(srcDim);
    return srcDim;
}

int MvTrafoList::GetSrcColorType() const { return GetCount() ? Entry(0)->GetSrcColorType() : 0; }

int MvTrafoList::GetDstColorType(int srcColorType) const
{
    for (int i = 0; i < GetCount(); ++i)
        srcColorType = Entry(i)->GetDstColorType(srcColorType);
    return srcColorType;
}

bool MvTrafoList::Prepare(int srcColorType)
{
    // A failing entry does not end the loop: the later ones are still prepared, and the failure is
    // only remembered for the result.
    bool ready = true;
    for (int i = 0; i < GetCount(); ++i) {
        MvTrafo* t = Entry(i);
        if (!t->Prepare(srcColorType))
            ready = false;
        srcColorType = t->GetDstColorType(srcColorType);
    }
    return ready;
}

MvVector MvTrafoList::Apply(const MvVector& in, MvTrafoInfo** info)
{
    MvVector v = in;
    for (int i = 0; i < GetCount(); ++i)
        v = Entry(i)->Apply(v, info);
    return v;
}

MvMatrix MvTrafoList::ApplyMatrix(const MvMatrix& in, MvProgress* progress)
{
    if (GetCount() == 0)
        return in;
    return MvTrafo::ApplyMatrix(in, progress);
}

int MvTrafoList::GetOption(int index)
{
    if (index == 1 || index == 3 || index == 4 || index == 5) {
        // The loop stops at the first value other than 1, so entries answering 1, 0, 1 give 0. The
        // query writes the result into this object's own options before the base reads it back.
        int value = 1;
        for (int i = 0; i < GetCount() && value == 1; ++i)
            value = Entry(i)->GetOption(index);
        SetOption(index, value);
    }
    return MvTrafo::GetOption(index);
}

bool MvTrafoList::SupportsPixels8() const
{
    for (const MvTrafo* t : mTrafos)
        if (t && !t->SupportsPixels8())
            return false;
    return true;
}

bool MvTrafoList::SupportsPixels16() const
{
    for (const MvTrafo* t : mTrafos)
        if (t && !t->SupportsPixels16())
            return false;
    return true;
}

void MvTrafoList::ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
    const int* srcStrides, const int* dstStrides, MvProgress* progress) const
{
    // T is also the type of the intermediate images, so results between entries are held in 8 bits
    // here and in 16 bits in the wide variant.
    ApplyDirect<unsigned char>(*this, count, src, dst, srcStrides, dstStrides, progress,
        &MvTrafo::ApplyPixels8Direct);
}

void MvTrafoList::ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
    const int* srcStrides, const int* dstStrides, MvProgress* progress) const
{
    ApplyDirect<unsigned short>(*this, count, src, dst, srcStrides, dstStrides, progress,
        &MvTrafo::ApplyPixels16Direct);
}
