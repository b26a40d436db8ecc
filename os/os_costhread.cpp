// Worker threads with a cooperative stop protocol, ids, affinity and hardware breakpoints.
#include "os_costhread.h"

#include <atomic>

#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cossync.h"
#include "os_costhreadimpl.h"
#include "os_plat.h"

namespace
{

// Wait turns a negative time into this limit. 999999999 ms is about 11.5 days, so even an endless
// wait has an end and then answers OS_STS_TIMEOUT.
constexpr int32_t OS_THREAD_WAIT_FOREVER_MS = 999999999;
// Pause between two looks at a thread's state; an end or a start is therefore noticed roughly this
// much late.
constexpr int32_t OS_THREAD_POLL_MS = 10;

// Affinity that new threads apply at their start; 0 = none.
std::atomic<uint64_t> s_u64DefaultAffinity{0};

} // namespace

// Both limits have external linkage, unlike the constants above. The start limit is read again on
// every polling round, so a change reaches a start already in progress; the stop limit is read
// once per stop.
std::atomic<int32_t> s_lThreadStartLimitMs{5000};
std::atomic<int32_t> s_lThreadStopLimitMs{70000};

namespace
{

void OsThreadReportNull()
{
    OSLOG(OS_LOGFLAG_ASSERT, "m_posthreadimpl is null...");
}

// Judges by the published handle and not by m_u64ThreadId, which the new thread fills in only once
// it runs.
bool OsThreadIsSelf(const OsThreadPod& a_pod)
{
    return OsPlatThreadIsCurrent(a_pod.m_hThread.load());
}

// Polls until the thread has ended; false when the limit passed first.
bool OsThreadAwaitEnd(OsPlatThread* a_hThread, int32_t a_lMilliseconds)
{
    const int64_t i64Start = OsPlatMonotonicMs();
    // The thread is looked at before the clock, so one that has already ended gives true even with
    // a limit of 0.
    while (OsPlatThreadIsRunning(a_hThread))
    {
        if (OsPlatMonotonicMs() - i64Start >= a_lMilliseconds)
        {
            return false;
        }
        OsPlatSleepMs(OS_THREAD_POLL_MS);
    }
    return true;
}

// Asks another thread to stop and waits for its end; false when it did not end in time.
// Even a thread already asked to stop, or one that is ending, is waited for: its object must
// not be released under it.
bool OsThreadAskToStop(OsThreadPod& a_pod, OsPlatThread* a_hThread)
{
    // STOPPED here means that the thread left through Exit or crashed: it needs no request, only
    // the wait for its end.
    if (a_pod.m_eState != OS_THREADSTATE_STOPPED)
    {
        // The request is stored before the event is set, so a thread woken from WaitForEvent
        // already finds the stop in GetRequest.
        a_pod.m_eRequest = OS_THREADREQUEST_STOP;
        OsPlatEventSet(a_pod.m_hEvent.load());
    }
    // Stop holds the object's lock during this wait, so a second thread calling Stop spins until
    // the wait is over.
    if (OsThreadAwaitEnd(a_hThread, s_lThreadStopLimitMs.load()))
    {
        return true;
    }
    OSLOG(OS_LOGFLAG_ERROR,
          "thr>>> something is wrong, a thread we asked to stop isn't terminating, so we're "
          "terminating it...<%s>",
          a_pod.m_szName);
    OSLOG(OS_LOGFLAG_ERROR,
          "thr>>> threads can not be terminated here: detached, its object is kept...<%s>",
          a_pod.m_szName);
    return false;
}

// Lets go of the thread and clears the object. A thread stopping itself retires its handle
// instead of joining itself. A thread left running may still use the object: it keeps its
// name and sees the stop request until the object starts again.
void OsThreadRelease(COsThreadImpl* a_pimpl, OsPlatThread* a_hThread, bool a_bSelf,
                     bool a_bAbandoned)
{
    OsThreadPod& pod = a_pimpl->pod;
    pod.m_hThread = nullptr;
    pod.m_hEvent = nullptr;
    // A thread stopping itself is still running on its handle, so the handle goes into the retired
    // slot and the one that lay there before is closed. The next Start or the destructor empties
    // the slot.
    OsPlatThreadClose(a_bSelf ? a_pimpl->m_hThreadRetired.exchange(a_hThread) : a_hThread);
    pod.m_pvArg = nullptr;
    pod.m_u64ThreadId = 0;
    if (a_bAbandoned)
    {
        // Tells the destructor to leave the object allocated. Start does not reset the mark, so it
        // outlasts a later successful run.
        a_pimpl->m_bAbandoned = 1;
    }
    else
    {
        pod.m_szName[0] = '\0';
    }
    pod.m_eRequest = a_bAbandoned ? OS_THREADREQUEST_STOP : OS_THREADREQUEST_RUN;
    pod.m_eState = OS_THREADSTATE_STOPPED;
    pod.m_bRunning = 0;
}

// Stop's work, under the object's lock.
void OsThreadStopLocked(COsThreadImpl* a_pimpl, bool a_bSelf)
{
    OsThreadPod& pod = a_pimpl->pod;
    OsPlatThread* hThread = pod.m_hThread.load();
    // Nothing was started or all has been released already, which makes a repeated Stop a no-op.
    if (hThread == nullptr && pod.m_bRunning == 0)
    {
        return;
    }
    pod.m_bRunning = 0;
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "thr>>> stopping...<%s>", pod.m_szName);
    bool bAbandoned = false;
    // A thread can not wait for its own end, so a self-stop is only logged and then released
    // without waiting. After a stop by the thread itself in state STOPPED neither branch applies
    // and only the release is left.
    if (hThread != nullptr && a_bSelf && pod.m_eState != OS_THREADSTATE_STOPPED)
    {
        OSLOG(OS_LOGFLAG_ASSERT,
              "thr>>> stop called from thread it's stopping (bad programmer)...<%s>", pod.m_szName);
    }
    else if (hThread != nullptr && !a_bSelf)
    {
        bAbandoned = !OsThreadAskToStop(pod, hThread);
    }
    OsThreadRelease(a_pimpl, hThread, a_bSelf, bAbandoned);
}

