// Spin lock against std::mutex: uncontended, and with 2 and 8 threads taking one lock.
#include <benchmark/benchmark.h>

#include <mutex>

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
}

void BM_SpinLock_peer(benchmark::State& a_state)
{
    for (auto _ : a_state)
    {
        s_mutex.lock();
        benchmark::DoNotOptimize(++s_i64Counter);
        s_mutex.unlock();
    }
}

} // namespace

BENCHMARK(BM_SpinLock_ours)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK(BM_SpinLock_peer)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();
