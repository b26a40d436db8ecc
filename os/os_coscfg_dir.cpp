// Directory layout: the suite's directories derived from the module's place, the entity kind,
// the unique name, the brand and the overrides; and the log directories' housekeeping.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include "os_coscfg.h"

#include <cstdlib>
#include <cstring>

#include "os_coscfgimpl.h"
#include "os_coscfgtags.h"
#include "os_cosfile.h"
#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cosstring.h"
#include "os_costhread.h"
#include "os_costime.h"
#include "os_plat.h"

namespace
{

// Log directories the housekeeping looks at in one run, and how old one must be.
constexpr int32_t c_lLogSlots = 16;
constexpr int64_t c_i64LogAgeMs = 10000;

const char c_szOverrideSuffix[] = "_override.ini";
const char c_szBrandRoot[] = "trq_corva";

// What the layout is derived from, gathered before any field is written.
struct OsCfgLayoutInput
{
    char szModulePath[OS_PATH_SIZE]; // absolute
    char szModuleDir[OS_PATH_SIZE];
    char szProgram[OS_PATH_SIZE];   // the module's file name, lower-cased
    char szAppData[OS_PATH_SIZE];   // the application data folder
    char szRoot[OS_PATH_SIZE];      // the root named by the override profile
    char szWriteable[OS_PATH_SIZE]; // the writable base the root goes below
    char szModel[OS_NAME_SIZE];     // the model name
    char szLogFile[OS_PATH_SIZE];   // the log's file (utilities)
    bool bSharedEqual;              // shared names take their per-user values
};

// a_szDst (OS_PATH_SIZE) = a_szBase, then a_szName as a component (none when empty), normalised.
// False, with a_szDst emptied, when the result does not fit: no shortened path is ever used.
bool OsCfgDirJoin(char* a_szDst, const char* a_szBase, const char* a_szName)
{
    char szPath[OS_PATH_SIZE];
    OsFilePathCopy(szPath, sizeof(szPath), a_szBase);
    const bool bFits = (a_szBase[0] == '\0' || szPath[0] != '\0') &&
                       (a_szName[0] == '\0' ||
                        OsFilePathAppend(szPath, sizeof(szPath), a_szName) == OS_STS_SUCCESS);
    if (!bFits)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Path does not fit...<%s> <%s>", a_szBase, a_szName);
        a_szDst[0] = '\0';
        return false;
    }
    SStrCpy(a_szDst, OS_PATH_SIZE, szPath);
    return true;
}

// a_szDst (OS_PATH_SIZE) = a_szBase directly followed by a_szTail; false when it does not fit.
bool OsCfgDirConcat(char* a_szDst, const char* a_szBase, const char* a_szTail)
{
    char szPath[OS_PATH_SIZE];
    if (SStrPrintf(szPath, sizeof(szPath), "%s%s", a_szBase, a_szTail) < 0 ||
        std::strlen(a_szBase) + std::strlen(a_szTail) >= sizeof(szPath))
    {
        OSLOG(OS_LOGFLAG_ERROR, "Path does not fit...<%s> <%s>", a_szBase, a_szTail);
        a_szDst[0] = '\0';
        return false;
    }
    OsFilePathCopy(a_szDst, OS_PATH_SIZE, szPath);
    return true;
}

// Copies a name into a buffer of a_u32Size bytes; false, with the buffer emptied, when it does
// not fit.
bool OsCfgDirCopy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    if (std::strlen(a_szSrc) >= a_u32Size)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Name does not fit...%u <%s>", a_u32Size, a_szSrc);
        a_szDst[0] = '\0';
        return false;
    }
    SStrCpy(a_szDst, a_u32Size, a_szSrc);
    return true;
}

// Drops the last component (and a trailing separator before it); false when no separator is
// left to split at.
bool OsCfgDirDropLast(char* a_szPath)
{
    OsFilePathStrip(a_szPath);
    size_t sizeOffset = 0;
    char* pszFile = nullptr;
    OsFilePathSplit(a_szPath, &sizeOffset, &pszFile);
    if (pszFile == a_szPath)
    {
        return false;
    }
    // The root's own separator stays.
    a_szPath[sizeOffset == 0 ? 1 : sizeOffset] = '\0';
    return true;
}

// The last component of a path (after a trailing separator is ignored), copied into a_szDst of
// a_u32Size bytes; false when the path has no separator or the name does not fit.
bool OsCfgDirLast(const char* a_szPath, char* a_szDst, uint32_t a_u32Size)
{
    char szPath[OS_PATH_SIZE];
    OsFilePathCopy(szPath, sizeof(szPath), a_szPath);
    OsFilePathStrip(szPath);
    char* pszFile = nullptr;
    OsFilePathSplit(szPath, nullptr, &pszFile);
    if (pszFile == szPath)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "slash not found...<%s>", a_szPath);
        return false;
    }
    return OsCfgDirCopy(a_szDst, a_u32Size, pszFile);
}

// A name taken from a directory becomes a component of paths that every user may write: it must
// be one plain component.
bool OsCfgDirIsName(const char* a_szName, const char* a_szWhat)
{
    if (OsFilePathIsComponent(a_szName))
    {
        return true;
    }
    OSLOG(OS_LOGFLAG_ERROR, "%s refused, not a plain name...<%s>", a_szWhat, a_szName);
    return false;
}

// A base of the layout named from outside (a_szWhat says by whom) is refused unless it is an
// absolute path in its plain form; the layout is then not formed, so nothing is created.
bool OsCfgDirIsBase(COsCfgImpl& a_impl, const char* a_szBase, const char* a_szWhat)
{
    if (OsCfgPathIsPlain(a_szBase))
    {
        return true;
    }
    OSLOG(OS_LOGFLAG_ERROR, "%s refused, not an absolute plain path...<%s>", a_szWhat, a_szBase);
    a_impl.OsCfgFailure("%s refused, not an absolute path without . or .. steps: <%s>", a_szWhat,
                        a_szBase);
    return false;
}

// Reads a variable that names a base of the layout into a_szValue (OS_PATH_SIZE), separators
// normalised; false, with the refusal kept for the user, when it is too long or refused.
bool OsCfgDirBaseFromEnv(COsCfgImpl& a_impl, const char* a_szName, char* a_szValue)
{
    if (GetEnv(a_szName, nullptr, OS_PATH_SIZE, a_szValue, false) != OS_STS_SUCCESS)
    {
        a_impl.OsCfgFailure("%s refused, too long: more than %u bytes", a_szName,
                            static_cast<unsigned>(OS_PATH_SIZE - 1));
        return false;
    }
    OsFilePathNormalize(a_szValue, OS_PATH_SEP);
    return a_szValue[0] == '\0' || OsCfgDirIsBase(a_impl, a_szValue, a_szName);
}

