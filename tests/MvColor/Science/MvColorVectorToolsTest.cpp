/*
 * Checks the helpers that format, name, look up and display colours. The tests are mostly tables:
 * a loop walks the cases, SCOPED_TRACE names the failing one, and one call is compared with the
 * expected text, type or numbers. For the lookups, small matrices carry a colour type and a
 * distinct column count, so a result can be traced back to the set it came from. Bad input is
 * covered too, and there the expected answer is an empty or limited result and not an error.
 */
#include "MvColor/Science/MvColorVectorTools.h"

#include <array>
#include <cmath>
#include <string>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "../../MvMath/MvMathTestSupport.h"

namespace {

using namespace MvColorType;

// The n-th set gets n columns and a single row, whatever its type. In a list with CMYK first and
// last, for instance, 1 column means the first one came back.
MvArray<MvMatrix> Sets(std::initializer_list<int> types)
{
    MvArray<MvMatrix> sets;
    int cols = 1;
    for (int type : types)
        sets.Append(MvMatrix(1, cols++, type));  // the column count tells the sets apart
    return sets;
}

}  // namespace

TEST(MvColorVectorTools, Constants)
{
    EXPECT_EQ(ValuesOf(MvColors::LabBlack()), (std::vector<double>{0, 0, 0}));
    // ValuesOf returns bare numbers, so the type has to be checked on its own.
    EXPECT_EQ(MvColors::LabBlack().GetColorType(), Lab);
    EXPECT_EQ(MvColors::RGBBlack().GetColorType(), RGB);
    EXPECT_EQ(ValuesOf(MvColors::RGBBlue()), (std::vector<double>{0, 0, 255}));
    const MvVector c = MvColors::MakeColor(XYZ, 1, 2, 3);
    EXPECT_EQ(c.GetColorType(), XYZ);
    EXPECT_EQ(ValuesOf(c), (std::vector<double>{1, 2, 3}));
}

