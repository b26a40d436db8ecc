// Directory layout: the suite's directories derived from the module's place, the entity kind,
// the unique name, the brand and the overrides; and the log directories' housekeeping.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include "os_coscfg.h"

#include "os_coscfgimpl.h"
#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cosstring.h"

EOSSTS COsCfgImpl::SetDirectories(char* a_szRootOut, uint32_t a_u32RootSize, char* a_szModelOut,
                                  uint32_t a_u32ModelSize, char* a_szAboveOut,
                                  uint32_t a_u32AboveSize, char* a_szBrandRootOut,
                                  uint32_t a_u32BrandRootSize)
{
    if (a_szRootOut != nullptr)
    {
        // The query form answers from the derived layout, which is not built yet.
        char* const apszOut[] = {a_szRootOut, a_szModelOut, a_szAboveOut, a_szBrandRootOut};
        const uint32_t au32Size[] = {a_u32RootSize, a_u32ModelSize, a_u32AboveSize,
                                     a_u32BrandRootSize};
        for (size_t s = 0; s < sizeof(au32Size) / sizeof(au32Size[0]); ++s)
        {
            if (apszOut[s] != nullptr && au32Size[s] > 0)
            {
                apszOut[s][0] = '\0';
            }
        }
        return OS_STS_FAIL;
    }
    if (m_eoscfgentity < OS_CFGENTITY_APPLICATION || m_eoscfgentity > OS_CFGENTITY_DLL)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "Unsupported m_eoscfgentity...%d",
              static_cast<int>(m_eoscfgentity));
        return OS_STS_FAIL;
    }
    return OS_STS_SUCCESS;
}

void COsCfgImpl::OsCfgLogHousekeeping() {}

EOSSTS OsCfgDirectoriesQuery(const char* a_szUniqueName, char* a_szRootOut, uint32_t a_u32RootSize,
                             char* a_szModelOut, uint32_t a_u32ModelSize, char* a_szAboveOut,
                             uint32_t a_u32AboveSize, char* a_szBrandRootOut,
                             uint32_t a_u32BrandRootSize)
{
    COsCfgImpl* pimpl = OSMEMNEW(COsCfgImpl);
    if (pimpl == nullptr)
    {
        return OS_STS_NOMEMORY;
    }
    pimpl->m_eoscfgentity = OS_CFGENTITY_UTILITY;
    SStrCpy(pimpl->m_szFudge, sizeof(pimpl->m_szFudge), a_szUniqueName);
    pimpl->OsCfgBrandLoad();
    const EOSSTS eossts =
        pimpl->SetDirectories(a_szRootOut, a_u32RootSize, a_szModelOut, a_u32ModelSize,
                              a_szAboveOut, a_u32AboveSize, a_szBrandRootOut, a_u32BrandRootSize);
    OSMEMDELETE(pimpl);
    return eossts;
}
