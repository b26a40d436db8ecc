// Facts about the machine and the operating system: processors, affinity, memory, version. What
// stays while the process runs is read once, on first use; the memory in use and the process's
// affinity are read anew on every call.
#include <climits>
#include <cstdio>
#include <sched.h>
#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_plat_info_common.h"
#include "os_posix.h"

namespace
{

// Size of the user address space of a 64-bit process (47 bits).
constexpr int64_t OS_POSIX_USER_SPACE = int64_t{1} << 47;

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

// The numbers after "<key>:" in the lines of a /proc file, as they stand (kB for meminfo), one
// per key; 0 for a key the file lacks. False when the file can not be read.
template <size_t N>
bool OsPosixProcNumbers(const char* a_szFile, const char* const (&a_apszKey)[N],
                        int64_t (&a_ai64Value)[N])
{
    for (int64_t& i64Value : a_ai64Value)
    {
        i64Value = 0;
    }
    return OsPosixForEachLine(a_szFile,
                              [&](const char* a_szLine)
                              {
                                  for (size_t i = 0; i < N; ++i)
                                  {
                                      const char* pszValue =
                                          OsPosixProcField(a_szLine, a_apszKey[i]);
                                      if (pszValue != nullptr)
                                      {
                                          a_ai64Value[i] = std::strtoll(pszValue, nullptr, 10);
                                          return;
                                      }
                                  }
                              });
}

// The clocks of processors 0 to a_lCount - 1, -1 where none is given: each processor's block
// starts with "processor : <n>"; its clock is "cpu MHz : <value>". False when the file can not be
// read.
bool OsPosixClocksRead(int32_t* a_alMhz, int32_t a_lCount)
{
    for (int32_t l = 0; l < a_lCount; ++l)
    {
        a_alMhz[l] = -1;
    }
    long lProcessor = -1;
    return OsPosixForEachLine(
        "/proc/cpuinfo",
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
                a_alMhz[lProcessor] = static_cast<int32_t>(std::strtod(pszValue, nullptr));
            }
        });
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

// The system's version, read once on its own: one question to the system.
struct OsPosixVersion
{
    OsPlatOsVersion osversion;
    int32_t lError;
};

int32_t OsPosixError(bool a_bOk)
{
    return a_bOk ? 0 : errno;
}

// The number of processors online, read once on its own: asked for far more often than the rest
// of the machine's record, which costs several files to read.
struct OsPosixProcessors
{
    int32_t lCount;
    int32_t lError;
};

OsPosixProcessors OsPosixProcessorsRead()
{
    const long lCount = ::sysconf(_SC_NPROCESSORS_ONLN);
    return {lCount < 1 ? 1 : (lCount > INT32_MAX ? INT32_MAX : static_cast<int32_t>(lCount)),
            OsPosixError(lCount >= 1)};
}

const OsPosixProcessors& OsPosixProcessorsKnown()
{
    static const OsPosixProcessors s_processors = OsPosixProcessorsRead();
    return s_processors;
}

void OsPosixMachineProcessors(OsPlatMachine* a_pmachine)
{
    OsPlatSystemFacts& facts = a_pmachine->facts;
    OsPosixProcessor(&facts);
    const long lPage = ::sysconf(_SC_PAGESIZE);
    facts.u32PageSize = lPage > 0 ? static_cast<uint32_t>(lPage) : 4096;
    facts.lProcessors = OsPosixProcessorsKnown().lCount;
    const long lConfigured = ::sysconf(_SC_NPROCESSORS_CONF);
    for (long l = 0; l < lConfigured && l < 64; ++l)
    {
        facts.u64SystemAffinity |= uint64_t{1} << l;
    }
    facts.u64ActiveProcessorMask = facts.u64SystemAffinity;
    facts.lProcessBits = static_cast<int32_t>(sizeof(void*) * 8);
    facts.lMachineBits = OsPosixMachineBits();
    OsPlatMachineKeepClocks(a_pmachine,
                            OsPosixError(OsPosixClocksRead(a_pmachine->alMhz, OS_PLATINFO_CLOCKS)));
}

void OsPosixMachineTotals(OsPlatMachine* a_pmachine)
{
    static const char* const c_apszKey[] = {"MemTotal", "SwapTotal"};
    int64_t ai64Value[2];
    const bool bRead = OsPosixProcNumbers("/proc/meminfo", c_apszKey, ai64Value);
    const int32_t lError = OsPosixError(bRead);
    OsPlatMemoryStatus totals = {};
    totals.i64TotalPhysical = ai64Value[0] * 1024;
    totals.i64TotalPageFile = totals.i64TotalPhysical + ai64Value[1] * 1024;
    totals.i64TotalVirtual = OS_POSIX_USER_SPACE;
    OsPlatMachineKeepTotals(a_pmachine, totals, lError);
}

