// Platform seam, section "error": the calling thread's last system error (0 after a call that
// succeeded).
#pragma once

#include <cstddef>
#include <cstdint>

int32_t OsPlatGetLastError();
void OsPlatSetLastError(int32_t a_lError);

// What a system error means to the layer. Each platform maps its own error numbers to these in
// one place; the file opens, the directory and path operations and the modules all ask it.
enum EOSPLATERROR : int32_t
{
    OS_PLATERROR_OTHER = 0,
    OS_PLATERROR_NOTFOUND = 1,     // the entry, or a directory on its way, is missing
    OS_PLATERROR_ACCESSDENIED = 2, // no right, a read-only file system, a link refused, a
                                   // directory where a file was wanted
    OS_PLATERROR_TOOLONG = 3,      // the path or the result does not fit
    OS_PLATERROR_NOTEMPTY = 4,     // a directory to be removed still holds entries
    OS_PLATERROR_INUSE = 5,        // another open holds it against this sharing
    OS_PLATERROR_NOSPACE = 6,      // no room left on the disk or in the quota
    OS_PLATERROR_EXISTS = 7,       // the name is taken
    OS_PLATERROR_NOTDIRECTORY = 8  // a component on the way is no directory (or a link refused)
};
EOSPLATERROR OsPlatErrorKind(int32_t a_lError);
