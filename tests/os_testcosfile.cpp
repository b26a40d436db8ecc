/*
 * Helpers that write a file, read one back whole and list the names matching a pattern, all
 * through the layer's own file calls.
 */
#include "os_testcosfile.h"

#include <gtest/gtest.h>

void OsTestFileWrite(const std::string& a_strPath, const std::string& a_strText)
{
    COsFile osfile;
    // A failed assertion returns from this function only, so the caller's test runs on.
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(a_strPath.c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_WRITE, OS_FILESHARE_READ));
    ASSERT_EQ(OS_STS_SUCCESS,
              osfile.Write(a_strText.data(), static_cast<uint32_t>(a_strText.size()), nullptr));
}

std::string OsTestFileReadAll(COsFile& a_osfile)
{
    EXPECT_EQ(OS_STS_SUCCESS, a_osfile.SetFilePointer(OS_FILEPOINTER_BEGIN, 0));
    std::string strText;
    char ach[64];
    uint32_t u32Read = 0;
    // With full reads, 150 bytes arrive as 64, 64 and 22; the read of 0 bytes then ends the loop.
    while (a_osfile.Read(ach, sizeof(ach), &u32Read) == OS_STS_SUCCESS && u32Read > 0)
    {
        strText.append(ach, u32Read);
    }
    return strText;
}

std::vector<std::string> OsTestFindNames(const std::string& a_strPattern)
{
    std::vector<std::string> vstr;
    OsFileInfo osfileinfo;
    for (EOSSTS eossts = OsFileFindFirst(a_strPattern.c_str(), &osfileinfo);
         eossts == OS_STS_SUCCESS; eossts = OsFileFindNext(&osfileinfo))
    {
        vstr.push_back(osfileinfo.szFilename);
    }
    OsFileFindClose(&osfileinfo);
    return vstr;
}
