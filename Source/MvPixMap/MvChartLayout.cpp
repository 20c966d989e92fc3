/*
 * Turns a chart record into a page geometry in millimetres and paints single pages of patches from
 * it. FromRecord checks and converts the values once; column, row and page counts are derived from
 * the fields at every call, so a changed field takes effect at once. RenderPage and RenderPreview
 * prepare different maps but share Draw, which takes its scale from the map's pixel size, so the
 * map must be created before it is drawn. Unusable lengths, pages and layouts are raised as
 * ArgErr.
 */
#include "MvPixMap/MvChartLayout.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <string>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMathTools.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvPixMap/MvPixMapModules.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

// A length text of the record in millimetres; empty text gives the default.
double ReadLength(const MvDataBase& record, const char* key, int unit, double fallback, bool positive)
{
    std::string text = record.GetString(key, MvString()).Trim(" \t").c_str();
    if (text.empty())
        return fallback;
    // With commas turned into points, "12,5" reads as 12.5, while "1,234.5" becomes "1.234.5",
    // stops the parser at the second point and is refused, as the whole text must be consumed.
    // from_chars ignores the locale but accepts "inf" and "nan", which the isfinite test then
    // rejects.
    for (char& ch : text)
        if (ch == ',')
            ch = '.';
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0
        || (positive && value <= 0))
        MV_RAISE(ArgErr, MvString::Format("%s is no length: \"%s\"", key, text.c_str()));
    return MvMathTools::ConvertUnit(value, unit, MvUnit::Millimeter);
}

// Pixel edge of a length from the page's corner: rounded, so neighbouring patches share
// their edge and every patch is within a pixel of its size.
int Edge(double millimetres, double pixelsPerMillimetre)
{
    // Rounding positions instead of widths keeps errors from adding up: at 150 pixels per inch
    // edges at 5 and 10 mm fall on 30 and 59, so two patches without gap are 30 and 29 pixels
    // wide.
    return static_cast<int>(std::lround(millimetres * pixelsPerMillimetre));
}

// The page's patches drawn into the map, already made at width x height pixels; the map
// converts each patch colour once, FillRect repeats its samples.
void Draw(const MvChartLayout& layout, MvRasterPixMap& map, const MvMatrix& colors, int page, int type)
{
    const int perPage = layout.PatchesPerPage();
    if (perPage <= 0)
        MV_RAISE(ArgErr, "not one patch fits the printable area of the page");
    const int first = page * perPage;
    if (page < 0 || first >= colors.GetCols())
        MV_RAISE(ArgErr, MvString::Format("page %d of a chart of %d pages", page + 1, layout.PageCount(colors.GetCols())));
    // Each axis has its own scale, so a preview whose proportions differ from the page's is
    // stretched, not cropped.
    const double xScale = map.GetCols() / layout.pageWidth;
    const double yScale = map.GetRows() / layout.pageHeight;
    // White goes down first: margins, gaps and the unused places of the last page are never
    // painted again.
    map.FillRect(0, 0, map.GetRows(), map.GetCols(), MvColors::GetWhiteColor(type));
    const int columns = layout.Columns();
    const int last = std::min(colors.GetCols(), first + perPage);
    for (int p = first; p < last; ++p) {
        // With the default layout of 31 columns and 46 rows, patch 1466 on page index 1 has offset
        // 40, hence row 1, column 9, and its corner lies at 64 mm from the left and 16 mm from the
        // top.
        const int row = (p - first) / columns;
        const int col = (p - first) % columns;
        const double x = layout.leftMargin + col * (layout.patchWidth + layout.gap);
        const double y = layout.topMargin + row * (layout.patchHeight + layout.gap);
        const int x0 = Edge(x, xScale);
        const int y0 = Edge(y, yScale);
        const int x1 = std::min(map.GetCols(), Edge(x + layout.patchWidth, xScale));
        const int y1 = std::min(map.GetRows(), Edge(y + layout.patchHeight, yScale));
        // In a small preview both edges of a patch can round to the same pixel; such a patch is
        // left out.
        if (x1 > x0 && y1 > y0) {
            MvVector colour = colors.GetColumn(p);
            colour.SetColorType(type);
            map.FillRect(y0, x0, y1 - y0, x1 - x0, colour);
        }
    }
}

} // namespace

