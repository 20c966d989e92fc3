// The bodies of composite PDF values, and the opening of stream data.
#include "MvPDF/PDFComplexObject.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "MvCore/MvError.h"
#include "MvPDF/MvSubStream.h"
#include "MvPDF/PDFDoc.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvFilter.h"

// PDFArray.

PDFObj PDFArray::GetAt(int i) const
{
    // An index outside the array reads as a null object and is no error, unlike SetAt, which
    // raises for a negative one.
    if (i < 0 || i >= mItems.GetSize())
        return PDFObj();
    return mItems[i];
}

void PDFArray::SetAt(int i, const PDFObj& v)
{
    // Only a negative index is refused; one past the end makes the array grow to hold it.
    if (i < 0)
        MV_RAISE(IndexError, "IndexError");
    mItems.SetAtGrow(i, v);
}

// PDFDict.

PDFDict::PDFDict(int /*sizeHint*/, bool sorted) : mSorted(sorted) {}

// Returns the index of key or -1, and on a miss sets insertAt to where the key belongs: the end
// when unsorted, its strcmp position when sorted. Equality is by pointer, so two names with the
// same text count as one key only if they share one address.
int PDFDict::Find(PDFName key, int* insertAt) const
{
    if (!key)
        MV_RAISE(PtrInvalid, "null dictionary key");
    const PDFName* keys = mKeys.GetData();
    const int count = mKeys.GetSize();
    if (!mSorted) {
        for (int i = 0; i < count; ++i)
            if (keys[i] == key)
                return i;
        if (insertAt)
            *insertAt = count;
        return -1;
    }
    // Binary search that leaves lo at the first key greater than the missing one. With keys A, C,
    // E and key D: mid 1 (C) moves lo to 2, mid 2 (E) moves hi to 1, and insertAt becomes 2.
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const PDFName k = keys[mid];
        if (k == key)
            return mid;
        if (!k)
            MV_RAISE(PtrInvalid, "null dictionary key");
        if (std::strcmp(key, k) < 0)  // strcmp compares as unsigned bytes
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (insertAt)
        *insertAt = lo;
    return -1;
}

int PDFDict::IndexOf(PDFName key) const { return Find(key, nullptr); }

PDFObj PDFDict::Get(PDFName key) const
{
    const int i = Find(key, nullptr);
    return i < 0 ? PDFObj() : mValues[i];
}

// Finds the key's value or inserts a null one, and returns a reference into mValues. A later
// insertion or removal can shift the values, so the reference is for immediate use.
PDFObj& PDFDict::GetSlot(PDFName key)
{
    int at = 0;
    int i = Find(key, &at);
    if (i < 0) {
        mKeys.InsertAt(at, key);
        // mKeys and mValues are parallel arrays. If the second insertion throws, the key is taken
        // out again so that their indices still match.
        try {
            mValues.InsertAt(at, PDFObj());
        } catch (...) {
            mKeys.RemoveAt(at);
            throw;
        }
        i = at;
    }
    return mValues[i];
}

void PDFDict::Set(PDFName key, const PDFObj& v)
{
    // Setting null removes the key. Only the raw kind is tested, so a reference is stored without
    // looking at what it refers to.
    if (v.GetRawKind() == pdfNull) {
        Remove(key);
        return;
    }
    const PDFObj copy(v);  // v may live in this dictionary
    GetSlot(key) = copy;
}

void PDFDict::Remove(PDFName key)
{
    const int i = Find(key, nullptr);
    if (i < 0)
        return;
    mKeys.RemoveAt(i);
    mValues.RemoveAt(i);
}

// Bulk form of Set with the same outcome: the last value of a repeated key wins and a null value
// leaves no entry. The caller's vector is used as working space and comes back reordered, with
// values moved out.
void PDFDict::SetAll(std::vector<std::pair<PDFName, PDFObj>>& entries)
{
    // The fast path builds both arrays from nothing, in key order, so an unsorted or already
    // filled dictionary takes the entries one by one.
    if (!mSorted || GetCount() > 0) {
        for (auto& [key, value] : entries)
            Set(key, value);
        return;
    }
    for (const auto& entry : entries)
        if (!entry.first)
            MV_RAISE(PtrInvalid, "null dictionary key");
    // Stable: among equal keys the last one given stays last.
    std::stable_sort(entries.begin(), entries.end(),
        [](const auto& a, const auto& b) { return a.first != b.first && std::strcmp(a.first, b.first) < 0; });
    // Compacts the survivors to the front. For B=1, A=2, B=null the sorted order is A=2, B=1,
    // B=null: B=1 yields to its successor, the null is dropped, and only A=2 is kept.
    int kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first)
            continue;  // replaced by a later value
        if (entries[i].second.GetRawKind() == pdfNull)
            continue;
        entries[size_t(kept++)] = std::move(entries[i]);
    }
    mKeys.SetSize(kept);
    mValues.SetSize(kept);
    PDFName* keys = mKeys.GetData();
    for (int i = 0; i < kept; ++i) {
        keys[i] = entries[size_t(i)].first;
        mValues[i] = std::move(entries[size_t(i)].second);
    }
}

