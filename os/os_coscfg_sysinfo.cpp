// The system information: operating-system version, processors and memory, gathered once per
// process, and its accessors by item number.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include <atomic>
#include <climits>
#include <cstring>

#include "os_coscfg.h"
#include "os_coscfgimpl.h"
#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_cossync.h"
#include "os_plat.h"

namespace
{

// Windows' platform id of the NT family, as the platform layer reports it.
constexpr int32_t OS_CFG_PLATFORM_WINNT = 2;
// The record's platform value of every system with a row in the code table.
constexpr int32_t OS_CFG_PLATFORM = 1;

// One processor, as identified on the thread that gathered.
struct OsCfgProcessor
{
    int32_t lNumber;
    // Twelve vendor characters from CPUID leaf 0 plus the terminator.
    char szVendor[13];
    int32_t lFamily;
    int32_t lModel;
    // Three CPUID leaves of 16 bytes each, 48 characters, plus the terminator.
    char szModel[49];
    int32_t lStepping;
    int32_t lMhz; // -1 when the system does not tell
    int32_t lCacheSize;
    int32_t lLevel;
    int32_t lProcessBits;
    int32_t lMachineBits;
    uint8_t bFpu;
    uint8_t bMmx;
    uint8_t bSse;
    uint8_t bSse2;
    uint8_t bSse3;
    uint8_t bSsse3;
    uint8_t bSse41;
    uint8_t bSse42;
    uint8_t bSse4a;
    uint8_t bPopcnt;
    uint8_t b3dNow;
    uint8_t bHyperThreading;
};

// Writers change this record under lLock, while the accessors read it without the lock once they
// have seen a count above 0. OsCfgInfoGather fills it and OsCfgInfoFree empties it, after which
// the next accessor gathers again.
struct OsCfgSystemInfo
{
    volatile int32_t lLock; // held while gathering or freeing
    bool bVersion;          // the system's version and name are read
    bool bGathered;         // the processors and the memory totals too
    // Published last: a count above 0 means the rest is filled.
    std::atomic<int32_t> lProcessors;
    int32_t lPlatform;
    int32_t lVersionCode;
    char szName[OS_PATH_SIZE];
    char szVersion[64];
    char szKernelVersion[64];
    char szBuild[128];
    // Owned by the record: allocated by OsCfgInfoProcessors and released by OsCfgInfoFree. Model
    // and vendor texts handed to callers point into this block.
    OsCfgProcessor* aprocessor; // count + 1 records
    OsPlatMemoryStatus memory;
};

// Static storage starts zeroed, so before the first gathering the flags are false, the count is 0
// and the texts are empty.
OsCfgSystemInfo s_oscfgsysteminfo;

// Version code and name of a Windows version of the NT family.
struct OsCfgWindowsRow
{
    int32_t lMajor;
    int32_t lMinor;  // -1: any minor version
    int32_t lServer; // -1: any product type
    EOSCFGOS eoscfgos;
    const char* szName;
};

// The first matching row wins, so exact versions must stand before the -1 row of the same major
// version. Version 6.2 passes over the 6.0, 6.1 and 6.3 rows and ends at Win8; with the {6, -1,
// -1} row moved up, 6.3 would be taken for Win8 too.
const OsCfgWindowsRow c_aoscfgwindowsrow[] = {
    {4, -1, -1, OS_CFGOS_WINNT, "WinNT"},       {5, 0, -1, OS_CFGOS_WIN2K, "Win2K"},
    {5, -1, -1, OS_CFGOS_WINXP, "WinXP"},       {6, 0, 0, OS_CFGOS_WINVISTA, "WinVista"},
    {6, 0, 1, OS_CFGOS_WIN2008, "Win2008"},     {6, 1, 0, OS_CFGOS_WIN7, "Win7"},
    {6, 1, 1, OS_CFGOS_WIN2008R2, "Win2008R2"}, {6, 3, -1, OS_CFGOS_WINBLUE, "WinBlue"},
    {6, -1, -1, OS_CFGOS_WIN8, "Win8"}};

// Reads the system's version and name into the record once (under the record's lock).
void OsCfgInfoVersion(OsCfgSystemInfo& a_info)
{
    if (a_info.bVersion)
    {
        return;
    }
    a_info.bVersion = true;
    OsPlatOsVersion osversion;
    OsPlatOsVersionGet(&osversion);
    // Two digits each for major and minor: 6.1 becomes "0601" and 10.0 becomes "1000".
    // OsCfgKernelVersionNumber later parses the copy of this text, so a change of format changes
    // that number as well.
    SStrPrintf(a_info.szVersion, sizeof(a_info.szVersion), "%02d%02d", osversion.lMajor,
               osversion.lMinor);
    SStrCpy(a_info.szKernelVersion, sizeof(a_info.szKernelVersion), a_info.szVersion);
    SStrPrintf(a_info.szBuild, sizeof(a_info.szBuild), "%d", osversion.lBuild);
    if (SStrICmp(osversion.szName, "linux") == 0)
    {
        a_info.lPlatform = OS_CFG_PLATFORM;
        a_info.lVersionCode = OS_CFGOS_LINUX;
        SStrCpy(a_info.szName, sizeof(a_info.szName), osversion.szName);
        return;
    }
    // Stays in force for a system that is not of the NT family and for an NT version without a
    // row; a matching row overwrites it.
    a_info.lVersionCode = OS_CFGOS_OTHER;
    // Outside the NT family lPlatform is left at 0, and the name is built from the version, such
    // as "WinXX0410" for 4.10.
    if (osversion.lPlatform != OS_CFG_PLATFORM_WINNT)
    {
        SStrPrintf(a_info.szName, sizeof(a_info.szName), "WinXX%02d%02d", osversion.lMajor,
                   osversion.lMinor);
        return;
    }
    // Set before the search, so an NT version without a row still reports platform 1, together
    // with the code OS_CFGOS_OTHER.
    a_info.lPlatform = OS_CFG_PLATFORM;
    // Versions from 5.1 up to the next major one count as XP.
    const int32_t lServer = osversion.bServer ? 1 : 0;
    for (const OsCfgWindowsRow& row : c_aoscfgwindowsrow)
    {
        if (row.lMajor == osversion.lMajor && (row.lMinor < 0 || row.lMinor == osversion.lMinor) &&
            (row.lServer < 0 || row.lServer == lServer))
        {
            a_info.lVersionCode = row.eoscfgos;
            SStrCpy(a_info.szName, sizeof(a_info.szName), row.szName);
            return;
        }
    }
    // No row matched: version 10.0, for example, gets the name "WinNT1000".
    SStrPrintf(a_info.szName, sizeof(a_info.szName), "WinNT%02d%02d", osversion.lMajor,
               osversion.lMinor);
}

// Gives 0 or 1, which keeps the flags distinct from the -1 of OsCfgProcessorFlag. The bit number
// must be 0 to 31, as a shift by 32 or more is undefined.
uint8_t OsCfgBit(uint32_t a_u32Register, uint32_t a_u32Bit)
{
    return static_cast<uint8_t>((a_u32Register >> a_u32Bit) & 1);
}

// Queries a leaf with ECX set to 0, which selects the first subleaf where a leaf has several.
OsCfgCpuidRecord OsCfgCpuidLeaf(uint32_t a_u32Leaf)
{
    OsCfgCpuidRecord record = {a_u32Leaf, 0, 0, 0};
    OsCfgCpuid(&record);
    return record;
}

// Vendor, signature and features of the processor that runs the calling thread.
void OsCfgIdentify(OsCfgProcessor* a_pprocessor)
{
    const OsCfgCpuidRecord leaf0 = OsCfgCpuidLeaf(0);
    // CPUID spreads the vendor text over EBX, EDX and ECX in that order; copying in the order EBX,
    // ECX, EDX would swap its last two thirds.
    std::memcpy(a_pprocessor->szVendor, &leaf0.u32Ebx, 4);
    std::memcpy(a_pprocessor->szVendor + 4, &leaf0.u32Edx, 4);
    std::memcpy(a_pprocessor->szVendor + 8, &leaf0.u32Ecx, 4);
    a_pprocessor->szVendor[12] = '\0';
    // EAX of leaf 0 is the highest standard leaf, so leaf 1 is asked for only where it exists.
    if (leaf0.u32Eax >= 1)
    {
        const OsCfgCpuidRecord leaf1 = OsCfgCpuidLeaf(1);
        // Each of the three is a four-bit field, 0 to 15. A signature of 0x6F2 gives stepping 2,
        // model 15 and family 6.
        a_pprocessor->lStepping = static_cast<int32_t>(leaf1.u32Eax & 0xf);
        a_pprocessor->lModel = static_cast<int32_t>((leaf1.u32Eax >> 4) & 0xf);
        a_pprocessor->lFamily = static_cast<int32_t>((leaf1.u32Eax >> 8) & 0xf);
        a_pprocessor->bFpu = OsCfgBit(leaf1.u32Edx, 0);
        a_pprocessor->bMmx = OsCfgBit(leaf1.u32Edx, 23);
        a_pprocessor->bSse = OsCfgBit(leaf1.u32Edx, 25);
        a_pprocessor->bSse2 = OsCfgBit(leaf1.u32Edx, 26);
        a_pprocessor->bHyperThreading = OsCfgBit(leaf1.u32Edx, 28);
        a_pprocessor->bSse3 = OsCfgBit(leaf1.u32Ecx, 0);
        a_pprocessor->bSsse3 = OsCfgBit(leaf1.u32Ecx, 9);
        a_pprocessor->bSse41 = OsCfgBit(leaf1.u32Ecx, 19);
        a_pprocessor->bSse42 = OsCfgBit(leaf1.u32Ecx, 20);
        a_pprocessor->bPopcnt = OsCfgBit(leaf1.u32Ecx, 23);
    }
    // EAX of this leaf is the highest extended leaf. Each block below checks it against the last
    // leaf it reads, and a value under 0x80000001 skips them all.
    const uint32_t u32Extended = OsCfgCpuidLeaf(0x80000000u).u32Eax;
    if (u32Extended >= 0x80000001u)
    {
        const OsCfgCpuidRecord leaf = OsCfgCpuidLeaf(0x80000001u);
        a_pprocessor->bSse4a = OsCfgBit(leaf.u32Ecx, 6);
        a_pprocessor->b3dNow = OsCfgBit(leaf.u32Edx, 31);
    }
    if (u32Extended >= 0x80000004u)
    {
        // Zeroed and one byte longer than the 48 copied, so the text is terminated even when the
        // processor fills every byte.
        char szBrand[49] = {};
        for (uint32_t u32 = 0; u32 < 3; ++u32)
        {
            const OsCfgCpuidRecord leaf = OsCfgCpuidLeaf(0x80000002u + u32);
            // Copies the record as raw bytes, so it relies on the record being exactly the four
            // registers in the order EAX, EBX, ECX, EDX, without padding.
            std::memcpy(szBrand + u32 * 16, &leaf, 16);
        }
        // The brand text may be padded with blanks in front, so the copy starts behind them.
        SStrCpy(a_pprocessor->szModel, sizeof(a_pprocessor->szModel), SStrSkipSpace(szBrand));
    }
    if (u32Extended >= 0x80000006u)
    {
        // The upper 16 bits of ECX give the second-level cache size in kilobytes: 0x01006040
        // yields 0x100, that is 256.
        a_pprocessor->lCacheSize = static_cast<int32_t>(OsCfgCpuidLeaf(0x80000006u).u32Ecx >> 16);
    }
}

// Fills the processor table; false (and no table) when it can not be had.
bool OsCfgInfoProcessors(OsCfgSystemInfo& a_info, int32_t* a_plCount)
{
    OsPlatSystemFacts facts;
    OsPlatMachineFactsGet(&facts);
    const int32_t lCount = facts.lProcessors;
    const size_t sizeRecords = static_cast<size_t>(lCount) + 1;
    a_info.aprocessor =
        static_cast<OsCfgProcessor*>(OsPlatMemHeapAlloc(sizeRecords * sizeof(OsCfgProcessor)));
    int32_t* alMhz = static_cast<int32_t*>(OsPlatMemHeapAlloc(sizeRecords * sizeof(int32_t)));
    // A useless count and a failed allocation share this exit. Either pointer may be null here, so
    // OsPlatMemHeapFree has to accept null.
    if (lCount <= 0 || a_info.aprocessor == nullptr || alMhz == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "OsMemAlloc failed...");
        OsPlatMemHeapFree(a_info.aprocessor);
        OsPlatMemHeapFree(alMhz);
        // Cleared so that a later OsCfgInfoFree does not release the same block twice.
        a_info.aprocessor = nullptr;
        return false;
    }
    // Identification runs once, on the calling thread, and its result serves as the template for
    // every processor; the records differ just in number and clock rate.
    OsCfgProcessor& processor0 = a_info.aprocessor[0];
    OsCfgIdentify(&processor0);
    // The width of this build's pointers: 64 in a 64-bit build. A fixed 32 was right only for
    // the 32-bit program this layer once was; here it would tell callers the wrong word size.
    processor0.lProcessBits = facts.lProcessBits;
    processor0.lMachineBits = facts.lMachineBits;
    OsPlatCpuMhzGet(alMhz, lCount);
    for (int32_t l = 0; l < lCount; ++l)
    {
        // The whole-record copy must come first, since it would overwrite the number and clock
        // rate set below. For index 0 it copies the record onto itself.
        a_info.aprocessor[l] = processor0;
        a_info.aprocessor[l].lNumber = l;
        a_info.aprocessor[l].lMhz = alMhz[l];
    }
    OsPlatMemHeapFree(alMhz);
    *a_plCount = lCount;
    return true;
}

