/*
 * Exercises the tools that classify colour patches and pick them out of a measured chart: class
 * bits, patch filters, channel ramps, solids and primaries, channel reduction, tone value curves
 * and the matching of a spectrum to a colour. Most cases hold one patch per matrix column and name
 * patches by column index, so that an expected result is a list of indices in a fixed order.
 * Selections must move the data, a companion matrix and the text rows together, which the helper
 * types at the top make visible. Small hand-made charts fix tolerances and ordering, while the
 * FOGRA39 set checks the same tools on real measurements.
 */
#include "MvColor/Science/MvColorTools.h"

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvCIETools.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvTools/MvProgress.h"

namespace {

// One row of a classification table. With exact at -1, a bit named in neither mask is left open,
// so a row pins down just the bits it is about.
struct ClassCase {
    const char* name;
    MvVector color;
    int required;  // bits that must be set
    int absent;    // bits that must be clear
    int exact;     // -1, or the whole result
};

// Runs each row through Classify with -1 for the black channel, which leaves that choice to the
// colour type. The result is printed in hex on failure, so that the differing bits can be read
// off.
void CheckClasses(const std::vector<ClassCase>& cases, double tolerance)
{
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int bits = Classify(c.color, tolerance, -1);
        if (c.exact >= 0) {
            EXPECT_EQ(bits, c.exact) << std::hex << bits;
        }
        EXPECT_EQ(bits & c.required, c.required) << std::hex << bits;
        EXPECT_EQ(bits & c.absent, 0) << std::hex << bits;
    }
}

MvVector Cmyk(double c, double m, double y, double k) { return MvVector(4, MvColorType::CMYK, c, m, y, k); }
MvVector Cmy(double c, double m, double y) { return MvVector(3, MvColorType::CMY, c, m, y); }

// Data, companion and text rows whose values tell where each patch came from.
struct PatchSet {
    MvMatrix data;
    MvMatrix companion;
    MvArray<MvArray<MvString>> rows;
    // Dimension and type come from the first colour, so the list must not be empty and its colours
    // must share one layout.
    explicit PatchSet(const std::vector<MvVector>& colors) :
        data(colors[0].GetDim(), int(colors.size()), colors[0].GetColorType()),
        companion(1, int(colors.size()), MvColorType::Gray)
    {
        for (int j = 0; j < int(colors.size()); ++j) {
            data.SetColumn(j, colors[size_t(j)]);
            // The offset keeps patch 0 apart from a cell that was never filled: a 0 here would
            // read back as origin -1000.
            companion.GetValueRef(0, j) = 1000 + j;
            MvString id;
            id.SetInt(j);
            rows.Append(MvArray<MvString>{id, "name", ""});
        }
    }
    // The origin of every patch after a selection, checked on all three objects.
    std::vector<int> Origins() const
    {
        // The checks use EXPECT because the ASSERT macros need a function that returns void. A
        // mismatch is reported, and the origins are still returned for comparison by the caller.
        std::vector<int> out;
        EXPECT_EQ(companion.GetCols(), data.GetCols());
        EXPECT_EQ(rows.GetSize(), data.GetCols());
        for (int j = 0; j < data.GetCols(); ++j) {
            out.push_back(int(companion(0, j)) - 1000);
            EXPECT_EQ(rows[j][0].ToInt(), out.back());
        }
        return out;
    }
};

// Keeps the reported fractions in call order, so that a test can check their range and the final
// value.
class CountingProgress : public MvProgress {
public:
    void SetProgress(double fraction) override { values.push_back(fraction); }
    std::vector<double> values;
};

}  // namespace

