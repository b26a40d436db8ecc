#include <gtest/gtest.h>

#include <string>

#include "os_coscfg.h"
#include "os_coscfgimpl.h"
#include "os_cosconfigured.h"
#include "os_cosfile.h"
#include "os_coslocale.h"
#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cosstring.h"
#include "os_testutil.h"

namespace
{

std::string Identity(const std::string& a_strBody)
{
    return "<arguments>\n\t<uniquename>cfgtest</uniquename>\n" + a_strBody + "</arguments>";
}

// The log file of a start without an entity kind: no directory layout moves the log elsewhere.
std::string LogFileOfRun(const std::string& a_strLogfile)
{
    OsTestServices run(Identity("<logfile>" + a_strLogfile + "</logfile>"));
    char szLogFile[OS_PATH_SIZE] = "unset";
    EXPECT_EQ(OS_STS_SUCCESS, s_poslog->GetLogFilename(szLogFile, sizeof(szLogFile)));
    return szLogFile;
}

int ArgumentsVariables()
{
    int iCount = 0;
    for (const std::string& strVariable : OsTestEnvironment())
    {
        iCount += SStrNICmp(strVariable.c_str(), "TRQ_OSSERVICESARGUMENTS", 23) == 0 ? 1 : 0;
    }
    return iCount;
}

} // namespace

TEST(ServicesStart, CreatesTheFourObjectsAndStopClearsThem)
{
    {
        OsTestServices run(Identity("<entity>application</entity>"));
        ASSERT_NE(nullptr, s_poslog);
        EXPECT_NE(nullptr, s_posmem);
        EXPECT_NE(nullptr, s_poscfg);
        EXPECT_NE(nullptr, s_poslocale);
        EXPECT_STREQ("cfgtest", s_szUniqueName);
        EXPECT_TRUE(s_bOsServicesArgumentsOwner);
    }
    EXPECT_EQ(nullptr, s_poslog);
    EXPECT_EQ(nullptr, s_posmem);
    EXPECT_EQ(nullptr, s_poscfg);
    EXPECT_EQ(nullptr, s_poslocale);
    EXPECT_STREQ("", s_szUniqueName);
    EXPECT_FALSE(s_bOsServicesArgumentsOwner);
}

TEST(ServicesStart, StartAndStopRepeatInOneProcess)
{
    for (int i = 0; i < 3; ++i)
    {
        OsTestServices run(Identity("<entity>dll</entity>"));
        EXPECT_NE(nullptr, s_poscfg);
        EXPECT_STREQ("cfgtest", s_szUniqueName);
    }
}

TEST(ServicesStart, DebugMaskFromEnvironmentAndLogLevel)
{
    // 8 and 1: the flush bit 4 would be taken out of the mask by the first line written.
    OsTestEnv env("TRQ_DEBUG", "8");
    OsTestServices run(Identity("<entity>application</entity><loglevel>1</loglevel>"));
    EXPECT_EQ(9u, s_poslog->GetDebug());
    // A non-zero mask turns the configuration's Debug value from "0" into "1".
    EXPECT_STREQ("1", s_poscfg->GetValue(1, 35));
}

TEST(ServicesStart, DebugValueStaysZeroWithoutMask)
{
    OsTestEnv env("TRQ_DEBUG", nullptr);
    OsTestServices run(Identity("<entity>application</entity>"));
    EXPECT_EQ(0u, s_poslog->GetDebug());
    EXPECT_STREQ("0", s_poscfg->GetValue(1, 35));
}

TEST(ServicesStart, LogFileValueCleaning)
{
    OsTestDir dir;
    const std::string strPath = dir.Join("x.log");
    const struct
    {
        std::string strValue;
        std::string strExpected;
    } c_acase[] = {
        {"NULL", ""},
        {"null", ""},
        {"0", ""},
        {"_T(\"" + strPath + "\")", strPath},
        {"_T(\"NULL\")", ""},
        {"_T(\"", ""}, // too short for the closing quote and parenthesis:
                       // empty, no underflow
        {"_T(\"a", ""},
        {strPath, strPath},
    };
    for (const auto& logcase : c_acase)
    {
        EXPECT_EQ(logcase.strExpected, LogFileOfRun(logcase.strValue)) << logcase.strValue;
    }
}

TEST(ServicesStart, EntityWordsAreExact)
{
    const struct
    {
        const char* szWord;
        bool bOwner;
    } c_acase[] = {{"application", true},
                   {"driver", true},
                   {"dll", true},
                   {"Application", false},
                   {"", false}};
    for (const auto& entitycase : c_acase)
    {
        OsTestServices run(Identity(std::string("<entity>") + entitycase.szWord + "</entity>"));
        EXPECT_EQ(entitycase.bOwner, s_bOsServicesArgumentsOwner) << entitycase.szWord;
    }
}

