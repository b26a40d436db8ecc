// Files and directories.
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

OSPLATFILE OsPlatFileOpenAppend(const char* a_szPath)
{
    // An existing file is opened without O_CREAT, which would lock its directory and so
    // serialise the opens of every thread appending to it.
    int fd = g_osposixsys.pfnOpen(a_szPath, O_WRONLY | O_APPEND, 0);
    if (fd < 0 && errno == ENOENT)
    {
        fd = g_osposixsys.pfnOpen(a_szPath, O_WRONLY | O_APPEND | O_CREAT, 0666);
    }
    return OsPosixResult(fd >= 0) ? static_cast<OSPLATFILE>(fd) : OS_PLATFILE_INVALID;
}

bool OsPlatFileWrite(OSPLATFILE a_hFile, const void* a_pvData, size_t a_sizeBytes)
{
    const ssize_t sWritten =
        g_osposixsys.pfnWrite(static_cast<int>(a_hFile), a_pvData, a_sizeBytes);
    if (sWritten >= 0 && static_cast<size_t>(sWritten) != a_sizeBytes)
    {
        errno = ENOSPC;
        return OsPosixResult(false);
    }
    return OsPosixResult(sWritten >= 0);
}

bool OsPlatFileTruncate(OSPLATFILE a_hFile)
{
    return OsPosixResult(::ftruncate(static_cast<int>(a_hFile), 0) == 0);
}

bool OsPlatFileFlush(OSPLATFILE a_hFile)
{
    return OsPosixResult(g_osposixsys.pfnFsync(static_cast<int>(a_hFile)) == 0);
}

bool OsPlatFileClose(OSPLATFILE a_hFile)
{
    return OsPosixResult(g_osposixsys.pfnClose(static_cast<int>(a_hFile)) == 0);
}

bool OsPlatFileAppend(const char* a_szPath, const void* a_pvData, size_t a_sizeBytes)
{
    const OSPLATFILE hFile = OsPlatFileOpenAppend(a_szPath);
    if (hFile == OS_PLATFILE_INVALID)
    {
        return false;
    }
    const bool bWritten = OsPlatFileWrite(hFile, a_pvData, a_sizeBytes);
    const int32_t lError = OsPlatGetLastError();
    const bool bClosed = OsPlatFileClose(hFile);
    if (!bWritten)
    {
        OsPlatSetLastError(lError);
    }
    return bWritten && bClosed;
}

bool OsPlatPathIsDirectory(const char* a_szPath)
{
    struct stat st;
    return OsPosixResult(::stat(a_szPath, &st) == 0) && S_ISDIR(st.st_mode);
}

bool OsPlatDirCreate(const char* a_szPath)
{
    if (g_osposixsys.pfnMkdir(a_szPath, 0777) == 0)
    {
        return OsPosixResult(true);
    }
    const int iError = errno;
    struct stat st;
    if (iError == EEXIST && ::lstat(a_szPath, &st) == 0 && S_ISDIR(st.st_mode))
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
        sizeLength >= a_sizeDst || a_szDst[0] != '/')
    {
        if (a_sizeDst < sizeof("/tmp"))
        {
            return false;
        }
        std::memcpy(a_szDst, "/tmp", sizeof("/tmp"));
        sizeLength = 4;
    }
    while (sizeLength > 1 && a_szDst[sizeLength - 1] == '/')
    {
        a_szDst[--sizeLength] = '\0';
    }
    return true;
}

void OsPlatStderrWrite(const char* a_szText, size_t a_sizeBytes)
{
    while (a_sizeBytes > 0)
    {
        const ssize_t sWritten = ::write(STDERR_FILENO, a_szText, a_sizeBytes);
        if (sWritten < 0 && errno == EINTR)
        {
            continue;
        }
        if (sWritten <= 0)
        {
            return;
        }
        a_szText += sWritten;
        a_sizeBytes -= static_cast<size_t>(sWritten);
    }
}
