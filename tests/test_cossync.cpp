/*
 * Checks a spin lock kept in one caller-owned 32-bit word, where 0 is free and 1 is taken. Trying
 * a taken word reports busy without changing it, release does not depend on which thread took the
 * lock, and four contending threads lose no increment of a plain counter.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "os_cossync.h"

TEST(SpinLock, TryLockTakesAFreeWordAndRefusesATakenOne)
{
    volatile int32_t lLock = 0;
    EXPECT_EQ(OS_STS_SUCCESS, OsSpinTryLock(&lLock));
    EXPECT_EQ(1, lLock);
    EXPECT_EQ(OS_STS_BUSY, OsSpinTryLock(&lLock));
    EXPECT_EQ(1, lLock);
    OsSpinUnlock(&lLock);
    EXPECT_EQ(0, lLock);
    OsSpinUnlock(&lLock); // releasing a free word leaves it free
    EXPECT_EQ(0, lLock);
}

TEST(SpinLock, AnyThreadMayReleaseTheLock)
{
    volatile int32_t lLock = 0;
    OsSpinLock(&lLock);
    std::thread([&] { OsSpinUnlock(&lLock); }).join();
    EXPECT_EQ(OS_STS_SUCCESS, OsSpinTryLock(&lLock));
}

TEST(SpinLock, GuardsACounterAcrossThreads)
{
    static volatile int32_t s_lLock; // static storage: a zero word is a free lock
    int64_t i64Counter = 0;
    const int32_t lThreads = 4;
    const int32_t lRounds = 250000;
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < lThreads; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int32_t l = 0; l < lRounds; ++l)
                {
                    OsSpinLock(&s_lLock);
                    // The counter is not atomic, so two threads inside the lock at once could lose
                    // increments and miss 4 * 250000 = 1000000.
                    ++i64Counter;
                    OsSpinUnlock(&s_lLock);
                }
            });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(static_cast<int64_t>(lThreads) * lRounds, i64Counter);
}
