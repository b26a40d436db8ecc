// Platform seam, section "sync": events: manual- or auto-reset, unnamed.
#pragma once

#include <cstddef>
#include <cstdint>

struct OsPlatEvent;
enum EOSPLATWAIT : int32_t
{
    OS_PLATWAIT_SIGNALLED = 0,
    OS_PLATWAIT_TIMEOUT = 1,
    OS_PLATWAIT_FAILED = 2
};
OsPlatEvent* OsPlatEventCreate(bool a_bManualReset, bool a_bInitialState);
void OsPlatEventSet(OsPlatEvent* a_pevent);
void OsPlatEventReset(OsPlatEvent* a_pevent);
// Negative milliseconds wait without limit.
EOSPLATWAIT OsPlatEventWait(OsPlatEvent* a_pevent, int32_t a_lMilliseconds);
void OsPlatEventClose(OsPlatEvent* a_pevent);
