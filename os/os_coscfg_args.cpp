// Hand-over of the services arguments: the text that tells a program started or loaded by this
// one where to log, at which level and below which root, and the environment variables that
// carry it.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include <cstdlib>
#include <cstring>

#include "os_coscfg.h"
#include "os_coscfgimpl.h"
#include "os_cosfile.h"
#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_costhread.h"
#include "os_costime.h"
#include "os_cosxml.h"
#include "os_plat.h"

namespace
{

// Publish writes the same text under this name, the next one and a per-thread name. Read tries the
// per-thread name first, then this one, then the next.
const char c_szArguments[] = "TRQ_OSSERVICESARGUMENTS";
// Written with SetEnvUtf8 and read back with the wide flag set, unlike the other carriers, which
// go through SetEnv and a plain read.
const char c_szArgumentsUnicode[] = "TRQ_OSSERVICESARGUMENTSUNICODE";
const char c_szArgumentsDisabled[] = "TRQ_OSSERVICESARGUMENTSDISABLED";
// Every variable of the hand-over, the per-thread ones too, starts with this.
const char c_szArgumentsPrefix[] = "TRQ_OSSERVICESARGUMENTS";

// The placeholders must keep the order in which OsServicesArgumentsBuild passes its values: root,
// log path, model, level, caller, interface flag. The format below differs only in having no
// logmodel element.
const char c_szFormatModel[] =
    "<arguments>\n\t<rootpath>%s</rootpath>\n\t<logpath>%s</logpath>\n\t<logmodel>%s</logmodel>\n\t"
    "<loglevel>%d</loglevel>\n\t<callersuniquename>%s</callersuniquename>\n\t"
    "<frominterfaceopen>%s</frominterfaceopen>\n</arguments>";
const char c_szFormat[] = "<arguments>\n\t<rootpath>%s</rootpath>\n\t<logpath>%s</logpath>\n\t"
                          "<loglevel>%d</loglevel>\n\t<callersuniquename>%s</callersuniquename>\n\t"
                          "<frominterfaceopen>%s</frominterfaceopen>\n</arguments>";

// The caller name of an interface opened without one.
const char c_szDefaultCaller[] = "zavo";
// How much of an interface's const.ini is looked at for its debug key.
constexpr uint32_t c_u32ProfileHead = 127;

// Both ids go in as hexadecimal: process 4660 on thread 4661 gives
// "TRQ_OSSERVICESARGUMENTS_1234_1235". With two full 64-bit ids the name takes 57 characters and
// its terminator, which fits OS_NAME_SIZE. The name depends on the calling thread, so publishing
// on one thread and deleting on another touch different variables.
void OsCfgThreadArgumentsName(char* a_szName, uint32_t a_u32Size)
{
    SStrPrintf(a_szName, a_u32Size, "TRQ_OSSERVICESARGUMENTS_%llx_%llx",
               static_cast<unsigned long long>(OsThreadGetCurrentProcessId()),
               static_cast<unsigned long long>(OsThreadGetCurrentThreadId()));
}

void OsCfgThreadArgumentsDelete()
{
    char szName[OS_NAME_SIZE];
    OsCfgThreadArgumentsName(szName, sizeof(szName));
    SetEnv(szName, nullptr);
}

// Looks only for the two tags, not for their order or for what lies between them. Empty text
// fails, so an unset variable makes the reader go on to the next carrier.
bool OsCfgArgumentsValid(const char* a_szText)
{
    return std::strstr(a_szText, "<arguments>") != nullptr &&
           std::strstr(a_szText, "</arguments>") != nullptr;
}

// Reads a variable into the destination and keeps it only when it is a valid text.
bool OsCfgArgumentsFrom(const char* a_szName, bool a_bWide, char* a_szDst, uint32_t a_u32Size)
{
    a_szDst[0] = '\0';
    GetEnv(a_szName, nullptr, a_u32Size, a_szDst, a_bWide);
    if (OsCfgArgumentsValid(a_szDst))
    {
        return true;
    }
    // Rejected text is wiped rather than left behind, because OsServicesInterfaceOpen ignores the
    // result and tests only the first byte of the destination.
    a_szDst[0] = '\0';
    return false;
}

// A value of the text: a missing one is empty; one holding '<' would end its element early or
// open another one, and is refused.
bool OsCfgArgumentsValueFits(const char* a_szName, const char* a_szValue)
{
    if (a_szValue != nullptr && std::strchr(a_szValue, '<') != nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "arguments value refused...%s <%s>", a_szName, a_szValue);
        return false;
    }
    return true;
}