// The path without its root prefix (a drive), as the other platform's layout appends it.
const char* OsCfgDirWithoutDrive(const char* a_szPath)
{
    const size_t sizeRoot = OsPlatPathRootLength(a_szPath);
    return a_szPath + sizeRoot;
}

// The module's absolute path, its directory and its lower-cased file name.
bool OsCfgLayoutModule(OsCfgLayoutInput* a_pinput)
{
    char szModule[OS_PATH_SIZE];
    if (!OsPlatModulePath(szModule, sizeof(szModule)) ||
        !OsPlatPathAbsolute(szModule, a_pinput->szModulePath, sizeof(a_pinput->szModulePath)))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "Module path does not fit...");
        return false;
    }
    OsFilePathNormalize(a_pinput->szModulePath, OS_PATH_SEP);
    SStrCpy(a_pinput->szModuleDir, sizeof(a_pinput->szModuleDir), a_pinput->szModulePath);
    size_t sizeOffset = 0;
    char* pszFile = nullptr;
    OsFilePathSplit(a_pinput->szModuleDir, &sizeOffset, &pszFile);
    if (pszFile == a_pinput->szModuleDir)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "slash not found...<%s>", a_pinput->szModulePath);
        return false;
    }
    SStrCpy(a_pinput->szProgram, sizeof(a_pinput->szProgram), pszFile);
    SStrLower(a_pinput->szProgram);
    a_pinput->szModuleDir[sizeOffset == 0 ? 1 : sizeOffset] = '\0';
    return true;
}

// The query form's model name: the module directory's last component, or the one above it when
// that is "lib"; and the name above the model directory.
bool OsCfgLayoutQueryNames(const OsCfgLayoutInput& a_input, char* a_szModelOut,
                           uint32_t a_u32ModelSize, char* a_szAboveOut, uint32_t a_u32AboveSize)
{
    char szDir[OS_PATH_SIZE];
    SStrCpy(szDir, sizeof(szDir), a_input.szModuleDir);
    char szName[OS_PATH_SIZE];
    if (!OsCfgDirLast(szDir, szName, sizeof(szName)))
    {
        return false;
    }
    if (SStrICmp(szName, "lib") == 0 &&
        (!OsCfgDirDropLast(szDir) || !OsCfgDirLast(szDir, szName, sizeof(szName))))
    {
        return false;
    }
    if (a_szModelOut != nullptr && !OsCfgDirCopy(a_szModelOut, a_u32ModelSize, szName))
    {
        return false;
    }
    if (a_szAboveOut == nullptr)
    {
        return true;
    }
    return OsCfgDirDropLast(szDir) && OsCfgDirLast(szDir, a_szAboveOut, a_u32AboveSize);
}

// Reads key a_szKey of section main from the profile into a_szValue, separators normalised;
// false when the value is refused as a base of the layout.
bool OsCfgLayoutProfileKey(COsCfgImpl& a_impl, const char* a_szProfile, const char* a_szKey,
                           char* a_szValue)
{
    if (OsCfgProfileRead(a_szProfile, "main", a_szKey, a_szValue, OS_PATH_SIZE) != OS_STS_SUCCESS)
    {
        a_szValue[0] = '\0';
        return true;
    }
    OsFilePathNormalize(a_szValue, OS_PATH_SEP);
    char szWhat[2 * OS_PATH_SIZE];
    SStrPrintf(szWhat, sizeof(szWhat), "%s in %s", a_szKey, a_szProfile);
    return a_szValue[0] == '\0' || OsCfgDirIsBase(a_impl, a_szValue, szWhat);
}

// The root and writable-base overrides. TRQ_OVERRIDEINI carries the path of
// the override profile that named a root, so that programs started from elsewhere find it.
bool OsCfgLayoutOverrides(COsCfgImpl& a_impl, OsCfgLayoutInput* a_pinput)
{
    // The override profile: the module path with its file name's extension replaced.
    char szProfile[OS_PATH_SIZE];
    SStrCpy(szProfile, sizeof(szProfile), a_pinput->szModulePath);
    char* pszDot = std::strrchr(szProfile, '.');
    if (pszDot != nullptr && std::strchr(pszDot, OS_PATH_SEP) == nullptr)
    {
        *pszDot = '\0';
    }
    if (!OsCfgDirConcat(szProfile, szProfile, c_szOverrideSuffix))
    {
        return false;
    }
    if (OsPlatPathExists(szProfile))
    {
        if (!OsCfgLayoutProfileKey(a_impl, szProfile, "root", a_pinput->szRoot))
        {
            return false;
        }
        if (a_pinput->szRoot[0] != '\0')
        {
            SetEnv("TRQ_OVERRIDEINI", szProfile);
        }
        else
        {
            char szOther[OS_PATH_SIZE];
            if (GetEnv("TRQ_OVERRIDEINI", nullptr, sizeof(szOther), szOther, false) ==
                    OS_STS_SUCCESS &&
                szOther[0] != '\0' &&
                !OsCfgLayoutProfileKey(a_impl, szOther, "root", a_pinput->szRoot))
            {
                return false;
            }
        }
        if (a_pinput->szRoot[0] == '\0' &&
            !OsCfgLayoutProfileKey(a_impl, szProfile, "writeable", a_pinput->szWriteable))
        {
            return false;
        }
    }
    if (a_pinput->szRoot[0] != '\0' || a_pinput->szWriteable[0] != '\0')
    {
        return true;
    }
    if (!OsCfgDirBaseFromEnv(a_impl, "TRQ_SHGETFOLDERPATH", a_pinput->szWriteable))
    {
        return false;
    }
    a_pinput->bSharedEqual = a_pinput->szWriteable[0] != '\0';
    return true;
}