PDFName PDFDict::KeyAt(int i) const
{
    if (!IsValidIndex(i))
        MV_RAISE(IndexError, "IndexError");
    return mKeys[i];
}

PDFObj PDFDict::ValueAt(int i) const
{
    if (!IsValidIndex(i))
        MV_RAISE(IndexError, "IndexError");
    return mValues[i];
}

// PDFStream.

namespace {
// Copies n bytes (n <= 0: everything, up to the memory cap) from source into target.
// Data that ends before n bytes is MvErr::IOErr; more than the cap is a PDF error.
void CopyBounded(MvStream* source, MvStream* target, int64_t n)
{
    constexpr int64_t kChunk = 65536;
    // Without a length, one byte beyond the cap is requested, so that a source of exactly the cap
    // passes while a longer one is detected below.
    const int64_t want = n > 0 ? n : PDFStream::kMaxMemoryCopy + 1;
    std::unique_ptr<char[]> chunk(new char[kChunk]);
    int64_t total = 0;
    while (total < want) {
        int64_t got = 0;
        source->Read(chunk.get(), std::min(kChunk, want - total), &got);
        if (got <= 0)
            break;
        target->Write(chunk.get(), got);
        total += got;
    }
    if (n > 0 && total < n)
        MV_RAISE(IOErr, "stream data ends before its Length");
    if (total > PDFStream::kMaxMemoryCopy)
        MV_PDF_RAISE(pdfErrSyntax, "Stream too long");
}
}  // namespace

// Only the members go: the document's objects (a dictionary given by reference) stay,
// since other values may still name them and the document may already be gone.
PDFStream::~PDFStream() = default;

// The members are assigned only at the end, so a failure leaves the stream as it was. With
// copyToMemory, a source handed over by takeOver is released only after the copy has succeeded; if
// Init raises before that, the reference is still the caller's.
void PDFStream::Init(MvStream* source, bool takeOver, int64_t offset, bool encoded, const PDFObj& dict, bool copyToMemory)
{
    // A reference is resolved just for this check; mDictionary later keeps the reference itself.
    const PDFObjKind kind = dict.IsRef() ? dict.Resolve().GetRawKind() : dict.GetRawKind();
    if (kind != pdfDict)
        MV_PDF_RAISE(pdfErrExpectedDict, "pdfErrExpectedDict");
    if (!source)
        MV_RAISE(ArgErr, "PDFStream::Init: no source");
    MvObjectPtr<MvStream> kept;
    int64_t keptOffset = offset;
    if (!copyToMemory) {
        if (takeOver)
            kept.Adopt(source);
        else
            kept = source;
    } else {
        const PDFObj length = dict.GetDictEntry(pdfName_Length);
        // A missing Length becomes 0, which makes CopyBounded read to the end of the source.
        const int64_t n = length.IsNull() ? 0 : length.GetInt64();
        if (n > kMaxMemoryCopy)
            MV_PDF_RAISE(pdfErrSyntax, "Stream too long");
        MvObjectPtr<MvBuffer> buffer;
        buffer.Adopt(new MvBuffer());
        // An offset of -1 means read from the current position, and the source is then left where
        // the copy ended. With any other offset its position is restored, also on failure.
        const int64_t back = offset != -1 ? source->Tell() : 0;
        if (offset != -1)
            source->Seek(offset, MvStream::kFromStart);
        try {
            CopyBounded(source, buffer.Get(), n);
        } catch (...) {
            if (offset != -1)
                source->Seek(back, MvStream::kFromStart);
            throw;
        }
        if (offset != -1)
            source->Seek(back, MvStream::kFromStart);
        buffer->Seek(0, MvStream::kFromStart);
        kept = buffer.Get();
        // The buffer starts with the stream's first byte, so the offset into the old source no
        // longer applies.
        keptOffset = 0;
        if (takeOver)
            source->Release();  // the caller handed over a reference that is not kept
    }
    mDictionary = dict;
    mSource = std::move(kept);
    mOffset = keptOffset;
    mEncoded = encoded;
}

