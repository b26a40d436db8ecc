// Events: manual- or auto-reset, unnamed; the record is the system's event handle.
#include "os_plat.h"
#include "os_win32.h"

namespace
{

// The record pointer is the handle itself under another type, so no memory stands behind it and it
// must not be dereferenced.
HANDLE OsWin32EventHandle(OsPlatEvent* a_pevent)
{
    return reinterpret_cast<HANDLE>(a_pevent);
}

} // namespace

OsPlatEvent* OsPlatEventCreate(bool a_bManualReset, bool a_bInitialState)
{
    // No security attributes: the handle is not inherited.
    HANDLE hEvent = ::CreateEventW(nullptr, a_bManualReset ? TRUE : FALSE,
                                   a_bInitialState ? TRUE : FALSE, nullptr);
    OsWin32Result(hEvent != nullptr);
    // A failed creation gives a null record, which set, reset and close ignore and a wait reports
    // as failed.
    return reinterpret_cast<OsPlatEvent*>(hEvent);
}

void OsPlatEventSet(OsPlatEvent* a_pevent)
{
    if (a_pevent != nullptr)
    {
        OsWin32Result(::SetEvent(OsWin32EventHandle(a_pevent)) != FALSE);
    }
}

void OsPlatEventReset(OsPlatEvent* a_pevent)
{
    if (a_pevent != nullptr)
    {
        OsWin32Result(::ResetEvent(OsWin32EventHandle(a_pevent)) != FALSE);
    }
}

EOSPLATWAIT OsPlatEventWait(OsPlatEvent* a_pevent, int32_t a_lMilliseconds)
{
    if (a_pevent == nullptr)
    {
        OsPlatSetLastError(ERROR_INVALID_HANDLE);
        return OS_PLATWAIT_FAILED;
    }
    // Any negative time, such as -1, waits without end; 0 tests the state and returns at once.
    const DWORD dwMilliseconds =
        a_lMilliseconds < 0 ? INFINITE : static_cast<DWORD>(a_lMilliseconds);
    switch (g_oswin32sys.pfnWaitForSingleObject(OsWin32EventHandle(a_pevent), dwMilliseconds))
    {
    // For an auto-reset event this wait has also used up the signal, so the next wait blocks until
    // another set.
    case WAIT_OBJECT_0:
        OsWin32Result(true);
        return OS_PLATWAIT_SIGNALLED;
    // Running out of time is an ordinary outcome, recorded as success like a signal.
    case WAIT_TIMEOUT:
        OsWin32Result(true);
        return OS_PLATWAIT_TIMEOUT;
    default:
        OsWin32Result(false);
        return OS_PLATWAIT_FAILED;
    }
}

void OsPlatEventClose(OsPlatEvent* a_pevent)
{
    if (a_pevent != nullptr)
    {
        OsWin32Result(::CloseHandle(OsWin32EventHandle(a_pevent)) != FALSE);
    }
}