// Adapter for OsPlatCallGuarded, which takes a function and one pointer. The user's procedure
// receives the front object and fetches its own argument through GetArg.
uint32_t OsThreadCallProcedure(void* a_pvArg)
{
    COsThread* posthread = static_cast<COsThread*>(a_pvArg);
    return posthread->m_posthreadimpl->pod.m_osthreadproc(posthread);
}

void OsThreadApplyDefaultAffinity(COsThread* a_posthread)
{
    const uint64_t u64Default = s_u64DefaultAffinity.load();
    if (u64Default == 0 || OsPlatCpuCount() <= 1)
    {
        return;
    }
    // Only processors allowed by both masks are used: 0x0F and a default of 0x3C give 0x0C. With
    // 0x0F and 0xF0 nothing is left and the thread keeps its affinity, because SetAffinity would
    // read 0 as a request for the current mask.
    const uint64_t u64Mask = a_posthread->GetAffinity() & u64Default;
    if (u64Mask != 0)
    {
        a_posthread->SetAffinity(u64Mask);
    }
}

// Runs on the new thread with the front object as argument.
uint32_t OsThreadStartRoutine(void* a_pvArg)
{
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "thr>>> new thread starting...");
    COsThread* posthread = static_cast<COsThread*>(a_pvArg);
    if (posthread == nullptr || posthread->m_posthreadimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_pvArg is NULL...");
        return 0;
    }
    OsThreadPod& pod = posthread->m_posthreadimpl->pod;
    OsPlatSetLastError(0);
    pod.m_u64ThreadId = OsPlatThreadId();
    // A start that gave up waiting has asked this thread to stop: its procedure never runs.
    if (pod.m_eRequest != OS_THREADREQUEST_RUN)
    {
        // m_bReached stays 0 on this path, so a start still waiting does not take the thread for a
        // running one.
        return 0;
    }
    OsThreadApplyDefaultAffinity(posthread);
    pod.m_bRunning = 1;
    // Set once per start and left at 1 when the procedure returns, so a procedure shorter than one
    // polling interval still counts as started. m_bRunning could not serve for this, since Stop
    // clears it.
    posthread->m_posthreadimpl->m_bReached = 1;
    uint32_t u32ExitCode = 0;
    if (!OsPlatCallGuarded(OsThreadCallProcedure, posthread, &u32ExitCode))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "thr>>> thread crash detected...");
        // Lets Start accept the object again after a crash. A normal return leaves the state at
        // running, and there Start relies on the system's view of the thread.
        pod.m_eState = OS_THREADSTATE_STOPPED;
        return 0;
    }
    return u32ExitCode;
}

