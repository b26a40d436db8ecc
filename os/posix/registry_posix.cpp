// There is no registry here: every key fails to open as absent, and callers take their
// open-failure path.
#include <cerrno>

#include "os_plat.h"
#include "os_posix.h"

OsPlatRegistryKey* OsPlatRegistryOpen(int32_t a_lRoot, const char* a_szSubkey)
{
    (void)a_lRoot;
    (void)a_szSubkey;
    errno = ENOENT;
    OsPosixResult(false);
    return nullptr;
}

bool OsPlatRegistryQuery(OsPlatRegistryKey* a_pkey, const char* a_szValueName, char* a_szDst,
                         size_t a_sizeDst)
{
    (void)a_pkey;
    (void)a_szValueName;
    if (a_szDst != nullptr && a_sizeDst > 0)
    {
        a_szDst[0] = '\0';
    }
    errno = ENOENT;
    return OsPosixResult(false);
}

void OsPlatRegistryClose(OsPlatRegistryKey* a_pkey)
{
    (void)a_pkey;
}
