#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "os_cosresourceimpl.h"

namespace
{

struct Resource
{
    std::string strName;
    std::string strData;
};

void Put64(std::string& a_str, size_t a_sizeAt, uint64_t a_u64)
{
    for (int i = 0; i < 8; ++i)
    {
        a_str[a_sizeAt + i] = static_cast<char>(a_u64 >> (8 * i));
    }
}

// A file with a store, built from the layout alone: own content, the blocks in order, and the
// trailer with the first resource in record 62.
std::string Image(const std::string& a_strContent, const std::vector<Resource>& a_vresource)
{
    if (a_vresource.empty())
    {
        return a_strContent;
    }
    std::string strFile = a_strContent;
    std::string strTrailer(3584, '\0');
    for (size_t i = 0; i < a_vresource.size(); ++i)
    {
        const size_t sizeRecord = (62 - i) * 56;
        const std::string strName = a_vresource[i].strName.substr(0, 31);
        strTrailer.replace(sizeRecord, strName.size(), strName);
        Put64(strTrailer, sizeRecord + 32, strFile.size());
        Put64(strTrailer, sizeRecord + 40, a_vresource[i].strData.size());
        strFile += a_vresource[i].strData;
    }
    strTrailer.replace(63 * 56, 9, "@!@trq@!@");
    return strFile + strTrailer;
}

// Offset of a trailer record in a file image.
size_t Record(const std::string& a_strImage, int a_iRecord)
{
    return a_strImage.size() - 3584 + static_cast<size_t>(a_iRecord) * 56;
}

EOSRESOURCESTORE Parse(const std::string& a_strImage, OsResourceStore* a_posstore)
{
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
    OsResourceStore osstore;
    Parse(a_strImage, &osstore);
    OsResourcePlan osplan;
    *a_peossts =
        OsResourcePlanMake(osstore, a_szName, a_strData.size(), a_strData.empty(), &osplan);
    if (*a_peossts != OS_STS_SUCCESS)
    {
        return a_strImage;
    }
    uint8_t abTrailer[3584];
    OsResourcePiece aospiece[OS_RESOURCE_PIECES];
    const int32_t lPieces = OsResourcePlanPieces(osplan, a_strData.data(), abTrailer, aospiece);
    std::string strFile;
    for (int32_t l = 0; l < lPieces; ++l)
    {
        const OsResourcePiece& piece = aospiece[l];
        strFile += piece.pvData != nullptr
                       ? std::string(static_cast<const char*>(piece.pvData), piece.u64Size)
                       : a_strImage.substr(piece.u64From, piece.u64Size);
    }
    return strFile;
}

const std::string c_strContent = "\x7f"
                                 "ELF own content of the module";
const std::vector<Resource> c_vresourceThree = {
    {"ALPHA", "1111"}, {"beta", "22"}, {"Gamma", "333"}};

} // namespace

TEST(ResourceStore, ParsesTheLayout)
{
    OsResourceStore osstore;
    ASSERT_EQ(OS_RESOURCESTORE_VALID, Parse(Image(c_strContent, c_vresourceThree), &osstore));
    EXPECT_EQ(c_strContent.size(), osstore.u64Content);
    ASSERT_EQ(3, osstore.lCount);
    EXPECT_STREQ("beta", osstore.aentry[1].szName);
    EXPECT_EQ(c_strContent.size() + 4, osstore.aentry[1].u64Offset);
    EXPECT_EQ(2u, osstore.aentry[1].u64Size);
    EXPECT_EQ(1, OsResourceStoreFind(osstore, "BETA"));
    EXPECT_EQ(-1, OsResourceStoreFind(osstore, "bet"));
    EXPECT_EQ(-1, OsResourceStoreFind(osstore, ""));

    // A file too short for a trailer, or without the marker, has no store: all of it is its
    // own content.
    EXPECT_EQ(OS_RESOURCESTORE_NONE, Parse(c_strContent, &osstore));
    EXPECT_EQ(c_strContent.size(), osstore.u64Content);
    std::string strImage = Image(c_strContent, c_vresourceThree);
    strImage[Record(strImage, 63) + 3] = 'T';
    EXPECT_EQ(OS_RESOURCESTORE_NONE, Parse(strImage, &osstore));
    EXPECT_EQ(strImage.size(), osstore.u64Content);

    // A trailer with the marker and no resource: everything before it is own content.
    std::string strMarkerOnly = c_strContent + std::string(3584, '\0');
    strMarkerOnly.replace(Record(strMarkerOnly, 63), 9, "@!@trq@!@");
    EXPECT_EQ(OS_RESOURCESTORE_VALID, Parse(strMarkerOnly, &osstore));
    EXPECT_EQ(0, osstore.lCount);
    EXPECT_EQ(c_strContent.size(), osstore.u64Content);
}

