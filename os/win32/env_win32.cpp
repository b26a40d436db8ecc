// The process environment behind one lock. The system keeps each variable whole, but a read
// asks for the length first and then for the value, and a snapshot walks the whole block: the
// lock keeps other threads of the layer from changing the environment in between. Names and
// values are UTF-16 in the system and UTF-8 at the seam.
#include <cstring>
#include <cwchar>

#include "os_plat.h"
#include "os_utf.h"
#include "os_win32.h"

namespace
{

// Units of a value read without a heap block; longer values (up to the system's 32767 units)
// are read into one.
constexpr DWORD OS_WIN32_ENV_UNITS = 512;

SRWLOCK s_srwlockEnv = SRWLOCK_INIT;

class OsWin32EnvLock
{
public:
    OsWin32EnvLock() { ::AcquireSRWLockExclusive(&s_srwlockEnv); }
    ~OsWin32EnvLock() { ::ReleaseSRWLockExclusive(&s_srwlockEnv); }
    OsWin32EnvLock(const OsWin32EnvLock&) = delete;
    OsWin32EnvLock& operator=(const OsWin32EnvLock&) = delete;
};

// A name the layer accepts: not empty and without '='. The system's hidden entries (names that
// start with '=') are not variables of the program.
bool OsWin32EnvNameValid(const wchar_t* a_wszName)
{
    return a_wszName != nullptr && a_wszName[0] != L'\0' && std::wcschr(a_wszName, L'=') == nullptr;
}

// A value read from the environment as UTF-16, in the record itself or in a heap block. Read()
// is called with the lock held; false when the variable does not exist or can not be read.
class OsWin32EnvValue
{
public:
    OsWin32EnvValue() : m_pwszHeap(nullptr), m_dwUnits(0) { m_wszLocal[0] = L'\0'; }
    ~OsWin32EnvValue() { OsPlatMemHeapFree(m_pwszHeap); }
    OsWin32EnvValue(const OsWin32EnvValue&) = delete;
    OsWin32EnvValue& operator=(const OsWin32EnvValue&) = delete;

