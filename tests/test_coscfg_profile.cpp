#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_testutil.h"

namespace
{

// ---- the line list on memory ----

std::unique_ptr<OsCfgProfile> Profile(const std::string& a_strBytes)
{
    auto posprofile = std::make_unique<OsCfgProfile>();
    std::memset(posprofile.get(), 0, sizeof(OsCfgProfile));
    OsCfgProfileLoadBuffer(posprofile.get(), a_strBytes.data(), a_strBytes.size());
    return posprofile;
}

// The lines joined by '|'; also checks the layout every operation keeps.
std::string Lines(const OsCfgProfile& a_osprofile)
{
    std::string strLines;
    for (uint32_t u = 0; u < a_osprofile.u32Used;)
    {
        const std::string strLine = a_osprofile.achContent + u;
        EXPECT_FALSE(strLine.empty()) << "empty line at " << u;
        strLines += (u == 0 ? "" : "|") + strLine;
        u += static_cast<uint32_t>(strLine.size()) + 1;
    }
    for (size_t u = a_osprofile.u32Used; u < sizeof(a_osprofile.achContent); ++u)
    {
        if (a_osprofile.achContent[u] != '\0')
        {
            ADD_FAILURE() << "byte after the lines at " << u;
            break;
        }
    }
    return strLines;
}

std::string Rendered(const OsCfgProfile& a_osprofile)
{
    std::string strBytes(OsCfgProfileRender(&a_osprofile, nullptr, 0), '\0');
    EXPECT_EQ(strBytes.size(), OsCfgProfileRender(&a_osprofile, strBytes.data(), strBytes.size()));
    return strBytes;
}

std::string Found(const OsCfgProfile& a_osprofile, const char* a_szSection, const char* a_szKey)
{
    const char* szValue = OsCfgProfileFind(&a_osprofile, a_szSection, a_szKey);
    return szValue == nullptr ? "<none>" : szValue;
}

} // namespace

