// Environment of bytes behind one lock: the C library's getenv races setenv, so every read
// copies the value out while the lock is held.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "os_utf.h"
#include "os_plat.h"
#include "os_posix.h"

namespace
{

// Names longer than this are refused by the wide interface.
constexpr size_t OS_POSIX_ENV_NAME_SIZE = 1024;

// Built on first use, so it also works for callers that run during static initialisation. The
// mutex is not recursive: code holding it must not call a function here that takes it again.
std::mutex& OsPosixEnvLock()
{
    static std::mutex s_mutex;
    return s_mutex;
}

bool OsPosixEnvNameValid(const char* a_szName)
{
    // '=' separates name and value in an environment entry, so it can not be part of a name.
    return a_szName != nullptr && a_szName[0] != '\0' && std::strchr(a_szName, '=') == nullptr;
}

} // namespace

// A variable that is set but empty succeeds with length 0, while a missing one fails with ENOENT.
bool OsPlatEnvGet(const char* a_szName, char* a_szDst, size_t a_sizeDst, size_t* a_psizeLength)
{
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
    // The length is reported before this check, so a caller can learn the size from a failed call.
    // A value of 5 characters needs 6 bytes. A null destination always ends here with ERANGE.
    if (a_szDst == nullptr || sizeLength >= a_sizeDst)
    {
        errno = ERANGE;
        return OsPosixResult(false);
    }
    std::memcpy(a_szDst, szValue, sizeLength + 1);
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
    // The 1 lets an existing value be replaced. setenv copies both strings, so the caller's
    // buffers need not outlive the call.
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
    // Removing a name that is not set counts as success.
    return OsPosixResult(::unsetenv(a_szName) == 0);
}

extern char** environ;

size_t OsPlatEnvSnapshot(char* a_szDst, size_t a_sizeDst)
{
    std::lock_guard<std::mutex> lock(OsPosixEnvLock());
    // Starts at 1 for the empty string that ends the block: "A=1" and "B=2" need 1 + 4 + 4 = 9
    // bytes.
    size_t sizeNeeded = 1;
    for (char** ppsz = environ; ppsz != nullptr && *ppsz != nullptr; ++ppsz)
    {
        sizeNeeded += std::strlen(*ppsz) + 1;
    }
    // A result above a_sizeDst means nothing was written. The environment may grow before the next
    // call, so a caller has to compare again after enlarging its buffer.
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

// The environment holds bytes; the wide interface converts names and values between UTF-16
// and UTF-8, replacing what is not well formed.
bool OsPlatEnvGetWide(const char16_t* a_wszName, char16_t* a_wszDst, size_t a_sizeUnits,
                      size_t* a_psizeUnits)
{
    *a_psizeUnits = 0;
    if (a_wszDst != nullptr && a_sizeUnits > 0)
    {
        a_wszDst[0] = 0;
    }
    char szName[OS_POSIX_ENV_NAME_SIZE];
    // Requiring more than 0 also refuses an empty name.
    if (a_wszName == nullptr || OsUtf16ToUtf8(szName, sizeof(szName), a_wszName, -1) <= 0)
    {
        errno = EINVAL;
        return OsPosixResult(false);
    }
    std::lock_guard<std::mutex> lock(OsPosixEnvLock());
    // Calls getenv directly because OsPlatEnvGet would take the lock again. A name containing '='
    // comes out as not found here.
    const char* szValue = OsPosixEnvNameValid(szName) ? ::getenv(szName) : nullptr;
    if (szValue == nullptr)
    {
        errno = ENOENT;
        return OsPosixResult(false);
    }
    // The first conversion only measures. The lock stays held until the second is done, so the
    // value can not change between them.
    const int32_t lUnits = OsUtf8ToUtf16(nullptr, 0, szValue, -1);
    *a_psizeUnits = lUnits < 0 ? 0 : static_cast<size_t>(lUnits);
    // Equal is still too small, since the terminator needs a unit: 5 units of text require room
    // for 6.
    if (lUnits < 0 || a_wszDst == nullptr || a_sizeUnits <= *a_psizeUnits ||
        OsUtf8ToUtf16(a_wszDst,
                      a_sizeUnits > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(a_sizeUnits),
                      szValue, -1) < 0)
    {
        errno = ERANGE;
        return OsPosixResult(false);
    }
    return OsPosixResult(true);
}

bool OsPlatEnvSetWide(const char16_t* a_wszName, const char16_t* a_wszValue)
{
    char szName[OS_POSIX_ENV_NAME_SIZE];
    if (a_wszName == nullptr || OsUtf16ToUtf8(szName, sizeof(szName), a_wszName, -1) <= 0)
    {
        errno = EINVAL;
        return OsPosixResult(false);
    }
    if (a_wszValue == nullptr)
    {
        // A null value removes the variable here, whereas OsPlatEnvSet refuses it.
        return OsPlatEnvUnset(szName);
    }
    const int32_t lBytes = OsUtf16ToUtf8(nullptr, 0, a_wszValue, -1);
    // The measured length leaves out the terminator, hence one more. After a failed measurement
    // the string is empty, and the test below stops before converting into it.
    std::string strValue(lBytes < 0 ? 0 : static_cast<size_t>(lBytes) + 1, '\0');
    if (lBytes < 0 ||
        OsUtf16ToUtf8(&strValue[0], static_cast<uint32_t>(strValue.size()), a_wszValue, -1) < 0)
    {
        errno = EINVAL;
        return OsPosixResult(false);
    }
    // The lock is taken inside this call and must not be held here.
    return OsPlatEnvSet(szName, strValue.c_str());
}