// Polls until the new thread runs its procedure; a thread that does not is stopped.
EOSSTS OsThreadAwaitRunning(COsThread* a_posthread, const char* a_szName)
{
    OsThreadPod& pod = a_posthread->m_posthreadimpl->pod;
    const int64_t i64Start = OsPlatMonotonicMs();
    for (;;)
    {
        // Tested before the state: a procedure that was reached and then crashed or called Exit at
        // once has still been started, and Start reports success.
        if (a_posthread->m_posthreadimpl->m_bReached != 0)
        {
            OSLOGDEBUG(
                OS_LOGFLAG_PRINT, "thr>>> id:%llu handle:%d name:<%s>",
                static_cast<unsigned long long>(pod.m_u64ThreadId.load()),
                static_cast<int>(reinterpret_cast<uintptr_t>(pod.m_hThread.load()) & 0x7fffffff),
                a_szName);
            return OS_STS_SUCCESS;
        }
        // STOPPED without m_bReached means that the start was undone meanwhile, for instance by
        // another thread's Stop.
        if (pod.m_eState == OS_THREADSTATE_STOPPED)
        {
            OSLOG(OS_LOGFLAG_ERROR, "thr>>> pthread_create halted while starting...");
            break;
        }
        const int64_t i64Waited = OsPlatMonotonicMs() - i64Start;
        if (i64Waited >= s_lThreadStartLimitMs.load())
        {
            OSLOG(OS_LOGFLAG_ERROR, "thr>>> pthread_create failed...%d",
                  static_cast<int>(i64Waited));
            break;
        }
        OsPlatSleepMs(OS_THREAD_POLL_MS);
    }
    // Leaves a stop request behind, so a thread that gets going late returns before its procedure.
    // Stop waits for the thread too: with the default limits a failed start can take 5 seconds
    // plus up to 70 more.
    a_posthread->Stop(0);
    return OS_STS_FAIL;
}

} // namespace

// The pointer may be null, and the methods test for it: Start then fails, GetRequest answers RUN
// and IsAlive answers 1.
COsThread::COsThread() : m_posthreadimpl(OSMEMNEW(COsThreadImpl)) {}

COsThread::~COsThread()
{
    if (m_posthreadimpl == nullptr)
    {
        return;
    }
    Stop(0);
    // Comes after Stop, which may itself have just put a handle into the retired slot.
    OsPlatThreadClose(m_posthreadimpl->m_hThreadRetired.exchange(nullptr));
    if (m_posthreadimpl->m_bAbandoned != 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "thr>>> keeping the object of a thread that did not stop...<%s>",
              m_posthreadimpl->pod.m_szName);
        // Only the pointer is dropped. The implementation object and its event stay allocated,
        // because the thread that did not stop may still read them.
        m_posthreadimpl = nullptr;
        return;
    }
    // m_peventOwned is the owning pointer; the copy in pod.m_hEvent was cleared by the release and
    // must not be closed as well.
    OsPlatEventClose(m_posthreadimpl->m_peventOwned);
    m_posthreadimpl->m_peventOwned = nullptr;
    OsThreadSpawnRelease(m_posthreadimpl);
    OSMEMDELETE(m_posthreadimpl);
}

