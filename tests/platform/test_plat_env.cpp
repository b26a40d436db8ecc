// Env section: one environment, values that do not fit refused with their length, the wide
// interface over the same variables, and the snapshot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "os_testutil.h"
#include "test_plat.h"

TEST(PlatEnv, SetGetUnset)
{
    // Clears the variable whatever the calling shell had set, and puts the old state back at the
    // end, even when an ASSERT leaves the test early.
    OsTestEnv env("OSPLAT_VALUE", nullptr);
    char szValue[32] = "untouched";
    // Starts at 99 so that the zero expected below must have been written by the failing call.
    size_t sizeLength = 99;
    EXPECT_FALSE(OsPlatEnvGet("OSPLAT_VALUE", szValue, sizeof(szValue), &sizeLength));
    EXPECT_EQ(0u, sizeLength);
    ASSERT_TRUE(OsPlatEnvSet("OSPLAT_VALUE", "a=b c"));
    EXPECT_TRUE(OsPlatEnvGet("OSPLAT_VALUE", szValue, sizeof(szValue), &sizeLength));
    EXPECT_STREQ("a=b c", szValue);
    EXPECT_EQ(5u, sizeLength);
    // An empty value is still a set variable: the read succeeds with an empty text, and only the
    // unset makes it fail again.
    ASSERT_TRUE(OsPlatEnvSet("OSPLAT_VALUE", ""));
    EXPECT_TRUE(OsPlatEnvGet("OSPLAT_VALUE", szValue, sizeof(szValue), &sizeLength));
    EXPECT_STREQ("", szValue);
    EXPECT_TRUE(OsPlatEnvUnset("OSPLAT_VALUE"));
    EXPECT_FALSE(OsPlatEnvGet("OSPLAT_VALUE", szValue, sizeof(szValue), &sizeLength));
}

TEST(PlatEnv, AValueThatDoesNotFitIsRefusedWithItsLength)
{
    OsTestEnv env("OSPLAT_LONG", "0123456789");
    // Ten characters need eleven bytes, so this buffer is one short. The refusal empties it and
    // gives the length without the terminator; a caller retries with that length plus one.
    char szValue[10] = "untouched";
    size_t sizeLength = 0;
    EXPECT_FALSE(OsPlatEnvGet("OSPLAT_LONG", szValue, sizeof(szValue), &sizeLength));
    EXPECT_EQ(10u, sizeLength);
    EXPECT_STREQ("", szValue);
    EXPECT_EQ(OS_PLATERROR_TOOLONG, PlatLastErrorKind());
    char16_t wszValue[10];
    size_t sizeUnits = 0;
    // The wide call takes its size and gives its length in char16_t units, not in bytes, again
    // without the terminator.
    EXPECT_FALSE(OsPlatEnvGetWide(u"OSPLAT_LONG", wszValue, 10, &sizeUnits));
    EXPECT_EQ(10u, sizeUnits);
    EXPECT_EQ(OS_PLATERROR_TOOLONG, PlatLastErrorKind());
    // One byte more holds it.
    char szFits[11];
    EXPECT_TRUE(OsPlatEnvGet("OSPLAT_LONG", szFits, sizeof(szFits), &sizeLength));
    EXPECT_STREQ("0123456789", szFits);
}

TEST(PlatEnv, TheWideInterfaceSharesTheVariables)
{
    OsTestEnv env("OSPLAT_WIDE", nullptr);
    // "grüß €" in UTF-16; the narrow side reads it as UTF-8.
    ASSERT_TRUE(OsPlatEnvSetWide(u"OSPLAT_WIDE", u"gr\u00fc\u00df \u20ac"));
    char szValue[32];
    size_t sizeLength = 0;
    ASSERT_TRUE(OsPlatEnvGet("OSPLAT_WIDE", szValue, sizeof(szValue), &sizeLength));
    EXPECT_STREQ("gr\xc3\xbc\xc3\x9f \xe2\x82\xac", szValue);
    ASSERT_TRUE(OsPlatEnvSet("OSPLAT_WIDE", "\xf0\x9f\x98\x80!"));
    char16_t wszValue[8];
    size_t sizeUnits = 0;
    ASSERT_TRUE(OsPlatEnvGetWide(u"OSPLAT_WIDE", wszValue, 8, &sizeUnits));
    // U+1F600 lies above U+FFFF and takes a surrogate pair, so its four UTF-8 bytes become two
    // units and the "!" makes three.
    EXPECT_EQ(3u, sizeUnits);
    EXPECT_EQ(std::u16string(u"\U0001F600!"), std::u16string(wszValue));
}

TEST(PlatEnv, SnapshotHoldsEveryVariableAndCopiesNothingIntoTooSmallABuffer)
{
    OsTestEnv env("OSPLAT_SNAPSHOT", "seen");
    // Without a buffer the call only tells the size needed. Comparing it with the next call's
    // answer relies on nothing changing the environment in between.
    const size_t sizeNeeded = OsPlatEnvSnapshot(nullptr, 0);
    ASSERT_GT(sizeNeeded, 0u);
    std::string strSmall(sizeNeeded - 1, 'u');
    EXPECT_EQ(sizeNeeded, OsPlatEnvSnapshot(strSmall.data(), strSmall.size()));
    // The fill of 'u' would show even a partial copy, since the buffer is just one short.
    EXPECT_EQ(std::string(sizeNeeded - 1, 'u'), strSmall);
    bool bSeen = false;
    for (const std::string& strVariable : OsTestEnvironment())
    {
        bSeen = bSeen || strVariable == "OSPLAT_SNAPSHOT=seen";
    }
    EXPECT_TRUE(bSeen);
}
