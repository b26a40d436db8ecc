/*
 * Checks the path functions, which work on text in buffers the caller owns, and the few that ask
 * the system about directories. Inputs mix both separators, and expected results are written with
 * '|' and turned into the platform's form by Native, so one table serves each platform. The rule
 * running through the tests is that a result which does not fit is refused, never shortened, and
 * that the builders then leave an empty path. Tests that change the current directory hold a
 * CwdGuard, because that directory belongs to the whole process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "os_cosfile.h"
#include "os_plat.h"
#include "os_testutil.h"

namespace
{

// The native form of a path written with '|' for the separator.
std::string Native(const std::string& a_strPath)
{
    std::string str = a_strPath;
    for (char& ch : str)
    {
        ch = ch == '|' ? OS_PATH_SEP : ch;
    }
    return str;
}

// Asked from the standard library, so it can serve as an independent reference for the functions
// under test.
std::string Cwd()
{
    return std::filesystem::current_path().string();
}

// Puts the process back into the directory it was in at the start of a scope.
class CwdGuard
{
public:
    CwdGuard() : m_strCwd(Cwd()) {}
    ~CwdGuard() { std::filesystem::current_path(m_strCwd); }

private:
    std::string m_strCwd;
};

} // namespace

TEST(FilePath, NormalizeCollapsesRunsOfEitherSeparator)
{
    const struct
    {
        const char* szPath;
        std::string strExpected;
    } acase[] = {
        {"", ""},
        {"name", "name"},
        {"p//q\\\\\\r/", Native("p|q|r|")},
        {"/abs\\x", Native("|abs|x")},
        {"a\\/\\/b", Native("a|b")},
        // Two leading backslashes name a network path only where the backslash is the separator.
        {"\\\\server\\share", Native(OS_PATH_SEP == '\\' ? "||server|share" : "|server|share")},
    };
    for (const auto& c : acase)
    {
        char szPath[OS_PATH_SIZE];
        // The function edits the text in place, so each row is copied into a writable buffer
        // first.
        std::strcpy(szPath, c.szPath);
        // Compares addresses, not text: the function returns the buffer it was given, which allows
        // its use inside an expression.
        EXPECT_EQ(szPath, OsFilePathNormalize(szPath, OS_PATH_SEP));
        EXPECT_EQ(c.strExpected, szPath) << c.szPath;
    }
    // The separator is an argument, so the rule for network paths can be checked with the
    // backslash on each platform.
    char szUnc[] = "\\\\server//share";
    EXPECT_STREQ("\\\\server\\share", OsFilePathNormalize(szUnc, '\\'));
    EXPECT_EQ(nullptr, OsFilePathNormalize(nullptr, OS_PATH_SEP));
}

TEST(FilePath, CopyNormalizesAndRefusesWhatDoesNotFit)
{
    OsTestLog log;
    char szDst[8] = "old";
    OsFilePathCopy(szDst, sizeof(szDst), "a//b\\c");
    EXPECT_EQ(Native("a|b|c"), szDst);
    OsFilePathCopy(szDst, sizeof(szDst), "1234567"); // exactly fits with its terminator
    EXPECT_STREQ("1234567", szDst);
    // Eight characters need nine bytes. The buffer becomes empty; it keeps neither a shortened
    // text nor the earlier one.
    OsFilePathCopy(szDst, sizeof(szDst), "12345678");
    EXPECT_STREQ("", szDst);
    EXPECT_TRUE(log.Contains("buffer overflow...8 <12345678>"));

    char szOverlap[OS_PATH_SIZE] = "xx/a//b";
    // The source starts 3 bytes into the destination, at "a//b", so the copy has to cope with
    // overlapping buffers.
    OsFilePathCopy(szOverlap, sizeof(szOverlap), szOverlap + 3);
    EXPECT_EQ(Native("a|b"), szOverlap);

    OsFilePathCopy(nullptr, 4, "a");
    EXPECT_TRUE(log.Contains("null argument..."));
}

TEST(FilePath, AppendJoinsWithOneSeparatorOrEmptiesThePath)
{
    const struct
    {
        const char* szPath;
        const char* szName;
        // The capacity told to the function; the real buffer has OS_PATH_SIZE bytes. "abc" and
        // "de" need 3 + 1 + 2 + 1 = 7, so 7 is enough and 6 is not. "ab//" and "//c" shrink to
        // four characters and fit in 6.
        size_t sizePath;
        EOSSTS eossts;
        std::string strExpected;
    } acase[] = {
        {"a", "b", OS_PATH_SIZE, OS_STS_SUCCESS, Native("a|b")},
        {"a/", "b", OS_PATH_SIZE, OS_STS_SUCCESS, Native("a|b")},
        {"a", "/b", OS_PATH_SIZE, OS_STS_SUCCESS, Native("a|b")},
        {"a\\\\", "\\\\b\\\\", OS_PATH_SIZE, OS_STS_SUCCESS, Native("a|b|")},
        {"/", "x", OS_PATH_SIZE, OS_STS_SUCCESS, Native("|x")},
        // An empty directory leaves the name relative; it never becomes a path at the root.
        {"", "b", OS_PATH_SIZE, OS_STS_SUCCESS, "b"},
        {"abc", "de", 7, OS_STS_SUCCESS, Native("abc|de")},
        {"abc", "de", 6, OS_STS_NOMEMORY, ""},
        // Fits only once normalised.
        {"ab//", "//c", 6, OS_STS_SUCCESS, Native("ab|c")},
        {"x\\\\y", "toolong", 8, OS_STS_NOMEMORY, ""},
        // A path without its terminator within the capacity.
        {"abcdef", "x", 3, OS_STS_NOMEMORY, ""},
    };
    OsTestLog log;
    for (const auto& c : acase)
    {
        char szPath[OS_PATH_SIZE];
        std::strcpy(szPath, c.szPath);
        EXPECT_EQ(c.eossts, OsFilePathAppend(szPath, c.sizePath, c.szName))
            << c.szPath << " + " << c.szName;
        // On refusal the whole path is gone, including the directory that was in the buffer before
        // the call.
        EXPECT_EQ(c.strExpected, szPath) << c.szPath << " + " << c.szName;
    }
    char szSelf[OS_PATH_SIZE] = "dir/name";
    // The name points into the path being extended, at "/name". Writing the joined path could
    // change it midway, so this works only if the name is taken before the buffer is rewritten.
    EXPECT_EQ(OS_STS_SUCCESS, OsFilePathAppend(szSelf, sizeof(szSelf), szSelf + 4));
    EXPECT_EQ(Native("dir|name|name"), szSelf);
    EXPECT_EQ(OS_STS_BADARG, OsFilePathAppend(nullptr, 4, "a"));
    EXPECT_EQ(OS_STS_BADARG, OsFilePathAppend(szSelf, sizeof(szSelf), nullptr));
}

// A builder that fails on a path holding a directory must not leave that directory behind: a
// caller that goes on to delete "its" path recursively would delete the parent's tree.
TEST(FilePath, BuildersThatDoNotFitLeaveNothingToDelete)
{
    OsTestDir dir;
    const std::string strParent = dir.Join("parent");
    ASSERT_TRUE(std::filesystem::create_directory(strParent));
    const std::string strKept = strParent + OS_PATH_SEP + "kept";
    // The recursive delete below would take this directory with it, so its survival shows that the
    // parent was not touched.
    ASSERT_TRUE(std::filesystem::create_directory(strKept));
    // 250 bytes fit in a path buffer by themselves, but not together with the parent's path.
    const std::string strLong(250, 'n');
    const size_t sizeParent = strParent.size();
    const struct
    {
        const char* szWhat;
        std::function<EOSSTS(char*)> fnBuild;
    } acase[] = {
        {"append",
         [&](char* a_sz) { return OsFilePathAppend(a_sz, OS_PATH_SIZE, strLong.c_str()); }},
        // The name in the path's own buffer, too long for the copy taken of it.
        {"append from itself",
         [&](char* a_sz)
         {
             // Fills bytes 300 to 559 and ends the name at 560, within the 600 bytes of szPath.
             // The capacity passed is 600, so it is the length of the name, 260 bytes, that causes
             // the refusal.
             std::memset(a_sz + 300, 'n', OS_PATH_SIZE);
             a_sz[300 + OS_PATH_SIZE] = '\0';
             return OsFilePathAppend(a_sz, 600, a_sz + 300);
         }},
        {"force exe", [&](char* a_sz) { return OsFilePathForceExe(a_sz, sizeParent + 4); }},
        {"force dll", [&](char* a_sz) { return OsFilePathForceDll(a_sz, sizeParent + 4); }},
        {"full path in place", [&](char* a_sz) { return OsFileFullPath(a_sz, sizeParent, a_sz); }},
    };
    OsTestLog log;
    for (const auto& c : acase)
    {
        char szPath[600];
        std::strcpy(szPath, strParent.c_str());
        EXPECT_NE(OS_STS_SUCCESS, c.fnBuild(szPath)) << c.szWhat;
        EXPECT_STREQ("", szPath) << c.szWhat;
        // What a careless caller would do after the failed build. With an empty path the delete
        // has to fail; with the parent's path still in the buffer it would succeed and remove the
        // tree.
        EXPECT_NE(OS_STS_SUCCESS, OsFileDelete(szPath, OS_FILETYPE_DIRECTORY, true)) << c.szWhat;
        EXPECT_TRUE(std::filesystem::exists(strKept)) << c.szWhat;
    }
    EXPECT_TRUE(log.Contains("buffer overflow...260 <" + strLong + ">"));
}

TEST(FilePath, StripSplitAndForcedExtensions)
{
    const struct
    {
        const char* szPath;
        std::string strExpected;
    } acaseStrip[] = {
        {"a/b/", Native("a|b")}, {"a//", "a"}, {"a", "a"}, {"", ""}, {"/", Native("|")}};
    for (const auto& c : acaseStrip)
    {
        char szPath[OS_PATH_SIZE];
        std::strcpy(szPath, c.szPath);
        // "a//" loses both separators, but "/" keeps its one, since without it the root would
        // become an empty, relative path.
        OsFilePathStrip(szPath);
        EXPECT_EQ(c.strExpected, szPath) << c.szPath;
    }

    char szSplit[OS_PATH_SIZE] = "D:/x/y.txt";
    // Starts at a value that is not expected, so an offset left unwritten would be noticed.
    size_t sizeOffset = 99;
    char* pszFile = nullptr;
    OsFilePathSplit(szSplit, &sizeOffset, &pszFile);
    // The offset is that of the last separator, index 4 in "D:/x/y.txt"; the file name starts one
    // after it.
    EXPECT_EQ(4u, sizeOffset);
    EXPECT_STREQ("y.txt", pszFile);
    EXPECT_EQ(Native("D:|x|y.txt"), szSplit);
    char szBare[OS_PATH_SIZE] = "name";
    OsFilePathSplit(szBare, &sizeOffset, &pszFile);
    // Without a separator the offset is 0 as well, so 0 alone does not say that a separator stands
    // there. The file pointer is then the start of the buffer.
    EXPECT_EQ(0u, sizeOffset);
    EXPECT_EQ(szBare, pszFile);
    // Both results are optional.
    OsFilePathSplit(szBare, nullptr, nullptr);

    // An extension already present is recognised in upper or mixed case and keeps its spelling.
    // "tool.exe" needs 9 bytes with its terminator, so 9 is accepted, while 8 is refused and
    // empties the path.
    const struct
    {
        EOSSTS (*pfnForce)(char*, size_t);
        const char* szPath;
        size_t sizePath;
        EOSSTS eossts;
        std::string strExpected;
    } acaseForce[] = {
        {OsFilePathForceExe, "tool", OS_PATH_SIZE, OS_STS_SUCCESS, "tool.exe"},
        {OsFilePathForceExe, "tool.EXE", OS_PATH_SIZE, OS_STS_SUCCESS, "tool.EXE"},
        {OsFilePathForceExe, "d//tool", OS_PATH_SIZE, OS_STS_SUCCESS, Native("d|tool.exe")},
        {OsFilePathForceDll, "lib.Dll", OS_PATH_SIZE, OS_STS_SUCCESS, "lib.Dll"},
        {OsFilePathForceDll, "lib", OS_PATH_SIZE, OS_STS_SUCCESS, "lib.dll"},
        {OsFilePathForceExe, "tool", 9, OS_STS_SUCCESS, "tool.exe"},
        {OsFilePathForceExe, "tool", 8, OS_STS_NOMEMORY, ""},
        {OsFilePathForceDll, "tool", 8, OS_STS_NOMEMORY, ""},
    };
    OsTestLog log;
    for (const auto& c : acaseForce)
    {
        char szPath[OS_PATH_SIZE];
        std::strcpy(szPath, c.szPath);
        EXPECT_EQ(c.eossts, c.pfnForce(szPath, c.sizePath)) << c.szPath;
        EXPECT_EQ(c.strExpected, szPath) << c.szPath;
    }
    EXPECT_EQ(OS_STS_BADARG, OsFilePathForceExe(nullptr, OS_PATH_SIZE));
    EXPECT_TRUE(log.Contains("a_szPath is null..."));
}

TEST(FilePath, FullPathWorksOnTheTextAlone)
{
    OsTestDir dir;
    // Declared after dir, so it is destroyed first and the process has left the directory by the
    // time dir goes.
    CwdGuard cwdguard;
    std::filesystem::current_path(dir.Path());
    // Read back instead of using dir.Path(), since the system may report the same directory in
    // another form, for example with links resolved.
    const std::string strCwd = Cwd();
    // The drive of an absolute path without one where the platform has drives.
    const std::string strRoot = strCwd.substr(0, OsPlatPathRootLength(strCwd.c_str()));
    const struct
    {
        const char* szName;
        std::string strExpected;
    } acase[] = {
        {"a/./b/../c", strCwd + Native("|a|c")},
        {"a\\b\\", strCwd + Native("|a|b|")},
        {"/x/../y", strRoot + Native("|y")},
        {"/..", strRoot + Native("|")},
        {".", strCwd},
    };
    for (const auto& c : acase)
    {
        char szAbsolute[OS_PATH_SIZE];
        // Neither a nor b exists in the new directory: "b/.." is cancelled in the text without
        // asking the disk. Going up from the root stays at the root.
        EXPECT_EQ(OS_STS_SUCCESS, OsFileFullPath(szAbsolute, sizeof(szAbsolute), c.szName))
            << c.szName;
        EXPECT_EQ(c.strExpected, szAbsolute) << c.szName;
    }
    OsTestLog log;
    // Room for the root, a separator, two characters and the terminator.
    std::string strSmall(strRoot.size() + 4, '\0');
    char* const szSmall = strSmall.data();
    // "/abcd" needs two bytes more than there are, while "/ab" below fills the buffer exactly.
    EXPECT_EQ(OS_STS_FAIL, OsFileFullPath(szSmall, strSmall.size(), "/abcd"));
    EXPECT_TRUE(log.Contains("GetFullPathName failed...</abcd>"));
    EXPECT_EQ(OS_STS_SUCCESS, OsFileFullPath(szSmall, strSmall.size(), "/ab"));
    EXPECT_EQ(OS_STS_FAIL, OsFileFullPath(szSmall, strSmall.size(), ""));
    EXPECT_EQ(OS_STS_FAIL, OsFileFullPath(nullptr, 4, "a"));
    EXPECT_EQ(OS_STS_FAIL, OsFileFullPath(szSmall, strSmall.size(), nullptr));
    EXPECT_TRUE(log.Contains("a_szAbsolute is null..."));
    EXPECT_TRUE(log.Contains("a_szName is null..."));
    // An absolute form of 260 bytes or more does not fit the layer's paths.
    char szLarge[1024];
    EXPECT_EQ(OS_STS_FAIL,
              OsFileFullPath(szLarge, sizeof(szLarge), ("/" + std::string(259, 'n')).c_str()));
}

TEST(FilePath, CurrentDirectory)
{
    OsTestDir dir;
    CwdGuard cwdguard;
    OsTestLog log;
    EXPECT_EQ(OS_STS_SUCCESS, OsFileSetCurrentDirectory(dir.Path().c_str()));
    char szCurrent[OS_PATH_SIZE];
    EXPECT_EQ(OS_STS_SUCCESS, OsFileGetCurrentDirectory(szCurrent, sizeof(szCurrent)));
    EXPECT_EQ(Cwd(), szCurrent);
    // The length of the directory without its terminator is one byte too few; the next line adds
    // that byte.
    EXPECT_EQ(OS_STS_NOMEMORY, OsFileGetCurrentDirectory(szCurrent, Cwd().size()));
    EXPECT_EQ(OS_STS_SUCCESS, OsFileGetCurrentDirectory(szCurrent, Cwd().size() + 1));

    // Sets a value first, so that the 0 expected after the failed call cannot be one that was
    // there already.
    OsPlatSetLastError(5);
    EXPECT_EQ(OS_STS_FAIL, OsFileSetCurrentDirectory(dir.Join("missing").c_str()));
    EXPECT_EQ(0, OsPlatGetLastError());
    EXPECT_EQ(OS_STS_BADARG, OsFileSetCurrentDirectory(nullptr));
    EXPECT_TRUE(log.Contains("a_szDirectory is NULL..."));

    // A directory of 260 bytes or more does not fit the intermediate buffer.
    std::string strDeep = dir.Path();
    // Built in steps of 51 bytes, because file systems commonly limit the length of a single name.
    // The loop ends at 300 bytes or more, well over the 260 that fit.
    while (strDeep.size() < 300)
    {
        strDeep += OS_PATH_SEP + std::string(50, 'd');
        ASSERT_TRUE(std::filesystem::create_directory(strDeep));
    }
    std::error_code ec;
    // The error code form does not throw, so a system that refuses so long a directory leads to a
    // skip; the guard still restores the old directory.
    std::filesystem::current_path(strDeep, ec);
    if (ec)
    {
        GTEST_SKIP() << "the system takes no current directory this long: " << ec.message();
    }
    EXPECT_EQ(OS_STS_NOMEMORY, OsFileGetCurrentDirectory(szCurrent, sizeof(szCurrent)));
}

TEST(FilePath, TempDirectoryAndRedirection)
{
    OsTestLog log;
    EXPECT_EQ(OS_STS_BADARG, OsFileGetTempDirectory(nullptr, OS_PATH_SIZE));
    EXPECT_TRUE(log.Contains("a_szTempDir is null..."));
    // Without the configuration there is no temporary directory to offer.
    char szTemp[OS_PATH_SIZE] = "x";
    EXPECT_EQ(OS_STS_FAIL, OsFileGetTempDirectory(szTemp, sizeof(szTemp)));
    EXPECT_STREQ("", szTemp);

    // Switched off first and then on, so that the test ends with redirection on.
    EXPECT_EQ(OS_STS_SUCCESS, OsFileWow64Redirection(false));
    EXPECT_EQ(OS_STS_SUCCESS, OsFileWow64Redirection(true));
}