// The low-integrity and browser-cache folders, where the system has them.
void OsCfgLayoutProtected(COsCfgImpl& a_impl, OsCfgLayoutInput* a_pinput)
{
    char szFolder[OS_PATH_SIZE];
    if (OsPlatDirKnownFolder(OS_PLATFOLDER_LOCAL_LOW, szFolder, sizeof(szFolder)))
    {
        OsCfgDirJoin(a_impl.m_szLocalLowDirectory, szFolder, a_impl.m_szCompanyNameShort);
    }
    if (OsPlatDirKnownFolder(OS_PLATFOLDER_INTERNET_CACHE, szFolder, sizeof(szFolder)))
    {
        OsCfgDirJoin(a_impl.m_szVirtualizedDirectory, szFolder, "Virtualized");
    }
    const EOSTHREADINTEGRITY eintegrity = OsThreadGetIntegrity();
    const bool bProtectedLow = eintegrity == OS_THREADINTEGRITY_PROTECTEDLOW;
    if (a_pinput->szRoot[0] == '\0' && a_pinput->szWriteable[0] == '\0' && bProtectedLow)
    {
        SStrCpy(a_pinput->szWriteable, sizeof(a_pinput->szWriteable), a_impl.m_szLocalLowDirectory);
        return;
    }
    a_impl.m_szVirtualizedDirectory[0] = '\0';
}

// The model name.
bool OsCfgLayoutModel(const COsCfgImpl& a_impl, OsCfgLayoutInput* a_pinput)
{
    switch (a_impl.m_eoscfgentity)
    {
    case OS_CFGENTITY_DRIVER:
        if (!OsCfgDirLast(a_pinput->szModuleDir, a_pinput->szModel, sizeof(a_pinput->szModel)))
        {
            OSLOG(OS_LOGFLAG_ASSERT, "OsFilePathSplit failed...<%s>", a_pinput->szModuleDir);
            return false;
        }
        break;
    case OS_CFGENTITY_UTILITY:
    case OS_CFGENTITY_APPUTILITY:
    {
        char szDir[OS_PATH_SIZE] = "";
        if (s_poslog != nullptr)
        {
            s_poslog->GetLogFilename(a_pinput->szLogFile, sizeof(a_pinput->szLogFile));
        }
        SStrCpy(szDir, sizeof(szDir), a_pinput->szLogFile);
        for (int32_t l = 0; l < 4; ++l)
        {
            if (!OsCfgDirDropLast(szDir))
            {
                OSLOG(OS_LOGFLAG_ASSERT, "OsFilePathSplit failed...<%s>", a_pinput->szLogFile);
                return false;
            }
        }
        if (!OsCfgDirLast(szDir, a_pinput->szModel, sizeof(a_pinput->szModel)))
        {
            return false;
        }
        break;
    }
    case OS_CFGENTITY_APPLICATION:
    case OS_CFGENTITY_DLL:
        if (!OsCfgDirCopy(a_pinput->szModel, sizeof(a_pinput->szModel), a_impl.m_szFudge))
        {
            return false;
        }
        break;
    default:
        OSLOG(OS_LOGFLAG_ASSERT, "Unsupported m_eoscfgentity...%d",
              static_cast<int>(a_impl.m_eoscfgentity));
        return false;
    }
    return OsCfgDirIsName(a_pinput->szModel, "Model name");
}

// The application data folder: TRQ_APPDATADIR, else the machine-wide folder. A refused
// TRQ_APPDATADIR gives no folder at all, never another one in its place.
bool OsCfgLayoutAppData(COsCfgImpl& a_impl, OsCfgLayoutInput* a_pinput)
{
    if (!OsCfgDirBaseFromEnv(a_impl, "TRQ_APPDATADIR", a_pinput->szAppData))
    {
        return false;
    }
    if (a_pinput->szAppData[0] == '\0' &&
        !OsPlatDirKnownFolder(OS_PLATFOLDER_COMMON_APPDATA, a_pinput->szAppData,
                              sizeof(a_pinput->szAppData)))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "LoadLibrary failed...");
        return false;
    }
    OsFilePathNormalize(a_pinput->szAppData, OS_PATH_SEP);
    return true;
}

// The root writable directory and its shared counterpart; false when they do not fit.
bool OsCfgLayoutRoot(const COsCfgImpl& a_impl, const OsCfgLayoutInput& a_input, char* a_szRoot,
                     char* a_szSharedRoot)
{
    if (!OsCfgDirJoin(a_szSharedRoot, a_input.szAppData, a_impl.m_szRootDirectory))
    {
        return false;
    }
    if (s_szRootPath[0] != '\0')
    {
        if (!OsCfgDirJoin(a_szRoot, s_szRootPath, ""))
        {
            return false;
        }
        if (a_input.szRoot[0] != '\0')
        {
            SStrCpy(a_szSharedRoot, OS_PATH_SIZE, a_szRoot);
        }
        return true;
    }
    const char* szBase = a_input.szRoot[0] != '\0' ? a_input.szRoot : a_input.szWriteable;
    if (szBase[0] == '\0')
    {
        return OsCfgDirJoin(a_szRoot, a_input.szAppData, a_impl.m_szRootDirectory);
    }
    return OsCfgDirConcat(a_szRoot, szBase, OsCfgDirWithoutDrive(a_input.szAppData)) &&
           OsCfgDirJoin(a_szRoot, a_szRoot, a_impl.m_szRootDirectory);
}

// Keeps for the user that the data root leaves no room for the paths below it; named as it was
// formed, or from its parts when it did not fit a path buffer itself.
void OsCfgLayoutTooLong(COsCfgImpl& a_impl, const OsCfgLayoutInput& a_input, const char* a_szRoot)
{
    static const char c_szTooLong[] = "data root too long for the paths below it: <";
    if (a_szRoot[0] != '\0' || s_szRootPath[0] != '\0')
    {
        a_impl.OsCfgFailure("%s%s>", c_szTooLong, a_szRoot[0] != '\0' ? a_szRoot : s_szRootPath);
        return;
    }
    const char* szBase = a_input.szRoot[0] != '\0' ? a_input.szRoot : a_input.szWriteable;
    a_impl.OsCfgFailure("%s%s%s%c%s>", c_szTooLong, szBase,
                        szBase[0] != '\0' ? OsCfgDirWithoutDrive(a_input.szAppData)
                                          : a_input.szAppData,
                        OS_PATH_SEP, a_impl.m_szRootDirectory);
}

// The unique name up to its first '_'.
void OsCfgLayoutUtilityName(const COsCfgImpl& a_impl, char* a_szName, uint32_t a_u32Size)
{
    SStrCpy(a_szName, a_u32Size, a_impl.m_szFudge);
    char* pszUnderscore = std::strchr(a_szName, '_');
    if (pszUnderscore != nullptr)
    {
        *pszUnderscore = '\0';
    }
}

