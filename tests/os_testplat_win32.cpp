/*
 * Implements the platform differences of the tests for Windows. With no fork at hand,
 * OsTestRunInChild starts the test binary again, filtered to the current test, and an environment
 * variable tells the second run to execute the function and exit with its answer. Paths and texts
 * cross between UTF-8 and the wide system calls through Wide and Narrow. Directories are opened by
 * handle, without following a reparse point, to read their rights or set their times.
 */
#include "os_testplat.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "os_plat.h"
#include "os_testutil.h"

// The C runtime's parser of the wide command line, as it fills the wide argument vector.
struct OsTestStartupInfo
{
    int iNewMode;
};
extern "C" int __wgetmainargs(int* a_piArgc, wchar_t*** a_pwszArgv, wchar_t*** a_pwszEnv,
                              int a_iWildcard, OsTestStartupInfo* a_pstartupinfo);

namespace
{

// Names the test that a child started by OsTestRunInChild is to run a_fn of.
constexpr const char* c_szInChild = "OS_TEST_IN_CHILD";

// Suite and name joined by a dot, the form --gtest_filter takes; empty while no test is running.
std::string CurrentTest()
{
    const ::testing::TestInfo* ptestinfo = ::testing::UnitTest::GetInstance()->current_test_info();
    return ptestinfo == nullptr
               ? std::string()
               : std::string(ptestinfo->test_suite_name()) + "." + ptestinfo->name();
}

std::wstring Wide(const std::string& a_str)
{
    // The length -1 makes the count include the closing zero: "abc" gives 4 units, and the resize
    // below cuts them to 3. A failed conversion counts 0, and the one-unit buffer then shrinks to
    // the empty text.
    const int iUnits = ::MultiByteToWideChar(CP_UTF8, 0, a_str.c_str(), -1, nullptr, 0);
    std::wstring wstr(iUnits > 0 ? static_cast<size_t>(iUnits) : 1, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, a_str.c_str(), -1, wstr.data(), iUnits);
    wstr.resize(wstr.size() - 1);
    return wstr;
}

std::string Narrow(const wchar_t* a_wsz)
{
    // Counts the closing zero as Wide does, and ends in the empty text on failure likewise.
    const int iBytes = ::WideCharToMultiByte(CP_UTF8, 0, a_wsz, -1, nullptr, 0, nullptr, nullptr);
    std::string str(iBytes > 0 ? static_cast<size_t>(iBytes) : 1, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, a_wsz, -1, str.data(), iBytes, nullptr, nullptr);
    str.resize(str.size() - 1);
    return str;
}

} // namespace

int OsTestRunInChild(const std::function<int()>& a_fn)
{
    const std::string strTest = CurrentTest();
    // True in the child, which has repeated the test's steps up to here. It must not return, or it
    // would go on with the rest of the test.
    if (OsTestEnvValue(c_szInChild) == strTest)
    {
        // _Exit flushes no streams, so output still buffered would be lost.
        std::fflush(nullptr);
        std::_Exit(a_fn());
    }
    if (strTest.empty() || OsTestBinary().empty())
    {
        return -1;
    }
    // The test's name is both the filter and the variable's value, so the child recognises itself
    // by the comparison above.
    OsTestChild child(strTest, c_szInChild, strTest);
    return child.Wait();
}

int OsTestRunUnprivileged(const std::function<int()>&)
{
    return c_iOsTestNoUser;
}

const char* OsTestNoUserReason()
{
    return "the tests take on no second user on Windows";
}

std::string OsTestDirRights(const std::string& a_strPath)
{
    // READ_CONTROL is enough to read the descriptor. Backup semantics are required to open a
    // directory at all, and the reparse flag opens a link itself instead of its target.
    const HANDLE hDir = ::CreateFileW(
        Wide(a_strPath).c_str(), READ_CONTROL,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hDir == INVALID_HANDLE_VALUE)
    {
        return std::string();
    }
    const SECURITY_INFORMATION si = DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
    PSECURITY_DESCRIPTOR psd = nullptr;
    std::string strRights;
    // The system allocates the descriptor, and the converter its text; both are released with
    // LocalFree.
    if (::GetSecurityInfo(hDir, SE_FILE_OBJECT, si, nullptr, nullptr, nullptr, nullptr, &psd) ==
        ERROR_SUCCESS)
    {
        LPWSTR wszText = nullptr;
        if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(psd, SDDL_REVISION_1, si,
                                                                   &wszText, nullptr))
        {
            strRights = Narrow(wszText);
            ::LocalFree(wszText);
        }
        ::LocalFree(psd);
    }
    ::CloseHandle(hDir);
    return strRights;
}

