// Private header of the Windows platform layer.
//
// Rules of os/win32:
// - Each file implements one section of the seam and is named after it: the functions of
//   os/platform/os_plat_<section>.h live in <section>_win32.cpp, beside <section>_posix.cpp,
//   except those written once for both layers in os/platform/os_plat_<section>_common.cpp.
// - Include the seam (os_plat.h), this header, the leaf codec (os_utf.h), what both layers share
//   (os_plat_<section>_common.h) and system headers.
//   Never a module header (os_cos*.h): the platform layer knows nothing of the modules.
// - Texts cross the seam as UTF-8 and reach the system as UTF-16, converted at each call by
//   OsWin32Wide; a text that does not fit is refused, never cut. Only the wide ("W") functions
//   of the system are called.
// - Every risky system call goes through g_oswin32sys, so tests can make any of them fail.
// - Every seam function that makes a system call records its outcome with OsWin32Result (or
//   OsPlatSetLastError). The last error is the system's own error number (GetLastError).
// - Handles are opaque outside this folder: a HANDLE travels as the seam's integer or as a
//   record of this layer. Handles are never inherited by children unless a call says so.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <aclapi.h>
#include <powrprof.h>

#include <cstddef>
#include <cstdint>

#include "os_plat.h"

// How an entry of the table answers when it fails.
enum EOSWIN32FAIL : int32_t
{
    OS_WIN32FAIL_FALSE = 0,   // FALSE (or 0), last error set
    OS_WIN32FAIL_NULL = 1,    // a null pointer or handle, last error set
    OS_WIN32FAIL_INVALID = 2, // INVALID_HANDLE_VALUE (or INVALID_FILE_ATTRIBUTES), last error set
    OS_WIN32FAIL_ERRNUM = 3   // the error number itself, last error left alone
};

