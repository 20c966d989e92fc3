/*
 * Checks how a list of colours becomes a grid picture, which file names get a pixel map module,
 * and what a colour chart writes when it is exported as an image. FillPixMapFromColors works out
 * the grid, calls Create and then SetPixel for the colours; Recorder listens in on those calls.
 * The sample colours carry their index in the red channel, so a log entry or a byte in a file
 * tells which patch it came from. Tests that look up modules or export charts call
 * MvRegisterHostModules first.
 */
#include "MvPixMap/MvPixMap.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "MvColor/MvColorCharts.h"
#include "MvColor/MvColors.h"
#include "MvPDF/MvHostModules.h"
#include "MvPDF/PDFDCTModules.h"
#include "MvTestSupport.h"
#include "Mvio/MvBuffer.h"

namespace {

constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');
constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');

MvFileSpec Spec(const std::string& path) { return MvFileSpec(MvString(path.c_str())); }

// Records where each colour lands.
class Recorder : public MvPixMap {
public:
    // Logs the cell before handing on to the base class, whose checks on index and channel count
    // stay in force. The red value, cut to an int, is the colour's index.
    void SetPixel(int i, int j, const MvVector& color) override
    {
        cells += std::to_string(i) + "," + std::to_string(j) + "=" + std::to_string(int(color[0])) + " ";
        MvPixMap::SetPixel(i, j, color);
    }
    std::string cells;
};

// Column c is (c, 10, 20), so red names the patch while green and blue stay fixed.
MvMatrix Colours(int n)
{
    MvMatrix m(3, n, kRGB);
    for (int c = 0; c < n; ++c)
        m.SetColumn(c, MvVector(3, kRGB, double(c), 10.0, 20.0));
    return m;
}

}  // namespace

TEST(MvPixMap, GridRule)
{
    // The cells are logged in the order they are set, row by row even when the colours run down
    // the columns. With 3 colours and -2 there are 2 rows, and cell (i, j) takes colour i + 2 j:
    // (0, 1) gets colour 2, and (1, 1) would need colour 3, so it stays unset. With 0 the columns
    // are floor(sqrt(n + 1)): 3 for 8 colours, 1 for none.
    struct Case {
        int colours;
        int columns;
        int rows;
        int cols;
        const char* cells;
    } cases[] = {
        {3, -2, 2, 2, "0,0=0 0,1=2 1,0=1 "},
        {8, 0, 3, 3, "0,0=0 0,1=1 0,2=2 1,0=3 1,1=4 1,2=5 2,0=6 2,1=7 "},
        {10, 4, 3, 4, "0,0=0 0,1=1 0,2=2 0,3=3 1,0=4 1,1=5 1,2=6 1,3=7 2,0=8 2,1=9 "},
        {3, 0, 2, 2, "0,0=0 0,1=1 1,0=2 "},
        {0, 0, 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colours) + " / " + std::to_string(c.columns));
        Recorder map;
        FillPixMapFromColors(&map, Colours(c.colours), c.columns);
        EXPECT_EQ(map.GetRows(), c.rows);
        EXPECT_EQ(map.GetColumns(), c.cols);
        EXPECT_EQ(map.cells, c.cells);
    }
    // The plain base class makes these checks itself, without a file format behind it.
    MvPixMap map;
    EXPECT_MV_ERROR(map.Create(-1, 2, kRGB, 0), MvErr::ArgErr);
    map.Create(2, 2, kRGB, 0);
    EXPECT_MV_ERROR(map.SetPixel(2, 0, MvVector(3, kRGB)), MvErr::IndexError);
    EXPECT_MV_ERROR(map.SetPixel(0, 0, MvVector(4, kCMYK)), MvErr::DimMismatch);
}

