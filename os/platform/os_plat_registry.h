// Platform seam, section "registry": read-only access to values.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens a key for reading values under a root (1 local machine, 2 current user); null when it
// can not be opened (always, where the platform has no registry).
struct OsPlatRegistryKey;
OsPlatRegistryKey* OsPlatRegistryOpen(int32_t a_lRoot, const char* a_szSubkey);
bool OsPlatRegistryQuery(OsPlatRegistryKey* a_pkey, const char* a_szValueName, char* a_szDst,
                         size_t a_sizeDst);
void OsPlatRegistryClose(OsPlatRegistryKey* a_pkey);