// The record of a processor, gathering first; null (logged) for an index out of range.
const OsCfgProcessor* OsCfgInfoProcessor(int32_t a_lProcessor)
{
    // The acquire load pairs with the release store in OsCfgInfoGather: whoever sees a count above
    // 0 also sees the finished table, without taking the lock.
    if (s_oscfgsysteminfo.lProcessors.load(std::memory_order_acquire) == 0)
    {
        OsCfgInfoGather();
    }
    // Read again because gathering may have failed. The count is then still 0 and every index is
    // refused, 0 included.
    const int32_t lCount = s_oscfgsysteminfo.lProcessors.load(std::memory_order_acquire);
    if (a_lProcessor < 0 || a_lProcessor >= lCount)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "Unsupported...%d >= %d", a_lProcessor, lCount);
        return nullptr;
    }
    // The pointer leads into the shared table and is good until OsCfgInfoFree.
    return &s_oscfgsysteminfo.aprocessor[a_lProcessor];
}

void OsCfgInfoUnsupported(EOSCFGINFO a_eoscfginfo)
{
    OSLOG(OS_LOGFLAG_ASSERT, "Unsupported...%d", static_cast<int32_t>(a_eoscfginfo));
}

// The flag items of a processor; -1 for a number that is no flag.
int32_t OsCfgProcessorFlag(const OsCfgProcessor& a_processor, EOSCFGINFO a_eoscfginfo)
{
    switch (a_eoscfginfo)
    {
    case OS_CFGINFO_CPU_IS_FPU:
        return a_processor.bFpu;
    case OS_CFGINFO_CPU_IS_MMX:
        return a_processor.bMmx;
    case OS_CFGINFO_CPU_IS_SSE:
        return a_processor.bSse;
    case OS_CFGINFO_CPU_IS_SSE2:
        return a_processor.bSse2;
    case OS_CFGINFO_CPU_IS_SSE3:
        return a_processor.bSse3;
    case OS_CFGINFO_CPU_IS_SSE41:
        return a_processor.bSse41;
    case OS_CFGINFO_CPU_IS_SSE42:
        return a_processor.bSse42;
    case OS_CFGINFO_CPU_IS_SSE4A:
        return a_processor.bSse4a;
    case OS_CFGINFO_CPU_IS_POPCNT:
        return a_processor.bPopcnt;
    case OS_CFGINFO_CPU_IS_3DNOW:
        return a_processor.b3dNow;
    case OS_CFGINFO_CPU_IS_HYPERTHREADING:
        return a_processor.bHyperThreading;
    default:
        // No flag can have this value, so callers can tell an unknown item from a feature that is
        // absent.
        return -1;
    }
}

