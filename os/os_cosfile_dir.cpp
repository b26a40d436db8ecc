// Directory enumeration and directory trees: existence, deletion, creation, access, copy and move.
// The trees are walked through open directories, each name looked up in the directory that holds
// it, so no walk ever follows a symbolic link out of the tree it was given.
#define OS_LOG_MODULE "os_cosfile.cpp"

#include <cstring>

#include "os_coscfg.h"
#include "os_cosfile.h"
#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cosstring.h"
#include "os_plat.h"

namespace
{

// An open enumeration: the names of its directory, read when it started, and where it stands.
struct OsFileFind
{
    OSPLATDIR hDir;                  // the directory, or OS_PLATDIR_INVALID for one entry
    OsPlatDirNames* posplatdirnames; // its names, or null
    uint32_t u32Next;                // the next name to look at
    size_t sizeDirectory;            // length of szDirectory
    char szDirectory[OS_PATH_SIZE];  // absolute directory of the entries, with its separator
    char szPattern[OS_PATH_SIZE];    // the names reported ('*' and '?')
};

bool OsFileIsDots(const char* a_szName)
{
    return a_szName[0] == '.' &&
           (a_szName[1] == '\0' || (a_szName[1] == '.' && a_szName[2] == '\0'));
}

bool OsFileIsPattern(const char* a_szPath)
{
    return std::strpbrk(a_szPath, "*?") != nullptr;
}

// The last component of a normalised path.
const char* OsFileLastName(const char* a_szPath)
{
    const char* pszSeparator = std::strrchr(a_szPath, OS_PATH_SEP);
    return pszSeparator == nullptr ? a_szPath : pszSeparator + 1;
}

// The kind of an entry as this layer reports it. A name that holds a separator of either
// platform can never be joined into a path; like a device, a FIFO or a socket it is a system
// entry, which every walker leaves alone.
EOSFILETYPE OsFileTypeOf(const char* a_szName, EOSPLATENTRY a_eosplatentry)
{
    if (std::strpbrk(a_szName, "/\\") != nullptr)
    {
        return OS_FILETYPE_SYSTEM;
    }
    switch (a_eosplatentry)
    {
    case OS_PLATENTRY_DIRECTORY:
        return OS_FILETYPE_DIRECTORY;
    case OS_PLATENTRY_FILE:
    case OS_PLATENTRY_LINK: // the link itself: removed as a link, never walked
        return OS_FILETYPE_FILE;
    default:
        return OS_FILETYPE_SYSTEM;
    }
}

// The kind of an entry of a listing, asking the system where the listing does not tell; none
// when the entry has gone.
EOSFILETYPE OsFileListedType(OSPLATDIR a_hDir, const char* a_szName, EOSPLATENTRY a_eosplatentry)
{
    if (a_eosplatentry == OS_PLATENTRY_UNKNOWN)
    {
        OsPlatDirEntry osplatdirentry;
        if (!OsPlatDirStat(a_hDir, a_szName, &osplatdirentry))
        {
            return OS_FILETYPE_NONE;
        }
        a_eosplatentry = osplatdirentry.eosplatentry;
    }
    return OsFileTypeOf(a_szName, a_eosplatentry);
}

// Appends separator and name to the path of a walk (a_sizePath long); false when the result
// would not fit or the name can not be joined, and the path stays as it was.
bool OsFileWalkJoin(char* a_szPath, size_t a_sizePath, const char* a_szName, size_t* a_psizeJoined)
{
    const size_t sizeName = std::strlen(a_szName);
    const bool bSeparator = a_sizePath > 0 && a_szPath[a_sizePath - 1] == OS_PATH_SEP;
    const size_t sizeJoined = a_sizePath + (bSeparator ? 0 : 1) + sizeName;
    if (sizeJoined >= static_cast<size_t>(OS_PATH_SIZE) || std::strpbrk(a_szName, "/\\") != nullptr)
    {
        return false;
    }
    if (!bSeparator)
    {
        a_szPath[a_sizePath] = OS_PATH_SEP;
    }
    std::memcpy(a_szPath + sizeJoined - sizeName, a_szName, sizeName + 1);
    *a_psizeJoined = sizeJoined;
    return true;
}

// The path normalised into a buffer of OS_PATH_SIZE bytes without its trailing separator; false
// when it does not fit (never a shortened path) or is empty.
bool OsFileTakePath(char* a_szDst, const char* a_szSrc)
{
    OsFilePathCopy(a_szDst, static_cast<size_t>(OS_PATH_SIZE), a_szSrc);
    OsFilePathStrip(a_szDst);
    return a_szDst[0] != '\0';
}

// ---- enumeration ----

void OsFileFindFree(OsFileFind* a_posfilefind)
{
    if (a_posfilefind->posplatdirnames != nullptr)
    {
        OsPlatDirNamesFree(a_posfilefind->posplatdirnames);
    }
    if (a_posfilefind->hDir != OS_PLATDIR_INVALID)
    {
        OsPlatDirClose(a_posfilefind->hDir);
    }
    OSMEMDELETE(a_posfilefind);
}

// Fills the record with one entry; a_szLookup names it for the system (within the enumeration's
// directory), a_szName is what the record shows. False when the entry has gone.
bool OsFileFindFill(const OsFileFind* a_posfilefind, OSPLATDIR a_hDir, const char* a_szLookup,
                    const char* a_szName, EOSPLATENTRY a_eosplatentryListed,
                    OsFileInfo* a_posfileinfo)
{
    OsPlatDirEntry osplatdirentry = {};
    if (!OsPlatDirStat(a_hDir, a_szLookup, &osplatdirentry))
    {
        if (a_eosplatentryListed == OS_PLATENTRY_UNKNOWN ||
            OsPlatErrorKind(OsPlatGetLastError()) == OS_PLATERROR_NOTFOUND)
        {
            return false;
        }
        // Listed but not to be looked at (a directory without search right): what the listing
        // tells, without size and times.
        osplatdirentry.eosplatentry = a_eosplatentryListed;
    }
    const size_t sizeName = std::strlen(a_szName);
    if (sizeName >= sizeof(a_posfileinfo->szFilename))
    {
        return false;
    }
    std::memcpy(a_posfileinfo->szFilename, a_szName, sizeName + 1);
    std::memcpy(a_posfileinfo->szFilenameLower, a_szName, sizeName + 1);
    SStrLower(a_posfileinfo->szFilenameLower);
    // The full path is the directory and the name, or nothing at all: a name that can not be
    // joined, or a path that would not fit, leaves it empty and makes the entry one to leave
    // alone.
    uint32_t u32Type = OsFileTypeOf(a_szName, osplatdirentry.eosplatentry);
    if (std::strpbrk(a_szName, "/\\") == nullptr &&
        a_posfilefind->sizeDirectory + sizeName < sizeof(a_posfileinfo->szFullPath))
    {
        std::memcpy(a_posfileinfo->szFullPath, a_posfilefind->szDirectory,
                    a_posfilefind->sizeDirectory);
        std::memcpy(a_posfileinfo->szFullPath + a_posfilefind->sizeDirectory, a_szName,
                    sizeName + 1);
    }
    else
    {
        a_posfileinfo->szFullPath[0] = '\0';
        u32Type = OS_FILETYPE_SYSTEM;
    }
    a_posfileinfo->u32Size = static_cast<uint32_t>(osplatdirentry.u64Size);
    a_posfileinfo->u32OsFileType = u32Type;
    a_posfileinfo->u32OsFileAccess =
        osplatdirentry.bReadOnly ? OS_FILEACCESS_READ : OS_FILEACCESS_READWRITE;
    OsTimeFromFileTime(&a_posfileinfo->ostimerecordAccessed, osplatdirentry.i64AccessedNs);
    OsTimeFromFileTime(&a_posfileinfo->ostimerecordModified, osplatdirentry.i64ModifiedNs);
    return true;
}

// Fills the record with the next name that matches; false at the end.
bool OsFileFindStep(OsFileFind* a_posfilefind, OsFileInfo* a_posfileinfo)
{
    const uint32_t u32Count = OsPlatDirNamesCount(a_posfilefind->posplatdirnames);
    while (a_posfilefind->u32Next < u32Count)
    {
        EOSPLATENTRY eosplatentry = OS_PLATENTRY_UNKNOWN;
        const char* szName = OsPlatDirNamesAt(a_posfilefind->posplatdirnames,
                                              a_posfilefind->u32Next++, &eosplatentry);
        if (SStrWildMatch(a_posfilefind->szPattern, szName) == 0 &&
            OsFileFindFill(a_posfilefind, a_posfilefind->hDir, szName, szName, eosplatentry,
                           a_posfileinfo))
        {
            return true;
        }
    }
    return false;
}

// Sets up the enumeration of a normalised path or pattern and fills the record with its first
// entry.
EOSSTS OsFileFindStart(const char* a_szPath, OsFileInfo* a_posfileinfo)
{
    const char* pszName = OsFileLastName(a_szPath);
    if (*pszName == '\0')
    {
        return OS_STS_NOFILE; // the root alone names no entry
    }
    // The directory part: up to the last separator, the root itself, or the current directory.
    char szDirectory[OS_PATH_SIZE] = ".";
    if (pszName != a_szPath)
    {
        const size_t sizeDirectory = static_cast<size_t>(pszName - a_szPath) == 1
                                         ? 1
                                         : static_cast<size_t>(pszName - a_szPath) - 1;
        std::memcpy(szDirectory, a_szPath, sizeDirectory);
        szDirectory[sizeDirectory] = '\0';
    }
    OsFileFind* posfilefind = OSMEMNEW(OsFileFind);
    if (posfilefind == nullptr)
    {
        return OS_STS_FAIL;
    }
    posfilefind->hDir = OS_PLATDIR_INVALID;
    if (!OsPlatPathAbsolute(szDirectory, posfilefind->szDirectory,
                            sizeof(posfilefind->szDirectory) - 1))
    {
        OsFileFindFree(posfilefind);
        return OS_STS_FAIL;
    }
    OsFilePathNormalize(posfilefind->szDirectory, OS_PATH_SEP);
    posfilefind->sizeDirectory = std::strlen(posfilefind->szDirectory);
    if (posfilefind->szDirectory[posfilefind->sizeDirectory - 1] != OS_PATH_SEP)
    {
        posfilefind->szDirectory[posfilefind->sizeDirectory++] = OS_PATH_SEP;
        posfilefind->szDirectory[posfilefind->sizeDirectory] = '\0';
    }
    if (!OsFileIsPattern(pszName))
    {
        // One entry, looked up by its path; the enumeration ends with it.
        if (!OsFileFindFill(posfilefind, OS_PLATDIR_CURRENT, a_szPath, pszName,
                            OS_PLATENTRY_UNKNOWN, a_posfileinfo))
        {
            OsFileFindFree(posfilefind);
            return OS_STS_NOFILE;
        }
        a_posfileinfo->hFind = posfilefind;
        return OS_STS_SUCCESS;
    }
    std::memcpy(posfilefind->szPattern, pszName, std::strlen(pszName) + 1);
    // The directory the caller names is read even through a link; walkers open theirs apart.
    posfilefind->hDir = OsPlatDirOpen(OS_PLATDIR_CURRENT, szDirectory, true);
    posfilefind->posplatdirnames =
        posfilefind->hDir == OS_PLATDIR_INVALID ? nullptr : OsPlatDirReadNames(posfilefind->hDir);
    if (posfilefind->posplatdirnames == nullptr || !OsFileFindStep(posfilefind, a_posfileinfo))
    {
        OsFileFindFree(posfilefind);
        return OS_STS_NOFILE;
    }
    a_posfileinfo->hFind = posfilefind;
    return OS_STS_SUCCESS;
}

// ---- trees ----

EOSSTS OsFileDeleteEntry(OSPLATDIR a_hDir, const char* a_szName, EOSFILETYPE a_eosfiletype,
                         bool a_bRecursive, char* a_szPath, size_t a_sizePath);

// Deletes everything in a directory, depth first in name order; the first entry that can not be
// deleted ends the walk with its status.
EOSSTS OsFileDeleteChildren(OSPLATDIR a_hParent, const char* a_szName, char* a_szPath,
                            size_t a_sizePath)
{
    // Never through a link: a directory swapped for one since it was listed is not opened.
    const OSPLATDIR hDir = OsPlatDirOpen(a_hParent, a_szName);
    if (hDir == OS_PLATDIR_INVALID)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Can't open directory...%s", a_szPath);
        return OS_STS_FAIL;
    }
    OsPlatDirNames* posplatdirnames = OsPlatDirReadNames(hDir);
    EOSSTS eossts = posplatdirnames == nullptr ? OS_STS_FAIL : OS_STS_SUCCESS;
    const uint32_t u32Count = OsPlatDirNamesCount(posplatdirnames);
    // A read-only directory gives up its entries only once it may be written; a failure shows
    // when the entries are removed. One with nothing but "." and ".." has none to give.
    if (u32Count > 2)
    {
        OsPlatDirMakeWritable(hDir);
    }
    for (uint32_t u32 = 0; u32 < u32Count && eossts == OS_STS_SUCCESS; ++u32)
    {
        EOSPLATENTRY eosplatentry = OS_PLATENTRY_UNKNOWN;
        const char* szName = OsPlatDirNamesAt(posplatdirnames, u32, &eosplatentry);
        if (OsFileIsDots(szName))
        {
            continue;
        }
        const EOSFILETYPE eosfiletype = OsFileListedType(hDir, szName, eosplatentry);
        size_t sizeJoined = 0;
        const bool bJoined = OsFileWalkJoin(a_szPath, a_sizePath, szName, &sizeJoined);
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Delete: <%s> %d %d", bJoined ? a_szPath : szName, eosfiletype,
                   1);
        eossts = bJoined ? OsFileDeleteEntry(hDir, szName, eosfiletype, true, a_szPath, sizeJoined)
                         : OS_STS_FAIL;
        a_szPath[a_sizePath] = '\0';
    }
    if (posplatdirnames != nullptr)
    {
        OsPlatDirNamesFree(posplatdirnames);
    }
    OsPlatDirClose(hDir);
    return eossts;
}

