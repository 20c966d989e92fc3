/*
 * Checks the search for the first entry whose sub-database holds a given value at a given path,
 * with nested paths, absent keys and an empty store.
 */
#include <gtest/gtest.h>

#include "MvData/MvDataBase.h"

namespace {

TEST(MvDataBaseExtras, FindSubDataBaseByValue)
{
    MvDataBase db;
    db.Parse("plain = 1\n"
             "first = \n{\n  Kind = A\n  Deep = \n  {\n    Name = x\n  }\n}\n"
             "second = \n{\n  Kind = B\n  Deep = \n  {\n    Name = y\n  }\n}\n"
             "third = \n{\n  Other = 1\n}\n");
    ASSERT_EQ(db.GetCount(), 4);
    struct Case {
        const char* path;
        const char* value;
        // The result is -1 without a match. Entry 0 has no sub-database and is passed over, so the
        // absent key with "" first matches at 1.
        int index;
    } cases[] = {
        {"Kind", "B", 2},
        {"Kind", "A", 1},
        {"Deep/Name", "y", 2},
        {"Kind", "b", -1}, // byte for byte
        {"Kind", "", 3}, // a sub-record without the key reads as empty
        {"Missing", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " = " + c.value);
        EXPECT_EQ(db.FindSubDataBaseByValue(c.path, c.value), c.index);
    }
    EXPECT_EQ(MvDataBase().FindSubDataBaseByValue("Kind", ""), -1);
}

} // namespace
