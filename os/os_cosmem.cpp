// The tracked memory manager: a fixed table of 1024 live items with counters and one trace line
// per allocation and free, the memory report written after a failed allocation, and the
// object-creation reports of every module.
#include "os_cosmem.h"

#include <cstring>
#include <type_traits>

#include "os_coscfg.h"
#include "os_cosconfigured.h"
#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_cossync.h"
#include "os_costime.h"
#include "os_plat.h"

COsMem* s_posmem = nullptr;

namespace
{

constexpr int32_t OS_MEM_WORDS = OS_MEM_ITEMS / 64;
// The address hash chains entries through their hot records; two buckets per entry keep the
// chains short.
constexpr int32_t OS_MEM_HASH_BITS = 11;
// Low bits of the allocation flag: the virtual-memory level, the allocation and free trace levels.
constexpr uint32_t OS_MEM_LEVEL_MASK = 0x7FFF;
constexpr uint32_t OS_MEM_ALLOCTRACE_MASK = 0xFFFF;
constexpr uint32_t OS_MEM_FREETRACE_MASK = 0xFFF;
constexpr const char* OS_MEM_CRASHREPORT = "TrqMemCrash.txt";

// An item record is split in two. The hot part is what allocation, free and lookup use: 16
// bytes at most, so the records of a full table stay in the cache. The cold part is used only by
// mapped and named items; without it the record's address is the table entry, its offset 0 and its
// view its size.
struct OsMemHot
{
    void* pvEntry;    // the managed address (the table entry); null: free entry
    uint32_t u32Size; // bytes held
    uint16_t u16Next; // the next entry of the same hash bucket plus 1; 0 ends the chain
    uint8_t u8Type;   // EOSMEMMETHOD; 0: free entry
    uint8_t bCold;    // the cold part is in use; it is cleared with the entry
};
static_assert(sizeof(OsMemHot) <= 16, "at least four records to a cache line");

struct OsMemCold
{
    void* pvAddress;
    uint32_t u32Offset; // inside a mapped view
    uint32_t u32View;   // size of the mapped view
    char szName[OS_PATH_SIZE];
    uint32_t u32SharedFlags;
    void* hFile;
    void* hMapping;
};

// The whole record of an entry, as the dump, the release and the trace read it.
struct OsMemItem
{
    EOSMEMMETHOD eosmemtype;
    void* pvAddress;
    uint32_t u32Size;
    uint32_t u32Offset;
    uint32_t u32View;
    const OsMemCold* pcold; // null when the cold part is not in use
};

// A block as the allocation step obtained it.
struct OsMemBlock
{
    void* pv;
    EOSMEMMETHOD eosmemtype;
    uint32_t u32Size;
};

} // namespace

// Created zero-filled by the system (OSMEMNEW): the fields are ordered by use, so a process that
// holds few items touches only the first pages of the object.
class COsMemImpl
{
public:
    EOSMEMMETHOD m_eosmemmethod;
    uint32_t m_u32AllocCount; // AC, cumulative modulo 2^32
    int32_t m_lCurrentCount;  // CC
    uint32_t m_u32FreeCount;  // FC, cumulative modulo 2^32
    int32_t m_bOwned;
    uint32_t m_u32Granularity;
    volatile int32_t m_lLock;
    int32_t m_eossharedmode;
    OSMEMALLOCPROC m_pfnalloc;
    OSMEMFREEPROC m_pfnfree;
    OSMEMLOCKPROC m_pfnlock;
    OSMEMUNLOCKPROC m_pfnunlock;
    // CB and PB held exactly (a 32-bit sum of up to 1024 sizes of up to 4 GiB would wrap); the
    // trace and the counters show them saturated at 2^32 - 1.
    uint64_t m_u64CurrentBytes;
    uint64_t m_u64PeakBytes;
    uint32_t m_u32FullWords; // bit w: every entry of m_au64Used[w] is in use
    // One bit per entry in use: the first free entry is the lowest clear bit.
    uint64_t m_au64Used[OS_MEM_WORDS];
    // The first entry of each bucket's chain plus 1; 0 is an empty bucket.
    uint16_t m_au16Bucket[1u << OS_MEM_HASH_BITS];
    OsMemHot m_ahot[OS_MEM_ITEMS];
    OsMemCold m_acold[OS_MEM_ITEMS];
};
static_assert(std::is_trivially_default_constructible_v<COsMemImpl>,
              "the zero pages OSMEMNEW hands out are the whole initial state");

