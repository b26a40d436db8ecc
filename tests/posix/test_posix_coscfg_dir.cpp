// The data root's layout where only POSIX systems tell: links below the root, the mode of a new
// root.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_testcoscfg.h"
#include "os_testutil.h"

namespace
{

namespace fs = std::filesystem;

} // namespace

TEST(Layout, ALinkBelowTheRootIsNeverFollowed)
{
    OsTestLayoutEnv env;
    OsTestDir dirOutside;
    fs::create_directories(env.Root());
    fs::create_directory_symlink(dirOutside.Path(), env.Root() + "/app");
    {
        OsTestCfgRun run("app", OS_CFGENTITY_APPLICATION);
        EXPECT_TRUE(fs::is_directory(env.Root() + "/common"));
    }
    EXPECT_TRUE(fs::is_empty(dirOutside.Path()));
    // A root that is itself a link gets neither rights nor directories.
    fs::remove(env.Root() + "/app");
    fs::remove_all(env.Root());
    fs::create_directory_symlink(dirOutside.Path(), env.Root());
    {
        OsTestEnv envForce("TRQ_FORCESETACCESS", "1");
        OsTestCfgRun run("app", OS_CFGENTITY_APPLICATION);
    }
    EXPECT_TRUE(fs::is_empty(dirOutside.Path()));
    EXPECT_EQ(fs::perms::owner_all, fs::status(dirOutside.Path()).permissions());
}

TEST(Layout, ANewRootGetsTheRightsOfEveryUser)
{
    OsTestLayoutEnv env;
    OsCfgSecurityPrepare("dirtest"); // as services start does
    {
        OsTestCfgRun run("app", OS_CFGENTITY_APPLICATION);
    }
    OsCfgSecurityFree();
    struct stat st;
    ASSERT_EQ(0, ::stat(env.Root().c_str(), &st));
    EXPECT_EQ(0777u, st.st_mode & 07777);
    // The application data folder made for it keeps the default rights.
    ASSERT_EQ(0, ::stat(env.Dir().Path().c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 07777);
}
