// Clocks, calendar and sleeping (stub until the section is written).
#include "os_plat.h"
#include "os_win32.h"

void OsPlatClockNow(int64_t* a_pi64Seconds, int32_t* a_plMillisecond)
{
    *a_pi64Seconds = 0;
    *a_plMillisecond = 0;
}
bool OsPlatCalendarLocal(int64_t, OsPlatCalendar*)
{
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
int64_t OsPlatMonotonicMs()
{
    return static_cast<int64_t>(::GetTickCount64());
}
void OsPlatSleepMs(int32_t a_lMilliseconds)
{
    ::Sleep(a_lMilliseconds > 0 ? static_cast<DWORD>(a_lMilliseconds) : 0);
}
void OsPlatYield()
{
    ::SwitchToThread();
}