// Copies an argument of build aside, so that storing one configuration value can not change
// another argument that points into the configuration; a value that does not fit is refused.
bool OsCfgArgumentsCopy(const char* a_szName, const char* a_szValue, char* a_szDst,
                        uint32_t a_u32Size)
{
    a_szDst[0] = '\0';
    // A null argument succeeds with an empty copy. The caller can still tell it from an empty text
    // by its own pointer, and OsServicesArgumentsBuild relies on that.
    if (a_szValue == nullptr)
    {
        return true;
    }
    if (SStrLen(a_szValue, a_u32Size) < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "arguments value too long...%s", a_szName);
        return false;
    }
    SStrCpy(a_szDst, a_u32Size, a_szValue);
    return OsCfgArgumentsValueFits(a_szName, a_szDst);
}

// The caller name of an interface's context, "zavo" when it has none; a name that is no plain
// path component is refused for the default.
void OsCfgInterfaceCaller(const char* a_szContext, char* a_szCaller, uint32_t a_u32Size)
{
    // The name later becomes one directory of the log path, so it must be a single component. A
    // missing tag leaves the buffer empty and reaches the default without a message; an oversized
    // or unsuitable name is logged first.
    const EOSSTS eossts =
        OsXmlGetTagValue(a_szContext, "<callername>", "</callername>", a_szCaller, a_u32Size);
    if (eossts == OS_STS_NOMEMORY || (a_szCaller[0] != '\0' && !OsFilePathIsComponent(a_szCaller)))
    {
        OSLOG(OS_LOGFLAG_ERROR, "callername refused...<%s>", a_szCaller);
        a_szCaller[0] = '\0';
    }
    if (a_szCaller[0] == '\0')
    {
        SStrCpy(a_szCaller, a_u32Size, c_szDefaultCaller);
    }
}

// The level asked for by the context: "off" 0, "on" 1, anything else 0; unless off, a
// logginglevel value replaces it.
int32_t OsCfgInterfaceLevel(const char* a_szContext)
{
    char szLogging[OS_NAME_SIZE];
    char szLevel[OS_NAME_SIZE];
    OsCfgTagValue(a_szContext, "logging", szLogging, sizeof(szLogging));
    const bool bOff = std::strcmp(szLogging, "off") == 0;
    int32_t lLevel = std::strcmp(szLogging, "on") == 0 ? 1 : 0;
    OsCfgTagValue(a_szContext, "logginglevel", szLevel, sizeof(szLevel));
    // Examples: "on" alone gives 1, "on" with a logginglevel of 5 gives 5, no logging tag with 5
    // also gives 5, and "off" with 5 stays 0.
    if (!bOff && szLevel[0] != '\0')
    {
        lLevel = OsCfgDecimal(szLevel);
    }
    return lLevel;
}

