/*
 * Tests the classification of colour patches into bit flags, the in-place selections of
 * MvPatchFilter and the search for patches by text. The classification tests feed tables of
 * ClassCase to CheckClasses, which compares the flags that Classify returns with required,
 * forbidden or exact bits. The filter tests tag each patch of a PatchSet with its starting index
 * in the companion matrix and the text rows. After a selection, Origins reads the tags back and so
 * shows which patches survived, in what order, and whether the three objects still agree.
 */
#include "MvColor/MvColorTools.h"

#include <vector>

#include "MvColor/MvColorDifference.h"
#include "MvColorTestSupport.h"
#include "MvTools/MvProgress.h"

namespace {

// One row of a classification table. A mask of 0 in required or absent is met by any result, so
// rows that give an exact value leave both at 0.
struct ClassCase {
    const char* name;
    MvVector color;
    int required;  // bits that must be set
    int absent;    // bits that must be clear
    int exact;     // -1, or the whole result
};

void CheckClasses(const std::vector<ClassCase>& cases, double tolerance)
{
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The black channel is passed as -1, yet the CMYK rows still expect kPatchBlack for 100 in
        // the fourth channel, so Classify must find that channel from the colour type.
        const int bits = Classify(c.color, tolerance, -1);
        // An exact value of 0 is a real expectation, that no bit is set; only a negative one skips
        // this check.
        if (c.exact >= 0) {
            EXPECT_EQ(bits, c.exact) << std::hex << bits;
        }
        // Comparing with the whole mask demands every required bit; a test for non-zero would pass
        // with just one of them.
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
    // Dimension and colour type are taken from the first colour, so the list must not be empty and
    // all its colours must be of one kind.
    explicit PatchSet(const std::vector<MvVector>& colors) :
        data(colors[0].GetDim(), int(colors.size()), colors[0].GetColorType()),
        companion(1, int(colors.size()), MvColorType::Gray)
    {
        for (int j = 0; j < int(colors.size()); ++j) {
            data.SetColumn(j, colors[size_t(j)]);
            // Patch 2 gets 1002 here and the text "2" in its row. The two tags travel separately,
            // so a selection that moves one without the other shows up in Origins.
            companion.GetValueRef(0, j) = 1000 + j;
            MvString id;
            id.SetInt(j);
            rows.Append(MvArray<MvString>{id, "name", ""});
        }
    }
    // The origin of every patch after a selection, checked on all three objects.
    std::vector<int> Origins() const
    {
        std::vector<int> out;
        EXPECT_EQ(companion.GetCols(), data.GetCols());
        EXPECT_EQ(rows.GetSize(), data.GetCols());
        for (int j = 0; j < data.GetCols(); ++j) {
            // Takes the origin from the companion first; the text row at the same position must
            // then name the same patch.
            out.push_back(int(companion(0, j)) - 1000);
            EXPECT_EQ(rows[j][0].ToInt(), out.back());
        }
        return out;
    }
};

// Records each reported fraction in order, so a test can check the range and the final value
// afterwards.
class CountingProgress : public MvProgress {
public:
    void SetProgress(double fraction) override { values.push_back(fraction); }
    std::vector<double> values;
};

}  // namespace

TEST(MvColorToolsClassify, CMYKAndOtherInkTypes)
{
    // Paper is compared exactly, so this is its complete set of bits. It holds no
    // kPatchOneChannel, since no channel carries ink.
    const int white = kPatchWhite | kPatchSingleInkOrSolidBlack | kPatchAllExtreme | kPatchAnyExtreme | kPatchEdge |
                      kPatchWithin300 | kPatchWithin400 | kPatchFirstThree | kPatchFirstFour | kPatchGray;
    const int solidBlack = kPatchOneChannel | kPatchBlack | kPatchFullPrimary | kPatchSingleInkOrSolidBlack |
                           kPatchFirstFour | kPatchGray;
    // The ink limits count the limit itself as inside: four inks at 100 add up to 400 and keep
    // kPatchWithin400, while 400.5 is past it by more than the 0.01 tolerance and loses the bit.
    // Likewise 300 in CMY stays within 300. For grey balance, 50/40/40 qualifies but 50/44/40 does
    // not, because magenta and yellow differ by 4. In the six-channel rows the fourth channel
    // alone at 70 counts as grey, while the fifth alone at 100 is a full primary without
    // kPatchPrimary.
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
    // A vector without channels gets no bits and raises no error.
    EXPECT_EQ(Classify(MvVector(), 0.01, -1), 0);
    // An explicit black channel; one outside the colour passes the index error through.
    EXPECT_NE(Classify(Cmyk(0, 0, 100, 0), 0.01, 2) & kPatchBlack, 0);
    // CMYK channels run from 0 to 3, so 4 is the first index that must raise the error.
    EXPECT_MV_ERROR(Classify(Cmyk(0, 0, 0, 0), 0.01, 4), MvErr::IndexError);
}

