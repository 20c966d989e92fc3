// The wizards' picture lists: every ordinal and id of the three tables with its size and
// form, the null bitmap for any other index, and where each picture puts its marks.
#include "MvwxClasses/Layouts/MvwxDeviceSelectionBitmaps.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

namespace {

using ListFn = wxBitmap (*)(uint64_t);

struct Entry {
    uint64_t index;
    int width, height;
    bool alpha;
};

void ExpectEntries(ListFn list, const std::vector<Entry>& entries)
{
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        const wxBitmap bitmap = list(e.index);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetWidth(), e.width);
        EXPECT_EQ(bitmap.GetHeight(), e.height);
        const wxImage image = bitmap.ConvertToImage();
        EXPECT_EQ(image.HasAlpha() || image.HasMask(), e.alpha);
    }
}

// Counts the pixels in the rectangle for which the test holds.
template <class Test>
int Count(const wxImage& image, int x0, int y0, int x1, int y1, Test test)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += test(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) ? 1 : 0;
    return n;
}

bool MarkRed(int r, int g, int b) { return r > 190 && g < 60 && b < 60; }

TEST(MvwxDeviceSelectionBitmaps, StatusIconsByOrdinalAndId)
{
    ExpectEntries(MDStatusBitmapsFunc, {
        {0, 16, 15, true},
        {ID_MD_STATUS_BLANK, 16, 15, true},
        {ID_MD_STATUS_TAUGHT, 16, 16, true},
        {3, 16, 16, true},
        {ID_MD_STATUS_ERROR, 16, 16, true},
        {ID_MD_STATUS_WARNING, 16, 16, true},
        {kMDStatusInfoOrdinal, 16, 16, true},
    });
    // The blank is transparent in every pixel.
    const wxImage blank = MDStatusBitmapsFunc(0).ConvertToImage();
    int opaque = 0;
    for (int y = 0; y < blank.GetHeight(); ++y)
        for (int x = 0; x < blank.GetWidth(); ++x)
            opaque += blank.IsTransparent(x, y) ? 0 : 1;
    EXPECT_EQ(opaque, 0);

    // The icons: a transparent corner, an opaque middle of their own colour.
    struct Icon {
        uint64_t index;
        int x, y;  // a pixel of the sign inside
        bool (*sign)(int r, int g, int b);
    };
    const Icon icons[] = {
        {ID_MD_STATUS_ERROR, 8, 8, [](int r, int g, int b) { return r > 240 && g > 240 && b > 240; }},   // white bar
        {ID_MD_STATUS_WARNING, 8, 8, [](int r, int g, int b) { return r < 60 && g < 60 && b < 60; }},    // the "!"
        {kMDStatusInfoOrdinal, 8, 10, [](int r, int g, int b) { return r > 240 && g > 240 && b > 240; }}, // the "i"
    };
    for (const Icon& icon : icons) {
        SCOPED_TRACE(icon.index);
        const wxImage image = MDStatusBitmapsFunc(icon.index).ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_EQ(image.GetAlpha(0, 0), 0);
        EXPECT_EQ(image.GetAlpha(icon.x, icon.y), 255);
        EXPECT_TRUE(icon.sign(image.GetRed(icon.x, icon.y), image.GetGreen(icon.x, icon.y), image.GetBlue(icon.x, icon.y)));
    }
    const wxImage error = MDStatusBitmapsFunc(3).ConvertToImage();
    EXPECT_TRUE(MarkRed(error.GetRed(8, 2), error.GetGreen(8, 2), error.GetBlue(8, 2)));
    const wxImage taught = MDStatusBitmapsFunc(ID_MD_STATUS_TAUGHT).ConvertToImage();
    EXPECT_GT(Count(taught, 0, 0, 16, 16, [](int r, int g, int b) { return g > 120 && r < 80 && b < 80; }), 20);
}

TEST(MvwxDeviceSelectionBitmaps, CornerPicturesMarkTheirCorner)
{
    std::vector<Entry> entries;
    for (int k = 0; k < kMDi1iOPictureCount; ++k) {
        entries.push_back({uint64_t(k), 160, 120, false});
        entries.push_back({uint64_t(ID_MD_I1IO_CORNER_PICTURE_FIRST + k), 160, 120, false});
    }
    ExpectEntries(MDi1iOBitmapsFunc, entries);

    // Ordinals 0 to 3 mark top left, bottom left, bottom right, top right in red; the
    // other quadrants carry no red. Ordinal 4 has no red mark but a green check.
    struct Quadrant {
        int x0, y0;
    };
    const Quadrant quadrants[] = {{0, 0}, {0, 60}, {80, 60}, {80, 0}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const wxImage image = MDi1iOBitmapsFunc(uint64_t(k)).ConvertToImage();
        for (int q = 0; q < 4; ++q) {
            const int red = Count(image, quadrants[q].x0, quadrants[q].y0, quadrants[q].x0 + 80, quadrants[q].y0 + 60, MarkRed);
            if (q == k)
                EXPECT_GT(red, 30) << q;
            else
                EXPECT_EQ(red, 0) << q;
        }
    }
    const wxImage done = MDi1iOBitmapsFunc(4).ConvertToImage();
    EXPECT_EQ(Count(done, 0, 0, 160, 120, MarkRed), 0);
    EXPECT_GT(Count(done, 0, 0, 160, 120, [](int r, int g, int b) { return g > 140 && r < 60 && b < 80; }), 300);
}

