// Thread starts where the POSIX layer refuses to create the thread or creates it too late.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "os_costhread.h"
#include "os_costhreadimpl.h"
#include "os_plat.h"
#include "os_testcosthread.h"
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

int CreateRefused(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
    return EAGAIN;
}

// Shortens the time a start waits for its thread, for the life of the object.
class StartBudget
{
public:
    explicit StartBudget(int32_t a_lMilliseconds)
        : m_lSaved(s_lThreadStartLimitMs.exchange(a_lMilliseconds))
    {
    }
    ~StartBudget() { s_lThreadStartLimitMs = m_lSaved; }
    StartBudget(const StartBudget&) = delete;
    StartBudget& operator=(const StartBudget&) = delete;

private:
    int32_t m_lSaved;
};

// Creates the thread but holds it back longer than a start waits for it; bDone once the held
// thread has run its start routine.
struct LateStart
{
    void* (*pfnStart)(void*);
    void* pvArg;
    std::atomic<bool> bDone;
};
LateStart s_latestart;

void* LateStartMain(void*)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * s_lThreadStartLimitMs.load()));
    void* pvResult = s_latestart.pfnStart(s_latestart.pvArg);
    s_latestart.bDone = true;
    return pvResult;
}

int CreateLate(pthread_t* a_pthread, const pthread_attr_t* a_pattr, void* (*a_pfnStart)(void*),
               void* a_pvArg)
{
    s_latestart.pfnStart = a_pfnStart;
    s_latestart.pvArg = a_pvArg;
    s_latestart.bDone = false;
    return ::pthread_create(a_pthread, a_pattr, LateStartMain, nullptr);
}

} // namespace

TEST(ThreadStart, AFailedCreationLeavesTheObjectStoppedAndRestartable)
{
    OsTestLog log;
    OsTestSysGuard sysguard;
    COsThread osthread;
    g_osposixsys.pfnThreadCreate = CreateRefused;
    EXPECT_EQ(OS_STS_FAIL, osthread.Start("refused", OsTestProcUntilStop, nullptr));
    EXPECT_TRUE(log.Contains("thr>>> _beginthreadex failed...<refused>"));
    EXPECT_EQ(OS_THREADSTATE_STOPPED, osthread.GetState());

    OsPosixSysReset();
    OsTestProbe probe;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("again", OsTestProcUntilStop, &probe));
    osthread.Stop(0);
    EXPECT_TRUE(probe.bReturned);
}

TEST(ThreadStart, AStartThatTimesOutLeavesTheObjectStoppedAndRestartable)
{
    OsTestLog log;
    OsTestSysGuard sysguard;
    StartBudget startbudget(200);
    COsThread osthread;
    OsTestProbe probeLate;
    g_osposixsys.pfnThreadCreate = CreateLate;
    EXPECT_EQ(OS_STS_FAIL, osthread.Start("late", OsTestProcUntilStop, &probeLate));
    EXPECT_TRUE(log.Contains("thr>>> pthread_create failed...")) << log.Text();
    EXPECT_EQ(OS_THREADSTATE_STOPPED, osthread.GetState());

    OsPosixSysReset();
    OsTestProbe probe;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("again", OsTestProcUntilStop, &probe));
    ASSERT_TRUE(WaitUntil([&] { return probe.u64ThreadId != 0; }));
    osthread.Stop(0);
    EXPECT_TRUE(probe.bReturned);
    // The late thread, once it runs, finds its start abandoned and never calls the procedure.
    ASSERT_TRUE(WaitUntil([] { return s_latestart.bDone.load(); }));
    EXPECT_EQ(0u, probeLate.u64ThreadId.load());
}
