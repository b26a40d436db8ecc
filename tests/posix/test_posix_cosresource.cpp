// Updating a resource store where the POSIX layer's writes, fsync, rename and mode fail, and
// the\nmode kept and a link refused as only POSIX systems show them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "os_cosresource.h"
#include "os_cosresourceimpl.h"
#include "os_testposix.h"
#include "os_testutil.h"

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

void WriteFile(const std::string& a_strPath, const std::string& a_strData)
{
    std::ofstream file(a_strPath, std::ios::binary | std::ios::trunc);
    file << a_strData;
}

EOSSTS Update(const std::string& a_strPath, const char* a_szName, const std::string& a_strData)
{
    COsResource osresource;
    return osresource.Update(a_strPath.c_str(), a_szName, OS_RESOURCETYPE_DATA,
                             static_cast<uint32_t>(a_strData.size()),
                             a_strData.empty() ? nullptr : a_strData.data(), 1);
}

// The resource's bytes, or "<failed>".
std::string Fetch(const std::string& a_strPath, const char* a_szName)
{
    COsResource osresource;
    if (osresource.Get(a_strPath.c_str(), a_szName, OS_RESOURCETYPE_DATA) != OS_STS_SUCCESS)
    {
        return "<failed>";
    }
    return std::string(static_cast<const char*>(osresource.GetData()), osresource.GetSize());
}

std::vector<std::string> DirectoryEntries(const std::string& a_strDirectory)
{
    std::vector<std::string> vstrEntries;
    for (const auto& entry : std::filesystem::directory_iterator(a_strDirectory))
    {
        vstrEntries.push_back(entry.path().filename().string());
    }
    return vstrEntries;
}

const std::string c_strContent = "\x7f"
                                 "ELF own content of the module";
const std::vector<Resource> c_vresourceThree = {
    {"ALPHA", "1111"}, {"beta", "22"}, {"Gamma", "333"}};

int s_iWrites = 0;

ssize_t WriteHalfThenFull(int a_fd, const void* a_pvBuffer, size_t a_sizeBytes)
{
    if (s_iWrites++ == 0)
    {
        return ::write(a_fd, a_pvBuffer, a_sizeBytes / 2);
    }
    errno = ENOSPC;
    return -1;
}

int FsyncFails(int)
{
    errno = EIO;
    return -1;
}

int RenameFails(int, const char*, int, const char*, unsigned int)
{
    errno = EXDEV;
    return -1;
}

int FchmodFails(int, mode_t)
{
    errno = EPERM;
    return -1;
}

} // namespace

// A full disk, a failing fsync, a refused rename or mode: the update fails, the original stays byte
// for byte, and the new file beside it is gone.
TEST(Resource, FailedWritesLeaveTheOriginal)
{
    const struct
    {
        const char* szFault;
        void (*pfnInject)();
    } c_acase[] = {
        {"full disk", [] { g_osposixsys.pfnWrite = WriteHalfThenFull; }},
        {"fsync fails", [] { g_osposixsys.pfnFsync = FsyncFails; }},
        {"rename fails", [] { g_osposixsys.pfnRenameat2 = RenameFails; }},
        {"mode refused", [] { g_osposixsys.pfnFchmod = FchmodFails; }},
    };
    OsTestDir dir;
    const std::string strPath = dir.Join("module");
    const std::string strOriginal = Image(c_strContent, c_vresourceThree);
    for (const auto& faultcase : c_acase)
    {
        SCOPED_TRACE(faultcase.szFault);
        WriteFile(strPath, strOriginal);
        s_iWrites = 0;
        EOSSTS eosstsAdd = OS_STS_SUCCESS;
        EOSSTS eosstsRemove = OS_STS_SUCCESS;
        {
            OsTestSysGuard guard;
            faultcase.pfnInject();
            eosstsAdd = Update(strPath, "delta", std::string(200000, 'd'));
            eosstsRemove = Update(strPath, "alpha", "");
        }
        EXPECT_EQ(OS_STS_FAIL, eosstsAdd);
        EXPECT_EQ(OS_STS_FAIL, eosstsRemove);
        EXPECT_EQ(strOriginal, OsTestReadFile(strPath));
        EXPECT_EQ(std::vector<std::string>{"module"}, DirectoryEntries(dir.Path()));
    }
}

TEST(Resource, UpdateKeepsTheModeAndRefusesALink)
{
    OsTestDir dir;
    const std::string strPath = dir.Join("module");
    WriteFile(strPath, c_strContent);
    ASSERT_EQ(0, ::chmod(strPath.c_str(), 0751));
    ASSERT_EQ(OS_STS_SUCCESS, Update(strPath, "one", "1"));
    struct stat st;
    ASSERT_EQ(0, ::lstat(strPath.c_str(), &st));
    EXPECT_EQ(0751u, st.st_mode & 07777);

    // Through a symbolic link the link would be replaced by a file: refused, both stay.
    const std::string strLink = dir.Join("link");
    ASSERT_EQ(0, ::symlink(strPath.c_str(), strLink.c_str()));
    const std::string strBefore = OsTestReadFile(strPath);
    EXPECT_EQ(OS_STS_FAIL, Update(strLink, "two", "2"));
    EXPECT_EQ(strBefore, OsTestReadFile(strPath));
    ASSERT_EQ(0, ::lstat(strLink.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Reading through the link is fine in a directory of the user's own; in one that every user
    // may write not even a read follows it.
    EXPECT_EQ("1", Fetch(strLink, "one"));
    ASSERT_EQ(0, ::chmod(dir.Path().c_str(), 0777));
    EXPECT_EQ("<failed>", Fetch(strLink, "one"));
}