namespace
{

uint32_t OsMemSaturate(uint64_t a_u64Value)
{
    return a_u64Value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(a_u64Value);
}

char OsMemTraceChar(EOSMEMMETHOD a_eosmemtype)
{
    static const char c_achTrace[] = {'.', 'm', 'g', 'v', 'f', 'e', 'd', '.'};
    const uint32_t u32Type = static_cast<uint32_t>(a_eosmemtype);
    return u32Type < sizeof(c_achTrace) ? c_achTrace[u32Type] : '.';
}

void OsMemDumpName(EOSMEMMETHOD a_eosmemtype, char* a_szName, uint32_t a_u32Size)
{
    static const char* const c_apszName[] = {"undefined", "malloc",   "globalalloc", "virtual",
                                             "memorymap", "external", "dsm",         "last"};
    const uint32_t u32Type = static_cast<uint32_t>(a_eosmemtype);
    if (u32Type < sizeof(c_apszName) / sizeof(c_apszName[0]))
    {
        SStrCpy(a_szName, a_u32Size, c_apszName[u32Type]);
        return;
    }
    SStrPrintf(a_szName, a_u32Size, "?%d", static_cast<int>(a_eosmemtype));
}

// ---- the table: free-entry bitmap and address hash ----

uint32_t OsMemHashHome(const void* a_pv)
{
    // Multiplicative hashing: the top bits of the product depend on every bit of the address.
    const uint64_t u64Address = reinterpret_cast<uintptr_t>(a_pv);
    return static_cast<uint32_t>((u64Address * 0x9E3779B97F4A7C15ull) >> (64 - OS_MEM_HASH_BITS));
}

// The link (bucket or hot record field) that leads to the entry holding the address, the lowest
// entry when it is held twice; null when none holds it. Only live entries are on the chains, so
// a foreign or stale address is never mistaken for an item.
uint16_t* OsMemFindLink(COsMemImpl* a_pimpl, const void* a_pv)
{
    uint16_t* pu16Found = nullptr;
    for (uint16_t* pu16 = &a_pimpl->m_au16Bucket[OsMemHashHome(a_pv)]; *pu16 != 0;
         pu16 = &a_pimpl->m_ahot[*pu16 - 1].u16Next)
    {
        if (a_pimpl->m_ahot[*pu16 - 1].pvEntry == a_pv &&
            (pu16Found == nullptr || *pu16 < *pu16Found))
        {
            pu16Found = pu16;
        }
    }
    return pu16Found;
}

// The entry holding the address, the lowest one when it is held twice; -1 when none.
int32_t OsMemFind(COsMemImpl* a_pimpl, const void* a_pv)
{
    const uint16_t* pu16Link = OsMemFindLink(a_pimpl, a_pv);
    return pu16Link == nullptr ? -1 : *pu16Link - 1;
}

int32_t OsMemFirstFree(const COsMemImpl* a_pimpl)
{
    const uint32_t u32WordsWithFree = ~a_pimpl->m_u32FullWords & ((1u << OS_MEM_WORDS) - 1);
    if (u32WordsWithFree == 0)
    {
        return -1;
    }
    const int32_t lWord = __builtin_ctz(u32WordsWithFree);
    return lWord * 64 + __builtin_ctzll(~a_pimpl->m_au64Used[lWord]);
}

void OsMemEnter(COsMemImpl* a_pimpl, uint32_t a_u32Index, const OsMemBlock& a_block)
{
    uint16_t& u16Bucket = a_pimpl->m_au16Bucket[OsMemHashHome(a_block.pv)];
    a_pimpl->m_ahot[a_u32Index] = {a_block.pv, a_block.u32Size, u16Bucket,
                                   static_cast<uint8_t>(a_block.eosmemtype), 0};
    u16Bucket = static_cast<uint16_t>(a_u32Index + 1);
    uint64_t& u64Used = a_pimpl->m_au64Used[a_u32Index / 64];
    u64Used |= uint64_t{1} << (a_u32Index % 64);
    if (u64Used == ~uint64_t{0})
    {
        a_pimpl->m_u32FullWords |= 1u << (a_u32Index / 64);
    }
}

// Takes the entry that a_pu16Link leads to off its chain and clears it: a free entry is all zero.
void OsMemRemove(COsMemImpl* a_pimpl, uint16_t* a_pu16Link)
{
    const uint32_t u32Index = *a_pu16Link - 1u;
    OsMemHot& hot = a_pimpl->m_ahot[u32Index];
    *a_pu16Link = hot.u16Next;
    if (hot.bCold != 0)
    {
        std::memset(&a_pimpl->m_acold[u32Index], 0, sizeof(OsMemCold));
    }
    hot = {};
    a_pimpl->m_au64Used[u32Index / 64] &= ~(uint64_t{1} << (u32Index % 64));
    a_pimpl->m_u32FullWords &= ~(1u << (u32Index / 64));
}

OsMemItem OsMemItemAt(const COsMemImpl* a_pimpl, int32_t a_lIndex)
{
    const OsMemHot& hot = a_pimpl->m_ahot[a_lIndex];
    const EOSMEMMETHOD eosmemtype = static_cast<EOSMEMMETHOD>(hot.u8Type);
    if (hot.bCold == 0)
    {
        return {eosmemtype, hot.pvEntry, hot.u32Size, 0, hot.u32Size, nullptr};
    }
    const OsMemCold& cold = a_pimpl->m_acold[a_lIndex];
    return {eosmemtype, cold.pvAddress, hot.u32Size, cold.u32Offset, cold.u32View, &cold};
}

// ---- counters ----

void OsMemCountAlloc(COsMemImpl* a_pimpl, uint32_t a_u32Size)
{
    ++a_pimpl->m_u32AllocCount;
    ++a_pimpl->m_lCurrentCount;
    a_pimpl->m_u64CurrentBytes += a_u32Size;
    if (a_pimpl->m_u64CurrentBytes > a_pimpl->m_u64PeakBytes)
    {
        a_pimpl->m_u64PeakBytes = a_pimpl->m_u64CurrentBytes;
    }
}

void OsMemCountFree(COsMemImpl* a_pimpl, uint32_t a_u32Size)
{
    ++a_pimpl->m_u32FreeCount;
    --a_pimpl->m_lCurrentCount;
    a_pimpl->m_u64CurrentBytes -= a_u32Size;
}

// The trace line of an allocation (mark "+  "), of a hand-off right after it ("-* "), and of a
// free ("-  ", or "-**" when a hand-off only leaves the table), at the caller's location.
void OsMemTrace(const COsMemImpl* a_pimpl, const char* a_szFile, int32_t a_lLine,
                uint32_t a_u32Level, char a_chType, const char* a_szMark, const void* a_pv,
                uint32_t a_u32Size, const char* a_szName)
{
    OsLogPrintf(s_poslog, a_szFile, a_lLine, a_u32Level,
                "mem>>> %c%s AD:%p   SZ:%-9u  AC:%-6u  FC:%-6u  CC:%-6d  CB:%-9u  PB:%-9u  FN:%s",
                a_chType, a_szMark, a_pv, a_u32Size, a_pimpl->m_u32AllocCount,
                a_pimpl->m_u32FreeCount, a_pimpl->m_lCurrentCount,
                OsMemSaturate(a_pimpl->m_u64CurrentBytes), OsMemSaturate(a_pimpl->m_u64PeakBytes),
                a_szName == nullptr ? "" : a_szName);
}

void OsMemDumpTable(const COsMemImpl* a_pimpl, const void* a_pvMem)
{
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "OsMemDump begin...");
    for (int32_t lIndex = 0; lIndex < OS_MEM_ITEMS; ++lIndex)
    {
        const void* pvEntry = a_pimpl->m_ahot[lIndex].pvEntry;
        const OsMemItem item = OsMemItemAt(a_pimpl, lIndex);
        if ((pvEntry == nullptr && item.eosmemtype == OS_MEM_METHOD_UNDEFINED &&
             item.pvAddress == nullptr) ||
            (a_pvMem != nullptr && pvEntry != a_pvMem))
        {
            continue;
        }
        char szType[OS_NUMBER_SIZE];
        OsMemDumpName(item.eosmemtype, szType, sizeof(szType));
        OSLOG(OS_LOGFLAG_ERROR, "%04d %12s %p(%p) s:%u o:%u v:%u f:%p m:%p <%s>", lIndex, szType,
              item.pvAddress, pvEntry, item.u32Size, item.u32Offset, item.u32View,
              item.pcold == nullptr ? nullptr : item.pcold->hFile,
              item.pcold == nullptr ? nullptr : item.pcold->hMapping,
              item.pcold == nullptr ? "" : item.pcold->szName);
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "OsMemDump end...");
}

