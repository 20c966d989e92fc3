#pragma once

#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "MvMath/MvTrafo.h"

// A chain of transforms applied one after the other; it stands wherever one transform is
// expected, also inside another chain. Owns one reference to each entry and never stores
// a null one (a null entry met anyway is MvErr::PtrInvalid). Only the type key is stored, not the
// entries.
//
// Threads: queries, Apply and the pixel paths keep their state in locals, so several
// workers may run the pixel paths at once; the list must not change meanwhile.
class MV_EXPORT MvTrafoList : public MvTrafo {
    MV_DECLARE_CLASS(MvTrafoList)
public:
    MvTrafoList() = default;
    // Appends the non-null arguments in order, as Append(t, adopt) does.
    explicit MvTrafoList(MvTrafo* t1, MvTrafo* t2 = nullptr, MvTrafo* t3 = nullptr, MvTrafo* t4 = nullptr,
        MvTrafo* t5 = nullptr, MvTrafo* t6 = nullptr, bool adopt = false);
    MvTrafoList(const MvTrafoList&) = delete;
    MvTrafoList& operator=(const MvTrafoList&) = delete;
    ~MvTrafoList() override;

    using MvTrafo::Apply;
    using MvTrafo::ApplyMatrix;

    // A null trafo is ignored. Without adopt the list adds its own reference; with adopt
    // it takes over the caller's.
    void Append(MvTrafo* trafo, bool adopt);
    void Prepend(MvTrafo* trafo, bool adopt);
    // Appends other's entries with references of their own; with flatten, entries that
    // are lists themselves contribute their entries instead (at every depth).
    void AppendList(const MvTrafoList& other, bool flatten);
    int GetCount() const { return mTrafos.GetSize(); }
    // No reference added; MvErr::IndexError outside the entries (or on an empty list).
    MvTrafo* GetTrafo(int i) const;
    MvTrafo* GetFirst() const;
    MvTrafo* GetLast() const;
    // Release the entry; MvErr::IndexError on an empty list.
    void RemoveFirst();
    void RemoveLast();

    int GetSrcDim() const override;                        // the first entry's; 0 when empty
    int GetDstDim(int srcDim) const override;              // passed through every entry
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;
    // Every entry with the colour type the entries before it produce; true when all succeed.
    bool Prepare(int srcColorType) override;
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    MvMatrix ApplyMatrix(const MvMatrix& in, MvProgress* progress = nullptr) override;
    // Options 1, 3, 4 and 5 are first recomputed and stored: the first entry's value
    // that is not 1, else 1.
    int GetOption(int index) override;
    bool SupportsPixels8() const override;   // every entry does
    bool SupportsPixels16() const override;
    // One entry: passed on as it is. Ten pixels or more: each entry once over all of
    // them, through two interleaved intermediate images. Fewer: pixel by pixel through
    // two work pixels. Entries are called without progress.
    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;
    void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;

private:
    MvTrafo* Entry(int i) const;  // MvErr::PtrInvalid for a null entry

    MvArray<MvTrafo*> mTrafos;  // one counted reference each
};
