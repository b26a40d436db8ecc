// Process section: the argument vector reaches the child unchanged, exit codes come back, a
// wait times out while the child runs, and a kill ends it. The children are this test program,
// run with one of the PlatChild tests selected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "os_testplat.h"
#include "os_testutil.h"
#include "test_plat.h"

namespace
{

// Starts this test program with one PlatChild test and further arguments; the environment
// variable tells the child what to do.
OsPlatProcess* SpawnChild(const char* a_szTest, const char* a_szEnvName,
                          const std::string& a_strValue,
                          const std::vector<std::string>& a_vstrArguments = {})
{
    // The argument vector holds bare pointers into strBinary, strFilter and the caller's strings,
    // so all of them have to live until the spawn has returned.
    const std::string strBinary = OsTestBinary();
    const std::string strFilter = std::string("--gtest_filter=PlatChild.") + a_szTest;
    std::vector<const char*> vpszArgv = {strBinary.c_str(), strFilter.c_str()};
    for (const std::string& str : a_vstrArguments)
    {
        vpszArgv.push_back(str.c_str());
    }
    // The vector carries no count; the null pointer marks its end.
    vpszArgv.push_back(nullptr);
    // Set before the spawn so that the child finds it in its environment, and kept until the spawn
    // has returned.
    OsTestEnv env(a_szEnvName, a_strValue.c_str());
    return OsPlatProcessSpawn(strBinary.c_str(), vpszArgv.data(), nullptr);
}

class PlatProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test's body from running, so no test of this fixture tries to
        // spawn an empty path.
        if (OsTestBinary().empty())
        {
            GTEST_SKIP() << "needs OS_TEST_BINARY (set by ctest)";
        }
    }
};

} // namespace

// Run as children by the tests below.
TEST(PlatChild, Echo)
{
    // In an ordinary run of the whole program the variable is absent and the test skips itself;
    // only a spawned child gets past this point.
    const std::string strOut = OsTestEnvValue("OSPLAT_ECHO");
    if (strOut.empty())
    {
        GTEST_SKIP() << "runs as a child of PlatProcess tests";
    }
    std::ofstream file(OsTestPath(strOut), std::ios::binary);
    for (const std::string& strArgument : OsTestArguments())
    {
        // A null byte can not occur inside an argument, so it separates them without escaping. An
        // empty argument still leaves its own terminator and is not lost.
        file << strArgument << '\0';
    }
}

TEST(PlatChild, Exit)
{
    const std::string strCode = OsTestEnvValue("OSPLAT_EXIT");
    if (strCode.empty())
    {
        GTEST_SKIP() << "runs as a child of PlatProcess tests";
    }
    // _Exit runs no exit handlers and need not flush streams, so buffered output is written out
    // first. Leaving this way also makes the exit code the requested one instead of the test
    // runner's result.
    std::fflush(nullptr);
    std::_Exit(std::atoi(strCode.c_str()));
}

TEST(PlatChild, Sleep)
{
    if (OsTestEnvValue("OSPLAT_SLEEP").empty())
    {
        GTEST_SKIP() << "runs as a child of PlatProcess tests";
    }
    OsPlatSleepMs(c_lPatienceMs);
}