TEST(ServicesStart, VersionBlock)
{
    // Tags 48 to 54: major, minor, patch, build, day, month, year. From the identity each part
    // present and not empty is decimal, "%02d" (the year "%04d"); without version information
    // the four numbers read "00" and the date "00", "00", "0000".
    const struct
    {
        const char* szVersion;
        const char* aszExpected[7];
    } c_acase[] = {
        {"<version><major>3</major><minor></minor></version>", {"03", "", "", "", "", "", ""}},
        {"<version><major>08</major><year>2026</year></version>",
         {"08", "", "", "", "", "", "2026"}},
        {"", {"00", "00", "00", "00", "00", "00", "0000"}}};
    for (const auto& versioncase : c_acase)
    {
        OsTestServices run(
            Identity(std::string("<entity>application</entity>") + versioncase.szVersion));
        for (int32_t l = 0; l < 7; ++l)
        {
            EXPECT_STREQ(versioncase.aszExpected[l], s_poscfg->GetValue(1, 48 + l))
                << versioncase.szVersion << " tag " << 48 + l;
        }
    }
}

// The log shows what the configuration hands it: the display length follows the value however
// it is set.
TEST(ServicesStart, TheLogShowsTheConfigurationsValues)
{
    OsTestServices run(Identity("<entity>application</entity>"));
    ASSERT_NE(nullptr, s_poslog);
    EXPECT_EQ(512, s_poslog->GetDebugDisplayLength());
    s_poscfg->SetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_DEBUGDISPLAYLENGTH, "77");
    EXPECT_EQ(77, s_poslog->GetDebugDisplayLength());
    ASSERT_EQ(OS_STS_SUCCESS,
              s_poscfg->SetValueCopy(OS_CFGSECTION_MAIN, OS_CFGTAG_DEBUGDISPLAYLENGTH, "0x20"));
    EXPECT_EQ(32, s_poslog->GetDebugDisplayLength());
}

// The modules below the configuration take its values as they are set, and lose them with it.
TEST(ServicesStart, TheModulesTakeTheConfigurationsValues)
{
    OsTestDir dir;
    char szTemp[OS_PATH_SIZE];
    {
        OsTestServices run(Identity("<entity>application</entity>"));
        s_poscfg->SetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_FORCEMEASUREMENT, "2");
        EXPECT_EQ(2, COsLocale::GetMeasurement());
        ASSERT_EQ(OS_STS_SUCCESS, s_poscfg->SetValueCopy(OS_CFGSECTION_MAIN, OS_CFGTAG_TMPDIRECTORY,
                                                         dir.Path().c_str()));
        ASSERT_EQ(OS_STS_SUCCESS, OsFileGetTempDirectory(szTemp, sizeof(szTemp)));
        EXPECT_EQ(dir.Path(), szTemp);
        const std::string strLong(OS_CONFIGURED_SIZE, 'd');
        s_poscfg->SetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_TMPDIRECTORY, strLong.c_str());
        EXPECT_EQ(OS_STS_NOMEMORY, OsFileGetTempDirectory(szTemp, sizeof(szTemp)));
    }
    EXPECT_EQ(OS_STS_FAIL, OsFileGetTempDirectory(szTemp, sizeof(szTemp)));
    const int32_t lUsers = COsLocale::GetMeasurement();
    EXPECT_TRUE(lUsers == 1 || lUsers == 2);
}

TEST(ServicesStop, RemovesEveryArgumentsVariable)
{
    OsTestEnv envShared("TRQ_OSSERVICESARGUMENTS", "<arguments></arguments>");
    OsTestEnv envLower("trq_osservicesarguments_1_2", "x");
    OsTestEnv envDisabled("TRQ_OSSERVICESARGUMENTSDISABLED", "1");
    OsTestEnv envOther("TRQ_OSSERVICESARGUMENT", "kept");
    {
        OsTestServices run(Identity("<entity>utility</entity>"));
    }
    EXPECT_EQ(0, ArgumentsVariables());
    EXPECT_EQ("kept", OsTestEnvValue("TRQ_OSSERVICESARGUMENT"));
}

TEST(ServicesStart, UtilityWithoutDirectoriesCreatesNoObject)
{
    // A data root that does not fit a path: directory setup fails.
    OsTestDir dir;
    OsTestEnv envAppData("TRQ_APPDATADIR", dir.Join(std::string(300, 'd')).c_str());
    OsTestServices run(Identity("<entity>utility</entity>"));
    EXPECT_EQ(nullptr, s_poslog);
    EXPECT_EQ(nullptr, s_poscfg);
}