// ---- allocation and release ----

// The host's allocation callback when it serves this allocation (a hand-off), else null. Read
// without the lock: the callback is stored atomically and, once set, is never null again.
OSMEMALLOCPROC OsMemHostAlloc(const COsMemImpl* a_pimpl, uint32_t a_eoslogflag)
{
    if ((a_eoslogflag & OS_MEM_FLAG_HANDOFF) == 0)
    {
        return nullptr;
    }
    return __atomic_load_n(&a_pimpl->m_pfnalloc, __ATOMIC_ACQUIRE);
}

// Obtains the block from the system; its type is OS_MEM_METHOD_UNDEFINED when the method is not
// one the manager knows (nothing allocated). Needs no lock: the method never changes and the
// system's allocators are thread-safe.
OsMemBlock OsMemAllocBlock(const COsMemImpl* a_pimpl, size_t a_sizetBytes, uint32_t a_eoslogflag)
{
    const size_t sizetGross = a_sizetBytes + OS_MEM_MARGIN;
    if ((a_eoslogflag & OS_MEM_LEVEL_MASK) == OS_LOGFLAG_VIRTUAL)
    {
        size_t sizeRegion = 0;
        void* pv = OsPlatMemVirtualAlloc(sizetGross, &sizeRegion);
        return {pv, OS_MEM_METHOD_VIRTUAL, OsMemSaturate(sizeRegion)};
    }
    switch (a_pimpl->m_eosmemmethod)
    {
    case OS_MEM_METHOD_MALLOC:
        return {OsPlatMemHeapAlloc(sizetGross), OS_MEM_METHOD_MALLOC,
                static_cast<uint32_t>(sizetGross)};
    case OS_MEM_METHOD_GLOBALALLOC:
    {
        void* pv = OsPlatMemGlobalAlloc(sizetGross, (a_eoslogflag & OS_MEM_FLAG_MOVABLE) != 0);
        return {pv, OS_MEM_METHOD_GLOBALALLOC, OsMemSaturate(OsPlatMemGlobalSize(pv))};
    }
    default:
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> unrecognized method...%d",
              static_cast<int>(a_pimpl->m_eosmemmethod));
        return {nullptr, OS_MEM_METHOD_UNDEFINED, 0};
    }
}

// Enters a new block in the table, counts it and traces it; a hand-off leaves the table again.
void OsMemTrack(COsMemImpl* a_pimpl, OsMemBlock a_block, const char* a_szFile, int32_t a_lLine,
                uint32_t a_eoslogflag, const char* a_szName)
{
    const bool bTrace = OsLogDebugOn();
    const int32_t lIndex = OsMemFirstFree(a_pimpl);
    if (lIndex < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> No free slots...");
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> memory manager failed to allocate...");
    }
    else
    {
        OsMemEnter(a_pimpl, static_cast<uint32_t>(lIndex), a_block);
    }
    OsMemCountAlloc(a_pimpl, a_block.u32Size);
    // Memory from the host shows as '.' in the lines of its allocation.
    const char chType =
        a_block.eosmemtype == OS_MEM_METHOD_DSM ? '.' : OsMemTraceChar(a_block.eosmemtype);
    const uint32_t u32Level = a_eoslogflag & OS_MEM_ALLOCTRACE_MASK;
    if (bTrace)
    {
        OsMemTrace(a_pimpl, a_szFile, a_lLine, u32Level, chType, "+  ", a_block.pv, a_block.u32Size,
                   a_szName);
    }
    if ((a_eoslogflag & OS_MEM_FLAG_HANDOFF) == 0)
    {
        return;
    }
    OsMemCountFree(a_pimpl, a_block.u32Size);
    if (bTrace)
    {
        OsMemTrace(a_pimpl, a_szFile, a_lLine, u32Level, chType, "-* ", a_block.pv, a_block.u32Size,
                   a_szName);
    }
    if (lIndex < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> Failed to find address...");
        return;
    }
    // The entry just entered heads its bucket's chain.
    OsMemRemove(a_pimpl, &a_pimpl->m_au16Bucket[OsMemHashHome(a_block.pv)]);
}

