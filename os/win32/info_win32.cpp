// Facts about the machine and the operating system: processors, affinity, memory, version. What
// stays while the process runs is read once, on first use; the memory in use and the process's
// affinity are read anew on every call.
#include <cstdio>
#include <cstring>

#include "os_plat.h"
#include "os_plat_info_common.h"
#include "os_win32.h"

namespace
{

// The registry key of each processor: its number follows.
const char c_szWin32ProcessorKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\";

int32_t OsWin32Error(bool a_bOk)
{
    return a_bOk ? 0 : static_cast<int32_t>(::GetLastError());
}

int64_t OsWin32Int64(DWORDLONG a_dwl)
{
    return a_dwl > static_cast<DWORDLONG>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(a_dwl);
}

// The memory figures of the machine and of the process, as they are now.
bool OsWin32MemoryRead(OsPlatMemoryStatus* a_pstatus)
{
    std::memset(a_pstatus, 0, sizeof(*a_pstatus));
    MEMORYSTATUSEX msex = {};
    msex.dwLength = sizeof(msex);
    if (!::GlobalMemoryStatusEx(&msex))
    {
        return OsWin32Result(false);
    }
    a_pstatus->lMemoryLoad = static_cast<int32_t>(msex.dwMemoryLoad);
    a_pstatus->i64TotalPhysical = OsWin32Int64(msex.ullTotalPhys);
    a_pstatus->i64AvailablePhysical = OsWin32Int64(msex.ullAvailPhys);
    a_pstatus->i64TotalPageFile = OsWin32Int64(msex.ullTotalPageFile);
    a_pstatus->i64AvailablePageFile = OsWin32Int64(msex.ullAvailPageFile);
    a_pstatus->i64TotalVirtual = OsWin32Int64(msex.ullTotalVirtual);
    a_pstatus->i64AvailableVirtual = OsWin32Int64(msex.ullAvailVirtual);
    return OsWin32ErrorResult(ERROR_SUCCESS);
}

// The clocks of processors 0 to a_lCount - 1 from the registry's description of each processor,
// -1 where it gives none. False when not even the first processor's can be read.
bool OsWin32ClocksRead(int32_t* a_alMhz, int32_t a_lCount)
{
    for (int32_t l = 0; l < a_lCount; ++l)
    {
        a_alMhz[l] = -1;
    }
    int32_t lFirstError = 0;
    for (int32_t l = 0; l < a_lCount; ++l)
    {
        char szKey[sizeof(c_szWin32ProcessorKey) + 12];
        std::snprintf(szKey, sizeof(szKey), "%s%d", c_szWin32ProcessorKey, static_cast<int>(l));
        OsWin32Wide wszKey(szKey);
        HKEY hkey = nullptr;
        LSTATUS lStatus =
            g_oswin32sys.pfnRegOpenKeyExW(HKEY_LOCAL_MACHINE, wszKey.Get(), 0, KEY_READ, &hkey);
        if (lStatus == ERROR_SUCCESS)
        {
            DWORD dwType = 0;
            DWORD dwMhz = 0;
            DWORD dwBytes = sizeof(dwMhz);
            lStatus = g_oswin32sys.pfnRegQueryValueExW(hkey, L"~MHz", nullptr, &dwType,
                                                       reinterpret_cast<BYTE*>(&dwMhz), &dwBytes);
            if (lStatus == ERROR_SUCCESS && dwType == REG_DWORD && dwBytes == sizeof(dwMhz) &&
                dwMhz <= INT32_MAX)
            {
                a_alMhz[l] = static_cast<int32_t>(dwMhz);
            }
            ::RegCloseKey(hkey);
        }
        if (l == 0)
        {
            lFirstError = static_cast<int32_t>(lStatus);
        }
        else if (lStatus == ERROR_FILE_NOT_FOUND)
        {
            break; // no more processors
        }
    }
    return OsPlatInfoKnownResult(lFirstError);
}

// The processor as the system describes it. The architecture codes are the system's own.
void OsWin32Processor(const SYSTEM_INFO& a_si, OsPlatSystemFacts* a_pfacts)
{
    a_pfacts->lArchitecture = a_si.wProcessorArchitecture;
    a_pfacts->u32PageSize = a_si.dwPageSize;
    a_pfacts->u64ActiveProcessorMask = static_cast<uint64_t>(a_si.dwActiveProcessorMask);
    a_pfacts->lProcessorType = static_cast<int32_t>(a_si.dwProcessorType);
    a_pfacts->lProcessorLevel = a_si.wProcessorLevel;
    a_pfacts->lProcessorRevision = a_si.wProcessorRevision;
}

// 64 for a 64-bit process, or a 32-bit one on a 64-bit system.
int32_t OsWin32MachineBits(const SYSTEM_INFO& a_si)
{
    switch (a_si.wProcessorArchitecture)
    {
    case PROCESSOR_ARCHITECTURE_AMD64:
    case PROCESSOR_ARCHITECTURE_ARM64:
    case PROCESSOR_ARCHITECTURE_IA64:
        return 64;
    default:
        return sizeof(void*) == 8 ? 64 : 32;
    }
}

// The number of processors, read once on its own: asked for far more often than the rest of the
// machine's record, which costs a registry read per processor.
int32_t OsWin32ProcessorsKnown()
{
    static const int32_t s_lCount = []
    {
        SYSTEM_INFO si;
        ::GetNativeSystemInfo(&si);
        return si.dwNumberOfProcessors < 1 ? 1 : static_cast<int32_t>(si.dwNumberOfProcessors);
    }();
    return s_lCount;
}

OsPlatMachine OsWin32MachineRead()
{
    OsPlatMachine machine = {};
    OsPlatSystemFacts& facts = machine.facts;
    SYSTEM_INFO si;
    ::GetNativeSystemInfo(&si);
    OsWin32Processor(si, &facts);
    facts.lProcessors = OsWin32ProcessorsKnown();
    facts.lProcessBits = static_cast<int32_t>(sizeof(void*) * 8);
    facts.lMachineBits = OsWin32MachineBits(si);
    DWORD_PTR dwpProcess = 0;
    DWORD_PTR dwpSystem = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &dwpProcess, &dwpSystem))
    {
        facts.u64SystemAffinity = static_cast<uint64_t>(dwpSystem);
    }
    OsWin32ClocksRead(machine.alMhz, OS_PLATINFO_CLOCKS);
    OsPlatMachineKeepClocks(&machine, OsPlatGetLastError());
    OsPlatMemoryStatus status;
    const int32_t lTotalsError = OsWin32Error(OsWin32MemoryRead(&status));
    OsPlatMachineKeepTotals(&machine, status, lTotalsError);
    return machine;
}

