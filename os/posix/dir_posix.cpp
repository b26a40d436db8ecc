// Directories: probing, creating and removing one level, and the temporary directory.
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

bool OsPlatPathExists(const char* a_szPath)
{
    struct stat st;
    return a_szPath != nullptr && OsPosixResult(g_osposixsys.pfnStat(a_szPath, &st) == 0);
}

bool OsPlatPathIsDirectory(const char* a_szPath)
{
    struct stat st;
    return OsPosixResult(g_osposixsys.pfnStat(a_szPath, &st) == 0) && S_ISDIR(st.st_mode);
}

bool OsPlatDirCreate(const char* a_szPath)
{
    if (g_osposixsys.pfnMkdir(a_szPath, 0777) == 0)
    {
        return OsPosixResult(true);
    }
    const int iError = errno;
    struct stat st;
    if (iError == EEXIST && g_osposixsys.pfnLstat(a_szPath, &st) == 0 && S_ISDIR(st.st_mode))
    {
        return OsPosixResult(true);
    }
    errno = iError;
    return OsPosixResult(false);
}

bool OsPlatDirRemove(const char* a_szPath)
{
    return OsPosixResult(g_osposixsys.pfnRmdir(a_szPath) == 0);
}

bool OsPlatTempDirectory(char* a_szDst, size_t a_sizeDst)
{
    // TMPDIR is read under the environment lock; an unusable value falls back to /tmp.
    size_t sizeLength = 0;
    if (!OsPlatEnvGet("TMPDIR", a_szDst, a_sizeDst, &sizeLength) || sizeLength == 0 ||
        a_szDst[0] != '/')
    {
        if (a_sizeDst < sizeof("/tmp"))
        {
            errno = ERANGE;
            return OsPosixResult(false);
        }
        std::memcpy(a_szDst, "/tmp", sizeof("/tmp"));
        sizeLength = 4;
    }
    while (sizeLength > 1 && a_szDst[sizeLength - 1] == '/')
    {
        a_szDst[--sizeLength] = '\0';
    }
    return OsPosixResult(true);
}
