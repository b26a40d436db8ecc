// The system-call table of the POSIX layer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os_posix.h"

namespace
{

int OsPosixOpen(const char* a_szPath, int a_iFlags, mode_t a_mode)
{
    return ::open(a_szPath, a_iFlags | O_CLOEXEC, a_mode);
}

int OsPosixOpenat(int a_fdDir, const char* a_szName, int a_iFlags, mode_t a_mode)
{
    return ::openat(a_fdDir, a_szName, a_iFlags | O_CLOEXEC, a_mode);
}

// Requests up to this size are served from malloc's per-thread cache.
constexpr size_t c_sizeCachedBlock = 1024;

// calloc never takes a block from the per-thread cache that malloc and free share, so a small
// zero-filled block costs far less as malloc and a clear. Larger blocks stay with calloc, which
// leaves pages fresh from the system as they are.
void* OsPosixCalloc(size_t a_sizeCount, size_t a_sizeBytes)
{
    if (a_sizeCount != 1 || a_sizeBytes > c_sizeCachedBlock)
    {
        return ::calloc(a_sizeCount, a_sizeBytes);
    }
    void* pv = std::malloc(a_sizeBytes);
    // The empty asm hides where the block came from: the compilers turn malloc followed by a
    // clear of the same size back into calloc.
    __asm__("" : "+r"(pv));
    return pv == nullptr ? nullptr : std::memset(pv, 0, a_sizeBytes);
}

int OsPosixFcntlLock(int a_fd, int a_iCommand, struct flock* a_pflock)
{
    return ::fcntl(a_fd, a_iCommand, a_pflock);
}

int OsPosixPidfdOpen(pid_t a_pid, unsigned int a_uFlags)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, a_pid, a_uFlags));
}

int OsPosixServiceQuery(const char*, pid_t*)
{
    errno = ENOSYS;
    return -1;
}

// Never asks the system for anything: no test may put the machine to sleep.
int OsPosixPowerSuspend(int, int64_t)
{
    errno = ENOSYS;
    return -1;
}

const OsPosixSys c_osposixsysDefault = {
    OsPosixOpen, ::read, ::write, ::close, ::fsync, ::ftruncate, ::flock, ::fstat, ::stat, ::lstat,
    ::readlink, ::mkdir, ::rmdir, ::pthread_create, OsPosixCalloc, ::mmap, ::munmap, ::mprotect,
    // files
    ::lseek, OsPosixFcntlLock, ::futimens, ::unlink, ::fchmod, ::rename,
    // directories
    OsPosixOpenat, ::fstatat, ::getdents64, ::unlinkat, ::mkdirat, ::fchmodat, ::renameat2,
    ::linkat, ::getcwd, ::chdir,
    // security
    ::fsetxattr, ::fgetxattr,
    // processes
    ::posix_spawnp, ::waitpid, OsPosixPidfdOpen, ::poll, ::kill, OsPosixServiceQuery,
    OsPosixPowerSuspend};

} // namespace

OsPosixSys g_osposixsys = c_osposixsysDefault;

void OsPosixSysReset()
{
    g_osposixsys = c_osposixsysDefault;
}

void OsPosixCloseKeepError(int a_fd)
{
    const int iError = errno;
    g_osposixsys.pfnClose(a_fd);
    errno = iError;
}

const char* OsPosixProcField(const char* a_szText, const char* a_szKey)
{
    const size_t sizeKey = std::strlen(a_szKey);
    for (const char* pszLine = a_szText; pszLine != nullptr && *pszLine != '\0';)
    {
        if (std::strncmp(pszLine, a_szKey, sizeKey) == 0)
        {
            const char* psz = pszLine + sizeKey;
            while (*psz == ' ' || *psz == '\t')
            {
                ++psz;
            }
            if (*psz == ':')
            {
                return psz + 1;
            }
        }
        pszLine = std::strchr(pszLine, '\n');
        pszLine = pszLine == nullptr ? nullptr : pszLine + 1;
    }
    return nullptr;
}