TEST(MvColorToolsClassify, CMYKAndOtherInkTypes)
{
    // Paper carries many bits at once: zero ink is an extreme value in each channel, lies within
    // both ink limits and counts as neutral. The row compares the whole result, so an extra bit
    // fails too.
    const int white = kPatchWhite | kPatchSingleInkOrSolidBlack | kPatchAllExtreme | kPatchAnyExtreme | kPatchEdge |
                      kPatchWithin300 | kPatchWithin400 | kPatchFirstThree | kPatchFirstFour | kPatchGray;
    // Solid black is a full primary but not a primary, and it does not count as having a full
    // channel; those two bits are about the coloured inks. The table lists them as bits that must
    // be clear.
    const int solidBlack = kPatchOneChannel | kPatchBlack | kPatchFullPrimary | kPatchSingleInkOrSolidBlack |
                           kPatchFirstFour | kPatchGray;
    // The tolerance of 0.01 decides the close rows: an ink sum of 400.5 lies outside the 400
    // limit, while exactly 400 is inside. Grey balance wants magenta and yellow together, so (50,
    // 40, 40) has the bit and (50, 44, 40) has not. In the six-channel rows a lone fourth channel
    // counts as grey, a lone fifth one does not.
    CheckClasses({
        {"paper", Cmyk(0, 0, 0, 0), white, 0, white},
        {"solid black", Cmyk(0, 0, 0, 100), solidBlack, kPatchPrimary | kPatchFirstThree | kPatchHasFull, -1},
        {"black tint", Cmyk(0, 0, 0, 50), kPatchOneChannel | kPatchGray,
            kPatchBlack | kPatchFullPrimary | kPatchSingleInkOrSolidBlack, -1},
        {"solid cyan", Cmyk(100, 0, 0, 0),
            kPatchOneChannel | kPatchPrimary | kPatchFullPrimary | kPatchHasFull | kPatchSingleInkOrSolidBlack |
                kPatchAllExtreme | kPatchFirstThree | kPatchFirstFour,
            kPatchGray | kPatchBlack, -1},
        {"cyan tint", Cmyk(40, 0, 0, 0), kPatchOneChannel | kPatchPrimary | kPatchSingleInkOrSolidBlack | kPatchEdge,
            kPatchFullPrimary | kPatchAllExtreme | kPatchHasFull, -1},
        {"red", Cmyk(0, 100, 100, 0), kPatch2C | kPatchTwoNoBlack | kPatchHasFull | kPatchFirstThree,
            kPatchTwoWithBlack | kPatch1CPlusK | kPatchGray, -1},
        {"cyan plus black", Cmyk(60, 0, 0, 100),
            kPatch2C | kPatch1CPlusK | kPatchTwoWithBlack | kPatchSingleInkOrSolidBlack,
            kPatchFirstThree | kPatchHasFull, -1},
        {"three with black", Cmyk(50, 50, 0, 30), kPatch3C | kPatch2CPlusK | kPatchThreeWithBlack,
            kPatchGrayBalance, -1},
        {"four colours", Cmyk(100, 100, 100, 100), kPatch4C | kPatchAllExtreme | kPatchWithin400,
            kPatchWithin300 | kPatchGray, -1},
        {"over 400", Cmyk(100, 100, 100, 100.5), kPatch4C, kPatchWithin400, -1},
        {"three-colour black", Cmy(100, 100, 100), kPatchBlack | kPatch3C | kPatchGray | kPatchWithin300,
            kPatchSingleInkOrSolidBlack | kPatchGrayBalance, -1},
        {"grey balance", Cmy(50, 40, 40), kPatchGrayBalance | kPatch3C, kPatchGray, -1},
        {"magenta and yellow apart", Cmy(50, 44, 40), kPatch3C, kPatchGrayBalance, -1},
        {"CMY neutral", Cmy(30, 30, 30), kPatchGray, 0, -1},
        {"grey", MvVector(1, MvColorType::Gray, 30.0), kPatchGray | kPatchOneChannel | kPatchPrimary, kPatchFirstThree,
            -1},
        {"six colours", MakeVector({10, 10, 10, 10, 0, 0}, MvColors::DeviceColorType(6)),
            kPatch4C, kPatchGray, -1},
        {"orange alone", MakeVector({0, 0, 0, 0, 100, 0}, MvColors::DeviceColorType(6)),
            kPatchOneChannel | kPatchFullPrimary | kPatchSingleInkOrSolidBlack,
            kPatchPrimary | kPatchFirstFour | kPatchGray | kPatchHasFull, -1},
        {"n-colour black alone", MakeVector({0, 0, 0, 70, 0, 0}, MvColors::DeviceColorType(6)),
            kPatchOneChannel | kPatchGray, kPatchSingleInkOrSolidBlack, -1},
    },
        0.01);
    // A colour without channels has no class, not even that of paper.
    EXPECT_EQ(Classify(MvVector(), 0.01, -1), 0);
    // An explicit black channel; one outside the colour passes the index error through.
    EXPECT_NE(Classify(Cmyk(0, 0, 100, 0), 0.01, 2) & kPatchBlack, 0);
    // Four channels have the indices 0 to 3, so 4 is the first one outside.
    EXPECT_MV_ERROR(Classify(Cmyk(0, 0, 0, 0), 0.01, 4), MvErr::IndexError);
}

TEST(MvColorToolsClassify, RGB)
{
    // RGB rows carry these bits whatever their values. White adds up to 765 and is still within
    // 300, so the ink limits do not act on the plain sum of RGB values.
    const int always = kPatchFirstThree | kPatchFirstFour | kPatchWithin300 | kPatchWithin400;
    auto rgb = [](double r, double g, double b) { return MvVector(3, MvColorType::RGB, r, g, b); };
    // Lightness runs the other way than with inks: three zeros are black and three times 255 is
    // white. The number of colours still counts channels above 0, so (200, 200, 0) is a
    // two-channel patch and white a three-channel one.
    CheckClasses({
        {"red", rgb(255, 0, 0),
            always | kPatchOneChannel | kPatchPrimary | kPatchFullPrimary | kPatchHasFull | kPatchAllExtreme,
            kPatchGray, -1},
        {"white", rgb(255, 255, 255), always | kPatchWhite | kPatch3C | kPatchGray | kPatchGrayBalance, kPatchHasFull,
            -1},
        {"black", rgb(0, 0, 0), always | kPatchBlack | kPatchGray, kPatchWhite, -1},
        {"yellow tint", rgb(200, 200, 0), always | kPatch2C | kPatchTwoNoBlack, kPatchHasFull | kPatchEdge, -1},
        {"dark red", rgb(120, 0, 0), always | kPatchOneChannel | kPatchPrimary, kPatchFullPrimary, -1},
        {"mid grey", rgb(128, 128, 128), always | kPatchGray | kPatchGrayBalance | kPatch3C, kPatchAnyExtreme, -1},
    },
        0.01);
}

