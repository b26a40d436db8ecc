// The debugger question and hardware breakpoints on threads, through perf events.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/hw_breakpoint.h>
#include <linux/perf_event.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

// Tells whether a tracer is attached to the process, and places or removes hardware breakpoints on
// single threads. Each breakpoint is a perf event descriptor that lives in a slot of its thread's
// table entry; closing the descriptor takes the breakpoint away. OsPlatHwBpPlace returns the slot
// number that OsPlatHwBpRemove later needs, together with the same thread. Both hold one mutex
// while they search or change the table.
bool OsPlatDebuggerPresent()
{
    // A traced process shows its tracer's id in the TracerPid line of its status.
    char szStatus[8192];
    const char* pszTracer = OsPosixProcRead("/proc/self/status", szStatus, sizeof(szStatus))
                                ? OsPosixProcField(szStatus, "TracerPid")
                                : nullptr;
    // The field is a decimal process id, 0 when nobody traces the process.
    return pszTracer != nullptr && std::strtol(pszTracer, nullptr, 10) != 0;
}

namespace
{

constexpr int32_t OS_POSIX_HWBP_SLOTS = 4;
constexpr int32_t OS_POSIX_HWBP_THREADS = 64;

// The breakpoints of one thread: a perf event descriptor per slot, -1 when free.
struct OsPosixHwBpThread
{
    uint64_t u64ThreadId; // 0 = unused entry
    int aiFd[OS_POSIX_HWBP_SLOTS];
};

// Guards s_ahwbpthread; the helpers that take or return an entry do not lock, so their caller must
// hold it.
pthread_mutex_t s_mutexHwBp = PTHREAD_MUTEX_INITIALIZER;
OsPosixHwBpThread s_ahwbpthread[OS_POSIX_HWBP_THREADS];

// The slots are set to -1 as well as closed, so no descriptor number is closed a second time after
// the system has reused it.
void OsPosixHwBpFreeEntry(OsPosixHwBpThread* a_phwbpthread)
{
    for (int& iFd : a_phwbpthread->aiFd)
    {
        if (iFd >= 0)
        {
            g_osposixsys.pfnClose(iFd);
        }
        iFd = -1;
    }
    a_phwbpthread->u64ThreadId = 0;
}

bool OsPosixHwBpEntryEmpty(const OsPosixHwBpThread* a_phwbpthread)
{
    for (int iFd : a_phwbpthread->aiFd)
    {
        if (iFd >= 0)
        {
            return false;
        }
    }
    return true;
}

// The entry of a thread, created when a_bCreate; entries of threads that ended are freed on
// the way, so a thread id used again starts with four free slots.
OsPosixHwBpThread* OsPosixHwBpFind(uint64_t a_u64ThreadId, bool a_bCreate)
{
    OsPosixHwBpThread* phwbpthreadFree = nullptr;
    for (OsPosixHwBpThread& hwbpthread : s_ahwbpthread)
    {
        if (hwbpthread.u64ThreadId != 0 && !OsPlatThreadIdExists(hwbpthread.u64ThreadId))
        {
            OsPosixHwBpFreeEntry(&hwbpthread);
        }
        // Unused entries carry id 0, so a search for 0 would match one; both callers replace 0
        // with the calling thread's id first.
        if (hwbpthread.u64ThreadId == a_u64ThreadId)
        {
            return &hwbpthread;
        }
        // The free entry is only remembered, since the thread's own entry may still follow later
        // in the table.
        if (hwbpthread.u64ThreadId == 0 && phwbpthreadFree == nullptr)
        {
            phwbpthreadFree = &hwbpthread;
        }
    }
    if (!a_bCreate || phwbpthreadFree == nullptr)
    {
        return nullptr;
    }
    phwbpthreadFree->u64ThreadId = a_u64ThreadId;
    // The static table starts zeroed, and 0 would count as an open descriptor, so the slots must
    // become -1 before use.
    for (int& iFd : phwbpthreadFree->aiFd)
    {
        iFd = -1;
    }
    return phwbpthreadFree;
}

int OsPosixHwBpOpen(uint64_t a_u64ThreadId, uintptr_t a_uAddress, uint32_t a_u32Access,
                    uint32_t a_u32Length)
{
    static const uint64_t c_au64Length[] = {HW_BREAKPOINT_LEN_1, HW_BREAKPOINT_LEN_2,
                                            HW_BREAKPOINT_LEN_4, HW_BREAKPOINT_LEN_8};
    struct perf_event_attr attr;
    std::memset(&attr, 0, sizeof(attr));
    attr.type = PERF_TYPE_BREAKPOINT;
    attr.size = sizeof(attr);
    attr.bp_addr = a_uAddress;
    if (a_u32Access == 1 || a_u32Access == 2)
    {
        attr.bp_type = a_u32Access == 1 ? HW_BREAKPOINT_RW : HW_BREAKPOINT_W;
        // The length is a code, not a byte count: 0, 1, 2 and 3 select 1, 2, 4 and 8 bytes, and a
        // larger code falls back to 1.
        attr.bp_len = a_u32Length < 4 ? c_au64Length[a_u32Length] : c_au64Length[0];
    }
    else
    {
        attr.bp_type = HW_BREAKPOINT_X;
        attr.bp_len = sizeof(long); // the only length the kernel takes for execution
    }
    // A hit stops the thread with a trap, as a debug exception does; user space only.
    attr.sample_period = 1;
    attr.sigtrap = 1;
    // The kernel refuses sigtrap without this flag.
    attr.remove_on_exec = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    // The thread is watched on whichever processor it runs (-1), and the event joins no group
    // (-1).
    return static_cast<int>(::syscall(SYS_perf_event_open, &attr, static_cast<pid_t>(a_u64ThreadId),
                                      -1, -1, PERF_FLAG_FD_CLOEXEC));
}

} // namespace

