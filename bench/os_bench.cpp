// What the benchmark programs share (see os_bench.h).
#include "os_bench.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "os_plat.h"

namespace
{

// The program's directory: a new one below the system's temporary directory ($TMPDIR, else /tmp;
// on Windows the user's), readable by its owner only; removed when the program ends.
struct BenchDirectory
{
    std::string strPath;

    BenchDirectory()
    {
        namespace fs = std::filesystem;
        std::error_code errorcode;
        const fs::path pathTmp = fs::temp_directory_path(errorcode);
        std::random_device randomdevice;
        for (int i = 0; !errorcode && i < 100 && strPath.empty(); ++i)
        {
            const fs::path path = pathTmp / ("osbench." + std::to_string(randomdevice()));
            if (fs::create_directory(path, errorcode))
            {
                fs::permissions(path, fs::perms::owner_all, errorcode);
                strPath = path.u8string();
            }
        }
        if (strPath.empty())
        {
            // Without a directory of its own no case may write anywhere.
            std::fprintf(stderr, "no directory below %s: %s\n", pathTmp.u8string().c_str(),
                         errorcode.message().c_str());
            std::exit(1);
        }
    }

    ~BenchDirectory()
    {
        if (!strPath.empty())
        {
            OsBenchRemove(strPath);
        }
    }
};

// True when a second thread has run in this process. Windows has no such state to check: the
// loader's own threads may run in any process and the system's heap always locks; there a case
// of one thread runs in a process that started no thread of its own.
bool BenchThreadRan()
{
#if defined(_WIN32)
    return false;
#else
    return !OsPlatProcessSingleThreaded();
#endif
}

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
    if (a_eosbenchprocess == OS_BENCHPROCESS_ONE_THREAD && BenchThreadRan())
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
    std::filesystem::remove_all(std::filesystem::u8path(a_strPath), errorcode);
}
