/*
 * Runs a worker that records what it sees in the probe until asked to stop.
 */
#include "os_testcosthread.h"

#include "os_plat.h"

uint32_t OsTestProcUntilStop(COsThread* a_posthread)
{
    OsTestProbe* pprobe = OsTestProbeOf(a_posthread);
    pprobe->pvArg = a_posthread->GetArg();
    pprobe->u64ThreadId = OsThreadGetCurrentThreadId();
    // Asks again after each wake, since an event alone is no stop.
    while (a_posthread->GetRequest() == OS_THREADREQUEST_RUN)
    {
        a_posthread->WaitForEvent(-1);
    }
    pprobe->lIdealProcessor = OsPlatThreadGetIdealProcessor(nullptr);
    pprobe->u64Affinity = a_posthread->GetAffinity();
    // Set last, so whoever sees it true finds the fields above filled.
    pprobe->bReturned = true;
    return 7;
}
