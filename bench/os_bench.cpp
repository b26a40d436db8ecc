// What the benchmark programs share (see os_bench.h).
#include "os_bench.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "os_plat.h"

namespace
{

// The program's directory; removed when the program ends.
struct BenchDirectory
{
    std::string strPath;

    BenchDirectory()
    {
        const char* szTmp = std::getenv("TMPDIR");
        std::string strTemplate =
            std::string(szTmp != nullptr && szTmp[0] != '\0' ? szTmp : "/tmp") + "/osbench.XXXXXX";
        if (::mkdtemp(&strTemplate[0]) == nullptr)
        {
            // Without a directory of its own no case may write anywhere.
            std::perror(strTemplate.c_str());
            std::exit(1);
        }
        strPath = strTemplate;
    }

    ~BenchDirectory()
    {
        if (!strPath.empty())
        {
            OsBenchRemove(strPath);
        }
    }
};

} // namespace

const char* OsBenchProcessName(EOSBENCHPROCESS a_eosbenchprocess)
{
    switch (a_eosbenchprocess)
    {
    case OS_BENCHPROCESS_ONE_THREAD:
        return "process:one_thread";
    case OS_BENCHPROCESS_AFTER_THREAD:
        return "process:after_thread";
    default:
        return "process:new";
    }
}

bool OsBenchProcessEnter(benchmark::State& a_state, EOSBENCHPROCESS a_eosbenchprocess)
{
    if (a_eosbenchprocess == OS_BENCHPROCESS_AFTER_THREAD)
    {
        static const bool s_bThreadRan = []
        {
            std::thread([] {}).join();
            return true;
        }();
        return s_bThreadRan;
    }
    if (a_eosbenchprocess == OS_BENCHPROCESS_ONE_THREAD && !OsPlatProcessSingleThreaded())
    {
        a_state.SkipWithError("a second thread has run in this process: run the "
                              "process:one_thread cases alone (--benchmark_filter)");
        return false;
    }
    return true;
}

bool OsBenchGoal(const char* a_szCase, const char* a_szGoal)
{
    benchmark::AddCustomContext(std::string("goal:") + a_szCase, a_szGoal);
    return true;
}

const std::string& OsBenchDirectory()
{
    static const BenchDirectory s_benchdirectory;
    return s_benchdirectory.strPath;
}

void OsBenchRemove(const std::string& a_strPath)
{
    std::error_code errorcode;
    std::filesystem::remove_all(a_strPath, errorcode);
}
