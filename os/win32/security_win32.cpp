// Access rights (not written yet).
#include "os_plat.h"
#include "os_win32.h"

struct OsPlatSecurity
{
    uint32_t u32Unused;
};

OsPlatSecurity* OsPlatSecurityCreate(const char* /*a_szText*/, uint32_t /*a_u32Mode*/,
                                     bool /*a_bInherit*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

void OsPlatSecurityFree(OsPlatSecurity* /*a_psecurity*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
}

bool OsPlatSecurityApply(const char* /*a_szPath*/, const OsPlatSecurity* /*a_psecurity*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}
