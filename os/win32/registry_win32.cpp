// Registry values (stub until the section is written).
#include "os_plat.h"
#include "os_win32.h"

OsPlatRegistryKey* OsPlatRegistryOpen(int32_t, const char*)
{
    OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}
bool OsPlatRegistryQuery(OsPlatRegistryKey*, const char*, char* a_szDst, size_t a_sizeDst)
{
    if (a_szDst != nullptr && a_sizeDst > 0)
        a_szDst[0] = '\0';
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
void OsPlatRegistryClose(OsPlatRegistryKey*) {}
