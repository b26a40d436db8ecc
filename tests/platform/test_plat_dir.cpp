// Dir section: listings in their order, walks that never follow links, refusal of what does not
// fit, and moves that never replace.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "os_testutil.h"
#include "test_plat.h"

namespace
{

// The names of the open directory with their kinds, as listed.
std::vector<std::pair<std::string, EOSPLATENTRY>> Listing(OSPLATDIR a_hDir)
{
    // A null list skips the loop, so a failed read gives an empty vector and the caller's
    // comparison of the names reports it.
    std::vector<std::pair<std::string, EOSPLATENTRY>> vlisting;
    OsPlatDirNames* pnames = OsPlatDirReadNames(a_hDir);
    for (uint32_t u32 = 0; pnames != nullptr && u32 < OsPlatDirNamesCount(pnames); ++u32)
    {
        // Reset in each round, so a kind that was not filled in reads as unknown and not as the
        // kind of the entry before.
        EOSPLATENTRY eosplatentry = OS_PLATENTRY_UNKNOWN;
        const char* szName = OsPlatDirNamesAt(pnames, u32, &eosplatentry);
        // The pair's std::string copies the text, so the result does not depend on the list freed
        // below.
        vlisting.emplace_back(szName, eosplatentry);
    }
    OsPlatDirNamesFree(pnames);
    return vlisting;
}

} // namespace

// The entries are created in another order than the expected one, so creation order can not pass
// for sorting. The order is that of unsigned bytes: Z is 0x5A, _ is 0x5F, a is 0x61, and the 0xC3
// that starts the last name comes after all ASCII. A comparison of signed chars would put that
// name first.
TEST(PlatDir, NamesComeDotsFirstThenByteOrder)
{
    OsTestDir dir;
    for (const char* szName : {"b", "Z", "a.txt", "_", "\xc3\xa9"})
    {
        ASSERT_TRUE(PlatWriteFile(dir.Join(szName), "x"));
    }
    ASSERT_TRUE(OsPlatDirCreate(dir.Join("sub").c_str()));
    OSPLATDIR hDir = OsPlatDirOpen(OS_PLATDIR_CURRENT, dir.Path().c_str());
    ASSERT_NE(OS_PLATDIR_INVALID, hDir);
    const auto vlisting = Listing(hDir);
    std::vector<std::string> vstrNames;
    for (const auto& entry : vlisting)
    {
        vstrNames.push_back(entry.first);
        const EOSPLATENTRY eosplatentryExpected =
            entry.first == "sub" || entry.first == "." || entry.first == ".."
                ? OS_PLATENTRY_DIRECTORY
                : OS_PLATENTRY_FILE;
        // A listing may answer unknown for an entry, but never a wrong kind. Code that needs the
        // kind asks OsPlatDirStat, as done below for a.txt.
        EXPECT_TRUE(entry.second == OS_PLATENTRY_UNKNOWN || entry.second == eosplatentryExpected)
            << entry.first;
    }
    EXPECT_EQ((std::vector<std::string>{".", "..", "Z", "_", "a.txt", "b", "sub", "\xc3\xa9"}),
              vstrNames);
    // Each list reads the open directory from its start.
    EXPECT_EQ(vlisting, Listing(hDir));
    EXPECT_TRUE(OsPlatDirClose(hDir));
    // The list was read whole: entries removed meanwhile stay in it.
    hDir = OsPlatDirOpen(OS_PLATDIR_CURRENT, dir.Path().c_str());
    ASSERT_NE(OS_PLATDIR_INVALID, hDir);
    OsPlatDirNames* pnames = OsPlatDirReadNames(hDir);
    ASSERT_NE(nullptr, pnames);
    EXPECT_TRUE(OsPlatDirUnlink(hDir, "b"));
    EXPECT_EQ(8u, OsPlatDirNamesCount(pnames));
    // Counting from zero in the order above (., .., Z, _, a.txt, b), index 5 is the removed entry.
    // The null shows that the kind need not be asked for.
    EXPECT_STREQ("b", OsPlatDirNamesAt(pnames, 5, nullptr));
    OsPlatDirNamesFree(pnames);
    OsPlatDirEntry entry = {};
    ASSERT_TRUE(OsPlatDirStat(hDir, "a.txt", &entry));
    EXPECT_EQ(OS_PLATENTRY_FILE, entry.eosplatentry);
    EXPECT_EQ(1u, entry.u64Size);
    // Unlike the list, the stat looks at the directory as it is now, so the removed name is not
    // found.
    EXPECT_FALSE(OsPlatDirStat(hDir, "b", &entry));
    EXPECT_EQ(OS_PLATERROR_NOTFOUND, PlatLastErrorKind());
    EXPECT_TRUE(OsPlatDirClose(hDir));
}

