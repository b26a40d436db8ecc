// Worker threads with a cooperative stop protocol, thread and process ids, affinity and
// hardware breakpoints.
#pragma once

#include <cstdint>

#include "os_types.h"

uint64_t OsThreadGetCurrentProcessId();
uint64_t OsThreadGetCurrentThreadId();
bool OsThreadExists(uint64_t a_u64ThreadId);
EOSSTS OsThreadForceAffinity(uint64_t a_u64Mask);
void OsThreadSetDefaultAffinity(uint64_t a_u64Mask);
