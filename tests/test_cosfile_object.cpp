#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os_cosfile.h"
#include "os_cosfileimpl.h"
#include "os_plat.h"
#include "os_posix.h"
#include "os_testutil.h"

namespace
{

bool Exists(const std::string& a_strPath)
{
    struct stat st;
    return ::lstat(a_strPath.c_str(), &st) == 0;
}

void WriteFile(const std::string& a_strPath, const std::string& a_strText)
{
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(a_strPath.c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_WRITE, OS_FILESHARE_READ));
    ASSERT_EQ(OS_STS_SUCCESS,
              osfile.Write(a_strText.data(), static_cast<uint32_t>(a_strText.size()), nullptr));
}

std::string ReadAll(COsFile& a_osfile)
{
    EXPECT_EQ(OS_STS_SUCCESS, a_osfile.SetFilePointer(OS_FILEPOINTER_BEGIN, 0));
    std::string strText;
    char ach[64];
    uint32_t u32Read = 0;
    while (a_osfile.Read(ach, sizeof(ach), &u32Read) == OS_STS_SUCCESS && u32Read > 0)
    {
        strText.append(ach, u32Read);
    }
    return strText;
}

} // namespace

// ---- Opening ----------------------------------------------------------------------------------

TEST(File, OpenChecksItsArgumentsInOrder)
{
    OsTestLog log;
    OsTestDir dir;
    const std::string strFile = dir.Join("a.txt");
    struct Case
    {
        const char* szName;
        int32_t lMode;
        int32_t lAccess;
        int32_t lShare;
        const char* szMessage;
    };
    const Case acase[] = {
        {nullptr, 0, 0, 0, "a_szFilename is null..."},
        {strFile.c_str(), 0, 3, 4, "a_eosfileopen is bad..."},
        {strFile.c_str(), 6, 0, 0, "a_eosfileopen is bad..."},
        {strFile.c_str(), 3, 0, 4, "a_eosfileaccess is bad..."},
        {strFile.c_str(), 3, 5, 0, "a_eosfileaccess is bad..."},
        {strFile.c_str(), 3, 3, 0, "a_eosfileshare is bad..."},
        {strFile.c_str(), 3, 3, 5, "a_eosfileshare is bad..."},
    };
    for (const Case& c : acase)
    {
        COsFile osfile;
        EXPECT_EQ(OS_STS_BADARG, osfile.Open(c.szName, static_cast<EOSFILEOPEN>(c.lMode),
                                             static_cast<EOSFILEACCESS>(c.lAccess),
                                             static_cast<EOSFILESHARE>(c.lShare)))
            << c.szMessage;
        EXPECT_FALSE(osfile.IsOpen());
        EXPECT_TRUE(log.Contains(c.szMessage)) << c.szMessage;
    }
    EXPECT_FALSE(Exists(strFile));
}

TEST(File, OpenModesCreateKeepOrRefuse)
{
    OsTestDir dir;
    struct Case
    {
        EOSFILEOPEN eosfileopen;
        bool bExisting;
        EOSSTS eossts;
        const char* szContent; // after the open; null: no file
    };
    const Case acase[] = {
        {OS_FILEOPEN_EXISTING, false, OS_STS_NOFILE, nullptr},
        {OS_FILEOPEN_EXISTING, true, OS_STS_SUCCESS, "old"},
        {OS_FILEOPEN_ALWAYS, false, OS_STS_SUCCESS, ""},
        {OS_FILEOPEN_ALWAYS, true, OS_STS_SUCCESS, "old"},
        {OS_FILEOPEN_CREATE, false, OS_STS_SUCCESS, ""},
        {OS_FILEOPEN_CREATE, true, OS_STS_SUCCESS, ""},
        {OS_FILEOPEN_DIRECTORY, false, OS_STS_NOFILE, nullptr},
        {OS_FILEOPEN_DIRECTORY, true, OS_STS_SUCCESS, "old"},
    };
    int32_t lCase = 0;
    for (const Case& c : acase)
    {
        const std::string strFile = dir.Join("f" + std::to_string(lCase++));
        if (c.bExisting)
        {
            WriteFile(strFile, "old");
        }
        COsFile osfile;
        EXPECT_EQ(c.eossts, osfile.Open(strFile.c_str(), c.eosfileopen, OS_FILEACCESS_READWRITE,
                                        OS_FILESHARE_READWRITE))
            << lCase;
        EXPECT_EQ(c.eossts == OS_STS_SUCCESS, osfile.IsOpen());
        EXPECT_EQ(c.szContent != nullptr, Exists(strFile)) << lCase;
        if (c.szContent != nullptr)
        {
            EXPECT_EQ(c.szContent, OsTestReadFile(strFile)) << lCase;
        }
    }
    // A missing directory on the way is a missing file too.
    COsFile osfile;
    EXPECT_EQ(OS_STS_NOFILE, osfile.Open(dir.Join("none/a.txt").c_str(), OS_FILEOPEN_ALWAYS,
                                         OS_FILEACCESS_WRITE, OS_FILESHARE_NONE));
}

