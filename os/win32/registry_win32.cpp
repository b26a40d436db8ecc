// Read-only access to string values of the registry. A key travels as the seam's opaque record:
// the record's address is the key's handle.
#include <cstring>

#include "os_plat.h"
#include "os_win32.h"

namespace
{

HKEY OsWin32RegistryRoot(int32_t a_lRoot)
{
    switch (a_lRoot)
    {
    case 1:
        return HKEY_LOCAL_MACHINE;
    case 2:
        return HKEY_CURRENT_USER;
    default:
        return nullptr;
    }
}

HKEY OsWin32Key(OsPlatRegistryKey* a_pkey)
{
    return reinterpret_cast<HKEY>(a_pkey);
}

// Reads a string value (REG_SZ or REG_EXPAND_SZ, the latter as it is stored, unexpanded) into a
// heap block that the caller frees, terminated: the registry does not promise that a stored
// string ends with a terminator. Null, with the last error set, when the value is missing, of
// another type or can not be read.
wchar_t* OsWin32RegistryString(HKEY a_hkey, const wchar_t* a_wszValueName)
{
    DWORD dwType = 0;
    DWORD dwBytes = 0;
    LSTATUS lStatus = g_oswin32sys.pfnRegQueryValueExW(a_hkey, a_wszValueName, nullptr, &dwType,
                                                       nullptr, &dwBytes);
    // The value may change between the question of its size and the read: ask again, a few
    // times, when it grew.
    for (int32_t lTry = 0; lTry < 4; ++lTry)
    {
        if (lStatus != ERROR_SUCCESS)
        {
            OsWin32ErrorResult(static_cast<DWORD>(lStatus));
            return nullptr;
        }
        if (dwType != REG_SZ && dwType != REG_EXPAND_SZ)
        {
            OsWin32ErrorResult(ERROR_UNSUPPORTED_TYPE);
            return nullptr;
        }
        // Room for the stored bytes rounded up to whole units, and a terminator.
        const DWORD dwUnits = dwBytes / sizeof(wchar_t) + 2;
        wchar_t* pwsz = static_cast<wchar_t*>(OsPlatMemHeapAlloc(dwUnits * sizeof(wchar_t)));
        if (pwsz == nullptr)
        {
            return nullptr;
        }
        DWORD dwRead = dwBytes;
        lStatus = g_oswin32sys.pfnRegQueryValueExW(a_hkey, a_wszValueName, nullptr, &dwType,
                                                   reinterpret_cast<BYTE*>(pwsz), &dwRead);
        if (lStatus == ERROR_SUCCESS && dwRead <= dwBytes &&
            (dwType == REG_SZ || dwType == REG_EXPAND_SZ))
        {
            pwsz[dwRead / sizeof(wchar_t)] = L'\0';
            return pwsz;
        }
        OsPlatMemHeapFree(pwsz);
        if (lStatus == ERROR_MORE_DATA || (lStatus == ERROR_SUCCESS && dwRead > dwBytes))
        {
            lStatus = ERROR_SUCCESS;
            dwBytes = dwRead;
        }
    }
    OsWin32ErrorResult(ERROR_MORE_DATA);
    return nullptr;
}

} // namespace

OsPlatRegistryKey* OsPlatRegistryOpen(int32_t a_lRoot, const char* a_szSubkey)
{
    const HKEY hkeyRoot = OsWin32RegistryRoot(a_lRoot);
    if (hkeyRoot == nullptr || a_szSubkey == nullptr)
    {
        OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    OsWin32Wide wszSubkey(a_szSubkey);
    if (!wszSubkey.Ok())
    {
        return nullptr;
    }
    HKEY hkey = nullptr;
    if (!OsWin32ErrorResult(static_cast<DWORD>(
            g_oswin32sys.pfnRegOpenKeyExW(hkeyRoot, wszSubkey.Get(), 0, KEY_READ, &hkey))))
    {
        return nullptr;
    }
    return reinterpret_cast<OsPlatRegistryKey*>(hkey);
}

bool OsPlatRegistryQuery(OsPlatRegistryKey* a_pkey, const char* a_szValueName, char* a_szDst,
                         size_t a_sizeDst)
{
    if (a_szDst != nullptr && a_sizeDst > 0)
    {
        a_szDst[0] = '\0';
    }
    if (a_pkey == nullptr || a_szDst == nullptr || a_sizeDst == 0)
    {
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    // A null name asks for the key's default value, as the empty name does.
    OsWin32Wide wszValueName(a_szValueName == nullptr ? "" : a_szValueName);
    if (!wszValueName.Ok())
    {
        return false;
    }
    wchar_t* pwszValue = OsWin32RegistryString(OsWin32Key(a_pkey), wszValueName.Get());
    if (pwszValue == nullptr)
    {
        return false;
    }
    const bool bFits = OsWin32Narrow(pwszValue, a_szDst, a_sizeDst);
    OsPlatMemHeapFree(pwszValue);
    return bFits ? OsWin32ErrorResult(ERROR_SUCCESS) : false;
}

void OsPlatRegistryClose(OsPlatRegistryKey* a_pkey)
{
    if (a_pkey != nullptr)
    {
        OsWin32ErrorResult(static_cast<DWORD>(::RegCloseKey(OsWin32Key(a_pkey))));
    }
}