// The system, multimedia and desktop directories.
bool OsCfgLayoutSystemFolders(COsCfgImpl& a_impl, const OsCfgLayoutInput& a_input)
{
    char szFolder[OS_PATH_SIZE];
    bool bFits = true;
    if (OsPlatDirKnownFolder(OS_PLATFOLDER_SYSTEM, szFolder, sizeof(szFolder)))
    {
        // A root that does not fit empties the folder: the company is not joined to nothing.
        bFits = a_input.szRoot[0] == '\0' ||
                OsCfgDirConcat(szFolder, a_input.szRoot, OsCfgDirWithoutDrive(szFolder));
        const char* szCompany =
            a_impl.m_szCompanyNameShort[0] != '\0' ? a_impl.m_szCompanyNameShort : "corva";
        bFits = bFits && OsCfgDirJoin(a_impl.m_szSystemDirectory, szFolder, szCompany);
    }
    if (OsPlatDirKnownFolder(OS_PLATFOLDER_WINDOWS, szFolder, sizeof(szFolder)))
    {
        bFits &= OsCfgDirJoin(a_impl.m_szMultimediaDirectory, szFolder, "media");
    }
    a_impl.m_szSharedDesktopDirectory[0] = '\0';
    OsPlatDirKnownFolder(OS_PLATFOLDER_DESKTOP, a_impl.m_szSharedDesktopDirectory,
                         sizeof(a_impl.m_szSharedDesktopDirectory));
    const bool bProtected = OsThreadGetIntegrity() == OS_THREADINTEGRITY_PROTECTEDLOW;
    SStrCpy(a_impl.m_szDesktopDirectory, sizeof(a_impl.m_szDesktopDirectory),
            bProtected ? "" : a_impl.m_szSharedDesktopDirectory);
    return bFits;
}

// The log directory's time stamp: the current UTC time, kept from the first run on, since the
// log directory is created only once.
void OsCfgLayoutTimeStamp(COsCfgImpl& a_impl)
{
    if (a_impl.m_szLogTimeStamp[0] != '\0')
    {
        return;
    }
    OsTimeRecord ostimerecord = {};
    OsTimeGetSystem(&ostimerecord);
    OsTimeToString(&ostimerecord, a_impl.m_szLogTimeStamp, OS_TIME_TEXT_SIZE);
}

// The directories below the two roots.
bool OsCfgLayoutTree(COsCfgImpl& a_impl, const OsCfgLayoutInput& a_input)
{
    const bool bUtility = a_impl.IsUtility();
    const char* szRoot = a_impl.m_szRootWriteableDirectory;
    const char* szShared = a_impl.m_szSharedRootWriteableDirectory;
    bool bFits = OsCfgDirJoin(a_impl.m_szRootCommonDirectory, szRoot, "common") &&
                 OsCfgDirJoin(a_impl.m_szSharedRootCommonDirectory, szShared, "common") &&
                 OsCfgDirJoin(a_impl.m_szUserRootDirectory, szRoot, a_input.szModel) &&
                 OsCfgDirJoin(a_impl.m_szSharedUserRootDirectory, szShared, a_input.szModel);
    if (!bFits)
    {
        return false;
    }
    char szCommonLeaf[OS_NAME_SIZE * 2] = "common";
    if (bUtility)
    {
        OsCfgLayoutUtilityName(a_impl, szCommonLeaf, sizeof(szCommonLeaf));
    }
    bFits = OsCfgDirJoin(a_impl.m_szCommonDirectory, a_impl.m_szUserRootDirectory, szCommonLeaf) &&
            OsCfgDirJoin(a_impl.m_szSharedCommonDirectory, a_impl.m_szSharedUserRootDirectory,
                         szCommonLeaf) &&
            OsCfgDirJoin(a_impl.m_szSharedDeviceDirectory, a_impl.m_szSharedUserRootDirectory,
                         "device");
    if (!bFits)
    {
        return false;
    }
    if (bUtility)
    {
        // The user and log directories are the directory of the log file.
        SStrCpy(a_impl.m_szUserDirectory, sizeof(a_impl.m_szUserDirectory), a_input.szLogFile);
        OsCfgDirDropLast(a_impl.m_szUserDirectory);
        SStrCpy(a_impl.m_szSharedUserDirectory, sizeof(a_impl.m_szSharedUserDirectory),
                "(not valid)");
        return true;
    }
    const char* szUser = std::strcmp(a_impl.m_szFudge, "trq") == 0 ? "twain" : a_impl.m_szFudge;
    return OsCfgDirJoin(a_impl.m_szUserDirectory, a_impl.m_szUserRootDirectory, szUser) &&
           OsCfgDirJoin(a_impl.m_szSharedUserDirectory, a_impl.m_szSharedUserRootDirectory, szUser);
}

// The model names, the module's names and the log directory with the directories below it;
// a_szLogBase (OS_PATH_SIZE) gets the directory that holds the log file and the tool folders.
bool OsCfgLayoutModelAndLog(COsCfgImpl& a_impl, const OsCfgLayoutInput& a_input, char* a_szLogBase)
{
    SStrCpy(a_impl.m_szHomeDirectory, sizeof(a_impl.m_szHomeDirectory), a_input.szModuleDir);
    SStrCpy(a_impl.m_szProgramFileName, sizeof(a_impl.m_szProgramFileName), a_input.szProgram);
    SStrCpy(a_impl.m_szModelDirectory, sizeof(a_impl.m_szModelDirectory), a_input.szModel);
    if (a_impl.m_szLocalLowDirectory[0] != '\0' &&
        !OsCfgDirConcat(a_impl.m_szLocalLowDirectory, a_impl.m_szLocalLowDirectory,
                        OsCfgDirWithoutDrive(a_impl.m_szSharedUserRootDirectory)))
    {
        return false;
    }
    bool bFits = true;
    switch (a_impl.m_eoscfgentity)
    {
    case OS_CFGENTITY_DRIVER:
        bFits = OsCfgDirLast(a_input.szModuleDir, a_impl.m_szModelDirectoryReal,
                             sizeof(a_impl.m_szModelDirectoryReal));
        break;
    case OS_CFGENTITY_UTILITY:
    case OS_CFGENTITY_APPUTILITY:
    {
        char szParent[OS_PATH_SIZE];
        SStrCpy(szParent, sizeof(szParent), a_input.szModuleDir);
        bFits = OsCfgDirDropLast(szParent) && OsCfgDirLast(szParent, a_impl.m_szModelDirectoryReal,
                                                           sizeof(a_impl.m_szModelDirectoryReal));
        break;
    }
    default:
        SStrCpy(a_impl.m_szModelDirectoryReal, sizeof(a_impl.m_szModelDirectoryReal),
                a_input.szModel);
        break;
    }
    SStrCpy(a_impl.m_szLibraryPath, sizeof(a_impl.m_szLibraryPath), a_input.szModulePath);
    a_impl.m_szLibraryName = std::strrchr(a_impl.m_szLibraryPath, OS_PATH_SEP) + 1;
    if (!bFits)
    {
        return false;
    }
    if (a_impl.IsUtility())
    {
        SStrCpy(a_impl.m_szLogDirectory, sizeof(a_impl.m_szLogDirectory), a_impl.m_szUserDirectory);
        SStrCpy(a_szLogBase, OS_PATH_SIZE, a_impl.m_szLogDirectory);
        OsCfgDirDropLast(a_szLogBase);
    }
    else
    {
        char szLog[OS_NAME_SIZE];
        SStrPrintf(szLog, sizeof(szLog), "log.%s", a_impl.m_szLogTimeStamp);
        if (!OsCfgDirJoin(a_impl.m_szLogDirectory, a_impl.m_szUserDirectory, szLog))
        {
            return false;
        }
        SStrCpy(a_szLogBase, OS_PATH_SIZE, a_impl.m_szLogDirectory);
    }
    return OsCfgDirJoin(a_impl.m_szTmpDirectory, a_impl.m_szLogDirectory, "tmp") &&
           OsCfgDirJoin(a_impl.m_szFwDirectory, a_szLogBase, "firmware") &&
           OsCfgDirJoin(a_impl.m_szMantaDirectory, a_szLogBase, "manta") &&
           OsCfgDirJoin(a_impl.m_szUiDirectory, a_szLogBase, "ui") &&
           OsCfgDirJoin(a_impl.m_szDriverDirectory, a_impl.m_szUserDirectory, "");
}

