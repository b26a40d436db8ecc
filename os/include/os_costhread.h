// Worker threads with a cooperative stop protocol, thread and process ids, affinity and
// hardware breakpoints.
#pragma once

#include <cstdint>

#include "os_types.h"

enum EOSTHREADSTATE : int32_t
{
    OS_THREADSTATE_RUNNING = 1,
    OS_THREADSTATE_STOPPED = 3
};

enum EOSTHREADREQUEST : int32_t
{
    OS_THREADREQUEST_RUN = 1,
    OS_THREADREQUEST_STOP = 2
};

class COsThread;
class COsThreadImpl;
struct OsPlatEvent;

// A thread procedure: receives its thread object and returns the thread's exit code.
typedef uint32_t (*OSTHREADPROC)(COsThread* a_posthread);

// One worker thread. The owner starts and stops it; the worker watches GetRequest and waits on
// the object's manual-reset event with WaitForEvent. Stop waits up to 70 seconds for the
// worker to end; a worker that does not end is detached and its object deliberately kept.
class COsThread
{
public:
    COsThread();
    ~COsThread();
    COsThread(const COsThread&) = delete;
    COsThread& operator=(const COsThread&) = delete;

    // Starts a_osthreadproc on a new thread with the object as its argument and returns once
    // the thread runs. A thread that has ended (even without Stop) is released first; a
    // thread still running refuses.
    EOSSTS Start(const char* a_szName, OSTHREADPROC a_osthreadproc, void* a_pvArg);
    // Asks the thread to stop, waits for it and releases it. From the thread itself it only
    // releases the object (never joins itself), or does nothing with a_bIgnoreSelf.
    void Stop(uint8_t a_bIgnoreSelf);
    // OS_STS_SUCCESS once the thread has ended (and is released), else OS_STS_TIMEOUT;
    // a negative time waits practically forever, 0 does not look at the thread.
    EOSSTS Wait(int32_t a_lMilliseconds);
    // 2 while the thread runs, 1 otherwise; the system's view, whatever the exit code.
    int32_t IsAlive();
    // Ends the calling thread when it is the object's own thread; refused from any other.
    void Exit();
    void* GetArg();
    EOSTHREADREQUEST GetRequest();
    EOSSTS SetRequest(EOSTHREADREQUEST a_eRequest, uint8_t a_bSignal);
    void SignalEvent(int32_t a_bOn);
    // Negative milliseconds wait without limit; a signalled event is reset after the wait.
    EOSSTS WaitForEvent(int32_t a_lMilliseconds);
    uint64_t GetThreadId();
    EOSTHREADSTATE GetState();
    int32_t GetUser();
    void SetUser(int32_t a_lUser);
    uint64_t GetAffinity();
    EOSSTS SetAffinity(uint64_t a_u64Mask);

    COsThreadImpl* m_posthreadimpl;
};

uint64_t OsThreadGetCurrentProcessId();
uint64_t OsThreadGetCurrentThreadId();
bool OsThreadExists(uint64_t a_u64ThreadId);
EOSSTS OsThreadForceAffinity(uint64_t a_u64Mask);
void OsThreadSetDefaultAffinity(uint64_t a_u64Mask);
// True when a wait of 0 ms on the event times out (a wait consumes an auto-reset signal).
bool OsHandleIsPending(OsPlatEvent* a_hHandle);

// One hardware breakpoint: a watched address in a debug slot of a thread.
struct OsHwBp
{
    uintptr_t uAddress;
    uint64_t u64ThreadId; // as given by the caller: 0 is whichever thread calls Set or Clear
    uint32_t u32Access;   // 0 execute, 1 read or write, 2 write
    uint32_t u32Length;   // 0 one byte, 1 two, 2 four, 3 eight
    uint32_t u32Slot;     // 0 to 3
    uint8_t bSet;         // 1 while placing, 0 while removing
    uint8_t bDone;        // 1 when the last placing or removing succeeded
};

// Null when the thread's four slots are in use or the system refuses.
OsHwBp* OsHwBpSet(uint64_t a_u64ThreadId, uint32_t a_u32Access, uint32_t a_u32Length,
                  uintptr_t a_uAddress);
// Removes the breakpoint, frees the record and sets *a_pposhwbp to null.
void OsHwBpClear(OsHwBp** a_pposhwbp);