TEST(MvColorToolsClassify, CIETypes)
{
    const int white = kPatchWhite | kPatchGray | kPatchAllExtreme | kPatchAnyExtreme;
    // Most rows give the whole result, which shows that the ink classes stay clear for these
    // types. A chroma of 0 is grey whatever the hue, and since 0 is also the lower bound of
    // chroma, the LCh grey has an extreme value. The Lab grey has none, because a and b are
    // bounded at -128 and 128 and not at 0.
    CheckClasses({
        {"Lab white", MvVector(3, MvColorType::Lab, 100.0, 0.0, 0.0), 0, 0, white},
        {"Lab grey", MvVector(3, MvColorType::Lab, 50.0, 0.0, 0.0), 0, 0, kPatchGray},
        {"Lab black", MvVector(3, MvColorType::Lab, 0.0, 0.0, 0.0), 0, 0,
            kPatchBlack | kPatchGray | kPatchAllExtreme | kPatchAnyExtreme},
        {"Lab coloured", MvVector(3, MvColorType::Lab, 50.0, 0.0, 20.0), 0, 0, 0},
        {"Lab a at the bound", MvVector(3, MvColorType::Lab, 50.0, 128.0, 0.0), 0, 0, kPatchAnyExtreme},
        {"LCh grey with hue", MvVector(3, MvColorType::LCh, 50.0, 0.0, 120.0), 0, 0, kPatchGray | kPatchAnyExtreme},
        {"LCh white", MvVector(3, MvColorType::LCh, 100.0, 0.0, 0.0), white, 0, -1},
        {"XYZ black: bounds only", MvVector(3, MvColorType::XYZ, 0.0, 0.0, 0.0), 0, 0,
            kPatchAllExtreme | kPatchAnyExtreme | kPatchEdge},
    },
        0.01);
}

TEST(MvColorToolsClassify, CountByClass)
{
    // Column 0 is never set: the test relies on a new matrix being zero, which makes that column
    // the paper patch.
    MvMatrix m(4, 4, MvColorType::CMYK);
    m.SetColumn(1, Cmyk(0, 0, 0, 100));
    m.SetColumn(2, Cmyk(50, 0, 0, 0));
    m.SetColumn(3, Cmyk(50, 50, 0, 0));
    // Paper and solid black are neutral, which gives 2.
    EXPECT_EQ(CountByClass(m, kPatchGray, 0.01), 2);
    // A patch counts when it has at least one bit of the mask: paper through the white bit, the
    // black solid and the cyan tint through the one-channel bit.
    EXPECT_EQ(CountByClass(m, kPatchOneChannel | kPatchWhite, 0.01), 3);
    EXPECT_EQ(CountColorClass(m, kPatch2C, 0.01), 1);
    EXPECT_EQ(GetDeviceColorClass(Cmyk(0, 0, 0, 0), 0.01, -1), Classify(Cmyk(0, 0, 0, 0), 0.01, -1));
}

TEST(MvPatchFilter, BlackChannelFollowsTheDataType)
{
    MvMatrix cmyk(4, 1, MvColorType::CMYK);
    MvMatrix rgb(3, 1, MvColorType::RGB);
    MvMatrix six(6, 1, MvColors::DeviceColorType(6));
    // Only the CMYK data get a black channel by default. Six-channel data get -1 although their
    // fourth channel is treated as black by Classify.
    EXPECT_EQ(MvPatchFilter(&cmyk, &cmyk).mBlackChannel, 3);
    EXPECT_EQ(MvPatchFilter(&rgb, &rgb).mBlackChannel, -1);
    EXPECT_EQ(MvPatchFilter(&six, &six).mBlackChannel, -1);
    EXPECT_EQ(MvPatchFilter(&cmyk, &cmyk).mTextRows, nullptr);
}

