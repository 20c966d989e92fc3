/*
 * Sorts the columns of small matrices in place, together with a companion matrix and optional rows
 * of text, and compares the result with orders worked out by hand. Helper sorters override Compare
 * or Swap to use a simple key or to watch the exchanges, and still pass each exchange on to the
 * base class. Columns whose third text marks them as control patches must stay where they are. The
 * last test sorts a measured data set along two paths and expects the same order from both.
 */
#include "MvColor/Science/MvSortColors.h"

#include <vector>

#include "../MvColorTestSupport.h"

namespace {

// The first text of a row is its starting index, so after a sort the ids spell out the permutation
// that was applied.
MvArray<MvArray<MvString>> Rows(const std::vector<const char*>& third)
{
    MvArray<MvArray<MvString>> rows;
    for (size_t i = 0; i < third.size(); ++i) {
        MvString id;
        id.SetInt(int(i));
        rows.Append(MvArray<MvString>{id, "patch", third[i]});
    }
    return rows;
}

// Sorting by the first channel only, recording every exchange.
class MvRecordingSort : public MvSortColors {
public:
    using MvSortColors::MvSortColors;
    int Compare(int i, int j) override
    {
        // The arguments are places in the current order, not column numbers; mOrder turns a place
        // into the column to read.
        const double a = (*mData)(0, mOrder[i]);
        const double b = (*mData)(0, mOrder[j]);
        return a > b ? 1 : a < b ? -1 : 0;
    }
    void Swap(int i, int j) override
    {
        // The pair is noted first, then the base class makes the exchange. Without that call the
        // order would never change.
        swaps.push_back({i, j});
        MvSortColors::Swap(i, j);
    }
    std::vector<std::pair<int, int>> swaps;
};

}  // namespace

TEST(MvSortColors, ControlPatchesFromTheThirdText)
{
    MvMatrix data(1, 4, MvColorType::Gray);
    MvArray<MvArray<MvString>> rows = Rows({"MvControlPatch 7", "A1", "word mvcontrolpatch"});
    rows.Append(MvArray<MvString>{"3", "MvControlPatch"});  // no third text: no control patch
    const MvRecordingSort withRows(&data, &data, &rows);
    // Both hits differ from a bare "MvControlPatch": one has text after the word, the other has
    // text before it and is in lower case. So neither position nor case matters.
    EXPECT_EQ(std::vector<int>(withRows.GetControlPatches().begin(), withRows.GetControlPatches().end()),
        (std::vector<int>{0, 2}));
    MvRecordingSort plain(&data, &data, nullptr);
    EXPECT_EQ(plain.GetControlPatches().GetSize(), 0);
    // The result of Sort is the number of control patches, here 0 because no rows were given.
    EXPECT_EQ(plain.Sort(false), 0);
}

