// Worker threads, ids and affinity.
#include "os_costhread.h"

#include "os_coslog.h"
#include "os_plat.h"

uint64_t OsThreadGetCurrentProcessId()
{
    return OsPlatProcessId();
}

uint64_t OsThreadGetCurrentThreadId()
{
    return OsPlatThreadId();
}

bool OsThreadExists(uint64_t a_u64ThreadId)
{
    return OsPlatThreadIdExists(a_u64ThreadId);
}

EOSSTS OsThreadForceAffinity(uint64_t a_u64Mask)
{
    (void)a_u64Mask;
    return OS_STS_SUCCESS;
}

void OsThreadSetDefaultAffinity(uint64_t a_u64Mask)
{
    (void)a_u64Mask;
}
