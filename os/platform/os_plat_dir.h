// Platform seam, section "dir": directories and paths.
#pragma once

#include <cstddef>
#include <cstdint>

// True when something exists under the path.
bool OsPlatPathExists(const char* a_szPath);
bool OsPlatPathIsDirectory(const char* a_szPath);
// Creates one directory level; true when the directory exists afterwards.
bool OsPlatDirCreate(const char* a_szPath);
// Removes an empty directory.
bool OsPlatDirRemove(const char* a_szPath);
// The system's directory for temporary files, without a trailing separator.
bool OsPlatTempDirectory(char* a_szDst, size_t a_sizeDst);

// Folders the system names for every program.
enum EOSPLATFOLDER : int32_t
{
    OS_PLATFOLDER_COMMON_APPDATA = 1, // application data shared by every user of the machine
    OS_PLATFOLDER_DESKTOP = 2,        // the user's desktop
    OS_PLATFOLDER_SYSTEM = 3,         // the system's libraries
    OS_PLATFOLDER_WINDOWS = 4,        // the system's shared data
    OS_PLATFOLDER_LOCAL_LOW = 5,      // application data of low-integrity processes
    OS_PLATFOLDER_INTERNET_CACHE = 6  // the browser's cache
};
// The folder's path without a trailing separator. False, with an empty text, when the platform
// has no such folder or its path does not fit.
bool OsPlatDirKnownFolder(EOSPLATFOLDER a_eosplatfolder, char* a_szDst, size_t a_sizeDst);

// ---- Walking directories by handle ----------------------------------------------------------
//
// Every function here that takes a path reaches its directories as OsPlatDirOpenPath does.
// A tree is walked through open directories: every name is looked up in the directory that holds
// it, so a directory swapped for a symbolic link while a walk runs can never lead the walk out of
// the tree. Functions taking a directory and a name accept OS_PLATDIR_CURRENT with a path instead:
// the system resolves the path's components before the last as usual, and the last one is never
// followed when it is a symbolic link (except where a function says otherwise).

// An open directory; OS_PLATDIR_INVALID when none.
typedef intptr_t OSPLATDIR;
constexpr OSPLATDIR OS_PLATDIR_INVALID = -1;
// Stands for the current directory: the name is a path.
constexpr OSPLATDIR OS_PLATDIR_CURRENT = -2;

// Kind of an entry, never that of a link's target.
enum EOSPLATENTRY : int32_t
{
    OS_PLATENTRY_UNKNOWN = 0, // a listing that does not tell (ask OsPlatDirStat)
    OS_PLATENTRY_DIRECTORY = 1,
    OS_PLATENTRY_FILE = 2, // a regular file
    OS_PLATENTRY_LINK = 3, // a symbolic link
    OS_PLATENTRY_OTHER = 4 // a device, a FIFO or a socket
};

struct OsPlatDirEntry
{
    EOSPLATENTRY eosplatentry;
    bool bReadOnly;        // the owner may not write it
    uint64_t u64Size;      // bytes of a regular file, else 0
    int64_t i64AccessedNs; // last access, nanoseconds since 1970 UTC
    int64_t i64ModifiedNs; // last write, nanoseconds since 1970 UTC
};

// Opens a directory to read its names. With a_bFollow a symbolic link as the last component is
// followed (a directory the caller named to be listed); a walk never sets it.
OSPLATDIR OsPlatDirOpen(OSPLATDIR a_hDir, const char* a_szName, bool a_bFollow = false);
// Opens the directory a path names, reached from the file system's root (or the current
// directory) one level at a time: at and below a directory that a user other than the effective
// one (or root) may change, no level is a symbolic link and ".." is refused, so whoever writes
// there can not lead the open elsewhere. With a_bCreate missing levels are created with the
// default rights. *a_pbShared tells whether the directory lies in such a place; a file written
// there is then taken only as the effective user's own (OsPlatFileOpenAppendAt).
OSPLATDIR OsPlatDirOpenPath(const char* a_szPath, bool a_bCreate, bool* a_pbShared);
bool OsPlatDirClose(OSPLATDIR a_hDir);
// The kind, size, access and times of an entry.
bool OsPlatDirStat(OSPLATDIR a_hDir, const char* a_szName, OsPlatDirEntry* a_posplatdirentry);

// The names of an open directory, read whole when the list is made, so entries may be removed
// while the caller works through the list: "." and ".." first, then the others sorted byte-wise.
// Each list reads the directory from its start: a second list of the same open directory holds
// its names again, as they are then.
struct OsPlatDirNames;
OsPlatDirNames* OsPlatDirReadNames(OSPLATDIR a_hDir);
uint32_t OsPlatDirNamesCount(const OsPlatDirNames* a_posplatdirnames);
// The name at the index and, when a_peosplatentry is given, its kind as the listing tells it.
const char* OsPlatDirNamesAt(const OsPlatDirNames* a_posplatdirnames, uint32_t a_u32Index,
                             EOSPLATENTRY* a_peosplatentry);
void OsPlatDirNamesFree(OsPlatDirNames* a_posplatdirnames);

// Removes a file or a symbolic link (as the link); never a directory.
bool OsPlatDirUnlink(OSPLATDIR a_hDir, const char* a_szName);
// Removes an empty directory.
bool OsPlatDirRemoveAt(OSPLATDIR a_hDir, const char* a_szName);
// Creates one directory level; true when a directory exists under the name afterwards.
bool OsPlatDirCreateAt(OSPLATDIR a_hDir, const char* a_szName);
// Gives the open directory itself the owner's write right, so its entries can be removed.
bool OsPlatDirMakeWritable(OSPLATDIR a_hDir);
// Read-only takes every write right away; writable gives the owner write and the group and
// others what the process's file-creation mask allows. A symbolic link is refused, never
// followed.
bool OsPlatDirSetReadOnly(OSPLATDIR a_hDir, const char* a_szName, bool a_bReadOnly);
// Copies a regular file to a new file, which must not exist yet: the copy is written whole and
// flushed, or removed again. A source that is a symbolic link or not a regular file is refused.
bool OsPlatDirCopyFile(OSPLATDIR a_hSrcDir, const char* a_szSrc, OSPLATDIR a_hDstDir,
                       const char* a_szDst);

// ---- Paths ----------------------------------------------------------------------------------

// Length of the path's root prefix that is not a directory name: a drive ("C:") on Windows,
// nothing here.
size_t OsPlatPathRootLength(const char* a_szPath);

// Moves or renames; an existing destination is never replaced. A file moves to another file
// system as a copy.
bool OsPlatPathMove(const char* a_szSrc, const char* a_szDst);
// The absolute form of a path, worked out on the text alone (no link is resolved): relative to
// the current directory, "." and ".." components resolved. A result that does not fit is a
// failure.
bool OsPlatPathAbsolute(const char* a_szPath, char* a_szDst, size_t a_sizeDst);
// Creates a new empty file, readable and writable by its owner only, named a_szPath followed by
// random characters and ".tmp", and puts that name into a_szPath; a name already taken is never
// used. A name that does not fit a_sizePath is a failure.
bool OsPlatPathCreateUnique(char* a_szPath, size_t a_sizePath);
// The process's current directory; a directory that does not fit is a failure of kind
// OS_PLATERROR_TOOLONG.
bool OsPlatDirGetCurrent(char* a_szDst, size_t a_sizeDst);
bool OsPlatDirSetCurrent(const char* a_szPath);
