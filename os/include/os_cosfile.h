// Paths, directory trees and the file object.
#pragma once

#include <cstdint>

#include "os_types.h"

enum EOSFILETYPE : int32_t
{
    OS_FILETYPE_DIRECTORY = 1,
    OS_FILETYPE_FILE = 2
};

// Deletes a file, or a directory and (when recursive) everything below it.
EOSSTS OsFileDelete(const char* a_szFilename, EOSFILETYPE a_eosfiletype, bool a_bRecursive);