// The configuration, log, gui and simulator file names; the log file goes into a_szLogBase.
bool OsCfgLayoutFiles(COsCfgImpl& a_impl, const OsCfgLayoutInput& a_input, const char* a_szLogBase)
{
    char szIni[OS_NAME_SIZE + 8];
    SStrPrintf(szIni, sizeof(szIni), "%s.ini", a_impl.m_szFudge);
    const bool bTrq = std::strcmp(a_impl.m_szFudge, "trq") == 0;
    bool bFits = true;
    switch (a_impl.m_eoscfgentity)
    {
    case OS_CFGENTITY_APPLICATION:
    case OS_CFGENTITY_DRIVER:
    case OS_CFGENTITY_DLL:
        bFits = OsCfgDirJoin(a_impl.m_szConfigFilenameConstIni, a_impl.m_szUserDirectory,
                             "const.ini") &&
                OsCfgDirJoin(a_impl.m_szSharedConfigFilenameConstIni,
                             a_impl.m_szSharedUserDirectory, "const.ini") &&
                OsCfgDirJoin(a_impl.m_szConfigFilename,
                             bTrq ? a_impl.m_szConfigFilenameConstIni : a_impl.m_szUserDirectory,
                             bTrq ? "" : szIni) &&
                OsCfgDirJoin(a_impl.m_szSharedConfigFilename,
                             bTrq ? a_impl.m_szSharedConfigFilenameConstIni
                                  : a_impl.m_szSharedUserDirectory,
                             bTrq ? "" : szIni);
        break;
    case OS_CFGENTITY_UTILITY:
    case OS_CFGENTITY_APPUTILITY:
        bFits =
            OsCfgDirJoin(a_impl.m_szConfigFilenameConstIni, a_impl.m_szCommonDirectory,
                         "const.ini") &&
            OsCfgDirJoin(a_impl.m_szSharedConfigFilenameConstIni, a_impl.m_szSharedCommonDirectory,
                         "const.ini") &&
            OsCfgDirJoin(a_impl.m_szConfigFilename, a_impl.m_szCommonDirectory, szIni) &&
            OsCfgDirJoin(a_impl.m_szSharedConfigFilename, a_impl.m_szSharedCommonDirectory, szIni);
        break;
    default:
        OSLOG(OS_LOGFLAG_ASSERT, "unrecognized m_eoscfgentity...%d",
              static_cast<int>(a_impl.m_eoscfgentity));
        break;
    }
    if (!bFits)
    {
        return false;
    }
    if (a_impl.IsUtility())
    {
        SStrCpy(a_impl.m_szLogFilename, sizeof(a_impl.m_szLogFilename), a_input.szLogFile);
    }
    else
    {
        char szLog[OS_NAME_SIZE + 8];
        SStrPrintf(szLog, sizeof(szLog), "%s.log", a_impl.m_szFudge);
        bFits = OsCfgDirJoin(a_impl.m_szLogFilename, a_szLogBase, szLog);
    }
    return bFits &&
           OsCfgDirJoin(a_impl.m_szGuiFilename, a_impl.m_szUserDirectory, "setup001.ini") &&
           OsCfgDirJoin(a_impl.m_szSimulatorFilename, a_impl.m_szCommonDirectory, "ramscan.txt");
}

// The two switches: a shared const.ini, else its ".txt" twins, names the configuration files;
// with TRQ_SHGETFOLDERPATH every shared name is its per-user name.
bool OsCfgLayoutSwitches(COsCfgImpl& a_impl, const OsCfgLayoutInput& a_input)
{
    if (OsPlatPathExists(a_impl.m_szSharedConfigFilenameConstIni))
    {
        SStrCpy(a_impl.m_szConfigFilename, sizeof(a_impl.m_szConfigFilename),
                a_impl.m_szConfigFilenameConstIni);
        SStrCpy(a_impl.m_szSharedConfigFilename, sizeof(a_impl.m_szSharedConfigFilename),
                a_impl.m_szSharedConfigFilenameConstIni);
    }
    else
    {
        if (!OsCfgDirConcat(a_impl.m_szSharedConfigFilenameConstIni,
                            a_impl.m_szSharedConfigFilenameConstIni, ".txt"))
        {
            return false;
        }
        if (OsPlatPathExists(a_impl.m_szSharedConfigFilenameConstIni))
        {
            if (!OsCfgDirConcat(a_impl.m_szConfigFilenameConstIni,
                                a_impl.m_szConfigFilenameConstIni, ".txt"))
            {
                return false;
            }
            SStrCpy(a_impl.m_szConfigFilename, sizeof(a_impl.m_szConfigFilename),
                    a_impl.m_szConfigFilenameConstIni);
            SStrCpy(a_impl.m_szSharedConfigFilename, sizeof(a_impl.m_szSharedConfigFilename),
                    a_impl.m_szSharedConfigFilenameConstIni);
        }
    }
    if (!a_input.bSharedEqual)
    {
        return true;
    }
    struct
    {
        char* szShared;
        const char* szOwn;
    } const c_apair[] = {
        {a_impl.m_szSharedRootWriteableDirectory, a_impl.m_szRootWriteableDirectory},
        {a_impl.m_szSharedRootCommonDirectory, a_impl.m_szRootCommonDirectory},
        {a_impl.m_szSharedUserRootDirectory, a_impl.m_szUserRootDirectory},
        {a_impl.m_szSharedCommonDirectory, a_impl.m_szCommonDirectory},
        {a_impl.m_szSharedUserDirectory, a_impl.m_szUserDirectory},
        {a_impl.m_szSharedConfigFilenameConstIni, a_impl.m_szConfigFilenameConstIni},
        {a_impl.m_szSharedConfigFilename, a_impl.m_szConfigFilename},
        {a_impl.m_szSharedDesktopDirectory, a_impl.m_szDesktopDirectory},
        {a_impl.m_szSharedDeviceDirectory, a_impl.m_szCommonDirectory}};
    for (const auto& pair : c_apair)
    {
        SStrCpy(pair.szShared, OS_PATH_SIZE, pair.szOwn);
    }
    return true;
}

