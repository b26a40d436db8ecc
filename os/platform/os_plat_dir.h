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
