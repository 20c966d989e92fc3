#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "MvPDF/PDFFilterModules.h"

// Stream filter modules written here, for the host to register under their names: Flate
// over zlib, the LZW decoder and the predictor stage of ISO 32000-1 (7.4.4), JPEG over
// libjpeg (PDFDCTModules.h), and JPEG 2000 stand-ins that answer Cast but refuse to work.
// Every decoder stops at a decoded-size cap. "CCITTFaxDecode" is not among them: a fax
// stream fails when it is opened.

// A new module of that name ("FlateDecode", "FlateEncode", "LZWDecode",
// "PredictorDecode", "DCTDecode", "DCTEncode", "JPXDecode", "JPXEncode"), one reference
// for the caller; null for any other name.
MV_EXPORT MvFilter* CreatePDFStreamModule(const MvString& name);
// Makes these modules the ones the PDF reader creates by name (SetPDFModuleHooks).
MV_EXPORT void InstallPDFStreamModules();

struct PDFZStream;

// Inflates a zlib stream (RFC 1950/1951) from its source; corrupt data is MvErr::DecodeErr.
// Where the source holds the compressed bytes in memory, the first read inflates the
// whole stream in one call of libdeflate: straight into the reader's memory when the read
// asks for kWholeRoom bytes or more (a reader that knows the size, or reads up to a cap),
// else into a buffer of at most kWholeRoom that later reads take from. A stream that does
// not fit there, does not end within those bytes or is corrupt goes through zlib piece by
// piece from the start instead, so bytes and errors are zlib's.
class MV_EXPORT PDFFlateDecode : public MvFilter {
public:
    static constexpr int64_t kMaxOutput = int64_t(256) << 20;

    PDFFlateDecode();
    ~PDFFlateDecode() override;
    void* Cast(const char* className) override;
    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;

private:
    static constexpr size_t kSmallRead = 16384;
    static constexpr uint64_t kWholeRoom = uint64_t(1) << 20;
    // The first read (count above 0): the whole stream inflated into out, its size
    // returned, or into mWhole (-1 returned); where that fails zlib starts on the bytes
    // the source gave (-1 too).
    int64_t Start(uint8_t* out, int64_t count);
    // Inflates up to room bytes into out; 0 only at the end of the data.
    int64_t Inflate(uint8_t* out, int64_t room);

    std::unique_ptr<PDFZStream> mZ;
    std::vector<uint8_t> mInput;
    std::vector<uint8_t> mOutput;  // inflated bytes of small reads not yet delivered
    size_t mOutPosition = 0;
    size_t mOutValid = 0;
    bool mStarted = false;
    bool mEnded = false;
    int64_t mProduced = 0;
    // Bytes of the source's view that zlib has yet to take, in pieces of kFlateChunk as the
    // source would give them.
    const uint8_t* mView = nullptr;
    int64_t mViewLeft = 0;
    // The stream inflated whole: [mWholePosition, mWholeSize) not yet delivered.
    std::unique_ptr<uint8_t[]> mWhole;
    size_t mWholeSize = 0;
    size_t mWholePosition = 0;
};

// Deflates what is written into a zlib stream for its target; Flush ends the stream.
class MV_EXPORT PDFFlateEncode : public MvFilter {
public:
    PDFFlateEncode();
    ~PDFFlateEncode() override;
    void* Cast(const char* className) override;
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;
    void Flush() override;

private:
    void Pump(int flush);

    std::unique_ptr<PDFZStream> mZ;
    bool mFinished = false;
};

class MV_EXPORT PDFLZWDecode : public MvLZWDecodeModule {
public:
    static constexpr int64_t kMaxOutput = int64_t(256) << 20;

    PDFLZWDecode() { ReadSourceInRuns(); }
    void* Cast(const char* className) override;
    void Configure(int earlyChange) override { mEarlyChange = earlyChange ? 1 : 0; }
    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;

private:
    int NextCode();
    void Reset();
    // Decodes until some output is pending or the data ends.
    void Decode();

    int mEarlyChange = 1;
    uint32_t mBits = 0;
    int mBitCount = 0;
    int mWidth = 9;
    int mNext = 258;
    int mPrevious = -1;
    bool mEnded = false;
    int64_t mProduced = 0;
    uint16_t mPrefix[4096];
    uint8_t mLast[4096];
    uint16_t mLength[4096];
    std::vector<uint8_t> mOut;
    size_t mOutPosition = 0;
};

class MV_EXPORT PDFPredictorDecode : public MvPredictorDecodeModule {
public:
    static constexpr int64_t kMaxOutput = int64_t(256) << 20;
    static constexpr int64_t kMaxRowBytes = int64_t(1) << 24;

    void* Cast(const char* className) override;
    // Raises a PDF error for sizes that overflow or bit depths the predictor does not know.
    void Configure(int predictor, int colors, int columns, int bitsPerComponent) override;
    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;

private:
    bool NextRow();

    int mPredictor = 1;
    int mColors = 1;
    int mColumns = 1;
    int mBits = 8;
    int64_t mRowBytes = 1;
    int mPixelBytes = 1;
    std::vector<uint8_t> mRow;       // the row being decoded
    std::vector<uint8_t> mPrevious;  // the row decoded last, delivered from [mPosition, mValid)
    std::vector<uint8_t> mStored;    // rows as read, not yet decoded: [mStoredPosition, mStoredValid)
    size_t mStoredPosition = 0;
    size_t mStoredValid = 0;
    size_t mPosition = 0;
    size_t mValid = 0;
    int64_t mProduced = 0;
    bool mEnded = false;
};
