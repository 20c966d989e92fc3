/*
 * Checks that Find returns the first index of a duplicated key and -1 for an absent one, and that
 * copies share each array until written.
 */
#include "MvData/MvDictionary.h"

#include "MvTestSupport.h"

TEST(MvDictionary, CopiesShareAndDetachPerArray)
{
    MvDictionary<MvString> d;
    d.keys = {"a", "b", "a"};
    d.values = {"1", "2", "3"};
    EXPECT_EQ(d.Find("a"), 0);
    EXPECT_EQ(d.Find("c"), -1);

    MvDictionary<MvString> copy(d);
    EXPECT_TRUE(d.keys.IsShared());
    EXPECT_TRUE(d.values.IsShared());
    copy.keys[1] = "z";
    EXPECT_EQ(d.keys[1], "b");
    EXPECT_TRUE(d.values.IsShared());
    EXPECT_EQ(copy.Find("z"), 1);
}
