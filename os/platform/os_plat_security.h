// Platform seam, section "security": access rights given to a path for every user.
#pragma once

#include <cstdint>

// Gives the directory the permission bits a_u32Mode (e.g. 0777) for its owner, group and everyone
// else and the same rights as its access control list; with a_bInherit it also gets them as its
// default list, so that what is created inside inherits them. Never follows a symbolic link: a
// link, a file or anything but a directory is refused. False when the path can not be
// opened or a list can not be written; a file system without access control lists still gets the
// permission bits, and the call reports failure.
bool OsPlatSecurityApply(const char* a_szPath, uint32_t a_u32Mode, bool a_bInherit);
