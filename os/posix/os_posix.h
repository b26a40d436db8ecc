// Private header of the POSIX platform layer.
//
// Rules of os/posix:
// - Each file implements one section of the seam and is named after it: the functions of
//   os/platform/os_plat_<section>.h live in <section>_posix.cpp (os/win32 mirrors the names),
//   except those written once for both layers in os/platform/os_plat_<section>_common.cpp.
// - Include the seam (os_plat.h), this header, the leaf codec (os_utf.h), what both layers share
//   (os_plat_<section>_common.h) and system headers.
//   Never a module header (os_cos*.h): the platform layer knows nothing of the modules.
// - Every risky system call goes through g_osposixsys, so tests can make any of them fail.
//   A call that may be interrupted goes through OsPosixRetry.
// - Every seam function that makes a system call records its outcome with OsPosixResult (or
//   OsPlatSetLastError); descriptors are opened close-on-exec (the table's open adds it).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "os_plat.h"

// Room for one path component and its terminator.
constexpr size_t OS_POSIX_NAME_SIZE = 256;

struct open_how;

// How an entry of the table answers when it fails.
enum EOSPOSIXFAIL : int32_t
{
    OS_POSIXFAIL_MINUS1 = 0, // -1, errno set
    OS_POSIXFAIL_NULL = 1,   // a null pointer, errno set
    OS_POSIXFAIL_MAP = 2,    // MAP_FAILED, errno set
    OS_POSIXFAIL_ERRNUM = 3  // the error number itself, errno left alone
};