// A change gives exactly the file that the layout describes for the new list.
TEST(ResourceStore, PlansComposeTheLayout)
{
    const std::vector<Resource> vresourceNone;
    const struct
    {
        const char* szCase;
        std::vector<Resource> vresourceBefore;
        const char* szName;
        std::string strData;
        std::vector<Resource> vresourceAfter;
    } c_acase[] = {
        {"first into a file without store", vresourceNone, "one", "1", {{"one", "1"}}},
        {"added last",
         c_vresourceThree,
         "delta",
         "4444",
         {{"ALPHA", "1111"}, {"beta", "22"}, {"Gamma", "333"}, {"delta", "4444"}}},
        {"replaced longer, later blocks move",
         c_vresourceThree,
         "alpha",
         "a longer block",
         {{"ALPHA", "a longer block"}, {"beta", "22"}, {"Gamma", "333"}}},
        {"replaced shorter",
         c_vresourceThree,
         "GAMMA",
         "3",
         {{"ALPHA", "1111"}, {"beta", "22"}, {"Gamma", "3"}}},
        {"removed in the middle",
         c_vresourceThree,
         "Beta",
         "",
         {{"ALPHA", "1111"}, {"Gamma", "333"}}},
        {"removed the first", c_vresourceThree, "alpha", "", {{"beta", "22"}, {"Gamma", "333"}}},
        {"removed the only one", {{"one", "1"}}, "ONE", "", vresourceNone},
        {"removed what is not there", c_vresourceThree, "nothing", "", c_vresourceThree},
    };
    for (const auto& plancase : c_acase)
    {
        SCOPED_TRACE(plancase.szCase);
        EOSSTS eossts = OS_STS_FAIL;
        EXPECT_EQ(Image(c_strContent, plancase.vresourceAfter),
                  Compose(Image(c_strContent, plancase.vresourceBefore), plancase.szName,
                          plancase.strData, &eossts));
        EXPECT_EQ(OS_STS_SUCCESS, eossts);
    }

    // A short file gets a fresh store after all of its bytes, a 63rd resource is refused.
    EOSSTS eossts = OS_STS_FAIL;
    EXPECT_EQ(Image("abc", {{"one", "1"}}), Compose("abc", "one", "1", &eossts));
    std::vector<Resource> vresourceFull;
    for (int i = 0; i < 62; ++i)
    {
        vresourceFull.push_back({"r" + std::to_string(i), "x"});
    }
    const std::string strFull = Image(c_strContent, vresourceFull);
    EXPECT_EQ(strFull, Compose(strFull, "r62", "x", &eossts));
    EXPECT_EQ(OS_STS_FAIL, eossts);
}

TEST(ResourceStore, VersionNumbers)
{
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
        uint32_t au32Version[4] = {9, 9, 9, 9};
        EXPECT_EQ(versioncase.bValid,
                  OsResourceVersionParse(versioncase.szData, versioncase.u32Size, au32Version))
            << versioncase.szData;
        EXPECT_EQ(0, std::memcmp(versioncase.au32Version, au32Version, sizeof(au32Version)))
            << versioncase.szData;
    }
}

// Every way a trailer with the marker can be wrong.
TEST(ResourceStore, DamagedTrailersAreRefusedEverywhere)
{
    const std::string strValid = Image(c_strContent, c_vresourceThree);
    const uint64_t u64First = c_strContent.size();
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
        {"first block beyond the data",
         [](std::string& a_str, uint64_t) { Put64(a_str, Record(a_str, 62) + 32, a_str.size()); }},
        {"overlapping blocks", [](std::string& a_str, uint64_t a_u64First)
         { Put64(a_str, Record(a_str, 61) + 32, a_u64First); }},
        {"size that overflows",
         [](std::string& a_str, uint64_t) { Put64(a_str, Record(a_str, 62) + 40, UINT64_MAX); }},
        {"offset and size that wrap around",
         [](std::string& a_str, uint64_t)
         {
             Put64(a_str, Record(a_str, 61) + 40, UINT64_MAX - 1);
             Put64(a_str, Record(a_str, 60) + 32, 3);
         }},
        {"blocks end before the trailer",
         [](std::string& a_str, uint64_t) { Put64(a_str, Record(a_str, 60) + 40, 2); }},
        {"blocks run into the trailer",
         [](std::string& a_str, uint64_t) { Put64(a_str, Record(a_str, 60) + 40, 4); }},
    };
    for (const auto& damagecase : c_acase)
    {
        SCOPED_TRACE(damagecase.szFault);
        std::string strDamaged = strValid;
        damagecase.pfnDamage(strDamaged, u64First);
        OsResourceStore osstore;
        EXPECT_EQ(OS_RESOURCESTORE_DAMAGED, Parse(strDamaged, &osstore));
        EXPECT_EQ(0, osstore.lCount);
    }
}
