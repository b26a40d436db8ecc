// Process and thread ids, events, threads, affinity and hardware breakpoints.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <linux/hw_breakpoint.h>
#include <linux/perf_event.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

// ---- process and thread ids ----

uint64_t OsPlatProcessId()
{
    return static_cast<uint64_t>(::getpid());
}

uint64_t OsPlatThreadId()
{
    // The kernel's thread id, read once per thread.
    thread_local uint64_t t_u64ThreadId = static_cast<uint64_t>(::syscall(SYS_gettid));
    return t_u64ThreadId;
}

bool OsPlatThreadIdExists(uint64_t a_u64ThreadId)
{
    if (a_u64ThreadId == 0 || a_u64ThreadId > 0x7fffffffu)
    {
        return false;
    }
    char szPath[64];
    std::snprintf(szPath, sizeof(szPath), "/proc/self/task/%llu",
                  static_cast<unsigned long long>(a_u64ThreadId));
    // Only a definite "no such entry" means the thread is gone; when /proc can not answer, the
    // thread is taken to exist, so its resources are never handed to another.
    struct stat st;
    return ::stat(szPath, &st) == 0 || errno != ENOENT;
}

// ---- events ----

struct OsPlatEvent
{
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool bManualReset;
    bool bSignalled;
};

namespace
{

// Records a pthread result code (0 = success) as the calling thread's last error.
bool OsPosixPthreadResult(int a_iResult)
{
    if (a_iResult != 0)
    {
        errno = a_iResult;
    }
    return OsPosixResult(a_iResult == 0);
}

struct timespec OsPosixDeadline(int32_t a_lMilliseconds)
{
    struct timespec ts = {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += a_lMilliseconds / 1000;
    ts.tv_nsec += static_cast<long>(a_lMilliseconds % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L)
    {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

} // namespace

OsPlatEvent* OsPlatEventCreate(bool a_bManualReset, bool a_bInitialState)
{
    OsPlatEvent* pevent = new (std::nothrow) OsPlatEvent;
    if (pevent == nullptr)
    {
        errno = ENOMEM;
        OsPosixResult(false);
        return nullptr;
    }
    pthread_condattr_t condattr;
    ::pthread_condattr_init(&condattr);
    ::pthread_condattr_setclock(&condattr, CLOCK_MONOTONIC);
    const int iCond = ::pthread_cond_init(&pevent->cond, &condattr);
    ::pthread_condattr_destroy(&condattr);
    if (iCond != 0)
    {
        delete pevent;
        OsPosixPthreadResult(iCond);
        return nullptr;
    }
    ::pthread_mutex_init(&pevent->mutex, nullptr);
    pevent->bManualReset = a_bManualReset;
    pevent->bSignalled = a_bInitialState;
    OsPosixResult(true);
    return pevent;
}

void OsPlatEventSet(OsPlatEvent* a_pevent)
{
    if (a_pevent == nullptr)
    {
        return;
    }
    ::pthread_mutex_lock(&a_pevent->mutex);
    a_pevent->bSignalled = true;
    if (a_pevent->bManualReset)
    {
        ::pthread_cond_broadcast(&a_pevent->cond);
    }
    else
    {
        ::pthread_cond_signal(&a_pevent->cond);
    }
    ::pthread_mutex_unlock(&a_pevent->mutex);
    OsPosixResult(true);
}

void OsPlatEventReset(OsPlatEvent* a_pevent)
{
    if (a_pevent == nullptr)
    {
        return;
    }
    ::pthread_mutex_lock(&a_pevent->mutex);
    a_pevent->bSignalled = false;
    ::pthread_mutex_unlock(&a_pevent->mutex);
    OsPosixResult(true);
}

EOSPLATWAIT OsPlatEventWait(OsPlatEvent* a_pevent, int32_t a_lMilliseconds)
{
    if (a_pevent == nullptr)
    {
        errno = EINVAL;
        OsPosixResult(false);
        return OS_PLATWAIT_FAILED;
    }
    const struct timespec tsDeadline = OsPosixDeadline(a_lMilliseconds < 0 ? 0 : a_lMilliseconds);
    int iResult = 0;
    ::pthread_mutex_lock(&a_pevent->mutex);
    while (!a_pevent->bSignalled && iResult == 0 && a_lMilliseconds != 0)
    {
        iResult = a_lMilliseconds < 0
                      ? ::pthread_cond_wait(&a_pevent->cond, &a_pevent->mutex)
                      : ::pthread_cond_timedwait(&a_pevent->cond, &a_pevent->mutex, &tsDeadline);
    }
    const bool bSignalled = a_pevent->bSignalled;
    if (bSignalled && !a_pevent->bManualReset)
    {
        a_pevent->bSignalled = false;
    }
    ::pthread_mutex_unlock(&a_pevent->mutex);
    OsPosixResult(true);
    if (bSignalled)
    {
        return OS_PLATWAIT_SIGNALLED;
    }
    return iResult == 0 || iResult == ETIMEDOUT ? OS_PLATWAIT_TIMEOUT : OS_PLATWAIT_FAILED;
}

void OsPlatEventClose(OsPlatEvent* a_pevent)
{
    if (a_pevent == nullptr)
    {
        return;
    }
    ::pthread_cond_destroy(&a_pevent->cond);
    ::pthread_mutex_destroy(&a_pevent->mutex);
    delete a_pevent;
}

// ---- threads ----

// One record per thread started here. Two references: the creator's handle and the thread
// itself; whichever lets go last frees it, so a detached thread never writes into freed memory.
struct OsPlatThread
{
    pthread_t thread;
    OSPLATTHREADPROC pfn;
    void* pvArg;
    OsPlatEvent* peventGate; // holds the thread before its code until resumed
    std::atomic<bool> bResumed;
    std::atomic<bool> bSkip; // let go without running its code
    std::atomic<uint64_t> u64ThreadId;
    std::atomic<int32_t> lIdealProcessor;
    std::atomic<uint32_t> u32ExitCode;
    std::atomic<bool> bEnded;
    std::atomic<int32_t> lReferences;
};

namespace
{

// The record of the calling thread when this layer started it.
thread_local OsPlatThread* t_pthreadSelf = nullptr;
// The ideal processor of a calling thread that this layer did not start.
thread_local int32_t t_lIdealProcessor = -1;

void OsPosixThreadRelease(OsPlatThread* a_pthread)
{
    if (a_pthread->lReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        OsPlatEventClose(a_pthread->peventGate);
        delete a_pthread;
    }
}

// Marks the record ended when the thread's code returns or the thread exits by unwinding.
class COsPosixThreadEnd
{
public:
    explicit COsPosixThreadEnd(OsPlatThread* a_pthread) : m_pthread(a_pthread) {}
    ~COsPosixThreadEnd()
    {
        m_pthread->bEnded.store(true, std::memory_order_release);
        OsPosixThreadRelease(m_pthread);
    }
    COsPosixThreadEnd(const COsPosixThreadEnd&) = delete;
    COsPosixThreadEnd& operator=(const COsPosixThreadEnd&) = delete;

private:
    OsPlatThread* m_pthread;
};

void* OsPosixThreadMain(void* a_pvRecord)
{
    OsPlatThread* pthread = static_cast<OsPlatThread*>(a_pvRecord);
    t_pthreadSelf = pthread;
    pthread->u64ThreadId.store(OsPlatThreadId(), std::memory_order_release);
    COsPosixThreadEnd end(pthread);
    OsPlatEventWait(pthread->peventGate, -1);
    if (!pthread->bSkip.load(std::memory_order_acquire))
    {
        pthread->u32ExitCode.store(pthread->pfn(pthread->pvArg), std::memory_order_relaxed);
    }
    return nullptr;
}

bool OsPosixThreadEnded(OsPlatThread* a_pthread)
{
    return a_pthread->bEnded.load(std::memory_order_acquire);
}

// The kernel id behind a handle, or of the calling thread (0, the system calls' "myself").
bool OsPosixThreadTarget(OsPlatThread* a_pthread, pid_t* a_ptid)
{
    *a_ptid = 0;
    if (a_pthread == nullptr || a_pthread == t_pthreadSelf)
    {
        return true;
    }
    const uint64_t u64ThreadId = a_pthread->u64ThreadId.load(std::memory_order_acquire);
    if (OsPosixThreadEnded(a_pthread) || u64ThreadId == 0)
    {
        errno = ESRCH;
        return false;
    }
    *a_ptid = static_cast<pid_t>(u64ThreadId);
    return true;
}

std::atomic<int32_t>* OsPosixIdealSlot(OsPlatThread* a_pthread)
{
    OsPlatThread* pthread = a_pthread == nullptr ? t_pthreadSelf : a_pthread;
    return pthread == nullptr ? nullptr : &pthread->lIdealProcessor;
}

} // namespace

OsPlatThread* OsPlatThreadCreate(OSPLATTHREADPROC a_pfn, void* a_pvArg)
{
    OsPlatThread* pthread = new (std::nothrow) OsPlatThread;
    if (pthread == nullptr)
    {
        errno = ENOMEM;
        OsPosixResult(false);
        return nullptr;
    }
    pthread->pfn = a_pfn;
    pthread->pvArg = a_pvArg;
    pthread->peventGate = OsPlatEventCreate(true, false);
    pthread->bResumed = false;
    pthread->bSkip = false;
    pthread->u64ThreadId = 0;
    pthread->lIdealProcessor = -1;
    pthread->u32ExitCode = 0;
    pthread->bEnded = false;
    pthread->lReferences = 2;
    if (pthread->peventGate == nullptr)
    {
        delete pthread;
        return nullptr;
    }
    const int iResult =
        g_osposixsys.pfnThreadCreate(&pthread->thread, nullptr, OsPosixThreadMain, pthread);
    if (iResult != 0)
    {
        OsPlatEventClose(pthread->peventGate);
        delete pthread;
        OsPosixPthreadResult(iResult);
        return nullptr;
    }
    OsPosixResult(true);
    return pthread;
}

void OsPlatThreadResume(OsPlatThread* a_pthread)
{
    if (a_pthread == nullptr || a_pthread->bResumed.exchange(true))
    {
        return;
    }
    OsPlatEventSet(a_pthread->peventGate);
}

bool OsPlatThreadIsRunning(OsPlatThread* a_pthread)
{
    return a_pthread != nullptr && !OsPosixThreadEnded(a_pthread);
}

bool OsPlatThreadGetExitCode(OsPlatThread* a_pthread, uint32_t* a_pu32ExitCode)
{
    if (a_pthread == nullptr || a_pu32ExitCode == nullptr || !OsPosixThreadEnded(a_pthread))
    {
        return false;
    }
    *a_pu32ExitCode = a_pthread->u32ExitCode.load(std::memory_order_relaxed);
    return true;
}

bool OsPlatThreadIsCurrent(OsPlatThread* a_pthread)
{
    return a_pthread != nullptr && a_pthread == t_pthreadSelf;
}

void OsPlatThreadClose(OsPlatThread* a_pthread)
{
    if (a_pthread == nullptr)
    {
        return;
    }
    if (!a_pthread->bResumed.load(std::memory_order_acquire))
    {
        a_pthread->bSkip.store(true, std::memory_order_release);
        OsPlatThreadResume(a_pthread);
    }
    int iResult = 0;
    if (a_pthread != t_pthreadSelf && OsPosixThreadEnded(a_pthread))
    {
        iResult = ::pthread_join(a_pthread->thread, nullptr);
    }
    else
    {
        iResult = ::pthread_detach(a_pthread->thread);
    }
    OsPosixPthreadResult(iResult);
    OsPosixThreadRelease(a_pthread);
}

void OsPlatThreadExit(uint32_t a_u32ExitCode)
{
    if (t_pthreadSelf != nullptr)
    {
        t_pthreadSelf->u32ExitCode.store(a_u32ExitCode, std::memory_order_relaxed);
    }
    ::pthread_exit(nullptr);
}

// The unwinding of pthread_exit carries no exception object, so the handler's reference is
// bound to null by design; the null check of the undefined-behaviour sanitizer is off here.
__attribute__((no_sanitize("null"))) bool OsPlatCallGuarded(OSPLATTHREADPROC a_pfn, void* a_pvArg,
                                                            uint32_t* a_pu32Result)
{
    try
    {
        *a_pu32Result = a_pfn(a_pvArg);
        return true;
    }
    catch (abi::__forced_unwind&)
    {
        throw; // pthread_exit unwinds the stack with this; it must reach the thread's start
    }
    catch (...)
    {
        return false;
    }
}

bool OsPlatThreadSetIdealProcessor(OsPlatThread* a_pthread, uint32_t a_u32Processor)
{
    if (a_u32Processor >= 64 || (a_pthread != nullptr && OsPosixThreadEnded(a_pthread)))
    {
        errno = a_u32Processor >= 64 ? EINVAL : ESRCH;
        return OsPosixResult(false);
    }
    // Linux has no ideal processor: the layer records it so that it can be read back.
    std::atomic<int32_t>* plIdeal = OsPosixIdealSlot(a_pthread);
    if (plIdeal == nullptr)
    {
        t_lIdealProcessor = static_cast<int32_t>(a_u32Processor);
    }
    else
    {
        plIdeal->store(static_cast<int32_t>(a_u32Processor), std::memory_order_relaxed);
    }
    return OsPosixResult(true);
}

int32_t OsPlatThreadGetIdealProcessor(OsPlatThread* a_pthread)
{
    std::atomic<int32_t>* plIdeal = OsPosixIdealSlot(a_pthread);
    return plIdeal == nullptr ? t_lIdealProcessor : plIdeal->load(std::memory_order_relaxed);
}

bool OsPlatThreadSetAffinity(OsPlatThread* a_pthread, uint64_t a_u64Mask)
{
    pid_t tid = 0;
    if (!OsPosixThreadTarget(a_pthread, &tid))
    {
        return OsPosixResult(false);
    }
    cpu_set_t cpuset;
    CPU_ZERO(&cpuset);
    for (int i = 0; i < 64; ++i)
    {
        if ((a_u64Mask >> i) & 1u)
        {
            CPU_SET(i, &cpuset);
        }
    }
    return OsPosixResult(::sched_setaffinity(tid, sizeof(cpuset), &cpuset) == 0);
}

// ---- processors and affinity ----

bool OsPlatAffinityGet(uint64_t* a_pu64Process, uint64_t* a_pu64System)
{
    uint64_t u64Process = 0;
    uint64_t u64System = 0;
    const long lConfigured = ::sysconf(_SC_NPROCESSORS_CONF);
    for (long l = 0; l < lConfigured && l < 64; ++l)
    {
        u64System |= uint64_t{1} << l;
    }
    cpu_set_t cpuset;
    CPU_ZERO(&cpuset);
    // The process's mask is the one of its first thread, whose id is the process id.
    const bool bOk = ::sched_getaffinity(::getpid(), sizeof(cpuset), &cpuset) == 0;
    for (int i = 0; bOk && i < 64; ++i)
    {
        if (CPU_ISSET(i, &cpuset))
        {
            u64Process |= uint64_t{1} << i;
        }
    }
    if (a_pu64Process != nullptr)
    {
        *a_pu64Process = u64Process;
    }
    if (a_pu64System != nullptr)
    {
        *a_pu64System = u64System;
    }
    return OsPosixResult(bOk);
}

// ---- hardware breakpoints ----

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

pthread_mutex_t s_mutexHwBp = PTHREAD_MUTEX_INITIALIZER;
OsPosixHwBpThread s_ahwbpthread[OS_POSIX_HWBP_THREADS];

void OsPosixHwBpFreeEntry(OsPosixHwBpThread* a_phwbpthread)
{
    for (int& iFd : a_phwbpthread->aiFd)
    {
        if (iFd >= 0)
        {
            ::close(iFd);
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
        if (hwbpthread.u64ThreadId == a_u64ThreadId)
        {
            return &hwbpthread;
        }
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
    attr.remove_on_exec = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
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
    if (lSlot == OS_POSIX_HWBP_SLOTS)
    {
        ::pthread_mutex_unlock(&s_mutexHwBp);
        OsPosixResult(true);
        return OS_PLATHWBP_FULL;
    }
    const int iFd = OsPosixHwBpOpen(u64ThreadId, a_uAddress, a_u32Access, a_u32Length);
    const int iErrno = errno;
    if (iFd >= 0)
    {
        phwbpthread->aiFd[lSlot] = iFd;
        *a_pu32Slot = static_cast<uint32_t>(lSlot);
    }
    else if (OsPosixHwBpEntryEmpty(phwbpthread))
    {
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
    const bool bPlaced = phwbpthread != nullptr && a_u32Slot < OS_POSIX_HWBP_SLOTS &&
                         phwbpthread->aiFd[a_u32Slot] >= 0;
    if (bPlaced)
    {
        ::close(phwbpthread->aiFd[a_u32Slot]);
        phwbpthread->aiFd[a_u32Slot] = -1;
        if (OsPosixHwBpEntryEmpty(phwbpthread))
        {
            phwbpthread->u64ThreadId = 0;
        }
    }
    ::pthread_mutex_unlock(&s_mutexHwBp);
    errno = bPlaced ? 0 : EINVAL;
    return OsPosixResult(bPlaced);
}
