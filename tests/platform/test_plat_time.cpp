// Time section: the wall clock agrees with the C++ clock, the calendar's fields stay in their
// ranges, and the monotonic clock measures sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "test_plat.h"

TEST(PlatTime, ClocksAndSleep)
{
    int64_t i64Seconds = 0;
    int32_t lMillisecond = -1;
    OsPlatClockNow(&i64Seconds, &lMillisecond);
    const int64_t i64Reference = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
    EXPECT_LE(std::abs(i64Reference - i64Seconds), 2);
    EXPECT_GE(lMillisecond, 0);
    EXPECT_LE(lMillisecond, 999);

    const int64_t i64Start = OsPlatMonotonicMs();
    OsPlatSleepMs(50);
    OsPlatYield();
    const int64_t i64Elapsed = OsPlatMonotonicMs() - i64Start;
    EXPECT_GE(i64Elapsed, 45);
}

TEST(PlatTime, LocalCalendarFieldsStayInTheirRanges)
{
    // 2000-02-29 12:00 UTC: the same day in every time zone but the farthest ones.
    for (const int64_t i64Seconds : {INT64_C(951825600), INT64_C(0), INT64_C(4102444800)})
    {
        OsPlatCalendar calendar = {};
        ASSERT_TRUE(OsPlatCalendarLocal(i64Seconds, &calendar)) << i64Seconds;
        EXPECT_GE(calendar.lMonth, 1);
        EXPECT_LE(calendar.lMonth, 12);
        EXPECT_GE(calendar.lDay, 1);
        EXPECT_LE(calendar.lDay, 31);
        EXPECT_GE(calendar.lDayOfWeek, 0);
        EXPECT_LE(calendar.lDayOfWeek, 6);
        EXPECT_LE(calendar.lHour, 23);
        EXPECT_LE(calendar.lMinute, 59);
        EXPECT_EQ(0, calendar.lMillisecond);
        if (i64Seconds == INT64_C(951825600))
        {
            EXPECT_EQ(2000, calendar.lYear);
            EXPECT_EQ(2, calendar.lMonth);
            EXPECT_EQ(29, calendar.lDay);
            EXPECT_EQ(2, calendar.lDayOfWeek); // a Tuesday
        }
    }
}
