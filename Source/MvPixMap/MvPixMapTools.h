#pragma once

#include "MvCore/MvDefs.h"

class MvColorChart;
class MvFileSpec;
class MvMatrix;
class MvPixMap;

// The pixel-map module for the file's type, one reference for the caller: "PixMapPSD"
// (psd/psb), "PixMapJpeg", "PixMapTiff", "PixMapPPM" (ppm and pnm), "PixMapJpeg2000"
// (the other JPEG 2000 extensions). Null for a path without a file name, a type without
// a module, or when the module cannot be made (the failure is logged).
MV_EXPORT MvPixMap* CreatePixMapForFile(const MvFileSpec& file);

// True for the image file types: psd/psb, pict, jpeg, tiff, png, tga, sct, gif, ppm, the
// JPEG 2000 family and icns.
MV_EXPORT bool IsPixMapFileType(int fileType);

// Sizes the map for one pixel per colour (matrix column) and sets them. columns > 0:
// that many columns, filled row by row; columns < 0: -columns rows, filled column by
// column; 0: about sqrt(N) columns, row by row. Cells beyond the colours stay as Create
// left them. Errors of Create and SetPixel pass out.
MV_EXPORT void FillPixMapFromColors(MvPixMap& pixMap, const MvMatrix& colors, int columns);

// The image branch of the chart writer (SetChartImageWriter): the patch colours of the
// preferred data set, one pixel per patch, laid out by the chart's row length, saved by
// the module for the file's type. MvErr::PtrInvalid without one.
MV_EXPORT void WriteChartImage(const MvColorChart& chart, const MvFileSpec& file);
