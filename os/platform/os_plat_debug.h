// Platform seam, section "debug": the debugger question and hardware breakpoints on threads.
#pragma once

#include <cstddef>
#include <cstdint>

// True when a debugger (a tracer) is attached to the process.
bool OsPlatDebuggerPresent();
enum EOSPLATHWBP : int32_t
{
    OS_PLATHWBP_PLACED = 0,
    OS_PLATHWBP_FULL = 1,   // all four slots of the thread are in use
    OS_PLATHWBP_REFUSED = 2 // the system refused (permissions, no such thread, no support)
};
// Places a breakpoint in the first free of four slots. a_u32Access: 0 execute, 1 read or
// write, 2 write (others: execute); a_u32Length: 0..3 for 1, 2, 4, 8 bytes (others: 1).
EOSPLATHWBP OsPlatHwBpPlace(uint64_t a_u64ThreadId, uintptr_t a_uAddress, uint32_t a_u32Access,
                            uint32_t a_u32Length, uint32_t* a_pu32Slot);
bool OsPlatHwBpRemove(uint64_t a_u64ThreadId, uint32_t a_u32Slot);
