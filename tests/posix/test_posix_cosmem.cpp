// The memory manager where the POSIX layer's page protection, release, heap and opens fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <vector>

#include "os_cosmem.h"
#include "os_cosstring.h"
#include "os_plat.h"
#include "os_testcosmem.h"
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

// Fails as calloc does when memory runs out: a null result with errno set to ENOMEM.
void* CallocRefused(size_t, size_t)
{
    errno = ENOMEM;
    return nullptr;
}

// While the report file is created, another thread must be able to use the manager.
std::atomic<bool> s_bProbed;
std::atomic<bool> s_bManagerFree;

// Stands in for openat and still does the real open. The first path that contains "TrqMemCrash"
// also starts a thread that asks the manager for its counters; the exchange on s_bProbed keeps
// later opens from starting another.
int OpenProbing(int a_fdDir, const char* a_szPath, int a_iFlags, mode_t a_mode)
{
    if (std::strstr(a_szPath, "TrqMemCrash") != nullptr && !s_bProbed.exchange(true))
    {
        std::thread threadProbe(
            []
            {
                OsMemCounters counters;
                s_posmem->GetCounters(&counters);
                s_bManagerFree = true;
            });
        // This runs inside the manager's own call. If that call held the lock the probe needs, a
        // join here would never return, so after the wait runs out the thread is detached and the
        // open goes on. Destroying a thread that is neither joined nor detached would end the
        // process.
        if (WaitUntil([] { return s_bManagerFree.load(); }))
        {
            threadProbe.join();
        }
        else
        {
            threadProbe.detach();
        }
    }
    return ::openat(a_fdDir, a_szPath, a_iFlags | O_CLOEXEC, a_mode);
}

} // namespace

// Replaces the page calls in the system-call table one after the other and checks that each
// refusal is logged, and that the block stays usable after both. The last munmap calls the system
// directly, since the manager's release was made to fail.
TEST(MemFailure, RefusedProtectionAndReleaseOfPagesAreReported)
{
    OsTestMemRun run;
    OsTestSysGuard sysguard;
    const uint32_t u32Page = OsPlatMemPageSize();
    char* pch = static_cast<char*>(run.Alloc(100, OS_LOGFLAG_VIRTUAL));
    ASSERT_NE(nullptr, pch);

    g_osposixsys.pfnMprotect = [](void*, size_t, int) -> int
    {
        errno = EACCES;
        return -1;
    };
    EXPECT_EQ(OS_STS_FAIL, run.m_osmem.SetAccess(pch, OS_MEM_ACCESS_READONLY));
    EXPECT_TRUE(run.m_log.Contains("mem>>> VirtualProtect failed...")) << run.m_log.Text();
    // A page that had become read-only would stop the test here with a signal. The value is read
    // again after the failed release.
    pch[0] = 1; // still writable

    g_osposixsys.pfnMunmap = [](void*, size_t) -> int
    {
        errno = EINVAL;
        return -1;
    };
    run.Free(pch, OS_LOGFLAG_VIRTUAL);
    EXPECT_TRUE(run.m_log.Contains("mem>>> VirtualFree failed..." + OsTestPtr(pch)))
        << run.m_log.Text();
    OsPosixSysReset();
    EXPECT_EQ(1, pch[0]) << "the pages stay mapped when their release fails";
    ::munmap(pch, u32Page);
}

TEST(MemFailure, AFailedAllocationDumpsTheTableAndWritesTheReportUnlocked)
{
    OsTestMemRun run;
    OsTestSysGuard sysguard;
    // Stays allocated through the failure, so that the dumped table has an entry to find.
    void* pvHeld = run.Alloc(10, OS_LOGFLAG_NORMAL, "held");
    s_bProbed = false;
    s_bManagerFree = false;
    g_osposixsys.pfnCalloc = CallocRefused;
    g_osposixsys.pfnOpenat = OpenProbing;
    EXPECT_EQ(nullptr, run.Alloc(100, OS_LOGFLAG_NORMAL, nullptr, 99));
    // The real calls return before the log and the report are checked and before more memory is
    // requested.
    OsPosixSysReset();

    // Tells a report that was never opened through the table from one that was opened while the
    // manager was locked.
    EXPECT_TRUE(s_bProbed);
    EXPECT_TRUE(s_bManagerFree) << "the report was written under the manager's lock";
    const std::string strText = run.m_log.Text();
    EXPECT_EQ("mem>>> allocation failed...100", OsTestMessageOf(strText, "allocation failed"));
    const std::vector<std::string> vstr = OsTestLinesWith(strText, "mem>>> Error occurred here...");
    ASSERT_EQ(1u, vstr.size()) << strText;
    // 99 is the number handed to Alloc above, so the message must carry the caller's position
    // through the failure.
    EXPECT_TRUE(std::regex_search(vstr[0], std::regex("caller +99 "))) << vstr[0];
    EXPECT_EQ(1u, OsTestLinesWith(strText, "0000       malloc " + OsTestPtr(pvHeld)).size())
        << strText;
    OsTestExpectCounters(run.Counters(), 1, 0, 1, 74);

    const std::vector<std::string> vstrReports = run.Reports();
    ASSERT_EQ(1u, vstrReports.size());
    EXPECT_TRUE(std::regex_match(vstrReports[0], std::regex("TrqMemCrash_\\d{9}\\.txt")))
        << vstrReports[0];
    const std::string strReport = OsTestReadFile(run.ReportDir().Join(vstrReports[0]));
    EXPECT_TRUE(std::regex_search(
        strReport,
        std::regex("^TRQ Memory Dump \\(\\d{4}/\\d{2}/\\d{2} "
                   "\\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\)\r\n\r\nMemory Load: +\\d+% in use\r\n"
                   "Total Physical: +\\d+\\.\\d{3} MB\r\n")))
        << strReport;

    // Fault injection on the pages as well.
    g_osposixsys.pfnMmap = [](void*, size_t, int, int, int, off_t) -> void*
    {
        // mmap reports failure with the address -1, not with null, so the fake has to return that
        // value to count as a refusal.
        errno = ENOMEM;
        return reinterpret_cast<void*>(-1);
    };
    EXPECT_EQ(nullptr, run.Alloc(100, OS_LOGFLAG_VIRTUAL));
    OsPosixSysReset();
    // The log still holds the line from the refused calloc, and the refused mmap adds the second.
    EXPECT_EQ(2u, OsTestLinesWith(run.m_log.Text(), "mem>>> Error occurred here...").size());
    run.Free(pvHeld);
}
