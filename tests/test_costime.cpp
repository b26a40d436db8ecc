/*
 * Checks clock records, their text and file-time forms, sleeping, and a timer that runs a callback
 * at a fixed period. Calendar results are compared with the C runtime or the system's own
 * conversion, so an error has to show against an independent source. The timer tests share one
 * static probe, which is why they reset it before starting a timer that may call back. Some poll
 * IsTimerRunning, where 1 means idle and 2 running, to learn that the worker has ended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

#include "os_costime.h"
#include "os_testplat.h"
#include "os_testutil.h"

namespace
{

// The weekday comes last here so that it can be left out, but it is the third field of the record;
// the reordering is done in this one place.
OsTimeRecord Record(uint16_t a_wYear, uint16_t a_wMonth, uint16_t a_wDay, uint16_t a_wHour,
                    uint16_t a_wMinute, uint16_t a_wSecond, uint16_t a_wMilliseconds,
                    uint16_t a_wDayOfWeek = 0)
{
    return OsTimeRecord{a_wYear, a_wMonth,  a_wDayOfWeek, a_wDay,
                        a_wHour, a_wMinute, a_wSecond,    a_wMilliseconds};
}

// A tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 become 2024 and 1. It
// has no milliseconds, so they are set to 0.
OsTimeRecord RecordFromTm(const std::tm& a_tm)
{
    return Record(static_cast<uint16_t>(a_tm.tm_year + 1900),
                  static_cast<uint16_t>(a_tm.tm_mon + 1), static_cast<uint16_t>(a_tm.tm_mday),
                  static_cast<uint16_t>(a_tm.tm_hour), static_cast<uint16_t>(a_tm.tm_min),
                  static_cast<uint16_t>(a_tm.tm_sec), 0, static_cast<uint16_t>(a_tm.tm_wday));
}

} // namespace

TEST(TimeToString, Cases)
{
    OsTestLog log;
    const struct
    {
        OsTimeRecord timerecord;
        int32_t lSize;
        EOSSTS eossts;
        const char* szText;
    } c_acase[] = {
        {Record(2024, 1, 1, 0, 0, 0, 0), 19, OS_STS_SUCCESS, "20240101000000000"},
        {Record(1999, 12, 31, 23, 59, 59, 999), 19, OS_STS_SUCCESS, "19991231235959999"},
        {Record(7, 3, 4, 5, 6, 7, 8), 32, OS_STS_SUCCESS, "00070304050607008"},
        {Record(2024, 13, 1, 0, 0, 0, 0), 19, OS_STS_FAIL, ""},
        {Record(2024, 1, 1, 24, 0, 0, 0), 19, OS_STS_FAIL, ""},
        {Record(2024, 1, 1, 0, 0, 0, 1000), 19, OS_STS_FAIL, ""},
    };
    for (const auto& textcase : c_acase)
    {
        char szTime[32];
        std::memset(szTime, 'z', sizeof(szTime));
        EXPECT_EQ(textcase.eossts, OsTimeToString(&textcase.timerecord, szTime, textcase.lSize))
            << textcase.szText;
        EXPECT_STREQ(textcase.szText, szTime);
        // The whole given buffer is cleared; nothing beyond it is touched.
        for (int32_t l = static_cast<int32_t>(std::strlen(szTime)); l < textcase.lSize; ++l)
        {
            EXPECT_EQ('\0', szTime[l]) << l;
        }
        for (int32_t l = textcase.lSize; l < static_cast<int32_t>(sizeof(szTime)); ++l)
        {
            EXPECT_EQ('z', szTime[l]) << l;
        }
    }

    const OsTimeRecord timerecord = Record(2024, 1, 1, 0, 0, 0, 0);
    char szSmall[18];
    std::memset(szSmall, 'z', sizeof(szSmall));
    // A refused size leaves the buffer alone, unlike a bad date, which clears it.
    EXPECT_EQ(OS_STS_FAIL, OsTimeToString(&timerecord, szSmall, 18));
    EXPECT_TRUE(log.Contains("a_lTimeSize must be at least 18...18"));
    EXPECT_EQ('z', szSmall[0]);
    EXPECT_EQ(OS_STS_FAIL, OsTimeToString(&timerecord, nullptr, 19));
    EXPECT_TRUE(log.Contains("a_szTime is null..."));
}

TEST(TimeCompare, SameDayAndAcrossDays)
{
    // The result is A minus B in milliseconds. A full day is 86400000, so the first row gives one
    // less, and crossing midnight by one millisecond gives 1, even at a year's end. The last row
    // differs in weekday alone and compares equal.
    const struct
    {
        OsTimeRecord timerecordA;
        OsTimeRecord timerecordB;
        int64_t i64Expected;
    } c_acase[] = {
        {Record(2024, 5, 9, 23, 59, 59, 999), Record(2024, 5, 9, 0, 0, 0, 0), 86399999},
        {Record(2024, 5, 9, 0, 0, 0, 0), Record(2024, 5, 9, 23, 59, 59, 999), -86399999},
        {Record(2024, 5, 10, 0, 0, 0, 0), Record(2024, 5, 9, 23, 59, 59, 999), 1},
        {Record(2024, 5, 9, 23, 59, 59, 999), Record(2024, 5, 10, 0, 0, 0, 0), -1},
        {Record(2024, 3, 1, 0, 0, 0, 0), Record(2024, 2, 29, 0, 0, 0, 0), 86400000},
        {Record(2025, 1, 1, 0, 0, 0, 0), Record(2024, 12, 31, 23, 59, 59, 999), 1},
        {Record(2024, 5, 9, 12, 0, 0, 0, 4), Record(2024, 5, 9, 12, 0, 0, 0, 1), 0},
    };
    for (const auto& comparecase : c_acase)
    {
        EXPECT_EQ(comparecase.i64Expected,
                  OsTimeCompare(&comparecase.timerecordA, &comparecase.timerecordB))
            << comparecase.i64Expected;
    }
    OsTestLog log;
    const OsTimeRecord timerecord = Record(2024, 5, 9, 0, 0, 0, 0);
    // A null argument gives the same -1 as a record one millisecond earlier; the log line is what
    // marks it as an error.
    EXPECT_EQ(-1, OsTimeCompare(nullptr, &timerecord));
    EXPECT_EQ(-1, OsTimeCompare(&timerecord, nullptr));
    EXPECT_TRUE(log.Contains("argument is null..."));
}

TEST(TimeGetLocal, ZeroReadsTheClockAndSecondsAreConverted)
{
    const int64_t i64Before = OsTimeNow();
    OsTimeRecord timerecordNow = {};
    ASSERT_EQ(OS_STS_SUCCESS, OsTimeGetLocal(&timerecordNow, 0));
    const int64_t i64After = OsTimeNow();
    OsTimeRecord timerecordBefore = {};
    ASSERT_EQ(OS_STS_SUCCESS, OsTimeGetLocal(&timerecordBefore, i64Before));
    const int64_t i64Since = OsTimeCompare(&timerecordNow, &timerecordBefore);
    EXPECT_GE(i64Since, 0);
    // The earlier record has whole seconds, so the current milliseconds alone can add up to 999.
    // If both clock reads fall in the same second, the limit is 1000.
    EXPECT_LT(i64Since, (i64After - i64Before + 1) * 1000);

    const std::time_t t = 1700000000;
    const OsTimeRecord timerecordExpected = RecordFromTm(*std::localtime(&t));
    OsTimeRecord timerecord = {};
    ASSERT_EQ(OS_STS_SUCCESS, OsTimeGetLocal(&timerecord, 1700000000));
    EXPECT_EQ(0, std::memcmp(&timerecordExpected, &timerecord, sizeof(timerecord)));

    OsTestLog log;
    EXPECT_EQ(OS_STS_BADARG, OsTimeGetLocal(nullptr, 0));
    EXPECT_EQ(OS_STS_BADARG, OsTimeGetSystem(nullptr));
    EXPECT_TRUE(log.Contains("a_ptimerecord is NULL..."));
}

TEST(TimeGetSystem, IsTheUtcClock)
{
    const std::time_t t = static_cast<std::time_t>(OsTimeNow());
    OsTimeRecord timerecord = {};
    ASSERT_EQ(OS_STS_SUCCESS, OsTimeGetSystem(&timerecord));
    const OsTimeRecord timerecordUtc = RecordFromTm(*std::gmtime(&t));
    const int64_t i64Since = OsTimeCompare(&timerecord, &timerecordUtc);
    EXPECT_GE(i64Since, 0);
    // The record has milliseconds and t does not, so a small positive difference is normal; the
    // wide limit allows for a slow machine, yet a time zone offset of whole hours would fail.
    EXPECT_LT(i64Since, 60000);
}

// File times against the system calendar, across 1970, leap days and the ends of the unit's range.
TEST(TimeFileTime, MatchesTheSystemCalendarAndRoundTrips)
{
    // 951782400 is the start of 29 February 2000 and 951868799 its last second; 4107542400 is 1
    // March 2100, in a century year without a leap day; -2208988800 is 1 January 1900.
    const int64_t ai64Seconds[] = {0,          -1,          86399,      951782400,   951868799,
                                   4107542400, -2208988800, 1700000000, -9200000000, 9200000000};
    for (int64_t i64Seconds : ai64Seconds)
    {
        SCOPED_TRACE(i64Seconds);
        // The fraction is added after the sign: for -1 this is -876543211 ns, which still has to
        // read as 23:59:59.123 on 31 December 1969. Rounding toward zero would land in 1970.
        const int64_t i64Ns = i64Seconds * 1000000000 + 123456789;
        OsTimeRecord timerecord = {};
        ASSERT_EQ(OsTimeFromFileTime(&timerecord, i64Ns), OS_STS_SUCCESS);
        struct tm tmUtc = {};
        // Where the system can't convert the second there is nothing to compare with, and the
        // round trip is skipped too.
        if (!OsTestSystemUtc(i64Seconds, &tmUtc))
        {
            continue;
        }
        EXPECT_EQ(timerecord.wYear, tmUtc.tm_year + 1900);
        EXPECT_EQ(timerecord.wMonth, tmUtc.tm_mon + 1);
        EXPECT_EQ(timerecord.wDay, tmUtc.tm_mday);
        EXPECT_EQ(timerecord.wDayOfWeek, tmUtc.tm_wday);
        EXPECT_EQ(timerecord.wHour, tmUtc.tm_hour);
        EXPECT_EQ(timerecord.wMinute, tmUtc.tm_min);
        EXPECT_EQ(timerecord.wSecond, tmUtc.tm_sec);
        EXPECT_EQ(timerecord.wMilliseconds, 123);
        int64_t i64Back = 0;
        ASSERT_EQ(OsTimeToFileTime(&timerecord, &i64Back), OS_STS_SUCCESS);
        EXPECT_EQ(i64Back, i64Seconds * 1000000000 + 123000000);
    }
    // A marker value: both refusals must leave the output as it was. Year 2300 is a valid date,
    // but its nanoseconds since 1970 do not fit in 64 signed bits.
    int64_t i64Ns = 7;
    const OsTimeRecord timerecordOutside = Record(2300, 1, 1, 0, 0, 0, 0);
    const OsTimeRecord timerecordBadMonth = Record(2000, 13, 1, 0, 0, 0, 0);
    EXPECT_EQ(OsTimeToFileTime(&timerecordOutside, &i64Ns), OS_STS_BADARG);
    EXPECT_EQ(OsTimeToFileTime(&timerecordBadMonth, &i64Ns), OS_STS_BADARG);
    EXPECT_EQ(i64Ns, 7);
}

// The UTC calendar is computed, not asked of the runtime: it agrees with the system's over the
// whole range of file times (1678 to 2261) where the system converts, every century rule included,
// and the clock's record is the one of the same second.
TEST(TimeCalendarUtc, AgreesWithTheSystemCalendar)
{
    constexpr int64_t c_i64Step = 86400 * 3 + 3607; // wanders through days, hours and weekdays
    // The bounds are whole seconds inside the 64-bit limits, so multiplying by 1000000000 can't
    // overflow. With a step of 262807 seconds this makes about 70000 checks.
    for (int64_t i64Seconds = INT64_MIN / 1000000000 + 1; i64Seconds < INT64_MAX / 1000000000;
         i64Seconds += c_i64Step)
    {
        struct tm tmUtc = {};
        if (!OsTestSystemUtc(i64Seconds, &tmUtc))
        {
            continue;
        }
        OsTimeRecord timerecord = {};
        ASSERT_EQ(OS_STS_SUCCESS, OsTimeFromFileTime(&timerecord, i64Seconds * 1000000000));
        ASSERT_TRUE(timerecord.wYear == tmUtc.tm_year + 1900 &&
                    timerecord.wMonth == tmUtc.tm_mon + 1 && timerecord.wDay == tmUtc.tm_mday &&
                    timerecord.wDayOfWeek == tmUtc.tm_wday && timerecord.wHour == tmUtc.tm_hour &&
                    timerecord.wMinute == tmUtc.tm_min && timerecord.wSecond == tmUtc.tm_sec)
            << i64Seconds;
    }
    // The second may turn while the clock is read, so the record is matched against a reading on
    // either side of it.
    const time_t tBefore = std::time(nullptr);
    OsTimeRecord timerecord = {};
    ASSERT_EQ(OS_STS_SUCCESS, OsTimeGetSystem(&timerecord));
    const time_t tAfter = std::time(nullptr);
    struct tm tmBefore = {};
    struct tm tmAfter = {};
    ASSERT_TRUE(OsTestSystemUtc(tBefore, &tmBefore));
    ASSERT_TRUE(OsTestSystemUtc(tAfter, &tmAfter));
    EXPECT_TRUE(timerecord.wSecond == tmBefore.tm_sec || timerecord.wSecond == tmAfter.tm_sec);
    EXPECT_TRUE(timerecord.wYear == tmBefore.tm_year + 1900 ||
                timerecord.wYear == tmAfter.tm_year + 1900);
}

TEST(TimeSleep, NegativeReturnsAtOnceAndAPositiveTimeIsSlept)
{
    auto start = std::chrono::steady_clock::now();
    // A negative time must not be taken for an endless wait, as -1 is in COsThread::Wait.
    OsTimeSleep(-1);
    OsTimeSleep(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    start = std::chrono::steady_clock::now();
    OsTimeSleep(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

namespace
{

// The timer procedure only gets a data word: what it saw goes into this record.
struct TimerProbe
{
    std::atomic<int32_t> lCalls{0};
    std::atomic<int32_t> lData{0};
    std::atomic<int32_t> lReturn{0};
};
TimerProbe s_timerprobe;

int32_t TimerCount(int32_t a_lData)
{
    // Stored before the count goes up, so a test that has seen the call also sees its data.
    s_timerprobe.lData = a_lData;
    ++s_timerprobe.lCalls;
    // The test chooses the outcome: 0 keeps the timer going and a non-zero value ends it.
    return s_timerprobe.lReturn;
}

int32_t TimerOther(int32_t)
{
    return 1;
}

void TimerProbeReset(int32_t a_lReturn)
{
    s_timerprobe.lCalls = 0;
    s_timerprobe.lData = 0;
    s_timerprobe.lReturn = a_lReturn;
}

} // namespace

TEST(Timer, StartTimerRefusesAMissingPeriodOrProcedure)
{
    OsTestLog log;
    const struct
    {
        int32_t lPeriod;
        OSTIMERCALLBACK oscallback;
        const char* szMessage;
    } c_acase[] = {
        {0, TimerCount, "we don't timetravel, and we don't do a timer of 0..."},
        {-5, TimerCount, "we don't timetravel, and we don't do a timer of 0..."},
        {10, nullptr, "a_oscallbackTimer is null"},
    };
    for (const auto& startcase : c_acase)
    {
        COsTime ostime;
        EXPECT_EQ(OS_STS_FAIL, ostime.StartTimer(startcase.lPeriod, startcase.oscallback, 3));
        EXPECT_TRUE(log.Contains(startcase.szMessage)) << startcase.szMessage;
        EXPECT_EQ(1, ostime.IsTimerRunning());
        EXPECT_EQ(nullptr, ostime.GetTimerCallback());
        EXPECT_EQ(OS_STS_SUCCESS, ostime.StopTimer()) << "an idle timer stops quietly";
    }
}

TEST(Timer, ProcedureReturningNonZeroEndsItAfterOnePeriodAndItStartsAgain)
{
    OsTestLog log(1);
    TimerProbeReset(1);
    COsTime ostime;
    for (int32_t lRound = 1; lRound <= 2; ++lRound)
    {
        ASSERT_EQ(OS_STS_SUCCESS, ostime.StartTimer(20, TimerCount, 40 + lRound)) << lRound;
        ASSERT_TRUE(WaitUntil([&] { return ostime.IsTimerRunning() == 1; })) << lRound;
        // The count is not reset between rounds, so totals of 1 and then 2 mean one call in each
        // round; the data 41 and then 42 shows that the second start's value was used.
        EXPECT_EQ(lRound, s_timerprobe.lCalls) << lRound;
        EXPECT_EQ(40 + lRound, s_timerprobe.lData) << lRound;
        EXPECT_EQ(nullptr, ostime.GetTimerCallback());
        EXPECT_EQ(0, ostime.GetTimerData());
    }
    EXPECT_TRUE(log.Contains("OsTimerProcStart ended by callback..."));
    EXPECT_TRUE(log.Contains("thr>>> Exiting...<Timer>"));
}

TEST(Timer, RunsUntilStoppedAndRefusesASecondStart)
{
    OsTestLog log;
    TimerProbeReset(0);
    COsTime ostime;
    ASSERT_EQ(OS_STS_SUCCESS, ostime.StartTimer(5, TimerCount, 7));
    EXPECT_EQ(OS_STS_FAIL, ostime.StartTimer(1000, TimerOther, 8));
    EXPECT_TRUE(log.Contains("There's already a timer started on this object..."));
    EXPECT_EQ(TimerCount, ostime.GetTimerCallback());
    EXPECT_EQ(7, ostime.GetTimerData());

    ASSERT_TRUE(WaitUntil([] { return s_timerprobe.lCalls >= 3; }));
    EXPECT_EQ(2, ostime.IsTimerRunning());
    EXPECT_EQ(OS_STS_SUCCESS, ostime.StopTimer());
    ASSERT_TRUE(WaitUntil([&] { return ostime.IsTimerRunning() == 1; }));
    EXPECT_EQ(nullptr, ostime.GetTimerCallback());
    EXPECT_EQ(7, s_timerprobe.lData);
}

TEST(Timer, DestructionStopsAWaitingTimerWithoutWaitingForItsPeriod)
{
    TimerProbeReset(0);
    const auto start = std::chrono::steady_clock::now();
    {
        COsTime ostime;
        // Ten minutes per period: destruction has to wake the worker from its wait to finish
        // within the limit, and a count of 0 shows that stopping does not run the callback early.
        ASSERT_EQ(OS_STS_SUCCESS, ostime.StartTimer(600000, TimerCount, 1));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(0, s_timerprobe.lCalls);
}