// The link leads into a second temporary directory, so anything done through it would show as a
// change to the file "keep" there.
TEST(PlatDir, WalksNeverFollowALink)
{
    OsTestDir dir;
    OsTestDir dirOutside;
    ASSERT_TRUE(PlatWriteFile(dirOutside.Join("keep"), "x"));
    const std::string strLink = dir.Join("link");
    if (!PlatMakeDirectoryLink(dirOutside.Path(), strLink))
    {
        GTEST_SKIP() << "no symbolic links can be made here";
    }
    const OSPLATDIR hDir = OsPlatDirOpen(OS_PLATDIR_CURRENT, dir.Path().c_str());
    ASSERT_NE(OS_PLATDIR_INVALID, hDir);
    OsPlatDirEntry entry = {};
    // The stat describes the link itself and not the directory it leads to; a recursive walk can
    // rely on this to stay inside its tree.
    ASSERT_TRUE(OsPlatDirStat(hDir, "link", &entry));
    EXPECT_EQ(OS_PLATENTRY_LINK, entry.eosplatentry);
    // The refusal must hold both for a name below an open directory and for a whole path.
    EXPECT_EQ(OS_PLATDIR_INVALID, OsPlatDirOpen(hDir, "link"));
    EXPECT_EQ(OS_PLATDIR_INVALID, OsPlatDirOpen(OS_PLATDIR_CURRENT, strLink.c_str()));
    // Removing a directory and changing the read-only state refuse the link as well; otherwise a
    // cleanup of this tree could change the directory outside.
    EXPECT_FALSE(OsPlatDirRemoveAt(hDir, "link"));
    EXPECT_FALSE(OsPlatDirSetReadOnly(hDir, "link", true));
    // Named to be listed, the link is followed.
    const OSPLATDIR hFollowed = OsPlatDirOpen(OS_PLATDIR_CURRENT, strLink.c_str(), true);
    EXPECT_NE(OS_PLATDIR_INVALID, hFollowed);
    OsPlatDirClose(hFollowed);
    // Removed as a link: the target keeps its entries.
    EXPECT_TRUE(OsPlatDirUnlink(hDir, "link"));
    // symlink_status looks at the link itself, so a link left behind would be noticed even if its
    // target could not be reached.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(strLink)));
    EXPECT_TRUE(std::filesystem::exists(dirOutside.Join("keep")));
    OsPlatDirClose(hDir);
}

TEST(PlatDir, AFileIsNoDirectoryAndCreatingAndRemovingAreOneLevel)
{
    OsTestDir dir;
    ASSERT_TRUE(PlatWriteFile(dir.Join("file"), "x"));
    EXPECT_EQ(OS_PLATDIR_INVALID, OsPlatDirOpen(OS_PLATDIR_CURRENT, dir.Join("file").c_str()));
    EXPECT_TRUE(OsPlatPathExists(dir.Join("file").c_str()));
    EXPECT_FALSE(OsPlatPathIsDirectory(dir.Join("file").c_str()));
    // Only the last part of a path is created, and "a" does not exist yet. This check has to stand
    // before the next line, which makes "a".
    EXPECT_FALSE(OsPlatDirCreate(dir.Join("a" + std::string(1, OS_PATH_SEP) + "b").c_str()));
    EXPECT_TRUE(OsPlatDirCreate(dir.Join("a").c_str()));
    // Success means that the directory stands there afterwards, not that this call made it. A file
    // under the name still fails, as the call with "file" below shows.
    EXPECT_TRUE(OsPlatDirCreate(dir.Join("a").c_str())) << "exists afterwards";
    EXPECT_TRUE(OsPlatPathIsDirectory(dir.Join("a").c_str()));
    const OSPLATDIR hDir = OsPlatDirOpen(OS_PLATDIR_CURRENT, dir.Path().c_str());
    ASSERT_NE(OS_PLATDIR_INVALID, hDir);
    // Unlink and remove divide the work: the first refuses a directory, and OsPlatDirRemoveAt
    // takes the same empty directory two lines on.
    EXPECT_FALSE(OsPlatDirUnlink(hDir, "a")) << "never a directory";
    EXPECT_FALSE(OsPlatDirCreateAt(hDir, "file"));
    EXPECT_TRUE(OsPlatDirRemoveAt(hDir, "a"));
    EXPECT_FALSE(OsPlatPathExists(dir.Join("a").c_str()));
    OsPlatDirClose(hDir);
}

