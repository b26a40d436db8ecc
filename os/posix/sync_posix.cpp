// Events: manual- or auto-reset, on a mutex and a condition variable of the monotonic clock.
#include <cerrno>
#include <ctime>
#include <new>
#include <pthread.h>

#include "os_plat.h"
#include "os_posix.h"

// Lets threads wait for a flag that other threads set. The mutex guards the flag, and the
// condition variable wakes waiters to look at it again. A manual-reset event stays signalled until
// it is reset, while a successful wait on an auto-reset event clears it, so one set releases one
// waiter. Close destroys the primitives and frees the memory, so no thread may still be using the
// event.
struct OsPlatEvent
{
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool bManualReset;
    bool bSignalled;
};

namespace
{

// Turns a relative timeout into the absolute time that pthread_cond_timedwait expects.
struct timespec OsPosixDeadline(int32_t a_lMilliseconds)
{
    struct timespec ts = {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += a_lMilliseconds / 1000;
    ts.tv_nsec += static_cast<long>(a_lMilliseconds % 1000) * 1000000L;
    // One carry is enough, as both parts are below a second: 1500 ms from 10.7 s gives 11 s and
    // 1,200,000,000 ns, which becomes 12.2 s.
    if (ts.tv_nsec >= 1000000000L)
    {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

} // namespace

OsPlatEvent* OsPlatEventCreate(bool a_bManualReset, bool a_bInitialState)
{
    OsPlatEvent* pevent = new (std::nothrow) OsPlatEvent;
    if (pevent == nullptr)
    {
        errno = ENOMEM;
        OsPosixResult(false);
        return nullptr;
    }
    pthread_condattr_t condattr;
    ::pthread_condattr_init(&condattr);
    ::pthread_condattr_setclock(&condattr, CLOCK_MONOTONIC);
    // The deadlines are monotonic times, so the condition variable must measure by that clock too.
    const int iCond = ::pthread_cond_init(&pevent->cond, &condattr);
    ::pthread_condattr_destroy(&condattr);
    if (iCond != 0)
    {
        delete pevent;
        OsPosixPthreadResult(iCond);
        return nullptr;
    }
    ::pthread_mutex_init(&pevent->mutex, nullptr);
    pevent->bManualReset = a_bManualReset;
    pevent->bSignalled = a_bInitialState;
    OsPosixResult(true);
    return pevent;
}

void OsPlatEventSet(OsPlatEvent* a_pevent)
{
    if (a_pevent == nullptr)
    {
        return;
    }
    ::pthread_mutex_lock(&a_pevent->mutex);
    // The flag remembers a set that finds no waiter; repeated sets before a wait count as one.
    a_pevent->bSignalled = true;
    if (a_pevent->bManualReset)
    {
        ::pthread_cond_broadcast(&a_pevent->cond);
    }
    else
    {
        ::pthread_cond_signal(&a_pevent->cond);
    }
    ::pthread_mutex_unlock(&a_pevent->mutex);
    OsPosixResult(true);
}

void OsPlatEventReset(OsPlatEvent* a_pevent)
{
    if (a_pevent == nullptr)
    {
        return;
    }
    ::pthread_mutex_lock(&a_pevent->mutex);
    a_pevent->bSignalled = false;
    ::pthread_mutex_unlock(&a_pevent->mutex);
    OsPosixResult(true);
}

EOSPLATWAIT OsPlatEventWait(OsPlatEvent* a_pevent, int32_t a_lMilliseconds)
{
    if (a_pevent == nullptr)
    {
        errno = EINVAL;
        OsPosixResult(false);
        return OS_PLATWAIT_FAILED;
    }
    const struct timespec tsDeadline = OsPosixDeadline(a_lMilliseconds < 0 ? 0 : a_lMilliseconds);
    int iResult = 0;
    ::pthread_mutex_lock(&a_pevent->mutex);
    // The loop absorbs spurious wakeups and a signal already taken by another thread. Zero
    // milliseconds only polls, and a negative time waits without limit.
    while (!a_pevent->bSignalled && iResult == 0 && a_lMilliseconds != 0)
    {
        iResult = a_lMilliseconds < 0
                      ? ::pthread_cond_wait(&a_pevent->cond, &a_pevent->mutex)
                      : ::pthread_cond_timedwait(&a_pevent->cond, &a_pevent->mutex, &tsDeadline);
    }
    // The flag decides, not iResult: a set that arrives just as the time runs out still counts as
    // signalled.
    const bool bSignalled = a_pevent->bSignalled;
    if (bSignalled && !a_pevent->bManualReset)
    {
        a_pevent->bSignalled = false;
    }
    ::pthread_mutex_unlock(&a_pevent->mutex);
    OsPosixResult(true);
    if (bSignalled)
    {
        return OS_PLATWAIT_SIGNALLED;
    }
    return iResult == 0 || iResult == ETIMEDOUT ? OS_PLATWAIT_TIMEOUT : OS_PLATWAIT_FAILED;
}

void OsPlatEventClose(OsPlatEvent* a_pevent)
{
    if (a_pevent == nullptr)
    {
        return;
    }
    ::pthread_cond_destroy(&a_pevent->cond);
    ::pthread_mutex_destroy(&a_pevent->mutex);
    delete a_pevent;
}