// The record, read by the first caller while any other waits for it.
const OsPlatMachine& OsWin32MachineKnown()
{
    static const OsPlatMachine s_machine = OsWin32MachineRead();
    return s_machine;
}

// The system's version, read once on its own: one question to the system.
struct OsWin32Version
{
    OsPlatOsVersion osversion;
    int32_t lError;
};

OsWin32Version OsWin32VersionRead()
{
    OsWin32Version version = {};
    OsPlatOsVersion& osversion = version.osversion;
    std::memcpy(osversion.szName, "windows", sizeof("windows"));
    // The version the system tells the program: a program whose manifest names no newer system
    // hears 6.2 from later ones, which the configuration's table knows as the newest it has.
    OSVERSIONINFOEXW osvi = {};
    osvi.dwOSVersionInfoSize = sizeof(osvi);
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&osvi)))
    {
        version.lError = static_cast<int32_t>(::GetLastError());
        return version;
    }
    osversion.lMajor = static_cast<int32_t>(osvi.dwMajorVersion);
    osversion.lMinor = static_cast<int32_t>(osvi.dwMinorVersion);
    osversion.lBuild = static_cast<int32_t>(osvi.dwBuildNumber);
    osversion.lPlatform = static_cast<int32_t>(osvi.dwPlatformId);
    osversion.bServer = osvi.wProductType != VER_NT_WORKSTATION;
    // The service pack's name; one that does not fit is left out rather than cut.
    osvi.szCSDVersion[sizeof(osvi.szCSDVersion) / sizeof(osvi.szCSDVersion[0]) - 1] = L'\0';
    OsWin32Narrow(osvi.szCSDVersion, osversion.szInfo, sizeof(osversion.szInfo));
    return version;
}

const OsWin32Version& OsWin32VersionKnown()
{
    static const OsWin32Version s_version = OsWin32VersionRead();
    return s_version;
}

} // namespace

bool OsPlatMemoryStatusGet(OsPlatMemoryStatus* a_posplatmemorystatus)
{
    return OsWin32MemoryRead(a_posplatmemorystatus);
}

bool OsPlatMemoryTotalsGet(OsPlatMemoryStatus* a_posplatmemorystatus)
{
    const OsPlatMachine& machine = OsWin32MachineKnown();
    *a_posplatmemorystatus = machine.totals;
    return OsPlatInfoKnownResult(machine.lTotalsError);
}

bool OsPlatMachineFactsGet(OsPlatSystemFacts* a_pfacts)
{
    *a_pfacts = OsWin32MachineKnown().facts;
    return OsWin32ErrorResult(ERROR_SUCCESS);
}

bool OsPlatOsVersionGet(OsPlatOsVersion* a_posversion)
{
    const OsWin32Version& version = OsWin32VersionKnown();
    *a_posversion = version.osversion;
    return OsPlatInfoKnownResult(version.lError);
}

int32_t OsPlatCpuCount()
{
    OsPlatSetLastError(0);
    return OsWin32ProcessorsKnown();
}

bool OsPlatAffinityGet(uint64_t* a_pu64Process, uint64_t* a_pu64System)
{
    DWORD_PTR dwpProcess = 0;
    DWORD_PTR dwpSystem = 0;
    const bool bOk = ::GetProcessAffinityMask(::GetCurrentProcess(), &dwpProcess, &dwpSystem);
    if (a_pu64Process != nullptr)
    {
        *a_pu64Process = static_cast<uint64_t>(dwpProcess);
    }
    if (a_pu64System != nullptr)
    {
        *a_pu64System = static_cast<uint64_t>(dwpSystem);
    }
    return OsWin32Result(bOk);
}

void OsPlatCpuMhzGet(int32_t* a_alMhz, int32_t a_lCount)
{
    if (a_lCount > OS_PLATINFO_CLOCKS)
    {
        OsWin32ClocksRead(a_alMhz, a_lCount);
        return;
    }
    OsPlatMachineClocksGet(OsWin32MachineKnown(), a_alMhz, a_lCount);
}
