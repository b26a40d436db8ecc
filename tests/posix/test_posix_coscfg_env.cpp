// The environment's reads and writes where the POSIX layer's heap refuses or records its blocks.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "os_coscfg.h"
#include "os_plat.h"
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

// The heap requests of the code under test: their count and the last size, in bytes.
size_t s_sizeCallocs = 0;
size_t s_sizeCallocBytes = 0;

void* CallocRecorded(size_t a_sizeCount, size_t a_sizeBytes)
{
    ++s_sizeCallocs;
    s_sizeCallocBytes = a_sizeCount * a_sizeBytes;
    return std::calloc(a_sizeCount, a_sizeBytes);
}

void* CallocRefused(size_t a_sizeCount, size_t a_sizeBytes)
{
    ++s_sizeCallocs;
    s_sizeCallocBytes = a_sizeCount * a_sizeBytes;
    errno = ENOMEM;
    return nullptr;
}

// Replaces the heap of the system-call table until the end of the scope.
class HeapRun
{
public:
    explicit HeapRun(void* (*a_pfnCalloc)(size_t, size_t))
    {
        s_sizeCallocs = 0;
        s_sizeCallocBytes = 0;
        g_osposixsys.pfnCalloc = a_pfnCalloc;
    }

private:
    OsTestSysGuard m_sysguard;
};

} // namespace

TEST(GetEnv, CapacitiesBeyondThirtyTwoBitsAreLimitedNotCut)
{
    if (sizeof(size_t) < sizeof(uint64_t))
    {
        GTEST_SKIP() << "needs capacities of 4 GiB and more";
    }
    // One character of three bytes: a capacity cut to its low 32 bits (0 or 3) refuses it, and
    // so it does the default.
    OsTestEnv env("OSTEST_WIDE", "\xe2\x82\xac");
    OsTestEnv envAbsent("OSTEST_ABSENT", nullptr);
    const size_t c_size4GiB = static_cast<size_t>(UINT64_C(1) << 32);
    // The wide buffer: one unit more than the most the converter can take.
    const size_t c_sizeWideBytes = (static_cast<size_t>(INT32_MAX) + 1) * sizeof(char16_t);
    for (const size_t sizeBytes : {c_size4GiB, c_size4GiB + 3, SIZE_MAX / 2, SIZE_MAX})
    {
        for (const bool bUtf8 : {false, true})
        {
            HeapRun heap(CallocRecorded);
            char szValue[16] = "untouched";
            EXPECT_EQ(OS_STS_SUCCESS, GetEnv("OSTEST_WIDE", "dflt", sizeBytes, szValue, bUtf8))
                << sizeBytes << " " << bUtf8;
            EXPECT_STREQ("\xe2\x82\xac", szValue);
            EXPECT_EQ(bUtf8 ? c_sizeWideBytes : 0u, s_sizeCallocBytes);
            EXPECT_EQ(OS_STS_SUCCESS, GetEnv("OSTEST_ABSENT", "dflt", sizeBytes, szValue, bUtf8))
                << sizeBytes << " " << bUtf8;
            EXPECT_STREQ("dflt", szValue);
        }
    }
    // Messages show a capacity as it was given.
    OsTestLog log;
    HeapRun heap(CallocRefused);
    char szValue[16] = "untouched";
    EXPECT_EQ(OS_STS_NOMEMORY, GetEnv("OSTEST_WIDE", "dflt", c_size4GiB, szValue, true));
    EXPECT_STREQ("untouched", szValue);
    EXPECT_TRUE(log.Contains("calloc failed...<OSTEST_WIDE> 4294967296")) << log.Text();
}

TEST(EnvHeap, RefusedBlocksFailTheUtf8ReadAndWrite)
{
    OsTestEnv env("OSTEST_SHORT", "value");
    OsTestEnv envSet("OSTEST_SET", nullptr);
    OsTestLog log;
    HeapRun heap(CallocRefused);
    char szValue[16] = "untouched";
    OsPlatSetLastError(5);
    EXPECT_EQ(OS_STS_NOMEMORY, GetEnv("OSTEST_SHORT", "dflt", 8, szValue, true));
    EXPECT_EQ(2u * (8 + 1), s_sizeCallocBytes);
    EXPECT_STREQ("untouched", szValue);
    EXPECT_EQ(0, OsPlatGetLastError());
    EXPECT_TRUE(log.Contains("calloc failed...<OSTEST_SHORT> 8"));
    // The narrow read needs no heap.
    EXPECT_EQ(OS_STS_SUCCESS, GetEnv("OSTEST_SHORT", "dflt", 8, szValue, false));
    EXPECT_STREQ("value", szValue);

    EXPECT_EQ(OS_STS_NOMEMORY, SetEnvUtf8("OSTEST_SET", "gr\xc3\xbc\xc3\x9f"));
    EXPECT_TRUE(log.Contains("calloc failed...<OSTEST_SET> <gr\xc3\xbc\xc3\x9f>"));
    EXPECT_FALSE(OsTestEnvHas("OSTEST_SET"));
    // Deleting needs no heap.
    SetEnv("OSTEST_SET", "x");
    EXPECT_EQ(OS_STS_SUCCESS, SetEnvUtf8("OSTEST_SET", nullptr));
    EXPECT_FALSE(OsTestEnvHas("OSTEST_SET"));
}
