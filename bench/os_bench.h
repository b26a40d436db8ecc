// What the benchmark programs share: the process state each case measures, the goals stated for
// ratios, and a directory for the files of a run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

// The state of the process a case measures; its name ends every case's name. The C library marks
// a process single-threaded until its first second thread starts, and never again afterwards:
// while it is, the memory manager takes its lock without an atomic exchange and the C library's
// allocator skips its arena lock.
enum EOSBENCHPROCESS : int32_t
{
    OS_BENCHPROCESS_ONE_THREAD = 0,   // "process:one_thread": no second thread has ever run
    OS_BENCHPROCESS_AFTER_THREAD = 1, // "process:after_thread": a second thread has run or runs
    OS_BENCHPROCESS_NEW = 2           // "process:new": each measured run is a program of its own
};

// "process:one_thread", "process:after_thread" or "process:new".
const char* OsBenchProcessName(EOSBENCHPROCESS a_eosbenchprocess);

// Puts the process into the state a case measures: after a thread, a second thread is started
// and joined once per process. One thread can not be restored: the case fails when a thread has
// already run (run such cases in a process of their own, as scripts/bench.sh does).
bool OsBenchProcessEnter(benchmark::State& a_state, EOSBENCHPROCESS a_eosbenchprocess);

// Registers a_fn(state, a_args...) as "<a_strName>/<process state>"; arguments and thread counts
// set on the result follow in the name.
template <typename Fn, typename... Args>
benchmark::internal::Benchmark* OsBenchRegister(const std::string& a_strName,
                                                EOSBENCHPROCESS a_eosbenchprocess, Fn a_fn,
                                                Args... a_args)
{
    const std::string strName = a_strName + "/" + OsBenchProcessName(a_eosbenchprocess);
    return benchmark::RegisterBenchmark(strName.c_str(),
                                        [=](benchmark::State& a_state)
                                        {
                                            if (OsBenchProcessEnter(a_state, a_eosbenchprocess))
                                            {
                                                a_fn(a_state, a_args...);
                                            }
                                        });
}

// States the goal of a ratio that scripts/bench.sh prints: a_szCase is the start of the names it
// applies to, a_szGoal "<=1.3" (time of ours against its peer) or ">=1.5" (items per second
// against one thread). A case ending in " scaling" names the gain of several threads of ours
// against the same gain of the peer instead. The script judges the median ratio against it.
bool OsBenchGoal(const char* a_szCase, const char* a_szGoal);

// The directory of this program's files (UTF-8): below $TMPDIR (else /tmp; on Windows the user's
// temporary directory), made on first use and removed with everything in it when the program ends.
const std::string& OsBenchDirectory();
// Removes a file or a directory tree below the program's directory (links are removed, never
// followed).
void OsBenchRemove(const std::string& a_strPath);

#define OS_BENCH_CAT2(a_x, a_y) a_x##a_y
#define OS_BENCH_CAT(a_x, a_y) OS_BENCH_CAT2(a_x, a_y)
#define OS_BENCH_UNIQUE(a_name) OS_BENCH_CAT(a_name, __COUNTER__)

// Registers a benchmark function for one process state: "BM_x/process:one_thread".
#define OS_BENCH(a_fn, a_eosbenchprocess)                                                          \
    [[maybe_unused]] static benchmark::internal::Benchmark* const OS_BENCH_UNIQUE(s_pbench) =      \
        OsBenchRegister(#a_fn, (a_eosbenchprocess), (a_fn))

// The same for a function with arguments of its own, named after a case: "BM_x/case/process:...".
#define OS_BENCH_CAPTURE(a_fn, a_case, a_eosbenchprocess, ...)                                     \
    [[maybe_unused]] static benchmark::internal::Benchmark* const OS_BENCH_UNIQUE(s_pbench) =      \
        OsBenchRegister(#a_fn "/" #a_case, (a_eosbenchprocess), (a_fn), __VA_ARGS__)

#define OS_BENCH_GOAL(a_szCase, a_szGoal)                                                          \
    [[maybe_unused]] static const bool OS_BENCH_UNIQUE(s_bGoal) = OsBenchGoal(a_szCase, a_szGoal)