// Only regular files open as files; a FIFO would block an open for reading, a directory is no
// file. The directory mode opens either kind, for its times.
TEST(File, OpenRefusesWhatIsNoFileWithoutWaiting)
{
    OsTestDir dir;
    const std::string strFifo = dir.Join("fifo");
    ASSERT_EQ(0, ::mkfifo(strFifo.c_str(), 0600));
    COsFile osfile;
    EXPECT_EQ(OS_STS_FAIL, osfile.Open(strFifo.c_str(), OS_FILEOPEN_EXISTING, OS_FILEACCESS_READ,
                                       OS_FILESHARE_READWRITE));
    EXPECT_EQ(OS_STS_FAIL, osfile.Open(strFifo.c_str(), OS_FILEOPEN_DIRECTORY, OS_FILEACCESS_READ,
                                       OS_FILESHARE_READWRITE));
    EXPECT_EQ(OS_STS_ACCESSDENIED, osfile.Open(dir.Path().c_str(), OS_FILEOPEN_EXISTING,
                                               OS_FILEACCESS_READ, OS_FILESHARE_READWRITE));
    EXPECT_EQ(OS_STS_ACCESSDENIED, osfile.Open(dir.Path().c_str(), OS_FILEOPEN_ALWAYS,
                                               OS_FILEACCESS_READWRITE, OS_FILESHARE_READWRITE));
    EXPECT_FALSE(osfile.IsOpen());
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Open(dir.Path().c_str(), OS_FILEOPEN_DIRECTORY,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_READWRITE));
    EXPECT_TRUE(osfile.IsOpen());
}

// The creating modes never follow a symbolic link planted under the name: the file it points to
// would be emptied (or deleted at close).
TEST(File, CreatingModesDoNotFollowALink)
{
    OsTestDir dir;
    const std::string strTarget = dir.Join("target");
    WriteFile(strTarget, "keep");
    const std::string strLink = dir.Join("link");
    ASSERT_EQ(0, ::symlink(strTarget.c_str(), strLink.c_str()));
    for (EOSFILEOPEN eosfileopen : {OS_FILEOPEN_CREATE, OS_FILEOPEN_TEMPORARY})
    {
        COsFile osfile;
        EXPECT_EQ(OS_STS_ACCESSDENIED, osfile.Open(strLink.c_str(), eosfileopen,
                                                   OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    }
    EXPECT_EQ("keep", OsTestReadFile(strTarget));
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strLink.c_str(), OS_FILEOPEN_EXISTING, OS_FILEACCESS_READ,
                                          OS_FILESHARE_READ));
    EXPECT_EQ("keep", ReadAll(osfile));
}

TEST(File, NameThatDoesNotFitIsRefusedNotShortened)
{
    OsTestLog log;
    OsTestDir dir;
    const std::string strDir = dir.Path() + OS_PATH_SEP;
    ASSERT_LT(strDir.size(), 100u);
    // 259 bytes fit the name buffer with its terminator; one more does not.
    const std::string strLongest = strDir + std::string(OS_PATH_SIZE - 1 - strDir.size(), 'n');
    const std::string strTooLong = strLongest + "n";
    COsFile osfile;
    EXPECT_EQ(OS_STS_BADARG, osfile.Open(strTooLong.c_str(), OS_FILEOPEN_CREATE,
                                         OS_FILEACCESS_WRITE, OS_FILESHARE_NONE));
    EXPECT_TRUE(log.Contains("a_szFilename is too long..."));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Open(strLongest.c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_WRITE, OS_FILESHARE_NONE));
    char szName[OS_PATH_SIZE];
    EXPECT_EQ(OS_STS_SUCCESS, osfile.GetName(szName, sizeof(szName)));
    EXPECT_EQ(strLongest, szName);
}

