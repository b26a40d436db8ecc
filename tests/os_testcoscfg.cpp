/*
 * Prepares configuration objects for tests and reads profile values back as strings that a test
 * can compare.
 */
#include "os_testcoscfg.h"

#include <cstdio>
#include <filesystem>

EOSSTS OsTestCfgRun::DefaultsWithProfile(const std::string& a_strPath)
{
    const std::filesystem::path pathProfile(Impl().m_szSharedConfigFilename);
    std::error_code ec;
    std::filesystem::create_directories(pathProfile.parent_path(), ec);
    // The copy does not overwrite, so a profile left at this path would make it fail.
    std::filesystem::remove(pathProfile, ec);
    std::filesystem::copy_file(a_strPath, pathProfile, ec);
    const EOSSTS eossts = m_oscfg.SetDefaults();
    // Removed again so that later runs do not pick up this profile; the status returned is that of
    // the defaults procedure.
    std::filesystem::remove(pathProfile, ec);
    return eossts;
}

OsTestCfgReportRun::OsTestCfgReportRun(const std::string& a_strLogDirectory,
                                       EOSCFGENTITY a_eoscfgentity, const char* a_szContext)
    : OsTestCfgRun("cfgreport", a_eoscfgentity, a_szContext)
{
    snprintf(Impl().m_szLogDirectory, OS_PATH_SIZE, "%s", a_strLogDirectory.c_str());
}

std::string OsTestProfileRead(const std::string& a_strFile, const char* a_szSection,
                              const char* a_szKey)
{
    // The filler shows whether a failed read emptied the buffer or merely left it alone.
    char szValue[64] = "unchanged";
    if (OsCfgProfileRead(a_strFile.c_str(), a_szSection, a_szKey, szValue, sizeof(szValue)) !=
        OS_STS_SUCCESS)
    {
        EXPECT_STREQ("", szValue) << a_szSection << " " << a_szKey;
        return "<fail>";
    }
    return szValue;
}