// The value of the key "debug" at the start of a line of the profile's first bytes (ignoring
// case), or 0 when there is none; "nodebug=" and a "debug=" inside a line do not count.
int32_t OsCfgInterfaceProfileDebug(const char* a_szProfile)
{
    COsFile osfile;
    if (osfile.Open(a_szProfile, OS_FILEOPEN_EXISTING, OS_FILEACCESS_READ,
                    OS_FILESHARE_READWRITE) != OS_STS_SUCCESS)
    {
        // 0 stands for no file, a failed read, no key and "debug=0" alike; the caller then keeps
        // the level it already has.
        return 0;
    }
    // One byte more than is ever read, so the terminator stored at u32Read still fits when all 127
    // bytes arrive.
    char szHead[c_u32ProfileHead + 1] = "";
    uint32_t u32Read = 0;
    const EOSSTS eossts = osfile.Read(szHead, c_u32ProfileHead, &u32Read);
    osfile.Close();
    if (eossts != OS_STS_SUCCESS)
    {
        return 0;
    }
    szHead[u32Read] = '\0';
    SStrLower(szHead);
    static const char c_szKey[] = "debug=";
    // Each search resumes one byte after the previous hit. In "nodebug=1", newline, "debug=3" the
    // first hit follows an 'o' and is passed over; the second follows the newline and gives 3.
    for (const char* psz = std::strstr(szHead, c_szKey); psz != nullptr;
         psz = std::strstr(psz + 1, c_szKey))
    {
        if (psz == szHead || psz[-1] == '\n' || psz[-1] == '\r')
        {
            return OsCfgDecimal(psz + sizeof(c_szKey) - 1);
        }
    }
    return 0;
}

// Appends the components in turn; false when one does not fit.
bool OsCfgPathComponents(char* a_szPath, uint32_t a_u32Size, const char* const* a_apszName,
                         size_t a_sizeCount)
{
    // Components appended before a failure remain in the path, so a caller that gets false must
    // give the path up.
    for (size_t size = 0; size < a_sizeCount; ++size)
    {
        if (OsFilePathAppend(a_szPath, a_u32Size, a_apszName[size]) != OS_STS_SUCCESS)
        {
            return false;
        }
    }
    return true;
}

} // namespace

// The status is dropped: a missing tag and a value too long for the destination both come back as
// empty text. Callers that must tell the two apart use OsXmlGetTagValue directly. The closing form
// needs four bytes besides the name, so a tag name may have at most 60 characters.
void OsCfgTagValue(const char* a_szText, const char* a_szTag, char* a_szDst, uint32_t a_u32Size)
{
    char szOpen[OS_NAME_SIZE];
    char szClose[OS_NAME_SIZE];
    SStrPrintf(szOpen, sizeof(szOpen), "<%s>", a_szTag);
    SStrPrintf(szClose, sizeof(szClose), "</%s>", a_szTag);
    OsXmlGetTagValue(a_szText, szOpen, szClose, a_szDst, a_u32Size);
}

