// The services' start and stop where the POSIX layer's system calls fail, and the program's
// handle as the dynamic loader gives it.
#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <string>

#include "os_coscfg.h"
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

std::string Identity(const std::string& a_strBody)
{
    return "<arguments>\n\t<uniquename>cfgtest</uniquename>\n" + a_strBody + "</arguments>";
}

void* CallocRefused(size_t, size_t)
{
    errno = ENOMEM;
    return nullptr;
}

} // namespace

TEST(ServicesStop, KeepsTheArgumentsVariablesWhenTheEnvironmentCanNotBeCopied)
{
    OsTestEnv envLower("trq_osservicesarguments_1_2", "x");
    {
        OsTestSysGuard sysguard;
        OsTestServices run(Identity("<entity>application</entity>"));
        g_osposixsys.pfnCalloc = CallocRefused;
    }
    EXPECT_EQ(nullptr, s_poscfg);
    EXPECT_STREQ("x", OsTestEnvValue("trq_osservicesarguments_1_2").c_str());
}

TEST(CfgGetModule, ReplacesTheApplicationMarkerOnce)
{
    // The marker gives way to the handle of the running program, the one the dynamic loader
    // hands out for the program itself, and keeps it.
    void* pvProgram = ::dlopen(nullptr, RTLD_LAZY);
    ASSERT_NE(nullptr, pvProgram);
    EXPECT_EQ(pvProgram, OsCfgGetModule());
    EXPECT_EQ(pvProgram, OsCfgGetModule());
    ::dlclose(pvProgram);
}
