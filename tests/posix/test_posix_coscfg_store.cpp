// The configuration store where only POSIX systems tell: FIFOs, read and heap faults of the
// POSIX layer, a tracer, the loaded objects and the environment of the C library.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_cosmem.h"
#include "os_plat.h"
#include "os_testcoscfg.h"
#include "os_testposix.h"
#include "os_testutil.h"

// EnvironmentSnapshot points this C library variable at its own array for one call, so the
// snapshot code reads made-up entries.
extern char** environ;

namespace
{

const int32_t c_lMain = OS_CFGSECTION_MAIN;

// Stays true once the interruption has been given. ProfileReadFaults clears it for each case,
// otherwise the EINTR branch could not run again.
bool s_bInterrupted = false;

ssize_t ReadFailing(int, void*, size_t)
{
    errno = EIO;
    return -1;
}

ssize_t ReadInterruptedOnce(int a_fd, void* a_pv, size_t a_sizeBytes)
{
    // The failing call returns before it touches the descriptor, so no bytes are lost and a retry
    // starts at the same offset.
    if (!s_bInterrupted)
    {
        s_bInterrupted = true;
        errno = EINTR;
        return -1;
    }
    return ::read(a_fd, a_pv, a_sizeBytes);
}

// Forces short reads: the 43-byte profile of ProfileReadFaults needs at least seven of them, so a
// reader that stops after one would lose the value.
ssize_t ReadSevenAtATime(int a_fd, void* a_pv, size_t a_sizeBytes)
{
    return ::read(a_fd, a_pv, a_sizeBytes < 7 ? a_sizeBytes : 7);
}

int32_t s_lCallocs = 0;
// Counted from 1, so 0 refuses nothing. Set it together with s_lCallocs, which has to restart at
// 0.
int32_t s_lCallocFailing = 0;

// Refuses the s_lCallocFailing-th request, counting from 1.
void* CallocFailingOnce(size_t a_sizeCount, size_t a_sizeBytes)
{
    if (++s_lCallocs == s_lCallocFailing)
    {
        errno = ENOMEM;
        return nullptr;
    }
    return std::calloc(a_sizeCount, a_sizeBytes);
}

} // namespace

TEST(CfgStore, ProfileThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    OsTestDir dir;
    const std::string strFifo = dir.Join("fifo.ini");
    ASSERT_EQ(0, ::mkfifo(strFifo.c_str(), 0600));
    OsTestCfgRun run("cfgstore");
    for (const std::string& strPath :
         {strFifo, dir.Path(), std::string("/dev/null"), dir.Join("missing.ini"), std::string()})
    {
        // Opening a FIFO for reading normally blocks until a writer comes, so the load runs on a
        // thread of its own and the test can time it. The captured references stay valid because
        // get() below ends the thread's work within the same pass.
        auto future = std::async(std::launch::async,
                                 [&run, &strPath] { return run.Impl().LoadFile(strPath.c_str()); });
        if (future.wait_for(std::chrono::milliseconds(c_lPatienceMs)) != std::future_status::ready)
        {
            // Release the blocked reader so that the test can end.
            const int fd = ::open(strFifo.c_str(), O_WRONLY | O_NONBLOCK);
            ::close(fd);
            // Records the failure without leaving the loop, so the status is still collected
            // below.
            ADD_FAILURE() << "waited on " << strPath;
        }
        EXPECT_EQ(OS_STS_NOFILE, future.get()) << strPath;
    }
    EXPECT_STREQ("3", run.Value(c_lMain, OS_CFGTAG_LOGBACKUP));
}