// Stores the log path and model in the configuration, adds the level to the log's mask, then
// composes the text from the values now in force and keeps it in s_szOsServicesArguments. It
// touches no environment variable; OsServicesArgumentsPublish does that.
EOSSTS OsServicesArgumentsBuild(const char* a_szLogPath, const char* a_szModel,
                                const char* a_szLevel, const char* a_szRootPath,
                                bool a_bFromInterfaceOpen)
{
    // An identity that declines inheritance leaves the stored text as it was and still reports
    // success, so success alone does not prove that a new text was written.
    if (g_pszOsServicesArguments != nullptr &&
        std::strstr(g_pszOsServicesArguments, "<inherit>false</inherit>") != nullptr)
    {
        return OS_STS_SUCCESS;
    }
    char szLogPath[OS_PATH_SIZE];
    char szModel[OS_PATH_SIZE];
    char szLevel[OS_NAME_SIZE];
    char szRootPath[OS_PATH_SIZE];
    // All four arguments are checked before anything is stored, so a refusal here leaves the
    // configuration and the log untouched. Refusals further down come after those changes and do
    // not undo them.
    if (!OsCfgArgumentsCopy("logpath", a_szLogPath, szLogPath, sizeof(szLogPath)) ||
        !OsCfgArgumentsCopy("logmodel", a_szModel, szModel, sizeof(szModel)) ||
        !OsCfgArgumentsCopy("loglevel", a_szLevel, szLevel, sizeof(szLevel)) ||
        !OsCfgArgumentsCopy("rootpath", a_szRootPath, szRootPath, sizeof(szRootPath)))
    {
        return OS_STS_BADARG;
    }
    if (s_poscfg != nullptr)
    {
        // The test is on the caller's pointer, not the copy: null keeps the configured value,
        // while an empty text replaces it.
        if (a_szLogPath != nullptr)
        {
            s_poscfg->SetValueCopy(OS_CFGSECTION_MAIN, OS_CFGTAG_LOGDIRECTORY, szLogPath);
        }
        if (a_szModel != nullptr)
        {
            s_poscfg->SetValueCopy(OS_CFGSECTION_MAIN, OS_CFGTAG_MODELDIRECTORY, szModel);
        }
    }
    // The level only adds to the log's mask: what start took from the environment and the
    // identity stays in force.
    if (a_szLevel != nullptr && s_poslog != nullptr)
    {
        // For example, a mask of 4 and a level of "1" give 5, and 5 is also what the text hands
        // on.
        s_poslog->SetDebug(s_poslog->GetDebug() | static_cast<uint32_t>(OsCfgNumber(szLevel)));
    }
    const uint32_t u32Level =
        s_poslog != nullptr ? s_poslog->GetDebug() : static_cast<uint32_t>(OsCfgNumber(szLevel));
    const char* szRootValue = szRootPath;
    const char* szLogValue = szLogPath;
    const char* szModelValue = szModel;
    // With a configuration object its values win over the arguments. The root argument is never
    // stored, so it reaches the text only when there is no configuration.
    if (s_poscfg != nullptr)
    {
        szRootValue = s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_ROOTPATH);
        szLogValue = s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_LOGDIRECTORY);
        szModelValue = s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_MODELDIRECTORY);
    }
    // These values may come from the configuration and the unique name, which the check on the
    // arguments did not cover.
    if (!OsCfgArgumentsValueFits("rootpath", szRootValue) ||
        !OsCfgArgumentsValueFits("logpath", szLogValue) ||
        !OsCfgArgumentsValueFits("logmodel", szModelValue) ||
        !OsCfgArgumentsValueFits("callersuniquename", s_szUniqueName))
    {
        return OS_STS_BADARG;
    }
    const char* szFromInterfaceOpen = a_bFromInterfaceOpen ? "true" : "false";
    char szText[OS_ARGUMENTS_SIZE];
    // The model argument alone decides whether a logmodel element appears; a null or empty one
    // leaves it out even if the configuration holds a model.
    const int iLength =
        szModel[0] != '\0'
            ? SStrPrintf(szText, sizeof(szText), c_szFormatModel, szRootValue, szLogValue,
                         szModelValue, static_cast<int32_t>(u32Level), s_szUniqueName,
                         szFromInterfaceOpen)
            : SStrPrintf(szText, sizeof(szText), c_szFormat, szRootValue, szLogValue,
                         static_cast<int32_t>(u32Level), s_szUniqueName, szFromInterfaceOpen);
    if (iLength < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "arguments do not fit...%u", static_cast<uint32_t>(sizeof(szText)));
        return OS_STS_NOMEMORY;
    }
    // The text is composed in a local buffer first, so one that does not fit leaves the previous
    // hand-over text intact.
    SStrCpy(s_szOsServicesArguments, sizeof(s_szOsServicesArguments), szText);
    return OS_STS_SUCCESS;
}

EOSSTS OsServicesArgumentsPublish()
{
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "TRQ_OSSERVICESARGUMENTS set...<%s>", s_szOsServicesArguments);
    char szName[OS_NAME_SIZE];
    OsCfgThreadArgumentsName(szName, sizeof(szName));
    // This name holds the current process id, so it can only be found again in the same process
    // and on the same thread. There it takes precedence over the shared names, which another
    // thread may have overwritten since; a child process has to use the shared ones.
    SetEnv(szName, s_szOsServicesArguments);
    SetEnv(c_szArguments, s_szOsServicesArguments);
    // Only the outcome of this last variable is reported; the results of the two before it are not
    // looked at.
    return SetEnvUtf8(c_szArgumentsUnicode, s_szOsServicesArguments);
}

