// Configuration store: reading profile files, the debugger question, existence and library tests.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

namespace
{

// Closes without losing the errno that explains an earlier failure.
void OsPosixCloseKeepError(int a_fd)
{
    const int iError = errno;
    g_osposixsys.pfnClose(a_fd);
    errno = iError;
}

// Reads until the buffer is full or the file ends; false on a read error.
bool OsPosixReadAll(int a_fd, char* a_pDst, size_t a_sizeDst, size_t* a_psizeRead)
{
    while (*a_psizeRead < a_sizeDst)
    {
        const ssize_t sRead =
            g_osposixsys.pfnRead(a_fd, a_pDst + *a_psizeRead, a_sizeDst - *a_psizeRead);
        if (sRead < 0 && errno == EINTR)
        {
            continue;
        }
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
    // Non-blocking, so that opening a FIFO does not wait for a writer; the type is checked on
    // the descriptor itself, so nothing can be swapped in between.
    const int fd = g_osposixsys.pfnOpen(a_szPath, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0)
    {
        OsPosixResult(false);
        return OS_PLATREAD_NOFILE;
    }
    struct stat st;
    const bool bStat = ::fstat(fd, &st) == 0;
    if (!bStat || !S_ISREG(st.st_mode))
    {
        if (bStat)
        {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        }
        OsPosixCloseKeepError(fd);
        OsPosixResult(false);
        return OS_PLATREAD_NOFILE;
    }
    // Opened shared for reading: a writer of this layer holding the file exclusively keeps it.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    {
        OsPosixCloseKeepError(fd);
        OsPosixResult(false);
        return OS_PLATREAD_NOFILE;
    }
    const bool bRead = OsPosixReadAll(fd, static_cast<char*>(a_pvDst), a_sizeDst, a_psizeRead);
    if (!bRead)
    {
        OsPosixCloseKeepError(fd);
        OsPosixResult(false);
        return OS_PLATREAD_FAILED;
    }
    g_osposixsys.pfnClose(fd);
    OsPosixResult(true);
    return OS_PLATREAD_DONE;
}

bool OsPlatDebuggerPresent()
{
    // A traced process shows its tracer's id in the TracerPid line of its status.
    char szStatus[8192];
    size_t sizeRead = 0;
    if (OsPlatFileReadRegular("/proc/self/status", szStatus, sizeof(szStatus) - 1, &sizeRead) !=
        OS_PLATREAD_DONE)
    {
        return false;
    }
    szStatus[sizeRead] = '\0';
    const char* pszTracer = std::strstr(szStatus, "\nTracerPid:");
    if (pszTracer == nullptr)
    {
        return false;
    }
    return std::strtol(pszTracer + sizeof("\nTracerPid:") - 1, nullptr, 10) != 0;
}

bool OsPlatPathExists(const char* a_szPath)
{
    struct stat st;
    return a_szPath != nullptr && OsPosixResult(::stat(a_szPath, &st) == 0);
}

bool OsPlatLibraryLoaded(const char* a_szName)
{
    void* pvLibrary = ::dlopen(a_szName, RTLD_LAZY | RTLD_NOLOAD);
    if (pvLibrary == nullptr)
    {
        return false;
    }
    ::dlclose(pvLibrary);
    return true;
}
