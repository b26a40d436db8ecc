// Child processes as the POSIX layer runs them: argument vectors read back from /proc, shells,
// exit codes and signals, zombies, waits with and without process descriptors, image names,
// the service and power tables, and the integrity level of users with and without rights.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <fstream>
#include <linux/capability.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "os_cosmem.h"
#include "os_costhread.h"
#include "os_costhreadimpl.h"
#include "os_plat.h"
#include "os_posix.h"
#include "os_testplat.h"
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

std::string SelfPath()
{
    char szPath[PATH_MAX];
    const ssize_t sLength = readlink("/proc/self/exe", szPath, sizeof(szPath) - 1);
    return sLength > 0 ? std::string(szPath, sLength) : std::string();
}

uint64_t ChildId(const COsThread& a_osthread)
{
    return a_osthread.m_posthreadimpl->pod.m_processinformation.u64ProcessId;
}

// The state letter of a process in /proc ('Z' for a zombie), or 0 when it is gone.
char ProcessState(uint64_t a_u64ProcessId)
{
    const std::string strStat = OsTestReadFile("/proc/" + std::to_string(a_u64ProcessId) + "/stat");
    const size_t sizeParen = strStat.rfind(')');
    return sizeParen == std::string::npos || sizeParen + 2 >= strStat.size()
               ? 0
               : strStat[sizeParen + 2];
}

// Gone from /proc: reaped, so no zombie is left.
// Threads of this process.
size_t ThreadCount()
{
    size_t sizeCount = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
    {
        ++sizeCount;
    }
    return sizeCount;
}

bool Reaped(uint64_t a_u64ProcessId)
{
    return ProcessState(a_u64ProcessId) == 0;
}

// Each text of a NUL-separated list.
std::vector<std::string> Split(const std::string& a_strText, char a_ch)
{
    std::vector<std::string> vstr;
    size_t sizeStart = 0;
    for (size_t size = a_strText.find(a_ch); size != std::string::npos;
         size = a_strText.find(a_ch, sizeStart))
    {
        vstr.push_back(a_strText.substr(sizeStart, size - sizeStart));
        sizeStart = size + 1;
    }
    return vstr;
}

int PidfdOpenMissing(pid_t, unsigned int)
{
    errno = ENOSYS;
    return -1;
}

// Every wait finds the child's descriptor ready, so the wait itself blocks until the child ends.
int PollAlwaysReady(struct pollfd* a_apollfd, nfds_t, int)
{
    a_apollfd[0].revents = POLLIN;
    return 1;
}

ssize_t ReadlinkRefused(const char*, char*, size_t)
{
    errno = EACCES;
    return -1;
}

pid_t s_pidService = 0;
int ServiceRunning(const char* a_szService, pid_t* a_ppid)
{
    if (std::strcmp(a_szService, "stisvc") != 0)
    {
        errno = ENOENT;
        return -1;
    }
    *a_ppid = s_pidService;
    return 0;
}

int s_bHibernateAsked = -1;
int64_t s_i64WakeAsked = 0;
int PowerRefused(int a_bHibernate, int64_t a_i64WakeNs)
{
    s_bHibernateAsked = a_bHibernate;
    s_i64WakeAsked = a_i64WakeNs;
    errno = EPERM;
    return -1;
}

// The two ways of waiting for a child: its process descriptor, or polling where there is none.
enum EWaitWay
{
    WAIT_DESCRIPTOR,
    WAIT_POLLING
};

class ProcessWait : public ::testing::TestWithParam<EWaitWay>
{
protected:
    void SetUp() override
    {
        if (GetParam() == WAIT_POLLING)
        {
            g_osposixsys.pfnPidfdOpen = PidfdOpenMissing;
        }
    }
    // Only the one entry goes back: a let-go child's waiter may still read the others.
    void TearDown() override { g_osposixsys.pfnPidfdOpen = m_pfnPidfdOpen; }
    decltype(g_osposixsys.pfnPidfdOpen) m_pfnPidfdOpen = g_osposixsys.pfnPidfdOpen;
};

} // namespace

