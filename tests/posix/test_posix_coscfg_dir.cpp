// The data root's layout where only POSIX systems tell: links below the root, the mode of a new
// root.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_testutil.h"

namespace
{

namespace fs = std::filesystem;

// A data root of the test's own, the default brand, no overrides.
class LayoutEnv
{
public:
    LayoutEnv()
        : m_envAppData("TRQ_APPDATADIR", m_dir.Path().c_str()),
          m_envBrand("TRQ_COMPANYNAMESHORT", nullptr), m_envShared("TRQ_SHGETFOLDERPATH", nullptr),
          m_envDebug("TRQ_DEBUG", nullptr), m_envForce("TRQ_FORCESETACCESS", nullptr)
    {
    }
    std::string Root() const { return m_dir.Join("trq_corva"); }
    const OsTestDir& Dir() const { return m_dir; }

private:
    OsTestDir m_dir;
    OsTestEnv m_envAppData;
    OsTestEnv m_envBrand;
    OsTestEnv m_envShared;
    OsTestEnv m_envDebug;
    OsTestEnv m_envForce;
};

// A configuration object of its own; s_poscfg is restored at the end.
class CfgRun
{
public:
    explicit CfgRun(const char* a_szUniqueName, EOSCFGENTITY a_eoscfgentity)
        : m_poscfgPrevious(s_poscfg), m_oscfg(a_szUniqueName, a_eoscfgentity, nullptr, nullptr)
    {
    }
    ~CfgRun() { s_poscfg = m_poscfgPrevious; }
    COsCfgImpl& Impl() { return *m_oscfg.m_poscfgimpl; }
    COsCfg& Cfg() { return m_oscfg; }

private:
    COsCfg* m_poscfgPrevious;
    COsCfg m_oscfg;
};

} // namespace

TEST(Layout, ALinkBelowTheRootIsNeverFollowed)
{
    LayoutEnv env;
    OsTestDir dirOutside;
    fs::create_directories(env.Root());
    fs::create_directory_symlink(dirOutside.Path(), env.Root() + "/app");
    {
        CfgRun run("app", OS_CFGENTITY_APPLICATION);
        EXPECT_TRUE(fs::is_directory(env.Root() + "/common"));
    }
    EXPECT_TRUE(fs::is_empty(dirOutside.Path()));
    // A root that is itself a link gets neither rights nor directories.
    fs::remove(env.Root() + "/app");
    fs::remove_all(env.Root());
    fs::create_directory_symlink(dirOutside.Path(), env.Root());
    {
        OsTestEnv envForce("TRQ_FORCESETACCESS", "1");
        CfgRun run("app", OS_CFGENTITY_APPLICATION);
    }
    EXPECT_TRUE(fs::is_empty(dirOutside.Path()));
    EXPECT_EQ(fs::perms::owner_all, fs::status(dirOutside.Path()).permissions());
}

TEST(Layout, ANewRootGetsTheRightsOfEveryUser)
{
    LayoutEnv env;
    OsCfgSecurityPrepare("dirtest"); // as services start does
    {
        CfgRun run("app", OS_CFGENTITY_APPLICATION);
    }
    OsCfgSecurityFree();
    struct stat st;
    ASSERT_EQ(0, ::stat(env.Root().c_str(), &st));
    EXPECT_EQ(0777u, st.st_mode & 07777);
    // The application data folder made for it keeps the default rights.
    ASSERT_EQ(0, ::stat(env.Dir().Path().c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 07777);
}
