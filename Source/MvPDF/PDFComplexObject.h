#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"
#include "MvPDF/PDFObj.h"
#include "Mvio/MvStream.h"

// The counted bodies of the composite PDF values. A body is shared by every value that
// holds it and changed for all of them at once; nothing here copies content deeply.
class MV_EXPORT PDFComplexObject : public MvObject {
public:
    PDFComplexObject() = default;
    PDFComplexObject(const PDFComplexObject&) = delete;
    PDFComplexObject& operator=(const PDFComplexObject&) = delete;
};

class MV_EXPORT PDFArray : public PDFComplexObject {
public:
    explicit PDFArray(int growStep) { mItems.SetGrowBy(growStep); }

    // A copy of element i; the null value outside the elements.
    PDFObj GetAt(int i) const;
    // Grows to i + 1 elements (the new ones null) when needed; a negative i is MvErr::IndexError.
    void SetAt(int i, const PDFObj& v);
    int GetCount() const { return mItems.GetSize(); }
    MvArray<PDFObj>& Items() { return mItems; }

private:
    MvArray<PDFObj> mItems;
};

// Keys are interned names. A sorted dictionary keeps them in unsigned byte order of
// their texts and finds them by binary search; an unsorted one keeps the order of
// insertion and scans.
class MV_EXPORT PDFDict : public PDFComplexObject {
public:
    PDFDict(int sizeHint, bool sorted);

    int IndexOf(PDFName key) const;
    bool Has(PDFName key) const { return IndexOf(key) >= 0; }
    // A copy of the value; the null value when absent.
    PDFObj Get(PDFName key) const;
    // The stored value; an absent key is first inserted with a null value.
    PDFObj& GetSlot(PDFName key);
    // A null value removes the key.
    void Set(PDFName key, const PDFObj& v);
    void Remove(PDFName key);
    // Sets every pair in order, as Set would one by one (a later equal key replaces an
    // earlier one, a null value removes it), with one allocation per array.
    void SetAll(std::vector<std::pair<PDFName, PDFObj>>& entries);
    // MvErr::IndexError outside 0 .. count - 1.
    PDFName KeyAt(int i) const;
    PDFObj ValueAt(int i) const;
    bool IsValidIndex(int i) const { return i >= 0 && i < mKeys.GetSize(); }
    int NextIndex(int i) const { return i + 1; }
    int GetCount() const { return mKeys.GetSize(); }
    bool IsSorted() const { return mSorted; }

private:
    // The position of the key, or -1 with insertAt set to where it belongs.
    int Find(PDFName key, int* insertAt) const;

    MvArray<PDFObj> mValues;
    MvArray<PDFName> mKeys;
    bool mSorted;
};

class MV_EXPORT PDFString : public PDFComplexObject {
public:
    explicit PDFString(const MvArray<char>& bytes) : mBytes(bytes) {}

    int IsHex() const { return mHex; }
    void SetHex(int flag) { mHex = flag; }
    MvArray<char>& Bytes() { return mBytes; }

private:
    MvArray<char> mBytes;
    int mHex = 0;
};

// A stream dictionary joined to the stream's bytes, which lie in another stream (the
// file, a memory buffer) from an offset on.
class MV_EXPORT PDFStream : public PDFComplexObject {
public:
    // Largest stream copied into memory by Init.
    static constexpr int64_t kMaxMemoryCopy = int64_t(256) << 20;

    PDFStream() = default;
    ~PDFStream() override;

    // The dictionary (a reference is resolved for the check) must be a dictionary (PDF
    // MvErr::MemFullErr) and the source must exist (MvErr::ArgErr). Without copyToMemory the source is
    // kept (with a new reference, or the caller's when takeOver is set); with it, Length
    // bytes from offset (-1: from the current position; no Length, or Length <= 0:
    // everything) go into a memory buffer that becomes the source at offset 0, and the
    // source's position is put back. The body is unchanged when Init fails.
    void Init(MvStream* source, bool takeOver, int64_t offset, bool encoded, const PDFObj& dict, bool copyToMemory);

    const PDFObj& GetDictionary() const { return mDictionary; }
    MvStream* GetSource() const { return mSource.Get(); }
    int64_t GetOffset() const { return mOffset; }
    bool IsEncoded() const { return mEncoded; }
    const PDFObj& GetOrigin() const { return mOrigin; }
    void SetOrigin(const PDFObj& reference) { mOrigin = reference; }

    // A new stream over the data (the caller owns one reference): mode 1 decoded, mode 0
    // as the Filter entry describes it, any other mode the stored bytes.
    MvStream* OpenData(int mode, int options);
    // Copies the data into target: decoded, or with encode set in its encoded form.
    void WriteData(MvStream* target, bool encode, int options);

private:
    PDFObj mDictionary;
    MvObjectPtr<MvStream> mSource;
    int64_t mOffset = 0;
    bool mEncoded = false;
    PDFObj mOrigin;
};

// The decoding chain for a stream's Filter and DecodeParms values over source, whose
// reference it takes over; a null filter gives source back.
MvStream* PDFDecodeChain(MvStream* source, const PDFObj& filter, const PDFObj& params, const PDFObj& dict, int options);
// The encoding chain for a Filter value in front of target (one new reference for the
// caller; target itself with a new reference when the filter is null).
MvStream* PDFEncodeChain(MvStream* target, const PDFObj& filter, const PDFObj& dict, int options);
