// Calendar records from the local and UTC clocks, the 17-digit time text, record comparison
// in milliseconds, the guarded sleep and the periodic timer.
#include "os_costime.h"

#include <atomic>

#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cosstring.h"
#include "os_costhread.h"
#include "os_plat.h"

namespace
{

// Converts between clock times, calendar records and nanosecond file times, and calls a procedure
// periodically on a thread of its own. UTC and file times go through milliseconds since 1970 and
// integer date arithmetic, while local time takes its calendar from the platform.
// OsTimeDaysFromCivil and OsTimeCivilFromDays undo each other, so a change to one needs the
// matching change in the other. For the timer, StartTimer fills the shared COsTimeImpl before the
// thread starts, the loop reads it each round, and OsTimerProcStart clears it when the loop is
// over.
constexpr int64_t c_i64MsPerDay = 86400000;

void OsTimeFromCalendar(const OsPlatCalendar& a_calendar, OsTimeRecord* a_ptimerecord)
{
    a_ptimerecord->wYear = static_cast<uint16_t>(a_calendar.lYear);
    a_ptimerecord->wMonth = static_cast<uint16_t>(a_calendar.lMonth);
    a_ptimerecord->wDayOfWeek = static_cast<uint16_t>(a_calendar.lDayOfWeek);
    a_ptimerecord->wDay = static_cast<uint16_t>(a_calendar.lDay);
    a_ptimerecord->wHour = static_cast<uint16_t>(a_calendar.lHour);
    a_ptimerecord->wMinute = static_cast<uint16_t>(a_calendar.lMinute);
    // A leap second reads as the last second of its minute.
    a_ptimerecord->wSecond =
        static_cast<uint16_t>(a_calendar.lSecond > 59 ? 59 : a_calendar.lSecond);
    a_ptimerecord->wMilliseconds = static_cast<uint16_t>(a_calendar.lMillisecond);
}

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
int64_t OsTimeDaysFromCivil(int64_t a_i64Year, uint32_t a_u32Month, uint32_t a_u32Day)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. 1970-01-01 becomes year 1969, era 4, year of era 369, day of year 306, day
    // of era 135080, and 4 * 146097 + 135080 - 719468 is 0.
    a_i64Year -= a_u32Month <= 2 ? 1 : 0;
    // The -399 makes the division round down for negative years: year -1 gives era -1 and year of
    // era 399, never a negative remainder.
    const int64_t i64Era = (a_i64Year >= 0 ? a_i64Year : a_i64Year - 399) / 400;
    const uint32_t u32YearOfEra = static_cast<uint32_t>(a_i64Year - i64Era * 400);
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31
    // for April, 61 for May, 306 for January.
    const uint32_t u32DayOfYear =
        (153 * (a_u32Month > 2 ? a_u32Month - 3 : a_u32Month + 9) + 2) / 5 + a_u32Day - 1;
    const uint32_t u32DayOfEra =
        u32YearOfEra * 365 + u32YearOfEra / 4 - u32YearOfEra / 100 + u32DayOfYear;
    // 146097 days make up 400 years, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return i64Era * 146097 + static_cast<int64_t>(u32DayOfEra) - 719468;
}

// Milliseconds since 1970 of a record read as a plain calendar value (no time zone).
int64_t OsTimeRecordMs(const OsTimeRecord* a_ptimerecord)
{
    const int64_t i64Days =
        OsTimeDaysFromCivil(a_ptimerecord->wYear, a_ptimerecord->wMonth, a_ptimerecord->wDay);
    const int64_t i64Seconds =
        ((i64Days * 24 + a_ptimerecord->wHour) * 60 + a_ptimerecord->wMinute) * 60 +
        a_ptimerecord->wSecond;
    return i64Seconds * 1000 + a_ptimerecord->wMilliseconds;
}

