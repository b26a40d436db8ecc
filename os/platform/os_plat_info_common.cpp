// The machine's record and the seam's facts that both layers make of the same figures; the
// processor identification instruction, which is the compiler's on either system.
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "os_plat.h"
#include "os_plat_info_common.h"

bool OsPlatInfoKnownResult(int32_t a_lError)
{
    OsPlatSetLastError(a_lError);
    return a_lError == 0;
}

void OsPlatMachineKeepClocks(OsPlatMachine* a_pmachine, int32_t a_lError)
{
    a_pmachine->lClocksError = a_lError;
    a_pmachine->facts.lMhz = a_pmachine->alMhz[0] < 0 ? 0 : a_pmachine->alMhz[0];
}

void OsPlatMachineKeepTotals(OsPlatMachine* a_pmachine, const OsPlatMemoryStatus& a_status,
                             int32_t a_lError)
{
    OsPlatMemoryStatus& totals = a_pmachine->totals;
    totals = {};
    totals.i64TotalPhysical = a_status.i64TotalPhysical;
    totals.i64TotalPageFile = a_status.i64TotalPageFile;
    totals.i64TotalVirtual = a_status.i64TotalVirtual;
    a_pmachine->facts.i64TotalPhysical = totals.i64TotalPhysical;
    a_pmachine->facts.i64TotalVirtual = totals.i64TotalVirtual;
    a_pmachine->lTotalsError = a_lError;
}

void OsPlatMachineClocksGet(const OsPlatMachine& a_machine, int32_t* a_alMhz, int32_t a_lCount)
{
    for (int32_t l = 0; l < a_lCount; ++l)
    {
        a_alMhz[l] = a_machine.alMhz[l];
    }
    OsPlatInfoKnownResult(a_machine.lClocksError);
}

bool OsPlatSystemFactsGet(OsPlatSystemFacts* a_pfacts)
{
    OsPlatMachineFactsGet(a_pfacts);
    OsPlatAffinityGet(&a_pfacts->u64ProcessAffinity, nullptr);
    OsPlatMemoryStatus status;
    OsPlatMemoryStatusGet(&status);
    a_pfacts->i64TotalPhysical = status.i64TotalPhysical;
    a_pfacts->i64AvailablePhysical = status.i64AvailablePhysical;
    a_pfacts->i64TotalVirtual = status.i64TotalVirtual;
    a_pfacts->i64AvailableVirtual = status.i64AvailableVirtual;
    a_pfacts->lMemoryLoad = status.lMemoryLoad;
    // The facts are whatever could be read: the call as a whole does not fail.
    OsPlatSetLastError(0);
    return true;
}

bool OsPlatCpuid(uint32_t a_u32Leaf, uint32_t a_u32SubLeaf, uint32_t a_au32Regs[4])
{
    a_au32Regs[0] = a_au32Regs[1] = a_au32Regs[2] = a_au32Regs[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
    // The highest leaf of the range (basic or extended) the leaf belongs to bounds what may be
    // asked: a leaf above it answers with another leaf's data. Both are asked once: the
    // instruction is slow where a hypervisor answers it.
    static const uint32_t s_u32Basic = __get_cpuid_max(0, nullptr);
    static const uint32_t s_u32Extended = __get_cpuid_max(0x80000000u, nullptr);
    if (((a_u32Leaf & 0x80000000u) == 0 ? s_u32Basic : s_u32Extended) < a_u32Leaf)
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