TEST(MvPatchFilter, SelectionsKeepCompanionAndTextRowsInStep)
{
    // Two patches fail the first selection for different reasons: patch 2 has two inks, and patch
    // 3 has one ink but is the solid black that the second mask excludes.
    PatchSet set({Cmyk(0, 0, 0, 0), Cmyk(100, 0, 0, 0), Cmyk(50, 50, 0, 0), Cmyk(0, 0, 0, 100), Cmyk(30, 0, 0, 0),
        Cmyk(0, 70, 0, 0)});
    MvPatchFilter filter(&set.data, &set.companion);
    filter.mTextRows = &set.rows;
    // FindByClass only reports the columns that SelectByClass keeps. Running it first on the same
    // arguments ties the two together.
    const MvArray<int> found = filter.FindByClass(kPatchOneChannel | kPatchWhite, kPatchBlack, 0.01);
    EXPECT_EQ(std::vector<int>(found.begin(), found.end()), (std::vector<int>{0, 1, 4, 5}));
    filter.SelectByClass(kPatchOneChannel | kPatchWhite, kPatchBlack, 0.01);
    EXPECT_EQ(set.Origins(), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(set.data.GetColorType(), MvColorType::CMYK);

    // The range is applied to what is left, whose cyan values are 0, 100, 30 and 0.
    filter.SelectByChannelRange(0, 30, 100);  // both ends count
    EXPECT_EQ(set.Origins(), (std::vector<int>{1, 4}));

    // The indices refer to the current columns, not to the original ones, and may repeat or change
    // the order. With origins 1 and 4 left, {1, 0, 1} gives 4, 1, 4.
    filter.KeepPatches(MvArray<int>{1, 0, 1});
    EXPECT_EQ(set.Origins(), (std::vector<int>{4, 1, 4}));
    // Index 0 is valid and 3 is not, so the error could come after part of the work. The origins
    // checked next show that no object was changed by then.
    EXPECT_MV_ERROR(filter.KeepPatches(MvArray<int>{0, 3}), MvErr::IndexError);
    EXPECT_EQ(set.Origins(), (std::vector<int>{4, 1, 4}));  // a failed selection changes nothing

    filter.SelectByChannelRange(4, 0, 100);  // no such channel: nothing stays
    EXPECT_EQ(set.data.GetCols(), 0);
    EXPECT_EQ(set.companion.GetCols(), 0);
    EXPECT_EQ(set.rows.GetSize(), 0);
}

TEST(MvPatchFilter, ShortTextRowsAndSharedCompanion)
{
    MvMatrix data(1, 3, MvColorType::Gray);
    for (int j = 0; j < 3; ++j)
        data.GetValueRef(0, j) = 10.0 * j;
    MvArray<MvArray<MvString>> rows;
    rows.Append(MvArray<MvString>{"first"});
    // The data matrix is its own companion and must be reduced only once. A second pass with {2,
    // 0} would ask a matrix of two columns for column 2.
    MvPatchFilter filter(&data, &data);
    filter.mTextRows = &rows;
    filter.KeepPatches(MvArray<int>{2, 0});
    ASSERT_EQ(data.GetCols(), 2);
    EXPECT_EQ(data(0, 0), 20.0);
    EXPECT_EQ(data(0, 1), 0.0);
    ASSERT_EQ(rows.GetSize(), 2);
    EXPECT_EQ(rows[0].GetSize(), 0);  // no old row 2: stays empty
    // The text follows its patch: old row 0 is now the second row, like the old column 0.
    EXPECT_EQ(rows[1][0], "first");
}

TEST(MvPatchFilter, RemoveDuplicatesKeepsTheFirstOfEachGroup)
{
    // Patches 1 and 3 lie 0.5 and 0.2 from the paper, and patch 4 lies 1 from patch 2, so these
    // three fall under the limit of 2. The magenta solid is far from the rest.
    PatchSet set({Cmyk(0, 0, 0, 0), Cmyk(0.5, 0, 0, 0), Cmyk(50, 0, 0, 0), Cmyk(0, 0, 0, 0.2), Cmyk(51, 0, 0, 0),
        Cmyk(0, 100, 0, 0)});
    MvPatchFilter filter(&set.data, &set.companion);
    filter.mTextRows = &set.rows;
    CountingProgress progress;
    // Raw component differences: patches nearer than 2 to a kept one go.
    filter.RemoveDuplicates(2.0, MvColorDiffMethod::Raw, &progress);
    EXPECT_EQ(set.Origins(), (std::vector<int>{0, 2, 5}));
    ASSERT_FALSE(progress.values.empty());
    for (const double x : progress.values) {
        EXPECT_GE(x, 0.0);
        EXPECT_LE(x, 1.0);
    }
    // The last report must be exactly 1, so that a progress display ends complete.
    EXPECT_EQ(progress.values.back(), 1.0);

    // A tolerance above the channel scale (100 for CMYK) uses the scale: cyan and magenta
    // at 100 apart stay distinct only when the limit is not above 100.
    PatchSet wide({Cmyk(0, 0, 0, 0), Cmyk(100, 0, 0, 0), Cmyk(100, 100, 100, 100)});
    MvPatchFilter wideFilter(&wide.data, &wide.companion);
    const MvArray<int> kept = wideFilter.FindDistinct(1e6, MvColorDiffMethod::Raw, nullptr);
    EXPECT_EQ(std::vector<int>(kept.begin(), kept.end()), (std::vector<int>{0, 1, 2}));
    // Thin changes the matrices in place where FindDistinct only lists the columns. Its 150 is
    // also cut to 100, otherwise patch 1 at distance 100 from the paper would go.
    wideFilter.Thin(150.0, MvColorDiffMethod::Raw, nullptr);
    EXPECT_EQ(wide.Origins(), (std::vector<int>{0, 1, 2}));
}

TEST(MvColorTools, FindRowsWithText)
{
    MvArray<MvArray<MvString>> rows;
    rows.Append(MvArray<MvString>{"1", "A1", "MvControlPatch 1"});
    rows.Append(MvArray<MvString>{"2", "A2", "plain patch"});
    rows.Append(MvArray<MvString>{"3", "A3", "check mvcontrolpatch"});
    rows.Append(MvArray<MvString>{"4", "MvControlPatch"});
    // Upper and lower case do not matter, as row 2 shows. Only the third cell is searched: row 3
    // has the text in its second cell and no third one, so it is passed over without an error.
    const MvArray<int> found = FindRowsWithText(rows, "MvControlPatch");
    EXPECT_EQ(std::vector<int>(found.begin(), found.end()), (std::vector<int>{0, 2}));
    EXPECT_EQ(FindPatchesByText(rows, "plain").GetSize(), 1);
}

namespace {

// Copies the indices to a std::vector, which gtest can compare and print.
std::vector<int> Ints(const MvArray<int>& a) { return std::vector<int>(a.begin(), a.end()); }

}  // namespace

TEST(MvColorTools, FindChannelRampFlags)
{
    // Cyan ramp 0, 10, 10, 20 with other patches mixed in.
    const MvMatrix data = Columns(MvColorType::CMYK,
        {{20, 0, 0, 0}, {10, 0, 0, 0}, {0, 0, 0, 0}, {10, 5, 0, 0}, {10, 0, 0, 0.005}, {5, 0, 0, 0}});
    // The ramp comes out in rising order of the channel value, not in column order. Patch 3 is out
    // because of its 5 % magenta, patch 2 as paper and patch 4 as a second 10, which leaves the
    // values 5, 10 and 20.
    EXPECT_EQ(Ints(FindChannelRamp(data, 0, kRampUniqueValues | kRampSkipPaper)), (std::vector<int>{5, 1, 0}));
    // Without flags the paper and both tens stay, the equal values in column order. The 0.005
    // black of patch 4 is small enough to count as no ink.
    EXPECT_EQ(Ints(FindChannelRamp(data, 0, 0)), (std::vector<int>{2, 5, 1, 4, 0}));
    EXPECT_EQ(Ints(FindChannelRamp(data, 0, kRampUniqueValues)), (std::vector<int>{2, 5, 1, 0}));
    // No patch prints magenta alone, so only the paper would fit, and the flag removes it.
    EXPECT_EQ(Ints(FindChannelRamp(data, 1, kRampSkipPaper)), std::vector<int>());
    const MvMatrix exact = Columns(MvColorType::CMYK, {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 0, 0, 0}, {20, 0, 0, 0}});
    // The value 3 sets both flags: the paper goes, and of the two equal tens the first stays.
    EXPECT_EQ(Ints(FindChannelRamp(exact, 0, 3)), (std::vector<int>{1, 3}));
    EXPECT_MV_ERROR(FindChannelRamp(exact, 4, 0), MvErr::IndexError);
}