// The directories on disk.
void OsCfgLayoutMake(COsCfgImpl& a_impl, const OsCfgLayoutInput& a_input)
{
    const char* szRoot = a_impl.m_szRootWriteableDirectory;
    // A root made here gets the rights every user shares, its missing parents the default ones;
    // an existing root gets them only on request.
    const bool bRootExists = OsFileExists(szRoot) != 0;
    char szParent[OS_PATH_SIZE];
    SStrCpy(szParent, sizeof(szParent), szRoot);
    if (!bRootExists && OsCfgDirDropLast(szParent))
    {
        OsFileCreateDirectory(szParent, nullptr);
    }
    const EOSSTS eosstsRoot =
        bRootExists ? OS_STS_EXISTS : OsFileCreateDirectory(szRoot, OsCfgSecurityDirectory());
    if (eosstsRoot != OS_STS_SUCCESS && eosstsRoot != OS_STS_EXISTS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Error creating...<%s> %d", szRoot, static_cast<int>(eosstsRoot));
        a_impl.OsCfgFailure("data root could not be made%s: <%s>",
                            eosstsRoot == OS_STS_ACCESSDENIED ? ", access denied" : "", szRoot);
    }
    // A root made just now has its rights already.
    char szForce[32];
    GetEnv("TRQ_FORCESETACCESS", "0", sizeof(szForce), szForce, false);
    if (szForce[0] == '1' && eosstsRoot != OS_STS_SUCCESS)
    {
        OsFileSetSecurity(szRoot, 3);
    }
    // The tree below the root in one pass, the root opened once, where every user may write:
    // no level is followed when it is a symbolic link. The log directory comes last.
    const char* aszTree[5] = {a_impl.m_szRootCommonDirectory, a_impl.m_szCommonDirectory,
                              a_impl.m_szUserDirectory};
    uint32_t u32Tree = 3;
    if ((a_input.szRoot[0] != '\0' || a_impl.m_szDesktopDirectory[0] == '\0') &&
        OsCfgDirJoin(a_impl.m_szDesktopDirectory, a_impl.m_szUserRootDirectory, "userfiles"))
    {
        aszTree[u32Tree++] = a_impl.m_szDesktopDirectory;
    }
    const bool bLogPending = a_impl.m_eosstsLogDirectory == OS_STS_PENDING;
    if (bLogPending)
    {
        aszTree[u32Tree++] = a_impl.m_szLogDirectory;
    }
    EOSSTS aeosstsTree[5] = {};
    OsFileCreateDirectoriesBelow(szRoot, aszTree, aeosstsTree, u32Tree);
    if (bLogPending)
    {
        a_impl.m_eosstsLogDirectory = aeosstsTree[u32Tree - 1];
    }
    if (s_bOsServicesArgumentsOwner && a_impl.m_szVirtualizedDirectory[0] != '\0' &&
        OsCfgDirConcat(a_impl.m_szVirtualizedDirectory, a_impl.m_szVirtualizedDirectory,
                       a_impl.m_szSharedUserRootDirectory))
    {
        // The copy of a drive's path: its drive letter becomes a directory name.
        char* pszColon = std::strrchr(a_impl.m_szVirtualizedDirectory, ':');
        if (pszColon != nullptr && std::strchr(a_impl.m_szVirtualizedDirectory, ':') != pszColon)
        {
            *pszColon = OS_PATH_SEP;
        }
        if (OsPlatPathExists(a_impl.m_szVirtualizedDirectory))
        {
            OSLOG(OS_LOGFLAG_ERROR, "Removing virtualized files...<%s>",
                  a_impl.m_szVirtualizedDirectory);
            OsFileDelete(a_impl.m_szVirtualizedDirectory, OS_FILETYPE_DIRECTORY, true);
        }
    }
    if (IsEnvUnset("TRQ_DEBUG") == 0)
    {
        a_impl.OsCfgReport(nullptr);
    }
}

// Clears every directory field the layout derives, so that a failed run leaves none half set.
void OsCfgLayoutClear(COsCfgImpl& a_impl)
{
    char* const c_apsz[] = {a_impl.m_szSystemDirectory,
                            a_impl.m_szHomeDirectory,
                            a_impl.m_szLibraryPath,
                            a_impl.m_szSharedRootWriteableDirectory,
                            a_impl.m_szSharedRootCommonDirectory,
                            a_impl.m_szSharedUserRootDirectory,
                            a_impl.m_szSharedCommonDirectory,
                            a_impl.m_szSharedDeviceDirectory,
                            a_impl.m_szSharedUserDirectory,
                            a_impl.m_szRootWriteableDirectory,
                            a_impl.m_szRootCommonDirectory,
                            a_impl.m_szUserRootDirectory,
                            a_impl.m_szCommonDirectory,
                            a_impl.m_szUserDirectory,
                            a_impl.m_szDriverDirectory,
                            a_impl.m_szLogDirectory,
                            a_impl.m_szFwDirectory,
                            a_impl.m_szMantaDirectory,
                            a_impl.m_szUiDirectory,
                            a_impl.m_szTmpDirectory,
                            a_impl.m_szSimulatorFilename,
                            a_impl.m_szConfigFilenameConstIni,
                            a_impl.m_szConfigFilename,
                            a_impl.m_szSharedConfigFilenameConstIni,
                            a_impl.m_szSharedConfigFilename,
                            a_impl.m_szLogFilename,
                            a_impl.m_szGuiFilename,
                            a_impl.m_szDesktopDirectory,
                            a_impl.m_szSharedDesktopDirectory,
                            a_impl.m_szMultimediaDirectory,
                            a_impl.m_szVirtualizedDirectory,
                            a_impl.m_szLocalLowDirectory,
                            a_impl.m_szModelDirectory,
                            a_impl.m_szModelDirectoryReal,
                            a_impl.m_szProgramFileName};
    for (char* sz : c_apsz)
    {
        sz[0] = '\0';
    }
    a_impl.m_szLibraryName = nullptr;
}

} // namespace