// Deletes one entry of an open directory (or a path, with OS_PLATDIR_CURRENT); a_szPath is its
// absolute path for the messages.
EOSSTS OsFileDeleteEntry(OSPLATDIR a_hDir, const char* a_szName, EOSFILETYPE a_eosfiletype,
                         bool a_bRecursive, char* a_szPath, size_t a_sizePath)
{
    switch (a_eosfiletype)
    {
    case OS_FILETYPE_DIRECTORY:
        // An empty directory goes at once; only one that still holds entries is opened.
        if (OsPlatDirRemoveAt(a_hDir, a_szName))
        {
            return OS_STS_SUCCESS;
        }
        if (a_bRecursive && OsPlatErrorKind(OsPlatGetLastError()) == OS_PLATERROR_NOTEMPTY)
        {
            const EOSSTS eossts = OsFileDeleteChildren(a_hDir, a_szName, a_szPath, a_sizePath);
            if (eossts != OS_STS_SUCCESS)
            {
                return eossts;
            }
            if (OsPlatDirRemoveAt(a_hDir, a_szName))
            {
                return OS_STS_SUCCESS;
            }
        }
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "RemoveDirectory failed...%s", a_szPath);
        return OS_STS_FAIL;
    case OS_FILETYPE_FILE:
        // The file's own rights do not matter here: a read-only file goes as well.
        if (!OsPlatDirUnlink(a_hDir, a_szName))
        {
            OSLOGDEBUG(OS_LOGFLAG_DEBUG, "DeleteFile failed...%s", a_szPath);
            return OS_STS_FAIL;
        }
        return OS_STS_SUCCESS;
    default:
        // A system entry, or none: nothing is deleted, and neither is anything above it.
        return OS_STS_FAIL;
    }
}