// The lines of a failed allocation, under the lock, and the table when the method was known.
void OsMemAllocFailed(const COsMemImpl* a_pimpl, size_t a_sizetBytes, bool a_bKnownMethod,
                      const char* a_szFile, int32_t a_lLine)
{
    if (a_bKnownMethod)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> allocation failed...%zu", a_sizetBytes);
    }
    OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_ERROR, "mem>>> Error occurred here...");
    if (a_bKnownMethod)
    {
        OsMemDumpTable(a_pimpl, nullptr);
    }
}

struct OsMemFreeCall
{
    OSMEMFREEPROC pfnfree;
    void* pvHandle;
};

uint32_t OsMemFreeCallRun(void* a_pvCall)
{
    const OsMemFreeCall* pcall = static_cast<const OsMemFreeCall*>(a_pvCall);
    pcall->pfnfree(pcall->pvHandle);
    return 0;
}

// Hands a handle to the host's free callback; an exception thrown by the host stops here.
void OsMemCallFree(OSMEMFREEPROC a_pfnfree, void* a_pvHandle, const char* a_szFile, int32_t a_lLine)
{
    OsMemFreeCall call = {a_pfnfree, a_pvHandle};
    uint32_t u32Result = 0;
    if (!OsPlatCallGuarded(OsMemFreeCallRun, &call, &u32Result))
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> Exception thrown during free...");
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_ERROR,
                    "mem>>> The error occurred here...");
    }
}

void OsMemRelease(const COsMemImpl* a_pimpl, const OsMemItem& a_item, const char* a_szFile,
                  int32_t a_lLine)
{
    switch (a_item.eosmemtype)
    {
    case OS_MEM_METHOD_MALLOC:
        OsPlatMemHeapFree(a_item.pvAddress);
        return;
    case OS_MEM_METHOD_GLOBALALLOC:
        OsPlatMemGlobalFree(a_item.pvAddress);
        return;
    case OS_MEM_METHOD_VIRTUAL:
        if (!OsPlatMemVirtualFree(a_item.pvAddress, a_item.u32Size))
        {
            OSLOG(OS_LOGFLAG_ERROR, "mem>>> VirtualFree failed...%p", a_item.pvAddress);
        }
        return;
    case OS_MEM_METHOD_MEMORYMAP:
        // The view starts a_item.u32Offset bytes before the item.
        if (!OsPlatMemVirtualFree(static_cast<char*>(a_item.pvAddress) - a_item.u32Offset,
                                  a_item.u32View))
        {
            OSLOG(OS_LOGFLAG_ERROR, "mem>>> UnmapViewOfFile failed...%p", a_item.pvAddress);
        }
        return;
    case OS_MEM_METHOD_EXTERNAL:
        return;
    case OS_MEM_METHOD_DSM:
        OsMemCallFree(a_pimpl->m_pfnfree, a_item.pvAddress, a_szFile, a_lLine);
        return;
    default:
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> Unrecognized eosmemtype...%d",
              static_cast<int>(a_item.eosmemtype));
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_ERROR,
                    "mem>>> The error occurred here...");
        return;
    }
}

// Takes the item off the table, counts and traces its free. The host's memory goes back to the
// host here, under the lock, as it came; true when the item is the system's memory, to be
// released by the caller with OsMemRelease after the lock is given up (*a_pitem).
bool OsMemFreeLocked(COsMemImpl* a_pimpl, void* a_pvMem, const char* a_szFile, int32_t a_lLine,
                     uint32_t a_eoslogflag, OsMemItem* a_pitem)
{
    const bool bHandoff = (a_eoslogflag & OS_MEM_FLAG_HANDOFF) != 0;
    if (bHandoff && a_pimpl->m_pfnfree == nullptr)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "mem>>> freeing value given to us by another DLL...%p",
                   a_pvMem);
        OsPlatMemGlobalFree(a_pvMem);
        return false;
    }
    uint16_t* pu16Link = OsMemFindLink(a_pimpl, a_pvMem);
    if (pu16Link == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> Can't find managed item...%p", a_pvMem);
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_ERROR,
                    "mem>>> The error occurred here...");
        return false;
    }
    // Filled in place: the caller reads it field by field.
    OsMemItem& item = *a_pitem;
    item = OsMemItemAt(a_pimpl, *pu16Link - 1);
    if (!bHandoff && item.eosmemtype == OS_MEM_METHOD_DSM && a_pimpl->m_pfnfree == nullptr)
    {
        // Host memory goes back only to the host: the item stays, and is not counted as freed.
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> m_pfnfree is null...");
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_ERROR,
                    "mem>>> The error occurred here...");
        return false;
    }
    OsMemCountFree(a_pimpl, item.u32Size);
    if (OsLogDebugOn())
    {
        OsMemTrace(a_pimpl, a_szFile, a_lLine, a_eoslogflag & OS_MEM_FREETRACE_MASK,
                   OsMemTraceChar(item.eosmemtype), bHandoff ? "-**" : "-  ", item.pvAddress,
                   item.u32Size, item.pcold == nullptr ? "" : item.pcold->szName);
    }
    const bool bSystem = !bHandoff && item.eosmemtype != OS_MEM_METHOD_DSM;
    if (!bHandoff && !bSystem)
    {
        OsMemRelease(a_pimpl, item, a_szFile, a_lLine);
    }
    // The cold part is cleared with the entry; the release needs none of it.
    item.pcold = nullptr;
    OsMemRemove(a_pimpl, pu16Link);
    return bSystem;
}

