// Clocks, calendar conversion and sleeping.
#include "os_plat.h"
#include "os_win32.h"

namespace
{

constexpr int64_t OS_WIN32_100NS_PER_SECOND = 10000000;
constexpr int64_t OS_WIN32_100NS_PER_MS = 10000;

int64_t OsWin32FileTime100ns(const FILETIME& a_ft)
{
    return static_cast<int64_t>((static_cast<uint64_t>(a_ft.dwHighDateTime) << 32) |
                                a_ft.dwLowDateTime);
}

// Floor division: times before 1970 round down, so the millisecond stays within 0 to 999.
int64_t OsWin32FloorDiv(int64_t a_i64Value, int64_t a_i64Divisor)
{
    const int64_t i64Quotient = a_i64Value / a_i64Divisor;
    return a_i64Value % a_i64Divisor < 0 ? i64Quotient - 1 : i64Quotient;
}

// The performance counter and its frequency (counts per second, read once). Both are fixed at
// the system's start, and the counter never fails on systems since Windows XP.
int64_t OsWin32Counter()
{
    LARGE_INTEGER li;
    ::QueryPerformanceCounter(&li);
    return li.QuadPart;
}

int64_t OsWin32CounterFrequency()
{
    static const int64_t s_i64Frequency = []
    {
        LARGE_INTEGER li;
        ::QueryPerformanceFrequency(&li);
        return li.QuadPart;
    }();
    return s_i64Frequency;
}

} // namespace

void OsPlatClockNow(int64_t* a_pi64Seconds, int32_t* a_plMillisecond)
{
    FILETIME ft;
    ::GetSystemTimePreciseAsFileTime(&ft);
    const int64_t i64Since1970 = OsWin32FileTime100ns(ft) - OS_WIN32_EPOCH_DIFF_100NS;
    *a_pi64Seconds = OsWin32FloorDiv(i64Since1970, OS_WIN32_100NS_PER_SECOND);
    *a_plMillisecond = static_cast<int32_t>(
        (i64Since1970 - *a_pi64Seconds * OS_WIN32_100NS_PER_SECOND) / OS_WIN32_100NS_PER_MS);
    OsPlatSetLastError(0);
}

bool OsPlatCalendarLocal(int64_t a_i64Seconds, OsPlatCalendar* a_pcalendar)
{
    // File times count from 1601 and must stay below 2^63 (100 ns units): refuse what they can
    // not hold instead of letting the multiplication wrap.
    constexpr int64_t c_i64Earliest = -OS_WIN32_EPOCH_DIFF_100NS / OS_WIN32_100NS_PER_SECOND;
    constexpr int64_t c_i64Latest =
        (INT64_MAX - OS_WIN32_EPOCH_DIFF_100NS) / OS_WIN32_100NS_PER_SECOND;
    if (a_pcalendar == nullptr || a_i64Seconds < c_i64Earliest || a_i64Seconds > c_i64Latest)
    {
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    const uint64_t u64Utc =
        static_cast<uint64_t>(a_i64Seconds * OS_WIN32_100NS_PER_SECOND + OS_WIN32_EPOCH_DIFF_100NS);
    FILETIME ftUtc;
    ftUtc.dwLowDateTime = static_cast<DWORD>(u64Utc);
    ftUtc.dwHighDateTime = static_cast<DWORD>(u64Utc >> 32);
    // The time zone's rule for that date (daylight saving time as it was then), not the offset
    // in force now.
    SYSTEMTIME stUtc;
    SYSTEMTIME stLocal;
    if (!::FileTimeToSystemTime(&ftUtc, &stUtc) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &stUtc, &stLocal))
    {
        return OsWin32Result(false);
    }
    a_pcalendar->lYear = stLocal.wYear;
    a_pcalendar->lMonth = stLocal.wMonth;
    a_pcalendar->lDayOfWeek = stLocal.wDayOfWeek;
    a_pcalendar->lDay = stLocal.wDay;
    a_pcalendar->lHour = stLocal.wHour;
    a_pcalendar->lMinute = stLocal.wMinute;
    a_pcalendar->lSecond = stLocal.wSecond;
    a_pcalendar->lMillisecond = 0;
    return OsWin32ErrorResult(ERROR_SUCCESS);
}

int64_t OsPlatMonotonicMs()
{
    // Whole seconds and the rest apart, so the product can not overflow.
    const int64_t i64Counter = OsWin32Counter();
    const int64_t i64Frequency = OsWin32CounterFrequency();
    OsPlatSetLastError(0);
    return i64Counter / i64Frequency * 1000 + i64Counter % i64Frequency * 1000 / i64Frequency;
}

void OsPlatSleepMs(int32_t a_lMilliseconds)
{
    OsPlatSetLastError(0);
    if (a_lMilliseconds <= 0)
    {
        // The rest of the time slice goes to another ready thread.
        ::Sleep(0);
        return;
    }
    // The system's sleep follows its timer ticks and may end a little before the time asked
    // for: sleep again for what is left.
    const int64_t i64Frequency = OsWin32CounterFrequency();
    const int64_t i64End = OsWin32Counter() + a_lMilliseconds * i64Frequency / 1000 +
                           (a_lMilliseconds * i64Frequency % 1000 != 0 ? 1 : 0);
    for (int64_t i64Left = i64End - OsWin32Counter(); i64Left > 0;
         i64Left = i64End - OsWin32Counter())
    {
        ::Sleep(static_cast<DWORD>((i64Left * 1000 + i64Frequency - 1) / i64Frequency));
    }
}

void OsPlatYield()
{
    ::SwitchToThread();
}
