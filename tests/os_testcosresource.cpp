/*
 * Builds resource files byte by byte, without the resource object, and separately drives that
 * object to update and read them. An image is the content, then the data blocks, then a trailer of
 * 64 records of 56 bytes.
 */
#include "os_testcosresource.h"

void OsTestPut64(std::string& a_str, size_t a_sizeAt, uint64_t a_u64)
{
    for (int i = 0; i < 8; ++i)
    {
        a_str[a_sizeAt + i] = static_cast<char>(a_u64 >> (8 * i));
    }
}

std::string OsTestResourceImage(const std::string& a_strContent,
                                const std::vector<OsTestResource>& a_vresource)
{
    if (a_vresource.empty())
    {
        return a_strContent;
    }
    std::string strFile = a_strContent;
    std::string strTrailer(3584, '\0');
    for (size_t i = 0; i < a_vresource.size(); ++i)
    {
        // Records fill downwards: the first resource lies at 62 * 56 = 3472, the second at 3416.
        const size_t sizeRecord = (62 - i) * 56;
        // At most 31 characters, so the 32-byte name field keeps a closing zero.
        const std::string strName = a_vresource[i].strName.substr(0, 31);
        strTrailer.replace(sizeRecord, strName.size(), strName);
        // Taken before the block is appended, so it is the block's start: 30, 34 and 36 for
        // c_vresourceOsTestThree behind c_strOsTestContent.
        OsTestPut64(strTrailer, sizeRecord + 32, strFile.size());
        OsTestPut64(strTrailer, sizeRecord + 40, a_vresource[i].strData.size());
        strFile += a_vresource[i].strData;
    }
    strTrailer.replace(63 * 56, 9, "@!@trq@!@");
    return strFile + strTrailer;
}

EOSSTS OsTestResourceUpdate(const std::string& a_strPath, const char* a_szName,
                            const std::string& a_strData)
{
    COsResource osresource;
    return osresource.Update(a_strPath.c_str(), a_szName, OS_RESOURCETYPE_DATA,
                             static_cast<uint32_t>(a_strData.size()),
                             a_strData.empty() ? nullptr : a_strData.data(), 1);
}

std::string OsTestResourceFetch(const std::string& a_strPath, const char* a_szName)
{
    COsResource osresource;
    if (osresource.Get(a_strPath.c_str(), a_szName, OS_RESOURCETYPE_DATA) != OS_STS_SUCCESS)
    {
        return "<failed>";
    }
    return std::string(static_cast<const char*>(osresource.GetData()), osresource.GetSize());
}