TEST(MvColorVectorTools, FormatValues)
{
    struct Case {
        const char* name;
        MvVector color;
        const char* format;
        int flags;
        const char* text;
    };
    // The decimals follow the range of the type: four for reflectance, two for Lab and density,
    // one for RGB and gray. Untyped vectors go by their values: {1.234, 5} gets two decimals,
    // {1.25, 100} gets one. Alignment pads with blanks, as in the 3.00 below -20.50. A trailing
    // comma stays ("1,2,") while a trailing blank is dropped ("1 2"). A type name is set off by a
    // blank, but not when there are no values before it.
    const Case cases[] = {
        {"aligned Lab", MakeVector({50, -20.5, 3}, Lab), nullptr, kMvFormatAligned, "50.00 -20.50   3.00"},
        {"format with commas", MakeVector({1, 2}), "%.0f", kMvFormatCommas, "1,2,"},
        {"format without commas", MakeVector({1, 2}), "%.0f ", 0, "1 2"},
        {"untyped", MakeVector({1.234, 5}), nullptr, 0, "1.23 5.00"},
        {"Lab", MakeVector({50, -20.5, 3}, Lab), nullptr, 0, "50.00 -20.50 3.00"},
        {"RGB", MakeVector({255, 12.345, 0}, RGB), nullptr, 0, "255.0 12.3 0.0"},
        {"aligned RGB", MakeVector({255, 12.345, 0}, RGB), nullptr, kMvFormatAligned, "255.0  12.3   0.0"},
        {"density: range 10", MakeVector({1.23456, 0.5, 0, 2}, Density), nullptr, 0, "1.23 0.50 0.00 2.00"},
        {"reflectance: range 2", MakeVector({1.23456, 0.5}, Reflectance), nullptr, 0, "1.2346 0.5000"},
        {"aligned reflectance", MakeVector({1.23456, 0.5}, Reflectance), nullptr, kMvFormatAligned, "1.2346 0.5000"},
        {"aligned XYZ", MakeVector({95.047, 100, 108.883}, XYZ), nullptr, kMvFormatAligned, "95.05 100.00 108.88"},
        {"gray", MakeVector({1.23456}, Gray), nullptr, 0, "1.2"},
        {"aligned untyped", MakeVector({1.25, 100}), nullptr, kMvFormatAligned, "  1.2 100.0"},
        {"with type name", MakeVector({50, 0, 0}, Lab), nullptr, kMvFormatTypeName, "50.00 0.00 0.00 Lab"},
        {"type name after a comma", MakeVector({1}), "%.1f", kMvFormatCommas | kMvFormatTypeName, "1.0, NoSpace"},
        {"type name only", MvVector(0, Lab), nullptr, kMvFormatTypeName, "Lab"},
        {"empty", MvVector(), nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(MvColors::FormatValues(c.color, c.format, c.flags).c_str(), c.text);
    }
}

TEST(MvColorVectorTools, FormatValuesIgnoresTheLocale)
{
    MvCommaLocale locale;
    // printf would follow the active locale and write 0,50 here.
    EXPECT_STREQ(MvColors::FormatValues(MakeVector({0.5}), nullptr, 0).c_str(), "0.50");
}

TEST(MvColorVectorTools, HueNames)
{
    struct Case {
        double j, c, h;
        const char* name;
    };
    // Chroma is judged before hue: 14.9 is still neutral and named by lightness (20 Black, 30 and
    // 50 Gray, 80 White), while 15 already gets a hue name. Hues wrap, so -30 counts as 330 and is
    // Magenta. The pair 315 and 316 pins the border between Violet and Magenta.
    const Case cases[] = {
        {50, 10, 0, "Gray"}, {20, 14.9, 90, "Black"}, {80, 0, 0, "White"}, {30, 5, 0, "Gray"},
        {50, 40, -30, "Magenta"}, {50, 40, 10, "Magenta"}, {50, 40, 20, "Red"}, {50, 40, 45, "Orange"},
        {50, 40, 80, "Yellow"}, {50, 40, 110, "Green"}, {50, 40, 185, "Cyan"}, {50, 40, 240, "Blue"},
        {50, 40, 280, "Violet"}, {50, 40, 315, "Violet"}, {50, 40, 316, "Magenta"}, {50, 15, 100, "Yellow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.j) + " " + std::to_string(c.c) + " " + std::to_string(c.h));
        EXPECT_STREQ(MvColors::GetHueName(MvVector(3, JCh, c.j, c.c, c.h)).c_str(), c.name);
    }
    // Colours that cannot be converted give the empty text.
    EXPECT_STREQ(MvColors::GetHueName(MvVector(2, JCh, 50.0, 40.0)).c_str(), "");
    EXPECT_STREQ(MvColors::GetHueName(MvVector()).c_str(), "");
}

TEST(MvColorVectorTools, FindColorType)
{
    const int nm = NormClass;
    struct Case {
        const char* name;
        MvArray<MvMatrix> sets;
        int request;
        int type;
    };
    // A request of 0 or CIEClass goes by preference and not by position: a spectrum wins over XYZ,
    // and Lab wins over an XYZ that stands before it. DeviceClass takes the first member in list
    // order, so RGB comes before CMYK here. Only 0 falls back to the first set of any kind; a
    // class or exact type that is absent gives 0.
    const Case cases[] = {
        {"empty list", Sets({}), 0, 0},
        {"spectrum before XYZ", Sets({XYZ, Reflectance}), 0, Reflectance},
        {"Lab before XYZ", Sets({CMYK, XYZ, Lab}), CIEClass, Lab},
        {"0 falls back to the first set", Sets({CMYK, RGB}), 0, CMYK},
        {"CIE falls back to the class", Sets({CMYK, LCh}), CIEClass, LCh},
        {"CIE without a CIE set", Sets({CMYK, RGB}), CIEClass, 0},
        {"device class", Sets({Lab, RGB, CMYK}), DeviceClass, RGB},
        {"no device set", Sets({XYZ, Reflectance}), DeviceClass, 0},
        {"norm class", Sets({Lab, MvColors::NormColorType(3)}), nm, MvColors::NormColorType(3)},
        {"exact type present", Sets({Lab, CMYK}), CMYK, CMYK},
        {"exact type missing", Sets({Lab, CMYK}), RGB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MvColors::FindColorType(c.sets, c.request), c.type);
    }
}

TEST(MvColorVectorTools, GetMatrixOfType)
{
    // The column counts are 1 to 5 in this order, so the untyped set has 2, Lab has 4 and the
    // second CMYK has 5.
    const MvArray<MvMatrix> sets = Sets({CMYK, 0, XYZ, Lab, CMYK});
    struct Case {
        const char* name;
        int request;
        int type;
        int cols;  // tells which set came back; 0 for the empty matrix
    };
    // The last case guards a trap: a class without a set resolves to type 0, and searching for
    // that type would return the untyped set with its 2 columns.
    const Case cases[] = {
        {"first of a type", CMYK, CMYK, 1},
        {"CIE class", CIEClass, Lab, 4},
        {"device class", DeviceClass, CMYK, 1},
        {"0 prefers Lab", 0, Lab, 4},
        {"missing type", RGB, 0, 0},
        {"class without a set is not the untyped set", OtherClass, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MvMatrix m = MvColors::GetMatrixOfType(sets, c.request);
        EXPECT_EQ(m.GetColorType(), c.type);
        EXPECT_EQ(m.GetCols(), c.cols);
        EXPECT_EQ(m.GetRows(), c.cols ? 1 : 0);
    }
    // Here the untyped set is a valid answer, because request 0 falls back to it.
    EXPECT_EQ(MvColors::GetMatrixOfType(Sets({0, RGB}), 0).GetCols(), 1);  // 0 resolves to the first set
}

TEST(MvColorVectorTools, MakeUniqueName)
{
    const MvArray<MvString> names = {MvString("Patch"), MvString("Patch-2"), MvString("patch-3")};
    // Numbering starts at 2 and takes the first free number. Patch-2 is taken, but patch-3 does
    // not block Patch-3 because the comparison is case-sensitive.
    EXPECT_STREQ(MakeUniqueName(names, "Patch").c_str(), "Patch-3");
    EXPECT_STREQ(MakeUniqueName(names, "Sample").c_str(), "Sample");
    // A free name comes back unchanged, and the different case makes this one free.
    EXPECT_STREQ(MakeUniqueName(names, "patch").c_str(), "patch");
    EXPECT_STREQ(MakeUniqueName(MvArray<MvString>(), "").c_str(), "");
    // An empty name can be taken like any other, and then gets just the suffix.
    EXPECT_STREQ(MakeUniqueName({MvString("")}, "").c_str(), "-2");
}

// The view's axes: a* and b* from -128 to 128, L* from 0 to 100; the colour ColorConvert's
// RGB limited to 0..255.
TEST(MvColorVectorTools, LabViewValuesGiveTheColourAndTheCubePlace)
{
    // Places run from 0 to 1: a* and b* as (v + 128) / 256, L* as L / 100, each limited to that
    // range. So a* 300 gives 1 and b* -300 gives 0. Note that L* stands between a* and b*, which
    // makes it row 4. A NaN turns into 0 in all six rows.
    const struct {
        const char* name;
        std::vector<double> lab;
        std::vector<double> values;  // R, G, B, then a*, L*, b* places
        double tolerance;
    } cases[] = {
        {"neutral grey", {50, 0, 0}, {-2, -2, -2, 0.5, 0.5, 0.5}, 1e-12},
        {"black", {0, 0, 0}, {0, 0, 0, 0.5, 0, 0.5}, 1e-9},
        {"axes at their ends", {100, -128, 128}, {-1, -1, -1, 0, 1, 1}, 1e-12},
        {"beyond the ranges", {150, 300, -300}, {-1, -1, -1, 1, 1, 0}, 1e-12},
        {"not a number", {NAN, NAN, NAN}, {0, 0, 0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MvMatrix values = MvColors::LabViewValues(ColumnMatrix({c.lab}, Lab));
        ASSERT_EQ(values.GetRows(), 6);
        ASSERT_EQ(values.GetCols(), 1);
        // Valid results are never negative, which leaves negative numbers free as markers in the
        // table. The test for -2 has to come first, or the range check for negative values would
        // catch it.
        for (int row = 0; row < 6; ++row) {
            // -2: ColorConvert's own, -1: any colour limited to 0..255.
            if (c.values[size_t(row)] == -2) {
                EXPECT_EQ(values(row, 0), ColorConvert(RGB, ColumnMatrix({c.lab}, Lab))(row, 0)) << row;
            } else if (c.values[size_t(row)] < 0) {
                EXPECT_GE(values(row, 0), 0.0) << row;
                EXPECT_LE(values(row, 0), 255.0) << row;
            } else {
                EXPECT_NEAR(values(row, 0), c.values[size_t(row)], c.tolerance) << row;
            }
        }
    }
    // Columns stay apart.
    const MvMatrix two = MvColors::LabViewValues(ColumnMatrix({{0, 0, 0}, {100, 64, -64}}, Lab));
    ASSERT_EQ(two.GetCols(), 2);
    EXPECT_NEAR(two(4, 0), 0.0, 1e-12);
    // (64 + 128) / 256 = 0.75 for a*, and (-64 + 128) / 256 = 0.25 for b* below.
    EXPECT_NEAR(two(3, 1), 0.75, 1e-12);
    EXPECT_NEAR(two(5, 1), 0.25, 1e-12);
    EXPECT_EQ(MvColors::LabViewValues(MvMatrix(3, 0, Lab)).GetCols(), 0);
    // Two rows cannot be Lab, so the result has no columns although the input has 4.
    EXPECT_EQ(MvColors::LabViewValues(MvMatrix(2, 4, Lab)).GetCols(), 0);
}

TEST(MvColorVectorTools, RGBBytesRoundAndLimit)
{
    // Values have to be limited before they become integers, since converting 1e300, an infinity
    // or NaN to int is undefined in C++. A half rounds up (127.5 to 128), NaN becomes 0, and
    // missing channels are filled with 0.
    const struct {
        const char* name;
        MvVector rgb;
        std::array<int, 3> bytes;
    } cases[] = {
        {"rounded to the nearest", MakeVector({0.49, 127.5, 254.6}, RGB), {0, 128, 255}},
        {"limited", MakeVector({-3, 256, 1e300}, RGB), {0, 255, 255}},
        {"not a number", MakeVector({NAN, 10, -INFINITY}, RGB), {0, 10, 0}},
        {"missing channels", MakeVector({200}, RGB), {200, 0, 0}},
        {"a fourth channel unused", MakeVector({1, 2, 3, 4}), {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MvColors::RGBBytes(c.rgb), c.bytes);
    }
}
