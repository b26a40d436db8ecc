// Thread ids, threads started by the layer, the ideal processor and affinity.
#include <atomic>
#include <new>

#include "os_plat.h"
#include "os_plat_thread_common.h"
#include "os_win32.h"

uint64_t OsPlatThreadId()
{
    return ::GetCurrentThreadId();
}

bool OsPlatThreadIdExists(uint64_t a_u64ThreadId)
{
    if (a_u64ThreadId == 0 || a_u64ThreadId > UINT32_MAX)
    {
        return false;
    }
    HANDLE hThread = g_oswin32sys.pfnOpenThread(THREAD_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
                                                FALSE, static_cast<DWORD>(a_u64ThreadId));
    if (hThread == nullptr)
    {
        // Only "no such thread" means it is gone; a thread that can not be opened is taken to
        // exist, so its resources are never handed to another.
        OsWin32Result(false);
        return OsPlatGetLastError() != ERROR_INVALID_PARAMETER;
    }
    // A thread that has ended keeps its id while a handle to it is open: it no longer exists.
    const DWORD dwProcessId = ::GetProcessIdOfThread(hThread);
    const bool bExists = OsWin32Result(dwProcessId != 0)
                             ? dwProcessId == ::GetCurrentProcessId() &&
                                   ::WaitForSingleObject(hThread, 0) == WAIT_TIMEOUT
                             : true;
    ::CloseHandle(hThread);
    return bExists;
}

// One record per thread started here. Two references: the creator's handle and the thread
// itself; whichever lets go last frees it, so a thread left running never reads freed memory.
struct OsPlatThread
{
    HANDLE hThread;
    OSPLATTHREADPROC pfn;
    void* pvArg;
    std::atomic<bool> bResumed;
    std::atomic<bool> bSkip; // let go without running its code
    std::atomic<int32_t> lIdealProcessor;
    std::atomic<int32_t> lReferences;
};

