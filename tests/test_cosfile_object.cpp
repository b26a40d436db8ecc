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
    // In a directory of the user's own an existing file is read through a link.
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strLink.c_str(), OS_FILEOPEN_EXISTING, OS_FILEACCESS_READ,
                                          OS_FILESHARE_READ));
    EXPECT_EQ("keep", ReadAll(osfile));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    // In one that every user may write, no open follows a link, and a file with a second name is
    // not written.
    ASSERT_EQ(0, ::chmod(dir.Path().c_str(), 0777));
    EXPECT_EQ(OS_STS_ACCESSDENIED, osfile.Open(strLink.c_str(), OS_FILEOPEN_EXISTING,
                                               OS_FILEACCESS_READ, OS_FILESHARE_READ));
    ASSERT_EQ(0, ::link(strTarget.c_str(), dir.Join("second").c_str()));
    EXPECT_EQ(OS_STS_ACCESSDENIED, osfile.Open(strTarget.c_str(), OS_FILEOPEN_EXISTING,
                                               OS_FILEACCESS_WRITE, OS_FILESHARE_READ));
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strTarget.c_str(), OS_FILEOPEN_EXISTING,
                                          OS_FILEACCESS_READ, OS_FILESHARE_READ));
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

// Without its implementation (its creation failed) every operation answers its neutral value.
TEST(File, ObjectWithoutImplementation)
{
    OsTestLog log;
    COsFile osfile;
    COsFileImpl* pimpl = osfile.m_posfileimpl;
    osfile.m_posfileimpl = nullptr;
    char ach[8];
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    OsTimeRecord timerecord = {};
    EXPECT_EQ(OS_STS_FAIL,
              osfile.Open("x", OS_FILEOPEN_ALWAYS, OS_FILEACCESS_READ, OS_FILESHARE_READ));
    EXPECT_FALSE(osfile.IsOpen());
    EXPECT_EQ(OS_STS_FAIL, osfile.Read(ach, sizeof(ach), &u32));
    EXPECT_EQ(OS_STS_FAIL, osfile.Write(ach, sizeof(ach), &u32));
    EXPECT_EQ(-1, osfile.Printf("%d", 1));
    EXPECT_EQ(-1, osfile.SetPrintfSize(10));
    EXPECT_EQ(OS_STS_FAIL, osfile.Size(&u32));
    EXPECT_EQ(OS_STS_FAIL, osfile.Size64(&u64));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetFilePointer(&u32));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetFilePointer64(&u64));
    EXPECT_EQ(OS_STS_FAIL, osfile.SetFilePointer(OS_FILEPOINTER_BEGIN, 0));
    EXPECT_EQ(OS_STS_FAIL, osfile.Truncate());
    EXPECT_EQ(OS_STS_FAIL, osfile.Flush());
    EXPECT_EQ(OS_STS_FAIL, osfile.GetFileTimes(&timerecord, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.SetFileTimes(&timerecord, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.Lock(0, 1, 0, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.TestLock(0, 1));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Unlock(0, 1));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetName(ach, sizeof(ach)));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_TRUE(log.Contains("m_posfileimpl is null..."));
    osfile.m_posfileimpl = pimpl;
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

int CloseReportsEio(int a_fd)
{
    ::close(a_fd);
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
    // A close that reports a lost write (as network file systems do) releases the file too.
    g_osposixsys.pfnClose = CloseReportsEio;
    EXPECT_EQ(OS_STS_FAIL, osfile.Close());
    EXPECT_FALSE(osfile.IsOpen());
}

// ---- Temporary files --------------------------------------------------------------------------

TEST(File, TemporaryFileIsHeldAloneAndGoesAtClose)
{
    OsTestDir dir;
    const std::string strLock = dir.Join("log.lock");
    {
        COsFile osfileHolder;
        ASSERT_EQ(OS_STS_SUCCESS, osfileHolder.Open(strLock.c_str(), OS_FILEOPEN_TEMPORARY,
                                                    OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
        EXPECT_TRUE(Exists(strLock));
        COsFile osfile;
        EXPECT_EQ(OS_STS_INUSE, osfile.Open(strLock.c_str(), OS_FILEOPEN_EXISTING,
                                            OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
        EXPECT_EQ(OS_STS_INUSE, osfile.Open(strLock.c_str(), OS_FILEOPEN_ALWAYS, OS_FILEACCESS_READ,
                                            OS_FILESHARE_READWRITE));
        EXPECT_EQ(OS_STS_SUCCESS, osfileHolder.Close());
        EXPECT_FALSE(Exists(strLock));
        EXPECT_EQ(OS_STS_NOFILE, osfile.Open(strLock.c_str(), OS_FILEOPEN_EXISTING,
                                             OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
        // The destructor closes as well.
        ASSERT_EQ(OS_STS_SUCCESS, osfileHolder.Open(strLock.c_str(), OS_FILEOPEN_TEMPORARY,
                                                    OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    }
    EXPECT_FALSE(Exists(strLock));
}

// The close deletes the name only while it still names the file that was opened.
TEST(File, TemporaryCloseLeavesAFileThatTookItsName)
{
    OsTestDir dir;
    const std::string strName = dir.Join("t");
    const std::string strOther = dir.Join("other");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strName.c_str(), OS_FILEOPEN_TEMPORARY,
                                          OS_FILEACCESS_WRITE, OS_FILESHARE_NONE));
    WriteFile(strOther, "other");
    ASSERT_EQ(0, ::rename(strOther.c_str(), strName.c_str()));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_EQ("other", OsTestReadFile(strName));
}

namespace
{

std::atomic<int32_t> s_lNameChecks{0};
std::atomic<int32_t> s_lNameChecksRaced{0};

// The name "log.lock" names another file for the first s_lNameChecksRaced checks, as if a
// deleting close and a new open had come in between.
int LstatRaced(int a_fdDir, const char* a_szName, struct stat* a_pstat, int a_iFlags)
{
    const int iResult = ::fstatat(a_fdDir, a_szName, a_pstat, a_iFlags);
    if (std::strcmp(a_szName, "log.lock") == 0 && s_lNameChecks++ < s_lNameChecksRaced)
    {
        ++a_pstat->st_ino;
    }
    return iResult;
}

} // namespace

// A temporary open holds the file its name names: one that locked a file whose name had gone
// meanwhile opens again, and gives up as busy when that keeps happening.
TEST(File, TemporaryOpenTriesAgainWhenItsNameWentMeanwhile)
{
    OsTestSysGuard guard;
    OsTestDir dir;
    const std::string strLock = dir.Join("log.lock");
    g_osposixsys.pfnFstatat = LstatRaced;
    s_lNameChecks = 0;
    s_lNameChecksRaced = 1;
    COsFile osfile;
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Open(strLock.c_str(), OS_FILEOPEN_TEMPORARY,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    EXPECT_EQ(2, s_lNameChecks.load());
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    s_lNameChecks = 0;
    s_lNameChecksRaced = 1000;
    EXPECT_EQ(OS_STS_INUSE, osfile.Open(strLock.c_str(), OS_FILEOPEN_TEMPORARY,
                                        OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
}

namespace
{

// A copy of this test binary that holds a file until it is killed (see FileChild.Hold).
class Holder
{
public:
    Holder(const std::string& a_strFile, const char* a_szWhat) : m_strFile(a_strFile)
    {
        const char* szBinary = std::getenv("OS_TEST_BINARY");
        if (szBinary == nullptr)
        {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::setenv("OSTEST_FILE_HOLD", a_strFile.c_str(), 1);
            ::setenv("OSTEST_FILE_HOLD_WHAT", a_szWhat, 1);
            ::execl(szBinary, szBinary, "--gtest_filter=FileChild.Hold", nullptr);
            ::_exit(127);
        }
    }
    ~Holder() { Kill(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    // True once the child holds the file.
    bool Ready() const
    {
        return m_pid > 0 && WaitUntil([&] { return Exists(m_strFile + ".ready"); });
    }
    void Kill()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            int iStatus = 0;
            ::waitpid(m_pid, &iStatus, 0);
            m_pid = -1;
        }
    }

private:
    std::string m_strFile;
    pid_t m_pid = -1;
};

} // namespace

// Run as a child process by the tests below: holds the file it is given, as a temporary file
// held alone ("temporary") or opened shared with its first 16 bytes locked ("region"), until it
// is killed.
TEST(FileChild, Hold)
{
    const char* szFile = std::getenv("OSTEST_FILE_HOLD");
    const char* szWhat = std::getenv("OSTEST_FILE_HOLD_WHAT");
    if (szFile == nullptr || szWhat == nullptr)
    {
        GTEST_SKIP() << "runs as a child of the tests across processes";
    }
    const bool bTemporary = std::strcmp(szWhat, "temporary") == 0;
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS,
              osfile.Open(szFile, bTemporary ? OS_FILEOPEN_TEMPORARY : OS_FILEOPEN_ALWAYS,
                          OS_FILEACCESS_READWRITE,
                          bTemporary ? OS_FILESHARE_NONE : OS_FILESHARE_READWRITE));
    if (!bTemporary)
    {
        ASSERT_EQ(OS_STS_SUCCESS, osfile.Lock(0, 16, 0, "child"));
    }
    WriteFile(std::string(szFile) + ".ready", "");
    ::usleep(static_cast<useconds_t>(c_lPatienceMs) * 1000);
}

// The lock file of a running program: a second process is kept out while the holder lives; once
// it is killed, its file is left behind but opens again.
TEST(File, TemporaryFileOfAKilledHolderOpensAgain)
{
    if (std::getenv("OS_TEST_BINARY") == nullptr)
    {
        GTEST_SKIP() << "needs OS_TEST_BINARY (set by ctest)";
    }
    OsTestDir dir;
    const std::string strLock = dir.Join("log.lock");
    Holder holder(strLock, "temporary");
    ASSERT_TRUE(holder.Ready());
    COsFile osfile;
    EXPECT_EQ(OS_STS_INUSE, osfile.Open(strLock.c_str(), OS_FILEOPEN_EXISTING,
                                        OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    EXPECT_EQ(OS_STS_INUSE, osfile.Open(strLock.c_str(), OS_FILEOPEN_TEMPORARY,
                                        OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    holder.Kill();
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Open(strLock.c_str(), OS_FILEOPEN_EXISTING,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Open(strLock.c_str(), OS_FILEOPEN_TEMPORARY,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_FALSE(Exists(strLock));
}

// ---- Region locks -----------------------------------------------------------------------------

namespace
{

int32_t SlotsUsed(const COsFile& a_osfile)
{
    int32_t lUsed = 0;
    for (const OsFileLock& oslock : a_osfile.m_posfileimpl->m_aoslock)
    {
        lUsed += oslock.u32Size != 0 ? 1 : 0;
    }
    return lUsed;
}

} // namespace

TEST(File, LockSlots)
{
    OsTestLog log;
    OsTestDir dir;
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(dir.Join("slots").c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Lock(0, 10, 0, nullptr));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Lock(0, 10, 0, nullptr));
    EXPECT_EQ(1, SlotsUsed(osfile));
    for (uint32_t u32 = 1; u32 < OS_FILE_LOCK_SLOTS; ++u32)
    {
        ASSERT_EQ(OS_STS_SUCCESS, osfile.Lock(u32 * 10, 10, 0, nullptr));
    }
    EXPECT_EQ(OS_STS_FAIL, osfile.Lock(0xFFFFFF00u, 0xFF, 0, nullptr));
    EXPECT_TRUE(log.Contains("lock slots are all full..."));
    // Never locked: nothing to do.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Unlock(5, 10));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Unlock(10, 10));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Lock(0xFFFFFF00u, 0xFF, 0, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.Lock(0, 0, 0, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.Unlock(0, 0));
    EXPECT_TRUE(log.Contains("a_sizetRegion must be greater than zero..."));
}

// Two opens of one process exclude each other's regions; a test leaves a region as it was.
TEST(File, LocksBetweenTwoOpens)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("regions");
    COsFile osfileA;
    COsFile osfileB;
    for (COsFile* posfile : {&osfileA, &osfileB})
    {
        ASSERT_EQ(OS_STS_SUCCESS, posfile->Open(strFile.c_str(), OS_FILEOPEN_ALWAYS,
                                                OS_FILEACCESS_READWRITE, OS_FILESHARE_READWRITE));
    }
    ASSERT_EQ(OS_STS_SUCCESS, osfileA.Lock(0, 10, 0, "a"));
    EXPECT_EQ(OS_STS_BUSY, osfileB.Lock(5, 10, 0, "b"));
    EXPECT_EQ(OS_STS_BUSY, osfileB.TestLock(9, 1));
    EXPECT_EQ(OS_STS_SUCCESS, osfileB.TestLock(10, 5));
    EXPECT_EQ(OS_STS_SUCCESS, osfileA.Lock(10, 5, 0, "a"));
    // A's own region stays locked through its test.
    EXPECT_EQ(OS_STS_SUCCESS, osfileA.TestLock(0, 10));
    EXPECT_EQ(OS_STS_BUSY, osfileB.Lock(0, 1, 0, "b"));
    EXPECT_EQ(OS_STS_SUCCESS, osfileA.Unlock(0, 10));
    EXPECT_EQ(OS_STS_SUCCESS, osfileB.Lock(0, 1, 0, "b"));
    // The close releases A's remaining region, and its slots with it: after opening again, A
    // does not believe it holds what B now holds.
    EXPECT_EQ(OS_STS_SUCCESS, osfileA.Close());
    EXPECT_EQ(OS_STS_SUCCESS, osfileB.Lock(10, 5, 0, "b"));
    ASSERT_EQ(OS_STS_SUCCESS, osfileA.Open(strFile.c_str(), OS_FILEOPEN_EXISTING,
                                           OS_FILEACCESS_READWRITE, OS_FILESHARE_READWRITE));
    EXPECT_EQ(0, SlotsUsed(osfileA));
    EXPECT_EQ(OS_STS_BUSY, osfileA.Lock(10, 5, 0, "a"));
    // An open for reading only locks too, keeping out the writers' locks.
    COsFile osfileRead;
    ASSERT_EQ(OS_STS_SUCCESS, osfileRead.Open(strFile.c_str(), OS_FILEOPEN_EXISTING,
                                              OS_FILEACCESS_READ, OS_FILESHARE_READWRITE));
    EXPECT_EQ(OS_STS_SUCCESS, osfileRead.Lock(100, 10, 0, "r"));
    EXPECT_EQ(OS_STS_BUSY, osfileA.Lock(105, 1, 0, "a"));
}

namespace
{

std::atomic<int32_t> s_lLockCalls{0};

int CountLocks(int a_fd, int a_iCommand, struct flock* a_pflock)
{
    if (a_iCommand == F_OFD_SETLK && a_pflock->l_type != F_UNLCK)
    {
        ++s_lLockCalls;
    }
    return ::fcntl(a_fd, a_iCommand, a_pflock);
}

int LockRefused(int, int, struct flock*)
{
    ++s_lLockCalls;
    errno = ENOLCK;
    return -1;
}

} // namespace

// A budget of 250 ms makes three attempts against another process's lock, then gives up busy;
// a refusal that is not another holder's lock gives up at once.
TEST(File, LockBudgetAgainstAnotherProcess)
{
    if (std::getenv("OS_TEST_BINARY") == nullptr)
    {
        GTEST_SKIP() << "needs OS_TEST_BINARY (set by ctest)";
    }
    OsTestSysGuard guard;
    OsTestLog log(1);
    OsTestDir dir;
    const std::string strFile = dir.Join("region");
    Holder holder(strFile, "region");
    ASSERT_TRUE(holder.Ready());
    COsFile osfile;
    // The holder shares the file: an exclusive open is kept out, a shared one gets in.
    EXPECT_EQ(OS_STS_INUSE, osfile.Open(strFile.c_str(), OS_FILEOPEN_EXISTING,
                                        OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strFile.c_str(), OS_FILEOPEN_EXISTING,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_READWRITE));
    g_osposixsys.pfnFcntlLock = CountLocks;
    s_lLockCalls = 0;
    EXPECT_EQ(OS_STS_BUSY, osfile.Lock(8, 100, 250, "the region"));
    EXPECT_EQ(3, s_lLockCalls.load());
    EXPECT_TRUE(log.Contains("File is already locked...<the region>"));
    s_lLockCalls = 0;
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Lock(16, 100, 250, nullptr));
    EXPECT_EQ(1, s_lLockCalls.load());
    g_osposixsys.pfnFcntlLock = LockRefused;
    s_lLockCalls = 0;
    EXPECT_EQ(OS_STS_FAIL, osfile.Lock(200, 1, 1000, nullptr));
    EXPECT_EQ(1, s_lLockCalls.load());
    g_osposixsys.pfnFcntlLock = CountLocks;
    holder.Kill();
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Lock(8, 100, 250, nullptr));
}

// ---- Times ------------------------------------------------------------------------------------

namespace
{

int FutimensFails(int, const struct timespec*)
{
    errno = EPERM;
    return -1;
}

OsTimeRecord Record(uint16_t a_wYear, uint16_t a_wMilliseconds)
{
    OsTimeRecord timerecord = {};
    timerecord.wYear = a_wYear;
    timerecord.wMonth = 2;
    timerecord.wDay = 3;
    timerecord.wHour = 4;
    timerecord.wMinute = 5;
    timerecord.wSecond = 6;
    timerecord.wMilliseconds = a_wMilliseconds;
    return timerecord;
}

} // namespace

TEST(File, FileTimesSetAndKept)
{
    OsTestSysGuard guard;
    OsTestDir dir;
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(dir.Join("times").c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    const OsTimeRecord timerecordA = Record(2001, 789);
    const OsTimeRecord timerecordM = Record(2010, 123);
    ASSERT_EQ(OS_STS_SUCCESS, osfile.SetFileTimes(&timerecordA, &timerecordM));
    OsTimeRecord timerecordAccessed = {};
    OsTimeRecord timerecordModified = {};
    ASSERT_EQ(OS_STS_SUCCESS, osfile.GetFileTimes(&timerecordAccessed, &timerecordModified));
    EXPECT_EQ(0, OsTimeCompare(&timerecordA, &timerecordAccessed));
    EXPECT_EQ(0, OsTimeCompare(&timerecordM, &timerecordModified));
    EXPECT_EQ(3, timerecordModified.wDayOfWeek); // 2010-02-03 was a Wednesday

    // Only the accessed record: the write time stays.
    const OsTimeRecord timerecordA2 = Record(2020, 5);
    ASSERT_EQ(OS_STS_SUCCESS, osfile.SetFileTimes(&timerecordA2, nullptr));
    ASSERT_EQ(OS_STS_SUCCESS, osfile.GetFileTimes(&timerecordAccessed, nullptr));
    ASSERT_EQ(OS_STS_SUCCESS, osfile.GetFileTimes(nullptr, &timerecordModified));
    EXPECT_EQ(0, OsTimeCompare(&timerecordA2, &timerecordAccessed));
    EXPECT_EQ(0, OsTimeCompare(&timerecordM, &timerecordModified));

    OsTimeRecord timerecordBad = Record(2010, 1000);
    EXPECT_EQ(OS_STS_BADARG, osfile.SetFileTimes(nullptr, &timerecordBad));
    g_osposixsys.pfnFutimens = FutimensFails;
    EXPECT_EQ(OS_STS_FAIL, osfile.SetFileTimes(&timerecordA, nullptr));
    osfile.Close();
    EXPECT_EQ(OS_STS_FAIL, osfile.GetFileTimes(&timerecordAccessed, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.SetFileTimes(&timerecordA, nullptr));
}

TEST(File, DirectoryTimesThroughTheDirectoryMode)
{
    OsTestDir dir;
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(dir.Path().c_str(), OS_FILEOPEN_DIRECTORY,
                                          OS_FILEACCESS_NONE, OS_FILESHARE_READWRITE));
    const OsTimeRecord timerecordM = Record(1999, 250);
    ASSERT_EQ(OS_STS_SUCCESS, osfile.SetFileTimes(nullptr, &timerecordM));
    struct stat st;
    ASSERT_EQ(0, ::stat(dir.Path().c_str(), &st));
    EXPECT_EQ(250000000, st.st_mtim.tv_nsec);
    OsTimeRecord timerecordModified = {};
    ASSERT_EQ(OS_STS_SUCCESS, osfile.GetFileTimes(nullptr, &timerecordModified));
    EXPECT_EQ(0, OsTimeCompare(&timerecordM, &timerecordModified));
}
