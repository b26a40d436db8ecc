/*
 * Drives the hand-over text that one process builds, publishes in environment variables and
 * another process reads back, both by direct calls and by starting the services under chosen
 * identities. The text goes from a build into s_szOsServicesArguments, from there into a
 * per-thread, a narrow and a wide variable, and through a read back into the same buffer or the
 * caller's. That buffer, the ownership flag, the root path and the unique name are process-wide,
 * so the fixture clears them around its tests, and loops clear what an earlier case published. The
 * expected texts are spelled out here apart from the builder, so a change of the format has to be
 * made in both places.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "os_coscfg.h"
#include "os_coscfgimpl.h"
#include "os_coscfgtags.h"
#include "os_cosfile.h"
#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_costhread.h"
#include "os_testutil.h"

namespace
{

// This name is also the beginning of the other two and of the per-thread name, which is what lets
// ArgumentsVariables find them by prefix.
const char c_szShared[] = "TRQ_OSSERVICESARGUMENTS";
const char c_szUnicode[] = "TRQ_OSSERVICESARGUMENTSUNICODE";
const char c_szDisabled[] = "TRQ_OSSERVICESARGUMENTSDISABLED";

// The name holds the process and thread ids in hexadecimal without padding, so it has to be asked
// for on the thread that publishes or reads. A child process gets another name and therefore does
// not find its parent's per-thread variable under its own.
std::string ThreadVariable()
{
    char szName[OS_NAME_SIZE];
    SStrPrintf(szName, sizeof(szName), "TRQ_OSSERVICESARGUMENTS_%llx_%llx",
               static_cast<unsigned long long>(OsThreadGetCurrentProcessId()),
               static_cast<unsigned long long>(OsThreadGetCurrentThreadId()));
    return szName;
}

// The marker text keeps a variable that does not exist apart from one that is set but empty.
std::string Env(const std::string& a_strName)
{
    return OsTestEnvHas(a_strName.c_str()) ? OsTestEnvValue(a_strName.c_str())
                                           : std::string("(unset)");
}

// Counts the environment entries whose name begins with the shared name, in whatever case. The
// per-thread and wide variables are included, and so is the disable switch when it is set.
int ArgumentsVariables()
{
    int iCount = 0;
    for (const std::string& strVariable : OsTestEnvironment())
    {
        // The size less one leaves out the terminating null, so 23 characters are compared and
        // longer names match as well.
        iCount += SStrNICmp(strVariable.c_str(), c_szShared, sizeof(c_szShared) - 1) == 0 ? 1 : 0;
    }
    return iCount;
}

// Tabs, line feeds, the order of the tags and the lack of a final line feed all matter, because
// the tests compare this text byte for byte. The model stands between the log path and the level.
std::string TextWithModel(const std::string& a_strRoot, const std::string& a_strLog,
                          const std::string& a_strModel, int a_iLevel,
                          const std::string& a_strCaller, bool a_bFromInterfaceOpen)
{
    return "<arguments>\n\t<rootpath>" + a_strRoot + "</rootpath>\n\t<logpath>" + a_strLog +
           "</logpath>\n\t<logmodel>" + a_strModel + "</logmodel>\n\t<loglevel>" +
           std::to_string(a_iLevel) + "</loglevel>\n\t<callersuniquename>" + a_strCaller +
           "</callersuniquename>\n\t<frominterfaceopen>" +
           (a_bFromInterfaceOpen ? "true" : "false") + "</frominterfaceopen>\n</arguments>";
}

// The form for an empty model: the logmodel line is absent altogether, not written with an empty
// value.
std::string Text(const std::string& a_strRoot, const std::string& a_strLog, int a_iLevel,
                 const std::string& a_strCaller, bool a_bFromInterfaceOpen)
{
    return "<arguments>\n\t<rootpath>" + a_strRoot + "</rootpath>\n\t<logpath>" + a_strLog +
           "</logpath>\n\t<loglevel>" + std::to_string(a_iLevel) +
           "</loglevel>\n\t<callersuniquename>" + a_strCaller +
           "</callersuniquename>\n\t<frominterfaceopen>" +
           (a_bFromInterfaceOpen ? "true" : "false") + "</frominterfaceopen>\n</arguments>";
}

std::string Tag(const std::string& a_strText, const std::string& a_strTag)
{
    char szValue[OS_ARGUMENTS_SIZE];
    OsCfgTagValue(a_strText.c_str(), a_strTag.c_str(), szValue, sizeof(szValue));
    return szValue;
}

// A path without a separator comes back whole: rfind then gives npos, and npos + 1 wraps round to
// 0.
std::string LastComponent(const std::string& a_strPath)
{
    return a_strPath.substr(a_strPath.rfind(OS_PATH_SEP) + 1);
}

// "/a/b" gives "/a" and "/a" gives an empty string. Without a separator the text comes back
// unchanged.
std::string Parent(const std::string& a_strPath)
{
    return a_strPath.substr(0, a_strPath.rfind(OS_PATH_SEP));
}

// The model name the layout gives this test program: its directory's name, or the one above
// when that is "lib"; and the name of the directory above the model directory.
std::string ModelDirectory()
{
    std::string strDirectory = Parent(OsTestSelfPath());
    // For example "/opt/acme/m1/lib/test" first gives "/opt/acme/m1/lib", and the step up makes it
    // "/opt/acme/m1". The model is then "m1" and the name above it "acme". The comparison ignores
    // case.
    if (SStrICmp(LastComponent(strDirectory).c_str(), "lib") == 0)
    {
        strDirectory = Parent(strDirectory);
    }
    return strDirectory;
}

std::string Join(std::string a_strPath, const std::string& a_strName)
{
    return a_strPath + OS_PATH_SEP + a_strName;
}

// Every test starts and ends without hand-over variables and with the process-wide state of
// the hand-over cleared; the identity is the test program's own unless a test points it
// elsewhere.
class Arguments : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        // Tests may have pointed the identity at a literal of their own, so it is put back here
        // for whatever runs next in this process.
        Reset();
        g_pszOsServicesArguments = m_pszIdentity;
    }
    static void Reset()
    {
        OsServicesArgumentsRemoveAll();
        s_szOsServicesArguments[0] = '\0';
        s_bOsServicesArgumentsOwner = false;
        s_szRootPath[0] = '\0';
        // Builds take the caller's unique name from this buffer, not from a parameter, which is
        // why "caller" appears in the expected texts.
        SStrCpy(s_szUniqueName, sizeof(s_szUniqueName), "caller");
    }
    // Taken while the fixture object is constructed, before a test body can change the global
    // pointer.
    const char* m_pszIdentity = g_pszOsServicesArguments;
};

std::string Identity(const std::string& a_strName, const std::string& a_strEntity)
{
    return "<uniquename>" + a_strName + "</uniquename><entity>" + a_strEntity + "</entity>";
}

} // namespace

TEST_F(Arguments, BuildWritesTheTwoFormsByteForByte)
{
    // The level is parsed and written in decimal, so "0x10" comes out as 16. An empty or null
    // model drops the logmodel line, while a null root or log path leaves its tag in place with an
    // empty value. A null level gives 0.
    const struct
    {
        const char* szLog;
        const char* szModel;
        const char* szLevel;
        const char* szRoot;
        bool bFromInterfaceOpen;
        std::string strExpected;
    } c_acase[] = {
        {"/l/og", "m1", "5", "/r", false, TextWithModel("/r", "/l/og", "m1", 5, "caller", false)},
        {"/l", "m", "0x10", "/r", true, TextWithModel("/r", "/l", "m", 16, "caller", true)},
        {"/l", "", "7", nullptr, true, Text("", "/l", 7, "caller", true)},
        {nullptr, nullptr, nullptr, "/r", false, Text("/r", "", 0, "caller", false)},
    };
    for (const auto& buildcase : c_acase)
    {
        EXPECT_EQ(OS_STS_SUCCESS,
                  OsServicesArgumentsBuild(buildcase.szLog, buildcase.szModel, buildcase.szLevel,
                                           buildcase.szRoot, buildcase.bFromInterfaceOpen));
        EXPECT_EQ(buildcase.strExpected, s_szOsServicesArguments);
    }
}

TEST_F(Arguments, BuildAddsTheLevelToTheLogAndShowsItsMask)
{
    // The log already stands at 4. Building with "1" has to bring it to 5, and the text must carry
    // that resulting 5, not the 1 that was passed.
    OsTestLog log(4);
    ASSERT_EQ(OS_STS_SUCCESS, OsServicesArgumentsBuild("/l", "", "1", "/r", false));
    EXPECT_EQ(5u, s_poslog->GetDebug());
    EXPECT_EQ(Text("/r", "/l", 5, "caller", false), s_szOsServicesArguments);
}

TEST_F(Arguments, BuildRefusesWhatWouldBreakTheText)
{
    const std::string strLong(300, 'p');
    // The first four cases put a "<" into each of the four text values in turn. The third shows
    // why that is refused: its root would close the rootpath tag and add a second one. The last
    // case is refused for length alone.
    const struct
    {
        const char* szLog;
        const char* szModel;
        const char* szRoot;
        const char* szUniqueName;
        EOSSTS eossts;
        const char* szMessage;
    } c_acase[] = {
        {"/a<b", "m", "/r", "caller", OS_STS_BADARG, "arguments value refused...logpath"},
        {"/l", "<m>", "/r", "caller", OS_STS_BADARG, "arguments value refused...logmodel"},
        {"/l", "m", "/r</rootpath><rootpath>/x", "caller", OS_STS_BADARG,
         "arguments value refused...rootpath"},
        {"/l", "m", "/r", "a<b", OS_STS_BADARG, "arguments value refused...callersuniquename"},
        {strLong.c_str(), "m", "/r", "caller", OS_STS_BADARG, "arguments value too long...logpath"},
    };
    for (const auto& refused : c_acase)
    {
        // A new log for each case, so that a message from an earlier case cannot satisfy the check
        // below.
        OsTestLog log;
        // The marker shows that a refused build leaves the earlier text whole, with nothing half
        // written.
        SStrCpy(s_szOsServicesArguments, sizeof(s_szOsServicesArguments), "previous");
        SStrCpy(s_szUniqueName, sizeof(s_szUniqueName), refused.szUniqueName);
        EXPECT_EQ(refused.eossts, OsServicesArgumentsBuild(refused.szLog, refused.szModel, "1",
                                                           refused.szRoot, false));
        EXPECT_STREQ("previous", s_szOsServicesArguments) << refused.szMessage;
        EXPECT_TRUE(log.Contains(refused.szMessage)) << log.Text();
    }
}

TEST_F(Arguments, BuildDoesNothingWhenTheIdentityRefusesInheritance)
{
    // Refusing inheritance is no error: the build reports success and leaves the buffer as it was.
    g_pszOsServicesArguments = "<uniquename>x</uniquename><inherit>false</inherit>";
    SStrCpy(s_szOsServicesArguments, sizeof(s_szOsServicesArguments), "previous");
    EXPECT_EQ(OS_STS_SUCCESS, OsServicesArgumentsBuild("/l", "m", "1", "/r", false));
    EXPECT_STREQ("previous", s_szOsServicesArguments);
}

TEST_F(Arguments, PublishWritesTheThreeVariablesAndWithdrawTakesTheOwnersBack)
{
    // The path holds two-byte UTF-8 characters, so the comparisons below also show that text
    // outside ASCII comes through both the narrow and the wide variable.
    ASSERT_EQ(OS_STS_SUCCESS,
              OsServicesArgumentsBuild("/l/\xc3\xa9t\xc3\xa9", "m", "3", "/r", false));
    // The order matters little to the result but covers more: the first pass leaves the shared
    // variables set, so the second publishes over existing values before the owner removes them.
    for (bool bOwner : {false, true})
    {
        ASSERT_EQ(OS_STS_SUCCESS, OsServicesArgumentsPublish());
        EXPECT_EQ(s_szOsServicesArguments, Env(ThreadVariable()));
        EXPECT_EQ(s_szOsServicesArguments, Env(c_szShared));
        EXPECT_EQ(s_szOsServicesArguments, Env(c_szUnicode));
        // Set after publishing and right before the withdrawal, so the withdrawal sees this case's
        // value whatever happened to the flag earlier.
        s_bOsServicesArgumentsOwner = bOwner;
        OsServicesArgumentsWithdraw();
        // The per-thread variable goes in both passes, since its removal does not depend on
        // ownership.
        EXPECT_EQ("(unset)", Env(ThreadVariable()));
        // Only the process that began the chain takes the shared variables back.
        const std::string strShared = bOwner ? "(unset)" : s_szOsServicesArguments;
        EXPECT_EQ(strShared, Env(c_szShared)) << bOwner;
        EXPECT_EQ(strShared, Env(c_szUnicode)) << bOwner;
    }
}

TEST_F(Arguments, ReadTakesThreadThenNarrowThenWideAndSkipsInvalidTexts)
{
    const std::string strA = "<arguments>a</arguments>";
    const std::string strB = "<arguments>b</arguments>";
    const std::string strC = "<arguments>\xc3\xa9</arguments>";
    const std::string strThread = ThreadVariable();
    // A text counts only if it has both the opening tag at its start and the closing tag at its
    // end. In the second case the thread's text lacks the closing tag, so the narrow one is taken.
    // In the third the thread's lacks the opening tag and the narrow variable is unset, so the
    // wide one is taken.
    const struct
    {
        const char* szThread;
        const char* szShared;
        const char* szUnicode;
        std::string strExpected;
    } c_acase[] = {
        {strA.c_str(), strB.c_str(), strC.c_str(), strA},
        {"<arguments>a", strB.c_str(), strC.c_str(), strB},
        {"a</arguments>", nullptr, strC.c_str(), strC},
        {nullptr, "<arguments>", strC.c_str(), strC},
        {nullptr, nullptr, "</arguments><argument>", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& readcase : c_acase)
    {
        OsTestEnv envThread(strThread.c_str(), readcase.szThread);
        OsTestEnv envShared(c_szShared, readcase.szShared);
        OsTestEnv envUnicode(c_szUnicode, readcase.szUnicode);
        SStrCpy(s_szOsServicesArguments, sizeof(s_szOsServicesArguments), "previous");
        // A null buffer with size 0 means the process-wide buffer. When no variable holds a valid
        // text, that buffer must be emptied, so "previous" may not remain.
        EXPECT_EQ(readcase.strExpected.empty() ? OS_STS_NOTFOUND : OS_STS_SUCCESS,
                  OsServicesArgumentsRead(nullptr, 0));
        EXPECT_EQ(readcase.strExpected, s_szOsServicesArguments);
        // Into a buffer of the caller's: a text that does not fit is refused, not cut.
        char szSmall[16] = "x";
        // The shortest valid text here has 24 characters and szSmall has room for 15, so in each
        // case the preset "x" has to give way to an empty string.
        OsServicesArgumentsRead(szSmall, sizeof(szSmall));
        EXPECT_STREQ("", szSmall);
    }
}

TEST_F(Arguments, DisableSwitchLeavesNothingToInherit)
{
    const std::string strText = "<arguments>a</arguments>";
    const std::string strThread = ThreadVariable();
    // Both values switch the hand-over off, so characters after the 1 do not matter.
    for (const char* szSwitch : {"1", "1yes"})
    {
        OsTestEnv envDisabled(c_szDisabled, szSwitch);
        OsTestEnv envThread(strThread.c_str(), strText.c_str());
        OsTestEnv envShared(c_szShared, strText.c_str());
        OsTestEnv envUnicode(c_szUnicode, strText.c_str());
        EXPECT_EQ(OS_STS_NOTFOUND, OsServicesArgumentsRead(nullptr, 0));
        EXPECT_STREQ("", s_szOsServicesArguments);
        // The count includes names that begin like the shared one, so 0 means the disable switch
        // itself has been removed too, along with the three variables that carried a text.
        EXPECT_EQ(0, ArgumentsVariables()) << szSwitch;
    }
    // "0" leaves the hand-over on, and the read finds the shared text as usual.
    OsTestEnv envDisabled(c_szDisabled, "0");
    OsTestEnv envShared(c_szShared, strText.c_str());
    EXPECT_EQ(OS_STS_SUCCESS, OsServicesArgumentsRead(nullptr, 0));
    EXPECT_EQ(strText, s_szOsServicesArguments);
}

// Run by the test below as its child (through GTEST_FILTER): writes the shared text it
// inherited and what a read finds into the file named by OS_TEST_ECHO.
TEST(ArgumentsChild, Echo)
{
    // This test stays outside the Arguments fixture on purpose of its input: SetUp there would
    // remove the inherited variables before they could be written out.
    const std::string strOut = OsTestEnvValue("OS_TEST_ECHO");
    if (strOut.empty())
    {
        GTEST_SKIP() << "only as a child";
    }
    char szRead[OS_ARGUMENTS_SIZE];
    OsServicesArgumentsRead(szRead, sizeof(szRead));
    // Binary mode keeps the line feeds of the text as they are, and null characters separate the
    // three parts because the text cannot contain them. The temporary stream is closed at the end
    // of the statement, so the file is complete before the child ends.
    std::ofstream(strOut, std::ios::binary)
        << Env(c_szShared) << '\0' << Env(c_szUnicode) << '\0' << szRead;
}

TEST_F(Arguments, SpawnedChildInheritsThePublishedText)
{
    OsTestDir dir;
    const std::string strEcho = dir.Join("echo");
    // The child is this same program and inherits the filter, so it runs the echo test alone.
    OsTestEnv envFilter("GTEST_FILTER", "ArgumentsChild.Echo");
    OsTestEnv envEcho("OS_TEST_ECHO", strEcho.c_str());
    ASSERT_EQ(OS_STS_SUCCESS, OsServicesArgumentsBuild("/l", "m", "2", "/r", false));
    // Nothing here calls OsServicesArgumentsPublish, yet the child must find the text, so
    // publishing has to happen as part of Spawn.
    const std::string strText = s_szOsServicesArguments;
    COsThread osthread;
    ASSERT_EQ(OS_STS_SUCCESS, osthread.Spawn(0, OsTestSelfPath().c_str(), "child", nullptr));
    ASSERT_EQ(OS_STS_SUCCESS, osthread.WaitSpawned(c_lPatienceMs));
    // The third part is what the child's own read found. The per-thread name is built from the
    // child's ids there, so the read falls through to the shared variable.
    EXPECT_EQ(strText + '\0' + strText + '\0' + strText, OsTestReadFile(strEcho));
}

TEST_F(Arguments, InterfaceOpenWithoutItsTagChangesNothing)
{
    OsTestEnv envShared(c_szShared, "<arguments>host</arguments>");
    SStrCpy(s_szOsServicesArguments, sizeof(s_szOsServicesArguments), "previous");
    // A null context, an empty one, and one that refuses inheritance and names a caller but lacks
    // the interfaceopen tag. Without that tag the other tags have no effect.
    for (const char* szContext : {static_cast<const char*>(nullptr), "",
                                  "<inherit>false</inherit><callername>x</callername>"})
    {
        OsServicesInterfaceOpen(szContext);
        EXPECT_STREQ("previous", s_szOsServicesArguments);
        EXPECT_FALSE(s_bOsServicesArgumentsOwner);
        // The one variable is the host's, still in place, and nothing was published beside it.
        EXPECT_EQ(1, ArgumentsVariables());
    }
}

TEST_F(Arguments, ApplicationAndDriverBuildFromTheirConfiguration)
{
    OsTestDir dir;
    OsTestEnv envAppData("TRQ_APPDATADIR", dir.Path().c_str());
    // With the debug variable unset the level in the expected texts below is 0.
    OsTestEnv envDebug("TRQ_DEBUG", nullptr);
    for (const char* szEntity : {"application", "dll", "driver"})
    {
        OsTestServices run(Identity("argsapp", szEntity));
        ASSERT_NE(nullptr, s_poscfg);
        const bool bDriver = std::strcmp(szEntity, "driver") == 0;
        // Only the driver reports its real model directory as the model. For "application" and
        // "dll" the tag must be empty, and the text built from it then has no logmodel line.
        const std::string strModel =
            bDriver ? s_poscfg->GetValue(1, OS_CFGTAG_MODELDIRECTORYREAL) : std::string();
        EXPECT_EQ(strModel, s_poscfg->GetValue(1, OS_CFGTAG_MODELDIRECTORY)) << szEntity;
        const std::string strRoot = s_poscfg->GetValue(1, OS_CFGTAG_ROOTPATH);
        const std::string strLog = s_poscfg->GetValue(1, OS_CFGTAG_LOGDIRECTORY);
        EXPECT_EQ(strModel.empty() ? Text(strRoot, strLog, 0, "argsapp", false)
                                   : TextWithModel(strRoot, strLog, strModel, 0, "argsapp", false),
                  s_szOsServicesArguments)
            << szEntity;
        EXPECT_TRUE(s_bOsServicesArgumentsOwner);
    }
    // A program of no known entity has nothing to hand over.
    OsTestServices run(Identity("argsapp", "Application"));
    EXPECT_STREQ("", s_szOsServicesArguments);
}

TEST_F(Arguments, StopLeavesNoArgumentsVariableAndKeepsTheRoot)
{
    OsTestDir dir;
    OsTestEnv envAppData("TRQ_APPDATADIR", dir.Path().c_str());
    // Differs from the shared name in case and has a suffix of its own, to show that the removal
    // at the stop goes by prefix and ignores case.
    OsTestEnv envMixed("Trq_OsServicesArguments_Other", "x");
    {
        OsTestServices run(Identity("argsapp", "application"));
        ASSERT_EQ(OS_STS_SUCCESS, OsServicesArgumentsPublish());
        // The per-thread, narrow and wide variables plus the mixed-case one set above.
        EXPECT_EQ(4, ArgumentsVariables());
        // Set while the services run, so the check after the block can tell that the stop cleared
        // the text but not the root.
        SStrCpy(s_szRootPath, sizeof(s_szRootPath), "/kept");
    }
    EXPECT_EQ(0, ArgumentsVariables());
    EXPECT_STREQ("", s_szOsServicesArguments);
    EXPECT_STREQ("/kept", s_szRootPath);
}

TEST_F(Arguments, InterfaceOpenKeepsTheHostsArgumentsUnlessTheContextRefusesThem)
{
    OsTestDir dir;
    OsTestEnv envAppData("TRQ_APPDATADIR", dir.Path().c_str());
    const std::string strHost = "<arguments>host</arguments>";
    const std::string strThread = ThreadVariable();
    // Only a value of false refuses the host's text. A missing tag, "true" and even "no" all keep
    // it, and the process does not become the owner.
    for (const char* szInherit : {"", "<inherit>true</inherit>", "<inherit>no</inherit>"})
    {
        OsTestEnv envShared(c_szShared, strHost.c_str());
        OsServicesInterfaceOpen((std::string("<interfaceopen>") + szInherit).c_str());
        EXPECT_EQ(strHost, s_szOsServicesArguments) << szInherit;
        EXPECT_FALSE(s_bOsServicesArgumentsOwner);
    }

    OsTestEnv envShared(c_szShared, strHost.c_str());
    OsTestEnv envThread(strThread.c_str(), strHost.c_str());
    // "FALSE" works in capitals too. The other tags stand after the closed interfaceopen tag and
    // are still found, so they need not be nested in it.
    OsServicesInterfaceOpen("<interfaceopen></interfaceopen><inherit>FALSE</inherit>"
                            "<callername>scanapp</callername><logging>on</logging>");
    const std::string strRoot = Join(dir.Path(), "trq_corva");
    const std::string strModelDirectory = ModelDirectory();
    const std::string strModel = LastComponent(strModelDirectory);
    const std::string strAbove = LastComponent(Parent(strModelDirectory));
    const std::string strText = s_szOsServicesArguments;
    const std::string strLogPath = Tag(strText, "logpath");
    // The log path is the root, then the name above the model, the model, the caller's name from
    // the context, and a last component that starts with "log.".
    const std::string strLogBase =
        Join(Join(Join(Join(strRoot, strAbove), strModel), "scanapp"), "log.");
    ASSERT_EQ(strLogBase, strLogPath.substr(0, strLogBase.size())) << strText;
    // Only the length of what follows "log." is checked, and the expected text below therefore
    // takes the log path from the result itself.
    EXPECT_EQ(17u, strLogPath.size() - strLogBase.size()) << strLogPath;
    // The root carries "trq_corva" twice, once from the data directory and once below it. Logging
    // "on" gives level 1. The unique name stays "caller", since the context's callername goes into
    // the log path only.
    EXPECT_EQ(TextWithModel(Join(strRoot, "trq_corva"), strLogPath, strModel, 1, "caller", true),
              strText);
    EXPECT_TRUE(s_bOsServicesArgumentsOwner);
    // The thread's own text was withdrawn and the new one published in its place.
    EXPECT_EQ(strText, Env(strThread));
    EXPECT_EQ(strText, Env(c_szShared));
    EXPECT_EQ(strText, Env(c_szUnicode));
}

TEST_F(Arguments, InterfaceOpenTakesTheDebugKeyOnlyAtALineStart)
{
    OsTestDir dir;
    OsTestEnv envAppData("TRQ_APPDATADIR", dir.Path().c_str());
    const std::string strModelDirectory = ModelDirectory();
    const std::string strCallerDirectory =
        Join(Join(Join(Join(dir.Path(), "trq_corva"), LastComponent(Parent(strModelDirectory))),
                  LastComponent(strModelDirectory)),
             "zavo");
    // The directory must exist before the stream below can create the profile in it. "zavo" is the
    // component used when the context names no caller.
    ASSERT_EQ(OS_STS_SUCCESS, OsFileCreateDirectory(strCallerDirectory.c_str(), nullptr));
    const std::string strProfile = Join(strCallerDirectory, "const.ini");
    // The key begins after 7 + 130 + 1 = 138 bytes, at the start of a line but too far into the
    // file to be found.
    const std::string strFar = "[main]\n" + std::string(130, ';') + "\ndebug=8\n";
    // A nonzero key at a line start wins over the context, even over logging "off", and its case
    // does not matter. A lone carriage return also starts a line. "nodebug=5", "[main] debug=5"
    // and "debug = 5" are not taken as the key, and a 0 does not count, so the context decides
    // there. In the context, "off" gives 0 even beside a logginglevel of 3.
    const struct
    {
        std::string strProfile;
        const char* szContext;
        int iLevel;
    } c_acase[] = {
        {"debug=7\n", "<logging>off</logging>", 7},
        {"[main]\r\nDEBUG=9\r\n", "", 9},
        {"[main]\rDebug=12", "", 12},
        {"nodebug=5\n", "<logging>on</logging>", 1},
        {"[main] debug=5\n", "<logginglevel>3</logginglevel>", 3},
        {"debug = 5\n", "<logging>off</logging><logginglevel>3</logginglevel>", 0},
        {"debug=0\n", "<logging>on</logging>", 1},
        {strFar, "", 0}, // beyond the bytes looked at
    };
    for (const auto& debugcase : c_acase)
    {
        std::ofstream(strProfile, std::ios::binary | std::ios::trunc) << debugcase.strProfile;
        // The case before published its text. If it stayed, this open would inherit it, as a
        // context without a refusal does, and would not look at the new profile.
        OsServicesArgumentsRemoveAll();
        s_szOsServicesArguments[0] = '\0';
        OsServicesInterfaceOpen((std::string("<interfaceopen>") + debugcase.szContext).c_str());
        EXPECT_EQ(std::to_string(debugcase.iLevel), Tag(s_szOsServicesArguments, "loglevel"))
            << debugcase.strProfile << debugcase.szContext;
    }
}

TEST_F(Arguments, InterfaceOpenRefusesACallerNameThatIsNoPlainComponent)
{
    OsTestDir dir;
    OsTestEnv envAppData("TRQ_APPDATADIR", dir.Path().c_str());
    // Names that would leave the directory or add a level, and one with a colon. None may reach
    // the log path.
    for (const char* szCaller : {"../up", "a/b", "..", "x:y"})
    {
        OsTestLog log;
        OsServicesArgumentsRemoveAll();
        OsServicesInterfaceOpen(
            (std::string("<interfaceopen><callername>") + szCaller + "</callername>").c_str());
        // A refused name does not fail the open: "zavo" takes its place in the path and the log
        // records the refusal.
        const std::string strLogPath = Tag(s_szOsServicesArguments, "logpath");
        EXPECT_NE(std::string::npos,
                  strLogPath.find(std::string(1, OS_PATH_SEP) + "zavo" + OS_PATH_SEP + "log."))
            << strLogPath;
        EXPECT_TRUE(log.Contains("callername refused...")) << szCaller;
    }
}

TEST_F(Arguments, UtilityWithoutCallerLogsBelowItsRootAndPublishes)
{
    OsTestDir dir;
    OsTestEnv envAppData("TRQ_APPDATADIR", dir.Path().c_str());
    OsTestEnv envDebug("TRQ_DEBUG", nullptr);
    const std::string strRoot = Join(dir.Path(), "trq_corva");
    const std::string strModel = LastComponent(ModelDirectory());
    // Unlike an interface open, the utility has no component above the model in this path, and the
    // last one is plain "log" without a suffix.
    const std::string strLogPath = Join(Join(Join(strRoot, strModel), "zavo"), "log");
    OsTestServices run(Identity("argsutil", "utility"));
    ASSERT_NE(nullptr, s_poslog);
    EXPECT_EQ(TextWithModel(strRoot, strLogPath, strModel, 0, "argsutil", false),
              s_szOsServicesArguments);
    // Starting the services is enough to publish for a utility, as the test makes no publish call
    // itself.
    EXPECT_EQ(s_szOsServicesArguments, Env(c_szShared));
    EXPECT_TRUE(s_bOsServicesArgumentsOwner);
    char szLogFile[OS_PATH_SIZE] = "";
    s_poslog->GetLogFilename(szLogFile, sizeof(szLogFile));
    // The log file lies in a directory named after the program below the log path, and its name
    // joins the program's name and the model.
    EXPECT_EQ(Join(Join(strLogPath, "argsutil"), "argsutil_" + strModel + ".log"), szLogFile);
    // Its own root is no caller's: a later start of the process derives its root anew.
    EXPECT_STREQ("", s_szRootPath);
    EXPECT_STREQ("argsutil", s_szCallersUniqueName);
}

TEST_F(Arguments, ApputilityTakesItsCallersArguments)
{
    OsTestDir dir;
    OsTestEnv envAppData("TRQ_APPDATADIR", dir.Path().c_str());
    OsTestEnv envDebug("TRQ_DEBUG", nullptr);
    const std::string strLogPath = dir.Join("logs");
    const std::string strModel = LastComponent(ModelDirectory());
    // Only an absolute root without ".." is taken from the caller. Empty, relative and climbing
    // roots leave s_szRootPath empty, while the rest of the caller's text is still used.
    const struct
    {
        std::string strRoot;
        std::string strExpected;
    } c_acase[] = {
        {dir.Join("given"), dir.Join("given")},
        {"", ""},
        {OsTestNative("relative/root"), ""},
        {OsTestNative(dir.Path() + "/../escape"), ""},
    };
    for (const auto& rootcase : c_acase)
    {
        const std::string strCaller =
            TextWithModel(rootcase.strRoot, strLogPath, "mdl", 9, "host", false);
        OsTestEnv envShared(c_szShared, strCaller.c_str());
        // The root outlives a stop, so without this the first case's root would still be there
        // when a later case expects an empty one.
        s_szRootPath[0] = '\0';
        {
            OsTestServices run(Identity("argsapp", "apputility"));
            ASSERT_NE(nullptr, s_poslog);
            // The caller's text is kept as received, not rebuilt, even when its root was refused.
            EXPECT_EQ(strCaller, s_szOsServicesArguments);
            EXPECT_FALSE(s_bOsServicesArgumentsOwner);
            EXPECT_EQ(9u, s_poslog->GetDebug());
            EXPECT_STREQ("host", s_szCallersUniqueName);
            char szLogFile[OS_PATH_SIZE] = "";
            s_poslog->GetLogFilename(szLogFile, sizeof(szLogFile));
            // The caller supplies the log directory and the level, but the file is named after
            // this program and its own model, not after "host" or "mdl".
            EXPECT_EQ(Join(Join(strLogPath, "argsapp"), "argsapp_" + strModel + ".log"), szLogFile);
        }
        // The caller's root survives the stop.
        EXPECT_EQ(rootcase.strExpected, s_szRootPath) << rootcase.strRoot;
    }
}