TEST(CfgProfileLines, Cleaning)
{
    const struct
    {
        std::string strBytes;
        const char* szLines;
    } c_acase[] = {
        {"\xEF\xBB\xBF[a]\r\nk=v\r\n", "[a]|k=v"},
        {"\xEF\xBB[a]", "\xEF\xBB[a]"},
        {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
        {"[a]\n\n\r\n\r\rk=v", "[a]|k=v"},
        {"k=v\rw\r\n", "k=vw"},
        {std::string("k=a\0b\n\0\0c", 10), "k=a|b|c"},
        {"  spaced = kept  \n", "  spaced = kept  "},
        {"", ""},
        {"\r\n\n", ""},
    };
    for (const auto& cleaning : c_acase)
    {
        auto posprofile = Profile(cleaning.strBytes);
        EXPECT_EQ(cleaning.szLines, Lines(*posprofile)) << cleaning.szLines;
        EXPECT_FALSE(posprofile->bTooLarge);
        EXPECT_FALSE(posprofile->bDirty);
    }
}

TEST(CfgProfileLines, Find)
{
    auto posprofile = Profile("\xEF\xBB\xBF[First]\r\n"
                              "Key=one\r\n"
                              "key=second of the name\r\n"
                              "spaced =two\r\n"
                              "; c=comment\r\n"
                              "empty=\r\n"
                              "[trailing] \r\n"
                              "t=3\r\n"
                              "[other]\n"
                              "o=4\n"
                              "[FIRST]\n"
                              "later=5\n");
    const struct
    {
        const char* szSection;
        const char* szKey;
        const char* szExpected;
    } c_acase[] = {
        {"first", "KEY", "one"},      {"First", "spaced ", "two"}, {"First", "spaced", "<none>"},
        {"First", "empty", ""},       {"First", "; c", "comment"}, {"First", "o", "<none>"},
        {"trailing", "t", "<none>"},  {"other", "o", "4"},         {"First", "later", "<none>"},
        {"missing", "Key", "<none>"}, {"First", "", "<none>"},
    };
    for (const auto& find : c_acase)
    {
        EXPECT_EQ(find.szExpected, Found(*posprofile, find.szSection, find.szKey))
            << find.szSection << " " << find.szKey;
    }
}

TEST(CfgProfileLines, SetAndDelete)
{
    const char c_szBase[] = "[a]\nk=v\n;note\n[b]\n;only a comment\n[A]\nlate=1\n[c]\nx=1\n;tail\n";
    const struct
    {
        const char* szSection;
        const char* szKey;
        const char* szValue; // null deletes
        const char* szLines;
    } c_acase[] = {
        // The key's line keeps its letter case and place; only the value changes.
        {"A", "K", "longer value",
         "[a]|k=longer value|;note|[b]|;only a comment|[A]|late=1|[c]|x=1|;tail"},
        {"a", "k", "", "[a]|k=|;note|[b]|;only a comment|[A]|late=1|[c]|x=1|;tail"},
        // A new key goes after the section's last key line, or right after its header.
        {"a", "n", "2", "[a]|k=v|n=2|;note|[b]|;only a comment|[A]|late=1|[c]|x=1|;tail"},
        {"b", "n", "2", "[a]|k=v|;note|[b]|n=2|;only a comment|[A]|late=1|[c]|x=1|;tail"},
        // A key found only in a later section of the same name goes into the first one.
        {"a", "late", "2", "[a]|k=v|late=2|;note|[b]|;only a comment|[A]|late=1|[c]|x=1|;tail"},
        // The last section gets the line at the end of the content.
        {"c", "n", "2", "[a]|k=v|;note|[b]|;only a comment|[A]|late=1|[c]|x=1|;tail|n=2"},
        {"new", "n", "2", "[a]|k=v|;note|[b]|;only a comment|[A]|late=1|[c]|x=1|;tail|[new]|n=2"},
        {"c", "X", nullptr, "[a]|k=v|;note|[b]|;only a comment|[A]|late=1|[c]|;tail"},
        {"a", "k", nullptr, "[a]|;note|[b]|;only a comment|[A]|late=1|[c]|x=1|;tail"},
    };
    for (const auto& change : c_acase)
    {
        auto posprofile = Profile(c_szBase);
        const EOSSTS eossts =
            change.szValue == nullptr
                ? OsCfgProfileDeleteKey(posprofile.get(), change.szSection, change.szKey)
                : OsCfgProfileSetKey(posprofile.get(), change.szSection, change.szKey,
                                     change.szValue);
        EXPECT_EQ(OS_STS_SUCCESS, eossts) << change.szLines;
        EXPECT_EQ(change.szLines, Lines(*posprofile));
        EXPECT_TRUE(posprofile->bDirty) << change.szLines;
    }

    // A missing section or key changes nothing and leaves the profile clean.
    for (const char* szSection : {"a", "zzz"})
    {
        auto posprofile = Profile(c_szBase);
        const std::string strBefore = Lines(*posprofile);
        EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileDeleteKey(posprofile.get(), szSection, "late"));
        EXPECT_EQ(strBefore, Lines(*posprofile));
        EXPECT_FALSE(posprofile->bDirty);
    }

    auto posprofileEmpty = Profile("");
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileSetKey(posprofileEmpty.get(), "s", "k", "v"));
    EXPECT_EQ("[s]|k=v", Lines(*posprofileEmpty));
}

