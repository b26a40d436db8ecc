// Calendar records from the local and UTC clocks, the 17-digit time text, record comparison
// in milliseconds and the guarded sleep.
#include "os_costime.h"

#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_plat.h"

namespace
{

void OsTimeFromCalendar(const OsPlatCalendar& a_calendar, OsTimeRecord* a_ptimerecord)
{
    a_ptimerecord->wYear = static_cast<uint16_t>(a_calendar.lYear);
    a_ptimerecord->wMonth = static_cast<uint16_t>(a_calendar.lMonth);
    a_ptimerecord->wDayOfWeek = static_cast<uint16_t>(a_calendar.lDayOfWeek);
    a_ptimerecord->wDay = static_cast<uint16_t>(a_calendar.lDay);
    a_ptimerecord->wHour = static_cast<uint16_t>(a_calendar.lHour);
    a_ptimerecord->wMinute = static_cast<uint16_t>(a_calendar.lMinute);
    // A leap second reads as the last second of its minute.
    a_ptimerecord->wSecond = static_cast<uint16_t>(a_calendar.lSecond > 59 ? 59 : a_calendar.lSecond);
    a_ptimerecord->wMilliseconds = static_cast<uint16_t>(a_calendar.lMillisecond);
}

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
int64_t OsTimeDaysFromCivil(int64_t a_i64Year, uint32_t a_u32Month, uint32_t a_u32Day)
{
    a_i64Year -= a_u32Month <= 2 ? 1 : 0;
    const int64_t i64Era = (a_i64Year >= 0 ? a_i64Year : a_i64Year - 399) / 400;
    const uint32_t u32YearOfEra = static_cast<uint32_t>(a_i64Year - i64Era * 400);
    const uint32_t u32DayOfYear =
        (153 * (a_u32Month > 2 ? a_u32Month - 3 : a_u32Month + 9) + 2) / 5 + a_u32Day - 1;
    const uint32_t u32DayOfEra =
        u32YearOfEra * 365 + u32YearOfEra / 4 - u32YearOfEra / 100 + u32DayOfYear;
    return i64Era * 146097 + static_cast<int64_t>(u32DayOfEra) - 719468;
}

// Milliseconds since 1970 of a record read as a plain calendar value (no time zone).
int64_t OsTimeRecordMs(const OsTimeRecord* a_ptimerecord)
{
    const int64_t i64Days =
        OsTimeDaysFromCivil(a_ptimerecord->wYear, a_ptimerecord->wMonth, a_ptimerecord->wDay);
    const int64_t i64Seconds = ((i64Days * 24 + a_ptimerecord->wHour) * 60 +
                                a_ptimerecord->wMinute) * 60 + a_ptimerecord->wSecond;
    return i64Seconds * 1000 + a_ptimerecord->wMilliseconds;
}

bool OsTimeRecordValid(const OsTimeRecord* a_ptimerecord)
{
    return a_ptimerecord->wYear <= 9999 && a_ptimerecord->wMonth >= 1 &&
           a_ptimerecord->wMonth <= 12 && a_ptimerecord->wDay >= 1 && a_ptimerecord->wDay <= 31 &&
           a_ptimerecord->wHour <= 23 && a_ptimerecord->wMinute <= 59 &&
           a_ptimerecord->wSecond <= 59 && a_ptimerecord->wMilliseconds <= 999;
}

} // namespace

EOSSTS OsTimeGetLocal(OsTimeRecord* a_ptimerecord, int64_t a_i64Seconds)
{
    if (a_ptimerecord == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_ptimerecord is NULL...");
        return OS_STS_BADARG;
    }
    int32_t lMillisecond = 0;
    if (a_i64Seconds == 0)
    {
        OsPlatClockNow(&a_i64Seconds, &lMillisecond);
    }
    OsPlatCalendar calendar;
    if (!OsPlatCalendarLocal(a_i64Seconds, &calendar))
    {
        OSLOG(OS_LOGFLAG_ERROR, "localtime failed...");
        return OS_STS_FAIL;
    }
    calendar.lMillisecond = lMillisecond;
    OsTimeFromCalendar(calendar, a_ptimerecord);
    return OS_STS_SUCCESS;
}

EOSSTS OsTimeGetSystem(OsTimeRecord* a_ptimerecord)
{
    if (a_ptimerecord == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_ptimerecord is NULL...");
        return OS_STS_BADARG;
    }
    int64_t i64Seconds = 0;
    int32_t lMillisecond = 0;
    OsPlatClockNow(&i64Seconds, &lMillisecond);
    OsPlatCalendar calendar;
    if (!OsPlatCalendarUtc(i64Seconds, &calendar))
    {
        return OS_STS_FAIL;
    }
    calendar.lMillisecond = lMillisecond;
    OsTimeFromCalendar(calendar, a_ptimerecord);
    return OS_STS_SUCCESS;
}

int64_t OsTimeNow()
{
    int64_t i64Seconds = 0;
    int32_t lMillisecond = 0;
    OsPlatClockNow(&i64Seconds, &lMillisecond);
    return i64Seconds;
}

void OsTimeSleep(int32_t a_lMilliseconds)
{
    if (a_lMilliseconds < 0)
    {
        return;
    }
    OsPlatSleepMs(a_lMilliseconds);
}

EOSSTS OsTimeToString(const OsTimeRecord* a_ptimerecord, char* a_szTime, int32_t a_lTimeSize)
{
    if (a_szTime == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szTime is null...");
        return OS_STS_FAIL;
    }
    if (a_lTimeSize <= 18)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_lTimeSize must be at least 18...%d", a_lTimeSize);
        return OS_STS_FAIL;
    }
    for (int32_t l = 0; l < a_lTimeSize; ++l)
    {
        a_szTime[l] = '\0';
    }
    // A record with a field out of range has no 17-digit form: refuse it.
    if (a_ptimerecord == nullptr || !OsTimeRecordValid(a_ptimerecord))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_ptimerecord is not a valid time...");
        return OS_STS_FAIL;
    }
    int iWritten = SStrPrintf(a_szTime, static_cast<uint32_t>(a_lTimeSize - 1),
                              "%04d%02d%02d%02d%02d%02d%03d", a_ptimerecord->wYear,
                              a_ptimerecord->wMonth, a_ptimerecord->wDay, a_ptimerecord->wHour,
                              a_ptimerecord->wMinute, a_ptimerecord->wSecond,
                              a_ptimerecord->wMilliseconds);
    return iWritten == 17 ? OS_STS_SUCCESS : OS_STS_FAIL;
}

int64_t OsTimeCompare(const OsTimeRecord* a_ptimerecordA, const OsTimeRecord* a_ptimerecordB)
{
    if (a_ptimerecordA == nullptr || a_ptimerecordB == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "argument is null...");
        return -1;
    }
    const OsTimeRecord& a = *a_ptimerecordA;
    const OsTimeRecord& b = *a_ptimerecordB;
    if (a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay)
    {
        const int32_t lDiff =
            (((a.wHour - b.wHour) * 60 + a.wMinute - b.wMinute) * 60 + a.wSecond - b.wSecond) *
                1000 +
            a.wMilliseconds - b.wMilliseconds;
        return lDiff;
    }
    return OsTimeRecordMs(a_ptimerecordA) - OsTimeRecordMs(a_ptimerecordB);
}
