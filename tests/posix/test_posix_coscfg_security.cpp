// Rights given to directories as the POSIX layer writes them: the mode, the access and default
// lists, links and hard links refused, a file system without lists, another user writing.
#include <gtest/gtest.h>

#include <fstream>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "os_coscfg.h"
#include "os_cosfile.h"
#include "os_plat.h"
#include "os_testplat.h"
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

mode_t Mode(const std::string& a_strPath)
{
    struct stat st;
    return ::lstat(a_strPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool MakeDir(const std::string& a_strPath, mode_t a_mode)
{
    return ::mkdir(a_strPath.c_str(), a_mode) == 0 && ::chmod(a_strPath.c_str(), a_mode) == 0;
}

// The attribute as stored, empty when it is absent.
std::vector<unsigned char> Xattr(const std::string& a_strPath, const char* a_szName)
{
    std::vector<unsigned char> vby(256);
    const ssize_t ssize = ::lgetxattr(a_strPath.c_str(), a_szName, vby.data(), vby.size());
    vby.resize(ssize < 0 ? 0 : static_cast<size_t>(ssize));
    return vby;
}

// The list granting read, write and search to owner, owning group and others: version
// 2, then {tag, permissions, id} little-endian per entry, the id unused for these tags.
const std::vector<unsigned char> c_vbyFullAcl = {
    0x02, 0x00, 0x00, 0x00,                         // version
    0x01, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, // owner
    0x04, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, // owning group
    0x20, 0x00, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, // others
};

class CfgSecurity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OsCfgSecurityPrepare("test");
        ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
    }
    void TearDown() override { OsCfgSecurityFree(); }

    // Applies the rights to a new directory; skips where the file system keeps no lists.
    std::string AppliedDirectory(const char* a_szName)
    {
        const std::string strDir = m_dir.Join(a_szName);
        EXPECT_TRUE(MakeDir(strDir, 0700));
        return strDir;
    }

    OsTestDir m_dir;
    OsTestSysGuard m_sysguard;
};

TEST_F(CfgSecurity, DescriptorsArePreparedAtStartAndFreedAtStop)
{
    ASSERT_NE(OsCfgSecurityDirectory()->posdescriptor, nullptr);
    EXPECT_EQ(OsCfgSecurityDirectory()->posdescriptor->u32Mode, 0777u);
    EXPECT_TRUE(OsCfgSecurityDirectory()->posdescriptor->bInherit);
    ASSERT_NE(OsCfgSecurityEvent()->posdescriptor, nullptr);
    ASSERT_NE(OsCfgSecurityMutex()->posdescriptor, nullptr);
    EXPECT_EQ(OsCfgSecurityEvent()->posdescriptor->u32Mode, 0666u);
    EXPECT_EQ(OsCfgSecurityMutex()->posdescriptor->u32Mode, 0666u);
    EXPECT_FALSE(OsCfgSecurityDirectory()->bInheritHandle);

    OsCfgSecurityFree();
    EXPECT_EQ(OsCfgSecurityDirectory()->posdescriptor, nullptr);
    EXPECT_EQ(OsCfgSecurityEvent()->posdescriptor, nullptr);
    EXPECT_EQ(OsCfgSecurityMutex()->posdescriptor, nullptr);
    // Without a descriptor, applying fails and leaves the directory alone.
    const std::string strDir = AppliedDirectory("free");
    EXPECT_EQ(OsFileSetSecurity(strDir.c_str(), 3), 1);
    EXPECT_EQ(Mode(strDir), 0700u);
}

TEST_F(CfgSecurity, ApplyWritesModeAndBothListsOnTheDirectoryItself)
{
    const std::string strDir = AppliedDirectory("root");
    // A trailing separator (either kind) names the directory itself.
    ASSERT_EQ(OsFileSetSecurity((strDir + "/\\/").c_str(), 3), 0);
    const std::vector<unsigned char> vbyAccess = Xattr(strDir, "system.posix_acl_access");
    if (Xattr(strDir, "system.posix_acl_default").empty() &&
        (errno == ENOTSUP || errno == EOPNOTSUPP))
    {
        GTEST_SKIP() << "the file system keeps no access control lists";
    }
    EXPECT_EQ(Mode(strDir), 0777u);
    // The minimal access list is the mode itself: the system may keep it as the mode alone.
    EXPECT_TRUE(vbyAccess.empty() || vbyAccess == c_vbyFullAcl);
    EXPECT_EQ(Xattr(strDir, "system.posix_acl_default"), c_vbyFullAcl);
}

TEST_F(CfgSecurity, OtherModesAndMissingPathsDoNothing)
{
    const std::string strDir = AppliedDirectory("untouched");
    for (int32_t lMode : {0, 1, 2, 4})
    {
        EXPECT_EQ(OsFileSetSecurity(strDir.c_str(), lMode), 0) << lMode;
    }
    EXPECT_EQ(Mode(strDir), 0700u);
    EXPECT_TRUE(Xattr(strDir, "system.posix_acl_default").empty());

    EXPECT_EQ(OsFileSetSecurity(m_dir.Join("missing").c_str(), 3), 1);
    EXPECT_EQ(OsFileSetSecurity("", 3), 1);
    EXPECT_EQ(OsFileSetSecurity(nullptr, 3), 1);
    EXPECT_EQ(OsFileSetSecurity(std::string(OS_PATH_SIZE, 'a').c_str(), 3), 1);
}

