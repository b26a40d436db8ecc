/*
 * Pins down what the memory manager shows to its callers: trace lines, counters, table entries and
 * the contents of the memory it hands out. A typical test builds an OsTestMemRun, allocates and
 * frees through it, then compares the captured log and the counters with exact figures; Mark() and
 * Since() cut the log down to what one step wrote. A malloc block is charged its request plus a
 * 64-byte margin, so 100 bytes appear as 164, while external and host memory is charged without
 * it. The host callbacks report through file-level atomics, which a test must reset before relying
 * on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "os_cosmem.h"
#include "os_cosstring.h"
#include "os_plat.h"
#include "os_testcosmem.h"
#include "os_testutil.h"

TEST(MemTrace, AllocationAndFreeLinesAtTheCallersLocation)
{
    OsTestMemRun run;
    void* pv = run.Alloc(100, OS_LOGFLAG_NORMAL, "buf", 77);
    ASSERT_NE(nullptr, pv);
    // The comparison runs over 164 bytes, not 100, because the 64-byte margin behind the request
    // has to be zero as well.
    EXPECT_EQ(0, std::memcmp(pv, std::string(164, '\0').data(), 164)) << "zero-filled, margin too";
    run.Free(pv, OS_LOGFLAG_NORMAL, 78);

    const std::string strText = run.m_log.Text();
    const std::vector<std::string> vstrPlus = OsTestLinesWith(strText, "mem>>> m+");
    const std::vector<std::string> vstrMinus = OsTestLinesWith(strText, "mem>>> m-");
    ASSERT_EQ(1u, vstrPlus.size()) << strText;
    ASSERT_EQ(1u, vstrMinus.size()) << strText;
    // The line numbers 77 and 78 are made up by the test and differ on purpose: the free must be
    // logged at the place that freed the block, not at the place that allocated it. The " +"
    // allows for column padding before the number.
    EXPECT_TRUE(std::regex_search(vstrPlus[0], std::regex("caller +77 "))) << vstrPlus[0];
    EXPECT_TRUE(std::regex_search(vstrMinus[0], std::regex("caller +78 "))) << vstrMinus[0];
    // The message is compared whole, so column widths count too. AC and FC are running totals of
    // allocations and frees, CC and CB the blocks and bytes still held, PB the highest CB so far.
    // After the free CB drops to 0 but PB stays at 164.
    EXPECT_EQ("mem>>> m+   AD:" + OsTestPtr(pv) +
                  "   SZ:164        AC:1       FC:0       CC:1       CB:164        PB:164       "
                  " FN:buf",
              OsTestMessageOf(strText, "mem>>> m+"));
    EXPECT_EQ("mem>>> m-   AD:" + OsTestPtr(pv) +
                  "   SZ:164        AC:1       FC:1       CC:0       CB:0          PB:164       "
                  " FN:",
              OsTestMessageOf(strText, "mem>>> m-"));
}

TEST(MemTrace, NoTraceWithoutDebugButCountersStillKept)
{
    OsTestMemRun run(OS_MEM_METHOD_MALLOC, 0);
    void* pvA = run.Alloc(10);
    void* pvB = run.Alloc(20);
    run.Free(pvA);
    EXPECT_EQ("", run.m_log.Text());
    const OsMemCounters counters = run.Counters();
    // The arguments after the counters are allocations, frees, live blocks and live bytes. Block A
    // (10 + 64 = 74) is gone, so block B alone remains: 20 + 64 = 84.
    OsTestExpectCounters(counters, 2, 1, 1, 84);
    // The peak was reached while both blocks were live: 74 + 84 = 158. The free of the first block
    // must not lower it.
    EXPECT_EQ(158u, counters.u32PeakBytes);
    run.Free(pvB);
}

TEST(MemAlloc, ZeroBytesWarnsTwiceAndIsStillTracked)
{
    OsTestMemRun run;
    void* pv = run.Alloc(0, OS_LOGFLAG_NORMAL, nullptr, 91);
    ASSERT_NE(nullptr, pv);
    const std::string strText = run.m_log.Text();
    EXPECT_NE("", OsTestMessageOf(strText, "mem>>> a_sizetBytes is 0..."));
    const std::vector<std::string> vstr =
        OsTestLinesWith(strText, "mem>>> Error occurred here (we're going to keep going)...");
    ASSERT_EQ(1u, vstr.size()) << strText;
    EXPECT_TRUE(std::regex_search(vstr[0], std::regex("caller +91 "))) << vstr[0];
    // The request of 0 still gets the margin, so the block is recorded with 0 + 64 = 64 bytes. The
    // two spaces after the number keep a longer figure such as 640 from matching.
    EXPECT_NE(std::string::npos, OsTestMessageOf(strText, "mem>>> m+").find("SZ:64  "));
    OsTestExpectCounters(run.Counters(), 1, 0, 1, 64);
    run.Free(pv);
    OsTestExpectCounters(run.Counters(), 1, 1, 0, 0);
}

TEST(MemAlloc, BlocksComeBackZeroFilledWhenTheHeapReusesThem)
{
    // Small blocks are reused by the heap at once, large ones come from a slower path: a dirty
    // block freed just before must not show through either, margin included.
    OsTestMemRun run(OS_MEM_METHOD_MALLOC, 0);
    // With the margin added, 960 becomes 1024 bytes and 961 becomes 1025, so the pair sits on
    // either side of that boundary; 1 and 5000 cover the far ends.
    for (size_t sizeBytes : {size_t{1}, size_t{100}, size_t{960}, size_t{961}, size_t{5000}})
    {
        // A first round alone could pass on fresh memory that happens to be zero. From the second
        // round on, the heap may return the block dirtied and freed in the round before.
        for (int iRound = 0; iRound < 3; ++iRound)
        {
            uint8_t* pb = static_cast<uint8_t*>(run.Alloc(sizeBytes));
            ASSERT_NE(nullptr, pb);
            const size_t sizeGross = sizeBytes + OS_MEM_MARGIN;
            EXPECT_TRUE(std::all_of(pb, pb + sizeGross, [](uint8_t a_b) { return a_b == 0; }))
                << sizeBytes << " bytes, round " << iRound;
            // Dirties the margin along with the requested bytes, so that leftovers in either part
            // would show up in the next round's check.
            std::memset(pb, 0xA5, sizeGross);
            run.Free(pb);
        }
    }
}

TEST(MemAlloc, RequestsTooLargeForTheRecordAreRefused)
{
    OsTestMemRun run;
    // The sizes probe the sum of request and margin. SIZE_MAX - 63 plus 64 wraps to 0, and
    // SIZE_MAX plus 64 wraps to 63, so a check made after the addition would let them through.
    // SIZE_MAX - 64 plus 64 just fits in size_t, 0xFFFFFFFF plus 64 no longer fits in 32 bits, and
    // OS_MEM_MAX_REQUEST + 1 is the first size past the limit.
    const size_t c_asizet[] = {SIZE_MAX,        SIZE_MAX - 63,      SIZE_MAX - 64,
                               size_t{1} << 50, size_t{0xFFFFFFFF}, OS_MEM_MAX_REQUEST + 1};
    for (size_t sizet : c_asizet)
    {
        const size_t sizeMark = run.Mark();
        EXPECT_EQ(nullptr, run.Alloc(sizet)) << sizet;
        const std::string strText = run.Since(sizeMark);
        EXPECT_EQ("mem>>> a_sizetBytes too large..." + std::to_string(sizet),
                  OsTestMessageOf(strText, "too large"));
        EXPECT_EQ(1u, OsTestLinesWith(strText, "mem>>> Error occurred here...").size()) << strText;
    }
    // Refusals must happen before any bookkeeping: after six failed requests even the allocation
    // total is still 0.
    OsTestExpectCounters(run.Counters(), 0, 0, 0, 0);
    EXPECT_TRUE(run.Reports().empty()) << "a refused request is no memory shortage";
}

TEST(MemAlloc, AnUnknownMethodAllocatesNothing)
{
    // The method for externally registered memory is a valid enumerator, but no allocator stands
    // behind it, so a plain request has to fail with the method's number, 5, in the message.
    OsTestMemRun run(OS_MEM_METHOD_EXTERNAL);
    EXPECT_EQ(nullptr, run.Alloc(10));
    EXPECT_TRUE(run.m_log.Contains("mem>>> unrecognized method...5"));
    OsTestExpectCounters(run.Counters(), 0, 0, 0, 0);
    EXPECT_TRUE(run.Reports().empty());
    // Committed pages do not depend on the method.
    void* pv = run.Alloc(10, OS_LOGFLAG_VIRTUAL);
    EXPECT_NE(nullptr, pv);
    run.Free(pv);
}

TEST(MemAlloc, GlobalHeapRecordsTheUsableSizeAndLocksMovableBlocks)
{
    OsTestMemRun run(OS_MEM_METHOD_GLOBALALLOC);
    void* pvFixed = run.Alloc(100);
    ASSERT_NE(nullptr, pvFixed);
    // The global heap may round a block up, so the expected size is asked from the platform
    // instead of being fixed at 164. The trace line and the byte counter must both carry this
    // usable size.
    const size_t sizeUsable = OsPlatMemGlobalSize(pvFixed);
    EXPECT_GE(sizeUsable, 164u);
    EXPECT_NE(std::string::npos, OsTestMessageOf(run.m_log.Text(), "mem>>> g+")
                                     .find("SZ:" + std::to_string(sizeUsable) + " "));
    EXPECT_EQ(sizeUsable, run.Counters().u32CurrentBytes);
    EXPECT_EQ(pvFixed, run.m_osmem.OsMemLock(pvFixed)) << "a fixed block locks to itself";
    run.m_osmem.OsMemUnlock(pvFixed);

    // A movable block is returned as a handle, not as an address. Its bytes can be reached only
    // between OsMemLock and OsMemUnlock, hence the check below that the locked pointer differs
    // from the handle.
    void* hMovable = run.Alloc(100, OS_LOGFLAG_NORMAL | OS_MEM_FLAG_MOVABLE);
    ASSERT_NE(nullptr, hMovable);
    unsigned char* pb = static_cast<unsigned char*>(run.m_osmem.OsMemLock(hMovable));
    ASSERT_NE(nullptr, pb);
    EXPECT_NE(static_cast<void*>(pb), hMovable);
    for (int i = 0; i < 164; ++i)
    {
        // Each byte is checked before it is overwritten, across the request and its margin (100 +
        // 64). ASSERT stops at the first bad index instead of reporting up to 164 failures.
        ASSERT_EQ(0, pb[i]) << i;
        pb[i] = 0xA5;
    }
    // The lock is given back before the free; pb must not be used after this point.
    run.m_osmem.OsMemUnlock(hMovable);
    run.Free(hMovable);
    run.Free(pvFixed);
    OsTestExpectCounters(run.Counters(), 2, 2, 0, 0);
}

TEST(MemAlloc, LockRefusesNullAndItemsThatAreNoGlobalBlocks)
{
    OsTestMemRun run(OS_MEM_METHOD_MALLOC);
    void* pvMalloc = run.Alloc(10);
    void* pvVirtual = run.Alloc(10, OS_LOGFLAG_VIRTUAL);
    // Malloc and virtual items are in the table but have nothing to lock, so each is refused with
    // its type number, 1 or 3. Null gets a message of its own.
    const struct
    {
        void* pv;
        const char* szMessage;
    } c_acase[] = {{nullptr, "mem>>> a_handle is null..."},
                   {pvMalloc, "mem>>> Unrecognized memtype...1"},
                   {pvVirtual, "mem>>> Unrecognized memtype...3"}};
    for (const auto& lockcase : c_acase)
    {
        const size_t sizeMark = run.Mark();
        EXPECT_EQ(nullptr, run.m_osmem.OsMemLock(lockcase.pv));
        EXPECT_EQ(lockcase.szMessage, OsTestMessageOf(run.Since(sizeMark), lockcase.szMessage));
    }
    run.Free(pvMalloc);
    run.Free(pvVirtual);
}

TEST(MemTable, The1025thBlockIsUntrackedAndItsFreeLeavesItAllocated)
{
    OsTestMemRun run(OS_MEM_METHOD_MALLOC, 0);
    std::vector<void*> vpv;
    // Fills the table to its last entry. The untraced run must stay silent up to here, so the
    // messages checked afterwards can only come from the request that finds no slot.
    for (int i = 0; i < OS_MEM_ITEMS; ++i)
    {
        vpv.push_back(run.Alloc(16));
        ASSERT_NE(nullptr, vpv.back());
    }
    EXPECT_EQ("", run.m_log.Text());
    void* pvExtra = run.Alloc(16);
    ASSERT_NE(nullptr, pvExtra);
    EXPECT_TRUE(run.m_log.Contains("mem>>> No free slots..."));
    EXPECT_TRUE(run.m_log.Contains("mem>>> memory manager failed to allocate..."));
    // The extra block is counted although it has no entry: 1025 blocks of 16 + 64 = 80 bytes.
    OsTestExpectCounters(run.Counters(), 1025, 0, 1025, 1025 * 80);

    char achExternal[16];
    // Registering external memory needs a table entry as well, so a full table refuses it. Unlike
    // the allocation above it returns a failure, and the later totals show that it is not counted.
    EXPECT_EQ(OS_STS_FAIL, run.m_osmem.OsMemManage(achExternal, sizeof(achExternal)));
    EXPECT_TRUE(run.m_log.Contains("mem>>> Manage failed...<" + OsTestPtr(achExternal) + ">"));

    run.Free(pvExtra);
    EXPECT_TRUE(run.m_log.Contains("mem>>> Can't find managed item..." + OsTestPtr(pvExtra)));
    // Writes all 80 bytes, request and margin, to show that the failed free left the block alone.
    std::memset(pvExtra, 0x5A, 80); // still allocated
    // The block came from the malloc method and the manager no longer knows it, so the test has to
    // release it itself with the matching std::free.
    std::free(pvExtra);
    for (void* pv : vpv)
    {
        run.Free(pv);
    }
    // The untracked block stays counted: its free never found it.
    OsTestExpectCounters(run.Counters(), 1025, 1024, 1, 80);
}

TEST(MemTable, FreeOfAnUnknownOrNullAddressReleasesNothing)
{
    OsTestMemRun run;
    // From here on the address serves only as a value to look up. It had an entry once, which
    // makes it a different case from a stack address that was never registered.
    void* pvFreed = run.Alloc(10);
    run.Free(pvFreed);
    char achNeverGiven[8];
    const struct
    {
        void* pv;
        std::string strMessage;
    } c_acase[] = {{pvFreed, "mem>>> Can't find managed item..." + OsTestPtr(pvFreed)},
                   {achNeverGiven, "mem>>> Can't find managed item..." + OsTestPtr(achNeverGiven)},
                   {nullptr, "mem>>> Attempt to free a NULL value..."}};
    for (const auto& freecase : c_acase)
    {
        // The first two cases share the wording before the address, so each case looks only at the
        // log text written since this mark.
        const size_t sizeMark = run.Mark();
        run.Free(freecase.pv, OS_LOGFLAG_NORMAL, 85);
        const std::string strText = run.Since(sizeMark);
        EXPECT_EQ(freecase.strMessage, OsTestMessageOf(strText, freecase.strMessage)) << strText;
        const std::vector<std::string> vstr =
            OsTestLinesWith(strText, "mem>>> The error occurred here...");
        ASSERT_EQ(1u, vstr.size()) << strText;
        EXPECT_TRUE(std::regex_search(vstr[0], std::regex("caller +85 "))) << vstr[0];
        // One allocation and one free come from the setup above. A rejected free must leave the
        // totals as they were, or the live count would go below zero.
        OsTestExpectCounters(run.Counters(), 1, 1, 0, 0);
    }
}

TEST(MemTable, NewItemsTakeTheLowestFreeEntryAndDumpFiltersByAddress)
{
    OsTestMemRun run;
    void* apv[3] = {run.Alloc(10), run.Alloc(20), run.Alloc(30)};
    // Opens a gap at index 1 between two live entries. The next allocation has to land there, not
    // at index 3 behind the last one.
    run.Free(apv[1]);
    void* pvNew = run.Alloc(40);

    size_t sizeMark = run.Mark();
    run.m_osmem.OsMemDump(pvNew);
    std::string strText = run.Since(sizeMark);
    EXPECT_EQ(1u, OsTestLinesWith(strText, " s:").size()) << strText;
    // The size shown is 40 + 64 = 104. Entry number, address and size are matched in one string,
    // which ties the new block to the reused index 0001.
    EXPECT_TRUE(run.m_log.Contains("0001       malloc " + OsTestPtr(pvNew) + "(" +
                                   OsTestPtr(pvNew) +
                                   ") s:104 o:0 v:104 f:0000000000000000 m:0000000000000000 <>"));

    sizeMark = run.Mark();
    run.m_osmem.OsMemDump(nullptr);
    strText = run.Since(sizeMark);
    const std::vector<std::string> vstr = OsTestLinesWith(strText, " s:");
    // Three live items in ascending index order: the new block appears between the two older ones,
    // although it was allocated last.
    ASSERT_EQ(3u, vstr.size()) << strText;
    EXPECT_NE(std::string::npos, vstr[0].find("0000       malloc " + OsTestPtr(apv[0])));
    EXPECT_NE(std::string::npos, vstr[1].find("0001       malloc " + OsTestPtr(pvNew)));
    EXPECT_NE(std::string::npos, vstr[2].find("0002       malloc " + OsTestPtr(apv[2])));
    EXPECT_LT(strText.find("OsMemDump begin..."), strText.find("0000 "));
    EXPECT_GT(strText.find("OsMemDump end..."), strText.find("0002 "));
    run.Free(apv[0]);
    run.Free(apv[2]);
    run.Free(pvNew);
}

TEST(MemTable, RandomChurnKeepsEveryItemFindableInItsLowestEntry)
{
    // Registered addresses (never touched) churn through a nearly full table, checked against a
    // model that fills entries by a linear scan from index 0.
    OsTestMemRun run(OS_MEM_METHOD_MALLOC, 0);
    // The position in this array is the expected table index, and nullptr marks a free entry.
    std::array<void*, OS_MEM_ITEMS> apvModel = {};
    // Indices of the occupied entries in no particular order, kept so that a random live item can
    // be picked without searching the model.
    std::vector<int> vlLive;
    // The fixed seed makes the sequence repeatable, so a failure can be reproduced step by step.
    std::mt19937 rng(12345);
    for (int iStep = 0; iStep < 200000; ++iStep)
    {
        // Mostly registrations at first, so the table comes near full, then an even mix.
        const uint32_t u32AllocPercent = iStep < 3000 ? 70 : 50;
        // An empty model forces a registration and a full one forces a free, so the scan below
        // always finds a gap. At 70 percent, 3000 steps would add about 2100 - 900 = 1200 items,
        // more than the table holds, so it fills up during this phase.
        const bool bAlloc =
            vlLive.empty() || (vlLive.size() < apvModel.size() && rng() % 100 < u32AllocPercent);
        if (bAlloc)
        {
            // Derived from the step number, so no address is used twice: step 0 gives 0x10000,
            // step 1 gives 0x10030. A free that finds the wrong entry therefore cannot go
            // unnoticed behind a duplicate.
            void* pv = reinterpret_cast<void*>(uintptr_t{0x10000} + uintptr_t(iStep) * 48);
            ASSERT_EQ(OS_STS_SUCCESS, run.m_osmem.OsMemManage(pv, 16));
            int lIndex = 0;
            while (apvModel[lIndex] != nullptr)
            {
                ++lIndex;
            }
            apvModel[lIndex] = pv;
            vlLive.push_back(lIndex);
            continue;
        }
        const size_t sizeAt = rng() % vlLive.size();
        const int lIndex = vlLive[sizeAt];
        // Removes the chosen index by moving the last one into its place, which avoids shifting
        // the vector. Order in vlLive carries no meaning.
        vlLive[sizeAt] = vlLive.back();
        vlLive.pop_back();
        run.Free(apvModel[lIndex]);
        apvModel[lIndex] = nullptr;
    }
    ASSERT_EQ("", run.m_log.Text()) << "every free found its item";

    run.m_osmem.OsMemDump(nullptr);
    const std::vector<std::string> vstr = OsTestLinesWith(run.m_log.Text(), " s:");
    // This must hold before the loop below, which takes one dump line for each occupied model
    // entry and would otherwise read past the end of vstr.
    ASSERT_EQ(vlLive.size(), vstr.size());
    size_t sizeLine = 0;
    for (int lIndex = 0; lIndex < OS_MEM_ITEMS; ++lIndex)
    {
        if (apvModel[lIndex] == nullptr)
        {
            continue;
        }
        char szExpected[64];
        SStrPrintf(szExpected, sizeof(szExpected), "%04d     external %p(", lIndex,
                   apvModel[lIndex]);
        // The line counter advances only for occupied entries, so the dump must list items by
        // ascending index. The index and the address have to agree with the model together.
        EXPECT_NE(std::string::npos, vstr[sizeLine++].find(szExpected)) << szExpected;
    }
    for (int lIndex : vlLive)
    {
        run.Free(apvModel[lIndex]);
    }
    // The number of registrations depends on the random sequence, so the totals are compared with
    // each other rather than with a fixed figure.
    const OsMemCounters counters = run.Counters();
    EXPECT_EQ(counters.u32AllocCount, counters.u32FreeCount);
    EXPECT_EQ(0, counters.lCurrentCount);
    EXPECT_EQ(0u, counters.u32CurrentBytes);
    EXPECT_FALSE(run.m_log.Contains("Can't find"));
}

TEST(MemHandOff, AllocationShowsPlusThenMinusStarAndLeavesCurrentFiguresAlone)
{
    OsTestMemRun run;
    void* pvKept = run.Alloc(10);
    void* pvOut = run.Alloc(100, OS_LOGFLAG_NORMAL | OS_MEM_FLAG_HANDOFF, "out");
    ASSERT_NE(nullptr, pvOut);
    const std::string strText = run.m_log.Text();
    // Filtering by address leaves out the line of the kept block, so exactly the two lines of the
    // hand-off remain.
    const std::vector<std::string> vstr = OsTestLinesWith(strText, "AD:" + OsTestPtr(pvOut));
    ASSERT_EQ(2u, vstr.size()) << strText;
    EXPECT_NE(std::string::npos, vstr[0].find("mem>>> m+   AD:"));
    EXPECT_NE(std::string::npos, vstr[1].find("mem>>> m-*  AD:" + OsTestPtr(pvOut) + "   SZ:164 "));
    EXPECT_NE(std::string::npos, vstr[1].find("FN:out"));
    // The 2 stands for the line ending between both lines. Nothing may be logged between the plus
    // and the minus line of one hand-off.
    EXPECT_EQ(strText.find(vstr[0]) + vstr[0].size() + 2, strText.find(vstr[1])) << "adjacent";
    // The block handed out counts as allocated and freed in one go: 2 allocations, 1 free, and
    // only the kept block's 10 + 64 = 74 bytes still held.
    OsTestExpectCounters(run.Counters(), 2, 1, 1, 74);

    // The receiver frees it as memory given by another module: released, the table untouched.
    run.Free(pvOut, OS_LOGFLAG_NORMAL | OS_MEM_FLAG_HANDOFF);
    EXPECT_TRUE(run.m_log.Contains("mem>>> freeing value given to us by another DLL..." +
                                   OsTestPtr(pvOut)));
    // The same figures as before the free. The hand-off was already booked as a free when the
    // block was allocated, so counting it again here would make it 2.
    OsTestExpectCounters(run.Counters(), 2, 1, 1, 74);
    run.Free(pvKept);
}

namespace
{

// The callbacks take no context argument, so their call counts live at file level. A test that
// reads them has to reset them after installing the callbacks.
std::atomic<int> s_iHostAllocs, s_iHostFrees, s_iHostLocks, s_iHostUnlocks;

void* HostAlloc(size_t a_sizetBytes)
{
    ++s_iHostAllocs;
    return std::calloc(1, a_sizetBytes);
}
void HostFree(void* a_handle)
{
    ++s_iHostFrees;
    std::free(a_handle);
}
void* HostLock(void* a_handle)
{
    ++s_iHostLocks;
    return a_handle;
}
void HostUnlock(void*)
{
    ++s_iHostUnlocks;
}
// Throws instead of releasing, so whoever passes a block in still owns it afterwards.
void HostFreeThrows(void*)
{
    throw 42;
}

} // namespace

TEST(MemHandOff, HostCallbacksServeHandOffsAndUnknownHandles)
{
    OsTestMemRun run;
    // Each case leaves out a different one of the four callbacks. The set is taken as a whole or
    // not at all, since memory from a host allocator could not be released without the matching
    // host free.
    const struct
    {
        OSMEMALLOCPROC pfnalloc;
        OSMEMFREEPROC pfnfree;
        OSMEMLOCKPROC pfnlock;
        OSMEMUNLOCKPROC pfnunlock;
    } c_acaseRefused[] = {{nullptr, HostFree, HostLock, HostUnlock},
                          {HostAlloc, nullptr, HostLock, HostUnlock},
                          {HostAlloc, HostFree, nullptr, HostUnlock},
                          {HostAlloc, HostFree, HostLock, nullptr}};
    for (const auto& refused : c_acaseRefused)
    {
        const size_t sizeMark = run.Mark();
        EXPECT_EQ(OS_STS_FAIL, run.m_osmem.OsMemSetCallbacks(refused.pfnalloc, refused.pfnfree,
                                                             refused.pfnlock, refused.pfnunlock));
        EXPECT_EQ("mem>>> null argument...", OsTestMessageOf(run.Since(sizeMark), "null argument"));
    }
    void* pvGivenToUs = std::calloc(1, 10);
    // If a refused set had been stored in part, this free would have gone to the host. The message
    // for memory from another module shows that the manager still uses its own path.
    run.Free(pvGivenToUs, OS_LOGFLAG_NORMAL | OS_MEM_FLAG_HANDOFF);
    EXPECT_TRUE(run.m_log.Contains("freeing value given to us by another DLL"))
        << "no callbacks were taken over";

    ASSERT_EQ(OS_STS_SUCCESS,
              run.m_osmem.OsMemSetCallbacks(HostAlloc, HostFree, HostLock, HostUnlock));
    s_iHostAllocs = s_iHostFrees = s_iHostLocks = s_iHostUnlocks = 0;
    void* hHost = run.Alloc(100, OS_LOGFLAG_NORMAL | OS_MEM_FLAG_HANDOFF, "host");
    ASSERT_NE(nullptr, hHost);
    EXPECT_EQ(1, s_iHostAllocs);
    // Host memory is requested without the margin, so the size is the plain 100 and not 164. The
    // dot in place of the m marks a block from the host.
    EXPECT_TRUE(run.m_log.Contains("mem>>> .+   AD:" + OsTestPtr(hHost) + "   SZ:100 "));
    EXPECT_TRUE(run.m_log.Contains("mem>>> .-*  AD:" + OsTestPtr(hHost) + "   SZ:100 "));
    // The handle is no longer in the table, since the hand-off removed it when it was allocated.
    // The lock therefore goes to the host, whose HostLock returns the handle itself.
    EXPECT_EQ(hHost, run.m_osmem.OsMemLock(hHost));
    run.m_osmem.OsMemUnlock(hHost);
    EXPECT_EQ(1, s_iHostLocks);
    EXPECT_EQ(1, s_iHostUnlocks);
    // Releases a host block that has no table entry. The counters are not touched: the free was
    // booked with the hand-off, as the totals further down confirm.
    run.m_osmem.OsMemFreeUnmanaged(hHost, c_szOsTestCaller, 95, OS_LOGFLAG_NORMAL, 1);
    EXPECT_TRUE(run.m_log.Contains("mem>>> x   AD:" + OsTestPtr(hHost) + " \r\n"));
    EXPECT_EQ(1, s_iHostFrees);

    // A tracked block handed off by a free only leaves the table: nothing is released.
    void* pvGiven = run.Alloc(10, OS_LOGFLAG_NORMAL, "given");
    run.Free(pvGiven, OS_LOGFLAG_NORMAL | OS_MEM_FLAG_HANDOFF);
    EXPECT_TRUE(run.m_log.Contains("mem>>> m-** AD:" + OsTestPtr(pvGiven)));
    EXPECT_EQ(1, s_iHostFrees);
    // The whole 10 + 64 = 74 bytes must still be writable. The test then releases the block,
    // because handing it off passed ownership on without freeing it.
    std::memset(pvGiven, 1, 74);
    std::free(pvGiven);
    // Two blocks, each counted once in and once out: the host block by its hand-off at allocation,
    // the given one by its free.
    OsTestExpectCounters(run.Counters(), 2, 2, 0, 0);

    // A host free that throws does not escape the manager.
    ASSERT_EQ(OS_STS_SUCCESS,
              run.m_osmem.OsMemSetCallbacks(HostAlloc, HostFreeThrows, HostLock, HostUnlock));
    void* hThrows = HostAlloc(8);
    run.m_osmem.OsMemFreeUnmanaged(hThrows, c_szOsTestCaller, 96, OS_LOGFLAG_NORMAL, 1);
    EXPECT_TRUE(run.m_log.Contains("mem>>> Exception thrown during free..."));
    // HostFreeThrows left the block allocated, so it is released here.
    std::free(hThrows);
}

TEST(MemManage, ExternalMemoryIsCountedButNeverReleased)
{
    OsTestMemRun run;
    char achExternal[100];
    // The memory belongs to the caller, so it is recorded at its stated 100 bytes with no margin
    // added.
    ASSERT_EQ(OS_STS_SUCCESS, run.m_osmem.OsMemManage(achExternal, sizeof(achExternal)));
    const std::string strLine = OsTestMessageOf(run.m_log.Text(), "mem>>> e+");
    EXPECT_EQ("mem>>> e+   AD:" + OsTestPtr(achExternal) +
                  "   SZ:100        AC:1       FC:0       CC:1       CB:100        PB:100      ",
              strLine);
    EXPECT_EQ(OS_STS_FAIL, run.m_osmem.OsMemManage(nullptr, 10));
    EXPECT_TRUE(run.m_log.Contains("mem>>> Manage failed...<0000000000000000>"));

    // Registered twice: two entries, and a free takes the lower one first.
    ASSERT_EQ(OS_STS_SUCCESS, run.m_osmem.OsMemManage(achExternal, 50));
    run.m_osmem.OsMemDump(achExternal);
    EXPECT_EQ(2u, OsTestLinesWith(run.m_log.Text(), "external " + OsTestPtr(achExternal)).size());
    run.Free(achExternal); // a stack buffer: releasing it would crash
    EXPECT_TRUE(run.m_log.Contains("mem>>> e-   AD:" + OsTestPtr(achExternal) + "   SZ:100 "));
    size_t sizeMark = run.Mark();
    run.m_osmem.OsMemDump(achExternal);
    // The remaining registration has to keep its index 1 after entry 0 is freed; entries are not
    // moved up.
    EXPECT_NE("", OsTestMessageOf(run.Since(sizeMark), "0001     external "));
    run.Free(achExternal);
    OsTestExpectCounters(run.Counters(), 2, 2, 0, 0);
}

TEST(MemVirtual, PagesOfTheirOwnWithSwitchableProtection)
{
    OsTestMemRun run;
    const uint32_t u32Page = OsPlatMemPageSize();
    // The manager's granularity is the system's for addresses of reserved memory (Windows: 64 KiB
    // blocks of pages).
    EXPECT_EQ(OsPlatMemGranularity(), run.m_osmem.GetGranularity());
    EXPECT_EQ(0u, OsPlatMemGranularity() % u32Page);
    // The recorded size is whole pages: 100 + 64 = 164 bytes become 4096 where a page has 4096
    // bytes.
    char* pch = static_cast<char*>(run.Alloc(100, OS_LOGFLAG_VIRTUAL));
    ASSERT_NE(nullptr, pch);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(pch) % u32Page);
    EXPECT_TRUE(run.m_log.Contains("mem>>> v+   AD:" + OsTestPtr(pch) +
                                   "   SZ:" + std::to_string(u32Page) + " "));

    ASSERT_EQ(OS_STS_SUCCESS, run.m_osmem.SetAccess(pch, OS_MEM_ACCESS_READONLY));
    // The last byte of the page, far beyond the request, must be readable and zero while writing
    // is barred.
    EXPECT_EQ(0, pch[u32Page - 1]);
    // The write runs in a child process that is expected to die, so this process and its page
    // carry on unchanged. The empty pattern accepts whatever the child prints.
    EXPECT_DEATH(pch[10] = 1, "");
    ASSERT_EQ(OS_STS_SUCCESS, run.m_osmem.SetAccess(pch, OS_MEM_ACCESS_READWRITE));
    pch[u32Page - 1] = 7;

    void* pvHeap = run.Alloc(10);
    char chStack = 0;
    // The cases differ in what is wrong: a tracked item that is not made of pages, an access value
    // outside the known ones, and two addresses without a table entry. For each the message names
    // its own cause.
    const struct
    {
        void* pv;
        int32_t lAccess;
        std::string strMessage;
    } c_acase[] = {{pvHeap, OS_MEM_ACCESS_READONLY, "mem>>> Unrecognized memtype...1"},
                   {pch, 3, "mem>>> Unrecognized a_eosmemaccess...3"},
                   {&chStack, OS_MEM_ACCESS_READONLY, "mem>>> SetAccess on unmanaged handle..."},
                   {nullptr, OS_MEM_ACCESS_READONLY, "mem>>> SetAccess on unmanaged handle..."}};
    for (const auto& accesscase : c_acase)
    {
        const size_t sizeMark = run.Mark();
        EXPECT_EQ(OS_STS_FAIL, run.m_osmem.SetAccess(
                                   accesscase.pv, static_cast<EOSMEMACCESS>(accesscase.lAccess)));
        EXPECT_EQ(accesscase.strMessage,
                  OsTestMessageOf(run.Since(sizeMark), accesscase.strMessage));
    }
    // The 7 written before the refused calls is still there and readable, so none of them changed
    // the page.
    EXPECT_EQ(7, pch[u32Page - 1]);
    run.Free(pch);
    run.Free(pvHeap);
    OsTestExpectCounters(run.Counters(), 2, 2, 0, 0);
}

TEST(MemReport, NamesCarryTheTimeOfDayBeforeTheExtension)
{
    OsTestMemRun run;
    // The digits go before the last dot only: "a.b.log" keeps "a.b" together. A name without an
    // extension gets them at its end, and null falls back to a default name.
    const struct
    {
        const char* szName;
        const char* szPattern;
    } c_acase[] = {{"TrqMemCrash.txt", "TrqMemCrash_\\d{9}\\.txt"},
                   {"trace", "trace_\\d{9}"},
                   {"a.b.log", "a\\.b_\\d{9}\\.log"},
                   {nullptr, "TrqMem_\\d{9}\\.txt"}};
    for (const auto& namecase : c_acase)
    {
        // A fresh directory for each case means that exactly one file is expected in it. It is
        // declared before the environment override, so the override is undone first and the
        // directory removed after that.
        OsTestDir dir;
        OsTestTempEnv env(dir.Path());
        run.m_osmem.DumpSystem(namecase.szName);
        std::vector<std::string> vstr;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        {
            vstr.push_back(entry.path().filename().string());
        }
        ASSERT_EQ(1u, vstr.size()) << namecase.szPattern;
        EXPECT_TRUE(std::regex_match(vstr[0], std::regex(namecase.szPattern))) << vstr[0];
    }

    // This directory is not created, so the report file cannot be opened. The failure must show up
    // in the log with the full path that was tried.
    const std::string strMissing = run.ReportDir().Join("missing");
    OsTestTempEnv env(strMissing);
    run.m_osmem.DumpSystem("TrqMemCrash.txt");
    const std::string strLine = OsTestMessageOf(run.m_log.Text(), "mem>>> error creating...");
    const std::string strStart = "mem>>> error creating...<" + strMissing + OS_PATH_SEP;
    // The path is compared as plain text because it may contain characters with a meaning in a
    // pattern, such as backslashes. Only the rest, the name with its nine digits, is matched as a
    // regular expression.
    EXPECT_EQ(0, strLine.compare(0, strStart.size(), strStart)) << strLine;
    EXPECT_TRUE(
        std::regex_match(strLine.substr(strStart.size()), std::regex("TrqMemCrash_\\d{9}\\.txt>")))
        << strLine;
}

TEST(MemThreads, ConcurrentAllocationsAndFreesKeepTheCountersExact)
{
    OsTestMemRun run(OS_MEM_METHOD_MALLOC, 0);
    constexpr int c_iThreads = 4;
    constexpr int c_iRounds = 5000;
    constexpr int c_iHeld = 8;
    std::vector<std::thread> vthread;
    for (int iThread = 0; iThread < c_iThreads; ++iThread)
    {
        vthread.emplace_back(
            [&run, iThread]
            {
                // Seeded by thread number: the threads follow different sequences, but each one
                // repeats from run to run. What varies is how they interleave.
                std::mt19937 rng(static_cast<uint32_t>(iThread));
                void* apv[c_iHeld] = {};
                for (int iRound = 0; iRound < c_iRounds; ++iRound)
                {
                    // A reference to the slot, so the new block replaces the old one in the array.
                    // An occupied slot is freed first, which keeps a thread at no more than 8 live
                    // blocks.
                    void*& pv = apv[rng() % c_iHeld];
                    if (pv != nullptr)
                    {
                        run.Free(pv);
                    }
                    pv = run.Alloc(1 + rng() % 300);
                    // Touches the block at once; a failed allocation would crash here instead of
                    // passing unnoticed.
                    std::memset(pv, iThread, 1);
                }
                for (void* pv : apv)
                {
                    if (pv != nullptr)
                    {
                        run.Free(pv);
                    }
                }
            });
    }
    for (auto& thread : vthread)
    {
        thread.join();
    }
    const OsMemCounters counters = run.Counters();
    // Every round allocates once and every block is freed in the end: 4 * 5000 = 20000 on both
    // sides. A lost update in any counter would leave a difference.
    OsTestExpectCounters(counters, c_iThreads * c_iRounds, c_iThreads * c_iRounds, 0, 0);
    // An upper bound, since the real peak depends on timing: 4 threads * 8 slots * 364 bytes =
    // 11648.
    EXPECT_LE(counters.u32PeakBytes, uint32_t{c_iThreads * c_iHeld * (300 + 64)});
    EXPECT_EQ("", run.m_log.Text());
}

namespace
{

// Host callbacks that note when two of them run at once: the manager calls them under its lock.
std::atomic<int> s_iHostInside;
std::atomic<bool> s_bHostOverlap;

// Marks a callback as running. Each caller has to set s_iHostInside back to 0 before it returns,
// or the next call would be taken for an overlap.
void HostEnter()
{
    // exchange() reads the old value and sets the new one in a single step, so of two callbacks
    // entering together one is sure to see the other's 1.
    if (s_iHostInside.exchange(1) != 0)
    {
        s_bHostOverlap = true;
    }
    // Gives up the processor while the mark is set, which makes it more likely that another thread
    // gets in if nothing keeps it out.
    std::this_thread::yield();
}
void* HostAllocSerial(size_t a_sizetBytes)
{
    HostEnter();
    void* pv = std::calloc(1, a_sizetBytes);
    s_iHostInside = 0;
    return pv;
}
void HostFreeSerial(void* a_handle)
{
    HostEnter();
    std::free(a_handle);
    s_iHostInside = 0;
}

} // namespace

TEST(MemThreads, HeapPagesAndHostMemoryFromSeveralThreadsStayExactInTableCountersAndTrace)
{
    // The system's allocators run outside the manager's lock, the host's inside it: with tracing
    // on, every block is one thread's alone, every line and figure adds up, and the table ends
    // empty.
    OsTestMemRun run(OS_MEM_METHOD_MALLOC, 1);
    ASSERT_EQ(OS_STS_SUCCESS,
              run.m_osmem.OsMemSetCallbacks(HostAllocSerial, HostFreeSerial, HostLock, HostUnlock));
    s_iHostInside = 0;
    s_bHostOverlap = false;
    constexpr int c_iThreads = 4;
    constexpr int c_iRounds = 600;
    constexpr int c_iHeld = 6;
    constexpr size_t c_sizeBlock = 200;
    std::atomic<bool> bForeignBytes(false);
    std::vector<std::thread> vthread;
    for (int iThread = 0; iThread < c_iThreads; ++iThread)
    {
        vthread.emplace_back(
            [&run, &bForeignBytes, iThread]
            {
                // Every thread fills its blocks with a letter of its own, 'a' for thread 0 and 'b'
                // for thread 1, so bytes written by another thread can be recognised.
                const std::string strOwn(c_sizeBlock, static_cast<char>('a' + iThread));
                std::mt19937 rng(static_cast<uint32_t>(iThread));
                void* apv[c_iHeld] = {};
                uint32_t au32Flag[c_iHeld] = {};
                // Checks the contents just before the free, when the block has been held for as
                // long as possible. A mismatch sets a shared flag that is judged after the threads
                // have joined.
                auto release = [&](int a_iSlot)
                {
                    if (std::memcmp(apv[a_iSlot], strOwn.data(), c_sizeBlock) != 0)
                    {
                        bForeignBytes = true;
                    }
                    run.Free(apv[a_iSlot], au32Flag[a_iSlot]);
                    apv[a_iSlot] = nullptr;
                };
                for (int iRound = 0; iRound < c_iRounds; ++iRound)
                {
                    const int iSlot = static_cast<int>(rng() % c_iHeld);
                    if (apv[iSlot] != nullptr)
                    {
                        release(iSlot);
                    }
                    // Rounds 4, 9, 14 and so on use host memory: 600 / 5 = 120 for each thread.
                    // The block goes back to the host at once and never enters a slot, so the slot
                    // emptied above stays empty.
                    if (iRound % 5 == 4)
                    {
                        void* hHost =
                            run.Alloc(c_sizeBlock, OS_LOGFLAG_NORMAL | OS_MEM_FLAG_HANDOFF);
                        run.m_osmem.OsMemFreeUnmanaged(hHost, c_szOsTestCaller, 95,
                                                       OS_LOGFLAG_NORMAL, 1);
                        continue;
                    }
                    // The flags are stored with the slot, because the free has to be called with
                    // the same kind as the allocation. Of the rounds that reach this line,
                    // multiples of 7 take pages and the others the heap.
                    au32Flag[iSlot] = iRound % 7 == 0 ? OS_LOGFLAG_VIRTUAL : OS_LOGFLAG_NORMAL;
                    apv[iSlot] = run.Alloc(c_sizeBlock, au32Flag[iSlot]);
                    std::memcpy(apv[iSlot], strOwn.data(), c_sizeBlock);
                }
                for (int iSlot = 0; iSlot < c_iHeld; ++iSlot)
                {
                    if (apv[iSlot] != nullptr)
                    {
                        release(iSlot);
                    }
                }
            });
    }
    for (auto& thread : vthread)
    {
        thread.join();
    }
    EXPECT_FALSE(bForeignBytes) << "a live block was handed to two threads";
    EXPECT_FALSE(s_bHostOverlap) << "the host's callbacks ran at once";
    // 4 threads * 600 rounds = 2400 allocations, host blocks included, and the same number of
    // frees.
    constexpr uint32_t c_u32Allocs = c_iThreads * c_iRounds;
    OsTestExpectCounters(run.Counters(), c_u32Allocs, c_u32Allocs, 0, 0);
    const std::string strText = run.m_log.Text();
    // The pattern leaves out the letter before the sign, so heap, page and host allocations are
    // counted together: 2400 lines.
    EXPECT_EQ(c_u32Allocs, OsTestLinesWith(strText, "+   AD:").size());
    EXPECT_EQ(c_u32Allocs / 5, OsTestLinesWith(strText, "mem>>> .-*  AD:").size());
    // The hand-off lines read "-*  AD:" and do not match here, which leaves 2400 - 480 = 1920
    // ordinary frees.
    EXPECT_EQ(c_u32Allocs - c_u32Allocs / 5, OsTestLinesWith(strText, "-   AD:").size());
    EXPECT_EQ(c_u32Allocs / 5, OsTestLinesWith(strText, "mem>>> x   AD:").size());
    EXPECT_FALSE(run.m_log.Contains("Can't find")) << "every free found its item";
    run.m_osmem.OsMemDump(nullptr);
    EXPECT_TRUE(OsTestLinesWith(run.m_log.Text(), " s:").empty()) << "the table ends empty";
}

TEST(MemObject, OperationsWithoutImplementationFailQuietly)
{
    OsTestMemRun run;
    // The pointer is kept so that the real implementation can be put back before run is destroyed.
    // Without that, the rest of the run would work on a manager with nothing behind it.
    COsMemImpl* posmemimpl = run.m_osmem.m_posmemimpl;
    run.m_osmem.m_posmemimpl = nullptr;
    OsMemCounters counters;
    char ach[8];
    EXPECT_EQ(nullptr, run.Alloc(10));
    run.Free(ach);
    EXPECT_EQ(nullptr, run.m_osmem.OsMemLock(ach));
    EXPECT_EQ(OS_STS_FAIL, run.m_osmem.SetAccess(ach, OS_MEM_ACCESS_READONLY));
    EXPECT_EQ(OS_STS_FAIL, run.m_osmem.OsMemManage(ach, 8));
    EXPECT_EQ(OS_STS_FAIL, run.m_osmem.GetCounters(&counters));
    // Falls back to 1 rather than 0, so a caller may still divide by it or round with it.
    EXPECT_EQ(1u, run.m_osmem.GetGranularity());
    EXPECT_EQ(OS_MEM_METHOD_UNDEFINED, run.m_osmem.GetMethod());
    // Eight operations were called but six lines are expected: some of the getters return their
    // default without logging.
    EXPECT_EQ(6u, OsTestLinesWith(run.m_log.Text(), "mem>>> m_posmemimpl is null...").size());
    run.m_osmem.m_posmemimpl = posmemimpl;
    // Taking the implementation away and putting it back must not disturb the global pointer to
    // the current manager.
    EXPECT_EQ(&run.m_osmem, s_posmem);
}

namespace
{

// Large enough for the C library to serve it from pages of its own, or from reused heap blocks.
struct MemPlainObject
{
    uint8_t abData[300 * 1024];
};

// Has a constructor and a string member, so zero-filling has to come before construction. Filling
// afterwards would wipe out m_iFirst and m_str.
struct MemBuiltObject
{
    MemBuiltObject(int a_iFirst, const std::string& a_strText)
        : m_iFirst(a_iFirst), m_str(a_strText)
    {
    }
    int m_iFirst;
    int m_aiRest[5000]; // left alone by the constructor
    std::string m_str;
};

bool AllZero(const void* a_pv, size_t a_sizeBytes)
{
    const uint8_t* pb = static_cast<const uint8_t*>(a_pv);
    return std::all_of(pb, pb + a_sizeBytes, [](uint8_t a_b) { return a_b == 0; });
}

} // namespace

TEST(MemObject, NewObjectsStartZeroFilledEvenInReusedMemory)
{
    OsTestMemRun run;
    for (int iRound = 0; iRound < 3; ++iRound)
    {
        // Dirty blocks of the same sizes go back to the heap first, where the objects may land.
        for (size_t sizeBytes : {sizeof(MemPlainObject), sizeof(MemBuiltObject)})
        {
            // Taken straight from malloc, without the manager, so the heap holds dirty blocks of
            // just the sizes requested next.
            void* pvDirty = std::malloc(sizeBytes);
            ASSERT_NE(nullptr, pvDirty);
            std::memset(pvDirty, 0xA5, sizeBytes);
            std::free(pvDirty);
        }
        MemPlainObject* pplain = OSMEMNEW(MemPlainObject);
        ASSERT_NE(nullptr, pplain);
        EXPECT_TRUE(AllZero(pplain, sizeof(*pplain)));
        MemBuiltObject* pbuilt = OSMEMNEW(MemBuiltObject, 7, std::string(40, 'x'));
        ASSERT_NE(nullptr, pbuilt);
        EXPECT_EQ(7, pbuilt->m_iFirst);
        EXPECT_EQ(std::string(40, 'x'), pbuilt->m_str);
        // The constructor does not set this array, so zeros here can only come from the memory
        // underneath the object.
        EXPECT_TRUE(AllZero(pbuilt->m_aiRest, sizeof(pbuilt->m_aiRest)));
        // Dirties the object before it is deleted, so the next round may be given this very
        // memory.
        std::memset(pplain, 0x5A, sizeof(*pplain));
        pbuilt->m_aiRest[0] = -1;

        const size_t sizeMark = run.Mark();
        // OSMEMDELETE sets its argument to nullptr, so the address needed for the log check has to
        // be saved first.
        void* pvPlain = pplain;
        OSMEMDELETE(pplain);
        OSMEMDELETE(pbuilt);
        EXPECT_EQ(nullptr, pplain);
        EXPECT_EQ(nullptr, pbuilt);
        EXPECT_NE("", OsTestMessageOf(run.Since(sizeMark),
                                      "mem>>> addr:" + OsTestPtr(pvPlain) + " delete-object"));
    }
    // One line per round for each type, three rounds in total. The macro logs the type name alone,
    // without the constructor arguments.
    EXPECT_EQ(3u, OsTestLinesWith(run.m_log.Text(), "new MemPlainObject").size());
    EXPECT_EQ(3u, OsTestLinesWith(run.m_log.Text(), "new MemBuiltObject").size());
}

TEST(MemObject, LargeObjectsHavePagesOfTheirOwnAndGoBackWhereTheyCameFrom)
{
    // More large objects at once than the paged ones may be: the last come from the heap. Each
    // starts zero-filled, and each goes back to where it came from (free() of pages would fail).
    const size_t sizeLarge = 100000;
    // The blocks stay allocated together until the loop is over; freeing them one by one would
    // never use up the paged ones.
    std::vector<char*> vpch;
    for (int i = 0; i < 24; ++i)
    {
        char* pch = static_cast<char*>(OsMemObjectAlloc(sizeLarge));
        ASSERT_NE(nullptr, pch);
        EXPECT_TRUE(AllZero(pch, sizeLarge)) << i;
        // Filling the full size also shows that the blocks do not overlap: a later block sharing
        // bytes with this one would fail its zero check.
        std::memset(pch, 0xA5, sizeLarge);
        vpch.push_back(pch);
    }
    // Only the first block is checked for page alignment, because later ones may come from the
    // heap, which promises no such thing.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(vpch[0]) % OsPlatMemPageSize());
    for (char* pch : vpch)
    {
        OsMemObjectFree(pch);
    }
    // A small request after the large ones were returned: the same pair of functions must serve
    // it, zero-filled as well.
    char* pchSmall = static_cast<char*>(OsMemObjectAlloc(64));
    ASSERT_NE(nullptr, pchSmall);
    EXPECT_TRUE(AllZero(pchSmall, 64));
    OsMemObjectFree(pchSmall);
}
