// Shared pieces of the seam's contract tests.
#pragma once

#include <string>

#include "os_plat.h"

// The kind of the calling thread's last system error.
inline EOSPLATERROR PlatLastErrorKind()
{
    return OsPlatErrorKind(OsPlatGetLastError());
}

// Creates a file holding a_strText; false when it can not be written.
bool PlatWriteFile(const std::string& a_strPath, const std::string& a_strText);
// Makes a_strLink a symbolic link to the directory a_strTarget; false where the platform (or the
// user) can not make links, and the test then skips.
bool PlatMakeDirectoryLink(const std::string& a_strTarget, const std::string& a_strLink);
