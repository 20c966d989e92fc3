#include "MvTools/MvDate.h"

#include <string>

#include "MvTestSupport.h"

TEST(MvDate, ToStringAndFormat)
{
    MvDate date(2024, 1, 9, 8, 7, 6);
    EXPECT_EQ(date.ToString(), "2024-1-9 08:07:06");
    EXPECT_EQ(date.Format("-", ":"), "2024-01-09T08:07:06");
    date.ZoneMark() = 'Z';
    date.ZoneHours() = 3;  // not written with 'Z'
    EXPECT_EQ(date.Format("-", ":"), "2024-01-09T08:07:06Z");
    EXPECT_EQ(date.Format("", ""), "20240109T080706Z");
    date.ZoneMark() = '-';
    date.ZoneHours() = 5;
    date.ZoneMinutes() = 30;
    EXPECT_EQ(date.Format("-", ":"), "2024-01-09T08:07:06-05:30");
    date.ZoneMark() = '+';
    date.ZoneHours() = 2;
    date.ZoneMinutes() = 0;
    EXPECT_EQ(date.Format("", ""), "20240109T080706+0200");
    EXPECT_EQ(MvDate(987, 12, 31, 23, 59, 59).Format("/", "."), "0987/12/31T23.59.59");
}

TEST(MvDate, SetFromStringTriesTheFormsInOrder)
{
    struct Case {
        const char* text;
        MvDate expected;
    };
    const Case cases[] = {
        {"2024/01/09", MvDate(2024, 1, 9, 0, 0, 0)},
        {"2024-01-09 08:07", MvDate(2024, 1, 9, 8, 7, 0)},
        {"2024-05-03 10:20:30", MvDate(2024, 5, 3, 10, 20, 30)},
        {"2024-05-03T10:20:30", MvDate(2024, 5, 3, 10, 20, 30)},
        {"2024-05-03", MvDate(2024, 5, 3, 0, 0, 0)},
        {"03.05.2024 10:20:30", MvDate(2024, 5, 3, 10, 20, 30)},
        {"2024-05-03 08", MvDate(2024, 5, 3, 8, 0, 0)},  // keeps the hour a failed form read
        {"  2024 5 3  ", MvDate(2024, 5, 3, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvDate date(1, 1, 1, 1, 1, 1);
        date.ZoneMark() = 'Z';
        date.SetFromString(c.text);
        MvDate expected = c.expected;
        expected.ZoneMark() = 'Z';  // the zone stays
        EXPECT_EQ(date, expected) << date.ToString().c_str();
    }
}

TEST(MvDate, ParsersRaiseAndLeaveTheDateUnchanged)
{
    for (const char* text : {"03.05.2024", "garbage", "", "2024"}) {
        SCOPED_TRACE(text);
        MvDate date(2000, 2, 3, 4, 5, 6);
        try {
            date.SetFromString(text);
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::FormatErr);
            EXPECT_EQ(e.GetMessage(), nullptr);
            EXPECT_STREQ(e.GetFile(), MvError::ShortFileName("Source/MvTools/MvDate"));
        }
        EXPECT_EQ(date, MvDate(2000, 2, 3, 4, 5, 6));
    }
    MvDate date(2000, 2, 3, 4, 5, 6);
    EXPECT_MV_ERROR(date.SetFromISOString("2024-05-03 10:20:30"), MvErr::FormatErr);
    EXPECT_EQ(date, MvDate(2000, 2, 3, 4, 5, 6));
    date.ZoneMark() = '+';
    date.SetFromISOString("2024-05-03T10:20:30");
    MvDate expected(2024, 5, 3, 10, 20, 30);
    expected.ZoneMark() = '+';
    EXPECT_EQ(date, expected);
}

TEST(MvDate, IsValidChecksRangesOnly)
{
    struct Case {
        MvDate date;
        bool valid;
    };
    const Case cases[] = {
        {MvDate(2024, 1, 9, 8, 7, 6), true},    {MvDate(2024, 2, 31, 0, 0, 0), true},
        {MvDate(-5, 12, 31, 23, 59, 59), true}, {MvDate(2024, 13, 1, 0, 0, 0), false},
        {MvDate(2024, 0, 1, 0, 0, 0), false},   {MvDate(2024, 1, 0, 0, 0, 0), false},
        {MvDate(2024, 1, 32, 0, 0, 0), false},  {MvDate(2024, 1, 1, 24, 0, 0), false},
        {MvDate(2024, 1, 1, 0, -1, 0), false},  {MvDate(2024, 1, 1, 0, 0, 60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.ToString().c_str());
        EXPECT_EQ(c.date.IsValid(), c.valid);
    }
}

TEST(MvDate, EqualityIncludesTheZone)
{
    MvDate a(2024, 1, 9, 8, 7, 6);
    MvDate b = a;
    EXPECT_EQ(a, b);
    b.ZoneMinutes() = 30;
    EXPECT_FALSE(a == b);
    b = a;
    b.ZoneMark() = 'Z';
    EXPECT_FALSE(a == b);
    b = a;
    b.Second() = 7;
    EXPECT_FALSE(a == b);
}
