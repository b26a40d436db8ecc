// Whole programs, each spawned once per iteration and waited for, against a C++ program that
// only starts and exits:
// - BM_ToolJob: hearthkeep's whole job: it starts the services, prepares the data root, stops
//   them and deletes its own subtree;
// - BM_ServicesStartStop: what every program of the suite pays: a program that starts and stops
//   the services and does nothing else, its directories already in place (one run before the
//   case, not timed, makes them).
// Every program runs with HOME, TMPDIR and TRQ_APPDATADIR (and nothing else) in a directory of
// the case, which is removed afterwards.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "os_bench.h"

namespace
{

// One program with its environment, its output going to /dev/null.
class BenchProgram
{
public:
    BenchProgram(const char* a_szProgram, const std::string& a_strHome)
        : m_szProgram(a_szProgram), m_astrEnv{"HOME=" + a_strHome, "TMPDIR=" + a_strHome,
                                              "TRQ_APPDATADIR=" + a_strHome + "/appdata"}
    {
        ::posix_spawn_file_actions_init(&m_fileactions);
        ::posix_spawn_file_actions_addopen(&m_fileactions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&m_fileactions, 2, "/dev/null", O_WRONLY, 0);
    }
    ~BenchProgram() { ::posix_spawn_file_actions_destroy(&m_fileactions); }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    // Runs the program to its end; false unless it exits with 0.
    bool Run()
    {
        char* apszEnv[] = {&m_astrEnv[0][0], &m_astrEnv[1][0], &m_astrEnv[2][0], nullptr};
        char* apszArgv[] = {const_cast<char*>(m_szProgram), nullptr};
        pid_t pid = 0;
        int iStatus = -1;
        return ::posix_spawn(&pid, m_szProgram, &m_fileactions, nullptr, apszArgv, apszEnv) == 0 &&
               ::waitpid(pid, &iStatus, 0) == pid && WIFEXITED(iStatus) &&
               WEXITSTATUS(iStatus) == 0;
    }

    const char* Name() const { return m_szProgram; }

private:
    const char* m_szProgram;
    std::string m_astrEnv[3];
    posix_spawn_file_actions_t m_fileactions;
};

// Runs a_szProgram once per iteration, after a_i32Before runs that are not timed; the case fails
// when a run does not exit with 0.
void BenchSpawn(benchmark::State& a_state, const char* a_szProgram, int32_t a_i32Before)
{
    const std::string strHome = OsBenchDirectory() + "/startup";
    ::mkdir(strHome.c_str(), 0700);
    BenchProgram benchprogram(a_szProgram, strHome);
    bool bRan = true;
    for (int32_t i32 = 0; i32 < a_i32Before && bRan; ++i32)
    {
        bRan = benchprogram.Run();
    }
    for (auto _ : a_state)
    {
        if (!bRan || !benchprogram.Run())
        {
            a_state.SkipWithError((std::string(a_szProgram) + " did not run to exit 0").c_str());
            break;
        }
    }
    OsBenchRemove(strHome);
}

void BM_ToolJob_ours(benchmark::State& a_state)
{
    BenchSpawn(a_state, OS_BENCH_HEARTHKEEP, 0);
}

void BM_ToolJob_empty(benchmark::State& a_state)
{
    BenchSpawn(a_state, OS_BENCH_EMPTY, 0);
}

void BM_ServicesStartStop_ours(benchmark::State& a_state)
{
    BenchSpawn(a_state, OS_BENCH_SERVICES, 1);
}

void BM_ServicesStartStop_empty(benchmark::State& a_state)
{
    BenchSpawn(a_state, OS_BENCH_EMPTY, 1);
}

} // namespace

OS_BENCH(BM_ToolJob_ours, OS_BENCHPROCESS_NEW)->UseRealTime();
OS_BENCH(BM_ToolJob_empty, OS_BENCHPROCESS_NEW)->UseRealTime();
OS_BENCH(BM_ServicesStartStop_ours, OS_BENCHPROCESS_NEW)->UseRealTime();
OS_BENCH(BM_ServicesStartStop_empty, OS_BENCHPROCESS_NEW)->UseRealTime();
// The tool's job is judged against the ways of doing the same work (scripts/bench_tool.sh); the
// empty program only shows what the job costs beyond a program's own start.
OS_BENCH_GOAL("BM_ServicesStartStop_ours", "<=1.3");
