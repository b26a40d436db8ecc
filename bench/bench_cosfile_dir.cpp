// Directory trees: the deletion of a tree of 10,000 entries against the standard library's
// recursive removal (and, reported only, against rm -rf run as a process), and the enumeration of
// 10,000 files with their kinds and attributes against the standard library's directory iterator
// asking each entry's status. Only the deletion or the enumeration is timed (manual time); each
// deletion's tree is built before the clock starts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os_bench.h"
#include "os_cosfile.h"

namespace
{

// The tree: 10 directories, each with 9 files and 10 directories of 98 files: 10 + 90 + 100 +
// 9,800 = 10,000 entries below the root, over three levels.
constexpr int c_iTop = 10;
constexpr int c_iTopFiles = 9;
constexpr int c_iSub = 10;
constexpr int c_iSubFiles = 98;
constexpr int c_iEnumerated = 10000;

bool BenchMakeFile(const std::string& a_strPath)
{
    const int fd = ::open(a_strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 && ::write(fd, "x", 1) == 1 && ::close(fd) == 0;
}

bool BenchMakeFiles(const std::string& a_strDir, int a_iFiles)
{
    for (int i = 0; i < a_iFiles; ++i)
    {
        if (!BenchMakeFile(a_strDir + "/file" + std::to_string(i) + ".dat"))
        {
            return false;
        }
    }
    return true;
}

bool BenchMakeTree(const std::string& a_strRoot)
{
    if (::mkdir(a_strRoot.c_str(), 0755) != 0)
    {
        return false;
    }
    for (int iTop = 0; iTop < c_iTop; ++iTop)
    {
        const std::string strTop = a_strRoot + "/top" + std::to_string(iTop);
        if (::mkdir(strTop.c_str(), 0755) != 0 || !BenchMakeFiles(strTop, c_iTopFiles))
        {
            return false;
        }
        for (int iSub = 0; iSub < c_iSub; ++iSub)
        {
            const std::string strSub = strTop + "/sub" + std::to_string(iSub);
            if (::mkdir(strSub.c_str(), 0755) != 0 || !BenchMakeFiles(strSub, c_iSubFiles))
            {
                return false;
            }
        }
    }
    return true;
}

// Builds a fresh tree per iteration and times only a_fnDelete(root), which must leave nothing.
template <typename Fn> void BenchDelete(benchmark::State& a_state, Fn a_fnDelete)
{
    const std::string strRoot = OsBenchDirectory() + "/tree";
    for (auto _ : a_state)
    {
        if (!BenchMakeTree(strRoot))
        {
            a_state.SkipWithError("the tree could not be built");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool bDeleted = a_fnDelete(strRoot);
        const auto stop = std::chrono::steady_clock::now();
        a_state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        struct stat st;
        if (!bDeleted || ::lstat(strRoot.c_str(), &st) == 0)
        {
            a_state.SkipWithError("the tree was not deleted");
            break;
        }
    }
    OsBenchRemove(strRoot);
}

void BM_TreeDelete_ours(benchmark::State& a_state)
{
    BenchDelete(
        a_state, [](const std::string& a_strRoot)
        { return OsFileDelete(a_strRoot.c_str(), OS_FILETYPE_DIRECTORY, true) == OS_STS_SUCCESS; });
}

void BM_TreeDelete_removeall(benchmark::State& a_state)
{
    BenchDelete(a_state,
                [](const std::string& a_strRoot)
                {
                    std::error_code errorcode;
                    std::filesystem::remove_all(a_strRoot, errorcode);
                    return !errorcode;
                });
}

// The same deletion of ours under a name of its own, so the process comparison below carries no
// goal.
void BM_TreeDeleteVsProcess_ours(benchmark::State& a_state)
{
    BM_TreeDelete_ours(a_state);
}

void BM_TreeDeleteVsProcess_rmrf(benchmark::State& a_state)
{
    BenchDelete(a_state,
                [](const std::string& a_strRoot)
                {
                    const char* apszArgv[] = {"rm", "-rf", "--", a_strRoot.c_str(), nullptr};
                    pid_t pid = 0;
                    int iStatus = -1;
                    return ::posix_spawnp(&pid, "rm", nullptr, nullptr,
                                          const_cast<char* const*>(apszArgv), environ) == 0 &&
                           ::waitpid(pid, &iStatus, 0) == pid && WIFEXITED(iStatus) &&
                           WEXITSTATUS(iStatus) == 0;
                });
}

// One directory of 10,000 files, made once per case and removed after it; each iteration walks
// it whole and fails the case unless every file was seen.
template <typename Fn> void BenchEnumerate(benchmark::State& a_state, Fn a_fnWalk)
{
    const std::string strDir = OsBenchDirectory() + "/flat";
    if (::mkdir(strDir.c_str(), 0755) != 0 || !BenchMakeFiles(strDir, c_iEnumerated))
    {
        a_state.SkipWithError("the directory could not be built");
        OsBenchRemove(strDir);
        return;
    }
    for (auto _ : a_state)
    {
        const auto start = std::chrono::steady_clock::now();
        const int iFiles = a_fnWalk(strDir);
        const auto stop = std::chrono::steady_clock::now();
        a_state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (iFiles != c_iEnumerated)
        {
            a_state.SkipWithError("not every file was listed");
            break;
        }
    }
    OsBenchRemove(strDir);
}

void BM_Enumerate_ours(benchmark::State& a_state)
{
    BenchEnumerate(a_state,
                   [](const std::string& a_strDir)
                   {
                       int iFiles = 0;
                       uint32_t u32Attributes = 0;
                       OsFileInfo osfileinfo;
                       for (EOSSTS eossts = OsFileFindFirst((a_strDir + "/*").c_str(), &osfileinfo);
                            eossts == OS_STS_SUCCESS; eossts = OsFileFindNext(&osfileinfo))
                       {
                           iFiles += osfileinfo.u32OsFileType == OS_FILETYPE_FILE ? 1 : 0;
                           u32Attributes += osfileinfo.u32OsFileAccess + osfileinfo.u32Size;
                       }
                       OsFileFindClose(&osfileinfo);
                       benchmark::DoNotOptimize(u32Attributes);
                       return iFiles;
                   });
}

void BM_Enumerate_stdfs(benchmark::State& a_state)
{
    BenchEnumerate(a_state,
                   [](const std::string& a_strDir)
                   {
                       int iFiles = 0;
                       uint32_t u32Attributes = 0;
                       for (const std::filesystem::directory_entry& entry :
                            std::filesystem::directory_iterator(a_strDir))
                       {
                           const std::filesystem::file_status status = entry.status();
                           iFiles += status.type() == std::filesystem::file_type::regular ? 1 : 0;
                           u32Attributes += static_cast<uint32_t>(status.permissions());
                       }
                       benchmark::DoNotOptimize(u32Attributes);
                       return iFiles;
                   });
}

} // namespace

OS_BENCH(BM_TreeDelete_ours, OS_BENCHPROCESS_ONE_THREAD)->UseManualTime()->Iterations(5);
OS_BENCH(BM_TreeDelete_removeall, OS_BENCHPROCESS_ONE_THREAD)->UseManualTime()->Iterations(5);
OS_BENCH(BM_TreeDeleteVsProcess_ours, OS_BENCHPROCESS_ONE_THREAD)->UseManualTime()->Iterations(5);
OS_BENCH(BM_TreeDeleteVsProcess_rmrf, OS_BENCHPROCESS_ONE_THREAD)->UseManualTime()->Iterations(5);
OS_BENCH(BM_Enumerate_ours, OS_BENCHPROCESS_ONE_THREAD)->UseManualTime();
OS_BENCH(BM_Enumerate_stdfs, OS_BENCHPROCESS_ONE_THREAD)->UseManualTime();
OS_BENCH_GOAL("BM_TreeDelete_ours", "<=1.0");
OS_BENCH_GOAL("BM_Enumerate_ours", "<=1.2");
