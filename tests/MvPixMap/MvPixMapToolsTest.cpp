#include "MvPixMap/MvPixMapTools.h"

#include <climits>
#include <map>
#include <string>
#include <utility>

#include "MvColor/Science/MvColors.h"
#include "MvImageFiles.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvPixMap/MvPixMap.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"

namespace {

// Records what FillPixMapFromColors asks of a pixel map.
class RecordingPixMap : public MvPixMap {
public:
    void Create(int rows, int cols, int colorType, int flags) override
    {
        ++creates;
        mRows = rows;
        mCols = cols;
        type = colorType;
        createFlags = flags;
    }
    void Save(const MvFileSpec&, const MvDataBase*) override {}
    void SetPixel(int row, int col, const MvVector& color) override
    {
        ASSERT_TRUE(row >= 0 && row < mRows && col >= 0 && col < mCols) << row << ", " << col;
        EXPECT_EQ(color.GetColorType(), type);
        EXPECT_TRUE(pixels.emplace(std::make_pair(row, col), int(color[0])).second) << "set twice";
    }

    int creates = 0;
    int mRows = -1;
    int mCols = -1;
    int type = -1;
    int createFlags = -1;
    std::map<std::pair<int, int>, int> pixels;  // (row, col) -> colour index
};

// n RGB colours whose red channel is their index.
MvMatrix Colors(int n)
{
    MvMatrix colors(3, n, MvColorType::RGB);
    for (int k = 0; k < n; ++k)
        colors.SetColumn(k, MvVector(3, MvColorType::RGB, double(k), 0.0, 0.0));
    return colors;
}

std::string ClassOf(MvPixMap* pixMap) { return pixMap ? pixMap->GetClassName() : "null"; }

}  // namespace

// Sizes from the grid rule: b = columns, a = ceil(N / b) for columns > 0; a = -columns,
// b = ceil(N / a) for columns < 0; b = floor(sqrt(N + 1)), a = ceil(N / b) for 0.
TEST(MvPixMapTools, GridRule)
{
    struct Case {
        int n;
        int columns;
        int rows;
        int cols;
    };
    const Case cases[] = {
        {8, 0, 3, 3},     // last cell unset
        {10, 4, 3, 4},    // last two cells unset
        {3, -2, 2, 2},    // column by column, (1, 1) unset
        {0, 0, 0, 1},
        {1, 0, 1, 1},
        {3, 0, 2, 2},     // sqrt(4) = 2 exactly
        {15, 0, 4, 4},    // sqrt(16)
        {24, 0, 5, 5},    // sqrt(25)
        {23, 0, 6, 4},    // sqrt(24) rounds down to 4
        {5, 10, 1, 10},   // wider than the colours
        {7, -1, 1, 7},
        {7, -7, 7, 1},
        {7, -9, 9, 1},    // more rows than colours
        {0, -3, 3, 0},
        {12, 5, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " colours, columns " + std::to_string(c.columns));
        RecordingPixMap map;
        FillPixMapFromColors(map, Colors(c.n), c.columns);
        EXPECT_EQ(map.creates, 1);
        EXPECT_EQ(map.mRows, c.rows);
        EXPECT_EQ(map.mCols, c.cols);
        EXPECT_EQ(map.type, MvColorType::RGB);
        EXPECT_EQ(map.createFlags, 0);
        ASSERT_EQ(int(map.pixels.size()), c.n);
        for (const auto& [cell, index] : map.pixels) {
            const auto [i, j] = cell;
            EXPECT_EQ(index, c.columns >= 0 ? i * c.cols + j : i + j * c.rows) << i << ", " << j;
        }
    }
}

TEST(MvPixMapTools, GridRuleColumnOrderCells)
{
    RecordingPixMap map;
    FillPixMapFromColors(map, Colors(3), -2);
    const std::map<std::pair<int, int>, int> expected = {{{0, 0}, 0}, {{1, 0}, 1}, {{0, 1}, 2}};
    EXPECT_EQ(map.pixels, expected);
}

TEST(MvPixMapTools, GridTooLargeIsRefusedBeforeCreate)
{
    RecordingPixMap map;
    EXPECT_MV_ERROR(FillPixMapFromColors(map, Colors(2), INT_MIN), MvErr::ArgErr);
    EXPECT_EQ(map.creates, 0);
}

TEST(MvPixMapTools, PixMapFileTypes)
{
    for (int type = 0; type <= 41; ++type) {
        SCOPED_TRACE(type);
        const bool image = type == 3 || (type >= 7 && type <= 13) || type == 19 || type == 22 || type == 31;
        EXPECT_EQ(IsPixMapFileType(type), image);
    }
}

TEST(MvPixMapTools, CreateForFileByType)
{
    MvHostModulesScope modules;
    struct Case {
        const char* path;
        const char* className;
    };
    const Case cases[] = {
        {"/tmp/x.tif", "MvTiffPixMap"},
        {"/tmp/x.TIFF", "MvTiffPixMap"},
        {"/tmp/x.jpg", "MvJpegPixMap"},
        {"/tmp/x.jpeg", "MvJpegPixMap"},
        {"/tmp/x.ppm", "MvPPMPixMap"},
        {"/tmp/x.pnm", "MvPPMPixMap"},  // Netpbm, though in the JPEG 2000 row
        {"/tmp/x.png", "null"},          // an image type without a module
        {"/tmp/x.gif", "null"},
        {"/tmp/x.psd", "null"},          // module not registered
        {"/tmp/x.jp2", "null"},
        {"/tmp/x.txt", "null"},
        {"/tmp/", "null"},               // no file name
        {"", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MvPixMap* pixMap = CreatePixMapForFile(MvFileSpec(c.path));
        EXPECT_EQ(ClassOf(pixMap), c.className);
        if (pixMap) {
            EXPECT_EQ(pixMap->GetRefCount(), 1);
            pixMap->Release();
        }
    }
}

TEST(MvPixMapTools, CreateForFileWithoutModuleIsNull)
{
    MvHostModulesScope modules;
    MvModuleMgr::Get()->UnregisterModule("PixMapTiff");
    EXPECT_EQ(CreatePixMapForFile(MvFileSpec("/tmp/x.tif")), nullptr);
    MvRegisterHostModules();
    MvPixMap* pixMap = CreatePixMapForFile(MvFileSpec("/tmp/x.tif"));
    ASSERT_NE(pixMap, nullptr);
    pixMap->Release();

    // A module that makes something other than a pixel map gives null, and the object
    // is released.
    static int made;
    static int released;
    made = 0;
    released = 0;
    struct Other : MvObject {
        ~Other() override { ++released; }
    };
    MvModuleMgr::Get()->RegisterObjectModule(
        [](const MvString&) -> MvObject* {
            ++made;
            return new Other;
        },
        "PixMapPSD", "MvPixMap");
    EXPECT_EQ(CreatePixMapForFile(MvFileSpec("/tmp/x.psd")), nullptr);
    MvModuleMgr::Get()->UnregisterModule("PixMapPSD");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(released, 1);
}
