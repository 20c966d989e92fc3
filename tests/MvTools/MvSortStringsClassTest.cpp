#include "MvTools/MvSortStringsClass.h"

#include <string>
#include <vector>

#include "MvData/MvArray.h"
#include "MvTestSupport.h"

namespace {

std::vector<std::string> ToStd(const MvArray<MvString>& array)
{
    std::vector<std::string> out;
    for (const MvString& s : array)
        out.emplace_back(s.c_str());
    return out;
}

}  // namespace

TEST(MvSortStringsClass, SortsInPlaceWithOrWithoutCase)
{
    MvArray<MvString> strings{"b", "A", "\xC3\xA9", "a", "C", "B"};
    const MvArray<MvString> original = strings;
    MvSortStringsClass exact(&strings, false);
    EXPECT_EQ(exact.GetCount(), 6);
    exact.Sort(0, -1);
    EXPECT_EQ(ToStd(strings), (std::vector<std::string>{"A", "B", "C", "a", "b", "\xC3\xA9"}));
    EXPECT_EQ(ToStd(original)[0], "b");  // the shared copy is left alone

    MvSortStringsClass folded(&strings, true);
    folded.Sort(0, -1);
    EXPECT_TRUE(folded.IsSorted(0, -1));
    const std::vector<std::string> sorted = ToStd(strings);
    EXPECT_EQ(sorted.back(), "C");  // the signed high byte sorts first without case
    EXPECT_EQ(sorted.front(), "\xC3\xA9");
    for (size_t i = 1; i + 1 < sorted.size(); ++i)
        EXPECT_LE(CompareNoCase(sorted[i].c_str(), sorted[i + 1].c_str()), 0);
}
