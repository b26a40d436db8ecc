// Files the layer writes on one platform are read by its build for the other: every run writes
// its set below $OS_CROSSFORMAT_DIR/<platform> and reads the set the other platform's run left
// there (skipped while there is none). The Linux and the Windows suites run one after the other,
// each reading what the other wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "os_coscfg.h"
#include "os_cosfile.h"
#include "os_coslog.h"
#include "os_cosresource.h"
#include "os_testutil.h"

namespace
{

// What each platform writes, so the reader knows what to expect.
const char c_szSection[] = "Shared Section";
const struct
{
    const char* szKey;
    const char* szValue;
} c_akey[] = {{"Plain", "value"},
              {"Spaces", "  a value with blanks  "},
              {"Utf8", "gr\xc3\xbc\xc3\x9f dich \xe2\x9c\x93 \xf0\x9f\x8c\x8d"},
              {"Path", "C:\\data\\trq_corva/common"},
              {"Empty", ""}};
const char c_szResource[] = "CROSSDATA";
const unsigned char c_abyResource[] = {0x00, 0x01, 0xfe, 0xff, 'b', 'l', 'o', 'b', 0x00, 0x7f};
const char c_szLogMessage[] = "a line written on one platform and read on the other";

std::string OsTestPlatformName(bool a_bOther)
{
    const bool bWindows = OS_PATH_SEP == '\\';
    return (bWindows != a_bOther) ? "windows" : "linux";
}

// The platform's directory of the exchange; empty when the run has none.
std::string OsTestExchangeDir(bool a_bOther)
{
    const char* szBase = std::getenv("OS_CROSSFORMAT_DIR");
    if (szBase == nullptr || szBase[0] == '\0')
    {
        return std::string();
    }
    return std::string(szBase) + OS_PATH_SEP + OsTestPlatformName(a_bOther);
}

std::string OsTestJoin(const std::string& a_strDir, const char* a_szName)
{
    return a_strDir + OS_PATH_SEP + a_szName;
}

// A log line with its varying fields (times, ids, counters) reduced to one mark per run of
// digits, so lines of two runs compare by their layout.
std::string OsTestLineShape(const std::string& a_strLine)
{
    std::string strShape;
    for (const char ch : a_strLine)
    {
        const bool bDigit = ch >= '0' && ch <= '9';
        if (!bDigit)
        {
            strShape += ch;
        }
        else if (strShape.empty() || strShape.back() != '#')
        {
            strShape += '#';
        }
    }
    return strShape;
}

// The line of the log text that carries the message; empty when there is none.
std::string OsTestMessageLine(const std::string& a_strText)
{
    const size_t sizeAt = a_strText.find(c_szLogMessage);
    if (sizeAt == std::string::npos)
    {
        return std::string();
    }
    const size_t sizeStart = a_strText.rfind('\n', sizeAt);
    const size_t sizeEnd = a_strText.find('\n', sizeAt);
    const size_t sizeFrom = sizeStart == std::string::npos ? 0 : sizeStart + 1;
    return a_strText.substr(sizeFrom, sizeEnd == std::string::npos ? std::string::npos
                                                                   : sizeEnd + 1 - sizeFrom);
}

void OsTestWriteLog(const std::string& a_strFile)
{
    COsLog* poslogPrevious = s_poslog;
    s_poslog = new COsLog("ostest", a_strFile.c_str(), 0, nullptr);
    OSLOG(OS_LOGFLAG_ERROR, "%s", c_szLogMessage);
    delete s_poslog;
    s_poslog = poslogPrevious;
}

} // namespace

TEST(CrossFormat, WritesItsSet)
{
    const std::string strDir = OsTestExchangeDir(false);
    if (strDir.empty())
    {
        GTEST_SKIP() << "OS_CROSSFORMAT_DIR is not set";
    }
    const EOSSTS eossts = OsFileCreateDirectory(strDir.c_str(), nullptr);
    ASSERT_TRUE(eossts == OS_STS_SUCCESS || eossts == OS_STS_EXISTS) << eossts;

    const std::string strProfile = OsTestJoin(strDir, "profile.ini");
    std::remove(strProfile.c_str());
    for (const auto& key : c_akey)
    {
        ASSERT_EQ(OS_STS_SUCCESS,
                  OsCfgProfileWrite(strProfile.c_str(), c_szSection, key.szKey, key.szValue));
    }
    ASSERT_EQ(OS_STS_SUCCESS, OsCfgProfileFlush(strProfile.c_str()));

    const std::string strStore = OsTestJoin(strDir, "store.bin");
    {
        std::ofstream file(strStore, std::ios::binary | std::ios::trunc);
        file << "the file that carries the store";
        ASSERT_TRUE(file.good());
    }
    COsResource osresource;
    ASSERT_EQ(OS_STS_SUCCESS,
              osresource.Update(strStore.c_str(), c_szResource, OS_RESOURCETYPE_DATA,
                                sizeof(c_abyResource), c_abyResource, 1));

    const std::string strLog = OsTestJoin(strDir, "written.log");
    std::remove(strLog.c_str());
    OsTestWriteLog(strLog);
    EXPECT_FALSE(OsTestMessageLine(OsTestReadFile(strLog)).empty());
}

TEST(CrossFormat, ReadsTheOtherPlatformsSet)
{
    const std::string strDir = OsTestExchangeDir(true);
    const std::string strProfile = OsTestJoin(strDir, "profile.ini");
    if (strDir.empty() || !std::ifstream(strProfile).good())
    {
        GTEST_SKIP() << "nothing written by the " << OsTestPlatformName(true) << " build yet";
    }
    for (const auto& key : c_akey)
    {
        char szValue[256] = "";
        EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileRead(strProfile.c_str(), c_szSection, key.szKey,
                                                   szValue, sizeof(szValue)))
            << key.szKey;
        EXPECT_STREQ(key.szValue, szValue) << key.szKey;
    }

    COsResource osresource;
    ASSERT_EQ(OS_STS_SUCCESS, osresource.Get(OsTestJoin(strDir, "store.bin").c_str(), c_szResource,
                                             OS_RESOURCETYPE_DATA));
    ASSERT_EQ(sizeof(c_abyResource), osresource.GetSize());
    EXPECT_EQ(0, std::memcmp(c_abyResource, osresource.GetData(), sizeof(c_abyResource)));

    // The other platform's line has the layout of this platform's own.
    OsTestDir dir;
    const std::string strOwn = dir.Join("own.log");
    OsTestWriteLog(strOwn);
    const std::string strOtherLine =
        OsTestMessageLine(OsTestReadFile(OsTestJoin(strDir, "written.log")));
    ASSERT_FALSE(strOtherLine.empty());
    EXPECT_EQ(OsTestLineShape(OsTestMessageLine(OsTestReadFile(strOwn))),
              OsTestLineShape(strOtherLine));
}
