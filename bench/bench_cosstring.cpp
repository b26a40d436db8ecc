// Bounded copy, append and format against the C library doing the same work: strnlen and
// memcpy for copies of 16 and 260 bytes (terminator included), snprintf for the log-line prefix.
// No case starts a thread: all measure a process with one thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "os_bench.h"
#include "os_cosstring.h"

namespace
{

constexpr uint32_t OS_BENCH_SIZE = 520;

// A text of a_sizeBytes - 1 characters, kept where the compiler can not see its length.
std::string BenchText(size_t a_sizeBytes)
{
    std::string str;
    for (size_t s = 0; s + 1 < a_sizeBytes; ++s)
    {
        str += static_cast<char>('a' + s % 26);
    }
    return str;
}

void BM_StrCpy_ours(benchmark::State& a_state)
{
    const std::string strSrc = BenchText(static_cast<size_t>(a_state.range(0)));
    const char* szSrc = strSrc.c_str();
    char szDst[OS_BENCH_SIZE];
    for (auto _ : a_state)
    {
        benchmark::DoNotOptimize(szSrc);
        SStrCpy(szDst, sizeof(szDst), szSrc);
        benchmark::DoNotOptimize(szDst);
        benchmark::ClobberMemory();
    }
}

void BM_StrCpy_peer(benchmark::State& a_state)
{
    const std::string strSrc = BenchText(static_cast<size_t>(a_state.range(0)));
    const char* szSrc = strSrc.c_str();
    char szDst[OS_BENCH_SIZE];
    for (auto _ : a_state)
    {
        benchmark::DoNotOptimize(szSrc);
        size_t sizeLength = strnlen(szSrc, sizeof(szDst));
        if (sizeLength < sizeof(szDst))
        {
            // Hide the bound, so the copy is the library's memcpy as for a run-time length.
            benchmark::DoNotOptimize(sizeLength);
            std::memcpy(szDst, szSrc, sizeLength + 1);
        }
        benchmark::DoNotOptimize(szDst);
        benchmark::ClobberMemory();
    }
}

// The destination holds the first half of the text and gets the second half appended; it is
// cut back to the first half before each append.
void BM_StrCat_ours(benchmark::State& a_state)
{
    const std::string strText = BenchText(static_cast<size_t>(a_state.range(0)));
    const size_t sizeHead = strText.size() / 2;
    const char* szTail = strText.c_str() + sizeHead;
    char szDst[OS_BENCH_SIZE];
    std::memcpy(szDst, strText.c_str(), sizeHead);
    for (auto _ : a_state)
    {
        szDst[sizeHead] = '\0';
        benchmark::DoNotOptimize(szTail);
        SStrCat(szDst, sizeof(szDst), szTail);
        benchmark::DoNotOptimize(szDst);
        benchmark::ClobberMemory();
    }
}

void BM_StrCat_peer(benchmark::State& a_state)
{
    const std::string strText = BenchText(static_cast<size_t>(a_state.range(0)));
    const size_t sizeHead = strText.size() / 2;
    const char* szTail = strText.c_str() + sizeHead;
    char szDst[OS_BENCH_SIZE];
    std::memcpy(szDst, strText.c_str(), sizeHead);
    for (auto _ : a_state)
    {
        szDst[sizeHead] = '\0';
        benchmark::DoNotOptimize(szTail);
        const size_t sizeDst = strnlen(szDst, sizeof(szDst));
        size_t sizeSrc = strnlen(szTail, sizeof(szDst) - sizeDst);
        if (sizeDst + sizeSrc < sizeof(szDst))
        {
            benchmark::DoNotOptimize(sizeSrc);
            std::memcpy(szDst + sizeDst, szTail, sizeSrc + 1);
        }
        benchmark::DoNotOptimize(szDst);
        benchmark::ClobberMemory();
    }
}

// The prefix of a log line with the values a running program gives it.
struct BenchPrefix
{
    int iSequence = 1234;
    int iHour = 14;
    int iMinute = 7;
    int iSecond = 59;
    int iMillisecond = 312;
    const char* szModule = "os_cosstring";
    int iLine = 812;
    int iError = 0;
    unsigned long long ullThread = 48213;
    int iState = 9;
    char chLevel = 'A';
};

void BM_StrPrintfLogPrefix_ours(benchmark::State& a_state)
{
    BenchPrefix benchprefix;
    char szLine[256];
    for (auto _ : a_state)
    {
        benchmark::DoNotOptimize(&benchprefix);
        const int i = SStrPrintf(
            szLine, sizeof(szLine), "%.5d %.2d%.2d%.2d%.3d %-32.32s %5d %5d T%04llu S%d V%c ",
            benchprefix.iSequence, benchprefix.iHour, benchprefix.iMinute, benchprefix.iSecond,
            benchprefix.iMillisecond, benchprefix.szModule, benchprefix.iLine, benchprefix.iError,
            benchprefix.ullThread, benchprefix.iState, benchprefix.chLevel);
        benchmark::DoNotOptimize(i);
        benchmark::ClobberMemory();
    }
}

void BM_StrPrintfLogPrefix_peer(benchmark::State& a_state)
{
    BenchPrefix benchprefix;
    char szLine[256];
    for (auto _ : a_state)
    {
        benchmark::DoNotOptimize(&benchprefix);
        const int i = std::snprintf(
            szLine, sizeof(szLine), "%.5d %.2d%.2d%.2d%.3d %-32.32s %5d %5d T%04llu S%d V%c ",
            benchprefix.iSequence, benchprefix.iHour, benchprefix.iMinute, benchprefix.iSecond,
            benchprefix.iMillisecond, benchprefix.szModule, benchprefix.iLine, benchprefix.iError,
            benchprefix.ullThread, benchprefix.iState, benchprefix.chLevel);
        benchmark::DoNotOptimize(i);
        benchmark::ClobberMemory();
    }
}

} // namespace

OS_BENCH(BM_StrCpy_ours, OS_BENCHPROCESS_ONE_THREAD)->Arg(16)->Arg(260);
OS_BENCH(BM_StrCpy_peer, OS_BENCHPROCESS_ONE_THREAD)->Arg(16)->Arg(260);
OS_BENCH(BM_StrCat_ours, OS_BENCHPROCESS_ONE_THREAD)->Arg(16)->Arg(260);
OS_BENCH(BM_StrCat_peer, OS_BENCHPROCESS_ONE_THREAD)->Arg(16)->Arg(260);
OS_BENCH(BM_StrPrintfLogPrefix_ours, OS_BENCHPROCESS_ONE_THREAD);
OS_BENCH(BM_StrPrintfLogPrefix_peer, OS_BENCHPROCESS_ONE_THREAD);