    bool Read(const wchar_t* a_wszName)
    {
        DWORD dwUnits = 0;
        if (!OsWin32Read(a_wszName, m_wszLocal, OS_WIN32_ENV_UNITS, &dwUnits))
        {
            return false;
        }
        if (dwUnits < OS_WIN32_ENV_UNITS)
        {
            m_dwUnits = dwUnits;
            return true;
        }
        // Too long for the record: dwUnits is the room the value needs, terminator included.
        m_pwszHeap = static_cast<wchar_t*>(OsPlatMemHeapAlloc(dwUnits * sizeof(wchar_t)));
        if (m_pwszHeap == nullptr)
        {
            ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        const DWORD dwRoom = dwUnits;
        if (!OsWin32Read(a_wszName, m_pwszHeap, dwRoom, &dwUnits))
        {
            return false;
        }
        if (dwUnits >= dwRoom)
        {
            // Only a change outside the layer's lock can make it grow between the two reads.
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        m_dwUnits = dwUnits;
        return true;
    }
    const wchar_t* Get() const { return m_pwszHeap != nullptr ? m_pwszHeap : m_wszLocal; }
    DWORD Units() const { return m_dwUnits; }

private:
    // The system answers 0 both for an empty value and for a missing variable; only the last
    // error tells them apart, so it is cleared first.
    // *a_pdwUnits receives the value's length, or the room it needs when it does not fit.
    static bool OsWin32Read(const wchar_t* a_wszName, wchar_t* a_wszDst, DWORD a_dwUnits,
                            DWORD* a_pdwUnits)
    {
        ::SetLastError(ERROR_SUCCESS);
        *a_pdwUnits = ::GetEnvironmentVariableW(a_wszName, a_wszDst, a_dwUnits);
        if (*a_pdwUnits != 0)
        {
            return true;
        }
        a_wszDst[0] = L'\0';
        return ::GetLastError() == ERROR_SUCCESS;
    }

    wchar_t m_wszLocal[OS_WIN32_ENV_UNITS];
    wchar_t* m_pwszHeap;
    DWORD m_dwUnits;
};

// A UTF-8 value converted to UTF-16 in a heap block, for values longer than a path.
class OsWin32EnvWideValue
{
public:
    explicit OsWin32EnvWideValue(const char* a_szValue) : m_pwsz(nullptr)
    {
        const int32_t lUnits = OsUtf8ToUtf16(nullptr, 0, a_szValue, -1);
        if (lUnits < 0)
        {
            return;
        }
        const uint32_t u32Room = static_cast<uint32_t>(lUnits) + 1;
        m_pwsz = static_cast<char16_t*>(OsPlatMemHeapAlloc(u32Room * sizeof(char16_t)));
        if (m_pwsz != nullptr && OsUtf8ToUtf16(m_pwsz, u32Room, a_szValue, -1) < 0)
        {
            OsPlatMemHeapFree(m_pwsz);
            m_pwsz = nullptr;
        }
    }
    ~OsWin32EnvWideValue() { OsPlatMemHeapFree(m_pwsz); }
    OsWin32EnvWideValue(const OsWin32EnvWideValue&) = delete;
    OsWin32EnvWideValue& operator=(const OsWin32EnvWideValue&) = delete;

    const wchar_t* Get() const { return reinterpret_cast<const wchar_t*>(m_pwsz); }

private:
    char16_t* m_pwsz;
};

// Sets a variable, or removes it for a null value. Removing a variable that does not exist is no
// failure, as with the C library's unsetenv.
bool OsWin32EnvSet(const wchar_t* a_wszName, const wchar_t* a_wszValue)
{
    if (!OsWin32EnvNameValid(a_wszName))
    {
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    OsWin32EnvLock lock;
    const bool bOk = ::SetEnvironmentVariableW(a_wszName, a_wszValue) != FALSE;
    if (!bOk && a_wszValue == nullptr && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
    {
        return OsWin32ErrorResult(ERROR_SUCCESS);
    }
    return OsWin32Result(bOk);
}

// Bytes of one entry of the block in UTF-8, terminator included; 0 for an entry the snapshot
// leaves out.
size_t OsWin32EnvEntryBytes(const wchar_t* a_wszEntry)
{
    // The hidden entries ("=C:=C:\dir", the current directory of each drive) are the system's
    // bookkeeping, not variables.
    if (a_wszEntry[0] == L'=')
    {
        return 0;
    }
    const int32_t lBytes =
        OsUtf16ToUtf8(nullptr, 0, reinterpret_cast<const char16_t*>(a_wszEntry), -1);
    return lBytes < 0 ? 0 : static_cast<size_t>(lBytes) + 1;
}

} // namespace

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
    OsWin32Wide wszName(a_szName);
    if (!wszName.Ok() || !OsWin32EnvNameValid(wszName.Get()))
    {
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    OsWin32EnvValue value;
    {
        OsWin32EnvLock lock;
        if (!value.Read(wszName.Get()))
        {
            return OsWin32Result(false);
        }
    }
    const int32_t lBytes =
        OsUtf16ToUtf8(nullptr, 0, reinterpret_cast<const char16_t*>(value.Get()), -1);
    if (lBytes < 0)
    {
        return OsWin32ErrorResult(ERROR_INVALID_DATA);
    }
    const size_t sizeLength = static_cast<size_t>(lBytes);
    if (a_psizeLength != nullptr)
    {
        *a_psizeLength = sizeLength;
    }
    if (a_szDst == nullptr || sizeLength >= a_sizeDst)
    {
        return OsWin32ErrorResult(ERROR_INSUFFICIENT_BUFFER);
    }
    return OsWin32Narrow(value.Get(), a_szDst, a_sizeDst) ? OsWin32ErrorResult(ERROR_SUCCESS)
                                                          : false;
}

bool OsPlatEnvSet(const char* a_szName, const char* a_szValue)
{
    OsWin32Wide wszName(a_szName);
    if (!wszName.Ok() || a_szValue == nullptr)
    {
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    OsWin32EnvWideValue wideValue(a_szValue);
    if (wideValue.Get() == nullptr)
    {
        return OsWin32ErrorResult(ERROR_NOT_ENOUGH_MEMORY);
    }
    return OsWin32EnvSet(wszName.Get(), wideValue.Get());
}

bool OsPlatEnvUnset(const char* a_szName)
{
    OsWin32Wide wszName(a_szName);
    if (!wszName.Ok())
    {
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    return OsWin32EnvSet(wszName.Get(), nullptr);
}

size_t OsPlatEnvSnapshot(char* a_szDst, size_t a_sizeDst)
{
    OsWin32EnvLock lock;
    wchar_t* pwszBlock = ::GetEnvironmentStringsW();
    if (pwszBlock == nullptr)
    {
        OsWin32Result(false);
        if (a_szDst != nullptr && a_sizeDst > 0)
        {
            a_szDst[0] = '\0';
        }
        return 1;
    }
    size_t sizeNeeded = 1;
    for (const wchar_t* pwsz = pwszBlock; *pwsz != L'\0'; pwsz += std::wcslen(pwsz) + 1)
    {
        sizeNeeded += OsWin32EnvEntryBytes(pwsz);
    }
    if (a_szDst != nullptr && a_sizeDst >= sizeNeeded)
    {
        char* pszAt = a_szDst;
        for (const wchar_t* pwsz = pwszBlock; *pwsz != L'\0'; pwsz += std::wcslen(pwsz) + 1)
        {
            const size_t sizeEntry = OsWin32EnvEntryBytes(pwsz);
            if (sizeEntry > 0)
            {
                OsWin32Narrow(pwsz, pszAt, sizeEntry);
                pszAt += sizeEntry;
            }
        }
        *pszAt = '\0';
    }
    ::FreeEnvironmentStringsW(pwszBlock);
    OsPlatSetLastError(0);
    return sizeNeeded;
}

bool OsPlatEnvGetWide(const char16_t* a_wszName, char16_t* a_wszDst, size_t a_sizeUnits,
                      size_t* a_psizeUnits)
{
    *a_psizeUnits = 0;
    if (a_wszDst != nullptr && a_sizeUnits > 0)
    {
        a_wszDst[0] = u'\0';
    }
    const wchar_t* wszName = reinterpret_cast<const wchar_t*>(a_wszName);
    if (!OsWin32EnvNameValid(wszName))
    {
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    OsWin32EnvValue value;
    {
        OsWin32EnvLock lock;
        if (!value.Read(wszName))
        {
            return OsWin32Result(false);
        }
    }
    *a_psizeUnits = value.Units();
    if (a_wszDst == nullptr || a_sizeUnits <= value.Units())
    {
        return OsWin32ErrorResult(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(a_wszDst, value.Get(), (value.Units() + 1) * sizeof(wchar_t));
    return OsWin32ErrorResult(ERROR_SUCCESS);
}

bool OsPlatEnvSetWide(const char16_t* a_wszName, const char16_t* a_wszValue)
{
    return OsWin32EnvSet(reinterpret_cast<const wchar_t*>(a_wszName),
                         reinterpret_cast<const wchar_t*>(a_wszValue));
}
