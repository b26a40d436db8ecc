// Files.
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

bool OsPlatFileAppend(const char* a_szPath, const void* a_pvData, size_t a_sizeBytes)
{
    int fd = g_osposixsys.pfnOpen(a_szPath, O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (!OsPosixResult(fd >= 0))
    {
        return false;
    }
    ssize_t sWritten = g_osposixsys.pfnWrite(fd, a_pvData, a_sizeBytes);
    if (sWritten >= 0 && static_cast<size_t>(sWritten) != a_sizeBytes)
    {
        errno = ENOSPC; // a short write of one line is a full disk
    }
    const bool bWritten = sWritten >= 0 && static_cast<size_t>(sWritten) == a_sizeBytes;
    const int iSavedErrno = errno;
    const bool bClosed = g_osposixsys.pfnClose(fd) == 0;
    if (!bWritten)
    {
        errno = iSavedErrno;
    }
    return OsPosixResult(bWritten && bClosed);
}

bool OsPlatDirRemove(const char* a_szPath)
{
    return OsPosixResult(g_osposixsys.pfnRmdir(a_szPath) == 0);
}
