#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"

class MvDataBase;

// A calendar date and time as files carry it (ICC creation dates, CGATS and CxF time
// stamps). A plain value: no field is normalised or checked on assignment.
class MV_EXPORT MvDate {
public:
    MvDate() = default;
    MvDate(int year, int month, int day, int hour, int minute, int second);

    int& Year() { return mYear; }
    int& Month() { return mMonth; }  // 1..12
    int& Day() { return mDay; }      // 1..31
    int& Hour() { return mHour; }    // 0..23
    int& Minute() { return mMinute; }
    int& Second() { return mSecond; }
    int Year() const { return mYear; }
    int Month() const { return mMonth; }
    int Day() const { return mDay; }
    int Hour() const { return mHour; }
    int Minute() const { return mMinute; }
    int Second() const { return mSecond; }
    // Time zone: mark 0 = none, 'Z' = UTC, else the sign written before the offset.
    int& ZoneHours() { return mZoneHours; }
    int& ZoneMinutes() { return mZoneMinutes; }
    char& ZoneMark() { return mZoneMark; }

    bool operator==(const MvDate& other) const = default;

    // Month, day, hour, minute and second in range; the year, the zone and the length of
    // the month are not checked.
    bool IsValid() const;
    // "2024-5-3 09:05:01"
    MvString ToString() const;
    // ISO 8601 with the given separators: "-" and ":" give 2024-05-03T09:05:01+02:00,
    // empty ones 20240503T090501Z.
    MvString Format(const MvString& dateSeparator, const MvString& timeSeparator) const;
    // "%d-%d-%dT%d:%d:%d"; MvErr::FormatErr when a field is missing. The zone stays.
    void SetFromISOString(const MvString& text);
    // The date forms of measurement files: 2024-05-03 10:20:30, 2024-05-03T10:20:30,
    // 03.05.2024 10:20:30, 2024-05-03 10:20, 2024-05-03, 2024/05/03.
    // MvErr::FormatErr when none fits; the zone stays.
    void SetFromString(const MvString& text);
    // Seconds since the epoch, the date read as local standard time (no daylight saving);
    // fields out of range are carried over (month 13 is January of the next year).
    int64_t ToTime() const;

private:
    int32_t mYear = 0;
    int32_t mMonth = 0;
    int32_t mDay = 0;
    int32_t mHour = 0;
    int32_t mMinute = 0;
    int32_t mSecond = 0;
    int32_t mZoneHours = 0;
    int32_t mZoneMinutes = 0;
    char mZoneMark = 0;
};

// Whole days in a number of seconds, truncated toward zero.
MV_EXPORT int64_t SecondsToDays(int64_t seconds);

// A repeating or bounded period of the update check and the diagnostics: a type, a count
// of units, the unit, whether it is active, and optional start and end dates. A date
// counts as set when any of its fields is not zero.
class MV_EXPORT MvPeriod {
public:
    MvPeriod() = default;
    MvPeriod(int type, int count, int unit) : mType(type), mCount(count), mUnit(unit) {}

    int GetType() const { return mType; }
    int GetCount() const { return mCount; }
    int GetUnit() const { return mUnit; }
    bool IsActive() const { return mActive; }
    const MvDate& GetStartDate() const { return mStart; }
    const MvDate& GetEndDate() const { return mEnd; }
    void SetCount(int count) { mCount = count; }
    void SetActive(bool active) { mActive = active; }
    void SetStartDate(const MvDate& date) { mStart = date; }
    void SetEndDate(const MvDate& date) { mEnd = date; }

    // Writes "Type", "Count", "Unit" (integers), "Active" ("true") and "StartDate",
    // "EndDate" ("2024-5-3 09:05:01") into the record; a key whose member is zero, false or
    // an unset date is removed instead.
    void WriteTo(MvDataBase& record) const;

private:
    int32_t mType = 0;
    int32_t mCount = 0;
    int32_t mUnit = 0;
    bool mActive = false;
    MvDate mStart;
    MvDate mEnd;
};
