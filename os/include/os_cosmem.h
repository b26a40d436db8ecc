// The tracked memory manager and the object-creation convention used by every module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "os_types.h"

// How an item was obtained; also the allocation method of normal memory.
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

// Protection of a virtual item (SetAccess).
enum EOSMEMACCESS : int32_t
{
    OS_MEM_ACCESS_READONLY = 1,
    OS_MEM_ACCESS_READWRITE = 2
};

// The allocation flag is a log level (normally OS_LOGFLAG_NORMAL, OS_LOGFLAG_VIRTUAL for
// committed pages) plus these bits.
constexpr uint32_t OS_MEM_FLAG_HANDOFF = 0x8000;  // for another module or the host, not kept
constexpr uint32_t OS_MEM_FLAG_MOVABLE = 0x10000; // global heap: a handle for OsMemLock

constexpr int32_t OS_MEM_ITEMS = 1024; // live items the table tracks
constexpr size_t OS_MEM_MARGIN = 64;   // safety margin behind every heap block
// Largest request: the block with its margin, rounded to pages, still fits the 32-bit size of
// the item record. Larger requests are refused.
constexpr size_t OS_MEM_MAX_REQUEST = 0xFFFF0000u - OS_MEM_MARGIN;

// Host callbacks: allocation (size in, handle out), free, lock (handle in, pointer out), unlock.
typedef void* (*OSMEMALLOCPROC)(size_t a_sizetBytes);
typedef void (*OSMEMFREEPROC)(void* a_handle);
typedef void* (*OSMEMLOCKPROC)(void* a_handle);
typedef void (*OSMEMUNLOCKPROC)(void* a_handle);

// A snapshot of the manager's counters. Counts are cumulative modulo 2^32; byte figures are held
// exactly and shown saturated at 2^32 - 1.
struct OsMemCounters
{
    uint32_t u32AllocCount;   // AC: allocations and registrations made
    uint32_t u32FreeCount;    // FC: frees and hand-offs
    int32_t lCurrentCount;    // CC: items held (AC - FC)
    uint32_t u32CurrentBytes; // CB: bytes held
    uint32_t u32PeakBytes;    // PB: highest CB so far
};

class COsMemImpl;

class COsMem
{
public:
    COsMem(EOSMEMMETHOD a_eosmemmethod, int32_t a_bOwned);
    ~COsMem();
    COsMem(const COsMem&) = delete;
    COsMem& operator=(const COsMem&) = delete;

    // Zero-filled memory of at least a_sizetBytes, or null. a_szFile and a_lLine name the
    // caller's location; a_bLock non-zero takes the manager's lock; a_szName shows in the trace.
    void* OsMemAlloc(size_t a_sizetBytes, const char* a_szFile, int32_t a_lLine,
                     uint32_t a_eoslogflag, uint8_t a_bLock, const char* a_szName);
    void OsMemFree(void* a_pvMem, const char* a_szFile, int32_t a_lLine, uint32_t a_eoslogflag,
                   uint8_t a_bLock);
    // Frees a host handle that is not in the table: the host's free callback, else the global
    // heap.
    void OsMemFreeUnmanaged(void* a_handle, const char* a_szFile, int32_t a_lLine,
                            uint32_t a_eoslogflag, uint8_t a_bLock);
    void* OsMemLock(void* a_handle);
    void OsMemUnlock(void* a_handle);
    EOSSTS SetAccess(void* a_pvMem, EOSMEMACCESS a_eosmemaccess);
    // Registers memory allocated elsewhere; it is never released by the manager.
    EOSSTS OsMemManage(void* a_pvMem, uint32_t a_u32Size);
    EOSSTS OsMemSetCallbacks(OSMEMALLOCPROC a_pfnalloc, OSMEMFREEPROC a_pfnfree,
                             OSMEMLOCKPROC a_pfnlock, OSMEMUNLOCKPROC a_pfnunlock);
    // Logs every item of the table, or only the items at a_pvMem when it is not null.
    void OsMemDump(const void* a_pvMem);
    // Always 1: see the implementation for what can be validated on this platform.
    int32_t OsMemHeapValidate(const char* a_szFile, int32_t a_lLine);
    uint32_t GetGranularity() const;
    EOSMEMMETHOD GetMethod() const;
    EOSSTS GetCounters(OsMemCounters* a_posmemcounters) const;
    // Writes the memory report into the log directory (the temporary directory while there is
    // none); a_szFilename null gives "TrqMem.txt". The time of day goes into the name.
    void DumpSystem(const char* a_szFilename);

    COsMemImpl* m_posmemimpl;
};

extern COsMem* s_posmem;

// Object-creation convention: objects of the layer come from the ordinary allocator and are
// reported in the log (debug only) as "mem>>> addr:%p  size:%7d  new %s"; a failed creation is
// logged and the caller goes on without the object. OSMEMNEW objects go back only through
// OSMEMDELETE.
void OsMemReportNew(const char* a_szFile, int32_t a_lLine, const void* a_pvObject,
                    size_t a_sizetBytes, const char* a_szClass);
void OsMemReportDelete(const char* a_szFile, int32_t a_lLine, const void* a_pvObject);
// The zero-filled blocks of the objects, through the platform layer: pages of their own for a
// large object, the runtime heap for the others.
void* OsMemObjectAlloc(size_t a_sizetBytes);
void OsMemObjectFree(void* a_pvObject);

// The memory comes zero-filled; a large object's pages are the system's fresh ones, so only the
// parts in use are ever touched. An object made without arguments whose default construction
// does nothing takes the zero bytes as its value; any other is constructed in place as the
// ordinary new would.
template <class T, class... A>
T* OsMemNewObject(const char* a_szFile, int32_t a_lLine, const char* a_szClass, A&&... a_args)
{
    static_assert(alignof(T) <= alignof(std::max_align_t), "calloc aligns for every scalar only");
    void* pv = OsMemObjectAlloc(sizeof(T));
    T* pt = nullptr;
    if (pv != nullptr)
    {
        if constexpr (sizeof...(A) == 0 && std::is_trivially_default_constructible_v<T>)
        {
            pt = static_cast<T*>(pv);
        }
        else
        {
            pt = new (pv) T(std::forward<A>(a_args)...);
        }
    }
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
    a_pt->~T();
    OsMemObjectFree(a_pt);
    a_pt = nullptr;
}

#define OSMEMNEW(T, ...) OsMemNewObject<T>(OS_LOG_MODULE, __LINE__, #T, ##__VA_ARGS__)
#define OSMEMDELETE(p) OsMemDeleteObject(OS_LOG_MODULE, __LINE__, (p))
