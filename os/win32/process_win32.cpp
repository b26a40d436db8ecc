// The running process, child processes started with an argument vector, the process list, the
// service manager and the power control.
#include <cstring>
#include <new>

#include "os_plat.h"
#include "os_utf.h"
#include "os_win32.h"

// After the system's main header, which it needs.
#include <tlhelp32.h>

uint64_t OsPlatProcessId()
{
    return ::GetCurrentProcessId();
}

bool OsPlatProcessSingleThreaded()
{
    // The system starts threads of its own in every process (the loader's workers, the
    // console's handler), and there is no cheap and certain way to count them.
    return false;
}

namespace
{

// The mandatory label of the token is high or system.
bool OsWin32TokenLevelHigh(HANDLE a_hToken, bool* a_pbHigh)
{
    alignas(8) BYTE abLabel[sizeof(TOKEN_MANDATORY_LABEL) + SECURITY_MAX_SID_SIZE];
    DWORD dwBytes = 0;
    if (!::GetTokenInformation(a_hToken, TokenIntegrityLevel, abLabel, sizeof(abLabel), &dwBytes))
    {
        return false;
    }
    const PSID psid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(abLabel)->Label.Sid;
    const UCHAR uchCount = *::GetSidSubAuthorityCount(psid);
    *a_pbHigh =
        uchCount > 0 && *::GetSidSubAuthority(psid, uchCount - 1u) >= SECURITY_MANDATORY_HIGH_RID;
    return true;
}

bool OsWin32TokenElevated(HANDLE a_hToken, bool* a_pbElevated)
{
    TOKEN_ELEVATION elevation = {};
    DWORD dwBytes = 0;
    if (!::GetTokenInformation(a_hToken, TokenElevation, &elevation, sizeof(elevation), &dwBytes))
    {
        return false;
    }
    *a_pbElevated = elevation.TokenIsElevated != 0;
    return true;
}

} // namespace

// A token at high integrity or above, or an elevated one, overrides file access checks.
bool OsPlatIntegrityHigh()
{
    HANDLE hToken = nullptr;
    if (!OsWin32Result(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hToken) != FALSE))
    {
        return false;
    }
    bool bHigh = false;
    bool bElevated = false;
    const bool bLevelRead = OsWin32TokenLevelHigh(hToken, &bHigh);
    const bool bElevationRead = OsWin32TokenElevated(hToken, &bElevated);
    OsWin32Result(bLevelRead || bElevationRead);
    ::CloseHandle(hToken);
    return bHigh || bElevated;
}

// ---- Child processes ------------------------------------------------------------------------

struct OsPlatProcess
{
    HANDLE hProcess; // null once the child has ended and its exit code is read
    DWORD dwProcessId;
    uint32_t u32ExitCode;
};

