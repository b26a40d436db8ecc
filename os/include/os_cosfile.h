// Paths, directory trees and the file object.
#pragma once

#include <cstdint>

#include "os_types.h"

enum EOSFILETYPE : int32_t
{
    OS_FILETYPE_DIRECTORY = 1,
    OS_FILETYPE_FILE = 2
};

// Rewrites the path in place: every run of '/' and '\\' becomes one a_chSeparator; with the
// backslash as separator, two backslashes at the very start (a network path) stay. Returns the
// path.
char* OsFilePathNormalize(char* a_szPath, char a_chSeparator);

// Deletes a file, or a directory and (when recursive) everything below it.
EOSSTS OsFileDelete(const char* a_szFilename, EOSFILETYPE a_eosfiletype, bool a_bRecursive);
