// Events: manual- or auto-reset, unnamed.
#include "os_plat.h"
#include "os_win32.h"

OsPlatEvent* OsPlatEventCreate(bool, bool)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

void OsPlatEventSet(OsPlatEvent*) {}

void OsPlatEventReset(OsPlatEvent*) {}

EOSPLATWAIT OsPlatEventWait(OsPlatEvent*, int32_t)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATWAIT_FAILED;
}

void OsPlatEventClose(OsPlatEvent*) {}
