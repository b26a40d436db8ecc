// Services start and stop.
#include "os_coscfg.h"

#include "os_coscfgimpl.h"
#include "os_coscfgtags.h"

#include <cstdlib>
#include <cstring>

#include "os_coslocale.h"
#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cosresource.h"
#include "os_cosstring.h"
#include "os_costhread.h"
#include "os_cosxml.h"
#include "os_plat.h"

char s_szUniqueName[OS_NAME_SIZE];
char s_szCallersUniqueName[OS_NAME_SIZE];
char s_szRootPath[OS_PATH_SIZE];
char s_szOsServicesArguments[OS_ARGUMENTS_SIZE];
bool s_bOsServicesArgumentsOwner = false;

namespace
{

// Marker of the layer's module handle meaning "the running program".
const char c_szApplicationMarker[] = "OSCFG_APPLICATION_PATH";
void* s_pvModule = const_cast<char*>(c_szApplicationMarker);

const char c_szArgumentsPrefix[] = "TRQ_OSSERVICESARGUMENTS";
const char c_szArguments[] = "TRQ_OSSERVICESARGUMENTS";
const char c_szArgumentsUnicode[] = "TRQ_OSSERVICESARGUMENTSUNICODE";

// Decimal value of a text as the runtime's text-to-integer conversion reads it.
int32_t OsCfgDecimal(const char* a_szText)
{
    return static_cast<int32_t>(std::strtol(a_szText, nullptr, 10));
}

// Base-0 value of a configuration text: decimal, "0x" hexadecimal or leading-zero octal.
int32_t OsCfgNumber(const char* a_szText)
{
    return static_cast<int32_t>(std::strtol(a_szText, nullptr, 0));
}

EOSCFGENTITY OsCfgEntityFromWord(const char* a_szWord)
{
    static const struct
    {
        const char* szWord;
        EOSCFGENTITY eoscfgentity;
    } c_aentity[] = {{"application", OS_CFGENTITY_APPLICATION},
                     {"driver", OS_CFGENTITY_DRIVER},
                     {"utility", OS_CFGENTITY_UTILITY},
                     {"apputility", OS_CFGENTITY_APPUTILITY},
                     {"dll", OS_CFGENTITY_DLL}};
    for (const auto& entity : c_aentity)
    {
        if (std::strcmp(a_szWord, entity.szWord) == 0)
        {
            return entity.eoscfgentity;
        }
    }
    return OS_CFGENTITY_NONE;
}

// Reads one tag of the identity text into a_szDst; absent or too long reads as empty.
void OsCfgIdentityTag(const char* a_szIdentity, const char* a_szTag, char* a_szDst,
                      uint32_t a_u32Size)
{
    char szOpen[OS_NAME_SIZE];
    char szClose[OS_NAME_SIZE];
    SStrPrintf(szOpen, sizeof(szOpen), "<%s>", a_szTag);
    SStrPrintf(szClose, sizeof(szClose), "</%s>", a_szTag);
    OsXmlGetTagValue(a_szIdentity, szOpen, szClose, a_szDst, a_u32Size);
}

// Version information of the layer's module, the four parts of its file version, as services
// start last read them from its "VERSION" resource; false while it carries none.
uint32_t s_au32ModuleVersion[4];
bool s_bModuleVersion = false;

void OsCfgModuleVersionRead()
{
    s_bModuleVersion = OsResourceVersion(OS_RESOURCE_LOCAL, s_au32ModuleVersion) == OS_STS_SUCCESS;
}

bool OsCfgModuleVersion(uint16_t a_au16Version[4])
{
    for (int32_t l = 0; l < 4; ++l)
    {
        a_au16Version[l] = static_cast<uint16_t>(s_au32ModuleVersion[l]);
    }
    return s_bModuleVersion;
}

void OsCfgVersionBlock(const char* a_szIdentity, OsCfgVersion* a_posversion)
{
    std::memset(a_posversion, 0, sizeof(*a_posversion));
    if (std::strstr(a_szIdentity, "<version>") != nullptr)
    {
        static const char* const c_aszPart[OS_CFGVERSION_COUNT] = {
            "major", "minor", "patch", "build", "day", "month", "year"};
        for (int32_t l = 0; l < OS_CFGVERSION_COUNT; ++l)
        {
            char szValue[OS_NUMBER_SIZE];
            OsCfgIdentityTag(a_szIdentity, c_aszPart[l], szValue, sizeof(szValue));
            if (szValue[0] != '\0')
            {
                SStrPrintf(a_posversion->aszPart[l], OS_NUMBER_SIZE,
                           l == OS_CFGVERSION_YEAR ? "%04d" : "%02d", OsCfgDecimal(szValue));
            }
        }
        return;
    }
    uint16_t au16Version[4] = {};
    const bool bVersion = OsCfgModuleVersion(au16Version);
    for (int32_t l = OS_CFGVERSION_MAJOR; l <= OS_CFGVERSION_BUILD; ++l)
    {
        SStrPrintf(a_posversion->aszPart[l], OS_NUMBER_SIZE, "%02d", au16Version[l]);
    }
    if (!bVersion)
    {
        SStrCpy(a_posversion->aszPart[OS_CFGVERSION_DAY], OS_NUMBER_SIZE, "00");
        SStrCpy(a_posversion->aszPart[OS_CFGVERSION_MONTH], OS_NUMBER_SIZE, "00");
        SStrCpy(a_posversion->aszPart[OS_CFGVERSION_YEAR], OS_NUMBER_SIZE, "0000");
    }
}

// Directory setup in its query form for a utility: root writable directory and model name.
// Filled in with the directory layout; until then it fails and no object is created.
EOSSTS OsCfgSetDirectoriesQuery(char* a_szRootWriteable, char* a_szModel)
{
    a_szRootWriteable[0] = '\0';
    a_szModel[0] = '\0';
    return OS_STS_FAIL;
}

// The steps of start and stop whose services arrive with the access rights and the hand-over
// of arguments; they keep their places in the order of start and stop.
void OsCfgAccessPrepare(const char* a_szUniqueName)
{
    OsCfgSecurityPrepare(a_szUniqueName);
}

void OsCfgAccessRelease()
{
    OsCfgSecurityFree();
}

// The configuration report of a start with debug logging, into the log directory.
void OsCfgReportWrite()
{
    if (s_poscfg != nullptr)
    {
        s_poscfg->OsCfgReport(nullptr);
    }
}

void OsCfgArgumentsBuild(EOSCFGENTITY a_eoscfgentity)
{
    (void)a_eoscfgentity;
}

// Removes every environment variable whose name starts with the hand-over prefix, in any
// letter case, whoever set it.
void OsCfgRemoveArgumentsVariables()
{
    const size_t sizeSnapshot = OsPlatEnvSnapshot(nullptr, 0);
    char* szSnapshot = static_cast<char*>(OsPlatMemHeapAlloc(sizeSnapshot));
    if (szSnapshot == nullptr || OsPlatEnvSnapshot(szSnapshot, sizeSnapshot) > sizeSnapshot)
    {
        OsPlatMemHeapFree(szSnapshot);
        return;
    }
    const size_t sizePrefix = sizeof(c_szArgumentsPrefix) - 1;
    for (char* szEntry = szSnapshot; *szEntry != '\0'; szEntry += std::strlen(szEntry) + 1)
    {
        char* szEqual = std::strchr(szEntry, '=');
        if (szEqual == nullptr || SStrNICmp(szEntry, c_szArgumentsPrefix, sizePrefix) != 0)
        {
            continue;
        }
        *szEqual = '\0';
        SetEnv(szEntry, nullptr);
        *szEqual = '=';
    }
    OsPlatMemHeapFree(szSnapshot);
}

void OsCfgThreadArgumentsName(char* a_szName, uint32_t a_u32Size)
{
    SStrPrintf(a_szName, a_u32Size, "TRQ_OSSERVICESARGUMENTS_%llx_%llx",
               static_cast<unsigned long long>(OsThreadGetCurrentProcessId()),
               static_cast<unsigned long long>(OsThreadGetCurrentThreadId()));
}

template <class T> void OsCfgDestroy(T*& a_rpt)
{
    T* pt = a_rpt;
    a_rpt = nullptr;
    OSMEMDELETE(pt);
}

} // namespace

