// Thread ids, threads started by the layer, the ideal processor and affinity.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cxxabi.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_plat_thread_common.h"
#include "os_posix.h"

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
    const bool bFound = OsPosixResult(g_osposixsys.pfnStat(szPath, &st) == 0);
    return bFound || errno != ENOENT;
}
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
    OsPlatIdealKeep(OsPosixIdealSlot(a_pthread), a_u32Processor);
    return OsPosixResult(true);
}

int32_t OsPlatThreadGetIdealProcessor(OsPlatThread* a_pthread)
{
    return OsPlatIdealKept(OsPosixIdealSlot(a_pthread));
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