TEST(CfgStore, ProfileReadFaults)
{
    OsTestDir dir;
    const std::string strPath = dir.Join("faults.ini");
    dir.Write("faults.ini", "[dsIdentity]\nForceModelName=complete value\n");
    // A hard error must leave the model name empty, while an interruption or short reads must not
    // show in the result at all.
    const struct
    {
        ssize_t (*pfnRead)(int, void*, size_t);
        EOSSTS eossts;
        const char* szModel;
    } c_acase[] = {{ReadFailing, OS_STS_FAIL, ""},
                   {ReadInterruptedOnce, OS_STS_SUCCESS, "complete value"},
                   {ReadSevenAtATime, OS_STS_SUCCESS, "complete value"}};
    for (const auto& fault : c_acase)
    {
        OsTestLog log;
        OsTestCfgRun run("cfgstore");
        OsTestSysGuard sysguard;
        s_bInterrupted = false;
        g_osposixsys.pfnRead = fault.pfnRead;
        // A leftover error, so that the 0 expected below proves LoadFile resets it, even when the
        // read failed with EIO.
        OsPlatSetLastError(5);
        EXPECT_EQ(fault.eossts, run.Impl().LoadFile(strPath.c_str()));
        EXPECT_STREQ(fault.szModel, run.Value(c_lMain, OS_CFGTAG_FORCEMODELNAME));
        EXPECT_EQ(0, OsPlatGetLastError());
        // Comparing two truth values also checks that the successful cases do not log the message.
        EXPECT_EQ(fault.eossts == OS_STS_FAIL, log.Contains("ReadFile failed...<" + strPath + ">"));

        // Through the defaults procedure a failed read leaves the defaults.
        EXPECT_EQ(OS_STS_SUCCESS, run.DefaultsWithProfile(strPath));
        EXPECT_STREQ(fault.szModel, run.Value(c_lMain, OS_CFGTAG_FORCEMODELNAME));
        EXPECT_EQ(fault.eossts == OS_STS_FAIL, log.Contains("LoadFile failed..."));
    }
}

TEST(CfgStore, TimeoutsUnderATracer)
{
    // The child asks its parent to trace it; the parent waits for its exit status.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports by exit status: 0 for the expected values, 1 for wrong ones, 2 when
    // tracing is refused. It leaves through _exit so that the test program's exit handlers do not
    // run twice.
    if (pid == 0)
    {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
        {
            ::_exit(2);
        }
        // Created only after the trace request, so the configuration is built with the tracer
        // already attached.
        OsTestCfgRun run("cfgstore");
        const bool bOk =
            OsPlatDebuggerPresent() &&
            std::string("99999") == run.Value(c_lMain, OS_CFGTAG_UITIMEOUT) &&
            std::string("99999") == run.Value(c_lMain, OS_CFGTAG_FORCESOCKETMONITORTIMEOUT) &&
            std::string("99999") == run.Value(c_lMain, OS_CFGTAG_FORCEUSBMONITORTIMEOUT);
        ::_exit(bOk ? 0 : 1);
    }
    int iStatus = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &iStatus, 0));
    // A signal stops a traced child: pass it on and wait for the exit.
    while (WIFSTOPPED(iStatus))
    {
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(intptr_t(WSTOPSIG(iStatus))));
        ASSERT_EQ(pid, ::waitpid(pid, &iStatus, 0));
    }
    // A child killed by a signal has no exit status to read, so this has to hold before
    // WEXITSTATUS is used.
    ASSERT_TRUE(WIFEXITED(iStatus)) << iStatus;
    if (WEXITSTATUS(iStatus) == 2)
    {
        GTEST_SKIP() << "tracing is not permitted here";
    }
    EXPECT_EQ(0, WEXITSTATUS(iStatus));
}

TEST(CfgStore, LibraryProbeReadsTheLoadedObjects)
{
    // The C library is loaded in every program; its path as the loader found it.
    Dl_info dlinfo = {};
    ASSERT_NE(0, ::dladdr(reinterpret_cast<void*>(&::printf), &dlinfo));
    ASSERT_NE(nullptr, dlinfo.dli_fname);
    const std::string strLibc = dlinfo.dli_fname;
    // For "/lib/libc.so.6" this gives "libc.so.6" and the directory "/lib/". Without a slash, npos
    // + 1 wraps to 0: the name is the whole text and the directory is empty.
    const std::string strLibcName = strLibc.substr(strLibc.rfind('/') + 1);
    const std::string strLibcDir = strLibc.substr(0, strLibc.rfind('/') + 1);
    // Only the exact file name or the exact full path counts as loaded. A shortened name, an added
    // letter, other case or another directory must each miss with ENOENT, and an empty name is
    // EINVAL.
    const struct
    {
        std::string strName;
        bool bLoaded;
        int32_t lError;
    } c_acase[] = {
        {strLibcName, true, 0},
        {strLibc, true, 0},
        {"libc.so", false, ENOENT},
        {strLibcName.substr(1), false, ENOENT},
        {strLibcName + "x", false, ENOENT},
        {"LIBC.SO.6", false, ENOENT},
        {"/nonexistent/" + strLibcName, false, ENOENT},
        {strLibcDir + "quillwia.dll", false, ENOENT},
        {"quillwia.dll", false, ENOENT},
        {"", false, EINVAL},
    };
    for (const auto& library : c_acase)
    {
        // A value no case expects, so a probe that leaves the last error alone is noticed, also on
        // success, where 0 is due.
        OsPlatSetLastError(1234);
        EXPECT_EQ(library.bLoaded, OsPlatLibraryLoaded(library.strName.c_str())) << library.strName;
        EXPECT_EQ(library.lError, OsPlatGetLastError()) << library.strName;
    }
    EXPECT_FALSE(OsPlatLibraryLoaded(nullptr));
    EXPECT_EQ(EINVAL, OsPlatGetLastError());
}

