// The tracked memory manager and the object-creation convention used by every module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "os_types.h"

enum EOSMEMMETHOD : int32_t
{
    OS_MEM_METHOD_UNDEFINED = 0,
    OS_MEM_METHOD_MALLOC = 1,
    OS_MEM_METHOD_GLOBALALLOC = 2,
    OS_MEM_METHOD_VIRTUAL = 3,
    OS_MEM_METHOD_MEMORYMAP = 4,
    OS_MEM_METHOD_EXTERNAL = 5,
    OS_MEM_METHOD_DSM = 6,
    OS_MEM_METHOD_LAST = 7
};

class COsMemImpl;

class COsMem
{
public:
    COsMem(EOSMEMMETHOD a_eosmemmethod, int32_t a_bOwned);
    ~COsMem();
    COsMem(const COsMem&) = delete;
    COsMem& operator=(const COsMem&) = delete;

    void* OsMemAlloc(size_t a_sizetBytes, const char* a_szFile, int32_t a_lLine,
                     uint32_t a_eoslogflag, uint8_t a_bLock, const char* a_szName);
    void OsMemFree(void* a_pvMem, const char* a_szFile, int32_t a_lLine, uint32_t a_eoslogflag,
                   uint8_t a_bLock);
    EOSMEMMETHOD GetMethod() const;

    COsMemImpl* m_posmemimpl;
};

extern COsMem* s_posmem;

// Object-creation convention: objects of the layer come from the ordinary allocator and are
// reported in the log (debug only) as "mem>>> addr:%p  size:%7d  new %s"; a failed creation is
// logged and the caller goes on without the object.
void OsMemReportNew(const char* a_szFile, int32_t a_lLine, const void* a_pvObject,
                    size_t a_sizetBytes, const char* a_szClass);
void OsMemReportDelete(const char* a_szFile, int32_t a_lLine, const void* a_pvObject);

template <class T, class... A>
T* OsMemNewObject(const char* a_szFile, int32_t a_lLine, const char* a_szClass, A&&... a_args)
{
    T* pt = new (std::nothrow) T(std::forward<A>(a_args)...);
    OsMemReportNew(a_szFile, a_lLine, pt, sizeof(T), a_szClass);
    return pt;
}

template <class T> void OsMemDeleteObject(const char* a_szFile, int32_t a_lLine, T*& a_pt)
{
    if (a_pt == nullptr)
    {
        return;
    }
    OsMemReportDelete(a_szFile, a_lLine, a_pt);
    delete a_pt;
    a_pt = nullptr;
}

#define OSMEMNEW(T, ...) OsMemNewObject<T>(__FILE__, __LINE__, #T, ##__VA_ARGS__)
#define OSMEMDELETE(p) OsMemDeleteObject(__FILE__, __LINE__, (p))