// A path this layer never deletes: the root alone, a drive, or a path ending in "." or "..",
// which names the directory it is in or one above.
bool OsFileIsProtected(const char* a_szPath)
{
    const char* szName = OsFileLastName(a_szPath);
    const bool bDrive = OS_PATH_SEP == '\\' && std::strlen(szName) == 2 && szName[1] == ':';
    return szName[0] == '\0' || bDrive || OsFileIsDots(szName);
}

EOSSTS OsFileSetAccessEntry(OSPLATDIR a_hDir, const char* a_szName, EOSFILETYPE a_eosfiletype,
                            EOSFILEACCESS a_eosfileaccess, bool a_bRecursive, char* a_szPath,
                            size_t a_sizePath);

// Sets the access of everything in a directory, each subdirectory's entries before itself; the
// children's outcomes are not looked at.
void OsFileSetAccessChildren(OSPLATDIR a_hParent, const char* a_szName,
                             EOSFILEACCESS a_eosfileaccess, char* a_szPath, size_t a_sizePath)
{
    const OSPLATDIR hDir = OsPlatDirOpen(a_hParent, a_szName);
    if (hDir == OS_PLATDIR_INVALID)
    {
        return;
    }
    OsPlatDirNames* posplatdirnames = OsPlatDirReadNames(hDir);
    const uint32_t u32Count = OsPlatDirNamesCount(posplatdirnames);
    for (uint32_t u32 = 0; u32 < u32Count; ++u32)
    {
        EOSPLATENTRY eosplatentry = OS_PLATENTRY_UNKNOWN;
        const char* szName = OsPlatDirNamesAt(posplatdirnames, u32, &eosplatentry);
        size_t sizeJoined = 0;
        if (!OsFileIsDots(szName) && OsFileWalkJoin(a_szPath, a_sizePath, szName, &sizeJoined))
        {
            OsFileSetAccessEntry(hDir, szName, OsFileListedType(hDir, szName, eosplatentry),
                                 a_eosfileaccess, true, a_szPath, sizeJoined);
            a_szPath[a_sizePath] = '\0';
        }
    }
    if (posplatdirnames != nullptr)
    {
        OsPlatDirNamesFree(posplatdirnames);
    }
    OsPlatDirClose(hDir);
}