TEST(MvPixMap, ModulesByFileType)
{
    MvRegisterHostModules();
    // This asks about the type alone: PNG counts as an image although the table below expects no
    // map for it.
    EXPECT_TRUE(IsPixMapFileType(MvFileType::Png));
    EXPECT_FALSE(IsPixMapFileType(MvFileType::Pdf));
    struct Case {
        const char* path;
        bool made;
    } cases[] = {
        {"/tmp/a.tif", true}, {"/tmp/a.jpg", true}, {"/tmp/a.ppm", true}, {"/tmp/a.pnm", true},
        {"/tmp/a.png", false}, {"/tmp/a.psd", false}, {"/tmp/a.jp2", false}, {"/tmp/", false}, {"/tmp/a.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MvObjectPtr<MvPixMap> map;
        // A null result is adopted as well, so Get shows whether a map was made.
        map.Adopt(CreatePixMapForFile(Spec(c.path)));
        EXPECT_EQ(map.Get() != nullptr, c.made);
    }
}

TEST(MvPixMap, ChartsExportAsImages)
{
    MvRegisterHostModules();
    MvTempDir dir;
    MvColorChart chart;
    chart.AddDataSet(Colours(10), 0);
    chart.WriteFile(Spec(dir.File("chart.ppm")));
    const std::string ppm = MvReadWholeFile(dir.File("chart.ppm"));
    ASSERT_EQ(ppm.substr(0, 3), "P6\n");
    // The pixel bytes start right after the maximum value and its line end.
    const size_t header = ppm.find("255\n") + 4;
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(ppm.c_str() + 3, "%d %d", &w, &h), 2);
    // The grid may have unset cells, so it can hold more pixels than the 10 patches.
    EXPECT_GE(w * h, 10);
    EXPECT_EQ(ppm.size() - header, size_t(w * h * 3));
    // Three bytes a pixel, so offset 3 is the red of the second pixel.
    EXPECT_EQ(uint8_t(ppm[header + 3]), 1);  // patch 1: red 1, green 10, blue 20
    EXPECT_EQ(uint8_t(ppm[header + 4]), 10);
    // TIFF and JPEG files of at least one pixel per patch.
    chart.WriteFile(Spec(dir.File("chart.tif")));
    const std::string tif = MvReadWholeFile(dir.File("chart.tif"));
    ASSERT_GE(tif.size(), 8u);
    // A TIFF begins with its byte order, II for little-endian or MM for big-endian.
    EXPECT_TRUE(tif.substr(0, 2) == "II" || tif.substr(0, 2) == "MM");
    chart.WriteFile(Spec(dir.File("chart.jpg")));
    const std::string jpg = MvReadWholeFile(dir.File("chart.jpg"));
    ASSERT_GE(jpg.size(), 4u);
    EXPECT_EQ(uint8_t(jpg[0]), 0xFF);
    PDFDCTDecode decoder;
    MvObjectPtr<MvStream> in;
    in.Adopt(new MvBuffer(jpg.data(), jpg.size()));
    decoder.SetStream(in.Get(), false);
    char byte = 0;
    // One byte is read before the size is asked for, as the size stands in the JPEG's header.
    decoder.Read(&byte, 1);
    EXPECT_GE(decoder.GetWidth() * decoder.GetHeight(), 10);
    // The buffer was declared after the decoder and is destroyed before it, so the decoder lets go
    // of the stream while it still exists.
    decoder.ReleaseStream();
    // No module for PNG: error 20.
    EXPECT_MV_ERROR(chart.WriteFile(Spec(dir.File("chart.png"))), MvErr::PtrInvalid);
}

TEST(MvPixMap, EveryImageRowOfTheChartWriter)
{
    // The image rows of the writing dispatch: the types with a module write a file of at
    // least one pixel per patch; the others are error 20 and write nothing.
    MvRegisterHostModules();
    MvTempDir dir;
    MvColorChart chart;
    chart.AddDataSet(Colours(7), 0);
    struct Row {
        const char* name;
        bool written;
    } rows[] = {
        {"a.psd", false}, {"a.pict", false}, {"a.jpg", true}, {"a.jpeg", true}, {"a.tif", true}, {"a.tiff", true},
        {"a.png", false}, {"a.tga", false}, {"a.sct", false}, {"a.gif", false}, {"a.ppm", true}, {"a.pnm", true},
        {"a.jp2", false}, {"a.j2k", false}, {"a.icns", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const MvFileSpec file = Spec(dir.File(r.name));
        // Types without a module pass here too, so the error expected for them below comes from
        // the missing module, not from an unknown type.
        EXPECT_TRUE(IsPixMapFileType(file.GetFileType()));
        if (r.written) {
            chart.WriteFile(file);
            EXPECT_GT(MvReadWholeFile(dir.File(r.name)).size(), 7u);
        } else {
            EXPECT_MV_ERROR(chart.WriteFile(file), MvErr::PtrInvalid);
            EXPECT_FALSE(std::filesystem::exists(dir.File(r.name)));
        }
    }
    // A pnm file is a portable any-map, not JPEG 2000.
    EXPECT_EQ(MvReadWholeFile(dir.File("a.pnm")).substr(0, 2), "P6");
    // Cyan as CMYK in a TIFF keeps four channels; in a PPM it becomes RGB.
    MvMatrix cmyk(4, 1, kCMYK);
    cmyk.SetColumn(0, MvVector(4, kCMYK, 100.0, 0.0, 0.0, 0.0));
    MvColorChart ink;
    ink.AddDataSet(cmyk, 0);
    ink.WriteFile(Spec(dir.File("ink.ppm")));
    const std::string ppm = MvReadWholeFile(dir.File("ink.ppm"));
    ASSERT_GE(ppm.size(), 3u);
    // A PPM ends with its last pixel, so the third byte from the end is red and the last is blue,
    // with no need to parse the header.
    EXPECT_LT(uint8_t(ppm[ppm.size() - 3]), 128);  // little red in cyan
    EXPECT_GT(uint8_t(ppm[ppm.size() - 1]), 128);
}