TEST_F(PlatProcess, TheArgumentVectorArrivesUnchanged)
{
    OsTestDir dir;
    const std::string strEcho = dir.Join("echo");
    // Each of these can be altered when a command line is quoted and split again: blanks, quotes,
    // backslashes before a closing quote, an empty argument, a variable reference and UTF-8 bytes.
    const std::vector<std::string> vstrArguments = {
        "a b",       "say \"hi\"", "it's", "tab\there", "back\\slash", "trailing\\",
        "two\\\\\"", "",           " ",    "\"",        "%PATH%",      "\xc3\xa9t\xc3\xa9"};
    OsPlatProcess* pprocess = SpawnChild("Echo", "OSPLAT_ECHO", strEcho, vstrArguments);
    ASSERT_NE(nullptr, pprocess);
    // Starts at a value other than the expected 0, so a wait that leaves it unwritten is noticed.
    uint32_t u32ExitCode = 7;
    // The echo file is complete only once the child has ended, so the wait has to come before the
    // read.
    ASSERT_EQ(OS_PLATWAIT_SIGNALLED, OsPlatProcessWait(pprocess, c_lPatienceMs, &u32ExitCode));
    EXPECT_EQ(0u, u32ExitCode);
    OsPlatProcessClose(pprocess);
    std::vector<std::string> vstrEchoed;
    const std::string strText = OsTestReadFile(strEcho);
    // Cuts the text at each null byte and goes on behind it: "a b", null, null gives "a b" and an
    // empty string. Text after the last null byte would not be counted.
    for (size_t sizeStart = 0, sizeEnd = 0;
         (sizeEnd = strText.find('\0', sizeStart)) != std::string::npos; sizeStart = sizeEnd + 1)
    {
        vstrEchoed.push_back(strText.substr(sizeStart, sizeEnd - sizeStart));
    }
    // The program path and the filter come before the 12 arguments, so 14 strings are expected.
    // The assertion also makes sure that begin() + 2 below stays inside the vector.
    ASSERT_EQ(vstrArguments.size() + 2, vstrEchoed.size()) << strText;
    EXPECT_EQ(std::vector<std::string>(vstrEchoed.begin() + 2, vstrEchoed.end()), vstrArguments);
}

TEST_F(PlatProcess, ExitCodesComeBack)
{
    // 255 is the largest code that the eight bits of a POSIX exit status can carry.
    for (const uint32_t u32Code : {0u, 3u, 42u, 255u})
    {
        OsPlatProcess* pprocess = SpawnChild("Exit", "OSPLAT_EXIT", std::to_string(u32Code));
        ASSERT_NE(nullptr, pprocess);
        EXPECT_NE(0u, OsPlatProcessChildId(pprocess));
        uint32_t u32ExitCode = 7777;
        ASSERT_EQ(OS_PLATWAIT_SIGNALLED, OsPlatProcessWait(pprocess, c_lPatienceMs, &u32ExitCode));
        EXPECT_EQ(u32Code, u32ExitCode);
        // Asked again, an ended child answers the same at once.
        u32ExitCode = 7777;
        EXPECT_EQ(OS_PLATWAIT_SIGNALLED, OsPlatProcessWait(pprocess, 0, &u32ExitCode));
        EXPECT_EQ(u32Code, u32ExitCode);
        OsPlatProcessClose(pprocess);
    }
}

TEST_F(PlatProcess, AWaitTimesOutWhileTheChildRunsAndAKillEndsIt)
{
    OsPlatProcess* pprocess = SpawnChild("Sleep", "OSPLAT_SLEEP", "1");
    ASSERT_NE(nullptr, pprocess);
    EXPECT_EQ(OS_PLATWAIT_TIMEOUT, OsPlatProcessWait(pprocess, 50, nullptr));
    // Taken before the kill, so the time covers both the kill and the wait. The child sleeps for
    // c_lPatienceMs, so an end within half of that comes from the kill and not from the sleep
    // running out.
    const int64_t i64Start = OsPlatMonotonicMs();
    ASSERT_TRUE(OsPlatProcessKill(pprocess));
    uint32_t u32ExitCode = 0;
    ASSERT_EQ(OS_PLATWAIT_SIGNALLED, OsPlatProcessWait(pprocess, c_lPatienceMs, &u32ExitCode));
    EXPECT_NE(0u, u32ExitCode);
    EXPECT_LT(OsPlatMonotonicMs() - i64Start, c_lPatienceMs / 2) << "ended at once";
    OsPlatProcessClose(pprocess);
}

TEST(PlatProcessSpawn, AProgramThatCanNotRunIsRefused)
{
    OsTestDir dir;
    // The directory is new and nothing creates this name in it. The spawn itself has to answer
    // null, not hand out a process that fails later.
    const std::string strMissing = dir.Join("missing");
    const char* const apszArgv[] = {strMissing.c_str(), nullptr};
    EXPECT_EQ(nullptr, OsPlatProcessSpawn(strMissing.c_str(), apszArgv, nullptr));
    EXPECT_NE(0u, OsPlatProcessId());
}
