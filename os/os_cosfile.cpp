// Paths: normalising, copying and joining, the absolute form, the current directory, temporary
// names and the temporary directory.
#include "os_cosfile.h"

#include <cstring>

#include "os_coscfg.h"
#include "os_cosconfigured.h"
#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_plat.h"

namespace
{

// Writes path text normalised as it goes: a run of '/' and '\\' becomes one separator. Without a
// destination it only counts, so a result can be measured before anything is written.
struct OsFilePathWriter
{
    char* pszDst;
    char chSeparator;
    size_t sizeLength;
    bool bSeparator; // the last character written is a separator
};

bool OsFileIsSeparator(char a_ch)
{
    return a_ch == '/' || a_ch == '\\';
}

void OsFilePathPut(OsFilePathWriter* a_pwriter, const char* a_szText)
{
    for (; *a_szText != '\0'; ++a_szText)
    {
        const bool bIsSeparator = OsFileIsSeparator(*a_szText);
        if (bIsSeparator && a_pwriter->bSeparator)
        {
            continue;
        }
        if (a_pwriter->pszDst != nullptr)
        {
            a_pwriter->pszDst[a_pwriter->sizeLength] =
                bIsSeparator ? a_pwriter->chSeparator : *a_szText;
        }
        ++a_pwriter->sizeLength;
        a_pwriter->bSeparator = bIsSeparator;
    }
}

// Writes a whole path from its start: with the backslash as separator, the two backslashes of a
// network path stay.
void OsFilePathPutStart(OsFilePathWriter* a_pwriter, const char* a_szPath)
{
    if (a_pwriter->chSeparator == '\\' && a_szPath[0] == '\\' && a_szPath[1] == '\\')
    {
        if (a_pwriter->pszDst != nullptr)
        {
            a_pwriter->pszDst[0] = '\\';
            a_pwriter->pszDst[1] = '\\';
        }
        a_pwriter->sizeLength = 2;
        a_pwriter->bSeparator = true;
        a_szPath += 2;
    }
    OsFilePathPut(a_pwriter, a_szPath);
}

// The path, a separator (none after an empty path, which would make the name absolute) and the
// name, written or counted.
void OsFilePathPutJoined(OsFilePathWriter* a_pwriter, const char* a_szPath, const char* a_szName)
{
    OsFilePathPutStart(a_pwriter, a_szPath);
    if (a_szPath[0] != '\0')
    {
        const char szSeparator[] = {a_pwriter->chSeparator, '\0'};
        OsFilePathPut(a_pwriter, szSeparator);
    }
    OsFilePathPut(a_pwriter, a_szName);
}

// A path that could not be built whole is emptied, never left shorter: a caller that goes on
// regardless must not act on the directory it held before (and delete that tree). a_szText is
// what did not fit, logged before the path is emptied, since it may lie in the path's buffer.
EOSSTS OsFilePathOverflow(char* a_szPath, size_t a_sizePath, const char* a_szText)
{
    OSLOG(OS_LOGFLAG_ASSERT, "buffer overflow...%zu <%s>", a_sizePath, a_szText);
    if (a_sizePath > 0)
    {
        a_szPath[0] = '\0';
    }
    return OS_STS_NOMEMORY;
}

// Appends the extension unless the path already ends in it, whatever its case.
EOSSTS OsFilePathForceExtension(char* a_szPath, size_t a_sizePath, const char* a_szExtension)
{
    if (a_szPath == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szPath is null...");
        return OS_STS_BADARG;
    }
    const size_t sizePath = strnlen(a_szPath, a_sizePath);
    if (sizePath >= a_sizePath)
    {
        return OsFilePathOverflow(a_szPath, a_sizePath, "");
    }
    const size_t sizeExtension = std::strlen(a_szExtension);
    const bool bHasIt = sizePath >= sizeExtension &&
                        SStrICmp(a_szPath + sizePath - sizeExtension, a_szExtension) == 0;
    if (!bHasIt)
    {
        if (sizePath + sizeExtension >= a_sizePath)
        {
            return OsFilePathOverflow(a_szPath, a_sizePath, a_szPath);
        }
        std::memcpy(a_szPath + sizePath, a_szExtension, sizeExtension + 1);
    }
    OsFilePathNormalize(a_szPath, OS_PATH_SEP);
    return OS_STS_SUCCESS;
}

} // namespace

char* OsFilePathNormalize(char* a_szPath, char a_chSeparator)
{
    if (a_szPath == nullptr)
    {
        return nullptr;
    }
    // In place: the writer never gets ahead of the text it reads.
    OsFilePathWriter writer = {a_szPath, a_chSeparator, 0, false};
    OsFilePathPutStart(&writer, a_szPath);
    a_szPath[writer.sizeLength] = '\0';
    return a_szPath;
}