MvChartLayout MvChartLayout::FromRecord(const MvDataBase& record, double resolution)
{
    MvChartLayout layout;
    const MvString unitName = record.GetString("Unit", MvString());
    int unit = unitName.IsEmpty() ? int(MvUnit::Millimeter) : MvMathTools::UnitFromName(unitName);
    // Dropping the last two digits gives a unit's group, so a unit passes when it lies 1 to 99
    // above the Length code; the bare group code names no unit and is refused.
    if (unit / 100 * 100 != MvUnit::Length || unit == MvUnit::Length)
        MV_RAISE(ArgErr, MvString::Format("\"%s\" is no length unit", unitName.c_str()));
    // The field's own initial value serves as fallback and is already in millimetres, which is why
    // ReadLength returns it unconverted.
    layout.pageWidth = ReadLength(record, "ChartWidth", unit, layout.pageWidth, true);
    layout.pageHeight = ReadLength(record, "ChartHeight", unit, layout.pageHeight, true);
    layout.patchWidth = ReadLength(record, "PatchWidth", unit, layout.patchWidth, true);
    layout.patchHeight = ReadLength(record, "PatchHeight", unit, layout.patchHeight, true);
    layout.leftMargin = ReadLength(record, "LeftMargin", unit, layout.leftMargin, false);
    layout.rightMargin = ReadLength(record, "RightMargin", unit, layout.rightMargin, false);
    layout.topMargin = ReadLength(record, "TopMargin", unit, layout.topMargin, false);
    layout.bottomMargin = ReadLength(record, "BottomMargin", unit, layout.bottomMargin, false);
    // A choice without selection (-1) is the automatic one.
    int64_t gap = record.GetInt("Gap", 0);
    if (gap == -1)
        gap = 0;
    if (gap < 0 || gap >= int64_t(std::size(kGapChoices)))
        MV_RAISE(ArgErr, MvString::Format("no gap of choice %d", int(gap)));
    layout.gap = kGapChoices[gap];
    // Written as a negation so that NaN, for which every comparison is false, is refused too.
    if (!(resolution > 0) || !std::isfinite(resolution))
        MV_RAISE(ArgErr, "the resolution must be above 0");
    layout.resolution = resolution;
    return layout;
}

int MvChartLayout::Columns() const
{
    // A row of n patches has n - 1 gaps; adding one gap to the room lets every patch count with a
    // gap of its own. The defaults give 191 / 6 = 31.8, so 31 columns. The 1e-9 keeps a row that
    // fits exactly from losing a patch to rounding error.
    const double room = pageWidth - leftMargin - rightMargin + gap;
    return room >= patchWidth + gap ? static_cast<int>(std::floor(room / (patchWidth + gap) + 1e-9)) : 0;
}

int MvChartLayout::Rows() const
{
    const double room = pageHeight - topMargin - bottomMargin + gap;
    return room >= patchHeight + gap ? static_cast<int>(std::floor(room / (patchHeight + gap) + 1e-9)) : 0;
}

int MvChartLayout::PageCount(int patches) const
{
    const int perPage = PatchesPerPage();
    if (perPage <= 0 || patches <= 0)
        return 0;
    // Rounds up: with 1426 patches to a page, 1427 patches need 2 pages.
    return (patches + perPage - 1) / perPage;
}

int MvChartLayout::PageWidthPixels() const
{
    // The default 210 mm at 150 pixels per inch give 1240 pixels.
    return Edge(pageWidth, resolution / kMillimetresPerInch);
}

int MvChartLayout::PageHeightPixels() const
{
    return Edge(pageHeight, resolution / kMillimetresPerInch);
}

void MvChartLayout::RenderPage(MvRasterPixMap& map, const MvMatrix& colors, int page) const
{
    // Create takes rows before columns. Draw checks the page afterwards, so the map has been
    // remade even when the page is refused.
    map.Create(PageHeightPixels(), PageWidthPixels(), colors.GetColorType(), 0);
    map.SetResolution(resolution);
    Draw(*this, map, colors, page, colors.GetColorType());
}

std::vector<uint8_t> MvChartLayout::RenderPreview(const MvMatrix& colors, int page, int width, int height) const
{
    MvObjectPtr<MvPixMap> preview;
    preview.Adopt(CreatePixMapModule("PixMapPPM")); // an RGB raster whatever the colours
    auto& raster = static_cast<MvRasterPixMap&>(*preview);
    raster.Create(height, width, MvColorType::RGB, 0);
    Draw(*this, raster, colors, page, colors.GetColorType());
    return raster.GetSamples();
}
