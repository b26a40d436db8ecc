// Error section: the last error belongs to the calling thread, a success clears it, and each
// platform's errors map to the kinds the modules ask for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "os_testutil.h"
#include "test_plat.h"

// Binary mode keeps the bytes as given, so sizes checked by the tests hold on Windows too. A
// failed open leaves the stream in its fail state, which the check at the end then reports.
bool PlatWriteFile(const std::string& a_strPath, const std::string& a_strText)
{
    std::ofstream file(OsTestPath(a_strPath), std::ios::binary);
    file << a_strText;
    return static_cast<bool>(file);
}

// The overload with an error code answers failure without throwing, which lets the caller skip its
// test.
bool PlatMakeDirectoryLink(const std::string& a_strTarget, const std::string& a_strLink)
{
    std::error_code ec;
    std::filesystem::create_directory_symlink(a_strTarget, a_strLink, ec);
    return !ec;
}

TEST(PlatError, TheLastErrorIsTheCallingThreadsAndASuccessClearsIt)
{
    OsPlatSetLastError(5);
    int32_t lOther = -1;
    // The join comes before lOther is read, so there is no race. A new thread starts with no
    // error, even though this one has just set 5.
    std::thread([&] { lOther = OsPlatGetLastError(); }).join();
    EXPECT_EQ(0, lOther);
    EXPECT_EQ(5, OsPlatGetLastError());
    OsTestDir dir;
    EXPECT_TRUE(OsPlatPathExists(dir.Path().c_str()));
    // Because a success resets the error to 0, a caller has to read it before its next platform
    // call; the tests ask for the kind directly after the failing call for this reason.
    EXPECT_EQ(0, OsPlatGetLastError());
}

TEST(PlatError, KindsOfTheFailuresTheModulesTellApart)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("file");
    const std::string strFull = dir.Join("full");
    ASSERT_TRUE(PlatWriteFile(strFile, "x"));
    ASSERT_TRUE(OsPlatDirCreate(strFull.c_str()));
    // One entry is enough to make the removal of "full" fail as not empty.
    ASSERT_TRUE(PlatWriteFile(strFull + OS_PATH_SEP + "entry", "x"));

    EXPECT_FALSE(OsPlatDirRemove(dir.Join("missing").c_str()));
    EXPECT_EQ(OS_PLATERROR_NOTFOUND, PlatLastErrorKind());
    EXPECT_FALSE(OsPlatDirRemove(strFull.c_str()));
    EXPECT_EQ(OS_PLATERROR_NOTEMPTY, PlatLastErrorKind());
    EXPECT_EQ(OS_PLATFILE_INVALID, OsPlatFileCreateNew(strFile.c_str()));
    EXPECT_EQ(OS_PLATERROR_EXISTS, PlatLastErrorKind());
    char szSmall[4];
    EXPECT_FALSE(OsPlatDirGetCurrent(szSmall, sizeof(szSmall)));
    EXPECT_EQ(OS_PLATERROR_TOOLONG, PlatLastErrorKind());

    OSPLATFILE hFile = OS_PLATFILE_INVALID;
    // A directory opened as a file is denied, not reported as missing.
    EXPECT_EQ(OS_PLATOPEN_DENIED,
              OsPlatFileOpen(dir.Path().c_str(), OS_PLATFILEMODE_EXISTING, OS_PLATFILEACCESS_READ,
                             OS_PLATFILESHARE_READWRITE, &hFile));
    EXPECT_EQ(OS_PLATERROR_ACCESSDENIED, PlatLastErrorKind());
    // This handle shares with nobody and stays open until the second open below has been refused;
    // closing it earlier would let that open succeed.
    ASSERT_EQ(OS_PLATOPEN_DONE,
              OsPlatFileOpen(strFile.c_str(), OS_PLATFILEMODE_EXISTING, OS_PLATFILEACCESS_READ,
                             OS_PLATFILESHARE_NONE, &hFile));
    OSPLATFILE hSecond = OS_PLATFILE_INVALID;
    EXPECT_EQ(OS_PLATOPEN_INUSE,
              OsPlatFileOpen(strFile.c_str(), OS_PLATFILEMODE_EXISTING, OS_PLATFILEACCESS_READ,
                             OS_PLATFILESHARE_NONE, &hSecond));
    EXPECT_EQ(OS_PLATERROR_INUSE, PlatLastErrorKind());
    EXPECT_TRUE(OsPlatFileClose(hFile));
    // Zero, which means no error, also maps to the other kind, so the kind alone does not tell
    // success from failure.
    EXPECT_EQ(OS_PLATERROR_OTHER, OsPlatErrorKind(0));
}
