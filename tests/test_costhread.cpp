/*
 * Runs worker threads through COsThread and checks what the object reports while they start, run
 * and end. Workers and tests talk through a probe: the worker records into it and the test polls
 * it. Start hands over the procedure and its argument, SetRequest or Stop asks the worker to end,
 * and Stop or Wait then releases the object for another Start. GetState gives the recorded state,
 * while IsAlive looks at the thread itself, with 2 for running and 1 for not running. Further
 * tests cover affinity, thread ids, events and hardware breakpoints.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "os_costhread.h"
#include "os_costime.h"
#include "os_costhreadimpl.h"
#include "os_plat.h"
#include "os_testcosthread.h"
#include "os_testutil.h"

namespace
{

// Polls the request and leaves the event alone, so the test may play with it.
uint32_t ProcPollRequest(COsThread* a_posthread)
{
    while (a_posthread->GetRequest() == OS_THREADREQUEST_RUN)
    {
        OsTimeSleep(2);
    }
    return 0;
}

uint32_t ProcReturn0(COsThread*)
{
    return 0;
}

uint32_t ProcReturn259(COsThread*)
{
    return 259; // the value Windows reads as "still active"
}

uint32_t ProcThrow(COsThread*)
{
    // The exception leaves the procedure, so the thread code has to catch it: the object then
    // reads stopped, a crash is logged, and the test process goes on.
    throw std::runtime_error("worker failed");
}

uint32_t ProcExitAtOnce(COsThread* a_posthread)
{
    a_posthread->Exit();
    return 5;
}

uint32_t ProcStopSelf(COsThread* a_posthread)
{
    // Fetched before Stop, because the object's argument reads null once it has been released.
    OsTestProbe* pprobe = OsTestProbeOf(a_posthread);
    a_posthread->Stop(0);
    pprobe->eStateAfterStop = a_posthread->GetState();
    pprobe->u64IdAfterStop = a_posthread->GetThreadId();
    // Set last, so a test that sees it can read the two values stored above.
    pprobe->bReturned = true;
    return 0;
}

uint32_t ProcStopSelfIgnored(COsThread* a_posthread)
{
    OsTestProbe* pprobe = OsTestProbeOf(a_posthread);
    a_posthread->Stop(1);
    pprobe->bSteppedAside = true;
    return OsTestProcUntilStop(a_posthread);
}

// Marks the probe when its scope is left, which tells an exit that unwinds the stack from one that
// cuts the thread off without running destructors.
struct UnwindMark
{
    OsTestProbe* pprobe;
    ~UnwindMark() { pprobe->bUnwound = true; }
};

uint32_t ProcExitWhenTold(COsThread* a_posthread)
{
    OsTestProbe* pprobe = OsTestProbeOf(a_posthread);
    UnwindMark mark{pprobe};
    while (!pprobe->bGo)
    {
        OsTimeSleep(2);
    }
    a_posthread->Exit();
    pprobe->bPastExit = true;
    return 1;
}

} // namespace

TEST(ThreadStart, RefusesANullProcedureNamingTheThread)
{
    OsTestLog log;
    const struct
    {
        const char* szName;
        const char* szMessage;
    } c_acase[] = {
        {nullptr, "thr>>> a_osthreadproc is NULL...<noname>"},
        {"scanner", "thr>>> a_osthreadproc is NULL...<scanner>"},
    };
    for (const auto& startcase : c_acase)
    {
        COsThread osthread;
        EXPECT_EQ(OS_STS_BADARG, osthread.Start(startcase.szName, nullptr, nullptr));
        EXPECT_TRUE(log.Contains(startcase.szMessage)) << startcase.szMessage;
        EXPECT_EQ(OS_THREADSTATE_STOPPED, osthread.GetState());
        EXPECT_EQ(1, osthread.IsAlive());
    }
}

TEST(ThreadStart, RunsTheProcedureOnItsOwnThreadAndRefusesASecondStart)
{
    OsTestLog log(1);
    OsTestProbe probe;
    COsThread osthread;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("worker", OsTestProcUntilStop, &probe));
    ASSERT_TRUE(WaitUntil([&] { return probe.u64ThreadId != 0; }));
    EXPECT_EQ(&probe, probe.pvArg);
    EXPECT_EQ(probe.u64ThreadId, osthread.GetThreadId());
    EXPECT_NE(OsThreadGetCurrentThreadId(), osthread.GetThreadId());
    EXPECT_TRUE(OsThreadExists(osthread.GetThreadId()));
    EXPECT_EQ(OS_THREADSTATE_RUNNING, osthread.GetState());
    EXPECT_EQ(2, osthread.IsAlive());
    EXPECT_TRUE(log.Contains("thr>>> starting <worker>"));

    // The refused start names the newcomer in its log line but must not swap in its probe: the id
    // and argument remain those of the first worker.
    OsTestProbe probeOther;
    EXPECT_EQ(OS_STS_FAIL, osthread.Start("second", OsTestProcUntilStop, &probeOther));
    EXPECT_TRUE(log.Contains("thr>>> you're already running this thread...<second>"));
    EXPECT_EQ(probe.u64ThreadId, osthread.GetThreadId());
    EXPECT_EQ(&probe, osthread.GetArg());

    // Stop waits for the procedure to return, so the flag can be read right after without polling.
    osthread.Stop(0);
    EXPECT_TRUE(probe.bReturned);
    EXPECT_EQ(OS_THREADSTATE_STOPPED, osthread.GetState());
    // The request goes back to run as part of the release; a leftover stop request would end the
    // next worker as soon as it polled.
    EXPECT_EQ(OS_THREADREQUEST_RUN, osthread.GetRequest());
    EXPECT_EQ(0u, osthread.GetThreadId());
    EXPECT_EQ(nullptr, osthread.GetArg());
    EXPECT_EQ(1, osthread.IsAlive());
    EXPECT_TRUE(log.Contains("thr>>> stopping...<worker>"));
}

// A thread that ended on its own, whatever way, never blocks the next start.
TEST(ThreadStart, StartsAgainAfterTheThreadEndedWithoutStop)
{
    OsTestLog log;
    const struct
    {
        const char* szName;
        OSTHREADPROC osthreadproc;
        // A plain return leaves the recorded state at running until the object is released or
        // started again, whereas a throw or Exit records stopped on the way out.
        EOSTHREADSTATE eStateAfterEnd;
    } c_acase[] = {
        {"returns", ProcReturn0, OS_THREADSTATE_RUNNING},
        {"returns259", ProcReturn259, OS_THREADSTATE_RUNNING},
        {"throws", ProcThrow, OS_THREADSTATE_STOPPED},
        {"exits", ProcExitAtOnce, OS_THREADSTATE_STOPPED},
    };
    for (const auto& endcase : c_acase)
    {
        COsThread osthread;
        ASSERT_EQ(OS_STS_SUCCESS, osthread.Start(endcase.szName, endcase.osthreadproc, nullptr));
        // IsAlive is polled because GetState can still say running here. The 259 case matters:
        // judging by exit code alone would take that ended thread for a live one.
        EXPECT_TRUE(WaitUntil([&] { return osthread.IsAlive() == 1; })) << endcase.szName;
        EXPECT_EQ(endcase.eStateAfterEnd, osthread.GetState()) << endcase.szName;

        OsTestProbe probe;
        // No Stop or Wait comes between, so Start itself has to clear away the ended thread.
        ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("again", OsTestProcUntilStop, &probe))
            << endcase.szName;
        EXPECT_EQ(2, osthread.IsAlive()) << endcase.szName;
        EXPECT_EQ(OS_THREADSTATE_RUNNING, osthread.GetState()) << endcase.szName;
        osthread.Stop(0);
        EXPECT_TRUE(probe.bReturned) << endcase.szName;
    }
    EXPECT_TRUE(log.Contains("thr>>> thread crash detected..."));
}

TEST(ThreadStop, OnANeverStartedObjectChangesNothing)
{
    OsTestLog log(1);
    COsThread osthread;
    osthread.Stop(0);
    osthread.Stop(1);
    EXPECT_EQ(OS_THREADSTATE_STOPPED, osthread.GetState());
    EXPECT_EQ(OS_THREADREQUEST_RUN, osthread.GetRequest());
    EXPECT_EQ(OS_STS_SUCCESS, osthread.Wait(-1));
    EXPECT_EQ(1, osthread.IsAlive());
    EXPECT_FALSE(log.Contains("thr>>> stopping"));
}

// With 1, Stop called on the worker leaves the thread running and the object unreleased, so a
// later Stop(0) from outside still finds a thread to end.
TEST(ThreadStop, FromTheWorkerWithIgnoreSelfOnlyLogs)
{
    OsTestLog log(1);
    OsTestProbe probe;
    COsThread osthread;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("self", ProcStopSelfIgnored, &probe));
    ASSERT_TRUE(WaitUntil([&] { return probe.bSteppedAside.load(); }));
    EXPECT_TRUE(log.Contains("thr>>> ignoring request to stop ourselves (this is okay)...<self>"));
    EXPECT_EQ(OS_THREADSTATE_RUNNING, osthread.GetState());
    EXPECT_EQ(2, osthread.IsAlive());
    osthread.Stop(0);
    EXPECT_TRUE(probe.bReturned);
}

// The worker releases its own object without joining itself and goes on; the object can be
// started again.
TEST(ThreadStop, FromTheWorkerWithoutIgnoreSelfReleasesTheObject)
{
    OsTestLog log;
    OsTestProbe probe;
    COsThread osthread;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("self", ProcStopSelf, &probe));
    ASSERT_TRUE(WaitUntil([&] { return probe.bReturned.load(); }));
    EXPECT_TRUE(
        log.Contains("thr>>> stop called from thread it's stopping (bad programmer)...<self>"));
    EXPECT_EQ(OS_THREADSTATE_STOPPED, probe.eStateAfterStop);
    EXPECT_EQ(0u, probe.u64IdAfterStop);
    // The object no longer holds the thread, so this reads 1 even if the worker has not quite
    // finished, and Wait has nothing to wait for.
    EXPECT_EQ(1, osthread.IsAlive());
    EXPECT_EQ(OS_STS_SUCCESS, osthread.Wait(-1));

    OsTestProbe probeAgain;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("again", OsTestProcUntilStop, &probeAgain));
    osthread.Stop(0);
    EXPECT_TRUE(probeAgain.bReturned);
}

TEST(ThreadStop, TwoStoppersAndTheDestructorEachLeaveOneStoppedObject)
{
    OsTestProbe probe;
    {
        COsThread osthread;
        ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("twice", OsTestProcUntilStop, &probe));
        std::thread threadA([&] { osthread.Stop(0); });
        std::thread threadB([&] { osthread.Stop(0); });
        threadA.join();
        threadB.join();
        EXPECT_TRUE(probe.bReturned);
        EXPECT_EQ(OS_THREADSTATE_STOPPED, osthread.GetState());
    }
    OsTestProbe probeDestroyed;
    {
        // No Stop here: leaving the scope destroys the object, and the destructor has to end the
        // worker and wait for it. The probe sits outside the scope so that it can still be read.
        COsThread osthread;
        ASSERT_EQ(OS_STS_SUCCESS,
                  osthread.Start("destroyed", OsTestProcUntilStop, &probeDestroyed));
    }
    EXPECT_TRUE(probeDestroyed.bReturned);
}

// A request already set (without the event) does not let Stop release a thread still running.
TEST(ThreadStop, WaitsForAThreadAlreadyAskedToStop)
{
    OsTestProbe probe;
    COsThread osthread;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("asked", OsTestProcUntilStop, &probe));
    ASSERT_EQ(OS_STS_SUCCESS, osthread.SetRequest(OS_THREADREQUEST_STOP, 0));
    osthread.Stop(0);
    EXPECT_TRUE(probe.bReturned);
    EXPECT_EQ(OS_THREADSTATE_STOPPED, osthread.GetState());
}

TEST(ThreadWait, ZeroTimesOutAtOnceAndNegativeWaitsForTheEnd)
{
    OsTestProbe probe;
    COsThread osthread;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("waited", OsTestProcUntilStop, &probe));
    EXPECT_EQ(OS_STS_TIMEOUT, osthread.Wait(0));
    EXPECT_EQ(OS_STS_TIMEOUT, osthread.Wait(30));
    EXPECT_EQ(OS_THREADSTATE_RUNNING, osthread.GetState());
    EXPECT_EQ(2, osthread.IsAlive());

    ASSERT_EQ(OS_STS_SUCCESS, osthread.SetRequest(OS_THREADREQUEST_STOP, 1));
    // A wait that sees the end also releases the object, as Stop does: the state becomes stopped
    // and the id 0.
    EXPECT_EQ(OS_STS_SUCCESS, osthread.Wait(-1));
    EXPECT_TRUE(probe.bReturned);
    EXPECT_EQ(OS_THREADSTATE_STOPPED, osthread.GetState());
    EXPECT_EQ(0u, osthread.GetThreadId());

    // 0 does not look at the thread even when it has ended.
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("ended", ProcReturn0, nullptr));
    ASSERT_TRUE(WaitUntil([&] { return osthread.IsAlive() == 1; }));
    // The ended thread is still reported as a timeout here; a wait with some time to spend is what
    // notices the end and releases the object.
    EXPECT_EQ(OS_STS_TIMEOUT, osthread.Wait(0));
    EXPECT_EQ(OS_STS_SUCCESS, osthread.Wait(c_lPatienceMs));
    EXPECT_EQ(OS_THREADSTATE_STOPPED, osthread.GetState());
}

TEST(ThreadRequest, StopRequestAndEventFollowTheProtocol)
{
    OsTestLog log;
    COsThread osthread;
    EXPECT_EQ(OS_STS_FAIL, osthread.SetRequest(OS_THREADREQUEST_STOP, 1));
    EXPECT_EQ(OS_STS_FAIL, osthread.WaitForEvent(0));
    EXPECT_TRUE(log.Contains("thr>>> m_posthreadimpl->pod.m_hEvent is NULL..."));
    osthread.SignalEvent(1); // no event yet: nothing happens

    // This worker does not wait on the event. One that did could take the signals before the
    // test's own waits below.
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("protocol", ProcPollRequest, nullptr));
    EXPECT_EQ(OS_STS_TIMEOUT, osthread.WaitForEvent(20));
    osthread.SignalEvent(1);
    EXPECT_EQ(OS_STS_SUCCESS, osthread.WaitForEvent(0));
    EXPECT_EQ(OS_STS_TIMEOUT, osthread.WaitForEvent(0)) << "a successful wait resets the event";
    osthread.SignalEvent(1);
    osthread.SignalEvent(0);
    EXPECT_EQ(OS_STS_TIMEOUT, osthread.WaitForEvent(0));

    osthread.SetUser(-17);
    EXPECT_EQ(-17, osthread.GetUser());

    EXPECT_EQ(OS_STS_SUCCESS, osthread.SetRequest(OS_THREADREQUEST_STOP, 1));
    EXPECT_EQ(OS_THREADREQUEST_STOP, osthread.GetRequest());
    // The first request is still pending, so the second is refused as busy. It remains pending
    // even once the worker has returned, until Wait releases the object and puts it back to run.
    EXPECT_EQ(OS_STS_BUSY, osthread.SetRequest(OS_THREADREQUEST_STOP, 1));
    EXPECT_EQ(OS_STS_SUCCESS, osthread.WaitForEvent(0)) << "the stop request signals the event";
    EXPECT_EQ(OS_STS_SUCCESS, osthread.Wait(-1));
    EXPECT_EQ(OS_THREADREQUEST_RUN, osthread.GetRequest());
}

TEST(ThreadExit, EndsTheOwnThreadByUnwindingAndIsRefusedFromAnother)
{
    OsTestLog log(1);
    OsTestProbe probe;
    COsThread osthread;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("exiter", ProcExitWhenTold, &probe));

    osthread.Exit();
    EXPECT_TRUE(log.Contains("thr>>> bad exit attempt...<exiter> "));
    EXPECT_EQ(OS_THREADSTATE_RUNNING, osthread.GetState());
    EXPECT_EQ(2, osthread.IsAlive());

    probe.bGo = true;
    // The worker ends itself, with no Stop or Wait, yet the state already reads stopped because an
    // Exit records it on the way out.
    ASSERT_TRUE(WaitUntil([&] { return osthread.IsAlive() == 1; }));
    EXPECT_EQ(OS_THREADSTATE_STOPPED, osthread.GetState());
    EXPECT_TRUE(probe.bUnwound);
    EXPECT_FALSE(probe.bPastExit);
    EXPECT_TRUE(log.Contains("thr>>> Exiting...<exiter>"));
}

TEST(ThreadAffinity, SetAffinityFourSetsTheIdealProcessorThree)
{
    if (OsPlatCpuCount() <= 1)
    {
        GTEST_SKIP() << "affinity operations do nothing on one processor";
    }
    OsTestLog log;
    COsThread osthread;
    EXPECT_EQ(OS_STS_FAIL, osthread.SetAffinity(1)) << "no thread to apply it to";
    EXPECT_TRUE(log.Contains("SetThreadIdealProcessor failed...1"));
    uint64_t u64Process = 0;
    uint64_t u64System = 0;
    OsPlatAffinityGet(&u64Process, &u64System);
    // Without a thread the getter falls back to the process mask, or to the system mask when the
    // process mask is 0.
    EXPECT_EQ(u64Process != 0 ? u64Process : u64System, osthread.GetAffinity());

    OsTestProbe probe;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("pinned", OsTestProcUntilStop, &probe));
    // Mask 4 is binary 100, so it asks for processor 2, which a two-processor machine does not
    // have; either outcome is accepted.
    const EOSSTS eossts = osthread.SetAffinity(4);
    if (eossts == OS_STS_SUCCESS)
    {
        EXPECT_EQ(4u, osthread.GetAffinity());
    }
    else
    {
        // Processor 2 may not exist here; the ideal processor is set before the mask.
        EXPECT_TRUE(log.Contains("SetThreadAffinityMask failed...4"));
    }
    ASSERT_EQ(OS_STS_SUCCESS, osthread.SetRequest(OS_THREADREQUEST_STOP, 1));
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Wait(-1));
    EXPECT_EQ(3, probe.lIdealProcessor);
}

TEST(ThreadAffinity, ForcedAffinityPinsTheCallerAndBecomesTheDefaultForNewThreads)
{
    if (OsPlatCpuCount() <= 1)
    {
        GTEST_SKIP() << "affinity operations do nothing on one processor";
    }
    OsTestLog log;
    // On a thread of its own, so the test's main thread keeps its processors.
    std::thread(
        [&]
        {
            EXPECT_EQ(OS_STS_FAIL, OsThreadForceAffinity(0x80000000u));
            EXPECT_TRUE(log.Contains("SetThreadIdealProcessor failed..."));
            EXPECT_EQ(OS_STS_SUCCESS, OsThreadForceAffinity(1));
            EXPECT_EQ(0, OsPlatThreadGetIdealProcessor(nullptr));
        })
        .join();

    OsTestProbe probe;
    COsThread osthread;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("defaulted", OsTestProcUntilStop, &probe));
    ASSERT_EQ(OS_STS_SUCCESS, osthread.SetRequest(OS_THREADREQUEST_STOP, 1));
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Wait(-1));
    // The default belongs to the process, not to this object, so it is taken back before it
    // reaches threads of later tests.
    OsThreadSetDefaultAffinity(0);
    EXPECT_EQ(0, probe.lIdealProcessor);
    EXPECT_EQ(1u, probe.u64Affinity);

    OsTestProbe probePlain;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("plain", OsTestProcUntilStop, &probePlain));
    osthread.Stop(0);
    EXPECT_EQ(-1, probePlain.lIdealProcessor) << "no default any more";
}

TEST(ThreadIds, CurrentIdsAndExistence)
{
    EXPECT_EQ(OsPlatProcessId(), OsThreadGetCurrentProcessId());
    EXPECT_NE(0u, OsThreadGetCurrentProcessId());
    EXPECT_TRUE(OsThreadExists(OsThreadGetCurrentThreadId()));
    EXPECT_FALSE(OsThreadExists(0));
    std::atomic<uint64_t> u64Other{0};
    // An id may be reused after its thread ends, but the current thread is still alive, so the two
    // must differ.
    std::thread([&] { u64Other = OsThreadGetCurrentThreadId(); }).join();
    EXPECT_NE(OsThreadGetCurrentThreadId(), u64Other.load());
}

// Pending means not yet signalled, tested with a wait of zero length. On an auto-reset event a
// look that finds the signal uses it up, so asking twice gives false and then true; a null handle
// is not pending.
TEST(HandleIsPending, TrueUntilTheEventIsSignalled)
{
    EXPECT_FALSE(OsHandleIsPending(nullptr));
    OsPlatEvent* peventManual = OsPlatEventCreate(true, false);
    OsPlatEvent* peventAuto = OsPlatEventCreate(false, false);
    ASSERT_NE(nullptr, peventManual);
    ASSERT_NE(nullptr, peventAuto);
    EXPECT_TRUE(OsHandleIsPending(peventManual));
    OsPlatEventSet(peventManual);
    EXPECT_FALSE(OsHandleIsPending(peventManual));
    EXPECT_FALSE(OsHandleIsPending(peventManual)) << "a manual-reset event stays signalled";
    OsPlatEventReset(peventManual);
    EXPECT_TRUE(OsHandleIsPending(peventManual));
    OsPlatEventSet(peventAuto);
    EXPECT_FALSE(OsHandleIsPending(peventAuto));
    EXPECT_TRUE(OsHandleIsPending(peventAuto)) << "the zero wait took the auto-reset signal";
    OsPlatEventClose(peventManual);
    OsPlatEventClose(peventAuto);
}

namespace
{

// Watched, never touched: a hit would stop the test with a trap.
volatile uint64_t s_au64Watched[5];

uintptr_t WatchedAddress(int32_t a_lIndex)
{
    return reinterpret_cast<uintptr_t>(&s_au64Watched[a_lIndex]);
}

} // namespace

TEST(HwBp, FourSlotsPerThreadThenNull)
{
    OsTestLog log;
    OsHwBp* aposhwbp[4] = {};
    aposhwbp[0] = OsHwBpSet(0, 2, 3, WatchedAddress(0));
    // A null from the very first request can't mean that the slots are full, so it is taken as a
    // system that offers none and the test is skipped.
    if (aposhwbp[0] == nullptr)
    {
        EXPECT_TRUE(log.Contains("thr>>> hardware breakpoint refused by the system..."));
        GTEST_SKIP() << "the system refuses hardware breakpoints here";
    }
    EXPECT_EQ(0u, aposhwbp[0]->u64ThreadId);
    EXPECT_EQ(WatchedAddress(0), aposhwbp[0]->uAddress);
    EXPECT_EQ(1, aposhwbp[0]->bDone);
    // Indexed by l - 1: slot 1 gets access 1 with length code 0, slot 2 gets 2 with 1, slot 3 gets
    // 7 with 2. An unknown access still has to yield a breakpoint.
    const uint32_t c_au32Access[] = {1, 2, 7}; // read or write, write, unknown (execute)
    for (int32_t l = 1; l < 4; ++l)
    {
        aposhwbp[l] =
            OsHwBpSet(0, c_au32Access[l - 1], static_cast<uint32_t>(l - 1), WatchedAddress(l));
        ASSERT_NE(nullptr, aposhwbp[l]) << l;
        EXPECT_EQ(static_cast<uint32_t>(l), aposhwbp[l]->u32Slot);
    }
    // A fifth request gives null without a log line; the refusal message is kept for failures of
    // the system, so the log tells the two apart.
    EXPECT_EQ(nullptr, OsHwBpSet(0, 1, 2, WatchedAddress(4)));
    EXPECT_FALSE(log.Contains("refused")) << "all slots in use is no system failure";

    // A freed slot is used again; another thread has slots of its own.
    OsHwBpClear(&aposhwbp[2]);
    EXPECT_EQ(nullptr, aposhwbp[2]);
    aposhwbp[2] = OsHwBpSet(0, 1, 2, WatchedAddress(4));
    ASSERT_NE(nullptr, aposhwbp[2]);
    EXPECT_EQ(2u, aposhwbp[2]->u32Slot);

    OsTestProbe probe;
    COsThread osthread;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Start("watched", OsTestProcUntilStop, &probe));
    // Slots are counted per thread: this thread's four are in use, yet the other one's first
    // breakpoint gets slot 0.
    OsHwBp* poshwbpOther = OsHwBpSet(osthread.GetThreadId(), 2, 2, WatchedAddress(4));
    ASSERT_NE(nullptr, poshwbpOther);
    EXPECT_EQ(0u, poshwbpOther->u32Slot);
    OsHwBpClear(&poshwbpOther);
    EXPECT_EQ(nullptr, poshwbpOther);
    osthread.Stop(0);

    for (OsHwBp*& poshwbp : aposhwbp)
    {
        OsHwBpClear(&poshwbp);
        EXPECT_EQ(nullptr, poshwbp);
    }
    OsHwBpClear(nullptr);
    OsHwBpClear(&aposhwbp[0]);
}

TEST(HwBp, AThreadThatDoesNotExistIsRefused)
{
    OsTestLog log;
    EXPECT_EQ(nullptr, OsHwBpSet(0x7ffffff0u, 1, 2, WatchedAddress(0)));
    EXPECT_TRUE(log.Contains("thr>>> hardware breakpoint refused by the system..."));
}
