/*
 * Picks the image module for a file type and lays colours out as pixels. WriteChartImage ties the
 * steps together: it has CreatePixMapForFile make the module, derives a grid from the patch count,
 * lets FillPixMapFromColors size and fill the map, and saves it. The module is looked up by name
 * in the module manager, so it must be registered there beforehand.
 */
#include "MvPixMap/MvPixMapTools.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvPixMap/MvPixMap.h"
#include "MvTools/MvModuleMgr.h"
#include "Mvio/MvFileSpec.h"

namespace {

// The file types of the image formats in the file-type table.
constexpr int kPixMapFileTypes[] = {MvFileType::Photoshop, MvFileType::Pict, MvFileType::Jpeg, MvFileType::Tiff,
    MvFileType::Png, MvFileType::Targa, MvFileType::Scitex, MvFileType::Gif, MvFileType::Ppm, MvFileType::Jpeg2000,
    MvFileType::Icns};

const char* ModuleForFile(const MvFileSpec& file)
{
    switch (file.GetFileType()) {
    case MvFileType::Photoshop:
        return "PixMapPSD";
    case MvFileType::Jpeg:
        return "PixMapJpeg";
    case MvFileType::Tiff:
        return "PixMapTiff";
    case MvFileType::Ppm:
        return "PixMapPPM";
    case MvFileType::Jpeg2000:
        // "pnm" shares the JPEG 2000 row of the type table but is a Netpbm file.
        if (file.GetTypeCode() == uint32_t(MV_FOURCC('p', 'n', 'm', ' ')))
            return "PixMapPPM";
        return "PixMapJpeg2000";
    default:
        return nullptr;
    }
}

// Rounds up for a >= 0 and b > 0: 7 over 3 gives 9 / 3 = 3, and 0 gives 0.
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// floor(sqrt(n)) for n >= 0, exact where the double root is off by one.
int64_t IntegerSqrt(int64_t n)
{
    int64_t r = int64_t(std::sqrt(double(n)));
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

}  // namespace

MvPixMap* CreatePixMapForFile(const MvFileSpec& file)
{
    if (file.GetFileName().IsEmpty())
        return nullptr;
    const char* name = ModuleForFile(file);
    if (!name)
        return nullptr;
    try {
        MvObject* object = MvModuleMgr::Get()->CreateObject(name);
        // An object of another class casts to null, and its reference has to be given back here.
        // Otherwise the reference passes to the caller.
        MvPixMap* pixMap = MvCast<MvPixMap>(object);
        if (!pixMap && object)
            object->Release();
        return pixMap;
    } catch (const MvError&) {
        // The error logged itself when raised (27 for an unregistered module).
        return nullptr;
    }
}

// True does not promise a writer: Png and Gif are in the table, yet ModuleForFile has no module
// for them.
bool IsPixMapFileType(int fileType)
{
    for (int type : kPixMapFileTypes)
        if (type == fileType)
            return true;
    return false;
}

void FillPixMapFromColors(MvPixMap& pixMap, const MvMatrix& colors, int columns)
{
    const int64_t n = colors.GetCols();
    int64_t rows = 0;
    int64_t cols = 0;
    // Ten colours with columns = 4 make 3 rows of 4 with two cells left over; columns = -4 makes 4
    // rows and 3 columns.
    if (columns > 0) {
        cols = columns;
        rows = CeilDiv(n, cols);
    } else if (columns < 0) {
        rows = -int64_t(columns);
        cols = CeilDiv(n, rows);
    } else {
        // The 1 added keeps cols at 1 or more, so CeilDiv does not divide by zero for an empty
        // matrix. Eight colours give 3 x 3 cells, ten give 4 rows of 3.
        cols = IntegerSqrt(n + 1);
        rows = CeilDiv(n, cols);
    }
    if (rows > INT_MAX || cols > INT_MAX)
        MV_RAISE(ArgErr, MvString::Format("a pixel map of %lld x %lld pixels", (long long)rows, (long long)cols));
    pixMap.Create(int(rows), int(cols), colors.GetColorType(), 0);
    for (int64_t i = 0; i < rows; ++i) {
        for (int64_t j = 0; j < cols; ++j) {
            // Filling by column with 4 rows, cell (1, 1) takes colour 1 + 1 * 4 = 5.
            const int64_t c = columns >= 0 ? i * cols + j : i + j * rows;
            if (c < n)
                pixMap.SetPixel(int(i), int(j), colors.GetColumn(int(c)));
        }
    }
}

void WriteChartImage(const MvColorChart& chart, const MvFileSpec& file)
{
    MvObjectPtr<MvPixMap> image;
    image.Adopt(CreatePixMapForFile(file));
    if (!image)
        MV_RAISE(PtrInvalid, MvString::Format("%s: no image writer for %s files", file.GetPath().c_str(),
            MvFileSpec(file).GetExtension().c_str()));
    const MvMatrix colors = chart.GetDataSetByType(0);
    const int patches = colors.GetCols();
    int grid = 0;
    if (patches > 0) {
        // Clamping needs patches > 0 for its bounds to be in order. For 10 patches, a length of 4
        // gives a grid of 3 columns, -4 gives 4 columns, and 0 gives 10, a single row.
        const int length = std::clamp(MvColorChart::ComputeRowLength(patches, 0), -patches, patches);
        grid = length > 0 ? (patches + length - 1) / length : length < 0 ? -length : patches;
    }
    FillPixMapFromColors(*image, colors, grid);
    image->Save(file, nullptr);
}
