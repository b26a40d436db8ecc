// Environment variables and registry reads: the strict functions through which the layer reads
// and writes its settings.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "os_coscfg.h"
#include "os_utf.h"
#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_plat.h"

namespace
{

constexpr int32_t OS_CFG_ENV_NAME_UNITS = 256;
constexpr int32_t OS_CFG_ENV_SETNAME_UNITS = 64;
constexpr int32_t OS_CFG_ENV_VALUE_UNITS = 65536;
constexpr size_t OS_CFG_REGISTRY_KEY_SIZE = 256;
// The converter counts in 32-bit signed values: no text it can convert needs a larger capacity.
constexpr size_t OS_CFG_ENV_CAPACITY_MAX = INT32_MAX;

// A capacity as the converter and the string functions take it: limited to the most they can
// use, never cut to its low 32 bits (4 GiB and 3 bytes would turn into 3).
size_t OsCfgEnvCapacity(size_t a_sizetBytes)
{
    return a_sizetBytes < OS_CFG_ENV_CAPACITY_MAX ? a_sizetBytes : OS_CFG_ENV_CAPACITY_MAX;
}

bool OsCfgEnvArgumentsValid(const char* a_szEnvName, size_t a_sizetBytes, char* a_szValue)
{
    if (a_szEnvName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szEnvName is null");
        return false;
    }
    if (a_szEnvName[0] == '\0')
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szEnvName is empty");
        return false;
    }
    if (a_szValue == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szValue is null...<%s>", a_szEnvName);
        return false;
    }
    if (a_sizetBytes <= 1)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_sizetBytes <= 1...<%s> %zu", a_szEnvName, a_sizetBytes);
        return false;
    }
    return true;
}

EOSSTS OsCfgEnvTooSmall(const char* a_szEnvName, size_t a_sizeNeeded, size_t a_sizetBytes,
                        char* a_szValue)
{
    OSLOG(OS_LOGFLAG_ERROR, "GetEnv error, buffer too small...<%s> (%zu > %zu)", a_szEnvName,
          a_sizeNeeded, a_sizetBytes);
    a_szValue[0] = '\0';
    return OS_STS_NOMEMORY;
}

// Reads through the wide interface and converts to UTF-8. *a_psizeLength receives the length
// in bytes; OS_STS_NOMEMORY (destination empty) when the value does not fit.
EOSSTS OsCfgEnvReadUtf8(const char* a_szEnvName, size_t a_sizetBytes, char* a_szValue,
                        size_t* a_psizeLength)
{
    *a_psizeLength = 0;
    char16_t wszName[OS_CFG_ENV_NAME_UNITS];
    if (OsUtf8ToUtf16(wszName, OS_CFG_ENV_NAME_UNITS, a_szEnvName, -1) < 0)
    {
        return OS_STS_SUCCESS; // a name that long names no variable
    }
    // The wide buffer holds one unit more than the capacity it is read with; a larger capacity
    // is of no use to the converter, and its unit count would not fit it (nor, doubled, a size_t).
    const size_t sizeCapacity = OsCfgEnvCapacity(a_sizetBytes);
    char16_t* wszValue =
        static_cast<char16_t*>(OsPlatMemHeapAlloc((sizeCapacity + 1) * sizeof(char16_t)));
    if (wszValue == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "calloc failed...<%s> %zu", a_szEnvName, a_sizetBytes);
        return OS_STS_NOMEMORY;
    }
    size_t sizeUnits = 0;
    OsPlatEnvGetWide(wszName, wszValue, sizeCapacity + 1, &sizeUnits);
    EOSSTS eossts = OS_STS_SUCCESS;
    if (sizeUnits > sizeCapacity)
    {
        eossts = OsCfgEnvTooSmall(a_szEnvName, sizeUnits, a_sizetBytes, a_szValue);
    }
    else if (sizeUnits > 0)
    {
        const int32_t lBytes = OsUtf16ToUtf8(a_szValue, static_cast<uint32_t>(sizeCapacity),
                                             wszValue, static_cast<int32_t>(sizeUnits));
        // Characters of several bytes may not fit where their UTF-16 units did.
        eossts = lBytes < 0
                     ? OsCfgEnvTooSmall(a_szEnvName, OsUtf16ToUtf8(nullptr, 0, wszValue, -1) + 1,
                                        a_sizetBytes, a_szValue)
                     : OS_STS_SUCCESS;
        *a_psizeLength = lBytes < 0 ? 0 : static_cast<size_t>(lBytes);
    }
    OsPlatMemHeapFree(wszValue);
    return eossts;
}

} // namespace

