// The layer's one lock primitive: a spin lock on a 32-bit word (0 free, 1 taken). A zero-filled
// word is a free lock, so it can live in static storage, in an object or in shared memory. Not
// re-entrant; any thread may release it. For short critical sections only.
#pragma once

#include <cstdint>

#include "os_types.h"

void OsSpinLock(volatile int32_t* a_plLock);
EOSSTS OsSpinTryLock(volatile int32_t* a_plLock);
void OsSpinUnlock(volatile int32_t* a_plLock);