// Run by the tests below as their child (through GTEST_FILTER): writes what it received, its
// working directory and where its descriptors lead into the file named by OS_TEST_ECHO.
TEST(ProcessChild, Echo)
{
    const char* szOut = getenv("OS_TEST_ECHO");
    if (szOut == nullptr)
    {
        GTEST_SKIP() << "only as a child";
    }
    std::string strEcho = OsTestReadFile("/proc/self/cmdline") + "\n";
    char szDirectory[PATH_MAX] = "";
    strEcho +=
        std::string(getcwd(szDirectory, sizeof(szDirectory)) != nullptr ? szDirectory : "") + "\n";
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code ec;
        strEcho += std::filesystem::read_symlink(entry.path(), ec).string() + "\n";
    }
    std::ofstream(szOut, std::ios::binary) << strEcho;
}

TEST(Spawn, ArgumentsArriveByteForByte)
{
    OsTestDir dir;
    const std::string strEcho = dir.Join("echo");
    const std::string strSelf = SelfPath();
    OsTestEnv envFilter("GTEST_FILTER", "ProcessChild.Echo");
    OsTestEnv envEcho("OS_TEST_ECHO", strEcho.c_str());
    // A descriptor without close-on-exec, as other code of the process may hold: the child must
    // not get it.
    const std::string strLeak = dir.Join("leak");
    const int fdLeak = open(strLeak.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fdLeak, 0);

    const struct
    {
        int32_t lFlags;
        const char* apszArgument[8];
        std::vector<std::string> vstrExpected; // after the program path
    } c_acase[] = {
        {0,
         {"a b", "say \"hi\"", "it's", "tab\there", "back\\slash", "", "never"},
         {"a b", "say \"hi\"", "it's", "tab\there", "back\\slash"}},
        {OS_SPAWN_NOQUOTES, {"-a  -b", "c\td", " "}, {"-a", "-b", "c", "d"}},
        {0, {"1", "2", "3", "4", "5", "6", "7", "8"}, {"1", "2", "3", "4", "5", "6", "7", "8"}}};
    for (const auto& spawn : c_acase)
    {
        remove(strEcho.c_str());
        COsThread osthread;
        const char* const* apsz = spawn.apszArgument;
        ASSERT_EQ(OS_STS_SUCCESS,
                  osthread.Spawn(spawn.lFlags, strSelf.c_str(), "ignored", apsz[0], apsz[1],
                                 apsz[2], apsz[3], apsz[4], apsz[5], apsz[6], apsz[7], nullptr));
        ASSERT_EQ(OS_STS_SUCCESS, osthread.WaitSpawned(c_lPatienceMs));
        const std::vector<std::string> vstrLines = Split(OsTestReadFile(strEcho), '\n');
        ASSERT_GE(vstrLines.size(), 2u);
        std::vector<std::string> vstrExpected = {strSelf};
        vstrExpected.insert(vstrExpected.end(), spawn.vstrExpected.begin(),
                            spawn.vstrExpected.end());
        EXPECT_EQ(vstrExpected, Split(vstrLines[0], '\0'));
        // The child works in the program's directory.
        EXPECT_EQ(strSelf.substr(0, strSelf.rfind('/')), vstrLines[1]);
        for (size_t size = 2; size < vstrLines.size(); ++size)
        {
            EXPECT_NE(strLeak, vstrLines[size]);
        }
    }
    close(fdLeak);
}

TEST_P(ProcessWait, WaitTimeoutKillAndNoZombie)
{
    OsTestLog log;
    COsThread osthread;
    EXPECT_EQ(OS_STS_SUCCESS, osthread.WaitSpawned(0)) << "no child: at once";
    EXPECT_FALSE(osthread.IsSpawnedRunning());

    ASSERT_EQ(OS_STS_SUCCESS, osthread.Spawn(0, "/bin/sh", "sh", "-c", "exit 3", nullptr));
    const uint64_t u64Ended = ChildId(osthread);
    ASSERT_NE(0u, u64Ended);
    EXPECT_EQ(OS_STS_SUCCESS, osthread.WaitSpawned(c_lPatienceMs));
    EXPECT_TRUE(Reaped(u64Ended));
    EXPECT_EQ(0u, osthread.GetSpawnedProcess());

    ASSERT_EQ(OS_STS_SUCCESS, osthread.Spawn(0, "sleep", "sleep", "30", nullptr));
    const uint64_t u64Sleeper = ChildId(osthread);
    EXPECT_EQ(OS_STS_TIMEOUT, osthread.WaitSpawned(50));
    EXPECT_TRUE(osthread.IsSpawnedRunning());
    EXPECT_NE(0u, osthread.GetSpawnedProcess());
    EXPECT_NE(0, ProcessState(u64Sleeper));
    EXPECT_NE('Z', ProcessState(u64Sleeper));
    EXPECT_EQ(OS_STS_FAIL, osthread.Spawn(0, "/bin/sh", "sh", "-c", "exit 0", nullptr));
    EXPECT_TRUE(log.Contains("Spawn: This object already has something spawned..."));
    EXPECT_EQ(u64Sleeper, ChildId(osthread));

    osthread.KillSpawned();
    EXPECT_FALSE(osthread.IsSpawnedRunning());
    EXPECT_TRUE(Reaped(u64Sleeper));
    EXPECT_EQ(OS_STS_SUCCESS, osthread.Spawn(0, "/bin/sh", "sh", "-c", "exit 0", nullptr));
    EXPECT_EQ(OS_STS_SUCCESS, osthread.WaitSpawned(-1));
}

