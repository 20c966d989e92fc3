// Characters, joining and replacing the last occurrence.
#include <cstdint>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

namespace {

TEST(MvStringExtras, Characters)
{
    MvString s = "abc";
    s = 'x';
    EXPECT_EQ(s, "x");
    EXPECT_EQ(s.GetLength(), 1);
    EXPECT_EQ(MvString("ab") + 'c', "abc");
    EXPECT_EQ(MvString("ab") + '\0', "ab"); // the character 0 appends nothing
    EXPECT_EQ('z' + MvString("ab"), "zab");
    // Assigning the character 0 empties the string, in line with appending it, which adds nothing.
    s = '\0';
    EXPECT_TRUE(s.IsEmpty());
}

TEST(MvStringExtras, JoinNeitherQuotesNorEscapes)
{
    struct Case {
        MvArray<MvString> items;
        const char* joined;
    } cases[] = {
        {MvArray<MvString>(), ""},
        {MvArray<MvString>{"one"}, "one"},
        {MvArray<MvString>{"a|b", "c"}, "a|b|c"},
        {MvArray<MvString>{"", "", ""}, "||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        // The old text must not become part of the result, which is checked both in the returned
        // value and in the string itself.
        MvString s = "old";
        EXPECT_EQ(s.Join(c.items, "|"), c.joined);
        EXPECT_EQ(s, c.joined);
    }
}

TEST(MvStringExtras, ReplaceLast)
{
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        bool noCase;
        const char* result;
    } cases[] = {
        {"x1x2", "x", "y", false, "x1y2"},
        {"x1x2", "X", "y", true, "x1y2"},
        {"x1x2", "X", "y", false, "x1x2"},
        {"x1x2", "z", "y", false, "x1x2"},
        {"x1x2", "", "y", false, "x1x2"},
        {"a.b.c", ".", "", false, "a.bc"},
        {"abab", "ab", "xyz", false, "abxyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.find);
        const MvString original = c.text;
        EXPECT_EQ(original.ReplaceLast(c.find, c.replacement, c.noCase), c.result);
        EXPECT_EQ(original, c.text);
    }
}

TEST(MvStringExtras, AssignBoolWritesOneOrZeroAndLeavesSharedCopies)
{
    MvString value = "true";
    // This copy is taken before the assignment and must keep "true", so writing the digit may not
    // touch text that both strings might share.
    const MvString shared = value;
    const MvString returned = value.AssignBool(true);
    EXPECT_EQ(value, "1");
    EXPECT_EQ(returned, "1");
    EXPECT_EQ(shared, "true");
    EXPECT_EQ(value.AssignBool(false), "0");
    EXPECT_EQ(returned, "1");  // the copy returned before keeps its text
    EXPECT_FALSE(value.ToBool());
    EXPECT_TRUE(MvString().AssignBool(true).ToBool());
}

TEST(MvStringExtras, IntArrayToTextJoinsDecimalsWithBlanks)
{
    struct Case {
        MvArray<int32_t> values;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{0}, "0"},
        {{1, -2, 30}, "1 -2 30"},
        {{INT32_MIN, INT32_MAX}, "-2147483648 2147483647"},
        {{7, 7, 0, -0}, "7 7 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MvIntArrayToText(c.values), c.text);
    }
}

} // namespace