// The decimal value of the kernel version text, one leading '0' ignored.
int32_t OsCfgKernelVersionNumber()
{
    // "0601" gives 601 and "1000" gives 1000; an empty text gives 0.
    const char* psz = s_oscfgsysteminfo.szKernelVersion;
    psz += *psz == '0' ? 1 : 0;
    int32_t lValue = 0;
    // The limit is 214748355, so the largest value that still takes a digit becomes at most
    // 2147483549, which fits into 32 bits. Parsing also ends at the first character that is no
    // digit.
    for (; *psz >= '0' && *psz <= '9' && lValue < INT32_MAX / 10 - 9; ++psz)
    {
        lValue = lValue * 10 + (*psz - '0');
    }
    return lValue;
}

// The memory figures as they are now.
OsPlatMemoryStatus OsCfgMemoryNow()
{
    OsPlatMemoryStatus status;
    OsPlatMemoryStatusGet(&status);
    return status;
}

} // namespace

// Threads that arrive together queue on the lock; the first does the work and the others find
// bGathered set and leave.
void OsCfgInfoGather()
{
    OsCfgSystemInfo& info = s_oscfgsysteminfo;
    OsSpinLock(&info.lLock);
    OsCfgInfoVersion(info);
    if (!info.bGathered)
    {
        // Set before the attempt, so a failure is not retried by each accessor call; the count
        // stays 0 until OsCfgInfoFree clears this flag.
        info.bGathered = true;
        int32_t lCount = 0;
        if (OsCfgInfoProcessors(info, &lCount))
        {
            // The record keeps the totals; what is available is read when asked.
            OsPlatMemoryTotalsGet(&info.memory);
            // Must remain the last write: readers without the lock take the table, the version
            // data and the memory totals as complete from here on.
            info.lProcessors.store(lCount, std::memory_order_release);
        }
    }
    OsSpinUnlock(&info.lLock);
}

