// Mem section: zero-filled heap blocks, movable global blocks behind their handles, and committed
// pages of whole page size that can be made read-only.
#include <gtest/gtest.h>

#include <cstring>

#include "test_plat.h"

namespace
{

// Stops at the first byte that is not zero; a size of 0 answers true without reading the pointer.
bool AllZero(const void* a_pv, size_t a_sizeBytes)
{
    const unsigned char* pby = static_cast<const unsigned char*>(a_pv);
    for (size_t size = 0; size < a_sizeBytes; ++size)
    {
        if (pby[size] != 0)
        {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(PlatMem, PagesAndGranularity)
{
    const uint32_t u32Page = OsPlatMemPageSize();
    ASSERT_GT(u32Page, 0u);
    // A power of two shares no bit with the number before it: 4096 & 4095 is 0, while 6144 & 6143
    // would leave 4096.
    EXPECT_EQ(0u, u32Page & (u32Page - 1));
    EXPECT_EQ(0u, OsPlatMemGranularity() % u32Page);

    size_t sizeRegion = 0;
    // One byte more than a page forces rounding up: with pages of 4096 bytes, 4097 are asked for
    // and sizeRegion comes back as 8192. The later calls use that rounded size.
    void* pvRegion = OsPlatMemVirtualAlloc(u32Page + 1, &sizeRegion);
    ASSERT_NE(nullptr, pvRegion);
    EXPECT_EQ(2u * u32Page, sizeRegion);
    EXPECT_TRUE(AllZero(pvRegion, sizeRegion));
    std::memset(pvRegion, 0x5A, sizeRegion);
    EXPECT_TRUE(OsPlatMemVirtualProtect(pvRegion, sizeRegion, true));
    EXPECT_EQ(0x5A, static_cast<unsigned char*>(pvRegion)[sizeRegion - 1]);
    EXPECT_TRUE(OsPlatMemVirtualProtect(pvRegion, sizeRegion, false));
    // This write would fault on pages still read-only, so it shows that the second protect call
    // made them writable again.
    static_cast<unsigned char*>(pvRegion)[0] = 1;
    EXPECT_TRUE(OsPlatMemVirtualFree(pvRegion, sizeRegion));
}

TEST(PlatMem, HeapAndGlobalBlocksStartZeroFilled)
{
    void* pvHeap = OsPlatMemHeapAlloc(100);
    ASSERT_NE(nullptr, pvHeap);
    EXPECT_TRUE(AllZero(pvHeap, 100));
    OsPlatMemHeapFree(pvHeap);

    for (const bool bMovable : {false, true})
    {
        void* hGlobal = OsPlatMemGlobalAlloc(50, bMovable);
        ASSERT_NE(nullptr, hGlobal);
        EXPECT_GE(OsPlatMemGlobalSize(hGlobal), 50u);
        void* pv = OsPlatMemGlobalLock(hGlobal);
        ASSERT_NE(nullptr, pv);
        if (!bMovable)
        {
            EXPECT_EQ(hGlobal, pv) << "a fixed block's handle is its address";
        }
        EXPECT_TRUE(AllZero(pv, 50));
        std::memset(pv, 1, 50);
        OsPlatMemGlobalUnlock(hGlobal);
        // Locked anew instead of reusing pv, as a movable block's address holds only while it is
        // locked. Byte 49 is the last one asked for.
        EXPECT_EQ(1, static_cast<unsigned char*>(OsPlatMemGlobalLock(hGlobal))[49]);
        OsPlatMemGlobalUnlock(hGlobal);
        OsPlatMemGlobalFree(hGlobal);
    }
}
