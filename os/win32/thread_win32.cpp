// Thread ids, threads started by the layer, the ideal processor and affinity.
#include <cstdlib>

#include "os_plat.h"
#include "os_win32.h"

uint64_t OsPlatThreadId()
{
    return ::GetCurrentThreadId();
}

bool OsPlatThreadIdExists(uint64_t)
{
    return true;
}

OsPlatThread* OsPlatThreadCreate(OSPLATTHREADPROC, void*)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

void OsPlatThreadResume(OsPlatThread*) {}

bool OsPlatThreadIsRunning(OsPlatThread*)
{
    return false;
}

bool OsPlatThreadGetExitCode(OsPlatThread*, uint32_t*)
{
    return false;
}

bool OsPlatThreadIsCurrent(OsPlatThread*)
{
    return false;
}

void OsPlatThreadClose(OsPlatThread*) {}

void OsPlatThreadExit(uint32_t a_u32ExitCode)
{
    ::ExitThread(a_u32ExitCode);
}

bool OsPlatCallGuarded(OSPLATTHREADPROC a_pfn, void* a_pvArg, uint32_t* a_pu32Result)
{
    *a_pu32Result = a_pfn(a_pvArg);
    return true;
}

bool OsPlatThreadSetIdealProcessor(OsPlatThread*, uint32_t)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

int32_t OsPlatThreadGetIdealProcessor(OsPlatThread*)
{
    return -1;
}

bool OsPlatThreadSetAffinity(OsPlatThread*, uint64_t)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}
