// Private header of the POSIX platform layer.
//
// Rules of os/posix:
// - Each file implements one section of the seam and is named after it: the functions of
//   os/platform/os_plat_<section>.h live in <section>_posix.cpp (os/win32 mirrors the names).
// - Include the seam (os_plat.h), this header, the leaf codec (os_utf.h) and system headers.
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

// The risky system calls. The defaults are the C library's functions.
struct OsPosixSys
{
    int (*pfnOpen)(const char* a_szPath, int a_iFlags, mode_t a_mode);
    ssize_t (*pfnRead)(int a_fd, void* a_pvBuffer, size_t a_sizeBytes);
    ssize_t (*pfnWrite)(int a_fd, const void* a_pvBuffer, size_t a_sizeBytes);
    int (*pfnClose)(int a_fd);
    int (*pfnFsync)(int a_fd);
    int (*pfnFtruncate)(int a_fd, off_t a_offLength);
    int (*pfnFlock)(int a_fd, int a_iOperation);
    int (*pfnFstat)(int a_fd, struct stat* a_pstat);
    int (*pfnStat)(const char* a_szPath, struct stat* a_pstat);
    int (*pfnLstat)(const char* a_szPath, struct stat* a_pstat);
    ssize_t (*pfnReadlink)(const char* a_szPath, char* a_szDst, size_t a_sizeDst);
    int (*pfnMkdir)(const char* a_szPath, mode_t a_mode);
    int (*pfnRmdir)(const char* a_szPath);
    int (*pfnThreadCreate)(pthread_t* a_pthread, const pthread_attr_t* a_pattr,
                           void* (*a_pfnStart)(void*), void* a_pvArg);
    void* (*pfnCalloc)(size_t a_sizeCount, size_t a_sizeBytes);
    void* (*pfnMmap)(void* a_pvAddress, size_t a_sizeBytes, int a_iProtection, int a_iFlags,
                     int a_fd, off_t a_offset);
    int (*pfnMunmap)(void* a_pvAddress, size_t a_sizeBytes);
    int (*pfnMprotect)(void* a_pvAddress, size_t a_sizeBytes, int a_iProtection);
    // files
    off_t (*pfnLseek)(int a_fd, off_t a_offDistance, int a_iWhence);
    // fcntl with a lock record (F_OFD_SETLK, F_OFD_GETLK).
    int (*pfnFcntlLock)(int a_fd, int a_iCommand, struct flock* a_pflock);
    int (*pfnFutimens)(int a_fd, const struct timespec a_atimespec[2]);
    int (*pfnUnlink)(const char* a_szPath);
    int (*pfnFchmod)(int a_fd, mode_t a_mode);
    int (*pfnRename)(const char* a_szFrom, const char* a_szTo);
    // directories
    int (*pfnOpenat)(int a_fdDir, const char* a_szName, int a_iFlags, mode_t a_mode);
    int (*pfnFstatat)(int a_fdDir, const char* a_szName, struct stat* a_pstat, int a_iFlags);
    ssize_t (*pfnGetdents)(int a_fdDir, void* a_pvBuffer, size_t a_sizeBytes);
    int (*pfnUnlinkat)(int a_fdDir, const char* a_szName, int a_iFlags);
    int (*pfnMkdirat)(int a_fdDir, const char* a_szName, mode_t a_mode);
    int (*pfnFchmodat)(int a_fdDir, const char* a_szName, mode_t a_mode, int a_iFlags);
    int (*pfnRenameat2)(int a_fdOldDir, const char* a_szOld, int a_fdNewDir, const char* a_szNew,
                        unsigned int a_uFlags);
    int (*pfnLinkat)(int a_fdOldDir, const char* a_szOld, int a_fdNewDir, const char* a_szNew,
                     int a_iFlags);
    char* (*pfnGetcwd)(char* a_szDst, size_t a_sizeDst);
    int (*pfnChdir)(const char* a_szPath);
    // openat2 through syscall, close-on-exec added; ENOSYS where the kernel has none.
    int (*pfnOpenat2)(int a_fdDir, const char* a_szPath, struct open_how* a_phow, size_t a_sizeHow);
    // security
    int (*pfnFsetxattr)(int a_fd, const char* a_szName, const void* a_pvValue, size_t a_sizeValue,
                        int a_iFlags);
    ssize_t (*pfnFgetxattr)(int a_fd, const char* a_szName, void* a_pvValue, size_t a_sizeValue);
    // processes
    // posix_spawnp: the error number is the result, errno is left alone.
    int (*pfnPosixSpawn)(pid_t* a_ppid, const char* a_szPath,
                         const posix_spawn_file_actions_t* a_pfileactions,
                         const posix_spawnattr_t* a_pattr, char* const a_apszArgv[],
                         char* const a_apszEnv[]);
    pid_t (*pfnWaitpid)(pid_t a_pid, int* a_piStatus, int a_iOptions);
    // pidfd_open, close-on-exec by nature.
    int (*pfnPidfdOpen)(pid_t a_pid, unsigned int a_uFlags);
    int (*pfnPoll)(struct pollfd* a_apollfd, nfds_t a_nfds, int a_iTimeoutMs);
    int (*pfnKill)(pid_t a_pid, int a_iSignal);
    // The system's service and power control; there is none here: both fail with ENOSYS, and
    // tests replace them to see the callers' other paths without touching the machine.
    int (*pfnServiceQuery)(const char* a_szService, pid_t* a_ppid);
    int (*pfnPowerSuspend)(int a_bHibernate, int64_t a_i64WakeNs);
};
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