// The civil date of a day counted from 1970-01-01 (proleptic Gregorian calendar).
void OsTimeCivilFromDays(int64_t a_i64Days, OsTimeRecord* a_ptimerecord)
{
    // Moves the origin to 0000-03-01. Day 0 becomes 719468, era 4, day of era 135080, year of era
    // 369, day of year 306 and month index 10, which reads back as 1970-01-01.
    a_i64Days += 719468;
    const int64_t i64Era = (a_i64Days >= 0 ? a_i64Days : a_i64Days - 146096) / 146097;
    const uint32_t u32DayOfEra = static_cast<uint32_t>(a_i64Days - i64Era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 gives 145999 / 365 = 399, where without it 146000 / 365 would give 400.
    const uint32_t u32YearOfEra =
        (u32DayOfEra - u32DayOfEra / 1460 + u32DayOfEra / 36524 - u32DayOfEra / 146096) / 365;
    const uint32_t u32DayOfYear =
        u32DayOfEra - (365 * u32YearOfEra + u32YearOfEra / 4 - u32YearOfEra / 100);
    const uint32_t u32MonthIndex = (5 * u32DayOfYear + 2) / 153;
    const uint32_t u32Month = u32MonthIndex < 10 ? u32MonthIndex + 3 : u32MonthIndex - 9;
    // January and February were counted to the previous March-based year, so they get the one year
    // back.
    const int64_t i64Year = static_cast<int64_t>(u32YearOfEra) + i64Era * 400 + (u32Month <= 2);
    a_ptimerecord->wYear = static_cast<uint16_t>(i64Year);
    a_ptimerecord->wMonth = static_cast<uint16_t>(u32Month);
    a_ptimerecord->wDay = static_cast<uint16_t>(u32DayOfYear - (153 * u32MonthIndex + 2) / 5 + 1);
    // 1970-01-01 was a Thursday (4).
    a_ptimerecord->wDayOfWeek = static_cast<uint16_t>(((a_i64Days - 719468) % 7 + 11) % 7);
}

// The UTC record of a time in milliseconds since 1970-01-01.
void OsTimeFromMs(int64_t a_i64Ms, OsTimeRecord* a_ptimerecord)
{
    // Floor division, so a time before 1970 falls into the right day.
    const int64_t i64Days = a_i64Ms / c_i64MsPerDay - (a_i64Ms % c_i64MsPerDay < 0 ? 1 : 0);
    // Never negative, because the day was rounded down: -1 ms is day -1 with 86399999 ms, that is
    // 23:59:59.999.
    const int64_t i64MsOfDay = a_i64Ms - i64Days * c_i64MsPerDay;
    OsTimeRecord timerecord = {};
    OsTimeCivilFromDays(i64Days, &timerecord);
    timerecord.wHour = static_cast<uint16_t>(i64MsOfDay / 3600000);
    timerecord.wMinute = static_cast<uint16_t>(i64MsOfDay / 60000 % 60);
    timerecord.wSecond = static_cast<uint16_t>(i64MsOfDay / 1000 % 60);
    timerecord.wMilliseconds = static_cast<uint16_t>(i64MsOfDay % 1000);
    *a_ptimerecord = timerecord;
}

bool OsTimeRecordValid(const OsTimeRecord* a_ptimerecord)
{
    // Checks each field by itself, not the day against its month, and leaves wDayOfWeek out. 31
    // April therefore passes, and OsTimeRecordMs reads it as 1 May.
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
    // 0 stands for the current time, so the first second of 1970 cannot be asked for. A time given
    // by the caller has whole seconds and gets 0 milliseconds.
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
    // The conversion received only seconds, so the milliseconds are put in afterwards.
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
    // Computed, as a file time is: the runtime's UTC conversion reads the time zone's file first.
    OsTimeFromMs(i64Seconds * 1000 + lMillisecond, a_ptimerecord);
    return OS_STS_SUCCESS;
}

// Anything finer than a millisecond is lost: -1 ns becomes -1 ms, which is 1969-12-31
// 23:59:59.999.
EOSSTS OsTimeFromFileTime(OsTimeRecord* a_ptimerecord, int64_t a_i64Nanoseconds)
{
    if (a_ptimerecord == nullptr)
    {
        return OS_STS_BADARG;
    }
    // Floor division, so a time before 1970 falls into the right millisecond.
    OsTimeFromMs(a_i64Nanoseconds / 1000000 - (a_i64Nanoseconds % 1000000 < 0 ? 1 : 0),
                 a_ptimerecord);
    return OS_STS_SUCCESS;
}

EOSSTS OsTimeToFileTime(const OsTimeRecord* a_ptimerecord, int64_t* a_pi64Nanoseconds)
{
    // A signed 64-bit count of nanoseconds reaches from 1677 to 2262, both only in part, so just
    // the whole years between them are accepted. On a bad argument the output stays untouched.
    if (a_ptimerecord == nullptr || a_pi64Nanoseconds == nullptr ||
        !OsTimeRecordValid(a_ptimerecord) || a_ptimerecord->wYear < 1678 ||
        a_ptimerecord->wYear > 2261)
    {
        return OS_STS_BADARG;
    }
    *a_pi64Nanoseconds = OsTimeRecordMs(a_ptimerecord) * 1000000;
    // The record was read as UTC; one from OsTimeGetLocal would be off by its zone's offset.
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
    // 19 is the smallest size accepted: the print below is given one byte less, and 18 bytes hold
    // 17 digits and the closing zero.
    if (a_lTimeSize <= 18)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_lTimeSize must be at least 18...%d", a_lTimeSize);
        return OS_STS_FAIL;
    }
    // Clearing comes before the record is checked, so a refused record leaves an empty text
    // instead of an old one.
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
    // 2024-03-05 07:08:09.010 becomes 20240305070809010. The fixed widths make such texts sort in
    // order of time.
    int iWritten = SStrPrintf(
        a_szTime, static_cast<uint32_t>(a_lTimeSize - 1), "%04d%02d%02d%02d%02d%02d%03d",
        a_ptimerecord->wYear, a_ptimerecord->wMonth, a_ptimerecord->wDay, a_ptimerecord->wHour,
        a_ptimerecord->wMinute, a_ptimerecord->wSecond, a_ptimerecord->wMilliseconds);
    return iWritten == 17 ? OS_STS_SUCCESS : OS_STS_FAIL;
}