const char* OsTestNullDevice()
{
    return "NUL";
}

bool OsTestSystemUtc(int64_t a_i64Seconds, std::tm* a_ptm)
{
    const __time64_t t = a_i64Seconds;
    return ::_gmtime64_s(a_ptm, &t) == 0;
}

bool OsTestUnderWine()
{
    const HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and Windows' own does not, so its presence tells them
    // apart.
    return hNtdll != nullptr && ::GetProcAddress(hNtdll, "wine_get_version") != nullptr;
}

std::string OsTestOsName()
{
    OSVERSIONINFOEXW osvi = {};
    osvi.dwOSVersionInfoSize = sizeof(osvi);
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&osvi)))
    {
        return std::string();
    }
    const bool bServer = osvi.wProductType != VER_NT_WORKSTATION;
    if (osvi.dwMajorVersion == 6)
    {
        switch (osvi.dwMinorVersion)
        {
        case 0:
            return bServer ? "Win2008" : "WinVista";
        case 1:
            return bServer ? "Win2008R2" : "Win7";
        case 3:
            return "WinBlue";
        // Covers 6.2, and any minor version above 3.
        default:
            return "Win8";
        }
    }
    char szName[16];
    // Two digits for each part: version 10.0 gives "WinNT1000", 5.1 gives "WinNT0501".
    std::snprintf(szName, sizeof(szName), "WinNT%02lu%02lu", osvi.dwMajorVersion,
                  osvi.dwMinorVersion);
    return szName;
}

std::vector<std::string> OsTestArguments()
{
    int iArgc = 0;
    wchar_t** pwszArgv = nullptr;
    wchar_t** pwszEnv = nullptr;
    OsTestStartupInfo startupinfo = {0};
    std::vector<std::string> vstrArguments;
    if (::__wgetmainargs(&iArgc, &pwszArgv, &pwszEnv, 0, &startupinfo) < 0 || pwszArgv == nullptr)
    {
        return vstrArguments;
    }
    for (int i = 0; i < iArgc; ++i)
    {
        vstrArguments.push_back(Narrow(pwszArgv[i]));
    }
    return vstrArguments;
}

char16_t OsTestCp932Byte80()
{
    return u'\u0080';
}

const char* OsTestNoLocaleReason()
{
    return "the user's language and measurement come from the user's settings on Windows, not from "
           "LC_ALL, LC_* and LANG";
}

const char* OsTestPlatformName()
{
    return "windows";
}

const char* OsTestProgramSuffix()
{
    return ".exe";
}

std::string OsTestCaptured(const std::string& a_strWritten)
{
    std::string strCaptured;
    for (size_t s = 0; s < a_strWritten.size(); ++s)
    {
        // Drops a CR only when an LF follows directly; a lone CR, or one at the very end, stays.
        if (a_strWritten[s] != '\r' || s + 1 >= a_strWritten.size() || a_strWritten[s + 1] != '\n')
        {
            strCaptured += a_strWritten[s];
        }
    }
    return strCaptured;
}

bool OsTestShareLimitsAccess()
{
    return true;
}

bool OsTestSetDirTime(const std::string& a_strPath, int64_t a_i64Ns)
{
    const HANDLE hDir = ::CreateFileW(
        Wide(a_strPath).c_str(), FILE_WRITE_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hDir == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    // File times count units of 100 ns from 1601, and the constant is the distance to 1970 in
    // those units. One second after 1970 adds 10000000 to it.
    const uint64_t u64 = static_cast<uint64_t>(a_i64Ns / 100 + 116444736000000000LL);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(u64);
    ft.dwHighDateTime = static_cast<DWORD>(u64 >> 32);
    // The null pointer leaves the creation time as it is.
    const bool bSet = ::SetFileTime(hDir, nullptr, &ft, &ft) != FALSE;
    // CloseHandle stands first so that the handle is closed even when setting the time failed.
    return ::CloseHandle(hDir) && bSet;
}
