// Spin lock against std::mutex: uncontended, and with 2 and 8 threads taking one lock, with the
// aggregate lock passes per second. Every case runs after a second thread (the one-thread case
// too, so that all of them measure the same process state).
#include <benchmark/benchmark.h>

#include <mutex>

#include "os_bench.h"
#include "os_cossync.h"

namespace
{

volatile int32_t s_lLock;
std::mutex s_mutex;
int64_t s_i64Counter;

void BM_SpinLock_ours(benchmark::State& a_state)
{
    for (auto _ : a_state)
    {
        OsSpinLock(&s_lLock);
        benchmark::DoNotOptimize(++s_i64Counter);
        OsSpinUnlock(&s_lLock);
    }
    a_state.SetItemsProcessed(a_state.iterations());
}

void BM_SpinLock_peer(benchmark::State& a_state)
{
    for (auto _ : a_state)
    {
        s_mutex.lock();
        benchmark::DoNotOptimize(++s_i64Counter);
        s_mutex.unlock();
    }
    a_state.SetItemsProcessed(a_state.iterations());
}

} // namespace

OS_BENCH(BM_SpinLock_ours, OS_BENCHPROCESS_AFTER_THREAD)
    ->Threads(1)
    ->Threads(2)
    ->Threads(8)
    ->UseRealTime();
OS_BENCH(BM_SpinLock_peer, OS_BENCHPROCESS_AFTER_THREAD)
    ->Threads(1)
    ->Threads(2)
    ->Threads(8)
    ->UseRealTime();