EOSSTS OsFileSetAccessEntry(OSPLATDIR a_hDir, const char* a_szName, EOSFILETYPE a_eosfiletype,
                            EOSFILEACCESS a_eosfileaccess, bool a_bRecursive, char* a_szPath,
                            size_t a_sizePath)
{
    if (a_bRecursive && a_eosfiletype == OS_FILETYPE_DIRECTORY)
    {
        OsFileSetAccessChildren(a_hDir, a_szName, a_eosfileaccess, a_szPath, a_sizePath);
    }
    if (a_eosfileaccess != OS_FILEACCESS_READ && a_eosfileaccess != OS_FILEACCESS_READWRITE)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Invalid file access for SetFileAccess: %d", a_eosfileaccess);
        return OS_STS_BADARG;
    }
    return OsPlatDirSetReadOnly(a_hDir, a_szName, a_eosfileaccess == OS_FILEACCESS_READ)
               ? OS_STS_SUCCESS
               : OS_STS_FAIL;
}

// Copies a file of one open directory into another; a_szSrcPath and a_szDstPath are their paths
// for the messages.
EOSSTS OsFileCopyAt(OSPLATDIR a_hSrcDir, const char* a_szSrc, OSPLATDIR a_hDstDir,
                    const char* a_szDst, const char* a_szSrcPath, const char* a_szDstPath)
{
    if (!OsPlatDirCopyFile(a_hSrcDir, a_szSrc, a_hDstDir, a_szDst))
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "CopyFile failed...");
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "src: %s", a_szSrcPath);
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "dst: %s", a_szDstPath);
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    return OS_STS_SUCCESS;
}

// Copies the files of one open directory into another, and with the flag its subdirectories.
void OsFileCopyTreeAt(OSPLATDIR a_hSrc, OSPLATDIR a_hDst, bool a_bRecursive, char* a_szSrcPath,
                      size_t a_sizeSrcPath, char* a_szDstPath, size_t a_sizeDstPath)
{
    OsPlatDirNames* posplatdirnames = OsPlatDirReadNames(a_hSrc);
    const uint32_t u32Count = OsPlatDirNamesCount(posplatdirnames);
    for (uint32_t u32 = 0; u32 < u32Count; ++u32)
    {
        EOSPLATENTRY eosplatentry = OS_PLATENTRY_UNKNOWN;
        const char* szName = OsPlatDirNamesAt(posplatdirnames, u32, &eosplatentry);
        size_t sizeSrcJoined = 0;
        size_t sizeDstJoined = 0;
        if (OsFileIsDots(szName) ||
            !OsFileWalkJoin(a_szSrcPath, a_sizeSrcPath, szName, &sizeSrcJoined) ||
            !OsFileWalkJoin(a_szDstPath, a_sizeDstPath, szName, &sizeDstJoined))
        {
            a_szSrcPath[a_sizeSrcPath] = '\0';
            continue;
        }
        const EOSFILETYPE eosfiletype = OsFileListedType(a_hSrc, szName, eosplatentry);
        if (eosfiletype != OS_FILETYPE_DIRECTORY)
        {
            // An existing destination stays as it is; links and system entries are refused.
            OsFileCopyAt(a_hSrc, szName, a_hDst, szName, a_szSrcPath, a_szDstPath);
        }
        else if (a_bRecursive && OsPlatDirCreateAt(a_hDst, szName))
        {
            const OSPLATDIR hSrcChild = OsPlatDirOpen(a_hSrc, szName);
            const OSPLATDIR hDstChild = hSrcChild == OS_PLATDIR_INVALID
                                            ? OS_PLATDIR_INVALID
                                            : OsPlatDirOpen(a_hDst, szName);
            if (hDstChild != OS_PLATDIR_INVALID)
            {
                OsFileCopyTreeAt(hSrcChild, hDstChild, true, a_szSrcPath, sizeSrcJoined,
                                 a_szDstPath, sizeDstJoined);
                OsPlatDirClose(hDstChild);
            }
            if (hSrcChild != OS_PLATDIR_INVALID)
            {
                OsPlatDirClose(hSrcChild);
            }
        }
        a_szSrcPath[a_sizeSrcPath] = '\0';
        a_szDstPath[a_sizeDstPath] = '\0';
    }
    if (posplatdirnames != nullptr)
    {
        OsPlatDirNamesFree(posplatdirnames);
    }
}

// The absolute form of a normalised path, without a trailing separator, in a buffer of
// OS_PATH_SIZE bytes; false when it does not fit.
bool OsFileAbsoluteOf(const char* a_szPath, char* a_szAbsolute, size_t* a_psizeAbsolute)
{
    if (!OsPlatPathAbsolute(a_szPath, a_szAbsolute, static_cast<size_t>(OS_PATH_SIZE)))
    {
        return false;
    }
    OsFilePathStrip(a_szAbsolute);
    *a_psizeAbsolute = std::strlen(a_szAbsolute);
    return true;
}

// The normalised path and its absolute form; false when either does not fit.
bool OsFileTakeAbsolute(const char* a_szSrc, char* a_szPath, char* a_szAbsolute,
                        size_t* a_psizeAbsolute)
{
    return OsFileTakePath(a_szPath, a_szSrc) &&
           OsFileAbsoluteOf(a_szPath, a_szAbsolute, a_psizeAbsolute);
}

// The argument check of a move or copy: both paths given, else the message of the first that is
// missing.
bool OsFileBothGiven(const char* a_szFilename, const char* a_szNewFilename)
{
    if (a_szFilename == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szFilename is null...");
        return false;
    }
    if (a_szNewFilename == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szNewFilename is NULL...");
        return false;
    }
    return true;
}

} // namespace