// OsMemLock and OsMemUnlock: the host's callback for host memory and for handles the table does
// not know (when the host set one), the global heap otherwise.
void* OsMemLockLocked(COsMemImpl* a_pimpl, void* a_handle)
{
    const int32_t lIndex = OsMemFind(a_pimpl, a_handle);
    if (lIndex < 0)
    {
        return a_pimpl->m_pfnlock != nullptr ? a_pimpl->m_pfnlock(a_handle)
                                             : OsPlatMemGlobalLock(a_handle);
    }
    const EOSMEMMETHOD eosmemtype = static_cast<EOSMEMMETHOD>(a_pimpl->m_ahot[lIndex].u8Type);
    if (eosmemtype == OS_MEM_METHOD_GLOBALALLOC)
    {
        return OsPlatMemGlobalLock(a_handle);
    }
    if (eosmemtype != OS_MEM_METHOD_DSM)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> Unrecognized memtype...%d", static_cast<int>(eosmemtype));
        return nullptr;
    }
    if (a_pimpl->m_pfnlock == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> m_pfnlock is null...");
        return nullptr;
    }
    return a_pimpl->m_pfnlock(a_handle);
}

void OsMemUnlockLocked(COsMemImpl* a_pimpl, void* a_handle)
{
    const int32_t lIndex = OsMemFind(a_pimpl, a_handle);
    if (lIndex < 0)
    {
        if (a_pimpl->m_pfnunlock != nullptr)
        {
            a_pimpl->m_pfnunlock(a_handle);
            return;
        }
        OsPlatMemGlobalUnlock(a_handle);
        return;
    }
    const EOSMEMMETHOD eosmemtype = static_cast<EOSMEMMETHOD>(a_pimpl->m_ahot[lIndex].u8Type);
    if (eosmemtype == OS_MEM_METHOD_GLOBALALLOC)
    {
        OsPlatMemGlobalUnlock(a_handle);
        return;
    }
    if (eosmemtype != OS_MEM_METHOD_DSM)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> Unrecognized memtype...%d", static_cast<int>(eosmemtype));
        return;
    }
    if (a_pimpl->m_pfnunlock == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> m_pfnunlock is null...");
        return;
    }
    a_pimpl->m_pfnunlock(a_handle);
}

EOSSTS OsMemSetAccessLocked(COsMemImpl* a_pimpl, void* a_pvMem, EOSMEMACCESS a_eosmemaccess)
{
    const int32_t lIndex = OsMemFind(a_pimpl, a_pvMem);
    if (lIndex < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> SetAccess on unmanaged handle...");
        return OS_STS_FAIL;
    }
    const OsMemItem item = OsMemItemAt(a_pimpl, lIndex);
    if (item.eosmemtype != OS_MEM_METHOD_VIRTUAL)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> Unrecognized memtype...%d",
              static_cast<int>(item.eosmemtype));
        return OS_STS_FAIL;
    }
    if (a_eosmemaccess != OS_MEM_ACCESS_READONLY && a_eosmemaccess != OS_MEM_ACCESS_READWRITE)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> Unrecognized a_eosmemaccess...%d",
              static_cast<int>(a_eosmemaccess));
        return OS_STS_FAIL;
    }
    // The record holds the whole region: the mapping was made for this item alone.
    if (!OsPlatMemVirtualProtect(item.pvAddress, item.u32Size,
                                 a_eosmemaccess == OS_MEM_ACCESS_READONLY))
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> VirtualProtect failed...");
        return OS_STS_FAIL;
    }
    return OS_STS_SUCCESS;
}

EOSSTS OsMemManageLocked(COsMemImpl* a_pimpl, void* a_pvMem, uint32_t a_u32Size)
{
    const int32_t lIndex = a_pvMem == nullptr ? -1 : OsMemFirstFree(a_pimpl);
    if (lIndex < 0)
    {
        if (a_pvMem != nullptr)
        {
            OSLOG(OS_LOGFLAG_ERROR, "mem>>> No free slots...");
        }
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> Manage failed...<%p>", a_pvMem);
        return OS_STS_FAIL;
    }
    OsMemEnter(a_pimpl, static_cast<uint32_t>(lIndex),
               {a_pvMem, OS_MEM_METHOD_EXTERNAL, a_u32Size});
    OsMemCountAlloc(a_pimpl, a_u32Size);
    OSLOGDEBUG(OS_LOGFLAG_VIRTUAL,
               "mem>>> e+   AD:%p   SZ:%-9u  AC:%-6u  FC:%-6u  CC:%-6d  CB:%-9u  PB:%-9u", a_pvMem,
               a_u32Size, a_pimpl->m_u32AllocCount, a_pimpl->m_u32FreeCount,
               a_pimpl->m_lCurrentCount, OsMemSaturate(a_pimpl->m_u64CurrentBytes),
               OsMemSaturate(a_pimpl->m_u64PeakBytes));
    return OS_STS_SUCCESS;
}

// ---- the memory report ----

// The name's extension with its dot, or its end when it has none.
const char* OsMemExtension(const char* a_szName)
{
    const char* pszDot = nullptr;
    const char* psz = a_szName;
    for (; *psz != '\0'; ++psz)
    {
        if (*psz == '.')
        {
            pszDot = psz;
        }
        else if (*psz == '/' || *psz == '\\')
        {
            pszDot = nullptr;
        }
    }
    return pszDot == nullptr ? psz : pszDot;
}

OsConfiguredText s_osconfiguredReportDirectory;