// X(Name, Result, (Parameters), Default, Failure): the risky system calls, the one place where
// they are written down. g_oswin32sys.pfn<Name> is the entry, Default what it calls normally,
// Failure how a failed call answers (OS_WIN32FAIL_ without its prefix).
#define OS_WIN32_SYS_LIST(X)                                                                       \
    /* files */                                                                                    \
    X(CreateFileW, HANDLE,                                                                         \
      (LPCWSTR a_wszPath, DWORD a_dwAccess, DWORD a_dwShare, LPSECURITY_ATTRIBUTES a_psa,          \
       DWORD a_dwDisposition, DWORD a_dwFlags, HANDLE a_hTemplate),                                \
      ::CreateFileW, INVALID)                                                                      \
    X(ReadFile, BOOL,                                                                              \
      (HANDLE a_hFile, LPVOID a_pvBuffer, DWORD a_dwBytes, LPDWORD a_pdwRead,                      \
       LPOVERLAPPED a_poverlapped),                                                                \
      ::ReadFile, FALSE)                                                                           \
    X(WriteFile, BOOL,                                                                             \
      (HANDLE a_hFile, LPCVOID a_pvBuffer, DWORD a_dwBytes, LPDWORD a_pdwWritten,                  \
       LPOVERLAPPED a_poverlapped),                                                                \
      ::WriteFile, FALSE)                                                                          \
    X(CloseHandle, BOOL, (HANDLE a_h), ::CloseHandle, FALSE)                                       \
    X(FlushFileBuffers, BOOL, (HANDLE a_hFile), ::FlushFileBuffers, FALSE)                         \
    X(SetEndOfFile, BOOL, (HANDLE a_hFile), ::SetEndOfFile, FALSE)                                 \
    X(LockFileEx, BOOL,                                                                            \
      (HANDLE a_hFile, DWORD a_dwFlags, DWORD a_dwReserved, DWORD a_dwLow, DWORD a_dwHigh,         \
       LPOVERLAPPED a_poverlapped),                                                                \
      ::LockFileEx, FALSE)                                                                         \
    X(SetFileInformationByHandle, BOOL,                                                            \
      (HANDLE a_hFile, FILE_INFO_BY_HANDLE_CLASS a_eClass, LPVOID a_pvInfo, DWORD a_dwBytes),      \
      ::SetFileInformationByHandle, FALSE) /* delete by handle, times, attributes */               \
    X(OpenAt, HANDLE,                                                                              \
      (HANDLE a_hDir, LPCWSTR a_wszName, DWORD a_dwAccess, DWORD a_dwShare, DWORD a_dwDisposition, \
       DWORD a_dwOptions, PSECURITY_DESCRIPTOR a_psd),                                             \
      OsWin32OpenAtSystem, INVALID) /* every open by name in an open directory */                  \
    X(RenameAt, BOOL, (HANDLE a_h, HANDLE a_hDstDir, LPCWSTR a_wszDst, BOOL a_bReplace),           \
      OsWin32RenameAtSystem, FALSE) /* rename by handle into an open directory */                  \
    /* memory and threads */                                                                       \
    X(HeapAlloc, LPVOID, (HANDLE a_hHeap, DWORD a_dwFlags, SIZE_T a_sizeBytes), ::HeapAlloc,       \
      NULL) /* every heap block of the layer */                                                    \
    X(VirtualAlloc, LPVOID,                                                                        \
      (LPVOID a_pvAddress, SIZE_T a_sizeBytes, DWORD a_dwType, DWORD a_dwProtect), ::VirtualAlloc, \
      NULL)                                                                                        \
    X(CreateThread, HANDLE,                                                                        \
      (LPSECURITY_ATTRIBUTES a_psa, SIZE_T a_sizeStack, LPTHREAD_START_ROUTINE a_pfnStart,         \
       LPVOID a_pvArg, DWORD a_dwFlags, LPDWORD a_pdwThreadId),                                    \
      ::CreateThread, NULL)                                                                        \
    X(GlobalAlloc, HGLOBAL, (UINT a_uFlags, SIZE_T a_sizeBytes), ::GlobalAlloc, NULL)              \
    X(VirtualProtect, BOOL,                                                                        \
      (LPVOID a_pvAddress, SIZE_T a_sizeBytes, DWORD a_dwProtect, PDWORD a_pdwOld),                \
      ::VirtualProtect, FALSE)                                                                     \
    X(VirtualFree, BOOL, (LPVOID a_pvAddress, SIZE_T a_sizeBytes, DWORD a_dwType), ::VirtualFree,  \
      FALSE)                                                                                       \
    X(WaitForSingleObject, DWORD, (HANDLE a_h, DWORD a_dwMilliseconds), ::WaitForSingleObject,     \
      INVALID) /* WAIT_FAILED; events, threads and children */                                     \
    /* security */                                                                                 \
    X(SetSecurityInfo, DWORD,                                                                      \
      (HANDLE a_h, SE_OBJECT_TYPE a_eType, SECURITY_INFORMATION a_info, PSID a_psidOwner,          \
       PSID a_psidGroup, PACL a_paclDacl, PACL a_paclSacl),                                        \
      ::SetSecurityInfo, ERRNUM) /* access lists of the shared root */                             \
    /* processes */                                                                                \
    X(CreateProcessW, BOOL,                                                                        \
      (LPCWSTR a_wszApplication, LPWSTR a_wszCommandLine, LPSECURITY_ATTRIBUTES a_psaProcess,      \
       LPSECURITY_ATTRIBUTES a_psaThread, BOOL a_bInherit, DWORD a_dwFlags, LPVOID a_pvEnv,        \
       LPCWSTR a_wszDirectory, LPSTARTUPINFOW a_pstartup, LPPROCESS_INFORMATION a_ppi),            \
      ::CreateProcessW, FALSE)                                                                     \
    X(TerminateProcess, BOOL, (HANDLE a_hProcess, UINT a_uExitCode), ::TerminateProcess, FALSE)    \
    X(QueryServiceStatusEx, BOOL,                                                                  \
      (SC_HANDLE a_hService, SC_STATUS_TYPE a_eLevel, LPBYTE a_pbBuffer, DWORD a_dwBytes,          \
       LPDWORD a_pdwNeeded),                                                                       \
      ::QueryServiceStatusEx, FALSE) /* is a service running, and its process */                   \
    X(SetSuspendState, BOOLEAN, (BOOLEAN a_bHibernate, BOOLEAN a_bForce, BOOLEAN a_bNoWakeEvents), \
      ::SetSuspendState, FALSE) /* really sleeps: tests replace it */                              \
    X(SetWaitableTimer, BOOL,                                                                      \
      (HANDLE a_hTimer, const LARGE_INTEGER* a_pliDue, LONG a_lPeriod,                             \
       PTIMERAPCROUTINE a_pfnCompletion, LPVOID a_pvArg, BOOL a_bResume),                          \
      ::SetWaitableTimer, FALSE) /* the wake-up of a sleep */                                      \
    /* environment and system facts */                                                             \
    X(RegOpenKeyExW, LSTATUS,                                                                      \
      (HKEY a_hkey, LPCWSTR a_wszSubkey, DWORD a_dwOptions, REGSAM a_samDesired, PHKEY a_phkey),   \
      ::RegOpenKeyExW, ERRNUM)                                                                     \
    X(RegQueryValueExW, LSTATUS,                                                                   \
      (HKEY a_hkey, LPCWSTR a_wszValueName, LPDWORD a_pdwReserved, LPDWORD a_pdwType,              \
       LPBYTE a_pbData, LPDWORD a_pdwBytes),                                                       \
      ::RegQueryValueExW, ERRNUM)                                                                  \
    X(GetFileVersionInfoW, BOOL,                                                                   \
      (LPCWSTR a_wszPath, DWORD a_dwHandle, DWORD a_dwBytes, LPVOID a_pvData),                     \
      ::GetFileVersionInfoW, FALSE) /* a module file's version */                                  \
    X(OpenThread, HANDLE, (DWORD a_dwAccess, BOOL a_bInherit, DWORD a_dwThreadId), ::OpenThread,   \
      NULL) /* hardware breakpoints */                                                             \
    X(GetThreadContext, BOOL, (HANDLE a_hThread, LPCONTEXT a_pcontext), ::GetThreadContext, FALSE) \
    X(SetThreadContext, BOOL, (HANDLE a_hThread, const CONTEXT* a_pcontext), ::SetThreadContext,   \
      FALSE)

