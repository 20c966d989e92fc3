#pragma once

#include <cstdint>
#include <memory>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

class MvDataBase;
class MvProgress;
class MvTrafoInfo;

// Links info at the end of the chain that starts at head; returns head, or info when head
// is null. The chain takes ownership of info.
MV_EXPORT MvTrafoInfo* Append(MvTrafoInfo* head, MvTrafoInfo* info);

// Per-call state that a transform keeps across the calls of one sequence, in a singly
// linked chain owned from its head by the caller of Apply. A transform looks for an info
// of its own class whose owner is itself, and appends one when there is none.
class MV_EXPORT MvTrafoInfo : public MvCastBase {
    MV_DECLARE_CLASS(MvTrafoInfo)
public:
    MvTrafoInfo() = default;
    MvTrafoInfo(const MvTrafoInfo&) = delete;
    MvTrafoInfo& operator=(const MvTrafoInfo&) = delete;
    // Deletes the rest of the chain.
    ~MvTrafoInfo() override;

    MvTrafoInfo* GetNext() const { return mNext; }

private:
    friend MvTrafoInfo* Append(MvTrafoInfo* head, MvTrafoInfo* info);

    MvTrafoInfo* mNext = nullptr;  // owned
};

// A transform's direct pixel paths made ready once for the parts of one call that several
// threads share (MvTrafo::PreparePixels): the choices and tables each pixel call would make
// are made when it is. Run8 and Run16 do what the transform's ApplyPixels8Direct and
// ApplyPixels16Direct do, value for value, without progress; several threads may run them
// at once, each on pixels of its own. The transform must outlive it and stay unchanged.
class MV_EXPORT MvPreparedPixels {
public:
    virtual ~MvPreparedPixels();
    virtual void Run8(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcStrides, const int* dstStrides) const = 0;
    virtual void Run16(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcStrides, const int* dstStrides) const = 0;
};

// The base of every transform: maps a vector of one colour type and dimension to a vector
// of another. Dimension 0 and colour type 0 mean "any". The base is the identity.
//
// Pixel buffers are interleaved: per pixel the channels, then extra values (alpha, ...)
// that are skipped and left alone; rows follow without padding. The direct pixel
// operations get one pointer per channel to its value in the first pixel and one stride
// per channel in values (not bytes) from one pixel to the next; channel c of pixel k is
// read at src[c] + k * srcStrides[c] and written at dst[c] + k * dstStrides[c].
//
// Threads: the queries and the pixel paths never change the object, so one transform may
// serve several workers at once, each on its own pixels. State across the calls of one
// sequence lives in the caller's info chain. Options are read and written atomically.
class MV_EXPORT MvTrafo : public MvObject {
    MV_DECLARE_CLASS(MvTrafo)
public:
    static constexpr int kOptionCount = 7;

    MvTrafo();
    ~MvTrafo() override;

    virtual int GetSrcDim() const;                           // 0: any
    virtual int GetDstDim(int srcDim) const;                 // srcDim
    virtual int GetSrcColorType() const;                     // 0: any
    virtual int GetDstColorType(int srcColorType) const;     // srcColorType
    // Readies the transform for input of that colour type and tells whether it is usable;
    // the base answers whether option 5 is 1.
    virtual bool Prepare(int srcColorType);
    // Prepare with the input's colour type, then Transform. info is the address of the
    // caller's chain head (starting null), or null for a single call.
    virtual MvVector Apply(const MvVector& in, MvTrafoInfo** info);
    // One call with a chain of its own, deleted afterwards.
    virtual MvVector Apply(const MvVector& in);
    // Every column through Apply(in); a column equal to the one before reuses its result.
    // Progress at most every 200 ms, and 1.0 at the end.
    virtual MvMatrix ApplyMatrix(const MvMatrix& in, MvProgress* progress = nullptr);
    virtual void Apply(const MvVectorData& in, MvVectorData& out);
    virtual void ApplyMatrix(const MvMatrixData& in, MvMatrixData& out, MvProgress* progress);
    // Read reads "Type" and ignores it (the reader creates the class it expects); Write
    // stores GetClassName() under "Type". Derived classes add their settings.
    virtual void Read(MvDataBase& db);
    virtual void Write(MvDataBase& db) const;
    // Options 0..6, all -1 after construction; their meaning belongs to the derived
    // classes. Other indexes read -1.
    virtual int GetOption(int index);
    // index -1 sets all seven; indexes outside 0..6 are ignored.
    virtual void SetOption(int index, int value);

    virtual bool SupportsPixels8() const;  // false
    // Walks the image in rows or columns, whichever has the longer runs of equal source
    // pixels, and hands each to ApplyPixels8Direct.
    virtual void ApplyPixels8(int width, int height, const unsigned char* src, unsigned char* dst, int srcExtra,
        int dstExtra, MvProgress* progress) const;
    // count pixels; MvErr::UndefProc in the base.
    virtual void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const;
    virtual bool SupportsPixels16() const;  // false
    virtual void ApplyPixels16(int width, int height, const unsigned short* src, unsigned short* dst, int srcExtra,
        int dstExtra, MvProgress* progress) const;
    virtual void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const;
    // The direct pixel paths made ready for many runs of one call, or null when the
    // transform has nothing to set up once (the base, and every class that does not
    // override it: the caller then calls the pixel operations). A class that overrides
    // the direct pixel paths answers null unless its prepared paths match them.
    virtual std::unique_ptr<MvPreparedPixels> PreparePixels() const;
    // The computation proper; the base returns a copy of the input.
    virtual MvVector Transform(const MvVector& in, MvTrafoInfo** info);

private:
    int32_t mOptions[kOptionCount];
};

// A transform that holds another one and forwards to it; without one it behaves as the
// base. Read and Write are not forwarded.
class MV_EXPORT MvUseTrafo : public MvTrafo {
    MV_DECLARE_CLASS(MvUseTrafo)
public:
    MvUseTrafo() = default;
    // Adds a reference unless adopt (then the caller's reference passes to this object).
    MvUseTrafo(MvTrafo* trafo, bool adopt);
    MvUseTrafo(const MvUseTrafo&) = delete;
    MvUseTrafo& operator=(const MvUseTrafo&) = delete;
    ~MvUseTrafo() override;

    using MvTrafo::Apply;

    int GetSrcDim() const override;
    int GetDstDim(int srcDim) const override;
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;
    bool Prepare(int srcColorType) override;
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    int GetOption(int index) override;
    void SetOption(int index, int value) override;
    bool SupportsPixels8() const override;
    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;
    bool SupportsPixels16() const override;
    void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;

    // Holds trafo (null: none) and resets all its options to -1 through SetOption(-1, -1).
    // adopt: the caller's reference passes to this object.
    virtual void SetTrafo(MvTrafo* trafo, bool adopt);
    virtual MvTrafo* GetTrafo() const { return mTrafo; }  // no reference added

private:
    MvTrafo* mTrafo = nullptr;  // one counted reference, may be null
};