// "<log directory>/<name>_hhmmssmmm<extension>"; false when there is no directory or the path
// does not fit.
bool OsMemReportPath(const char* a_szFilename, const OsTimeRecord& a_timerecord, char* a_szPath,
                     uint32_t a_u32Size)
{
    char szDirectory[OS_CONFIGURED_SIZE];
    if (!OsConfiguredTextGet(&s_osconfiguredReportDirectory, szDirectory))
    {
        return false;
    }
    if (szDirectory[0] == '\0' && !OsPlatTempDirectory(szDirectory, sizeof(szDirectory)))
    {
        return false;
    }
    const size_t sizeDirectory = std::strlen(szDirectory);
    const char chLast = sizeDirectory == 0 ? OS_PATH_SEP : szDirectory[sizeDirectory - 1];
    const char szSeparator[2] = {chLast == '/' || chLast == '\\' ? '\0' : OS_PATH_SEP, '\0'};
    const char* szName = a_szFilename == nullptr ? "TrqMem.txt" : a_szFilename;
    const char* szExtension = OsMemExtension(szName);
    return SStrPrintf(a_szPath, a_u32Size, "%s%s%.*s_%02d%02d%02d%03d%s", szDirectory, szSeparator,
                      static_cast<int>(szExtension - szName), szName, a_timerecord.wHour,
                      a_timerecord.wMinute, a_timerecord.wSecond, a_timerecord.wMilliseconds,
                      szExtension) >= 0;
}

// The report's text: the title with the local date and time, and the machine's memory figures.
int OsMemReportText(const OsTimeRecord& a_timerecord, char* a_szText, uint32_t a_u32Size)
{
    char szDate[OS_NAME_SIZE];
    SStrPrintf(szDate, sizeof(szDate), "%04d/%02d/%02d %02d:%02d:%02d.%03d", a_timerecord.wYear,
               a_timerecord.wMonth, a_timerecord.wDay, a_timerecord.wHour, a_timerecord.wMinute,
               a_timerecord.wSecond, a_timerecord.wMilliseconds);
    int iLength = SStrPrintf(a_szText, a_u32Size, "TRQ Memory Dump (%s)\r\n\r\n", szDate);
    OsPlatSystemFacts facts;
    if (iLength < 0 || !OsPlatSystemFactsGet(&facts))
    {
        return iLength;
    }
    return SStrCatf(a_szText, a_u32Size,
                    "Memory Load:          %d%% in use\r\n"
                    "Total Physical:   %12.3f MB\r\n"
                    "Avail Physical:   %12.3f MB\r\n\r\n",
                    facts.lMemoryLoad, static_cast<double>(facts.i64TotalPhysical) / 1000000.0,
                    static_cast<double>(facts.i64AvailablePhysical) / 1000000.0);
}

void OsMemWriteReport(const char* a_szFilename)
{
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "mem>>> DumpSystem running...");
    OsTimeRecord timerecord = {};
    OsTimeGetLocal(&timerecord, 0);
    char szPath[OS_PATH_SIZE] = "";
    const OSPLATFILE hFile = OsMemReportPath(a_szFilename, timerecord, szPath, sizeof(szPath))
                                 ? OsPlatFileCreateNew(szPath)
                                 : OS_PLATFILE_INVALID;
    if (hFile == OS_PLATFILE_INVALID)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> error creating...<%s>",
              szPath[0] != '\0' ? szPath : (a_szFilename == nullptr ? "" : a_szFilename));
        return;
    }
    char szText[1024];
    const int iLength = OsMemReportText(timerecord, szText, sizeof(szText));
    const bool bWritten =
        iLength > 0 && OsPlatFileWrite(hFile, szText, static_cast<size_t>(iLength));
    if (!OsPlatFileClose(hFile) || !bWritten)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> error writing...<%s>", szPath);
    }
}

// ---- the objects' blocks ----

// Objects of this size or more get pages of their own, which the system hands out zero-filled
// and untouched, so only the parts in use are ever touched. The heap clears all of a block that it
// carves from memory it had before, however little of the object is used.
constexpr size_t OS_MEM_OBJECT_PAGED_SIZE = 64 * 1024;
// Paged objects that may live at once; a further one comes from the heap.
constexpr int32_t OS_MEM_OBJECT_PAGED_COUNT = 16;

struct OsMemPagedObject
{
    void* pv; // null: free entry
    size_t sizeRegion;
};

volatile int32_t s_lPagedLock = 0;
OsMemPagedObject s_apagedobject[OS_MEM_OBJECT_PAGED_COUNT];

// A paged block for an object; null when there is none (no pages, or no free entry).
void* OsMemObjectPaged(size_t a_sizetBytes)
{
    size_t sizeRegion = 0;
    void* pv = OsPlatMemVirtualAlloc(a_sizetBytes, &sizeRegion);
    if (pv == nullptr)
    {
        return nullptr;
    }
    OsSpinLock(&s_lPagedLock);
    for (OsMemPagedObject& pagedobject : s_apagedobject)
    {
        if (pagedobject.pv == nullptr)
        {
            pagedobject = {pv, sizeRegion};
            OsSpinUnlock(&s_lPagedLock);
            return pv;
        }
    }
    OsSpinUnlock(&s_lPagedLock);
    OsPlatMemVirtualFree(pv, sizeRegion);
    return nullptr;
}

// Gives a paged object's pages back; false when the block is not a paged one.
bool OsMemObjectUnpaged(void* a_pvObject)
{
    size_t sizeRegion = 0;
    OsSpinLock(&s_lPagedLock);
    for (OsMemPagedObject& pagedobject : s_apagedobject)
    {
        if (pagedobject.pv == a_pvObject)
        {
            sizeRegion = pagedobject.sizeRegion;
            pagedobject = {};
            break;
        }
    }
    OsSpinUnlock(&s_lPagedLock);
    if (sizeRegion == 0)
    {
        return false;
    }
    // Pages that can not be given back stay mapped: they are never the heap's.
    OsPlatMemVirtualFree(a_pvObject, sizeRegion);
    return true;
}

} // namespace

