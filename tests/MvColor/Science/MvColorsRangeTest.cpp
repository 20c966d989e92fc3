/*
 * Checks the value side of MvColors: white, black and primary colours by type, the fixed reference
 * vectors, clipping into the channel ranges, and linear extension of a curve past its known
 * entries. Tests with many cases walk a table of rows and name the row through SCOPED_TRACE, so a
 * failure points at its data. Code turns four characters into a type code, and ExpectColor
 * compares type, channel count and values in one step. The tests share no state and can run in any
 * order.
 */
#include <string>
#include <vector>

#include "MvColor/Science/MvColors.h"
#include "MvTestSupport.h"

namespace {

// Reads exactly four characters, so a three-letter type needs its trailing space, as in "Lab ".
int Code(const char* s) { return MV_FOURCC(s[0], s[1], s[2], s[3]); }

std::vector<double> Values(const MvVector& v)
{
    std::vector<double> values;
    for (int i = 0; i < v.GetDim(); ++i)
        values.push_back(v[i]);
    return values;
}

// The ASSERT on the channel count leaves just this helper, so the indexing below stays within both
// vectors while the calling test goes on to its next row. With the default tolerance of 0 the
// values must be equal.
void ExpectColor(const MvVector& v, int type, const std::vector<double>& expected, double tolerance = 0.0)
{
    EXPECT_EQ(v.GetColorType(), type);
    ASSERT_EQ(v.GetDim(), int(expected.size()));
    for (int i = 0; i < v.GetDim(); ++i)
        EXPECT_NEAR(v[i], expected[size_t(i)], tolerance) << "channel " << i;
}

}  // namespace

