// Platform seam, section "file": appending, writing, reading a regular file whole, a new
// report file, the standard error stream, and the general open file of the file object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os_plat_dir.h"

// An open file; OS_PLATFILE_INVALID when none.
typedef intptr_t OSPLATFILE;
constexpr OSPLATFILE OS_PLATFILE_INVALID = -1;
// Opens (creating when missing) for writing at the end: every write lands at the file's current
// end, so lines of several threads and processes never overwrite each other. A symbolic link
// under the name is never followed, and anything but a regular file (a FIFO, a device, a
// directory) is refused without waiting. The path's directories are reached as
// OsPlatDirOpenPath does; in a directory that others may change only the effective user's own
// file is taken (one name, owned by that user), as by OsPlatFileOpenAppendOwn.
OSPLATFILE OsPlatFileOpenAppend(const char* a_szPath);
// The same for a name in an open directory; a_bShared as OsPlatDirOpenPath told it. A new file
// gets the default rights.
OSPLATFILE OsPlatFileOpenAppendAt(OSPLATDIR a_hDir, const char* a_szName, bool a_bShared);
// The same for a file of the effective user alone, in a directory that every user may write to
// (the log's last-resort file in the temporary directory): a missing file is created readable
// and writable by that user only, an existing one is taken only when it is a regular file that
// the effective user owns and that has no other name. A symbolic link, a hard link, or a file
// that someone else planted under the name is refused and left untouched.
OSPLATFILE OsPlatFileOpenAppendOwn(const char* a_szPath);
// Writes the whole buffer with one write; a short write is a failure (a full disk). When
// a_psizeWritten is given it receives the bytes that did reach the file, also on a failure.
bool OsPlatFileWrite(OSPLATFILE a_hFile, const void* a_pvData, size_t a_sizeBytes,
                     size_t* a_psizeWritten = nullptr);
bool OsPlatFileTruncate(OSPLATFILE a_hFile);
bool OsPlatFileFlush(OSPLATFILE a_hFile);
bool OsPlatFileClose(OSPLATFILE a_hFile);
// Appends a_sizeBytes to the file (created when missing): open, one write, close.
bool OsPlatFileAppend(const char* a_szPath, const void* a_pvData, size_t a_sizeBytes);
// Creates a new file for writing (the memory report, a copy to be renamed over its original):
// never replaces an existing file and never follows a symbolic link; with a_bPrivate only its
// owner may read and write it. Write and close it with the file functions above.
OSPLATFILE OsPlatFileCreateNew(const char* a_szPath, bool a_bPrivate = false);
enum EOSPLATREAD : int32_t
{
    OS_PLATREAD_DONE = 0,
    OS_PLATREAD_NOFILE = 1, // missing, not openable, held exclusively, or not a regular file
    OS_PLATREAD_FAILED = 2  // opened, but a read failed
};
// Reads a regular file from its start: at most a_sizeDst bytes into a_pvDst, *a_psizeRead the
// count. Never waits on a pipe or device, never takes more than the buffer holds.
EOSPLATREAD OsPlatFileReadRegular(const char* a_szPath, void* a_pvDst, size_t a_sizeDst,
                                  size_t* a_psizeRead);
// Writes the whole text to the standard error stream.
bool OsPlatStderrWrite(const char* a_szText, size_t a_sizeBytes);

// ---- The general open file -------------------------------------------------------------------

