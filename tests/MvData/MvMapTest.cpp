// The small name table: a missing key is appended with the default value, a known one
// gives the same slot again, and keys compare byte for byte.
#include <gtest/gtest.h>

#include "MvCore/MvString.h"
#include "MvData/MvMap.h"

namespace {

TEST(MvMap, LookupAppendsOnceAndComparesExactly)
{
    MvMap<MvString, double> table;
    double& first = table["PatchWidth"];
    EXPECT_EQ(first, 0.0);
    EXPECT_EQ(table.GetSize(), 1);
    first = 5;
    EXPECT_EQ(&table["PatchWidth"], &first) << "the same slot, nothing appended";
    EXPECT_EQ(table.GetSize(), 1);

    struct Case {
        const char* key;
        int index;
    };
    for (const Case& c :
        {Case{"patchwidth", 1}, Case{"PatchWidth ", 2}, Case{"", 3}, Case{"PatchWidth", 0}}) {
        SCOPED_TRACE(c.key);
        table[c.key] += 1;
        EXPECT_EQ(table.IndexOf(c.key), c.index);
    }
    EXPECT_EQ(table.GetSize(), 4);
    EXPECT_EQ(table.ValueAt(0), 6.0);
    EXPECT_EQ(table.KeyAt(3), "");
    EXPECT_EQ(table.ValueAt(3), 1.0) << "an empty key is a key like any other";
}

TEST(MvMap, CopiesKeepTheirOwnValues)
{
    MvMap<MvString, double> table;
    table["ChartWidth"] = 210;
    MvMap<MvString, double> copy = table;
    copy["ChartWidth"] = 297;
    EXPECT_EQ(table["ChartWidth"], 210.0);
    EXPECT_EQ(copy["ChartWidth"], 297.0);
    MvMap<int, MvString> names;
    names[10450] = "Cyan";
    EXPECT_EQ(names[10450], "Cyan");
    EXPECT_EQ(names[10451], "") << "a missing id gives an empty text";
}

} // namespace
