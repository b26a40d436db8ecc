// Spin lock on a 32-bit word: compare-exchange to take it, a release store to free it, and a
// yield of the time slice between attempts. The word may be shared between processes, so the
// operations are lock-free atomics on the word itself, not on a wrapper object.
#include "os_cossync.h"

#include "os_plat.h"

namespace
{

bool OsSpinAttempt(volatile int32_t* a_plLock)
{
    int32_t lExpected = 0;
    return __atomic_compare_exchange_n(a_plLock, &lExpected, 1, false, __ATOMIC_ACQUIRE,
                                       __ATOMIC_RELAXED);
}

} // namespace

void OsSpinLock(volatile int32_t* a_plLock)
{
    while (!OsSpinAttempt(a_plLock))
    {
        OsPlatYield();
    }
}

EOSSTS OsSpinTryLock(volatile int32_t* a_plLock)
{
    return OsSpinAttempt(a_plLock) ? OS_STS_SUCCESS : OS_STS_BUSY;
}

void OsSpinUnlock(volatile int32_t* a_plLock)
{
    __atomic_store_n(a_plLock, 0, __ATOMIC_RELEASE);
}