OsPosixVersion OsPosixVersionRead()
{
    OsPosixVersion version = {};
    OsPlatOsVersion& osversion = version.osversion;
    std::memcpy(osversion.szName, "linux", sizeof("linux"));
    struct utsname uts;
    version.lError = OsPosixError(::uname(&uts) == 0);
    if (version.lError != 0)
    {
        return version;
    }
    // "6.18.44-suffix": major, minor and the third number as the build; what is missing is 0.
    int32_t* const aplPart[] = {&osversion.lMajor, &osversion.lMinor, &osversion.lBuild};
    const char* psz = uts.release;
    for (int32_t* plPart : aplPart)
    {
        char* pszEnd = nullptr;
        const long lPart = std::strtol(psz, &pszEnd, 10);
        if (pszEnd == psz)
        {
            break;
        }
        *plPart = static_cast<int32_t>(lPart);
        if (*pszEnd != '.')
        {
            break;
        }
        psz = pszEnd + 1;
    }
    std::snprintf(osversion.szInfo, sizeof(osversion.szInfo), "%s %s", uts.release, uts.machine);
    return version;
}

const OsPosixVersion& OsPosixVersionKnown()
{
    static const OsPosixVersion s_version = OsPosixVersionRead();
    return s_version;
}

OsPlatMachine OsPosixMachineRead()
{
    OsPlatMachine machine = {};
    OsPosixMachineProcessors(&machine);
    OsPosixMachineTotals(&machine);
    return machine;
}

// The record, read by the first caller while any other waits for it.
const OsPlatMachine& OsPosixMachineKnown()
{
    static const OsPlatMachine s_machine = OsPosixMachineRead();
    return s_machine;
}

} // namespace

bool OsPlatMemoryStatusGet(OsPlatMemoryStatus* a_posplatmemorystatus)
{
    std::memset(a_posplatmemorystatus, 0, sizeof(*a_posplatmemorystatus));
    static const char* const c_apszMeminfo[] = {"MemTotal", "MemAvailable", "SwapTotal",
                                                "SwapFree"};
    static const char* const c_apszStatus[] = {"VmSize"};
    int64_t ai64Meminfo[4];
    int64_t ai64Status[1];
    const bool bMeminfo = OsPosixProcNumbers("/proc/meminfo", c_apszMeminfo, ai64Meminfo);
    const int32_t lMeminfoError = OsPosixError(bMeminfo);
    const bool bStatus = OsPosixProcNumbers("/proc/self/status", c_apszStatus, ai64Status);
    OsPlatMemoryStatus& status = *a_posplatmemorystatus;
    status.i64TotalPhysical = ai64Meminfo[0] * 1024;
    status.i64AvailablePhysical = ai64Meminfo[1] * 1024;
    status.i64TotalPageFile = status.i64TotalPhysical + ai64Meminfo[2] * 1024;
    status.i64AvailablePageFile = status.i64AvailablePhysical + ai64Meminfo[3] * 1024;
    status.i64TotalVirtual = OS_POSIX_USER_SPACE;
    status.i64AvailableVirtual = OS_POSIX_USER_SPACE - ai64Status[0] * 1024;
    if (status.i64TotalPhysical > 0)
    {
        status.lMemoryLoad =
            static_cast<int32_t>(100 - status.i64AvailablePhysical * 100 / status.i64TotalPhysical);
    }
    return bStatus ? OsPlatInfoKnownResult(lMeminfoError) : OsPosixResult(false);
}

bool OsPlatMemoryTotalsGet(OsPlatMemoryStatus* a_posplatmemorystatus)
{
    const OsPlatMachine& machine = OsPosixMachineKnown();
    *a_posplatmemorystatus = machine.totals;
    return OsPlatInfoKnownResult(machine.lTotalsError);
}

bool OsPlatMachineFactsGet(OsPlatSystemFacts* a_pfacts)
{
    *a_pfacts = OsPosixMachineKnown().facts;
    return OsPosixResult(true);
}

bool OsPlatOsVersionGet(OsPlatOsVersion* a_posversion)
{
    const OsPosixVersion& version = OsPosixVersionKnown();
    *a_posversion = version.osversion;
    return OsPlatInfoKnownResult(version.lError);
}

int32_t OsPlatCpuCount()
{
    const OsPosixProcessors& processors = OsPosixProcessorsKnown();
    OsPlatInfoKnownResult(processors.lError);
    return processors.lCount;
}

bool OsPlatAffinityGet(uint64_t* a_pu64Process, uint64_t* a_pu64System)
{
    uint64_t u64Process = 0;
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
        *a_pu64System = OsPosixMachineKnown().facts.u64SystemAffinity;
    }
    return OsPosixResult(bOk);
}

void OsPlatCpuMhzGet(int32_t* a_alMhz, int32_t a_lCount)
{
    if (a_lCount > OS_PLATINFO_CLOCKS)
    {
        OsPosixResult(OsPosixClocksRead(a_alMhz, a_lCount));
        return;
    }
    OsPlatMachineClocksGet(OsPosixMachineKnown(), a_alMhz, a_lCount);
}