// The table: one entry per line of the list.
struct OsWin32Sys
{
#define OS_WIN32_SYS_FIELD(Name, Result, Parameters, Default, Failure)                             \
    Result(WINAPI* pfn##Name) Parameters;
    OS_WIN32_SYS_LIST(OS_WIN32_SYS_FIELD)
#undef OS_WIN32_SYS_FIELD
};
// The entries by number, in list order, and their names ("CreateFileW" for pfnCreateFileW).
enum EOSWIN32SYS : int32_t
{
#define OS_WIN32_SYS_ENUM(Name, Result, Parameters, Default, Failure) OS_WIN32SYS_##Name,
    OS_WIN32_SYS_LIST(OS_WIN32_SYS_ENUM)
#undef OS_WIN32_SYS_ENUM
        OS_WIN32SYS_COUNT
};
extern const char* const g_aszOsWin32SysName[OS_WIN32SYS_COUNT];
extern OsWin32Sys g_oswin32sys;
// Restores the table to the system's functions.
void OsWin32SysReset();

// Records GetLastError() (or 0) as the calling thread's last system error and passes a_bOk
// through.
bool OsWin32Result(bool a_bOk);
// Records an error number returned by a call (0 = success) as the last system error.
bool OsWin32ErrorResult(DWORD a_dwError);

// Room for a path in UTF-16 units with the long-path prefix "\\?\" and its terminator.
constexpr size_t OS_WIN32_PATH_UNITS = 1024;

// A UTF-8 text converted to UTF-16 for one call. Ok() is false (last error
// ERROR_FILENAME_EXCED_RANGE) when the text does not fit or a_sz is null; the text is then
// empty.
class OsWin32Wide
{
public:
    explicit OsWin32Wide(const char* a_sz);
    OsWin32Wide(const OsWin32Wide&) = delete;
    OsWin32Wide& operator=(const OsWin32Wide&) = delete;

