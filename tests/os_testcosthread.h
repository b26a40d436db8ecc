// The thread object's fixture, shared by its portable and its POSIX tests: what a worker saw and
// did, and a worker that runs until it is asked to stop.
#pragma once

#include <atomic>
#include <cstdint>

#include "os_costhread.h"

// What a worker saw and did, handed to it as its argument.
struct OsTestProbe
{
    std::atomic<void*> pvArg{nullptr};
    std::atomic<uint64_t> u64ThreadId{0};
    std::atomic<int32_t> lIdealProcessor{-2};
    std::atomic<uint64_t> u64Affinity{0};
    std::atomic<bool> bGo{false};
    std::atomic<bool> bSteppedAside{false};
    std::atomic<int32_t> eStateAfterStop{0};
    std::atomic<uint64_t> u64IdAfterStop{1};
    std::atomic<bool> bUnwound{false};
    std::atomic<bool> bPastExit{false};
    std::atomic<bool> bReturned{false};
};

inline OsTestProbe* OsTestProbeOf(COsThread* a_posthread)
{
    return static_cast<OsTestProbe*>(a_posthread->GetArg());
}

// Notes what it sees, then sleeps on the event until asked to stop.
uint32_t OsTestProcUntilStop(COsThread* a_posthread);