void OsFilePathCopy(char* a_szDst, size_t a_sizeDst, const char* a_szSrc)
{
    if (a_szDst == nullptr || a_szSrc == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "null argument...%p %d", static_cast<const void*>(a_szSrc),
              static_cast<int32_t>(a_sizeDst));
        return;
    }
    const size_t sizeSrc = std::strlen(a_szSrc);
    if (sizeSrc >= a_sizeDst)
    {
        OsFilePathOverflow(a_szDst, a_sizeDst, a_szSrc);
        return;
    }
    std::memmove(a_szDst, a_szSrc, sizeSrc + 1);
    OsFilePathNormalize(a_szDst, OS_PATH_SEP);
}

EOSSTS OsFilePathAppend(char* a_szPath, size_t a_sizePath, const char* a_szName)
{
    if (a_szPath == nullptr || a_szName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "null argument...%p %d", static_cast<const void*>(a_szName),
              static_cast<int32_t>(a_sizePath));
        return OS_STS_BADARG;
    }
    // A name inside the path's own buffer would be overwritten while it is read.
    char szName[OS_PATH_SIZE];
    if (reinterpret_cast<uintptr_t>(a_szName) - reinterpret_cast<uintptr_t>(a_szPath) < a_sizePath)
    {
        const size_t sizeName = std::strlen(a_szName);
        if (sizeName >= sizeof(szName))
        {
            return OsFilePathOverflow(a_szPath, a_sizePath, a_szName);
        }
        std::memcpy(szName, a_szName, sizeName + 1);
        a_szName = szName;
    }
    if (strnlen(a_szPath, a_sizePath) >= a_sizePath)
    {
        return OsFilePathOverflow(a_szPath, a_sizePath, a_szName);
    }
    OsFilePathWriter counter = {nullptr, OS_PATH_SEP, 0, false};
    OsFilePathPutJoined(&counter, a_szPath, a_szName);
    if (counter.sizeLength >= a_sizePath)
    {
        return OsFilePathOverflow(a_szPath, a_sizePath, a_szName);
    }
    OsFilePathWriter writer = {a_szPath, OS_PATH_SEP, 0, false};
    OsFilePathPutJoined(&writer, a_szPath, a_szName);
    a_szPath[writer.sizeLength] = '\0';
    return OS_STS_SUCCESS;
}

void OsFilePathStrip(char* a_szPath)
{
    if (a_szPath == nullptr)
    {
        return;
    }
    OsFilePathNormalize(a_szPath, OS_PATH_SEP);
    // The root alone stays: without its separator it would name the current directory.
    const size_t sizePath = std::strlen(a_szPath);
    if (sizePath > 1 && a_szPath[sizePath - 1] == OS_PATH_SEP)
    {
        a_szPath[sizePath - 1] = '\0';
    }
}

EOSSTS OsFilePathForceExe(char* a_szPath, size_t a_sizePath)
{
    return OsFilePathForceExtension(a_szPath, a_sizePath, ".exe");
}

EOSSTS OsFilePathForceDll(char* a_szPath, size_t a_sizePath)
{
    return OsFilePathForceExtension(a_szPath, a_sizePath, ".dll");
}

void OsFilePathSplit(char* a_szPath, size_t* a_psizeOffset, char** a_ppszFile)
{
    if (a_szPath == nullptr)
    {
        return;
    }
    OsFilePathNormalize(a_szPath, OS_PATH_SEP);
    char* pszSeparator = std::strrchr(a_szPath, OS_PATH_SEP);
    if (a_psizeOffset != nullptr)
    {
        *a_psizeOffset = pszSeparator == nullptr ? 0 : static_cast<size_t>(pszSeparator - a_szPath);
    }
    if (a_ppszFile != nullptr)
    {
        *a_ppszFile = pszSeparator == nullptr ? a_szPath : pszSeparator + 1;
    }
}

EOSSTS OsFileFullPath(char* a_szAbsolute, size_t a_sizeAbsolute, const char* a_szName)
{
    if (a_szAbsolute == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szAbsolute is null...");
        return OS_STS_FAIL;
    }
    if (a_szName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szName is null...");
        return OS_STS_FAIL;
    }
    char szName[OS_PATH_SIZE];
    char szAbsolute[OS_PATH_SIZE];
    const bool bFits = std::strlen(a_szName) < sizeof(szName);
    if (bFits)
    {
        std::memcpy(szName, a_szName, std::strlen(a_szName) + 1);
        OsFilePathNormalize(szName, OS_PATH_SEP);
    }
    if (!bFits || szName[0] == '\0' ||
        !OsPlatPathAbsolute(szName, szAbsolute, sizeof(szAbsolute)) ||
        std::strlen(szAbsolute) >= a_sizeAbsolute)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "GetFullPathName failed...<%s>", a_szName);
        // Whatever the buffer held (the name itself, when converted in place) is no answer.
        if (a_sizeAbsolute > 0)
        {
            a_szAbsolute[0] = '\0';
        }
        return OS_STS_FAIL;
    }
    std::memcpy(a_szAbsolute, szAbsolute, std::strlen(szAbsolute) + 1);
    OsFilePathNormalize(a_szAbsolute, OS_PATH_SEP);
    return OS_STS_SUCCESS;
}