const char* OsCfgInfoOsName()
{
    // The version alone costs one question to the system; the processors cost several files.
    OsCfgSystemInfo& info = s_oscfgsysteminfo;
    OsSpinLock(&info.lLock);
    OsCfgInfoVersion(info);
    OsSpinUnlock(&info.lLock);
    // Points into the static record, so the address stays valid after the unlock, but
    // OsCfgInfoFree empties the text.
    return info.szName;
}

// Callers must be finished with processor records and with model and vendor texts, because these
// live in the block released here.
void OsCfgInfoFree()
{
    OsCfgSystemInfo& info = s_oscfgsysteminfo;
    OsSpinLock(&info.lLock);
    // Withdrawn before the table goes, so an accessor starting now sees 0, calls OsCfgInfoGather
    // and waits there for the lock.
    info.lProcessors.store(0, std::memory_order_release);
    OsPlatMemHeapFree(info.aprocessor);
    info.aprocessor = nullptr;
    // Clearing both flags lets the next request read everything afresh.
    info.bGathered = false;
    info.bVersion = false;
    info.lPlatform = 0;
    info.lVersionCode = 0;
    info.szName[0] = info.szVersion[0] = info.szKernelVersion[0] = info.szBuild[0] = '\0';
    info.memory = {};
    OsSpinUnlock(&info.lLock);
}

