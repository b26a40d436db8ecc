// The system-call table of the POSIX layer, and the walk that every path below a folder that
// other users may write goes through.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <linux/openat2.h>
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

int OsPosixOpenat2(int a_fdDir, const char* a_szPath, struct open_how* a_phow, size_t a_sizeHow)
{
    a_phow->flags |= O_CLOEXEC;
    return static_cast<int>(::syscall(SYS_openat2, a_fdDir, a_szPath, a_phow, a_sizeHow));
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
    ::linkat, ::getcwd, ::chdir, OsPosixOpenat2,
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

// ---- Places below folders that other users may write ----

bool OsPosixDirShared(const struct stat& a_st)
{
    return (a_st.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
           (a_st.st_uid != 0 && a_st.st_uid != ::geteuid());
}

bool OsPosixFileIsOwn(const struct stat& a_st)
{
    return S_ISREG(a_st.st_mode) && a_st.st_nlink == 1 && a_st.st_uid == ::geteuid();
}

namespace
{

bool OsPosixIsDotDot(const char* a_szName, size_t a_sizeName)
{
    return a_sizeName == 2 && a_szName[0] == '.' && a_szName[1] == '.';
}

// Opens one directory level below a_fdDir, creating it when missing and asked to; in a shared
// place a link is refused (ENOTDIR), never followed.
int OsPosixWalkLevel(int a_fdDir, const char* a_szName, bool a_bShared, bool a_bCreate)
{
    const int iFlags = O_PATH | O_DIRECTORY | (a_bShared ? O_NOFOLLOW : 0);
    int fd = OsPosixRetry([&] { return g_osposixsys.pfnOpenat(a_fdDir, a_szName, iFlags, 0); });
    if (fd >= 0 || errno != ENOENT || !a_bCreate)
    {
        return fd;
    }
    if (g_osposixsys.pfnMkdirat(a_fdDir, a_szName, 0777) != 0 && errno != EEXIST)
    {
        return -1;
    }
    return OsPosixRetry(
        [&] {
            return g_osposixsys.pfnOpenat(a_fdDir, a_szName, O_PATH | O_DIRECTORY | O_NOFOLLOW, 0);
        });
}

// Opens the levels of a_szRest ('/'-separated, no "." or "..") below the shared a_fdDir, none of
// them through a link: in one call where the kernel resolves without links, else level by level.
int OsPosixWalkShared(int a_fdDir, char* a_szRest, bool a_bCreate)
{
    struct open_how how = {};
    how.flags = O_PATH | O_DIRECTORY;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
    const int fd =
        OsPosixRetry([&] { return g_osposixsys.pfnOpenat2(a_fdDir, a_szRest, &how, sizeof(how)); });
    if (fd >= 0 ||
        (errno != ENOSYS && errno != EPERM && errno != EAGAIN && !(errno == ENOENT && a_bCreate)))
    {
        return fd;
    }
    int fdLevel = a_fdDir;
    for (char* pszName = a_szRest; pszName != nullptr;)
    {
        char* pszNext = std::strchr(pszName, '/');
        if (pszNext != nullptr)
        {
            *pszNext++ = '\0';
        }
        const int fdNext = *pszName == '\0' ? OsPosixRetry([&] { return ::dup(fdLevel); })
                                            : OsPosixWalkLevel(fdLevel, pszName, true, a_bCreate);
        if (fdLevel != a_fdDir)
        {
            OsPosixCloseKeepError(fdLevel);
        }
        if (fdNext < 0)
        {
            return -1;
        }
        fdLevel = fdNext;
        pszName = pszNext;
    }
    return fdLevel;
}

// Splits the path (a copy in a_szPath) into the directories above its last component, returned,
// and that component in the place; false (errno set) when a part does not fit.
char* OsPosixPlaceSplit(char* a_szPath, size_t a_sizePath, const char* a_szGiven,
                        OsPosixPlace* a_pplace)
{
    size_t sizeLength = std::strlen(a_szGiven);
    if (sizeLength == 0 || sizeLength >= a_sizePath)
    {
        errno = sizeLength == 0 ? ENOENT : ENAMETOOLONG;
        return nullptr;
    }
    std::memcpy(a_szPath, a_szGiven, sizeLength + 1);
    while (sizeLength > 1 && a_szPath[sizeLength - 1] == '/')
    {
        a_szPath[--sizeLength] = '\0';
    }
    char* pszSlash = std::strrchr(a_szPath, '/');
    const char* pszLast = pszSlash == nullptr ? a_szPath : pszSlash + 1;
    if (*pszLast == '\0')
    {
        pszLast = ".";
    }
    if (std::strlen(pszLast) >= sizeof(a_pplace->szName))
    {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::memcpy(a_pplace->szName, pszLast, std::strlen(pszLast) + 1);
    if (pszSlash == nullptr)
    {
        a_szPath[0] = '\0';
        return a_szPath;
    }
    // "/name": the directories are the root's own "/", kept as the walk's start.
    pszSlash[pszSlash == a_szPath ? 1 : 0] = '\0';
    return a_szPath;
}

} // namespace

bool OsPosixPlaceOpen(const char* a_szPath, uint32_t a_u32Flags, OsPosixPlace* a_pplace)
{
    a_pplace->fdDir = -1;
    a_pplace->bShared = false;
    a_pplace->szName[0] = '\0';
    char szPath[PATH_MAX];
    char* pszDirs = a_szPath == nullptr
                        ? nullptr
                        : OsPosixPlaceSplit(szPath, sizeof(szPath), a_szPath, a_pplace);
    if (pszDirs == nullptr)
    {
        errno = a_szPath == nullptr ? ENOENT : errno;
        return false;
    }
    const bool bCreate = (a_u32Flags & OS_POSIXPLACE_CREATE) != 0;
    const bool bAbsolute = pszDirs[0] == '/';
    int fd = OsPosixRetry(
        [&] {
            return g_osposixsys.pfnOpenat(AT_FDCWD, bAbsolute ? "/" : ".", O_PATH | O_DIRECTORY, 0);
        });
    struct stat st;
    if (fd < 0 || g_osposixsys.pfnFstat(fd, &st) != 0)
    {
        if (fd >= 0)
        {
            OsPosixCloseKeepError(fd);
        }
        return false;
    }
    bool bShared = OsPosixDirShared(st);
    for (char* pszName = pszDirs; fd >= 0 && *pszName != '\0';)
    {
        const size_t sizeName = std::strcspn(pszName, "/");
        if (sizeName == 0 || (sizeName == 1 && pszName[0] == '.'))
        {
            pszName += sizeName + (pszName[sizeName] == '/' ? 1 : 0);
            continue;
        }
        int fdNext = -1;
        if (bShared)
        {
            // Everything left lies below the shared directory: no "..", no link.
            for (const char* psz = pszName; *psz != '\0';)
            {
                const size_t size = std::strcspn(psz, "/");
                if (OsPosixIsDotDot(psz, size))
                {
                    OsPosixCloseKeepError(fd);
                    errno = EACCES;
                    return false;
                }
                psz += size + (psz[size] == '/' ? 1 : 0);
            }
            fdNext = OsPosixWalkShared(fd, pszName, bCreate);
            pszName += std::strlen(pszName);
        }
        else
        {
            const char chSaved = pszName[sizeName];
            pszName[sizeName] = '\0';
            fdNext = OsPosixWalkLevel(fd, pszName, false, bCreate);
            pszName[sizeName] = chSaved;
            pszName += sizeName + (chSaved == '/' ? 1 : 0);
            if (fdNext >= 0 && g_osposixsys.pfnFstat(fdNext, &st) != 0)
            {
                OsPosixCloseKeepError(fdNext);
                fdNext = -1;
            }
            bShared = fdNext >= 0 && OsPosixDirShared(st);
        }
        OsPosixCloseKeepError(fd);
        fd = fdNext;
    }
    if (fd < 0)
    {
        return false;
    }
    if (bShared && std::strcmp(a_pplace->szName, "..") == 0)
    {
        OsPosixCloseKeepError(fd);
        errno = EACCES;
        return false;
    }
    a_pplace->fdDir = fd;
    a_pplace->bShared = bShared;
    return true;
}

void OsPosixPlaceClose(OsPosixPlace* a_pplace)
{
    if (a_pplace->fdDir >= 0)
    {
        OsPosixCloseKeepError(a_pplace->fdDir);
        a_pplace->fdDir = -1;
    }
}