EOSSTS OsFileFindFirst(const char* a_szFilename, OsFileInfo* a_posfileinfo)
{
    if (a_szFilename == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szFilename is null...");
        return OS_STS_BADARG;
    }
    if (a_posfileinfo == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_posfileinfo is NULL...");
        return OS_STS_BADARG;
    }
    std::memset(a_posfileinfo, 0, sizeof(*a_posfileinfo));
    char szPath[OS_PATH_SIZE];
    if (!OsFileTakePath(szPath, a_szFilename))
    {
        OsPlatSetLastError(0);
        return a_szFilename[0] == '\0' ? OS_STS_NOFILE : OS_STS_FAIL;
    }
    const EOSSTS eossts = OsFileFindStart(szPath, a_posfileinfo);
    if (eossts != OS_STS_SUCCESS)
    {
        OsPlatSetLastError(0);
    }
    return eossts;
}

EOSSTS OsFileFindNext(OsFileInfo* a_posfileinfo)
{
    if (a_posfileinfo == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_posfileinfo is NULL...");
        return OS_STS_BADARG;
    }
    OsFileFind* posfilefind = static_cast<OsFileFind*>(a_posfileinfo->hFind);
    if (posfilefind == nullptr)
    {
        return OS_STS_NOFILE;
    }
    if (OsFileFindStep(posfilefind, a_posfileinfo))
    {
        return OS_STS_SUCCESS;
    }
    OsFileFindFree(posfilefind);
    a_posfileinfo->hFind = nullptr;
    OsPlatSetLastError(0);
    return OS_STS_NOFILE;
}

EOSSTS OsFileFindClose(OsFileInfo* a_posfileinfo)
{
    if (a_posfileinfo == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_posfileinfo is NULL...");
        return OS_STS_BADARG;
    }
    if (a_posfileinfo->hFind != nullptr)
    {
        OsFileFindFree(static_cast<OsFileFind*>(a_posfileinfo->hFind));
    }
    std::memset(a_posfileinfo, 0, sizeof(*a_posfileinfo));
    return OS_STS_SUCCESS;
}

int32_t OsFileExists(const char* a_szFilename)
{
    if (a_szFilename == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szFilename is NULL");
        return 0;
    }
    char szPath[OS_PATH_SIZE];
    if (!OsFileTakePath(szPath, a_szFilename))
    {
        return 0;
    }
    if (OsFileIsPattern(OsFileLastName(szPath)))
    {
        OsFileInfo osfileinfo;
        const EOSSTS eossts = OsFileFindFirst(szPath, &osfileinfo);
        OsFileFindClose(&osfileinfo);
        return eossts == OS_STS_SUCCESS ? 1 : 0;
    }
    // The entry itself: a link counts, wherever it points.
    OsPlatDirEntry osplatdirentry;
    return OsPlatDirStat(OS_PLATDIR_CURRENT, szPath, &osplatdirentry) ? 1 : 0;
}

EOSSTS OsFileDelete(const char* a_szFilename, EOSFILETYPE a_eosfiletype, bool a_bRecursive)
{
    if (a_szFilename == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szFilename is null...");
        return OS_STS_BADARG;
    }
    if (std::strchr(a_szFilename, '*') != nullptr)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "we don't support deleting with wildcards...");
        return OS_STS_BADARG;
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Delete: <%s> %d %d", a_szFilename, a_eosfiletype,
               a_bRecursive ? 1 : 0);
    char szPath[OS_PATH_SIZE];
    char szAbsolute[OS_PATH_SIZE];
    size_t sizeAbsolute = 0;
    const bool bTaken = OsFileTakePath(szPath, a_szFilename);
    if (!bTaken || OsFileIsProtected(szPath))
    {
        if (bTaken || a_szFilename[0] == '\0')
        {
            OSLOGDEBUG(OS_LOGFLAG_DEBUG, "we never delete the root, an empty path, . or ..: <%s>",
                       a_szFilename);
            return OS_STS_BADARG;
        }
        return OS_STS_FAIL;
    }
    if (!OsFileAbsoluteOf(szPath, szAbsolute, &sizeAbsolute))
    {
        return OS_STS_FAIL;
    }
    OsPlatDirEntry osplatdirentry;
    const EOSFILETYPE eosfiletype =
        OsPlatDirStat(OS_PLATDIR_CURRENT, szPath, &osplatdirentry)
            ? OsFileTypeOf(OsFileLastName(szPath), osplatdirentry.eosplatentry)
            : OS_FILETYPE_NONE;
    if (a_eosfiletype != OS_FILETYPE_NONE && a_eosfiletype != eosfiletype)
    {
        return OS_STS_FAIL;
    }
    return OsFileDeleteEntry(OS_PLATDIR_CURRENT, szPath, eosfiletype, a_bRecursive, szAbsolute,
                             sizeAbsolute);
}

namespace
{

// Gives a directory just created the rights of a security attributes record; nothing without a
// record or while its descriptor is not prepared.
bool OsFileApplySecurity(const char* a_szDirectory, const void* a_pvSecurity)
{
    const OsCfgSecurityAttributes* pattributes =
        static_cast<const OsCfgSecurityAttributes*>(a_pvSecurity);
    if (pattributes == nullptr || pattributes->posdescriptor == nullptr)
    {
        return true;
    }
    return OsPlatSecurityApply(
        a_szDirectory, static_cast<const OsPlatSecurity*>(pattributes->posdescriptor->pvSystem));
}

} // namespace

