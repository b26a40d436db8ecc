// Directories: probing, creating and removing one level, the temporary directory, walking trees
// through open directories, copying and moving, and the absolute form of paths.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <new>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_plat_dir_common.h"
#include "os_posix.h"

namespace
{

// Bytes read from a directory per call.
constexpr size_t c_sizeListingChunk = 16384;
// Bytes copied per read and write.
constexpr size_t c_sizeCopyChunk = 65536;

// Callers decide whether a link can show up here: OsPlatDirStat passes a mode taken without
// following links, so a link is reported as itself. FIFOs, sockets and devices end as OTHER.
EOSPLATENTRY OsPosixEntryKind(mode_t a_mode)
{
    if (S_ISDIR(a_mode))
    {
        return OS_PLATENTRY_DIRECTORY;
    }
    if (S_ISREG(a_mode))
    {
        return OS_PLATENTRY_FILE;
    }
    return S_ISLNK(a_mode) ? OS_PLATENTRY_LINK : OS_PLATENTRY_OTHER;
}

// Some file systems leave d_type unfilled. DT_UNKNOWN therefore stays apart from OTHER: the kind
// is still open and has to be asked for with OsPlatDirStat.
EOSPLATENTRY OsPosixListingKind(unsigned char a_ucType)
{
    switch (a_ucType)
    {
    case DT_DIR:
        return OS_PLATENTRY_DIRECTORY;
    case DT_REG:
        return OS_PLATENTRY_FILE;
    case DT_LNK:
        return OS_PLATENTRY_LINK;
    case DT_UNKNOWN:
        return OS_PLATENTRY_UNKNOWN;
    default:
        return OS_PLATENTRY_OTHER;
    }
}

int64_t OsPosixNanoseconds(const struct timespec& a_timespec)
{
    // The seconds are widened before the multiplication so that the product is formed in 64 bits.
    // 2 s and 5 ns give 2000000005; a time just before 1970, -1 s and 999999999 ns, gives -1.
    return static_cast<int64_t>(a_timespec.tv_sec) * 1000000000 + a_timespec.tv_nsec;
}

// The process's file-creation mask, read without changing it; 022 when it can not be read.
mode_t OsPosixUmask()
{
    // umask() can only report the mask by replacing it, which would briefly change the rights of
    // files that other threads create. The status text of the process shows it without that side
    // effect.
    char szStatus[4096];
    const char* pszField = OsPosixProcRead("/proc/self/status", szStatus, sizeof(szStatus))
                               ? OsPosixProcField(szStatus, "Umask")
                               : nullptr;
    // The field is octal text, so base 8 is required: "0022" becomes 022, which is 18 in decimal.
    return pszField == nullptr ? 022 : static_cast<mode_t>(std::strtoul(pszField, nullptr, 8));
}

// Random characters for a unique name: the system's random source, else the clock.
void OsPosixUniqueChars(char* a_pchDst)
{
    unsigned char abRandom[OS_PLATDIR_UNIQUE_CHARS];
    // GRND_NONBLOCK makes the call fail rather than wait for a random source that is not ready
    // yet. A partly filled buffer counts as a failure too.
    if (::getrandom(abRandom, sizeof(abRandom), GRND_NONBLOCK) !=
        static_cast<ssize_t>(sizeof(abRandom)))
    {
        struct timespec timespec = {};
        ::clock_gettime(CLOCK_MONOTONIC, &timespec);
        // The process id goes in beside the nanoseconds so that two processes reading the same
        // clock value still start from different input.
        OsPlatDirUniqueMix(static_cast<uint64_t>(timespec.tv_nsec),
                           static_cast<uint64_t>(::getpid()), abRandom);
    }
    OsPlatDirUniqueSpell(abRandom, a_pchDst);
}

// Writes the whole buffer, going on after short writes; a write that takes nothing is a full
// disk.
bool OsPosixWriteAll(int a_fd, const char* a_pch, size_t a_sizeBytes)
{
    while (a_sizeBytes > 0)
    {
        const ssize_t sWritten =
            OsPosixRetry([&] { return g_osposixsys.pfnWrite(a_fd, a_pch, a_sizeBytes); });
        if (sWritten <= 0)
        {
            // A write that returns 0 does not set errno, so the old value would be reported
            // without this.
            errno = sWritten == 0 ? ENOSPC : errno;
            return false;
        }
        // After 40000 of 65536 bytes, the next round starts 40000 bytes further on and asks for
        // the remaining 25536.
        a_pch += sWritten;
        a_sizeBytes -= static_cast<size_t>(sWritten);
    }
    return true;
}

// Copies the rest of one open file into another and flushes it.
bool OsPosixCopyData(int a_fdSrc, int a_fdDst)
{
    char* pchBuffer = static_cast<char*>(std::malloc(c_sizeCopyChunk));
    if (pchBuffer == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    bool bOk = true;
    for (;;)
    {
        const ssize_t sRead =
            OsPosixRetry([&] { return g_osposixsys.pfnRead(a_fdSrc, pchBuffer, c_sizeCopyChunk); });
        // Zero is the end of the source and counts as success; a negative result is a read error.
        // Both leave the loop, so the buffer is released in one place.
        if (sRead <= 0)
        {
            bOk = sRead == 0;
            break;
        }
        if (!OsPosixWriteAll(a_fdDst, pchBuffer, static_cast<size_t>(sRead)))
        {
            bOk = false;
            break;
        }
    }
    // free may change errno, and the caller still needs the value of the read or write that
    // failed.
    const int iError = errno;
    std::free(pchBuffer);
    errno = iError;
    // The flush runs only after a complete copy, and its failure fails the copy: an error in
    // writing back cached data may first show up here.
    return bOk && g_osposixsys.pfnFsync(a_fdDst) == 0;
}

// The list's heap: the C library's, whose blocks grow in place where they can.
bool OsPosixGrow(void** a_ppv, size_t, size_t a_sizeNew)
{
    // The result goes into its own pointer because a failed realloc leaves the old block valid.
    // The list keeps owning that block, and OsPlatDirNamesFree releases it.
    void* pv = std::realloc(*a_ppv, a_sizeNew);
    if (pv == nullptr)
    {
        return false;
    }
    *a_ppv = pv;
    return true;
}

// Reads every entry of the directory into the list, from the directory's start: a second list
// of the same open directory holds the names again.
bool OsPosixNamesRead(int a_fd, OsPlatDirNames* a_pnames)
{
    if (g_osposixsys.pfnLseek(a_fd, 0, SEEK_SET) != 0)
    {
        return false;
    }
    // The records are read in place through a dirent64 pointer, so the buffer needs that type's
    // alignment. The kernel pads each record to keep the next one aligned.
    alignas(struct dirent64) char achBuffer[c_sizeListingChunk];
    for (;;)
    {
        const ssize_t sRead = OsPosixRetry(
            [&] { return g_osposixsys.pfnGetdents(a_fd, achBuffer, sizeof(achBuffer)); });
        if (sRead <= 0)
        {
            return sRead == 0;
        }
        // Records differ in length with their names, so the step is d_reclen and not the size of
        // the structure. "." and ".." are handed on like other names.
        for (ssize_t sAt = 0; sAt < sRead;)
        {
            const struct dirent64* pdirent =
                reinterpret_cast<const struct dirent64*>(achBuffer + sAt);
            // Names added before a failure stay in the list; the caller frees it whole.
            if (!OsPlatDirNamesAdd(a_pnames, pdirent->d_name, OsPosixListingKind(pdirent->d_type),
                                   OsPosixGrow))
            {
                errno = ENOMEM;
                return false;
            }
            sAt += pdirent->d_reclen;
        }
    }
}

} // namespace

// Links are followed, so a link whose target is gone counts as missing. A stat that fails for
// another reason, such as a directory that may not be searched, also gives false, and the last
// error tells which. A null path returns before the last error is touched.
bool OsPlatPathExists(const char* a_szPath)
{
    struct stat st;
    return a_szPath != nullptr && OsPosixResult(g_osposixsys.pfnStat(a_szPath, &st) == 0);
}

bool OsPlatPathIsDirectory(const char* a_szPath)
{
    struct stat st;
    // A path that exists but is no directory gives false with a last error of 0, because only the
    // outcome of stat is recorded. The mode is read only after stat has filled it.
    return OsPosixResult(g_osposixsys.pfnStat(a_szPath, &st) == 0) && S_ISDIR(st.st_mode);
}

bool OsPlatDirCreate(const char* a_szPath)
{
    // A directory that already exists counts as success, as in OsPlatDirCreateAt.
    return OsPlatDirCreateAt(OS_PLATDIR_CURRENT, a_szPath);
}

bool OsPlatDirRemove(const char* a_szPath)
{
    return OsPlatDirRemoveAt(OS_PLATDIR_CURRENT, a_szPath);
}

// The result has no trailing separator unless it is the root itself. A TMPDIR value too long for
// the buffer makes OsPlatEnvGet fail and so leads to /tmp as well.
bool OsPlatTempDirectory(char* a_szDst, size_t a_sizeDst)
{
    // TMPDIR is read under the environment lock; an unusable value falls back to /tmp.
    size_t sizeLength = 0;
    if (!OsPlatEnvGet("TMPDIR", a_szDst, a_sizeDst, &sizeLength) || sizeLength == 0 ||
        a_szDst[0] != '/')
    {
        // "/tmp" needs five bytes with its terminator.
        if (a_sizeDst < sizeof("/tmp"))
        {
            errno = ERANGE;
            return OsPosixResult(false);
        }
        std::memcpy(a_szDst, "/tmp", sizeof("/tmp"));
        sizeLength = 4;
    }
    // "/var/tmp//" becomes "/var/tmp"; the bound of 1 keeps "/" from becoming an empty path.
    while (sizeLength > 1 && a_szDst[sizeLength - 1] == '/')
    {
        a_szDst[--sizeLength] = '\0';
    }
    // Recording success also clears the error that OsPlatEnvGet left when TMPDIR was not set.
    return OsPosixResult(true);
}

size_t OsPlatPathRootLength(const char*)
{
    // Paths here have no drive or share prefix. The leading '/' of an absolute path is not counted
    // either.
    return 0;
}

// Every failure leaves an empty string in the destination, except with a size of 0, where not even
// the terminator fits and nothing is written.
bool OsPlatDirKnownFolder(EOSPLATFOLDER a_eosplatfolder, char* a_szDst, size_t a_sizeDst)
{
    if (a_sizeDst == 0)
    {
        errno = ERANGE;
        return OsPosixResult(false);
    }
    a_szDst[0] = '\0';
    const char* szFixed = nullptr;
    switch (a_eosplatfolder)
    {
    case OS_PLATFOLDER_COMMON_APPDATA:
        szFixed = OS_COMMON_APPDATA;
        break;
    case OS_PLATFOLDER_SYSTEM:
        szFixed = "/usr/lib";
        break;
    case OS_PLATFOLDER_WINDOWS:
        szFixed = "/usr/share";
        break;
    case OS_PLATFOLDER_DESKTOP:
    {
        // $HOME/Desktop; without an absolute home there is no desktop.
        size_t sizeLength = 0;
        if (!OsPlatEnvGet("HOME", a_szDst, a_sizeDst, &sizeLength) || sizeLength == 0 ||
            a_szDst[0] != '/')
        {
            // A relative HOME has already been copied into the destination, so it is wiped to keep
            // the empty result on failure.
            a_szDst[0] = '\0';
            errno = ENOENT;
            return OsPosixResult(false);
        }
        while (sizeLength > 1 && a_szDst[sizeLength - 1] == '/')
        {
            a_szDst[--sizeLength] = '\0';
        }
        // Trimming leaves a home of "/" with its separator, so only "Desktop" is added there.
        // "/home/u" takes "/Desktop": 7 + 8 = 15 characters, which needs a buffer of at least 16
        // bytes.
        const char* szDesktop = sizeLength == 1 ? "Desktop" : "/Desktop";
        if (sizeLength + std::strlen(szDesktop) >= a_sizeDst)
        {
            a_szDst[0] = '\0';
            errno = ENAMETOOLONG;
            return OsPosixResult(false);
        }
        std::memcpy(a_szDst + sizeLength, szDesktop, std::strlen(szDesktop) + 1);
        return OsPosixResult(true);
    }
    default:
        errno = ENOENT;
        return OsPosixResult(false);
    }
    if (std::strlen(szFixed) >= a_sizeDst)
    {
        errno = ENAMETOOLONG;
        return OsPosixResult(false);
    }
    std::memcpy(a_szDst, szFixed, std::strlen(szFixed) + 1);
    return OsPosixResult(true);
}

OSPLATDIR OsPlatDirOpen(OSPLATDIR a_hDir, const char* a_szName, bool a_bFollow)
{
    const OsPosixAt at(a_hDir, a_szName);
    // Below a folder that others may write a link is never followed, whatever the caller asks.
    const int iFlags = O_RDONLY | O_DIRECTORY | (a_bFollow && !at.Shared() ? 0 : O_NOFOLLOW);
    // When the place could not be reached no open is tried, and the errno left by that attempt is
    // what gets recorded.
    const int fd =
        at.Ok()
            ? OsPosixRetry([&] { return g_osposixsys.pfnOpenat(at.Fd(), at.Name(), iFlags, 0); })
            : -1;
    // The handle is the descriptor itself; the caller owns it and gives it back through
    // OsPlatDirClose.
    return OsPosixResult(fd >= 0) ? static_cast<OSPLATDIR>(fd) : OS_PLATDIR_INVALID;
}

// When the path is null, empty or too long, *a_pbShared stays true, the stricter answer. Callers
// get a real one only once the place has been walked.
OSPLATDIR OsPlatDirOpenPath(const char* a_szPath, bool a_bCreate, bool* a_pbShared)
{
    // The path's own directory is walked as a level like the others, "." being the name left:
    // the place tells whether others may change the directory itself.
    *a_pbShared = true;
    char szPath[PATH_MAX];
    const size_t sizePath = a_szPath == nullptr ? 0 : std::strlen(a_szPath);
    // sizeof("/.") is 3 and includes the terminator, so with a PATH_MAX of 4096 the longest path
    // accepted has 4093 characters.
    if (sizePath == 0 || sizePath + sizeof("/.") > sizeof(szPath))
    {
        errno = sizePath == 0 ? ENOENT : ENAMETOOLONG;
        OsPosixResult(false);
        return OS_PLATDIR_INVALID;
    }
    std::memcpy(szPath, a_szPath, sizePath);
    std::memcpy(szPath + sizePath, "/.", sizeof("/."));
    const OsPosixAt at(OS_PLATDIR_CURRENT, szPath, a_bCreate ? OS_POSIXPLACE_CREATE : 0);
    // O_NOFOLLOW is not needed for ".", which names the directory already reached and can not be a
    // link.
    const int fd =
        at.Ok()
            ? OsPosixRetry(
                  [&] { return g_osposixsys.pfnOpenat(at.Fd(), ".", O_RDONLY | O_DIRECTORY, 0); })
            : -1;
    *a_pbShared = at.Shared();
    return OsPosixResult(fd >= 0) ? static_cast<OSPLATDIR>(fd) : OS_PLATDIR_INVALID;
}

bool OsPlatDirClose(OSPLATDIR a_hDir)
{
    // The number may be given out again by the next open, so the handle must not be used after
    // this call.
    return OsPosixResult(g_osposixsys.pfnClose(static_cast<int>(a_hDir)) == 0);
}

// The entry is filled only on success; on failure the caller's structure keeps what it held. A
// link is described as itself, not as its target.
bool OsPlatDirStat(OSPLATDIR a_hDir, const char* a_szName, OsPlatDirEntry* a_posplatdirentry)
{
    const OsPosixAt at(a_hDir, a_szName);
    struct stat st;
    if (!at.Ok() || g_osposixsys.pfnFstatat(at.Fd(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    {
        return OsPosixResult(false);
    }
    a_posplatdirentry->eosplatentry = OsPosixEntryKind(st.st_mode);
    // This looks at the owner's write bit alone, not at whether the caller may write: 0444 is
    // read-only, 0644 is not.
    a_posplatdirentry->bReadOnly = (st.st_mode & S_IWUSR) == 0;
    // Directories and links have an st_size too, but it is no amount of file data, so they report
    // 0.
    a_posplatdirentry->u64Size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    a_posplatdirentry->i64AccessedNs = OsPosixNanoseconds(st.st_atim);
    a_posplatdirentry->i64ModifiedNs = OsPosixNanoseconds(st.st_mtim);
    return OsPosixResult(true);
}

// The caller owns the list and releases it with OsPlatDirNamesFree. Null means failure, never an
// empty directory, and a list cut short by an error is not handed out.
OsPlatDirNames* OsPlatDirReadNames(OSPLATDIR a_hDir)
{
    OsPlatDirNames* pnames = new (std::nothrow) OsPlatDirNames();
    if (pnames == nullptr)
    {
        errno = ENOMEM;
        OsPosixResult(false);
        return nullptr;
    }
    if (!OsPosixNamesRead(static_cast<int>(a_hDir), pnames))
    {
        // Freeing the partial list may change errno, so the cause of the failed read is kept
        // across it.
        const int iError = errno;
        OsPlatDirNamesFree(pnames);
        errno = iError;
        OsPosixResult(false);
        return nullptr;
    }
    // The system returns names in no promised order; sorting makes the result independent of the
    // file system.
    OsPlatDirNamesSort(pnames);
    OsPosixResult(true);
    return pnames;
}

void OsPlatDirNamesFree(OsPlatDirNames* a_posplatdirnames)
{
    if (a_posplatdirnames != nullptr)
    {
        // The two arrays grow through OsPosixGrow and so belong to free, while the structure
        // itself came from new. The pairs must not be mixed.
        std::free(a_posplatdirnames->aosplatdirname);
        std::free(a_posplatdirnames->pchText);
        delete a_posplatdirnames;
    }
}

bool OsPlatDirUnlink(OSPLATDIR a_hDir, const char* a_szName)
{
    const OsPosixAt at(a_hDir, a_szName);
    // Without AT_REMOVEDIR a directory is refused. A link is removed itself and its target stays.
    return OsPosixResult(at.Ok() && g_osposixsys.pfnUnlinkat(at.Fd(), at.Name(), 0) == 0);
}

bool OsPlatDirRemoveAt(OSPLATDIR a_hDir, const char* a_szName)
{
    const OsPosixAt at(a_hDir, a_szName);
    // AT_REMOVEDIR accepts a directory only, and only an empty one; its contents have to be
    // removed first.
    return OsPosixResult(at.Ok() &&
                         g_osposixsys.pfnUnlinkat(at.Fd(), at.Name(), AT_REMOVEDIR) == 0);
}

bool OsPlatDirCreateAt(OSPLATDIR a_hDir, const char* a_szName)
{
    const OsPosixAt at(a_hDir, a_szName);
    if (!at.Ok())
    {
        return OsPosixResult(false);
    }
    const int fdDir = at.Fd();
    // The descriptor already stands in the last directory, so from here on only the remaining name
    // may be used with it; the full path would be resolved a second time below it.
    a_szName = at.Name();
    // The process mask takes rights away from 0777: with 022 the directory gets 0755.
    if (g_osposixsys.pfnMkdirat(fdDir, a_szName, 0777) == 0)
    {
        return OsPosixResult(true);
    }
    const int iError = errno;
    struct stat st;
    // Another thread or process may have made the directory first, which is as good as making it
    // here. A link to a directory does not count, and a file under the name still fails with
    // EEXIST.
    if (iError == EEXIST &&
        g_osposixsys.pfnFstatat(fdDir, a_szName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode))
    {
        return OsPosixResult(true);
    }
    errno = iError;
    return OsPosixResult(false);
}

bool OsPlatDirMakeWritable(OSPLATDIR a_hDir)
{
    const int fd = static_cast<int>(a_hDir);
    struct stat st;
    if (g_osposixsys.pfnFstat(fd, &st) != 0)
    {
        return OsPosixResult(false);
    }
    if ((st.st_mode & S_IWUSR) != 0)
    {
        return OsPosixResult(true);
    }
    // The mask drops the file type bits, which are no part of a mode to set, and keeps the rest:
    // 0555 becomes 0755.
    return OsPosixResult(g_osposixsys.pfnFchmod(fd, (st.st_mode & 07777) | S_IWUSR) == 0);
}

bool OsPlatDirSetReadOnly(OSPLATDIR a_hDir, const char* a_szName, bool a_bReadOnly)
{
    const OsPosixAt at(a_hDir, a_szName);
    const int fdDir = at.Fd();
    a_szName = at.Name();
    struct stat st;
    if (!at.Ok() || g_osposixsys.pfnFstatat(fdDir, a_szName, &st, AT_SYMLINK_NOFOLLOW) != 0)
    {
        return OsPosixResult(false);
    }
    if (S_ISLNK(st.st_mode))
    {
        // A link has no rights of its own here, and its target is not ours to change.
        errno = ELOOP;
        return OsPosixResult(false);
    }
    const mode_t mode = st.st_mode & 07777;
    // Read-only takes away all three write bits: 0664 becomes 0444. Writable gives the owner's bit
    // back, and those of group and others only where the mask allows: 0444 becomes 0644 under 022
    // and 0664 under 002.
    const mode_t modeNew =
        a_bReadOnly ? mode & ~static_cast<mode_t>(0222) : mode | S_IWUSR | (0022 & ~OsPosixUmask());
    // Changing a mode needs ownership even when the new value is the same, so a file already in
    // the wanted state succeeds without the call.
    if (modeNew == mode)
    {
        return OsPosixResult(true);
    }
    // The flag matters although links were refused above: a link put under the name since that
    // check is not followed.
    return OsPosixResult(g_osposixsys.pfnFchmodat(fdDir, a_szName, modeNew, AT_SYMLINK_NOFOLLOW) ==
                         0);
}

// Carries over data and permission bits, not owner or times. The destination is created only after
// the source has proved to be a regular file, so a refused source leaves nothing behind.
bool OsPlatDirCopyFile(OSPLATDIR a_hSrcDir, const char* a_szSrc, OSPLATDIR a_hDstDir,
                       const char* a_szDst)
{
    // Never waits on a FIFO or a device and never follows a link: only a regular file is copied.
    const OsPosixAt atSrc(a_hSrcDir, a_szSrc);
    const OsPosixAt atDst(a_hDstDir, a_szDst);
    if (!atSrc.Ok() || !atDst.Ok())
    {
        return OsPosixResult(false);
    }
    a_szSrc = atSrc.Name();
    a_szDst = atDst.Name();
    const int fdSrc = OsPosixRetry(
        [&]
        {
            return g_osposixsys.pfnOpenat(atSrc.Fd(), a_szSrc,
                                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0);
        });
    if (fdSrc < 0)
    {
        return OsPosixResult(false);
    }
    struct stat st;
    // The status comes from the open descriptor, so the file checked is the one that is read, even
    // if its name changes hands meanwhile.
    if (g_osposixsys.pfnFstat(fdSrc, &st) != 0)
    {
        OsPosixCloseKeepError(fdSrc);
        return OsPosixResult(false);
    }
    if (!S_ISREG(st.st_mode))
    {
        g_osposixsys.pfnClose(fdSrc);
        // Set after the close, which could otherwise overwrite it.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return OsPosixResult(false);
    }
    // O_EXCL: an existing destination, a link planted under its name included, is refused.
    const int fdDirDst = atDst.Fd();
    const int fdDst = OsPosixRetry(
        [&]
        {
            // The mask leaves out the set-user-ID, set-group-ID and sticky bits: 04755 asks for
            // 0755, from which the process mask may take more.
            return g_osposixsys.pfnOpenat(fdDirDst, a_szDst,
                                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY,
                                          st.st_mode & 0777);
        });
    if (fdDst < 0)
    {
        OsPosixCloseKeepError(fdSrc);
        return OsPosixResult(false);
    }
    bool bOk = OsPosixCopyData(fdSrc, fdDst);
    OsPosixCloseKeepError(fdSrc);
    if (!bOk)
    {
        OsPosixCloseKeepError(fdDst);
    }
    else
    {
        // Some file systems report a failed write only at close, so its result decides too.
        bOk = g_osposixsys.pfnClose(fdDst) == 0;
    }
    // Reached only after this call created the destination itself, so removing the incomplete copy
    // can not hit a file that was there before.
    if (!bOk)
    {
        const int iError = errno;
        g_osposixsys.pfnUnlinkat(fdDirDst, a_szDst, 0);
        errno = iError;
    }
    return OsPosixResult(bOk);
}

// Never replaces an existing destination. It tries one rename first, then falls back by the kind
// of error: a copy across file systems, a second link where the rename flag is not supported. Both
// fallbacks end by removing the old name.
bool OsPlatPathMove(const char* a_szSrc, const char* a_szDst)
{
    const OsPosixAt atSrc(OS_PLATDIR_CURRENT, a_szSrc);
    const OsPosixAt atDst(OS_PLATDIR_CURRENT, a_szDst);
    if (!atSrc.Ok() || !atDst.Ok())
    {
        return OsPosixResult(false);
    }
    const int fdSrc = atSrc.Fd();
    const int fdDst = atDst.Fd();
    a_szSrc = atSrc.Name();
    a_szDst = atDst.Name();
    if (g_osposixsys.pfnRenameat2(fdSrc, a_szSrc, fdDst, a_szDst, RENAME_NOREPLACE) == 0)
    {
        return OsPosixResult(true);
    }
    const int iError = errno;
    struct stat st;
    // Other errors, EEXIST among them, are final. Directories are too: they can be neither copied
    // as a file nor linked, so the rename's own error is reported for them.
    if ((iError != EINVAL && iError != ENOSYS && iError != EXDEV) ||
        g_osposixsys.pfnFstatat(fdSrc, a_szSrc, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(st.st_mode))
    {
        errno = iError;
        return OsPosixResult(false);
    }
    if (iError == EXDEV)
    {
        // Another file system: a regular file moves as a copy; the copy goes again when the
        // source can not be removed.
        if (!OsPlatDirCopyFile(static_cast<OSPLATDIR>(fdSrc), a_szSrc,
                               static_cast<OSPLATDIR>(fdDst), a_szDst))
        {
            // OsPlatDirCopyFile has already recorded its error and removed its partial copy.
            return false;
        }
    }
    // A file system without the no-replace rename: a new name that must not exist yet, then
    // the old name goes.
    else if (g_osposixsys.pfnLinkat(fdSrc, a_szSrc, fdDst, a_szDst, 0) != 0)
    {
        return OsPosixResult(false);
    }
    if (g_osposixsys.pfnUnlinkat(fdSrc, a_szSrc, 0) != 0)
    {
        const int iUnlinkError = errno;
        // Takes the new name away again so that a failed move leaves the file under its old name
        // only.
        g_osposixsys.pfnUnlinkat(fdDst, a_szDst, 0);
        errno = iUnlinkError;
        return OsPosixResult(false);
    }
    return OsPosixResult(true);
}

// Works on the text alone: nothing has to exist and links are not resolved. From "/home/u",
// "../x/./y/" gives "/home/x/y/", and an empty path gives the current directory.
bool OsPlatPathAbsolute(const char* a_szPath, char* a_szDst, size_t a_sizeDst)
{
    char szWork[PATH_MAX];
    size_t sizeWork = 0;
    if (a_szPath[0] != '/')
    {
        // Linux can return a text that does not start with '/' when the current directory lies
        // outside the process's root; no absolute path can be built on that.
        if (g_osposixsys.pfnGetcwd(szWork, sizeof(szWork)) == nullptr || szWork[0] != '/')
        {
            errno = errno == 0 ? ENOENT : errno;
            return OsPosixResult(false);
        }
        sizeWork = std::strlen(szWork);
        sizeWork = sizeWork == 1 ? 0 : sizeWork; // the root's separator comes with each name
    }
    // Each component is added as "/name"; "." adds nothing and ".." takes the last one away.
    for (const char* psz = a_szPath; *psz != '\0';)
    {
        while (*psz == '/')
        {
            ++psz;
        }
        const size_t sizeName = std::strcspn(psz, "/");
        // A length of 0 means the path ended in separators; psz then stands on the terminator and
        // the loop ends.
        if (sizeName == 0 || (sizeName == 1 && psz[0] == '.'))
        {
            psz += sizeName;
            continue;
        }
        if (sizeName == 2 && psz[0] == '.' && psz[1] == '.')
        {
            // Steps back onto the last '/' and leaves the length there: "/a/bc" goes from 5 to 2,
            // which is "/a". At the root the length is already 0, so ".." stays there.
            while (sizeWork > 0 && szWork[--sizeWork] != '/')
            {
            }
            psz += sizeName;
            continue;
        }
        // Besides the name this leaves one byte free, which the trailing separator may take below.
        // The work buffer itself is never terminated.
        if (sizeWork + 1 + sizeName >= sizeof(szWork))
        {
            errno = ENAMETOOLONG;
            return OsPosixResult(false);
        }
        szWork[sizeWork++] = '/';
        std::memcpy(szWork + sizeWork, psz, sizeName);
        sizeWork += sizeName;
        psz += sizeName;
    }
    // The root alone, and a trailing separator of the path kept as it was given.
    const size_t sizePath = std::strlen(a_szPath);
    const bool bTrailing = sizeWork == 0 || (sizePath > 0 && a_szPath[sizePath - 1] == '/');
    if (bTrailing)
    {
        szWork[sizeWork++] = '/';
    }
    // One byte more for the terminator. A destination that is too small is left untouched.
    if (sizeWork + 1 > a_sizeDst)
    {
        errno = ERANGE;
        return OsPosixResult(false);
    }
    std::memcpy(a_szDst, szWork, sizeWork);
    a_szDst[sizeWork] = '\0';
    return OsPosixResult(true);
}

// On entry the buffer holds the stem. On success it holds the full name of a new empty file, on
// failure the stem again.
bool OsPlatPathCreateUnique(char* a_szPath, size_t a_sizePath)
{
    size_t sizeStem = 0;
    if (!OsPlatDirUniqueRoom(a_szPath, a_sizePath, &sizeStem))
    {
        errno = ENAMETOOLONG;
        return OsPosixResult(false);
    }
    OsPosixUniqueChars(a_szPath + sizeStem);
    // The directory is reached once; each attempt names a new file in it.
    const OsPosixAt at(OS_PLATDIR_CURRENT, a_szPath);
    const char* pszSlash = std::strrchr(a_szPath, '/');
    // The leaf points into a_szPath, so fresh characters written behind the stem change the name
    // being opened without walking to the directory again.
    const char* pszLeaf = pszSlash == nullptr ? a_szPath : pszSlash + 1;
    for (int iAttempt = 0; at.Ok() && iAttempt < OS_PLATDIR_UNIQUE_ATTEMPTS; ++iAttempt)
    {
        if (iAttempt > 0)
        {
            OsPosixUniqueChars(a_szPath + sizeStem);
        }
        // O_EXCL: a name that exists, a planted link included, is never taken.
        const int fd = OsPosixRetry(
            [&]
            {
                return g_osposixsys.pfnOpenat(at.Fd(), pszLeaf,
                                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
            });
        if (fd >= 0)
        {
            // Only the name is wanted: the empty file stays and keeps it taken, readable and
            // writable by its owner alone.
            g_osposixsys.pfnClose(fd);
            return OsPosixResult(true);
        }
        // Another name helps only against a collision; a full disk or missing rights would fail
        // each attempt alike.
        if (errno != EEXIST)
        {
            break;
        }
    }
    const int iError = errno;
    a_szPath[sizeStem] = '\0';
    errno = iError;
    return OsPosixResult(false);
}

bool OsPlatDirGetCurrent(char* a_szDst, size_t a_sizeDst)
{
    return OsPosixResult(g_osposixsys.pfnGetcwd(a_szDst, a_sizeDst) != nullptr);
}

bool OsPlatDirSetCurrent(const char* a_szPath)
{
    // The current directory belongs to the whole process, so this changes what relative paths mean
    // in every thread.
    return OsPosixResult(g_osposixsys.pfnChdir(a_szPath) == 0);
}