// A result of 0 means that the feature is absent, the index is out of range or the item is no
// flag; the last two are logged.
int32_t OsCfgInfoFlag(EOSCFGINFO a_eoscfginfo, int32_t a_lProcessor)
{
    const OsCfgProcessor* pprocessor = OsCfgInfoProcessor(a_lProcessor);
    if (pprocessor == nullptr)
    {
        return 0;
    }
    // SSSE3 came after these accessors and is served by the 64-bit one only.
    const int32_t lFlag = a_eoscfginfo == OS_CFGINFO_CPU_IS_SSSE3
                              ? -1
                              : OsCfgProcessorFlag(*pprocessor, a_eoscfginfo);
    if (lFlag < 0)
    {
        OsCfgInfoUnsupported(a_eoscfginfo);
        return 0;
    }
    return lFlag;
}

// The processor index is checked for system-wide items too, so even the platform or the memory
// load comes back as 0 for a bad index.
int32_t OsCfgInfoNumber(EOSCFGINFO a_eoscfginfo, int32_t a_lProcessor)
{
    const OsCfgProcessor* pprocessor = OsCfgInfoProcessor(a_lProcessor);
    if (pprocessor == nullptr)
    {
        return 0;
    }
    const OsCfgProcessor& processor = *pprocessor;
    switch (a_eoscfginfo)
    {
    case OS_CFGINFO_OS_KERNELVERSIONSTRING:
        // This text item has a numeric form here, whereas OsCfgInfoNumber64 refuses it.
        return OsCfgKernelVersionNumber();
    case OS_CFGINFO_RESERVED5:
    case OS_CFGINFO_RESERVED6:
        return 0;
    case OS_CFGINFO_OS_PLATFORM:
        return s_oscfgsysteminfo.lPlatform;
    case OS_CFGINFO_OS_VERSIONCODE:
        return s_oscfgsysteminfo.lVersionCode;
    case OS_CFGINFO_MEM_LOAD:
        return OsCfgMemoryNow().lMemoryLoad;
    case OS_CFGINFO_CPU_CACHESIZE:
        return processor.lCacheSize;
    case OS_CFGINFO_CPU_FAMILY:
        return processor.lFamily;
    case OS_CFGINFO_CPU_LEVEL:
        return processor.lLevel;
    case OS_CFGINFO_CPU_MODEL:
        return processor.lModel;
    case OS_CFGINFO_CPU_MHZ:
        return processor.lMhz;
    case OS_CFGINFO_CPU_STEPPING:
        return processor.lStepping;
    case OS_CFGINFO_CPU_TOTAL:
        return s_oscfgsysteminfo.lProcessors.load(std::memory_order_acquire);
    case OS_CFGINFO_CPU_PROCESSBITS:
        return processor.lProcessBits;
    case OS_CFGINFO_CPU_MACHINEBITS:
        return processor.lMachineBits;
    default:
        break;
    }
    // Whatever the switch did not serve is tried as a feature flag before it is logged as
    // unsupported.
    const int32_t lFlag =
        a_eoscfginfo == OS_CFGINFO_CPU_IS_SSSE3 ? -1 : OsCfgProcessorFlag(processor, a_eoscfginfo);
    if (lFlag < 0)
    {
        OsCfgInfoUnsupported(a_eoscfginfo);
        return 0;
    }
    return lFlag;
}