EOSSTS OsFileCreateDirectory(const char* a_szDirectory, const void* a_pvSecurity)
{
    if (a_szDirectory == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szDirectory is NULL...");
        return OS_STS_FAIL;
    }
    if (OsFileExists(a_szDirectory) != 0)
    {
        return OS_STS_EXISTS;
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Creating directory...<%s>", a_szDirectory);
    char szPath[OS_PATH_SIZE];
    OsFilePathCopy(szPath, sizeof(szPath), a_szDirectory);
    if (szPath[0] == '\0')
    {
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    // The prefix starts with the path's root, so an absolute path stays absolute.
    char szPrefix[OS_PATH_SIZE];
    size_t sizePrefix = 0;
    const char* psz = szPath;
    while (*psz == OS_PATH_SEP)
    {
        szPrefix[sizePrefix++] = *psz++;
    }
    while (*psz != '\0')
    {
        const size_t sizeName = std::strcspn(psz, "/\\");
        std::memcpy(szPrefix + sizePrefix, psz, sizeName);
        sizePrefix += sizeName;
        szPrefix[sizePrefix] = '\0';
        psz += sizeName;
        const bool bDrive = OS_PATH_SEP == '\\' && sizePrefix == 2 && szPrefix[1] == ':';
        const bool bMissing = !bDrive && OsFileExists(szPrefix) == 0;
        const bool bCreated = bMissing && OsPlatDirCreate(szPrefix);
        if (bCreated && !OsFileApplySecurity(szPrefix, a_pvSecurity))
        {
            OSLOG(OS_LOGFLAG_ERROR, "Error setting the rights of...<%s>", szPrefix);
        }
        if (bMissing && !bCreated)
        {
            const EOSPLATERROR eosplaterror = OsPlatErrorKind(OsPlatGetLastError());
            OsPlatSetLastError(0);
            switch (eosplaterror)
            {
            case OS_PLATERROR_NOTFOUND:
                return OS_STS_NOFILE;
            case OS_PLATERROR_ACCESSDENIED:
                return OS_STS_ACCESSDENIED;
            default:
                return OS_STS_FAIL;
            }
        }
        if (*psz != '\0')
        {
            szPrefix[sizePrefix++] = *psz++;
        }
    }
    return OS_STS_SUCCESS;
}

namespace
{

// Whether a_szPath (normalised) is a_szBase (normalised) or lies below it; *a_ppszRest is then
// its part below the base, empty for the base itself, or null when a "." or ".." component would
// lead a walk elsewhere than the text says.
bool OsFileBelow(const char* a_szBase, char* a_szPath, char** a_ppszRest)
{
    const size_t sizeBase = std::strlen(a_szBase);
    if (a_szBase[0] == '\0' || std::strncmp(a_szPath, a_szBase, sizeBase) != 0 ||
        (a_szPath[sizeBase] != OS_PATH_SEP && a_szPath[sizeBase] != '\0'))
    {
        return false;
    }
    char* pszRest = a_szPath + sizeBase;
    while (*pszRest == OS_PATH_SEP)
    {
        ++pszRest;
    }
    *a_ppszRest = pszRest;
    for (const char* psz = pszRest; *psz != '\0';)
    {
        const size_t sizeName = std::strcspn(psz, "/\\");
        if ((sizeName == 1 && psz[0] == '.') || (sizeName == 2 && psz[0] == '.' && psz[1] == '.'))
        {
            *a_ppszRest = nullptr;
            break;
        }
        psz += sizeName;
        psz += *psz != '\0' ? 1 : 0;
    }
    return true;
}

// Opens a_szName in the open directory a_hDir without following a link, creating it first when
// missing and a_bCreate.
OSPLATDIR OsFileOpenLevel(OSPLATDIR a_hDir, const char* a_szName, bool a_bCreate)
{
    const OSPLATDIR hDir = OsPlatDirOpen(a_hDir, a_szName);
    if (hDir != OS_PLATDIR_INVALID || !a_bCreate ||
        OsPlatErrorKind(OsPlatGetLastError()) != OS_PLATERROR_NOTFOUND)
    {
        return hDir;
    }
    return OsPlatDirCreateAt(a_hDir, a_szName) ? OsPlatDirOpen(a_hDir, a_szName)
                                               : OS_PLATDIR_INVALID;
}

// The status of a level that could not be had, from the last system error.
EOSSTS OsFileLevelStatus()
{
    return OsPlatErrorKind(OsPlatGetLastError()) == OS_PLATERROR_NOTFOUND ? OS_STS_NOFILE
                                                                          : OS_STS_ACCESSDENIED;
}

// Opens each level of a_szRest (separated by OS_PATH_SEP, not empty) below the open directory
// a_hBase, which stays open, creating a missing level when a_bCreate; a symbolic link at any
// level is refused. OS_PLATDIR_INVALID, with the status in *a_peossts, when a level can not be
// had.
OSPLATDIR OsFileOpenBelow(OSPLATDIR a_hBase, char* a_szRest, bool a_bCreate, EOSSTS* a_peossts)
{
    OSPLATDIR hDir = a_hBase;
    char* pszName = a_szRest;
    while (hDir != OS_PLATDIR_INVALID && *pszName != '\0')
    {
        char* pszEnd = std::strchr(pszName, OS_PATH_SEP);
        if (pszEnd != nullptr)
        {
            *pszEnd = '\0';
        }
        const OSPLATDIR hNext = OsFileOpenLevel(hDir, pszName, a_bCreate);
        if (hDir != a_hBase)
        {
            OsPlatDirClose(hDir);
        }
        hDir = hNext;
        pszName = pszEnd == nullptr ? pszName + std::strlen(pszName) : pszEnd + 1;
    }
    if (hDir == OS_PLATDIR_INVALID)
    {
        *a_peossts = OsFileLevelStatus();
    }
    return hDir;
}

// The open directories of OsFileCreateDirectoriesBelow: the base, opened by the first directory
// below it, and the parent of the last directory made, kept for the next one with the same
// parent (the layout makes several side by side).
struct OsFileBelowPass
{
    char szBase[OS_PATH_SIZE];
    OSPLATDIR hBase;
    OSPLATDIR hParent;
    char szParent[OS_PATH_SIZE]; // its path below the base
};

void OsFileBelowPassDropParent(OsFileBelowPass* a_ppass)
{
    if (a_ppass->hParent != OS_PLATDIR_INVALID)
    {
        OsPlatDirClose(a_ppass->hParent);
        a_ppass->hParent = OS_PLATDIR_INVALID;
    }
}

// Creates a_szRest (separated by OS_PATH_SEP, not empty) below the pass's base: the levels above
// the last are entered by handle, created where missing, and the last is only created.
EOSSTS OsFileCreateBelowOpen(OsFileBelowPass* a_ppass, char* a_szRest)
{
    char* pszLast = std::strrchr(a_szRest, OS_PATH_SEP);
    OSPLATDIR hParent = a_ppass->hBase;
    if (pszLast != nullptr)
    {
        *pszLast = '\0';
        if (a_ppass->hParent == OS_PLATDIR_INVALID || std::strcmp(a_ppass->szParent, a_szRest) != 0)
        {
            OsFileBelowPassDropParent(a_ppass);
            SStrCpy(a_ppass->szParent, sizeof(a_ppass->szParent), a_szRest);
            EOSSTS eossts = OS_STS_SUCCESS;
            a_ppass->hParent = OsFileOpenBelow(a_ppass->hBase, a_szRest, true, &eossts);
            if (a_ppass->hParent == OS_PLATDIR_INVALID)
            {
                return eossts;
            }
        }
        hParent = a_ppass->hParent;
    }
    const char* szLast = pszLast == nullptr ? a_szRest : pszLast + 1;
    return OsPlatDirCreateAt(hParent, szLast) ? OS_STS_SUCCESS : OsFileLevelStatus();
}

// One directory of OsFileCreateDirectoriesBelow.
EOSSTS OsFileCreateOneBelow(OsFileBelowPass* a_ppass, const char* a_szDirectory)
{
    if (a_szDirectory == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szDirectory is NULL...");
        return OS_STS_FAIL;
    }
    char szPath[OS_PATH_SIZE];
    OsFilePathCopy(szPath, sizeof(szPath), a_szDirectory);
    OsFilePathStrip(szPath);
    char* pszRest = nullptr;
    if (!OsFileBelow(a_ppass->szBase, szPath, &pszRest))
    {
        return OsFileCreateDirectory(a_szDirectory, nullptr);
    }
    if (pszRest == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Error creating...<%s>", a_szDirectory);
        return OS_STS_BADARG;
    }
    if (a_ppass->hBase == OS_PLATDIR_INVALID)
    {
        a_ppass->hBase = OsPlatDirOpen(OS_PLATDIR_CURRENT, a_ppass->szBase);
    }
    const EOSSTS eossts = a_ppass->hBase == OS_PLATDIR_INVALID ? OsFileLevelStatus()
                          : *pszRest == '\0'                   ? OS_STS_SUCCESS
                                             : OsFileCreateBelowOpen(a_ppass, pszRest);
    if (eossts != OS_STS_SUCCESS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Error creating...<%s>", a_szDirectory);
    }
    return eossts;
}

} // namespace

EOSSTS OsFileCreateDirectoriesBelow(const char* a_szBase, const char* const* a_aszDirectory,
                                    EOSSTS* a_aeossts, uint32_t a_u32Count)
{
    if (a_szBase == nullptr || (a_aszDirectory == nullptr && a_u32Count > 0))
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szDirectory is NULL...");
        return OS_STS_FAIL;
    }
    OsFileBelowPass pass;
    OsFileBelowPass* ppass = &pass;
    OsFilePathCopy(ppass->szBase, sizeof(ppass->szBase), a_szBase);
    OsFilePathStrip(ppass->szBase);
    ppass->hBase = OS_PLATDIR_INVALID;
    ppass->hParent = OS_PLATDIR_INVALID;
    EOSSTS eosstsFirst = OS_STS_SUCCESS;
    for (uint32_t u32 = 0; u32 < a_u32Count; ++u32)
    {
        const EOSSTS eossts = OsFileCreateOneBelow(ppass, a_aszDirectory[u32]);
        if (a_aeossts != nullptr)
        {
            a_aeossts[u32] = eossts;
        }
        eosstsFirst = eosstsFirst == OS_STS_SUCCESS ? eossts : eosstsFirst;
    }
    OsFileBelowPassDropParent(ppass);
    if (ppass->hBase != OS_PLATDIR_INVALID)
    {
        OsPlatDirClose(ppass->hBase);
    }
    OsPlatSetLastError(0);
    return eosstsFirst;
}

EOSSTS OsFileCreateDirectoryBelow(const char* a_szBase, const char* a_szDirectory)
{
    return OsFileCreateDirectoriesBelow(a_szBase, &a_szDirectory, nullptr, 1);
}

EOSSTS OsFileDeleteBelow(const char* a_szBase, const char* a_szFilename, EOSFILETYPE a_eosfiletype,
                         bool a_bRecursive)
{
    if (a_szBase == nullptr || a_szFilename == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szFilename is null...");
        return OS_STS_BADARG;
    }
    char szBase[OS_PATH_SIZE];
    char szPath[OS_PATH_SIZE];
    char szAbsolute[OS_PATH_SIZE];
    size_t sizeAbsolute = 0;
    OsFilePathCopy(szBase, sizeof(szBase), a_szBase);
    OsFilePathStrip(szBase);
    if (!OsFileTakePath(szPath, a_szFilename) || OsFileIsProtected(szPath) ||
        !OsFileAbsoluteOf(szPath, szAbsolute, &sizeAbsolute))
    {
        return OS_STS_BADARG;
    }
    // Only what lies below the base, entered level by level without following a link.
    char* pszRest = nullptr;
    if (!OsFileBelow(szBase, szPath, &pszRest) || pszRest == nullptr || *pszRest == '\0')
    {
        OSLOG(OS_LOGFLAG_ERROR, "Not below its base...<%s> <%s>", a_szBase, a_szFilename);
        return OS_STS_BADARG;
    }
    char* pszLast = std::strrchr(pszRest, OS_PATH_SEP);
    char szEmpty[1] = "";
    char* pszName = pszRest;
    char* pszParent = szEmpty;
    if (pszLast != nullptr)
    {
        *pszLast = '\0';
        pszName = pszLast + 1;
        pszParent = pszRest;
    }
    EOSSTS eossts = OS_STS_SUCCESS;
    const OSPLATDIR hBase = OsPlatDirOpen(OS_PLATDIR_CURRENT, szBase);
    OSPLATDIR hDir = hBase;
    if (hBase == OS_PLATDIR_INVALID)
    {
        eossts = OsFileLevelStatus();
    }
    else if (*pszParent != '\0')
    {
        hDir = OsFileOpenBelow(hBase, pszParent, false, &eossts);
        OsPlatDirClose(hBase);
    }
    if (hDir == OS_PLATDIR_INVALID)
    {
        OsPlatSetLastError(0);
        return eossts == OS_STS_NOFILE ? OS_STS_NOFILE : OS_STS_FAIL;
    }
    OsPlatDirEntry osplatdirentry;
    const EOSFILETYPE eosfiletype = OsPlatDirStat(hDir, pszName, &osplatdirentry)
                                        ? OsFileTypeOf(pszName, osplatdirentry.eosplatentry)
                                        : OS_FILETYPE_NONE;
    eossts =
        a_eosfiletype != OS_FILETYPE_NONE && a_eosfiletype != eosfiletype
            ? OS_STS_FAIL
            : OsFileDeleteEntry(hDir, pszName, eosfiletype, a_bRecursive, szAbsolute, sizeAbsolute);
    OsPlatDirClose(hDir);
    return eossts;
}

EOSSTS OsFileSetAccess(const char* a_szFilename, EOSFILEACCESS a_eosfileaccess, bool a_bRecursive,
                       int32_t a_lDepth)
{
    // Windows needed a pause after the outermost change; this platform does not.
    (void)a_lDepth;
    if (a_szFilename == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szFilename is null...");
        return OS_STS_BADARG;
    }
    char szPath[OS_PATH_SIZE];
    char szAbsolute[OS_PATH_SIZE];
    size_t sizeAbsolute = 0;
    OsPlatDirEntry osplatdirentry;
    if (!OsFileTakeAbsolute(a_szFilename, szPath, szAbsolute, &sizeAbsolute) ||
        !OsPlatDirStat(OS_PLATDIR_CURRENT, szPath, &osplatdirentry))
    {
        OSLOG(OS_LOGFLAG_ERROR, "Can't find file to set its access: %s", a_szFilename);
        return OS_STS_NOFILE;
    }
    const EOSFILETYPE eosfiletype =
        OsFileTypeOf(OsFileLastName(szPath), osplatdirentry.eosplatentry);
    return OsFileSetAccessEntry(OS_PLATDIR_CURRENT, szPath, eosfiletype, a_eosfileaccess,
                                a_bRecursive, szAbsolute, sizeAbsolute);
}

EOSSTS OsFileMove(const char* a_szFilename, const char* a_szNewFilename)
{
    if (!OsFileBothGiven(a_szFilename, a_szNewFilename))
    {
        return OS_STS_BADARG;
    }
    char szSrc[OS_PATH_SIZE];
    char szDst[OS_PATH_SIZE];
    if (!OsFileTakePath(szSrc, a_szFilename) || !OsFileTakePath(szDst, a_szNewFilename) ||
        !OsPlatPathMove(szSrc, szDst))
    {
        OSLOG(OS_LOGFLAG_ERROR, "MoveFileW failed...");
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    return OS_STS_SUCCESS;
}

EOSSTS OsFileCopy(const char* a_szFilename, const char* a_szNewFilename)
{
    if (!OsFileBothGiven(a_szFilename, a_szNewFilename))
    {
        return OS_STS_BADARG;
    }
    char szSrc[OS_PATH_SIZE];
    char szDst[OS_PATH_SIZE];
    if (!OsFileTakePath(szSrc, a_szFilename) || !OsFileTakePath(szDst, a_szNewFilename))
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "CopyFile failed...");
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "src: %s", a_szFilename);
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "dst: %s", a_szNewFilename);
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    return OsFileCopyAt(OS_PLATDIR_CURRENT, szSrc, OS_PLATDIR_CURRENT, szDst, szSrc, szDst);
}