void OsCfgCleanValue(char* a_szValue)
{
    static const char c_szMacro[] = "_T(\"";
    const size_t sizeMacro = sizeof(c_szMacro) - 1;
    const size_t sizeLength = std::strlen(a_szValue);
    if (std::strncmp(a_szValue, c_szMacro, sizeMacro) == 0)
    {
        // The macro and its closing quote and parenthesis; a value too short for both is empty.
        const size_t sizeInner = sizeLength >= sizeMacro + 2 ? sizeLength - sizeMacro - 2 : 0;
        std::memmove(a_szValue, a_szValue + sizeMacro, sizeInner);
        a_szValue[sizeInner] = '\0';
    }
    if (std::strcmp(a_szValue, "0") == 0 || SStrICmp(a_szValue, "NULL") == 0)
    {
        a_szValue[0] = '\0';
    }
}

void* OsCfgGetModule()
{
    if (s_pvModule == c_szApplicationMarker)
    {
        void* pvMain = OsPlatModuleMain();
        if (pvMain != nullptr)
        {
            s_pvModule = pvMain;
        }
    }
    return s_pvModule;
}

bool OsCfgGetModuleVersion(uint32_t a_au32Version[4])
{
    for (int32_t l = 0; l < 4; ++l)
    {
        a_au32Version[l] = s_au32ModuleVersion[l];
    }
    return s_bModuleVersion;
}

