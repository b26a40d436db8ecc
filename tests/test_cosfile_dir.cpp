// Finding, deleting and creating directories: names in order, entries that go while a walk
// runs, traces, and paths that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os_cosfile.h"
#include "os_plat.h"
#include "os_testcosfile.h"
#include "os_testutil.h"

namespace
{

// Makes the small files that the find, delete and create tests use as entries in their scratch
// directories. If the file cannot be opened, the write does nothing and the stream's failed state
// comes back as false, so a test can stop before it blames the function it is testing.
bool MakeFile(const std::string& a_strPath)
{
    std::ofstream file(a_strPath, std::ios::binary);
    file << "text";
    return static_cast<bool>(file);
}

// Creates one level, so trees must be built from the top down. A directory that already exists
// gives false, and a missing parent throws.
bool MakeDir(const std::string& a_strPath)
{
    return std::filesystem::create_directory(a_strPath);
}

} // namespace

TEST(FileFind, OneEntryMissingEntriesAndTheClearedRecord)
{
    OsTestDir dir;
    ASSERT_TRUE(MakeDir(dir.Join("c")));
    OsFileInfo osfileinfo;
    // The trailing separator must not end up in the result: both the name and the full path come
    // back without it.
    ASSERT_EQ(OS_STS_SUCCESS, OsFileFindFirst((dir.Join("c") + OS_PATH_SEP).c_str(), &osfileinfo));
    EXPECT_STREQ("c", osfileinfo.szFilename);
    EXPECT_EQ(dir.Join("c"), osfileinfo.szFullPath);
    EXPECT_EQ(static_cast<uint32_t>(OS_FILETYPE_DIRECTORY), osfileinfo.u32OsFileType);
    EXPECT_EQ(OS_STS_NOFILE, OsFileFindNext(&osfileinfo));
    EXPECT_EQ(nullptr, osfileinfo.hFind);

    ASSERT_EQ(OS_STS_SUCCESS, OsFileFindFirst(OsTestJoin(dir.Path(), "*").c_str(), &osfileinfo));
    EXPECT_EQ(OS_STS_SUCCESS, OsFileFindClose(&osfileinfo));
    const OsFileInfo osfileinfoZero = {};
    // Comparing the raw bytes shows that closing clears the whole record, not just the handle.
    EXPECT_EQ(0, std::memcmp(&osfileinfoZero, &osfileinfo, sizeof(osfileinfo)));

    for (const std::string& str : {dir.Join("missing"), OsTestJoin(dir.Join("missing"), "*"),
                                   std::string(), OsTestNative("/")})
    {
        // A nonzero error is planted first, so the zero read afterwards proves that the call
        // cleared it and did not merely find it so.
        OsPlatSetLastError(5);
        EXPECT_EQ(OS_STS_NOFILE, OsFileFindFirst(str.c_str(), &osfileinfo)) << str;
        EXPECT_EQ(nullptr, osfileinfo.hFind);
        EXPECT_EQ(0, OsPlatGetLastError());
    }
    OsTestLog log;
    // A name too long to handle is a failure, kept apart from OS_STS_NOFILE, which would claim
    // that the entry had been looked for.
    EXPECT_EQ(OS_STS_FAIL,
              OsFileFindFirst(OsTestJoin(dir.Path(), std::string(300, 'n')).c_str(), &osfileinfo));
    EXPECT_EQ(OS_STS_BADARG, OsFileFindFirst(nullptr, &osfileinfo));
    EXPECT_EQ(OS_STS_BADARG, OsFileFindFirst("x", nullptr));
    EXPECT_EQ(OS_STS_BADARG, OsFileFindNext(nullptr));
    EXPECT_TRUE(log.Contains("a_szFilename is null..."));
    EXPECT_TRUE(log.Contains("a_posfileinfo is NULL..."));
}

TEST(FileFind, EntriesMayBeDeletedWhileTheWalkRuns)
{
    OsTestDir dir;
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_TRUE(MakeFile(dir.Join("f" + std::to_string(i))));
    }
    int32_t lFiles = 0;
    OsFileInfo osfileinfo;
    for (EOSSTS eossts = OsFileFindFirst(OsTestJoin(dir.Path(), "f*").c_str(), &osfileinfo);
         eossts == OS_STS_SUCCESS; eossts = OsFileFindNext(&osfileinfo))
    {
        ++lFiles;
        EXPECT_EQ(OS_STS_SUCCESS, OsFileDelete(osfileinfo.szFullPath, OS_FILETYPE_FILE, false));
        // A later entry removed by someone else is skipped, not reported.
        if (lFiles == 1)
        {
            // In name order the walk runs f0, f1, f10 and so on up to f9, which comes last.
            // Removing it during the first step leaves it still to come, so 49 of the 50 files are
            // counted.
            ASSERT_TRUE(std::filesystem::remove(dir.Join("f9")));
        }
    }
    EXPECT_EQ(49, lFiles);
    EXPECT_EQ(std::vector<std::string>({".", ".."}), OsTestFindNames(OsTestJoin(dir.Path(), "*")));
}

