// Services start and stop.
#include "os_coscfg.h"

#include "os_coscfgimpl.h"
#include "os_cosconfigured.h"
#include "os_coscfgtags.h"

#include <cstdlib>
#include <cstring>

#include "os_cosfile.h"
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
            OsCfgTagValue(a_szIdentity, c_aszPart[l], szValue, sizeof(szValue));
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

// A value of the main section; the empty text without a configuration object.
const char* OsCfgMainValue(int32_t a_lTag)
{
    return s_poscfg != nullptr ? s_poscfg->GetValue(OS_CFGSECTION_MAIN, a_lTag) : "";
}

// The hand-over text of an application, driver or dll: its log directory, level and root, and
// for a driver its real model name. A utility made its text at the start of its start, and a
// program of no known entity has no values to hand over.
void OsCfgArgumentsBuild(EOSCFGENTITY a_eoscfgentity)
{
    if (a_eoscfgentity != OS_CFGENTITY_APPLICATION && a_eoscfgentity != OS_CFGENTITY_DRIVER &&
        a_eoscfgentity != OS_CFGENTITY_DLL)
    {
        return;
    }
    const char* szModel =
        a_eoscfgentity == OS_CFGENTITY_DRIVER ? OsCfgMainValue(OS_CFGTAG_MODELDIRECTORYREAL) : "";
    OsServicesArgumentsBuild(OsCfgMainValue(OS_CFGTAG_LOGDIRECTORY), szModel,
                             OsCfgMainValue(OS_CFGTAG_DEBUG), OsCfgMainValue(OS_CFGTAG_ROOTPATH),
                             false);
}

// The text of a utility that nobody handed arguments to: it logs below the root writable
// directory, in the model's directory of the default caller, and shows that root.
void OsCfgArgumentsOwn(const char* a_szRoot, const char* a_szModel)
{
    char szLogPath[OS_PATH_SIZE];
    SStrCpy(szLogPath, sizeof(szLogPath), a_szRoot);
    const char* const apszName[] = {a_szModel, "zavo", "log"};
    for (const char* szName : apszName)
    {
        if (szName[0] != '\0' &&
            OsFilePathAppend(szLogPath, sizeof(szLogPath), szName) != OS_STS_SUCCESS)
        {
            return;
        }
    }
    if (OsServicesArgumentsBuild(szLogPath, a_szModel, "0", a_szRoot, false) == OS_STS_SUCCESS)
    {
        OsServicesArgumentsPublish();
    }
}

// The log file of a utility from the hand-over text: below its log path a directory named
// after the unique name, and in it a file of that name, with the model (else the text's
// logmodel) after an underscore, ending in ".log". Empty when the text has no log path or the
// name does not fit.
void OsCfgArgumentsLogFile(const char* a_szModel, char* a_szLogFile)
{
    char szLogModel[OS_NAME_SIZE];
    OsCfgTagValue(s_szOsServicesArguments, "logmodel", szLogModel, sizeof(szLogModel));
    OsCfgCleanValue(szLogModel);
    if (szLogModel[0] != '\0' && !OsFilePathIsComponent(szLogModel))
    {
        OSLOG(OS_LOGFLAG_ERROR, "logmodel refused...<%s>", szLogModel);
        szLogModel[0] = '\0';
    }
    OsCfgTagValue(s_szOsServicesArguments, "logpath", a_szLogFile, OS_PATH_SIZE);
    OsCfgCleanValue(a_szLogFile);
    if (a_szLogFile[0] == '\0')
    {
        return;
    }
    const char* szModel = a_szModel[0] != '\0' ? a_szModel : szLogModel;
    char szName[OS_PATH_SIZE];
    const int iName = szModel[0] != '\0'
                          ? SStrPrintf(szName, sizeof(szName), "%s_%s.log", s_szUniqueName, szModel)
                          : SStrPrintf(szName, sizeof(szName), "%s.log", s_szUniqueName);
    if (iName < 0 || OsFilePathAppend(a_szLogFile, OS_PATH_SIZE, s_szUniqueName) != OS_STS_SUCCESS)
    {
        a_szLogFile[0] = '\0';
        return;
    }
    OsFileCreateDirectory(a_szLogFile, nullptr);
    if (OsFilePathAppend(a_szLogFile, OS_PATH_SIZE, szName) != OS_STS_SUCCESS)
    {
        a_szLogFile[0] = '\0';
    }
}

// The root handed over by a caller, or the empty text when it is refused or missing.
void OsCfgArgumentsRoot()
{
    char szRoot[OS_PATH_SIZE];
    const EOSSTS eossts = OsXmlGetTagValue(s_szOsServicesArguments, "<rootpath>", "</rootpath>",
                                           szRoot, sizeof(szRoot));
    if (eossts == OS_STS_NOMEMORY || (szRoot[0] != '\0' && !OsCfgPathIsPlain(szRoot)))
    {
        OSLOG(OS_LOGFLAG_ERROR, "rootpath refused...<%s>", szRoot);
        szRoot[0] = '\0';
    }
    SStrCpy(s_szRootPath, sizeof(s_szRootPath), szRoot);
}

