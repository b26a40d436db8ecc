// The process environment (stub until the section is written).
#include "os_plat.h"
#include "os_win32.h"

bool OsPlatEnvGet(const char*, char* a_szDst, size_t a_sizeDst, size_t* a_psizeLength)
{
    if (a_szDst != nullptr && a_sizeDst > 0)
        a_szDst[0] = '\0';
    if (a_psizeLength != nullptr)
        *a_psizeLength = 0;
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
bool OsPlatEnvSet(const char*, const char*)
{
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
bool OsPlatEnvUnset(const char*)
{
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
size_t OsPlatEnvSnapshot(char* a_szDst, size_t a_sizeDst)
{
    if (a_szDst != nullptr && a_sizeDst > 0)
        a_szDst[0] = '\0';
    return 1;
}
bool OsPlatEnvGetWide(const char16_t*, char16_t* a_wszDst, size_t a_sizeUnits, size_t* a_psizeUnits)
{
    if (a_wszDst != nullptr && a_sizeUnits > 0)
        a_wszDst[0] = u'\0';
    if (a_psizeUnits != nullptr)
        *a_psizeUnits = 0;
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
bool OsPlatEnvSetWide(const char16_t*, const char16_t*)
{
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
