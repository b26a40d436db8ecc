// Shared by both platform layers, section "info": the record of what stays while the process
// runs, and the results of its reads. Platform-free and without system calls; for the layers
// only.
#pragma once

#include <cstdint>

#include "os_plat_info.h"

// Processors whose clock the machine's record keeps; the clocks of any further ones are read
// anew when asked.
constexpr int32_t OS_PLATINFO_CLOCKS = 256;

// What stays while the process runs, read once. Each error is the system's of its read, 0 when
// it succeeded.
struct OsPlatMachine
{
    OsPlatSystemFacts facts;   // without the process's affinity and the memory in use
    OsPlatMemoryStatus totals; // the totals only
    int32_t alMhz[OS_PLATINFO_CLOCKS];
    int32_t lClocksError;
    int32_t lTotalsError;
};

// Records the error of a read made once as the calling thread's last system error; true when
// the read succeeded.
bool OsPlatInfoKnownResult(int32_t a_lError);
// Keeps the clocks' read: its error, and the first processor's clock in the facts (0 when none
// is known).
void OsPlatMachineKeepClocks(OsPlatMachine* a_pmachine, int32_t a_lError);
// Keeps the totals of a memory status (the available figures and the load stay zero) in the
// record and in its facts, with the error of their read.
void OsPlatMachineKeepTotals(OsPlatMachine* a_pmachine, const OsPlatMemoryStatus& a_status,
                             int32_t a_lError);
// The clocks of processors 0 to a_lCount - 1 (at most OS_PLATINFO_CLOCKS) as the record keeps
// them, with the error of their read recorded.
void OsPlatMachineClocksGet(const OsPlatMachine& a_machine, int32_t* a_alMhz, int32_t a_lCount);