TEST_P(ProcessWait, ExitCodes)
{
    const struct
    {
        const char* szScript;
        uint32_t u32ExitCode;
    } c_acase[] = {{"exit 0", 0}, {"exit 42", 42}, {"exit 255", 255}, {"kill -TERM $$", 143}};
    for (const auto& child : c_acase)
    {
        const char* const apszArgv[] = {"sh", "-c", child.szScript, nullptr};
        OsPlatProcess* pprocess = OsPlatProcessSpawn("/bin/sh", apszArgv, nullptr);
        ASSERT_NE(nullptr, pprocess);
        uint32_t u32ExitCode = 7777;
        EXPECT_EQ(OS_PLATWAIT_SIGNALLED, OsPlatProcessWait(pprocess, c_lPatienceMs, &u32ExitCode));
        EXPECT_EQ(child.u32ExitCode, u32ExitCode) << child.szScript;
        // Asked again, the ended child answers the same at once.
        u32ExitCode = 7777;
        EXPECT_EQ(OS_PLATWAIT_SIGNALLED, OsPlatProcessWait(pprocess, 0, &u32ExitCode));
        EXPECT_EQ(child.u32ExitCode, u32ExitCode) << child.szScript;
        EXPECT_TRUE(Reaped(OsPlatProcessChildId(pprocess)));
        OsPlatProcessClose(pprocess);
    }
}

TEST_P(ProcessWait, ALetGoChildIsReaped)
{
    // An ended child that nobody asked about is a zombie until the object lets it go: a new
    // spawn, or the end of the object. One still running is reaped when it ends.
    // A first thread makes the tools' own helper threads start (a sanitizer's) before counting.
    std::thread([] {}).join();
    const size_t sizeThreads = ThreadCount();
    for (int iWay = 0; iWay < 3; ++iWay)
    {
        uint64_t u64ProcessId = 0;
        {
            COsThread osthread;
            const char* szScript = iWay == 2 ? "sleep 0.2" : "exit 0";
            ASSERT_EQ(OS_STS_SUCCESS, osthread.Spawn(0, "/bin/sh", "sh", "-c", szScript, nullptr));
            u64ProcessId = ChildId(osthread);
            if (iWay < 2)
            {
                ASSERT_TRUE(WaitUntil([&] { return ProcessState(u64ProcessId) == 'Z'; }));
            }
            if (iWay == 1)
            {
                ASSERT_EQ(OS_STS_SUCCESS,
                          osthread.Spawn(0, "/bin/sh", "sh", "-c", "exit 0", nullptr));
                EXPECT_TRUE(Reaped(u64ProcessId));
                u64ProcessId = ChildId(osthread);
            }
        }
        // An ended child goes with the object at once; one that may still run, soon after.
        EXPECT_TRUE(iWay == 0 ? Reaped(u64ProcessId)
                              : WaitUntil([&] { return Reaped(u64ProcessId); }))
            << iWay;
    }
    // The waiter of the let-go child ends after the reaping; the fixture resets the system-call
    // table only once it is gone.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == sizeThreads; }));
}

INSTANTIATE_TEST_SUITE_P(Both, ProcessWait, ::testing::Values(WAIT_DESCRIPTOR, WAIT_POLLING));