TEST(CfgProfileLines, WriterBlankLines)
{
    const struct
    {
        const char* szBytes;
        const char* szExpected;
    } c_acase[] = {
        {"[a]\nk=v\n[b]\nj=w\n", "[a]\r\nk=v\r\n\r\n[b]\r\nj=w\r\n"},
        {"[a]\n[b]\n", "[a]\r\n\r\n[b]\r\n"},
        {"top=1\n[a]\n", "top=1\r\n\r\n[a]\r\n"},
        {"[a]\nk=v\n;c\nj=w\nplain\n", "[a]\r\nk=v\r\n\r\n;c\r\nj=w\r\n\r\nplain\r\n"},
        // A comment after keys takes the header's blank line.
        {"[a]\nk=v\n;c\n[b]\n", "[a]\r\nk=v\r\n\r\n;c\r\n[b]\r\n"},
        {";c\n;d\n[a]\n", ";c\r\n;d\r\n[a]\r\n"},
        {"\xEF\xBB\xBF[a]\r\n\r\n\r\nk=v", "[a]\r\nk=v\r\n"},
        // Bytes of a mark starting the first line keep a mark in front of them.
        {"\xEF\xBB\xBF\xEF\xBB\xBF[a]\n", "\xEF\xBB\xBF\xEF\xBB\xBF[a]\r\n"},
        {"\n\xEF\xBB\xBF[a]\n", "\xEF\xBB\xBF\xEF\xBB\xBF[a]\r\n"},
        {"", ""},
    };
    for (const auto& write : c_acase)
    {
        auto posprofile = Profile(write.szBytes);
        const std::string strWritten = Rendered(*posprofile);
        EXPECT_EQ(write.szExpected, strWritten) << write.szBytes;
        // What the writer wrote loads back as the same lines.
        EXPECT_EQ(Lines(*posprofile), Lines(*Profile(strWritten))) << write.szBytes;
    }
}

TEST(CfgProfileLines, SizeLimit)
{
    // Lines of 98 bytes and CR LF: a file of exactly the largest size.
    const std::string strLine = "k" + std::string(95, 'v') + "=\n";
    const uint32_t u32Lines = OS_CFG_PROFILE_SIZE / 100 - 1;
    std::string strBytes = "[s]\n";
    for (uint32_t u = 0; u < u32Lines; ++u)
    {
        strBytes += strLine;
    }
    auto posprofile = Profile(strBytes);
    const size_t sizeWritten = OsCfgProfileRender(posprofile.get(), nullptr, 0);
    const std::string strFill(OS_CFG_PROFILE_SIZE - sizeWritten - 4, 'f');
    const std::string strBefore = Lines(*posprofile);

    // One byte too many fails and changes nothing; the longest value that fits is taken.
    EXPECT_EQ(OS_STS_NOMEMORY,
              OsCfgProfileSetKey(posprofile.get(), "s", "n", (strFill + "f").c_str()));
    EXPECT_EQ(strBefore, Lines(*posprofile));
    EXPECT_FALSE(posprofile->bDirty);
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileSetKey(posprofile.get(), "s", "n", strFill.c_str()));
    EXPECT_EQ(OS_CFG_PROFILE_SIZE, OsCfgProfileRender(posprofile.get(), nullptr, 0));
    EXPECT_EQ(OS_STS_NOMEMORY, OsCfgProfileSetKey(posprofile.get(), "new", "n", ""));
    EXPECT_EQ(OS_STS_NOMEMORY,
              OsCfgProfileSetKey(posprofile.get(), "s", "n", (strFill + "f").c_str()));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileSetKey(posprofile.get(), "s", "n", "short"));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileSetKey(posprofile.get(), "new", "n", "v"));

    // A file beyond the largest size keeps its whole lines, reads, and refuses every change.
    std::string strLarge = "[s]\nfirst=1\n";
    while (strLarge.size() <= OS_CFG_PROFILE_SIZE)
    {
        strLarge += "padding=" + std::string(50, 'p') + "\n";
    }
    strLarge.insert(OS_CFG_PROFILE_SIZE - 3, "cut=");
    auto posprofileLarge = Profile(strLarge);
    EXPECT_TRUE(posprofileLarge->bTooLarge);
    const std::string strLargeLines = Lines(*posprofileLarge);
    EXPECT_EQ("1", Found(*posprofileLarge, "s", "first"));
    EXPECT_EQ(std::string::npos, strLargeLines.find("cut"));
    EXPECT_EQ(OS_STS_NOMEMORY, OsCfgProfileSetKey(posprofileLarge.get(), "s", "first", "2"));
    EXPECT_EQ(OS_STS_NOMEMORY, OsCfgProfileDeleteKey(posprofileLarge.get(), "s", "first"));
    EXPECT_EQ(strLargeLines, Lines(*posprofileLarge));
    EXPECT_FALSE(posprofileLarge->bDirty);
}