void OsFileCopyTree(const char* a_szSource, const char* a_szDestination, bool a_bRecursive)
{
    if (a_szSource == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szSource is null...");
        return;
    }
    if (a_szDestination == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szDestination is null...");
        return;
    }
    OsFileCreateDirectory(a_szDestination, nullptr);
    char szSrc[OS_PATH_SIZE];
    char szSrcAbsolute[OS_PATH_SIZE];
    char szDst[OS_PATH_SIZE];
    char szDstAbsolute[OS_PATH_SIZE];
    size_t sizeSrcAbsolute = 0;
    size_t sizeDstAbsolute = 0;
    if (!OsFileTakeAbsolute(a_szSource, szSrc, szSrcAbsolute, &sizeSrcAbsolute) ||
        !OsFileTakeAbsolute(a_szDestination, szDst, szDstAbsolute, &sizeDstAbsolute))
    {
        return;
    }
    const OSPLATDIR hSrc = OsPlatDirOpen(OS_PLATDIR_CURRENT, szSrc);
    const OSPLATDIR hDst =
        hSrc == OS_PLATDIR_INVALID ? OS_PLATDIR_INVALID : OsPlatDirOpen(OS_PLATDIR_CURRENT, szDst);
    if (hDst != OS_PLATDIR_INVALID)
    {
        OsFileCopyTreeAt(hSrc, hDst, a_bRecursive, szSrcAbsolute, sizeSrcAbsolute, szDstAbsolute,
                         sizeDstAbsolute);
        OsPlatDirClose(hDst);
    }
    if (hSrc != OS_PLATDIR_INVALID)
    {
        OsPlatDirClose(hSrc);
    }
}

int32_t OsFileSetSecurity(const char* a_szPath, int32_t a_lMode)
{
    return OsCfgSecurityApply(a_szPath, a_lMode);
}
