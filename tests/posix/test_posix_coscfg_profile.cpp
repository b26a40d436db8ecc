// Writing profiles back where the POSIX layer's writes, flushes, renames and opens fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_testcoscfg.h"
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

std::string s_strFaultDir;
int32_t s_lWrites = 0;

// A whole path in the fault's place, or a name opened in its directory that is the fault's own
// last component.
bool FaultPath(const char* a_szPath)
{
    if (s_strFaultDir.empty())
    {
        return false;
    }
    if (std::strchr(a_szPath, '/') == nullptr)
    {
        const size_t sizeSlash = s_strFaultDir.rfind('/');
        return sizeSlash != std::string::npos &&
               s_strFaultDir.compare(sizeSlash + 1, -1, a_szPath) == 0;
    }
    return std::strncmp(a_szPath, s_strFaultDir.c_str(), s_strFaultDir.size()) == 0;
}

bool FaultFd(int a_fd)
{
    char szLink[64];
    char szPath[PATH_MAX];
    std::snprintf(szLink, sizeof(szLink), "/proc/self/fd/%d", a_fd);
    const ssize_t sLength = ::readlink(szLink, szPath, sizeof(szPath) - 1);
    if (sLength <= 0)
    {
        return false;
    }
    szPath[sLength] = '\0';
    return FaultPath(szPath);
}

ssize_t WriteDiskFull(int a_fd, const void* a_pv, size_t a_sizeBytes)
{
    if (FaultFd(a_fd))
    {
        errno = ENOSPC;
        return -1;
    }
    return ::write(a_fd, a_pv, a_sizeBytes);
}

// The first write lands in part, the next finds the disk full.
ssize_t WriteShort(int a_fd, const void* a_pv, size_t a_sizeBytes)
{
    if (FaultFd(a_fd))
    {
        if (s_lWrites++ > 0)
        {
            errno = ENOSPC;
            return -1;
        }
        return ::write(a_fd, a_pv, a_sizeBytes / 2);
    }
    return ::write(a_fd, a_pv, a_sizeBytes);
}

int FsyncFailing(int a_fd)
{
    if (FaultFd(a_fd))
    {
        errno = EIO;
        return -1;
    }
    return ::fsync(a_fd);
}

// Renames and creations are named relative to their directory: while a fault is set, each of
// them fails; a file read by its whole path fails when it lies in the fault's place.
int RenameFailing(int a_fdOld, const char* a_szOld, int a_fdNew, const char* a_szNew,
                  unsigned int a_uFlags)
{
    if (!s_strFaultDir.empty())
    {
        errno = EIO;
        return -1;
    }
    return ::renameat2(a_fdOld, a_szOld, a_fdNew, a_szNew, a_uFlags);
}

int OpenDenied(int a_fdDir, const char* a_szName, int a_iFlags, mode_t a_mode)
{
    const bool bCreates = (a_iFlags & O_CREAT) != 0;
    if ((bCreates && !s_strFaultDir.empty()) || FaultPath(a_szName))
    {
        errno = bCreates ? ENOSPC : EACCES;
        return -1;
    }
    return ::openat(a_fdDir, a_szName, a_iFlags | O_CLOEXEC, a_mode);
}

} // namespace

TEST_F(CfgProfile, FailedFlushKeepsTheOldFileAndTheChange)
{
    const struct
    {
        const char* szFault;
        void (*pfnInject)();
        const char* szMessage;
    } c_afault[] = {
        {"disk full", [] { g_osposixsys.pfnWrite = WriteDiskFull; }, "Could not write the profile"},
        {"short write", [] { g_osposixsys.pfnWrite = WriteShort; }, "Could not write the profile"},
        {"fsync", [] { g_osposixsys.pfnFsync = FsyncFailing; }, "Could not write the profile"},
        {"rename", [] { g_osposixsys.pfnRenameat2 = RenameFailing; },
         "Could not write the profile"},
        {"create", [] { g_osposixsys.pfnOpenat = OpenDenied; }, nullptr},
    };
    const std::string strBytes = "[s]\nk=old\n";
    for (const auto& fault : c_afault)
    {
        const std::string strFile = File("fault.ini", strBytes);
        EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileWrite(strFile.c_str(), "s", "k", "new"));
        s_strFaultDir = m_dir.Path() + "/";
        s_lWrites = 0;
        {
            OsTestSysGuard guard;
            fault.pfnInject();
            EXPECT_EQ(OS_STS_FAIL, OsCfgProfileFlush(strFile.c_str())) << fault.szFault;
        }
        s_strFaultDir.clear();
        EXPECT_EQ(strBytes, OsTestReadFile(strFile)) << fault.szFault;
        EXPECT_EQ(std::vector<std::string>{"fault.ini"}, OsTestDirNames(m_dir.Path()))
            << fault.szFault;
        if (fault.szMessage != nullptr)
        {
            EXPECT_TRUE(m_log.Contains(fault.szMessage)) << fault.szFault;
        }
        // Still unsaved: the next flush writes it.
        EXPECT_EQ("new", OsTestProfileRead(strFile, "s", "k")) << fault.szFault;
        EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileFlush(strFile.c_str())) << fault.szFault;
        EXPECT_EQ("[s]\r\nk=new\r\n", OsTestReadFile(strFile)) << fault.szFault;
        OsCfgProfileFree();
    }
}

TEST_F(CfgProfile, PartialFilesAreNeverWrittenBack)
{
    std::string strLarge = "[s]\nk=1\n";
    while (strLarge.size() <= OS_CFG_PROFILE_SIZE)
    {
        strLarge += "pad=" + std::string(60, 'p') + "\n";
    }
    const std::string strFile = File("large.ini", strLarge);
    EXPECT_EQ("1", OsTestProfileRead(strFile, "s", "k"));
    EXPECT_EQ(OS_STS_NOMEMORY, OsCfgProfileWrite(strFile.c_str(), "s", "k", "2"));
    EXPECT_EQ(OS_STS_NOMEMORY, OsCfgProfileDelete(strFile.c_str(), "s", "k"));
    EXPECT_EQ(OS_STS_NOMEMORY, OsCfgProfileFlush(strFile.c_str()));
    EXPECT_EQ(strLarge, OsTestReadFile(strFile));
    EXPECT_TRUE(m_log.Contains("profile not changed, it is too large or was not read whole...<"));

    // A file that is there but can not be opened is not taken for a missing one.
    const std::string strDenied = File("denied.ini", "[s]\nk=1\n");
    s_strFaultDir = strDenied;
    {
        OsTestSysGuard guard;
        g_osposixsys.pfnOpenat = OpenDenied;
        EXPECT_EQ("<fail>", OsTestProfileRead(strDenied, "s", "k"));
        EXPECT_EQ(OS_STS_NOMEMORY, OsCfgProfileWrite(strDenied.c_str(), "s", "k", "2"));
    }
    s_strFaultDir.clear();
    EXPECT_EQ("[s]\nk=1\n", OsTestReadFile(strDenied));
    // Readable again: loaded on the next access.
    EXPECT_EQ("1", OsTestProfileRead(strDenied, "s", "k"));
    EXPECT_EQ(OS_STS_SUCCESS, OsCfgProfileWrite(strDenied.c_str(), "s", "k", "2"));
}