int64_t OsCfgInfoNumber64(EOSCFGINFO a_eoscfginfo, int32_t a_lProcessor)
{
    const OsCfgProcessor* pprocessor = OsCfgInfoProcessor(a_lProcessor);
    if (pprocessor == nullptr)
    {
        return 0;
    }
    // Totals come from the record as gathered, while the available amounts are asked of the system
    // on each call.
    const OsPlatMemoryStatus& memory = s_oscfgsysteminfo.memory;
    switch (a_eoscfginfo)
    {
    case OS_CFGINFO_MEM_TOTALPHYSICAL:
        return memory.i64TotalPhysical;
    case OS_CFGINFO_MEM_AVAILABLEPHYSICAL:
        return OsCfgMemoryNow().i64AvailablePhysical;
    case OS_CFGINFO_MEM_TOTALVIRTUAL:
        return memory.i64TotalVirtual;
    case OS_CFGINFO_MEM_AVAILABLEVIRTUAL:
        return OsCfgMemoryNow().i64AvailableVirtual;
    case OS_CFGINFO_MEM_TOTALPAGEFILE:
        return memory.i64TotalPageFile;
    case OS_CFGINFO_MEM_AVAILABLEPAGEFILE:
        return OsCfgMemoryNow().i64AvailablePageFile;
    case OS_CFGINFO_CPU_IS_SSSE3:
        return pprocessor->bSsse3;
    // Refused here explicitly, since the default branch would pass them on and OsCfgInfoNumber
    // would answer the kernel version with a number.
    case OS_CFGINFO_OS_BUILDSTRING:
    case OS_CFGINFO_OS_NAMESTRING:
    case OS_CFGINFO_OS_VERSIONSTRING:
    case OS_CFGINFO_OS_KERNELVERSIONSTRING:
    case OS_CFGINFO_CPU_MODELSTRING:
    case OS_CFGINFO_CPU_VENDORSTRING:
        OsCfgInfoUnsupported(a_eoscfginfo);
        return 0;
    default:
        // All remaining items fit into 32 bits and are widened from the other accessor, which
        // looks up the processor again.
        return OsCfgInfoNumber(a_eoscfginfo, a_lProcessor);
    }
}