// Releases what an earlier run left, fills in the object, creates the thread held, publishes its
// handle, resumes it and waits until it is about to enter the procedure. A missing procedure gives
// OS_STS_BADARG, every other failure OS_STS_FAIL.
EOSSTS COsThread::Start(const char* a_szName, OSTHREADPROC a_osthreadproc, void* a_pvArg)
{
    if (m_posthreadimpl == nullptr)
    {
        OsThreadReportNull();
        return OS_STS_FAIL;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    const char* szName = a_szName == nullptr ? "noname" : a_szName;
    if (a_osthreadproc == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "thr>>> a_osthreadproc is NULL...<%s>", szName);
        return OS_STS_BADARG;
    }
    // The state stays running after the procedure returned: only a thread the system still
    // sees running refuses. One that has ended, or left by Exit or a crash, is released here.
    OsPlatThread* hThread = pod.m_hThread.load();
    if (pod.m_eState != OS_THREADSTATE_STOPPED && OsPlatThreadIsRunning(hThread))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "thr>>> you're already running this thread...<%s>", szName);
        return OS_STS_FAIL;
    }
    // A thread inside Exit has set STOPPED but may not have ended yet; Stop waits for it before
    // the fields are used again.
    if (hThread != nullptr)
    {
        Stop(0);
    }
    // A thread that stopped itself left m_hThread null, so the Stop above did not run for it and
    // its handle is closed here.
    OsPlatThreadClose(m_posthreadimpl->m_hThreadRetired.exchange(nullptr));

    OSLOGDEBUG(OS_LOGFLAG_PRINT, "thr>>> starting <%s>", szName);
    // Must follow the Stop above, whose release empties the name.
    SStrCpy(pod.m_szName, sizeof(pod.m_szName), szName);
    // The event is created at the first start and kept for later ones; a release withdraws only
    // the published copy in m_hEvent.
    if (m_posthreadimpl->m_peventOwned == nullptr)
    {
        m_posthreadimpl->m_peventOwned = OsPlatEventCreate(true, false);
    }
    if (m_posthreadimpl->m_peventOwned == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "thr>>> createEvent failed...<%s>", szName);
        pod.m_szName[0] = '\0';
        return OS_STS_FAIL;
    }
    // The stop of the previous run may have left the event set, which would end the new thread's
    // first WaitForEvent at once.
    OsPlatEventReset(m_posthreadimpl->m_peventOwned);
    pod.m_hEvent = m_posthreadimpl->m_peventOwned;
    pod.m_pvArg = a_pvArg;
    pod.m_bRunning = 0;
    m_posthreadimpl->m_bReached = 0;
    pod.m_eRequest = OS_THREADREQUEST_RUN;
    pod.m_osthreadproc = a_osthreadproc;
    // These fields are written before the thread exists: its start routine reads the request and
    // the procedure, and OsThreadAwaitRunning takes a STOPPED state for a halted start.
    pod.m_eState = OS_THREADSTATE_RUNNING;

    // The thread is held until its handle is published, so its procedure sees a whole object.
    hThread = OsPlatThreadCreate(OsThreadStartRoutine, this);
    if (hThread == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "thr>>> _beginthreadex failed...<%s>", szName);
        // Undoes the fields set above. m_peventOwned is kept for the next attempt.
        pod.m_hEvent = nullptr;
        pod.m_pvArg = nullptr;
        pod.m_u64ThreadId = 0;
        pod.m_szName[0] = '\0';
        pod.m_eState = OS_THREADSTATE_STOPPED;
        return OS_STS_FAIL;
    }
    // Published before the resume because the start routine may call SetAffinity, which recognises
    // its own thread by this handle.
    pod.m_hThread = hThread;
    OsPlatThreadResume(hThread);
    return OsThreadAwaitRunning(this, szName);
}