EOSSTS GetEnv(const char* a_szEnvName, const char* a_szDefault, size_t a_sizetBytes,
              char* a_szValue, bool a_bUtf8)
{
    if (!OsCfgEnvArgumentsValid(a_szEnvName, a_sizetBytes, a_szValue))
    {
        return OS_STS_BADARG;
    }
    size_t sizeLength = 0;
    if (a_bUtf8)
    {
        const EOSSTS eossts = OsCfgEnvReadUtf8(a_szEnvName, a_sizetBytes, a_szValue, &sizeLength);
        if (eossts != OS_STS_SUCCESS)
        {
            OsPlatSetLastError(0);
            return eossts;
        }
    }
    else
    {
        OsPlatEnvGet(a_szEnvName, a_szValue, a_sizetBytes, &sizeLength);
    }
    OsPlatSetLastError(0);
    if (sizeLength >= a_sizetBytes)
    {
        return OsCfgEnvTooSmall(a_szEnvName, sizeLength + 1, a_sizetBytes, a_szValue);
    }
    if (sizeLength != 0)
    {
        return OS_STS_SUCCESS;
    }
    if (a_szDefault != nullptr && std::strlen(a_szDefault) + 1 > a_sizetBytes)
    {
        OSLOG(OS_LOGFLAG_ERROR, "GetEnv error...<%s> <%s> %zu", a_szEnvName, a_szDefault,
              a_sizetBytes);
        a_szValue[0] = '\0';
        return OS_STS_NOMEMORY;
    }
    // The default fits (checked above), so the copy needs no more than the limited capacity.
    SStrCpy(a_szValue, static_cast<uint32_t>(OsCfgEnvCapacity(a_sizetBytes)),
            a_szDefault == nullptr ? "" : a_szDefault);
    return OS_STS_SUCCESS;
}

int32_t GetEnvBool(const char* a_szEnvName, int32_t a_bDefault)
{
    if (a_szEnvName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szEnvName is null...");
        return 0;
    }
    char szValue[OS_NUMBER_SIZE];
    if (GetEnv(a_szEnvName, a_bDefault ? "true" : "false", sizeof(szValue), szValue, false) !=
        OS_STS_SUCCESS)
    {
        return a_bDefault;
    }
    if (SStrICmp(szValue, "false") == 0 || std::strcmp(szValue, "0") == 0)
    {
        return 0;
    }
    if (SStrICmp(szValue, "true") == 0 || std::strcmp(szValue, "1") == 0)
    {
        return 1;
    }
    OSLOG(OS_LOGFLAG_ASSERT, "unrecognized value...<%s>, returning default...%d", szValue,
          a_bDefault);
    return a_bDefault;
}

int32_t GetEnvInt(const char* a_szEnvName, int32_t a_lDefault)
{
    if (a_szEnvName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szEnvName is null...");
        return 0;
    }
    char szDefault[32];
    char szValue[32];
    SStrPrintf(szDefault, sizeof(szDefault), "%d", a_lDefault);
    if (GetEnv(a_szEnvName, szDefault, sizeof(szValue), szValue, false) != OS_STS_SUCCESS)
    {
        return a_lDefault;
    }
    return static_cast<int32_t>(std::strtol(szValue, nullptr, 10));
}

int32_t IsEnvUnset(const char* a_szEnvName)
{
    if (a_szEnvName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szEnvName is null...");
        return 1;
    }
    // Only the existence counts: a value too long for the buffer is refused with its length.
    char szValue[OS_NUMBER_SIZE];
    size_t sizeLength = 0;
    const bool bFound = OsPlatEnvGet(a_szEnvName, szValue, sizeof(szValue), &sizeLength);
    OsPlatSetLastError(0);
    return bFound || sizeLength > 0 ? 0 : 1;
}