TEST(MvColorsRange, WhiteAndBlack)
{
    const double x = 96.42 / (96.42 + 100 + 82.49);
    const double y = 100 / (96.42 + 100 + 82.49);
    // The denominator X + 15Y + 3Z of u'v' for the D50 white: 96.42 + 1500 + 247.47 = 1843.89,
    // which gives u' = 4X / d = 0.20916 and v' = 9Y / d = 0.48809.
    const double d = 96.42 + 1500 + 3 * 82.49;
    struct Row {
        const char* type;
        std::vector<double> white;
        std::vector<double> black;
    };
    // Ink types run the other way round from light types: white is 0 in each channel and black is
    // full ink, so GRAY has white 0 and black 100. Types without a fixed channel count, such as
    // "varr" and "CIE ", must give an empty vector that still carries the type code.
    const std::vector<Row> rows = {
        {"Lab ", {100, 0, 0}, {0, 0, 0}},
        {"LCh ", {100, 0, 0}, {0, 0, 0}},
        {"DLab", {100, 0, 0}, {0, 0, 0}},
        {"Lcsh", {100, 0, 0}, {0, 0, 0}},
        {"LabX", {100, 0, 0, 0}, {0, 0, 0, 100}},
        {"HLS ", {0, 100, 0}, {0, 0, 0}},
        {"HSV ", {0, 0, 100}, {0, 0, 0}},
        {"RGB ", {255, 255, 255}, {0, 0, 0}},
        {"XYZ ", {96.42, 100, 82.49}, {0, 0, 0}},
        {"Yxy ", {100, x, y}, {0, 0.33, 0.33}},
        {"Yuv ", {100, 4 * 96.42 / d, 900 / d}, {0, 0.33, 0.33}},
        {"CMY ", {0, 0, 0}, {100, 100, 100}},
        {"GRAY", {0}, {100}},
        {"CMYK", {0, 0, 0, 0}, {100, 100, 100, 100}},
        {"kelv", {1000}, {30000}},
        {"XYZN", {0, 0, 0}, {1, 1, 1}},
        {"DENS", {0, 0, 0, 0}, {10, 10, 10, 10}},
        {"varr", {}, {}},
        {"CIE ", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        ExpectColor(MvColors::GetWhiteColor(Code(row.type)), Code(row.type), row.white, 1e-12);
        ExpectColor(MvColors::GetBlackColor(Code(row.type)), Code(row.type), row.black, 1e-12);
    }
    // Checks the formulas above against decimals, since the rows would otherwise rest on unchecked
    // arithmetic.
    EXPECT_NEAR(x, 0.34570, 1e-5);
    EXPECT_NEAR(4 * 96.42 / d, 0.20916, 1e-5);
    EXPECT_NEAR(900 / d, 0.48809, 1e-5);
    for (const char* spectrum : {"refl", "tran", "emis"}) {
        SCOPED_TRACE(spectrum);
        ExpectColor(MvColors::GetWhiteColor(Code(spectrum)), Code(spectrum), std::vector<double>(36, 1.0));
        // The ink mode 3 must have no effect on a spectrum; its black stays 0 in all 36 channels.
        ExpectColor(MvColors::GetBlackColor(Code(spectrum), 3), Code(spectrum), std::vector<double>(36, 0.0));
    }
}

TEST(MvColorsRange, BlackByInkMode)
{
    struct Row {
        const char* type;
        int inkMode;
        std::vector<double> black;
    };
    // Mode 2 is the fourth channel alone, mode 3 the first three, mode 1 the first four and mode 7
    // all six. For "6CLR" mode 1 therefore leaves the last two channels at 0. Types that are not
    // inks ignore the mode, as "nm02" and "kelv" show.
    const std::vector<Row> rows = {
        {"CMYK", 2, {0, 0, 0, 100}},
        {"CMYK", 3, {100, 100, 100, 0}},
        {"CMYK", 1, {100, 100, 100, 100}},
        {"CMYK", 0, {100, 100, 100, 100}},
        {"CMY ", 2, {100, 100, 100}},
        {"CMY ", 3, {100, 100, 100}},
        {"6CLR", 1, {100, 100, 100, 100, 0, 0}},
        {"6CLR", 2, {0, 0, 0, 100, 0, 0}},
        {"6CLR", 3, {100, 100, 100, 0, 0, 0}},
        {"6CLR", 7, {100, 100, 100, 100, 100, 100}},
        {"3CLR", 2, {100, 100, 100}},  // three channels or fewer: all at full strength
        {"nm02", 2, {1, 1}},
        {"kelv", 3, {30000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << " " << row.inkMode);
        ExpectColor(MvColors::GetBlackColor(Code(row.type), row.inkMode), Code(row.type), row.black);
    }
}

TEST(MvColorsRange, PrimaryColors)
{
    const int rgb = Code("RGB ");
    ExpectColor(MvColors::GetPrimaryColor(rgb, 1), rgb, {0, 255, 0});
    ExpectColor(MvColors::GetPrimaryColor(Code("GRAY"), 0), Code("GRAY"), {100});
    // Lab, XYZ and LCh have no primaries of their own here: the result comes back as an RGB
    // colour, so its type differs from the one asked for.
    ExpectColor(MvColors::GetPrimaryColor(Code("Lab "), 0), rgb, {127.5, 127.5, 127.5});
    ExpectColor(MvColors::GetPrimaryColor(Code("XYZ "), 1), rgb, {224, 0, 224});
    ExpectColor(MvColors::GetPrimaryColor(Code("LCh "), 2), rgb, {224, 224, 0});
    ExpectColor(MvColors::GetPrimaryColor(Code("CMYK"), 2), Code("CMYK"), {0, 0, 100, 0});
    // The chosen channel goes to its maximum and the others to their minimum, which is not 0 for a
    // and b: channel 1 gives a = 128 and leaves b at -128.
    ExpectColor(MvColors::GetPrimaryColor(Code("LabX"), 1), Code("LabX"), {0, 128, -128, 0});
    ExpectColor(MvColors::GetPrimaryColor(Code("kelv"), 0), Code("kelv"), {30000});
    // A channel outside the type gives an empty vector of type 0 and raises no error.
    for (int channel : {-1, 3}) {
        SCOPED_TRACE(channel);
        ExpectColor(MvColors::GetPrimaryColor(rgb, channel), 0, {});
    }
    ExpectColor(MvColors::GetPrimaryColor(Code("varr"), 0), 0, {});
}

TEST(MvColorsRange, ReferenceVectors)
{
    const int xyz = Code("XYZ ");
    const int rgb = Code("RGB ");
    ExpectColor(MvColors::XYZWhiteD50(), xyz, {96.42, 100, 82.49});
    ExpectColor(MvColors::XYZWhiteD65(), xyz, {95.04, 100, 108.89});
    ExpectColor(MvColors::XYZBlack(), xyz, {0, 0, 0});
    ExpectColor(MvColors::LabWhite(), Code("Lab "), {100, 0, 0});
    ExpectColor(MvColors::LabDarkGray(), Code("Lab "), {3.1372549019607843, 0, 0});
    ExpectColor(MvColors::RGBWhite(), rgb, {255, 255, 255});
    ExpectColor(MvColors::RGBRed(), rgb, {255, 0, 0});
    ExpectColor(MvColors::RGBGreen(), rgb, {0, 255, 0});
    ExpectColor(MvColors::RGBMagenta(), rgb, {255, 0, 255});
}

TEST(MvColorsRange, ClipToColorRange)
{
    struct Row {
        const char* type;
        std::vector<double> in;
        double tolerance;
        std::vector<double> out;
    };
    // For {50, 200, 100} the larger of a and b is over by 128 / 200 = 0.64, so both are scaled and
    // b becomes 64. Hues wrap by whole turns: -30 becomes 330 and -720.5 becomes 359.5. The
    // tolerance pulls near values onto a bound: with 0.5, 0.4 becomes 0 and 254.7 becomes 255,
    // while 0.6 and 254.4 stay.
    const std::vector<Row> rows = {
        {"Lab ", {50, 200, 100}, 0, {50, 128, 64}},       // chroma scaled, hue kept
        {"Lab ", {50, -64, -256}, 0, {50, -32, -128}},
        {"Lab ", {120, 10, 20}, 0, {100, 10, 20}},         // lightness clamped alone
        {"LabX", {50, 256, 0, 150}, 0, {50, 128, 0, 100}},
        {"LCh ", {50, 20, -30}, 0, {50, 20, 330}},         // hue wrapped
        {"LCh ", {50, 300, 725}, 0, {50, 255, 5}},
        {"HSV ", {-720.5, 50, 50}, 0, {359.5, 50, 50}},
        {"RGB ", {0.4, 254.7, 300}, 0.5, {0, 255, 255}},  // within the tolerance of a bound
        {"RGB ", {0.6, 254.4, -3}, 0.5, {0.6, 254.4, 0}},
        {"kelv", {500}, 0, {1000}},
        {"CMYK", {50, 50}, 0, {50, 50}},                   // fewer values than channels
        {"varr", {-1, 3000, 5}, 0, {0, 2000, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << " " << row.in[0]);
        MvVector v(int(row.in.size()), Code(row.type), row.in.data());
        // The copy must be taken before the clipping, or it could not show a write into shared
        // values.
        const MvVector shared(v);
        MvColors::ClipToColorRange(v, row.tolerance);
        ExpectColor(v, Code(row.type), row.out, 1e-12);
        EXPECT_EQ(Values(shared), row.in);  // a copy sharing the values is left alone
    }
    MvVector unknown(3, Code("Zzzz"), 1.0, 2.0, 3.0);
    EXPECT_MV_ERROR(MvColors::ClipToColorRange(unknown, 0), MvErr::WrongDataType);
    MvVector untyped(3, 0, 1.0, 2.0, 3.0);
    EXPECT_MV_ERROR(MvColors::ClipToColorRange(untyped, 0), MvErr::WrongDataType);
}

TEST(MvColorsRange, ExtrapolateEnds)
{
    struct Row {
        std::vector<double> in;
        int first;
        int last;
        std::vector<double> out;
    };
    // The slope comes from the two known entries next to each end. In the first row 4 and 6 give a
    // step of 2, so the front becomes 2 and 0. The upper bound is the maximum of the whole input:
    // in the third row 6 + 4 = 10 stops at 9.
    const std::vector<Row> rows = {
        {{0, 0, 4, 6, 0}, 2, 3, {0, 2, 4, 6, 6}},        // 8 at the end is bounded by the maximum 6
        {{9, 9, 5, 6, 7, 9}, 2, 4, {3, 4, 5, 6, 7, 8}},  // linear both ways
        {{9, 9, 2, 6, 9, 9}, 2, 3, {0, 0, 2, 6, 9, 9}},  // negatives stop at 0
        {{-9, -5, -3, -4}, 1, 2, {-3, -5, -3, -1}},      // maximum -3: lower negatives stop there
        {{1, 2, 3}, 0, 2, {1, 2, 3}},                    // nothing outside
        {{}, 0, -1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.first << " " << row.last << " " << row.in.size());
        const MvVector curve(int(row.in.size()), Code("GRAY"), row.in.data());
        const MvVector out = MvColors::ExtrapolateEnds(curve, row.first, row.last);
        ExpectColor(out, Code("GRAY"), row.out, 1e-12);
        EXPECT_EQ(Values(curve), row.in);
    }
    const MvVector curve(3, 0, 1.0, 2.0, 3.0);
    // One known entry gives no slope, so with entries still to fill the call raises IndexError,
    // whichever end they are at.
    EXPECT_MV_ERROR(MvColors::ExtrapolateEnds(curve, 2, 2), MvErr::IndexError);
    EXPECT_MV_ERROR(MvColors::ExtrapolateEnds(curve, 0, 0), MvErr::IndexError);
}
