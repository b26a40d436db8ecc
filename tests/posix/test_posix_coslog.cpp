// The log where only POSIX systems tell: links, FIFOs and hard links under its names,
// another user's last-resort file, and faults of the POSIX layer's writes, flushes, truncates
// and mkdir.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "os_coscfg.h"
#include "os_coslog.h"
#include "os_plat.h"
#include "os_testcoslog.h"
#include "os_testplat.h"
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

// Runs a_fn in a child process and answers whether the child ended by itself, in time and without
// a failure: a regression that blocks fails the test instead of hanging the suite. Faults put
// into the system-call table there stay in the child.
bool EndsInChild(const std::function<void()>& a_fn)
{
    return OsTestRunInChild(
               [&]
               {
                   a_fn();
                   return 0;
               }) == 0;
}

// Fakes for the system-call table.
std::atomic<int> s_iWrites{0};

// A disk that fills up in the middle of a line: half of the first write, then nothing.
ssize_t WriteHalfThenFull(int a_fd, const void* a_pvBuffer, size_t a_sizeBytes)
{
    if (s_iWrites++ == 0)
    {
        return ::write(a_fd, a_pvBuffer, a_sizeBytes / 2);
    }
    errno = ENOSPC;
    return -1;
}

ssize_t WriteFull(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

int FsyncFails(int)
{
    errno = EIO;
    return -1;
}

int FsyncInterrupted(int)
{
    errno = EINTR;
    return -1;
}

int FtruncateFails(int, off_t)
{
    errno = EIO;
    return -1;
}

int MkdirRefused(int, const char*, mode_t)
{
    errno = EACCES;
    return -1;
}

} // namespace

TEST(Log, ALinkUnderTheLogNameIsNotFollowed)
{
    const struct
    {
        const char* szCase;
        bool bTargetExists;
    } c_acase[] = {{"link to a file", true}, {"dangling link", false}};
    for (const auto& linkcase : c_acase)
    {
        OsTestDir dir;
        OsTestEnv env("TMPDIR", dir.Path().c_str());
        const std::string strTarget = dir.Join("target");
        if (linkcase.bTargetExists)
        {
            ASSERT_TRUE(OsPlatFileAppend(strTarget.c_str(), "keep\r\n", 6));
        }
        ASSERT_EQ(0, ::symlink(strTarget.c_str(), dir.Join("a.log").c_str()));
        {
            OsTestLocalLog log(dir.Join("a.log"), 0);
            log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "elsewhere");
        }
        if (linkcase.bTargetExists)
        {
            EXPECT_EQ("keep\r\n", OsTestReadFile(strTarget)) << linkcase.szCase;
        }
        else
        {
            EXPECT_FALSE(OsTestExists(strTarget)) << linkcase.szCase;
        }
        // The line went to the last-resort file instead.
        EXPECT_NE(std::string::npos, OsTestReadFile(dir.Join("ostest.log")).find("elsewhere"))
            << linkcase.szCase;
    }
}

TEST(Log, AFifoUnderTheLogNameDoesNotBlockTheFirstLine)
{
    OsTestDir dir;
    OsTestEnv env("TMPDIR", dir.Path().c_str());
    ASSERT_EQ(0, ::mkfifo(dir.Join("a.log").c_str(), 0666));
    // Nobody reads the FIFO: an open that waited for a reader would never return.
    EXPECT_TRUE(EndsInChild(
        [&]
        {
            OsTestLocalLog log(dir.Join("a.log"), 0);
            log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "not into the fifo");
        }));
    EXPECT_NE(std::string::npos, OsTestReadFile(dir.Join("ostest.log")).find("not into the fifo"));
}

