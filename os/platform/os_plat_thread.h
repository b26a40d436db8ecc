// Platform seam, section "thread": thread ids and threads.
#pragma once

#include <cstddef>
#include <cstdint>

uint64_t OsPlatThreadId();
// True when a thread with this id exists in this process.
bool OsPlatThreadIdExists(uint64_t a_u64ThreadId);
struct OsPlatThread;
typedef uint32_t (*OSPLATTHREADPROC)(void* a_pvArg);
// Creates a thread with the default stack size that is held before a_pfn(a_pvArg) until
// OsPlatThreadResume, so the creator can publish the handle before the thread's code runs.
OsPlatThread* OsPlatThreadCreate(OSPLATTHREADPROC a_pfn, void* a_pvArg);
void OsPlatThreadResume(OsPlatThread* a_pthread);
// True while the thread has not ended. Its exit code is kept apart from this state, so any
// 32-bit exit code is possible.
bool OsPlatThreadIsRunning(OsPlatThread* a_pthread);
// The exit code of a thread that has ended; false while it runs.
bool OsPlatThreadGetExitCode(OsPlatThread* a_pthread, uint32_t* a_pu32ExitCode);
// True when the calling thread is the thread behind the handle.
bool OsPlatThreadIsCurrent(OsPlatThread* a_pthread);
// Releases the handle: joins a thread that has ended; the calling thread itself, or a thread
// still running, is detached instead (forced termination is not available) and its record
// lives until that thread ends. A thread never resumed is let go without running its code.
void OsPlatThreadClose(OsPlatThread* a_pthread);
// Ends the calling thread with an exit code, unwinding its stack.
[[noreturn]] void OsPlatThreadExit(uint32_t a_u32ExitCode);
// Calls a_pfn(a_pvArg); true when it returned, false when an exception escaped it (the
// platform's own thread-exit unwinding is passed through). Processor faults are not
// exceptions on every platform and are not caught here.
bool OsPlatCallGuarded(OSPLATTHREADPROC a_pfn, void* a_pvArg, uint32_t* a_pu32Result);
// Ideal processor and affinity of a thread, or of the calling thread (null). The ideal
// processor is a preference only; values of 64 and above are refused; -1 reads as "none set".
bool OsPlatThreadSetIdealProcessor(OsPlatThread* a_pthread, uint32_t a_u32Processor);
int32_t OsPlatThreadGetIdealProcessor(OsPlatThread* a_pthread);
bool OsPlatThreadSetAffinity(OsPlatThread* a_pthread, uint64_t a_u64Mask);
