/*
 * Sorts one array of strings twice through a sorter that works on the caller's array, first by
 * exact bytes and then without case, and checks that a copy taken earlier stays as it was.
 */
#include "MvTools/MvSortStringsClass.h"

#include <string>
#include <vector>

#include "MvData/MvArray.h"
#include "MvTestSupport.h"

TEST(MvSortStringsClass, SortsInPlaceWithOrWithoutCase)
{
    MvArray<MvString> strings{"b", "A", "\xC3\xA9", "a", "C", "B"};
    const MvArray<MvString> original = strings;
    MvSortStringsClass exact(&strings, false);
    EXPECT_EQ(exact.GetCount(), 6);
    exact.Sort(0, -1);
    EXPECT_EQ(MvStdStrings(strings), (std::vector<std::string>{"A", "B", "C", "a", "b", "\xC3\xA9"}));
    EXPECT_EQ(MvStdStrings(original)[0], "b");  // the shared copy is left alone

    MvSortStringsClass folded(&strings, true);
    folded.Sort(0, -1);
    EXPECT_TRUE(folded.IsSorted(0, -1));
    const std::vector<std::string> sorted = MvStdStrings(strings);
    EXPECT_EQ(sorted.back(), "C");  // the signed high byte sorts first without case
    EXPECT_EQ(sorted.front(), "\xC3\xA9");
    // Neighbours are compared because the order within a pair such as "A" and "a" is left open.
    for (size_t i = 1; i + 1 < sorted.size(); ++i)
        EXPECT_LE(CompareNoCase(sorted[i].c_str(), sorted[i + 1].c_str()), 0);
}
