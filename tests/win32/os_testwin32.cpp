#include "os_testwin32.h"

#include <atomic>
#include <type_traits>

namespace
{

// What a failed call of an entry answers.
template <typename Result> Result OsTestWin32Failure(EOSWIN32FAIL a_eoswin32fail, DWORD a_dwError)
{
    // Such entries return the error number itself, so the thread's last error stays untouched; a
    // pointer result cannot carry the number and becomes null.
    if (a_eoswin32fail == OS_WIN32FAIL_ERRNUM)
    {
        if constexpr (std::is_pointer_v<Result>)
        {
            return nullptr;
        }
        else
        {
            return static_cast<Result>(a_dwError);
        }
    }
    ::SetLastError(a_dwError);
    if constexpr (std::is_pointer_v<Result>)
    {
        return a_eoswin32fail == OS_WIN32FAIL_INVALID ? static_cast<Result>(INVALID_HANDLE_VALUE)
                                                      : nullptr;
    }
    else
    {
        // All bits set is the integer counterpart of INVALID_HANDLE_VALUE; the cast is needed
        // because ~ promotes types narrower than int.
        return a_eoswin32fail == OS_WIN32FAIL_INVALID ? static_cast<Result>(~Result{0}) : Result{0};
    }
}

// The stand-in of one entry: it counts the calls and fails the armed one.
template <EOSWIN32SYS Entry, typename Fn> struct OsTestWin32Faulty;

// Entry is part of the type so that two entries with the same signature still get separate
// counters and saved functions.
template <EOSWIN32SYS Entry, typename Result, typename... Args>
struct OsTestWin32Faulty<Entry, Result(WINAPI*)(Args...)>
{
    static inline Result(WINAPI* s_pfnNext)(Args...) = nullptr;
    static inline std::atomic<uint32_t> s_u32Calls{0};
    static inline uint32_t s_u32Nth = 0;
    static inline DWORD s_dwError = 0;
    static inline EOSWIN32FAIL s_eoswin32fail = OS_WIN32FAIL_FALSE;

    static Result WINAPI Call(Args... a_args)
    {
        // fetch_add returns the count before this call, so with s_u32Nth 2 the second call matches
        // as 1 + 1; 0 arms no call.
        if (s_u32Calls.fetch_add(1) + 1 == s_u32Nth)
        {
            return OsTestWin32Failure<Result>(s_eoswin32fail, s_dwError);
        }
        return s_pfnNext(a_args...);
    }

    static void Arm(Result(WINAPI** a_ppfnEntry)(Args...), uint32_t a_u32Nth, DWORD a_dwError,
                    EOSWIN32FAIL a_eoswin32fail)
    {
        // When the entry is armed again it already holds Call; saving that as s_pfnNext would make
        // Call forward to itself without end.
        if (*a_ppfnEntry != &Call)
        {
            s_pfnNext = *a_ppfnEntry;
        }
        s_u32Calls = 0;
        s_u32Nth = a_u32Nth;
        s_dwError = a_dwError;
        s_eoswin32fail = a_eoswin32fail;
        *a_ppfnEntry = &Call;
    }
};

} // namespace

OsTestWin32SysGuard::~OsTestWin32SysGuard()
{
    OsWin32SysReset();
}

void OsTestWin32SysFailNth(EOSWIN32SYS a_eoswin32sys, uint32_t a_u32Nth, DWORD a_dwError)
{
    switch (a_eoswin32sys)
    {
#define OS_TEST_ARM(Name, Result, Parameters, Default, Failure)                                    \
    case OS_WIN32SYS_##Name:                                                                       \
        OsTestWin32Faulty<OS_WIN32SYS_##Name, decltype(g_oswin32sys.pfn##Name)>::Arm(              \
            &g_oswin32sys.pfn##Name, a_u32Nth, a_dwError, OS_WIN32FAIL_##Failure);                 \
        break;
        OS_WIN32_SYS_LIST(OS_TEST_ARM)
#undef OS_TEST_ARM
    default:
        break;
    }
}

uint32_t OsTestWin32SysCalls(EOSWIN32SYS a_eoswin32sys)
{
    switch (a_eoswin32sys)
    {
#define OS_TEST_CALLS(Name, Result, Parameters, Default, Failure)                                  \
    case OS_WIN32SYS_##Name:                                                                       \
        return OsTestWin32Faulty<OS_WIN32SYS_##Name, decltype(g_oswin32sys.pfn##Name)>::s_u32Calls;
        // An entry that was never armed reports 0, since its calls do not pass through Call.
        OS_WIN32_SYS_LIST(OS_TEST_CALLS)
#undef OS_TEST_CALLS
    default:
        return 0;
    }
}
