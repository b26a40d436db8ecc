// Platform seam, section "info": facts about the machine and the operating system.
#pragma once

#include <cstddef>
#include <cstdint>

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
    bool bIntegrityHigh; // the process may override file access checks
};
bool OsPlatSystemFactsGet(OsPlatSystemFacts* a_pfacts);
struct OsPlatOsVersion
{
    char szName[16]; // the platform the layer runs on
    int32_t lMajor;
    int32_t lMinor;
    int32_t lBuild;
    int32_t lPlatform;
    char szInfo[192];
};
bool OsPlatOsVersionGet(OsPlatOsVersion* a_posversion);
int32_t OsPlatCpuCount();
// Process and system affinity masks (processors 0 to 63).
bool OsPlatAffinityGet(uint64_t* a_pu64Process, uint64_t* a_pu64System);