EOSSTS COsCfgImpl::SetDirectories(char* a_szRootOut, uint32_t a_u32RootSize, char* a_szModelOut,
                                  uint32_t a_u32ModelSize, char* a_szAboveOut,
                                  uint32_t a_u32AboveSize, char* a_szBrandRootOut,
                                  uint32_t a_u32BrandRootSize)
{
    const bool bQuery = a_szRootOut != nullptr;
    OsCfgLayoutInput* pinput = static_cast<OsCfgLayoutInput*>(OsPlatMemHeapAlloc(sizeof(*pinput)));
    if (pinput == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "OsMemAlloc failed...");
        return OS_STS_NOMEMORY;
    }
    std::memset(pinput, 0, sizeof(*pinput));
    char szRoot[OS_PATH_SIZE] = "";
    char szShared[OS_PATH_SIZE] = "";
    bool bOk = OsCfgLayoutModule(pinput);
    if (bQuery)
    {
        bOk = bOk && OsCfgLayoutQueryNames(*pinput, a_szModelOut, a_u32ModelSize, a_szAboveOut,
                                           a_u32AboveSize);
    }
    else
    {
        OsCfgLayoutClear(*this);
        bOk = bOk && OsCfgLayoutOverrides(*this, pinput);
        if (bOk)
        {
            OsCfgLayoutProtected(*this, pinput);
        }
        bOk = bOk && OsCfgLayoutModel(*this, pinput);
    }
    bOk = bOk && OsCfgLayoutAppData(*this, pinput);
    // The inputs are taken: from here on a failure is a path that does not fit.
    bool bFits = bOk && OsCfgLayoutRoot(*this, *pinput, szRoot, szShared);
    if (bFits && a_szBrandRootOut != nullptr)
    {
        char szBrandRoot[OS_PATH_SIZE];
        bFits = OsCfgDirJoin(szBrandRoot, szRoot, c_szBrandRoot) &&
                OsCfgDirCopy(a_szBrandRootOut, a_u32BrandRootSize, szBrandRoot);
    }
    if (bQuery)
    {
        bFits = bFits && OsCfgDirCopy(a_szRootOut, a_u32RootSize, szRoot);
        OsPlatMemHeapFree(pinput);
        return bFits ? OS_STS_SUCCESS : OS_STS_FAIL;
    }
    char szLogBase[OS_PATH_SIZE] = "";
    if (bFits)
    {
        SStrCpy(m_szRootWriteableDirectory, sizeof(m_szRootWriteableDirectory), szRoot);
        SStrCpy(m_szSharedRootWriteableDirectory, sizeof(m_szSharedRootWriteableDirectory),
                szShared);
        OsCfgLayoutTimeStamp(*this);
        bFits = OsCfgLayoutSystemFolders(*this, *pinput) && OsCfgLayoutTree(*this, *pinput) &&
                OsCfgLayoutModelAndLog(*this, *pinput, szLogBase) &&
                OsCfgLayoutFiles(*this, *pinput, szLogBase) && OsCfgLayoutSwitches(*this, *pinput);
    }
    if (!bFits)
    {
        // Nothing is created under a layout that could not be formed whole. A brand that leaves
        // no room gives way to the built-in one, and the layout is formed once more.
        OsCfgLayoutClear(*this);
        const bool bRetry = bOk && OsCfgBrandRefuseLong();
        if (bOk && !bRetry)
        {
            OsCfgLayoutTooLong(*this, *pinput, szRoot);
        }
        OsPlatMemHeapFree(pinput);
        return bRetry ? SetDirectories(a_szRootOut, a_u32RootSize, a_szModelOut, a_u32ModelSize,
                                       a_szAboveOut, a_u32AboveSize, a_szBrandRootOut,
                                       a_u32BrandRootSize)
                      : OS_STS_FAIL;
    }
    OsCfgLayoutMake(*this, *pinput);
    OsPlatMemHeapFree(pinput);
    return OS_STS_SUCCESS;
}

bool OsCfgPathIsPlain(const char* a_szPath)
{
    char szPath[OS_PATH_SIZE];
    char szAbsolute[OS_PATH_SIZE];
    SStrCpy(szPath, sizeof(szPath), a_szPath);
    OsFilePathStrip(szPath);
    const bool bPlain = szPath[0] != '\0' &&
                        OsPlatPathAbsolute(szPath, szAbsolute, sizeof(szAbsolute)) &&
                        std::strcmp(szPath, szAbsolute) == 0;
    OsPlatSetLastError(0);
    return bPlain;
}

EOSSTS OsCfgDirectoriesQuery(const char* a_szUniqueName, char* a_szRootOut, uint32_t a_u32RootSize,
                             char* a_szModelOut, uint32_t a_u32ModelSize, char* a_szAboveOut,
                             uint32_t a_u32AboveSize, char* a_szBrandRootOut,
                             uint32_t a_u32BrandRootSize)
{
    COsCfgImpl* pimpl = OSMEMNEW(COsCfgImpl);
    if (pimpl == nullptr)
    {
        return OS_STS_NOMEMORY;
    }
    pimpl->m_eoscfgentity = OS_CFGENTITY_UTILITY;
    SStrCpy(pimpl->m_szFudge, sizeof(pimpl->m_szFudge), a_szUniqueName);
    pimpl->OsCfgBrandLoad();
    const EOSSTS eossts =
        pimpl->SetDirectories(a_szRootOut, a_u32RootSize, a_szModelOut, a_u32ModelSize,
                              a_szAboveOut, a_u32AboveSize, a_szBrandRootOut, a_u32BrandRootSize);
    OSMEMDELETE(pimpl);
    return eossts;
}

