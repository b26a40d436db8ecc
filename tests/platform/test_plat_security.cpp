// Security section: a prepared descriptor gives a directory its rights, and is refused for a
// file, a link and a missing path.
#include <gtest/gtest.h>

#include <filesystem>

#include "os_testplat.h"
#include "os_testutil.h"
#include "test_plat.h"

namespace
{

// Full rights for everyone, inherited by what is created inside.
class PlatSecurity : public ::testing::Test
{
protected:
    // A failed assertion here skips the test's body, but TearDown still runs and then passes on
    // the null pointer.
    void SetUp() override
    {
        m_psecurity = OsPlatSecurityCreate("D:(A;OICI;GA;;;WD)", 0777, true);
        ASSERT_NE(nullptr, m_psecurity);
    }
    void TearDown() override { OsPlatSecurityFree(m_psecurity); }

    OsPlatSecurity* m_psecurity = nullptr;
    OsTestDir m_dir;
};

} // namespace

TEST_F(PlatSecurity, ApplyGivesTheDirectoryItsRights)
{
    const std::string strDir = m_dir.Join("shared");
    ASSERT_TRUE(OsPlatDirCreate(strDir.c_str()));
    // The baseline for both comparisons below. They only show that the rights differ from those of
    // a plain new directory, not which rights were given.
    const std::string strBefore = OsTestDirRights(strDir);
    ASSERT_TRUE(OsPlatSecurityApply(strDir.c_str(), m_psecurity));
    EXPECT_NE(strBefore, OsTestDirRights(strDir));
    // Placed after the first comparison, so that Wine still checks the rights of the directory
    // itself and leaves out only the inheritance.
    if (OsTestUnderWine())
    {
        GTEST_SKIP() << "Wine keeps no access list of a file, so nothing created inside "
                        "inherits one";
    }
    // What is created inside inherits them.
    const std::string strInner = strDir + OS_PATH_SEP + "inner";
    const std::string strOther = m_dir.Join("other");
    // A second directory takes the same descriptor, which shows that applying it once does not use
    // it up.
    ASSERT_TRUE(OsPlatDirCreate(strOther.c_str()));
    ASSERT_TRUE(OsPlatSecurityApply(strOther.c_str(), m_psecurity));
    ASSERT_TRUE(OsPlatDirCreate(strInner.c_str()));
    // The inner directory was never passed to OsPlatSecurityApply, so rights other than the
    // baseline can only come from its parent.
    EXPECT_NE(strBefore, OsTestDirRights(strInner));
}

TEST_F(PlatSecurity, FilesLinksAndMissingPathsAreRefused)
{
    const std::string strFile = m_dir.Join("file");
    ASSERT_TRUE(PlatWriteFile(strFile, "x"));
    EXPECT_FALSE(OsPlatSecurityApply(strFile.c_str(), m_psecurity));
    EXPECT_FALSE(OsPlatSecurityApply(m_dir.Join("missing").c_str(), m_psecurity));
    const std::string strTarget = m_dir.Join("target");
    ASSERT_TRUE(OsPlatDirCreate(strTarget.c_str()));
    // Kept to show that the refused call through the link also leaves the target's rights alone;
    // the false answer by itself would not prove that.
    const std::string strBefore = OsTestDirRights(strTarget);
    // Creating links can need a privilege. The checks for the file and the missing path have
    // already run by now, so a skip loses only the link's part.
    if (!PlatMakeDirectoryLink(strTarget, m_dir.Join("link")))
    {
        GTEST_SKIP() << "no symbolic links can be made here";
    }
    EXPECT_FALSE(OsPlatSecurityApply(m_dir.Join("link").c_str(), m_psecurity));
    EXPECT_EQ(strBefore, OsTestDirRights(strTarget));
}