// Mode 1 yields decoded data, mode 0 the bytes as stored. The layers are built from the inside
// out: source range, decryption, then filters. The caller owns the returned reference.
MvStream* PDFStream::OpenData(int mode, int options)
{
    const int64_t n = mDictionary.GetDictEntry(pdfName_Length).GetInt64();
    MvObjectPtr<MvStream> data;
    PDFName filterKey = pdfName_Filter;
    PDFName parmsKey = pdfName_DecodeParms;
    // External data is read only where the document allows it; otherwise the stream's
    // own bytes stand, as if "F" were absent.
    PDFDoc* doc = mOrigin.GetDocument() ? mOrigin.GetDocument() : mDictionary.GetDocument();
    const PDFObj external = mDictionary.GetDictEntry(pdfName_F);
    const bool useExternal = n != -1 && external.GetKind() == pdfString && doc && doc->GetExternalStreamsAllowed();
    if (n == -1 && !mEncoded) {
        // A stream built in memory whose length is not known yet: its whole source.
        if (!mSource)
            MV_RAISE(PtrInvalid, "stream without source");
        if (mSource->IsSeekable())
            mSource->Seek(0, MvStream::kFromStart);
        data = mSource.Get();
    } else if (useExternal) {
        MvString path;
        external.GetTextString(path, true);
        data.Adopt(doc->OpenExternalFile(path));
        // An external file is described by its own pair of filter keys, and it bypasses the
        // decryption below.
        filterKey = pdfName_FFilter;
        parmsKey = pdfName_FDecodeParms;
    } else {
        if (n < 0)
            MV_PDF_RAISE(pdfErrExpectedNumber, "pdfErrExpectedNumber");
        if (doc && mode == 1)
            doc->RefuseUnsupportedEncryption();
        // Limits reading to the n bytes from mOffset, so a decoder cannot run on into whatever
        // follows in the source.
        data.Adopt(new MvSubStream(mSource.Get(), false, mOffset, n, 0));
        if (mOrigin.GetDocument()) {
            // The crypt filter is made from the object and generation number, which only a
            // reference supplies.
            if (!mOrigin.IsRef())
                MV_PDF_RAISE(pdfErrInvalidObj, "pdfErrInvalidObj");
            if (MvFilter* crypt = mOrigin.GetDocument()->MakeCryptFilter(
                    mOrigin.GetObjNum(), mOrigin.GetGenNum(), true, true)) {
                crypt->SetStream(data.Detach(), true);
                data.Adopt(crypt);
            }
        }
    }
    const PDFObj filter = mDictionary.GetDictEntry(filterKey);
    if (mode == 1) {
        // Data held in plain form is returned as it is, even if the dictionary names a filter.
        if (mEncoded && !filter.IsNull()) {
            const PDFObj params = mDictionary.GetDictEntry(parmsKey);
            data.Adopt(PDFDecodeChain(data.Detach(), filter, params, mDictionary, options));
        }
    } else if (mode == 0) {
        if (!mEncoded && !filter.IsNull())
            MV_RAISE(UndefProc, "the encoded form of a plain stream is not available");
    }
    return data.Detach();
}

// Picks the mode for OpenData from the form wanted and the form held: encoded data is copied
// unchanged when encode is set and decoded otherwise, while plain data to be encoded passes
// through an encoder chain in front of target.
void PDFStream::WriteData(MvStream* target, bool encode, int options)
{
    if (!target)
        MV_RAISE(PtrInvalid, "WriteData: no target");
    MvObjectPtr<MvStream> out(target);
    int mode;
    bool chained = false;
    if (!encode) {
        mode = mEncoded ? 1 : 0;
    } else if (mEncoded) {
        mode = 0;
    } else {
        const PDFObj filter = mDictionary.GetDictEntry(pdfName_Filter);
        MvStream* chain = PDFEncodeChain(target, filter, mDictionary, options);
        if (!chain)
            MV_RAISE(PtrInvalid, "WriteData: no encoder");
        if (chain != target) {
            out.Adopt(chain);
            chained = true;
        } else {
            // With nothing to encode, the chain is target itself carrying an extra reference; out
            // already holds one, so this one is given back.
            chain->Release();
        }
        mode = 1;
    }
    MvObjectPtr<MvStream> data;
    data.Adopt(OpenData(mode, options));
    if (!data)
        MV_RAISE(PtrInvalid, "WriteData: no data");
    data->CopyTo(out.Get(), 0, 1024, false);
    // Flushing makes the encoder pass on what it still holds after the last byte is copied. A bare
    // target is not flushed here.
    if (chained)
        if (auto* filter = MvCast<MvFilter>(out.Get()))
            filter->Flush();
}