// With a_bIgnoreSelf set, a call from the object's own thread does nothing. Otherwise such a call
// releases the object without waiting, while a call from another thread waits up to the stop
// limit.
void COsThread::Stop(uint8_t a_bIgnoreSelf)
{
    if (m_posthreadimpl == nullptr)
    {
        return;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    const bool bSelf = OsThreadIsSelf(pod);
    if (bSelf && a_bIgnoreSelf != 0)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG,
                   "thr>>> ignoring request to stop ourselves (this is okay)...<%s>", pod.m_szName);
        return;
    }
    if (bSelf)
    {
        // Another thread holding the lock is stopping this one: it finishes once we end.
        if (OsSpinTryLock(&pod.m_lock) != OS_STS_SUCCESS)
        {
            return;
        }
    }
    else
    {
        // Several stoppers queue here. The first does the work; those after it find a null handle
        // and return from OsThreadStopLocked at once.
        OsSpinLock(&pod.m_lock);
    }
    OsThreadStopLocked(m_posthreadimpl, bSelf);
    OsSpinUnlock(&pod.m_lock);
}

// Without a thread to wait for, the answer is success. After a wait that saw the end, the object
// is released as by Stop, so its name, argument and thread id are gone.
EOSSTS COsThread::Wait(int32_t a_lMilliseconds)
{
    if (m_posthreadimpl == nullptr)
    {
        return OS_STS_SUCCESS;
    }
    OsPlatThread* hThread = m_posthreadimpl->pod.m_hThread.load();
    if (hThread == nullptr)
    {
        return OS_STS_SUCCESS;
    }
    // A time of 0 only asks whether the thread has been released: it gives a timeout as long as
    // the handle is held, even when the thread has ended.
    if (a_lMilliseconds == 0)
    {
        return OS_STS_TIMEOUT;
    }
    if (!OsThreadAwaitEnd(hThread,
                          a_lMilliseconds < 0 ? OS_THREAD_WAIT_FOREVER_MS : a_lMilliseconds))
    {
        return OS_STS_TIMEOUT;
    }
    Stop(0);
    return OS_STS_SUCCESS;
}

// The answer is 2 for a running thread and 1 otherwise, so callers must compare with 2 and not
// test for nonzero. The system is asked because m_eState stays running after the procedure has
// returned.
int32_t COsThread::IsAlive()
{
    if (m_posthreadimpl == nullptr)
    {
        return 1;
    }
    return OsPlatThreadIsRunning(m_posthreadimpl->pod.m_hThread.load()) ? 2 : 1;
}