EOSPLATHWBP OsPlatHwBpPlace(uint64_t a_u64ThreadId, uintptr_t a_uAddress, uint32_t a_u32Access,
                            uint32_t a_u32Length, uint32_t* a_pu32Slot)
{
    const uint64_t u64ThreadId = a_u64ThreadId == 0 ? OsPlatThreadId() : a_u64ThreadId;
    if (a_pu32Slot == nullptr || !OsPlatThreadIdExists(u64ThreadId))
    {
        errno = a_pu32Slot == nullptr ? EINVAL : ESRCH;
        OsPosixResult(false);
        return OS_PLATHWBP_REFUSED;
    }
    ::pthread_mutex_lock(&s_mutexHwBp);
    OsPosixHwBpThread* phwbpthread = OsPosixHwBpFind(u64ThreadId, true);
    if (phwbpthread == nullptr)
    {
        ::pthread_mutex_unlock(&s_mutexHwBp);
        errno = ENOSPC;
        OsPosixResult(false);
        return OS_PLATHWBP_REFUSED;
    }
    int32_t lSlot = 0;
    while (lSlot < OS_POSIX_HWBP_SLOTS && phwbpthread->aiFd[lSlot] >= 0)
    {
        ++lSlot;
    }
    // Four breakpoints already in place are an answer of their own, not an error, so success is
    // recorded.
    if (lSlot == OS_POSIX_HWBP_SLOTS)
    {
        ::pthread_mutex_unlock(&s_mutexHwBp);
        OsPosixResult(true);
        return OS_PLATHWBP_FULL;
    }
    const int iFd = OsPosixHwBpOpen(u64ThreadId, a_uAddress, a_u32Access, a_u32Length);
    // Saved at once, so that the clean-up and the unlock cannot replace the reason the open
    // failed.
    const int iErrno = errno;
    if (iFd >= 0)
    {
        phwbpthread->aiFd[lSlot] = iFd;
        *a_pu32Slot = static_cast<uint32_t>(lSlot);
    }
    else if (OsPosixHwBpEntryEmpty(phwbpthread))
    {
        // An entry made just for this failed call is given back, or it would occupy one of the 64
        // without a breakpoint. Its slots are all -1 already.
        phwbpthread->u64ThreadId = 0;
    }
    ::pthread_mutex_unlock(&s_mutexHwBp);
    errno = iErrno;
    return OsPosixResult(iFd >= 0) ? OS_PLATHWBP_PLACED : OS_PLATHWBP_REFUSED;
}

bool OsPlatHwBpRemove(uint64_t a_u64ThreadId, uint32_t a_u32Slot)
{
    const uint64_t u64ThreadId = a_u64ThreadId == 0 ? OsPlatThreadId() : a_u64ThreadId;
    ::pthread_mutex_lock(&s_mutexHwBp);
    OsPosixHwBpThread* phwbpthread = OsPosixHwBpFind(u64ThreadId, false);
    // The slot number is checked before it indexes aiFd; an unknown thread, a slot of 4 or more
    // and a free slot all end in EINVAL.
    const bool bPlaced = phwbpthread != nullptr && a_u32Slot < OS_POSIX_HWBP_SLOTS &&
                         phwbpthread->aiFd[a_u32Slot] >= 0;
    if (bPlaced)
    {
        g_osposixsys.pfnClose(phwbpthread->aiFd[a_u32Slot]);
        phwbpthread->aiFd[a_u32Slot] = -1;
        // The entry is released with its last breakpoint, which makes room for another thread.
        if (OsPosixHwBpEntryEmpty(phwbpthread))
        {
            phwbpthread->u64ThreadId = 0;
        }
    }
    ::pthread_mutex_unlock(&s_mutexHwBp);
    errno = bPlaced ? 0 : EINVAL;
    return OsPosixResult(bPlaced);
}