EOSSTS OsServicesArgumentsRead(char* a_szDst, uint32_t a_u32Size)
{
    // Without a usable destination the text goes into s_szOsServicesArguments, which is how
    // OsServicesStart calls it for an apputility.
    if (a_szDst == nullptr || a_u32Size == 0)
    {
        a_szDst = s_szOsServicesArguments;
        a_u32Size = sizeof(s_szOsServicesArguments);
    }
    a_szDst[0] = '\0';
    GetEnv(c_szArgumentsDisabled, nullptr, a_u32Size, a_szDst, false);
    // The destination serves as scratch space for this flag, and only its first character counts.
    // The flag removes itself together with the carriers, so it acts once and the lookups below
    // then find nothing. Whatever it left in the destination is cleared by the first lookup.
    if (a_szDst[0] == '1')
    {
        SetEnv(c_szArgumentsDisabled, nullptr);
        OsCfgThreadArgumentsDelete();
        SetEnv(c_szArguments, nullptr);
        SetEnvUtf8(c_szArgumentsUnicode, nullptr);
    }
    char szName[OS_NAME_SIZE];
    OsCfgThreadArgumentsName(szName, sizeof(szName));
    if (OsCfgArgumentsFrom(szName, false, a_szDst, a_u32Size) ||
        OsCfgArgumentsFrom(c_szArguments, false, a_szDst, a_u32Size) ||
        OsCfgArgumentsFrom(c_szArgumentsUnicode, true, a_szDst, a_u32Size))
    {
        return OS_STS_SUCCESS;
    }
    return OS_STS_NOTFOUND;
}

void OsServicesArgumentsWithdraw()
{
    OsCfgThreadArgumentsDelete();
    // A program that is not the owner leaves the shared variables in place, since it did not set
    // them itself. The calling thread's own variable goes in either case.
    if (s_bOsServicesArgumentsOwner)
    {
        SetEnv(c_szArguments, nullptr);
        SetEnvUtf8(c_szArgumentsUnicode, nullptr);
    }
}

void OsServicesArgumentsRemoveAll()
{
    const size_t sizeSnapshot = OsPlatEnvSnapshot(nullptr, 0);
    char* szSnapshot = static_cast<char*>(OsPlatMemHeapAlloc(sizeSnapshot));
    // The first call only measured. A larger result now means the environment grew in between and
    // the copy is incomplete, so nothing is removed.
    if (szSnapshot == nullptr || OsPlatEnvSnapshot(szSnapshot, sizeSnapshot) > sizeSnapshot)
    {
        OsPlatMemHeapFree(szSnapshot);
        return;
    }
    const size_t sizePrefix = sizeof(c_szArgumentsPrefix) - 1;
    // The walk runs over a private copy, so deleting variables does not disturb it. Entries lie
    // back to back, each with its terminator, and an empty one ends the list.
    for (char* szEntry = szSnapshot; *szEntry != '\0'; szEntry += std::strlen(szEntry) + 1)
    {
        char* szEqual = std::strchr(szEntry, '=');
        if (szEqual == nullptr || SStrNICmp(szEntry, c_szArgumentsPrefix, sizePrefix) != 0)
        {
            continue;
        }
        *szEqual = '\0';
        // The equals sign is overwritten for this call so that the name stands alone. It has to be
        // put back before the loop advances: otherwise strlen would stop after the name and the
        // value would be taken for the next entry.
        SetEnv(szEntry, nullptr);
        *szEqual = '=';
    }
    OsPlatMemHeapFree(szSnapshot);
}

