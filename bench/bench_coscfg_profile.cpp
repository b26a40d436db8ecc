// A key read from the profile cache (which still opens the file to see whether it changed)
// against a fresh parse of the same 4 KiB file by an INI parser, where one is installed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>
#include <strings.h>

#include "os_bench.h"
#include "os_coscfg.h"

#if defined(OS_BENCH_INIH)
#include <ini.h>
#endif

namespace
{

// Eight sections of sixteen keys with their comments, about 4 KiB; the key read is the last.
const std::string& BenchProfile()
{
    static const std::string s_strFile = []
    {
        const std::string strFile = OsBenchDirectory() + "/profile.ini";
        std::ofstream file(strFile, std::ios::binary);
        for (int32_t lSection = 0; lSection < 8; ++lSection)
        {
            file << "; settings of part " << lSection << "\r\n[Part" << lSection << "]\r\n";
            for (int32_t lKey = 0; lKey < 16; ++lKey)
            {
                file << "Setting" << lKey << "=value " << lSection * 100 + lKey << "\r\n";
            }
            file << "\r\n";
        }
        return strFile;
    }();
    return s_strFile;
}

const char c_szSection[] = "Part7";
const char c_szKey[] = "Setting15";
const char c_szExpected[] = "value 715";

void BM_ProfileRead_ours(benchmark::State& a_state)
{
    const std::string& strFile = BenchProfile();
    char szValue[64];
    // The first read loads the file into the cache.
    OsCfgProfileRead(strFile.c_str(), c_szSection, c_szKey, szValue, sizeof(szValue));
    for (auto _ : a_state)
    {
        OsCfgProfileRead(strFile.c_str(), c_szSection, c_szKey, szValue, sizeof(szValue));
        benchmark::DoNotOptimize(szValue);
    }
    if (std::strcmp(szValue, c_szExpected) != 0)
    {
        a_state.SkipWithError("the key was not read");
    }
}

#if defined(OS_BENCH_INIH)
struct BenchFound
{
    char szValue[64];
};

int BenchHandler(void* a_pvUser, const char* a_szSection, const char* a_szName,
                 const char* a_szValue)
{
    if (strcasecmp(a_szSection, c_szSection) == 0 && strcasecmp(a_szName, c_szKey) == 0)
    {
        auto* pfound = static_cast<BenchFound*>(a_pvUser);
        std::strncpy(pfound->szValue, a_szValue, sizeof(pfound->szValue) - 1);
    }
    return 1;
}

void BM_ProfileRead_inih(benchmark::State& a_state)
{
    const std::string& strFile = BenchProfile();
    BenchFound found = {};
    for (auto _ : a_state)
    {
        ini_parse(strFile.c_str(), BenchHandler, &found);
        benchmark::DoNotOptimize(found);
    }
    if (std::strcmp(found.szValue, c_szExpected) != 0)
    {
        a_state.SkipWithError("the key was not read");
    }
}
#endif

} // namespace

OS_BENCH(BM_ProfileRead_ours, OS_BENCHPROCESS_AFTER_THREAD);
#if defined(OS_BENCH_INIH)
OS_BENCH(BM_ProfileRead_inih, OS_BENCHPROCESS_AFTER_THREAD);
#endif