TEST(Spawn, CheckStart)
{
    OsTestLog log;
    {
        COsThread osthread;
        ASSERT_EQ(OS_STS_SUCCESS,
                  osthread.Spawn(OS_SPAWN_CHECKSTART, "sleep", "sleep", "30", nullptr));
        EXPECT_FALSE(log.Contains("WAIT_OBJECT_0"));
        osthread.KillSpawned();
    }
    // A child that ended at once is reported on every check, and the start still succeeds.
    OsTestSysGuard guard;
    g_osposixsys.pfnPoll = PollAlwaysReady;
    COsThread osthread;
    EXPECT_EQ(OS_STS_SUCCESS,
              osthread.Spawn(OS_SPAWN_CHECKSTART, "/bin/sh", "sh", "-c", "exit 0", nullptr));
    EXPECT_TRUE(log.Contains("WAIT_OBJECT_0...0 </bin/sh>"));
    EXPECT_TRUE(log.Contains("WAIT_OBJECT_0...9 </bin/sh>"));
    EXPECT_FALSE(log.Contains("WAIT_OBJECT_0...10 "));
}

TEST(Spawn, DebugTraceAndTheCommandBuffer)
{
    OsTestLog log(1);
    COsMem osmem(OS_MEM_METHOD_MALLOC, 1);
    OsMemCounters countersBefore = {};
    osmem.GetCounters(&countersBefore);
    {
        COsThread osthread;
        ASSERT_EQ(OS_STS_SUCCESS,
                  osthread.Spawn(OS_SPAWN_NODESKTOP, "/bin/sh", "sh", "-c", "exit 0", nullptr));
        EXPECT_EQ(OS_STS_SUCCESS, osthread.WaitSpawned(c_lPatienceMs));
        OsMemCounters counters = {};
        osmem.GetCounters(&counters);
        EXPECT_EQ(countersBefore.lCurrentCount + 1, counters.lCurrentCount);
        const std::string strPid = std::to_string(ChildId(osthread));
        EXPECT_TRUE(log.Contains("Spawn: a_lSpawnFlags...0x00000010"));
        EXPECT_TRUE(log.Contains("Spawn: command.........\"/bin/sh\" \"-c\" \"exit 0\" "));
        EXPECT_TRUE(log.Contains("Spawn: directory......./bin/"));
        EXPECT_TRUE(log.Contains("Spawn: desktop.........(none)"));
        EXPECT_TRUE(log.Contains("Spawn: dwProcessId....." + strPid));
        EXPECT_TRUE(log.Contains("Spawn: dwThreadId......" + strPid));
    }
    OsMemCounters countersAfter = {};
    osmem.GetCounters(&countersAfter);
    EXPECT_EQ(countersBefore.lCurrentCount, countersAfter.lCurrentCount);
    // A program without a directory is looked up in the search path; the child inherits the
    // working directory.
    COsThread osthread;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Spawn(0, "true", "true", nullptr));
    EXPECT_TRUE(log.Contains("Spawn: directory.......(none)"));
    EXPECT_TRUE(log.Contains("Spawn: desktop.........WinSta0\\Default"));
    EXPECT_EQ(OS_STS_SUCCESS, osthread.WaitSpawned(c_lPatienceMs));
}

TEST(ProcessFind, ByImageNameIgnoringCase)
{
    OsTestLog log;
    OsTestDir dir;
    // A program of a name no other process has: a copy, since the name of a link's target is
    // what the system shows.
    const std::string strName = "HkFind" + std::to_string(getpid() % 100000);
    const std::string strProgram = dir.Join(strName);
    std::filesystem::copy_file("/bin/sleep", strProgram);
    chmod(strProgram.c_str(), 0755);
    COsThread osthread;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Spawn(0, strProgram.c_str(), "x", "30", nullptr));
    const uint64_t u64Child = ChildId(osthread);

    std::string strLower = strName;
    for (char& ch : strLower)
    {
        ch = static_cast<char>(tolower(ch));
    }
    const std::string strPart = "KFIND" + strName.substr(6);
    for (const bool bReadlink : {true, false})
    {
        OsTestSysGuard guard;
        if (!bReadlink)
        {
            // Another user's program file can not be read: its own name stands in.
            g_osposixsys.pfnReadlink = ReadlinkRefused;
        }
        for (const std::string& strSearch : {strLower, strPart})
        {
            uint64_t u64Found = 0;
            EXPECT_EQ(OS_STS_SUCCESS, OsProcessFind(strSearch.c_str(), 0, &u64Found)) << strSearch;
            EXPECT_EQ(u64Child, u64Found) << strSearch << " " << bReadlink;
        }
    }
    uint64_t u64Found = 99;
    EXPECT_EQ(OS_STS_FAIL, OsProcessFind("no such image at all", 0, &u64Found));
    EXPECT_EQ(0u, u64Found);
    EXPECT_EQ(OS_STS_SUCCESS, OsProcessFind(strLower.c_str(), 0, nullptr));
    EXPECT_EQ(OS_STS_FAIL, OsProcessFind(nullptr, 0, &u64Found));
    EXPECT_TRUE(log.Contains("a_szName is null..."));
    osthread.KillSpawned();
}

