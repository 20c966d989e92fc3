#pragma once

// A chart laid out on printable pages: patches of one size in rows from the top left
// corner of the printable area, a gap between them, page after page; and the pages drawn
// into pixel maps in the chart's own colours.
#include <cstdint>
#include <vector>

#include "MvCore/MvDefs.h"

class MvDataBase;
class MvMatrix;
class MvRasterPixMap;

struct MV_EXPORT MvChartLayout {
    // Lengths in millimetres.
    double pageWidth = 210;
    double pageHeight = 297;
    double patchWidth = 5;
    double patchHeight = 5;
    double gap = 1;
    double leftMargin = 10;
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
    double resolution = 150; // pixels per inch

    // Gap choices of the export's "Gap" index: automatic, three fixed widths, none.
    static constexpr double kGapChoices[] = {1.0, 0.5, 1.0, 2.0, 0.0};

    // The layout of the chart export's record: "Unit" (a unit name, default millimetres),
    // "ChartWidth", "ChartHeight", "PatchWidth", "PatchHeight" and the four margins as
    // texts in that unit (a decimal comma reads as a point; an empty or missing margin
    // keeps its default), "Gap" as the choice index (-1, no choice, the automatic gap). A size that is not a positive
    // number, a negative margin or an unknown gap index is MvErr::ArgErr.
    static MvChartLayout FromRecord(const MvDataBase& record, double resolution);

    int Columns() const;      // patches in a row
    int Rows() const;         // rows on a page
    int PatchesPerPage() const { return Columns() * Rows(); }
    // Pages for that many patches; 0 when not one patch fits the printable area.
    int PageCount(int patches) const;
    int PageWidthPixels() const;
    int PageHeightPixels() const;

    // Page index (from 0) of the patches, colours one column each, drawn into the map,
    // which is made of the page's size in pixels and the colours' type; paper shows the
    // type's white. MvErr::ArgErr for a page outside the chart or a layout that holds no
    // patch; errors of the map pass out.
    void RenderPage(MvRasterPixMap& map, const MvMatrix& colors, int page) const;
    // The same page scaled to width x height RGB pixels (three bytes each, row by row).
    std::vector<uint8_t> RenderPreview(const MvMatrix& colors, int page, int width, int height) const;
};