// Returns A minus B in milliseconds, positive when A is later. The -1 for a null argument looks
// the same as A being one millisecond earlier.
int64_t OsTimeCompare(const OsTimeRecord* a_ptimerecordA, const OsTimeRecord* a_ptimerecordB)
{
    if (a_ptimerecordA == nullptr || a_ptimerecordB == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "argument is null...");
        return -1;
    }
    const OsTimeRecord& a = *a_ptimerecordA;
    const OsTimeRecord& b = *a_ptimerecordB;
    // On the same date the days cancel out, so the date arithmetic is skipped. For times in range
    // the difference is at most 86399999, which fits 32 bits.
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

// The timer's thread and what it calls. The fields are read by the owner while the timer
// thread clears them at its end, so they are atomic.
class COsTimeImpl
{
public:
    COsThread m_osthreadTimer;
    std::atomic<int32_t> m_lPeriod{0};
    std::atomic<OSTIMERCALLBACK> m_oscallbackTimer{nullptr};
    std::atomic<int32_t> m_lData{0};
};

namespace
{

void OsTimeReportNull()
{
    OSLOG(OS_LOGFLAG_ASSERT, "m_postimeimpl is null...");
}

// Used when the timer thread finishes and when its start fails; afterwards GetTimerCallback
// returns null and GetTimerData 0.
void OsTimerClear(COsTimeImpl* a_pimpl)
{
    a_pimpl->m_lPeriod = 0;
    a_pimpl->m_lData = 0;
    a_pimpl->m_oscallbackTimer = nullptr;
}

// OsPlatCallGuarded hands over a single pointer, so both are bundled. The bundle lives on the
// stack of OsTimerProcStart, which outlasts the loop.
struct OsTimerLoopArg
{
    COsThread* posthread;
    COsTimeImpl* pimpl;
};

bool OsTimerStopRequested(COsThread* a_posthread)
{
    if (a_posthread->GetRequest() == OS_THREADREQUEST_RUN)
    {
        return false;
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "OsTimerProcStart exiting...");
    return true;
}

// Waits one period at a time and calls the procedure until asked to stop or told to end.
uint32_t OsTimerLoop(void* a_pvArg)
{
    COsThread* posthread = static_cast<OsTimerLoopArg*>(a_pvArg)->posthread;
    COsTimeImpl* pimpl = static_cast<OsTimerLoopArg*>(a_pvArg)->pimpl;
    for (;;)
    {
        // Catches a stop requested while the procedure was running, before another period is
        // waited for.
        if (OsTimerStopRequested(posthread))
        {
            return 0;
        }
        // Serves as a sleep that can be interrupted: only a timeout leads to a call. The period
        // starts anew after each call, so 100 ms with a procedure that takes 30 ms gives a call
        // about every 130 ms.
        const EOSSTS eossts = posthread->WaitForEvent(pimpl->m_lPeriod);
        if (OsTimerStopRequested(posthread))
        {
            return 0;
        }
        switch (eossts)
        {
        case OS_STS_SUCCESS:
            OSLOGDEBUG(OS_LOGFLAG_DEBUG, "OsTimerProcStart exiting...");
            return 0;
        case OS_STS_FAIL:
            OSLOG(OS_LOGFLAG_ERROR, "OsTimerProcStart failed...");
            return 0;
        case OS_STS_TIMEOUT:
            break;
        default:
            OSLOG(OS_LOGFLAG_ERROR, "OsTimerProcStart unknown error...%d",
                  static_cast<int>(eossts));
            return 0;
        }
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "OsTimerProcStart running callback...");
        const OSTIMERCALLBACK oscallback = pimpl->m_oscallbackTimer;
        // A result other than 0 lets the procedure end its own timer.
        if (oscallback(pimpl->m_lData) != 0)
        {
            OSLOGDEBUG(OS_LOGFLAG_DEBUG, "OsTimerProcStart ended by callback...");
            return 0;
        }
    }
}

} // namespace

