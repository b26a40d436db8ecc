// Clocks, calendar conversion and sleeping.
#include <cerrno>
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