namespace
{

// The exit code of a killed child: 128 plus the number of the kill signal, as on systems with
// signals, so callers read the same code everywhere.
constexpr UINT c_uKilledExitCode = 128 + 9;
// The longest command line the system passes on, terminator included.
constexpr uint32_t c_u32CommandUnits = 32768;

// Writes one text of the vector as the C runtime's parser reads it back (a_pchDst null: only
// counts); the bytes it takes, or SIZE_MAX when the text can not be passed as it is. The
// program's name is read up to the next quote without escapes, so it can not hold a quote;
// in other arguments, backslashes are literal except before a quote, where they are doubled.
size_t OsWin32QuoteArgument(const char* a_szArg, bool a_bProgram, char* a_pchDst)
{
    size_t sizeOut = 0;
    const auto put = [&](char a_ch, size_t a_sizeCount)
    {
        for (size_t size = 0; size < a_sizeCount; ++size)
        {
            if (a_pchDst != nullptr)
            {
                a_pchDst[sizeOut] = a_ch;
            }
            ++sizeOut;
        }
    };
    const bool bQuote = a_szArg[0] == '\0' || std::strpbrk(a_szArg, " \t\n\v\"") != nullptr;
    if (a_bProgram && std::strchr(a_szArg, '"') != nullptr)
    {
        return SIZE_MAX;
    }
    if (!bQuote || a_bProgram)
    {
        put('"', bQuote ? 1 : 0);
        for (const char* psz = a_szArg; *psz != '\0'; ++psz)
        {
            put(*psz, 1);
        }
        put('"', bQuote ? 1 : 0);
        return sizeOut;
    }
    put('"', 1);
    for (const char* psz = a_szArg;; ++psz)
    {
        size_t sizeBackslashes = 0;
        for (; *psz == '\\'; ++psz)
        {
            ++sizeBackslashes;
        }
        if (*psz == '\0')
        {
            put('\\', sizeBackslashes * 2); // before the closing quote
            break;
        }
        if (*psz == '"')
        {
            put('\\', sizeBackslashes * 2 + 1);
        }
        else
        {
            put('\\', sizeBackslashes);
        }
        put(*psz, 1);
    }
    put('"', 1);
    return sizeOut;
}

// The command line of the vector in UTF-16, on the heap (OsPlatMemHeapFree); null with the
// last error set when a text can not be passed or the line is too long.
wchar_t* OsWin32CommandLine(const char* const* a_apszArgv)
{
    if (a_apszArgv == nullptr || a_apszArgv[0] == nullptr)
    {
        OsPlatSetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    size_t sizeLine = 1;
    for (size_t sizeArg = 0; a_apszArgv[sizeArg] != nullptr; ++sizeArg)
    {
        const size_t sizeQuoted = OsWin32QuoteArgument(a_apszArgv[sizeArg], sizeArg == 0, nullptr);
        if (sizeQuoted == SIZE_MAX)
        {
            OsPlatSetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        sizeLine += sizeQuoted + 1;
        if (sizeLine > c_u32CommandUnits * 3)
        {
            OsPlatSetLastError(ERROR_FILENAME_EXCED_RANGE);
            return nullptr;
        }
    }
    char* szLine = static_cast<char*>(OsPlatMemHeapAlloc(sizeLine));
    wchar_t* wszLine =
        static_cast<wchar_t*>(OsPlatMemHeapAlloc(c_u32CommandUnits * sizeof(wchar_t)));
    if (szLine == nullptr || wszLine == nullptr)
    {
        OsPlatMemHeapFree(szLine);
        OsPlatMemHeapFree(wszLine);
        return nullptr;
    }
    char* pch = szLine;
    for (size_t sizeArg = 0; a_apszArgv[sizeArg] != nullptr; ++sizeArg)
    {
        if (sizeArg > 0)
        {
            *pch++ = ' ';
        }
        pch += OsWin32QuoteArgument(a_apszArgv[sizeArg], sizeArg == 0, pch);
    }
    *pch = '\0';
    const int32_t lUnits =
        OsUtf8ToUtf16(reinterpret_cast<char16_t*>(wszLine), c_u32CommandUnits, szLine, -1);
    OsPlatMemHeapFree(szLine);
    if (lUnits < 0)
    {
        OsPlatMemHeapFree(wszLine);
        OsPlatSetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    return wszLine;
}

// A path made absolute against the current directory; false with the last error set.
bool OsWin32FullPath(const char* a_szPath, wchar_t* a_wszDst)
{
    OsWin32Wide wszPath(a_szPath);
    if (!wszPath.Ok())
    {
        return false;
    }
    const DWORD dwUnits = ::GetFullPathNameW(wszPath.Get(), OS_WIN32_PATH_UNITS, a_wszDst, nullptr);
    if (dwUnits == 0 || dwUnits >= OS_WIN32_PATH_UNITS)
    {
        return dwUnits == 0 ? OsWin32Result(false) : OsWin32ErrorResult(ERROR_FILENAME_EXCED_RANGE);
    }
    return true;
}

// Looks a program name up in the directories of the search path only: never in the current
// directory, where anyone who can write there could plant a program of the same name.
bool OsWin32SearchProgram(const char* a_szName, wchar_t* a_wszDst)
{
    OsWin32Wide wszName(a_szName);
    if (!wszName.Ok())
    {
        return false;
    }
    const DWORD dwPathUnits = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (dwPathUnits == 0)
    {
        return OsWin32ErrorResult(ERROR_FILE_NOT_FOUND);
    }
    wchar_t* wszPath = static_cast<wchar_t*>(OsPlatMemHeapAlloc(dwPathUnits * sizeof(wchar_t)));
    if (wszPath == nullptr)
    {
        return false;
    }
    const DWORD dwRead = ::GetEnvironmentVariableW(L"PATH", wszPath, dwPathUnits);
    DWORD dwFound = 0;
    if (dwRead > 0 && dwRead < dwPathUnits)
    {
        dwFound =
            ::SearchPathW(wszPath, wszName.Get(), L".exe", OS_WIN32_PATH_UNITS, a_wszDst, nullptr);
    }
    OsPlatMemHeapFree(wszPath);
    if (dwRead == 0 || dwRead >= dwPathUnits)
    {
        // The search path changed between measuring and reading.
        return OsWin32ErrorResult(dwRead == 0 ? ERROR_FILE_NOT_FOUND : ERROR_MORE_DATA);
    }
    if (dwFound == 0 || dwFound >= OS_WIN32_PATH_UNITS)
    {
        return dwFound == 0 ? OsWin32Result(false) : OsWin32ErrorResult(ERROR_FILENAME_EXCED_RANGE);
    }
    return true;
}

// The program file to run: a path with a separator as it is (made absolute), a bare name from
// the search path.
bool OsWin32ProgramPath(const char* a_szPath, wchar_t* a_wszDst)
{
    if (a_szPath == nullptr || a_szPath[0] == '\0')
    {
        return OsWin32ErrorResult(ERROR_FILE_NOT_FOUND);
    }
    return std::strpbrk(a_szPath, "\\/:") != nullptr ? OsWin32FullPath(a_szPath, a_wszDst)
                                                     : OsWin32SearchProgram(a_szPath, a_wszDst);
}

// What a child inherits: inheritable copies of the three standard handles, named in a handle
// list so that no other inheritable handle of the process reaches the child.
class COsWin32Inherit
{
public:
    COsWin32Inherit()
    {
        static const DWORD c_adwStd[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        for (int32_t l = 0; l < 3; ++l)
        {
            m_ahStd[l] = Duplicate(::GetStdHandle(c_adwStd[l]));
            if (m_ahStd[l] != nullptr)
            {
                m_ahList[m_dwCount++] = m_ahStd[l];
            }
        }
        m_bList = m_dwCount > 0 && MakeList();
    }
    ~COsWin32Inherit()
    {
        if (m_plist != nullptr)
        {
            ::DeleteProcThreadAttributeList(m_plist);
            OsPlatMemHeapFree(m_plist);
        }
        for (DWORD dw = 0; dw < m_dwCount; ++dw)
        {
            ::CloseHandle(m_ahList[dw]);
        }
    }
    COsWin32Inherit(const COsWin32Inherit&) = delete;
    COsWin32Inherit& operator=(const COsWin32Inherit&) = delete;

    // Fills the start-up record; without a handle list the child inherits nothing and finds
    // the standard handles of its console, if any.
    BOOL Prepare(STARTUPINFOEXW* a_pstartupinfoex, DWORD* a_pdwFlags) const
    {
        *a_pstartupinfoex = {};
        a_pstartupinfoex->StartupInfo.cb = sizeof(STARTUPINFOW);
        if (!m_bList)
        {
            return FALSE;
        }
        a_pstartupinfoex->StartupInfo.cb = sizeof(STARTUPINFOEXW);
        a_pstartupinfoex->StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        a_pstartupinfoex->StartupInfo.hStdInput = m_ahStd[0];
        a_pstartupinfoex->StartupInfo.hStdOutput = m_ahStd[1];
        a_pstartupinfoex->StartupInfo.hStdError = m_ahStd[2];
        a_pstartupinfoex->lpAttributeList = m_plist;
        *a_pdwFlags |= EXTENDED_STARTUPINFO_PRESENT;
        return TRUE;
    }

private:
    static HANDLE Duplicate(HANDLE a_h)
    {
        HANDLE hCopy = nullptr;
        if (a_h == nullptr || a_h == INVALID_HANDLE_VALUE ||
            !::DuplicateHandle(::GetCurrentProcess(), a_h, ::GetCurrentProcess(), &hCopy, 0, TRUE,
                               DUPLICATE_SAME_ACCESS))
        {
            return nullptr;
        }
        return hCopy;
    }

    bool MakeList()
    {
        SIZE_T sizeList = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &sizeList);
        m_plist = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(OsPlatMemHeapAlloc(sizeList));
        if (m_plist == nullptr || !::InitializeProcThreadAttributeList(m_plist, 1, 0, &sizeList))
        {
            OsPlatMemHeapFree(m_plist);
            m_plist = nullptr;
            return false;
        }
        return ::UpdateProcThreadAttribute(m_plist, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, m_ahList,
                                           m_dwCount * sizeof(HANDLE), nullptr, nullptr) != FALSE;
    }

    HANDLE m_ahStd[3] = {};  // by standard slot, null when absent
    HANDLE m_ahList[3] = {}; // the copies, packed
    DWORD m_dwCount = 0;
    LPPROC_THREAD_ATTRIBUTE_LIST m_plist = nullptr;
    bool m_bList = false;
};

// Reads the exit code of a child that has ended and lets go of it.
bool OsWin32Reap(OsPlatProcess* a_pprocess)
{
    DWORD dwExitCode = 0;
    if (!::GetExitCodeProcess(a_pprocess->hProcess, &dwExitCode))
    {
        return false;
    }
    ::CloseHandle(a_pprocess->hProcess);
    a_pprocess->hProcess = nullptr;
    a_pprocess->u32ExitCode = dwExitCode;
    return true;
}

} // namespace

OsPlatProcess* OsPlatProcessSpawn(const char* a_szPath, const char* const* a_apszArgv,
                                  const char* a_szDirectory)
{
    wchar_t wszProgram[OS_WIN32_PATH_UNITS];
    wchar_t wszDirectory[OS_WIN32_PATH_UNITS];
    if (!OsWin32ProgramPath(a_szPath, wszProgram) ||
        (a_szDirectory != nullptr && !OsWin32FullPath(a_szDirectory, wszDirectory)))
    {
        return nullptr;
    }
    OsPlatProcess* pprocess = new (std::nothrow) OsPlatProcess{nullptr, 0, 0};
    wchar_t* wszCommand = pprocess == nullptr ? nullptr : OsWin32CommandLine(a_apszArgv);
    if (wszCommand == nullptr)
    {
        if (pprocess == nullptr)
        {
            OsPlatSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        }
        delete pprocess;
        return nullptr;
    }
    const COsWin32Inherit inherit;
    STARTUPINFOEXW startupinfoex;
    DWORD dwFlags = 0;
    const BOOL bInherit = inherit.Prepare(&startupinfoex, &dwFlags);
    PROCESS_INFORMATION processinformation = {};
    const bool bStarted = OsWin32Result(
        g_oswin32sys.pfnCreateProcessW(wszProgram, wszCommand, nullptr, nullptr, bInherit, dwFlags,
                                       nullptr, a_szDirectory != nullptr ? wszDirectory : nullptr,
                                       &startupinfoex.StartupInfo, &processinformation) != FALSE);
    OsPlatMemHeapFree(wszCommand);
    if (!bStarted)
    {
        delete pprocess;
        return nullptr;
    }
    ::CloseHandle(processinformation.hThread);
    pprocess->hProcess = processinformation.hProcess;
    pprocess->dwProcessId = processinformation.dwProcessId;
    return pprocess;
}

uint64_t OsPlatProcessChildId(const OsPlatProcess* a_posplatprocess)
{
    return a_posplatprocess == nullptr ? 0 : a_posplatprocess->dwProcessId;
}

EOSPLATWAIT OsPlatProcessWait(OsPlatProcess* a_posplatprocess, int32_t a_lMilliseconds,
                              uint32_t* a_pu32ExitCode)
{
    if (a_posplatprocess == nullptr)
    {
        OsPlatSetLastError(ERROR_INVALID_HANDLE);
        return OS_PLATWAIT_FAILED;
    }
    if (a_posplatprocess->hProcess != nullptr)
    {
        const DWORD dwMilliseconds =
            a_lMilliseconds < 0 ? INFINITE : static_cast<DWORD>(a_lMilliseconds);
        const DWORD dwWait =
            g_oswin32sys.pfnWaitForSingleObject(a_posplatprocess->hProcess, dwMilliseconds);
        if (dwWait == WAIT_TIMEOUT)
        {
            OsWin32Result(true);
            return OS_PLATWAIT_TIMEOUT;
        }
        if (dwWait != WAIT_OBJECT_0 || !OsWin32Reap(a_posplatprocess))
        {
            OsWin32Result(false);
            return OS_PLATWAIT_FAILED;
        }
    }
    if (a_pu32ExitCode != nullptr)
    {
        *a_pu32ExitCode = a_posplatprocess->u32ExitCode;
    }
    OsWin32Result(true);
    return OS_PLATWAIT_SIGNALLED;
}

bool OsPlatProcessKill(OsPlatProcess* a_posplatprocess)
{
    if (a_posplatprocess == nullptr)
    {
        return OsWin32ErrorResult(ERROR_INVALID_HANDLE);
    }
    if (a_posplatprocess->hProcess == nullptr ||
        g_oswin32sys.pfnTerminateProcess(a_posplatprocess->hProcess, c_uKilledExitCode))
    {
        return OsWin32Result(true);
    }
    // A child that has already ended refuses termination; it is as good as killed.
    const DWORD dwError = ::GetLastError();
    if (::WaitForSingleObject(a_posplatprocess->hProcess, 0) == WAIT_OBJECT_0)
    {
        return OsWin32Result(true);
    }
    return OsWin32ErrorResult(dwError);
}

void OsPlatProcessClose(OsPlatProcess* a_posplatprocess)
{
    if (a_posplatprocess == nullptr)
    {
        return;
    }
    // The system lets go of a child when its last handle closes; one still running goes on.
    if (a_posplatprocess->hProcess != nullptr)
    {
        OsWin32Result(::CloseHandle(a_posplatprocess->hProcess) != FALSE);
    }
    delete a_posplatprocess;
}

// ---- Other processes ------------------------------------------------------------------------

bool OsPlatProcessList(OSPLATPROCESSVISIT a_pfnVisit, void* a_pvContext)
{
    HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (!OsWin32Result(hSnapshot != INVALID_HANDLE_VALUE))
    {
        return false;
    }
    PROCESSENTRY32W processentry = {};
    processentry.dwSize = sizeof(processentry);
    for (BOOL bEntry = ::Process32FirstW(hSnapshot, &processentry); bEntry;
         bEntry = ::Process32NextW(hSnapshot, &processentry))
    {
        // The system's idle process (id 0) is no process of a program.
        char szImage[MAX_PATH * 3];
        if (processentry.th32ProcessID == 0 ||
            !OsWin32Narrow(processentry.szExeFile, szImage, sizeof(szImage)))
        {
            continue;
        }
        if (a_pfnVisit(a_pvContext, processentry.th32ProcessID, szImage))
        {
            break;
        }
    }
    ::CloseHandle(hSnapshot);
    return OsWin32Result(true);
}

// ---- Service and power control --------------------------------------------------------------

namespace
{

// The process of a service that runs; false (last error set) otherwise.
bool OsWin32ServiceQuery(SC_HANDLE a_hManager, const wchar_t* a_wszService, DWORD* a_pdwProcessId)
{
    SC_HANDLE hService = ::OpenServiceW(a_hManager, a_wszService, SERVICE_QUERY_STATUS);
    if (hService == nullptr)
    {
        return OsWin32Result(false);
    }
    SERVICE_STATUS_PROCESS status = {};
    DWORD dwNeeded = 0;
    bool bRunning =
        OsWin32Result(g_oswin32sys.pfnQueryServiceStatusEx(hService, SC_STATUS_PROCESS_INFO,
                                                           reinterpret_cast<LPBYTE>(&status),
                                                           sizeof(status), &dwNeeded) != FALSE);
    ::CloseServiceHandle(hService);
    if (bRunning && status.dwCurrentState != SERVICE_RUNNING)
    {
        bRunning = OsWin32ErrorResult(ERROR_SERVICE_NOT_ACTIVE);
    }
    *a_pdwProcessId = bRunning ? status.dwProcessId : 0;
    return bRunning;
}

// Enables the right to shut the machine down, which a sleep needs, in the process's token.
bool OsWin32EnableShutdownPrivilege()
{
    HANDLE hToken = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &hToken))
    {
        return OsWin32Result(false);
    }
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // The call succeeds without the right when the token lacks it: that is ERROR_NOT_ALL_ASSIGNED.
    const bool bEnabled =
        ::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid) &&
        ::AdjustTokenPrivileges(hToken, FALSE, &privileges, 0, nullptr, nullptr) &&
        ::GetLastError() == ERROR_SUCCESS;
    OsWin32Result(bEnabled);
    ::CloseHandle(hToken);
    return bEnabled;
}

// Arms a timer that wakes the machine at the time; false (last error set) when the system can
// not wake it, so it is never put to sleep without a way back.
bool OsWin32ArmWake(HANDLE a_hTimer, int64_t a_i64WakeNs)
{
    const FILETIME ft = OsWin32NsToFileTime(a_i64WakeNs);
    LARGE_INTEGER liDue;
    liDue.QuadPart =
        static_cast<LONGLONG>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    if (liDue.QuadPart <= 0)
    {
        // A due time of zero or below would count from now.
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    ::SetLastError(ERROR_SUCCESS);
    if (!g_oswin32sys.pfnSetWaitableTimer(a_hTimer, &liDue, 0, nullptr, nullptr, TRUE))
    {
        return OsWin32Result(false);
    }
    // The timer is armed even where it can not resume the machine; that is ERROR_NOT_SUPPORTED.
    return OsWin32Result(::GetLastError() == ERROR_SUCCESS);
}

} // namespace

bool OsPlatServiceProcessId(const char* a_szService, uint64_t* a_pu64ProcessId)
{
    *a_pu64ProcessId = 0;
    OsWin32Wide wszService(a_szService);
    if (!wszService.Ok())
    {
        return false;
    }
    SC_HANDLE hManager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (hManager == nullptr)
    {
        return OsWin32Result(false);
    }
    DWORD dwProcessId = 0;
    const bool bRunning = OsWin32ServiceQuery(hManager, wszService.Get(), &dwProcessId);
    ::CloseServiceHandle(hManager);
    *a_pu64ProcessId = dwProcessId;
    return bRunning;
}

bool OsPlatPowerSuspend(bool a_bHibernate, int64_t a_i64WakeNs)
{
    if (!OsWin32EnableShutdownPrivilege())
    {
        return false;
    }
    HANDLE hTimer = ::CreateWaitableTimerW(nullptr, TRUE, nullptr);
    if (!OsWin32Result(hTimer != nullptr))
    {
        return false;
    }
    // Returns once the machine has resumed.
    const bool bSlept = OsWin32ArmWake(hTimer, a_i64WakeNs) &&
                        OsWin32Result(g_oswin32sys.pfnSetSuspendState(a_bHibernate ? TRUE : FALSE,
                                                                      FALSE, FALSE) != FALSE);
    ::CancelWaitableTimer(hTimer);
    ::CloseHandle(hTimer);
    return bSlept;
}
