// Spawning refuses what can not be run or does not fit before anything starts; integrity names.
#include <gtest/gtest.h>

#include <string>

#include "os_costhread.h"
#include "os_costhreadimpl.h"
#include "os_testutil.h"

// Covers two kinds of refusal, a missing or unusable program and text too long for the command
// buffer, and checks that neither leaves a process behind.
TEST(Spawn, RefusedCalls)
{
    OsTestLog log;
    // Three ways to be too long: a program name of 300 characters, 300 separate words that come to
    // 600 characters, and, further down, five arguments of 2000 each.
    const std::string strLong(300, 'p');
    std::string strManyWords;
    for (int i = 0; i < 300; ++i)
    {
        strManyWords += "w ";
    }
    const std::string strHuge(2000, 'h');
    const struct
    {
        int32_t lFlags;
        const char* szProgram;
        const char* szArg0;
        const char* szArgument;
        const char* szMessage;
    } c_acase[] = {
        {0, nullptr, "x", nullptr, "Spawn: a_szProgram is NULL..."},
        {0, "/bin/sh", nullptr, nullptr, "Spawn: a_szArg0 is NULL..."},
        {0, "/nonexistent/tool", "tool", nullptr, "Spawn: Failed to spawn...</nonexistent/tool>"},
        {0, "", "tool", nullptr, "Spawn: Failed to spawn...<>"},
        {0, strLong.c_str(), "x", nullptr, "Spawn: command does not fit...<ppp"},
        {OS_SPAWN_NOQUOTES, "/bin/sh", "sh", strManyWords.c_str(),
         "Spawn: command does not fit...</bin/sh>"}};
    for (const auto& refused : c_acase)
    {
        COsThread osthread;
        EXPECT_EQ(OS_STS_FAIL, osthread.Spawn(refused.lFlags, refused.szProgram, refused.szArg0,
                                              refused.szArgument, nullptr))
            << refused.szMessage;
        EXPECT_TRUE(log.Contains(refused.szMessage)) << refused.szMessage;
        // No process was started, so its id reads 0 and waiting for it succeeds at once.
        EXPECT_EQ(0u, osthread.GetSpawnedProcess());
        EXPECT_EQ(OS_STS_SUCCESS, osthread.WaitSpawned(0));
    }
    // Texts beyond the command buffer are refused, not cut.
    COsThread osthread;
    EXPECT_EQ(OS_STS_FAIL,
              osthread.Spawn(0, "/bin/sh", "sh", strHuge.c_str(), strHuge.c_str(), strHuge.c_str(),
                             strHuge.c_str(), strHuge.c_str(), nullptr));

    COsThread osthreadBroken;
    COsThreadImpl* pimpl = osthreadBroken.m_posthreadimpl;
    // Taking the implementation away lets the null checks be reached. The pointer is kept and put
    // back at the end, so that the destructor finds what the constructor made.
    osthreadBroken.m_posthreadimpl = nullptr;
    EXPECT_EQ(OS_STS_FAIL, osthreadBroken.Spawn(0, "/bin/sh", "sh", nullptr));
    EXPECT_TRUE(log.Contains("Spawn: m_posthreadimpl is NULL..."));
    EXPECT_EQ(0u, osthreadBroken.GetSpawnedProcess());
    // Fails here, whereas an intact object with no process reports success.
    EXPECT_EQ(OS_STS_FAIL, osthreadBroken.WaitSpawned(0));
    EXPECT_FALSE(osthreadBroken.IsSpawnedRunning());
    osthreadBroken.KillSpawned();
    EXPECT_TRUE(log.Contains("m_posthreadimpl is null..."));
    osthreadBroken.m_posthreadimpl = pimpl;
}

TEST(Integrity, Names)
{
    // Values outside the range 0 to 7, such as 8 and -1, give the same text as 0, so a caller gets
    // a printable name for them too.
    const struct
    {
        int32_t lIntegrity;
        const char* szName;
    } c_aname[] = {{0, "undefined"}, {1, "protected-low"},  {2, "low"},  {3, "protected-medium"},
                   {4, "medium"},    {5, "protected-high"}, {6, "high"}, {7, "last"},
                   {8, "undefined"}, {-1, "undefined"}};
    for (const auto& name : c_aname)
    {
        EXPECT_STREQ(name.szName,
                     OsThreadGetIntegrityName(static_cast<EOSTHREADINTEGRITY>(name.lIntegrity)));
    }
}