TEST(File, OpenAgainWhileOpenIsRefusedAndKeepsTheFile)
{
    OsTestLog log;
    OsTestDir dir;
    const std::string strA = dir.Join("a");
    const std::string strB = dir.Join("b");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strA.c_str(), OS_FILEOPEN_TEMPORARY,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    EXPECT_EQ(OS_STS_FAIL, osfile.Open(strB.c_str(), OS_FILEOPEN_CREATE, OS_FILEACCESS_READWRITE,
                                       OS_FILESHARE_NONE));
    EXPECT_TRUE(log.Contains("file is already open"));
    EXPECT_FALSE(Exists(strB));
    char szName[OS_PATH_SIZE];
    ASSERT_EQ(OS_STS_SUCCESS, osfile.GetName(szName, sizeof(szName)));
    EXPECT_EQ(strA, szName);
    // The temporary file held first is still the one that goes at the close.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_FALSE(Exists(strA));
}

// ---- Sharing ----------------------------------------------------------------------------------

TEST(File, SharingBetweenTwoObjects)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("shared");
    WriteFile(strFile, "data");
    struct Case
    {
        EOSFILESHARE eosfileshareFirst;
        EOSFILESHARE eosfileshareSecond;
        EOSSTS eossts;
    };
    const Case acase[] = {
        {OS_FILESHARE_NONE, OS_FILESHARE_READWRITE, OS_STS_INUSE},
        {OS_FILESHARE_NONE, OS_FILESHARE_NONE, OS_STS_INUSE},
        {OS_FILESHARE_READ, OS_FILESHARE_NONE, OS_STS_INUSE},
        {OS_FILESHARE_READ, OS_FILESHARE_READ, OS_STS_SUCCESS},
        {OS_FILESHARE_WRITE, OS_FILESHARE_READWRITE, OS_STS_SUCCESS},
        {OS_FILESHARE_READWRITE, OS_FILESHARE_READ, OS_STS_SUCCESS},
    };
    for (const Case& c : acase)
    {
        COsFile osfileFirst;
        COsFile osfileSecond;
        ASSERT_EQ(OS_STS_SUCCESS, osfileFirst.Open(strFile.c_str(), OS_FILEOPEN_EXISTING,
                                                   OS_FILEACCESS_READ, c.eosfileshareFirst));
        EXPECT_EQ(c.eossts, osfileSecond.Open(strFile.c_str(), OS_FILEOPEN_EXISTING,
                                              OS_FILEACCESS_READ, c.eosfileshareSecond))
            << c.eosfileshareFirst << " " << c.eosfileshareSecond;
        EXPECT_EQ(c.eossts == OS_STS_SUCCESS, osfileSecond.IsOpen());
    }
}

// A creating open refused by the sharing leaves the holder's data alone.
TEST(File, CreateDoesNotEmptyAFileHeldExclusively)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("held");
    COsFile osfileHolder;
    ASSERT_EQ(OS_STS_SUCCESS, osfileHolder.Open(strFile.c_str(), OS_FILEOPEN_ALWAYS,
                                                OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    ASSERT_EQ(OS_STS_SUCCESS, osfileHolder.Write("data", 4, nullptr));
    for (EOSFILEOPEN eosfileopen : {OS_FILEOPEN_CREATE, OS_FILEOPEN_TEMPORARY})
    {
        COsFile osfile;
        EXPECT_EQ(OS_STS_INUSE, osfile.Open(strFile.c_str(), eosfileopen, OS_FILEACCESS_WRITE,
                                            OS_FILESHARE_READWRITE));
    }
    EXPECT_EQ("data", OsTestReadFile(strFile));
    EXPECT_EQ(OS_STS_SUCCESS, osfileHolder.Close());
    EXPECT_TRUE(Exists(strFile));
}

// ---- Reading, writing, positions --------------------------------------------------------------

TEST(File, ReadWriteSeekTruncate)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("rw");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strFile.c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    uint32_t u32Count = 0;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Write("hello world", 11, &u32Count));
    EXPECT_EQ(11u, u32Count);
    uint32_t u32Size = 0;
    uint64_t u64Size = 0;
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Size(&u32Size));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Size64(&u64Size));
    EXPECT_EQ(11u, u32Size);
    EXPECT_EQ(11u, u64Size);

    char ach[16] = {};
    EXPECT_EQ(OS_STS_SUCCESS, osfile.SetFilePointer(OS_FILEPOINTER_BEGIN, 6));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Read(ach, sizeof(ach), &u32Count));
    EXPECT_EQ("world", std::string(ach, u32Count));
    // At the end: success with nothing read.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Read(ach, sizeof(ach), &u32Count));
    EXPECT_EQ(0u, u32Count);

    EXPECT_EQ(OS_STS_SUCCESS, osfile.SetFilePointer64(OS_FILEPOINTER_END, -6));
    uint32_t u32Position = 0;
    uint64_t u64Position = 0;
    EXPECT_EQ(OS_STS_SUCCESS, osfile.GetFilePointer(&u32Position));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.GetFilePointer64(&u64Position));
    EXPECT_EQ(5u, u32Position);
    EXPECT_EQ(5u, u64Position);
    EXPECT_EQ(OS_STS_SUCCESS, osfile.SetFilePointer(OS_FILEPOINTER_CURRENT, -1));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Truncate());
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Flush());
    EXPECT_EQ("hell", ReadAll(osfile));

    // Before the start is refused; the position stays.
    EXPECT_EQ(OS_STS_FAIL, osfile.SetFilePointer(OS_FILEPOINTER_BEGIN, -1));
    // A position beyond 4 GiB shows its low 32 bits in the narrow query.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.SetFilePointer64(OS_FILEPOINTER_BEGIN, INT64_C(0x100000007)));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.GetFilePointer(&u32Position));
    EXPECT_EQ(7u, u32Position);
    for (int32_t lOrigin : {0, 4})
    {
        EXPECT_EQ(OS_STS_BADARG, osfile.SetFilePointer(static_cast<EOSFILEPOINTER>(lOrigin), 0));
        EXPECT_EQ(OS_STS_BADARG, osfile.SetFilePointer64(static_cast<EOSFILEPOINTER>(lOrigin), 0));
    }
}

