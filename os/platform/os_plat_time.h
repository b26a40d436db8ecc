// Platform seam, section "time": clocks, calendar conversion and sleeping.
#pragma once

#include <cstddef>
#include <cstdint>

struct OsPlatCalendar
{
    int32_t lYear;        // full year
    int32_t lMonth;       // 1 to 12
    int32_t lDayOfWeek;   // 0 (Sunday) to 6
    int32_t lDay;         // 1 to 31
    int32_t lHour;        // 0 to 23
    int32_t lMinute;      // 0 to 59
    int32_t lSecond;      // 0 to 59 (60 on a leap second)
    int32_t lMillisecond; // 0 to 999
};
// Wall clock now: seconds since 1970-01-01 UTC and the milliseconds within that second.
void OsPlatClockNow(int64_t* a_pi64Seconds, int32_t* a_plMillisecond);
// Seconds since 1970 to local calendar time; false when the system can not convert. (UTC needs
// no system: the time module computes it.)
bool OsPlatCalendarLocal(int64_t a_i64Seconds, OsPlatCalendar* a_pcalendar);
// Monotonic milliseconds, for measuring waits.
int64_t OsPlatMonotonicMs();
void OsPlatSleepMs(int32_t a_lMilliseconds);
// Leaves the last error as it is: it can not fail, and a lock calls it only while contended,
// so recording would make the last error depend on timing.
void OsPlatYield();