TEST(MvSortColors, ControlPatchesKeepTheirPlaces)
{
    // Ten patches with falling values; 0 and 5 are control patches.
    std::vector<std::vector<double>> values;
    for (int j = 0; j < 10; ++j)
        values.push_back({double(10 - j)});
    MvMatrix data = Columns(MvColorType::Gray, values);
    MvMatrix companion = data * 10.0;
    std::vector<const char*> third(10, "");
    third[0] = third[5] = "MvControlPatch";
    MvArray<MvArray<MvString>> rows = Rows(third);
    MvRecordingSort sorter(&data, &companion, &rows);
    EXPECT_EQ(sorter.Sort(false), 2);
    // Places 0 and 5 keep their values 10 and 5. The other eight values, 1 to 4 and 6 to 9, fill
    // the remaining places in rising order.
    EXPECT_TRUE(ValuesNear(data.GetRow(0), {10, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.0));
    EXPECT_TRUE(ValuesNear(companion.GetRow(0), {100, 10, 20, 30, 40, 50, 60, 70, 80, 90}, 0.0));
    std::vector<int> ids;
    for (int j = 0; j < rows.GetSize(); ++j)
        ids.push_back(rows[j][0].ToInt());
    // Value v started in column 10 - v, so value 1 at place 1 brings id 9 with it. The text rows
    // have followed their columns.
    EXPECT_EQ(ids, (std::vector<int>{0, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // A second sort sets the same places aside again and restores the new saved entries.
    EXPECT_EQ(sorter.Sort(true), 2);
    EXPECT_TRUE(ValuesNear(data.GetRow(0), {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 0.0));
    EXPECT_EQ(rows[5][0], "5");
}

TEST(MvSortColors, CompanionOfAnotherSizeStaysInItsOrder)
{
    // Column 1 is the control patch and keeps its 9, while 3, 1, 2 around it become 1, 2, 3. The
    // companion has five columns against four and is left untouched.
    MvMatrix data = Columns(MvColorType::Gray, {{3}, {9}, {1}, {2}});
    MvMatrix companion = Columns(MvColorType::Gray, {{30}, {90}, {10}, {20}, {99}});
    MvArray<MvArray<MvString>> rows = Rows({"", "MvControlPatch", "", ""});
    MvRecordingSort sorter(&data, &companion, &rows);
    sorter.Sort(false);
    EXPECT_TRUE(ValuesNear(data.GetRow(0), {1, 9, 2, 3}, 0.0));
    EXPECT_TRUE(ValuesNear(companion.GetRow(0), {30, 90, 10, 20, 99}, 0.0));
}

TEST(MvSortColors, ShellSortExchangeOrder)
{
    // Gaps 4 then 1 over five falling values: one exchange at gap 4, then insertion.
    MvMatrix data = Columns(MvColorType::Gray, {{5}, {4}, {3}, {2}, {1}});
    MvRecordingSort sorter(&data, &data, nullptr);
    sorter.Sort(false);
    // The gap 4 exchange gives 1 4 3 2 5. At gap 1 the value 3 moves down once (1 3 4 2 5), then 2
    // moves down twice (1 3 2 4 5, then 1 2 3 4 5).
    EXPECT_EQ(sorter.swaps, (std::vector<std::pair<int, int>>{{0, 4}, {1, 2}, {2, 3}, {1, 2}}));
    EXPECT_TRUE(ValuesNear(data.GetRow(0), {1, 2, 3, 4, 5}, 0.0));
    // Sorted data is left alone.
    sorter.swaps.clear();
    sorter.Sort(false);
    EXPECT_TRUE(sorter.swaps.empty());
    // Five columns have places 0 to 4, so place 5 raises an error and is not read.
    EXPECT_MV_ERROR(sorter.Compare(0, 5), MvErr::IndexError);
}

TEST(MvSortColors, PriorityPutsExtremePatchesFirst)
{
    MvMatrix lab(3, 1, MvColorType::Lab);
    const MvSortColorsByPriority labSorter(&lab, &lab, nullptr);
    EXPECT_TRUE(ValuesNear(labSorter.GetLower(), {0, -128, -128}, 0.0));
    EXPECT_TRUE(ValuesNear(labSorter.GetUpper(), {100, 128, 128}, 0.0));
    EXPECT_TRUE(ValuesNear(labSorter.GetCenter(), {50, 0, 0}, 0.0));

    const MvMatrix input =
        Columns(MvColorType::CMYK, {{0, 0, 0, 0}, {100, 100, 100, 100}, {50, 50, 50, 50}, {0, 0, 0, 100}});
    // The first three columns are corners, each 50 away from the centre in every channel. Their
    // sums 0, 100 and 400 settle the order between them, and the centre itself comes last.
    const MvMatrix sorted =
        Columns(MvColorType::CMYK, {{0, 0, 0, 0}, {0, 0, 0, 100}, {100, 100, 100, 100}, {50, 50, 50, 50}});
    MvMatrix data = input;
    // The matrix is also its own companion. The expected order holds only if its columns are
    // rearranged once, not once per role.
    MvSortColorsByPriority(&data, &data, nullptr).Sort(false);
    EXPECT_TRUE(data == sorted);
    data = input;
    MvSortColorsByPriority(&data, &data, nullptr).Sort(true);
    EXPECT_TRUE(data ==
                Columns(MvColorType::CMYK, {{50, 50, 50, 50}, {100, 100, 100, 100}, {0, 0, 0, 100}, {0, 0, 0, 0}}));
    // Equal distance and sum: the last differing channel decides.
    data = Columns(MvColorType::CMYK, {{0, 0, 100, 0}, {0, 100, 0, 0}});
    MvSortColorsByPriority(&data, &data, nullptr).Sort(false);
    // Channel 2 is the last one that differs, with 100 against 0, and the column with the lower
    // value goes first.
    EXPECT_TRUE(ValuesNear(data.GetColumn(0), {0, 100, 0, 0}, 0.0));
}

TEST(MvSortColors, DistancePutsTheReferenceFirst)
{
    MvMatrix data = Columns(MvColorType::Lab, {{90, 0, 0}, {20, 5, 5}, {50, 10, 0}, {52, 10, 0}});
    MvSortColorsByDistance sorter(&data, &data, nullptr);
    sorter.SetReference(MvVector(3, MvColorType::Lab, 50.0, 10.0, 0.0));
    sorter.Sort(false);
    // The Euclidean distances to the reference are 0, 2, about 30.8 and about 41.2 in this order.
    EXPECT_TRUE(ValuesNear(data.GetRow(0), {50, 52, 20, 90}, 0.0));
}

namespace {

// A priority sorter whose own Swap keeps the generic Shell sort path.
class MvCountingPrioritySort : public MvSortColorsByPriority {
public:
    using MvSortColorsByPriority::MvSortColorsByPriority;
    void Swap(int i, int j) override
    {
        ++swaps;
        MvSortColorsByPriority::Swap(i, j);
    }
    int swaps = 0;
};

}  // namespace

TEST(MvSortColors, PriorityKeysGiveTheGenericOrder)
{
    MvMatrix cmyk;
    MvMatrix lab;
    ASSERT_TRUE(ReadCMYKLabSet(kFogra39Path, cmyk, lab));
    MvMatrix fast = cmyk;
    MvMatrix fastLab = lab;
    MvSortColorsByPriority(&fast, &fastLab, nullptr).Sort(false);
    MvMatrix generic = cmyk;
    MvMatrix genericLab = lab;
    MvCountingPrioritySort counting(&generic, &genericLab, nullptr);
    counting.Sort(false);
    // Proves that the overridden Swap was really used; otherwise the comparisons below could be
    // matching one path with itself.
    EXPECT_GT(counting.swaps, 0);
    EXPECT_TRUE(fast == generic);
    EXPECT_TRUE(fastLab == genericLab);
    // Farthest from the centre first: the paper and the four-colour solid lead.
    EXPECT_TRUE(ValuesNear(fast.GetColumn(0), {0, 0, 0, 0}, 0.0));
}
