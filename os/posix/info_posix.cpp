// Facts about the machine and the operating system: processors, affinity, memory, version.
#include <cpuid.h>
#include <climits>
#include <cstdio>
#include <sched.h>
#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

namespace
{

// Size of the user address space of a 64-bit process (47 bits).
constexpr int64_t OS_POSIX_USER_SPACE = int64_t{1} << 47;

// "<key>: <number>" of a /proc text, the number as it stands (kB for meminfo); 0 when absent.
int64_t OsPosixProcNumber(const char* a_szText, const char* a_szKey)
{
    const char* pszValue = OsPosixProcField(a_szText, a_szKey);
    return pszValue == nullptr ? 0 : std::strtoll(pszValue, nullptr, 10);
}

// Reads a file line by line in pieces, however long it is; a line longer than the piece is
// handed over cut. False when the file can not be opened or read.
template <typename Fn> bool OsPosixForEachLine(const char* a_szFile, Fn a_fnLine)
{
    const int fd = OsPosixRetry([&] { return g_osposixsys.pfnOpen(a_szFile, O_RDONLY, 0); });
    if (fd < 0)
    {
        return false;
    }
    char szPiece[4096];
    size_t sizeHeld = 0;
    for (;;)
    {
        const ssize_t sRead = OsPosixRetry(
            [&] {
                return g_osposixsys.pfnRead(fd, szPiece + sizeHeld, sizeof(szPiece) - 1 - sizeHeld);
            });
        if (sRead < 0)
        {
            OsPosixCloseKeepError(fd);
            return false;
        }
        sizeHeld += static_cast<size_t>(sRead);
        szPiece[sizeHeld] = '\0';
        char* pszLine = szPiece;
        for (char* pszEnd = std::strchr(pszLine, '\n'); pszEnd != nullptr;
             pszEnd = std::strchr(pszLine, '\n'))
        {
            *pszEnd = '\0';
            a_fnLine(pszLine);
            pszLine = pszEnd + 1;
        }
        sizeHeld = std::strlen(pszLine);
        if (sRead == 0 || sizeHeld == sizeof(szPiece) - 1)
        {
            if (sizeHeld > 0)
            {
                a_fnLine(pszLine);
            }
            sizeHeld = 0;
            if (sRead == 0)
            {
                break;
            }
        }
        std::memmove(szPiece, pszLine, sizeHeld);
    }
    g_osposixsys.pfnClose(fd);
    return true;
}

void OsPosixProcessor(OsPlatSystemFacts* a_pfacts)
{
#if defined(__x86_64__) || defined(__i386__)
    a_pfacts->lArchitecture = sizeof(void*) == 8 ? 9 : 0;
    a_pfacts->lProcessorType = sizeof(void*) == 8 ? 8664 : 586;
    uint32_t au32Regs[4] = {};
    if (OsPlatCpuid(1, 0, au32Regs))
    {
        const uint32_t uEax = au32Regs[0];
        const uint32_t u32Family = (uEax >> 8) & 0xf;
        const uint32_t u32Model =
            ((uEax >> 4) & 0xf) | (u32Family == 6 || u32Family == 15 ? ((uEax >> 12) & 0xf0) : 0);
        a_pfacts->lProcessorLevel =
            static_cast<int32_t>(u32Family == 15 ? u32Family + ((uEax >> 20) & 0xff) : u32Family);
        a_pfacts->lProcessorRevision = static_cast<int32_t>((u32Model << 8) | (uEax & 0xf));
    }
#elif defined(__aarch64__)
    a_pfacts->lArchitecture = 12;
#else
    a_pfacts->lArchitecture = 0xffff;
#endif
}

// 64 for a 64-bit process, or a 32-bit one on a 64-bit kernel.
int32_t OsPosixMachineBits()
{
    if (sizeof(void*) == 8)
    {
        return 64;
    }
    struct utsname uts;
    return ::uname(&uts) == 0 && std::strstr(uts.machine, "64") != nullptr ? 64 : 32;
}

} // namespace

bool OsPlatMemoryStatusGet(OsPlatMemoryStatus* a_posplatmemorystatus)
{
    std::memset(a_posplatmemorystatus, 0, sizeof(*a_posplatmemorystatus));
    char szMeminfo[8192];
    char szStatus[8192];
    const bool bMeminfo = OsPosixProcRead("/proc/meminfo", szMeminfo, sizeof(szMeminfo));
    const bool bStatus = OsPosixProcRead("/proc/self/status", szStatus, sizeof(szStatus));
    OsPlatMemoryStatus& status = *a_posplatmemorystatus;
    status.i64TotalPhysical = OsPosixProcNumber(szMeminfo, "MemTotal") * 1024;
    status.i64AvailablePhysical = OsPosixProcNumber(szMeminfo, "MemAvailable") * 1024;
    status.i64TotalPageFile =
        status.i64TotalPhysical + OsPosixProcNumber(szMeminfo, "SwapTotal") * 1024;
    status.i64AvailablePageFile =
        status.i64AvailablePhysical + OsPosixProcNumber(szMeminfo, "SwapFree") * 1024;
    status.i64TotalVirtual = OS_POSIX_USER_SPACE;
    status.i64AvailableVirtual = OS_POSIX_USER_SPACE - OsPosixProcNumber(szStatus, "VmSize") * 1024;
    if (status.i64TotalPhysical > 0)
    {
        status.lMemoryLoad =
            static_cast<int32_t>(100 - status.i64AvailablePhysical * 100 / status.i64TotalPhysical);
    }
    return bMeminfo && bStatus;
}