TEST(MvColorTools, PrimariesOfMeasuredInks)
{
    // Lab values of offset solids and overprints (FOGRA39L patch values).
    const std::vector<std::vector<double>> lab = {
        {55, -37, -50},     // 0 cyan
        {48, 74, -3},       // 1 magenta
        {89, -5, 93},       // 2 yellow
        {16, 0, 0},         // 3 black
        {47, 68, 48},       // 4 red
        {50, -65, 27},      // 5 green
        {24, 22, -46},      // 6 blue
    };
    // The second argument is a bit mask of the patches that take part, bit i for column i; -1 sets
    // all bits. The result has one slot per colour, in the order of the list above, and -1 marks a
    // slot without a patch.
    const MvArray<int> table = FindPrimaries(Columns(MvColorType::Lab, lab), -1);
    EXPECT_EQ(Ints(table), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, -1}));
    // Only the selected patches take part: without the cyan solid, green is the most cyan.
    const MvArray<int> noCyan = FindPrimaries(Columns(MvColorType::Lab, lab), ~0x1);
    EXPECT_EQ(noCyan[kPrimaryCyan], 5);
    // No secondaries without all three primaries.
    const MvArray<int> noYellow = FindPrimaries(Columns(MvColorType::Lab, lab), 0x7b);
    // The mask 0x7b is binary 1111011 and leaves out patch 2, the yellow. Red, green and blue stay
    // empty although their patches take part.
    EXPECT_EQ(Ints(noYellow), (std::vector<int>{0, 1, -1, 3, -1, -1, -1, -1}));
    // Exactly four patches with a black: no search for secondaries.
    const MvArray<int> four = FindPrimaries(Columns(MvColorType::Lab, {lab[0], lab[1], lab[2], lab[3]}), -1);
    EXPECT_EQ(Ints(four), (std::vector<int>{0, 1, 2, 3, -1, -1, -1, -1}));

    const auto col = [&](int i) { return MakeVector(lab[size_t(i)], MvColorType::Lab); };
    // The first three arguments are the cyan, magenta and yellow solids against which the fourth
    // is judged. The result is 0 for red, 1 for green and 2 for blue.
    EXPECT_EQ(ClassifySecondary(col(0), col(1), col(2), col(4)), 0);
    EXPECT_EQ(ClassifySecondary(col(0), col(1), col(2), col(5)), 1);
    EXPECT_EQ(ClassifySecondary(col(0), col(1), col(2), col(6)), 2);
}

TEST(MvColorTools, Fogra39DataPassCornersAndGiveTheProcessInks)
{
    MvMatrix cmyk;
    MvMatrix lab;
    ASSERT_TRUE(ReadCMYKLabSet(kFogra39Path, cmyk, lab));
    ASSERT_EQ(cmyk.GetCols(), 1617);
    EXPECT_TRUE(CheckDeviceCubeCorners(cmyk));
    // No channel has the index -2, so an output that the call leaves unset shows up in the
    // comparison.
    int c = -2, m = -2, y = -2, k = -2;
    FindInkChannels(cmyk, lab, c, m, y, k, 0xffff);
    EXPECT_EQ(std::vector<int>({c, m, y, k}), (std::vector<int>{0, 1, 2, 3}));
    // Channels in another order are found where they are.
    MvMatrix swapped = cmyk;
    // The values are read from the unchanged matrix, so no temporary is needed for the swap. The
    // Lab values stay as they are: cyan is now printed by channel 2 and yellow by channel 0.
    for (int j = 0; j < cmyk.GetCols(); ++j) {
        swapped.GetValueRef(0, j) = cmyk(2, j);
        swapped.GetValueRef(2, j) = cmyk(0, j);
    }
    FindProcessInks(swapped, lab, c, m, y, k, 0xffff);
    EXPECT_EQ(std::vector<int>({c, m, y, k}), (std::vector<int>{2, 1, 0, 3}));
    // A matrix whose rows do not match its type fails on the column access.
    MvMatrix three(3, 2, MvColorType::CMYK);
    EXPECT_MV_ERROR(FindInkChannels(three, lab, c, m, y, k, 0xffff), MvErr::IndexError);
}

