/*
 * Keeps an image as doubles, row by row with the channels of a pixel side by side, and writes
 * colour charts through image modules. Create fixes size and colour type and has to come before
 * pixels are set; Samples8 turns the values into bytes, converting colours where the type differs.
 * WriteChartImage ties the rest together: it picks a module by file type, works out a grid, fills
 * the image with one pixel per patch and has the module save it.
 */
#include "MvPixMap/MvPixMap.h"

#include <algorithm>
#include <cmath>

#include "MvColor/MvColorCharts.h"
#include "MvColor/MvColorTrafo.h"
#include "MvColor/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTools/MvModuleMgr.h"

namespace {

constexpr int kGray = MV_FOURCC('G', 'R', 'A', 'Y');
constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');
constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');

// Rounds first and then clamps, so 300 gives 255 and -3 gives 0 instead of wrapping round in the
// byte.
uint8_t To8(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

void* MvPixMap::Cast(const char* className)
{
    return ClassNameEquals(className, kClassName) ? static_cast<void*>(this) : MvObject::Cast(className);
}

void MvPixMap::Create(int rows, int columns, int colorType, int /*flags*/)
{
    const int channels = MvColors::GetDimension(colorType);
    // The product is formed in 64 bits, as 50000 x 50000 would overflow an int and could slip
    // under the limit. Zero rows or columns are allowed and give an empty image.
    if (rows < 0 || columns < 0 || channels <= 0 || int64_t(rows) * columns > kMaxPixels)
        MV_RAISE(ArgErr, "MvPixMap::Create: bad size or colour type");
    mValues.assign(size_t(rows) * size_t(columns) * size_t(channels), 0.0);
    mRows = rows;
    mColumns = columns;
    mColorType = colorType;
    mChannels = channels;
}

void MvPixMap::SetPixel(int i, int j, const MvVector& color)
{
    if (i < 0 || i >= mRows || j < 0 || j >= mColumns)
        MV_RAISE(IndexError, "pixel outside the image");
    if (color.GetDim() != mChannels)
        MV_RAISE(DimMismatch, "pixel colour of another channel count");
    // In an image of 10 columns and 4 channels, pixel (2, 3) starts at value (2 * 10 + 3) * 4 =
    // 92.
    std::copy(color.GetBuffer(), color.GetBuffer() + mChannels,
        mValues.begin() + (int64_t(i) * mColumns + j) * mChannels);
}

MvVector MvPixMap::GetPixel(int i, int j) const
{
    if (i < 0 || i >= mRows || j < 0 || j >= mColumns)
        MV_RAISE(IndexError, "pixel outside the image");
    return MvVector(mChannels, mColorType, mValues.data() + (int64_t(i) * mColumns + j) * mChannels);
}

// The base class has no file format; a module has to override this for its images to be saved.
void MvPixMap::Save(const MvFileSpec&, void*) { MV_RAISE(UndefProc, "MvPixMap::Save: no image module"); }

std::vector<uint8_t> MvPixMap::Samples8(int outType) const
{
    const int n = MvColors::GetDimension(outType);
    std::vector<uint8_t> out(size_t(mRows) * size_t(mColumns) * size_t(n));
    const bool same = outType == mColorType;
    MvVector pixel(mChannels, mColorType);
    uint8_t* o = out.data();
    for (int64_t p = 0; p < int64_t(mRows) * mColumns; ++p) {
        const double* v = mValues.data() + p * mChannels;
        MvVector c;
        if (same) {
            c = MvVector(mChannels, mColorType, v);
        } else {
            std::copy(v, v + mChannels, pixel.GetBuffer());
            c = ColorConvert(outType, pixel);
        }
        const double* cv = c.GetBuffer();
        // An amount of 40 becomes 102 for CMYK but 153 for gray, which is inverted. Channels
        // missing from the converted colour count as 0.
        for (int k = 0; k < n; ++k) {
            // RGB 0..255; CMYK and gray 0..100 (gray an ink amount: 0 is white).
            const double x = k < c.GetDim() ? cv[k] : 0.0;
            *o++ = outType == kRGB ? To8(x) : outType == kGray ? To8(255.0 - x * 2.55) : To8(x * 2.55);
        }
    }
    return out;
}

MvPixMap* CreatePixMapForFile(const MvFileSpec& file)
{
    if (file.GetFileName().GetLength() == 0)
        return nullptr;
    const char* name = nullptr;
    switch (file.GetFileType()) {
    case MvFileType::Photoshop:
        name = "PixMapPSD";
        break;
    case MvFileType::Jpeg:
        name = "PixMapJpeg";
        break;
    case MvFileType::Tiff:
        name = "PixMapTiff";
        break;
    case MvFileType::Ppm:
        name = "PixMapPPM";
        break;
    case MvFileType::Jpeg2000:
        // The "pnm" row of the JPEG 2000 family is a portable any-map: the PPM writer.
        name = MvFileSpec(file).GetExtension().CompareNoCase("pnm") == 0 ? "PixMapPPM" : "PixMapJpeg2000";
        break;
    default:
        return nullptr;
    }
    try {
        // The pointer wrapper releases the object if the cast fails; Detach, called once the cast
        // has succeeded, hands the reference to the caller.
        MvObjectPtr<MvObject> object;
        object.Adopt(MvModuleMgr::Get()->CreateObject(name));
        auto* pixMap = static_cast<MvPixMap*>(object ? object->Cast(MvPixMap::kClassName) : nullptr);
        if (!pixMap)
            return nullptr;
        object.Detach();
        return pixMap;
    } catch (const MvError&) {
        return nullptr;  // an MvError logs itself when it is made
    }
}

bool IsPixMapFileType(int fileType)
{
    return fileType == 3 || (fileType >= 7 && fileType <= 13) || fileType == 19 || fileType == 22 || fileType == 31;
}

// The sign of columns picks the order: a positive value is the number of columns, filled row by
// row, a negative one the number of rows, filled column by column, and 0 asks for a nearly square
// grid.
void FillPixMapFromColors(MvPixMap* pixMap, const MvMatrix& colors, int columns)
{
    if (!pixMap)
        MV_RAISE(PtrInvalid, "FillPixMapFromColors without image");
    const int n = colors.GetCols();
    int a;
    int b;
    if (columns > 0) {
        b = columns;
        a = (n + b - 1) / b;
    } else if (columns < 0) {
        a = columns == INT32_MIN ? INT32_MAX : -columns;
        b = (n + a - 1) / a;
    } else {
        // Finds the largest b whose square is at most n + 1; the loops correct a square root that
        // came out one off. 24 colours give 5 x 5 with one place over, 10 colours 3 columns and 4
        // rows.
        b = int(std::sqrt(double(n) + 1.0));
        while (int64_t(b + 1) * (b + 1) <= int64_t(n) + 1)
            ++b;
        while (int64_t(b) * b > int64_t(n) + 1)
            --b;
        a = b > 0 ? (n + b - 1) / b : 0;
    }
    pixMap->Create(a, b, colors.GetColorType(), 0);
    for (int i = 0; i < a; ++i) {
        for (int j = 0; j < b; ++j) {
            // With 3 rows filled by columns, cell (0, 1) takes colour 3; filled by rows with 3
            // columns, cell (1, 2) takes colour 5. Cells past the last colour keep what Create put
            // there.
            const int64_t c = columns >= 0 ? int64_t(i) * b + j : i + int64_t(j) * a;
            if (c < n)
                pixMap->SetPixel(i, j, colors.GetColumn(int(c)));
        }
    }
}

void WriteChartImage(const MvColorChart& chart, const MvFileSpec& file)
{
    MvObjectPtr<MvPixMap> image;
    image.Adopt(CreatePixMapForFile(file));
    if (!image)
        MV_RAISE(PtrInvalid, file.GetPath() + ": no image module for this file type");
    const MvMatrix data = chart.GetDataSetCount() > 0 ? chart.GetDataSet(0) : MvMatrix();
    const int patches = data.GetCols();
    int grid = 0;
    // The guard also keeps the clamp bounds in order. For 24 patches a length of 6 gives 4
    // columns, -6 gives 6, and 0 puts them all in one row; the grid is thus positive and the fill
    // runs row by row.
    if (patches > 0) {
        const int length = std::clamp(MvColorChart::ComputeRowLength(patches, 0), -patches, patches);
        grid = length > 0 ? (patches + length - 1) / length : length < 0 ? -length : patches;
    }
    FillPixMapFromColors(image.Get(), data, grid);
    image->Save(file, nullptr);
}