EOSSTS SetEnv(const char* a_szEnvName, const char* a_szValue)
{
    if (a_szEnvName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetEnv bad arg...");
        return OS_STS_BADARG;
    }
    if (a_szValue == nullptr)
    {
        OsPlatEnvUnset(a_szEnvName);
        return OS_STS_SUCCESS;
    }
    if (!OsPlatEnvSet(a_szEnvName, a_szValue))
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetEnv error...<%s> <%s>", a_szEnvName, a_szValue);
        return OS_STS_NOMEMORY;
    }
    return OS_STS_SUCCESS;
}

EOSSTS SetEnvUtf8(const char* a_szEnvName, const char* a_szValue)
{
    if (a_szEnvName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetEnv bad arg...");
        return OS_STS_BADARG;
    }
    char16_t wszName[OS_CFG_ENV_SETNAME_UNITS];
    if (OsUtf8ToUtf16(wszName, OS_CFG_ENV_SETNAME_UNITS, a_szEnvName, -1) < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetEnv error...<%s> <%s>", a_szEnvName,
              a_szValue == nullptr ? "" : a_szValue);
        return OS_STS_NOMEMORY;
    }
    if (a_szValue == nullptr)
    {
        OsPlatEnvSetWide(wszName, nullptr);
        return OS_STS_SUCCESS;
    }
    char16_t* wszValue =
        static_cast<char16_t*>(OsPlatMemHeapAlloc(OS_CFG_ENV_VALUE_UNITS * sizeof(char16_t)));
    if (wszValue == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "calloc failed...<%s> <%s>", a_szEnvName, a_szValue);
        return OS_STS_NOMEMORY;
    }
    EOSSTS eossts = OS_STS_SUCCESS;
    if (OsUtf8ToUtf16(wszValue, OS_CFG_ENV_VALUE_UNITS, a_szValue, -1) < 0 ||
        !OsPlatEnvSetWide(wszName, wszValue))
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetEnv error...<%s> <%s>", a_szEnvName, a_szValue);
        eossts = OS_STS_NOMEMORY;
    }
    OsPlatMemHeapFree(wszValue);
    return eossts;
}

EOSSTS RegistryRead(EOSCFGREGISTRY a_eoscfgregistry, const char* a_szKey, char* a_szBuffer,
                    size_t a_sizetBytes, bool a_bKeepSlashes)
{
    // A key path that would have to be cut names another key: refused like a missing one.
    if (a_szKey == nullptr || std::strlen(a_szKey) >= OS_CFG_REGISTRY_KEY_SIZE)
    {
        OSLOG(OS_LOGFLAG_ERROR, "bad a_szKey...");
        return OS_STS_BADARG;
    }
    if (a_szBuffer == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "bad a_szBuffer...");
        return OS_STS_BADARG;
    }
    if (a_eoscfgregistry != OS_CFGREGISTRY_LOCALMACHINE &&
        a_eoscfgregistry != OS_CFGREGISTRY_CURRENTUSER)
    {
        OSLOG(OS_LOGFLAG_ERROR, "bad a_eoscfgregistry...%d",
              static_cast<int32_t>(a_eoscfgregistry));
        return OS_STS_BADARG;
    }
    char szSubkey[OS_CFG_REGISTRY_KEY_SIZE];
    SStrCpy(szSubkey, sizeof(szSubkey), a_szKey);
    for (char* psz = szSubkey; *psz != '\0' && !a_bKeepSlashes; ++psz)
    {
        *psz = *psz == '/' ? '\\' : *psz;
    }
    // The part after the last backslash names the value; without one, the key's default value.
    char* pszLast = std::strrchr(szSubkey, '\\');
    const char* szValueName = "";
    if (pszLast != nullptr)
    {
        *pszLast = '\0';
        szValueName = pszLast + 1;
    }
    OsPlatRegistryKey* pkey = OsPlatRegistryOpen(a_eoscfgregistry, szSubkey);
    if (pkey == nullptr)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "RegOpenKeyEx failed...%d <%s>", OsPlatGetLastError(),
                   szSubkey);
        return OS_STS_BADARG;
    }
    const bool bRead = OsPlatRegistryQuery(pkey, szValueName, a_szBuffer, a_sizetBytes);
    if (!bRead)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "RegQueryValueEx failed...%d <%s> <%s>", OsPlatGetLastError(),
                   szSubkey, szValueName);
    }
    OsPlatRegistryClose(pkey);
    return bRead ? OS_STS_SUCCESS : OS_STS_BADARG;
}
