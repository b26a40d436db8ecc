// Debugger presence and hardware breakpoints (stub until the section is written).
#include "os_plat.h"
#include "os_win32.h"

bool OsPlatDebuggerPresent()
{
    return false;
}
EOSPLATHWBP OsPlatHwBpPlace(uint64_t, uintptr_t, uint32_t, uint32_t, uint32_t*)
{
    OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATHWBP_REFUSED;
}
bool OsPlatHwBpRemove(uint64_t, uint32_t)
{
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