// How an open treats the name; the values are those of the file object's open modes.
enum EOSPLATFILEMODE : int32_t
{
    OS_PLATFILEMODE_CREATE = 1,    // create, or empty an existing file
    OS_PLATFILEMODE_EXISTING = 2,  // an existing file only
    OS_PLATFILEMODE_ALWAYS = 3,    // an existing file, created when missing
    OS_PLATFILEMODE_TEMPORARY = 4, // as CREATE; deleted at close (OsPlatFileDeleteIfSame)
    OS_PLATFILEMODE_DIRECTORY = 5  // an existing file or directory (for its times)
};
enum EOSPLATFILEACCESS : int32_t
{
    OS_PLATFILEACCESS_READ = 1,
    OS_PLATFILEACCESS_WRITE = 2,
    OS_PLATFILEACCESS_READWRITE = 3,
    OS_PLATFILEACCESS_NONE = 4 // times and size only
};
enum EOSPLATFILESHARE : int32_t
{
    OS_PLATFILESHARE_NONE = 1,
    OS_PLATFILESHARE_READ = 2,
    OS_PLATFILESHARE_WRITE = 3,
    OS_PLATFILESHARE_READWRITE = 4
};
enum EOSPLATOPEN : int32_t
{
    OS_PLATOPEN_DONE = 0,
    OS_PLATOPEN_NOFILE = 1,     // the file, or a directory on its way, is missing
    OS_PLATOPEN_DENIED = 2,     // no right, a read-only file system, a directory or a link
    OS_PLATOPEN_INUSE = 3,      // another open holds the file against this sharing
    OS_PLATOPEN_CANNOTMAKE = 4, // no room to create it
    OS_PLATOPEN_FAILED = 5
};
// Opens a regular file (with OS_PLATFILEMODE_DIRECTORY also a directory); never waits on a FIFO
// or a device, which are refused. Sharing is emulated with flock on every open: NONE takes an
// exclusive lock, the other modes a shared one, neither waits; only opens through this function
// see it, and the shared modes do not tell readers from writers. CREATE and TEMPORARY never
// follow a symbolic link under the name, and empty an existing file only once its lock is held,
// so an open that is refused never changes the file; they open for writing also when asked for
// READ or NONE, since they write the file. A TEMPORARY open holds the lock on the file the name
// names at that moment (an open that raced a deleting close tries again).
EOSPLATOPEN OsPlatFileOpen(const char* a_szPath, EOSPLATFILEMODE a_eMode,
                           EOSPLATFILEACCESS a_eAccess, EOSPLATFILESHARE a_eShare,
                           OSPLATFILE* a_phFile);
// Reads once (at most a_sizeBytes); *a_psizeRead 0 at the end of the file.
bool OsPlatFileRead(OSPLATFILE a_hFile, void* a_pvDst, size_t a_sizeBytes, size_t* a_psizeRead);
// Writes the whole buffer, in as many writes as it takes; a write that lands nothing is a
// failure (a full disk). *a_psizeWritten receives the bytes that reached the file.
bool OsPlatFileWriteAll(OSPLATFILE a_hFile, const void* a_pvData, size_t a_sizeBytes,
                        size_t* a_psizeWritten);
// Origin of a seek; the values are those of the file object's origins.
enum EOSPLATSEEK : int32_t
{
    OS_PLATSEEK_BEGIN = 1,
    OS_PLATSEEK_CURRENT = 2,
    OS_PLATSEEK_END = 3
};
// Moves the position; a_pu64Position (may be null) receives the new one.
bool OsPlatFileSeek(OSPLATFILE a_hFile, int64_t a_i64Distance, EOSPLATSEEK a_eOrigin,
                    uint64_t* a_pu64Position);
bool OsPlatFileSize(OSPLATFILE a_hFile, uint64_t* a_pu64Bytes);
// Ends the file at the current position.
bool OsPlatFileSetEnd(OSPLATFILE a_hFile);
// Last access and last write times, in nanoseconds since 1970-01-01 UTC.
bool OsPlatFileGetTimes(OSPLATFILE a_hFile, int64_t* a_pi64Accessed, int64_t* a_pi64Modified);
bool OsPlatFileSetTimes(OSPLATFILE a_hFile, int64_t a_i64Accessed, int64_t a_i64Modified);
// Deletes the name when it still names the open file itself (not a link to it, not a file put
// there since); true when it did or when there was nothing of this file to delete. Called
// before the close, so the file's share lock is held until its name is gone.
bool OsPlatFileDeleteIfSame(OSPLATFILE a_hFile, const char* a_szPath);
enum EOSPLATLOCK : int32_t
{
    OS_PLATLOCK_DONE = 0,
    OS_PLATLOCK_BUSY = 1, // another open holds a lock that overlaps
    OS_PLATLOCK_FAILED = 2
};
// Locks a byte region for this open without waiting. The locks belong to the open (not to the
// process), so two opens of one process exclude each other, and they go with its close. They are
// advisory: they keep out locks of others, not reads and writes. A descriptor opened only for
// reading gets a shared lock, which keeps out writers' locks but not another reader's.
EOSPLATLOCK OsPlatFileLockRegion(OSPLATFILE a_hFile, uint64_t a_u64Offset, uint64_t a_u64Size);
bool OsPlatFileUnlockRegion(OSPLATFILE a_hFile, uint64_t a_u64Offset, uint64_t a_u64Size);
// Gives the open file the access rights of the regular file under a_szOriginal, which is not
// followed when it is a symbolic link: false for a link or anything but a regular file.
bool OsPlatFileKeepMode(const char* a_szOriginal, OSPLATFILE a_hFile);
// Renames a file, replacing whatever file the new name holds, in one step (both names on one
// file system): a reader sees the old file or the new one, never a mix. A symbolic link under
// the new name is replaced, not followed.
bool OsPlatFileRename(const char* a_szFrom, const char* a_szTo);
