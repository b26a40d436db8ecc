// Tracked allocation and free (lock taken, no trace) against calloc and free of the same sizes,
// each in both process states: with one thread the manager's lock needs no atomic exchange and
// the C library's allocator skips its arena lock. Random churn over 1 and over 1,000 live blocks
// shows what the held blocks cost (read churn live:1000 against live:1). The goal: a 4 KiB block
// tracked costs at most 1.3 times calloc and free in either state.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "os_bench.h"
#include "os_cosmem.h"

namespace
{

void BM_MemAlloc_ours(benchmark::State& a_state)
{
    const size_t sizetBytes = static_cast<size_t>(a_state.range(0));
    COsMem osmem(OS_MEM_METHOD_MALLOC, 1);
    for (auto _ : a_state)
    {
        void* pv = osmem.OsMemAlloc(sizetBytes, __FILE__, __LINE__, OS_LOGFLAG_NORMAL, 1, nullptr);
        benchmark::DoNotOptimize(pv);
        osmem.OsMemFree(pv, __FILE__, __LINE__, OS_LOGFLAG_NORMAL, 1);
    }
}

void BM_MemAlloc_peer(benchmark::State& a_state)
{
    const size_t sizetBytes = static_cast<size_t>(a_state.range(0));
    for (auto _ : a_state)
    {
        void* pv = std::calloc(1, sizetBytes);
        benchmark::DoNotOptimize(pv);
        std::free(pv);
    }
}

// One step of the churn: the live block to replace and the size of its successor.
struct BenchChurnStep
{
    uint32_t u32Slot;
    uint32_t u32Bytes;
};

// The same pseudo-random steps for ours and the peer: slots spread over all live blocks, sizes
// from 16 B to 4 KiB in powers of two.
std::vector<BenchChurnStep> BenchChurnSteps(uint32_t a_u32Live)
{
    std::vector<BenchChurnStep> vbenchchurnstep(4096);
    uint64_t u64 = 0x9E3779B97F4A7C15ull;
    for (BenchChurnStep& benchchurnstep : vbenchchurnstep)
    {
        u64 ^= u64 << 13;
        u64 ^= u64 >> 7;
        u64 ^= u64 << 17;
        benchchurnstep.u32Slot = static_cast<uint32_t>((u64 >> 8) % a_u32Live);
        benchchurnstep.u32Bytes = 16u << ((u64 >> 40) % 9);
    }
    return vbenchchurnstep;
}

// Each iteration frees one of range(0) live blocks and allocates its successor.
template <typename Alloc, typename Free>
void BenchChurn(benchmark::State& a_state, Alloc a_alloc, Free a_free)
{
    const uint32_t u32Live = static_cast<uint32_t>(a_state.range(0));
    const std::vector<BenchChurnStep> vbenchchurnstep = BenchChurnSteps(u32Live);
    std::vector<void*> vpvLive(u32Live);
    for (uint32_t u32 = 0; u32 < u32Live; ++u32)
    {
        vpvLive[u32] = a_alloc(vbenchchurnstep[u32 % vbenchchurnstep.size()].u32Bytes);
    }
    size_t sizeStep = 0;
    for (auto _ : a_state)
    {
        const BenchChurnStep& benchchurnstep = vbenchchurnstep[sizeStep];
        sizeStep = (sizeStep + 1) % vbenchchurnstep.size();
        a_free(vpvLive[benchchurnstep.u32Slot]);
        // The block is kept through a local: with link-time optimisation g++ drops the store
        // into the vector when the element itself is handed to DoNotOptimize.
        void* pv = a_alloc(benchchurnstep.u32Bytes);
        benchmark::DoNotOptimize(pv);
        vpvLive[benchchurnstep.u32Slot] = pv;
    }
    for (void* pv : vpvLive)
    {
        a_free(pv);
    }
}

void BM_MemChurn_ours(benchmark::State& a_state)
{
    COsMem osmem(OS_MEM_METHOD_MALLOC, 1);
    BenchChurn(
        a_state,
        [&osmem](uint32_t a_u32Bytes)
        { return osmem.OsMemAlloc(a_u32Bytes, __FILE__, __LINE__, OS_LOGFLAG_NORMAL, 1, nullptr); },
        [&osmem](void* a_pv) { osmem.OsMemFree(a_pv, __FILE__, __LINE__, OS_LOGFLAG_NORMAL, 1); });
}

void BM_MemChurn_peer(benchmark::State& a_state)
{
    BenchChurn(
        a_state, [](uint32_t a_u32Bytes) { return std::calloc(1, a_u32Bytes); },
        [](void* a_pv) { std::free(a_pv); });
}

} // namespace

OS_BENCH(BM_MemAlloc_ours, OS_BENCHPROCESS_ONE_THREAD)
    ->ArgName("bytes")
    ->Arg(16)
    ->Arg(256)
    ->Arg(4096);
OS_BENCH(BM_MemAlloc_peer, OS_BENCHPROCESS_ONE_THREAD)
    ->ArgName("bytes")
    ->Arg(16)
    ->Arg(256)
    ->Arg(4096);
OS_BENCH(BM_MemAlloc_ours, OS_BENCHPROCESS_AFTER_THREAD)
    ->ArgName("bytes")
    ->Arg(16)
    ->Arg(256)
    ->Arg(4096);
OS_BENCH(BM_MemAlloc_peer, OS_BENCHPROCESS_AFTER_THREAD)
    ->ArgName("bytes")
    ->Arg(16)
    ->Arg(256)
    ->Arg(4096);
OS_BENCH(BM_MemChurn_ours, OS_BENCHPROCESS_ONE_THREAD)->ArgName("live")->Arg(1)->Arg(1000);
OS_BENCH(BM_MemChurn_peer, OS_BENCHPROCESS_ONE_THREAD)->ArgName("live")->Arg(1)->Arg(1000);
OS_BENCH(BM_MemChurn_ours, OS_BENCHPROCESS_AFTER_THREAD)->ArgName("live")->Arg(1)->Arg(1000);
OS_BENCH(BM_MemChurn_peer, OS_BENCHPROCESS_AFTER_THREAD)->ArgName("live")->Arg(1)->Arg(1000);

OS_BENCH_GOAL("BM_MemAlloc_ours/process:one_thread/bytes:4096", "<=1.3");
OS_BENCH_GOAL("BM_MemAlloc_ours/process:after_thread/bytes:4096", "<=1.3");
