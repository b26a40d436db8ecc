// The file object's reads and writes of 256 MiB in blocks of 1 MiB against read and write on a
// plain descriptor. Each measured run opens the file, moves every block and closes it; the read
// cases share one file written before them, so both read from the page cache.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "os_bench.h"
#include "os_cosfile.h"

namespace
{

// Each case moves 256 blocks of 1,048,576 bytes, 268,435,456 in all. The block size is both the
// buffer size and the length of each read or write call, so a change to it alters the cost per
// call of ours and of the peers alike.
constexpr uint32_t c_u32Block = 1024 * 1024;
constexpr uint32_t c_u32Blocks = 256;
// The cast widens before the multiplication, so larger constants would not wrap at 32 bits.
constexpr int64_t c_i64Bytes = static_cast<int64_t>(c_u32Block) * c_u32Blocks;

std::vector<char> BenchBlock()
{
    std::vector<char> vch(c_u32Block);
    for (size_t size = 0; size < vch.size(); ++size)
    {
        // The cast keeps the low eight bits: index 0 gives 7, index 1 gives 38, index 9 gives 286
        // - 256 = 30. As 31 is odd, all 256 byte values occur before the pattern repeats.
        vch[size] = static_cast<char>(size * 31 + 7);
    }
    return vch;
}

// The file the read cases read: written once, removed when the program ends with its directory.
const std::string& BenchReadFile()
{
    // The initialiser runs once, on the first call. Both read cases call this before their loops,
    // so the writing is never timed.
    static const std::string s_strFile = []
    {
        const std::string strFile = OsBenchDirectory() + "/read.bin";
        const std::vector<char> vch = BenchBlock();
        const int fd = ::open(strFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (uint32_t u32 = 0; fd >= 0 && u32 < c_u32Blocks; ++u32)
        {
            // A short or failed write ends the filling. The file is then smaller than c_i64Bytes,
            // and the read cases report that through BenchCheck.
            if (::write(fd, vch.data(), vch.size()) != static_cast<ssize_t>(vch.size()))
            {
                break;
            }
        }
        ::close(fd);
        return strFile;
    }();
    return s_strFile;
}

// Fails the case unless a run moved the whole file.
void BenchCheck(benchmark::State& a_state, int64_t a_i64Moved)
{
    // With one block missing, the message would say "moved 267386880 bytes".
    if (a_i64Moved != c_i64Bytes)
    {
        a_state.SkipWithError(("moved " + std::to_string(a_i64Moved) + " bytes").c_str());
    }
}

void BM_FileWrite_ours(benchmark::State& a_state)
{
    const std::string strFile = OsBenchDirectory() + "/ours.bin";
    const std::vector<char> vch = BenchBlock();
    for (auto _ : a_state)
    {
        // Declared inside the loop, so every run starts with a new object and its construction and
        // destruction are timed too.
        COsFile osfile;
        // Stays 0 when the open fails, which BenchCheck then turns into a failed case.
        int64_t i64Moved = 0;
        if (osfile.Open(strFile.c_str(), OS_FILEOPEN_CREATE, OS_FILEACCESS_WRITE,
                        OS_FILESHARE_NONE) == OS_STS_SUCCESS)
        {
            uint32_t u32Written = 0;
            for (uint32_t u32 = 0; u32 < c_u32Blocks; ++u32)
            {
                osfile.Write(vch.data(), c_u32Block, &u32Written);
                i64Moved += u32Written;
            }
        }
        osfile.Close();
        BenchCheck(a_state, i64Moved);
    }
    // Every iteration counts as the full 256 MiB, which is why each one is checked for having
    // moved exactly that.
    a_state.SetBytesProcessed(a_state.iterations() * c_i64Bytes);
    OsBenchRemove(strFile);
}

void BM_FileWrite_posix(benchmark::State& a_state)
{
    const std::string strFile = OsBenchDirectory() + "/posix.bin";
    const std::vector<char> vch = BenchBlock();
    for (auto _ : a_state)
    {
        // O_TRUNC empties the file left by the previous iteration, so each run writes from length
        // zero.
        const int fd = ::open(strFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        int64_t i64Moved = 0;
        for (uint32_t u32 = 0; fd >= 0 && u32 < c_u32Blocks; ++u32)
        {
            const ssize_t sWritten = ::write(fd, vch.data(), c_u32Block);
            // A failed write returns -1; counting it as 0 keeps it from lowering the total.
            i64Moved += sWritten > 0 ? sWritten : 0;
        }
        ::close(fd);
        BenchCheck(a_state, i64Moved);
    }
    a_state.SetBytesProcessed(a_state.iterations() * c_i64Bytes);
    OsBenchRemove(strFile);
}

void BM_FileRead_ours(benchmark::State& a_state)
{
    const std::string& strFile = BenchReadFile();
    std::vector<char> vch(c_u32Block);
    for (auto _ : a_state)
    {
        COsFile osfile;
        int64_t i64Moved = 0;
        if (osfile.Open(strFile.c_str(), OS_FILEOPEN_EXISTING, OS_FILEACCESS_READ,
                        OS_FILESHARE_READ) == OS_STS_SUCCESS)
        {
            uint32_t u32Read = 0;
            // The loop ends on a failure or on a read that delivers no bytes, so the call that
            // finds the end of the file is timed as well.
            while (osfile.Read(vch.data(), c_u32Block, &u32Read) == OS_STS_SUCCESS && u32Read > 0)
            {
                i64Moved += u32Read;
            }
        }
        osfile.Close();
        BenchCheck(a_state, i64Moved);
    }
    a_state.SetBytesProcessed(a_state.iterations() * c_i64Bytes);
}

void BM_FileRead_posix(benchmark::State& a_state)
{
    const std::string& strFile = BenchReadFile();
    std::vector<char> vch(c_u32Block);
    for (auto _ : a_state)
    {
        const int fd = ::open(strFile.c_str(), O_RDONLY | O_CLOEXEC);
        int64_t i64Moved = 0;
        ssize_t sRead = 0;
        // At the end of the file read returns 0: with full blocks that makes 256 reads with data
        // and one without. A descriptor of -1 skips the loop and leaves the total at 0.
        while (fd >= 0 && (sRead = ::read(fd, vch.data(), c_u32Block)) > 0)
        {
            i64Moved += sRead;
        }
        ::close(fd);
        BenchCheck(a_state, i64Moved);
    }
    a_state.SetBytesProcessed(a_state.iterations() * c_i64Bytes);
}

} // namespace

OS_BENCH(BM_FileWrite_ours, OS_BENCHPROCESS_ONE_THREAD)->Unit(benchmark::kMillisecond);
OS_BENCH(BM_FileWrite_posix, OS_BENCHPROCESS_ONE_THREAD)->Unit(benchmark::kMillisecond);
OS_BENCH(BM_FileRead_ours, OS_BENCHPROCESS_ONE_THREAD)->Unit(benchmark::kMillisecond);
OS_BENCH(BM_FileRead_posix, OS_BENCHPROCESS_ONE_THREAD)->Unit(benchmark::kMillisecond);
// Throughput at least 0.95 of the plain descriptor's: time at most 1 / 0.95 of its.
OS_BENCH_GOAL("BM_FileWrite_ours", "<=1.053");
OS_BENCH_GOAL("BM_FileRead_ours", "<=1.053");
