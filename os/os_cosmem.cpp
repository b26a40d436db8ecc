// The memory manager and the object-creation reports of every module.
#include "os_cosmem.h"

#include <cstdlib>

#include "os_coslog.h"

COsMem* s_posmem = nullptr;

class COsMemImpl
{
public:
    EOSMEMMETHOD m_eosmemmethod;
    int32_t m_bOwned;
};

void OsMemReportNew(const char* a_szFile, int32_t a_lLine, const void* a_pvObject,
                    size_t a_sizetBytes, const char* a_szClass)
{
    if (a_pvObject == nullptr)
    {
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_ASSERT, "OsMemNew failed...");
        return;
    }
    if (OsLogDebugOn())
    {
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_DEBUG,
                    "mem>>> addr:%p  size:%7d  new %s", a_pvObject, static_cast<int>(a_sizetBytes),
                    a_szClass);
    }
}

void OsMemReportDelete(const char* a_szFile, int32_t a_lLine, const void* a_pvObject)
{
    if (OsLogDebugOn())
    {
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_DEBUG, "mem>>> addr:%p delete-object",
                    a_pvObject);
    }
}

COsMem::COsMem(EOSMEMMETHOD a_eosmemmethod, int32_t a_bOwned)
    : m_posmemimpl(new (std::nothrow) COsMemImpl())
{
    s_posmem = this;
    if (m_posmemimpl == nullptr)
    {
        return;
    }
    m_posmemimpl->m_eosmemmethod = a_eosmemmethod;
    m_posmemimpl->m_bOwned = a_bOwned;
}

COsMem::~COsMem()
{
    if (m_posmemimpl != nullptr && m_posmemimpl->m_bOwned)
    {
        OsMemReportDelete(__FILE__, __LINE__, m_posmemimpl);
        delete m_posmemimpl;
    }
    m_posmemimpl = nullptr;
    if (s_posmem == this)
    {
        s_posmem = nullptr;
    }
}

void* COsMem::OsMemAlloc(size_t a_sizetBytes, const char* a_szFile, int32_t a_lLine,
                         uint32_t a_eoslogflag, uint8_t a_bLock, const char* a_szName)
{
    (void)a_eoslogflag;
    (void)a_bLock;
    (void)a_szName;
    if (m_posmemimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return nullptr;
    }
    void* pv = std::calloc(1, a_sizetBytes == 0 ? 1 : a_sizetBytes);
    if (pv == nullptr)
    {
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_ERROR, "mem>>> Error occurred here...");
    }
    return pv;
}

void COsMem::OsMemFree(void* a_pvMem, const char* a_szFile, int32_t a_lLine, uint32_t a_eoslogflag,
                       uint8_t a_bLock)
{
    (void)a_szFile;
    (void)a_lLine;
    (void)a_eoslogflag;
    (void)a_bLock;
    if (m_posmemimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return;
    }
    std::free(a_pvMem);
}

EOSMEMMETHOD COsMem::GetMethod() const
{
    return m_posmemimpl == nullptr ? OS_MEM_METHOD_UNDEFINED : m_posmemimpl->m_eosmemmethod;
}
