#pragma once

#include <cstdint>
#include <vector>

#include "MvCore/MvString.h"
#include "MvPixMap/MvPixMap.h"

// The pixel-map modules of the library, for the host to register by name: Netpbm,
// TIFF (libtiff) and JPEG (libjpeg) writers over an 8-bit raster.

// A new module of that name ("PixMapPPM", "PixMapTiff", "PixMapJpeg"), one reference
// for the caller; null for any other name.
MV_EXPORT MvPixMap* CreatePixMapModule(const MvString& name);

// 8-bit samples, row by row, pixels interleaved. Colours of the stored type (RGB, or
// CMYK where the format takes it) are scaled between the type's channel bounds; other
// types are converted to RGB first. Unset pixels are 0.
class MV_EXPORT MvRasterPixMap : public MvPixMap {
    MV_DECLARE_CLASS(MvRasterPixMap)
public:
    // Raster size limit: the formats' own limits are far beyond what a chart needs.
    static constexpr int64_t kMaxBytes = int64_t(1) << 30;

    // Negative sizes are MvErr::ArgErr, more than kMaxBytes of samples MvErr::MemFullErr.
    void Create(int rows, int cols, int colorType, int flags) override;
    // MvErr::IndexError outside the raster; a colour whose dimension its type does not have is
    // MvErr::DimMismatch; conversion errors pass out.
    void SetPixel(int row, int col, const MvVector& color) override;

    // The rectangle of rows x cols pixels from row, col in one colour, converted once;
    // MvErr::IndexError for a rectangle that leaves the raster, SetPixel's errors otherwise.
    void FillRect(int row, int col, int rows, int cols, const MvVector& color);
    // Pixels per inch, written where the format holds it; 0 (unknown) after Create.
    void SetResolution(double pixelsPerInch) { mResolution = pixelsPerInch; }
    double GetResolution() const { return mResolution; }

    int GetRows() const { return mRows; }
    int GetCols() const { return mCols; }
    int GetChannels() const { return mChannels; }
    // The stored colour type: RGB or CMYK.
    int GetStoredType() const { return mStoredType; }
    const std::vector<uint8_t>& GetSamples() const { return mSamples; }

protected:
    // Whether the format stores CMYK samples as they are.
    virtual bool TakesCMYK() const { return false; }
    // MvErr::ArgErr for a map without pixels, which no format here can hold.
    void CheckSavable() const;

private:
    int mRows = 0;
    int mCols = 0;
    int mChannels = 3;
    int mStoredType = 0;
    double mMin[4] = {};
    double mRange[4] = {};  // max - min per channel, 0 for a channel without range
    double mResolution = 0;
    std::vector<uint8_t> mSamples;
};

// Binary Netpbm: P6 with maxval 255.
class MV_EXPORT MvPPMPixMap : public MvRasterPixMap {
    MV_DECLARE_CLASS(MvPPMPixMap)
public:
    void Save(const MvFileSpec& file, const MvDataBase* options) override;
    // The whole file.
    std::vector<uint8_t> Encode() const;
};

// Baseline TIFF, LZW-compressed, RGB or CMYK (separated).
class MV_EXPORT MvTiffPixMap : public MvRasterPixMap {
    MV_DECLARE_CLASS(MvTiffPixMap)
public:
    void Save(const MvFileSpec& file, const MvDataBase* options) override;
    // The whole file; libtiff's failures are MvErr::IOErr with its message.
    std::vector<uint8_t> Encode() const;

protected:
    bool TakesCMYK() const override { return true; }
};

// Baseline JPEG of quality 95, RGB, chroma not subsampled.
class MV_EXPORT MvJpegPixMap : public MvRasterPixMap {
    MV_DECLARE_CLASS(MvJpegPixMap)
public:
    static constexpr int kQuality = 95;
    // JPEG frames hold at most 65535 pixels per side.
    static constexpr int kMaxSide = 65535;

    void Save(const MvFileSpec& file, const MvDataBase* options) override;
    // The whole file; libjpeg's failures are MvErr::IOErr with its message.
    std::vector<uint8_t> Encode() const;
};

// Writes the bytes through a temporary file renamed over the target.
void MvSavePixMapBytes(const MvFileSpec& file, const std::vector<uint8_t>& bytes);