void* OsMemObjectAlloc(size_t a_sizetBytes)
{
    void* pv = a_sizetBytes >= OS_MEM_OBJECT_PAGED_SIZE ? OsMemObjectPaged(a_sizetBytes) : nullptr;
    return pv != nullptr ? pv : OsPlatMemHeapAlloc(a_sizetBytes);
}

void OsMemObjectFree(void* a_pvObject)
{
    if (a_pvObject == nullptr || !OsMemObjectUnpaged(a_pvObject))
    {
        OsPlatMemHeapFree(a_pvObject);
    }
}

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

namespace
{

// The manager's lock is private to the process: while the process runs one thread it is taken
// without the atomic exchange, which would cost as much as a small allocation itself.
void OsMemLockTake(COsMemImpl* a_pimpl)
{
    if (OsPlatProcessSingleThreaded() && a_pimpl->m_lLock == 0)
    {
        a_pimpl->m_lLock = 1;
        return;
    }
    OsSpinLock(&a_pimpl->m_lLock);
}

} // namespace

COsMem::COsMem(EOSMEMMETHOD a_eosmemmethod, int32_t a_bOwned) : m_posmemimpl(OSMEMNEW(COsMemImpl))
{
    s_posmem = this;
    if (m_posmemimpl == nullptr)
    {
        return;
    }
    m_posmemimpl->m_u32Granularity = OsPlatMemGranularity();
    m_posmemimpl->m_eosmemmethod = a_eosmemmethod;
    m_posmemimpl->m_bOwned = a_bOwned;
}

COsMem::~COsMem()
{
    // Items still held are not released: their owners may outlive the manager.
    if (m_posmemimpl != nullptr && m_posmemimpl->m_bOwned)
    {
        OsMemDeleteObject(__FILE__, __LINE__, m_posmemimpl);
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
    COsMemImpl* pimpl = m_posmemimpl;
    if (pimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return nullptr;
    }
    if (a_sizetBytes == 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> a_sizetBytes is 0...");
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_ERROR,
                    "mem>>> Error occurred here (we're going to keep going)...");
    }
    if (a_sizetBytes > OS_MEM_MAX_REQUEST)
    {
        // The block with its margin would not fit the record's 32-bit size, or would wrap.
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> a_sizetBytes too large...%zu", a_sizetBytes);
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_ERROR, "mem>>> Error occurred here...");
        return nullptr;
    }
    // The lock guards the table and the counters only: the system's allocators run without it.
    const OSMEMALLOCPROC pfnalloc = OsMemHostAlloc(pimpl, a_eoslogflag);
    OsMemBlock block =
        pfnalloc == nullptr ? OsMemAllocBlock(pimpl, a_sizetBytes, a_eoslogflag) : OsMemBlock{};
    if (a_bLock != 0)
    {
        OsMemLockTake(pimpl);
    }
    if (pfnalloc != nullptr)
    {
        // The host's allocator runs under the lock, as its free does: it need not be thread-safe.
        block = {pfnalloc(a_sizetBytes), OS_MEM_METHOD_DSM, static_cast<uint32_t>(a_sizetBytes)};
    }
    const bool bKnownMethod = block.eosmemtype != OS_MEM_METHOD_UNDEFINED;
    if (block.pv != nullptr)
    {
        OsMemTrack(pimpl, block, a_szFile, a_lLine, a_eoslogflag, a_szName);
    }
    else
    {
        OsMemAllocFailed(pimpl, a_sizetBytes, bKnownMethod, a_szFile, a_lLine);
    }
    if (a_bLock != 0)
    {
        OsSpinUnlock(&pimpl->m_lLock);
    }
    // The report is written without the lock: writing it may need the manager again.
    if (block.pv == nullptr && bKnownMethod)
    {
        OsMemWriteReport(OS_MEM_CRASHREPORT);
    }
    return block.pv;
}

void COsMem::OsMemFree(void* a_pvMem, const char* a_szFile, int32_t a_lLine, uint32_t a_eoslogflag,
                       uint8_t a_bLock)
{
    COsMemImpl* pimpl = m_posmemimpl;
    if (pimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return;
    }
    if (a_pvMem == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> Attempt to free a NULL value...");
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_ERROR,
                    "mem>>> The error occurred here...");
        return;
    }
    if (a_bLock != 0)
    {
        OsMemLockTake(pimpl);
    }
    OsMemItem item = {};
    const bool bRelease = OsMemFreeLocked(pimpl, a_pvMem, a_szFile, a_lLine, a_eoslogflag, &item);
    if (a_bLock != 0)
    {
        OsSpinUnlock(&pimpl->m_lLock);
    }
    // Off the table, the block is nobody's: no allocation hands its address out before this.
    if (bRelease)
    {
        OsMemRelease(pimpl, item, a_szFile, a_lLine);
    }
}

