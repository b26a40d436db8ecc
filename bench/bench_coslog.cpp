// The log against the floor of its own work (open for appending, one write, close) and against a
// file logger that flushes every line, each in both process states; the aggregate throughput of
// several threads into one file, against the floor's (each thread opens, checks, appends and
// closes the file by itself, with no lock of ours): how well ours scales is read against how well
// the system itself does; the cost of a message that is filtered out. Every case of the log
// writes a file of its own, counts afterwards that each of its lines arrived (a case that lost
// lines fails) and removes the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "os_bench.h"
#include "os_coslog.h"

#if defined(OS_BENCH_SPDLOG)
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

namespace
{

const std::string c_strText(60, 'm');

// A log object of one case, writing a file of its own that is removed with it. Its first line
// is written before the case: that line writes the header and looks for the directory, while
// which the lines of other threads are dropped.
class BenchLog
{
public:
    BenchLog()
        : m_strFile(OsBenchDirectory() + "/ours.log"),
          m_oslog("osbench", m_strFile.c_str(), 0, "~filtered")
    {
        OsLogPrintf(&m_oslog, "os_bench.cpp", 42, OS_LOGFLAG_ERROR, "%s", c_strText.c_str());
    }
    ~BenchLog() { OsBenchRemove(m_strFile); }
    BenchLog(const BenchLog&) = delete;
    BenchLog& operator=(const BenchLog&) = delete;

    COsLog& Log() { return m_oslog; }

    // Fails the case unless the file holds exactly a_i64Lines lines with the benchmark's text
    // besides the first line (the header lines do not hold it).
    void Check(benchmark::State& a_state, int64_t a_i64Lines) const
    {
        std::ifstream stream(m_strFile, std::ios::binary);
        int64_t i64Found = 0;
        std::string strLine;
        while (std::getline(stream, strLine))
        {
            i64Found += strLine.find(c_strText) != std::string::npos ? 1 : 0;
        }
        const int64_t i64Missing = a_i64Lines + 1 - i64Found;
        if (i64Missing != 0)
        {
            const std::string strError =
                std::to_string(i64Missing) + " of " + std::to_string(a_i64Lines) + " lines missing";
            a_state.SkipWithError(strError.c_str());
        }
    }

private:
    std::string m_strFile;
    COsLog m_oslog;
};

void BM_LogLine_ours(benchmark::State& a_state)
{
    BenchLog benchlog;
    for (auto _ : a_state)
    {
        OsLogPrintf(&benchlog.Log(), "os_bench.cpp", 42, OS_LOGFLAG_ERROR, "%s", c_strText.c_str());
    }
    benchlog.Check(a_state, static_cast<int64_t>(a_state.iterations()));
}

// The same bytes as a line of the log: prefix and text.
const std::string c_strFloorLine =
    "00005 123456789 " + std::string(32, 'o') + "    42     0 T1234 S9 VE " + c_strText + "\r\n";

#if defined(_WIN32)
// A file's name as the system's calls take it, converted before the case.
using BenchPath = std::wstring;
#else
using BenchPath = std::string;
#endif

BenchPath BenchFloorPath(const std::string& a_strFile)
{
#if defined(_WIN32)
    return std::filesystem::u8path(a_strFile).wstring();
#else
    return a_strFile;
#endif
}

// The line appended the cheapest safe way: opened for appending only (created if missing; shared
// with other writers on Windows), checked when a_bCheck (what the open reached), written in one
// call and closed.
void BenchFloorAppend(const BenchPath& a_path, bool a_bCheck)
{
    const std::string& strLine = c_strFloorLine;
#if defined(_WIN32)
    const HANDLE hFile = ::CreateFileW(a_path.c_str(), FILE_APPEND_DATA,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (a_bCheck)
    {
        BY_HANDLE_FILE_INFORMATION info;
        benchmark::DoNotOptimize(::GetFileInformationByHandle(hFile, &info));
    }
    DWORD dwWritten = 0;
    benchmark::DoNotOptimize(::WriteFile(hFile, strLine.data(), static_cast<DWORD>(strLine.size()),
                                         &dwWritten, nullptr));
    ::CloseHandle(hFile);
#else
    const int fd = ::open(a_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (a_bCheck)
    {
        struct stat statFile;
        benchmark::DoNotOptimize(::fstat(fd, &statFile));
    }
    benchmark::DoNotOptimize(::write(fd, strLine.data(), strLine.size()));
    ::close(fd);
#endif
}

void BM_LogLine_floor(benchmark::State& a_state)
{
    const std::string strFile = OsBenchDirectory() + "/floor.log";
    const BenchPath path = BenchFloorPath(strFile);
    for (auto _ : a_state)
    {
        BenchFloorAppend(path, false);
    }
    OsBenchRemove(strFile);
}

#if defined(OS_BENCH_SPDLOG)
void BM_LogLine_spdlog(benchmark::State& a_state)
{
    const std::string strFile = OsBenchDirectory() + "/spdlog.log";
    auto plogger = spdlog::basic_logger_mt("bench", strFile, true);
    plogger->flush_on(spdlog::level::trace);
    for (auto _ : a_state)
    {
        plogger->error("{}", c_strText);
    }
    spdlog::drop("bench");
    plogger.reset();
    OsBenchRemove(strFile);
}
#endif

// Aggregate lines per second of several threads logging into one file. The first thread makes
// the log before the threads start together and checks the file after they all stopped; each
// thread runs the same number of iterations.
std::unique_ptr<BenchLog> s_pbenchlogShared;

void BM_LogThroughput_ours(benchmark::State& a_state)
{
    if (a_state.thread_index() == 0)
    {
        s_pbenchlogShared.reset(new BenchLog());
    }
    for (auto _ : a_state)
    {
        OsLogPrintf(&s_pbenchlogShared->Log(), "os_bench.cpp", 42, OS_LOGFLAG_PRINT, "%s",
                    c_strText.c_str());
    }
    a_state.SetItemsProcessed(a_state.iterations());
    if (a_state.thread_index() == 0)
    {
        s_pbenchlogShared->Check(a_state,
                                 static_cast<int64_t>(a_state.iterations()) * a_state.threads());
        s_pbenchlogShared.reset();
    }
}

// The floor of the same: every thread opens the one file for appending, checks what it opened,
// writes its line and closes it, as the log does for each line, without any lock of ours.
void BM_LogThroughput_floor(benchmark::State& a_state)
{
    const std::string strFile = OsBenchDirectory() + "/floor_threads.log";
    const BenchPath path = BenchFloorPath(strFile);
    for (auto _ : a_state)
    {
        BenchFloorAppend(path, true);
    }
    a_state.SetItemsProcessed(a_state.iterations());
    if (a_state.thread_index() == 0)
    {
        OsBenchRemove(strFile);
    }
}

// A debug message of a module the filter leaves out: no line, no system call.
void BM_LogFilteredOut(benchmark::State& a_state)
{
    BenchLog benchlog;
    for (auto _ : a_state)
    {
        OsLogPrintf(&benchlog.Log(), "os_filtered.cpp", 42, OS_LOGFLAG_DEBUG, "%s",
                    c_strText.c_str());
    }
    benchlog.Check(a_state, 0);
}

// A debug message while debug logging is off: the caller's one test.
void BM_LogDebugOff(benchmark::State& a_state)
{
    BenchLog benchlog;
    COsLog* poslogPrevious = s_poslog;
    s_poslog = &benchlog.Log();
    for (auto _ : a_state)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "%s", c_strText.c_str());
    }
    s_poslog = poslogPrevious;
    benchlog.Check(a_state, 0);
}

} // namespace

