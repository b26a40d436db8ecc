// The configuration store: values addressed by section and tag numbers.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include "os_coscfg.h"

#include "os_coscfgimpl.h"
#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cosstring.h"
#include "os_plat.h"

COsCfg* s_poscfg = nullptr;

namespace
{

const int32_t OS_CFGSECTION_MAIN = 1;
const int32_t OS_CFGTAG_DEBUG = 35;
const int32_t OS_CFGTAG_VERSION_MAJORNUM = 48;

} // namespace

COsCfg::COsCfg(const char* a_szUniqueName, EOSCFGENTITY a_eoscfgentity, const char* a_szContext,
               const OsCfgVersion* a_posversion)
    : m_poscfgimpl(nullptr)
{
    (void)a_szContext;
    s_poscfg = this;
    m_poscfgimpl = OSMEMNEW(COsCfgImpl);
    if (m_poscfgimpl == nullptr)
    {
        return;
    }
    m_poscfgimpl->m_eoscfgentity = a_eoscfgentity;
    SStrCpy(m_poscfgimpl->m_szFudge, sizeof(m_poscfgimpl->m_szFudge),
            a_szUniqueName == nullptr ? "" : a_szUniqueName);
    if (a_posversion != nullptr)
    {
        m_poscfgimpl->m_szVersion = *a_posversion;
    }
    SStrCpy(m_poscfgimpl->m_szLogDebug, sizeof(m_poscfgimpl->m_szLogDebug), "0");
    SetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_DEBUG, m_poscfgimpl->m_szLogDebug);
    for (int32_t l = 0; l < OS_CFGVERSION_COUNT; ++l)
    {
        SetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_VERSION_MAJORNUM + l,
                 m_poscfgimpl->m_szVersion.aszPart[l]);
    }
    OsPlatSetLastError(0);
}

COsCfg::~COsCfg()
{
    OSMEMDELETE(m_poscfgimpl);
    if (s_poscfg == this)
    {
        s_poscfg = nullptr;
    }
}

const char* COsCfg::GetValue(int32_t a_lSection, int32_t a_lTag) const
{
    if (m_poscfgimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_poscfgimpl is null...");
        return "";
    }
    if (a_lSection < 1 || a_lSection > OS_CFG_SECTIONS || a_lTag < 1 || a_lTag > OS_CFG_TAGS)
    {
        return "";
    }
    const char* szValue = m_poscfgimpl->m_apszValue[a_lSection - 1][a_lTag - 1];
    return szValue == nullptr ? "" : szValue;
}

EOSSTS COsCfg::SetValue(int32_t a_lSection, int32_t a_lTag, const char* a_szValue)
{
    if (m_poscfgimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_poscfgimpl is null...");
        return OS_STS_FAIL;
    }
    if (a_lSection < 1 || a_lSection > OS_CFG_SECTIONS || a_lTag < 1 || a_lTag > OS_CFG_TAGS)
    {
        return OS_STS_BADARG;
    }
    m_poscfgimpl->m_apszValue[a_lSection - 1][a_lTag - 1] = a_szValue;
    return OS_STS_SUCCESS;
}
