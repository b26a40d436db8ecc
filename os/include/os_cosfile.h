// Paths, directory trees and the file object.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "os_costime.h"
#include "os_types.h"

// Kind of a directory entry; 0 stands for no entry.
enum EOSFILETYPE : int32_t
{
    OS_FILETYPE_NONE = 0,
    OS_FILETYPE_DIRECTORY = 1,
    OS_FILETYPE_FILE = 2,
    // Anything the walkers must leave alone: a device, a socket, a FIFO, or a name that holds
    // the other platform's separator and so can never be joined into a path.
    OS_FILETYPE_SYSTEM = 3
};

// Access of an open file; in an enumeration record 1 is a read-only entry and 3 any other.
enum EOSFILEACCESS : int32_t
{
    OS_FILEACCESS_READ = 1,
    OS_FILEACCESS_WRITE = 2,
    OS_FILEACCESS_READWRITE = 3,
    OS_FILEACCESS_NONE = 4
};

enum EOSFILEOPEN : int32_t
{
    OS_FILEOPEN_CREATE = 1,    // create, replacing (truncating) an existing file
    OS_FILEOPEN_EXISTING = 2,  // open an existing file; fail when missing
    OS_FILEOPEN_ALWAYS = 3,    // open, creating the file when missing
    OS_FILEOPEN_TEMPORARY = 4, // create as 1; the file goes away when it is closed
    OS_FILEOPEN_DIRECTORY = 5  // open an existing entry, a directory too (for its times)
};

// What other opens through this layer may do while the file is open.
enum EOSFILESHARE : int32_t
{
    OS_FILESHARE_NONE = 1,
    OS_FILESHARE_READ = 2,
    OS_FILESHARE_WRITE = 3,
    OS_FILESHARE_READWRITE = 4
};

enum EOSFILEPOINTER : int32_t
{
    OS_FILEPOINTER_BEGIN = 1,
    OS_FILEPOINTER_CURRENT = 2,
    OS_FILEPOINTER_END = 3
};

// An open enumeration of the platform layer; null when none.
typedef void* OSFILEFIND;

// The enumeration record, owned by the caller; all zero when fresh and after OsFileFindClose.
struct OsFileInfo
{
    char szFilename[OS_PATH_SIZE];      // name of the entry, without directory
    char szFilenameLower[OS_PATH_SIZE]; // the same with A to Z in lower case
    char szFullPath[OS_PATH_SIZE];      // absolute path; "." and ".." end in the separator + name;
                                        // empty for a system entry that can not be joined
    uint32_t u32Size;                   // low 32 bits of the size in bytes
    uint32_t u32OsFileType;             // EOSFILETYPE
    uint32_t u32OsFileAccess;           // 1 read-only, else 3
    OsTimeRecord ostimerecordAccessed;  // last access, UTC
    OsTimeRecord ostimerecordModified;  // last write, UTC
    OSFILEFIND hFind;                   // the open enumeration, or null
};

// ---- Paths ----------------------------------------------------------------------------------

// Rewrites the path in place: every run of '/' and '\\' becomes one a_chSeparator; with the
// backslash as separator, two backslashes at the very start (a network path) stay. Returns the
// path.
char* OsFilePathNormalize(char* a_szPath, char a_chSeparator);
// Copies and normalises (the two may overlap); a source that does not fit empties a_szDst.
void OsFilePathCopy(char* a_szDst, size_t a_sizeDst, const char* a_szSrc);
// Appends the separator and the name, then normalises; a name that does not fit is a failure
// (OS_STS_NOMEMORY) and empties the path, so that a caller that goes on regardless never acts on
// the directory it held (deleting the parent's tree in place of the child's). An empty path takes
// the name alone, so it never turns into a path at the root.
EOSSTS OsFilePathAppend(char* a_szPath, size_t a_sizePath, const char* a_szName);
// Normalises, then removes one trailing separator; the root alone stays.
void OsFilePathStrip(char* a_szPath);
// Appends ".exe" (".dll") unless the path ends in it, whatever its case, then normalises; an
// extension that does not fit is a failure (OS_STS_NOMEMORY) and empties the path.
EOSSTS OsFilePathForceExe(char* a_szPath, size_t a_sizePath);
EOSSTS OsFilePathForceDll(char* a_szPath, size_t a_sizePath);
// Normalises in place and finds the last separator: its index in *a_psizeOffset and the name
// after it in *a_ppszFile (0 and the whole path when there is none). Both outputs may be null.
void OsFilePathSplit(char* a_szPath, size_t* a_psizeOffset, char** a_ppszFile);
// The absolute form of the name, normalised; the name may lie in a_szAbsolute. One that does not
// fit is a failure (OS_STS_FAIL) and empties a_szAbsolute.
EOSSTS OsFileFullPath(char* a_szAbsolute, size_t a_sizeAbsolute, const char* a_szName);
// True when the text can name one entry inside a directory and nothing else: not empty, not "."
// or "..", without a separator ('/' or '\\'), a drive colon, a wildcard ('*' or '?') or a control
// character. Outside input that becomes a path component (a brand, a model name) is checked with
// it.
bool OsFilePathIsComponent(const char* a_szName);