EOSSTS OsFileGetCurrentDirectory(char* a_szDst, size_t a_sizeDst)
{
    if (a_szDst == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szDst is null...");
        return OS_STS_BADARG;
    }
    char szCurrent[OS_PATH_SIZE];
    if (!OsPlatDirGetCurrent(szCurrent, sizeof(szCurrent)))
    {
        // The intermediate buffer holds OS_PATH_SIZE bytes: a longer directory does not fit.
        return OsPlatErrorKind(OsPlatGetLastError()) == OS_PLATERROR_TOOLONG ? OS_STS_NOMEMORY
                                                                             : OS_STS_FAIL;
    }
    const size_t sizeCurrent = std::strlen(szCurrent);
    if (sizeCurrent == 0)
    {
        return OS_STS_FAIL;
    }
    if (sizeCurrent >= a_sizeDst)
    {
        return OS_STS_NOMEMORY;
    }
    std::memcpy(a_szDst, szCurrent, sizeCurrent + 1);
    return OS_STS_SUCCESS;
}

EOSSTS OsFileSetCurrentDirectory(const char* a_szDirectory)
{
    if (a_szDirectory == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szDirectory is NULL...");
        return OS_STS_BADARG;
    }
    char szDirectory[OS_PATH_SIZE];
    OsFilePathCopy(szDirectory, sizeof(szDirectory), a_szDirectory);
    if (szDirectory[0] == '\0' || !OsPlatDirSetCurrent(szDirectory))
    {
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    return OS_STS_SUCCESS;
}

EOSSTS OsFileTempName(const char* a_szTempDir, char* a_szTempName, const char* a_szTempPrefix,
                      size_t a_sizeTempName)
{
    if (a_szTempDir == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szTempDir is NULL...%d", static_cast<int32_t>(a_sizeTempName));
        return OS_STS_BADARG;
    }
    if (a_szTempName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szTempName is NULL...");
        return OS_STS_BADARG;
    }
    if (a_szTempPrefix == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szTempPrefix is NULL...");
        return OS_STS_BADARG;
    }
    char szName[OS_PATH_SIZE];
    OsFilePathCopy(szName, sizeof(szName), a_szTempDir);
    const bool bNamed = (szName[0] != '\0' || a_szTempDir[0] == '\0') &&
                        OsFilePathAppend(szName, sizeof(szName), a_szTempPrefix) == OS_STS_SUCCESS;
    const size_t sizeName = a_sizeTempName < sizeof(szName) ? a_sizeTempName : sizeof(szName);
    if (!bNamed || !OsPlatPathCreateUnique(szName, sizeName))
    {
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    std::memcpy(a_szTempName, szName, std::strlen(szName) + 1);
    return OS_STS_SUCCESS;
}

namespace
{

OsConfiguredText s_osconfiguredTempDirectory;

} // namespace

void OsFileConfigureTempDirectory(const char* a_szDirectory)
{
    OsConfiguredTextSet(&s_osconfiguredTempDirectory, a_szDirectory);
}

EOSSTS OsFileGetTempDirectory(char* a_szDst, size_t a_sizeDst)
{
    // Process-wide and unguarded, like the rest of the first call's work: meant for one thread.
    static bool s_bTempDirectoryMade = false;
    if (a_szDst == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szTempDir is null...");
        return OS_STS_BADARG;
    }
    char szConfigured[OS_CONFIGURED_SIZE];
    if (!OsConfiguredTextGet(&s_osconfiguredTempDirectory, szConfigured))
    {
        // Configured, but longer than any path.
        if (a_sizeDst != 0)
        {
            a_szDst[0] = '\0';
        }
        return OS_STS_NOMEMORY;
    }
    OsFilePathCopy(a_szDst, a_sizeDst, szConfigured);
    if (a_sizeDst == 0 || a_szDst[0] == '\0')
    {
        // Not configured, or too long for the buffer: no directory to offer.
        return szConfigured[0] == '\0' ? OS_STS_FAIL : OS_STS_NOMEMORY;
    }
    if (!s_bTempDirectoryMade)
    {
        s_bTempDirectoryMade = true;
        OsFileCreateDirectory(a_szDst, nullptr);
    }
    return OS_STS_SUCCESS;
}

EOSSTS OsFileWow64Redirection(bool a_bOn)
{
    // Only 32-bit programs on 64-bit Windows have their file system redirected.
    (void)a_bOn;
    return OS_STS_SUCCESS;
}

bool OsFilePathIsComponent(const char* a_szName)
{
    if (a_szName == nullptr || a_szName[0] == '\0' || std::strcmp(a_szName, ".") == 0 ||
        std::strcmp(a_szName, "..") == 0)
    {
        return false;
    }
    for (const char* psz = a_szName; *psz != '\0'; ++psz)
    {
        const unsigned char by = static_cast<unsigned char>(*psz);
        // '*' and '?' make a name a pattern to the enumeration and the existence check.
        if (OsFileIsSeparator(*psz) || by == ':' || by == '*' || by == '?' || by < 0x20 ||
            by == 0x7f)
        {
            return false;
        }
    }
    return true;
}