    bool Ok() const { return m_bOk; }
    const wchar_t* Get() const { return m_wsz; }
    wchar_t* Edit() { return m_wsz; }

private:
    bool m_bOk;
    wchar_t m_wsz[OS_WIN32_PATH_UNITS];
};

// Converts a UTF-16 text of the system to UTF-8 into a_szDst; false (destination empty, last
// error ERROR_INSUFFICIENT_BUFFER) when it does not fit.
bool OsWin32Narrow(const wchar_t* a_wszSrc, char* a_szDst, size_t a_sizeDst);

// A HANDLE and the seam's integer handles (OSPLATFILE, OSPLATDIR).
inline HANDLE OsWin32Handle(intptr_t a_h)
{
    return reinterpret_cast<HANDLE>(a_h);
}
inline intptr_t OsWin32Int(HANDLE a_h)
{
    return reinterpret_cast<intptr_t>(a_h);
}

// Nanoseconds since 1970 UTC and the system's file times (100 ns since 1601 UTC).
constexpr int64_t OS_WIN32_EPOCH_DIFF_100NS = 116444736000000000LL;
inline int64_t OsWin32FileTimeToNs(const FILETIME& a_ft)
{
    const int64_t i64 = static_cast<int64_t>((static_cast<uint64_t>(a_ft.dwHighDateTime) << 32) |
                                             a_ft.dwLowDateTime);
    return (i64 - OS_WIN32_EPOCH_DIFF_100NS) * 100;
}
inline FILETIME OsWin32NsToFileTime(int64_t a_i64Ns)
{
    const uint64_t u64 = static_cast<uint64_t>(a_i64Ns / 100 + OS_WIN32_EPOCH_DIFF_100NS);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(u64);
    ft.dwHighDateTime = static_cast<DWORD>(u64 >> 32);
    return ft;
}

// ---- Places below folders that other users may write (dir, file, security) ----
//
// A path is walked from its root (a drive, a share, the current drive's root or the current
// directory) one directory at a time, each level opened by name in the level above. Above the
// first directory that a user other than the effective one, the system or the administrators may
// change (OsWin32DirShared) reparse points are followed as the system does. From that directory
// on down the place is shared: no level may be a reparse point and ".." is refused, so whoever
// writes there can not lead the walk anywhere else, and a file written there must be the
// effective user's own (OsWin32FileIsOwn). Where others may only add entries, a trusted level
// below is trusted again.

// Room for one path component in UTF-16 units and its terminator.
constexpr size_t OS_WIN32_NAME_UNITS = 256;

// The table's default for OpenAt: NtCreateFile of the single component a_wszName in the open
// directory a_hDir (L"" opens a_hDir itself again), synchronous, never inheritable, with the
// system's create disposition and options (FILE_OPEN_REPARSE_POINT opens a reparse point as
// itself); a_psd, when given, is the security of a new entry. INVALID_HANDLE_VALUE and the last
// error on failure (ERROR_DELETE_PENDING for a name whose deletion is pending).
HANDLE WINAPI OsWin32OpenAtSystem(HANDLE a_hDir, LPCWSTR a_wszName, DWORD a_dwAccess,
                                  DWORD a_dwShare, DWORD a_dwDisposition, DWORD a_dwOptions,
                                  PSECURITY_DESCRIPTOR a_psd);

// The length of the root of a path whose separators are '\': "X:\", "\\server\share\",
// "\\?\X:\", "\\?\UNC\server\share\" (with \\.\ as \\?\), "\" for the current drive's root, or 0
// for a relative path. False (last error ERROR_INVALID_NAME) for the forms a walk does not
// take: a drive without a separator ("X:name"), a share without its name, other device paths.
bool OsWin32RootText(const char* a_szPath, size_t* a_psizeRoot);
// What users other than the effective one, the system and the administrators may do in a
// directory.
enum EOSWIN32SHARE : int32_t
{
    OS_WIN32SHARE_NONE = 0,  // nothing
    OS_WIN32SHARE_ADD = 1,   // add entries, but not remove or rename them (a drive's root)
    OS_WIN32SHARE_CHANGE = 2 // remove or rename entries, or change the directory's rights
};
// What others may do in the open directory, from its access list and owner: CHANGE also when it
// has no list, its owner is someone else, or its security can not be read.
EOSWIN32SHARE OsWin32DirShared(HANDLE a_hDir);
// True for a regular file with one name whose owner is the effective user (the token's user or
// its default owner): the only file a process writes in a shared directory.
bool OsWin32FileIsOwn(HANDLE a_hFile);
// A descriptor whose access list grants the effective user alone full access (new private
// files); built once, null when it can not be.
PSECURITY_DESCRIPTOR OsWin32PrivateDescriptor();

// The directory that holds a path's last component, open, and that component.
struct OsWin32Place
{
    HANDLE hDir;  // INVALID_HANDLE_VALUE when closed
    bool bShared; // the directory lies at or below one that others may change
    bool bSelf;   // the path names the directory itself (a root, or it ends in "." or "..")
    wchar_t wszName[OS_WIN32_NAME_UNITS]; // empty with bSelf
};
// Opens the directory that holds the path's last component, creating missing directories above
// it when a_bCreate. False, with the last error set, when a level is missing, refused or not a
// directory.
bool OsWin32PlaceOpen(const char* a_szPath, bool a_bCreate, OsWin32Place* a_pplace);
void OsWin32PlaceClose(OsWin32Place* a_pplace);

// An entry named by an open directory and one name, or by a path (OS_PLATDIR_CURRENT), as the
// directory for OpenAt and the name in it. A name given with a directory is one component ("."
// names the directory itself; "..", separators and an empty name are refused), and the
// directory counts as shared: it was reached by a walk that never follows a reparse point.
class OsWin32At
{
public:
    OsWin32At(OSPLATDIR a_hDir, const char* a_szName, bool a_bCreate = false);
    ~OsWin32At();
    OsWin32At(const OsWin32At&) = delete;
    OsWin32At& operator=(const OsWin32At&) = delete;

