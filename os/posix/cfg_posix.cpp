// Environment of bytes behind one lock: the C library's getenv races setenv, so every read
// copies the value out while the lock is held.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "os_plat.h"
#include "os_posix.h"

namespace
{

// Reads, changes and copies out the process environment, with one function-local mutex held around
// each access. Names are checked before the lock is taken: null, empty or containing '=' fails
// with EINVAL. Values leave only as copies in the caller's buffer, because a pointer from getenv
// may go stale once another thread changes the variable.
std::mutex& OsPosixEnvLock()
{
    static std::mutex s_mutex;
    return s_mutex;
}

bool OsPosixEnvNameValid(const char* a_szName)
{
    return a_szName != nullptr && a_szName[0] != '\0' && std::strchr(a_szName, '=') == nullptr;
}

} // namespace

bool OsPlatEnvGet(const char* a_szName, char* a_szDst, size_t a_sizeDst, size_t* a_psizeLength)
{
    // Both outputs are cleared first, so a failed call leaves length 0 and an empty text.
    if (a_psizeLength != nullptr)
    {
        *a_psizeLength = 0;
    }
    if (a_szDst != nullptr && a_sizeDst > 0)
    {
        a_szDst[0] = '\0';
    }
    if (!OsPosixEnvNameValid(a_szName))
    {
        errno = EINVAL;
        return OsPosixResult(false);
    }
    std::lock_guard<std::mutex> lock(OsPosixEnvLock());
    const char* szValue = ::getenv(a_szName);
    if (szValue == nullptr)
    {
        errno = ENOENT;
        return OsPosixResult(false);
    }
    size_t sizeLength = std::strlen(szValue);
    if (a_psizeLength != nullptr)
    {
        *a_psizeLength = sizeLength;
    }
    if (a_szDst != nullptr && a_sizeDst > 0)
    {
        // A value that does not fit is cut, yet the call succeeds and reports the full length:
        // "abcdef" with a_sizeDst 4 stores "abc" and reports 6.
        size_t sizeCopy = sizeLength < a_sizeDst ? sizeLength : a_sizeDst - 1;
        std::memcpy(a_szDst, szValue, sizeCopy);
        a_szDst[sizeCopy] = '\0';
    }
    return OsPosixResult(true);
}

bool OsPlatEnvSet(const char* a_szName, const char* a_szValue)
{
    if (!OsPosixEnvNameValid(a_szName) || a_szValue == nullptr)
    {
        errno = EINVAL;
        return OsPosixResult(false);
    }
    std::lock_guard<std::mutex> lock(OsPosixEnvLock());
    return OsPosixResult(::setenv(a_szName, a_szValue, 1) == 0);
}

bool OsPlatEnvUnset(const char* a_szName)
{
    if (!OsPosixEnvNameValid(a_szName))
    {
        errno = EINVAL;
        return OsPosixResult(false);
    }
    std::lock_guard<std::mutex> lock(OsPosixEnvLock());
    return OsPosixResult(::unsetenv(a_szName) == 0);
}

extern char** environ;

size_t OsPlatEnvSnapshot(char* a_szDst, size_t a_sizeDst)
{
    std::lock_guard<std::mutex> lock(OsPosixEnvLock());
    // Starts at 1 for the null that ends the whole block: "A=1" and "B=2" need 1 + 4 + 4 = 9
    // bytes.
    size_t sizeNeeded = 1;
    for (char** ppsz = environ; ppsz != nullptr && *ppsz != nullptr; ++ppsz)
    {
        sizeNeeded += std::strlen(*ppsz) + 1;
    }
    // Nothing is written when the block does not fit; the caller learns this from a result above
    // a_sizeDst.
    if (a_szDst == nullptr || a_sizeDst < sizeNeeded)
    {
        return sizeNeeded;
    }
    char* pszAt = a_szDst;
    for (char** ppsz = environ; ppsz != nullptr && *ppsz != nullptr; ++ppsz)
    {
        size_t sizeEntry = std::strlen(*ppsz) + 1;
        std::memcpy(pszAt, *ppsz, sizeEntry);
        pszAt += sizeEntry;
    }
    *pszAt = '\0';
    return sizeNeeded;
}