// ---- Enumeration ----------------------------------------------------------------------------

// A path, or a pattern with '*' and '?' in its last component. The directory's names are read
// when the enumeration starts, so entries may be deleted during the walk: "." and ".." first,
// then the others sorted byte-wise. A name holding a separator of either platform, and a path
// that would not fit, give a system entry with an empty full path; links are files (their own
// kind, never their target's).
EOSSTS OsFileFindFirst(const char* a_szFilename, OsFileInfo* a_posfileinfo);
EOSSTS OsFileFindNext(OsFileInfo* a_posfileinfo);
EOSSTS OsFileFindClose(OsFileInfo* a_posfileinfo);
// 1 when anything is found under the path or matches the pattern, else 0.
int32_t OsFileExists(const char* a_szFilename);

// ---- Directory trees ------------------------------------------------------------------------

// Deletes a file, or a directory and (when recursive) everything below it; a_eosfiletype 0
// takes whatever the path names. Never follows a symbolic link: a link is removed as the link.
// The root, an empty path and a path ending in "." or ".." are refused (OS_STS_BADARG).
EOSSTS OsFileDelete(const char* a_szFilename, EOSFILETYPE a_eosfiletype, bool a_bRecursive);
// Creates the directory and every missing level above it; each level it creates gets the rights of
// a_pvSecurity (an OsCfgSecurityAttributes record), or the default rights when it is null. Below
// a directory that others may write no level is reached through a symbolic link.
EOSSTS OsFileCreateDirectory(const char* a_szDirectory, const void* a_pvSecurity);
// The same for a directory below an existing base directory that others may write: from the
// base on, every level is created and entered by handle, and a symbolic link at any level (the
// base's last component too) is refused (OS_STS_ACCESSDENIED), never followed. A directory
// outside the base is created as by OsFileCreateDirectory.
EOSSTS OsFileCreateDirectoryBelow(const char* a_szBase, const char* a_szDirectory);
// OsFileCreateDirectoryBelow for several directories, the base opened once for all of them:
// each one's status in a_aeossts (when given); the first failure, or success.
EOSSTS OsFileCreateDirectoriesBelow(const char* a_szBase, const char* const* a_aszDirectory,
                                    EOSSTS* a_aeossts, uint32_t a_u32Count);
// OsFileDelete for an entry below a base directory that others may write: the levels from the
// base on are entered by handle, and a symbolic link at any of them (the base's last component
// too) ends the delete with nothing deleted. An entry outside the base is refused
// (OS_STS_BADARG).
EOSSTS OsFileDeleteBelow(const char* a_szBase, const char* a_szFilename, EOSFILETYPE a_eosfiletype,
                         bool a_bRecursive);
// Sets (OS_FILEACCESS_READ: no write right for anyone) or clears (OS_FILEACCESS_READWRITE: the
// owner's write right, and the group's and others' where the file-creation mask allows) the
// read-only state, through the whole tree when recursive; a_lDepth is 0 from outside. A link is
// refused, never followed.
EOSSTS OsFileSetAccess(const char* a_szFilename, EOSFILEACCESS a_eosfileaccess, bool a_bRecursive,
                       int32_t a_lDepth);
// Gives the directory the rights every user of the suite shares (a_lMode 3; any other mode does
// nothing); never through a symbolic link. 0 on success or when nothing is to be done, 1 on
// failure.
int32_t OsFileSetSecurity(const char* a_szPath, int32_t a_lMode);
// Moves or renames; an existing destination is never replaced.
EOSSTS OsFileMove(const char* a_szFilename, const char* a_szNewFilename);
// Copies a regular file, never from a link; fails when the destination exists, and leaves no
// partial destination behind.
EOSSTS OsFileCopy(const char* a_szFilename, const char* a_szNewFilename);
// Copies the files of a directory, and with the flag its subdirectories; links and system
// entries are not copied.
void OsFileCopyTree(const char* a_szSource, const char* a_szDestination, bool a_bRecursive);
EOSSTS OsFileGetCurrentDirectory(char* a_szDst, size_t a_sizeDst);
EOSSTS OsFileSetCurrentDirectory(const char* a_szDirectory);
// A new, empty file with a unique name in the directory: the prefix, random characters and
// ".tmp"; readable and writable by its owner only.
EOSSTS OsFileTempName(const char* a_szTempDir, char* a_szTempName, const char* a_szTempPrefix,
                      size_t a_sizeTempName);
// The configured temporary directory; the first call of the process creates it. OS_STS_FAIL
// while none is configured.
EOSSTS OsFileGetTempDirectory(char* a_szDst, size_t a_sizeDst);
// File-system redirection of 32-bit programs on 64-bit Windows; nothing to switch elsewhere.
EOSSTS OsFileWow64Redirection(bool a_bOn);

