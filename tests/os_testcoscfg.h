// The configuration's fixtures, shared by its portable and its POSIX tests: a configuration
// object of the test's own, a data root of the test's own, and the profile cache's fixture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_testutil.h"

// A configuration object of its own; s_poscfg is restored at the end.
class OsTestCfgRun
{
public:
    explicit OsTestCfgRun(const char* a_szUniqueName,
                          EOSCFGENTITY a_eoscfgentity = OS_CFGENTITY_APPLICATION,
                          const char* a_szContext = nullptr,
                          const OsCfgVersion* a_posversion = nullptr)
        : m_poscfgPrevious(s_poscfg),
          m_oscfg(a_szUniqueName, a_eoscfgentity, a_szContext, a_posversion)
    {
    }
    ~OsTestCfgRun() { s_poscfg = m_poscfgPrevious; }
    OsTestCfgRun(const OsTestCfgRun&) = delete;
    OsTestCfgRun& operator=(const OsTestCfgRun&) = delete;

    COsCfg& Cfg() { return m_oscfg; }
    COsCfgImpl& Impl() { return *m_oscfg.m_poscfgimpl; }
    const char* Value(int32_t a_lSection, int32_t a_lTag) const
    {
        return m_oscfg.GetValue(a_lSection, a_lTag);
    }
    // Runs the defaults procedure again, reading this file as the configuration profile: it is
    // copied under the layout's profile name.
    EOSSTS DefaultsWithProfile(const std::string& a_strPath);

private:
    COsCfg* m_poscfgPrevious;
    COsCfg m_oscfg;
};

// A configuration object of its own whose log directory is the given one, where its report goes.
class OsTestCfgReportRun : public OsTestCfgRun
{
public:
    explicit OsTestCfgReportRun(const std::string& a_strLogDirectory,
                                EOSCFGENTITY a_eoscfgentity = OS_CFGENTITY_APPLICATION,
                                const char* a_szContext = nullptr);
};

// A data root of the test's own, the default brand, no overrides.
class OsTestLayoutEnv
{
public:
    OsTestLayoutEnv()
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

// A profile's value as OsCfgProfileRead gives it, "<fail>" when it fails (and then checks that
// the buffer was emptied).
std::string OsTestProfileRead(const std::string& a_strFile, const char* a_szSection,
                              const char* a_szKey);

// Every test starts and ends with an empty profile cache, and logs into a file of its own. The
// fixture keeps its suite's name.
class CfgProfile : public ::testing::Test
{
protected:
    void SetUp() override { OsCfgProfileFree(); }
    void TearDown() override { OsCfgProfileFree(); }
    std::string File(const std::string& a_strName, const std::string& a_strBytes)
    {
        return m_dir.Write(a_strName, a_strBytes);
    }

    OsTestDir m_dir;
    OsTestLog m_log;
};
