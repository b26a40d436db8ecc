// Platform seam, section "info": facts about the machine and the operating system.
#pragma once

#include <cstddef>
#include <cstdint>

// The memory figures of the machine and of the process, in bytes.
struct OsPlatMemoryStatus
{
    int32_t lMemoryLoad; // percent of physical memory in use
    int64_t i64TotalPhysical;
    int64_t i64AvailablePhysical;
    int64_t i64TotalPageFile; // what may be committed: physical memory and swap
    int64_t i64AvailablePageFile;
    int64_t i64TotalVirtual; // the process's address space
    int64_t i64AvailableVirtual;
};
// The figures as they are now.
bool OsPlatMemoryStatusGet(OsPlatMemoryStatus* a_posplatmemorystatus);
// The totals alone (physical, page file, virtual), which stay while the process runs: read once
// per process. The available figures and the load are zero.
bool OsPlatMemoryTotalsGet(OsPlatMemoryStatus* a_posplatmemorystatus);

struct OsPlatSystemFacts
{
    int32_t lArchitecture; // 0 x86, 9 x86-64, 12 ARM64, 0xffff unknown
    uint32_t u32PageSize;
    uint64_t u64ActiveProcessorMask;
    int32_t lProcessors;
    int32_t lProcessorType;
    int32_t lProcessorLevel;
    int32_t lProcessorRevision;
    int32_t lProcessBits;
    int32_t lMachineBits;
    int32_t lMhz;
    int64_t i64TotalPhysical;
    int64_t i64AvailablePhysical;
    int64_t i64TotalVirtual;
    int64_t i64AvailableVirtual;
    int32_t lMemoryLoad; // percent of physical memory in use
    uint64_t u64ProcessAffinity;
    uint64_t u64SystemAffinity;
};
// The facts with the process's affinity and the memory figures as they are now.
bool OsPlatSystemFactsGet(OsPlatSystemFacts* a_pfacts);
// The facts that stay while the process runs, read once per process: the process's affinity,
// the available memory and the load are zero.
bool OsPlatMachineFactsGet(OsPlatSystemFacts* a_pfacts);
struct OsPlatOsVersion
{
    char szName[16]; // the platform the layer runs on: "linux", "windows"
    int32_t lMajor;
    int32_t lMinor;
    int32_t lBuild;
    int32_t lPlatform;
    bool bServer; // a server edition (Windows' product type)
    char szInfo[192];
};
// Read once per process.
bool OsPlatOsVersionGet(OsPlatOsVersion* a_posversion);
// Read once per process.
int32_t OsPlatCpuCount();
// Process and system affinity masks (processors 0 to 63).
bool OsPlatAffinityGet(uint64_t* a_pu64Process, uint64_t* a_pu64System);
// Runs the processor identification instruction with the leaf and sub-leaf and stores its four
// results (eax, ebx, ecx, edx); false, and zeros, on a processor without it.
bool OsPlatCpuid(uint32_t a_u32Leaf, uint32_t a_u32SubLeaf, uint32_t a_au32Regs[4]);
// The clock in MHz of processors 0 to a_lCount - 1, as read once per process; -1 where the system
// does not tell.
void OsPlatCpuMhzGet(int32_t* a_alMhz, int32_t a_lCount);