TEST_F(CfgSecurity, LinkIsRefusedAndItsTargetUntouched)
{
    const std::string strTarget = AppliedDirectory("target");
    const std::string strLink = m_dir.Join("link");
    ASSERT_EQ(::symlink(strTarget.c_str(), strLink.c_str()), 0);
    EXPECT_EQ(OsFileSetSecurity(strLink.c_str(), 3), 1);
    EXPECT_EQ(OsFileSetSecurity((strLink + "/").c_str(), 3), 1);
    EXPECT_EQ(Mode(strTarget), 0700u);
    EXPECT_TRUE(Xattr(strTarget, "system.posix_acl_access").empty());
    EXPECT_TRUE(Xattr(strTarget, "system.posix_acl_default").empty());
}

TEST_F(CfgSecurity, RightsAreForDirectoriesOnlyAFileKeepsItsMode)
{
    const std::string strFile = m_dir.Join("state");
    std::ofstream(strFile) << "secret";
    ASSERT_EQ(::chmod(strFile.c_str(), 0600), 0);
    ASSERT_EQ(::link(strFile.c_str(), m_dir.Join("second").c_str()), 0);
    EXPECT_EQ(OsFileSetSecurity(strFile.c_str(), 3), 1);
    EXPECT_EQ(Mode(strFile), 0600u);
    EXPECT_TRUE(Xattr(strFile, "system.posix_acl_access").empty());
}

TEST_F(CfgSecurity, CreatingADirectoryGivesEveryNewLevelTheRecordsRights)
{
    // An existing level keeps its rights; each level made gets the record's mode and lists, and
    // without a record the default rights.
    const std::string strTop = m_dir.Join("a");
    const std::string strLeaf = strTop + OS_PATH_SEP + "b";
    ASSERT_EQ(OsFileCreateDirectory(strLeaf.c_str(), OsCfgSecurityDirectory()), OS_STS_SUCCESS);
    if (Xattr(strLeaf, "system.posix_acl_default").empty() &&
        (errno == ENOTSUP || errno == EOPNOTSUPP))
    {
        GTEST_SKIP() << "the file system keeps no access control lists";
    }
    for (const std::string& str : {strTop, strLeaf})
    {
        EXPECT_EQ(Mode(str), 0777u) << str;
        EXPECT_EQ(Xattr(str, "system.posix_acl_default"), c_vbyFullAcl) << str;
    }
    EXPECT_EQ(Mode(m_dir.Path()), 0755u);
    const std::string strPlain = m_dir.Join("plain");
    ASSERT_EQ(OsFileCreateDirectory(strPlain.c_str(), nullptr), OS_STS_SUCCESS);
    EXPECT_TRUE(Xattr(strPlain, "system.posix_acl_default").empty());
    EXPECT_NE(Mode(strPlain), 0777u);
}

TEST_F(CfgSecurity, FileSystemWithoutListsGetsTheModeAndReportsFailure)
{
    g_osposixsys.pfnFsetxattr = [](int, const char*, const void*, size_t, int) -> int
    {
        errno = ENOTSUP;
        return -1;
    };
    const std::string strDir = AppliedDirectory("nolists");
    EXPECT_EQ(OsFileSetSecurity(strDir.c_str(), 3), 1);
    EXPECT_EQ(Mode(strDir), 0777u);
    EXPECT_EQ(OsPlatGetLastError(), ENOTSUP);
}

TEST_F(CfgSecurity, AnotherUserWritesWhereRightsWereApplied)
{
    if (::geteuid() != 0)
    {
        GTEST_SKIP() << "applying rights for another user needs root";
    }
    const std::string strShared = AppliedDirectory("shared");
    const std::string strSibling = m_dir.Join("sibling");
    ASSERT_TRUE(MakeDir(strSibling, 0755));
    ASSERT_EQ(OsFileSetSecurity(strShared.c_str(), 3), 0);

    const int iResult = OsTestRunUnprivileged(
        [&]
        {
            const std::string strFile = strShared + "/made";
            const std::string strSub = strShared + "/sub";
            ::umask(022);
            const int fd = ::open(strFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 || ::close(fd) != 0 || ::mkdir(strSub.c_str(), 0777) != 0)
            {
                return 1;
            }
            // The inherited list overrides the user's file-creation mask, so what one user creates
            // another can use too.
            if (Mode(strFile) != 0666 || Mode(strSub) != 0777 || ::rmdir(strSub.c_str()) != 0 ||
                ::unlink(strFile.c_str()) != 0)
            {
                return 2;
            }
            const std::string strDenied = strSibling + "/made";
            if (::open(strDenied.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0 ||
                errno != EACCES)
            {
                return 3;
            }
            return 0;
        });
    if (iResult == c_iOsTestNoUser)
    {
        GTEST_SKIP() << OsTestNoUserReason();
    }
    EXPECT_EQ(iResult, 0);
}

} // namespace
