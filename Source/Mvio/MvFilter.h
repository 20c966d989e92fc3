#pragma once

#include <cstdint>
#include <memory>

#include "Mvio/MvBuffer.h"
#include "Mvio/MvStream.h"

class MvBufferFilter;

// A stream that reads from or writes to another stream, its source, transforming the
// bytes on the way. The filter holds a counted reference to its source. Read, Write,
// Seek and Tell fail with MvErr::UndefProc unless a subclass provides them.
class MV_EXPORT MvFilter : public MvStream {
    MV_DECLARE_CLASS(MvFilter)
public:
    MvFilter() = default;
    ~MvFilter() override;
    MvFilter(const MvFilter&) = delete;
    MvFilter& operator=(const MvFilter&) = delete;

    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    bool IsSeekable() override;

    // Adds a reference to stream unless adopt hands over the caller's; the old source is released.
    virtual void SetStream(MvStream* stream, bool adopt = false);
    virtual void ReleaseStream();
    // The source, without a new reference.
    virtual MvStream* GetStream() const;
    // Flushes the source when it is a filter.
    virtual void Flush();

protected:
    // One byte of the source as 0..255, or -1 at its end (the source must exist). Inline
    // over the memory of an MvBuffer source and the block of an MvBufferFilter source,
    // and over the run taken from any other source by a filter that reads in runs; else
    // a virtual Read.
    int SourceByte();
    // Up to count bytes of the source into dest, fewer only at its end; the count.
    int64_t SourceRead(void* dest, int64_t count);
    // For decoders that read their source only through SourceByte and SourceRead: bytes
    // of a source without an inline path are then taken in runs (a view of its memory or
    // a read of a block), so the source may stand up to a block past the bytes decoded.
    void ReadSourceInRuns() { mInRuns = true; }

private:
    int SourceByteSlow();

    MvStream* mStream = nullptr;
    // The source again when it is exactly of one of the two classes with an inline byte path.
    MvBuffer* mSourceBuffer = nullptr;
    MvBufferFilter* mSourceBlock = nullptr;
    // The run of source bytes not yet decoded, in the source's memory or in mRunBlock.
    bool mInRuns = false;
    const uint8_t* mRun = nullptr;
    const uint8_t* mRunEnd = nullptr;
    std::unique_ptr<uint8_t[]> mRunBlock;
};

// The PDF ASCII85Decode filter: groups of five base-85 digits '!'..'u' give four bytes,
// "z" four zero bytes, "~>" ends the data. Bad input is MvErr::DecodeErr with a message; a Read
// after the source ended without "~>" (and every decoded byte was delivered) is MvErr::EOFReached.
class MV_EXPORT ASCII85Decode : public MvFilter {
    MV_DECLARE_CLASS(ASCII85Decode)
public:
    ASCII85Decode() { ReadSourceInRuns(); }
    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;

protected:
    // Decodes the next group into mGroup; mAvailable 0 when there is none.
    virtual void DecodeGroup();

private:
    bool mEndMarker = false;
    bool mSourceEnded = false;
    uint8_t mGroup[4] = {};
    int32_t mAvailable = 0;
    int32_t mDelivered = 0;
};

// The PDF ASCIIHexDecode filter: pairs of hexadecimal digits, white space skipped, ">"
// ends the data (an odd last digit counts as followed by 0). An invalid character, a
// source ending inside a pair, or a Read after the source ended without ">" is MvErr::EOFReached.
class MV_EXPORT ASCIIHexDecode : public MvFilter {
    MV_DECLARE_CLASS(ASCIIHexDecode)
public:
    ASCIIHexDecode() { ReadSourceInRuns(); }
    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;

protected:
    // The value of the next digit, or -1 when the end marker, the end of the source or
    // an invalid character came first (the matching flag is then set).
    virtual int ReadDigit();

private:
    bool mEndMarker = false;
    bool mSourceEnded = false;
    bool mInvalid = false;
};

// The PDF ASCIIHexEncode filter: two lower-case digits per byte, lines of 80 digits
// ended by LF; Flush writes the end marker ">".
class MV_EXPORT ASCIIHexEncode : public MvFilter {
    MV_DECLARE_CLASS(ASCIIHexEncode)
public:
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;
    void Flush() override;

private:
    int32_t mLineCount = 0;
};

// The PDF RunLengthDecode filter: a length byte L < 128 is followed by L + 1 literal
// bytes, L > 128 by one byte repeated 257 - L times, L = 128 ends the data. A run cut
// short is MvErr::GeneralErr.
class MV_EXPORT RunLengthDecode : public MvFilter {
    MV_DECLARE_CLASS(RunLengthDecode)
public:
    RunLengthDecode() { ReadSourceInRuns(); }
    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;
    void ReleaseStream() override;

private:
    MvBuffer mRun;  // the decoded run not yet delivered (at most 128 bytes)
    bool mEnded = false;
};

// Reads its source in whole blocks aligned to the block size and serves reads and seeks
// from the loaded block. Writes go straight to the source.
class MV_EXPORT MvBufferFilter : public MvFilter {
public:
    static constexpr const char* kClassName = "MvBufferFilter";
    void* Cast(const char* className) override;

    explicit MvBufferFilter(int64_t blockSize);

    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    // The rest of the loaded block (loading the next one when it is used up).
    const uint8_t* ReadView(int64_t count, int64_t* got) override;
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    void SetStream(MvStream* stream, bool adopt = false) override;

    // One byte as 0..255, or -1 at the end.
    int ReadByte()
    {
        if (mIndex < mLoaded)
            return mBlock[mIndex++];
        return ReadByteSlow();
    }

private:
    int ReadByteSlow();
    // Loads the block that starts at source offset start.
    void LoadAt(int64_t start);
    // Loads the next block from the source's current position; false when nothing came.
    bool LoadNext();

    int64_t mBlockSize;
    int64_t mLoaded = 0;
    int64_t mIndex = 0;
    std::unique_ptr<uint8_t[]> mBlock;
    int64_t mBlockStart = 0;
    int64_t mLength = -1;
    bool mHaveBlock = false;  // false until a block was loaded from this source
};

// Gives a forward-only source one step back: after Seek(-1, kFromCurrent) the next Read
// delivers the last byte again. Any other seek, or a second step back, is MvErr::ArgErr.
class MV_EXPORT MvSeekableStream : public MvFilter {
public:
    static constexpr const char* kClassName = "MvSeekableStream";
    void* Cast(const char* className) override;

    MvSeekableStream() = default;

    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    void SetStream(MvStream* stream, bool adopt = false) override;

private:
    uint8_t mLast = 0;
    bool mSteppedBack = false;
    int64_t mPosition = 0;  // bytes delivered, minus a pending step back
};

inline int MvFilter::SourceByte()
{
    if (mRun < mRunEnd)
        return *mRun++;
    if (mSourceBuffer)
        return mSourceBuffer->ReadByte();
    if (mSourceBlock)
        return mSourceBlock->ReadByte();
    return SourceByteSlow();
}