TEST(File, OperationsOnAClosedObject)
{
    OsTestLog log;
    COsFile osfile;
    char ach[8];
    uint32_t u32 = 7;
    uint64_t u64 = 7;
    EXPECT_EQ(OS_STS_BADARG, osfile.Read(ach, sizeof(ach), &u32));
    EXPECT_EQ(0u, u32);
    EXPECT_EQ(OS_STS_BADARG, osfile.Write(ach, sizeof(ach), &u32));
    EXPECT_EQ(OS_STS_BADARG, osfile.Size(&u32));
    EXPECT_EQ(OS_STS_BADARG, osfile.Size64(&u64));
    EXPECT_EQ(OS_STS_BADARG, osfile.GetFilePointer(&u32));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetFilePointer64(&u64));
    EXPECT_EQ(OS_STS_BADARG, osfile.SetFilePointer(OS_FILEPOINTER_BEGIN, 0));
    EXPECT_EQ(OS_STS_BADARG, osfile.SetFilePointer64(OS_FILEPOINTER_BEGIN, 0));
    EXPECT_EQ(OS_STS_BADARG, osfile.Truncate());
    EXPECT_EQ(OS_STS_BADARG, osfile.Flush());
    EXPECT_EQ(-1, osfile.Printf("%d", 1));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetName(ach, sizeof(ach)));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_TRUE(log.Contains("Need to open a file first..."));
    EXPECT_TRUE(log.Contains("file must be open to get the name..."));
}