namespace
{

// Thrown by OsPlatThreadExit and caught by the thread's start routine, so the stack unwinds.
struct OsWin32ThreadExit
{
    uint32_t u32ExitCode;
};

// The record of the calling thread when this layer started it.
thread_local OsPlatThread* t_pthreadSelf = nullptr;

void OsWin32ThreadRelease(OsPlatThread* a_pthread)
{
    if (a_pthread->lReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        delete a_pthread;
    }
}

// Lets go of the thread's reference when its start routine leaves, by return or by unwinding.
class COsWin32ThreadEnd
{
public:
    explicit COsWin32ThreadEnd(OsPlatThread* a_pthread) : m_pthread(a_pthread) {}
    ~COsWin32ThreadEnd() { OsWin32ThreadRelease(m_pthread); }
    COsWin32ThreadEnd(const COsWin32ThreadEnd&) = delete;
    COsWin32ThreadEnd& operator=(const COsWin32ThreadEnd&) = delete;

private:
    OsPlatThread* m_pthread;
};

// The thread's exit code is what this returns: the system keeps it apart from the running
// state, which is the handle's signal.
DWORD WINAPI OsWin32ThreadMain(LPVOID a_pvRecord)
{
    OsPlatThread* pthread = static_cast<OsPlatThread*>(a_pvRecord);
    t_pthreadSelf = pthread;
    COsWin32ThreadEnd end(pthread);
    if (pthread->bSkip.load(std::memory_order_acquire))
    {
        return 0;
    }
    try
    {
        return pthread->pfn(pthread->pvArg);
    }
    catch (const OsWin32ThreadExit& a_exit)
    {
        return a_exit.u32ExitCode;
    }
}

bool OsWin32ThreadEnded(OsPlatThread* a_pthread)
{
    return g_oswin32sys.pfnWaitForSingleObject(a_pthread->hThread, 0) == WAIT_OBJECT_0;
}

// The handle of a thread that has not ended, or the calling thread's own (null); null with the
// last error set when the thread has ended.
HANDLE OsWin32ThreadTarget(OsPlatThread* a_pthread)
{
    if (a_pthread == nullptr)
    {
        return ::GetCurrentThread();
    }
    if (OsWin32ThreadEnded(a_pthread))
    {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return a_pthread->hThread;
}

// Where the ideal processor of a thread, or of the calling thread (null), is kept: in the
// record of a thread this layer started, else (null) in the calling thread's own slot.
std::atomic<int32_t>* OsWin32IdealSlot(OsPlatThread* a_pthread)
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
        OsPlatSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    pthread->pfn = a_pfn;
    pthread->pvArg = a_pvArg;
    pthread->bResumed = false;
    pthread->bSkip = false;
    pthread->lIdealProcessor = -1;
    pthread->lReferences = 2;
    // No security attributes: the handle is not inherited.
    pthread->hThread = g_oswin32sys.pfnCreateThread(nullptr, 0, OsWin32ThreadMain, pthread,
                                                    CREATE_SUSPENDED, nullptr);
    if (!OsWin32Result(pthread->hThread != nullptr))
    {
        delete pthread;
        return nullptr;
    }
    return pthread;
}

void OsPlatThreadResume(OsPlatThread* a_pthread)
{
    if (a_pthread == nullptr || a_pthread->bResumed.exchange(true))
    {
        return;
    }
    OsWin32Result(::ResumeThread(a_pthread->hThread) != static_cast<DWORD>(-1));
}

bool OsPlatThreadIsRunning(OsPlatThread* a_pthread)
{
    return a_pthread != nullptr &&
           g_oswin32sys.pfnWaitForSingleObject(a_pthread->hThread, 0) == WAIT_TIMEOUT;
}

bool OsPlatThreadGetExitCode(OsPlatThread* a_pthread, uint32_t* a_pu32ExitCode)
{
    if (a_pthread == nullptr || a_pu32ExitCode == nullptr || !OsWin32ThreadEnded(a_pthread))
    {
        return false;
    }
    DWORD dwExitCode = 0;
    if (!OsWin32Result(::GetExitCodeThread(a_pthread->hThread, &dwExitCode) != FALSE))
    {
        return false;
    }
    *a_pu32ExitCode = dwExitCode;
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
    // The thread goes on without its handle; its own reference keeps the record.
    OsWin32Result(::CloseHandle(a_pthread->hThread) != FALSE);
    OsWin32ThreadRelease(a_pthread);
}

void OsPlatThreadExit(uint32_t a_u32ExitCode)
{
    if (t_pthreadSelf == nullptr)
    {
        // A thread this layer did not start has no routine to catch the unwinding.
        ::ExitThread(a_u32ExitCode);
    }
    throw OsWin32ThreadExit{a_u32ExitCode};
}

bool OsPlatCallGuarded(OSPLATTHREADPROC a_pfn, void* a_pvArg, uint32_t* a_pu32Result)
{
    try
    {
        *a_pu32Result = a_pfn(a_pvArg);
        return true;
    }
    catch (const OsWin32ThreadExit&)
    {
        throw; // the thread's exit unwinds with this; it must reach the thread's start
    }
    catch (...)
    {
        return false;
    }
}

bool OsPlatThreadSetIdealProcessor(OsPlatThread* a_pthread, uint32_t a_u32Processor)
{
    if (a_u32Processor >= 64)
    {
        OsPlatSetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HANDLE hThread = OsWin32ThreadTarget(a_pthread);
    if (hThread == nullptr ||
        ::SetThreadIdealProcessor(hThread, a_u32Processor) == static_cast<DWORD>(-1))
    {
        return OsWin32Result(false);
    }
    OsPlatIdealKeep(OsWin32IdealSlot(a_pthread), a_u32Processor);
    return OsWin32Result(true);
}

// The system gives every thread an ideal processor of its own choosing, and moves it when the
// affinity leaves it out; what reads back is the preference set here, or "none set".
int32_t OsPlatThreadGetIdealProcessor(OsPlatThread* a_pthread)
{
    return OsPlatIdealKept(OsWin32IdealSlot(a_pthread));
}

bool OsPlatThreadSetAffinity(OsPlatThread* a_pthread, uint64_t a_u64Mask)
{
    // A mask wider than the system's (32 bits on a 32-bit system) is refused, never cut.
    if (a_u64Mask > static_cast<DWORD_PTR>(-1))
    {
        OsPlatSetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HANDLE hThread = OsWin32ThreadTarget(a_pthread);
    return OsWin32Result(hThread != nullptr &&
                         ::SetThreadAffinityMask(hThread, static_cast<DWORD_PTR>(a_u64Mask)) != 0);
}