// Works only from the object's own thread; other callers are logged and ignored. The handle stays
// published, to be closed by a later Stop, Start or Wait.
void COsThread::Exit()
{
    if (m_posthreadimpl == nullptr)
    {
        OsThreadReportNull();
        return;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    if (!OsThreadIsSelf(pod))
    {
        OSLOG(OS_LOGFLAG_ERROR, "thr>>> bad exit attempt...<%s> %u %llu", pod.m_szName,
              static_cast<unsigned>(OsPlatThreadId()),
              static_cast<unsigned long long>(pod.m_u64ThreadId.load()));
        return;
    }
    OSLOGDEBUG(OS_LOGFLAG_PRINT, "thr>>> Exiting...<%s>", pod.m_szName);
    // The last touch of the object by this thread: from here on it may be released.
    pod.m_eState = OS_THREADSTATE_STOPPED;
    OsPlatThreadExit(0);
}

void* COsThread::GetArg()
{
    if (m_posthreadimpl == nullptr)
    {
        OsThreadReportNull();
        return nullptr;
    }
    // Null again once the thread has been released, so the procedure should fetch it before
    // stopping itself.
    return m_posthreadimpl->pod.m_pvArg;
}

EOSTHREADREQUEST COsThread::GetRequest()
{
    if (m_posthreadimpl == nullptr)
    {
        return OS_THREADREQUEST_RUN;
    }
    return static_cast<EOSTHREADREQUEST>(m_posthreadimpl->pod.m_eRequest.load());
}

// With a_bSignal the request is given only to a started thread that has none pending: a stopped
// state answers OS_STS_FAIL, a request other than RUN answers OS_STS_BUSY. Without it the request
// is overwritten unconditionally and the thread is not woken.
EOSSTS COsThread::SetRequest(EOSTHREADREQUEST a_eRequest, uint8_t a_bSignal)
{
    if (m_posthreadimpl == nullptr)
    {
        OsThreadReportNull();
        return OS_STS_FAIL;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    if (a_bSignal != 0)
    {
        if (pod.m_eState == OS_THREADSTATE_STOPPED)
        {
            return OS_STS_FAIL;
        }
        if (pod.m_eRequest != OS_THREADREQUEST_RUN)
        {
            return OS_STS_BUSY;
        }
    }
    pod.m_eRequest = a_eRequest;
    if (a_bSignal != 0)
    {
        SignalEvent(1);
    }
    return OS_STS_SUCCESS;
}

void COsThread::SignalEvent(int32_t a_bOn)
{
    if (m_posthreadimpl == nullptr)
    {
        OsThreadReportNull();
        return;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "thr>>> setevent %d <%s>", a_bOn, pod.m_szName);
    OsPlatEvent* hEvent = pod.m_hEvent.load();
    if (a_bOn != 0)
    {
        OsPlatEventSet(hEvent);
    }
    else
    {
        OsPlatEventReset(hEvent);
    }
}

EOSSTS COsThread::WaitForEvent(int32_t a_lMilliseconds)
{
    if (m_posthreadimpl == nullptr)
    {
        OsThreadReportNull();
        return OS_STS_FAIL;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    OsPlatEvent* hEvent = pod.m_hEvent.load();
    // The event is published by Start and withdrawn by the release, so a wait before the first
    // start or after a stop ends here.
    if (hEvent == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "thr>>> m_posthreadimpl->pod.m_hEvent is NULL...");
        return OS_STS_FAIL;
    }
    const EOSPLATWAIT eosplatwait = OsPlatEventWait(hEvent, a_lMilliseconds);
    switch (eosplatwait)
    {
    case OS_PLATWAIT_SIGNALLED:
        // Makes the next wait block again. Signals are not counted: two that arrive before this
        // reset wake the thread once, so it must look at GetRequest to learn what is wanted.
        OsPlatEventReset(hEvent);
        return OS_STS_SUCCESS;
    case OS_PLATWAIT_TIMEOUT:
        return OS_STS_TIMEOUT;
    default:
        OSLOG(OS_LOGFLAG_ERROR, "thr>>> unexpected status, assuming the thread is dead...%d <%s>",
              static_cast<int>(eosplatwait), pod.m_szName);
        return OS_STS_FAIL;
    }
}

uint64_t COsThread::GetThreadId()
{
    return m_posthreadimpl == nullptr ? 0 : m_posthreadimpl->pod.m_u64ThreadId.load();
}

EOSTHREADSTATE COsThread::GetState()
{
    const int32_t eState = m_posthreadimpl == nullptr ? 0 : m_posthreadimpl->pod.m_eState.load();
    // A raw state of 0 and a missing object are both reported as STOPPED.
    return eState == 0 ? OS_THREADSTATE_STOPPED : static_cast<EOSTHREADSTATE>(eState);
}

int32_t COsThread::GetUser()
{
    if (m_posthreadimpl == nullptr)
    {
        OsThreadReportNull();
        return 0;
    }
    return m_posthreadimpl->pod.m_lUser;
}

void COsThread::SetUser(int32_t a_lUser)
{
    if (m_posthreadimpl == nullptr)
    {
        OsThreadReportNull();
        return;
    }
    m_posthreadimpl->pod.m_lUser = a_lUser;
}

uint64_t COsThread::GetAffinity()
{
    if (m_posthreadimpl == nullptr)
    {
        OsThreadReportNull();
        return 0;
    }
    if (OsPlatCpuCount() <= 1)
    {
        return 1;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    // 0 means not asked yet. The process mask, or the system mask when that is 0, is stored at the
    // first call, and later calls return the stored value.
    if (pod.m_u64Affinity == 0)
    {
        uint64_t u64Process = 0;
        uint64_t u64System = 0;
        OsPlatAffinityGet(&u64Process, &u64System);
        pod.m_u64Affinity = u64Process != 0 ? u64Process : u64System;
    }
    return pod.m_u64Affinity;
}

EOSSTS COsThread::SetAffinity(uint64_t a_u64Mask)
{
    if (m_posthreadimpl == nullptr)
    {
        OsThreadReportNull();
        return OS_STS_FAIL;
    }
    if (OsPlatCpuCount() <= 1)
    {
        return OS_STS_SUCCESS;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    // Only the low 32 bits are applied: 0x100000003 applies 0x3. When they are 0, the mask from
    // GetAffinity is applied instead.
    const uint32_t u32Given = static_cast<uint32_t>(a_u64Mask);
    const uint64_t u64Apply = u32Given != 0 ? u32Given : GetAffinity();
    // The object's thread, or the calling thread (null) when that is the object's own.
    const bool bSelf = OsThreadIsSelf(pod);
    OsPlatThread* hThread = bSelf ? nullptr : pod.m_hThread.load();
    // The ideal processor is the mask read as a number minus one, not the index of a set bit.
    if ((!bSelf && hThread == nullptr) ||
        !OsPlatThreadSetIdealProcessor(hThread, static_cast<uint32_t>(u64Apply - 1)))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SetThreadIdealProcessor failed...%d", static_cast<int>(u32Given));
        return OS_STS_FAIL;
    }
    // Comes second, so a refused ideal processor leaves the affinity mask untouched.
    if (!OsPlatThreadSetAffinity(hThread, u64Apply))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SetThreadAffinityMask failed...%d", static_cast<int>(u32Given));
        return OS_STS_FAIL;
    }
    pod.m_u64Affinity = u32Given != 0 ? a_u64Mask : u64Apply;
    OsPlatSleepMs(0);
    return OS_STS_SUCCESS;
}

uint64_t OsThreadGetCurrentProcessId()
{
    return OsPlatProcessId();
}

uint64_t OsThreadGetCurrentThreadId()
{
    return OsPlatThreadId();
}

bool OsThreadExists(uint64_t a_u64ThreadId)
{
    return OsPlatThreadIdExists(a_u64ThreadId);
}

// Sets the default for threads started later and applies the mask to the calling thread, which the
// null handles below stand for. Other threads already running keep theirs. The default stays
// recorded even when applying it fails.
EOSSTS OsThreadForceAffinity(uint64_t a_u64Mask)
{
    s_u64DefaultAffinity = a_u64Mask;
    if (OsPlatCpuCount() <= 1)
    {
        return OS_STS_SUCCESS;
    }
    const uint32_t u32Given = static_cast<uint32_t>(a_u64Mask);
    uint64_t u64Apply = u32Given;
    // A mask of 0 removes the default and gives the calling thread the process mask, or the system
    // mask when that is 0.
    if (u64Apply == 0)
    {
        uint64_t u64System = 0;
        OsPlatAffinityGet(&u64Apply, &u64System);
        u64Apply = u64Apply != 0 ? u64Apply : u64System;
    }
    // Same rule as in SetAffinity: a mask of 0x8 asks for processor 7, although its set bit has
    // index 3.
    if (!OsPlatThreadSetIdealProcessor(nullptr, static_cast<uint32_t>(u64Apply - 1)))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SetThreadIdealProcessor failed...%d", static_cast<int>(u32Given));
        return OS_STS_FAIL;
    }
    if (!OsPlatThreadSetAffinity(nullptr, u64Apply))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SetThreadAffinityMask failed...%d", static_cast<int>(u32Given));
        return OS_STS_FAIL;
    }
    OsPlatSleepMs(0);
    return OS_STS_SUCCESS;
}

