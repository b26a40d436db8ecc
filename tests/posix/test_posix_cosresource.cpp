// Updating a resource store where the POSIX layer's writes, fsync, rename and mode fail, and the
// mode kept and a link refused as only POSIX systems show them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "os_cosresource.h"
#include "os_cosresourceimpl.h"
#include "os_testcosresource.h"
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

int s_iWrites = 0;

ssize_t WriteHalfThenFull(int a_fd, const void* a_pvBuffer, size_t a_sizeBytes)
{
    if (s_iWrites++ == 0)
    {
        return ::write(a_fd, a_pvBuffer, a_sizeBytes / 2);
    }
    errno = ENOSPC;
    return -1;
}

int FsyncFails(int)
{
    errno = EIO;
    return -1;
}

int RenameFails(int, const char*, int, const char*, unsigned int)
{
    errno = EXDEV;
    return -1;
}

int FchmodFails(int, mode_t)
{
    errno = EPERM;
    return -1;
}

} // namespace

// A full disk, a failing fsync, a refused rename or mode: the update fails, the original stays byte
// for byte, and the new file beside it is gone.
TEST(Resource, FailedWritesLeaveTheOriginal)
{
    const struct
    {
        const char* szFault;
        void (*pfnInject)();
    } c_acase[] = {
        {"full disk", [] { g_osposixsys.pfnWrite = WriteHalfThenFull; }},
        {"fsync fails", [] { g_osposixsys.pfnFsync = FsyncFails; }},
        {"rename fails", [] { g_osposixsys.pfnRenameat2 = RenameFails; }},
        {"mode refused", [] { g_osposixsys.pfnFchmod = FchmodFails; }},
    };
    OsTestDir dir;
    const std::string strPath = dir.Join("module");
    const std::string strOriginal = OsTestResourceImage(c_strOsTestContent, c_vresourceOsTestThree);
    for (const auto& faultcase : c_acase)
    {
        SCOPED_TRACE(faultcase.szFault);
        OsTestWriteFile(strPath, strOriginal);
        s_iWrites = 0;
        EOSSTS eosstsAdd = OS_STS_SUCCESS;
        EOSSTS eosstsRemove = OS_STS_SUCCESS;
        {
            OsTestSysGuard guard;
            faultcase.pfnInject();
            eosstsAdd = OsTestResourceUpdate(strPath, "delta", std::string(200000, 'd'));
            eosstsRemove = OsTestResourceUpdate(strPath, "alpha", "");
        }
        EXPECT_EQ(OS_STS_FAIL, eosstsAdd);
        EXPECT_EQ(OS_STS_FAIL, eosstsRemove);
        EXPECT_EQ(strOriginal, OsTestReadFile(strPath));
        EXPECT_EQ(std::vector<std::string>{"module"}, OsTestDirNames(dir.Path()));
    }
}

TEST(Resource, UpdateKeepsTheModeAndRefusesALink)
{
    OsTestDir dir;
    const std::string strPath = dir.Join("module");
    OsTestWriteFile(strPath, c_strOsTestContent);
    ASSERT_EQ(0, ::chmod(strPath.c_str(), 0751));
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strPath, "one", "1"));
    struct stat st;
    ASSERT_EQ(0, ::lstat(strPath.c_str(), &st));
    EXPECT_EQ(0751u, st.st_mode & 07777);

    // Through a symbolic link the link would be replaced by a file: refused, both stay.
    const std::string strLink = dir.Join("link");
    ASSERT_EQ(0, ::symlink(strPath.c_str(), strLink.c_str()));
    const std::string strBefore = OsTestReadFile(strPath);
    EXPECT_EQ(OS_STS_FAIL, OsTestResourceUpdate(strLink, "two", "2"));
    EXPECT_EQ(strBefore, OsTestReadFile(strPath));
    ASSERT_EQ(0, ::lstat(strLink.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Reading through the link is fine in a directory of the user's own; in one that every user
    // may write not even a read follows it.
    EXPECT_EQ("1", OsTestResourceFetch(strLink, "one"));
    ASSERT_EQ(0, ::chmod(dir.Path().c_str(), 0777));
    EXPECT_EQ("<failed>", OsTestResourceFetch(strLink, "one"));
}
