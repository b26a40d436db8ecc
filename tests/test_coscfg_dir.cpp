/*
 * Checks the directory layout a configuration object works out at its start: the root, model,
 * user, log and file names for an entity kind, and what then exists on disk. The tests build an
 * environment of temporary folders, start a run inside it and compare the implementation's name
 * fields with strings put together by hand. Further cases move the root by a variable or a
 * handed-over path, and check that a root which is too long or not plain leaves no directory
 * behind. The last two look at the log directory's lock and at the removal of old log directories,
 * which depends on a global owner flag.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_testcoscfg.h"
#include "os_cosfile.h"
#include "os_coslog.h"
#include "os_plat.h"
#include "os_testplat.h"
#include "os_testutil.h"

namespace
{

namespace fs = std::filesystem;

// Gives the folder of the running test module. The layout is expected to use it as home directory,
// and the query to take the model name from its last component and the name above from the one
// before.
std::string ModuleDir()
{
    return fs::path(OsTestSelfPath()).parent_path().string();
}

// Sets the owner flag of the hand-over chain for the life of the object.
class ArgumentsOwner
{
public:
    // The old flag is saved by the initializer, which runs before the body overwrites it. The
    // destructor can therefore put back whatever was there, also when a failed ASSERT leaves the
    // test early.
    explicit ArgumentsOwner(bool a_bOwner) : m_bPrevious(s_bOsServicesArgumentsOwner)
    {
        s_bOsServicesArgumentsOwner = a_bOwner;
    }
    ~ArgumentsOwner() { s_bOsServicesArgumentsOwner = m_bPrevious; }

private:
    bool m_bPrevious;
};

} // namespace

TEST(Layout, EveryEntityKind)
{
    OsTestLayoutEnv env;
    const std::string R = env.Root();
    const struct
    {
        const char* szUnique;
        EOSCFGENTITY eoscfgentity;
        std::string strUser;   // user directory
        std::string strConfig; // configuration file
        std::string strModelReal;
    } c_acase[] = {
        {"app", OS_CFGENTITY_APPLICATION, R + OsTestNative("/app/app"),
         R + OsTestNative("/app/app/app.ini"), "app"},
        {"lib_x", OS_CFGENTITY_DLL, R + OsTestNative("/lib_x/lib_x"),
         R + OsTestNative("/lib_x/lib_x/lib_x.ini"), "lib_x"},
        {"trq", OS_CFGENTITY_APPLICATION, R + OsTestNative("/trq/twain"),
         R + OsTestNative("/trq/twain/const.ini"), "trq"},
        // A driver's model is its module's directory.
        {"drv", OS_CFGENTITY_DRIVER, R + OsTestNative("/tests/drv"),
         R + OsTestNative("/tests/drv/drv.ini"), "tests"},
    };
    for (const auto& c : c_acase)
    {
        OsTestCfgRun run(c.szUnique, c.eoscfgentity);
        const COsCfgImpl& impl = run.Impl();
        // The expected model is worked out without the table's last column, and the root of the
        // user directories is built from it. For the drv driver it is tests, which gives
        // root/tests/common and root/tests/device.
        const std::string strModel = c.eoscfgentity == OS_CFGENTITY_DRIVER ? "tests" : c.szUnique;
        const std::string strUserRoot = R + OsTestNative("/") + strModel;
        EXPECT_EQ(R, impl.m_szRootWriteableDirectory) << c.szUnique;
        EXPECT_EQ(R, impl.m_szSharedRootWriteableDirectory);
        EXPECT_EQ(R + OsTestNative("/common"), impl.m_szRootCommonDirectory);
        EXPECT_EQ(strUserRoot, impl.m_szUserRootDirectory);
        EXPECT_EQ(strUserRoot + OsTestNative("/common"), impl.m_szCommonDirectory);
        EXPECT_EQ(strUserRoot + OsTestNative("/device"), impl.m_szSharedDeviceDirectory);
        EXPECT_EQ(c.strUser, impl.m_szUserDirectory);
        EXPECT_EQ(c.strUser, impl.m_szDriverDirectory);
        EXPECT_EQ(c.strConfig, impl.m_szConfigFilename);
        EXPECT_EQ(c.strUser + OsTestNative("/const.ini"), impl.m_szConfigFilenameConstIni);
        EXPECT_EQ(c.strUser + OsTestNative("/const.ini.txt"),
                  impl.m_szSharedConfigFilenameConstIni);
        EXPECT_EQ(c.strModelReal, impl.m_szModelDirectoryReal);
        EXPECT_EQ(strModel, impl.m_szModelDirectory);
        EXPECT_EQ(ModuleDir(), impl.m_szHomeDirectory);
        // The time stamp differs from run to run, so it is taken from the object and put into the
        // expected names. For app the log file is root/app/app/log. plus 17 characters, then
        // /app.log.
        const std::string strLog = c.strUser + OsTestNative("/log.") + impl.m_szLogTimeStamp;
        EXPECT_EQ(17u, std::strlen(impl.m_szLogTimeStamp));
        EXPECT_EQ(strLog, impl.m_szLogDirectory);
        EXPECT_EQ(strLog + OsTestNative("/") + c.szUnique + ".log", impl.m_szLogFilename);
        EXPECT_EQ(strLog + OsTestNative("/tmp"), impl.m_szTmpDirectory);
        EXPECT_EQ(strLog + OsTestNative("/firmware/"), std::string(impl.m_szFwDirectory));
        EXPECT_EQ(c.strUser + OsTestNative("/setup001.ini"), impl.m_szGuiFilename);
        // Start creates the root, the root common, the common, the user and the log directories.
        for (const char* sz : {impl.m_szRootCommonDirectory, impl.m_szCommonDirectory,
                               impl.m_szUserDirectory, impl.m_szLogDirectory})
        {
            EXPECT_TRUE(fs::is_directory(sz)) << sz;
        }
        // The tmp name is formed at the start, but the directory is not made then, so code that
        // writes there can't count on finding it.
        EXPECT_FALSE(fs::exists(impl.m_szTmpDirectory));
    }
}

TEST(Layout, UtilityFollowsItsLogFile)
{
    OsTestLayoutEnv env;
    // The log file a utility's start makes: root, model, "zavo", "log", unique name, file.
    const std::string strLogDir = env.Root() + OsTestNative("/mdl/zavo/log/util_a");
    const std::string strLogFile = strLogDir + OsTestNative("/util_a_mdl.log");
    COsLog* poslogPrevious = s_poslog;
    s_poslog = new COsLog("util_a", strLogFile.c_str(), 0, nullptr);
    {
        // The run sits in a block of its own so that it is gone before the global log is deleted
        // below. The names come from cutting up the log path: mdl is the first step below the
        // root, and the log folder itself serves as both user and log directory.
        OsTestCfgRun run("util_a", OS_CFGENTITY_UTILITY);
        const COsCfgImpl& impl = run.Impl();
        EXPECT_STREQ("mdl", impl.m_szModelDirectory);
        EXPECT_EQ(strLogDir, impl.m_szUserDirectory);
        EXPECT_EQ(strLogDir, impl.m_szLogDirectory);
        EXPECT_STREQ("(not valid)", impl.m_szSharedUserDirectory);
        EXPECT_EQ(env.Root() + OsTestNative("/mdl/util"),
                  impl.m_szCommonDirectory); // cut at its first '_'
        EXPECT_EQ(env.Root() + OsTestNative("/mdl/util/util_a.ini"), impl.m_szConfigFilename);
        EXPECT_EQ(strLogFile, impl.m_szLogFilename);
        // The firmware folder lies beside the log folder, not in it: the last step util_a is
        // dropped from root/mdl/zavo/log/util_a before firmware is added.
        EXPECT_EQ(env.Root() + OsTestNative("/mdl/zavo/log/firmware/"),
                  std::string(impl.m_szFwDirectory));
    }
    delete s_poslog;
    s_poslog = poslogPrevious;
}

TEST(Layout, OverridesOfTheRoot)
{
    OsTestLayoutEnv env;
    const std::string strAppData = env.Dir().Path();
    {
        // A root handed over by a caller; the shared root stays below the data folder.
        OsTestDir dirInherited;
        // The handed-over root is a global, so it has to be filled before the run starts. It is
        // emptied right after, which keeps it from reaching the next block and shows that the run
        // holds the name by itself.
        SStrCpy(s_szRootPath, sizeof(s_szRootPath), dirInherited.Path().c_str());
        OsTestCfgRun run("app", OS_CFGENTITY_APPLICATION);
        s_szRootPath[0] = '\0';
        EXPECT_EQ(dirInherited.Path(), run.Impl().m_szRootWriteableDirectory);
        EXPECT_EQ(env.Root(), run.Impl().m_szSharedRootWriteableDirectory);
    }
    {
        // TRQ_SHGETFOLDERPATH bases the root elsewhere, and every shared name is its own.
        OsTestDir dirBase;
        OsTestEnv envShared("TRQ_SHGETFOLDERPATH", dirBase.Path().c_str());
        OsTestCfgRun run("app", OS_CFGENTITY_APPLICATION);
        const COsCfgImpl& impl = run.Impl();
        // The data folder joins the base without its drive.
        const std::string strBelow = strAppData.substr(OsPlatPathRootLength(strAppData.c_str()));
        EXPECT_EQ(dirBase.Path() + strBelow + OsTestNative("/trq_corva"),
                  impl.m_szRootWriteableDirectory);
        EXPECT_STREQ(impl.m_szRootWriteableDirectory, impl.m_szSharedRootWriteableDirectory);
        EXPECT_STREQ(impl.m_szUserDirectory, impl.m_szSharedUserDirectory);
        EXPECT_STREQ(impl.m_szCommonDirectory, impl.m_szSharedDeviceDirectory);
        EXPECT_STREQ(impl.m_szConfigFilename, impl.m_szSharedConfigFilename);
    }
}

TEST(Layout, SharedConstIniSwitchesTheProfileNames)
{
    OsTestLayoutEnv env;
    const std::string strUser = env.Root() + OsTestNative("/app/app");
    fs::create_directories(strUser);
    // The order matters: in the second pass const.ini.txt is still there, since both passes share
    // one environment. So const.ini.txt is taken when it is alone, and const.ini wins when both
    // exist.
    for (const char* szName : {"const.ini.txt", "const.ini"})
    {
        {
            std::ofstream(strUser + OsTestNative("/") + szName) << "[dsIdentity]\n";
        }
        OsTestCfgRun run("app", OS_CFGENTITY_APPLICATION);
        const std::string strExpected = strUser + OsTestNative("/") + szName;
        EXPECT_EQ(strExpected, run.Impl().m_szConfigFilename) << szName;
        EXPECT_EQ(strExpected, run.Impl().m_szSharedConfigFilename) << szName;
    }
}

TEST(Layout, QueryFormAnswersWithoutTouchingTheDisk)
{
    OsTestLayoutEnv env;
    char szRoot[OS_PATH_SIZE];
    char szModel[OS_NAME_SIZE];
    char szAbove[OS_NAME_SIZE];
    char szBrandRoot[OS_PATH_SIZE];
    // No configuration object is started here. The answers come back in four buffers, each with
    // its size, and the check further down that the root does not exist shows that asking creates
    // nothing.
    ASSERT_EQ(OS_STS_SUCCESS,
              OsCfgDirectoriesQuery("zavo", szRoot, sizeof(szRoot), szModel, sizeof(szModel),
                                    szAbove, sizeof(szAbove), szBrandRoot, sizeof(szBrandRoot)));
    const fs::path pathModule = ModuleDir();
    EXPECT_EQ(env.Root(), szRoot);
    EXPECT_EQ(pathModule.filename().string(), szModel);
    EXPECT_EQ(pathModule.parent_path().filename().string(), szAbove);
    EXPECT_EQ(env.Root() + OsTestNative("/trq_corva"), szBrandRoot);
    EXPECT_FALSE(fs::exists(env.Root()));
    // An answer that does not fit its buffer is a failure, never a shortened name.
    char szSmall[4];
    EXPECT_EQ(OS_STS_FAIL, OsCfgDirectoriesQuery("zavo", szSmall, sizeof(szSmall), nullptr, 0,
                                                 nullptr, 0, nullptr, 0));
}

TEST(Layout, APathThatDoesNotFitCreatesNothing)
{
    OsTestLayoutEnv env;
    // A path has room for 259 characters, 200 for the root and 59 below it as worked out in the
    // next test. The 240 letters leave 19, and the log step alone (a separator, log. and 17
    // digits) takes 22.
    const std::string strLong = env.Dir().Join(std::string(240, 'd'));
    OsTestEnv envAppData("TRQ_APPDATADIR", strLong.c_str());
    OsTestLog log;
    OsTestCfgRun run("app", OS_CFGENTITY_APPLICATION);
    EXPECT_TRUE(log.Contains("SetDirectories failed..."));
    EXPECT_STREQ("", run.Impl().m_szRootWriteableDirectory);
    EXPECT_FALSE(fs::exists(strLong));
    EXPECT_NE(nullptr, run.Cfg().GetFailure(0));
}

TEST(Layout, TheDataRootLeavesRoomForTheLongestPathBelowIt)
{
    OsTestLayoutEnv env;
    // The tool's longest path is its log file, root/hearthkeep/hearthkeep/log.<17 digits>/
    // hearthkeep.log: 59 bytes below the root, so the root may have 200.
    const size_t sizeRootMax = OS_PATH_SIZE - 1 - 59;
    for (const size_t sizeRoot : {sizeRootMax, sizeRootMax + 1})
    {
        const std::string strBase = env.Dir().Join(std::to_string(sizeRoot)) + OsTestNative("/");
        // sizeof counts the literal's terminator, so minus sizeof plus 1 takes off the 10 visible
        // characters. For a root of 200 and a base of 40 bytes that leaves 150 letters, and 40 +
        // 150 + 10 is 200 again. The sum is unsigned, so the temporary folder has to be short
        // enough for it not to wrap.
        const std::string strAppData =
            strBase + std::string(sizeRoot - sizeof("/trq_corva") + 1 - strBase.size(), 'd');
        const std::string strRoot = strAppData + OsTestNative("/trq_corva");
        ASSERT_EQ(sizeRoot, strRoot.size());
        OsTestEnv envAppData("TRQ_APPDATADIR", strAppData.c_str());
        OsTestCfgRun run("hearthkeep", OS_CFGENTITY_APPLICATION);
        if (sizeRoot == sizeRootMax)
        {
            EXPECT_EQ(static_cast<size_t>(OS_PATH_SIZE - 1),
                      std::strlen(run.Impl().m_szLogFilename));
            EXPECT_TRUE(fs::is_directory(run.Impl().m_szLogDirectory));
            EXPECT_EQ(nullptr, run.Cfg().GetFailure(0));
            continue;
        }
        EXPECT_STREQ("", run.Impl().m_szRootWriteableDirectory);
        EXPECT_FALSE(fs::exists(strBase));
        // A null answer is turned into an empty string first, because comparing a std::string with
        // a null pointer is undefined.
        EXPECT_EQ("data root too long for the paths below it: <" + strRoot + ">",
                  run.Cfg().GetFailure(0) == nullptr ? "" : run.Cfg().GetFailure(0));
    }
}

TEST(Layout, ABaseNamedFromOutsideMustBeAnAbsolutePlainPath)
{
    OsTestLayoutEnv env;
    const fs::path pathBase = env.Dir().Path();
    // A sibling of the temporary folder. For a base /t/ab the value /t/ab/../ab-beside leads to
    // /t/ab-beside, outside the folder the test owns, so strAbove is where a directory would turn
    // up if the .. step were followed.
    const std::string strBeside = pathBase.filename().string() + "-beside";
    const std::string strAbove = (pathBase.parent_path() / strBeside).string();
    const struct
    {
        const char* szName;
        // The value with /./x stays inside the base and is refused all the same: the rule is about
        // the form of the path, not about where it leads.
        std::string strValue;
    } c_acase[] = {
        {"TRQ_APPDATADIR", "relative"},
        {"TRQ_APPDATADIR", pathBase.string() + OsTestNative("/../") + strBeside},
        {"TRQ_APPDATADIR", pathBase.string() + OsTestNative("/./x")},
        {"TRQ_SHGETFOLDERPATH", "relative"},
        {"TRQ_SHGETFOLDERPATH", pathBase.string() + OsTestNative("/../") + strBeside},
    };
    for (const auto& c : c_acase)
    {
        OsTestEnv envBase(c.szName, c.strValue.c_str());
        OsTestLog log;
        OsTestCfgRun run("app", OS_CFGENTITY_APPLICATION);
        // Refused, never replaced by another folder: the layout is not formed.
        EXPECT_TRUE(log.Contains("SetDirectories failed...")) << c.strValue;
        EXPECT_STREQ("", run.Impl().m_szRootWriteableDirectory);
        EXPECT_EQ(std::string(c.szName) +
                      " refused, not an absolute path without . or .. steps: <" + c.strValue + ">",
                  run.Cfg().GetFailure(0) == nullptr ? "" : run.Cfg().GetFailure(0));
        EXPECT_EQ(nullptr, run.Cfg().GetFailure(1));
        EXPECT_TRUE(fs::is_empty(pathBase)) << c.strValue;
        EXPECT_FALSE(fs::exists("relative"));
        EXPECT_FALSE(fs::exists(strAbove));
    }
}

TEST(Layout, ASecondDefaultsRunKeepsItsLogDirectoryAndLock)
{
    OsTestLayoutEnv env;
    ArgumentsOwner owner(true);
    OsTestCfgRun run("app", OS_CFGENTITY_APPLICATION);
    const std::string strLog = run.Impl().m_szLogDirectory;
    ASSERT_TRUE(fs::exists(strLog + OsTestNative("/log.lock")));
    COsFile* posfileLock = run.Impl().m_posfileLogLock;
    ASSERT_EQ(OS_STS_SUCCESS, run.Cfg().SetDefaults());
    EXPECT_EQ(strLog, run.Impl().m_szLogDirectory);
    EXPECT_EQ(posfileLock, run.Impl().m_posfileLogLock);
    size_t sizeEntries = 0;
    for (const auto& entry : fs::directory_iterator(run.Impl().m_szUserDirectory))
    {
        // rfind with position 0 matches at the start of the name only, so this counts names
        // beginning with log. and a second time-stamped directory would make it 2.
        sizeEntries += entry.path().filename().string().rfind("log.", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(1u, sizeEntries);
}

TEST(Layout, HousekeepingOfOldLogDirectories)
{
    // Four old log directories, one young and one whose lock a living program holds; the
    // number kept follows LogBackup (debug off).
    const struct
    {
        // With -1 the old directories stay, with 0 the free ones go, and with 3 the two oldest
        // names are the ones removed.
        const char* szBackup;
        std::vector<std::string> vecLeft; // besides the young, the held and the run's own
    } c_acase[] = {
        {"-1",
         {"log.20200101000000001", "log.20200101000000002", "log.20200101000000003",
          "log.20200101000000004"}},
        {"0", {}},
        {"3", {"log.20200101000000003", "log.20200101000000004"}},
    };
    for (const auto& c : c_acase)
    {
        OsTestLayoutEnv env;
        ArgumentsOwner owner(false); // the housekeeping runs below, once the value is set
        const std::string strUser = env.Root() + OsTestNative("/app/app");
        fs::create_directories(strUser);
        const int64_t i64OldNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(
                (std::chrono::system_clock::now() - std::chrono::hours(24 * 3650))
                    .time_since_epoch())
                .count();
        for (const char* szName :
             {"log.20200101000000001", "log.20200101000000002", "log.20200101000000003",
              "log.20200101000000004", "log.20200101000000005", "log.29990101000000000"})
        {
            fs::create_directory(strUser + OsTestNative("/") + szName);
            if (std::strcmp(szName, "log.29990101000000000") != 0)
            {
                ASSERT_TRUE(OsTestSetDirTime(strUser + OsTestNative("/") + szName, i64OldNs));
            }
        }
        // The newest old one is held open by a living program.
        COsFile osfileHeld;
        ASSERT_EQ(
            OS_STS_SUCCESS,
            osfileHeld.Open((strUser + OsTestNative("/log.20200101000000005/log.lock")).c_str(),
                            OS_FILEOPEN_TEMPORARY, OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
        // Making the lock file changed the directory's own time, so the old time is set again.
        // Otherwise the directory might be kept for being young, and the lock would prove nothing.
        ASSERT_TRUE(OsTestSetDirTime(strUser + OsTestNative("/log.20200101000000005"), i64OldNs));
        OsTestCfgRun run("app", OS_CFGENTITY_APPLICATION);
        run.Impl().SetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_LOGBACKUP, c.szBackup);
        s_bOsServicesArgumentsOwner = true;
        run.Impl().OsCfgLogHousekeeping();
        std::vector<std::string> vecLeft;
        for (const auto& entry : fs::directory_iterator(strUser))
        {
            const std::string strName = entry.path().filename().string();
            if (strName.rfind("log.", 0) == 0 && strName != "log.20200101000000005" &&
                strName != "log.29990101000000000" &&
                entry.path() != fs::path(run.Impl().m_szLogDirectory))
            {
                vecLeft.push_back(strName);
            }
        }
        // A directory iterator gives its entries in no fixed order, so the names are sorted before
        // the comparison.
        std::sort(vecLeft.begin(), vecLeft.end());
        EXPECT_EQ(c.vecLeft, vecLeft) << c.szBackup;
        EXPECT_TRUE(fs::exists(strUser + OsTestNative("/log.20200101000000005"))) << c.szBackup;
        EXPECT_TRUE(fs::exists(strUser + OsTestNative("/log.29990101000000000"))) << c.szBackup;
    }
}
