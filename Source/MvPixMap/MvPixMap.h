#pragma once

#include <cstdint>
#include <vector>

#include "MvCore/MvObject.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "Mvio/MvFileSpec.h"

// An image of a rows by b columns, one colour of one colour type per pixel, held as
// doubles in the type's own units until an image module saves it. The modules
// "PixMapPPM", "PixMapTiff" and "PixMapJpeg" (MvPixMapModules.cpp) write 8-bit files.
class MV_EXPORT MvPixMap : public MvObject {
public:
    static constexpr const char* kClassName = "MvPixMap";
    // Pixels of one image.
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;

    void* Cast(const char* className) override;

    // Error 3 for negative sizes, more than kMaxPixels pixels or a type of no channels.
    virtual void Create(int rows, int columns, int colorType, int flags);
    // Row i, column j; error 7 outside the image, error 23 for a colour of another
    // channel count.
    virtual void SetPixel(int i, int j, const MvVector& color);
    virtual MvVector GetPixel(int i, int j) const;
    // Writes the image file; error 1 in the base.
    virtual void Save(const MvFileSpec& file, void* options);

    int GetRows() const { return mRows; }
    int GetColumns() const { return mColumns; }
    int GetColorType() const { return mColorType; }
    int GetChannels() const { return mChannels; }

protected:
    // The pixels as 8-bit samples of outType ('GRAY' as white 255, 'RGB ' or 'CMYK'),
    // converted from the image's colour type where it differs.
    std::vector<uint8_t> Samples8(int outType) const;

private:
    int mRows = 0;
    int mColumns = 0;
    int mColorType = 0;
    int mChannels = 0;
    std::vector<double> mValues;
};

// The image module for a file by its type: 3 "PixMapPSD", 8 "PixMapJpeg", 9
// "PixMapTiff", 19 and the "pnm" row of 22 "PixMapPPM", the rest of 22 "PixMapJpeg2000";
// null for other types, an empty file name or a module that cannot be made.
MV_EXPORT MvPixMap* CreatePixMapForFile(const MvFileSpec& file);
// The image file types 3, 7 to 13, 19, 22 and 31.
MV_EXPORT bool IsPixMapFileType(int fileType);
// One pixel per matrix column on a grid: columns > 0 that many columns filled row by
// row, columns < 0 that many rows filled column by column, 0 about the square root.
MV_EXPORT void FillPixMapFromColors(MvPixMap* pixMap, const MvMatrix& colors, int columns);
// Registers the image modules with the process-wide module manager.
MV_EXPORT void RegisterPixMapModules();

class MvColorChart;
// The image export of a chart: one pixel per patch of its first data set, on the grid of
// the chart's row length; error 20 when no image module serves the file's type.
MV_EXPORT void WriteChartImage(const MvColorChart& chart, const MvFileSpec& file);
