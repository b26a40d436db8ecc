// Thread section: a created thread waits for its resume, its exit code is kept apart from its
// running state, an exit unwinds its stack, and one never resumed never runs.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "os_testutil.h"
#include "test_plat.h"

namespace
{

// Shared between a test and the thread it starts. The flags are atomic because one side polls them
// while the other writes; the exit code is a plain field because it is set before the thread is
// created and only read afterwards. The object lives on the test's stack, so it has to outlast the
// thread.
struct Seen
{
    std::atomic<bool> bRan{false};
    std::atomic<bool> bCurrent{false};
    std::atomic<bool> bUnwound{false};
    std::atomic<bool> bGo{false};
    std::atomic<uint64_t> u64ThreadId{0};
    uint32_t u32ExitCode = 0;
};

uint32_t ThreadReturning(void* a_pvArg)
{
    Seen* pseen = static_cast<Seen*>(a_pvArg);
    // Stored before bRan, so a test that has seen bRan can rely on the id.
    pseen->u64ThreadId = OsPlatThreadId();
    pseen->bRan = true;
    // Holds the thread alive until the test sets bGo, which gives the test a sure moment to check
    // the running state.
    while (!pseen->bGo)
    {
        OsPlatSleepMs(1);
    }
    return pseen->u32ExitCode;
}

// Unwinds through an object whose destructor notes it.
struct UnwindMark
{
    explicit UnwindMark(Seen* a_pseen) : m_pseen(a_pseen) {}
    ~UnwindMark() { m_pseen->bUnwound = true; }
    Seen* m_pseen;
};

uint32_t ThreadExiting(void* a_pvArg)
{
    Seen* pseen = static_cast<Seen*>(a_pvArg);
    // Its destructor sets bUnwound, which happens only if the exit below unwinds this frame
    // instead of dropping the stack.
    UnwindMark mark(pseen);
    pseen->bRan = true;
    // Does not come back, so no return follows; the exit code travels through the call.
    OsPlatThreadExit(pseen->u32ExitCode);
}

uint32_t Throwing(void*)
{
    throw std::runtime_error("escaped");
}

uint32_t Returning(void* a_pvArg)
{
    return *static_cast<uint32_t*>(a_pvArg);
}

} // namespace

TEST(PlatThread, TheExitCodeIsKeptApartFromTheRunningState)
{
    // 259 is what some systems answer for a thread that still runs.
    for (const uint32_t u32ExitCode : {0u, 259u, 0xFFFFFFFFu})
    {
        Seen seen;
        seen.u32ExitCode = u32ExitCode;
        OsPlatThread* pthread = OsPlatThreadCreate(ThreadReturning, &seen);
        ASSERT_NE(nullptr, pthread);
        // Gives a thread that wrongly started at creation the time to set bRan before it is
        // checked.
        OsPlatSleepMs(20);
        EXPECT_FALSE(seen.bRan) << "runs only once resumed";
        // A thread not yet resumed already counts as running.
        EXPECT_TRUE(OsPlatThreadIsRunning(pthread));
        OsPlatThreadResume(pthread);
        ASSERT_TRUE(WaitUntil([&] { return seen.bRan.load(); }));
        uint32_t u32Read = 7;
        EXPECT_TRUE(OsPlatThreadIsRunning(pthread));
        // The thread is still held by bGo, so there is no code to read, and the answer must be
        // false even when the code to come is 259.
        EXPECT_FALSE(OsPlatThreadGetExitCode(pthread, &u32Read));
        EXPECT_TRUE(OsPlatThreadIdExists(seen.u64ThreadId));
        EXPECT_FALSE(OsPlatThreadIsCurrent(pthread));
        // Releases the thread; the exit code is read only after it is seen to have ended.
        seen.bGo = true;
        ASSERT_TRUE(WaitUntil([&] { return !OsPlatThreadIsRunning(pthread); }));
        ASSERT_TRUE(OsPlatThreadGetExitCode(pthread, &u32Read));
        EXPECT_EQ(u32ExitCode, u32Read);
        EXPECT_NE(OsPlatThreadId(), seen.u64ThreadId.load());
        OsPlatThreadClose(pthread);
    }
}

TEST(PlatThread, ExitUnwindsTheStack)
{
    Seen seen;
    seen.u32ExitCode = 42;
    OsPlatThread* pthread = OsPlatThreadCreate(ThreadExiting, &seen);
    ASSERT_NE(nullptr, pthread);
    OsPlatThreadResume(pthread);
    ASSERT_TRUE(WaitUntil([&] { return !OsPlatThreadIsRunning(pthread); }));
    EXPECT_TRUE(seen.bRan);
    EXPECT_TRUE(seen.bUnwound);
    uint32_t u32Read = 0;
    ASSERT_TRUE(OsPlatThreadGetExitCode(pthread, &u32Read));
    EXPECT_EQ(42u, u32Read);
    OsPlatThreadClose(pthread);
}

TEST(PlatThread, AThreadNeverResumedNeverRuns)
{
    Seen seen;
    OsPlatThread* pthread = OsPlatThreadCreate(ThreadReturning, &seen);
    ASSERT_NE(nullptr, pthread);
    // Closing takes the place of the resume. Had the function started, it would have set bRan
    // before waiting for bGo, so the check after the sleep would notice it.
    OsPlatThreadClose(pthread);
    OsPlatSleepMs(50);
    EXPECT_FALSE(seen.bRan);
}

TEST(PlatThread, CallGuardedCatchesWhatEscapes)
{
    uint32_t u32Value = 17;
    uint32_t u32Result = 0;
    EXPECT_TRUE(OsPlatCallGuarded(Returning, &u32Value, &u32Result));
    EXPECT_EQ(17u, u32Result);
    // Throwing ignores its argument, so null will do. The exception has to turn into a false
    // answer and not reach the test.
    EXPECT_FALSE(OsPlatCallGuarded(Throwing, nullptr, &u32Result));
    // The ideal processor is a preference of 0 to 63.
    EXPECT_FALSE(OsPlatThreadSetIdealProcessor(nullptr, 64));
}
