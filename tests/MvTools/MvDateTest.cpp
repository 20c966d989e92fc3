/*
 * Checks the text forms, parsing, range checks, comparison and time conversion of a date, and how
 * a period is written to a keyed record. Parsing either replaces the date and time fields or
 * throws and leaves them as they were. The range check and the conversion are independent: month
 * 13 is not valid, yet it is converted by carrying it into the next year. The conversion test
 * changes the time zone of the whole process and relies on a scope object to put it back.
 */
#include "MvTools/MvDate.h"

#include <ctime>
#include <memory>
#include <string>

#include "MvData/MvDataBase.h"
#include "MvTestSupport.h"

TEST(MvDate, ToStringAndFormat)
{
    MvDate date(2024, 1, 9, 8, 7, 6);
    // ToString pads the time to two digits but not the month or day, while Format pads every
    // field.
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
    // The day-first form with dots needs a time here: the bare 03.05.2024 is among the failing
    // texts of the next test.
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
        // The fields start at 1, so one that a successful form forgets to clear shows up as 1
        // where 0 is expected.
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
            // The error carries a code and a place but no text, so the message is null and must
            // not be printed as a string.
            EXPECT_EQ(e.GetMessage(), nullptr);
            EXPECT_STREQ(e.GetFile(), MvError::ShortFileName("Source/MvTools/MvDate"));
        }
        EXPECT_EQ(date, MvDate(2000, 2, 3, 4, 5, 6));
    }
    MvDate date(2000, 2, 3, 4, 5, 6);
    // The ISO parser wants the T between date and time; SetFromString takes the same text with a
    // space.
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
    // The day is checked against 1 to 31 whatever the month, so 31 February passes, as does a
    // negative year. Hour 24 and second 60 are out of range.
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
    // The zone minutes count in the comparison even though no zone mark was set.
    b.ZoneMinutes() = 30;
    EXPECT_FALSE(a == b);
    b = a;
    b.ZoneMark() = 'Z';
    EXPECT_FALSE(a == b);
    b = a;
    b.Second() = 7;
    EXPECT_FALSE(a == b);
}

namespace {

// The process time zone while it lives; the old one afterwards.
class TimeZoneScope {
public:
    // Held by pointer so that the destructor can end the scope itself: a plain member would be
    // restored only after the destructor's body, too late for the tzset there.
    explicit TimeZoneScope(const char* zone) : mEnv(std::make_unique<MvEnvScope>(std::initializer_list<const char*>{"TZ"}))
    {
        setenv("TZ", zone, 1);
        // Makes the C library take over the new TZ for its local time functions.
        tzset();
    }
    ~TimeZoneScope()
    {
        // TZ must be back before tzset reads it, so the order of these two lines matters.
        mEnv.reset();
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    std::unique_ptr<MvEnvScope> mEnv;
};

}  // namespace

TEST(MvDate, ToTimeReadsTheDateAsLocalStandardTime)
{
    struct Case {
        const char* zone;
        MvDate date;
        int64_t seconds;  // from Python's calendar.timegm of the UTC time
    };
    // POSIX counts offsets westward, so -1 means one hour ahead of UTC. Summer time runs from the
    // last Sunday in March to the last Sunday in October.
    const char* const cet = "CET-1CEST,M3.5.0,M10.5.0/3";
    const Case cases[] = {
        {"UTC0", MvDate(1970, 1, 1, 0, 0, 0), 0},
        {"UTC0", MvDate(2024, 2, 29, 12, 0, 0), 1709208000},
        {"UTC0", MvDate(2023, 13, 1, 0, 0, 0), 1704067200},   // month 13: January of 2024
        {"UTC0", MvDate(2024, 3, 0, 24, 0, 0), 1709251200},   // day 0 hour 24: 1 March
        {cet, MvDate(2024, 1, 1, 0, 0, 0), 1704063600},       // 2023-12-31 23:00 UTC
        {cet, MvDate(2024, 7, 1, 12, 0, 0), 1719831600},      // summer, read as standard time: 11:00 UTC
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.date.ToString().c_str());
        const TimeZoneScope zone(c.zone);
        // Noon on 1 July as summer time would be 10:00 UTC, or 1719828000; read as standard time
        // it is 3600 seconds more.
        EXPECT_EQ(c.date.ToTime(), c.seconds);
    }
}

TEST(MvDate, SecondsToDaysTruncatesTowardZero)
{
    // Rounding down would give -2 for -86401 and -1 for -86399. The last case, 2^40 seconds, does
    // not fit into 32 bits.
    const int64_t cases[][2] = {
        {0, 0}, {86399, 0}, {86400, 1}, {10 * 86400 + 5, 10}, {-86399, 0}, {-86400, -1}, {-86401, -1},
        {int64_t(1) << 40, 12725829},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(SecondsToDays(c[0]), c[1]);
    }
}

TEST(MvPeriod, WriteToStoresSetMembersAndRemovesTheOthers)
{
    MvDataBase record;
    // Presets the period's keys as well as a foreign one, so that a key WriteTo neither writes nor
    // removes still reads "old".
    for (const char* key : {"Type", "Count", "Unit", "Active", "StartDate", "EndDate", "Other"})
        record.SetString(key, "old");
    // The type 0 counts as not set, so its key is removed; below, the unit 0 is treated alike,
    // while a count of -1 is a set value.
    MvPeriod period(0, 7, 2);
    period.SetActive(true);
    period.WriteTo(record);
    // Of the seven keys, Count, Unit, Active and Other are left.
    ASSERT_EQ(record.GetCount(), 4);
    EXPECT_EQ(record.GetString("Count", ""), "7");
    EXPECT_EQ(record.GetString("Unit", ""), "2");
    EXPECT_EQ(record.GetString("Active", ""), "true");
    EXPECT_EQ(record.GetString("Other", ""), "old");  // keys of others stay
    EXPECT_FALSE(record.Exists("Type"));
    EXPECT_FALSE(record.Exists("StartDate"));

    MvPeriod dated(3, -1, 0);
    dated.SetStartDate(MvDate(2024, 5, 3, 9, 5, 1));
    dated.SetEndDate(MvDate(0, 0, 0, 0, 0, 1));  // one field is enough to be set
    // Uses the same record again, so Unit and Active written by the first period must now be
    // removed, not just left unwritten.
    dated.WriteTo(record);
    EXPECT_EQ(record.GetString("Type", ""), "3");
    EXPECT_EQ(record.GetString("Count", ""), "-1");
    EXPECT_FALSE(record.Exists("Unit"));
    EXPECT_FALSE(record.Exists("Active"));
    EXPECT_EQ(record.GetString("StartDate", ""), "2024-5-3 09:05:01");
    EXPECT_EQ(record.GetString("EndDate", ""), "0-0-0 00:00:01");

    // An empty record stays empty for an empty period.
    MvDataBase empty;
    MvPeriod().WriteTo(empty);
    EXPECT_EQ(empty.GetCount(), 0);
}
