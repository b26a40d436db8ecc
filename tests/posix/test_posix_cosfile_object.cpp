// The file object where only POSIX systems tell: FIFOs and links under a name, faults of the
// POSIX layer's writes, closes, name checks, locks and times, and nanosecond times of a
// directory.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "os_cosfile.h"
#include "os_cosfileimpl.h"
#include "os_plat.h"
#include "os_testcosfile.h"
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

// This test binary run as a child that holds a file shared with its first 16 bytes locked until
// it is killed (see FileChild.HoldRegion).
class Holder
{
public:
    explicit Holder(const std::string& a_strFile)
        : m_strFile(a_strFile), m_child("FileChild.HoldRegion", "OSTEST_FILE_HOLD", a_strFile)
    {
    }

    // True once the child holds the file.
    bool Ready() const
    {
        return m_child.Started() && WaitUntil([&] { return OsTestExists(m_strFile + ".ready"); });
    }
    void Kill() { m_child.Kill(); }

private:
    std::string m_strFile;
    OsTestChild m_child;
};

std::atomic<int32_t> s_lWriteCalls{0};
std::atomic<int32_t> s_lNameChecks{0};
std::atomic<int32_t> s_lNameChecksRaced{0};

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
    OsTestFileWrite(strTarget, "keep");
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
    EXPECT_EQ("keep", OsTestFileReadAll(osfile));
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
    EXPECT_EQ("keep", OsTestFileReadAll(osfile));
}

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

// A budget of 250 ms makes three attempts against another process's lock, then gives up busy;
// a refusal that is not another holder's lock gives up at once.
TEST(File, LockBudgetAgainstAnotherProcess)
{
    if (OsTestBinary().empty())
    {
        GTEST_SKIP() << "needs OS_TEST_BINARY (set by ctest)";
    }
    OsTestSysGuard guard;
    OsTestLog log(1);
    OsTestDir dir;
    const std::string strFile = dir.Join("region");
    Holder holder(strFile);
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

// Run as a child process by LockBudgetAgainstAnotherProcess: holds the file it is given, opened
// shared with its first 16 bytes locked, until it is killed.
TEST(FileChild, HoldRegion)
{
    const std::string strFile = OsTestEnvValue("OSTEST_FILE_HOLD");
    if (strFile.empty())
    {
        GTEST_SKIP() << "runs as a child of LockBudgetAgainstAnotherProcess";
    }
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strFile.c_str(), OS_FILEOPEN_ALWAYS,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_READWRITE));
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Lock(0, 16, 0, "child"));
    OsTestFileWrite(strFile + ".ready", "");
    OsPlatSleepMs(c_lPatienceMs);
}