TEST(MvwxDeviceSelectionBitmaps, BarbieriKeysAndHeads)
{
    std::vector<Entry> entries;
    for (int k = 0; k < kMDBarbieriPictureCount; ++k) {
        const bool key = k < 5;
        for (uint64_t index : {uint64_t(k), uint64_t(ID_MD_BARBIERI_PICTURE_FIRST + k)})
            entries.push_back({index, key ? 32 : 180, key ? 32 : 120, key});
    }
    ExpectEntries(MDBarbieriSpectroBitmapsFunc, entries);

    // The keys' arrows point their way: the head, wider than the shaft, lies in the half
    // the key points to. Widest ink across the arrow in each half:
    auto ink = [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; };
    auto widest = [&ink](const wxImage& image, bool horizontal, int from, int to) {
        int most = 0;
        for (int a = from; a < to; ++a) {
            int n = 0;
            for (int b = 0; b < 32; ++b) {
                const int x = horizontal ? a : b, y = horizontal ? b : a;
                n += ink(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) ? 1 : 0;
            }
            most = std::max(most, n);
        }
        return most;
    };
    struct Key {
        int index;
        bool horizontal;  // points left or right
        bool towardsLow;  // left or up
    };
    for (const Key& k : {Key{0, true, true}, Key{1, false, true}, Key{2, true, false}, Key{3, false, false}}) {
        SCOPED_TRACE(k.index);
        const wxImage image = MDBarbieriSpectroBitmapsFunc(uint64_t(k.index)).ConvertToImage();
        EXPECT_EQ(image.GetAlpha(0, 0), 0);
        EXPECT_EQ(image.GetAlpha(16, 16), 255);
        const int low = widest(image, k.horizontal, 4, 16), high = widest(image, k.horizontal, 16, 28);
        EXPECT_GT(k.towardsLow ? low : high, (k.towardsLow ? high : low) + 3);
    }
    // Up and down: heads at both ends.
    const wxImage both = MDBarbieriSpectroBitmapsFunc(4).ConvertToImage();
    EXPECT_GT(widest(both, false, 4, 12), widest(both, false, 13, 19) + 3);
    EXPECT_GT(widest(both, false, 20, 28), widest(both, false, 13, 19) + 3);
    // Head pictures: the aperture over the top-left, top-right, bottom-right corner; the
    // qb head's red pointer light only in the qb pictures.
    struct Head {
        int index;
        int x0, y0;  // quadrant of the aperture
        bool light;
    };
    const Head heads[] = {
        {5, 0, 0, false}, {6, 90, 0, false}, {7, 90, 60, false},
        {8, 0, 0, true}, {9, 90, 0, true}, {10, 90, 60, true},
    };
    for (const Head& h : heads) {
        SCOPED_TRACE(h.index);
        const wxImage image = MDBarbieriSpectroBitmapsFunc(uint64_t(h.index)).ConvertToImage();
        const int red = Count(image, 0, 0, 180, 120, [](int r, int g, int b) { return r > 200 && g < 80 && b < 80; });
        EXPECT_EQ(red > 20, h.light);
        // The aperture's dark ring lies in its quadrant.
        auto dark = [](int r, int g, int b) { return r < 40 && g < 40 && b < 40; };
        EXPECT_GT(Count(image, h.x0, h.y0, h.x0 + 90, h.y0 + 60, dark), 20);
    }
}

TEST(MvwxDeviceSelectionBitmaps, OtherIndexesGiveTheNullBitmap)
{
    struct Case {
        const char* list;
        ListFn fn;
        std::vector<uint64_t> indexes;
    };
    const Case cases[] = {
        {"status", MDStatusBitmapsFunc, {1, 2, 4, 6, 20254, 20259, 20260, ~uint64_t(0), uint64_t(1) << 32 | 3}},
        {"i1iO", MDi1iOBitmapsFunc, {5, 20259, 20265, 20255, ~uint64_t(0), uint64_t(1) << 32}},
        {"Barbieri", MDBarbieriSpectroBitmapsFunc, {11, 20264, 20276, ~uint64_t(0), uint64_t(1) << 32 | 5}},
    };
    for (const Case& c : cases)
        for (uint64_t index : c.indexes) {
            SCOPED_TRACE(std::string(c.list) + " " + std::to_string(index));
            EXPECT_FALSE(c.fn(index).IsOk());
        }
}

// Repeated calls give equal, independent bitmaps: the pixel arrays are not used up.
TEST(MvwxDeviceSelectionBitmaps, RepeatedCallsGiveTheSamePixels)
{
    for (uint64_t index : {uint64_t(2), uint64_t(20263)}) {
        SCOPED_TRACE(index);
        const wxImage first = MDi1iOBitmapsFunc(index).ConvertToImage();
        const wxImage second = MDi1iOBitmapsFunc(index).ConvertToImage();
        ASSERT_EQ(first.GetWidth() * first.GetHeight(), second.GetWidth() * second.GetHeight());
        EXPECT_EQ(std::memcmp(first.GetData(), second.GetData(), size_t(first.GetWidth()) * first.GetHeight() * 3), 0);
    }
}

}  // namespace