namespace
{

// The housekeeping's work area.
struct OsCfgLogWork
{
    char aszSlot[c_lLogSlots][OS_PATH_SIZE];
    char szLock[OS_PATH_SIZE];
    char szDirectory[OS_PATH_SIZE];
};

// The log's own directory: the log directory, or, for a path that mixes both separators around
// "log.", the directory above its "log." component.
void OsCfgLogOwnDirectory(const char* a_szLogDirectory, char* a_szDirectory)
{
    SStrCpy(a_szDirectory, OS_PATH_SIZE, a_szLogDirectory);
    if (std::strstr(a_szDirectory, "/log.") == nullptr ||
        std::strstr(a_szDirectory, "\\log.") == nullptr)
    {
        return;
    }
    for (;;)
    {
        char* pszSep = std::strrchr(a_szDirectory, OS_PATH_SEP);
        if (pszSep == nullptr)
        {
            SStrCpy(a_szDirectory, OS_PATH_SIZE, a_szLogDirectory);
            return;
        }
        const bool bLog = std::strncmp(pszSep + 1, "log.", 4) == 0;
        *pszSep = '\0';
        if (bLog)
        {
            return;
        }
    }
}

// The old log directories beside the log's own directory (at least 10 s old, that one left
// out), newest first; the number of slots filled.
int32_t OsCfgLogCollect(OsCfgLogWork* a_pwork)
{
    char szPattern[OS_PATH_SIZE];
    SStrCpy(szPattern, sizeof(szPattern), a_pwork->szDirectory);
    char szLast[OS_PATH_SIZE];
    if (!OsCfgDirDropLast(szPattern))
    {
        return 0;
    }
    if (OsCfgDirLast(szPattern, szLast, sizeof(szLast)) && std::strstr(szLast, "log.") != nullptr &&
        !OsCfgDirDropLast(szPattern))
    {
        return 0;
    }
    if (!OsCfgDirJoin(szPattern, szPattern, "log.*"))
    {
        return 0;
    }
    OsTimeRecord ostimerecordNow = {};
    OsTimeGetSystem(&ostimerecordNow);
    OsFileInfo osfileinfo = {};
    int32_t lSlot = 0;
    int32_t lFilled = 0;
    for (EOSSTS eossts = OsFileFindFirst(szPattern, &osfileinfo); eossts == OS_STS_SUCCESS;
         eossts = OsFileFindNext(&osfileinfo))
    {
        if (osfileinfo.u32OsFileType != OS_FILETYPE_DIRECTORY ||
            OsTimeCompare(&ostimerecordNow, &osfileinfo.ostimerecordModified) < c_i64LogAgeMs)
        {
            continue;
        }
        OsFilePathNormalize(osfileinfo.szFullPath, OS_PATH_SEP);
        if (osfileinfo.szFullPath[0] == '\0' ||
            std::strcmp(osfileinfo.szFullPath, a_pwork->szDirectory) == 0)
        {
            continue;
        }
        SStrCpy(a_pwork->aszSlot[lSlot], OS_PATH_SIZE, osfileinfo.szFullPath);
        lSlot = (lSlot + 1) % c_lLogSlots;
        lFilled = lFilled < c_lLogSlots ? lFilled + 1 : lFilled;
    }
    OsFileFindClose(&osfileinfo);
    // Names "log." plus a 17-digit time sort newest first in descending byte order.
    for (bool bSwapped = true; bSwapped;)
    {
        bSwapped = false;
        for (int32_t l = 0; l + 1 < lFilled; ++l)
        {
            if (std::strcmp(a_pwork->aszSlot[l], a_pwork->aszSlot[l + 1]) < 0)
            {
                char szSwap[OS_PATH_SIZE];
                SStrCpy(szSwap, sizeof(szSwap), a_pwork->aszSlot[l]);
                SStrCpy(a_pwork->aszSlot[l], OS_PATH_SIZE, a_pwork->aszSlot[l + 1]);
                SStrCpy(a_pwork->aszSlot[l + 1], OS_PATH_SIZE, szSwap);
                bSwapped = true;
            }
        }
    }
    return lFilled;
}

// Removes an old log directory below the data root unless a living program holds its lock
// file; no link on the way is followed.
void OsCfgLogRemove(const char* a_szRoot, const char* a_szDirectory, char* a_szLock)
{
    if (!OsCfgDirJoin(a_szLock, a_szDirectory, "log.lock"))
    {
        return;
    }
    // Read access is enough to ask for the lock, and takes another user's lock file too.
    COsFile osfile;
    if (osfile.Open(a_szLock, OS_FILEOPEN_EXISTING, OS_FILEACCESS_READ, OS_FILESHARE_NONE) ==
        OS_STS_INUSE)
    {
        return;
    }
    osfile.Close();
    OsFileDeleteBelow(a_szRoot, a_szDirectory, OS_FILETYPE_DIRECTORY, true);
}

} // namespace

void COsCfgImpl::OsCfgLogHousekeeping()
{
    OsCfgLogWork* pwork = static_cast<OsCfgLogWork*>(OsPlatMemHeapAlloc(sizeof(OsCfgLogWork)));
    if (pwork == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "OsMemAlloc failed...");
        return;
    }
    std::memset(pwork, 0, sizeof(*pwork));
    OsCfgLogOwnDirectory(m_szLogDirectory, pwork->szDirectory);
    // The lock file marks the log directory as in use for as long as this object lives; a later
    // defaults run keeps the one it has.
    if (m_posfileLogLock == nullptr)
    {
        COsFile* posfile = OSMEMNEW(COsFile);
        if (posfile == nullptr)
        {
            OsPlatMemHeapFree(pwork);
            return;
        }
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "mem>>> addr:%p  size:%7d  new %s",
                   static_cast<void*>(posfile), static_cast<int>(sizeof(COsFile)), "COsFile");
        m_posfileLogLock = posfile;
        if (OsCfgDirJoin(pwork->szLock, pwork->szDirectory, "log.lock"))
        {
            posfile->Open(pwork->szLock, OS_FILEOPEN_TEMPORARY, OS_FILEACCESS_READWRITE,
                          OS_FILESHARE_NONE);
        }
    }
    int32_t lKeep = OsCfgNumber(GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_LOGBACKUP));
    const bool bDebug =
        OsLogDebugOn() || std::strtol(GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_DEBUG), nullptr, 0);
    if (lKeep == -1)
    {
        OsPlatMemHeapFree(pwork);
        return;
    }
    if (lKeep != 0 && bDebug)
    {
        lKeep += 2;
    }
    const int32_t lFilled = OsCfgLogCollect(pwork);
    for (int32_t l = lKeep < 0 ? 0 : lKeep; l < lFilled; ++l)
    {
        OsCfgLogRemove(m_szRootWriteableDirectory, pwork->aszSlot[l], pwork->szLock);
    }
    OsPlatMemHeapFree(pwork);
}
