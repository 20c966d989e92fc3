/*
 * Turns colours into 8-bit rasters and encodes them as image files. Create fixes the stored colour
 * type, the scaling of its channels and the size of the buffer; SetPixel and FillRect then fill
 * that buffer, and a format class encodes it into one byte vector that MvSavePixMapBytes writes to
 * disk. Create has to come first, since a map without a size refuses every pixel and cannot be
 * encoded.
 */
#include "MvPixMap/MvPixMapModules.h"

#include <cmath>
#include <cstring>

#include "MvColor/Charts/MvIT8Format.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvVector.h"
#include "Mvio/MvFileSpec.h"
#include "Mvio/MvStream.h"

MV_IMPLEMENT_CLASS(MvRasterPixMap, MvPixMap)
MV_IMPLEMENT_CLASS(MvPPMPixMap, MvRasterPixMap)
MV_IMPLEMENT_CLASS(MvTiffPixMap, MvRasterPixMap)
MV_IMPLEMENT_CLASS(MvJpegPixMap, MvRasterPixMap)

MvPixMap* CreatePixMapModule(const MvString& name)
{
    if (name == "PixMapPPM")
        return new MvPPMPixMap;
    if (name == "PixMapTiff")
        return new MvTiffPixMap;
    if (name == "PixMapJpeg")
        return new MvJpegPixMap;
    return nullptr;
}

void MvRasterPixMap::Create(int rows, int cols, int colorType, int /*flags*/)
{
    if (rows < 0 || cols < 0)
        MV_RAISE(ArgErr, MvString::Format("a pixel map of %d x %d pixels", rows, cols));
    // CMYK asked of a format that does not take it is stored as RGB, like the remaining types;
    // SetPixel then converts each colour that arrives in another type.
    const int storedType = TakesCMYK() && colorType == MvColorType::CMYK ? MvColorType::CMYK : MvColorType::RGB;
    const int channels = MvColors::GetDimension(storedType);
    const int64_t bytes = int64_t(rows) * cols * channels;
    if (bytes > kMaxBytes)
        MV_RAISE(MemFullErr, MvString::Format("a pixel map of %d x %d pixels", rows, cols));
    mSamples.assign(size_t(bytes), 0);
    mRows = rows;
    mCols = cols;
    mChannels = channels;
    mStoredType = storedType;
    // A resolution set earlier is lost here, so SetResolution has to follow Create.
    mResolution = 0;
    for (int k = 0; k < channels; ++k) {
        mMin[k] = MvColors::GetChannelMin(storedType, k);
        const double range = MvColors::GetChannelMax(storedType, k) - mMin[k];
        // A range of 0 makes SetPixel write code 0 for the channel instead of dividing by zero.
        mRange[k] = range > 0 ? range : 0.0;
    }
}

void MvRasterPixMap::SetPixel(int row, int col, const MvVector& color)
{
    if (row < 0 || row >= mRows || col < 0 || col >= mCols)
        MV_RAISE(IndexError, MvString::Format("pixel %d, %d of a %d x %d map", row, col, mRows, mCols));
    const bool stored = color.GetColorType() == mStoredType;
    const MvVector converted = stored ? MvVector() : ColorConvert(mStoredType, color);
    const MvVector& value = stored ? color : converted;
    if (value.GetDim() != mChannels)
        MV_RAISE(DimMismatch, MvString::Format("a colour of %d channels for a pixel of %d", value.GetDim(), mChannels));
    const double* v = value.GetBuffer();
    uint8_t* out = mSamples.data() + (int64_t(row) * mCols + col) * mChannels;
    // With bounds 0 and 100 a value of 50 gives 50 * 255 / 100 = 127.5, which lround takes to 128.
    // NaN fails both comparisons and becomes 0.
    for (int k = 0; k < mChannels; ++k) {
        // Divided last, so half codes such as 50 % (127.5) round as they should.
        const double code = mRange[k] > 0 ? (v[k] - mMin[k]) * 255.0 / mRange[k] : 0.0;
        // NaN and values outside the bounds end at the nearest code.
        out[k] = code >= 254.5 ? 255 : code > 0 ? uint8_t(std::lround(code)) : 0;
    }
}

void MvRasterPixMap::FillRect(int row, int col, int rows, int cols, const MvVector& color)
{
    // An empty rectangle is accepted wherever it lies, because this return comes before the bounds
    // check.
    if (rows <= 0 || cols <= 0)
        return;
    if (row < 0 || col < 0 || int64_t(row) + rows > mRows || int64_t(col) + cols > mCols)
        MV_RAISE(IndexError,
            MvString::Format("%d x %d pixels at %d, %d of a %d x %d map", rows, cols, row, col, mRows, mCols));
    SetPixel(row, col, color);
    const size_t pixel = size_t(mChannels);
    uint8_t* top = mSamples.data() + (int64_t(row) * mCols + col) * mChannels;
    for (int c = 1; c < cols; ++c)
        std::memcpy(top + c * pixel, top, pixel);
    // The finished top row is the source for the rows below. For 10 columns in an RGB map 100
    // wide, each copy moves 30 bytes and the target advances by 300.
    const size_t rowBytes = size_t(cols) * pixel;
    for (int r = 1; r < rows; ++r)
        std::memcpy(top + int64_t(r) * mCols * mChannels, top, rowBytes);
}

void MvRasterPixMap::CheckSavable() const
{
    if (mRows == 0 || mCols == 0)
        MV_RAISE(ArgErr, MvString::Format("a pixel map of %d x %d pixels cannot be saved", mRows, mCols));
}

void MvSavePixMapBytes(const MvFileSpec& file, const std::vector<uint8_t>& bytes)
{
    MvWriteFileSafely(
        file,
        [](MvStream& out, void* context) {
            const auto* data = static_cast<const std::vector<uint8_t>*>(context);
            out.Write(data->data(), int64_t(data->size()));
        },
        const_cast<std::vector<uint8_t>*>(&bytes));
}

// ---------------------------------------------------------------------------------------
// Netpbm

std::vector<uint8_t> MvPPMPixMap::Encode() const
{
    CheckSavable();
    // Width comes before height: a map of 2 rows and 4 columns gets "4 2", an 11-byte header
    // followed by 24 sample bytes.
    const MvString header = MvString::Format("P6\n%d %d\n255\n", GetCols(), GetRows());
    std::vector<uint8_t> bytes(header.c_str(), header.c_str() + header.GetLength());
    bytes.insert(bytes.end(), GetSamples().begin(), GetSamples().end());
    return bytes;
}

// Encode finishes before the file is touched, so a map that cannot be saved leaves an existing
// target as it was.
void MvPPMPixMap::Save(const MvFileSpec& file, const MvDataBase* /*options*/) { MvSavePixMapBytes(file, Encode()); }
