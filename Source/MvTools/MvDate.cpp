/*
 * Converts calendar dates to and from text and stores a period in a MvDataBase record. Both
 * parsers scan into local values and assign the members only after a pattern has fitted, so text
 * that fails leaves the date as it was. Neither parser checks ranges; IsValid does that
 * separately. MvPeriod::WriteTo sends its numbers and dates through two helpers that write or
 * remove a key.
 */
#include "MvTools/MvDate.h"

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvSystem/MvSystem.h"

MvDate::MvDate(int year, int month, int day, int hour, int minute, int second)
    : mYear(year), mMonth(month), mDay(day), mHour(hour), mMinute(minute), mSecond(second)
{
}

bool MvDate::IsValid() const
{
    // The unsigned casts fold the lower bound into the upper one: month 0 wraps to 4294967295 and
    // fails, month 12 becomes 11 and passes, and a negative hour turns into a huge number.
    return unsigned(mMonth) - 1 < 12 && unsigned(mDay) - 1 < 31 && unsigned(mHour) < 24 &&
           unsigned(mMinute) < 60 && unsigned(mSecond) < 60;
}

MvString MvDate::ToString() const
{
    return MvString::Format("%d-%d-%d %02d:%02d:%02d", mYear, mMonth, mDay, mHour, mMinute, mSecond);
}

MvString MvDate::Format(const MvString& dateSeparator, const MvString& timeSeparator) const
{
    const char* ds = dateSeparator.c_str();
    const char* ts = timeSeparator.c_str();
    MvString text = MvString::Format("%04d%s%02d%s%02d", mYear, ds, mMonth, ds, mDay);
    text += MvString::Format("T%02d%s%02d%s%02d", mHour, ts, mMinute, ts, mSecond);
    // The sign comes from the mark alone: '+', 2 and 0 with ":" give +02:00, while 'Z' stands
    // without digits.
    if (mZoneMark != 0) {
        text += mZoneMark;
        if (mZoneMark != 'Z')
            text += MvString::Format("%02d%s%02d", mZoneHours, ts, mZoneMinutes);
    }
    return text;
}

void MvDate::SetFromISOString(const MvString& text)
{
    int v[6] = {};
    if (ScanFormatted(text.c_str(), "%d-%d-%dT%d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
        MV_RAISE(FormatErr, nullptr);
    mYear = v[0];
    mMonth = v[1];
    mDay = v[2];
    mHour = v[3];
    mMinute = v[4];
    mSecond = v[5];
}

void MvDate::SetFromString(const MvString& text)
{
    // With '-' and ':' turned into spaces, 2024-05-03 10:20:30 becomes 2024 05 03 10 20 30. Dots,
    // slashes and the T stay and select their own patterns.
    const MvString t = text.ReplaceChar('-', ' ').ReplaceChar(':', ' ');
    const char* s = t.c_str();
    // The patterns share the six values: a failed pattern may leave values that a later,
    // shorter one keeps (2024-05-03 08 keeps the hour 8).
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The first pattern that fits ends the chain, so longer forms come first: the three-number
    // pattern would also accept a full time stamp and lose its time.
    const bool ok =
        ScanFormatted(s, "%d.%d.%d %d %d %d", &day, &month, &year, &hour, &minute, &second) == 6 ||
        ScanFormatted(s, "%d%d%d%d%d%d", &year, &month, &day, &hour, &minute, &second) == 6 ||
        ScanFormatted(s, "%d %d %dT%d %d %d", &year, &month, &day, &hour, &minute, &second) == 6 ||
        ScanFormatted(s, "%d%d%d%d%d", &year, &month, &day, &hour, &minute) == 5 ||
        ScanFormatted(s, "%d%d%d", &year, &month, &day) == 3 ||
        ScanFormatted(s, "%d/%d/%d", &year, &month, &day) == 3;
    if (!ok)
        MV_RAISE(FormatErr, nullptr);
    mYear = year;
    mMonth = month;
    mDay = day;
    mHour = hour;
    mMinute = minute;
    mSecond = second;
}

int64_t MvDate::ToTime() const { return LocalDateToSeconds(*this); }

int64_t SecondsToDays(int64_t seconds) { return seconds / 86400; }

namespace {

void WriteIntOrRemove(MvDataBase& record, const char* key, int value)
{
    // Removing the key matters for a record that is written again, where an old value would
    // otherwise remain.
    if (value != 0)
        record.SetInt(key, value);
    else
        record.Remove(key);
}

void WriteDateOrRemove(MvDataBase& record, const char* key, const MvDate& date)
{
    if (date != MvDate())
        record.SetString(key, date.ToString());
    else
        record.Remove(key);
}

}  // namespace

void MvPeriod::WriteTo(MvDataBase& record) const
{
    WriteIntOrRemove(record, "Type", mType);
    WriteIntOrRemove(record, "Count", mCount);
    WriteIntOrRemove(record, "Unit", mUnit);
    if (mActive)
        record.SetBool("Active", true);
    else
        record.Remove("Active");
    WriteDateOrRemove(record, "StartDate", mStart);
    WriteDateOrRemove(record, "EndDate", mEnd);
}
