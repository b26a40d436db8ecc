/*
 * Exercises COsLog and the OsLogPrintf call in front of it, mostly by printing to a file in a test
 * directory, reading the file back and checking sequence numbers, prefix columns and texts.
 * Environment variables, mask and filter are set before the lines they should affect. An ordinary
 * fresh file opens with five header lines, 00000 to 00004, so the first message is 00005; a
 * restart through Configure writes a single start line, 00000. The tests that count lines or slots
 * of several threads call Prime first, and one pair of tests runs as parent and child processes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_coslog.h"
#include "os_costhread.h"
#include "os_plat.h"
#include "os_testcoslog.h"
#include "os_testplat.h"
#include "os_testutil.h"

namespace
{

// Whether the path is a name in the directory that matches the pattern.
bool InDirectoryMatching(const std::string& a_strPath, const std::string& a_strDirectory,
                         const char* a_szPattern)
{
    // The separator belongs to the compared start, so a sibling such as "/tmp/ab/x.log" does not
    // pass for the directory "/tmp/a".
    const std::string strStart = a_strDirectory + OS_PATH_SEP;
    // The order matters: substr throws when its start lies beyond the end of the string, and the
    // comparison before it rules that out. regex_match must cover the whole remainder, so a name
    // inside a further subdirectory fails unless the pattern allows a separator.
    return a_strPath.compare(0, strStart.size(), strStart) == 0 &&
           std::regex_match(a_strPath.substr(strStart.size()), std::regex(a_szPattern));
}

// Writes the first line from a thread that then ends, and waits until the system no longer
// lists it: the first line looks for the log's directory, and lines of other threads that arrive
// meanwhile are dropped; afterwards every slot is free again.
void Prime(OsTestLocalLog& a_log)
{
    // Filled by the thread through a reference and read only after join, which makes the value
    // visible here without an atomic.
    uint64_t u64ThreadId = 0;
    std::thread(
        [&]
        {
            u64ThreadId = OsThreadGetCurrentThreadId();
            a_log.Print("os_costhread.cpp", OS_LOGFLAG_ERROR, "primed");
        })
        .join();
    // Join can return while the system still lists the thread, and its slot is taken again only
    // once it is gone. The gtest ASSERT macros return from the current function, so this helper
    // has to be void, and a failure here does not by itself end the calling test.
    ASSERT_TRUE(WaitUntil([&] { return !OsThreadExists(u64ThreadId); }));
}

} // namespace

// The first message brings out the header block ahead of itself, so four calls give nine lines.
// The module column is the file name without directory and extension, in lower case, padded or cut
// to 32 characters: "src\OS_CosMem.cpp" becomes os_cosmem plus 23 blanks, and one more blank
// separates it from the line number, which is five wide.
TEST(Log, LineLayoutAndHeaderBlock)
{
    OsTestLog log;
    // The last system error is a column of its own, so 17 has to show up in each of the four
    // messages, which also means that writing one line must not disturb the value for the next.
    OsPlatSetLastError(17);
    OsLogPrintf(s_poslog, "src\\OS_CosMem.cpp", 42, OS_LOGFLAG_ERROR, "value %d <%s>", 7, "x");
    OsLogPrintf(s_poslog, "/a/b.c/a_module_name_that_is_longer_than_thirty_two.cpp", 7,
                OS_LOGFLAG_ASSERT, "assert");
    OsLogPrintf(s_poslog, "os_cosfile.cpp", 1, OS_LOGFLAG_PRINT, "print");
    OsLogPrintf(s_poslog, "os_cosfile", 2, OS_LOGFLAG_DEBUG, "debug");
    const std::string strText = log.Text();
    // The dots of the version and of the program suffix are escaped because the text becomes part
    // of a pattern. The letter after V is the level: E for error, A for assert, P for print and a
    // dot for debug. Each line ends in CR LF, also where the platform's own line end is LF.
    const std::regex c_regexExpected(
        "00000 \\d{9} os_cosmem {24}   42    17 T\\d{4,} S9 VE ### \\(\\d{4}/\\d\\d/\\d\\d "
        "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\) Debug=0 DebugFilter=<> Version=~" +
        std::regex_replace(OS_LAYER_VERSION, std::regex("\\."), "\\.") +
        "\r\n"
        "00001 [^\r]* VE ### systemInfo <arch:\\d+ ps:\\d+ pmask:0x[0-9a-f]{8} ncpu:\\d+ [^\r]* "
        "integrity:(high|medium)>\r\n"
        "00002 [^\r]* VE ### osInfo <Os:" +
        OsTestPlatformName() +
        " Major:\\d+ Minor:\\d+ Build:\\d+/0x[0-9a-f]{8} "
        "Platform:\\d+ Info:\\[[^\r]*\\]>\r\n"
        "00003 [^\r]* VE ### appInfo <[^\r]*test_coslog" +
        std::regex_replace(OsTestProgramSuffix(), std::regex("\\."), "\\.") +
        "> internal=0\\.0\\.0\\.0 build= package=\r\n"
        "00004 [^\r]* VE ### dllInfo <[^\r]*test_coslog" +
        std::regex_replace(OsTestProgramSuffix(), std::regex("\\."), "\\.") +
        "> internal=0\\.0\\.0\\.0 build= package=\r\n"
        "00005 \\d{9} os_cosmem {24}   42    17 T\\d{4,} S9 VE value 7 <x>\r\n"
        "00006 \\d{9} a_module_name_that_is_longer_tha     7    17 T\\d{4,} S9 VA assert\r\n"
        "00007 \\d{9} os_cosfile {23}    1    17 T\\d{4,} S9 VP print\r\n"
        "00008 \\d{9} os_cosfile {23}    2    17 T\\d{4,} S9 V\\. debug\r\n");
    // The whole text has to match, so an extra line at either end fails the test as much as a
    // wrong column does.
    EXPECT_TRUE(std::regex_match(strText, c_regexExpected)) << strText;
}

TEST(Log, StampFreeLinesShowZeros)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), OS_LOGDEBUG_STAMPFREE);
    // A non-zero error is set so that the 0 expected in the error column comes from the option and
    // not from a system without an error.
    OsPlatSetLastError(5);
    log.Print("os_cosfile.cpp", OS_LOGFLAG_PRINT, "one");
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "two");
    const std::vector<std::string> vstrMessages =
        OsTestLogMessages(OsTestReadFile(dir.Join("a.log")));
    ASSERT_EQ(2u, vstrMessages.size());
    for (const std::string& strLine : vstrMessages)
    {
        // Both lines are expected to start with 00000: with this option the sequence number stays
        // at zero as well as the time, so two runs can give equal text.
        EXPECT_EQ(0u, strLine.find("00000 000000000 os_cosfile")) << strLine;
        // The five-wide line number 1 is followed by a blank and the five-wide error column, which
        // shows 0 although the last error was 5.
        EXPECT_NE(std::string::npos, strLine.find("    1     0 T")) << strLine;
    }
}

// Callers log in the middle of error handling and read the system error afterwards, so OsLogPrintf
// has to leave it alone on each way out: written, filtered, echoed, refused by the mask,
// suspended, and without a log object.
TEST(Log, KeepsTheLastSystemErrorOnEveryPath)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), 0, "~os_cosfile");
    COsLog oslogSuspended("quiet", "", 1, nullptr);
    const struct
    {
        COsLog* poslog;
        const char* szFile;
        uint32_t eoslogflag;
    } c_acase[] = {
        {&log.oslog, "os_cosmem.cpp", OS_LOGFLAG_ERROR},   // written
        {&log.oslog, "os_cosfile.cpp", OS_LOGFLAG_DEBUG},  // filtered out
        {&log.oslog, "os_cosfile.cpp", OS_LOGFLAG_ASSERT}, // filtered, echoed
        {&log.oslog, "os_cosmem.cpp", OS_LOGFLAG_EXTRA},   // not admitted
        {&oslogSuspended, "os_cosmem.cpp", OS_LOGFLAG_ERROR},
        {nullptr, "os_cosmem.cpp", OS_LOGFLAG_ERROR},
    };
    for (const auto& logcase : c_acase)
    {
        // Set again for each case, so a path that spoils the value can not hide behind the one
        // before it.
        OsPlatSetLastError(1234);
        OsLogPrintf(logcase.poslog, logcase.szFile, 1, logcase.eoslogflag, "message %d", 1);
        EXPECT_EQ(1234, OsPlatGetLastError()) << logcase.szFile << " " << logcase.eoslogflag;
    }
}

TEST(Log, NoPathWritesNothingAndCreatesNoFile)
{
    OsTestDir dir;
    // Without a path the log starts suspended, which the last check shows: Suspend returns the
    // state before the call, here already 1.
    COsLog oslog("quiet", nullptr, 1, nullptr);
    OsLogPrintf(&oslog, __FILE__, __LINE__, OS_LOGFLAG_ERROR, "dropped");
    // The buffer starts as "x" so that the empty name found later is known to have been written by
    // GetLogFilename.
    char szLogFile[OS_PATH_SIZE] = "x";
    EXPECT_EQ(OS_STS_SUCCESS, oslog.GetLogFilename(szLogFile, sizeof(szLogFile)));
    EXPECT_STREQ("", szLogFile);
    EXPECT_EQ(1, oslog.Suspend(1));
}

// A missing directory is neither created nor treated as final: the log looks again at a later
// line. What was printed in between is lost and not kept for later, hence one message in the file
// and not two.
TEST(Log, MissingDirectoryDropsMessagesUntilItExists)
{
    OsTestDir dir;
    const std::string strDirectory = dir.Join("later");
    const std::string strFile = strDirectory + OS_PATH_SEP + "a.log";
    OsTestLocalLog log(strFile, 0);
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "dropped");
    EXPECT_FALSE(OsTestExists(strDirectory));
    ASSERT_TRUE(std::filesystem::create_directory(strDirectory));
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "written");
    const std::vector<std::string> vstrMessages = OsTestLogMessages(OsTestReadFile(strFile));
    ASSERT_EQ(1u, vstrMessages.size());
    EXPECT_NE(std::string::npos, vstrMessages[0].find("written"));
}

TEST(Log, UnopenableFileFallsBackToTheTemporaryDirectory)
{
    OsTestDir dir;
    OsTestTempEnv env(dir.Path());
    // The log path names a directory: it can not be opened as a file.
    COsLog oslog("fallback", dir.Path().c_str(), 0, nullptr);
    OsLogPrintf(&oslog, "os_cosfile.cpp", 1, OS_LOGFLAG_ERROR, "to the fallback");
    char szLogFile[OS_PATH_SIZE];
    ASSERT_EQ(OS_STS_SUCCESS, oslog.GetLogFilename(szLogFile, sizeof(szLogFile)));
    // The name in the temporary directory is built from the first constructor argument,
    // "fallback", plus ".log". The log reports this new name, so a caller asking after the first
    // line finds the file really in use.
    EXPECT_EQ(dir.Join("fallback.log"), szLogFile);
    EXPECT_NE(std::string::npos, OsTestReadFile(szLogFile).find("to the fallback"));
}

TEST(Log, SuspendIsTheCallersAndSurvivesTheDirectoryProbe)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), 0);
    // Suspend returns the previous state, so the three calls give 0, 1 and 0.
    EXPECT_EQ(0, log.oslog.Suspend(1));
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "dropped");
    EXPECT_FALSE(OsTestExists(dir.Join("a.log")));
    EXPECT_EQ(1, log.oslog.Suspend(0));
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "written");
    // The line before was the first to reach the file and so the one that looked for the
    // directory. The 0 shows that this search did not leave the log suspended behind the caller's
    // back.
    EXPECT_EQ(0, log.oslog.Suspend(0));
    EXPECT_EQ(1u, OsTestLogMessages(OsTestReadFile(dir.Join("a.log"))).size());
}

// Each mask is tried against nine levels, and the result is a string with one digit per level. For
// example "100101000" has ones at positions 0, 3 and 5: error, focus and assert. Error and assert
// pass under each mask listed here.
TEST(Log, AdmissionByMaskBits)
{
    const uint32_t c_aeoslogflag[] = {OS_LOGFLAG_ERROR, OS_LOGFLAG_TRACE,  OS_LOGFLAG_DEBUG,
                                      OS_LOGFLAG_FOCUS, OS_LOGFLAG_EXTRA,  OS_LOGFLAG_ASSERT,
                                      OS_LOGFLAG_PRINT, OS_LOGFLAG_NORMAL, 0x8100};
    // Restrictions combine by intersection: errors-only admits error, assert and print, focus-only
    // admits error, focus and assert, and both bits together leave error and assert. Extra lines
    // are the exception the other way round and need their own bit to get in.
    const struct
    {
        uint32_t u32Debug;
        const char* szAdmitted; // one character per level above
    } c_acase[] = {
        {0, "111101111"},
        {OS_LOGDEBUG_FOCUSONLY, "100101000"},
        {OS_LOGDEBUG_MEMORYONLY, "100001011"},
        {OS_LOGDEBUG_EXTRA, "111111111"},
        {OS_LOGDEBUG_ERRORSONLY, "100001100"},
        {OS_LOGDEBUG_ERRORSONLY | OS_LOGDEBUG_FOCUSONLY, "100001000"},
    };
    for (const auto& admitcase : c_acase)
    {
        OsTestDir dir;
        // Turns off the echo of assert lines to stderr, which would otherwise clutter the output
        // of the six cases.
        OsTestEnv env("TRQ_ASSERT", "0");
        OsTestLocalLog log(dir.Join("a.log"), admitcase.u32Debug);
        for (size_t s = 0; s < 9; ++s)
        {
            OsLogPrintf(&log.oslog, "os_cosfile.cpp", static_cast<int32_t>(s + 1), c_aeoslogflag[s],
                        "level %zu", s);
        }
        std::string strAdmitted(9, '0');
        for (const std::string& strLine : OsTestLogMessages(OsTestReadFile(dir.Join("a.log"))))
        {
            // The digit after "level " is the index of the level that got through; the carriage
            // return behind it ends the number for stoul.
            strAdmitted[std::stoul(strLine.substr(strLine.find("level ") + 6))] = '1';
        }
        EXPECT_EQ(admitcase.szAdmitted, strAdmitted) << std::hex << admitcase.u32Debug;
    }
}

// Two bits of the mask are stored apart from it as options. The constructor and Configure split
// them off, while SetDebug stores the mask as it comes; code that sets 0x400 through SetDebug
// therefore gets the bit in the mask but not the extra option.
TEST(Log, OptionBitsAreTakenOutOnlyByConstructorAndConfigure)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), 0x100 | 0x400 | 0x800 | 0x1);
    // The mask passed in is 0xD01; taking out 0x100 and 0x400 leaves 0x801.
    EXPECT_EQ(0x801u, log.oslog.GetDebug());
    EXPECT_EQ(1, log.oslog.GetOption100());
    EXPECT_EQ(1, log.oslog.GetExtra());
    log.oslog.SetDebug(0x400);
    EXPECT_EQ(0x400u, log.oslog.GetDebug());

    OsTestLocalLog logOther(dir.Join("b.log"), 0);
    // Puts 0x400 into the mask without the option, so the 1 that GetExtra gives further down can
    // only come from Configure.
    logOther.oslog.SetDebug(0x400);
    EXPECT_EQ(0, logOther.oslog.GetExtra());
    // The flush bit stays in the mask until the first line is written: here the start line
    // that Configure itself writes.
    logOther.oslog.Configure(nullptr, 0x2 | 0x4 | 0x400, nullptr, nullptr);
    // All three bits passed to Configure are gone from the mask, and the old 0x400 from SetDebug
    // is replaced, not merged.
    EXPECT_EQ(0u, logOther.oslog.GetDebug());
    EXPECT_EQ(1, logOther.oslog.GetExtra());
    EXPECT_EQ(1, logOther.oslog.GetFlushAlways());
    EXPECT_NE(std::string::npos,
              OsTestReadFile(dir.Join("b.log")).find(" VP ### OsServicesStart...\r\n"));
}

// A token need not be the whole module name: "os_cos" lets os_cosmem and os_cosfile through. An
// exclusion wins over a token that matches, so "trqhal ~trqhal_usb" leaves trqhal alone, and a
// filter of exclusions only passes the remaining modules. An empty filter passes all four.
TEST(Log, ModuleFilterWithExclusionsAndPresets)
{
    const struct
    {
        const char* szFilter;
        bool bConfigure;
        const char* szExpected; // which of os_cosmem, os_cosfile, trqhal_usb, trqhal passed
    } c_acase[] = {
        {"~os_cosmem", true, "0111"}, {"trqhal ~trqhal_usb", true, "0001"},
        {"WIRE", true, "0011"},       {"OS_COSMEM", true, "1000"},
        {"OS_COSMEM", false, "0000"}, // the constructor neither expands nor lower-cases
        {"os_cos", false, "1100"},    {"", true, "1111"},
    };
    const char* c_aszModule[] = {"os_cosmem.cpp", "os_cosfile.cpp", "trqhal_usb.cpp", "trqhal.cpp"};
    for (const auto& filtercase : c_acase)
    {
        OsTestDir dir;
        OsTestEnv env("TRQ_ASSERT", "0");
        // The two ways in are kept apart, because "OS_COSMEM" gives a different result by each:
        // Configure lower-cases it and it matches, the constructor keeps the capitals and nothing
        // passes.
        OsTestLocalLog log(dir.Join("a.log"), 0,
                           filtercase.bConfigure ? nullptr : filtercase.szFilter);
        if (filtercase.bConfigure)
        {
            log.oslog.Configure(nullptr, 0, filtercase.szFilter, nullptr);
        }
        for (size_t s = 0; s < 4; ++s)
        {
            // The filtered line is a debug line and the one after it an error, so each module
            // shows both what the filter holds back and what goes past it.
            OsLogPrintf(&log.oslog, c_aszModule[s], 1, OS_LOGFLAG_DEBUG, "module %zu", s);
            OsLogPrintf(&log.oslog, c_aszModule[s], 2, OS_LOGFLAG_ERROR, "error %zu", s);
        }
        std::string strPassed(4, '0');
        int iErrors = 0;
        for (const std::string& strLine : OsTestLogMessages(OsTestReadFile(dir.Join("a.log"))))
        {
            const size_t sizeAt = strLine.find("module ");
            if (sizeAt != std::string::npos)
            {
                // The index behind "module " is the position in c_aszModule, so the digit lands in
                // the matching place of the expected string.
                strPassed[std::stoul(strLine.substr(sizeAt + 7))] = '1';
            }
            iErrors += strLine.find(" VE error ") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(filtercase.szExpected, strPassed) << filtercase.szFilter;
        EXPECT_EQ(4, iErrors) << "errors are never filtered: " << filtercase.szFilter;
    }
}

TEST(Log, ConfigureExpandsPresetsAndKeepsTheTokensThatFit)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), 0);
    // The new file makes the next line write a start line, and that line shows the filter in
    // force; this is how the expanded preset can be seen from outside.
    log.oslog.Configure(dir.Join("b.log").c_str(), 0, "XML", nullptr);
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "x");
    EXPECT_NE(std::string::npos,
              OsTestReadFile(dir.Join("b.log")).find("DebugFilter=<twn_ctwngui img_cimgmanta>"));

    // 40 tokens of five characters do not fit 128 characters: the first ones stay in force.
    std::string strLong;
    // The tokens run from mod10 to mod49. With a blank between them, 21 tokens take 125 characters
    // and 22 take 131, so mod10 is well inside and mod49 well outside.
    for (int i = 0; i < 40; ++i)
    {
        strLong += "mod" + std::to_string(10 + i) + " ";
    }
    log.oslog.Configure(dir.Join("c.log").c_str(), 0, strLong.c_str(), nullptr);
    // Debug level is needed here, since errors would pass whatever the filter says.
    log.Print("mod10.cpp", OS_LOGFLAG_DEBUG, "kept");
    log.Print("mod49.cpp", OS_LOGFLAG_DEBUG, "beyond the capacity");
    log.Print("other.cpp", OS_LOGFLAG_DEBUG, "filtered");
    const std::vector<std::string> vstrMessages =
        OsTestLogMessages(OsTestReadFile(dir.Join("c.log")));
    ASSERT_EQ(1u, vstrMessages.size());
    EXPECT_NE(std::string::npos, vstrMessages[0].find("kept"));
}

// Follows the sequence numbers and line counts through three calls of Configure: to the same file,
// to another file, and back to the first with the append bit.
TEST(Log, ConfigureMovesToANewFileWithTheStartLineOnly)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), 0);
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "first");
    // The same name does not restart the file.
    log.oslog.Configure(dir.Join("a.log").c_str(), 0, nullptr, nullptr);
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "second");
    const std::vector<std::string> vstrFirst = OsTestLogLines(OsTestReadFile(dir.Join("a.log")));
    // Five header lines and two messages; the second is numbered 00006, so neither the numbering
    // nor the header began again.
    ASSERT_EQ(7u, vstrFirst.size());
    EXPECT_EQ(0u, vstrFirst[6].find("00006 "));

    // A stale b.log is truncated by the restart.
    ASSERT_TRUE(OsPlatFileAppend(dir.Join("b.log").c_str(), "stale\r\n", 7));
    log.oslog.Configure(dir.Join("b.log").c_str(), 0, nullptr, nullptr);
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "third");
    const std::vector<std::string> vstrSecond = OsTestLogLines(OsTestReadFile(dir.Join("b.log")));
    // The start line and the message only: the system, program and library lines of a fresh log
    // are not repeated after a restart. The numbering does begin again at 00000.
    ASSERT_EQ(2u, vstrSecond.size());
    EXPECT_NE(std::string::npos, vstrSecond[0].find("00000 "));
    EXPECT_NE(std::string::npos, vstrSecond[0].find(" ### ("));
    EXPECT_EQ(0u, vstrSecond[1].find("00001 "));
    // Moving away leaves the old file as it was.
    EXPECT_EQ(7u, OsTestLogLines(OsTestReadFile(dir.Join("a.log"))).size());

    // With the append bit a restart keeps what the file holds.
    log.oslog.Configure(dir.Join("a.log").c_str(), 0x2, nullptr, nullptr);
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "fourth");
    // Seven lines from before, a new start line and "fourth" make nine.
    EXPECT_EQ(9u, OsTestLogLines(OsTestReadFile(dir.Join("a.log"))).size());
}

// An empty path turns the log off even if it had a file, while a null path means no change: a log
// that had none stays suspended.
TEST(Log, ConfigureToAnEmptyPathSuspends)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), 0);
    log.oslog.Configure("", 0, nullptr, nullptr);
    EXPECT_EQ(1, log.oslog.Suspend(1));
    COsLog oslogNone("none", nullptr, 0, nullptr);
    oslogNone.Configure(nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(1, oslogNone.Suspend(0));
}

TEST(Log, PathResolution)
{
    OsTestDir dir;
    OsTestEnv envHome("OSTEST_LOGHOME", dir.Path().c_str());
    // Unset because this variable, when present, replaces the configured path altogether, and the
    // cases below would then not test the path they give.
    OsTestEnv envLogDir("TRQ_LOGDIR", nullptr);
    // The "@" form of the constructor: the variable's value, the rest with its extension cut in
    // the last component only, the program tag and ".log".
    const std::string strProgramTag = []
    {
        char szProgram[OS_PATH_SIZE];
        OsPlatModulePath(szProgram, sizeof(szProgram));
        // Removes the program's file name, then the directory holding it, and takes the last
        // component of the rest. For "/x/out/bin/prog" the steps are "/x/out/bin", "/x/out" and
        // the tag "out".
        std::string str = szProgram;
        str = str.substr(0, str.rfind(OS_PATH_SEP));
        str = str.substr(0, str.rfind(OS_PATH_SEP));
        return str.substr(str.rfind(OS_PATH_SEP) + 1);
    }();
    // The dot in "sub.d" survives while ".txt" goes, which pins the cut to the last component. An
    // unset variable counts as the current directory, a lone "@" without its partner leaves the
    // path untouched, and runs of slashes or backslashes shrink to one native separator.
    const struct
    {
        std::string strGiven;
        std::string strExpected;
    } c_acase[] = {
        {"@OSTEST_LOGHOME@/sub.d/trace.txt",
         dir.Path() + OsTestNative("/sub.d/trace_") + strProgramTag + ".log"},
        {"@OSTEST_LOGHOME@/sub.d/trace",
         dir.Path() + OsTestNative("/sub.d/trace_") + strProgramTag + ".log"},
        {"@OSTEST_UNSET_NAME@/x.log", OsTestNative("./x_") + strProgramTag + ".log"},
        {"@only_first", "@only_first"},
        {"a//b\\\\c.log", OsTestNative("a/b/c.log")},
    };
    for (const auto& pathcase : c_acase)
    {
        COsLog oslog("paths", pathcase.strGiven.c_str(), 0, nullptr);
        char szLogFile[OS_PATH_SIZE];
        ASSERT_EQ(OS_STS_SUCCESS, oslog.GetLogFilename(szLogFile, sizeof(szLogFile)));
        EXPECT_EQ(pathcase.strExpected, szLogFile) << pathcase.strGiven;
    }
    // Configure takes the "@" form as it stands.
    COsLog oslog("paths", nullptr, 0, nullptr);
    // Here the variable is still replaced by its value, but the name keeps its ".txt" and gets no
    // program tag.
    oslog.Configure("@OSTEST_LOGHOME@/y.txt", 0, nullptr, nullptr);
    char szLogFile[OS_PATH_SIZE];
    oslog.GetLogFilename(szLogFile);
    EXPECT_EQ(dir.Path() + OsTestNative("/y.txt"), szLogFile);
    // Four bytes can not hold the path, and the call has to report that with a status instead of
    // handing back a shortened name.
    char szSmall[4];
    EXPECT_EQ(OS_STS_BADARG, oslog.GetLogFilename(szSmall, sizeof(szSmall)));
}

// The directory variable overrides the path on both ways in, the constructor's "@" form and a
// plain name given to Configure. The name has a part that differs from run to run, so it is
// checked by pattern.
TEST(Log, LogDirNamesEveryConfiguredFileAfterTheTime)
{
    OsTestDir dir;
    OsTestEnv env("TRQ_LOGDIR", dir.Path().c_str());
    COsLog oslog("paths", "@OSTEST_LOGHOME@/x.log", 0, nullptr);
    char szLogFile[OS_PATH_SIZE];
    oslog.GetLogFilename(szLogFile);
    EXPECT_TRUE(InDirectoryMatching(szLogFile, dir.Path(), "trq_\\d{17}\\.log")) << szLogFile;
    oslog.Configure("plain.log", 0, nullptr, nullptr);
    oslog.GetLogFilename(szLogFile);
    EXPECT_TRUE(InDirectoryMatching(szLogFile, dir.Path(), "trq_\\d{17}\\.log")) << szLogFile;
}

TEST(Log, DebugDirMovesTheLogIntoANewDirectory)
{
    OsTestDir dir;
    // Neither of the two levels exists yet. Finding the message in the file therefore shows that
    // both were created, unlike the directory of an ordinary path, which the log waits for.
    const std::string strDebugDir = dir.Join("debug") + OS_PATH_SEP + "deeper";
    OsTestEnv env("TRQ_DEBUGDIR", strDebugDir.c_str());
    OsTestLocalLog log(dir.Join("a.log"), 0);
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "moved");
    char szLogFile[OS_PATH_SIZE];
    log.oslog.GetLogFilename(szLogFile);
    // The name has digits only, without the "trq_" start that the log directory variable gives.
    EXPECT_TRUE(InDirectoryMatching(szLogFile, strDebugDir, "\\d{17}\\.log")) << szLogFile;
    EXPECT_NE(std::string::npos, OsTestReadFile(szLogFile).find("moved"));
    // The path given to the constructor is replaced, not written in addition.
    EXPECT_FALSE(OsTestExists(dir.Join("a.log")));
}

// The echo to stderr and the line in the file are decided separately: the module filter keeps the
// assert out of the file, yet the echo appears. Unlike errors, asserts can be filtered. Setting
// the variable to "0" silences the echo.
TEST(Log, AssertIsEchoedEvenWhenFilteredOut)
{
    OsTestDir dir;
    OsTestEnv env("TRQ_ASSERT", nullptr);
    OsTestLocalLog log(dir.Join("a.log"), 1, "only_this_module");
    // gtest allows one stderr capture at a time, so each start has to be closed by
    // GetCapturedStderr before the next.
    testing::internal::CaptureStderr();
    OsLogPrintf(&log.oslog, "os_cosfile.cpp", 77, OS_LOGFLAG_ASSERT, "broken %d", 5);
    // The echo shows the file name as the caller passed it, with its extension, unlike the module
    // column in the file.
    EXPECT_EQ(OsTestCaptured("<os_cosfile.cpp> <77> <broken %d>\r\n"),
              testing::internal::GetCapturedStderr());
    EXPECT_TRUE(OsTestLogMessages(OsTestReadFile(dir.Join("a.log"))).empty());

    OsTestEnv envOff("TRQ_ASSERT", "0");
    OsTestLocalLog logQuiet(dir.Join("b.log"), 1);
    testing::internal::CaptureStderr();
    logQuiet.Print("os_cosfile.cpp", OS_LOGFLAG_ASSERT, "quiet");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(Log, AMessageThatCanNotBeFormattedLeavesThePrefixAlone)
{
    OsTestDir dir;
    OsTestEnv env("TRQ_ASSERT", nullptr);
    OsTestLocalLog log(dir.Join("a.log"), 1);
    testing::internal::CaptureStderr();
    // The formatter refuses %n and logs that through the log itself: that nested line is
    // dropped, and the writer does not wait for its own lock.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
    OsLogPrintf(&log.oslog, "os_cosfile.cpp", 3, OS_LOGFLAG_ASSERT, "refused %n", nullptr);
#pragma GCC diagnostic pop
    // Called to end the capture; what was echoed does not matter here.
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> vstrMessages =
        OsTestLogMessages(OsTestReadFile(dir.Join("a.log")));
    ASSERT_EQ(1u, vstrMessages.size());
    // The line still takes its number and ends directly after the level letter, so a refused
    // message leaves a trace of where it came from.
    EXPECT_TRUE(std::regex_match(vstrMessages[0], std::regex("00005 .* VA\r"))) << vstrMessages[0];
}

// Sixty-four threads are as many as there are slots, so a single slot still held by another thread
// would cost lines. Each text is unique, which lets sets count them.
TEST(Log, ManyThreadsLoseDoubleAndTearNoLine)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), 0);
    // Without this the first lines of the threads would compete with the search for the directory,
    // and the exact counts below would not hold.
    Prime(log);
    const int iThreads = 64;
    const int iLines = 50;
    std::vector<std::thread> vthread;
    for (int t = 0; t < iThreads; ++t)
    {
        vthread.emplace_back(
            [&log, t]
            {
                for (int i = 0; i < iLines; ++i)
                {
                    // The thread number is passed as the line number too. The text has a fixed
                    // length: 7 + 2 + 6 + 2 + 1 for the words and numbers and 40 for the filler,
                    // 58 in all, so a torn line shows by its size.
                    OsLogPrintf(&log.oslog, "os_costhread.cpp", t, OS_LOGFLAG_PRINT,
                                "thread %02d line %02d %s", t, i, std::string(40, 'x').c_str());
                }
            });
    }
    for (auto& thread : vthread)
    {
        thread.join();
    }
    std::set<std::string> setMessage;
    std::set<int> setSequence;
    for (const std::string& strLine : OsTestLogMessages(OsTestReadFile(dir.Join("a.log"))))
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(strLine, match, c_regexOsTestLogLine)) << strLine;
        if (match[9] == "primed")
        {
            continue;
        }
        setSequence.insert(std::stoi(match[1]));
        EXPECT_EQ(58u, match[9].str().size()) << strLine;
        setMessage.insert(match[9].str());
    }
    EXPECT_EQ(static_cast<size_t>(iThreads * iLines), setMessage.size());
    // A line written twice under a new number would make this set larger than 3200, and a lost one
    // would make the set of texts smaller.
    ASSERT_EQ(static_cast<size_t>(iThreads * iLines), setSequence.size());
    EXPECT_EQ(6, *setSequence.begin());
    EXPECT_EQ(5 + iThreads * iLines, *setSequence.rbegin());
}

// Threads log texts of lengths around the size of a thread's own line buffer, one far beyond
// it and one beyond the shared 1 MiB buffer: every line is whole, its text as given (the last one
// cut to the buffer), and the sequence numbers follow one another in the file's order.
TEST(Log, LinesOfSeveralThreadsOfEveryLengthStayWholeAndInTheirNumbersOrder)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), 0);
    Prime(log);
    // With the 41 lengths added below there are 44 texts per thread. The dense run around 4000
    // makes the text, together with its prefix, cross the size of a thread's own buffer at some
    // length.
    std::vector<size_t> vsizeText = {12, 100000, 2 * 1024 * 1024};
    for (size_t s = 3990; s <= 4030; ++s)
    {
        vsizeText.push_back(s);
    }
    // The text of thread t's line i: its name, then a filler up to the line's length.
    auto fnText = [&vsizeText](int a_t, size_t a_i)
    {
        // The name takes eight characters, as in "t03 i17 ", so each length has to be at least
        // eight or the subtraction below wraps round. The filler letter differs by thread, 'a' to
        // 'f', so a piece of another thread's line would stand out.
        char szName[32];
        std::snprintf(szName, sizeof(szName), "t%02d i%02d ", a_t, static_cast<int>(a_i));
        return szName + std::string(vsizeText[a_i] - std::strlen(szName), 'a' + a_t);
    };
    const int iThreads = 6;
    std::vector<std::thread> vthread;
    for (int t = 0; t < iThreads; ++t)
    {
        vthread.emplace_back(
            [&, t]
            {
                for (size_t i = 0; i < vsizeText.size(); ++i)
                {
                    OsLogPrintf(&log.oslog, "os_costhread.cpp", t, OS_LOGFLAG_PRINT, "%s",
                                fnText(t, i).c_str());
                }
            });
    }
    for (auto& thread : vthread)
    {
        thread.join();
    }
    std::set<std::string> setSeen;
    // The primed line holds 5. Unlike the test before, this one compares number by number in the
    // order of the file, so numbers that are complete but out of order fail too.
    int iSequenceExpected = 6;
    for (const std::string& strLine : OsTestLogMessages(OsTestReadFile(dir.Join("a.log"))))
    {
        // The prefix alone goes through the pattern: it is slow on a line of 1 MiB.
        const size_t sizePrefix = strLine.find(" VP ") + 4;
        // This line has level E, so the search for " VP " found nothing and sizePrefix has no
        // meaning for it; it has to be skipped before that value is used.
        if (strLine.find(" VE primed\r") != std::string::npos)
        {
            continue;
        }
        std::smatch match;
        // The pattern expects a line's end, so the carriage return is put back behind the cut
        // prefix.
        const std::string strPrefix = strLine.substr(0, sizePrefix) + "\r";
        ASSERT_TRUE(std::regex_match(strPrefix, match, c_regexOsTestLogLine))
            << strLine.substr(0, 120);
        EXPECT_EQ(iSequenceExpected++, std::stoi(match[1])) << strLine.substr(0, 120);
        ASSERT_EQ('\r', strLine.back()) << strLine.substr(0, 120);
        const std::string strText = strLine.substr(sizePrefix, strLine.size() - sizePrefix - 1);
        // The writers passed their number as the line number, and group 4 is that column. It is
        // read from the prefix, independently of the text it is then compared with.
        const int t = std::stoi(match[4]);
        // In "t03 i17 " the two digits at position 5 are the index of the length.
        const size_t i = std::stoul(strText.substr(5, 2));
        ASSERT_LT(i, vsizeText.size()) << strLine.substr(0, 120);
        const std::string strExpected = fnText(t, i);
        if (strExpected.size() < 1024 * 1024)
        {
            EXPECT_EQ(strExpected, strText) << strLine.substr(0, 120);
        }
        else
        {
            // Cut: the line fills the shared buffer but for its terminator.
            EXPECT_EQ(1024u * 1024u - 2u, strLine.size());
            // Only the start of the 2 MiB text can be there, so the comparison covers as many
            // characters as the line kept.
            EXPECT_EQ(0, strExpected.compare(0, strText.size(), strText));
        }
        setSeen.insert(strText.substr(0, 8));
    }
    // Six threads with 44 texts each make 264 different names, so no length is missing for any
    // thread.
    EXPECT_EQ(iThreads * vsizeText.size(), setSeen.size());
}

// Shows the limit of 64 slots from both sides: a further thread loses its line while the others
// live, and new threads can log again after they end. The test's own thread does not log, as it
// would need a slot too.
TEST(Log, ALiveSixtyFifthThreadFindsNoSlot)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), 0);
    Prime(log);
    std::atomic<int> iLogged{0};
    std::atomic<bool> bRelease{false};
    std::vector<std::thread> vthread;
    for (int t = 0; t < 64; ++t)
    {
        vthread.emplace_back(
            [&]
            {
                log.Print("os_costhread.cpp", OS_LOGFLAG_ERROR, "holding a slot");
                // Counted after the print, so 64 means that each thread has logged and therefore
                // has its slot, not merely that it has started.
                ++iLogged;
                while (!bRelease)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    ASSERT_TRUE(WaitUntil([&] { return iLogged == 64; }));
    // Joined at once, while the 64 are still kept alive by bRelease; releasing them earlier could
    // free a slot for this line.
    std::thread([&] { log.Print("os_costhread.cpp", OS_LOGFLAG_ERROR, "sixty-fifth"); }).join();
    bRelease = true;
    for (auto& thread : vthread)
    {
        thread.join();
    }
    EXPECT_EQ(std::string::npos, OsTestReadFile(dir.Join("a.log")).find("sixty-fifth"));
    // The slots of ended threads are taken again, once the system no longer lists them.
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            // Each attempt uses a new thread, and an attempt that finds no slot loses its line, so
            // the print is repeated until one gets through.
            std::thread([&] { log.Print("os_costhread.cpp", OS_LOGFLAG_ERROR, "after"); }).join();
            return OsTestReadFile(dir.Join("a.log")).find("after") != std::string::npos;
        }));
}

// Configure changes the filter text while another thread writes start lines that show it: each
// start line shows one of the texts whole.
TEST(Log, ConfigureWhileAnotherThreadWritesStartLines)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), 0);
    std::atomic<bool> bStop{false};
    std::thread writer(
        [&]
        {
            while (!bStop)
            {
                // Errors pass whatever filter is in force, so the writer keeps producing lines,
                // and with them start lines, under both texts.
                log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "line");
            }
        });
    for (int i = 0; i < 200; ++i)
    {
        // Each new file restarts: its next line writes the start line.
        log.oslog.Configure(dir.Join(i % 2 == 0 ? "b.log" : "c.log").c_str(), 0,
                            i % 2 == 0 ? "os_cosfile" : "WIRE os_cosfile", nullptr);
    }
    bStop = true;
    writer.join();
    // The angle brackets are part of the pattern, so half a text or a mix of the two does not
    // match. "WIRE" appears in its expanded form, trqhal trqprot.
    const std::regex c_regexFilter("DebugFilter=<(os_cosfile|trqhal trqprot os_cosfile)>");
    for (const char* szFile : {"b.log", "c.log"})
    {
        for (const std::string& strLine : OsTestLogLines(OsTestReadFile(dir.Join(szFile))))
        {
            if (strLine.find(" ### (") != std::string::npos)
            {
                EXPECT_TRUE(std::regex_search(strLine, c_regexFilter)) << strLine;
            }
        }
    }
}

// Run as a child process by the test below: appends lines to the file it is given.
TEST(Log, ChildAppender)
{
    // In an ordinary run the variable is empty and the test skips itself; only the parent test
    // supplies a file.
    const std::string strFile = OsTestEnvValue("OSTEST_APPEND_FILE");
    if (strFile.empty())
    {
        GTEST_SKIP() << "runs as a child of TwoProcessesAppendToOneFile";
    }
    COsLog oslog("child", nullptr, 0, nullptr);
    // The append bit is essential: without it the restart would truncate the file and wipe out
    // what the other process has written.
    oslog.Configure(strFile.c_str(), 0x2, nullptr, nullptr);
    for (int i = 0; i < 500; ++i)
    {
        OsLogPrintf(&oslog, "os_coslog.cpp", 1, OS_LOGFLAG_ERROR, "pid %d line %03d %s",
                    static_cast<int>(OsPlatProcessId()), i, std::string(100, 'y').c_str());
    }
}

// Starts the appender twice on one file and checks that no line of either process is lost or
// broken.
TEST(Log, TwoProcessesAppendToOneFile)
{
    if (OsTestBinary().empty())
    {
        GTEST_SKIP() << "needs OS_TEST_BINARY (set by ctest)";
    }
    if (OsTestUnderWine())
    {
        GTEST_SKIP() << "Wine appends by taking the file's size and then writing there, so lines "
                        "that two processes append at once overwrite each other";
    }
    OsTestDir dir;
    const std::string strFile = dir.Join("shared.log");
    // The name has to stay the same as the suite and test name of the appender above. Both
    // children are created before either is waited for, so that their writing can overlap.
    OsTestChild childA("Log.ChildAppender", "OSTEST_APPEND_FILE", strFile);
    OsTestChild childB("Log.ChildAppender", "OSTEST_APPEND_FILE", strFile);
    ASSERT_EQ(0, childA.Wait());
    ASSERT_EQ(0, childB.Wait());
    int iMessages = 0;
    for (const std::string& strLine : OsTestLogLines(OsTestReadFile(strFile)))
    {
        std::smatch match;
        // Applies to the start lines of both children as well as to their messages.
        ASSERT_TRUE(std::regex_match(strLine, match, c_regexOsTestLogLine)) << strLine;
        iMessages += match[9].str().find("line ") != std::string::npos ? 1 : 0;
    }
    // Two children write 500 messages each; start lines are not counted, as their text lacks "line
    // ".
    EXPECT_EQ(1000, iMessages);
}

TEST(Log, StateByteOfTheCallerShowsInTheLines)
{
    OsTestDir dir;
    OsTestLocalLog log(dir.Join("a.log"), 0);
    // Without a byte from a caller the state reads 9 and its value 0, which is the S9 seen in the
    // lines of such a log.
    EXPECT_EQ(9, log.oslog.GetState());
    EXPECT_EQ(0, log.oslog.GetStateValue());
    uint8_t bState = 0;
    log.oslog.Configure(nullptr, 0, nullptr, &bState);
    // Handing over a byte sets the value to 1, although bState was 0.
    EXPECT_EQ(1, log.oslog.GetStateValue());
    log.oslog.SetState(4);
    // SetState writes through the pointer, so the log keeps using the caller's variable and does
    // not work on a copy.
    EXPECT_EQ(4, bState);
    EXPECT_EQ(4, log.oslog.GetStateValue());
    log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "state");
    EXPECT_NE(std::string::npos, OsTestReadFile(dir.Join("a.log")).find(" S4 VE state"));
}

// The configuration re-targets the log it finds at services start: without a file of its own it
// keeps the identity's file, which still restarts with its start line, and the identity's
// filter is expanded and lower-cased like any configured one.
TEST(Log, ServicesStartRestartsTheIdentitysFileAndExpandsItsFilter)
{
    OsTestDir dir;
    // These three could redirect the log or change its mask from outside, so they are cleared
    // before the services start.
    OsTestEnv envDebug("TRQ_DEBUG", nullptr);
    OsTestEnv envLogDir("TRQ_LOGDIR", nullptr);
    OsTestEnv envDebugDir("TRQ_DEBUGDIR", nullptr);
    const std::string strIdentityFile = dir.Join("identity.log");
    const std::string strIdentity = "<arguments><uniquename>logtest</uniquename>"
                                    "<entity>application</entity><logfile>" +
                                    strIdentityFile +
                                    "</logfile><logfilter>OS_COSFILE</logfilter></arguments>";
    // The global takes a plain pointer into strIdentity, so the string has to outlive both runs,
    // and the previous pointer is put back afterwards for the tests that follow.
    const char* pszPrevious = g_pszOsServicesArguments;
    g_pszOsServicesArguments = strIdentity.c_str();
    // The configuration moves the log from the identity's file to the layout's log file.
    std::string strFile;
    // Two runs are needed to see the restart: the second start has to begin the file afresh, so
    // that only its own lines remain.
    for (int iRun = 1; iRun <= 2; ++iRun)
    {
        OsServicesStart(nullptr);
        ASSERT_NE(nullptr, s_poscfg);
        // Read while the services are running, since the configuration object belongs to that
        // time; the file itself is examined after the stop.
        strFile = s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_TRQ_LOG);
        OsLogPrintf(s_poslog, "os_cosmem.cpp", 1, OS_LOGFLAG_ERROR, "run %d error", iRun);
        OsLogPrintf(s_poslog, "os_cosfile.cpp", 1, OS_LOGFLAG_DEBUG, "run %d kept", iRun);
        OsLogPrintf(s_poslog, "os_cosmem.cpp", 2, OS_LOGFLAG_DEBUG, "run %d filtered", iRun);
        OsServicesStop();
    }
    g_pszOsServicesArguments = pszPrevious;
    // The identity's file may exist with early lines, but none of the messages printed after the
    // start may be in it.
    EXPECT_EQ(std::string::npos, OsTestReadFile(strIdentityFile).find("run"));
    const std::string strText = OsTestReadFile(strFile);
    int iStartLines = 0;
    for (const std::string& strLine : OsTestLogLines(strText))
    {
        iStartLines += strLine.find(" ### (") != std::string::npos ? 1 : 0;
    }
    // One start line for two runs, together with the absence of "run 1", shows truncation and not
    // appending.
    EXPECT_EQ(1, iStartLines) << strText;
    EXPECT_EQ(std::string::npos, strText.find("run 1")) << strText;
    // The start line shows the filter with the capitals of the identity. The lines below show its
    // effect: debug from os_cosfile is kept, debug from os_cosmem is held back, and the error from
    // os_cosmem passes.
    EXPECT_NE(std::string::npos, strText.find("DebugFilter=<OS_COSFILE>")) << strText;
    EXPECT_NE(std::string::npos, strText.find("run 2 error")) << strText;
    EXPECT_NE(std::string::npos, strText.find("run 2 kept")) << strText;
    EXPECT_EQ(std::string::npos, strText.find("filtered")) << strText;
}

// The 2 MiB of text arrive in three ways: as the first argument with more text behind it, as an
// argument after some literal text, and as the format string itself. In each case the line is cut,
// and the next line has to come out normal.
TEST(Log, AMessageLongerThanTheBufferIsCutToTheSpaceLeft)
{
    const std::string strLong(2 * 1024 * 1024, 'x');
    const struct
    {
        std::string strFormat;
        const char* szBefore; // the text up to the long part
    } c_acase[] = {{"%s and %d more", ""}, {"start <%s>", "start <"}, {strLong, ""}};
    for (const auto& cutcase : c_acase)
    {
        OsTestDir dir;
        OsTestLocalLog log(dir.Join("a.log"), 0);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // The same arguments serve all three formats; printf ignores arguments that the format
        // does not use.
        OsLogPrintf(&log.oslog, "os_cosfile.cpp", 1, OS_LOGFLAG_ERROR, cutcase.strFormat.c_str(),
                    strLong.c_str(), 5);
#pragma GCC diagnostic pop
        log.Print("os_cosfile.cpp", OS_LOGFLAG_ERROR, "next");
        const std::vector<std::string> vstrMessages =
            OsTestLogMessages(OsTestReadFile(dir.Join("a.log")));
        ASSERT_EQ(2u, vstrMessages.size()) << cutcase.strFormat.substr(0, 16);
        // The line fills the 1 MiB buffer but for its terminator: prefix, text, CR LF.
        const std::string& strCut = vstrMessages[0];
        // A line of 1048574 characters, which includes the CR, plus the LF removed by splitting
        // and the terminating zero make exactly 1048576.
        EXPECT_EQ(1024u * 1024u - 2u, strCut.size()) << cutcase.strFormat.substr(0, 16);
        // Begins behind the level letter, so strText is the message and the final carriage return.
        const std::string strText = strCut.substr(strCut.find(" VE ") + 4);
        const size_t sizeBefore = std::strlen(cutcase.szBefore);
        EXPECT_EQ(cutcase.szBefore, strText.substr(0, sizeBefore))
            << cutcase.strFormat.substr(0, 16);
        // Only the long argument's first part follows, then the line's end.
        EXPECT_EQ(strText.size() - 1, strText.find_first_not_of('x', sizeBefore))
            << cutcase.strFormat.substr(0, 16);
        EXPECT_EQ('\r', strText.back()) << cutcase.strFormat.substr(0, 16);
        // A cut that left the buffer or the sequence in disorder would show in this following
        // line.
        EXPECT_TRUE(std::regex_match(vstrMessages[1], c_regexOsTestLogLine)) << vstrMessages[1];
    }
}