// X(Name, Result, (Parameters), Default, Failure): the risky system calls, the one place where
// they are written down. g_osposixsys.pfn<Name> is the entry, Default what it calls normally (the
// C library's function or a wrapper of this layer), Failure how a failed call answers
// (OS_POSIXFAIL_ without its prefix). The comment after each says who uses it.
#define OS_POSIX_SYS_LIST(X)                                                                       \
    /* files */                                                                                    \
    X(Open, int, (const char* a_szPath, int a_iFlags, mode_t a_mode), OsPosixOpen,                 \
      MINUS1) /* close-on-exec added; the system's own files (/proc) */                            \
    X(Read, ssize_t, (int a_fd, void* a_pvBuffer, size_t a_sizeBytes), ::read, MINUS1)             \
    X(Write, ssize_t, (int a_fd, const void* a_pvBuffer, size_t a_sizeBytes), ::write,             \
      MINUS1) /* the log's lines, standard error, the file object's writes */                      \
    X(Close, int, (int a_fd), ::close, MINUS1)                                                     \
    X(Fsync, int, (int a_fd), ::fsync, MINUS1)                                                     \
    X(Ftruncate, int, (int a_fd, off_t a_offLength), ::ftruncate,                                  \
      MINUS1) /* the log's restart, the file object's end */                                       \
    X(Flock, int, (int a_fd, int a_iOperation), ::flock, MINUS1) /* the file object's sharing */   \
    X(Fstat, int, (int a_fd, struct stat* a_pstat), ::fstat, MINUS1)                               \
    X(Stat, int, (const char* a_szPath, struct stat* a_pstat), ::stat,                             \
      MINUS1) /* does a path or a thread id exist */                                               \
    X(Lstat, int, (const char* a_szPath, struct stat* a_pstat), ::lstat, MINUS1)                   \
    X(Readlink, ssize_t, (const char* a_szPath, char* a_szDst, size_t a_sizeDst), ::readlink,      \
      MINUS1) /* /proc/self/exe */                                                                 \
    X(Lseek, off_t, (int a_fd, off_t a_offDistance, int a_iWhence), ::lseek, MINUS1)               \
    X(FcntlLock, int, (int a_fd, int a_iCommand, struct flock* a_pflock), OsPosixFcntlLock,        \
      MINUS1) /* region locks: fcntl with a lock record (F_OFD_SETLK, F_OFD_GETLK) */              \
    X(Futimens, int, (int a_fd, const struct timespec a_atimespec[2]), ::futimens, MINUS1)         \
    X(Fchmod, int, (int a_fd, mode_t a_mode), ::fchmod,                                            \
      MINUS1) /* a rewritten file keeps its rights, a directory made writable */                   \
    /* memory and threads */                                                                       \
    X(ThreadCreate, int,                                                                           \
      (pthread_t * a_pthread, const pthread_attr_t* a_pattr, void* (*a_pfnStart)(void*),           \
       void* a_pvArg),                                                                             \
      ::pthread_create, ERRNUM)                                                                    \
    X(Calloc, void*, (size_t a_sizeCount, size_t a_sizeBytes), OsPosixCalloc,                      \
      NULL) /* every heap block of the layer */                                                    \
    X(Mmap, void*,                                                                                 \
      (void* a_pvAddress, size_t a_sizeBytes, int a_iProtection, int a_iFlags, int a_fd,           \
       off_t a_offset),                                                                            \
      ::mmap, MAP)                                                                                 \
    X(Munmap, int, (void* a_pvAddress, size_t a_sizeBytes), ::munmap, MINUS1)                      \
    X(Mprotect, int, (void* a_pvAddress, size_t a_sizeBytes, int a_iProtection), ::mprotect,       \
      MINUS1)                                                                                      \
    /* directories */                                                                              \
    X(Openat, int, (int a_fdDir, const char* a_szName, int a_iFlags, mode_t a_mode),               \
      OsPosixOpenat, MINUS1) /* close-on-exec added; every walk and every open by name */          \
    X(Fstatat, int, (int a_fdDir, const char* a_szName, struct stat* a_pstat, int a_iFlags),       \
      ::fstatat, MINUS1)                                                                           \
    X(Getdents, ssize_t, (int a_fdDir, void* a_pvBuffer, size_t a_sizeBytes), ::getdents64,        \
      MINUS1) /* listings */                                                                       \
    X(Unlinkat, int, (int a_fdDir, const char* a_szName, int a_iFlags), ::unlinkat, MINUS1)        \
    X(Mkdirat, int, (int a_fdDir, const char* a_szName, mode_t a_mode), ::mkdirat, MINUS1)         \
    X(Fchmodat, int, (int a_fdDir, const char* a_szName, mode_t a_mode, int a_iFlags), ::fchmodat, \
      MINUS1) /* read-only and back */                                                             \
    X(Renameat2, int,                                                                              \
      (int a_fdOldDir, const char* a_szOld, int a_fdNewDir, const char* a_szNew,                   \
       unsigned int a_uFlags),                                                                     \
      ::renameat2, MINUS1) /* moves, a rewritten file over the original */                         \
    X(Linkat, int,                                                                                 \
      (int a_fdOldDir, const char* a_szOld, int a_fdNewDir, const char* a_szNew, int a_iFlags),    \
      ::linkat, MINUS1) /* moves where the no-replace rename is missing */                         \
    X(Getcwd, char*, (char* a_szDst, size_t a_sizeDst), ::getcwd, NULL)                            \
    X(Chdir, int, (const char* a_szPath), ::chdir, MINUS1)                                         \
    X(Openat2, int,                                                                                \
      (int a_fdDir, const char* a_szPath, struct open_how* a_phow, size_t a_sizeHow),              \
      OsPosixOpenat2, MINUS1) /* through syscall, close-on-exec added; ENOSYS without it */        \
    /* security */                                                                                 \
    X(Fsetxattr, int,                                                                              \
      (int a_fd, const char* a_szName, const void* a_pvValue, size_t a_sizeValue, int a_iFlags),   \
      ::fsetxattr, MINUS1) /* access control lists */                                              \
    /* processes */                                                                                \
    X(PosixSpawn, int,                                                                             \
      (pid_t * a_ppid, const char* a_szPath, const posix_spawn_file_actions_t* a_pfileactions,     \
       const posix_spawnattr_t* a_pattr, char* const a_apszArgv[], char* const a_apszEnv[]),       \
      ::posix_spawnp, ERRNUM)                                                                      \
    X(Waitpid, pid_t, (pid_t a_pid, int* a_piStatus, int a_iOptions), ::waitpid, MINUS1)           \
    X(PidfdOpen, int, (pid_t a_pid, unsigned int a_uFlags), OsPosixPidfdOpen,                      \
      MINUS1) /* through syscall, close-on-exec by nature */                                       \
    X(Poll, int, (struct pollfd * a_apollfd, nfds_t a_nfds, int a_iTimeoutMs), ::poll, MINUS1)     \
    X(Kill, int, (pid_t a_pid, int a_iSignal), ::kill, MINUS1)                                     \
    X(ServiceQuery, int, (const char* a_szService, pid_t* a_ppid), OsPosixServiceQuery,            \
      MINUS1) /* none here: ENOSYS; tests replace it */                                            \
    X(PowerSuspend, int, (int a_bHibernate, int64_t a_i64WakeNs), OsPosixPowerSuspend,             \
      MINUS1) /* none here: ENOSYS, so that no test puts the machine to sleep */

