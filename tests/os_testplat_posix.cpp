/*
 * Implements the platform differences of the tests for POSIX. Child runs fork, leave through _exit
 * and are collected by WaitChild, so the parent learns nothing but an exit code. Directory rights
 * come from the mode and the raw access list attributes, and the remaining functions mostly answer
 * with constants.
 */
#include "os_testplat.h"

#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "os_testutil.h"

namespace
{

// Waits for a forked child within c_lPatienceMs; ends it when it does not end. Its exit code,
// -1 when it was ended or died by a signal.
int WaitChild(pid_t a_pid)
{
    if (a_pid < 0)
    {
        return -1;
    }
    int iStatus = 0;
    // WNOHANG makes each poll return at once, so the patience limit holds; the blocking wait after
    // the kill collects the child and leaves no zombie.
    if (!WaitUntil([&] { return ::waitpid(a_pid, &iStatus, WNOHANG) == a_pid; }))
    {
        ::kill(a_pid, SIGKILL);
        ::waitpid(a_pid, &iStatus, 0);
        return -1;
    }
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

std::string Hex(const std::string& a_strPath, const char* a_szAttribute)
{
    std::vector<unsigned char> vby(512);
    // An absent attribute, or one larger than the buffer, gives -1, and the loop then leaves the
    // text empty.
    const ssize_t ssize = ::lgetxattr(a_strPath.c_str(), a_szAttribute, vby.data(), vby.size());
    std::string strHex;
    for (ssize_t i = 0; i < ssize; ++i)
    {
        char szByte[3];
        std::snprintf(szByte, sizeof(szByte), "%02x", vby[static_cast<size_t>(i)]);
        strHex += szByte;
    }
    return strHex;
}

} // namespace

int OsTestRunInChild(const std::function<int()>& a_fn)
{
    const pid_t pid = ::fork();
    // The child leaves by _exit, which runs no exit handlers and does not flush stdio buffers
    // copied from the parent.
    if (pid == 0)
    {
        ::_exit(a_fn());
    }
    return WaitChild(pid);
}

int OsTestRunUnprivileged(const std::function<int()>& a_fn)
{
    if (::geteuid() != 0)
    {
        return c_iOsTestNoUser;
    }
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Groups and gid go first: once setuid has given up root, the system would refuse to
        // change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
            ::geteuid() != 65534)
        {
            ::_exit(c_iOsTestNoUser);
        }
        ::_exit(a_fn());
    }
    return WaitChild(pid);
}

const char* OsTestNoUserReason()
{
    return "needs root to take on the unprivileged user 65534";
}

std::string OsTestDirRights(const std::string& a_strPath)
{
    struct stat st;
    // lstat looks at a link itself, so a link to a directory fails the directory test and gives
    // the empty text.
    if (::lstat(a_strPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        return std::string();
    }
    char szMode[8];
    // The mask keeps the set-id and sticky bits beside the permissions: a sticky directory open to
    // all reads "1777".
    std::snprintf(szMode, sizeof(szMode), "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string(szMode) + " access:" + Hex(a_strPath, "system.posix_acl_access") +
           " default:" + Hex(a_strPath, "system.posix_acl_default");
}

const char* OsTestNullDevice()
{
    return "/dev/null";
}

bool OsTestSystemUtc(int64_t a_i64Seconds, std::tm* a_ptm)
{
    const time_t t = static_cast<time_t>(a_i64Seconds);
    return ::gmtime_r(&t, a_ptm) != nullptr;
}

bool OsTestUnderWine()
{
    return false;
}

std::string OsTestOsName()
{
    return "linux";
}

std::vector<std::string> OsTestArguments()
{
    return ::testing::internal::GetArgvs();
}

char16_t OsTestCp932Byte80()
{
    return u'?';
}

const char* OsTestNoLocaleReason()
{
    return nullptr;
}

const char* OsTestPlatformName()
{
    return "linux";
}

const char* OsTestProgramSuffix()
{
    return "";
}

std::string OsTestCaptured(const std::string& a_strWritten)
{
    return a_strWritten;
}

bool OsTestShareLimitsAccess()
{
    return false;
}

bool OsTestSetDirTime(const std::string& a_strPath, int64_t a_i64Ns)
{
    timespec ts;
    ts.tv_sec = static_cast<time_t>(a_i64Ns / 1000000000);
    ts.tv_nsec = static_cast<long>(a_i64Ns % 1000000000);
    // The first entry is the access time, the second the modification time.
    const timespec ats[2] = {ts, ts};
    return ::utimensat(AT_FDCWD, a_strPath.c_str(), ats, AT_SYMLINK_NOFOLLOW) == 0;
}