TEST(MvColorTools, CheckDeviceCubeCorners)
{
    std::vector<std::vector<double>> corners;
    // The bits of i give the eight corners, (100, 100, 100) last at index 7, which the cases below
    // replace. The extra mid-tone patch must not disturb the check.
    for (int i = 0; i < 8; ++i)
        corners.push_back({100.0 * (i >> 2 & 1), 100.0 * (i >> 1 & 1), 100.0 * (i & 1)});
    corners.push_back({50, 50, 50});
    EXPECT_TRUE(CheckDeviceCubeCorners(Columns(MvColorType::CMY, corners)));
    corners[7] = {99.95, 100, 100};  // 0.05 away still counts
    EXPECT_TRUE(CheckDeviceCubeCorners(Columns(MvColorType::CMY, corners)));
    corners[7] = {50, 50, 50};  // no (100, 100, 100)
    EXPECT_FALSE(CheckDeviceCubeCorners(Columns(MvColorType::CMY, corners)));
    // Without patches there are no corners, so the answer is false and not an error.
    EXPECT_FALSE(CheckDeviceCubeCorners(MvMatrix(3, 0, MvColorType::CMY)));
}

TEST(MvColorTools, ReduceToColorType)
{
    // The last patch has 0.005 black, which counts as none, so it can still go to a type without
    // black.
    const MvMatrix cmyk = Columns(MvColorType::CMYK,
        {{0, 0, 0, 0}, {10, 20, 30, 0}, {0, 0, 0, 40}, {10, 0, 0, 40}, {50, 0, 0, 0.005}});
    MvMatrix companion(1, 5, MvColorType::Gray);
    for (int j = 0; j < 5; ++j)
        companion.GetValueRef(0, j) = j;
    struct Case {
        int target;
        std::vector<std::vector<double>> expected;
        std::vector<double> origins;
    };
    // A patch stays only if the channels that the target lacks are empty. CMY drops the two
    // patches with 40 black. Gray keeps the black channel alone, so paper and the black tint stay.
    // The two-channel type drops the patch with 30 yellow as well.
    const Case cases[] = {
        {MvColorType::CMY, {{0, 0, 0}, {10, 20, 30}, {50, 0, 0}}, {0, 1, 4}},
        {MvColorType::Gray, {{0}, {40}}, {0, 2}},
        {MvColors::DeviceColorType(2), {{0, 0}, {50, 0}}, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TypeName(c.target));
        // The call changes both matrices in place, so each case starts from fresh copies.
        MvMatrix data = cmyk;
        MvMatrix other = companion;
        ReduceToColorType(data, other, c.target);
        EXPECT_EQ(data.GetColorType(), c.target);
        EXPECT_TRUE(data == Columns(c.target, c.expected));
        EXPECT_TRUE(ValuesNear(other.GetRow(0), c.origins, 0.0));
    }
    // Grey from RGB takes the neutral patches through the grey conversion.
    MvMatrix rgb = Columns(MvColorType::RGB, {{255, 255, 255}, {255, 0, 0}, {0, 0, 0}});
    // The matrix is its own companion again. Red is not neutral and goes, which leaves white and
    // black in one row.
    ReduceToColorType(rgb, rgb, MvColorType::Gray);
    ASSERT_EQ(rgb.GetCols(), 2);
    EXPECT_EQ(rgb.GetRows(), 1);
    EXPECT_NEAR(rgb(0, 0), ColorConvert(MvColorType::Gray, MvColors::RGBWhite())[0], 1e-12);
    // The same type only retypes; bad targets change nothing.
    MvMatrix four = Columns(MvColors::NColorType(4), {{1, 2, 3, 4}});
    ReduceToColorType(four, four, MvColorType::CMYK);
    EXPECT_EQ(four.GetColorType(), MvColorType::CMYK);
    MvMatrix data = cmyk;
    EXPECT_MV_ERROR(ReduceToColorType(data, data, MvColors::DeviceColorType(5)), MvErr::ArgErr);
    EXPECT_MV_ERROR(ReduceToColorType(data, data, MvColorType::RGB), MvErr::ArgErr);
    MvMatrix two = Columns(MvColors::DeviceColorType(2), {{0, 0}});
    EXPECT_MV_ERROR(ReduceToColorType(two, two, MvColorType::Gray), MvErr::ArgErr);
    // Two refused calls were given this matrix as data and as companion, and it still equals its
    // source.
    EXPECT_TRUE(data == cmyk);
}

TEST(MvColorTools, RestrictChannels)
{
    MvMatrix data = Columns(MvColorType::CMYK, {{10, 0, 0, 0}, {10, 0, 0, 30}, {0, 20, 0, 40}, {0, 0, 5, 0}});
    MvMatrix companion(1, 4, MvColorType::Gray);
    for (int j = 0; j < 4; ++j)
        companion.GetValueRef(0, j) = j;
    // A 1 in the mask removes a channel, and with it the patches that print in it: patch 2 has 20
    // magenta and patch 3 has 5 yellow. The two channels left no longer fit CMYK, so the type
    // becomes a general two-channel one.
    SelectByMask(data, companion, MvVector(4, 0, 0.0, 1.0, 1.0, 0.0));  // keep cyan and black
    EXPECT_EQ(TypeName(data.GetColorType()), "2CLR");
    EXPECT_TRUE(data == Columns(data.GetColorType(), {{10, 0}, {10, 30}}));
    EXPECT_TRUE(ValuesNear(companion.GetRow(0), {0, 1}, 0.0));
    MvMatrix before = data;
    // The data have two channels by now and the mask removes both. A result without channels is
    // refused, and the data stay as they were.
    EXPECT_MV_ERROR(RestrictChannels(data, companion, MvVector(2, 0, 1.0, 1.0)), MvErr::DimMismatch);
    EXPECT_TRUE(data == before);
}

