// Fuzzes the profile reader: the input is a profile's bytes. The configuration implementation
// also carries a host area, so lines reach built-in and host sections alike. Every value the
// reader stores must be a terminated text inside the profile buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "os_coscfgimpl.h"

namespace
{

const OsCfgTableEntry c_asection[] = {{"HostOne", 1001}, {"HostTwo", 1002}, {nullptr, 1000}};
const OsCfgTableEntry c_atag[] = {{"Alpha", 1001}, {"Beta", 1002}, {nullptr, 1000}};
const char* s_apszData[3 * 3];

COsCfgImpl* OsFuzzImpl()
{
    static COsCfgImpl* s_pimpl = []
    {
        COsCfgImpl* pimpl = new COsCfgImpl();
        char szContext[256];
        std::snprintf(szContext, sizeof(szContext),
                      "<cfgsectionptr>%llx<cfgtagptr>%llx<cfgdataptr>%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(c_asection)),
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(c_atag)),
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(s_apszData)));
        pimpl->SetDynamicArea(szContext);
        return pimpl;
    }();
    return s_pimpl;
}

void OsFuzzCheck(const COsCfgImpl* a_pimpl, const char* a_pszValue)
{
    if (a_pszValue == nullptr)
    {
        return;
    }
    const char* pszBuffer = a_pimpl->m_szFileData;
    if (a_pszValue < pszBuffer || a_pszValue >= pszBuffer + sizeof(a_pimpl->m_szFileData))
    {
        __builtin_trap(); // a value outside the profile buffer
    }
    const size_t sizeLeft = sizeof(a_pimpl->m_szFileData) - (a_pszValue - pszBuffer);
    if (std::memchr(a_pszValue, '\0', sizeLeft) == nullptr)
    {
        __builtin_trap(); // a value without a terminator inside the buffer
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pbData, size_t a_sizeData)
{
    COsCfgImpl* pimpl = OsFuzzImpl();
    std::memset(pimpl->m_apszValue, 0, sizeof(pimpl->m_apszValue));
    std::memset(s_apszData, 0, sizeof(s_apszData));
    if (pimpl->LoadBuffer(a_pbData, a_sizeData) != OS_STS_SUCCESS)
    {
        __builtin_trap();
    }
    for (const auto& apszSection : pimpl->m_apszValue)
    {
        for (const char* pszValue : apszSection)
        {
            OsFuzzCheck(pimpl, pszValue);
        }
    }
    for (const char* pszValue : s_apszData)
    {
        OsFuzzCheck(pimpl, pszValue);
    }
    return 0;
}