void OsThreadSetDefaultAffinity(uint64_t a_u64Mask)
{
    s_u64DefaultAffinity = a_u64Mask;
}

// A wait of 0 ms only probes the event. A null handle and a failed wait both count as not pending.
bool OsHandleIsPending(OsPlatEvent* a_hHandle)
{
    return a_hHandle != nullptr && OsPlatEventWait(a_hHandle, 0) == OS_PLATWAIT_TIMEOUT;
}

namespace
{

// Places or removes the record's breakpoint; sets bDone on success.
void OsHwBpApply(OsHwBp* a_poshwbp)
{
    // Cleared first, so the paths that fail or find no free slot need not touch it.
    a_poshwbp->bDone = 0;
    if (a_poshwbp->bSet == 0)
    {
        if (OsPlatHwBpRemove(a_poshwbp->u64ThreadId, a_poshwbp->u32Slot))
        {
            a_poshwbp->bDone = 1;
            return;
        }
        OSLOG(OS_LOGFLAG_ERROR, "thr>>> hardware breakpoint not removed...%d",
              OsPlatGetLastError());
        return;
    }
    uint32_t u32Slot = 0;
    switch (OsPlatHwBpPlace(a_poshwbp->u64ThreadId, a_poshwbp->uAddress, a_poshwbp->u32Access,
                            a_poshwbp->u32Length, &u32Slot))
    {
    case OS_PLATHWBP_PLACED:
        // The slot is kept because removal finds the breakpoint by thread id and slot.
        a_poshwbp->u32Slot = u32Slot;
        a_poshwbp->bDone = 1;
        break;
    case OS_PLATHWBP_FULL:
        break; // all four slots in use: no message
    default:
        OSLOG(OS_LOGFLAG_ERROR, "thr>>> hardware breakpoint refused by the system...%d",
              OsPlatGetLastError());
        break;
    }
}

} // namespace

