// Platform seam, section "security": the access rights that every user of the suite shares,
// prepared once as descriptors and given to directories (and the objects of later modules).
#pragma once

#include <cstdint>

// A prepared descriptor; opaque.
struct OsPlatSecurity;
// Prepares a descriptor. a_szText is its text in the system's descriptor language, which the
// system converts where it has one; a_u32Mode (e.g. 0777) and a_bInherit stand for it where it
// has none: the permission bits for owner, group and everyone else, the same rights as access
// list, and with a_bInherit also as default list. Null when the system refuses the text.
OsPlatSecurity* OsPlatSecurityCreate(const char* a_szText, uint32_t a_u32Mode, bool a_bInherit);
void OsPlatSecurityFree(OsPlatSecurity* a_psecurity);
// Gives the directory the descriptor's rights, so that what is created inside inherits them where
// the descriptor says so; owner and group stay as they are. Never follows a symbolic link (or
// another reparse point): a link, a file or anything but a directory is refused. False when the
// path can not be opened or the rights can not be written; a file system without access control
// lists still gets the permission bits, and the call reports failure.
bool OsPlatSecurityApply(const char* a_szPath, const OsPlatSecurity* a_psecurity);
