// Machine and system facts (stub until the section is written).
#include "os_plat.h"
#include "os_win32.h"

bool OsPlatMemoryStatusGet(OsPlatMemoryStatus* a_posplatmemorystatus)
{
    *a_posplatmemorystatus = OsPlatMemoryStatus{};
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
bool OsPlatMemoryTotalsGet(OsPlatMemoryStatus* a_posplatmemorystatus)
{
    *a_posplatmemorystatus = OsPlatMemoryStatus{};
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
bool OsPlatSystemFactsGet(OsPlatSystemFacts* a_pfacts)
{
    *a_pfacts = OsPlatSystemFacts{};
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
bool OsPlatMachineFactsGet(OsPlatSystemFacts* a_pfacts)
{
    *a_pfacts = OsPlatSystemFacts{};
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
bool OsPlatOsVersionGet(OsPlatOsVersion* a_posversion)
{
    *a_posversion = OsPlatOsVersion{};
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
int32_t OsPlatCpuCount()
{
    return 1;
}
bool OsPlatAffinityGet(uint64_t* a_pu64Process, uint64_t* a_pu64System)
{
    *a_pu64Process = 1;
    *a_pu64System = 1;
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
bool OsPlatCpuid(uint32_t, uint32_t, uint32_t a_au32Regs[4])
{
    for (int i = 0; i < 4; ++i)
        a_au32Regs[i] = 0;
    return false;
}
void OsPlatCpuMhzGet(int32_t* a_alMhz, int32_t a_lCount)
{
    for (int32_t l = 0; l < a_lCount; ++l)
        a_alMhz[l] = -1;
}
