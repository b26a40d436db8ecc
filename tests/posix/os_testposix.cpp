/*
 * Makes a chosen call through g_osposixsys fail and counts the calls of an armed entry. Arming
 * puts a static function, instantiated for that entry alone, into the table and keeps the one it
 * replaces, which answers the other calls. Two switches generated from OS_POSIX_SYS_LIST lead from
 * the entry's number at run time to its instantiation. Counts and settings are statics shared by
 * the whole process, so arm an entry before other threads call it.
 */
#include "os_testposix.h"

#include <atomic>
#include <cerrno>
#include <sys/mman.h>
#include <type_traits>

namespace
{

// What a failed call of an entry answers.
template <typename Result> Result OsTestFailure(EOSPOSIXFAIL a_eosposixfail, int a_iError)
{
    // Decided at compile time, because the -1 and error number casts of the other branch would not
    // compile for a pointer type.
    if constexpr (std::is_pointer_v<Result>)
    {
        errno = a_iError;
        return a_eosposixfail == OS_POSIXFAIL_MAP ? static_cast<Result>(MAP_FAILED) : nullptr;
    }
    else
    {
        if (a_eosposixfail == OS_POSIXFAIL_ERRNUM)
        {
            // Such an entry returns the error number itself, so errno is left alone.
            return static_cast<Result>(a_iError);
        }
        errno = a_iError;
        return static_cast<Result>(-1);
    }
}

// The stand-in of one entry: it counts the calls and fails the armed one.
template <EOSPOSIXSYS Entry, typename Fn> struct OsTestFaulty;

// Splits the pointer type into result and arguments. Entry keeps the statics of two entries with
// the same signature apart.
template <EOSPOSIXSYS Entry, typename Result, typename... Args>
struct OsTestFaulty<Entry, Result (*)(Args...)>
{
    static inline Result (*s_pfnNext)(Args...) = nullptr;
    static inline std::atomic<uint32_t> s_u32Calls{0};
    static inline uint32_t s_u32Nth = 0;
    static inline int s_iError = 0;
    static inline EOSPOSIXFAIL s_eosposixfail = OS_POSIXFAIL_MINUS1;

    static Result Call(Args... a_args)
    {
        // fetch_add answers the count before this call. Armed with 2, the first call compares 1
        // and passes, the second compares 2 and fails, the third passes again.
        if (s_u32Calls.fetch_add(1) + 1 == s_u32Nth)
        {
            return OsTestFailure<Result>(s_eosposixfail, s_iError);
        }
        return s_pfnNext(a_args...);
    }

    static void Arm(Result (**a_ppfnEntry)(Args...), uint32_t a_u32Nth, int a_iError,
                    EOSPOSIXFAIL a_eosposixfail)
    {
        // When the entry is armed already, the table holds Call itself; saving that as the next
        // function would make Call recurse without end.
        if (*a_ppfnEntry != &Call)
        {
            s_pfnNext = *a_ppfnEntry;
        }
        // Count and settings are in place before the table leads to Call, so the next call is
        // number 1.
        s_u32Calls = 0;
        s_u32Nth = a_u32Nth;
        s_iError = a_iError;
        s_eosposixfail = a_eosposixfail;
        *a_ppfnEntry = &Call;
    }
};

} // namespace

void OsTestSysFailNth(EOSPOSIXSYS a_eosposixsys, uint32_t a_u32Nth, int a_iError)
{
    switch (a_eosposixsys)
    {
#define OS_TEST_ARM(Name, Result, Parameters, Default, Failure)                                    \
    case OS_POSIXSYS_##Name:                                                                       \
        OsTestFaulty<OS_POSIXSYS_##Name, decltype(g_osposixsys.pfn##Name)>::Arm(                   \
            &g_osposixsys.pfn##Name, a_u32Nth, a_iError, OS_POSIXFAIL_##Failure);                  \
        break;
        OS_POSIX_SYS_LIST(OS_TEST_ARM)
#undef OS_TEST_ARM
    default:
        break;
    }
}

uint32_t OsTestSysCalls(EOSPOSIXSYS a_eosposixsys)
{
    // An entry never armed answers 0, as its calls do not pass through Call.
    switch (a_eosposixsys)
    {
#define OS_TEST_CALLS(Name, Result, Parameters, Default, Failure)                                  \
    case OS_POSIXSYS_##Name:                                                                       \
        return OsTestFaulty<OS_POSIXSYS_##Name, decltype(g_osposixsys.pfn##Name)>::s_u32Calls;
        OS_POSIX_SYS_LIST(OS_TEST_CALLS)
#undef OS_TEST_CALLS
    default:
        return 0;
    }
}

OsTestSysGuard::~OsTestSysGuard()
{
    // Only the table is put back; the counts stay readable until the entry is armed again.
    OsPosixSysReset();
}