TEST(File, NullArgumentsAreRefused)
{
    OsTestLog log;
    OsTestDir dir;
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(dir.Join("n").c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    EXPECT_EQ(OS_STS_BADARG, osfile.Read(nullptr, 1, nullptr));
    EXPECT_EQ(OS_STS_BADARG, osfile.Write(nullptr, 1, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.Size(nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.Size64(nullptr));
    EXPECT_EQ(OS_STS_BADARG, osfile.GetFilePointer(nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetFilePointer64(nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetName(nullptr, 10));
    EXPECT_EQ(-1, osfile.Printf(nullptr));
    for (const char* szMessage :
         {"a_pBuffer is NULL...", "a_psizetBytes is null...", "a_pu64Bytes is null...",
          "a_psizetBytes is NULL...", "a_pu64Bytes is NULL...", "a_szName is null...",
          "a_szFormat is null..."})
    {
        EXPECT_TRUE(log.Contains(szMessage)) << szMessage;
    }
}

TEST(File, GetNameNeedsRoomForTheWholeName)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("name.txt");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strFile.c_str(), OS_FILEOPEN_CREATE, OS_FILEACCESS_WRITE,
                                          OS_FILESHARE_NONE));
    std::string strName(strFile.size() + 1, 'x');
    EXPECT_EQ(OS_STS_SUCCESS, osfile.GetName(strName.data(), strName.size()));
    EXPECT_EQ(strFile, strName.c_str());
    EXPECT_EQ(OS_STS_FAIL, osfile.GetName(strName.data(), strFile.size()));
    EXPECT_STREQ("", strName.c_str());
}

// ---- Formatted writes -------------------------------------------------------------------------

TEST(File, PrintfThroughThePrintBuffer)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("p.txt");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strFile.c_str(), OS_FILEOPEN_CREATE, OS_FILEACCESS_WRITE,
                                          OS_FILESHARE_NONE));
    EXPECT_EQ(9, osfile.Printf("%s=%04d\n", "key", 42));
    EXPECT_EQ(-1, osfile.Printf("%s", ""));
    // Longer than the buffer: nothing at all is written.
    const std::string strLong(OS_FILE_PRINTF_SIZE, 'L');
    EXPECT_EQ(-1, osfile.Printf("%s", strLong.c_str()));
    EXPECT_EQ("key=0042\n", OsTestReadFile(strFile));
    EXPECT_EQ(static_cast<int32_t>(OS_FILE_PRINTF_SIZE),
              osfile.SetPrintfSize(2 * OS_FILE_PRINTF_SIZE));
    EXPECT_EQ(static_cast<int32_t>(strLong.size()), osfile.Printf("%s", strLong.c_str()));
    EXPECT_EQ("key=0042\n" + strLong, OsTestReadFile(strFile));
    EXPECT_EQ(static_cast<int32_t>(2 * OS_FILE_PRINTF_SIZE), osfile.SetPrintfSize(4));
    EXPECT_EQ(-1, osfile.Printf("%s", "four"));
    EXPECT_EQ(3, osfile.Printf("%s", "abc"));
}

// ---- Failures of the system -------------------------------------------------------------------

namespace
{

std::atomic<int32_t> s_lWriteCalls{0};

// Lands at most three bytes per call, after an interruption every other call.
ssize_t WriteInPieces(int a_fd, const void* a_pv, size_t a_size)
{
    if (s_lWriteCalls++ % 2 == 0)
    {
        errno = EINTR;
        return -1;
    }
    return ::write(a_fd, a_pv, a_size < 3 ? a_size : 3);
}

// The disk fills after five bytes of the test's file.
ssize_t WriteUntilFull(int a_fd, const void* a_pv, size_t a_size)
{
    struct stat st;
    if (::fstat(a_fd, &st) != 0 || st.st_size >= 5)
    {
        errno = ENOSPC;
        return -1;
    }
    const size_t sizeRoom = static_cast<size_t>(5 - st.st_size);
    return ::write(a_fd, a_pv, a_size < sizeRoom ? a_size : sizeRoom);
}

int FailWithEio(int)
{
    errno = EIO;
    return -1;
}

int FtruncateFails(int, off_t)
{
    errno = EIO;
    return -1;
}

} // namespace

TEST(File, WritesGoOnAfterPiecesAndInterruptions)
{
    OsTestSysGuard guard;
    OsTestDir dir;
    const std::string strFile = dir.Join("pieces");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strFile.c_str(), OS_FILEOPEN_CREATE, OS_FILEACCESS_WRITE,
                                          OS_FILESHARE_NONE));
    g_osposixsys.pfnWrite = WriteInPieces;
    uint32_t u32Written = 0;
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Write("0123456789", 10, &u32Written));
    EXPECT_EQ(10u, u32Written);
    EXPECT_EQ(7, osfile.Printf("%s", "abcdefg"));
    EXPECT_EQ("0123456789abcdefg", OsTestReadFile(strFile));
}

TEST(File, FullDiskAndDeviceErrorsAreFailures)
{
    OsTestSysGuard guard;
    OsTestDir dir;
    const std::string strFile = dir.Join("full");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strFile.c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    g_osposixsys.pfnWrite = WriteUntilFull;
    uint32_t u32Written = 0;
    EXPECT_EQ(OS_STS_FAIL, osfile.Write("0123456789", 10, &u32Written));
    EXPECT_EQ(5u, u32Written);
    EXPECT_EQ(-1, osfile.Printf("%s", "more"));
    g_osposixsys.pfnFsync = FailWithEio;
    EXPECT_EQ(OS_STS_FAIL, osfile.Flush());
    g_osposixsys.pfnFtruncate = FtruncateFails;
    EXPECT_EQ(OS_STS_FAIL, osfile.Truncate());
    OsPosixSysReset();
    EXPECT_EQ("01234", OsTestReadFile(strFile));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Flush());
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Truncate());
}