// Start of a utility or an apputility: the root writable directory and model from the query
// form of directory setup, its own hand-over text when nobody handed one over, and from the
// text its log file, its level when none is set, the caller's root and name. False when
// directory setup fails.
bool OsCfgUtilityStart(char* a_szLogFile, uint32_t* a_pu32Debug)
{
    char szModel[OS_NAME_SIZE];
    if (OsCfgDirectoriesQuery("zavo", a_szLogFile, OS_PATH_SIZE, szModel, sizeof(szModel), nullptr,
                              0, nullptr, 0) != OS_STS_SUCCESS)
    {
        return false;
    }
    if (!OsFilePathIsComponent(szModel))
    {
        OSLOG(OS_LOGFLAG_ERROR, "model refused...<%s>", szModel);
        szModel[0] = '\0';
    }
    const bool bHandedOver = s_szOsServicesArguments[0] != '\0';
    if (!bHandedOver)
    {
        OsCfgArgumentsOwn(a_szLogFile, szModel);
    }
    OsCfgArgumentsLogFile(szModel, a_szLogFile);
    const char* pszLevel = std::strstr(s_szOsServicesArguments, "<loglevel>");
    if (*a_pu32Debug == 0 && pszLevel != nullptr)
    {
        *a_pu32Debug = static_cast<uint32_t>(OsCfgDecimal(pszLevel + sizeof("<loglevel>") - 1));
    }
    // The root in a text of its own is the one directory setup found; taking it as a caller's
    // would pin every later start of the process to it.
    if (bHandedOver)
    {
        OsCfgArgumentsRoot();
    }
    OsCfgTagValue(s_szOsServicesArguments, "callersuniquename", s_szCallersUniqueName,
                  sizeof(s_szCallersUniqueName));
    return true;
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

void OsCfgHandDown()
{
    const auto value = [](int32_t a_lTag)
    { return s_poscfg == nullptr ? "" : s_poscfg->GetValue(OS_CFGSECTION_MAIN, a_lTag); };
    OsFileConfigureTempDirectory(value(OS_CFGTAG_TMPDIRECTORY));
    OsMemConfigureReportDirectory(value(OS_CFGTAG_LOGDIRECTORY));
    OsThreadConfigureDesktop(value(OS_CFGTAG_FORCEDESKTOP));
    OsLocaleConfigureMeasurement(
        static_cast<int32_t>(std::strtol(value(OS_CFGTAG_FORCEMEASUREMENT), nullptr, 0)));
    if (s_poslog != nullptr)
    {
        s_poslog->SetShown(
            s_poscfg == nullptr ? "" : OsCfgVersionNumber(), s_au32ModuleVersion,
            static_cast<int32_t>(std::strtol(value(OS_CFGTAG_DEBUGDISPLAYLENGTH), nullptr, 0)));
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

    OsCfgTagValue(szIdentity, "uniquename", szValue, sizeof(szValue));
    if (szValue[0] != '\0')
    {
        SStrCpy(s_szUniqueName, sizeof(s_szUniqueName), szValue);
    }
    OsCfgTagValue(szIdentity, "entity", szValue, sizeof(szValue));
    const EOSCFGENTITY eoscfgentity = OsCfgEntityFromWord(szValue);

    char szLogFile[OS_PATH_SIZE];
    OsCfgTagValue(szIdentity, "logfile", szLogFile, sizeof(szLogFile));
    OsCfgCleanValue(szLogFile);

    OsCfgTagValue(szIdentity, "loglevel", szValue, sizeof(szValue));
    if (szValue[0] != '\0')
    {
        u32Debug |= static_cast<uint32_t>(OsCfgDecimal(szValue));
    }

    char szLogFilter[OS_PATH_SIZE];
    OsCfgTagValue(szIdentity, "logfilter", szLogFilter, sizeof(szLogFilter));
    OsCfgCleanValue(szLogFilter);

    OsCfgTagValue(szIdentity, "memorymethod", szValue, sizeof(szValue));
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
        if (eoscfgentity == OS_CFGENTITY_APPUTILITY)
        {
            OsServicesArgumentsRead(nullptr, 0);
        }
        if (s_szOsServicesArguments[0] == '\0')
        {
            s_bOsServicesArgumentsOwner = true;
        }
        if (!OsCfgUtilityStart(szLogFile, &u32Debug))
        {
            OSLOG(OS_LOGFLAG_ERROR, "SetDirectories failed...");
            return;
        }
        break;
    case OS_CFGENTITY_NONE:
        break;
    }

    OsCfgAccessPrepare(s_szUniqueName);

    s_poslog = OSMEMNEW(COsLog, s_szUniqueName, szLogFile, u32Debug, szLogFilter);
    OsCfgHandDown();
    s_posmem = OSMEMNEW(COsMem, eosmemmethod, 1);
    s_poscfg = OSMEMNEW(COsCfg, s_szUniqueName, eoscfgentity, a_szContext, &osversion);
    OsCfgHandDown();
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
    OsCfgArgumentsBuild(eoscfgentity);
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
    OsServicesArgumentsRemoveAll();

    OsCfgDestroy(s_poslocale);
    OsCfgDestroy(s_poscfg);
    OsCfgHandDown();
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

    OsServicesArgumentsWithdraw();
    OsCfgAccessRelease();

    s_bOsServicesArgumentsOwner = false;
    s_szUniqueName[0] = '\0';
    s_szCallersUniqueName[0] = '\0';
    std::memset(s_szOsServicesArguments, 0, sizeof(s_szOsServicesArguments));
    s_szZeduVorivVersion[0] = '\0';
    OsPlatSetLastError(0);
}