TEST(CfgStore, EnvironmentSnapshot)
{
    // An entry that begins with an equals sign has no name and must be left out of the snapshot.
    char szDrive[] = "=C:=C:\\dir";
    // Split at the first equals sign only: the name is TRQ_SNAPSHOT and the value "a=b".
    char szPlain[] = "TRQ_SNAPSHOT=a=b";
    char szNoEqual[] = "NOEQUAL";
    char szEmpty[] = "EMPTY=";
    char* apszEnvironment[] = {szDrive, szPlain, szNoEqual, szEmpty, nullptr};
    for (bool bManager : {false, true})
    {
        OsTestLog log;
        COsMem* posmem = bManager ? new COsMem(OS_MEM_METHOD_MALLOC, 1) : nullptr;
        {
            // The inner scope ends the run before the memory manager is deleted, since the
            // snapshot may lie in the manager's memory.
            OsTestCfgRun run("cfgstore");
            char** ppszSaved = environ;
            environ = apszEnvironment;
            const COsCfg::OsCfgEnvPair* ppair = run.Cfg().GetEnvironment();
            // Put back before the first assertion, which could return early and leave environ
            // pointing at this function's stack.
            environ = ppszSaved;
            ASSERT_NE(nullptr, ppair);
            const char* c_aaszExpected[][2] = {
                {"TRQ_SNAPSHOT", "a=b"}, {"NOEQUAL", ""}, {"EMPTY", ""}};
            for (const auto& aszPair : c_aaszExpected)
            {
                ASSERT_NE(nullptr, ppair->szName);
                EXPECT_STREQ(aszPair[0], ppair->szName);
                EXPECT_STREQ(aszPair[1], ppair->szValue);
                ++ppair;
            }
            EXPECT_EQ(nullptr, ppair->szName);

            // The next snapshot replaces this one and sees the real environment.
            OsTestEnv env("TRQ_SNAPSHOT_AGAIN", "1");
            bool bFound = false;
            for (ppair = run.Cfg().GetEnvironment(); ppair->szName != nullptr; ++ppair)
            {
                bFound = bFound || std::string("TRQ_SNAPSHOT_AGAIN") == ppair->szName;
            }
            EXPECT_TRUE(bFound);
            if (bManager)
            {
                // With a manager the snapshot is read-only, so writing to it must end the process.
                // The death test does this in a child process, and the test itself goes on.
                EXPECT_DEATH(const_cast<char*>(run.Cfg().GetEnvironment()->szName)[0] = 'x', "");
            }
        }
        delete posmem;
    }
}

TEST(CfgStore, EnvironmentSnapshotHeapFailures)
{
    // Without a memory manager the snapshot's two blocks come from the heap: the copy first,
    // then the pairs.
    for (int32_t lFailing : {1, 2})
    {
        OsTestLog log;
        OsTestCfgRun run("cfgstore");
        // With a manager present the blocks would not come from the counted calloc, and the
        // numbers below would mean nothing.
        ASSERT_EQ(nullptr, s_posmem);
        {
            OsTestSysGuard sysguard;
            s_lCallocs = 0;
            s_lCallocFailing = lFailing;
            g_osposixsys.pfnCalloc = CallocFailingOnce;
            EXPECT_EQ(nullptr, run.Cfg().GetEnvironment()) << lFailing;
            // No request may follow the refused one: 1 stops at the copy, 2 gets the copy and
            // stops at the pairs.
            EXPECT_EQ(lFailing, s_lCallocs);
        }
        EXPECT_TRUE(log.Contains("OsMemAlloc failed...")) << lFailing;
        // The next snapshot starts afresh.
        const COsCfg::OsCfgEnvPair* ppair = run.Cfg().GetEnvironment();
        ASSERT_NE(nullptr, ppair);
        EXPECT_NE(nullptr, ppair->szName);
    }
}
