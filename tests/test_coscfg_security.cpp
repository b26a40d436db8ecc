// The rights every user of the suite shares, given to directories, as the platform's own
// descriptor reads back; the POSIX layer's modes and lists are checked in tests/posix.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "os_coscfg.h"
#include "os_cosfile.h"
#include "os_testplat.h"
#include "os_testutil.h"

namespace
{

// The descriptor is shared state outside the fixture: SetUp prepares it before each test and
// TearDown releases it afterwards, so a test that calls OsFileSetSecurity with mode 3 relies on
// SetUp having run.
class CfgSecurityRights : public ::testing::Test
{
protected:
    void SetUp() override { OsCfgSecurityPrepare("test"); }
    void TearDown() override { OsCfgSecurityFree(); }

    // A name may be used once per test, since create_directory returns false for a directory that
    // already exists and the expectation then fails.
    std::string Directory(const char* a_szName)
    {
        const std::string strDir = m_dir.Join(a_szName);
        EXPECT_TRUE(std::filesystem::create_directory(strDir));
        return strDir;
    }

    OsTestDir m_dir;
};

TEST_F(CfgSecurityRights, ApplyChangesTheDirectoryAndOnlyTheModeForDirectoriesDoes)
{
    const std::string strDir = Directory("root");
    const std::string strBefore = OsTestDirRights(strDir);
    ASSERT_FALSE(strBefore.empty());
    // Success here means the call was accepted, not that rights were given: modes 0, 1, 2 and 4
    // return 0 and leave the directory as it was.
    for (int32_t lMode : {0, 1, 2, 4})
    {
        EXPECT_EQ(OsFileSetSecurity(strDir.c_str(), lMode), 0) << lMode;
    }
    EXPECT_EQ(strBefore, OsTestDirRights(strDir));
    // A trailing separator (either kind) names the directory itself.
    ASSERT_EQ(OsFileSetSecurity((strDir + "/\\").c_str(), 3), 0);
    const std::string strApplied = OsTestDirRights(strDir);
    EXPECT_NE(strBefore, strApplied);
    // The same rights on every directory they are given to.
    const std::string strSecond = Directory("second");
    ASSERT_EQ(OsFileSetSecurity(strSecond.c_str(), 3), 0);
    EXPECT_EQ(strApplied, OsTestDirRights(strSecond));
}

TEST_F(CfgSecurityRights, FilesMissingPathsAndPathsThatDoNotFitAreRefused)
{
    const std::string strFile = m_dir.Join("state");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // refused call and the read that follows.
    std::ofstream(strFile) << "secret";
    EXPECT_EQ(OsFileSetSecurity(strFile.c_str(), 3), 1);
    EXPECT_EQ("secret", OsTestReadFile(strFile));
    EXPECT_EQ(OsFileSetSecurity(m_dir.Join("missing").c_str(), 3), 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Join("missing")));
    EXPECT_EQ(OsFileSetSecurity("", 3), 1);
    EXPECT_EQ(OsFileSetSecurity(nullptr, 3), 1);
    // OS_PATH_SIZE characters leave no room for the closing NUL.
    EXPECT_EQ(OsFileSetSecurity(std::string(OS_PATH_SIZE, 'a').c_str(), 3), 1);
    // Without a prepared descriptor nothing is applied.
    const std::string strDir = Directory("free");
    const std::string strBefore = OsTestDirRights(strDir);
    // TearDown frees again after this, so OsCfgSecurityFree has to bear a second call.
    OsCfgSecurityFree();
    EXPECT_EQ(OsFileSetSecurity(strDir.c_str(), 3), 1);
    EXPECT_EQ(strBefore, OsTestDirRights(strDir));
}

TEST_F(CfgSecurityRights, EveryNewLevelOfACreatedDirectoryGetsTheRights)
{
    const std::string strTop = m_dir.Join("a");
    const std::string strLeaf = strTop + OS_PATH_SEP + "b";
    // Neither "a" nor "b" exists yet, so one call has to create both levels and give the rights to
    // each.
    ASSERT_EQ(OsFileCreateDirectory(strLeaf.c_str(), OsCfgSecurityDirectory()), OS_STS_SUCCESS);
    const std::string strApplied = Directory("applied");
    ASSERT_EQ(OsFileSetSecurity(strApplied.c_str(), 3), 0);
    EXPECT_EQ(OsTestDirRights(strApplied), OsTestDirRights(strTop));
    EXPECT_EQ(OsTestDirRights(strApplied), OsTestDirRights(strLeaf));
    // The control case: without it the two equalities above would also hold if the descriptor were
    // ignored and directories simply kept their default rights.
    const std::string strPlain = m_dir.Join("plain");
    ASSERT_EQ(OsFileCreateDirectory(strPlain.c_str(), nullptr), OS_STS_SUCCESS);
    EXPECT_NE(OsTestDirRights(strApplied), OsTestDirRights(strPlain));
}

} // namespace