// The last-resort file lies in a directory that every user may write to: whatever someone
// planted under its name is neither followed nor written, and the log falls silent instead.
TEST(Log, TheLastResortFileIsTakenOnlyAsTheUsersOwn)
{
    const struct
    {
        const char* szCase;
        bool (*pfnPlant)(const std::string& a_strName, const std::string& a_strVictim);
        bool bTaken;
    } c_acase[] = {
        {"nothing planted", [](const std::string&, const std::string&) { return true; }, true},
        {"symbolic link",
         [](const std::string& a_strName, const std::string& a_strVictim)
         { return ::symlink(a_strVictim.c_str(), a_strName.c_str()) == 0; },
         false},
        {"hard link",
         [](const std::string& a_strName, const std::string& a_strVictim)
         { return ::link(a_strVictim.c_str(), a_strName.c_str()) == 0; },
         false},
    };
    for (const auto& plantcase : c_acase)
    {
        OsTestDir dir;
        OsTestEnv env("TMPDIR", dir.Path().c_str());
        const std::string strName = dir.Join("ostest.log");
        const std::string strVictim = dir.Join("victim");
        ASSERT_TRUE(OsPlatFileAppend(strVictim.c_str(), "mine\r\n", 6));
        ASSERT_TRUE(plantcase.pfnPlant(strName, strVictim)) << plantcase.szCase;
        // The log path names a directory: it can not be opened as a file.
        OsTestLocalLog log(dir.Path(), 0);
        log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "last resort");
        log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "again");
        EXPECT_EQ("mine\r\n", OsTestReadFile(strVictim)) << plantcase.szCase;
        if (plantcase.bTaken)
        {
            // Nothing was there: a new file that only its owner may read and write.
            struct stat st;
            ASSERT_EQ(0, ::lstat(strName.c_str(), &st));
            EXPECT_EQ(0600u, st.st_mode & 0777u);
            EXPECT_EQ(2u, OsTestLogMessages(OsTestReadFile(strName)).size());
            continue;
        }
        EXPECT_EQ(1, log.oslog.Suspend(0)) << plantcase.szCase;
    }
}

TEST(Log, TheLastResortFileOfAnotherUserIsNotWritten)
{
    if (::geteuid() != 0)
    {
        GTEST_SKIP() << "planting a file of another user needs root";
    }
    OsTestDir dir;
    OsTestEnv env("TMPDIR", dir.Path().c_str());
    const std::string strName = dir.Join("ostest.log");
    // Open to everyone, as a file planted in the temporary directory would be; root could write
    // to it, so only the owner check keeps the log out.
    ASSERT_TRUE(OsPlatFileAppend(strName.c_str(), "theirs\r\n", 8));
    ASSERT_EQ(0, ::chown(strName.c_str(), 65534, 65534));
    ASSERT_EQ(0, ::chmod(strName.c_str(), 0666));
    OsTestLocalLog log(dir.Path(), 0);
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "last resort");
    EXPECT_EQ("theirs\r\n", OsTestReadFile(strName));
    EXPECT_EQ(1, log.oslog.Suspend(0));
}

// A fault while one line is written: the line may be lost, but the lines around it are whole and
// start on lines of their own, and nothing blocks. Each case runs in a child process, which keeps
// the fault to itself and is stopped if it hangs.
TEST(Log, WriteAndFlushFaultsKeepEveryOtherLineWhole)
{
    const struct
    {
        const char* szCase;
        uint32_t u32Debug;
        void (*pfnFault)();
        bool bSecondWritten; // the line written under the fault reaches the file whole
        bool bPartLeft;      // a part of it is left on a line of its own
    } c_acase[] = {
        {"short write, then a full disk", 0, [] { g_osposixsys.pfnWrite = WriteHalfThenFull; },
         false, true},
        {"full disk", 0, [] { g_osposixsys.pfnWrite = WriteFull; }, false, false},
        {"fsync fails", OS_LOGDEBUG_FLUSH, [] { g_osposixsys.pfnFsync = FsyncFails; }, true, false},
        {"fsync interrupted for ever", OS_LOGDEBUG_FLUSH,
         [] { g_osposixsys.pfnFsync = FsyncInterrupted; }, true, false},
    };
    for (const auto& faultcase : c_acase)
    {
        OsTestDir dir;
        const std::string strFile = dir.Join("a.log");
        ASSERT_TRUE(EndsInChild(
            [&]
            {
                OsTestLocalLog log(strFile, faultcase.u32Debug);
                log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "first");
                {
                    OsTestSysGuard guard;
                    faultcase.pfnFault();
                    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "second");
                }
                log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "third");
            }))
            << faultcase.szCase;
        std::string strWhole;
        int iParts = 0;
        for (const std::string& strLine : OsTestLogLines(OsTestReadFile(strFile)))
        {
            std::smatch match;
            if (std::regex_match(strLine, match, c_regexOsTestLogLine))
            {
                strWhole += match[9].str() + ";";
            }
            else
            {
                ++iParts;
            }
        }
        EXPECT_EQ(faultcase.bPartLeft ? 1 : 0, iParts) << faultcase.szCase;
        const std::string strExpected =
            faultcase.bSecondWritten ? "first;second;third;" : "first;third;";
        EXPECT_EQ(strExpected, strWhole.substr(strWhole.find("first;"))) << faultcase.szCase;
    }
}