// The table: one entry per line of the list.
struct OsPosixSys
{
#define OS_POSIX_SYS_FIELD(Name, Result, Parameters, Default, Failure)                             \
    Result(*pfn##Name) Parameters;
    OS_POSIX_SYS_LIST(OS_POSIX_SYS_FIELD)
#undef OS_POSIX_SYS_FIELD
};
// The entries by number, in list order, and their names ("Openat" for pfnOpenat).
enum EOSPOSIXSYS : int32_t
{
#define OS_POSIX_SYS_ENUM(Name, Result, Parameters, Default, Failure) OS_POSIXSYS_##Name,
    OS_POSIX_SYS_LIST(OS_POSIX_SYS_ENUM)
#undef OS_POSIX_SYS_ENUM
        OS_POSIXSYS_COUNT
};
extern const char* const g_aszOsPosixSysName[OS_POSIXSYS_COUNT];
extern OsPosixSys g_osposixsys;
// Restores the table to the C library's functions.
void OsPosixSysReset();

// Records errno (or 0) as the calling thread's last system error and passes a_bOk through.
bool OsPosixResult(bool a_bOk);
// Records a pthread result code (0 = success) as the calling thread's last system error.
bool OsPosixPthreadResult(int a_iResult);

// Calls a_fn until it does not fail with EINTR; returns its last result.
template <typename Fn> auto OsPosixRetry(Fn a_fn) -> decltype(a_fn())
{
    decltype(a_fn()) result;
    do
    {
        result = a_fn();
    } while (result < 0 && errno == EINTR);
    return result;
}

// Closes a descriptor without losing the errno that explains an earlier failure.
void OsPosixCloseKeepError(int a_fd);

// Reads the start of a file the system provides (/proc) into a_szDst, terminated; false (and an
// empty text) when it can not be read. Not for files that users may place.
bool OsPosixProcRead(const char* a_szFile, char* a_szDst, size_t a_sizeDst);
// The text after "<key>:" (blanks before the colon allowed) on a line of a_szText; null when no
// line starts with the key.
const char* OsPosixProcField(const char* a_szText, const char* a_szKey);

// ---- Places below folders that other users may write ----
//
// A path is resolved from the file system's root (or the current directory) one directory at a
// time. Above the first directory that another user may change (OsPosixDirShared) components
// are resolved as the system does, links included: only the effective user and root can change
// them. From that directory on down the place is shared: no component may be a symbolic link
// and ".." is refused, so whoever writes there can not lead the walk anywhere else, and a file
// written there must be the effective user's own (OsPosixFileIsOwn).

// The directory that holds a path's last component, open, and that component.
struct OsPosixPlace
{
    int fdDir;    // -1 when closed
    bool bKept;   // fdDir is a directory the walks keep open: it is not closed with the place
    bool bShared; // the directory lies at or below one that others may change
    char szName[OS_POSIX_NAME_SIZE];
};
// Creating missing directories above the last component, with the default rights.
constexpr uint32_t OS_POSIXPLACE_CREATE = 1;
// Opens the directory that holds the path's last component; a path that ends in a separator
// or names the root has "." as its last component. False, with errno set, when a level is
// missing, refused or not a directory.
bool OsPosixPlaceOpen(const char* a_szPath, uint32_t a_u32Flags, OsPosixPlace* a_pplace);
void OsPosixPlaceClose(OsPosixPlace* a_pplace);
// True when a user other than the effective one or root may add, remove or rename entries.
bool OsPosixDirShared(const struct stat& a_st);
// True for a regular file with one name that the effective user owns: the only file a process
// writes in a shared directory (a link or a file planted by someone else is refused).
bool OsPosixFileIsOwn(const struct stat& a_st);

// An entry named by an open directory and one name, or by a path (OS_PLATDIR_CURRENT), as the
// directory for the *at calls and the name in it; a path is resolved by OsPosixPlaceOpen. An
// open directory given by the caller counts as shared: it was reached by a walk that never
// follows a link, and what it holds is judged as in a shared place.
class OsPosixAt
{
public:
    OsPosixAt(OSPLATDIR a_hDir, const char* a_szName, uint32_t a_u32Flags = 0)
    {
        if (a_hDir != OS_PLATDIR_CURRENT)
        {
            m_place.fdDir = -1;
            m_place.bShared = true;
            m_bGiven = true;
            m_fd = static_cast<int>(a_hDir);
            m_szName = a_szName;
            return;
        }
        m_bGiven = false;
        m_fd = OsPosixPlaceOpen(a_szName, a_u32Flags, &m_place) ? m_place.fdDir : -1;
        m_szName = m_place.szName;
    }
    ~OsPosixAt() { OsPosixPlaceClose(&m_place); }
    OsPosixAt(const OsPosixAt&) = delete;
    OsPosixAt& operator=(const OsPosixAt&) = delete;

    bool Ok() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    const char* Name() const { return m_szName; }
    bool Shared() const { return m_place.bShared || m_bGiven; }

private:
    OsPosixPlace m_place;
    bool m_bGiven; // the caller gave the directory
    int m_fd;
    const char* m_szName;
};
