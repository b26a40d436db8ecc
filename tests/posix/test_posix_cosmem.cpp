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
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

// The caller's location handed to the manager; the log shows it in its module and line columns.
const char* const c_szCaller = "caller.cpp";

// A manager with a log, reports going to a temporary directory of its own.
class MemRun
{
public:
    explicit MemRun(EOSMEMMETHOD a_eosmemmethod = OS_MEM_METHOD_MALLOC, uint32_t a_u32Debug = 1)
        : m_log(a_u32Debug), m_env(m_dirReports.Path()), m_osmem(a_eosmemmethod, 1)
    {
    }

    void* Alloc(size_t a_sizetBytes, uint32_t a_eoslogflag = OS_LOGFLAG_NORMAL,
                const char* a_szName = nullptr, int32_t a_lLine = 70)
    {
        return m_osmem.OsMemAlloc(a_sizetBytes, c_szCaller, a_lLine, a_eoslogflag, 1, a_szName);
    }
    void Free(void* a_pv, uint32_t a_eoslogflag = OS_LOGFLAG_NORMAL, int32_t a_lLine = 80)
    {
        m_osmem.OsMemFree(a_pv, c_szCaller, a_lLine, a_eoslogflag, 1);
    }
    OsMemCounters Counters() const
    {
        OsMemCounters counters = {};
        EXPECT_EQ(OS_STS_SUCCESS, m_osmem.GetCounters(&counters));
        return counters;
    }
    // The log text written after a mark taken with Mark().
    size_t Mark() const { return m_log.Text().size(); }
    std::string Since(size_t a_sizeMark) const { return m_log.Text().substr(a_sizeMark); }
    // Names of the files in the report directory.
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> vstr;
        for (const auto& entry : std::filesystem::directory_iterator(m_dirReports.Path()))
        {
            vstr.push_back(entry.path().filename().string());
        }
        return vstr;
    }
    const OsTestDir& ReportDir() const { return m_dirReports; }

    OsTestDir m_dirReports;
    OsTestLog m_log; // its file lies outside the report directory
    OsTestTempEnv m_env;
    COsMem m_osmem;
};

std::string Ptr(const void* a_pv)
{
    char sz[32];
    SStrPrintf(sz, sizeof(sz), "%p", a_pv);
    return sz;
}

std::vector<std::string> LinesWith(const std::string& a_strText, const std::string& a_strNeedle)
{
    std::vector<std::string> vstr;
    size_t sizeStart = 0;
    while (sizeStart < a_strText.size())
    {
        size_t sizeEnd = a_strText.find("\r\n", sizeStart);
        sizeEnd = sizeEnd == std::string::npos ? a_strText.size() : sizeEnd;
        const std::string strLine = a_strText.substr(sizeStart, sizeEnd - sizeStart);
        if (strLine.find(a_strNeedle) != std::string::npos)
        {
            vstr.push_back(strLine);
        }
        sizeStart = sizeEnd + 2;
    }
    return vstr;
}

// The message part of the only line holding a_strNeedle; empty when there is not exactly one.
std::string MessageOf(const std::string& a_strText, const std::string& a_strNeedle)
{
    const std::vector<std::string> vstr = LinesWith(a_strText, a_strNeedle);
    if (vstr.size() != 1)
    {
        return "";
    }
    const size_t sizeAt = vstr[0].find("mem>>> ");
    return sizeAt == std::string::npos ? vstr[0] : vstr[0].substr(sizeAt);
}

void ExpectCounters(const OsMemCounters& a_counters, uint32_t a_u32Alloc, uint32_t a_u32Free,
                    int32_t a_lCurrent, uint32_t a_u32Bytes)
{
    EXPECT_EQ(a_u32Alloc, a_counters.u32AllocCount);
    EXPECT_EQ(a_u32Free, a_counters.u32FreeCount);
    EXPECT_EQ(a_lCurrent, a_counters.lCurrentCount);
    EXPECT_EQ(a_u32Bytes, a_counters.u32CurrentBytes);
}

void* CallocRefused(size_t, size_t)
{
    errno = ENOMEM;
    return nullptr;
}

// While the report file is created, another thread must be able to use the manager.
std::atomic<bool> s_bProbed;
std::atomic<bool> s_bManagerFree;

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

TEST(MemFailure, RefusedProtectionAndReleaseOfPagesAreReported)
{
    MemRun run;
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
    pch[0] = 1; // still writable

    g_osposixsys.pfnMunmap = [](void*, size_t) -> int
    {
        errno = EINVAL;
        return -1;
    };
    run.Free(pch, OS_LOGFLAG_VIRTUAL);
    EXPECT_TRUE(run.m_log.Contains("mem>>> VirtualFree failed..." + Ptr(pch))) << run.m_log.Text();
    OsPosixSysReset();
    EXPECT_EQ(1, pch[0]) << "the pages stay mapped when their release fails";
    ::munmap(pch, u32Page);
}

TEST(MemFailure, AFailedAllocationDumpsTheTableAndWritesTheReportUnlocked)
{
    MemRun run;
    OsTestSysGuard sysguard;
    void* pvHeld = run.Alloc(10, OS_LOGFLAG_NORMAL, "held");
    s_bProbed = false;
    s_bManagerFree = false;
    g_osposixsys.pfnCalloc = CallocRefused;
    g_osposixsys.pfnOpenat = OpenProbing;
    EXPECT_EQ(nullptr, run.Alloc(100, OS_LOGFLAG_NORMAL, nullptr, 99));
    OsPosixSysReset();

    EXPECT_TRUE(s_bProbed);
    EXPECT_TRUE(s_bManagerFree) << "the report was written under the manager's lock";
    const std::string strText = run.m_log.Text();
    EXPECT_EQ("mem>>> allocation failed...100", MessageOf(strText, "allocation failed"));
    const std::vector<std::string> vstr = LinesWith(strText, "mem>>> Error occurred here...");
    ASSERT_EQ(1u, vstr.size()) << strText;
    EXPECT_TRUE(std::regex_search(vstr[0], std::regex("caller +99 "))) << vstr[0];
    EXPECT_EQ(1u, LinesWith(strText, "0000       malloc " + Ptr(pvHeld)).size()) << strText;
    ExpectCounters(run.Counters(), 1, 0, 1, 74);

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
        errno = ENOMEM;
        return reinterpret_cast<void*>(-1);
    };
    EXPECT_EQ(nullptr, run.Alloc(100, OS_LOGFLAG_VIRTUAL));
    OsPosixSysReset();
    EXPECT_EQ(2u, LinesWith(run.m_log.Text(), "mem>>> Error occurred here...").size());
    run.Free(pvHeld);
}