// The caller owns the returned record and gives it back through OsHwBpClear. Null stands alike for
// no memory, no free slot and a refusal by the system; only the refusal is logged here.
OsHwBp* OsHwBpSet(uint64_t a_u64ThreadId, uint32_t a_u32Access, uint32_t a_u32Length,
                  uintptr_t a_uAddress)
{
    OsHwBp* poshwbp = OSMEMNEW(OsHwBp);
    if (poshwbp == nullptr)
    {
        return nullptr;
    }
    poshwbp->uAddress = a_uAddress;
    poshwbp->u64ThreadId = a_u64ThreadId;
    poshwbp->u32Access = a_u32Access;
    poshwbp->u32Length = a_u32Length;
    poshwbp->bSet = 1;
    OsHwBpApply(poshwbp);
    if (poshwbp->bDone != 0)
    {
        return poshwbp;
    }
    OSMEMDELETE(poshwbp);
    return nullptr;
}

// Takes the address of the caller's pointer in order to null it, so a second call does nothing.
void OsHwBpClear(OsHwBp** a_pposhwbp)
{
    if (a_pposhwbp == nullptr || *a_pposhwbp == nullptr)
    {
        return;
    }
    OsHwBp* poshwbp = *a_pposhwbp;
    poshwbp->bSet = 0;
    OsHwBpApply(poshwbp);
    // The record is deleted whether or not the removal succeeded; a failure shows only in the log.
    OSMEMDELETE(poshwbp);
    *a_pposhwbp = nullptr;
}