bool OsPlatSystemFactsGet(OsPlatSystemFacts* a_pfacts)
{
    std::memset(a_pfacts, 0, sizeof(*a_pfacts));
    OsPosixProcessor(a_pfacts);
    const long lPage = ::sysconf(_SC_PAGESIZE);
    a_pfacts->u32PageSize = lPage > 0 ? static_cast<uint32_t>(lPage) : 4096;
    a_pfacts->lProcessors = OsPlatCpuCount();
    OsPlatAffinityGet(&a_pfacts->u64ProcessAffinity, &a_pfacts->u64SystemAffinity);
    a_pfacts->u64ActiveProcessorMask = a_pfacts->u64SystemAffinity;
    a_pfacts->lProcessBits = static_cast<int32_t>(sizeof(void*) * 8);
    a_pfacts->lMachineBits = OsPosixMachineBits();
    int32_t lMhz = -1;
    OsPlatCpuMhzGet(&lMhz, 1);
    a_pfacts->lMhz = lMhz < 0 ? 0 : lMhz;
    OsPlatMemoryStatus status;
    OsPlatMemoryStatusGet(&status);
    a_pfacts->i64TotalPhysical = status.i64TotalPhysical;
    a_pfacts->i64AvailablePhysical = status.i64AvailablePhysical;
    a_pfacts->i64TotalVirtual = status.i64TotalVirtual;
    a_pfacts->i64AvailableVirtual = status.i64AvailableVirtual;
    a_pfacts->lMemoryLoad = status.lMemoryLoad;
    return OsPosixResult(true);
}

bool OsPlatOsVersionGet(OsPlatOsVersion* a_posversion)
{
    std::memset(a_posversion, 0, sizeof(*a_posversion));
    std::memcpy(a_posversion->szName, "linux", sizeof("linux"));
    struct utsname uts;
    if (!OsPosixResult(::uname(&uts) == 0))
    {
        return false;
    }
    // "6.18.44-suffix": major, minor and the third number as the build.
    int iMajor = 0, iMinor = 0, iBuild = 0;
    std::sscanf(uts.release, "%d.%d.%d", &iMajor, &iMinor, &iBuild);
    a_posversion->lMajor = iMajor;
    a_posversion->lMinor = iMinor;
    a_posversion->lBuild = iBuild;
    std::snprintf(a_posversion->szInfo, sizeof(a_posversion->szInfo), "%s %s", uts.release,
                  uts.machine);
    return true;
}

int32_t OsPlatCpuCount()
{
    const long lCount = ::sysconf(_SC_NPROCESSORS_ONLN);
    OsPosixResult(lCount >= 1);
    return lCount < 1 ? 1 : (lCount > INT32_MAX ? INT32_MAX : static_cast<int32_t>(lCount));
}

bool OsPlatAffinityGet(uint64_t* a_pu64Process, uint64_t* a_pu64System)
{
    uint64_t u64Process = 0;
    uint64_t u64System = 0;
    const long lConfigured = ::sysconf(_SC_NPROCESSORS_CONF);
    for (long l = 0; l < lConfigured && l < 64; ++l)
    {
        u64System |= uint64_t{1} << l;
    }
    cpu_set_t cpuset;
    CPU_ZERO(&cpuset);
    // The process's mask is the one of its first thread, whose id is the process id.
    const bool bOk = ::sched_getaffinity(::getpid(), sizeof(cpuset), &cpuset) == 0;
    for (int i = 0; bOk && i < 64; ++i)
    {
        if (CPU_ISSET(i, &cpuset))
        {
            u64Process |= uint64_t{1} << i;
        }
    }
    if (a_pu64Process != nullptr)
    {
        *a_pu64Process = u64Process;
    }
    if (a_pu64System != nullptr)
    {
        *a_pu64System = u64System;
    }
    return OsPosixResult(bOk);
}

bool OsPlatCpuid(uint32_t a_u32Leaf, uint32_t a_u32SubLeaf, uint32_t a_au32Regs[4])
{
    a_au32Regs[0] = a_au32Regs[1] = a_au32Regs[2] = a_au32Regs[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
    // The highest leaf of the range (basic or extended) the leaf belongs to bounds what may be
    // asked: a leaf above it answers with another leaf's data.
    if (static_cast<uint32_t>(__get_cpuid_max(a_u32Leaf & 0x80000000u, nullptr)) < a_u32Leaf)
    {
        return true;
    }
    __cpuid_count(a_u32Leaf, a_u32SubLeaf, a_au32Regs[0], a_au32Regs[1], a_au32Regs[2],
                  a_au32Regs[3]);
    return true;
#else
    (void)a_u32Leaf;
    (void)a_u32SubLeaf;
    return false;
#endif
}

void OsPlatCpuMhzGet(int32_t* a_alMhz, int32_t a_lCount)
{
    for (int32_t l = 0; l < a_lCount; ++l)
    {
        a_alMhz[l] = -1;
    }
    // Each processor's block starts with "processor : <n>"; its clock is "cpu MHz : <value>".
    long lProcessor = -1;
    const bool bRead =
        OsPosixForEachLine("/proc/cpuinfo",
                           [&](const char* a_szLine)
                           {
                               const char* pszValue = OsPosixProcField(a_szLine, "processor");
                               if (pszValue != nullptr)
                               {
                                   lProcessor = std::strtol(pszValue, nullptr, 10);
                                   return;
                               }
                               pszValue = OsPosixProcField(a_szLine, "cpu MHz");
                               if (pszValue != nullptr && lProcessor >= 0 && lProcessor < a_lCount)
                               {
                                   a_alMhz[lProcessor] =
                                       static_cast<int32_t>(std::strtod(pszValue, nullptr));
                               }
                           });
    OsPosixResult(bRead);
}
