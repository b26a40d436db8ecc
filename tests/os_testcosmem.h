// The memory manager's fixture, shared by its portable and its POSIX tests: a manager with a
// log and a report directory of its own, and readers of the lines it logs.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os_cosmem.h"
#include "os_testutil.h"

// The caller's location handed to the manager; the log shows it in its module and line columns.
constexpr const char* c_szOsTestCaller = "caller.cpp";

// A manager with a log, reports going to a temporary directory of its own.
class OsTestMemRun
{
public:
    explicit OsTestMemRun(EOSMEMMETHOD a_eosmemmethod = OS_MEM_METHOD_MALLOC,
                          uint32_t a_u32Debug = 1)
        : m_log(a_u32Debug), m_env(m_dirReports.Path()), m_osmem(a_eosmemmethod, 1)
    {
    }

    void* Alloc(size_t a_sizetBytes, uint32_t a_eoslogflag = OS_LOGFLAG_NORMAL,
                const char* a_szName = nullptr, int32_t a_lLine = 70)
    {
        return m_osmem.OsMemAlloc(a_sizetBytes, c_szOsTestCaller, a_lLine, a_eoslogflag, 1,
                                  a_szName);
    }
    void Free(void* a_pv, uint32_t a_eoslogflag = OS_LOGFLAG_NORMAL, int32_t a_lLine = 80)
    {
        m_osmem.OsMemFree(a_pv, c_szOsTestCaller, a_lLine, a_eoslogflag, 1);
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
    std::vector<std::string> Reports() const { return OsTestDirNames(m_dirReports.Path()); }
    const OsTestDir& ReportDir() const { return m_dirReports; }

    OsTestDir m_dirReports;
    OsTestLog m_log; // its file lies outside the report directory
    OsTestTempEnv m_env;
    COsMem m_osmem;
};

// A pointer as the log prints it.
std::string OsTestPtr(const void* a_pv);

// The lines of a log text (CR LF ends each) that hold a_strNeedle.
std::vector<std::string> OsTestLinesWith(const std::string& a_strText,
                                         const std::string& a_strNeedle);

// The message part of the only line holding a_strNeedle; empty when there is not exactly one.
std::string OsTestMessageOf(const std::string& a_strText, const std::string& a_strNeedle);

void OsTestExpectCounters(const OsMemCounters& a_counters, uint32_t a_u32Alloc, uint32_t a_u32Free,
                          int32_t a_lCurrent, uint32_t a_u32Bytes);