void OsServicesStart(const char* a_szContext)
{
    const char* szIdentity = g_pszOsServicesArguments == nullptr ? "" : g_pszOsServicesArguments;

    s_szUniqueName[0] = '\0';
    s_szCallersUniqueName[0] = '\0';
    OsCfgVersion osversion = {};
    uint32_t u32Debug = 0;

    char szValue[OS_NAME_SIZE];
    GetEnv("TRQ_DEBUG", nullptr, sizeof(szValue), szValue, false);
    if (szValue[0] != '\0')
    {
        u32Debug = static_cast<uint32_t>(OsCfgDecimal(szValue));
    }

    OsCfgIdentityTag(szIdentity, "uniquename", szValue, sizeof(szValue));
    if (szValue[0] != '\0')
    {
        SStrCpy(s_szUniqueName, sizeof(s_szUniqueName), szValue);
    }
    OsCfgIdentityTag(szIdentity, "entity", szValue, sizeof(szValue));
    const EOSCFGENTITY eoscfgentity = OsCfgEntityFromWord(szValue);

    char szLogFile[OS_PATH_SIZE];
    OsCfgIdentityTag(szIdentity, "logfile", szLogFile, sizeof(szLogFile));
    OsCfgCleanValue(szLogFile);

    OsCfgIdentityTag(szIdentity, "loglevel", szValue, sizeof(szValue));
    if (szValue[0] != '\0')
    {
        u32Debug |= static_cast<uint32_t>(OsCfgDecimal(szValue));
    }

    char szLogFilter[OS_PATH_SIZE];
    OsCfgIdentityTag(szIdentity, "logfilter", szLogFilter, sizeof(szLogFilter));
    OsCfgCleanValue(szLogFilter);

    OsCfgIdentityTag(szIdentity, "memorymethod", szValue, sizeof(szValue));
    const EOSMEMMETHOD eosmemmethod = std::strcmp(szValue, "OS_MEM_METHOD_MALLOC") == 0
                                          ? OS_MEM_METHOD_MALLOC
                                          : OS_MEM_METHOD_GLOBALALLOC;

    // Read before any service object exists, so the read neither logs nor takes a lock.
    OsCfgModuleVersionRead();
    OsCfgVersionBlock(szIdentity, &osversion);

    switch (eoscfgentity)
    {
    case OS_CFGENTITY_APPLICATION:
    case OS_CFGENTITY_DRIVER:
    case OS_CFGENTITY_DLL:
        s_szOsServicesArguments[0] = '\0';
        s_bOsServicesArgumentsOwner = true;
        break;
    case OS_CFGENTITY_UTILITY:
    case OS_CFGENTITY_APPUTILITY:
    {
        if (s_szOsServicesArguments[0] == '\0')
        {
            s_bOsServicesArgumentsOwner = true;
        }
        char szModel[OS_NAME_SIZE];
        if (OsCfgSetDirectoriesQuery(szLogFile, szModel) != OS_STS_SUCCESS)
        {
            OSLOG(OS_LOGFLAG_ERROR, "SetDirectories failed...");
            return;
        }
        break;
    }
    case OS_CFGENTITY_NONE:
        break;
    }

    OsCfgAccessPrepare(s_szUniqueName);

    s_poslog = OSMEMNEW(COsLog, s_szUniqueName, szLogFile, u32Debug, szLogFilter);
    s_posmem = OSMEMNEW(COsMem, eosmemmethod, 1);
    s_poscfg = OSMEMNEW(COsCfg, s_szUniqueName, eoscfgentity, a_szContext, &osversion);
    s_poslocale = OSMEMNEW(COsLocale);

    if (s_poscfg != nullptr && u32Debug != 0 &&
        std::strcmp(s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_DEBUG), "0") == 0)
    {
        s_poscfg->SetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_DEBUG, "1");
    }
    if (OsLogDebugOn())
    {
        OsCfgReportWrite();
        OSLOG(OS_LOGFLAG_DEBUG, "TRQ_OSSERVICESARGUMENTS before...<%s>", s_szOsServicesArguments);
    }
    if (eoscfgentity != OS_CFGENTITY_UTILITY && eoscfgentity != OS_CFGENTITY_APPUTILITY)
    {
        OsCfgArgumentsBuild(eoscfgentity);
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "TRQ_OSSERVICESARGUMENTS after...<%s>", s_szOsServicesArguments);

    if (s_poscfg != nullptr)
    {
        const int32_t lAffinity =
            OsCfgNumber(s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_FORCETHREADAFFINITY));
        if (lAffinity != 0)
        {
            OSLOGDEBUG(OS_LOGFLAG_DEBUG, "ForceThreadAffinity set to %d...", lAffinity);
            OsThreadForceAffinity(static_cast<uint64_t>(static_cast<int64_t>(lAffinity)));
        }
    }
}