TEST(ProcessFind, TheStillImageServiceNeedsAServiceManager)
{
    OsTestLog log;
    uint64_t u64Found = 99;
    EXPECT_EQ(OS_STS_FAIL, OsProcessFind("ignored", 1, &u64Found));
    EXPECT_EQ(0u, u64Found);
    EXPECT_TRUE(log.Contains("OpenSCManager failed..."));

    OsTestSysGuard guard;
    g_osposixsys.pfnServiceQuery = ServiceRunning;
    s_pidService = 4321;
    EXPECT_EQ(OS_STS_SUCCESS, OsProcessFind("ignored", 1, &u64Found));
    EXPECT_EQ(4321u, u64Found);
}

TEST(Power, SuspendIsNotAvailable)
{
    OsTestLog log;
    // The platform's own answer: no power control, and nothing asked of the system.
    EXPECT_EQ(OS_STS_FAIL, OsPowerSuspend(0, 600));
    EXPECT_TRUE(log.Contains("SetSystemPowerState failed..." + std::to_string(ENOSYS)));

    OsTestSysGuard guard;
    g_osposixsys.pfnPowerSuspend = PowerRefused;
    int64_t i64Seconds = 0;
    int32_t lMillisecond = 0;
    OsPlatClockNow(&i64Seconds, &lMillisecond);
    const int64_t i64Now = i64Seconds * 1000000000 + int64_t{lMillisecond} * 1000000;
    EXPECT_EQ(OS_STS_FAIL, OsPowerSuspend(1, 600));
    EXPECT_EQ(1, s_bHibernateAsked);
    // Ten minutes ahead.
    EXPECT_GE(s_i64WakeAsked, i64Now + int64_t{600} * 1000000000);
    EXPECT_LT(s_i64WakeAsked, i64Now + int64_t{610} * 1000000000);
    EXPECT_TRUE(log.Contains("SetSystemPowerState failed..." + std::to_string(EPERM)));
}

namespace
{

// Becomes uid 65534, keeping CAP_DAC_OVERRIDE or not, and answers the integrity level computed
// anew, as the exit status of a child process.
int IntegrityAs(bool a_bDrop, bool a_bKeepOverride)
{
    return OsTestRunInChild(
        [&]
        {
            if (a_bDrop)
            {
                prctl(PR_SET_KEEPCAPS, a_bKeepOverride ? 1 : 0, 0, 0, 0);
                if (setgid(65534) != 0 || setuid(65534) != 0)
                {
                    return 100;
                }
                if (a_bKeepOverride)
                {
                    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
                    __user_cap_data_struct adata[_LINUX_CAPABILITY_U32S_3] = {};
                    adata[0].permitted = adata[0].effective = 1u << CAP_DAC_OVERRIDE;
                    if (syscall(SYS_capset, &header, adata) != 0)
                    {
                        return 101;
                    }
                }
            }
            s_lThreadIntegrity = 0;
            return static_cast<int>(OsThreadGetIntegrity());
        });
}

} // namespace

TEST(Integrity, RootOrTheRightToOverrideAccessChecksIsHigh)
{
    if (geteuid() != 0)
    {
        EXPECT_EQ(OS_THREADINTEGRITY_MEDIUM, IntegrityAs(false, false));
        GTEST_SKIP() << "changing users needs root";
    }
    EXPECT_EQ(OS_THREADINTEGRITY_HIGH, OsThreadGetIntegrity());
    EXPECT_EQ(OS_THREADINTEGRITY_HIGH, IntegrityAs(false, false));
    EXPECT_EQ(OS_THREADINTEGRITY_MEDIUM, IntegrityAs(true, false));
    EXPECT_EQ(OS_THREADINTEGRITY_HIGH, IntegrityAs(true, true));
}
