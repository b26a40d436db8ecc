// Finding, deleting and creating directories: names in order, entries that go while a walk
// runs,\ntraces, and paths that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os_cosfile.h"
#include "os_plat.h"
#include "os_testutil.h"

namespace
{

std::string Join(const std::string& a_strDir, const std::string& a_strName)
{
    return a_strDir + OS_PATH_SEP + a_strName;
}

bool Exists(const std::string& a_strPath)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(a_strPath, ec));
}

bool MakeFile(const std::string& a_strPath)
{
    std::ofstream file(a_strPath, std::ios::binary);
    file << "text";
    return static_cast<bool>(file);
}

bool MakeDir(const std::string& a_strPath)
{
    return std::filesystem::create_directory(a_strPath);
}

std::vector<std::string> Names(const std::string& a_strPattern)
{
    std::vector<std::string> vstr;
    OsFileInfo osfileinfo;
    for (EOSSTS eossts = OsFileFindFirst(a_strPattern.c_str(), &osfileinfo);
         eossts == OS_STS_SUCCESS; eossts = OsFileFindNext(&osfileinfo))
    {
        vstr.push_back(osfileinfo.szFilename);
    }
    OsFileFindClose(&osfileinfo);
    return vstr;
}

} // namespace

TEST(FileFind, OneEntryMissingEntriesAndTheClearedRecord)
{
    OsTestDir dir;
    ASSERT_TRUE(MakeDir(dir.Join("c")));
    OsFileInfo osfileinfo;
    ASSERT_EQ(OS_STS_SUCCESS, OsFileFindFirst((dir.Join("c") + OS_PATH_SEP).c_str(), &osfileinfo));
    EXPECT_STREQ("c", osfileinfo.szFilename);
    EXPECT_EQ(dir.Join("c"), osfileinfo.szFullPath);
    EXPECT_EQ(static_cast<uint32_t>(OS_FILETYPE_DIRECTORY), osfileinfo.u32OsFileType);
    EXPECT_EQ(OS_STS_NOFILE, OsFileFindNext(&osfileinfo));
    EXPECT_EQ(nullptr, osfileinfo.hFind);

    ASSERT_EQ(OS_STS_SUCCESS, OsFileFindFirst(Join(dir.Path(), "*").c_str(), &osfileinfo));
    EXPECT_EQ(OS_STS_SUCCESS, OsFileFindClose(&osfileinfo));
    const OsFileInfo osfileinfoZero = {};
    EXPECT_EQ(0, std::memcmp(&osfileinfoZero, &osfileinfo, sizeof(osfileinfo)));

    for (const std::string& str :
         {dir.Join("missing"), Join(dir.Join("missing"), "*"), std::string(), OsTestNative("/")})
    {
        OsPlatSetLastError(5);
        EXPECT_EQ(OS_STS_NOFILE, OsFileFindFirst(str.c_str(), &osfileinfo)) << str;
        EXPECT_EQ(nullptr, osfileinfo.hFind);
        EXPECT_EQ(0, OsPlatGetLastError());
    }
    OsTestLog log;
    EXPECT_EQ(OS_STS_FAIL,
              OsFileFindFirst(Join(dir.Path(), std::string(300, 'n')).c_str(), &osfileinfo));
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
    for (EOSSTS eossts = OsFileFindFirst(Join(dir.Path(), "f*").c_str(), &osfileinfo);
         eossts == OS_STS_SUCCESS; eossts = OsFileFindNext(&osfileinfo))
    {
        ++lFiles;
        EXPECT_EQ(OS_STS_SUCCESS, OsFileDelete(osfileinfo.szFullPath, OS_FILETYPE_FILE, false));
        // A later entry removed by someone else is skipped, not reported.
        if (lFiles == 1)
        {
            ASSERT_TRUE(std::filesystem::remove(dir.Join("f9")));
        }
    }
    EXPECT_EQ(49, lFiles);
    EXPECT_EQ(std::vector<std::string>({".", ".."}), Names(Join(dir.Path(), "*")));
}

TEST(FileDelete, DepthFirstInNameOrderWithItsTraces)
{
    OsTestDir dir;
    const std::string strTree = dir.Join("t");
    ASSERT_TRUE(MakeDir(strTree) && MakeDir(Join(strTree, "a")) &&
                MakeFile(Join(Join(strTree, "a"), "x")) && MakeDir(Join(strTree, "b")) &&
                MakeFile(Join(strTree, "c.txt")));
    OsTestLog log(1);
    EXPECT_EQ(OS_STS_SUCCESS, OsFileDelete(strTree.c_str(), OS_FILETYPE_DIRECTORY, true));
    EXPECT_FALSE(Exists(strTree));
    const std::string strText = log.Text();
    size_t sizeAt = 0;
    for (const std::string& str :
         {"Delete: <" + strTree + "> 1 1", "Delete: <" + Join(strTree, "a") + "> 1 1",
          "Delete: <" + Join(Join(strTree, "a"), "x") + "> 2 1",
          "Delete: <" + Join(strTree, "b") + "> 1 1",
          "Delete: <" + Join(strTree, "c.txt") + "> 2 1"})
    {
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
    for (char ch : {'a', 'b', 'c'})
    {
        strDeep = Join(strDeep, std::string(100, ch));
        ASSERT_TRUE(MakeDir(strDeep));
    }
    ASSERT_TRUE(MakeFile(Join(strDeep, "f")));
    EXPECT_EQ(OS_STS_FAIL, OsFileDelete(strTree.c_str(), OS_FILETYPE_DIRECTORY, true));
    EXPECT_TRUE(Exists(Join(strDeep, "f")));
    EXPECT_EQ(OS_STS_FAIL, OsFileDelete(Join(strDeep, "f").c_str(), OS_FILETYPE_FILE, false));
    EXPECT_TRUE(Exists(Join(strDeep, "f")));
}

TEST(FileCreateDirectory, ThreeLevelsOfAnAbsolutePathFromAnotherDirectory)
{
    OsTestDir dir;
    OsTestDir dirOther;
    const std::filesystem::path pathCwd = std::filesystem::current_path();
    std::filesystem::current_path(dirOther.Path());
    const std::string strDeep = Join(Join(dir.Join("p"), "q"), "r");
    EXPECT_EQ(OS_STS_SUCCESS, OsFileCreateDirectory(strDeep.c_str(), nullptr));
    EXPECT_EQ(OS_STS_EXISTS, OsFileCreateDirectory(strDeep.c_str(), nullptr));
    EXPECT_EQ(OS_STS_SUCCESS, OsFileCreateDirectory("rel/a\\b", nullptr));
    EXPECT_EQ(std::vector<std::string>({".", "..", "rel"}), Names(Join(dirOther.Path(), "*")));
    std::filesystem::current_path(pathCwd);
    EXPECT_TRUE(std::filesystem::is_directory(strDeep));
    EXPECT_TRUE(Exists(Join(Join(Join(dirOther.Path(), "rel"), "a"), "b")));

    ASSERT_TRUE(MakeFile(dir.Join("file")));
    EXPECT_EQ(OS_STS_EXISTS, OsFileCreateDirectory(dir.Join("file").c_str(), nullptr));
    EXPECT_EQ(OS_STS_FAIL, OsFileCreateDirectory(Join(dir.Join("file"), "x").c_str(), nullptr));
    OsTestLog log;
    EXPECT_EQ(OS_STS_FAIL, OsFileCreateDirectory(nullptr, nullptr));
    EXPECT_TRUE(log.Contains("a_szDirectory is NULL..."));
}
