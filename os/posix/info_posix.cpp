// Facts about the machine and the operating system: processors, affinity, memory, version.
#include <cpuid.h>
#include <climits>
#include <cstdio>
#include <sched.h>
#include <cstdlib>
#include <cstring>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

namespace
{

// Size of the user address space of a 64-bit process (47 bits).
constexpr int64_t OS_POSIX_USER_SPACE = int64_t{1} << 47;

// "<key>: <number>" of a /proc file, the number as it stands (kB for meminfo); 0 when absent.
int64_t OsPosixProcNumber(const char* a_szFile, const char* a_szKey)
{
    char szText[8192];
    const char* pszValue = OsPosixProcRead(a_szFile, szText, sizeof(szText))
                               ? OsPosixProcField(szText, a_szKey)
                               : nullptr;
    return pszValue == nullptr ? 0 : std::strtoll(pszValue, nullptr, 10);
}

// The first processor's clock; the first processor's block lies at the start of the file.
int32_t OsPosixMhz()
{
    char szText[4096];
    const char* pszValue = OsPosixProcRead("/proc/cpuinfo", szText, sizeof(szText))
                               ? OsPosixProcField(szText, "cpu MHz")
                               : nullptr;
    return pszValue == nullptr ? 0 : static_cast<int32_t>(std::strtod(pszValue, nullptr));
}

void OsPosixProcessor(OsPlatSystemFacts* a_pfacts)
{
#if defined(__x86_64__) || defined(__i386__)
    a_pfacts->lArchitecture = sizeof(void*) == 8 ? 9 : 0;
    a_pfacts->lProcessorType = sizeof(void*) == 8 ? 8664 : 586;
    unsigned int uEax = 0, uEbx = 0, uEcx = 0, uEdx = 0;
    if (__get_cpuid(1, &uEax, &uEbx, &uEcx, &uEdx) != 0)
    {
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

// Root, or a process holding the capability to override file access checks, counts as high.
bool OsPosixIntegrityHigh()
{
    if (::geteuid() == 0)
    {
        return true;
    }
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct adata[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, adata) != 0)
    {
        return false;
    }
    return (adata[CAP_DAC_OVERRIDE / 32].effective & (1u << (CAP_DAC_OVERRIDE % 32))) != 0;
}

} // namespace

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
    a_pfacts->lMachineBits = 64;
    a_pfacts->lMhz = OsPosixMhz();
    a_pfacts->i64TotalPhysical = OsPosixProcNumber("/proc/meminfo", "MemTotal") * 1024;
    a_pfacts->i64AvailablePhysical = OsPosixProcNumber("/proc/meminfo", "MemAvailable") * 1024;
    a_pfacts->i64TotalVirtual = OS_POSIX_USER_SPACE;
    a_pfacts->i64AvailableVirtual =
        OS_POSIX_USER_SPACE - OsPosixProcNumber("/proc/self/status", "VmSize") * 1024;
    if (a_pfacts->i64TotalPhysical > 0)
    {
        a_pfacts->lMemoryLoad = static_cast<int32_t>(100 - a_pfacts->i64AvailablePhysical * 100 /
                                                               a_pfacts->i64TotalPhysical);
    }
    a_pfacts->bIntegrityHigh = OsPosixIntegrityHigh();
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