TEST(FileDelete, DepthFirstInNameOrderWithItsTraces)
{
    OsTestDir dir;
    const std::string strTree = dir.Join("t");
    ASSERT_TRUE(MakeDir(strTree) && MakeDir(OsTestJoin(strTree, "a")) &&
                MakeFile(OsTestJoin(OsTestJoin(strTree, "a"), "x")) &&
                MakeDir(OsTestJoin(strTree, "b")) && MakeFile(OsTestJoin(strTree, "c.txt")));
    OsTestLog log(1);
    EXPECT_EQ(OS_STS_SUCCESS, OsFileDelete(strTree.c_str(), OS_FILETYPE_DIRECTORY, true));
    EXPECT_FALSE(OsTestExists(strTree));
    const std::string strText = log.Text();
    size_t sizeAt = 0;
    // A directory is traced before its contents, though it can be removed only after them. The
    // number after the path is 1 for directories and 2 for files.
    for (const std::string& str :
         {"Delete: <" + strTree + "> 1 1", "Delete: <" + OsTestJoin(strTree, "a") + "> 1 1",
          "Delete: <" + OsTestJoin(OsTestJoin(strTree, "a"), "x") + "> 2 1",
          "Delete: <" + OsTestJoin(strTree, "b") + "> 1 1",
          "Delete: <" + OsTestJoin(strTree, "c.txt") + "> 2 1"})
    {
        // Each search starts at the previous hit, so a trace that came too early is not found. The
        // closing bracket keeps the tree's own line from matching a path below it.
        const size_t sizeFound = strText.find(str, sizeAt);
        ASSERT_NE(std::string::npos, sizeFound) << str << "\n" << strText;
        sizeAt = sizeFound;
    }
}

TEST(FileDelete, APathThatDoesNotFitIsNeverShortened)
{
    OsTestDir dir;
    const std::string strTree = dir.Join("t");
    std::string strDeep = strTree;
    ASSERT_TRUE(MakeDir(strTree));
    // Each name is short enough by itself; the sum is what does not fit. From a scratch path of 20
    // characters the tree has 22 and the levels 123, 224 and 325.
    for (char ch : {'a', 'b', 'c'})
    {
        strDeep = OsTestJoin(strDeep, std::string(100, ch));
        ASSERT_TRUE(MakeDir(strDeep));
    }
    ASSERT_TRUE(MakeFile(OsTestJoin(strDeep, "f")));
    EXPECT_EQ(OS_STS_FAIL, OsFileDelete(strTree.c_str(), OS_FILETYPE_DIRECTORY, true));
    // A shortened path could name a different entry, so the delete must fail and leave the file in
    // place, both in the recursive call and when the file is named directly.
    EXPECT_TRUE(OsTestExists(OsTestJoin(strDeep, "f")));
    EXPECT_EQ(OS_STS_FAIL, OsFileDelete(OsTestJoin(strDeep, "f").c_str(), OS_FILETYPE_FILE, false));
    EXPECT_TRUE(OsTestExists(OsTestJoin(strDeep, "f")));
}

TEST(FileCreateDirectory, ThreeLevelsOfAnAbsolutePathFromAnotherDirectory)
{
    OsTestDir dir;
    OsTestDir dirOther;
    const std::filesystem::path pathCwd = std::filesystem::current_path();
    // Working from another directory exposes a path wrongly taken as relative: its levels would
    // turn up here, where the listing below allows nothing but rel.
    std::filesystem::current_path(dirOther.Path());
    const std::string strDeep = OsTestJoin(OsTestJoin(dir.Join("p"), "q"), "r");
    EXPECT_EQ(OS_STS_SUCCESS, OsFileCreateDirectory(strDeep.c_str(), nullptr));
    EXPECT_EQ(OS_STS_EXISTS, OsFileCreateDirectory(strDeep.c_str(), nullptr));
    // Both kinds of slash separate levels, so this makes rel, a and b, as the check after the
    // return confirms.
    EXPECT_EQ(OS_STS_SUCCESS, OsFileCreateDirectory("rel/a\\b", nullptr));
    EXPECT_EQ(std::vector<std::string>({".", "..", "rel"}),
              OsTestFindNames(OsTestJoin(dirOther.Path(), "*")));
    // The old working directory comes back before the assertion further down can leave the test,
    // and before the scratch directory goes away.
    std::filesystem::current_path(pathCwd);
    EXPECT_TRUE(std::filesystem::is_directory(strDeep));
    EXPECT_TRUE(OsTestExists(OsTestJoin(OsTestJoin(OsTestJoin(dirOther.Path(), "rel"), "a"), "b")));

    ASSERT_TRUE(MakeFile(dir.Join("file")));
    // OS_STS_EXISTS does not promise a directory, since a file of that name gives it too. A file
    // in the place of a parent is a failure instead.
    EXPECT_EQ(OS_STS_EXISTS, OsFileCreateDirectory(dir.Join("file").c_str(), nullptr));
    EXPECT_EQ(OS_STS_FAIL,
              OsFileCreateDirectory(OsTestJoin(dir.Join("file"), "x").c_str(), nullptr));
    OsTestLog log;
    // A null path gives OS_STS_FAIL here, unlike the find functions, which answer OS_STS_BADARG.
    EXPECT_EQ(OS_STS_FAIL, OsFileCreateDirectory(nullptr, nullptr));
    EXPECT_TRUE(log.Contains("a_szDirectory is NULL..."));
}
