// A temporary name is a new file that only its owner may read and write, as its mode shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "os_cosfile.h"
#include "os_plat.h"
#include "os_testutil.h"

// Two names made from the same directory and prefix are checked on disk, then failing calls are
// checked for their status, the last error, the log text and leftover files. The two files from
// the start stay in place, because the later search counts them.
TEST(FilePath, TempNameMakesANewPrivateFile)
{
    OsTestDir dir;
    OsTestLog log;
    char szFirst[OS_PATH_SIZE];
    char szSecond[OS_PATH_SIZE];
    ASSERT_EQ(OS_STS_SUCCESS, OsFileTempName(dir.Path().c_str(), szFirst, "pre", sizeof(szFirst)));
    ASSERT_EQ(OS_STS_SUCCESS,
              OsFileTempName(dir.Path().c_str(), szSecond, "pre", sizeof(szSecond)));
    EXPECT_STRNE(szFirst, szSecond);
    const std::string strStart = dir.Join("pre");
    for (const char* szName : {szFirst, szSecond})
    {
        EXPECT_EQ(0, std::strncmp(szName, strStart.c_str(), strStart.size())) << szName;
        // lstat looks at the name itself, so a symbolic link left there would fail the
        // regular-file check.
        struct stat st;
        ASSERT_EQ(0, ::lstat(szName, &st)) << szName;
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(0600u, st.st_mode & 0777);
        EXPECT_EQ(0, st.st_size);
    }

    // A nonzero value is planted first, so that the 0 read after the failed call shows that the
    // call replaced it.
    OsPlatSetLastError(5);
    char szName[OS_PATH_SIZE];
    EXPECT_EQ(OS_STS_FAIL,
              OsFileTempName(dir.Join("missing").c_str(), szName, "pre", sizeof(szName)));
    EXPECT_EQ(0, OsPlatGetLastError());
    // The name must fit the caller's buffer before anything is created.
    EXPECT_EQ(OS_STS_FAIL, OsFileTempName(dir.Path().c_str(), szName, "pre", strStart.size() + 4));
    OsFileInfo osfileinfo;
    int32_t lFiles = 0;
    // The count of 2 covers the two names made above; a file left by the call with the short
    // buffer would make it 3.
    for (EOSSTS eossts = OsFileFindFirst(dir.Join("pre*").c_str(), &osfileinfo);
         eossts == OS_STS_SUCCESS; eossts = OsFileFindNext(&osfileinfo))
    {
        ++lFiles;
    }
    EXPECT_EQ(2, lFiles);

    EXPECT_EQ(OS_STS_BADARG, OsFileTempName(nullptr, szName, "p", 77));
    EXPECT_EQ(OS_STS_BADARG, OsFileTempName("d", nullptr, "p", 1));
    EXPECT_EQ(OS_STS_BADARG, OsFileTempName("d", szName, nullptr, 1));
    EXPECT_TRUE(log.Contains("a_szTempDir is NULL...77"));
    EXPECT_TRUE(log.Contains("a_szTempName is NULL..."));
    EXPECT_TRUE(log.Contains("a_szTempPrefix is NULL..."));
}
