#include "MvPixMap/MvChartLayout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvImageFiles.h"
#include "MvMath/MvMatrix.h"
#include "MvPixMap/MvPixMapModules.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"

namespace {

MvDataBase Record(const char* text)
{
    MvDataBase record;
    record.Parse(text);
    return record;
}

// A page of 20 x 10 mm at 2 pixels per mm (50.8 ppi) with patches of 4 x 4 mm and the
// 2 mm gap: 3 patches a row (3 x 4 + 2 x 2 = 16 <= 20 < 22), 2 rows, patch c, r from
// pixel 12 c, 12 r, 8 pixels wide.
MvChartLayout SmallPage()
{
    return MvChartLayout::FromRecord(Record("Unit = Millimeter\nChartWidth = 20\nChartHeight = 10\n"
                                            "PatchWidth = 4\nPatchHeight = 4\nGap = 3\nLeftMargin = 0\n"
                                            "RightMargin = 0\nTopMargin = 0\nBottomMargin = 0\n"),
        50.8);
}

// Seven CMYK patches whose codes are exact: 0, 20 and 100 % are 0, 51 and 255.
MvMatrix SevenPatches()
{
    MvMatrix cmyk(4, 7, MvColorType::CMYK);
    const double values[7][4] = {{100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 100}, {20, 20, 0, 0},
        {0, 0, 20, 100}, {100, 100, 100, 100}};
    for (int p = 0; p < 7; ++p)
        for (int k = 0; k < 4; ++k)
            cmyk.GetValueRef(k, p) = values[p][k];
    return cmyk;
}

} // namespace

// The export's record in millimetres or inches, the gap by its choice, rows and pages by
// the printable area.
TEST(MvChartLayout, RecordGivesTheGeometryInMillimetres)
{
    // A4, 6 mm patches with 1 mm gaps inside 10 mm margins: floor((190 + 1) / 7) = 27 a
    // row, floor((277 + 1) / 7) = 39 rows, 1053 a page, so 1617 patches take 2 pages.
    const MvChartLayout a4 = MvChartLayout::FromRecord(
        Record("Unit = Millimeter\nChartWidth = 210\nChartHeight = 297\nPatchWidth = 6\nPatchHeight = 6\n"
               "Gap = 2\nLeftMargin = 10\nRightMargin = 10\nTopMargin = 10\nBottomMargin = 10\n"),
        300);
    EXPECT_EQ(a4.Columns(), 27);
    EXPECT_EQ(a4.Rows(), 39);
    EXPECT_EQ(a4.PageCount(1617), 2);
    EXPECT_EQ(a4.PageCount(1053), 1);
    EXPECT_EQ(a4.PageWidthPixels(), 2480); // 210 / 25.4 x 300 = 2480.3
    EXPECT_EQ(a4.PageHeightPixels(), 3508); // 297 / 25.4 x 300 = 3507.9

    // Inches with a decimal comma; empty margins keep 10 mm; no gap.
    const MvChartLayout letter = MvChartLayout::FromRecord(
        Record("Unit = Inch\nChartWidth = \"8,5\"\nChartHeight = 11\nPatchWidth = 0.25\nPatchHeight = 0.25\n"
               "Gap = 4\nLeftMargin = \"\"\n"),
        72);
    EXPECT_NEAR(letter.pageWidth, 215.9, 1e-9);
    EXPECT_NEAR(letter.patchWidth, 6.35, 1e-9);
    EXPECT_EQ(letter.gap, 0.0);
    EXPECT_EQ(letter.leftMargin, 10.0);
    EXPECT_EQ(letter.Columns(), 30); // floor(195.9 / 6.35) = 30.85

    EXPECT_EQ(MvChartLayout::FromRecord(Record("Gap = -1\n"), 72).gap, 1.0) << "no choice: automatic";
    const MvChartLayout tooSmall = MvChartLayout::FromRecord(Record("ChartWidth = 30\nPatchWidth = 15\n"), 72);
    EXPECT_EQ(tooSmall.Columns(), 0) << "10 mm margins leave 10 mm";
    EXPECT_EQ(tooSmall.PageCount(5), 0);
}

TEST(MvChartLayout, RecordsThatGiveNoLayoutAreRefused)
{
    const char* records[] = {"ChartWidth = abc\n", "PatchWidth = 0\n", "LeftMargin = -1\n", "Gap = 7\n", "Gap = -2\n",
        "Unit = Litre\n", "ChartHeight = 12mm\n"};
    for (const char* text : records) {
        SCOPED_TRACE(text);
        try {
            MvChartLayout::FromRecord(Record(text), 150);
            ADD_FAILURE() << "taken";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::ArgErr);
        }
    }
}

