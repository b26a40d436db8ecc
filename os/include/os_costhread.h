// Worker threads with a cooperative stop protocol, thread and process ids, affinity, hardware
// breakpoints, one child process per thread object, and queries about processes and the system.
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

// Flags of COsThread::Spawn.
enum EOSSPAWN : int32_t
{
    OS_SPAWN_NOWINDOW = 0x1,   // no console window of its own (no effect on this platform)
    OS_SPAWN_NEWCONSOLE = 0x4, // a console of its own (no effect on this platform)
    OS_SPAWN_NODESKTOP = 0x10, // no desktop named for the child
    OS_SPAWN_NOQUOTES = 0x40,  // each further argument is split into words at blanks
    OS_SPAWN_CHECKSTART = 0x80 // after the start, check whether the child ended at once
};

// Integrity level of the process; the protected levels run inside a browser's protected mode.
enum EOSTHREADINTEGRITY : int32_t
{
    OS_THREADINTEGRITY_UNDEFINED = 0,
    OS_THREADINTEGRITY_PROTECTEDLOW = 1,
    OS_THREADINTEGRITY_LOW = 2,
    OS_THREADINTEGRITY_PROTECTEDMEDIUM = 3,
    OS_THREADINTEGRITY_MEDIUM = 4,
    OS_THREADINTEGRITY_PROTECTEDHIGH = 5,
    OS_THREADINTEGRITY_HIGH = 6,
    OS_THREADINTEGRITY_LAST = 7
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

    // ---- one child process per object ----
    // Starts a_szProgram with the further arguments (at most 8, ended by a null; an empty one
    // ends them too) in the program's own directory, with the process's environment. The child
    // receives an argument vector: the program path first (a_szArg0 is required but not
    // passed), then each argument byte for byte, never quoted; with OS_SPAWN_NOQUOTES each
    // argument is split into words at blanks instead. A path without a separator is looked up in
    // the search path. Refused while the previous child runs; an ended one is released first.
    EOSSTS Spawn(int32_t a_lSpawnFlags, const char* a_szProgram, const char* a_szArg0, ...)
        __attribute__((sentinel));
    // The child's handle while it runs, else 0 (and the object forgets it; an ended child is
    // reaped at once, so none is left behind).
    uint64_t GetSpawnedProcess();
    // OS_STS_SUCCESS once the child has ended (or when there is none), else OS_STS_TIMEOUT; a
    // negative time waits without limit.
    EOSSTS WaitSpawned(int32_t a_lMilliseconds);
    bool IsSpawnedRunning();
    // Ends the child at once and waits for it up to 5 seconds.
    void KillSpawned();

    COsThreadImpl* m_posthreadimpl;
};

uint64_t OsThreadGetCurrentProcessId();
uint64_t OsThreadGetCurrentThreadId();
bool OsThreadExists(uint64_t a_u64ThreadId);
EOSSTS OsThreadForceAffinity(uint64_t a_u64Mask);
void OsThreadSetDefaultAffinity(uint64_t a_u64Mask);
// True when a wait of 0 ms on the event times out (a wait consumes an auto-reset signal).
bool OsHandleIsPending(OsPlatEvent* a_hHandle);

// Finds a running process whose image name (its program file's name) holds a_szName, ignoring
// case, and gives its id (0 when not found; a_pu64ProcessId may be null). With a_bService the
// name is not used: the still-image service's process is asked for, which needs the system's
// service manager (not available on this platform: OS_STS_FAIL).
EOSSTS OsProcessFind(const char* a_szName, uint8_t a_bService, uint64_t* a_pu64ProcessId);
// Puts the machine to sleep (a_bHibernate 0) or hibernation with a wake-up a_u32Seconds ahead,
// and returns after it resumed. Needs the system's power control: not available on this
// platform, where it fails with its message.
EOSSTS OsPowerSuspend(uint8_t a_bHibernate, uint32_t a_u32Seconds);
// The integrity level of the process, computed once: high for the system's administrator or a
// process holding the right to override file access checks, else medium; never protected.
EOSTHREADINTEGRITY OsThreadGetIntegrity();
// The level's name as the log prints it ("high", "medium", ...); "undefined" out of range.
const char* OsThreadGetIntegrityName(EOSTHREADINTEGRITY a_eosthreadintegrity);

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