void OsServicesStop()
{
    char szLogDirectory[OS_PATH_SIZE] = "";
    if (s_poscfg != nullptr)
    {
        SStrCpy(szLogDirectory, sizeof(szLogDirectory),
                s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_LOGDIRECTORY));
    }
    OsCfgRemoveArgumentsVariables();

    OsCfgDestroy(s_poslocale);
    OsCfgDestroy(s_poscfg);
    // The profile cache goes with the configuration; emptied here also when there was none.
    OsCfgProfileFree();
    OsCfgDestroy(s_posmem);
    if (s_poslog != nullptr)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "mem>>> addr:%p delete-object", static_cast<void*>(s_poslog));
        OSLOGDEBUG(OS_LOGFLAG_PRINT, "### OsServicesStop...");
        COsLog* poslog = s_poslog;
        s_poslog = nullptr;
        OSMEMDELETE(poslog);
    }

    if (szLogDirectory[0] != '\0' && s_bOsServicesArgumentsOwner)
    {
        OsPlatDirRemove(szLogDirectory);
    }

    char szName[OS_NAME_SIZE];
    OsCfgThreadArgumentsName(szName, sizeof(szName));
    SetEnv(szName, nullptr);
    if (s_bOsServicesArgumentsOwner)
    {
        SetEnv(c_szArguments, nullptr);
        SetEnv(c_szArgumentsUnicode, nullptr);
    }
    OsCfgAccessRelease();

    s_bOsServicesArgumentsOwner = false;
    s_szUniqueName[0] = '\0';
    s_szCallersUniqueName[0] = '\0';
    std::memset(s_szOsServicesArguments, 0, sizeof(s_szOsServicesArguments));
    s_szZeduVorivVersion[0] = '\0';
    OsPlatSetLastError(0);
}
