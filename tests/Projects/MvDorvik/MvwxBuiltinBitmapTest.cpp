// The built-in colour-space icons: which text gets which icon through the control
// accessor, their size and alpha, and the null bitmap outside the table.
#include "MvwxClasses/Foundation/MvwxBuiltinBitmap.h"

#include <set>
#include <string>

#include <wx/statbmp.h>

#include "MvDorvikChromeSupport.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

namespace {

// The indexes that must yield a picture: 2 to 13 and 21 to 28. The numbers between the two runs
// are a gap, probed at both ends (14 and 20) by the first test.
const unsigned kIcons[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 21, 22, 23, 24, 25, 26, 27, 28};

// Turns a picture into a byte string that can be compared or kept in a set: the RGB bytes, then
// the alpha bytes if there are any. A 16 by 16 icon with alpha gives 768 + 256 = 1024 bytes. The
// size itself is not encoded, and the bitmap must be valid.
std::string Signature(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    // The explicit length is needed because black pixels are zero bytes, which would end a C
    // string.
    std::string bytes(reinterpret_cast<const char*>(image.GetData()), size_t(image.GetWidth() * image.GetHeight() * 3));
    if (image.HasAlpha())
        bytes.append(reinterpret_cast<const char*>(image.GetAlpha()), size_t(image.GetWidth() * image.GetHeight()));
    return bytes;
}

class MvwxBuiltinBitmapTest : public MvChromeTest {
protected:
    void SetUp() override
    {
        MvChromeTest::SetUp();
        MvwxInstallBuiltinBitmaps();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the picture table goes before the base fixture does.
        MvwxSetPictureTable(nullptr);
        MvChromeTest::TearDown();
    }
};

TEST_F(MvwxBuiltinBitmapTest, IconsAreDistinctSixteenSquareWithTransparentCorners)
{
    std::set<std::string> seen;
    for (unsigned index : kIcons) {
        SCOPED_TRACE(index);
        const wxBitmap bitmap = MvwxBuiltinBitmap(index);
        // A fatal check, since a null bitmap cannot be converted to an image below.
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetSize(), wxSize(16, 16));
        const wxImage image = bitmap.ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        for (const wxPoint p : {wxPoint(0, 0), wxPoint(15, 0), wxPoint(0, 15), wxPoint(15, 15)})
            EXPECT_EQ(image.GetAlpha(p.x, p.y), 0) << p.x << "," << p.y;
        // The shape covers the middle and is opaque there.
        EXPECT_EQ(image.GetAlpha(8, 8), 255);
        EXPECT_EQ(image.GetAlpha(5, 7), 255);
        // The insert reports false when an earlier icon had the same bytes, so two indexes sharing
        // one picture fail here.
        EXPECT_TRUE(seen.insert(Signature(bitmap)).second) << "same picture as another icon";
    }
    // 1 and 29 lie just outside the ends of the range, 14 and 20 just inside the gap; 0 and 1000
    // are farther out.
    for (unsigned index : {0u, 1u, 14u, 20u, 29u, 1000u})
        EXPECT_FALSE(MvwxBuiltinBitmap(index).IsOk()) << index;
}

TEST_F(MvwxBuiltinBitmapTest, ShapesShowTheirColours)
{
    struct Case {
        unsigned index;
        wxPoint at;
        wxColour colour;
    };
    const Case cases[] = {
        {2, {8, 8}, {128, 128, 128}},  // grey square
        {3, {8, 2}, {255, 0, 0}},      // red disc at the top
        {3, {3, 12}, {0, 255, 0}},     // green bottom left
        {3, {13, 12}, {0, 0, 255}},    // blue bottom right
        {4, {3, 3}, {0, 174, 239}},    // cyan, magenta, yellow, black
        {4, {12, 3}, {236, 0, 140}},
        {4, {3, 12}, {255, 242, 0}},
        {4, {12, 12}, {0, 0, 0}},
        {28, {12, 12}, {255, 255, 255}},  // CMY: white in place of black
        {28, {3, 3}, {0, 174, 239}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const wxImage image = MvwxBuiltinBitmap(c.index).ConvertToImage();
        // The comparison is exact, so a sample point has to lie in a flat area of its shape, away
        // from blended edges.
        EXPECT_EQ(wxColour(image.GetRed(c.at.x, c.at.y), image.GetGreen(c.at.x, c.at.y), image.GetBlue(c.at.x, c.at.y)),
            c.colour);
        EXPECT_EQ(image.GetAlpha(c.at.x, c.at.y), 255);
    }
    // The hue disc is grey in the middle and saturated at its rim.
    const wxImage lab = MvwxBuiltinBitmap(13).ConvertToImage();
    EXPECT_TRUE(MvNear(wxColour(lab.GetRed(8, 8), lab.GetGreen(8, 8), lab.GetBlue(8, 8)), wxColour(128, 128, 128), 24));
    // Largest minus smallest channel: 0 for a grey, 255 for pure red. Asking for more than 150
    // proves strong colour without fixing the hue.
    const int spread = std::max({lab.GetRed(14, 8), lab.GetGreen(14, 8), lab.GetBlue(14, 8)}) -
        std::min({lab.GetRed(14, 8), lab.GetGreen(14, 8), lab.GetBlue(14, 8)});
    EXPECT_GT(spread, 150);
}

TEST_F(MvwxBuiltinBitmapTest, AccessorPicksTheIconOfAColourSpaceText)
{
    auto* picture = new wxStaticBitmap(frame, 10400, wxBitmap());
    struct Case {
        const char* text;
        int index;  // 0: an empty bitmap
    };
    // Case matters, and GRAY and CMYK must be the whole text, while RGB may stand inside it and
    // wins over Lab. For nCLR, n is decimal or one hex digit from 1 to 15: up to 8 the icon is n +
    // 4 (8CLR gives 12), from 9 it is n + 12 (ACLR and 10CLR both give 22).
    const Case cases[] = {
        {"GRAY", 2}, {"GRAY ", 0}, {"gray", 0}, {"RGB", 3}, {"sRGB IEC", 3}, {"CMYK", 4}, {"1CLR", 5},
        {"8CLR", 12}, {"9CLR", 21}, {"10CLR", 22}, {"ACLR", 22}, {"FCLR", 27}, {"15CLR", 27}, {"0CLR", 0},
        {"16CLR", 0}, {"Lab", 13}, {"CIELab D50", 13}, {"RGB to Lab", 3}, {"CMY", 28}, {"CMY ", 28},
        {"CMYKOG", 0}, {"XYZ", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One control serves all the cases, so "GRAY " after "GRAY" also shows that an unknown
        // text removes the icon set before it.
        MvwxControlAccessor(frame, 10400).SetText(c.text, MvString());
        const wxBitmap shown = picture->GetBitmap();
        if (c.index == 0) {
            EXPECT_FALSE(shown.IsOk());
            continue;
        }
        ASSERT_TRUE(shown.IsOk());
        EXPECT_EQ(Signature(shown), Signature(MvwxBuiltinBitmap(unsigned(c.index))));
    }
}

}  // namespace