// A restart whose truncation fails keeps the old lines: the start line and the new run's lines
// follow them, none lost.
TEST(Log, AFailingTruncateAtRestartKeepsTheOldLinesAndLosesNoNewOne)
{
    OsTestDir dir;
    ASSERT_TRUE(OsPlatFileAppend(dir.Join("a.log").c_str(), "stale\r\n", 7));
    OsTestSysGuard guard;
    g_osposixsys.pfnFtruncate = FtruncateFails;
    OsTestLocalLog log(dir.Join("a.log"), 0);
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "first");
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "second");
    const std::vector<std::string> vstrLines = OsTestLogLines(OsTestReadFile(dir.Join("a.log")));
    ASSERT_EQ(8u, vstrLines.size());
    EXPECT_EQ("stale\r", vstrLines[0]);
    EXPECT_EQ(0u, vstrLines[1].find("00000 "));
    EXPECT_NE(std::string::npos, vstrLines[1].find(" ### ("));
    EXPECT_NE(std::string::npos, vstrLines[6].find(" VE first\r"));
    EXPECT_NE(std::string::npos, vstrLines[7].find(" VE second\r"));
}

// The log's directory vanishes: the log creates it again, or, when that is refused, goes on in
// the last-resort file.
TEST(Log, AFailingMkdirEndsInTheLastResortFile)
{
    const struct
    {
        const char* szCase;
        bool bMkdirRefused;
    } c_acase[] = {{"mkdir works", false}, {"mkdir refused", true}};
    for (const auto& mkdircase : c_acase)
    {
        OsTestDir dir;
        OsTestEnv env("TMPDIR", dir.Path().c_str());
        const std::string strDirectory = dir.Join("sub");
        const std::string strFile = strDirectory + OS_PATH_SEP + "a.log";
        ASSERT_EQ(0, ::mkdir(strDirectory.c_str(), 0777));
        OsTestLocalLog log(strFile, 0);
        log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "first");
        ASSERT_EQ(0, ::unlink(strFile.c_str()));
        ASSERT_EQ(0, ::rmdir(strDirectory.c_str()));
        {
            OsTestSysGuard guard;
            if (mkdircase.bMkdirRefused)
            {
                g_osposixsys.pfnMkdirat = MkdirRefused;
            }
            log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "second");
        }
        const std::string strWritten = mkdircase.bMkdirRefused ? dir.Join("ostest.log") : strFile;
        EXPECT_NE(std::string::npos, OsTestReadFile(strWritten).find("second")) << mkdircase.szCase;
        EXPECT_EQ(!mkdircase.bMkdirRefused, OsTestExists(strDirectory)) << mkdircase.szCase;
        char szLogFile[OS_PATH_SIZE];
        log.oslog.GetLogFilename(szLogFile);
        EXPECT_EQ(strWritten, szLogFile) << mkdircase.szCase;
    }
}
