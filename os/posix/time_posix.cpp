// Clocks, calendar conversion and sleeping.
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sched.h>

#include "os_plat.h"
#include "os_posix.h"

namespace
{

bool OsPosixCalendar(const struct tm* a_ptm, OsPlatCalendar* a_pcalendar)
{
    if (a_ptm == nullptr || a_pcalendar == nullptr)
    {
        return OsPosixResult(false);
    }
    a_pcalendar->lYear = a_ptm->tm_year + 1900;
    a_pcalendar->lMonth = a_ptm->tm_mon + 1;
    a_pcalendar->lDayOfWeek = a_ptm->tm_wday;
    a_pcalendar->lDay = a_ptm->tm_mday;
    a_pcalendar->lHour = a_ptm->tm_hour;
    a_pcalendar->lMinute = a_ptm->tm_min;
    a_pcalendar->lSecond = a_ptm->tm_sec;
    a_pcalendar->lMillisecond = 0;
    return OsPosixResult(true);
}

} // namespace

void OsPlatClockNow(int64_t* a_pi64Seconds, int32_t* a_plMillisecond)
{
    struct timespec ts = {};
    OsPosixResult(::clock_gettime(CLOCK_REALTIME, &ts) == 0);
    *a_pi64Seconds = static_cast<int64_t>(ts.tv_sec);
    *a_plMillisecond = static_cast<int32_t>(ts.tv_nsec / 1000000);
}

bool OsPlatCalendarLocal(int64_t a_i64Seconds, OsPlatCalendar* a_pcalendar)
{
    // The runtime's time zone is read once, by the first local-time conversion: a program that
    // converts none never reads it.
    static const bool s_bTzRead = (::tzset(), true);
    (void)s_bTzRead;
    time_t t = static_cast<time_t>(a_i64Seconds);
    struct tm tmLocal = {};
    return OsPosixCalendar(::localtime_r(&t, &tmLocal), a_pcalendar);
}

bool OsPlatCalendarUtc(int64_t a_i64Seconds, OsPlatCalendar* a_pcalendar)
{
    // By arithmetic on the proleptic Gregorian calendar: the runtime's conversion reads the time
    // zone's file first, even for UTC. Days are counted from 0000-03-01, so a leap day ends its
    // year, in eras of 400 years (146097 days).
    if (a_pcalendar == nullptr)
    {
        return OsPosixResult(false);
    }
    int64_t i64Days = a_i64Seconds / 86400;
    int64_t i64Second = a_i64Seconds % 86400;
    if (i64Second < 0)
    {
        i64Second += 86400;
        --i64Days;
    }
    const int64_t i64Shifted = i64Days + 719468;
    const int64_t i64Era = (i64Shifted >= 0 ? i64Shifted : i64Shifted - 146096) / 146097;
    const int64_t i64DayOfEra = i64Shifted - i64Era * 146097;
    const int64_t i64YearOfEra =
        (i64DayOfEra - i64DayOfEra / 1460 + i64DayOfEra / 36524 - i64DayOfEra / 146096) / 365;
    const int64_t i64DayOfYear =
        i64DayOfEra - (365 * i64YearOfEra + i64YearOfEra / 4 - i64YearOfEra / 100);
    const int64_t i64MonthFromMarch = (5 * i64DayOfYear + 2) / 153;
    const int64_t i64Month = i64MonthFromMarch < 10 ? i64MonthFromMarch + 3 : i64MonthFromMarch - 9;
    const int64_t i64Year = i64YearOfEra + i64Era * 400 + (i64Month <= 2 ? 1 : 0);
    // The runtime's limit: a year whose distance from 1900 fits its int.
    if (i64Year - 1900 > INT32_MAX || i64Year - 1900 < INT32_MIN)
    {
        errno = EOVERFLOW;
        return OsPosixResult(false);
    }
    const int64_t i64DayOfWeek = (i64Days % 7 + 11) % 7; // 1970-01-01 was a Thursday
    a_pcalendar->lYear = static_cast<int32_t>(i64Year);
    a_pcalendar->lMonth = static_cast<int32_t>(i64Month);
    a_pcalendar->lDayOfWeek = static_cast<int32_t>(i64DayOfWeek);
    a_pcalendar->lDay = static_cast<int32_t>(i64DayOfYear - (153 * i64MonthFromMarch + 2) / 5 + 1);
    a_pcalendar->lHour = static_cast<int32_t>(i64Second / 3600);
    a_pcalendar->lMinute = static_cast<int32_t>(i64Second / 60 % 60);
    a_pcalendar->lSecond = static_cast<int32_t>(i64Second % 60);
    a_pcalendar->lMillisecond = 0;
    return OsPosixResult(true);
}

int64_t OsPlatMonotonicMs()
{
    struct timespec ts = {};
    OsPosixResult(::clock_gettime(CLOCK_MONOTONIC, &ts) == 0);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void OsPlatSleepMs(int32_t a_lMilliseconds)
{
    if (a_lMilliseconds <= 0)
    {
        OsPosixResult(::sched_yield() == 0);
        return;
    }
    // An interrupted sleep goes on for the time that is left.
    struct timespec ts = {a_lMilliseconds / 1000, (a_lMilliseconds % 1000) * 1000000L};
    OsPosixResult(OsPosixRetry([&] { return ::nanosleep(&ts, &ts); }) == 0);
}

void OsPlatYield()
{
    ::sched_yield();
}
