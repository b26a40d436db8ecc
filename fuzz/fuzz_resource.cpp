// Fuzzes the resource store reader and writer: the input is a module file. Its names are listed and
// fetched, and a copy is updated: a store that is read as valid must take a new resource and give
// it back, and removing it again must restore the file byte for byte; a damaged store must refuse
// the update and stay as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "os_cosresource.h"
#include "os_cosresourceimpl.h"

namespace
{

const char c_szNew[] = "fuzz-resource";
const char c_abNewData[] = "new resource data";

// A directory of this process for the module file and its copy.
const std::string& OsFuzzDirectory()
{
    static const std::string s_strDirectory = []
    {
        const char* szTemp = std::getenv("TMPDIR");
        std::string strTemplate =
            std::string(szTemp != nullptr ? szTemp : "/tmp") + "/fuzz_resource.XXXXXX";
        const char* szDirectory = ::mkdtemp(strTemplate.data());
        if (szDirectory == nullptr)
        {
            std::abort();
        }
        return std::string(szDirectory);
    }();
    return s_strDirectory;
}

void OsFuzzWrite(const std::string& a_strPath, const uint8_t* a_pbData, size_t a_sizeData)
{
    FILE* pfile = std::fopen(a_strPath.c_str(), "wb");
    if (pfile == nullptr || std::fwrite(a_pbData, 1, a_sizeData, pfile) != a_sizeData)
    {
        std::abort();
    }
    std::fclose(pfile);
}

std::string OsFuzzRead(const std::string& a_strPath)
{
    std::string strData;
    FILE* pfile = std::fopen(a_strPath.c_str(), "rb");
    if (pfile == nullptr)
    {
        std::abort();
    }
    char ach[4096];
    for (size_t sizeRead; (sizeRead = std::fread(ach, 1, sizeof(ach), pfile)) > 0;)
    {
        strData.append(ach, sizeRead);
    }
    std::fclose(pfile);
    return strData;
}

// Checks the store of a file image; a valid trailer must be exactly the one its store composes.
EOSRESOURCESTORE OsFuzzParse(const uint8_t* a_pbData, size_t a_sizeData,
                             OsResourceStore* a_posstore)
{
    uint8_t abTrailer[OS_RESOURCE_TRAILER_SIZE] = {};
    if (a_sizeData >= OS_RESOURCE_TRAILER_SIZE)
    {
        std::memcpy(abTrailer, a_pbData + a_sizeData - OS_RESOURCE_TRAILER_SIZE,
                    OS_RESOURCE_TRAILER_SIZE);
    }
    const EOSRESOURCESTORE eosresourcestore =
        OsResourceStoreParse(abTrailer, a_sizeData, a_posstore);
    if (eosresourcestore == OS_RESOURCESTORE_VALID)
    {
        uint8_t abComposed[OS_RESOURCE_TRAILER_SIZE];
        OsResourceTrailerCompose(*a_posstore, abComposed);
        if (std::memcmp(abComposed, abTrailer, sizeof(abTrailer)) != 0)
        {
            __builtin_trap(); // two trailers read as the same store
        }
    }
    return eosresourcestore;
}

// Lists the names and fetches each, and a few fixed ones.
void OsFuzzReadAll(const std::string& a_strPath)
{
    COsResource osresource;
    COsResource osresourceGet;
    char szName[OS_RESOURCE_NAME_SIZE];
    for (EOSSTS eossts = osresource.FindFirst(a_strPath.c_str(), szName, sizeof(szName));
         eossts == OS_STS_SUCCESS; eossts = osresource.FindNext(szName, sizeof(szName)))
    {
        if (osresourceGet.Get(a_strPath.c_str(), szName, OS_RESOURCETYPE_DATA) != OS_STS_SUCCESS)
        {
            __builtin_trap(); // a listed name that can not be fetched
        }
        osresourceGet.Release();
    }
    for (const char* szFixed : {"VERSION", "version", "BRAND"})
    {
        if (osresourceGet.Get(a_strPath.c_str(), szFixed, OS_RESOURCETYPE_DATA) == OS_STS_SUCCESS)
        {
            const uint32_t u32Size = osresourceGet.GetSize();
            const uint8_t* pb = static_cast<const uint8_t*>(osresourceGet.GetData());
            volatile uint8_t bSum = 0;
            for (uint32_t u32 = 0; u32 < u32Size; ++u32)
            {
                bSum = static_cast<uint8_t>(bSum + pb[u32]);
            }
        }
        osresourceGet.Release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pbData, size_t a_sizeData)
{
    const std::string strModule = OsFuzzDirectory() + "/module";
    OsFuzzWrite(strModule, a_pbData, a_sizeData);
    OsFuzzReadAll(strModule);

    OsResourceStore osstore;
    const EOSRESOURCESTORE eosresourcestore = OsFuzzParse(a_pbData, a_sizeData, &osstore);
    // A store that already holds the name would see it replaced, not added.
    if (OsResourceStoreFind(osstore, c_szNew) >= 0)
    {
        return 0;
    }
    const std::string strOriginal(reinterpret_cast<const char*>(a_pbData), a_sizeData);
    COsResource osresource;
    const EOSSTS eosstsAdd = osresource.Update(strModule.c_str(), c_szNew, OS_RESOURCETYPE_DATA,
                                               sizeof(c_abNewData), c_abNewData, 1);
    if (eosresourcestore == OS_RESOURCESTORE_DAMAGED)
    {
        if (eosstsAdd != OS_STS_FAIL || OsFuzzRead(strModule) != strOriginal)
        {
            __builtin_trap(); // a damaged store was written to
        }
        return 0;
    }
    if (eosstsAdd != OS_STS_SUCCESS)
    {
        if (osstore.lCount < OS_RESOURCE_SLOTS)
        {
            __builtin_trap(); // a store with room refused the new resource
        }
        return 0;
    }
    const std::string strUpdated = OsFuzzRead(strModule);
    OsResourceStore osstoreUpdated;
    if (OsFuzzParse(reinterpret_cast<const uint8_t*>(strUpdated.data()), strUpdated.size(),
                    &osstoreUpdated) != OS_RESOURCESTORE_VALID ||
        osstoreUpdated.lCount != osstore.lCount + 1)
    {
        __builtin_trap(); // the update wrote a store that does not read back
    }
    if (osresource.Get(strModule.c_str(), c_szNew, OS_RESOURCETYPE_DATA) != OS_STS_SUCCESS ||
        osresource.GetSize() != sizeof(c_abNewData) ||
        std::memcmp(osresource.GetData(), c_abNewData, sizeof(c_abNewData)) != 0)
    {
        __builtin_trap(); // the new resource does not come back
    }
    osresource.Release();
    OsFuzzReadAll(strModule);
    // Removing it again gives the file back; a store without any resource loses its empty trailer
    // with the last resource.
    if (osresource.Update(strModule.c_str(), c_szNew, OS_RESOURCETYPE_DATA, 0, nullptr, 1) !=
        OS_STS_SUCCESS)
    {
        __builtin_trap();
    }
    const bool bEmptyStore = eosresourcestore == OS_RESOURCESTORE_VALID && osstore.lCount == 0;
    const std::string strExpected =
        bEmptyStore ? strOriginal.substr(0, strOriginal.size() - OS_RESOURCE_TRAILER_SIZE)
                    : strOriginal;
    if (OsFuzzRead(strModule) != strExpected)
    {
        __builtin_trap(); // adding and removing did not restore the file
    }
    return 0;
}
