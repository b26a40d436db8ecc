// Fault injection through the Windows layer's table: a full disk on one write of an appended
// file fails that write alone.
#include <gtest/gtest.h>

#include "os_testutil.h"
#include "os_testwin32.h"

TEST(Win32File, AFullDiskFailsTheOneWriteItHits)
{
    OsTestWin32SysGuard guard;
    OsTestDir dir;
    const std::string strLog = dir.Join("a.log");
    const OSPLATFILE hFile = OsPlatFileOpenAppend(strLog.c_str());
    ASSERT_NE(OS_PLATFILE_INVALID, hFile);
    OsTestWin32SysFailNth(OS_WIN32SYS_WriteFile, 2, ERROR_DISK_FULL);
    EXPECT_TRUE(OsPlatFileWrite(hFile, "one ", 4));
    size_t sizeWritten = 99;
    EXPECT_FALSE(OsPlatFileWrite(hFile, "lost ", 5, &sizeWritten));
    EXPECT_EQ(0u, sizeWritten);
    EXPECT_EQ(OS_PLATERROR_NOSPACE, OsPlatErrorKind(OsPlatGetLastError()));
    EXPECT_TRUE(OsPlatFileWrite(hFile, "two", 3));
    EXPECT_EQ(3u, OsTestWin32SysCalls(OS_WIN32SYS_WriteFile));
    EXPECT_TRUE(OsPlatFileClose(hFile));
    EXPECT_EQ("one two", OsTestReadFile(strLog));
}