TEST(MvColorTools, ColorToSpectrumSharedSolverUnderConcurrentCalls)
{
    const MvVector start(36, MvColorType::Reflectance);
    MvVector flat = start;
    flat.Fill(0.5);
    const MvVector target(3, MvColorType::Lab, 60.0, 20.0, -10.0);
    // The result of a single call before any thread starts is the reference. The comparisons use a
    // tolerance of 0, so state left over from another call would show even as a rounding
    // difference.
    const MvVector expected = ColorToSpectrum(flat, target);
    EXPECT_TRUE(VectorNear(MatchSpectrumToColor(flat, target), expected, 0.0));
    // The vector has its full size before the threads start. Each thread writes only its own
    // element, so the results need no lock.
    std::vector<MvVector> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] { results[t] = ColorToSpectrum(flat, target); });
    // The results may be read only after the threads have ended.
    for (std::thread& t : threads)
        t.join();
    for (const MvVector& r : results)
        EXPECT_TRUE(VectorNear(r, expected, 0.0));
}

TEST(MvPatchFilter, DistinctPatchesAgreeAcrossDifferencePaths)
{
    // In Lab the 1976 difference is the Euclidean one: the generic comparison and the
    // direct one of "Delta-Raw" keep the same patches.
    MvMatrix cmyk;
    MvMatrix lab;
    ASSERT_TRUE(ReadCMYKLabSet(kFogra39Path, cmyk, lab));
    for (const double tolerance : {0.5, 3.0, 10.0}) {
        SCOPED_TRACE(tolerance);
        // Lab is the filtered matrix here and CMYK the companion. FindDistinct only returns
        // indices, so both methods see the same unreduced patches.
        const MvPatchFilter filter(&lab, &cmyk);
        const MvArray<int> generic = filter.FindDistinct(tolerance, MvColorDiffMethod::DeltaE76, nullptr);
        const MvArray<int> direct = filter.FindDistinct(tolerance, MvColorDiffMethod::Raw, nullptr);
        EXPECT_EQ(Ints(generic), Ints(direct));
        // At least one patch must have been dropped. Two complete lists would agree whatever the
        // methods compute.
        EXPECT_LT(generic.GetSize(), lab.GetCols());
    }
}

// Off at most the tolerance above 0, full at most the tolerance below 100: the rule of
// Classify, whose cube-corner bit every solid found carries.
TEST(MvColorTools, SolidPatchesFollowTheOffAndFullRule)
{
    const MvMatrix device = Columns(MvColorType::CMYK,
        {{0, 0, 0, 0}, {99.4, 0, 0, 0}, {99.6, 0.4, 0, 0}, {100, 100, 0.6, 0}, {100, 100, 0.5, 0}});
    // Bit i of the mask asks for channel i to be full, and the other channels must be off. Within
    // 0.5, mask 0x1 passes over patch 1, since 99.4 is 0.6 short, and takes patch 2 with 99.6 and
    // 0.4. Within 0.7 both fit and the first one wins. For mask 0x3 a yellow of 0.6 is too much at
    // 0.5, while exactly 0.5 still counts as off.
    const struct {
        int mask;
        double tolerance;
        int patch;
    } cases[] = {
        {0, 0.5, 0},
        {0x1, 0.5, 2},
        {0x3, 0.5, 4},
        {0x4, 0.5, -1},
        {0x1, 0.7, 1},
        {0x1, 0.3, -1},
        {0x3, 0.7, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + " within " + std::to_string(c.tolerance));
        const int patch = FindSolidPatch(device, c.mask, c.tolerance);
        EXPECT_EQ(patch, c.patch);
        // A result of -1 is no column and must not reach GetColumn.
        if (patch >= 0)
            EXPECT_NE(Classify(device.GetColumn(patch), c.tolerance, -1) & kPatchAllExtreme, 0);
    }
    EXPECT_EQ(FindSolidPatch(MvMatrix(4, 0, MvColorType::CMYK), 0x1, 0.5), -1);
}

