/*
 * Checks where a program's brand and version texts come from and which directories and
 * configuration values follow from them. The brand is settled while a CfgRun is constructed, so
 * the environment has to be arranged first; the TRQ_COMPANYNAMESHORT variable comes before the
 * "BRAND" resource, and built-in defaults come last. To test resources, one test copies the
 * program, writes them into the copy and runs it as a child, whose exit code tells the result. The
 * variable OSTEST_BRAND_CASE ties the two together: both sides must know the same case names.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_cosfile.h"
#include "os_cosresource.h"
#include "os_testcoscfg.h"
#include "os_testutil.h"

namespace
{

const int32_t c_lMain = OS_CFGSECTION_MAIN;

// The parts stay text, so a case can pass "0x0A", "x" or an empty string and leave the parsing to
// the code under test. A part too long for OS_NUMBER_SIZE is cut by snprintf.
OsCfgVersion Version(const char* a_szMajor, const char* a_szMinor, const char* a_szPatch,
                     const char* a_szBuild)
{
    OsCfgVersion osversion = {};
    const char* const apsz[] = {a_szMajor, a_szMinor, a_szPatch, a_szBuild};
    for (int32_t l = 0; l < 4; ++l)
    {
        snprintf(osversion.aszPart[l], OS_NUMBER_SIZE, "%s", apsz[l]);
    }
    return osversion;
}

// Whether the path's last component is the name.
bool EndsWithName(const std::string& a_strPath, const std::string& a_strName)
{
    // The separator belongs to the compared tail, so "/x/mycorva" does not end with the name
    // "corva". A path that is nothing but the tail is no match either, as it must be longer.
    const std::string strTail = OS_PATH_SEP + a_strName;
    return a_strPath.size() > strTail.size() &&
           a_strPath.compare(a_strPath.size() - strTail.size(), strTail.size(), strTail) == 0;
}

// A configuration object of its own under the brand tests' name; its main section's values as
// text.
class CfgRun : public OsTestCfgRun
{
public:
    explicit CfgRun(const OsCfgVersion* a_posversion = nullptr)
        : OsTestCfgRun("cfgbrand", OS_CFGENTITY_APPLICATION, nullptr, a_posversion)
    {
    }
    // Hides the base class's two-argument form and fixes the section to the main one.
    std::string Value(int32_t a_lTag) const { return OsTestCfgRun::Value(c_lMain, a_lTag); }
};

TEST(Brand, PlainPathComponent)
{
    // Only the exact names "." and ".." are refused for their dots, so "..." passes. Both slashes,
    // the colon, wildcards and control characters including 0x7f are refused, while UTF-8 bytes
    // above that are accepted.
    const struct
    {
        const char* szName;
        bool bAccepted;
    } c_acase[] = {
        {"Acme", true},          {"acme corp", true}, {"a.b", true}, {"...", true},
        {"\xC3\xA9quipe", true}, {"", false},         {".", false},  {"..", false},
        {"a/b", false},          {"a\\b", false},     {"/", false},  {"c:", false},
        {"a:b", false},          {"a\nb", false},     {"\t", false}, {"a\x7f", false},
        {"a*", false},           {"?", false},
    };
    for (const auto& c : c_acase)
    {
        EXPECT_EQ(OsFilePathIsComponent(c.szName), c.bAccepted) << c.szName;
    }
    EXPECT_FALSE(OsFilePathIsComponent(nullptr));
}

TEST(Brand, DefaultsWithoutVariableOrResource)
{
    // Unsets the variable, so that a value in the surrounding environment cannot change the
    // defaults checked here.
    OsTestEnv env("TRQ_COMPANYNAMESHORT", nullptr);
    CfgRun run;
    EXPECT_STREQ(run.Impl().m_szRootDirectory, "trq_corva");
    EXPECT_EQ(run.Value(OS_CFGTAG_COMPANYNAME), "Corva Company");
    EXPECT_EQ(run.Value(OS_CFGTAG_MANUFACTURER), "Corva Company");
    // No built-in short name: the system directory takes the suite's own lower-case name.
    EXPECT_STREQ(run.Impl().m_szCompanyNameShort, "");
    EXPECT_EQ(run.Value(OS_CFGTAG_COMPANYNAMESHORT), "");
    EXPECT_TRUE(EndsWithName(run.Value(OS_CFGTAG_SYSTEMDIRECTORY), "corva"))
        << run.Value(OS_CFGTAG_SYSTEMDIRECTORY);
    // These have no built-in text, so their values must read as empty.
    for (int32_t lTag : {OS_CFGTAG_COPYRIGHT, OS_CFGTAG_PRODUCTFAMILY, OS_CFGTAG_PRODUCTNAME,
                         OS_CFGTAG_URLCOMPANY, OS_CFGTAG_URLSUPPORT, OS_CFGTAG_MACMFGIDENTITY})
    {
        EXPECT_EQ(run.Value(lTag), "") << lTag;
    }
}

TEST(Brand, VariableNamesTheBrandOrIsRefused)
{
    const struct
    {
        std::string strValue;
        bool bAccepted;
    } c_acase[] = {
        {"Acme", true},
        {"zed systems", true},
        {"../../etc", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"c:", false},
        {"a*b", false},
        {"bad\x01name", false},
        // Too long for the paths below the data root, or for its own buffer.
        {std::string(OS_PATH_SIZE - 1, 'a'), false},
        {std::string(OS_PATH_SIZE, 'a'), false},
    };
    for (const auto& c : c_acase)
    {
        // Log, variable and configuration are made anew in this order: the refusal is logged and
        // the variable read while the configuration is constructed.
        OsTestLog log;
        OsTestEnv env("TRQ_COMPANYNAMESHORT", c.strValue.c_str());
        CfgRun run;
        const std::string strExpected = c.bAccepted ? c.strValue : "trq_corva";
        EXPECT_EQ(run.Impl().m_szRootDirectory, strExpected) << c.strValue;
        // The accepted name is the last component of the data root, and a refused one leaves the
        // default there.
        EXPECT_EQ(std::filesystem::path(run.Value(OS_CFGTAG_ROOTPATH)).filename(), strExpected);
        EXPECT_EQ(log.Contains("Brand refused"), !c.bAccepted) << c.strValue;
        // A refusal is also one line for the program's user.
        const char* szFailure = run.Cfg().GetFailure(0);
        // 15 is the length of "brand refused, " with its final space, so only the beginning of the
        // line is compared and the reason after it is left open.
        EXPECT_EQ(szFailure != nullptr && std::strncmp(szFailure, "brand refused, ", 15) == 0,
                  !c.bAccepted)
            << c.strValue;
        // There is no second failure, whether the name was accepted or refused.
        EXPECT_EQ(nullptr, run.Cfg().GetFailure(1));
        // An accepted variable serves as both the full and the short company name. After a refusal
        // the full name falls back to the default, but the short one is empty.
        EXPECT_EQ(run.Value(OS_CFGTAG_COMPANYNAME), c.bAccepted ? c.strValue : "Corva Company");
        EXPECT_EQ(run.Value(OS_CFGTAG_COMPANYNAMESHORT), c.bAccepted ? c.strValue : "");
        EXPECT_TRUE(
            EndsWithName(run.Impl().m_szSystemDirectory, c.bAccepted ? c.strValue : "corva"))
            << run.Impl().m_szSystemDirectory;
        EXPECT_EQ(run.Value(OS_CFGTAG_COPYRIGHT), "");
        EXPECT_EQ(run.Value(OS_CFGTAG_PRODUCTFAMILY), "");
    }
}

TEST(Brand, VersionTextsFromTheConfiguration)
{
    const struct
    {
        OsCfgVersion osversion;
        const char* szPacked;
        const char* szDotted;
    } c_acase[] = {
        {Version("03", "01", "00", "12"), "03010012", "3.1.0.12"},
        {Version("02", "03", "00", "00"), "02030000", "2.3"},
        {Version("0x0A", "x", "", "7"), "10000007", "10.0.0.7"},
    };
    for (const auto& c : c_acase)
    {
        CfgRun run(&c.osversion);
        EXPECT_STREQ(OsCfgVersionNumber(), c.szPacked);
        // This test program carries no "VERSION" resource.
        EXPECT_EQ(OsCfgVersionResource(), nullptr);
        EXPECT_STREQ(run.Cfg().OsCfgVersionText(false), c.szPacked);
        EXPECT_STREQ(run.Cfg().OsCfgVersionText(true), c.szDotted);
    }
}

// Run as a child by the test below, from a copy of this program that carries "BRAND" and
// "VERSION" resources; OSTEST_BRAND_CASE tells which brand text it carries.
TEST(Brand, ChildReadsItsResources)
{
    const std::string strCase = OsTestEnvValue("OSTEST_BRAND_CASE");
    if (strCase.empty())
    {
        GTEST_SKIP() << "runs as a child of ResourceBrandsTheProgram";
    }
    // The child inherits its parent's environment, and the variable would win over the resource
    // under test.
    OsTestEnv env("TRQ_COMPANYNAMESHORT", nullptr);
    if (strCase == "full")
    {
        {
            // These numbers differ from the resource's 05060708, so the checks below can tell
            // which source was used.
            const OsCfgVersion osversion = Version("03", "01", "00", "12");
            CfgRun run(&osversion);
            EXPECT_STREQ(run.Impl().m_szRootDirectory, "acme");
            EXPECT_EQ(run.Value(OS_CFGTAG_COMPANYNAME), "Acme Corporation");
            EXPECT_EQ(run.Value(OS_CFGTAG_MANUFACTURER), "Acme Corporation");
            EXPECT_EQ(run.Value(OS_CFGTAG_COMPANYNAMESHORT), "acme");
            EXPECT_EQ(run.Value(OS_CFGTAG_PRODUCTFAMILY), "Sheet Systems");
            EXPECT_EQ(run.Value(OS_CFGTAG_COPYRIGHT), "(c) Acme");
            EXPECT_EQ(run.Value(OS_CFGTAG_PRODUCTNAME), "Sheeter");
            EXPECT_EQ(run.Value(OS_CFGTAG_URLCOMPANY), "https://acme.example");
            EXPECT_EQ(run.Value(OS_CFGTAG_URLSUPPORT), "https://acme.example/help");
            EXPECT_EQ(run.Value(OS_CFGTAG_MACMFGIDENTITY), "ACME");
            // The module's resource wins over the configuration's numbers...
            EXPECT_STREQ(OsCfgVersionResource(), "05060708");
            EXPECT_STREQ(run.Cfg().OsCfgVersionText(false), "05060708");
            EXPECT_STREQ(run.Cfg().OsCfgVersionText(true), "5.6.7.8");
            // ...unless the profile changed the version.
            run.Impl().m_bVersionFromProfile = true;
            EXPECT_STREQ(run.Cfg().OsCfgVersionText(false), "03010012");
            EXPECT_STREQ(run.Cfg().OsCfgVersionText(true), "3.1.0.12");
        }
        // The variable comes before the resource.
        OsTestEnv envBrand("TRQ_COMPANYNAMESHORT", "Zed");
        // The earlier object ended with its block, and this one is built with the variable set.
        CfgRun run;
        EXPECT_STREQ(run.Impl().m_szRootDirectory, "Zed");
        EXPECT_EQ(run.Value(OS_CFGTAG_COMPANYNAME), "Zed");
        EXPECT_EQ(run.Value(OS_CFGTAG_COPYRIGHT), "");
    }
    else if (strCase == "corva")
    {
        CfgRun run;
        // A short name that equals the suite's own apart from case keeps the default data root,
        // while the short name and the system directory take the spelling of the resource.
        EXPECT_STREQ(run.Impl().m_szRootDirectory, "trq_corva");
        EXPECT_EQ(run.Value(OS_CFGTAG_COMPANYNAMESHORT), "CORVA");
        EXPECT_TRUE(EndsWithName(run.Impl().m_szSystemDirectory, "CORVA"));
        EXPECT_EQ(run.Value(OS_CFGTAG_COMPANYNAME), "Corva Company");
        EXPECT_EQ(run.Value(OS_CFGTAG_PRODUCTFAMILY), "");
    }
    else if (strCase == "refused")
    {
        OsTestLog log;
        CfgRun run;
        EXPECT_STREQ(run.Impl().m_szRootDirectory, "trq_corva");
        EXPECT_EQ(run.Value(OS_CFGTAG_COMPANYNAMESHORT), "");
        EXPECT_TRUE(EndsWithName(run.Impl().m_szSystemDirectory, "corva"));
        // Only the short name is refused. The company name from the same resource is still used.
        EXPECT_EQ(run.Value(OS_CFGTAG_COMPANYNAME), "Other");
        EXPECT_TRUE(log.Contains("Brand refused"));
    }
    else if (strCase == "long")
    {
        // Only the first 1023 bytes are read: the closing tag beyond them is not seen.
        OsTestLog log;
        CfgRun run;
        EXPECT_EQ(run.Value(OS_CFGTAG_COPYRIGHT), "");
        EXPECT_EQ(run.Value(OS_CFGTAG_PRODUCTNAME), "Early");
        EXPECT_TRUE(log.Contains("szBrand too small..."));
    }
    else
    {
        // A case name added to the parent's table without a branch here fails the child.
        FAIL() << strCase;
    }
}

TEST(Brand, ResourceBrandsTheProgram)
{
    // Empty unless the surroundings name the program file, and without a file there is nothing to
    // copy.
    const std::string strBinary = OsTestBinary();
    if (strBinary.empty())
    {
        GTEST_SKIP() << "needs OS_TEST_BINARY (set by ctest)";
    }
    const struct
    {
        const char* szCase;
        std::string strBrand;
    } c_acase[] = {
        {"full", "<companyname>Acme Corporation</companyname>"
                 "<companynameshort>acme</companynameshort><copyright>(c) Acme</copyright>"
                 "<productname>Sheeter</productname><urlcompany>https://acme.example</urlcompany>"
                 "<urlsupport>https://acme.example/help</urlsupport>"
                 "<macmfgidentity>ACME</macmfgidentity>"},
        {"corva", "<companynameshort>CORVA</companynameshort>"},
        {"refused", "<companyname>Other</companyname><companynameshort>../up</companynameshort>"},
        {"long",
         "<productname>Early</productname><copyright>" + std::string(1100, 'x') + "</copyright>"},
    };
    for (const auto& c : c_acase)
    {
        // Each case gets a directory and a copy of its own, so no resource from an earlier case
        // remains, and the running program's file is not touched.
        OsTestDir dir;
        // The copy keeps the extension, which Windows needs to run it as a program.
        const std::string strCopy =
            dir.Join("child" + std::filesystem::path(strBinary).extension().string());
        std::filesystem::copy_file(strBinary, strCopy);
        COsResource osresource;
        // The size is that of the text without its terminating null, so the reader has to end the
        // text itself.
        ASSERT_EQ(OS_STS_SUCCESS, osresource.Update(strCopy.c_str(), "BRAND", OS_RESOURCETYPE_DATA,
                                                    static_cast<uint32_t>(c.strBrand.size()),
                                                    c.strBrand.data(), 1));
        // Eight bytes, the four packed two-digit parts, again without a terminating null.
        ASSERT_EQ(OS_STS_SUCCESS, osresource.Update(strCopy.c_str(), "VERSION",
                                                    OS_RESOURCETYPE_DATA, 8, "05060708", 1));
        // The first argument has to match the suite and name of the child test above exactly, as
        // it selects what the copy runs.
        OsTestChild child("Brand.ChildReadsItsResources", "OSTEST_BRAND_CASE", c.szCase, strCopy);
        ASSERT_TRUE(child.Started()) << c.szCase;
        EXPECT_EQ(0, child.Wait()) << c.szCase;
    }
}

} // namespace
