/*
 * Checks the calls that read and write environment variables, and the registry read, mostly by
 * tables with one row per case. A guard object sets a variable, or takes it away when given null,
 * and the call under test then looks at the real environment. The rule behind the GetEnv cases is
 * that a text is handed over whole or not at all: one that does not fit gives OS_STS_NOMEMORY and
 * an empty buffer, while bad arguments leave the buffer alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "os_coscfg.h"
#include "os_plat.h"
#include "os_testutil.h"

TEST(GetEnv, Outcomes)
{
    OsTestEnv envLong("OSTEST_LONG", std::string(300, 'v').c_str());
    OsTestEnv envShort("OSTEST_SHORT", "value");
    OsTestEnv envEmpty("OSTEST_EMPTY", "");
    OsTestEnv envAbsent("OSTEST_ABSENT", nullptr);
    const struct
    {
        const char* szName;
        const char* szDefault;
        // The size includes the terminator. The five letters of value fit in 6 bytes and fail at
        // 5, and the default 00000000 fails at 8 in the same way. A size of 1 is a bad argument,
        // not a text that does not fit.
        size_t sizeBytes;
        bool bUtf8;
        EOSSTS eossts;
        std::string strValue;
    } c_acase[] = {
        {"OSTEST_ABSENT", "00000000", 32, false, OS_STS_SUCCESS, "00000000"},
        {"OSTEST_ABSENT", "00000000", 8, false, OS_STS_NOMEMORY, ""},
        {"OSTEST_ABSENT", nullptr, 8, false, OS_STS_SUCCESS, ""},
        {"OSTEST_EMPTY", "dflt", 8, false, OS_STS_SUCCESS, "dflt"},
        {"OSTEST_SHORT", "dflt", 8, false, OS_STS_SUCCESS, "value"},
        {"OSTEST_SHORT", "dflt", 6, false, OS_STS_SUCCESS, "value"},
        {"OSTEST_SHORT", "dflt", 5, false, OS_STS_NOMEMORY, ""},
        {"OSTEST_LONG", nullptr, 260, false, OS_STS_NOMEMORY, ""},
        {"OSTEST_LONG", nullptr, 260, true, OS_STS_NOMEMORY, ""},
        {"OSTEST_SHORT", nullptr, 6, true, OS_STS_SUCCESS, "value"},
        {"OSTEST_SHORT", nullptr, 5, true, OS_STS_NOMEMORY, ""},
        {"OSTEST_ABSENT", "dflt", 8, true, OS_STS_SUCCESS, "dflt"},
        {"", nullptr, 8, false, OS_STS_BADARG, "untouched"},
        {"OSTEST_SHORT", nullptr, 1, false, OS_STS_BADARG, "untouched"},
    };
    for (const auto& envcase : c_acase)
    {
        // Filled beforehand to tell an emptied buffer from one that was not written. It is larger
        // than the sizes passed, so even the 300 letters would stay inside the array.
        char szValue[400] = "untouched";
        EXPECT_EQ(envcase.eossts, GetEnv(envcase.szName, envcase.szDefault, envcase.sizeBytes,
                                         szValue, envcase.bUtf8))
            << envcase.szName << " " << envcase.sizeBytes << " " << envcase.bUtf8;
        EXPECT_EQ(envcase.strValue, szValue) << envcase.szName << " " << envcase.sizeBytes;
    }
    char szValue[8];
    EXPECT_EQ(OS_STS_BADARG, GetEnv(nullptr, nullptr, sizeof(szValue), szValue, false));
    EXPECT_EQ(OS_STS_BADARG, GetEnv("OSTEST_SHORT", nullptr, sizeof(szValue), nullptr, false));
}

TEST(GetEnv, Utf8ValuesThatFitAsUnitsButNotAsBytesAreRefused)
{
    // Three characters of three bytes each: three UTF-16 units, nine bytes.
    OsTestEnv env("OSTEST_WIDE", "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac");
    char szValue[10] = "untouched";
    // Counted in units the text needs 3 + 1, which 9 would allow. In bytes it needs 9 + 1, so 10
    // is the smallest size that works.
    EXPECT_EQ(OS_STS_NOMEMORY, GetEnv("OSTEST_WIDE", "dflt", 9, szValue, true));
    EXPECT_STREQ("", szValue);
    EXPECT_EQ(OS_STS_SUCCESS, GetEnv("OSTEST_WIDE", "dflt", 10, szValue, true));
    EXPECT_STREQ("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", szValue);
    // Bytes that are not UTF-8 come back replaced.
    OsTestEnv envBad("OSTEST_BAD", "a\xff");
    EXPECT_EQ(OS_STS_SUCCESS, GetEnv("OSTEST_BAD", nullptr, 10, szValue, true));
    // The lone byte ff becomes the three bytes of U+FFFD, so the result can be longer than the
    // variable.
    EXPECT_STREQ("a\xef\xbf\xbd", szValue);
}

TEST(GetEnv, BoolIntAndUnset)
{
    OsTestLog log;
    const struct
    {
        // A word that is not known gives the default, so yes appears with both defaults. An empty
        // or absent variable gives the default too.
        const char* szValue;
        int32_t bDefault;
        int32_t bExpected;
    } c_abool[] = {{"TRUE", 0, 1}, {"1", 0, 1},   {"False", 1, 0}, {"0", 1, 0},
                   {"yes", 1, 1},  {"yes", 0, 0}, {nullptr, 1, 1}, {"", 0, 0}};
    for (const auto& boolcase : c_abool)
    {
        OsTestEnv env("OSTEST_BOOL", boolcase.szValue);
        EXPECT_EQ(boolcase.bExpected, GetEnvBool("OSTEST_BOOL", boolcase.bDefault))
            << (boolcase.szValue == nullptr ? "(unset)" : boolcase.szValue);
    }
    EXPECT_TRUE(log.Contains("unrecognized value...<yes>, returning default...1"));

    const struct
    {
        const char* szValue;
        // The default 9 is for an absent variable. Text without a leading number gives 0, and 0x10
        // is read as decimal up to the x, which is 0 as well.
        int32_t lExpected;
    } c_aint[] = {{"42", 42}, {"-7", -7}, {"abc", 0}, {nullptr, 9}, {"0x10", 0}};
    for (const auto& intcase : c_aint)
    {
        OsTestEnv env("OSTEST_INT", intcase.szValue);
        EXPECT_EQ(intcase.lExpected, GetEnvInt("OSTEST_INT", 9));
    }

    OsTestEnv envEmpty("OSTEST_EMPTY", "");
    OsTestEnv envLong("OSTEST_LONG", std::string(100, 'x').c_str());
    OsTestEnv envAbsent("OSTEST_ABSENT", nullptr);
    // Unset means absent: an empty value and one of 100 letters both count as set.
    EXPECT_EQ(0, IsEnvUnset("OSTEST_EMPTY"));
    EXPECT_EQ(0, IsEnvUnset("OSTEST_LONG"));
    EXPECT_EQ(1, IsEnvUnset("OSTEST_ABSENT"));
    EXPECT_EQ(1, IsEnvUnset(nullptr));
}

TEST(SetEnv, WritesAndDeletes)
{
    OsTestEnv env("OSTEST_SET", nullptr);
    EXPECT_EQ(OS_STS_SUCCESS, SetEnv("OSTEST_SET", "narrow"));
    EXPECT_EQ("narrow", OsTestEnvValue("OSTEST_SET"));
    EXPECT_EQ(OS_STS_SUCCESS, SetEnv("OSTEST_SET", nullptr));
    EXPECT_FALSE(OsTestEnvHas("OSTEST_SET"));
    EXPECT_EQ(OS_STS_SUCCESS, SetEnv("OSTEST_SET", nullptr)); // absent: still a success
    EXPECT_EQ(OS_STS_SUCCESS, SetEnvUtf8("OSTEST_SET", "gr\xc3\xbc\xc3\x9f"));
    EXPECT_EQ("gr\xc3\xbc\xc3\x9f", OsTestEnvValue("OSTEST_SET"));
    EXPECT_EQ(OS_STS_SUCCESS, SetEnvUtf8("OSTEST_SET", nullptr));
    EXPECT_FALSE(OsTestEnvHas("OSTEST_SET"));
    EXPECT_EQ(OS_STS_BADARG, SetEnv(nullptr, "x"));
    EXPECT_EQ(OS_STS_BADARG, SetEnvUtf8(nullptr, "x"));
    // A name with = in it can't be set, and this comes back as OS_STS_NOMEMORY, not as
    // OS_STS_BADARG like a null name.
    EXPECT_EQ(OS_STS_NOMEMORY, SetEnv("BAD=NAME", "x"));
}

TEST(RegistryRead, ArgumentsAndTheAbsentRegistry)
{
    OsTestLog log(1);
    char szBuffer[64] = "untouched";
    // The calls below all return OS_STS_BADARG, so the log lines are what tells a refused argument
    // from a key that is not there.
    EXPECT_EQ(OS_STS_BADARG,
              RegistryRead(OS_CFGREGISTRY_LOCALMACHINE, nullptr, szBuffer, 64, false));
    EXPECT_EQ(OS_STS_BADARG, RegistryRead(OS_CFGREGISTRY_LOCALMACHINE, "a/b", nullptr, 64, false));
    EXPECT_EQ(OS_STS_BADARG,
              RegistryRead(static_cast<EOSCFGREGISTRY>(3), "a/b", szBuffer, 64, false));
    EXPECT_TRUE(log.Contains("bad a_eoscfgregistry...3"));
    // A key path longer than the layer keeps is refused, never cut.
    EXPECT_EQ(OS_STS_BADARG, RegistryRead(OS_CFGREGISTRY_CURRENTUSER, std::string(300, 'k').c_str(),
                                          szBuffer, 64, false));
    EXPECT_TRUE(log.Contains("bad a_szKey..."));
    // The key is the path before the last component, with forward slashes turned around.
    EXPECT_EQ(OS_STS_BADARG, RegistryRead(OS_CFGREGISTRY_CURRENTUSER, "Software/Suite/Value",
                                          szBuffer, 64, false));
    EXPECT_TRUE(log.Contains("RegOpenKeyEx failed...2 <Software\\Suite>"));
    // With the last argument true the path appears in the message as given, neither split nor with
    // its slashes turned. The 2 is the Windows code for not found.
    EXPECT_EQ(OS_STS_BADARG,
              RegistryRead(OS_CFGREGISTRY_CURRENTUSER, "Software/Suite/Value", szBuffer, 64, true));
    EXPECT_TRUE(log.Contains("RegOpenKeyEx failed...2 <Software/Suite/Value>"));
}
