// Platform seam, section "file": appending, writing, reading a regular file whole, a new
// report file, and the standard error stream.
#pragma once

#include <cstddef>
#include <cstdint>

// An open file; OS_PLATFILE_INVALID when none.
typedef intptr_t OSPLATFILE;
constexpr OSPLATFILE OS_PLATFILE_INVALID = -1;
// Opens (creating when missing) for writing at the end: every write lands at the file's current
// end, so lines of several threads and processes never overwrite each other. A symbolic link
// under the name is never followed, and anything but a regular file (a FIFO, a device, a
// directory) is refused without waiting.
OSPLATFILE OsPlatFileOpenAppend(const char* a_szPath);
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
// Creates a new file for writing (the memory report): never replaces an existing file and never
// follows a symbolic link. Write and close it with the file functions above.
OSPLATFILE OsPlatFileCreateNew(const char* a_szPath);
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
// Renames a file, replacing whatever file the new name holds, in one step (both names on one
// file system): a reader sees the old file or the new one, never a mix. A symbolic link under
// the new name is replaced, not followed.
bool OsPlatFileRename(const char* a_szPath, const char* a_szNewPath);