TEST(MvColorToolsClassify, RGB)
{
    // Required in every row below, white included. Its raw channel sum is 765, so the 300 and 400
    // limits cannot be a comparison with the plain sum of RGB values.
    const int always = kPatchFirstThree | kPatchFirstFour | kPatchWithin300 | kPatchWithin400;
    auto rgb = [](double r, double g, double b) { return MvVector(3, MvColorType::RGB, r, g, b); };
    CheckClasses({
        {"red", rgb(255, 0, 0),
            always | kPatchOneChannel | kPatchPrimary | kPatchFullPrimary | kPatchHasFull | kPatchAllExtreme, kPatchGray,
            -1},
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
    // Used as the exact result for Lab white but only as required bits for LCh white, which may
    // carry more.
    const int white = kPatchWhite | kPatchGray | kPatchAllExtreme | kPatchAnyExtreme;
    // Here the bits depend on the colour space. Lab a = 128 sits on a bound and gives
    // kPatchAnyExtreme alone. An LCh colour with zero chroma is grey whatever its hue, and that
    // zero is itself a bound. XYZ zero gets the bound bits but neither kPatchBlack nor kPatchGray.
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
    // Column 0 is never set; the counts below rely on a new matrix being all zero, which makes
    // that column paper.
    MvMatrix m(4, 4, MvColorType::CMYK);
    m.SetColumn(1, Cmyk(0, 0, 0, 100));
    m.SetColumn(2, Cmyk(50, 0, 0, 0));
    m.SetColumn(3, Cmyk(50, 50, 0, 0));
    // Paper and solid black are the two grey patches.
    EXPECT_EQ(CountByClass(m, kPatchGray, 0.01), 2);
    // One matching bit of the mask is enough: paper has only the white bit, while solid black and
    // the cyan tint have only the one-channel bit. The two-ink patch has neither, which leaves 3.
    EXPECT_EQ(CountByClass(m, kPatchOneChannel | kPatchWhite, 0.01), 3);
    EXPECT_EQ(CountColorClass(m, kPatch2C, 0.01), 1);
    EXPECT_EQ(GetDeviceColorClass(Cmyk(0, 0, 0, 0), 0.01, -1), Classify(Cmyk(0, 0, 0, 0), 0.01, -1));
}

TEST(MvPatchFilter, BlackChannelFollowsTheDataType)
{
    MvMatrix cmyk(4, 1, MvColorType::CMYK);
    MvMatrix rgb(3, 1, MvColorType::RGB);
    MvMatrix six(6, 1, MvColors::DeviceColorType(6));
    // Channels count from 0, so black in CMYK is 3. The six-channel type gets -1 like RGB, and
    // finding its black is left to Classify.
    EXPECT_EQ(MvPatchFilter(&cmyk, &cmyk).mBlackChannel, 3);
    EXPECT_EQ(MvPatchFilter(&rgb, &rgb).mBlackChannel, -1);
    EXPECT_EQ(MvPatchFilter(&six, &six).mBlackChannel, -1);
    // Text rows are optional: the pointer starts null and the caller sets it when rows should
    // follow the selection.
    EXPECT_EQ(MvPatchFilter(&cmyk, &cmyk).mTextRows, nullptr);
}

TEST(MvPatchFilter, SelectionsKeepCompanionAndTextRowsInStep)
{
    PatchSet set({Cmyk(0, 0, 0, 0), Cmyk(100, 0, 0, 0), Cmyk(50, 50, 0, 0), Cmyk(0, 0, 0, 100), Cmyk(30, 0, 0, 0),
        Cmyk(0, 70, 0, 0)});
    MvPatchFilter filter(&set.data, &set.companion);
    filter.mTextRows = &set.rows;
    // The second mask excludes. Patch 3 is solid black and would match kPatchOneChannel, but its
    // kPatchBlack bit rules it out; patch 2 uses two inks and matches nothing.
    const MvArray<int> found = filter.FindByClass(kPatchOneChannel | kPatchWhite, kPatchBlack, 0.01);
    EXPECT_EQ(std::vector<int>(found.begin(), found.end()), (std::vector<int>{0, 1, 4, 5}));
    filter.SelectByClass(kPatchOneChannel | kPatchWhite, kPatchBlack, 0.01);
    EXPECT_EQ(set.Origins(), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(set.data.GetColorType(), MvColorType::CMYK);

    // The cyan values of the remaining patches are 0, 100, 30 and 0, so the patches at 100 and at
    // 30 stay.
    filter.SelectByChannelRange(0, 30, 100);  // both ends count
    EXPECT_EQ(set.Origins(), (std::vector<int>{1, 4}));

    // Indices refer to the current columns, which now hold origins 1 and 4, and not to the
    // starting ones. They may reorder and repeat patches, so 1, 0, 1 gives 4, 1, 4.
    filter.KeepPatches(MvArray<int>{1, 0, 1});
    EXPECT_EQ(set.Origins(), (std::vector<int>{4, 1, 4}));
    // Three patches are left, so 3 is just out of range. The valid 0 before it must not take
    // effect either.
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
    // Data and companion are the same matrix, so the selection must be applied once. A second pass
    // would ask for column 2 of a matrix that has only two columns left.
    MvPatchFilter filter(&data, &data);
    filter.mTextRows = &rows;
    filter.KeepPatches(MvArray<int>{2, 0});
    ASSERT_EQ(data.GetCols(), 2);
    EXPECT_EQ(data(0, 0), 20.0);
    EXPECT_EQ(data(0, 1), 0.0);
    // The rows are brought to the patch count even though only one existed for three patches.
    ASSERT_EQ(rows.GetSize(), 2);
    EXPECT_EQ(rows[0].GetSize(), 0);  // no old row 2: stays empty
    EXPECT_EQ(rows[1][0], "first");
}

TEST(MvPatchFilter, RemoveDuplicatesKeepsTheFirstOfEachGroup)
{
    // Patches 1 and 3 lie 0.5 and 0.2 from patch 0, and patch 4 lies 1 from patch 2. All three are
    // nearer than 2 to an earlier kept patch and go, which leaves 0, 2 and 5.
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
    // The last report must be exactly 1, even though patches were dropped on the way.
    EXPECT_EQ(progress.values.back(), 1.0);

    // A tolerance above the channel scale (100 for CMYK) uses the scale: cyan and magenta
    // at 100 apart stay distinct only when the limit is not above 100.
    PatchSet wide({Cmyk(0, 0, 0, 0), Cmyk(100, 0, 0, 0), Cmyk(100, 100, 100, 100)});
    MvPatchFilter wideFilter(&wide.data, &wide.companion);
    // The limit of 1e6 is brought down to 100. Each pair here differs by at least 100 in some
    // channel, so none is nearer than the limit and all three stay.
    const MvArray<int> kept = wideFilter.FindDistinct(1e6, MvColorDiffMethod::Raw, nullptr);
    EXPECT_EQ(std::vector<int>(kept.begin(), kept.end()), (std::vector<int>{0, 1, 2}));
    // Thin works in place where FindDistinct only returns indices. With an uncapped 150, paper and
    // cyan at 100 apart would count as duplicates.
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
    // The match ignores case and may sit anywhere in the third cell, so rows 0 and 2 are found.
    // The last row has the text in its second cell and no third one, so it is not.
    const MvArray<int> found = FindRowsWithText(rows, "MvControlPatch");
    EXPECT_EQ(std::vector<int>(found.begin(), found.end()), (std::vector<int>{0, 2}));
    EXPECT_EQ(FindPatchesByText(rows, "plain").GetSize(), 1);
}
