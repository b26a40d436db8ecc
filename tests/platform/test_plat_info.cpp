// Info section: the facts are the machine's record with the figures of now, clocks beyond the
// record are read anew, and the identification instruction answers zeros above its highest leaf.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "test_plat.h"

TEST(PlatInfo, FactsAreTheMachinesWithTheFiguresOfNow)
{
    OsPlatSystemFacts machine = {};
    ASSERT_TRUE(OsPlatMachineFactsGet(&machine));
    EXPECT_EQ(0u, machine.u64ProcessAffinity);
    EXPECT_EQ(0, machine.i64AvailablePhysical);
    OsPlatSetLastError(1);
    OsPlatSystemFacts facts = {};
    ASSERT_TRUE(OsPlatSystemFactsGet(&facts));
    EXPECT_EQ(0, OsPlatGetLastError());
    EXPECT_EQ(machine.lProcessors, facts.lProcessors);
    EXPECT_EQ(machine.u64SystemAffinity, facts.u64SystemAffinity);
    EXPECT_EQ(machine.lMhz, facts.lMhz);
    EXPECT_EQ(machine.i64TotalPhysical, facts.i64TotalPhysical);
    uint64_t u64Process = 0;
    ASSERT_TRUE(OsPlatAffinityGet(&u64Process, nullptr));
    EXPECT_NE(0u, facts.u64ProcessAffinity);
    EXPECT_EQ(u64Process, facts.u64ProcessAffinity);
    EXPECT_GT(facts.i64AvailablePhysical, 0);
    EXPECT_LE(facts.i64AvailablePhysical, facts.i64TotalPhysical);
    EXPECT_GT(facts.i64AvailableVirtual, 0);
    EXPECT_LE(facts.i64AvailableVirtual, facts.i64TotalVirtual);
    EXPECT_GE(facts.lMemoryLoad, 0);
    EXPECT_LE(facts.lMemoryLoad, 100);
}

TEST(PlatInfo, ClocksBeyondTheRecordAreReadAnew)
{
    // More processors than the record keeps: read from the system, -1 where it names none.
    std::vector<int32_t> vlMhz(300, 0);
    OsPlatCpuMhzGet(vlMhz.data(), static_cast<int32_t>(vlMhz.size()));
    EXPECT_EQ(-1, vlMhz.back());
    int32_t lKept = 0;
    OsPlatCpuMhzGet(&lKept, 1);
    EXPECT_EQ(lKept < 0, vlMhz[0] < 0);
    OsPlatSystemFacts machine = {};
    ASSERT_TRUE(OsPlatMachineFactsGet(&machine));
    EXPECT_EQ(lKept < 0 ? 0 : lKept, machine.lMhz);
}

TEST(PlatInfo, CpuidAnswersZerosAboveItsHighestLeaf)
{
    uint32_t au32Regs[4] = {1, 1, 1, 1};
#if defined(__x86_64__) || defined(__i386__)
    ASSERT_TRUE(OsPlatCpuid(0, 0, au32Regs));
    const uint32_t u32Highest = au32Regs[0];
    EXPECT_NE(0u, au32Regs[1]) << "the vendor's name";
    ASSERT_TRUE(OsPlatCpuid(u32Highest + 1, 0, au32Regs));
#else
    EXPECT_FALSE(OsPlatCpuid(0, 0, au32Regs));
#endif
    for (uint32_t u32Reg : au32Regs)
    {
        EXPECT_EQ(0u, u32Reg);
    }
}