// The pointer is null if the allocation fails, which is why the methods test it before use.
COsTime::COsTime() : m_postimeimpl(OSMEMNEW(COsTimeImpl)) {}

COsTime::~COsTime()
{
    if (m_postimeimpl == nullptr)
    {
        return;
    }
    // The timer thread uses this object: it ends before the object goes.
    m_postimeimpl->m_osthreadTimer.Stop(0);
    OSMEMDELETE(m_postimeimpl);
}

EOSSTS COsTime::StartTimer(int32_t a_lPeriod, OSTIMERCALLBACK a_oscallbackTimer, int32_t a_lData)
{
    if (m_postimeimpl == nullptr)
    {
        OsTimeReportNull();
        return OS_STS_FAIL;
    }
    if (a_lPeriod <= 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "we don't timetravel, and we don't do a timer of 0...");
        return OS_STS_FAIL;
    }
    if (a_oscallbackTimer == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_oscallbackTimer is null");
        return OS_STS_FAIL;
    }
    // A timer thread that ended without reporting stopped (an exception in the procedure)
    // does not block a new start; the thread object releases it.
    COsThread& osthread = m_postimeimpl->m_osthreadTimer;
    // Both conditions must hold to refuse: a state other than stopped alone may be left over from
    // a thread that has already ended.
    if (osthread.GetState() != OS_THREADSTATE_STOPPED && osthread.IsAlive() == 2)
    {
        OSLOG(OS_LOGFLAG_ERROR, "There's already a timer started on this object...");
        return OS_STS_FAIL;
    }
    // Set before Start, because the new thread reads them at once.
    m_postimeimpl->m_lPeriod = a_lPeriod;
    m_postimeimpl->m_oscallbackTimer = a_oscallbackTimer;
    m_postimeimpl->m_lData = a_lData;
    // The thread gets this object's address and fetches it through GetArg, so the object must stay
    // in place while the timer runs.
    const EOSSTS eossts = osthread.Start("Timer", OsTimerProcStart, this);
    if (eossts != OS_STS_SUCCESS)
    {
        // Keeps the getters from returning the values of a timer that did not start.
        OsTimerClear(m_postimeimpl);
    }
    return eossts;
}

EOSSTS COsTime::StopTimer()
{
    if (m_postimeimpl == nullptr)
    {
        OsTimeReportNull();
        return OS_STS_FAIL;
    }
    // Only places the request and returns. A procedure already running finishes first, so the
    // thread may still be alive after this; IsTimerRunning tells.
    m_postimeimpl->m_osthreadTimer.SetRequest(OS_THREADREQUEST_STOP, 1);
    return OS_STS_SUCCESS;
}

OSTIMERCALLBACK COsTime::GetTimerCallback()
{
    if (m_postimeimpl == nullptr)
    {
        OsTimeReportNull();
        return nullptr;
    }
    return m_postimeimpl->m_oscallbackTimer;
}

int32_t COsTime::GetTimerData()
{
    if (m_postimeimpl == nullptr)
    {
        OsTimeReportNull();
        return 0;
    }
    return m_postimeimpl->m_lData;
}

int32_t COsTime::IsTimerRunning()
{
    if (m_postimeimpl == nullptr)
    {
        OsTimeReportNull();
        // Not 0: StartTimer takes 2 as alive, so callers should compare with 2 and not test for
        // non-zero.
        return 1;
    }
    return m_postimeimpl->m_osthreadTimer.IsAlive();
}

uint32_t OsTimerProcStart(COsThread* a_posthread)
{
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "OsTimerProcStart started...");
    COsTime* postime =
        a_posthread == nullptr ? nullptr : static_cast<COsTime*>(a_posthread->GetArg());
    if (postime == nullptr || postime->m_postimeimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_pvArg is NULL...");
        return 0;
    }
    COsTimeImpl* pimpl = postime->m_postimeimpl;
    OsTimerLoopArg arg = {a_posthread, pimpl};
    uint32_t u32Result = 0;
    // An exception in the procedure ends up here as a false result, so the fields are still
    // cleared.
    const bool bReturned = OsPlatCallGuarded(OsTimerLoop, &arg, &u32Result);
    // Comes before Exit: once the thread reports stopped, a new StartTimer may fill these fields,
    // and clearing them later would wipe its values.
    OsTimerClear(pimpl);
    if (!bReturned)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Exception in OsTimerProcStart...");
        // Leaves without Exit, so the state may not read stopped; StartTimer allows for this by
        // also asking IsAlive.
        return 0;
    }
    a_posthread->Exit();
    return 0;
}