TEST(PlatDir, WhatDoesNotFitIsRefusedNeverCut)
{
    char szTemp[OS_PATH_SIZE];
    ASSERT_TRUE(OsPlatTempDirectory(szTemp, sizeof(szTemp)));
    const std::string strTemp = szTemp;
    ASSERT_FALSE(strTemp.empty());
    // The path comes without a closing separator, so a caller adds the separator and a name
    // without doubling it.
    EXPECT_NE(OS_PATH_SEP, strTemp.back());
    // Three bytes hold two characters and the terminator, too few for any of the three answers
    // asked for below.
    char szSmall[3] = "xx";
    EXPECT_FALSE(OsPlatTempDirectory(szSmall, sizeof(szSmall)));
    EXPECT_FALSE(OsPlatPathAbsolute("relative", szSmall, sizeof(szSmall)));
    EXPECT_FALSE(OsPlatDirGetCurrent(szSmall, sizeof(szSmall)));
    // Each platform call may replace the last error, so this kind is that of OsPlatDirGetCurrent
    // alone.
    EXPECT_EQ(OS_PLATERROR_TOOLONG, PlatLastErrorKind());

    OsTestDir dir;
    char szUnique[OS_PATH_SIZE];
    std::snprintf(szUnique, sizeof(szUnique), "%s", dir.Join("u").c_str());
    // The buffer carries the prefix in and the finished name out. With four bytes beyond the
    // prefix, ".tmp" alone would leave no room for the terminator, so the call must refuse.
    EXPECT_FALSE(OsPlatPathCreateUnique(szUnique, dir.Join("u").size() + 4));
    // The refusal has to come before a file is made, or each failed call would leave one behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    // The buffer goes in again without being refilled, so the refused call must have left a usable
    // prefix in it.
    ASSERT_TRUE(OsPlatPathCreateUnique(szUnique, sizeof(szUnique)));
    EXPECT_TRUE(std::filesystem::is_regular_file(szUnique));
    EXPECT_EQ(".tmp", std::string(szUnique).substr(std::strlen(szUnique) - 4));
}

TEST(PlatDir, AbsolutePathsWorkOnTheTextAndMovesNeverReplace)
{
    char szCurrent[OS_PATH_SIZE];
    ASSERT_TRUE(OsPlatDirGetCurrent(szCurrent, sizeof(szCurrent)));
    char szAbsolute[OS_PATH_SIZE];
    // The test creates none of a, b and c: the path is resolved as text, without asking the file
    // system. "./" is dropped and "b/.." cancels out, which leaves a/c below the current
    // directory.
    ASSERT_TRUE(
        OsPlatPathAbsolute(OsTestNative("a/./b/../c").c_str(), szAbsolute, sizeof(szAbsolute)));
    EXPECT_EQ(std::string(szCurrent) + OsTestNative("/a/c"), szAbsolute);

    OsTestDir dir;
    ASSERT_TRUE(PlatWriteFile(dir.Join("from"), "from"));
    ASSERT_TRUE(PlatWriteFile(dir.Join("to"), "to"));
    // A move refuses a name that is taken and leaves both files as they were. OsPlatFileRename is
    // the call that replaces its target.
    EXPECT_FALSE(OsPlatPathMove(dir.Join("from").c_str(), dir.Join("to").c_str()));
    EXPECT_EQ("to", OsTestReadFile(dir.Join("to")));
    EXPECT_TRUE(OsPlatPathMove(dir.Join("from").c_str(), dir.Join("moved").c_str()));
    EXPECT_EQ("from", OsTestReadFile(dir.Join("moved")));
    EXPECT_FALSE(OsPlatPathExists(dir.Join("from").c_str()));
}
