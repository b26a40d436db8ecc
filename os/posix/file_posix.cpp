// Files: appending, writing, reading a regular file whole, the new file of a report, the
// standard error stream, and the general open file of the file object.
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_plat_file_common.h"
#include "os_posix.h"

namespace
{

// Opens a_szName in the open directory a_fdDir with the flags given, never waiting on a FIFO or
// a device, and refuses anything but a regular file (checked on the descriptor itself, so nothing
// can be swapped in between). With a_bOwn the file must also be the effective user's own: one
// name, owned by that user.
int OsPosixOpenRegularAt(int a_fdDir, const char* a_szName, int a_iFlags, mode_t a_mode,
                         bool a_bOwn)
{
    const int fd = OsPosixRetry(
        [&] { return g_osposixsys.pfnOpenat(a_fdDir, a_szName, a_iFlags | O_NONBLOCK, a_mode); });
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
    if (a_bOwn && !OsPosixFileIsOwn(st))
    {
        errno = EACCES;
        OsPosixCloseKeepError(fd);
        return -1;
    }
    return fd;
}

// Opens for appending, creating the file when missing. An existing file is opened without
// O_CREAT, which would lock its directory and so serialise the opens of every thread appending
// to it. A symbolic link under the name is never followed; in a shared directory, or with
// a_bOwn, only the effective user's own file is taken, and a new one is made with a_modeNew.
int OsPosixOpenAppendAt(int a_fdDir, const char* a_szName, bool a_bOwn, mode_t a_modeNew)
{
    const int iFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NOCTTY;
    int fd = OsPosixOpenRegularAt(a_fdDir, a_szName, iFlags, 0, a_bOwn);
    if (fd < 0 && errno == ENOENT)
    {
        // O_EXCL: a name planted between the two opens is refused, not taken.
        fd = OsPosixOpenRegularAt(a_fdDir, a_szName, iFlags | O_CREAT | O_EXCL, a_modeNew, a_bOwn);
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
    const OsPosixAt at(OS_PLATDIR_CURRENT, a_szPath);
    const int fd = at.Ok() ? OsPosixOpenAppendAt(at.Fd(), at.Name(), at.Shared(), 0666) : -1;
    return OsPosixResult(fd >= 0) ? static_cast<OSPLATFILE>(fd) : OS_PLATFILE_INVALID;
}

OSPLATFILE OsPlatFileOpenAppendOwn(const char* a_szPath)
{
    const OsPosixAt at(OS_PLATDIR_CURRENT, a_szPath);
    const int fd = at.Ok() ? OsPosixOpenAppendAt(at.Fd(), at.Name(), true, 0600) : -1;
    return OsPosixResult(fd >= 0) ? static_cast<OSPLATFILE>(fd) : OS_PLATFILE_INVALID;
}

OSPLATFILE OsPlatFileOpenAppendAt(OSPLATDIR a_hDir, const char* a_szName, bool a_bShared)
{
    const int fd = OsPosixOpenAppendAt(static_cast<int>(a_hDir), a_szName, a_bShared, 0666);
    return OsPosixResult(fd >= 0) ? static_cast<OSPLATFILE>(fd) : OS_PLATFILE_INVALID;
}

OSPLATFILE OsPlatFileCreateNew(const char* a_szPath, bool a_bPrivate)
{
    // O_EXCL refuses any name planted in advance, a symbolic link included.
    const OsPosixAt at(OS_PLATDIR_CURRENT, a_szPath);
    const mode_t mode = a_bPrivate ? 0600 : 0666;
    const int fd =
        at.Ok() ? OsPosixRetry(
                      [&]
                      {
                          return g_osposixsys.pfnOpenat(
                              at.Fd(), at.Name(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
                      })
                : -1;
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
    // A read resolves the path as the system does (the /proc files among them); only what it
    // names must be a regular file.
    const int fd = OsPosixOpenRegularAt(AT_FDCWD, a_szPath, O_RDONLY | O_NOCTTY, 0, false);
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
    // The system's own files: no share lock to ask for, nothing that could be a FIFO.
    size_t sizeRead = 0;
    a_szDst[0] = '\0';
    const int fd = OsPosixRetry([&] { return g_osposixsys.pfnOpen(a_szFile, O_RDONLY, 0); });
    if (fd < 0)
    {
        return false;
    }
    const bool bRead = OsPosixReadAll(fd, a_szDst, a_sizeDst - 1, &sizeRead);
    g_osposixsys.pfnClose(fd);
    a_szDst[bRead ? sizeRead : 0] = '\0';
    return bRead;
}

// ---- The general open file -------------------------------------------------------------------

namespace
{

int OsPosixOpenFlags(EOSPLATFILEMODE a_eMode, EOSPLATFILEACCESS a_eAccess)
{
    int iFlags = O_NONBLOCK | O_NOCTTY;
    if (OsPlatFileModeCreates(a_eMode))
    {
        // Emptying the file needs a descriptor that may write.
        iFlags |= (a_eAccess == OS_PLATFILEACCESS_WRITE ? O_WRONLY : O_RDWR) | O_CREAT | O_NOFOLLOW;
        return iFlags;
    }
    switch (a_eAccess)
    {
    case OS_PLATFILEACCESS_WRITE:
        iFlags |= O_WRONLY;
        break;
    case OS_PLATFILEACCESS_READWRITE:
        iFlags |= O_RDWR;
        break;
    default:
        iFlags |= O_RDONLY;
        break;
    }
    return a_eMode == OS_PLATFILEMODE_ALWAYS ? iFlags | O_CREAT : iFlags;
}

// Opens the entry and checks its kind on the descriptor itself (its status in *a_pst): a regular
// file, or with DIRECTORY also a directory (which opens only for reading). In a shared directory
// no link is followed, and a file opened to be written must be the effective user's own.
int OsPosixOpenEntry(const OsPosixAt& a_at, EOSPLATFILEMODE a_eMode, EOSPLATFILEACCESS a_eAccess,
                     struct stat* a_pst)
{
    const int iFlags = OsPosixOpenFlags(a_eMode, a_eAccess) | (a_at.Shared() ? O_NOFOLLOW : 0);
    int fd =
        OsPosixRetry([&] { return g_osposixsys.pfnOpenat(a_at.Fd(), a_at.Name(), iFlags, 0666); });
    if (fd < 0 && errno == EISDIR && a_eMode == OS_PLATFILEMODE_DIRECTORY)
    {
        fd = OsPosixRetry(
            [&]
            {
                return g_osposixsys.pfnOpenat(a_at.Fd(), a_at.Name(),
                                              O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY |
                                                  (a_at.Shared() ? O_NOFOLLOW : 0),
                                              0);
            });
    }
    if (fd < 0)
    {
        return -1;
    }
    struct stat& st = *a_pst;
    if (g_osposixsys.pfnFstat(fd, &st) != 0)
    {
        OsPosixCloseKeepError(fd);
        return -1;
    }
    const bool bDirectory = S_ISDIR(st.st_mode);
    if (!S_ISREG(st.st_mode) && !(bDirectory && a_eMode == OS_PLATFILEMODE_DIRECTORY))
    {
        errno = bDirectory ? EISDIR : EINVAL;
        OsPosixCloseKeepError(fd);
        return -1;
    }
    const bool bWrites = !bDirectory && (iFlags & O_ACCMODE) != O_RDONLY;
    if (a_at.Shared() && bWrites && !OsPosixFileIsOwn(st))
    {
        errno = EACCES;
        OsPosixCloseKeepError(fd);
        return -1;
    }
    // The system ignores non-blocking mode on regular files and directories; the open used it
    // only so that it could not hang on a FIFO or a device, which are refused above.
    return fd;
}

// True when the name still names the file of status a_stFile (a link to it does not count).
bool OsPosixNameIs(const struct stat& a_stFile, int a_fdDir, const char* a_szName)
{
    struct stat stName;
    return g_osposixsys.pfnFstatat(a_fdDir, a_szName, &stName, AT_SYMLINK_NOFOLLOW) == 0 &&
           a_stFile.st_dev == stName.st_dev && a_stFile.st_ino == stName.st_ino;
}

// True when the name still names the open file itself.
bool OsPosixNamesSame(int a_fd, int a_fdDir, const char* a_szName)
{
    struct stat stFile;
    return g_osposixsys.pfnFstat(a_fd, &stFile) == 0 && OsPosixNameIs(stFile, a_fdDir, a_szName);
}

// One attempt at an open: the entry, its share lock, the check that a TEMPORARY name still
// names it (false in *a_pbRaced when not), then the emptying of a created file.
int OsPosixOpenShared(const OsPosixAt& a_at, EOSPLATFILEMODE a_eMode, EOSPLATFILEACCESS a_eAccess,
                      EOSPLATFILESHARE a_eShare, bool* a_pbRaced)
{
    *a_pbRaced = false;
    struct stat st;
    const int fd = OsPosixOpenEntry(a_at, a_eMode, a_eAccess, &st);
    if (fd < 0)
    {
        return -1;
    }
    const int iLock = (a_eShare == OS_PLATFILESHARE_NONE ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (OsPosixRetry([&] { return g_osposixsys.pfnFlock(fd, iLock); }) != 0 && errno == EWOULDBLOCK)
    {
        OsPosixCloseKeepError(fd);
        return -1;
    }
    if (a_eMode == OS_PLATFILEMODE_TEMPORARY && !OsPosixNameIs(st, a_at.Fd(), a_at.Name()))
    {
        *a_pbRaced = true;
        errno = EWOULDBLOCK;
        OsPosixCloseKeepError(fd);
        return -1;
    }
    if (OsPlatFileModeCreates(a_eMode) && st.st_size != 0 &&
        OsPosixRetry([&] { return g_osposixsys.pfnFtruncate(fd, 0); }) != 0)
    {
        OsPosixCloseKeepError(fd);
        return -1;
    }
    return fd;
}

} // namespace

EOSPLATOPEN OsPlatFileOpen(const char* a_szPath, EOSPLATFILEMODE a_eMode,
                           EOSPLATFILEACCESS a_eAccess, EOSPLATFILESHARE a_eShare,
                           OSPLATFILE* a_phFile)
{
    *a_phFile = OS_PLATFILE_INVALID;
    const OsPosixAt at(OS_PLATDIR_CURRENT, a_szPath);
    int fd = -1;
    bool bRaced = at.Ok();
    for (int32_t lAttempt = 0; fd < 0 && bRaced && lAttempt < OS_PLATFILE_OPEN_ATTEMPTS; ++lAttempt)
    {
        fd = OsPosixOpenShared(at, a_eMode, a_eAccess, a_eShare, &bRaced);
    }
    if (!OsPosixResult(fd >= 0))
    {
        return OsPlatFileOpenStatus(errno);
    }
    *a_phFile = static_cast<OSPLATFILE>(fd);
    return OS_PLATOPEN_DONE;
}

bool OsPlatFileRead(OSPLATFILE a_hFile, void* a_pvDst, size_t a_sizeBytes, size_t* a_psizeRead)
{
    const ssize_t sRead = OsPosixRetry(
        [&] { return g_osposixsys.pfnRead(static_cast<int>(a_hFile), a_pvDst, a_sizeBytes); });
    *a_psizeRead = sRead > 0 ? static_cast<size_t>(sRead) : 0;
    return OsPosixResult(sRead >= 0);
}

bool OsPlatFileWriteAll(OSPLATFILE a_hFile, const void* a_pvData, size_t a_sizeBytes,
                        size_t* a_psizeWritten)
{
    const char* pch = static_cast<const char*>(a_pvData);
    *a_psizeWritten = 0;
    while (*a_psizeWritten < a_sizeBytes)
    {
        const ssize_t sWritten = OsPosixRetry(
            [&]
            {
                return g_osposixsys.pfnWrite(static_cast<int>(a_hFile), pch + *a_psizeWritten,
                                             a_sizeBytes - *a_psizeWritten);
            });
        if (sWritten <= 0)
        {
            errno = sWritten == 0 ? ENOSPC : errno;
            return OsPosixResult(false);
        }
        *a_psizeWritten += static_cast<size_t>(sWritten);
    }
    return OsPosixResult(true);
}

bool OsPlatFileSeek(OSPLATFILE a_hFile, int64_t a_i64Distance, EOSPLATSEEK a_eOrigin,
                    uint64_t* a_pu64Position)
{
    const int iWhence = a_eOrigin == OS_PLATSEEK_BEGIN     ? SEEK_SET
                        : a_eOrigin == OS_PLATSEEK_CURRENT ? SEEK_CUR
                                                           : SEEK_END;
    const off_t offPosition = g_osposixsys.pfnLseek(static_cast<int>(a_hFile),
                                                    static_cast<off_t>(a_i64Distance), iWhence);
    if (a_pu64Position != nullptr)
    {
        *a_pu64Position = offPosition >= 0 ? static_cast<uint64_t>(offPosition) : 0;
    }
    return OsPosixResult(offPosition >= 0);
}

bool OsPlatFileSize(OSPLATFILE a_hFile, uint64_t* a_pu64Bytes)
{
    struct stat st;
    const bool bOk = g_osposixsys.pfnFstat(static_cast<int>(a_hFile), &st) == 0;
    *a_pu64Bytes = bOk ? static_cast<uint64_t>(st.st_size) : 0;
    return OsPosixResult(bOk);
}

bool OsPlatFileSetEnd(OSPLATFILE a_hFile)
{
    const int fd = static_cast<int>(a_hFile);
    const off_t offPosition = g_osposixsys.pfnLseek(fd, 0, SEEK_CUR);
    return OsPosixResult(offPosition >= 0 &&
                         OsPosixRetry([&] { return g_osposixsys.pfnFtruncate(fd, offPosition); }) ==
                             0);
}

bool OsPlatFileGetTimes(OSPLATFILE a_hFile, int64_t* a_pi64Accessed, int64_t* a_pi64Modified)
{
    struct stat st;
    const bool bOk = g_osposixsys.pfnFstat(static_cast<int>(a_hFile), &st) == 0;
    *a_pi64Accessed = bOk ? st.st_atim.tv_sec * INT64_C(1000000000) + st.st_atim.tv_nsec : 0;
    *a_pi64Modified = bOk ? st.st_mtim.tv_sec * INT64_C(1000000000) + st.st_mtim.tv_nsec : 0;
    return OsPosixResult(bOk);
}

namespace
{

struct timespec OsPosixTimespec(int64_t a_i64Nanoseconds)
{
    // Floor division, so times before 1970 keep a nanosecond part in 0 to 999999999.
    int64_t i64Seconds = a_i64Nanoseconds / 1000000000;
    int64_t i64Rest = a_i64Nanoseconds % 1000000000;
    if (i64Rest < 0)
    {
        i64Rest += 1000000000;
        --i64Seconds;
    }
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(i64Seconds);
    ts.tv_nsec = static_cast<long>(i64Rest);
    return ts;
}

} // namespace

bool OsPlatFileSetTimes(OSPLATFILE a_hFile, int64_t a_i64Accessed, int64_t a_i64Modified)
{
    const struct timespec atimespec[2] = {OsPosixTimespec(a_i64Accessed),
                                          OsPosixTimespec(a_i64Modified)};
    return OsPosixResult(g_osposixsys.pfnFutimens(static_cast<int>(a_hFile), atimespec) == 0);
}

bool OsPlatFileDeleteIfSame(OSPLATFILE a_hFile, const char* a_szPath)
{
    const OsPosixAt at(OS_PLATDIR_CURRENT, a_szPath);
    if (!at.Ok() || !OsPosixNamesSame(static_cast<int>(a_hFile), at.Fd(), at.Name()))
    {
        return OsPosixResult(true);
    }
    return OsPosixResult(g_osposixsys.pfnUnlinkat(at.Fd(), at.Name(), 0) == 0 || errno == ENOENT);
}

namespace
{

int OsPosixSetLock(int a_fd, short a_sType, uint64_t a_u64Offset, uint64_t a_u64Size)
{
    struct flock flockRegion = {};
    flockRegion.l_type = a_sType;
    flockRegion.l_whence = SEEK_SET;
    flockRegion.l_start = static_cast<off_t>(a_u64Offset);
    flockRegion.l_len = static_cast<off_t>(a_u64Size);
    return g_osposixsys.pfnFcntlLock(a_fd, F_OFD_SETLK, &flockRegion);
}

} // namespace

EOSPLATLOCK OsPlatFileLockRegion(OSPLATFILE a_hFile, uint64_t a_u64Offset, uint64_t a_u64Size)
{
    const int fd = static_cast<int>(a_hFile);
    int iResult = OsPosixSetLock(fd, F_WRLCK, a_u64Offset, a_u64Size);
    if (iResult != 0 && errno == EBADF)
    {
        // Opened for reading only: a write lock is not allowed there.
        iResult = OsPosixSetLock(fd, F_RDLCK, a_u64Offset, a_u64Size);
    }
    if (OsPosixResult(iResult == 0))
    {
        return OS_PLATLOCK_DONE;
    }
    return errno == EAGAIN || errno == EACCES ? OS_PLATLOCK_BUSY : OS_PLATLOCK_FAILED;
}

bool OsPlatFileUnlockRegion(OSPLATFILE a_hFile, uint64_t a_u64Offset, uint64_t a_u64Size)
{
    return OsPosixResult(
        OsPosixSetLock(static_cast<int>(a_hFile), F_UNLCK, a_u64Offset, a_u64Size) == 0);
}

bool OsPlatFileKeepMode(const char* a_szOriginal, OSPLATFILE a_hFile)
{
    struct stat st;
    if (g_osposixsys.pfnLstat(a_szOriginal, &st) != 0)
    {
        return OsPosixResult(false);
    }
    if (!S_ISREG(st.st_mode))
    {
        errno = EINVAL;
        return OsPosixResult(false);
    }
    return OsPosixResult(g_osposixsys.pfnFchmod(static_cast<int>(a_hFile), st.st_mode & 07777) ==
                         0);
}

bool OsPlatFileRename(const char* a_szFrom, const char* a_szTo)
{
    const OsPosixAt atFrom(OS_PLATDIR_CURRENT, a_szFrom);
    const OsPosixAt atTo(OS_PLATDIR_CURRENT, a_szTo);
    return OsPosixResult(
        atFrom.Ok() && atTo.Ok() &&
        g_osposixsys.pfnRenameat2(atFrom.Fd(), atFrom.Name(), atTo.Fd(), atTo.Name(), 0) == 0);
}
