// Tracked allocation and free (lock taken, no trace) against calloc and free of the same sizes,
// while 0, 512 or 1000 other blocks are held.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "os_cosmem.h"

namespace
{

void BM_MemAlloc_ours(benchmark::State& a_state)
{
    const size_t sizetBytes = static_cast<size_t>(a_state.range(0));
    COsMem osmem(OS_MEM_METHOD_MALLOC, 1);
    std::vector<void*> vpvHeld;
    for (int64_t i = 0; i < a_state.range(1); ++i)
    {
        vpvHeld.push_back(
            osmem.OsMemAlloc(sizetBytes, __FILE__, __LINE__, OS_LOGFLAG_NORMAL, 1, nullptr));
    }
    for (auto _ : a_state)
    {
        void* pv = osmem.OsMemAlloc(sizetBytes, __FILE__, __LINE__, OS_LOGFLAG_NORMAL, 1, nullptr);
        benchmark::DoNotOptimize(pv);
        osmem.OsMemFree(pv, __FILE__, __LINE__, OS_LOGFLAG_NORMAL, 1);
    }
    for (void* pv : vpvHeld)
    {
        osmem.OsMemFree(pv, __FILE__, __LINE__, OS_LOGFLAG_NORMAL, 1);
    }
}

void BM_MemAlloc_peer(benchmark::State& a_state)
{
    const size_t sizetBytes = static_cast<size_t>(a_state.range(0));
    std::vector<void*> vpvHeld;
    for (int64_t i = 0; i < a_state.range(1); ++i)
    {
        vpvHeld.push_back(std::calloc(1, sizetBytes));
    }
    for (auto _ : a_state)
    {
        void* pv = std::calloc(1, sizetBytes);
        benchmark::DoNotOptimize(pv);
        std::free(pv);
    }
    for (void* pv : vpvHeld)
    {
        std::free(pv);
    }
}

} // namespace

BENCHMARK(BM_MemAlloc_ours)->ArgsProduct({{16, 256, 4096}, {0, 512, 1000}});
BENCHMARK(BM_MemAlloc_peer)->ArgsProduct({{16, 256, 4096}, {0, 512, 1000}});