// Returns null for a bad index or an item without text. System texts lie in the static record,
// model and vendor texts in the heap table, so the latter end with OsCfgInfoFree.
const char* OsCfgInfoText(EOSCFGINFO a_eoscfginfo, int32_t a_lProcessor)
{
    const OsCfgProcessor* pprocessor = OsCfgInfoProcessor(a_lProcessor);
    if (pprocessor == nullptr)
    {
        return nullptr;
    }
    switch (a_eoscfginfo)
    {
    case OS_CFGINFO_OS_BUILDSTRING:
        return s_oscfgsysteminfo.szBuild;
    case OS_CFGINFO_OS_NAMESTRING:
        return s_oscfgsysteminfo.szName;
    case OS_CFGINFO_OS_VERSIONSTRING:
        return s_oscfgsysteminfo.szVersion;
    case OS_CFGINFO_OS_KERNELVERSIONSTRING:
        return s_oscfgsysteminfo.szKernelVersion;
    case OS_CFGINFO_CPU_MODELSTRING:
        return pprocessor->szModel;
    case OS_CFGINFO_CPU_VENDORSTRING:
        return pprocessor->szVendor;
    default:
        OsCfgInfoUnsupported(a_eoscfginfo);
        return nullptr;
    }
}

// Gathers on first use; 0 means that the processor table could not be had.
int32_t OsCfgInfoProcessorCount()
{
    if (s_oscfgsysteminfo.lProcessors.load(std::memory_order_acquire) == 0)
    {
        OsCfgInfoGather();
    }
    return s_oscfgsysteminfo.lProcessors.load(std::memory_order_acquire);
}

bool OsCfgIsDebuggerPresent()
{
    return OsPlatDebuggerPresent();
}

// The record is both input and output: EAX carries the leaf and ECX the subleaf, and all four
// registers are then overwritten. It must therefore be set up again before each query.
EOSSTS OsCfgCpuid(OsCfgCpuidRecord* a_poscfgcpuidrecord)
{
    if (a_poscfgcpuidrecord == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_poscfgcpuidrecord is null...");
        return OS_STS_FAIL;
    }
    uint32_t au32Regs[4];
    const bool bDone =
        OsPlatCpuid(a_poscfgcpuidrecord->u32Eax, a_poscfgcpuidrecord->u32Ecx, au32Regs);
    *a_poscfgcpuidrecord = {au32Regs[0], au32Regs[1], au32Regs[2], au32Regs[3]};
    return bDone ? OS_STS_SUCCESS : OS_STS_FAIL;
}

// Asks the processor running the calling thread directly and neither needs nor fills the gathered
// record.
int32_t OsCfgCpuCores()
{
    // Leaf 4 describes the caches and cores; where the highest standard leaf is lower, one core is
    // assumed.
    if (OsCfgCpuidLeaf(0).u32Eax < 4)
    {
        return 1;
    }
    OsCfgCpuidRecord leaf4 = {4, 0, 0, 0};
    OsCfgCpuid(&leaf4);
    // Cache type 0 in the low bits: the processor enumerates no caches here.
    if ((leaf4.u32Eax & 0x1f) == 0)
    {
        return 1;
    }
    // The top six bits hold the number less one, so the result lies between 1 and 64: 0x1C004121
    // shifted by 26 is 7, which gives 8.
    return static_cast<int32_t>(leaf4.u32Eax >> 26) + 1;
}
