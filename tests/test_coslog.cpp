#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>

#include "os_coslog.h"
#include "os_plat.h"
#include "os_testutil.h"

TEST(Log, LineLayout)
{
    OsTestLog log;
    OsPlatSetLastError(17);
    OsLogPrintf(s_poslog, "src\\OS_CosMem.cpp", 42, OS_LOGFLAG_ERROR, "value %d <%s>", 7, "x");
    OsLogPrintf(s_poslog, "/a/b/a_module_name_that_is_longer_than_thirty_two.cpp", 7,
                OS_LOGFLAG_ASSERT, "assert");
    OsLogPrintf(s_poslog, "os_cosfile.cpp", 1, OS_LOGFLAG_PRINT, "print");
    OsLogPrintf(s_poslog, "os_cosfile.cpp", 2, OS_LOGFLAG_DEBUG, "debug");
    const std::string strText = log.Text();
    const std::regex c_regexLine(
        "\\d{5} \\d{9} os_cosmem {24}   42    17 T\\d{4,} S9 VE value 7 <x>\r\n"
        "\\d{5} \\d{9} a_module_name_that_is_longer_tha     7    17 T\\d{4,} S9 VA assert\r\n"
        "\\d{5} \\d{9} os_cosfile {23}    1    17 T\\d{4,} S9 VP print\r\n"
        "\\d{5} \\d{9} os_cosfile {23}    2    17 T\\d{4,} S9 V\\. debug\r\n");
    EXPECT_TRUE(std::regex_match(strText, c_regexLine)) << strText;
}

TEST(Log, KeepsTheLastSystemError)
{
    OsTestLog log;
    OsPlatSetLastError(1234);
    OSLOG(OS_LOGFLAG_ERROR, "message");
    EXPECT_EQ(1234, OsPlatGetLastError());
    EXPECT_TRUE(log.Contains("message"));
}

TEST(Log, NothingWithoutLogObjectOrPath)
{
    COsLog* poslogPrevious = s_poslog;
    s_poslog = nullptr;
    OSLOG(OS_LOGFLAG_ERROR, "dropped"); // no object: silently nothing
    OsTestDir dir;
    COsLog oslog("quiet", "", 0, nullptr);
    OsLogPrintf(&oslog, __FILE__, __LINE__, OS_LOGFLAG_ERROR, "dropped");
    char szLogFile[OS_PATH_SIZE];
    EXPECT_EQ(OS_STS_SUCCESS, oslog.GetLogFilename(szLogFile, sizeof(szLogFile)));
    EXPECT_STREQ("", szLogFile);
    s_poslog = poslogPrevious;
}
