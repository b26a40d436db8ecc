/*
 * Checks the resource store that sits at the end of a module file: data blocks behind the file's
 * own content, then a 3584-byte trailer of 64 records of 56 bytes. The tests build the expected
 * file with OsTestResourceImage and compare it byte for byte with what the code under test yields.
 * In memory, Parse reads a trailer and Compose joins the pieces of a planned change. On disk, the
 * same layouts go through COsResource, which updates, fetches and lists. The last two tests work
 * as a pair: one puts a store into a copy of this program and runs that copy, and the other is the
 * part that runs inside it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os_coscfg.h"
#include "os_coslog.h"
#include "os_cosresource.h"
#include "os_cosresourceimpl.h"
#include "os_testcosresource.h"
#include "os_testutil.h"

namespace
{

// Offset of a trailer record in a file image.
size_t Record(const std::string& a_strImage, int a_iRecord)
{
    // Needs an image of at least 3584 bytes, since the subtraction is unsigned and would wrap.
    // Record 63 starts at size - 3584 + 63 * 56, which is 56 bytes before the end.
    return a_strImage.size() - 3584 + static_cast<size_t>(a_iRecord) * 56;
}

// Hands the parser the last 3584 bytes along with the size of the whole image, because the trailer
// alone does not tell where the file's own content ends.
EOSRESOURCESTORE Parse(const std::string& a_strImage, OsResourceStore* a_posstore)
{
    // The parser gets a full trailer even for a short image. The buffer then stays all zeros, and
    // the real size passed below still shows that the file is too short.
    std::string strTrailer(3584, '\0');
    if (a_strImage.size() >= 3584)
    {
        strTrailer = a_strImage.substr(a_strImage.size() - 3584);
    }
    return OsResourceStoreParse(reinterpret_cast<const uint8_t*>(strTrailer.data()),
                                a_strImage.size(), a_posstore);
}

// Applies a planned change to a file image in memory, piece by piece as the writer does.
std::string Compose(const std::string& a_strImage, const char* a_szName,
                    const std::string& a_strData, EOSSTS* a_peossts)
{
    // The parse result is not checked. For an image without a store the content size is the whole
    // image, so a new store is planned behind all of its bytes.
    OsResourceStore osstore;
    Parse(a_strImage, &osstore);
    OsResourcePlan osplan;
    *a_peossts =
        OsResourcePlanMake(osstore, a_szName, a_strData.size(), a_strData.empty(), &osplan);
    // A refused plan gives back the image as it came in, so a caller can compare with its input to
    // see that nothing was changed.
    if (*a_peossts != OS_STS_SUCCESS)
    {
        return a_strImage;
    }
    // Must outlive the loop below, as the pieces hold pointers and not copies of the bytes. The
    // same goes for a_strData.
    uint8_t abTrailer[3584];
    OsResourcePiece aospiece[OS_RESOURCE_PIECES];
    const int32_t lPieces = OsResourcePlanPieces(osplan, a_strData.data(), abTrailer, aospiece);
    std::string strFile;
    for (int32_t l = 0; l < lPieces; ++l)
    {
        const OsResourcePiece& piece = aospiece[l];
        // A piece with a pointer brings new bytes. A piece without one is a range of the old
        // image, given by its start and size.
        strFile += piece.pvData != nullptr
                       ? std::string(static_cast<const char*>(piece.pvData), piece.u64Size)
                       : a_strImage.substr(piece.u64From, piece.u64Size);
    }
    return strFile;
}

// Lists the names in store order. The status handed out is that of FindFirst alone, so a caller
// can tell an empty list from a failure; the status that ends the loop is not reported.
std::vector<std::string> Names(const std::string& a_strPath, EOSSTS* a_peossts = nullptr)
{
    std::vector<std::string> vstrNames;
    COsResource osresource;
    char szName[64];
    EOSSTS eossts = osresource.FindFirst(a_strPath.c_str(), szName, sizeof(szName));
    if (a_peossts != nullptr)
    {
        *a_peossts = eossts;
    }
    for (; eossts == OS_STS_SUCCESS; eossts = osresource.FindNext(szName, sizeof(szName)))
    {
        vstrNames.push_back(szName);
    }
    return vstrNames;
}

} // namespace

TEST(ResourceStore, ParsesTheLayout)
{
    OsResourceStore osstore;
    ASSERT_EQ(OS_RESOURCESTORE_VALID,
              Parse(OsTestResourceImage(c_strOsTestContent, c_vresourceOsTestThree), &osstore));
    EXPECT_EQ(c_strOsTestContent.size(), osstore.u64Content);
    ASSERT_EQ(3, osstore.lCount);
    EXPECT_STREQ("beta", osstore.aentry[1].szName);
    // The block of beta follows the four bytes "1111" of ALPHA, hence content size + 4.
    EXPECT_EQ(c_strOsTestContent.size() + 4, osstore.aentry[1].u64Offset);
    EXPECT_EQ(2u, osstore.aentry[1].u64Size);
    // The search ignores case but needs the whole name: "BETA" finds index 1, while the prefix
    // "bet" and the empty name give -1.
    EXPECT_EQ(1, OsResourceStoreFind(osstore, "BETA"));
    EXPECT_EQ(-1, OsResourceStoreFind(osstore, "bet"));
    EXPECT_EQ(-1, OsResourceStoreFind(osstore, ""));

    // A file too short for a trailer, or without the marker, has no store: all of it is its own
    // content.
    EXPECT_EQ(OS_RESOURCESTORE_NONE, Parse(c_strOsTestContent, &osstore));
    EXPECT_EQ(c_strOsTestContent.size(), osstore.u64Content);
    std::string strImage = OsTestResourceImage(c_strOsTestContent, c_vresourceOsTestThree);
    // Changes the fourth byte of the marker from 't' to 'T'. The marker is compared with its case,
    // so the old blocks and the trailer now count as content too.
    strImage[Record(strImage, 63) + 3] = 'T';
    EXPECT_EQ(OS_RESOURCESTORE_NONE, Parse(strImage, &osstore));
    EXPECT_EQ(strImage.size(), osstore.u64Content);

    // A trailer with the marker and no resource: everything before it is own content.
    std::string strMarkerOnly = c_strOsTestContent + std::string(3584, '\0');
    // The marker takes the first 9 bytes of record 63; the rest of the trailer stays zero, as a
    // valid trailer requires.
    strMarkerOnly.replace(Record(strMarkerOnly, 63), 9, "@!@trq@!@");
    EXPECT_EQ(OS_RESOURCESTORE_VALID, Parse(strMarkerOnly, &osstore));
    EXPECT_EQ(0, osstore.lCount);
    EXPECT_EQ(c_strOsTestContent.size(), osstore.u64Content);
}

// A change gives exactly the file that the layout describes for the new list.
TEST(ResourceStore, PlansComposeTheLayout)
{
    const std::vector<OsTestResource> vresourceNone;
    // Each case gives the list before, one change and the list after; empty data means removal. A
    // replacement keeps the stored spelling of the name, so "alpha" leaves "ALPHA" in place. Its
    // data grows from 4 to 14 bytes there, which moves beta from content size + 4 to content size
    // + 14.
    const struct
    {
        const char* szCase;
        std::vector<OsTestResource> vresourceBefore;
        const char* szName;
        std::string strData;
        std::vector<OsTestResource> vresourceAfter;
    } c_acase[] = {
        {"first into a file without store", vresourceNone, "one", "1", {{"one", "1"}}},
        {"added last",
         c_vresourceOsTestThree,
         "delta",
         "4444",
         {{"ALPHA", "1111"}, {"beta", "22"}, {"Gamma", "333"}, {"delta", "4444"}}},
        {"replaced longer, later blocks move",
         c_vresourceOsTestThree,
         "alpha",
         "a longer block",
         {{"ALPHA", "a longer block"}, {"beta", "22"}, {"Gamma", "333"}}},
        {"replaced shorter",
         c_vresourceOsTestThree,
         "GAMMA",
         "3",
         {{"ALPHA", "1111"}, {"beta", "22"}, {"Gamma", "3"}}},
        {"removed in the middle",
         c_vresourceOsTestThree,
         "Beta",
         "",
         {{"ALPHA", "1111"}, {"Gamma", "333"}}},
        {"removed the first",
         c_vresourceOsTestThree,
         "alpha",
         "",
         {{"beta", "22"}, {"Gamma", "333"}}},
        {"removed the only one", {{"one", "1"}}, "ONE", "", vresourceNone},
        {"removed what is not there", c_vresourceOsTestThree, "nothing", "",
         c_vresourceOsTestThree},
    };
    for (const auto& plancase : c_acase)
    {
        SCOPED_TRACE(plancase.szCase);
        // Starts as a failure, so the success expected below can only come from Compose.
        EOSSTS eossts = OS_STS_FAIL;
        EXPECT_EQ(OsTestResourceImage(c_strOsTestContent, plancase.vresourceAfter),
                  Compose(OsTestResourceImage(c_strOsTestContent, plancase.vresourceBefore),
                          plancase.szName, plancase.strData, &eossts));
        EXPECT_EQ(OS_STS_SUCCESS, eossts);
    }

    // A short file gets a fresh store after all of its bytes, a 63rd resource is refused.
    EOSSTS eossts = OS_STS_FAIL;
    EXPECT_EQ(OsTestResourceImage("abc", {{"one", "1"}}), Compose("abc", "one", "1", &eossts));
    std::vector<OsTestResource> vresourceFull;
    // 62 is the limit because record 63 holds the marker and record 0 must stay unused, which
    // leaves records 1 to 62. The names run from r0 to r61, so r62 is the one too many.
    for (int i = 0; i < 62; ++i)
    {
        vresourceFull.push_back({"r" + std::to_string(i), "x"});
    }
    const std::string strFull = OsTestResourceImage(c_strOsTestContent, vresourceFull);
    EXPECT_EQ(strFull, Compose(strFull, "r62", "x", &eossts));
    EXPECT_EQ(OS_STS_FAIL, eossts);
}

TEST(ResourceStore, VersionNumbers)
{
    // The last six digits form three pairs and whatever stands before them is the first number:
    // "4294967295" gives 4294, 96, 72 and 95. The digits as a whole must fit into 32 bits, so one
    // more, 4294967296, is refused. A terminator counted in the size is accepted after digits but
    // not on its own.
    const struct
    {
        const char* szData;
        uint32_t u32Size;
        bool bValid;
        uint32_t au32Version[4];
    } c_acase[] = {
        {"04310000", 8, true, {4, 31, 0, 0}},
        {"05060708", 9, true, {5, 6, 7, 8}}, // with its terminator
        {"4294967295", 10, true, {4294, 96, 72, 95}},
        {"4294967296", 10, false, {}},
        {"12345678901", 11, false, {}},
        {"0431 000", 8, false, {}},
        {"-4310000", 8, false, {}},
        {"", 0, false, {}},
        {"\0", 1, false, {}},
    };
    for (const auto& versioncase : c_acase)
    {
        // Filled with nines to show that a refused text also clears the output: the invalid cases
        // expect four zeros.
        uint32_t au32Version[4] = {9, 9, 9, 9};
        EXPECT_EQ(versioncase.bValid,
                  OsResourceVersionParse(versioncase.szData, versioncase.u32Size, au32Version))
            << versioncase.szData;
        EXPECT_EQ(0, std::memcmp(versioncase.au32Version, au32Version, sizeof(au32Version)))
            << versioncase.szData;
    }
}

// Every way a trailer with the marker can be wrong: reading finds nothing, and an update is refused
// and leaves the file byte for byte as it was.
TEST(ResourceStore, DamagedTrailersAreRefusedEverywhere)
{
    const std::string strValid = OsTestResourceImage(c_strOsTestContent, c_vresourceOsTestThree);
    const uint64_t u64First = c_strOsTestContent.size();
    // Within a record the name takes bytes 0 to 31, the block's offset is at 32 and its size at
    // 40, 64 bits each, and the bytes behind them are reserved. The list runs downward from record
    // 62: ALPHA is 62, beta 61, Gamma 60, and 59 is the first free one. Gamma has 3 bytes and ends
    // right at the trailer, so a size of 2 leaves a gap and a size of 4 runs into the trailer.
    const struct
    {
        const char* szFault;
        void (*pfnDamage)(std::string& a_str, uint64_t a_u64First);
    } c_acase[] = {
        {"junk after the marker",
         [](std::string& a_str, uint64_t) { a_str[Record(a_str, 63) + 20] = 1; }},
        {"record 0 used", [](std::string& a_str, uint64_t) { a_str[Record(a_str, 0)] = 'x'; }},
        {"unterminated name",
         [](std::string& a_str, uint64_t) { a_str.replace(Record(a_str, 61), 32, 32, 'N'); }},
        {"gap in the list",
         [](std::string& a_str, uint64_t) { a_str.replace(Record(a_str, 61), 56, 56, '\0'); }},
        {"free record not zero",
         [](std::string& a_str, uint64_t) { a_str[Record(a_str, 59) + 40] = 1; }},
        {"bytes after a name's terminator",
         [](std::string& a_str, uint64_t) { a_str[Record(a_str, 61) + 10] = 'j'; }},
        {"reserved field not zero",
         [](std::string& a_str, uint64_t) { a_str[Record(a_str, 61) + 50] = 1; }},
        {"first block beyond the data", [](std::string& a_str, uint64_t)
         { OsTestPut64(a_str, Record(a_str, 62) + 32, a_str.size()); }},
        {"overlapping blocks", [](std::string& a_str, uint64_t a_u64First)
         { OsTestPut64(a_str, Record(a_str, 61) + 32, a_u64First); }},
        {"size that overflows", [](std::string& a_str, uint64_t)
         { OsTestPut64(a_str, Record(a_str, 62) + 40, UINT64_MAX); }},
        {"offset and size that wrap around",
         [](std::string& a_str, uint64_t)
         {
             // Adding UINT64_MAX - 1 in 64 bits is the same as subtracting 2, so a plain sum of
             // offset and size would end up before the block's own start and look harmless.
             OsTestPut64(a_str, Record(a_str, 61) + 40, UINT64_MAX - 1);
             OsTestPut64(a_str, Record(a_str, 60) + 32, 3);
         }},
        {"blocks end before the trailer",
         [](std::string& a_str, uint64_t) { OsTestPut64(a_str, Record(a_str, 60) + 40, 2); }},
        {"blocks run into the trailer",
         [](std::string& a_str, uint64_t) { OsTestPut64(a_str, Record(a_str, 60) + 40, 4); }},
    };
    OsTestDir dir;
    const std::string strPath = dir.Join("module");
    for (const auto& damagecase : c_acase)
    {
        SCOPED_TRACE(damagecase.szFault);
        // Each fault goes into a fresh copy, so the cases do not add up.
        std::string strDamaged = strValid;
        damagecase.pfnDamage(strDamaged, u64First);
        OsResourceStore osstore;
        EXPECT_EQ(OS_RESOURCESTORE_DAMAGED, Parse(strDamaged, &osstore));
        // A damaged store must not expose any entries, not even those whose own records are
        // intact.
        EXPECT_EQ(0, osstore.lCount);

        OsTestWriteFile(strPath, strDamaged);
        EXPECT_EQ("<failed>", OsTestResourceFetch(strPath, "ALPHA"));
        // Starts as success, so that the status expected below has to come from FindFirst.
        EOSSTS eossts = OS_STS_SUCCESS;
        EXPECT_TRUE(Names(strPath, &eossts).empty());
        EXPECT_EQ(OS_STS_NOTFOUND, eossts);
        // Adding, replacing and removing are each tried, because all three would have to rewrite
        // the damaged trailer.
        EXPECT_EQ(OS_STS_FAIL, OsTestResourceUpdate(strPath, "NEW", "data"));
        EXPECT_EQ(OS_STS_FAIL, OsTestResourceUpdate(strPath, "ALPHA", "data"));
        EXPECT_EQ(OS_STS_FAIL, OsTestResourceUpdate(strPath, "ALPHA", ""));
        EXPECT_EQ(strDamaged, OsTestReadFile(strPath));
        // A refused update must not leave any other file behind in the directory.
        EXPECT_EQ(std::vector<std::string>{"module"}, OsTestDirNames(dir.Path()));
    }
}

// Updates of a file on disk: each gives exactly the file that the layout describes for the new
// list.
TEST(Resource, UpdateRoundTrips)
{
    OsTestDir dir;
    const std::string strPath = dir.Join("module");
    OsTestWriteFile(strPath, c_strOsTestContent);
    // Mirrors what the store should hold. It is changed along with each update, and the expected
    // file is built from it anew.
    std::vector<OsTestResource> vresource;
    for (const OsTestResource& resource : c_vresourceOsTestThree)
    {
        ASSERT_EQ(OS_STS_SUCCESS,
                  OsTestResourceUpdate(strPath, resource.strName.c_str(), resource.strData));
        vresource.push_back(resource);
        ASSERT_EQ(OsTestResourceImage(c_strOsTestContent, vresource), OsTestReadFile(strPath));
    }
    EXPECT_EQ((std::vector<std::string>{"ALPHA", "beta", "Gamma"}), Names(strPath));

    // Replacing with another size keeps the position; the later blocks move.
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strPath, "alpha", "a much longer block"));
    // Only the data changes here: the update asked for "alpha", but the record keeps the name
    // "ALPHA".
    vresource[0].strData = "a much longer block";
    EXPECT_EQ(OsTestResourceImage(c_strOsTestContent, vresource), OsTestReadFile(strPath));
    EXPECT_EQ("333", OsTestResourceFetch(strPath, "GAMMA"));

    // Removing one in the middle keeps the list contiguous.
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strPath, "BETA", ""));
    vresource.erase(vresource.begin() + 1);
    EXPECT_EQ(OsTestResourceImage(c_strOsTestContent, vresource), OsTestReadFile(strPath));
    EXPECT_EQ("<failed>", OsTestResourceFetch(strPath, "beta"));

    // Removing a name that is not there changes nothing; null data removes like size 0.
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strPath, "nothing", ""));
    EXPECT_EQ(OsTestResourceImage(c_strOsTestContent, vresource), OsTestReadFile(strPath));
    COsResource osresource;
    ASSERT_EQ(OS_STS_SUCCESS,
              osresource.Update(strPath.c_str(), "alpha", OS_RESOURCETYPE_DATA, 5, nullptr, 0));
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strPath, "gamma", ""));
    // Without resources the file is its own content again.
    EXPECT_EQ(c_strOsTestContent, OsTestReadFile(strPath));

    // A file longer than a trailer and without a store gets one after all of its bytes.
    const std::string strLong(5000, 'L');
    OsTestWriteFile(strPath, strLong);
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strPath, "one", "1"));
    EXPECT_EQ(OsTestResourceImage(strLong, {{"one", "1"}}), OsTestReadFile(strPath));
}

TEST(Resource, FullStoreRefusesA63rd)
{
    OsTestDir dir;
    const std::string strPath = dir.Join("module");
    std::vector<OsTestResource> vresource;
    for (int i = 0; i < 62; ++i)
    {
        // Sizes go round from 1 to 5 and letters from a to z, so neighbouring blocks differ and a
        // misplaced one shows. For i = 7 the data is "hhh".
        vresource.push_back({"r" + std::to_string(i), std::string(i % 5 + 1, 'a' + i % 26)});
    }
    const std::string strFull = OsTestResourceImage(c_strOsTestContent, vresource);
    OsTestWriteFile(strPath, strFull);
    EXPECT_EQ(62u, Names(strPath).size());
    // Captures the log for the rest of the test, since the refusal is to be reported there as well
    // as in the status.
    OsTestLog log;
    EXPECT_EQ(OS_STS_FAIL, OsTestResourceUpdate(strPath, "r62", "x"));
    EXPECT_TRUE(log.Contains("no free slots...")) << log.Text();
    EXPECT_EQ(strFull, OsTestReadFile(strPath));
    // Replacing one still works in a full store.
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strPath, "r61", "replaced"));
    // r61 is the last entry, at index 61. It is replaced in its own record, so no free one is
    // needed.
    vresource[61].strData = "replaced";
    EXPECT_EQ(OsTestResourceImage(c_strOsTestContent, vresource), OsTestReadFile(strPath));
}

// A name longer than a record holds is cut before it is searched, so the long name finds the record
// it created; an empty name is refused.
TEST(Resource, NamesAreCutBeforeTheyAreSearched)
{
    OsTestDir dir;
    const std::string strPath = dir.Join("module");
    OsTestWriteFile(strPath, c_strOsTestContent);
    const std::string strLong = "a_resource_name_that_is_longer_than_the_record";
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strPath, strLong.c_str(), "first"));
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strPath, strLong.c_str(), "second"));
    // The name field has 32 bytes, one of them for the terminator, so 31 characters remain:
    // "a_resource_name_that_is_longer_". A single name in the list proves that the second update
    // replaced the first; a search for the uncut name would have missed the record and added
    // another.
    EXPECT_EQ(std::vector<std::string>{strLong.substr(0, 31)}, Names(strPath));
    EXPECT_EQ("second", OsTestResourceFetch(strPath, strLong.c_str()));
    EXPECT_EQ("second", OsTestResourceFetch(strPath, strLong.substr(0, 31).c_str()));

    const std::string strBefore = OsTestReadFile(strPath);
    // An empty or null name is refused by both calls but with different statuses: Update fails
    // with OS_STS_FAIL, Get with OS_STS_BADARG.
    EXPECT_EQ(OS_STS_FAIL, OsTestResourceUpdate(strPath, "", "x"));
    COsResource osresource;
    EXPECT_EQ(OS_STS_FAIL,
              osresource.Update(strPath.c_str(), nullptr, OS_RESOURCETYPE_DATA, 1, "x", 1));
    EXPECT_EQ(OS_STS_BADARG, osresource.Get(strPath.c_str(), "", OS_RESOURCETYPE_DATA));
    EXPECT_EQ(OS_STS_BADARG, osresource.Get(strPath.c_str(), nullptr, OS_RESOURCETYPE_DATA));
    EXPECT_EQ(strBefore, OsTestReadFile(strPath));
}

TEST(Resource, GetEdgeCases)
{
    OsTestDir dir;
    const std::string strPath = dir.Join("module");
    OsTestWriteFile(strPath, OsTestResourceImage(c_strOsTestContent,
                                                 {{"VERSION", "04310000"}, {"data", "bytes"}}));
    COsResource osresource;
    {
        OsTestLog log;
        EXPECT_EQ(OS_STS_FAIL,
                  osresource.Get(strPath.c_str(), "data", static_cast<EOSRESOURCETYPE>(2)));
        EXPECT_TRUE(log.Contains("Unrecognized resource type: 2")) << log.Text();
    }
    // Another file's "VERSION" is its version as text, whatever the type; "version" is a resource
    // like any other.
    ASSERT_EQ(OS_STS_SUCCESS,
              osresource.Get(strPath.c_str(), "VERSION", static_cast<EOSRESOURCETYPE>(2)));
    // The stored digits "04310000" split into pairs and lose their leading zeros.
    EXPECT_STREQ("4.31.0.0", static_cast<const char*>(osresource.GetData()));
    // The size stays 0 for a version text, so a caller has to read it as a terminated string and
    // cannot go by GetSize.
    EXPECT_EQ(0u, osresource.GetSize());
    osresource.Release();
    EXPECT_EQ(nullptr, osresource.GetData());
    // Only the exact spelling "VERSION" asks for the text. Any other case finds the same record
    // through the search that ignores case and gives its raw bytes.
    EXPECT_EQ("04310000", OsTestResourceFetch(strPath, "version"));

    // A second Get before Release is refused and keeps the first.
    ASSERT_EQ(OS_STS_SUCCESS, osresource.Get(strPath.c_str(), "data", OS_RESOURCETYPE_DATA));
    // Kept to show that the refused Get below neither frees nor replaces the data already held.
    const void* pvFirst = osresource.GetData();
    EXPECT_EQ(OS_STS_FAIL, osresource.Get(strPath.c_str(), "VERSION", OS_RESOURCETYPE_DATA));
    EXPECT_EQ(pvFirst, osresource.GetData());
    // The bytes are the object's own: they outlive a change of the file.
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strPath, "data", "other bytes"));
    EXPECT_EQ("bytes",
              std::string(static_cast<const char*>(osresource.GetData()), osresource.GetSize()));
    // Release may be called again with nothing held and still succeeds.
    EXPECT_EQ(OS_STS_SUCCESS, osresource.Release());
    EXPECT_EQ(OS_STS_SUCCESS, osresource.Release());

    // Without a store, or without the file, the version text is empty and still a success.
    const std::string strPlain = dir.Join("plain");
    OsTestWriteFile(strPlain, c_strOsTestContent);
    // Both files share one object, so each round must release before the next Get, which would
    // otherwise be refused.
    for (const std::string& strFile : {strPlain, dir.Join("missing")})
    {
        ASSERT_EQ(OS_STS_SUCCESS, osresource.Get(strFile.c_str(), "VERSION", OS_RESOURCETYPE_DATA));
        EXPECT_STREQ("", static_cast<const char*>(osresource.GetData()));
        osresource.Release();
        EXPECT_EQ("<failed>", OsTestResourceFetch(strFile, "data"));
    }
    uint32_t au32Version[4];
    // Unlike Get, which succeeds with an empty text for this file, OsResourceVersion reports that
    // there is no version.
    EXPECT_EQ(OS_STS_NOTFOUND, OsResourceVersion(strPlain.c_str(), au32Version));
    EXPECT_EQ(OS_STS_SUCCESS, OsResourceVersion(strPath.c_str(), au32Version));
    // "04310000" parses to 4, 31, 0 and 0. The update of "data" above left this resource as it
    // was.
    EXPECT_EQ(31u, au32Version[1]);
}

TEST(Resource, FindEdgeCases)
{
    OsTestDir dir;
    COsResource osresource;
    // Room for seven characters and the terminator, which is why "a_long_name" comes back as
    // "a_long_" further down.
    char szName[8] = "x";
    {
        OsTestLog log;
        EXPECT_EQ(OS_STS_FAIL, osresource.FindNext(szName, sizeof(szName)));
        EXPECT_TRUE(log.Contains("must call FindFirst first...")) << log.Text();
    }
    const std::string strPlain = dir.Join("plain");
    OsTestWriteFile(strPlain, c_strOsTestContent);
    EXPECT_EQ(OS_STS_NOTFOUND, osresource.FindFirst(strPlain.c_str(), szName, sizeof(szName)));
    // The search counts as begun although FindFirst found nothing, so this is the end of an empty
    // list and not the missing FindFirst reported above.
    EXPECT_EQ(OS_STS_NOTFOUND, osresource.FindNext(szName, sizeof(szName)));
    // A missing file is a failure, while an existing file without a store is merely an empty list.
    EXPECT_EQ(OS_STS_FAIL,
              osresource.FindFirst(dir.Join("missing").c_str(), szName, sizeof(szName)));

    // Names are cut to the caller's buffer; the list runs to its end and stays after Release.
    const std::string strPath = dir.Join("module");
    OsTestWriteFile(strPath,
                    OsTestResourceImage(c_strOsTestContent, {{"a_long_name", "1"}, {"b", "2"}}));
    ASSERT_EQ(OS_STS_SUCCESS, osresource.FindFirst(strPath.c_str(), szName, sizeof(szName)));
    EXPECT_STREQ("a_long_", szName);
    // Release gives up fetched data only; the position in the list belongs to the search and lasts
    // until FindClose.
    osresource.Release();
    ASSERT_EQ(OS_STS_SUCCESS, osresource.FindNext(szName, sizeof(szName)));
    EXPECT_STREQ("b", szName);
    EXPECT_EQ(OS_STS_NOTFOUND, osresource.FindNext(szName, sizeof(szName)));
    EXPECT_EQ(OS_STS_SUCCESS, osresource.FindClose());
    // After FindClose the object is back in its first state, where FindNext needs a new FindFirst.
    EXPECT_EQ(OS_STS_FAIL, osresource.FindNext(szName, sizeof(szName)));
}

// Run as a child by the test below, from a copy of this program that carries a store: the running
// module's resources and version are that store's.
TEST(Resource, ChildReadsItsOwnStore)
{
    // The variable serves two ends: it carries the log path from the parent test and tells this
    // test that it is running as the child. In a normal run it is empty and the test is skipped.
    const std::string strLog = OsTestEnvValue("OSTEST_RESOURCE_LOG");
    if (strLog.empty())
    {
        GTEST_SKIP() << "runs as a child of RunningModuleReadsItsOwnStore";
    }
    COsResource osresource;
    // The running module's "VERSION" is its data resource, not a version text.
    ASSERT_EQ(OS_STS_SUCCESS, osresource.Get(OS_RESOURCE_LOCAL, "VERSION", OS_RESOURCETYPE_DATA));
    EXPECT_EQ("05060708",
              std::string(static_cast<const char*>(osresource.GetData()), osresource.GetSize()));
    osresource.Release();
    // A null file name stands for the running module here, and "brand" finds the stored "BRAND".
    // Its data "<x></x>\n" is 8 bytes long.
    ASSERT_EQ(OS_STS_SUCCESS, osresource.Get(nullptr, "brand", OS_RESOURCETYPE_DATA));
    EXPECT_EQ(8u, osresource.GetSize());
    osresource.Release();
    uint32_t au32Version[4];
    ASSERT_EQ(OS_STS_SUCCESS, OsResourceVersion(OS_RESOURCE_LOCAL, au32Version));
    // The store holds "05060708", which parses to 5, 6, 7 and 8.
    EXPECT_EQ(7u, au32Version[2]);

    // Services start reads the module's version: the log header shows it. Without an entity
    // kind no directory layout moves the log away from the identity's file.
    const std::string strIdentity = std::string("<arguments><uniquename>restest</uniquename>"
                                                "<logfile>") +
                                    strLog + "</logfile></arguments>";
    // Only the pointer is stored, so strIdentity has to live until the services have read it.
    g_pszOsServicesArguments = strIdentity.c_str();
    OsServicesStart(nullptr);
    OsLogPrintf(s_poslog, "os_cosresource.cpp", 1, OS_LOGFLAG_ERROR, "a line");
    OsServicesStop();
}

TEST(Resource, RunningModuleReadsItsOwnStore)
{
    const std::string strBinary = OsTestBinary();
    if (strBinary.empty())
    {
        GTEST_SKIP() << "needs OS_TEST_BINARY (set by ctest)";
    }
    OsTestDir dir;
    // The copy keeps the extension of the original, which some platforms need to run it.
    const std::string strCopy =
        dir.Join("child" + std::filesystem::path(strBinary).extension().string());
    // The store is added to a copy, so the program now running stays unchanged.
    std::filesystem::copy_file(strBinary, strCopy);
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strCopy, "VERSION", "05060708"));
    ASSERT_EQ(OS_STS_SUCCESS, OsTestResourceUpdate(strCopy, "BRAND", "<x></x>\n"));
    const std::string strLog = dir.Join("child.log");
    {
        OsTestEnv envLogDir("TRQ_LOGDIR", nullptr);
        OsTestEnv envDebugDir("TRQ_DEBUGDIR", nullptr);
        OsTestChild child("Resource.ChildReadsItsOwnStore", "OSTEST_RESOURCE_LOG", strLog,
                          strCopy);
        // The child must have ended before its log is read below.
        EXPECT_EQ(0, child.Wait());
    }
    const std::string strText = OsTestReadFile(strLog);
    EXPECT_NE(std::string::npos, strText.find("### appInfo <" + strCopy + "> internal=5.6.7.8 "))
        << strText;
    EXPECT_NE(std::string::npos, strText.find("### dllInfo <" + strCopy + "> internal=5.6.7.8 "))
        << strText;
}
