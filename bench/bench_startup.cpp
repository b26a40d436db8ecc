// Start-up of the whole program: hearthkeep, which starts and stops the services, against a C++
// program that only starts and exits. Each iteration spawns the program and waits for its exit;
// both run with HOME, TMPDIR and TRQ_APPDATADIR (and nothing else) in a directory of the case,
// which is removed afterwards.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "os_bench.h"

namespace
{

// Runs a_szProgram once per iteration; the case fails when a run does not exit with 0.
void BenchSpawn(benchmark::State& a_state, const char* a_szProgram, const std::string& a_strHome)
{
    const std::string astrEnv[] = {"HOME=" + a_strHome, "TMPDIR=" + a_strHome,
                                   "TRQ_APPDATADIR=" + a_strHome + "/appdata"};
    char* apszEnv[] = {const_cast<char*>(astrEnv[0].c_str()), const_cast<char*>(astrEnv[1].c_str()),
                       const_cast<char*>(astrEnv[2].c_str()), nullptr};
    char* apszArgv[] = {const_cast<char*>(a_szProgram), nullptr};
    posix_spawn_file_actions_t fileactions;
    ::posix_spawn_file_actions_init(&fileactions);
    ::posix_spawn_file_actions_addopen(&fileactions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&fileactions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : a_state)
    {
        pid_t pid = 0;
        int iStatus = -1;
        if (::posix_spawn(&pid, a_szProgram, &fileactions, nullptr, apszArgv, apszEnv) != 0 ||
            ::waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0)
        {
            a_state.SkipWithError((std::string(a_szProgram) + " did not run to exit 0").c_str());
            break;
        }
    }
    ::posix_spawn_file_actions_destroy(&fileactions);
}

void BenchStartup(benchmark::State& a_state, const char* a_szProgram)
{
    const std::string strHome = OsBenchDirectory() + "/startup";
    ::mkdir(strHome.c_str(), 0700);
    BenchSpawn(a_state, a_szProgram, strHome);
    OsBenchRemove(strHome);
}

void BM_Startup_ours(benchmark::State& a_state)
{
    BenchStartup(a_state, OS_BENCH_HEARTHKEEP);
}

void BM_Startup_peer(benchmark::State& a_state)
{
    BenchStartup(a_state, OS_BENCH_EMPTY);
}

} // namespace

OS_BENCH(BM_Startup_ours, OS_BENCHPROCESS_NEW)->UseRealTime();
OS_BENCH(BM_Startup_peer, OS_BENCHPROCESS_NEW)->UseRealTime();
OS_BENCH_GOAL("BM_Startup_ours", "<=1.3");