// Prepares the hand-over when the layer is opened as an interface: unless the host's own arguments
// apply, it derives a log path and level from the context and the directory setup, then builds and
// publishes the text. Each early return leaves without publishing.
void OsServicesInterfaceOpen(const char* a_szContext)
{
    if (a_szContext == nullptr || std::strstr(a_szContext, "<interfaceopen>") == nullptr)
    {
        return;
    }
    // Replaces whatever text was stored before, and empties it when the shared variable is missing
    // or invalid.
    OsCfgArgumentsFrom(c_szArguments, false, s_szOsServicesArguments,
                       sizeof(s_szOsServicesArguments));
    if (s_szOsServicesArguments[0] != '\0')
    {
        // The host was handed arguments itself; they stay in force unless the context says no.
        char szInherit[OS_NAME_SIZE];
        OsCfgTagValue(a_szContext, "inherit", szInherit, sizeof(szInherit));
        // A missing inherit tag reads as empty text and so keeps the host's arguments; only
        // "false", in upper or lower case, goes on.
        if (SStrICmp(szInherit, "false") != 0)
        {
            return;
        }
        OsServicesArgumentsWithdraw();
    }
    char szCaller[OS_NAME_SIZE];
    OsCfgInterfaceCaller(a_szContext, szCaller, sizeof(szCaller));
    int32_t lLevel = OsCfgInterfaceLevel(a_szContext);

    char szRoot[OS_PATH_SIZE];
    char szModel[OS_NAME_SIZE];
    char szAbove[OS_NAME_SIZE];
    char szBrandRoot[OS_PATH_SIZE];
    if (OsCfgDirectoriesQuery(szCaller, szRoot, sizeof(szRoot), szModel, sizeof(szModel), szAbove,
                              sizeof(szAbove), szBrandRoot, sizeof(szBrandRoot)) != OS_STS_SUCCESS)
    {
        return;
    }
    if (SStrICmp(szAbove, "corva") == 0)
    {
        SStrCpy(szAbove, sizeof(szAbove), "trq_corva");
    }
    // The caller name was already checked in OsCfgInterfaceCaller, so after this test each of the
    // three names adds exactly one directory level.
    if (!OsFilePathIsComponent(szModel) || !OsFilePathIsComponent(szAbove))
    {
        OSLOG(OS_LOGFLAG_ERROR, "interface directories refused...<%s> <%s>", szAbove, szModel);
        return;
    }
    OsTimeRecord ostimerecord;
    char szTime[OS_NAME_SIZE] = "";
    if (OsTimeGetLocal(&ostimerecord, 0) == OS_STS_SUCCESS)
    {
        OsTimeToString(&ostimerecord, szTime, sizeof(szTime));
    }
    char szLogName[OS_NAME_SIZE];
    SStrPrintf(szLogName, sizeof(szLogName), "log.%s", szTime);

    // The order gives the nesting: root "/r", model "m", "corva" above it and the default caller
    // lead to "/r/trq_corva/m/zavo".
    const char* const apszUser[] = {szAbove, szModel, szCaller};
    char szLogPath[OS_PATH_SIZE];
    char szProfile[OS_PATH_SIZE];
    SStrCpy(szLogPath, sizeof(szLogPath), szRoot);
    const bool bUser = OsCfgPathComponents(szLogPath, sizeof(szLogPath), apszUser,
                                           sizeof(apszUser) / sizeof(apszUser[0]));
    // Copied before the log name is appended, because const.ini lies in the caller's directory,
    // beside the log directory and not inside it.
    SStrCpy(szProfile, sizeof(szProfile), szLogPath);
    if (!bUser || OsFilePathAppend(szLogPath, sizeof(szLogPath), szLogName) != OS_STS_SUCCESS ||
        OsFilePathAppend(szProfile, sizeof(szProfile), "const.ini") != OS_STS_SUCCESS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "interface log path does not fit...<%s>", szRoot);
        return;
    }
    const int32_t lProfileLevel = OsCfgInterfaceProfileDebug(szProfile);
    // A non-zero level from the profile beats the context, even "off": with "debug=4" the result
    // is 4. "debug=0" cannot lower a level the context asked for.
    if (lProfileLevel != 0)
    {
        lLevel = lProfileLevel;
    }
    char szLevel[OS_NAME_SIZE];
    SStrPrintf(szLevel, sizeof(szLevel), "%d", lLevel);
    if (OsServicesArgumentsBuild(szLogPath, szModel, szLevel, szBrandRoot, true) != OS_STS_SUCCESS)
    {
        return;
    }
    OsServicesArgumentsPublish();
    // Set only after publishing. From here on OsServicesArgumentsWithdraw also removes the shared
    // variables, and OsServicesStop tries to remove the configured log directory.
    s_bOsServicesArgumentsOwner = true;
}
