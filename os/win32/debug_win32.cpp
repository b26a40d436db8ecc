// The debugger question and hardware breakpoints on threads, through the debug registers of a
// thread's context: Dr0 to Dr3 hold the addresses, Dr7 enables each slot with its kind and
// length. The registers themselves tell which slots are in use, so no record of the layer can
// drift from them, and a thread that ends takes its breakpoints with it.
#include "os_plat.h"
#include "os_win32.h"

bool OsPlatDebuggerPresent()
{
    const bool bPresent = ::IsDebuggerPresent() != FALSE;
    OsWin32ErrorResult(ERROR_SUCCESS);
    return bPresent;
}

#if defined(__x86_64__) || defined(__i386__)

namespace
{

constexpr uint32_t OS_WIN32_HWBP_SLOTS = 4;
// Stack of the helper thread that changes the calling thread's registers.
constexpr SIZE_T OS_WIN32_HWBP_STACK = 64 * 1024;

// One change of a thread's debug registers: placing a breakpoint in the first free slot, or
// removing the one in u32Slot.
struct OsWin32HwBpRequest
{
    DWORD dwThreadId;
    bool bPlace;
    uintptr_t uAddress;
    uint32_t u32Access;
    uint32_t u32Length;
    uint32_t u32Slot;    // the slot to remove; the slot used when placed
    EOSPLATHWBP eResult; // PLACED when the registers were changed (a removal too)
    DWORD dwError;
};

// Two threads placing breakpoints on one thread would both find the same slot free.
SRWLOCK s_srwlockHwBp = SRWLOCK_INIT;

// Dr7's kind (bits 16 + 4 * slot) and length (the two bits above) of a breakpoint. Execution
// takes length 1, as the processor requires.
DWORD OsWin32HwBpControl(uint32_t a_u32Access, uint32_t a_u32Length)
{
    static const DWORD c_adwLength[] = {0, 1, 3, 2}; // 1, 2, 4, 8 bytes
    switch (a_u32Access)
    {
    case 1:
        return 3 | c_adwLength[a_u32Length < 4 ? a_u32Length : 0] << 2; // read or write
    case 2:
        return 1 | c_adwLength[a_u32Length < 4 ? a_u32Length : 0] << 2; // write
    default:
        return 0; // execution
    }
}

// Bytes a data breakpoint watches; its address must be a multiple of them.
uintptr_t OsWin32HwBpBytes(uint32_t a_u32Access, uint32_t a_u32Length)
{
    return (a_u32Access == 1 || a_u32Access == 2) && a_u32Length < 4 ? uintptr_t{1} << a_u32Length
                                                                     : 1;
}

decltype(CONTEXT::Dr0)* OsWin32HwBpAddress(CONTEXT* a_pcontext, uint32_t a_u32Slot)
{
    decltype(CONTEXT::Dr0)* const apdr[] = {&a_pcontext->Dr0, &a_pcontext->Dr1, &a_pcontext->Dr2,
                                            &a_pcontext->Dr3};
    return apdr[a_u32Slot];
}

// The slot's enable bits (local and global) in Dr7.
bool OsWin32HwBpUsed(const CONTEXT& a_context, uint32_t a_u32Slot)
{
    return ((a_context.Dr7 >> (2 * a_u32Slot)) & 3) != 0;
}

// Changes the context as the request asks; false when there is nothing to change (all slots in
// use, or the slot to remove is free).
bool OsWin32HwBpEdit(OsWin32HwBpRequest* a_prequest, CONTEXT* a_pcontext)
{
    using Register = decltype(CONTEXT::Dr7);
    if (!a_prequest->bPlace)
    {
        const uint32_t u32Slot = a_prequest->u32Slot;
        if (!OsWin32HwBpUsed(*a_pcontext, u32Slot))
        {
            a_prequest->dwError = ERROR_INVALID_PARAMETER;
            return false;
        }
        *OsWin32HwBpAddress(a_pcontext, u32Slot) = 0;
        a_pcontext->Dr7 &= ~(Register{3} << (2 * u32Slot) | Register{0xF} << (16 + 4 * u32Slot));
        return true;
    }
    uint32_t u32Slot = 0;
    while (u32Slot < OS_WIN32_HWBP_SLOTS && OsWin32HwBpUsed(*a_pcontext, u32Slot))
    {
        ++u32Slot;
    }
    if (u32Slot == OS_WIN32_HWBP_SLOTS)
    {
        a_prequest->eResult = OS_PLATHWBP_FULL;
        return false;
    }
    *OsWin32HwBpAddress(a_pcontext, u32Slot) = a_prequest->uAddress;
    Register dr7 = a_pcontext->Dr7 & ~(Register{0xF} << (16 + 4 * u32Slot));
    dr7 |= Register{OsWin32HwBpControl(a_prequest->u32Access, a_prequest->u32Length)}
           << (16 + 4 * u32Slot);
    a_pcontext->Dr7 = dr7 | Register{1} << (2 * u32Slot);
    a_prequest->u32Slot = u32Slot;
    return true;
}

// Reads, changes and writes the debug registers of the suspended thread, and reads them back:
// a system that does not keep them (an emulation, say) answers without an error but drops them.
void OsWin32HwBpChange(HANDLE a_hThread, OsWin32HwBpRequest* a_prequest)
{
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_DEBUG_REGISTERS;
    if (!g_oswin32sys.pfnGetThreadContext(a_hThread, &context))
    {
        a_prequest->dwError = ::GetLastError();
        return;
    }
    if (!OsWin32HwBpEdit(a_prequest, &context))
    {
        return;
    }
    CONTEXT contextBack = {};
    contextBack.ContextFlags = CONTEXT_DEBUG_REGISTERS;
    if (!g_oswin32sys.pfnSetThreadContext(a_hThread, &context) ||
        !g_oswin32sys.pfnGetThreadContext(a_hThread, &contextBack))
    {
        a_prequest->dwError = ::GetLastError();
        return;
    }
    if (contextBack.Dr7 != context.Dr7 || *OsWin32HwBpAddress(&contextBack, a_prequest->u32Slot) !=
                                              *OsWin32HwBpAddress(&context, a_prequest->u32Slot))
    {
        a_prequest->dwError = ERROR_NOT_SUPPORTED;
        return;
    }
    a_prequest->eResult = OS_PLATHWBP_PLACED;
}

// Carries out a request on another thread of the process: the thread is held while its
// registers change.
void OsWin32HwBpApply(OsWin32HwBpRequest* a_prequest)
{
    a_prequest->eResult = OS_PLATHWBP_REFUSED;
    a_prequest->dwError = ERROR_SUCCESS;
    const HANDLE hThread = g_oswin32sys.pfnOpenThread(
        THREAD_GET_CONTEXT | THREAD_SET_CONTEXT | THREAD_SUSPEND_RESUME | THREAD_QUERY_INFORMATION,
        FALSE, a_prequest->dwThreadId);
    if (hThread == nullptr)
    {
        a_prequest->dwError = ::GetLastError();
        return;
    }
    // A thread id names a thread of any process: only the process's own are changed.
    if (::GetProcessIdOfThread(hThread) != ::GetCurrentProcessId())
    {
        a_prequest->dwError = ERROR_INVALID_PARAMETER;
    }
    else
    {
        // Taken before the thread is held, so no thread is ever held while it has the lock.
        ::AcquireSRWLockExclusive(&s_srwlockHwBp);
        if (::SuspendThread(hThread) == static_cast<DWORD>(-1))
        {
            a_prequest->dwError = ::GetLastError();
        }
        else
        {
            OsWin32HwBpChange(hThread, a_prequest);
            ::ResumeThread(hThread);
        }
        ::ReleaseSRWLockExclusive(&s_srwlockHwBp);
    }
    ::CloseHandle(hThread);
}

DWORD WINAPI OsWin32HwBpHelper(LPVOID a_pvRequest)
{
    OsWin32HwBpApply(static_cast<OsWin32HwBpRequest*>(a_pvRequest));
    return 0;
}

// Carries out a request and records its outcome. A thread can not hold itself while its
// registers change, so for the calling thread a short-lived helper thread does it while the
// caller waits for it.
void OsWin32HwBpRun(OsWin32HwBpRequest* a_prequest)
{
    if (a_prequest->dwThreadId != ::GetCurrentThreadId())
    {
        OsWin32HwBpApply(a_prequest);
        OsWin32ErrorResult(a_prequest->dwError);
        return;
    }
    a_prequest->eResult = OS_PLATHWBP_REFUSED;
    const HANDLE hHelper =
        g_oswin32sys.pfnCreateThread(nullptr, OS_WIN32_HWBP_STACK, OsWin32HwBpHelper, a_prequest,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (hHelper == nullptr)
    {
        OsWin32Result(false);
        return;
    }
    ::WaitForSingleObject(hHelper, INFINITE);
    ::CloseHandle(hHelper);
    OsWin32ErrorResult(a_prequest->dwError);
}

} // namespace

EOSPLATHWBP OsPlatHwBpPlace(uint64_t a_u64ThreadId, uintptr_t a_uAddress, uint32_t a_u32Access,
                            uint32_t a_u32Length, uint32_t* a_pu32Slot)
{
    const uint64_t u64ThreadId = a_u64ThreadId == 0 ? ::GetCurrentThreadId() : a_u64ThreadId;
    // The processor watches aligned data only; a thread id is 32 bits wide.
    if (a_pu32Slot == nullptr || u64ThreadId > UINT32_MAX ||
        a_uAddress % OsWin32HwBpBytes(a_u32Access, a_u32Length) != 0)
    {
        OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
        return OS_PLATHWBP_REFUSED;
    }
    OsWin32HwBpRequest request = {static_cast<DWORD>(u64ThreadId),
                                  true,
                                  a_uAddress,
                                  a_u32Access,
                                  a_u32Length,
                                  0,
                                  OS_PLATHWBP_REFUSED,
                                  ERROR_SUCCESS};
    OsWin32HwBpRun(&request);
    if (request.eResult == OS_PLATHWBP_PLACED)
    {
        *a_pu32Slot = request.u32Slot;
    }
    return request.eResult;
}

bool OsPlatHwBpRemove(uint64_t a_u64ThreadId, uint32_t a_u32Slot)
{
    const uint64_t u64ThreadId = a_u64ThreadId == 0 ? ::GetCurrentThreadId() : a_u64ThreadId;
    if (u64ThreadId > UINT32_MAX || a_u32Slot >= OS_WIN32_HWBP_SLOTS)
    {
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    OsWin32HwBpRequest request = {static_cast<DWORD>(u64ThreadId),
                                  false,
                                  0,
                                  0,
                                  0,
                                  a_u32Slot,
                                  OS_PLATHWBP_REFUSED,
                                  ERROR_SUCCESS};
    OsWin32HwBpRun(&request);
    return request.eResult == OS_PLATHWBP_PLACED;
}

#else

// Processors without the x86 debug registers: every breakpoint is refused.
EOSPLATHWBP OsPlatHwBpPlace(uint64_t, uintptr_t, uint32_t, uint32_t, uint32_t*)
{
    OsWin32ErrorResult(ERROR_NOT_SUPPORTED);
    return OS_PLATHWBP_REFUSED;
}

bool OsPlatHwBpRemove(uint64_t, uint32_t)
{
    return OsWin32ErrorResult(ERROR_NOT_SUPPORTED);
}

#endif