// Every patch lies at its cell in its device codes, the gaps and the rest show paper; the
// seventh patch begins the second page; a page beyond the chart is refused.
TEST(MvChartLayout, PagesHoldThePatchesInTheirDeviceColours)
{
    const MvChartLayout layout = SmallPage();
    ASSERT_EQ(layout.PageCount(7), 2);
    const MvMatrix cmyk = SevenPatches();
    MvObjectPtr<MvPixMap> map;
    map.Adopt(CreatePixMapModule("PixMapTiff"));
    auto& raster = static_cast<MvRasterPixMap&>(*map);
    layout.RenderPage(raster, cmyk, 0);
    ASSERT_EQ(raster.GetCols(), 40);
    ASSERT_EQ(raster.GetRows(), 20);
    ASSERT_EQ(raster.GetChannels(), 4);
    auto pixel = [&](int row, int col) {
        const uint8_t* s = raster.GetSamples().data() + (size_t(row) * 40 + col) * 4;
        return std::vector<int>{s[0], s[1], s[2], s[3]};
    };
    const std::vector<int> expected[6] = {
        {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 255}, {51, 51, 0, 0}, {0, 0, 51, 255}};
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p);
        const int x = 12 * (p % 3), y = 12 * (p / 3);
        EXPECT_EQ(pixel(y, x), expected[p]) << "first pixel";
        EXPECT_EQ(pixel(y + 7, x + 7), expected[p]) << "last pixel";
        EXPECT_EQ(pixel(y, x + 8), (std::vector<int>{0, 0, 0, 0})) << "gap to the right";
    }
    EXPECT_EQ(pixel(5, 39), (std::vector<int>{0, 0, 0, 0})) << "right of the last column";
    EXPECT_EQ(pixel(9, 5), (std::vector<int>{0, 0, 0, 0})) << "gap between the rows";

    layout.RenderPage(raster, cmyk, 1);
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(0, 12), (std::vector<int>{0, 0, 0, 0})) << "no second patch on page 2";

    for (int page : {-1, 2}) {
        SCOPED_TRACE(page);
        EXPECT_THROW(layout.RenderPage(raster, cmyk, page), MvError);
    }
}

// The page scaled into the preview's RGB bytes: here 1 pixel per mm.
TEST(MvChartLayout, PreviewIsThePageInRgb)
{
    MvMatrix rgb(3, 2, MvColorType::RGB);
    const double values[2][3] = {{255, 0, 0}, {10, 200, 30}};
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 3; ++k)
            rgb.GetValueRef(k, p) = values[p][k];
    const std::vector<uint8_t> bytes = SmallPage().RenderPreview(rgb, 0, 20, 10);
    ASSERT_EQ(bytes.size(), 20u * 10 * 3);
    auto pixel = [&](int row, int col) {
        const uint8_t* s = bytes.data() + (size_t(row) * 20 + col) * 3;
        return std::vector<int>{s[0], s[1], s[2]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(3, 9), (std::vector<int>{10, 200, 30})) << "patch 1 from x 6 to 9";
    EXPECT_EQ(pixel(3, 4), (std::vector<int>{255, 255, 255})) << "gap";
    EXPECT_EQ(pixel(9, 19), (std::vector<int>{255, 255, 255})) << "paper";
}

// The TIFF of a page is CMYK at the layout's resolution.
TEST(MvChartLayout, TiffPageCarriesItsResolution)
{
    MvTempDir dir;
    MvObjectPtr<MvPixMap> map;
    map.Adopt(CreatePixMapModule("PixMapTiff"));
    SmallPage().RenderPage(static_cast<MvRasterPixMap&>(*map), SevenPatches(), 0);
    const std::string path = dir.File("page.tif");
    map->Save(MvFileSpec(path.c_str()), nullptr);
    const MvDecodedImage image = MvReadTiff(path);
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.photometric, PHOTOMETRIC_SEPARATED);
    EXPECT_EQ(image.cols, 40);
    EXPECT_EQ(image.Pixel(12, 0)[3], 255) << "patch 3, black";
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    float x = 0;
    uint16_t unit = 0;
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFClose(tiff);
    EXPECT_NEAR(x, 50.8, 1e-4);
    EXPECT_EQ(unit, RESUNIT_INCH);
}
