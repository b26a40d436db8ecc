// Private to the thread module and its tests: the state of a thread object, and the time
// budgets of a start and a stop. Tests shorten the budgets to exercise a start or a stop that
// runs out of time without waiting for real.
#pragma once

#include <atomic>
#include <cstdint>

#include "os_costhread.h"

class COsMem;
struct OsPlatEvent;
struct OsPlatThread;

// How long Start waits for the new thread to run (5 s) and Stop for the thread to end (70 s).
extern std::atomic<int32_t> s_lThreadStartLimitMs;
extern std::atomic<int32_t> s_lThreadStopLimitMs;

// The child process started by Spawn: its record of the platform layer (as a handle) and ids.
// A child runs one thread at first, whose id is the process id.
struct OsThreadProcessInformation
{
    uint64_t hProcess;
    uint64_t hThread;
    uint64_t u64ProcessId;
    uint64_t u64ThreadId;
};

// State of one thread object. Fields that the owner and the worker both touch are atomic.
struct OsThreadPod
{
    std::atomic<void*> m_pvArg{nullptr};
    OSTHREADPROC m_osthreadproc = nullptr;
    std::atomic<int32_t> m_eState{OS_THREADSTATE_STOPPED};
    std::atomic<int32_t> m_eRequest{OS_THREADREQUEST_RUN};
    std::atomic<int32_t> m_lUser{0};
    char m_szName[OS_PATH_SIZE] = {};
    std::atomic<uint64_t> m_u64Affinity{0};
    volatile int32_t m_lock = 0;
    std::atomic<uint8_t> m_bRunning{0};
    std::atomic<OsPlatThread*> m_hThread{nullptr};
    std::atomic<uint64_t> m_u64ThreadId{0};
    std::atomic<OsPlatEvent*> m_hEvent{nullptr};
    uint64_t m_hProcess = 0; // the child while it may run; 0 = no child
    OsThreadProcessInformation m_processinformation = {};
    char* m_pszCommand = nullptr;      // the argument texts of the last Spawn
    COsMem* m_posmemCommand = nullptr; // the manager that gave m_pszCommand; null: the heap
};

class COsThreadImpl
{
public:
    OsThreadPod pod;
    // The event lives as long as the object: pod.m_hEvent publishes it while a thread runs,
    // so a late wait or signal never touches a freed event.
    OsPlatEvent* m_peventOwned = nullptr;
    // A handle released by Stop on the thread itself; let go by the next Start or the
    // destructor, so that the owner's IsAlive or Wait never reads a freed handle.
    std::atomic<OsPlatThread*> m_hThreadRetired{nullptr};
    // Set when a thread did not stop in time: it may still use this object, which is kept.
    std::atomic<uint8_t> m_bAbandoned{0};
    // Set with m_bRunning but cleared only by Start: the thread reached its procedure, even
    // when the procedure stopped the object at once.
    std::atomic<uint8_t> m_bReached{0};
};

// Releases the child of the last Spawn (a child still running goes on and is reaped when it
// ends) and the argument buffer; the destructor's part for Spawn.
void OsThreadSpawnRelease(COsThreadImpl* a_pimpl);

// The integrity level once computed, 0 before; tests clear it to compute it again.
extern std::atomic<int32_t> s_lThreadIntegrity;
