/*
 * Checks how ini files are parsed, changed, written and cached. The first tests work on a single
 * profile in memory: bytes are loaded into a list of lines, looked up or edited there, and
 * rendered back to bytes. The next ones go through the cache, which is keyed by file name: a read
 * or write loads the file, changes stay in memory until a flush, and an edit on disk or a lack of
 * slots replaces the entry. The last ones use the configuration object's shortcuts, where a user
 * file stands in front of a shared one, and check that the cache ends with the configuration.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_testcoscfg.h"
#include "os_testutil.h"

namespace
{

// ---- the line list on memory ----

std::unique_ptr<OsCfgProfile> Profile(const std::string& a_strBytes)
{
    // The profile holds its content in an array of its own, which is why it is put on the heap and
    // not on the stack. It starts as zero bytes, so the check in Lines that nothing follows the
    // last line tests what the load left there.
    auto posprofile = std::make_unique<OsCfgProfile>();
    std::memset(posprofile.get(), 0, sizeof(OsCfgProfile));
    OsCfgProfileLoadBuffer(posprofile.get(), a_strBytes.data(), a_strBytes.size());
    return posprofile;
}

// The lines joined by '|'; also checks the layout every operation keeps.
std::string Lines(const OsCfgProfile& a_osprofile)
{
    std::string strLines;
    // The content is a row of lines, each closed by a zero byte, and u32Used counts those bytes
    // too. For [a] and k=v it is 8: u goes from 0 to 4 to 8 and stops. An empty line is reported
    // but still moves u on by 1, so the loop ends in that case as well.
    for (uint32_t u = 0; u < a_osprofile.u32Used;)
    {
        const std::string strLine = a_osprofile.achContent + u;
        EXPECT_FALSE(strLine.empty()) << "empty line at " << u;
        strLines += (u == 0 ? "" : "|") + strLine;
        u += static_cast<uint32_t>(strLine.size()) + 1;
    }
    // The bytes behind the last line must be zero, so an edit that shortens the content has to
    // clear what it leaves behind.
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
    // The first call has no buffer and gives the size, the second fills a buffer of just that
    // size. Both have to return the same number, or a caller that sizes its buffer this way would
    // get a cut or padded file.
    std::string strBytes(OsCfgProfileRender(&a_osprofile, nullptr, 0), '\0');
    EXPECT_EQ(strBytes.size(), OsCfgProfileRender(&a_osprofile, strBytes.data(), strBytes.size()));
    return strBytes;
}

std::string Found(const OsCfgProfile& a_osprofile, const char* a_szSection, const char* a_szKey)
{
    // A null result means that there is no such key, while a key without a value gives an empty
    // text. The marker keeps the two apart in the tables.
    const char* szValue = OsCfgProfileFind(&a_osprofile, a_szSection, a_szKey);
    return szValue == nullptr ? "<none>" : szValue;
}

// ---- files ----

// Sets a file's last write time to a_lSecond seconds and a_lNano nanoseconds after 2020-01-01.
void SetFileTime(const std::string& a_strPath, int32_t a_lSecond, int32_t a_lNano)
{
    // 1577836800 is the start of 2020 in seconds since 1970 (UTC). It is a 64-bit constant because
    // the product with 1000000000 is far beyond 32 bits. A failing ASSERT here ends this helper
    // and not the test that called it.
    ASSERT_TRUE(
        OsTestSetFileTime(a_strPath, (INT64_C(1577836800) + a_lSecond) * 1000000000 + a_lNano));
}

} // namespace

TEST(CfgProfileLines, Cleaning)
{
    const struct
    {
        // A std::string and not a pointer, since one row has zero bytes inside and gives its
        // length: 9 characters and the literal's own terminator make 10. The rows show that a zero
        // byte ends a line like a line feed, that a carriage return is dropped wherever it stands,
        // and that the mark is removed only when complete and at the very start.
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
        EXPECT_FALSE(posprofile->bPartial);
        EXPECT_FALSE(posprofile->bDirty);
    }
}

TEST(CfgProfileLines, Find)
{
    // The content is full of near misses. Key appears twice and the first one counts; spaced has a
    // blank before the = that belongs to its name; the header [trailing] is followed by a blank
    // and so does not open a section trailing; and [FIRST] repeats a name, but its key later is
    // not found because the search stays in the first section of that name.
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
        // Sections and keys match without regard to letter case. At this level a comment line with
        // = in it is found like a key, as the row for c shows; the calls that take a file name
        // refuse such a key before they get here.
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
    // [a] and [A] are the same section name, [b] has no key line, and [c] ends the content with a
    // comment. These are the places where the position of a new line is not obvious.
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
        // The key late exists, but in the second section of that name, and zzz does not exist at
        // all. A delete looks in the first section only, so both passes must leave the lines and
        // the dirty flag as they were.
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
        // Blank lines are not kept in memory, so the writer makes them up. One goes before a
        // header, before a comment that follows a key, and before a line without =, but not at the
        // top of the file nor right after a comment. That is why [b] in the fifth row follows ;c
        // directly: the blank line already stands before the comment.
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
    // The 4 are n, = and the two line end bytes of the new line. The limit is on the written size,
    // so if 300 bytes were left the longest value would have 296 letters. No blank line has to be
    // counted, because the new line follows a key line.
    const std::string strFill(OS_CFG_PROFILE_SIZE - sizeWritten - 4, 'f');
    const std::string strBefore = Lines(*posprofile);

    // One byte too many fails and changes nothing; the longest value that fits is taken.
    EXPECT_EQ(OS_STS_NOMEMORY,
              OsCfgProfileSetKey(posprofile.get(), "s", "n", (strFill + "f").c_str()));
    EXPECT_EQ(strBefore, Lines(*posprofile));
    EXPECT_FALSE(posprofile->bDirty);
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileSetKey(posprofile.get(), "s", "n", strFill.c_str()));
    EXPECT_EQ(OS_CFG_PROFILE_SIZE, OsCfgProfileRender(posprofile.get(), nullptr, 0));
    // The file is now exactly full. Even an empty value needs room for the new section's header
    // and its key line, so this fails, and so does making the present value one byte longer.
    EXPECT_EQ(OS_STS_NOMEMORY, OsCfgProfileSetKey(posprofile.get(), "new", "n", ""));
    EXPECT_EQ(OS_STS_NOMEMORY,
              OsCfgProfileSetKey(posprofile.get(), "s", "n", (strFill + "f").c_str()));
    // A shorter value gives its room back, so the section that was refused above now fits.
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileSetKey(posprofile.get(), "s", "n", "short"));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileSetKey(posprofile.get(), "new", "n", "v"));

    // A file beyond the largest size keeps its whole lines, reads, and refuses every change.
    std::string strLarge = "[s]\nfirst=1\n";
    while (strLarge.size() <= OS_CFG_PROFILE_SIZE)
    {
        strLarge += "padding=" + std::string(50, 'p') + "\n";
    }
    // Three letters of cut= end up before the limit and the = behind it. The line that crosses the
    // limit is thereby marked: if its first part were kept as a line, the search for cut would
    // find it.
    strLarge.insert(OS_CFG_PROFILE_SIZE - 3, "cut=");
    auto posprofileLarge = Profile(strLarge);
    EXPECT_TRUE(posprofileLarge->bPartial);
    const std::string strLargeLines = Lines(*posprofileLarge);
    EXPECT_EQ("1", Found(*posprofileLarge, "s", "first"));
    EXPECT_EQ(std::string::npos, strLargeLines.find("cut"));
    // The profile holds only the part before the limit, so writing it back would lose the rest of
    // the file. Changes are therefore refused with the status of a full profile, also a delete,
    // which would need no room.
    EXPECT_EQ(OS_STS_NOMEMORY, OsCfgProfileSetKey(posprofileLarge.get(), "s", "first", "2"));
    EXPECT_EQ(OS_STS_NOMEMORY, OsCfgProfileDeleteKey(posprofileLarge.get(), "s", "first"));
    EXPECT_EQ(strLargeLines, Lines(*posprofileLarge));
    EXPECT_FALSE(posprofileLarge->bDirty);
}

// ---- the cache of files ----

TEST_F(CfgProfile, ReadEdgeCases)
{
    const std::string strFile = File("read.ini", "[Section] \n"
                                                 "hidden=1\n"
                                                 "[Main]\n"
                                                 "Name=value\n"
                                                 "Long=0123456789\n");
    const std::string strBom = OsTestFixture("profile_bom.ini");
    const struct
    {
        std::string strFile;
        const char* szSection;
        const char* szKey;
        const char* szExpected;
    } c_acase[] = {
        {strBom, "dsIdentity", "ForceModelName", "after the mark"},
        {strFile, "main", "NAME", "value"},
        // A header written with a trailing space is a header of another name.
        {strFile, "Section", "hidden", "<fail>"},
        {strFile, "Main", "missing", "<fail>"},
        {m_dir.Join("missing.ini"), "Main", "Name", "<fail>"},
    };
    for (const auto& read : c_acase)
    {
        EXPECT_EQ(read.szExpected, OsTestProfileRead(read.strFile, read.szSection, read.szKey))
            << read.strFile << " " << read.szSection << " " << read.szKey;
    }

    // A value that does not fit is no value at all, never a cut one.
    char szValue[10] = "unchanged";
    EXPECT_EQ(OS_STS_FAIL,
              OsCfgProfileRead(strFile.c_str(), "Main", "Long", szValue, sizeof(szValue)));
    EXPECT_STREQ("", szValue);
    char szFits[11];
    EXPECT_EQ(OS_STS_SUCCESS,
              OsCfgProfileRead(strFile.c_str(), "Main", "Long", szFits, sizeof(szFits)));
    EXPECT_STREQ("0123456789", szFits);
}

TEST_F(CfgProfile, RefusedArguments)
{
    const std::string strBytes = "[s]\nk=v\n";
    const std::string strFile = File("refused.ini", strBytes);
    const struct
    {
        // The refused texts would change the structure of the file. A value with a line feed and
        // k2=w would come back as a second key after a load, a key k=x would be split at its first
        // =, and keys starting with [ or ; would read as a header or a comment. Null pointers are
        // told apart from these by OS_STS_BADARG.
        const char* szSection;
        const char* szKey;
        const char* szValue;
        EOSSTS eossts;
        const char* szMessage;
    } c_acase[] = {
        {"s", "", "v", OS_STS_FAIL, "bad key...<"},
        {"s", "a\nb", "v", OS_STS_FAIL, "bad key...<"},
        {"s", "a\rb", "v", OS_STS_FAIL, "bad key...<"},
        {"s", "k=x", "v", OS_STS_FAIL, "bad key...<"},
        {"s", "[k", "v", OS_STS_FAIL, "bad key...<"},
        {"s", ";k", "v", OS_STS_FAIL, "bad key...<"},
        {"s]", "k", "v", OS_STS_FAIL, "bad section...<"},
        {"s\n[t", "k", "v", OS_STS_FAIL, "bad section...<"},
        {"s", "k", "v\nk2=w", OS_STS_FAIL, "bad value...<"},
        {"s", "k", "v\r", OS_STS_FAIL, "bad value...<"},
        {nullptr, "k", "v", OS_STS_BADARG, "a_szSection is null..."},
        {"s", nullptr, "v", OS_STS_BADARG, "a_szKey is null..."},
        {"s", "k", nullptr, OS_STS_BADARG, "a_szValue is null..."},
    };
    for (const auto& refused : c_acase)
    {
        const std::string strWhat = std::string(refused.szSection ? refused.szSection : "null") +
                                    " " + (refused.szKey ? refused.szKey : "null") + " " +
                                    (refused.szValue ? refused.szValue : "null");
        EXPECT_EQ(refused.eossts, OsCfgProfileWrite(strFile.c_str(), refused.szSection,
                                                    refused.szKey, refused.szValue))
            << strWhat;
        EXPECT_TRUE(m_log.Contains(refused.szMessage)) << strWhat;
        // In the rows with the value v the section or the key is the bad part, and those go on to
        // the read and the delete. The others are about the value, which these two calls do not
        // take.
        if (refused.szValue == nullptr || std::strcmp(refused.szValue, "v") != 0)
        {
            continue;
        }
        // The same names are refused by read and delete (the value is theirs alone).
        char szValue[8] = "x";
        EXPECT_EQ(refused.eossts, OsCfgProfileRead(strFile.c_str(), refused.szSection,
                                                   refused.szKey, szValue, sizeof(szValue)))
            << strWhat;
        EXPECT_STREQ("", szValue);
        EXPECT_EQ(refused.eossts,
                  OsCfgProfileDelete(strFile.c_str(), refused.szSection, refused.szKey))
            << strWhat;
    }
    EXPECT_EQ(OS_STS_BADARG, OsCfgProfileWrite(nullptr, "s", "k", "v"));
    EXPECT_EQ(OS_STS_BADARG, OsCfgProfileWrite("", "s", "k", "v"));
    // A name of OS_PATH_SIZE characters leaves no room for the terminator, so this is the shortest
    // one that is too long.
    EXPECT_EQ(OS_STS_BADARG,
              OsCfgProfileWrite(std::string(OS_PATH_SIZE, 'p').c_str(), "s", "k", "v"));
    EXPECT_EQ(OS_STS_BADARG, OsCfgProfileRead(strFile.c_str(), "s", "k", nullptr, 8));
    EXPECT_EQ(OS_STS_BADARG, OsCfgProfileFlush(nullptr));

    // Nothing of it reached the cache or the file.
    EXPECT_EQ(-1, OsCfgProfileCached(strFile.c_str()));
    EXPECT_EQ(strBytes, OsTestReadFile(strFile));
}

TEST_F(CfgProfile, SetDeleteAndFlushBytes)
{
    // The fixture is copied into the temporary folder, because the flush below rewrites the file.
    const std::string strFile = File("edit.ini", OsTestReadFile(OsTestFixture("profile_edit.ini")));
    const std::string strOriginal = OsTestReadFile(strFile);
    const char* szFile = strFile.c_str();

    // A missing key or section deletes nothing and leaves nothing to write.
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileDelete(szFile, "Device", "missing"));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileDelete(szFile, "Nowhere", "Model"));
    // With nothing changed the flush must not touch the file. Writing it again could alter its
    // line ends and blank lines even though no key is different.
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileFlush(szFile));
    EXPECT_EQ(strOriginal, OsTestReadFile(strFile));

    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileWrite(szFile, "Device", "model", "B5"));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileWrite(szFile, "Device", "Resolution", "600"));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileWrite(szFile, "Paths", "Temp", "/tmp"));
    // The blank belongs to the key's name, so the delete has to give it as well. The section is
    // found in another letter case.
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileDelete(szFile, "DEVICE", "Speed "));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileWrite(szFile, "New", "Key", "value"));
    EXPECT_EQ("B5", OsTestProfileRead(strFile, "device", "MODEL"));
    // Changes stay in the cache until flushed.
    EXPECT_EQ(strOriginal, OsTestReadFile(strFile));

    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileFlush(szFile));
    EXPECT_EQ(OsTestReadFile(OsTestFixture("profile_edit_expected.ini")), OsTestReadFile(strFile));
    // Nothing but the file itself may be left in the folder after a flush, so a helper file used
    // for the writing would show up here.
    EXPECT_EQ(std::vector<std::string>{"edit.ini"}, OsTestDirNames(m_dir.Path()));

    // The flush noted the file's new time: a change and a read after it keep the change.
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileWrite(szFile, "New", "Key", "again"));
    EXPECT_EQ("again", OsTestProfileRead(strFile, "New", "Key"));
    EXPECT_FALSE(m_log.Contains("reloading"));
    EXPECT_EQ(OS_STS_FAIL, OsCfgProfileFlush(m_dir.Join("uncached.ini").c_str()));
    EXPECT_TRUE(m_log.Contains("s_aoscfgprofile is full...sorry...<"));
}

TEST_F(CfgProfile, NewFile)
{
    const std::string strFile = m_dir.Join("new.ini");
    // The read of a missing file fails, but it must not stand in the way of the write that
    // follows. The file appears on disk with the flush.
    EXPECT_EQ("<fail>", OsTestProfileRead(strFile, "s", "k"));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileWrite(strFile.c_str(), "s", "k", "v"));
    EXPECT_EQ("v", OsTestProfileRead(strFile, "s", "k"));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileFlush(strFile.c_str()));
    EXPECT_EQ("[s]\r\nk=v\r\n", OsTestReadFile(strFile));
}

TEST_F(CfgProfile, ReloadAfterAnEditOnDisk)
{
    const std::string strFile = File("reload.ini", "[s]\nk=1\n");
    // The time is set by hand, so the test does not depend on the clock or on how fast two writes
    // follow each other.
    SetFileTime(strFile, 0, 100);
    EXPECT_EQ("1", OsTestProfileRead(strFile, "s", "k"));

    // The same size, a time one step later (100 ns, the finest every platform keeps): noticed.
    OsTestWriteFile(strFile, "[s]\nk=2\n");
    SetFileTime(strFile, 0, 200);
    EXPECT_EQ("2", OsTestProfileRead(strFile, "s", "k"));
    // The same time, another size: noticed as well.
    OsTestWriteFile(strFile, "[s]\nk=33\n");
    SetFileTime(strFile, 0, 200);
    EXPECT_EQ("33", OsTestProfileRead(strFile, "s", "k"));
    // The reloads so far replaced entries without unsaved changes, and those are not reported.
    EXPECT_FALSE(m_log.Contains("reloading"));

    // Unsaved changes give way to the edit, with an assert line.
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileWrite(strFile.c_str(), "s", "local", "x"));
    OsTestWriteFile(strFile, "[s]\nk=4\n");
    SetFileTime(strFile, 5, 0);
    EXPECT_EQ("4", OsTestProfileRead(strFile, "s", "k"));
    EXPECT_EQ("<fail>", OsTestProfileRead(strFile, "s", "local"));
    EXPECT_TRUE(m_log.Contains("we're reloading over a dirty profile...<" + strFile + ">"));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileFlush(strFile.c_str()));
    // The file still has plain line feeds. A flush that wrote would have turned them into CR LF,
    // so the reload also cleared the dirty flag.
    EXPECT_EQ("[s]\nk=4\n", OsTestReadFile(strFile));
}

TEST_F(CfgProfile, NineFilesEvictTheEight)
{
    std::vector<std::string> astrFile;
    // The loop runs to OS_CFG_PROFILES inclusive and makes one file more than the cache has slots.
    // The index is also the value of k, so a read from the wrong entry shows.
    for (int32_t l = 0; l <= OS_CFG_PROFILES; ++l)
    {
        astrFile.push_back(File("f" + std::to_string(l) + ".ini", "[s]\nk=" + std::to_string(l)));
    }
    for (int32_t l = 0; l < OS_CFG_PROFILES; ++l)
    {
        EXPECT_EQ(std::to_string(l), OsTestProfileRead(astrFile[l], "s", "k"));
        EXPECT_EQ(l, OsCfgProfileCached(astrFile[l].c_str()));
    }
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileWrite(astrFile[3].c_str(), "s", "k", "changed"));

    // The ninth file writes the changed entry back, frees all eight and takes the first slot.
    EXPECT_EQ("8", OsTestProfileRead(astrFile[8], "s", "k"));
    EXPECT_EQ(0, OsCfgProfileCached(astrFile[8].c_str()));
    for (int32_t l = 0; l < OS_CFG_PROFILES; ++l)
    {
        EXPECT_EQ(-1, OsCfgProfileCached(astrFile[l].c_str())) << l;
    }
    // The CR LF line ends show that this text came from the cache's writer. The change was saved
    // although no flush was called.
    EXPECT_EQ("[s]\r\nk=changed\r\n", OsTestReadFile(astrFile[3]));
}

TEST_F(CfgProfile, EvictionKeepsWhatItCanNotWrite)
{
    // The file gets a folder of its own, so that the folder can be taken away later and writing
    // the file must fail.
    const std::string strSub = m_dir.Join("sub");
    ASSERT_TRUE(std::filesystem::create_directory(strSub));
    const std::string strKept = strSub + OsTestNative("/kept.ini");
    OsTestWriteFile(strKept, "[s]\nk=0\n");
    std::vector<std::string> astrFile = {strKept};
    for (int32_t l = 1; l <= OS_CFG_PROFILES; ++l)
    {
        astrFile.push_back(File("f" + std::to_string(l) + ".ini", "[s]\nk=1\n"));
    }
    for (int32_t l = 0; l < OS_CFG_PROFILES; ++l)
    {
        EXPECT_EQ(l == 0 ? "0" : "1", OsTestProfileRead(astrFile[l], "s", "k"));
    }
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileWrite(strKept.c_str(), "s", "k", "unsaved"));
    // The file has to go first, since remove takes a directory only when it is empty.
    std::filesystem::remove(strKept);
    std::filesystem::remove(strSub);

    EXPECT_EQ("1", OsTestProfileRead(astrFile[8], "s", "k"));
    EXPECT_EQ(0, OsCfgProfileCached(strKept.c_str()));
    // Slot 0 stays with the entry that could not be written, and the new file gets the first slot
    // that became free. If that entry were dropped too, its unsaved change would be lost without a
    // trace on disk.
    EXPECT_EQ(1, OsCfgProfileCached(astrFile[8].c_str()));
    EXPECT_TRUE(m_log.Contains("profile could not be written, kept in the cache...<" + strKept));

    // The change is still there to be written once the directory is back.
    ASSERT_TRUE(std::filesystem::create_directory(strSub));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileFlush(strKept.c_str()));
    EXPECT_EQ("[s]\r\nk=unsaved\r\n", OsTestReadFile(strKept));
}

TEST_F(CfgProfile, ThreadsShareTheCache)
{
    // Two threads set keys of their own in one file while a third reads; none is lost.
    const std::string strFile = File("threads.ini", "[s]\nfirst=1\n");
    constexpr int32_t c_lKeys = 100;
    auto setKeys = [&](const char* a_szPrefix)
    {
        for (int32_t l = 0; l < c_lKeys; ++l)
        {
            // The key is also its own value, as in a7=a7, and the prefix keeps the two writers
            // apart. A lost key or a value that landed in another line is thus found by the check
            // at the end.
            const std::string strKey = a_szPrefix + std::to_string(l);
            EXPECT_EQ(OS_STS_SUCCESS,
                      OsCfgProfileWrite(strFile.c_str(), "s", strKey.c_str(), strKey.c_str()));
        }
    };
    std::thread threadA(setKeys, "a");
    std::thread threadB(setKeys, "b");
    std::thread threadRead(
        [&]
        {
            for (int32_t l = 0; l < c_lKeys; ++l)
            {
                EXPECT_EQ("1", OsTestProfileRead(strFile, "s", "first"));
            }
        });
    // The threads use the test's locals by reference, so they have to end before those go away,
    // and before the flush if it is to write the full set.
    threadA.join();
    threadB.join();
    threadRead.join();
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileFlush(strFile.c_str()));
    // The cache is emptied so that the 200 keys are read from the file again and not from memory.
    OsCfgProfileFree();
    for (int32_t l = 0; l < c_lKeys; ++l)
    {
        for (const char* szPrefix : {"a", "b"})
        {
            const std::string strKey = szPrefix + std::to_string(l);
            EXPECT_EQ(strKey, OsTestProfileRead(strFile, "s", strKey.c_str()));
        }
    }
}

// ---- the configuration's shortcuts and the cache's life ----

namespace
{

// A configuration object of its own whose const.ini names are the test's; s_poscfg is restored
// at the end.
class ConstIniRun
{
public:
    // The earlier s_poscfg is saved before the new configuration is built. Then both const.ini
    // names are replaced, so the shortcuts work on the test's files and not on those of the normal
    // layout.
    ConstIniRun(const std::string& a_strUser, const std::string& a_strShared)
        : m_poscfgPrevious(s_poscfg),
          m_oscfg("proftest", OS_CFGENTITY_APPLICATION, nullptr, nullptr)
    {
        EXPECT_EQ(OS_STS_SUCCESS,
                  m_oscfg.SetValueCopy(OS_CFGSECTION_MAIN, OS_CFGTAG_CONST_INI, a_strUser.c_str()));
        EXPECT_EQ(OS_STS_SUCCESS,
                  m_oscfg.SetValueCopy(OS_CFGSECTION_MAIN, OS_CFGTAG_CONST_INI_SHARED,
                                       a_strShared.c_str()));
    }
    // The body runs before the members are destroyed, so s_poscfg already points to the earlier
    // object when m_oscfg ends.
    ~ConstIniRun() { s_poscfg = m_poscfgPrevious; }
    COsCfg& Cfg() { return m_oscfg; }
    std::string Read(const char* a_szSection, const char* a_szKey)
    {
        char szValue[64] = "unchanged";
        const EOSSTS eossts = m_oscfg.ConstIniRead(a_szSection, a_szKey, szValue, sizeof(szValue));
        // The text becomes a std::string in the return statement, while szValue still exists. A
        // failed read gives the marker, which keeps it apart from an empty value.
        return eossts == OS_STS_SUCCESS ? szValue : "<fail>";
    }

private:
    // Has to be declared before m_oscfg: members are initialized in the order of their
    // declaration, and the other way round it would be read after the new configuration was built.
    COsCfg* m_poscfgPrevious;
    COsCfg m_oscfg;
};

} // namespace

TEST_F(CfgProfile, ConstIniUserAndShared)
{
    const std::string strShared = File("shared.ini", "[s]\nk=shared\nx=1\n");
    const std::string strUser = m_dir.Join("user.ini");
    ConstIniRun run(strUser, strShared);

    // Read from the shared file while the user has none.
    EXPECT_EQ("shared", run.Read("s", "k"));
    // Reading through to the shared file changes nothing, so the flush has no reason to create the
    // user's file.
    EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().ConstIniFlush());
    EXPECT_FALSE(OsTestExists(strUser));

    // The first set copies the shared file to the user's name and changes only the copy.
    EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().ConstIniWrite("s", "k", "user"));
    // The copy is on disk at once, byte for byte with its line feeds, while the new value is still
    // in the cache alone. After the flush below the same file has the value user and CR LF line
    // ends.
    EXPECT_EQ("[s]\nk=shared\nx=1\n", OsTestReadFile(strUser));
    EXPECT_EQ("user", run.Read("s", "k"));
    EXPECT_EQ("1", run.Read("s", "x"));
    EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().ConstIniFlush());
    EXPECT_EQ("[s]\r\nk=user\r\nx=1\r\n", OsTestReadFile(strUser));
    EXPECT_EQ("[s]\nk=shared\nx=1\n", OsTestReadFile(strShared));

    // An existing user file is not copied over again.
    EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().ConstIniWrite("s", "y", "2"));
    EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().ConstIniFlush());
    EXPECT_EQ("[s]\r\nk=user\r\nx=1\r\ny=2\r\n", OsTestReadFile(strUser));
}

TEST_F(CfgProfile, ConstIniWithoutFiles)
{
    // Neither file exists: a set lives in the cache until the flush creates the user's file.
    const std::string strUser = m_dir.Join("user.ini");
    ConstIniRun run(strUser, m_dir.Join("shared.ini"));
    EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().ConstIniWrite("s", "k", "v"));
    EXPECT_FALSE(OsTestExists(strUser));
    EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().ConstIniFlush());
    EXPECT_EQ("[s]\r\nk=v\r\n", OsTestReadFile(strUser));
    EXPECT_FALSE(OsTestExists(m_dir.Join("shared.ini")));

    // One name for both: that file is read, set and written.
    const std::string strOne = File("one.ini", "[s]\nk=1\n");
    // A second object while the first one lives. It saved the pointer left by the first and is
    // destroyed before it, so s_poscfg is put back in the right order.
    ConstIniRun runOne(strOne, strOne);
    EXPECT_EQ("1", runOne.Read("s", "k"));
    EXPECT_EQ(OS_STS_SUCCESS, runOne.Cfg().ConstIniWrite("s", "k", "2"));
    EXPECT_EQ(OS_STS_SUCCESS, runOne.Cfg().ConstIniFlush());
    EXPECT_EQ("[s]\r\nk=2\r\n", OsTestReadFile(strOne));
}

TEST_F(CfgProfile, ShortcutsNeedTheImplementation)
{
    const std::string strFile = File("impl.ini", "[s]\nk=v\n");
    ConstIniRun run(strFile, strFile);
    COsCfg& oscfg = run.Cfg();
    EXPECT_EQ("v", run.Read("s", "k"));
    char szValue[8] = "";
    EXPECT_EQ(OS_STS_SUCCESS, oscfg.ProfileRead(strFile.c_str(), "s", "k", szValue, 8));
    EXPECT_STREQ("v", szValue);
    EXPECT_EQ(OS_STS_SUCCESS, oscfg.ProfileWrite(strFile.c_str(), "s", "k", "w"));
    EXPECT_EQ(OS_STS_SUCCESS, oscfg.ProfileDelete(strFile.c_str(), "s", "k"));
    EXPECT_EQ(OS_STS_SUCCESS, oscfg.ProfileFlush(strFile.c_str()));
    EXPECT_EQ("[s]\r\n", OsTestReadFile(strFile));

    COsCfgImpl* pimpl = oscfg.m_poscfgimpl;
    // Without its implementation object the configuration must fail in each shortcut and not
    // follow the null pointer. The read still empties the buffer, which is why x is put there
    // first.
    oscfg.m_poscfgimpl = nullptr;
    std::strcpy(szValue, "x");
    EXPECT_EQ(OS_STS_FAIL, oscfg.ProfileRead(strFile.c_str(), "s", "k", szValue, 8));
    EXPECT_STREQ("", szValue);
    EXPECT_EQ(OS_STS_FAIL, oscfg.ProfileWrite(strFile.c_str(), "s", "k", "w"));
    EXPECT_EQ(OS_STS_FAIL, oscfg.ProfileDelete(strFile.c_str(), "s", "k"));
    EXPECT_EQ(OS_STS_FAIL, oscfg.ProfileFlush(strFile.c_str()));
    EXPECT_EQ(OS_STS_FAIL, oscfg.ConstIniRead("s", "k", szValue, 8));
    EXPECT_EQ(OS_STS_FAIL, oscfg.ConstIniWrite("s", "k", "w"));
    EXPECT_EQ(OS_STS_FAIL, oscfg.ConstIniFlush());
    // The pointer goes back before run is destroyed, so that the configuration ends with the
    // implementation it started with.
    oscfg.m_poscfgimpl = pimpl;
    EXPECT_TRUE(m_log.Contains("m_poscfgimpl is null..."));
}

TEST_F(CfgProfile, TheCacheGoesWithTheConfiguration)
{
    const std::string strFile = File("life.ini", "[s]\nk=v\n");
    {
        ConstIniRun run(strFile, strFile);
        EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().ConstIniWrite("s", "k", "unsaved"));
        // The entry is in the cache with an unsaved change when the block ends. Nobody flushes it,
        // so the end of the configuration drops it with a log line and the file keeps its old
        // text: who wants the change saved has to flush first.
        EXPECT_EQ(0, OsCfgProfileCached(strFile.c_str()));
    }
    EXPECT_EQ(-1, OsCfgProfileCached(strFile.c_str()));
    EXPECT_TRUE(m_log.Contains("unsaved profile changes dropped...<" + strFile + ">"));
    EXPECT_EQ("[s]\nk=v\n", OsTestReadFile(strFile));

    // The services bring a log of their own and take it at the stop.
    COsLog* poslogTest = s_poslog;
    s_poslog = nullptr;
    OsServicesStart(nullptr);
    // The read puts the file into the cache while the services run. The stop that follows has to
    // take the entry away again, or it would outlive the services that it belongs to.
    EXPECT_EQ("v", OsTestProfileRead(strFile, "s", "k"));
    OsServicesStop();
    // The test's log is put back before the fixture ends, since the pointer was cleared above to
    // let the services bring their own.
    s_poslog = poslogTest;
    EXPECT_EQ(-1, OsCfgProfileCached(strFile.c_str()));
}
