// The running process, child processes, the process list, services and power.
#include "os_plat.h"
#include "os_win32.h"

uint64_t OsPlatProcessId()
{
    return ::GetCurrentProcessId();
}

bool OsPlatProcessSingleThreaded()
{
    return false;
}

bool OsPlatIntegrityHigh()
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

OsPlatProcess* OsPlatProcessSpawn(const char*, const char* const*, const char*)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

uint64_t OsPlatProcessChildId(const OsPlatProcess*)
{
    return 0;
}

EOSPLATWAIT OsPlatProcessWait(OsPlatProcess*, int32_t, uint32_t*)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATWAIT_FAILED;
}

bool OsPlatProcessKill(OsPlatProcess*)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

void OsPlatProcessClose(OsPlatProcess*) {}

bool OsPlatProcessList(OSPLATPROCESSVISIT, void*)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatServiceProcessId(const char*, uint64_t* a_pu64ProcessId)
{
    *a_pu64ProcessId = 0;
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatPowerSuspend(bool, int64_t)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}
