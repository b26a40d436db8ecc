// The system-call table of the POSIX layer, and the walk that every path below a folder that
// other users may write goes through.
#include <atomic>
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
#include <pthread.h>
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
#define OS_POSIX_SYS_DEFAULT(Name, Result, Parameters, Default, Failure) Default,
    OS_POSIX_SYS_LIST(OS_POSIX_SYS_DEFAULT)
#undef OS_POSIX_SYS_DEFAULT
};

} // namespace

OsPosixSys g_osposixsys = c_osposixsysDefault;

const char* const g_aszOsPosixSysName[OS_POSIXSYS_COUNT] = {
#define OS_POSIX_SYS_NAME(Name, Result, Parameters, Default, Failure) #Name,
    OS_POSIX_SYS_LIST(OS_POSIX_SYS_NAME)
#undef OS_POSIX_SYS_NAME
};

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

namespace
{

// Directories kept open for the process's life so that a walk starts at the deepest one its path
// begins with instead of at the root: directories found trusted, and the first shared directory
// below a trusted one. The name of each lies in a trusted directory, where only the effective
// user and root can change what it names, so the text still names the kept directory when its
// status by the text shows the same inode; a directory removed or renamed since is passed over.
// Whether others may change a kept directory is judged anew from that status. Entries are
// filled once, then published by the count, and never change.
struct OsPosixTrusted
{
    char szPath[PATH_MAX];
    size_t sizePath;
    int fd;
    dev_t dev;
    ino_t ino;
};
constexpr int c_iTrustedSlots = 8;
OsPosixTrusted s_atrusted[c_iTrustedSlots];
std::atomic<int> s_iTrusted{0};
pthread_mutex_t s_mutexTrusted = PTHREAD_MUTEX_INITIALIZER;

// The deepest kept directory that starts the absolute text a_szDirs and still is what it was:
// its open descriptor (not to be closed), its length and its status now, or -1.
int OsPosixTrustedFind(const char* a_szDirs, size_t* a_psizePrefix, struct stat* a_pst)
{
    const OsPosixTrusted* ptrustedBest = nullptr;
    const int iCount = s_iTrusted.load(std::memory_order_acquire);
    for (int i = 0; i < iCount; ++i)
    {
        const OsPosixTrusted& trusted = s_atrusted[i];
        const char chNext = a_szDirs[trusted.sizePath];
        if (std::strncmp(a_szDirs, trusted.szPath, trusted.sizePath) == 0 &&
            (chNext == '/' || chNext == '\0') &&
            (ptrustedBest == nullptr || trusted.sizePath > ptrustedBest->sizePath))
        {
            ptrustedBest = &trusted;
        }
    }
    struct stat& st = *a_pst;
    if (ptrustedBest == nullptr ||
        g_osposixsys.pfnFstatat(AT_FDCWD, ptrustedBest->szPath, &st, 0) != 0 ||
        st.st_dev != ptrustedBest->dev || st.st_ino != ptrustedBest->ino || !S_ISDIR(st.st_mode))
    {
        return -1;
    }
    *a_psizePrefix = ptrustedBest->sizePath;
    return ptrustedBest->fd;
}

// Keeps the directory a_fd, reached by the plain absolute text a_szDirs of a_sizePrefix bytes,
// for later walks; nothing when the table is full or has it. With a_bAdopt the table takes the
// descriptor itself, else a copy of it; true when it took it, which the caller then must not
// close.
bool OsPosixTrustedKeep(const char* a_szDirs, size_t a_sizePrefix, int a_fd,
                        const struct stat& a_st, bool a_bAdopt)
{
    pthread_mutex_lock(&s_mutexTrusted);
    const int iCount = s_iTrusted.load(std::memory_order_relaxed);
    bool bKnown = false;
    for (int i = 0; i < iCount && !bKnown; ++i)
    {
        bKnown = s_atrusted[i].sizePath == a_sizePrefix &&
                 std::strncmp(s_atrusted[i].szPath, a_szDirs, a_sizePrefix) == 0;
    }
    const int fd = bKnown || iCount == c_iTrustedSlots ? -1
                   : a_bAdopt                          ? a_fd
                              : OsPosixRetry([&] { return ::fcntl(a_fd, F_DUPFD_CLOEXEC, 0); });
    if (fd >= 0)
    {
        OsPosixTrusted& trusted = s_atrusted[iCount];
        std::memcpy(trusted.szPath, a_szDirs, a_sizePrefix);
        trusted.szPath[a_sizePrefix] = '\0';
        trusted.sizePath = a_sizePrefix;
        trusted.fd = fd;
        trusted.dev = a_st.st_dev;
        trusted.ino = a_st.st_ino;
        s_iTrusted.store(iCount + 1, std::memory_order_release);
    }
    pthread_mutex_unlock(&s_mutexTrusted);
    return a_bAdopt && fd >= 0;
}

// Where a walk stands: the open directory, whether others may change it, and whether that is
// only a sticky directory's (others may add names there, but not take or rename what the
// effective user or root owns).
struct OsPosixWalk
{
    int fd;
    bool bOwned; // the walk closes fd when it moves on
    bool bShared;
    bool bSticky;
};

void OsPosixWalkJudge(OsPosixWalk* a_pwalk, const struct stat& a_st)
{
    a_pwalk->bShared = OsPosixDirShared(a_st);
    a_pwalk->bSticky = a_pwalk->bShared && (a_st.st_mode & S_ISVTX) != 0;
}

void OsPosixWalkMove(OsPosixWalk* a_pwalk, int a_fdNext)
{
    if (a_pwalk->bOwned)
    {
        OsPosixCloseKeepError(a_pwalk->fd);
    }
    a_pwalk->fd = a_fdNext;
    a_pwalk->bOwned = true;
}

// The status of what the first a_sizePrefix bytes of a_szDirs name ("/" for none); a symbolic
// link as the last component is followed unless a_iFlags says otherwise.
bool OsPosixPrefixStat(char* a_szDirs, size_t a_sizePrefix, int a_iFlags, struct stat* a_pst)
{
    const size_t sizeEnd = a_sizePrefix == 0 ? 1 : a_sizePrefix;
    const char chSaved = a_szDirs[sizeEnd];
    a_szDirs[sizeEnd] = '\0';
    const bool bDirectory = g_osposixsys.pfnFstatat(AT_FDCWD, a_szDirs, a_pst, a_iFlags) == 0 &&
                            S_ISDIR(a_pst->st_mode);
    a_szDirs[sizeEnd] = chSaved;
    return bDirectory;
}

// The deepest directory of the absolute text a_szDirs whose levels are all trusted, open, and the
// length of its text (0 for the root), or -1. Each level costs one status by path instead of an
// open, a status and a close: only the effective user and root can change such directories, so
// the text still leads to the directory found when it is opened by it (which is checked). A
// sticky directory of the effective user or root on the way is passed when the next level is a
// directory (not a link) that the effective user or root owns and others may not change: no one
// else can rename or replace it there.
int OsPosixTrustedPrefix(char* a_szDirs, size_t* a_psizePrefix, bool* a_pbOwned)
{
    struct stat stTrusted;
    if (!OsPosixPrefixStat(a_szDirs, 0, 0, &stTrusted) || OsPosixDirShared(stTrusted))
    {
        return -1;
    }
    size_t sizeTrusted = 0;
    bool bInSticky = false;
    for (size_t sizeNext = 1; a_szDirs[sizeNext - 1] == '/' && a_szDirs[sizeNext] != '\0';)
    {
        const size_t sizeName = std::strcspn(a_szDirs + sizeNext, "/");
        const char* pszName = a_szDirs + sizeNext;
        const size_t sizeLevel = sizeNext + sizeName;
        struct stat st;
        if (sizeName == 0 || (sizeName == 1 && pszName[0] == '.') ||
            OsPosixIsDotDot(pszName, sizeName) ||
            !OsPosixPrefixStat(a_szDirs, sizeLevel, bInSticky ? AT_SYMLINK_NOFOLLOW : 0, &st))
        {
            break;
        }
        if (!OsPosixDirShared(st))
        {
            sizeTrusted = sizeLevel;
            stTrusted = st;
            bInSticky = false;
        }
        else if (!bInSticky && (st.st_mode & S_ISVTX) != 0 &&
                 (st.st_uid == 0 || st.st_uid == ::geteuid()))
        {
            bInSticky = true;
        }
        else
        {
            break;
        }
        sizeNext = sizeLevel + 1;
    }
    const size_t sizeEnd = sizeTrusted == 0 ? 1 : sizeTrusted;
    const char chSaved = a_szDirs[sizeEnd];
    a_szDirs[sizeEnd] = '\0';
    const int fd = OsPosixRetry(
        [&] { return g_osposixsys.pfnOpenat(AT_FDCWD, a_szDirs, O_PATH | O_DIRECTORY, 0); });
    a_szDirs[sizeEnd] = chSaved;
    struct stat st;
    if (fd >= 0 && (g_osposixsys.pfnFstat(fd, &st) != 0 || st.st_dev != stTrusted.st_dev ||
                    st.st_ino != stTrusted.st_ino))
    {
        OsPosixCloseKeepError(fd);
        return -1;
    }
    *a_pbOwned = !(fd >= 0 && sizeTrusted > 0 &&
                   OsPosixTrustedKeep(a_szDirs, sizeTrusted, fd, stTrusted, true));
    *a_psizePrefix = sizeTrusted;
    return fd;
}

// The start of a walk: a kept trusted directory that the text begins with, else the deepest
// trusted directory it begins with, else the root or the current directory. *a_ppszRest is the
// text left to walk.
bool OsPosixWalkStart(char* a_szDirs, OsPosixWalk* a_pwalk, char** a_ppszRest)
{
    const bool bAbsolute = a_szDirs[0] == '/';
    size_t sizePrefix = 0;
    struct stat stKept;
    const int fdKept = bAbsolute ? OsPosixTrustedFind(a_szDirs, &sizePrefix, &stKept) : -1;
    if (fdKept >= 0)
    {
        *a_pwalk = {fdKept, false, false, false};
        OsPosixWalkJudge(a_pwalk, stKept);
        *a_ppszRest = a_szDirs + sizePrefix;
        return true;
    }
    bool bOwned = true;
    const int fdPrefix = bAbsolute ? OsPosixTrustedPrefix(a_szDirs, &sizePrefix, &bOwned) : -1;
    if (fdPrefix >= 0)
    {
        *a_pwalk = {fdPrefix, bOwned, false, false};
        *a_ppszRest = a_szDirs + sizePrefix;
        return true;
    }
    const int fd = OsPosixRetry(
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
    *a_pwalk = {fd, true, false, false};
    OsPosixWalkJudge(a_pwalk, st);
    *a_ppszRest = a_szDirs;
    return true;
}

// True when a_szText holds a ".." component.
bool OsPosixHasDotDot(const char* a_szText)
{
    for (const char* psz = a_szText; *psz != '\0';)
    {
        const size_t size = std::strcspn(psz, "/");
        if (OsPosixIsDotDot(psz, size))
        {
            return true;
        }
        psz += size + (psz[size] == '/' ? 1 : 0);
    }
    return false;
}

} // namespace

bool OsPosixPlaceOpen(const char* a_szPath, uint32_t a_u32Flags, OsPosixPlace* a_pplace)
{
    a_pplace->fdDir = -1;
    a_pplace->bKept = false;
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
    OsPosixWalk walk;
    char* pszName = nullptr;
    if (!OsPosixWalkStart(pszDirs, &walk, &pszName))
    {
        return false;
    }
    // The trusted part of an absolute path made of plain names is kept for later walks.
    bool bPlain = pszDirs[0] == '/';
    size_t sizeTrusted = 0;
    struct stat stTrusted = {};
    while (walk.fd >= 0 && *pszName != '\0')
    {
        const size_t sizeName = std::strcspn(pszName, "/");
        const bool bDot = sizeName == 1 && pszName[0] == '.';
        if (sizeName == 0 || bDot)
        {
            bPlain = bPlain && sizeName == 0;
            pszName += sizeName + (pszName[sizeName] == '/' ? 1 : 0);
            continue;
        }
        if (walk.bShared && OsPosixHasDotDot(pszName))
        {
            // Below a directory that others may change ".." leads nowhere the text says.
            OsPosixWalkMove(&walk, -1);
            errno = EACCES;
            return false;
        }
        if (walk.bShared && !walk.bSticky)
        {
            // Everything left lies below it and stays shared: no link anywhere.
            OsPosixWalkMove(&walk, OsPosixWalkShared(walk.fd, pszName, bCreate));
            pszName += std::strlen(pszName);
            continue;
        }
        bPlain = bPlain && !OsPosixIsDotDot(pszName, sizeName);
        const char chSaved = pszName[sizeName];
        pszName[sizeName] = '\0';
        const int fdNext = OsPosixWalkLevel(walk.fd, pszName, walk.bShared, bCreate);
        pszName[sizeName] = chSaved;
        struct stat st;
        if (fdNext >= 0 && g_osposixsys.pfnFstat(fdNext, &st) != 0)
        {
            OsPosixCloseKeepError(fdNext);
            OsPosixWalkMove(&walk, -1);
            return false;
        }
        if (fdNext >= 0 && !OsPosixDirShared(st) && bPlain)
        {
            sizeTrusted = static_cast<size_t>(pszName + sizeName - pszDirs);
            stTrusted = st;
        }
        else if (fdNext >= 0 && sizeTrusted > 0)
        {
            // The table takes the walk's own descriptor, which the walk leaves now.
            walk.bOwned =
                !OsPosixTrustedKeep(pszDirs, sizeTrusted, walk.fd, stTrusted, walk.bOwned) &&
                walk.bOwned;
            sizeTrusted = 0;
        }
        // The first shared level below a trusted one (the data root) is kept as well.
        const bool bKeepShared =
            fdNext >= 0 && bPlain && !walk.bShared && OsPosixDirShared(st) &&
            OsPosixTrustedKeep(pszDirs, static_cast<size_t>(pszName + sizeName - pszDirs), fdNext,
                               st, true);
        OsPosixWalkMove(&walk, fdNext);
        walk.bOwned = walk.bOwned && !bKeepShared;
        if (fdNext >= 0)
        {
            // A directory of the effective user or root that others may not change is trusted
            // again, also in a sticky directory, where no one else can replace it.
            OsPosixWalkJudge(&walk, st);
        }
        pszName += sizeName + (chSaved == '/' ? 1 : 0);
    }
    if (walk.fd < 0)
    {
        return false;
    }
    if (sizeTrusted > 0)
    {
        walk.bOwned = !OsPosixTrustedKeep(pszDirs, sizeTrusted, walk.fd, stTrusted, walk.bOwned) &&
                      walk.bOwned;
    }
    if (walk.bShared && std::strcmp(a_pplace->szName, "..") == 0)
    {
        OsPosixWalkMove(&walk, -1);
        errno = EACCES;
        return false;
    }
    // A kept directory stays open for the next walk: the place borrows it.
    a_pplace->fdDir = walk.fd;
    a_pplace->bKept = !walk.bOwned;
    a_pplace->bShared = walk.bShared;
    return true;
}

void OsPosixPlaceClose(OsPosixPlace* a_pplace)
{
    if (a_pplace->fdDir >= 0 && !a_pplace->bKept)
    {
        OsPosixCloseKeepError(a_pplace->fdDir);
    }
    a_pplace->fdDir = -1;
}