// ---- The file object ------------------------------------------------------------------------

class COsFileImpl;

// One open file. Meant for one thread at a time.
//
// Sharing: every open takes a lock on the whole file, exclusive for OS_FILESHARE_NONE and shared
// for the other values, without waiting; an open that can not have it gets OS_STS_INUSE. Only
// opens through this class see these locks (other programs read and write freely), and the
// shared values do not tell readers from writers: any two of them agree.
// Creating opens (CREATE, TEMPORARY) never follow a symbolic link under the name, and empty an
// existing file only once its lock is held. A TEMPORARY file keeps its name while open; Close
// deletes that name, while the lock is still held, when it still names the same file. A holder
// that dies leaves the file behind, unlocked, so the next open takes it.
// Opening refuses what is not a regular file (a directory, a FIFO, a device) without waiting;
// OS_FILEOPEN_DIRECTORY also opens a directory, for its times. The name is normalised to the
// platform separator and must fit OS_PATH_SIZE; an open object must be closed before it opens
// again.
// Region locks belong to this open: they keep out other opens' locks (of this process too), not
// their reads and writes, and go with the close.
class COsFile
{
public:
    COsFile();
    ~COsFile();
    COsFile(const COsFile&) = delete;
    COsFile& operator=(const COsFile&) = delete;

    EOSSTS Open(const char* a_szFilename, EOSFILEOPEN a_eosfileopen, EOSFILEACCESS a_eosfileaccess,
                EOSFILESHARE a_eosfileshare);
    // Closes the file (deleting a temporary one) and frees the print buffer; OS_STS_FAIL only when
    // the system reports that the close failed (written data may be lost).
    EOSSTS Close();
    bool IsOpen();
    // Reads once, at most a_u32Bytes; at the end of the file OS_STS_SUCCESS with a count of 0.
    EOSSTS Read(void* a_pBuffer, uint32_t a_u32Bytes, uint32_t* a_pu32Read);
    // Writes everything: a write that can not finish (a full disk) is OS_STS_FAIL, with the count
    // of the bytes that reached the file.
    EOSSTS Write(const void* a_pBuffer, uint32_t a_u32Bytes, uint32_t* a_pu32Written);
    // Formatted write through the print buffer: the characters written, or -1 (nothing to
    // write, a text that does not fit the buffer, a failed write).
    int32_t Printf(const char* a_szFormat, ...) OS_PRINTF_LIKE(2, 3);
    int32_t Vprintf(const char* a_szFormat, va_list a_valist) OS_PRINTF_LIKE(2, 0);
    // Sets the print buffer's capacity; returns the previous one.
    int32_t SetPrintfSize(uint32_t a_u32Size);
    EOSSTS Size64(uint64_t* a_pu64Bytes);
    EOSSTS Size(uint32_t* a_psizetBytes);
    EOSSTS GetFilePointer(uint32_t* a_psizetBytes);
    EOSSTS GetFilePointer64(uint64_t* a_pu64Bytes);
    EOSSTS SetFilePointer(EOSFILEPOINTER a_eosfilepointer, int32_t a_lDistance);
    EOSSTS SetFilePointer64(EOSFILEPOINTER a_eosfilepointer, int64_t a_i64Distance);
    // Ends the file at the current position.
    EOSSTS Truncate();
    // Writes the system's buffers of the file to the device; a device error is OS_STS_FAIL.
    EOSSTS Flush();
    // The last access and write times, UTC.
    EOSSTS GetFileTimes(OsTimeRecord* a_ptimerecordAccessed, OsTimeRecord* a_ptimerecordModified);
    // Sets the last access and write times from the records given; a null record keeps that
    // time.
    EOSSTS SetFileTimes(const OsTimeRecord* a_ptimerecordAccessed,
                        const OsTimeRecord* a_ptimerecordModified);
    // Locks a byte region, retrying every 100 ms within the budget (ceil(budget / 100) attempts,
    // at least one): OS_STS_BUSY while another open holds it. A region this object holds already
    // succeeds at once; it holds at most 64 regions.
    EOSSTS Lock(uint32_t a_u32Offset, uint32_t a_sizetRegion, int32_t a_lBudgetMs,
                const char* a_szName);
    // Unlocks a region that this object locked; any other region is left alone.
    EOSSTS Unlock(uint32_t a_u32Offset, uint32_t a_sizetRegion);
    // OS_STS_SUCCESS when the region is free of other opens' locks (or held by this object,
    // which keeps it).
    EOSSTS TestLock(uint32_t a_u32Offset, uint32_t a_sizetRegion);
    // The name of the open file; OS_STS_FAIL (and an empty buffer) when it does not fit.
    EOSSTS GetName(char* a_szName, size_t a_sizeName);

    COsFileImpl* m_posfileimpl;
};
