#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "MvPDF/PDFFilterModules.h"

// JPEG stream filter modules over libjpeg: "DCTDecode" delivers the decoded samples row
// by row (interleaved, 8 bits), "DCTEncode" takes rows of samples and writes a baseline
// JPEG into its target. Errors of the codec come back as MvError: the codec's error exit
// jumps only across its own frames to a guard that holds no C++ objects.

struct PDFJpegDecodeState;
struct PDFJpegEncodeState;

class MV_EXPORT PDFDCTDecode : public MvFilter {
public:
    // Decoded bytes of one image, and scans of a progressive one.
    static constexpr int64_t kMaxOutput = int64_t(256) << 20;
    static constexpr int kMaxScans = 1000;

    PDFDCTDecode();
    ~PDFDCTDecode() override;
    void* Cast(const char* className) override;
    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;

    // Width, height and components once the header is read (0 before).
    int GetWidth() const;
    int GetHeight() const;
    int GetComponents() const;

private:
    void Start();
    bool NextRow();

    std::unique_ptr<PDFJpegDecodeState> mState;
    std::vector<uint8_t> mRow;
    size_t mPosition = 0;
    bool mStarted = false;
    bool mEnded = false;
};

class MV_EXPORT PDFDCTEncode : public MvDCTEncodeModule {
public:
    PDFDCTEncode();
    ~PDFDCTEncode() override;
    void* Cast(const char* className) override;
    // colorType: 'GRAY', 'RGB ', 'CMYK' or another code (stored without colour conversion).
    void Configure(int width, int height, int components, int colorType, int quality) override;
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void SetStream(MvStream* stream, bool adopt = false) override;
    // Ends the image; every row must have been written.
    void Flush() override;

private:
    void Start();
    void WriteRow();
    void Drain();

    std::unique_ptr<PDFJpegEncodeState> mState;
    int mWidth = 0;
    int mHeight = 0;
    int mComponents = 0;
    int mColorType = 0;
    int mQuality = 90;
    std::vector<uint8_t> mRow;
    size_t mFill = 0;
    int mRows = 0;
    bool mStarted = false;
    bool mFinished = false;
};
