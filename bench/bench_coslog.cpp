// The log against the floor of its own work (open for appending, one write, close), against a
// file logger that flushes every line, the aggregate throughput of several threads, and the cost
// of a message that is filtered out.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "os_coslog.h"

#if defined(OS_BENCH_SPDLOG)
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

namespace
{

const std::string c_strText(60, 'm');

// A directory of its own below the temporary directory, for the files of one benchmark.
std::string BenchDirectory()
{
    static std::string s_strDirectory = [] {
        char szTemplate[] = "/tmp/osbench.XXXXXX";
        const char* szDirectory = ::mkdtemp(szTemplate);
        return std::string(szDirectory == nullptr ? "/tmp" : szDirectory);
    }();
    return s_strDirectory;
}

// One log object for the whole run, so every thread of a multi-threaded run shares it.
COsLog& BenchLog()
{
    static COsLog s_oslog("osbench", (BenchDirectory() + "/ours.log").c_str(), 0, "~filtered");
    return s_oslog;
}

void BM_LogLine_ours(benchmark::State& a_state)
{
    COsLog& oslog = BenchLog();
    for (auto _ : a_state)
    {
        OsLogPrintf(&oslog, "os_bench.cpp", 42, OS_LOGFLAG_ERROR, "%s", c_strText.c_str());
    }
    a_state.SetItemsProcessed(a_state.iterations());
}

// The same bytes as a line of the log (prefix and text), appended the cheapest safe way.
void BM_LogLine_floor(benchmark::State& a_state)
{
    const std::string strLine = "00005 123456789 " + std::string(32, 'o') +
                                "    42     0 T1234 S9 VE " + c_strText + "\r\n";
    const std::string strFile = BenchDirectory() + "/floor.log";
    for (auto _ : a_state)
    {
        const int fd = ::open(strFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        benchmark::DoNotOptimize(::write(fd, strLine.data(), strLine.size()));
        ::close(fd);
    }
}

#if defined(OS_BENCH_SPDLOG)
void BM_LogLine_spdlog(benchmark::State& a_state)
{
    static auto s_plogger = spdlog::basic_logger_mt("bench", BenchDirectory() + "/spdlog.log");
    s_plogger->flush_on(spdlog::level::trace);
    for (auto _ : a_state)
    {
        s_plogger->error("{}", c_strText);
    }
}
BENCHMARK(BM_LogLine_spdlog);
#endif

// Aggregate lines per second of several threads logging into one file.
void BM_LogThroughput(benchmark::State& a_state)
{
    COsLog& oslog = BenchLog();
    for (auto _ : a_state)
    {
        OsLogPrintf(&oslog, "os_bench.cpp", 42, OS_LOGFLAG_PRINT, "%s", c_strText.c_str());
    }
    a_state.SetItemsProcessed(a_state.iterations());
}

// A debug message of a module the filter leaves out: no line, no system call.
void BM_LogFilteredOut(benchmark::State& a_state)
{
    COsLog& oslog = BenchLog();
    for (auto _ : a_state)
    {
        OsLogPrintf(&oslog, "os_filtered.cpp", 42, OS_LOGFLAG_DEBUG, "%s", c_strText.c_str());
    }
}

// A debug message while debug logging is off: the caller's one test.
void BM_LogDebugOff(benchmark::State& a_state)
{
    COsLog* poslogPrevious = s_poslog;
    s_poslog = &BenchLog();
    for (auto _ : a_state)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "%s", c_strText.c_str());
    }
    s_poslog = poslogPrevious;
}

} // namespace

BENCHMARK(BM_LogLine_ours);
BENCHMARK(BM_LogLine_floor);
BENCHMARK(BM_LogThroughput)->Threads(1)->Threads(2)->Threads(8)->Threads(64)->UseRealTime();
BENCHMARK(BM_LogFilteredOut);
BENCHMARK(BM_LogDebugOff);