void COsMem::OsMemFreeUnmanaged(void* a_handle, const char* a_szFile, int32_t a_lLine,
                                uint32_t a_eoslogflag, uint8_t a_bLock)
{
    COsMemImpl* pimpl = m_posmemimpl;
    if (pimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return;
    }
    if (a_handle == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> Attempt to free a NULL value...");
        OsLogPrintf(s_poslog, a_szFile, a_lLine, OS_LOGFLAG_ERROR,
                    "mem>>> The error occurred here...");
        return;
    }
    if (a_bLock != 0)
    {
        OsMemLockTake(pimpl);
    }
    if (OsLogDebugOn())
    {
        OsLogPrintf(s_poslog, a_szFile, a_lLine, a_eoslogflag & OS_MEM_FREETRACE_MASK,
                    "mem>>> x   AD:%p ", a_handle);
    }
    if (pimpl->m_pfnfree != nullptr)
    {
        OsMemCallFree(pimpl->m_pfnfree, a_handle, a_szFile, a_lLine);
    }
    else
    {
        OsPlatMemGlobalFree(a_handle);
    }
    if (a_bLock != 0)
    {
        OsSpinUnlock(&pimpl->m_lLock);
    }
}

void* COsMem::OsMemLock(void* a_handle)
{
    COsMemImpl* pimpl = m_posmemimpl;
    if (pimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return nullptr;
    }
    if (a_handle == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> a_handle is null...");
        return nullptr;
    }
    OsMemLockTake(pimpl);
    void* pv = OsMemLockLocked(pimpl, a_handle);
    OsSpinUnlock(&pimpl->m_lLock);
    return pv;
}

void COsMem::OsMemUnlock(void* a_handle)
{
    COsMemImpl* pimpl = m_posmemimpl;
    if (pimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return;
    }
    if (a_handle == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> a_handle is null...");
        return;
    }
    OsMemLockTake(pimpl);
    OsMemUnlockLocked(pimpl, a_handle);
    OsSpinUnlock(&pimpl->m_lLock);
}

EOSSTS COsMem::SetAccess(void* a_pvMem, EOSMEMACCESS a_eosmemaccess)
{
    COsMemImpl* pimpl = m_posmemimpl;
    if (pimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return OS_STS_FAIL;
    }
    OsMemLockTake(pimpl);
    const EOSSTS eossts = OsMemSetAccessLocked(pimpl, a_pvMem, a_eosmemaccess);
    OsSpinUnlock(&pimpl->m_lLock);
    return eossts;
}

EOSSTS COsMem::OsMemManage(void* a_pvMem, uint32_t a_u32Size)
{
    COsMemImpl* pimpl = m_posmemimpl;
    if (pimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return OS_STS_FAIL;
    }
    OsMemLockTake(pimpl);
    const EOSSTS eossts = OsMemManageLocked(pimpl, a_pvMem, a_u32Size);
    OsSpinUnlock(&pimpl->m_lLock);
    return eossts;
}

EOSSTS COsMem::OsMemSetCallbacks(OSMEMALLOCPROC a_pfnalloc, OSMEMFREEPROC a_pfnfree,
                                 OSMEMLOCKPROC a_pfnlock, OSMEMUNLOCKPROC a_pfnunlock)
{
    COsMemImpl* pimpl = m_posmemimpl;
    if (pimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return OS_STS_FAIL;
    }
    if (a_pfnalloc == nullptr || a_pfnfree == nullptr || a_pfnlock == nullptr ||
        a_pfnunlock == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> null argument...");
        return OS_STS_FAIL;
    }
    OsMemLockTake(pimpl);
    // Read without the lock by the allocation (OsMemHostAlloc).
    __atomic_store_n(&pimpl->m_pfnalloc, a_pfnalloc, __ATOMIC_RELEASE);
    pimpl->m_pfnfree = a_pfnfree;
    pimpl->m_pfnlock = a_pfnlock;
    pimpl->m_pfnunlock = a_pfnunlock;
    OsSpinUnlock(&pimpl->m_lLock);
    return OS_STS_SUCCESS;
}

void COsMem::OsMemDump(const void* a_pvMem)
{
    COsMemImpl* pimpl = m_posmemimpl;
    if (pimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return;
    }
    // Under the lock, so the walk never reads an entry while another thread changes it.
    OsMemLockTake(pimpl);
    OsMemDumpTable(pimpl, a_pvMem);
    OsSpinUnlock(&pimpl->m_lLock);
}

int32_t COsMem::OsMemHeapValidate(const char* a_szFile, int32_t a_lLine)
{
    // The C library offers no check of its heap that could run here, so nothing is validated
    // and the Debug bit 0x200 has no effect; the sanitizer builds take that role.
    (void)a_szFile;
    (void)a_lLine;
    return 1;
}

uint32_t COsMem::GetGranularity() const
{
    return m_posmemimpl == nullptr ? 1 : m_posmemimpl->m_u32Granularity;
}

EOSMEMMETHOD COsMem::GetMethod() const
{
    return m_posmemimpl == nullptr ? OS_MEM_METHOD_UNDEFINED : m_posmemimpl->m_eosmemmethod;
}

EOSSTS COsMem::GetCounters(OsMemCounters* a_posmemcounters) const
{
    COsMemImpl* pimpl = m_posmemimpl;
    if (pimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "mem>>> m_posmemimpl is null...");
        return OS_STS_FAIL;
    }
    if (a_posmemcounters == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "mem>>> a_posmemcounters is null...");
        return OS_STS_FAIL;
    }
    OsMemLockTake(pimpl);
    *a_posmemcounters = {pimpl->m_u32AllocCount, pimpl->m_u32FreeCount, pimpl->m_lCurrentCount,
                         OsMemSaturate(pimpl->m_u64CurrentBytes),
                         OsMemSaturate(pimpl->m_u64PeakBytes)};
    OsSpinUnlock(&pimpl->m_lLock);
    return OS_STS_SUCCESS;
}

void COsMem::DumpSystem(const char* a_szFilename)
{
    OsMemWriteReport(a_szFilename);
}

void OsMemConfigureReportDirectory(const char* a_szDirectory)
{
    OsConfiguredTextSet(&s_osconfiguredReportDirectory, a_szDirectory);
}