// The FOGRA39 data hold every solid and overprint exactly once; with the first and third
// channel swapped the first channel prints yellow.
TEST(MvColorTools, HueCornersOfFogra39DataGoRoundTheHueCircle)
{
    MvMatrix cmyk;
    MvMatrix lab;
    ASSERT_TRUE(ReadCMYKLabSet(kFogra39Path, cmyk, lab));
    // Finds the first column with exactly these values, or -1. It is a plain search that knows
    // nothing of hues or tolerances, so the expected lists do not depend on the tool under test.
    const auto find = [](const MvMatrix& device, std::vector<double> values) {
        for (int p = 0; p < device.GetCols(); ++p) {
            bool same = true;
            for (int k = 0; k < device.GetRows(); ++k)
                same = same && device(k, p) == values[size_t(k)];
            if (same)
                return p;
        }
        return -1;
    };
    // The order goes round the hue circle from cyan through blue, magenta, red and yellow to
    // green, with solids and overprints in turn.
    const std::vector<std::vector<double>> hues = {
        {100, 0, 0, 0}, {100, 100, 0, 0}, {0, 100, 0, 0}, {0, 100, 100, 0}, {0, 0, 100, 0}, {100, 0, 100, 0}};
    std::vector<int> expected;
    for (const std::vector<double>& v : hues)
        expected.push_back(find(cmyk, v));
    EXPECT_EQ(Ints(FindHueCorners(cmyk, lab, 0.5)), expected);

    MvMatrix swapped = cmyk;
    for (int j = 0; j < cmyk.GetCols(); ++j) {
        swapped.GetValueRef(0, j) = cmyk(2, j);
        swapped.GetValueRef(2, j) = cmyk(0, j);
    }
    expected.clear();
    // Each entry is taken by value because it is swapped in place. As the matrix is swapped too,
    // the search finds the same columns as before: the order must follow the measured colours and
    // not the channel numbers.
    for (std::vector<double> v : hues) {
        std::swap(v[0], v[2]);
        expected.push_back(find(swapped, v));
    }
    EXPECT_EQ(Ints(FindHueCorners(swapped, lab, 0.5)), expected);

    // Without the overprint of magenta and yellow (red) the others stay.
    MvMatrix noRed = cmyk;
    // A magenta of 90 is far below full at a tolerance of 0.5, so this patch no longer counts as
    // an overprint of two solids. The missing corner is left out of the result and not marked by
    // -1.
    noRed.GetValueRef(1, find(cmyk, hues[3])) = 90;
    std::vector<int> five;
    for (size_t i = 0; i < hues.size(); ++i)
        if (i != 3)
            five.push_back(find(cmyk, hues[i]));
    EXPECT_EQ(Ints(FindHueCorners(noRed, lab, 0.5)), five);
}

// Flat reflectances mixed as halftone dots: a dot area a of the solid (0.1) on the paper
// (0.9) reflects 0.9 (1 - a) + 0.1 a, whose Murray-Davies tone value is a.
TEST(MvColorTools, ToneValueCurveOfHalftoneMixtures)
{
    // Gives every sample of the spectrum the same reflectance, so the tone value does not depend
    // on how the wavelengths are weighted.
    const auto flat = [](double r) {
        MvVector v(kMvSpectrumSamples, MvColorType::Reflectance);
        for (int i = 0; i < v.GetDim(); ++i)
            v[i] = r;
        return v;
    };
    const auto mix = [](double a) { return 0.9 * (1 - a) + 0.1 * a; };
    // Paper, 60 %, a magenta tint (not in the cyan ramp), 40 %, the solid and 40 % again.
    const MvMatrix device = Columns(MvColorType::CMYK,
        {{0, 0, 0, 0}, {60, 0, 0, 0}, {0, 50, 0, 0}, {40, 0, 0, 0}, {100, 0, 0, 0}, {40, 0, 0, 0}});
    // The true dot areas, by patch. The 60 % patch prints as 0.75 and so reflects 0.9 * 0.25 + 0.1
    // * 0.75 = 0.3, which makes a tone value of 75 and an increase of 15. The last patch repeats
    // the nominal 40 with 0.9 in place of 0.4, to show which of the two is used.
    const double dots[] = {0.0, 0.75, 0.3, 0.4, 1.0, 0.9};
    MvMatrix spectra(kMvSpectrumSamples, 6, MvColorType::Reflectance);
    for (int p = 0; p < 6; ++p)
        spectra.SetColumn(p, flat(mix(dots[p])));
    const MvToneValueCurve curve = ToneValueCurve(device, spectra, 0, ToneValue);
    // The steps are sorted by nominal value, although the patches are not, and the repeated 40
    // appears once. The tone of 40 expected below is that of the first such patch.
    EXPECT_EQ(curve.nominal, (std::vector<double>{0, 40, 60, 100}));
    const std::vector<double> tone = {0, 40, 75, 100};
    // The sizes are asserted because the loop below indexes both vectors.
    ASSERT_EQ(curve.tone.size(), tone.size());
    ASSERT_EQ(curve.increase.size(), tone.size());
    for (size_t i = 0; i < tone.size(); ++i) {
        EXPECT_NEAR(curve.tone[i], tone[i], 1e-6) << i;
        EXPECT_NEAR(curve.increase[i], tone[i] - curve.nominal[i], 1e-6) << i;
    }
    // No curve without a colour per patch, without paper or with fewer than three steps.
    EXPECT_TRUE(
        ToneValueCurve(device, MvMatrix(kMvSpectrumSamples, 5, MvColorType::Reflectance), 0, ToneValue)
            .nominal.empty());
    const MvMatrix noPaper = Columns(MvColorType::CMYK, {{20, 0, 0, 0}, {60, 0, 0, 0}, {100, 0, 0, 0}});
    // The magenta tint is not part of the cyan ramp, so only the steps 0 and 100 remain.
    const MvMatrix twoSteps = Columns(MvColorType::CMYK, {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 50, 0, 0}});
    // Three spectra match the three patches of both charts, so the missing paper or the missing
    // step is the only reason for an empty curve.
    MvMatrix three(kMvSpectrumSamples, 3, MvColorType::Reflectance);
    for (int p = 0; p < 3; ++p)
        three.SetColumn(p, flat(mix(0.5 * p)));
    EXPECT_TRUE(ToneValueCurve(noPaper, three, 0, ToneValue).tone.empty());
    EXPECT_TRUE(ToneValueCurve(twoSteps, three, 0, ToneValue).tone.empty());
    // A channel outside the device data is an error, unlike unsuitable patches, which give an
    // empty curve.
    EXPECT_MV_ERROR(ToneValueCurve(device, spectra, 4, ToneValue), MvErr::IndexError);
}