    bool Ok() const { return m_bOk; }
    HANDLE Dir() const { return m_place.hDir; }
    const wchar_t* Name() const { return m_place.wszName; }
    bool Self() const { return m_place.bSelf; }
    bool Shared() const { return m_place.bShared || m_bGiven; }

private:
    OsWin32Place m_place;
    bool m_bGiven; // the caller gave the directory
    bool m_bOk;
};

// Closes a handle without losing the last error that explains an earlier failure.
void OsWin32CloseKeepError(HANDLE a_h);
// Deletes the open entry (opened with DELETE and FILE_WRITE_ATTRIBUTES) by its handle; the
// read-only attribute, which would keep it, goes first and comes back when the delete fails.
bool OsWin32DeleteByHandle(HANDLE a_h);
// The table's default for RenameAt: renames the open entry (opened with DELETE) to the single
// component a_wszDst in the open directory a_hDstDir (NtSetInformationFile, which takes the
// name as it is); an entry under that name is replaced only with a_bReplace.
BOOL WINAPI OsWin32RenameAtSystem(HANDLE a_h, HANDLE a_hDstDir, LPCWSTR a_wszDst, BOOL a_bReplace);

// The prepared descriptor's record for objects created with it (events, mutexes); null for
// none.
SECURITY_ATTRIBUTES* OsWin32SecurityAttributes(const OsPlatSecurity* a_psecurity);
