/*
 * Exercises the configuration store by number, by name, through profile text and through tables
 * lent by a host. The tests that need a store build an OsTestCfgRun, where Cfg() reaches the
 * public calls, Impl() the members behind them and Value() the text a tag holds at that moment.
 * Building a run already fills in the defaults, so environment variables and logs have to be set
 * up before it; a profile is then laid over the defaults, and some directory tags are set once
 * more after that. EXPECT_STREQ compares texts, while EXPECT_EQ on two plain char pointers checks
 * that a tag points at one particular buffer.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_cosmem.h"
#include "os_plat.h"
#include "os_testcoscfg.h"
#include "os_testplat.h"
#include "os_testutil.h"

namespace
{

const int32_t c_lMain = OS_CFGSECTION_MAIN;

// The parts other than major and minor stay empty strings because the structure is zeroed first. A
// text that does not fit OS_NUMBER_SIZE is cut by snprintf.
OsCfgVersion Version(const char* a_szMajor, const char* a_szMinor)
{
    OsCfgVersion osversion = {};
    snprintf(osversion.aszPart[OS_CFGVERSION_MAJOR], OS_NUMBER_SIZE, "%s", a_szMajor);
    snprintf(osversion.aszPart[OS_CFGVERSION_MINOR], OS_NUMBER_SIZE, "%s", a_szMinor);
    return osversion;
}

} // namespace

TEST(CfgStore, ValueTableBounds)
{
    OsTestCfgRun run("cfgstore");
    // Each pair breaks one bound: tag 0 and section 0 lie below the first valid numbers, 265 and 6
    // just above the last ones, and 1001 belongs to a host area, which this run was not given.
    const int32_t c_aalEmpty[][2] = {{1, 0}, {6, 1}, {1, 265}, {0, 1}, {-1, -1}, {1001, 1001}};
    for (const auto& al : c_aalEmpty)
    {
        EXPECT_STREQ("", run.Value(al[0], al[1])) << al[0] << " " << al[1];
        EXPECT_EQ(OS_STS_BADARG, run.Cfg().SetValue(al[0], al[1], "x")) << al[0] << " " << al[1];
        // A refused store leaves nothing to read there.
        EXPECT_STREQ("", run.Value(al[0], al[1])) << al[0] << " " << al[1];
    }
    EXPECT_EQ(OS_STS_BADARG, run.Cfg().SetValue(0, 35, "x"));
    // The highest valid corner, section 5 with tag 264, works, so the refusals of 6 and 265 above
    // sit exactly at the limit.
    EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().SetValue(5, 264, "last"));
    EXPECT_STREQ("last", run.Value(5, 264));
}

// DesktopDirectory is the name of two tags. Both are filled with different texts here, and the
// lookup has to return the one of the first tag, "desktop". Names are compared whole, so "Debug "
// with its trailing blank finds nothing, and an unknown or null name gives an empty string rather
// than null.
TEST(CfgStore, LookupByNameIgnoresCaseAndTakesTheFirstName)
{
    OsTestCfgRun run("cfgstore");
    run.Cfg().SetValue(c_lMain, OS_CFGTAG_USERROOTDIRECTORY, "user root");
    run.Cfg().SetValue(c_lMain, OS_CFGTAG_DESKTOPDIRECTORY, "desktop");
    run.Cfg().SetValue(c_lMain, OS_CFGTAG_SHAREDDESKTOPDIRECTORY, "shared desktop");
    run.Cfg().SetValue(OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_CBCR_100, "jpeg");
    const struct
    {
        const char* szSection;
        const char* szTag;
        const char* szExpected;
    } c_acase[] = {
        {"dsidentity", "userrootdirectory", "user root"},
        {"DSIDENTITY", "DesktopDirectory", "desktop"},
        {"trq_all.ds", "JPEGQUANTIZATION_CBCR_100", "jpeg"},
        {"dsIdentity", "NoSuchTag", ""},
        {"NoSuchSection", "Debug", ""},
        {"dsIdentity", "Debug ", ""},
        {nullptr, "Debug", ""},
        {"dsIdentity", nullptr, ""},
    };
    for (const auto& lookup : c_acase)
    {
        EXPECT_STREQ(lookup.szExpected, run.Cfg().GetValueByName(lookup.szSection, lookup.szTag))
            << (lookup.szSection ? lookup.szSection : "null") << " "
            << (lookup.szTag ? lookup.szTag : "null");
    }
}

TEST(CfgStore, NameTableMatchesTheTagNumbers)
{
    // Every name leads back to its own number, except the second DesktopDirectory.
    for (int32_t l = 0; l < OS_CFG_TAGNAMES; ++l)
    {
        const OsCfgTableEntry& entry = s_aoscfgtag[l];
        // The name of the shared desktop tag is the same text as that of the plain one, and the
        // search stops at the first match, so this one entry leads to another number than its own.
        const int32_t lExpected = entry.lNumber == OS_CFGTAG_SHAREDDESKTOPDIRECTORY
                                      ? OS_CFGTAG_DESKTOPDIRECTORY
                                      : entry.lNumber;
        EXPECT_EQ(lExpected, OsCfgTagNumber(entry.szName)) << entry.szName;
    }
    // The entry after the last name has a null name and ends the table, so OS_CFG_TAGNAMES has to
    // change together with the number of named entries.
    EXPECT_EQ(nullptr, s_aoscfgtag[OS_CFG_TAGNAMES].szName);
    EXPECT_STREQ("DesktopDirectory", OsCfgTagName(7));
    // The constant ends in 05 but the name ends in a plain 5, and the name is what profiles and
    // lookups have to spell.
    EXPECT_STREQ("JpegQuantization_CbCr_5", OsCfgTagName(OS_CFGTAG_JPEGQUANTIZATION_CBCR_05));
    EXPECT_STREQ("N50", OsCfgTagName(264));
    // The tag numbers have gaps: 62 and 171 carry no name, and the answer is null, not an empty
    // string as with values.
    EXPECT_EQ(nullptr, OsCfgTagName(62));
    EXPECT_EQ(nullptr, OsCfgTagName(171));
    EXPECT_EQ(5, OsCfgSectionNumber("TRQ_ALL.DS"));
}

TEST(CfgStore, HostAreaOfTwoSectionsAndThreeTags)
{
    // The closing entry of a host table has no name but still carries a number, 1000, which is the
    // base the host's sections and tags are counted from.
    static const OsCfgTableEntry c_asection[] = {
        {"HostOne", 1001}, {"HostTwo", 1002}, {nullptr, 1000}};
    static const OsCfgTableEntry c_atag[] = {
        {"Alpha", 1001}, {"Beta", 1002}, {"Gamma", 1003}, {nullptr, 1000}};
    // One row per section and one column per tag, each with one more for the base number: (2 + 1)
    // rows of (3 + 1) columns. The array is declared before the run because the store writes into
    // it and must not outlive it.
    const char* apszData[3 * 4] = {};
    char szContext[256];
    // The tables travel as hexadecimal addresses inside the context text. The three forms used
    // here, 0x with small digits, no prefix with capital digits and 0X, all have to be understood.
    snprintf(szContext, sizeof(szContext),
             "<cfgsectionptr>0x%" PRIxPTR "</cfgsectionptr><cfgtagptr>%" PRIXPTR
             "</cfgtagptr><cfgdataptr>0X%" PRIxPTR "</cfgdataptr>",
             reinterpret_cast<uintptr_t>(c_asection), reinterpret_cast<uintptr_t>(c_atag),
             reinterpret_cast<uintptr_t>(apszData));
    OsTestCfgRun run("cfgstore", OS_CFGENTITY_APPLICATION, szContext);

    // The base pair 1000, 1000 is a valid cell. Section 1003 and tag 1004 are one past the last
    // named entry, and 999 is one below the base, so all three are refused.
    const struct
    {
        int32_t lSection;
        int32_t lTag;
        const char* szValue;
        EOSSTS eossts;
    } c_acase[] = {
        {1001, 1003, "one gamma", OS_STS_SUCCESS}, {1002, 1001, "two alpha", OS_STS_SUCCESS},
        {1000, 1000, "first", OS_STS_SUCCESS},     {1003, 1001, "x", OS_STS_BADARG},
        {1001, 1004, "x", OS_STS_BADARG},          {999, 1001, "x", OS_STS_BADARG}};
    for (const auto& store : c_acase)
    {
        EXPECT_EQ(store.eossts, run.Cfg().SetValue(store.lSection, store.lTag, store.szValue))
            << store.lSection << " " << store.lTag;
        EXPECT_STREQ(store.eossts == OS_STS_SUCCESS ? store.szValue : "",
                     run.Value(store.lSection, store.lTag))
            << store.lSection << " " << store.lTag;
    }
    // Section 1001 and tag 1003 give row 1 and column 3, cell 1 * 4 + 3 = 7 of the host's own
    // array, so the store keeps no separate table for these values.
    EXPECT_STREQ("one gamma", apszData[1 * 4 + 3]);

    // The host may also write a cell itself. Row 2 and column 2 are HostTwo and Beta, and the
    // lookup by name sees the text at once, without a call of SetValue.
    apszData[2 * 4 + 2] = "by name";
    EXPECT_STREQ("by name", run.Cfg().GetValueByName("hosttwo", "BETA"));
    // A host area does not replace the built-in sections, and the two sets of tag names do not
    // mix: Debug is found in dsIdentity but not in HostOne.
    EXPECT_STREQ("0", run.Cfg().GetValueByName("dsIdentity", "Debug"));
    EXPECT_STREQ("", run.Cfg().GetValueByName("HostOne", "Debug"));

    // The profile reaches the host's sections with the host's tag names only.
    const std::string strProfile =
        "[HostTwo]\nAlpha=  from profile\nDebug=7\n[dsIdentity]\nGamma=main gamma\n";
    ASSERT_EQ(OS_STS_SUCCESS, run.Impl().LoadBuffer(strProfile.data(), strProfile.size()));
    // Blanks after the equals sign are dropped from the value.
    EXPECT_STREQ("from profile", run.Value(1002, 1001));
    // Debug=7 stood under HostTwo, where that name is unknown. It is ignored there and must not
    // spill over into the main section, which keeps its default 0.
    EXPECT_STREQ("0", run.Value(c_lMain, OS_CFGTAG_DEBUG));
    // Gamma under dsIdentity must end up in no cell at all, so the whole array is searched. The
    // null test comes first because a std::string cannot be built from a null pointer.
    for (const char* pszData : apszData)
    {
        EXPECT_TRUE(pszData == nullptr || std::string(pszData) != "main gamma");
    }
}

// The area exists as a whole or not at all. Each context spoils one part, or leaves parts out, and
// then even the base cell 1000, 1000 has to be refused.
TEST(CfgStore, HostAreaNeedsAllThreeTablesWithNames)
{
    static const OsCfgTableEntry c_aempty[] = {{nullptr, 1000}};
    // This table is used for sections as well as for tags, which makes it a valid partner in each
    // case: only the null data pointer or the empty table can be the cause of the refusal.
    static const OsCfgTableEntry c_atag[] = {{"Alpha", 1001}, {nullptr, 1000}};
    // One section and one tag, each with the base added, make 2 * 2 cells, so the size fits the
    // tables and is not what gets the context refused.
    const char* apszData[4] = {};
    const auto Context = [&](const void* a_pvSections, const void* a_pvTags, const void* a_pvData)
    {
        char szContext[256];
        snprintf(szContext, sizeof(szContext),
                 "<cfgsectionptr>%" PRIxPTR "<cfgtagptr>%" PRIxPTR "<cfgdataptr>%" PRIxPTR,
                 reinterpret_cast<uintptr_t>(a_pvSections), reinterpret_cast<uintptr_t>(a_pvTags),
                 reinterpret_cast<uintptr_t>(a_pvData));
        return std::string(szContext);
    };
    // The last context names only a tag table, at 1234, which is no table of this test. The store
    // has to notice that the other two are absent before it reads through that number.
    const std::string c_astrContext[] = {Context(c_atag, c_atag, nullptr),
                                         Context(c_aempty, c_atag, apszData),
                                         Context(c_atag, c_aempty, apszData), "<cfgtagptr>1234"};
    for (const std::string& strContext : c_astrContext)
    {
        OsTestCfgRun run("cfgstore", OS_CFGENTITY_APPLICATION, strContext.c_str());
        EXPECT_EQ(OS_STS_BADARG, run.Cfg().SetValue(1001, 1001, "x")) << strContext;
        EXPECT_EQ(OS_STS_BADARG, run.Cfg().SetValue(1000, 1000, "x")) << strContext;
    }
}

// One DesktopDirectory line in a profile fills both tags of that name, unlike the lookup by name,
// which answers for the first tag only. A profile value replaces a default, but the user root
// directory is set again afterwards and so cannot be changed this way.
TEST(CfgStore, ProfileRules)
{
    OsTestCfgRun run("cfgstore");
    ASSERT_EQ(OS_STS_SUCCESS, run.DefaultsWithProfile(OsTestFixture("profile_rules.ini")));
    const struct
    {
        int32_t lSection;
        int32_t lTag;
        const char* szExpected;
    } c_acase[] = {
        {c_lMain, OS_CFGTAG_DEBUG, "0"},
        {c_lMain, OS_CFGTAG_DEBUGFILTER, "trqhal"},
        {c_lMain, OS_CFGTAG_LOGBACKUP, "3"},
        {c_lMain, OS_CFGTAG_FORCEGUI, "key names ignore case"},
        {c_lMain, OS_CFGTAG_FORCELANGUAGE, "-1"},
        {c_lMain, OS_CFGTAG_FORCEDESKTOP, "second"},
        {c_lMain, OS_CFGTAG_DESKTOPDIRECTORY, "/profile/desktop"},
        {c_lMain, OS_CFGTAG_SHAREDDESKTOPDIRECTORY, "/profile/desktop"},
        {OS_CFGSECTION_SIMULATION, OS_CFGTAG_SIMMODEL, "42"},
        {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_Y_00, "AA"},
    };
    for (const auto& value : c_acase)
    {
        EXPECT_STREQ(value.szExpected, run.Value(value.lSection, value.lTag)) << value.lTag;
    }
    // The directory tags point back to the members after the profile.
    EXPECT_EQ(run.Impl().m_szUserRootDirectory, run.Value(c_lMain, OS_CFGTAG_USERROOTDIRECTORY));
    // The pointer comparison before this only shows where the tag points; this line shows that the
    // profile's text was not copied into that member either.
    EXPECT_STRNE("/profile/userroot", run.Value(c_lMain, OS_CFGTAG_USERROOTDIRECTORY));
}

TEST(CfgStore, ProfileLineEnds)
{
    OsTestCfgRun run("cfgstore");
    ASSERT_EQ(OS_STS_SUCCESS, run.DefaultsWithProfile(OsTestFixture("profile_crlf.ini")));
    EXPECT_STREQ("model", run.Value(c_lMain, OS_CFGTAG_FORCEMODELNAME));
    EXPECT_STREQ("product", run.Value(c_lMain, OS_CFGTAG_FORCEPRODUCTNAME));

    // A NUL ends its line's text; the next line still counts.
    static const char c_szProfile[] = "[dsIdentity]\nForceModelName=ab\0cd\nForcePlaySound=on";
    // The length is given explicitly so that the NUL inside the text is kept; built from the
    // pointer alone, the string would end after "ab". The minus one drops just the literal's
    // closing NUL.
    const std::string strProfile(c_szProfile, sizeof(c_szProfile) - 1);
    ASSERT_EQ(OS_STS_SUCCESS, run.Impl().LoadBuffer(strProfile.data(), strProfile.size()));
    EXPECT_STREQ("ab", run.Value(c_lMain, OS_CFGTAG_FORCEMODELNAME));
    // The last line has no line end and is still read.
    EXPECT_STREQ("on", run.Value(c_lMain, OS_CFGTAG_FORCEPLAYSOUND));
}

TEST(CfgStore, ProfileByteOrderMark)
{
    OsTestCfgRun run("cfgstore");
    ASSERT_EQ(OS_STS_SUCCESS, run.DefaultsWithProfile(OsTestFixture("profile_bom.ini")));
    EXPECT_STREQ("after the mark", run.Value(c_lMain, OS_CFGTAG_FORCEMODELNAME));

    // Only a whole mark at the very start is skipped; elsewhere its bytes belong to the line.
    const std::string strMark = "\xEF\xBB\xBF";
    // A first mark is skipped, but a second one or a broken one stays in front of the bracket. The
    // line is then no section header, so the key below it belongs to no section and is dropped. In
    // front of a key the mark becomes part of the name, which matches no tag. The last two cases
    // hold nothing but a whole or partial mark and still have to load successfully.
    const struct
    {
        std::string strProfile;
        const char* szExpected;
    } c_acase[] = {
        {strMark + "[dsIdentity]\nForceModelName=marked", "marked"},
        {strMark + "ForceModelName=before any section\n[dsIdentity]", ""},
        {strMark + strMark + "[dsIdentity]\nForceModelName=two marks", ""},
        {"\xEF\xBB[dsIdentity]\nForceModelName=half a mark", ""},
        {"[dsIdentity]\n" + strMark + "ForceModelName=mark inside", ""},
        {strMark, ""},
        {strMark.substr(0, 2), ""},
    };
    for (const auto& markcase : c_acase)
    {
        // A load changes only the tags its text names, so without this reset "marked" from the
        // first case would still stand in the cases that expect an empty value.
        run.Cfg().SetValue(c_lMain, OS_CFGTAG_FORCEMODELNAME, "");
        ASSERT_EQ(OS_STS_SUCCESS,
                  run.Impl().LoadBuffer(markcase.strProfile.data(), markcase.strProfile.size()));
        EXPECT_STREQ(markcase.szExpected, run.Value(c_lMain, OS_CFGTAG_FORCEMODELNAME))
            << markcase.strProfile;
    }
}

// The value fills the rest of the file and ends in a Z, which shows whether the last byte was
// read. The head takes 28 bytes, so both files give a value of 65535 - 28 = 65507 characters. In
// the smaller file the Z is byte 65535 and is kept; in the larger one it is byte 65536 and is
// lost, so the value ends in an a. The longer file is cut, not refused.
TEST(CfgStore, ProfileIsReadUpTo65535Bytes)
{
    OsTestDir dir;
    const std::string strHead = "[dsIdentity]\nForceModelName=";
    for (const size_t sizeFile : {size_t(65535), size_t(65536)})
    {
        std::string strProfile = strHead + std::string(sizeFile - strHead.size() - 1, 'a') + "Z";
        ASSERT_EQ(sizeFile, strProfile.size());
        OsTestCfgRun run("cfgstore");
        ASSERT_EQ(OS_STS_SUCCESS, run.DefaultsWithProfile(dir.Write("big.ini", strProfile)));
        const std::string strValue = run.Value(c_lMain, OS_CFGTAG_FORCEMODELNAME);
        EXPECT_EQ(65535 - strHead.size(), strValue.size()) << sizeFile;
        EXPECT_EQ(sizeFile == 65535 ? 'Z' : 'a', strValue.back()) << sizeFile;
    }
}

// The flag is raised when the profile's major or minor number differs from the version the run was
// built with; a patch number alone does not raise it. Numbers are compared by value, so 8 equals
// "08" and 9 equals "09". They are read as decimal: "010" is ten and equals "10", whereas an octal
// reading would give eight and raise the flag.
TEST(CfgStore, VersionFromProfileComparesDecimalNumbers)
{
    OsTestDir dir;
    const struct
    {
        const char* szMajor;
        const char* szMinor;
        const char* szProfile;
        bool bFromProfile;
    } c_acase[] = {
        {"04", "31", "", false},
        {"04", "31", "Version.MajorNum=5", true},
        {"04", "31", "Version.MinorNum=32", true},
        {"04", "31", "Version.PatchNum=7", false},
        {"08", "09", "Version.MajorNum=8\nVersion.MinorNum=9", false},
        {"10", "00", "Version.MajorNum=010", false},
    };
    for (const auto& versioncase : c_acase)
    {
        const OsCfgVersion osversion = Version(versioncase.szMajor, versioncase.szMinor);
        OsTestCfgRun run("cfgstore", OS_CFGENTITY_APPLICATION, nullptr, &osversion);
        // Building the run has already applied the defaults, so this also shows that they alone do
        // not raise the flag.
        EXPECT_FALSE(run.Impl().m_bVersionFromProfile);
        run.DefaultsWithProfile(
            dir.Write("v.ini", std::string("[dsIdentity]\n") + versioncase.szProfile));
        EXPECT_EQ(versioncase.bFromProfile, run.Impl().m_bVersionFromProfile)
            << versioncase.szProfile;
    }
}

TEST(CfgStore, ConstantDefaults)
{
    // Has to stand before the run, whose construction reads the variable for the ZeduVorivVersion
    // default. A value set on the machine would otherwise break the expected zeros.
    OsTestEnv env("ZEDUVORIV_VERSION", nullptr);
    OsTestCfgRun run("cfgstore");
    // The table below keeps only the pointer from c_str(), so the string needs a name and has to
    // live as long as the table.
    const std::string strOsName = OsTestOsName();
    // An empty text marks a tag for which no constant is set, as with the quantization table Y_45
    // between those that have one. Defaults belong to a section and a tag together: Simulation is
    // "false" in its own section and empty in the main one.
    const struct
    {
        int32_t lSection;
        int32_t lTag;
        const char* szExpected;
    } c_acase[] = {
        {c_lMain, OS_CFGTAG_DEBUG, "0"},
        {c_lMain, OS_CFGTAG_DEBUGFILTER, ""},
        {c_lMain, OS_CFGTAG_DEBUGDISPLAYLENGTH, "512"},
        {c_lMain, OS_CFGTAG_DEBUGREQUEST, "0"},
        {c_lMain, OS_CFGTAG_APPLICATIONSCANTWAIN, "0"},
        {c_lMain, OS_CFGTAG_APPLICATIONWHQL, ""},
        {c_lMain, OS_CFGTAG_APPLICATIONQUICKPRESS, ""},
        {c_lMain, OS_CFGTAG_FORCEALLOWREARONLY, "1"},
        {c_lMain, OS_CFGTAG_FORCEUNITSBEHAVIOR, "2"},
        {c_lMain, OS_CFGTAG_LOGBACKUP, "3"},
        {c_lMain, OS_CFGTAG_FORCETIFFVERSION, "7"},
        {c_lMain, OS_CFGTAG_FORCEREGISTRYNOTIFICATIONRETRY, "10"},
        {c_lMain, OS_CFGTAG_FORCELANGUAGE, "-1"},
        {c_lMain, OS_CFGTAG_EVENTSSAVED, "500"},
        {c_lMain, OS_CFGTAG_FORCEPAUSETIMEOUT, "5000"},
        {c_lMain, OS_CFGTAG_FORCENETTIMEOUTIMAGEFIRSTCCD, "70000"},
        {c_lMain, OS_CFGTAG_FORCEFILECREATIONMASK, "511"},
        {c_lMain, OS_CFGTAG_FORCEFILECHUNKSIZE, "16777216"},
        {c_lMain, OS_CFGTAG_FORCEIMAGECACHEMEMORY, "177592500"},
        {c_lMain, OS_CFGTAG_FORCEQUARNELMAXMEMORY, "1800000000"},
        {c_lMain, OS_CFGTAG_ZEDUVORIVVERSION, "00000000"},
        {c_lMain, OS_CFGTAG_FORCEDESKTOP, "WinSta0\\Default"},
        {c_lMain, OS_CFGTAG_OSNAME, strOsName.c_str()},
        {OS_CFGSECTION_SIMULATION, OS_CFGTAG_SIMULATION, "false"},
        {OS_CFGSECTION_SIMULATION, OS_CFGTAG_SIMFLATBED, "0"},
        {c_lMain, OS_CFGTAG_SIMULATION, ""},
        {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_Y_50,
         "0C1114212A354356111421252D38475A1421272E3743536721252E3B4856677D2A2D37485A6E839D3538435"
         "66E89A7CA4347536783A7D1FF565A677D9DCAFFFF"},
        {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_CBCR_100,
         "0101010101010101010101010101010101010101010101010101010101010101010101010101010101010101"
         "0101010101010101010101010101010101010101"},
        {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_Y_45, ""},
    };
    for (const auto& value : c_acase)
    {
        EXPECT_STREQ(value.szExpected, run.Value(value.lSection, value.lTag))
            << value.lSection << " " << value.lTag;
    }
}

// The profile wins only with a number other than zero, and its spelling is kept, so "0x10" stays
// "0x10". The text "000" counts as no number and leaves the environment's value in place. With
// neither source the tag holds eight zeros.
TEST(CfgStore, ZeduVorivVersionFromEnvironmentUnlessTheProfileHasANumber)
{
    OsTestDir dir;
    const struct
    {
        const char* szEnv;
        const char* szProfile;
        const char* szExpected;
    } c_acase[] = {{"12345678", "", "12345678"},
                   {"12345678", "ZeduVorivVersion=0x10", "0x10"},
                   {"12345678", "ZeduVorivVersion=000", "12345678"},
                   {nullptr, "", "00000000"}};
    for (const auto& zedcase : c_acase)
    {
        // Declared before the run so that the variable is set when the defaults read it, and still
        // set until the run is gone.
        OsTestEnv env("ZEDUVORIV_VERSION", zedcase.szEnv);
        OsTestCfgRun run("cfgstore");
        run.DefaultsWithProfile(
            dir.Write("z.ini", std::string("[dsIdentity]\n") + zedcase.szProfile));
        EXPECT_STREQ(zedcase.szExpected, run.Value(c_lMain, OS_CFGTAG_ZEDUVORIVVERSION))
            << zedcase.szProfile;
    }
}

// A program is recognised by the whole last part of its path, so "kelvane.exe.bak" and a file
// below a directory called kelvane.exe are not matched. The path is also tidied before it is
// stored: both kinds of separator become the platform's own and a doubled one becomes single. Tag
// 0, which is no valid tag, marks the rows where no program is expected.
TEST(CfgStore, KnownProgramsByForcedProgramName)
{
    OsTestDir dir;
    const struct
    {
        const char* szProgram;
        int32_t lTag;
        const char* szApplication;
    } c_acase[] = {
        {"KELVANE.EXE", OS_CFGTAG_APPLICATIONMIRTH, "KELVANE.EXE"},
        {"/opt/x/corvaimg.exe", OS_CFGTAG_APPLICATIONIMAGING, "/opt/x/corvaimg.exe"},
        {"C:\\Apps\\\\Photoshop.exe", OS_CFGTAG_APPLICATIONPHOTOSHOP, "C:/Apps/Photoshop.exe"},
        {"/usr/bin/Paint Shop Pro", OS_CFGTAG_APPLICATIONPSP, "/usr/bin/Paint Shop Pro"},
        {"fabro.exe", OS_CFGTAG_APPLICATIONQUICKPRESS, "fabro.exe"},
        {"kelvane.exe.bak", 0, "kelvane.exe.bak"},
        {"kelvane.exe/other", 0, "kelvane.exe/other"},
    };
    for (const auto& program : c_acase)
    {
        OsTestCfgRun run("cfgstore");
        run.DefaultsWithProfile(
            dir.Write("p.ini", std::string("[dsIdentity]\nForceProgramName=") + program.szProgram));
        EXPECT_EQ(OsTestNative(program.szApplication), run.Value(c_lMain, OS_CFGTAG_APPLICATION));
        // Beyond equal text, the tag has to point at the member itself.
        EXPECT_EQ(run.Impl().m_szApplication, run.Value(c_lMain, OS_CFGTAG_APPLICATION));
        // The loop visits all four tags for each program, so a match that also switched on a
        // second program would be noticed.
        for (int32_t lTag : {OS_CFGTAG_APPLICATIONMIRTH, OS_CFGTAG_APPLICATIONIMAGING,
                             OS_CFGTAG_APPLICATIONPHOTOSHOP, OS_CFGTAG_APPLICATIONPSP})
        {
            EXPECT_STREQ(lTag == program.lTag ? "1" : "0", run.Value(c_lMain, lTag))
                << program.szProgram << " " << lTag;
        }
        // Checked apart from the others because its default is an empty text and not "0".
        EXPECT_STREQ(program.lTag == OS_CFGTAG_APPLICATIONQUICKPRESS ? "1" : "",
                     run.Value(c_lMain, OS_CFGTAG_APPLICATIONQUICKPRESS));
        // Recognising the imaging program also changes a second tag: the default 2 becomes 1 for
        // corvaimg.exe and stays 2 for the other programs.
        EXPECT_STREQ(program.lTag == OS_CFGTAG_APPLICATIONIMAGING ? "1" : "2",
                     run.Value(c_lMain, OS_CFGTAG_FORCEUNITSBEHAVIOR));
    }

    // Without a forced name the program is the running executable.
    OsTestCfgRun run("cfgstore");
    char szProgram[OS_PATH_SIZE];
    // The expected path comes from the same platform layer, since it differs with each build and
    // machine.
    ASSERT_TRUE(OsPlatModulePath(szProgram, sizeof(szProgram)));
    EXPECT_STREQ(szProgram, run.Value(c_lMain, OS_CFGTAG_APPLICATION));
}

// These values are written into members at run time, so they are kept out of the table of constant
// defaults and are checked only when no debugger is attached.
TEST(CfgStore, TimeoutsWithoutDebugger)
{
    if (OsPlatDebuggerPresent())
    {
        GTEST_SKIP() << "the tests run under a debugger";
    }
    OsTestCfgRun run("cfgstore");
    EXPECT_STREQ("10", run.Value(c_lMain, OS_CFGTAG_FORCESOCKETMONITORTIMEOUT));
    EXPECT_STREQ("10", run.Value(c_lMain, OS_CFGTAG_FORCEUSBMONITORTIMEOUT));
    EXPECT_STREQ("0", run.Value(c_lMain, OS_CFGTAG_UITIMEOUT));
}

TEST(CfgStore, LogMovesToTheLayoutsLogFile)
{
    // Declared before the run, so the log already has a file of its own when the defaults move it
    // to the one the directory layout names.
    OsTestLog log;
    OsTestDir dir;
    OsTestCfgRun run("cfgstore");
    run.DefaultsWithProfile(dir.Write("d.ini", "[dsIdentity]\nDebug=8\n"));
    EXPECT_EQ(8u, s_poslog->GetDebug());
    char szLogFile[OS_PATH_SIZE] = "";
    ASSERT_EQ(OS_STS_SUCCESS, s_poslog->GetLogFilename(szLogFile, sizeof(szLogFile)));
    EXPECT_STREQ(run.Impl().m_szLogFilename, szLogFile);
    // Rules out that the names agree only because the log never left the file it started with.
    EXPECT_NE(log.File(), szLogFile);
}

// With an entity it does not know, the store fails at the directories and holds no values at all;
// even LogBackup, a constant 3 otherwise, is empty.
TEST(CfgStore, UnsupportedEntityHoldsNoValues)
{
    for (int32_t lEntity : {0, 6})
    {
        // A new log for each entity keeps the messages of the first round from satisfying the
        // checks of the second.
        OsTestLog log;
        OsTestCfgRun run("cfgstore", static_cast<EOSCFGENTITY>(lEntity));
        EXPECT_STREQ("", run.Value(c_lMain, OS_CFGTAG_DEBUG));
        EXPECT_STREQ("", run.Value(c_lMain, OS_CFGTAG_LOGBACKUP));
        EXPECT_EQ(OS_STS_FAIL, run.Cfg().SetDefaults());
        EXPECT_TRUE(log.Contains("Unsupported m_eoscfgentity..." + std::to_string(lEntity)));
        EXPECT_TRUE(log.Contains("SetDirectories failed..."));
    }
}

// The list keeps the first entries and drops what comes after it is full. Each entry is a single
// line of bounded length, and reading outside the list gives null.
TEST(CfgStore, FailuresForTheUserAreSingleLinesOfTheLastRun)
{
    OsTestCfgRun run("cfgstore");
    EXPECT_EQ(nullptr, run.Cfg().GetFailure(0));
    COsCfgImpl& impl = run.Impl();
    // A refused value may hold any byte: the line stays one line without terminal controls.
    impl.OsCfgFailure("brand refused: <%s>", "a\nb\x1b[2J\x7f");
    // The text is twice the size of an entry, so it has to be cut to OS_CFG_FAILURE_SIZE - 1
    // characters plus the closing NUL.
    impl.OsCfgFailure("%s", std::string(2 * OS_CFG_FAILURE_SIZE, 'x').c_str());
    // Two entries are already taken, so this writes more than the list can hold.
    for (int32_t l = 0; l < OS_CFG_FAILURES; ++l)
    {
        impl.OsCfgFailure("more %d", l);
    }
    // The line feed, the escape byte and the delete byte each become a question mark, while the
    // printable "[2J" after the escape stays.
    EXPECT_STREQ("brand refused: <a?b?[2J?>", run.Cfg().GetFailure(0));
    EXPECT_EQ(OS_CFG_FAILURE_SIZE - 1, std::strlen(run.Cfg().GetFailure(1)));
    // The last entry is "more 1" only with a list of four: the brand line, the long line, "more 0"
    // and "more 1". A change of OS_CFG_FAILURES needs a new expected text here.
    EXPECT_STREQ("more 1", run.Cfg().GetFailure(OS_CFG_FAILURES - 1));
    EXPECT_EQ(nullptr, run.Cfg().GetFailure(OS_CFG_FAILURES));
    EXPECT_EQ(nullptr, run.Cfg().GetFailure(-1));
    // Each defaults run starts its list anew.
    ASSERT_EQ(OS_STS_SUCCESS, run.Cfg().SetDefaults());
    EXPECT_EQ(nullptr, run.Cfg().GetFailure(0));
}

TEST(CfgStore, DefaultsPointTagsAtTheirMembers)
{
    OsTestCfgRun run("cfgstore");
    COsCfgImpl& impl = run.Impl();
    // The members are compared by address, not by text: a tag that points at its member shows a
    // later change of that member, and two members that happen to hold the same text cannot be
    // mistaken for each other.
    const struct
    {
        int32_t lTag;
        const char* szMember;
    } c_amember[] = {
        {OS_CFGTAG_HOMEDIRECTORY, impl.m_szHomeDirectory},
        {OS_CFGTAG_HOMENAME, impl.m_szProgramFileName},
        {OS_CFGTAG_ROOTCOMMONDIRECTORYSHARED, impl.m_szSharedRootCommonDirectory},
        {OS_CFGTAG_SHAREDDESKTOPDIRECTORY, impl.m_szSharedDesktopDirectory},
        {OS_CFGTAG_ROOTPATH, impl.m_szRootWriteableDirectory},
        {OS_CFGTAG_DEVICEDIRECTORYSHARED, impl.m_szSharedDeviceDirectory},
        {OS_CFGTAG_DRIVERPATH, impl.m_szLibraryPath},
        {OS_CFGTAG_TMPDIRECTORY, impl.m_szTmpDirectory},
        {OS_CFGTAG_TRQ_LOG, impl.m_szLogFilename},
        {OS_CFGTAG_CONST_INI_SHARED, impl.m_szSharedConfigFilename},
        {OS_CFGTAG_DEBUGFILTER, impl.m_szLogFilter},
        {OS_CFGTAG_VERSION_DAY, impl.m_szVersion.aszPart[OS_CFGVERSION_DAY]},
        {OS_CFGTAG_UITIMEOUT, impl.m_szUiTimeout},
        {OS_CFGTAG_FORCEUSBMONITORTIMEOUT, impl.m_szForceUsbMonitorTimeout},
    };
    for (const auto& member : c_amember)
    {
        EXPECT_EQ(member.szMember, run.Value(c_lMain, member.lTag)) << member.lTag;
    }
    // The driver's name is the file name part inside the library path.
    EXPECT_EQ(impl.m_szLibraryName != nullptr ? impl.m_szLibraryName : impl.m_szLibraryPath,
              run.Value(c_lMain, OS_CFGTAG_DRIVERNAME));

    // Brand tags point at their members when these hold a text; the manufacturer is the company.
    std::snprintf(impl.m_szCompanyName, OS_PATH_SIZE, "%s", "Maker");
    std::snprintf(impl.m_szUrlSupport, OS_PATH_SIZE, "%s", "https://support.example");
    // Tags are attached to brand members while the defaults run, and only if the member holds a
    // text, so the defaults have to run again after the two members are filled. They must not
    // clear those members.
    ASSERT_EQ(OS_STS_SUCCESS, run.Cfg().SetDefaults());
    EXPECT_EQ(impl.m_szCompanyName, run.Value(c_lMain, OS_CFGTAG_COMPANYNAME));
    EXPECT_EQ(impl.m_szCompanyName, run.Value(c_lMain, OS_CFGTAG_MANUFACTURER));
    EXPECT_EQ(impl.m_szUrlSupport, run.Value(c_lMain, OS_CFGTAG_URLSUPPORT));
    EXPECT_STREQ("", run.Value(c_lMain, OS_CFGTAG_COPYRIGHT));
    // The member is empty too, so the text comparison alone could not tell the two apart; this
    // shows that the tag of an empty brand member is left unattached.
    EXPECT_NE(impl.m_szCopyright, run.Value(c_lMain, OS_CFGTAG_COPYRIGHT));
}

TEST(CfgStore, DefaultsClearWhatProfilesLeftInTheBuffer)
{
    OsTestCfgRun run("cfgstore");
    COsCfgImpl& impl = run.Impl();
    // The long profile is loaded first and the short one of 21 bytes second, so that remains of
    // the long one could still lie behind the short one when the defaults run.
    const std::string strLong = "[dsIdentity]\nDebug=5\n" + std::string(70000, ';') + "\n";
    const std::string strShort = "[dsIdentity]\nDebug=6\n";
    ASSERT_EQ(OS_STS_SUCCESS, impl.LoadBuffer(strLong.data(), strLong.size()));
    ASSERT_EQ(OS_STS_SUCCESS, impl.LoadBuffer(strShort.data(), strShort.size()));
    EXPECT_STREQ("6", run.Value(c_lMain, OS_CFGTAG_DEBUG));
    ASSERT_EQ(OS_STS_SUCCESS, run.Cfg().SetDefaults());
    EXPECT_STREQ("0", run.Value(c_lMain, OS_CFGTAG_DEBUG));
    // Nothing of either profile stays, the longer one's end included.
    const std::string strData(impl.m_szFileData, sizeof(impl.m_szFileData));
    EXPECT_EQ(std::string::npos, strData.find_first_not_of('\0'));
}

// SetValueCopy writes the text into the member that belongs to the tag and points the tag there,
// so it works only for tags with such a member and only for texts that fit it.
TEST(CfgStore, SetValueCopyOwnsTheText)
{
    OsTestCfgRun run("cfgstore");
    char szCaller[OS_PATH_SIZE] = "/caller/log";
    ASSERT_EQ(OS_STS_SUCCESS, run.Cfg().SetValueCopy(c_lMain, OS_CFGTAG_LOGDIRECTORY, szCaller));
    ASSERT_EQ(OS_STS_SUCCESS, run.Cfg().SetValueCopy(c_lMain, OS_CFGTAG_MODELDIRECTORY, ""));
    ASSERT_EQ(OS_STS_SUCCESS, run.Cfg().SetValueCopy(c_lMain, OS_CFGTAG_VERSION_MAJORNUM, "07"));
    // Changes the caller's buffer to "/Xaller/log" after the call; a store that had kept the
    // caller's pointer would now show that text.
    szCaller[1] = 'X';
    EXPECT_STREQ("/caller/log", run.Value(c_lMain, OS_CFGTAG_LOGDIRECTORY));
    EXPECT_EQ(run.Impl().m_szLogDirectory, run.Value(c_lMain, OS_CFGTAG_LOGDIRECTORY));
    // An empty text is copied like any other and still leaves the tag pointing at its member,
    // unlike an empty brand member during the defaults.
    EXPECT_EQ(run.Impl().m_szModelDirectory, run.Value(c_lMain, OS_CFGTAG_MODELDIRECTORY));
    EXPECT_STREQ("07", run.Value(c_lMain, OS_CFGTAG_VERSION_MAJORNUM));

    // As long as the whole member, so the closing NUL no longer fits and the copy is refused
    // instead of cut.
    const std::string strLong(OS_PATH_SIZE, 'l');
    // NOMEMORY means that the tag has a member but the text does not fit, as with sixteen
    // characters for Debug. BADARG covers a null text, a number out of range, a section without
    // that member, and tags that may not be copied to. Among these are the driver's name, which
    // lies inside the library path, and the manufacturer, which shares the company's member.
    const struct
    {
        int32_t lSection;
        int32_t lTag;
        const char* szValue;
        EOSSTS eossts;
    } c_acase[] = {
        {c_lMain, OS_CFGTAG_LOGDIRECTORY, strLong.c_str(), OS_STS_NOMEMORY},
        {c_lMain, OS_CFGTAG_DEBUG, "0123456789abcdef", OS_STS_NOMEMORY},
        {c_lMain, OS_CFGTAG_LOGDIRECTORY, nullptr, OS_STS_BADARG},
        {c_lMain, OS_CFGTAG_DEBUGREQUEST, "1", OS_STS_BADARG},
        {c_lMain, OS_CFGTAG_DRIVERNAME, "x", OS_STS_BADARG},
        {c_lMain, OS_CFGTAG_DRIVERPATH, "x", OS_STS_BADARG},
        {c_lMain, OS_CFGTAG_MANUFACTURER, "x", OS_STS_BADARG},
        {OS_CFGSECTION_BRAND, OS_CFGTAG_LOGDIRECTORY, "x", OS_STS_BADARG},
        {c_lMain, 265, "x", OS_STS_BADARG},
    };
    for (const auto& copy : c_acase)
    {
        EXPECT_EQ(copy.eossts, run.Cfg().SetValueCopy(copy.lSection, copy.lTag, copy.szValue))
            << copy.lTag;
    }
    // A refused copy changes nothing: the directory keeps the text of the earlier successful copy,
    // and the two debug tags keep their defaults.
    EXPECT_STREQ("/caller/log", run.Value(c_lMain, OS_CFGTAG_LOGDIRECTORY));
    EXPECT_STREQ("0", run.Value(c_lMain, OS_CFGTAG_DEBUG));
    EXPECT_STREQ("0", run.Value(c_lMain, OS_CFGTAG_DEBUGREQUEST));
}