OS_BENCH(BM_LogLine_ours, OS_BENCHPROCESS_ONE_THREAD);
OS_BENCH(BM_LogLine_floor, OS_BENCHPROCESS_ONE_THREAD);
OS_BENCH(BM_LogLine_ours, OS_BENCHPROCESS_AFTER_THREAD);
OS_BENCH(BM_LogLine_floor, OS_BENCHPROCESS_AFTER_THREAD);
#if defined(OS_BENCH_SPDLOG)
OS_BENCH(BM_LogLine_spdlog, OS_BENCHPROCESS_ONE_THREAD);
OS_BENCH(BM_LogLine_spdlog, OS_BENCHPROCESS_AFTER_THREAD);
#endif
OS_BENCH(BM_LogThroughput_ours, OS_BENCHPROCESS_AFTER_THREAD)
    ->Threads(1)
    ->Threads(2)
    ->Threads(8)
    ->Threads(64)
    ->UseRealTime();
OS_BENCH(BM_LogThroughput_floor, OS_BENCHPROCESS_AFTER_THREAD)
    ->Threads(1)
    ->Threads(2)
    ->Threads(8)
    ->Threads(64)
    ->UseRealTime();
// Two threads of ours gain at least nine tenths of what two threads of the floor gain.
OS_BENCH_GOAL("BM_LogThroughput_ours/process:after_thread/real_time/threads:2 scaling", ">=0.9");
OS_BENCH(BM_LogFilteredOut, OS_BENCHPROCESS_ONE_THREAD);
OS_BENCH(BM_LogDebugOff, OS_BENCHPROCESS_ONE_THREAD);
