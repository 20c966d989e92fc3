#pragma once

#include <array>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// FormatValues flags.
constexpr int kMvFormatTypeName = 1;  // append the colour type's display name
constexpr int kMvFormatAligned = 2;   // fixed field widths by channel range (no format)
constexpr int kMvFormatCommas = 4;    // a comma after every value (with a format)

// Small helpers over colour vectors and lists of data sets (one matrix per colour type,
// one column per patch). Stateless; callable from any thread.
namespace MvColors {

MV_EXPORT MvVector LabBlack();  // 'Lab ' (0, 0, 0)
MV_EXPORT MvVector RGBBlack();  // 'RGB ' (0, 0, 0)
MV_EXPORT MvVector RGBBlue();   // 'RGB ' (0, 0, 255)
MV_EXPORT MvVector MakeColor(int colorType, double x, double y, double z);

// The values as text: each printed with format (and a comma after each with
// kMvFormatCommas), or without a format with decimals chosen by the channel's range;
// trailing blanks removed.
MV_EXPORT MvString FormatValues(const MvVector& color, const char* format, int flags);
// "Black", "Gray", "White" for weak chroma, else a hue name from the JCh hue angle; the
// empty text when the colour cannot be converted to JCh.
MV_EXPORT MvString GetHueName(const MvVector& color);
// The colour type in the list that answers a request: 0 or 'CIE ' prefer spectra, then
// Lab, then XYZ (0 falls back to the first set); a class code the first set of that
// class; any other type itself when present. 0 when nothing answers.
MV_EXPORT int FindColorType(const MvArray<MvMatrix>& sets, int typeOrClass);
// A copy of the first set of the type FindColorType resolves, or a 0 x 0 matrix.
MV_EXPORT MvMatrix GetMatrixOfType(const MvArray<MvMatrix>& sets, int typeOrClass);

// What the patch and 3D views show of Lab colours (one per column), six rows per column:
// the RGB colour (ColorConvert) limited to 0..255, then the place in the unit cube of the
// 3D view, a* across, L* up and b* in depth (a* and b* from -128 to 128, L* from 0 to
// 100) limited to 0..1; a value that is not a number becomes the lower limit. Empty for
// no columns or fewer than three rows.
MV_EXPORT MvMatrix LabViewValues(const MvMatrix& lab);
// An RGB colour (0 to 255) as the whole numbers a screen shows: each of the first three
// channels limited to 0..255 and rounded to the nearest, a missing channel or one that is
// not a number 0.
MV_EXPORT std::array<int, 3> RGBBytes(const MvVector& rgb);

}  // namespace MvColors

// base, or base + "-" + n with the smallest n >= 2 not in the list (exact comparison).
MV_EXPORT MvString MakeUniqueName(const MvArray<MvString>& names, const MvString& base);
