// Files: appending, writing, reading a regular file whole, the new file of a report, and the
// standard error stream.
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

namespace
{

// Opens with the flags given, never waiting on a FIFO or a device, and refuses anything but a
// regular file (checked on the descriptor itself, so nothing can be swapped in between). With
// a_bOwn, the file must also belong to the effective user and have no other name.
int OsPosixOpenRegular(const char* a_szPath, int a_iFlags, mode_t a_mode, bool a_bOwn = false)
{
    const int fd =
        OsPosixRetry([&] { return g_osposixsys.pfnOpen(a_szPath, a_iFlags | O_NONBLOCK, a_mode); });
    if (fd < 0)
    {
        return -1;
    }
    struct stat st;
    if (g_osposixsys.pfnFstat(fd, &st) != 0)
    {
        OsPosixCloseKeepError(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode))
    {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        OsPosixCloseKeepError(fd);
        return -1;
    }
    if (a_bOwn && (st.st_uid != ::geteuid() || st.st_nlink != 1))
    {
        errno = EACCES;
        OsPosixCloseKeepError(fd);
        return -1;
    }
    return fd;
}

// Reads until the buffer is full or the file ends; false on a read error.
bool OsPosixReadAll(int a_fd, char* a_pDst, size_t a_sizeDst, size_t* a_psizeRead)
{
    while (*a_psizeRead < a_sizeDst)
    {
        const ssize_t sRead = OsPosixRetry(
            [&] {
                return g_osposixsys.pfnRead(a_fd, a_pDst + *a_psizeRead, a_sizeDst - *a_psizeRead);
            });
        if (sRead < 0)
        {
            return false;
        }
        if (sRead == 0)
        {
            break;
        }
        *a_psizeRead += static_cast<size_t>(sRead);
    }
    return true;
}

} // namespace

OSPLATFILE OsPlatFileOpenAppend(const char* a_szPath)
{
    // The directory may be writable by every user: a symbolic link planted under the name is
    // never followed. An existing file is opened without O_CREAT, which would lock its
    // directory and so serialise the opens of every thread appending to it.
    int fd = OsPosixOpenRegular(a_szPath, O_WRONLY | O_APPEND | O_NOFOLLOW, 0);
    if (fd < 0 && errno == ENOENT)
    {
        fd = OsPosixOpenRegular(a_szPath, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CREAT, 0666);
    }
    return OsPosixResult(fd >= 0) ? static_cast<OSPLATFILE>(fd) : OS_PLATFILE_INVALID;
}

OSPLATFILE OsPlatFileOpenAppendOwn(const char* a_szPath)
{
    int fd = OsPosixOpenRegular(a_szPath, O_WRONLY | O_APPEND | O_NOFOLLOW, 0, true);
    if (fd < 0 && errno == ENOENT)
    {
        // O_EXCL: a name planted between the two opens is refused, not taken.
        fd = OsPosixOpenRegular(a_szPath, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CREAT | O_EXCL, 0600,
                                true);
    }
    return OsPosixResult(fd >= 0) ? static_cast<OSPLATFILE>(fd) : OS_PLATFILE_INVALID;
}

OSPLATFILE OsPlatFileCreateNew(const char* a_szPath)
{
    // O_EXCL refuses any name planted in advance, a symbolic link included.
    const int fd = OsPosixRetry(
        [&]
        { return g_osposixsys.pfnOpen(a_szPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666); });
    return OsPosixResult(fd >= 0) ? static_cast<OSPLATFILE>(fd) : OS_PLATFILE_INVALID;
}

bool OsPlatFileWrite(OSPLATFILE a_hFile, const void* a_pvData, size_t a_sizeBytes,
                     size_t* a_psizeWritten)
{
    const ssize_t sWritten = OsPosixRetry(
        [&] { return g_osposixsys.pfnWrite(static_cast<int>(a_hFile), a_pvData, a_sizeBytes); });
    if (a_psizeWritten != nullptr)
    {
        *a_psizeWritten = sWritten > 0 ? static_cast<size_t>(sWritten) : 0;
    }
    if (sWritten >= 0 && static_cast<size_t>(sWritten) != a_sizeBytes)
    {
        errno = ENOSPC;
        return OsPosixResult(false);
    }
    return OsPosixResult(sWritten >= 0);
}

bool OsPlatFileTruncate(OSPLATFILE a_hFile)
{
    return OsPosixResult(g_osposixsys.pfnFtruncate(static_cast<int>(a_hFile), 0) == 0);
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

EOSPLATREAD OsPlatFileReadRegular(const char* a_szPath, void* a_pvDst, size_t a_sizeDst,
                                  size_t* a_psizeRead)
{
    *a_psizeRead = 0;
    if (a_szPath == nullptr || a_szPath[0] == '\0')
    {
        errno = ENOENT;
        OsPosixResult(false);
        return OS_PLATREAD_NOFILE;
    }
    const int fd = OsPosixOpenRegular(a_szPath, O_RDONLY | O_NOCTTY, 0);
    if (fd < 0)
    {
        OsPosixResult(false);
        return OS_PLATREAD_NOFILE;
    }
    // Opened shared for reading: a writer of this layer holding the file exclusively keeps it.
    if (g_osposixsys.pfnFlock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    {
        OsPosixCloseKeepError(fd);
        OsPosixResult(false);
        return OS_PLATREAD_NOFILE;
    }
    if (!OsPosixReadAll(fd, static_cast<char*>(a_pvDst), a_sizeDst, a_psizeRead))
    {
        OsPosixCloseKeepError(fd);
        OsPosixResult(false);
        return OS_PLATREAD_FAILED;
    }
    g_osposixsys.pfnClose(fd);
    OsPosixResult(true);
    return OS_PLATREAD_DONE;
}

bool OsPlatStderrWrite(const char* a_szText, size_t a_sizeBytes)
{
    while (a_sizeBytes > 0)
    {
        const ssize_t sWritten = OsPosixRetry(
            [&] { return g_osposixsys.pfnWrite(STDERR_FILENO, a_szText, a_sizeBytes); });
        if (sWritten <= 0)
        {
            errno = sWritten == 0 ? EIO : errno;
            return OsPosixResult(false);
        }
        a_szText += sWritten;
        a_sizeBytes -= static_cast<size_t>(sWritten);
    }
    return OsPosixResult(true);
}

bool OsPosixProcRead(const char* a_szFile, char* a_szDst, size_t a_sizeDst)
{
    size_t sizeRead = 0;
    a_szDst[0] = '\0';
    if (OsPlatFileReadRegular(a_szFile, a_szDst, a_sizeDst - 1, &sizeRead) != OS_PLATREAD_DONE)
    {
        return false;
    }
    a_szDst[sizeRead] = '\0';
    return true;
}

bool OsPlatFileRename(const char* a_szPath, const char* a_szNewPath)
{
    return OsPosixResult(g_osposixsys.pfnRename(a_szPath, a_szNewPath) == 0);
}
