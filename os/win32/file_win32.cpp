// Files: appending, writing, reading a regular file whole, the new file of a report, the
// standard error stream, and the general open file of the file object.
#include "os_plat.h"
#include "os_plat_file_common.h"
#include "os_win32.h"

#include <winternl.h>

#include <cstring>

namespace
{

// Others may read, write, rename and delete what this layer appends to.
constexpr DWORD c_dwShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The most one call reads or writes.
constexpr DWORD c_dwChunk = 1u << 30;

// Opens a_wszName in the open directory a_hDir as itself (a reparse point is refused, never
// followed unless a_bFollow), with the disposition and options given, and refuses anything but a
// regular file, checked on the handle itself. With a_bOwn the file must also be the effective
// user's own: one name, owned by that user.
HANDLE OsWin32OpenRegularAt(HANDLE a_hDir, const wchar_t* a_wszName, DWORD a_dwAccess,
                            DWORD a_dwShare, DWORD a_dwDisposition, PSECURITY_DESCRIPTOR a_psd,
                            bool a_bOwn, bool a_bFollow = false)
{
    const DWORD dwOptions = FILE_NON_DIRECTORY_FILE | (a_bFollow ? 0 : FILE_OPEN_REPARSE_POINT);
    const HANDLE h = g_oswin32sys.pfnOpenAt(a_hDir, a_wszName, a_dwAccess | FILE_READ_ATTRIBUTES,
                                            a_dwShare, a_dwDisposition, dwOptions, a_psd);
    if (h == INVALID_HANDLE_VALUE)
    {
        return h;
    }
    BY_HANDLE_FILE_INFORMATION info;
    DWORD dwError = ERROR_SUCCESS;
    if (!::GetFileInformationByHandle(h, &info))
    {
        dwError = ::GetLastError();
    }
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    {
        dwError = ERROR_CANT_RESOLVE_FILENAME;
    }
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0 ||
             ::GetFileType(h) != FILE_TYPE_DISK)
    {
        dwError = ERROR_INVALID_FUNCTION;
    }
    else if (a_bOwn && !OsWin32FileIsOwn(h))
    {
        dwError = ERROR_ACCESS_DENIED;
    }
    if (dwError == ERROR_SUCCESS)
    {
        return h;
    }
    g_oswin32sys.pfnCloseHandle(h);
    ::SetLastError(dwError);
    return INVALID_HANDLE_VALUE;
}

// Opens for appending, creating the file when missing: FILE_APPEND_DATA without FILE_WRITE_DATA,
// so every write lands at the file's end, whoever else appends. In a shared directory, or with
// a_bOwn, only the effective user's own file is taken, and a new one gets a_psdNew.
HANDLE OsWin32OpenAppendAt(HANDLE a_hDir, const wchar_t* a_wszName, bool a_bOwn,
                           PSECURITY_DESCRIPTOR a_psdNew)
{
    const DWORD dwAccess = FILE_APPEND_DATA | READ_CONTROL | SYNCHRONIZE;
    HANDLE h =
        OsWin32OpenRegularAt(a_hDir, a_wszName, dwAccess, c_dwShareAll, FILE_OPEN, nullptr, a_bOwn);
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND)
    {
        // FILE_CREATE: a name planted between the two opens is refused, not taken.
        h = OsWin32OpenRegularAt(a_hDir, a_wszName, dwAccess, c_dwShareAll, FILE_CREATE, a_psdNew,
                                 a_bOwn);
    }
    return h;
}

// The handle of a path's entry as an OSPLATFILE, and the outcome recorded.
OSPLATFILE OsWin32FileResult(HANDLE a_h)
{
    return OsWin32Result(a_h != INVALID_HANDLE_VALUE) ? OsWin32Int(a_h) : OS_PLATFILE_INVALID;
}

// Reads until the buffer is full or the file ends; false on a read error.
bool OsWin32ReadAll(HANDLE a_h, char* a_pDst, size_t a_sizeDst, size_t* a_psizeRead)
{
    while (*a_psizeRead < a_sizeDst)
    {
        const size_t sizeLeft = a_sizeDst - *a_psizeRead;
        DWORD dwRead = 0;
        if (!g_oswin32sys.pfnReadFile(
                a_h, a_pDst + *a_psizeRead,
                sizeLeft > c_dwChunk ? c_dwChunk : static_cast<DWORD>(sizeLeft), &dwRead, nullptr))
        {
            return false;
        }
        if (dwRead == 0)
        {
            break;
        }
        *a_psizeRead += dwRead;
    }
    return true;
}

} // namespace

OSPLATFILE OsPlatFileOpenAppend(const char* a_szPath)
{
    const OsWin32At at(OS_PLATDIR_CURRENT, a_szPath);
    if (at.Ok() && at.Self())
    {
        ::SetLastError(ERROR_ACCESS_DENIED);
    }
    return OsWin32FileResult(at.Ok() && !at.Self()
                                 ? OsWin32OpenAppendAt(at.Dir(), at.Name(), at.Shared(), nullptr)
                                 : INVALID_HANDLE_VALUE);
}

OSPLATFILE OsPlatFileOpenAppendOwn(const char* a_szPath)
{
    const OsWin32At at(OS_PLATDIR_CURRENT, a_szPath);
    const PSECURITY_DESCRIPTOR psd = OsWin32PrivateDescriptor();
    if (at.Ok() && (at.Self() || psd == nullptr))
    {
        ::SetLastError(at.Self() ? ERROR_ACCESS_DENIED : ERROR_INVALID_SECURITY_DESCR);
    }
    return OsWin32FileResult(at.Ok() && !at.Self() && psd != nullptr
                                 ? OsWin32OpenAppendAt(at.Dir(), at.Name(), true, psd)
                                 : INVALID_HANDLE_VALUE);
}

OSPLATFILE OsPlatFileOpenAppendAt(OSPLATDIR a_hDir, const char* a_szName, bool a_bShared)
{
    const OsWin32At at(a_hDir, a_szName);
    if (at.Ok() && at.Self())
    {
        ::SetLastError(ERROR_ACCESS_DENIED);
    }
    return OsWin32FileResult(at.Ok() && !at.Self()
                                 ? OsWin32OpenAppendAt(at.Dir(), at.Name(), a_bShared, nullptr)
                                 : INVALID_HANDLE_VALUE);
}

OSPLATFILE OsPlatFileCreateNew(const char* a_szPath, bool a_bPrivate)
{
    // FILE_CREATE refuses any name planted in advance, a link included.
    const OsWin32At at(OS_PLATDIR_CURRENT, a_szPath);
    const PSECURITY_DESCRIPTOR psd = a_bPrivate ? OsWin32PrivateDescriptor() : nullptr;
    const bool bReady = at.Ok() && !at.Self() && (psd != nullptr || !a_bPrivate);
    if (at.Ok() && !bReady)
    {
        ::SetLastError(at.Self() ? ERROR_ACCESS_DENIED : ERROR_INVALID_SECURITY_DESCR);
    }
    const DWORD dwAccess = FILE_GENERIC_WRITE | WRITE_DAC | SYNCHRONIZE;
    return OsWin32FileResult(bReady ? OsWin32OpenRegularAt(at.Dir(), at.Name(), dwAccess,
                                                           FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                           FILE_CREATE, psd, false)
                                    : INVALID_HANDLE_VALUE);
}

bool OsPlatFileWrite(OSPLATFILE a_hFile, const void* a_pvData, size_t a_sizeBytes,
                     size_t* a_psizeWritten)
{
    DWORD dwWritten = 0;
    bool bOk = a_sizeBytes <= c_dwChunk;
    if (!bOk)
    {
        // One write carries at most this much; a larger buffer is refused, not split.
        ::SetLastError(ERROR_INVALID_PARAMETER);
    }
    else
    {
        bOk = g_oswin32sys.pfnWriteFile(OsWin32Handle(a_hFile), a_pvData,
                                        static_cast<DWORD>(a_sizeBytes), &dwWritten,
                                        nullptr) != FALSE;
    }
    if (a_psizeWritten != nullptr)
    {
        *a_psizeWritten = bOk ? dwWritten : 0;
    }
    if (bOk && dwWritten != a_sizeBytes)
    {
        ::SetLastError(ERROR_DISK_FULL);
        bOk = false;
    }
    return OsWin32Result(bOk);
}

bool OsPlatFileTruncate(OSPLATFILE a_hFile)
{
    // An appending handle may not set the end: the file is opened once more through it, for
    // writing.
    const HANDLE h =
        g_oswin32sys.pfnOpenAt(OsWin32Handle(a_hFile), L"", FILE_WRITE_DATA, c_dwShareAll,
                               FILE_OPEN, FILE_NON_DIRECTORY_FILE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
        return OsWin32Result(false);
    }
    FILE_END_OF_FILE_INFO end = {};
    if (!g_oswin32sys.pfnSetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof(end)))
    {
        OsWin32CloseKeepError(h);
        return OsWin32Result(false);
    }
    return OsWin32Result(g_oswin32sys.pfnCloseHandle(h) != FALSE);
}

bool OsPlatFileFlush(OSPLATFILE a_hFile)
{
    return OsWin32Result(g_oswin32sys.pfnFlushFileBuffers(OsWin32Handle(a_hFile)) != FALSE);
}

bool OsPlatFileClose(OSPLATFILE a_hFile)
{
    return OsWin32Result(g_oswin32sys.pfnCloseHandle(OsWin32Handle(a_hFile)) != FALSE);
}

EOSPLATREAD OsPlatFileReadRegular(const char* a_szPath, void* a_pvDst, size_t a_sizeDst,
                                  size_t* a_psizeRead)
{
    *a_psizeRead = 0;
    // A read resolves the path as the system does; only what it names must be a regular file.
    // Shared for reading, writing and deleting: only an open that shares no reading keeps it.
    const OsWin32Wide wide(a_szPath == nullptr || a_szPath[0] == '\0' ? nullptr : a_szPath);
    HANDLE h = wide.Ok()
                   ? g_oswin32sys.pfnCreateFileW(wide.Get(), GENERIC_READ, c_dwShareAll, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                   : INVALID_HANDLE_VALUE;
    if (!wide.Ok())
    {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
    }
    if (h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_DISK)
    {
        g_oswin32sys.pfnCloseHandle(h);
        ::SetLastError(ERROR_INVALID_FUNCTION);
        h = INVALID_HANDLE_VALUE;
    }
    if (h == INVALID_HANDLE_VALUE)
    {
        OsWin32Result(false);
        return OS_PLATREAD_NOFILE;
    }
    if (!OsWin32ReadAll(h, static_cast<char*>(a_pvDst), a_sizeDst, a_psizeRead))
    {
        OsWin32CloseKeepError(h);
        OsWin32Result(false);
        return OS_PLATREAD_FAILED;
    }
    g_oswin32sys.pfnCloseHandle(h);
    OsWin32Result(true);
    return OS_PLATREAD_DONE;
}

bool OsPlatStderrWrite(const char* a_szText, size_t a_sizeBytes)
{
    const HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
    {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return OsWin32Result(false);
    }
    while (a_sizeBytes > 0)
    {
        DWORD dwWritten = 0;
        const DWORD dwBytes = a_sizeBytes > c_dwChunk ? c_dwChunk : static_cast<DWORD>(a_sizeBytes);
        if (!g_oswin32sys.pfnWriteFile(h, a_szText, dwBytes, &dwWritten, nullptr) || dwWritten == 0)
        {
            if (dwWritten == 0)
            {
                ::SetLastError(::GetLastError() == ERROR_SUCCESS ? ERROR_WRITE_FAULT
                                                                 : ::GetLastError());
            }
            return OsWin32Result(false);
        }
        a_szText += dwWritten;
        a_sizeBytes -= dwWritten;
    }
    return OsWin32Result(true);
}

// ---- The general open file -------------------------------------------------------------------

namespace
{

DWORD OsWin32OpenAccess(EOSPLATFILEMODE a_eMode, EOSPLATFILEACCESS a_eAccess)
{
    DWORD dwAccess = READ_CONTROL | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    switch (a_eAccess)
    {
    case OS_PLATFILEACCESS_READ:
        dwAccess |= FILE_GENERIC_READ;
        break;
    case OS_PLATFILEACCESS_WRITE:
        dwAccess |= FILE_GENERIC_WRITE;
        break;
    case OS_PLATFILEACCESS_READWRITE:
        dwAccess |= FILE_GENERIC_READ | FILE_GENERIC_WRITE;
        break;
    default:
        dwAccess |= FILE_WRITE_ATTRIBUTES;
        break;
    }
    // A created file is emptied, which takes writing; a temporary one is deleted by its handle.
    if (OsPlatFileModeCreates(a_eMode))
    {
        dwAccess |= FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES;
    }
    return a_eMode == OS_PLATFILEMODE_TEMPORARY ? dwAccess | DELETE : dwAccess;
}

// The system's sharing: each mode lets the others do what it names, and (except NONE) rename
// and delete the name, as the other platform's names can be removed under open files.
DWORD OsWin32OpenShare(EOSPLATFILESHARE a_eShare)
{
    switch (a_eShare)
    {
    case OS_PLATFILESHARE_READ:
        return FILE_SHARE_READ | FILE_SHARE_DELETE;
    case OS_PLATFILESHARE_WRITE:
        return FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    case OS_PLATFILESHARE_READWRITE:
        return c_dwShareAll;
    default:
        return 0;
    }
}

DWORD OsWin32OpenDisposition(EOSPLATFILEMODE a_eMode)
{
    switch (a_eMode)
    {
    case OS_PLATFILEMODE_EXISTING:
    case OS_PLATFILEMODE_DIRECTORY:
        return FILE_OPEN;
    default:
        // CREATE and TEMPORARY empty the file only after the checks, not through the open.
        return FILE_OPEN_IF;
    }
}

// Opens the entry and checks its kind on the handle itself: a regular file, or with DIRECTORY
// also a directory. A link under the name is never followed by the modes that create, nor in a
// shared directory, where a file opened to be written must also be the effective user's own.
// A created file is emptied once the open, its sharing and these checks have passed.
HANDLE OsWin32OpenEntry(const OsWin32At& a_at, EOSPLATFILEMODE a_eMode, EOSPLATFILEACCESS a_eAccess,
                        EOSPLATFILESHARE a_eShare)
{
    const DWORD dwAccess = OsWin32OpenAccess(a_eMode, a_eAccess);
    const bool bFollow = !a_at.Shared() && !OsPlatFileModeCreates(a_eMode);
    const bool bDirectoryMode = a_eMode == OS_PLATFILEMODE_DIRECTORY;
    const DWORD dwOptions =
        (bDirectoryMode ? 0 : FILE_NON_DIRECTORY_FILE) | (bFollow ? 0 : FILE_OPEN_REPARSE_POINT);
    const wchar_t* wszName = a_at.Self() && bDirectoryMode ? L"" : a_at.Name();
    const DWORD dwShare = OsWin32OpenShare(a_eShare);
    const DWORD dwDisposition = OsWin32OpenDisposition(a_eMode);
    HANDLE h = g_oswin32sys.pfnOpenAt(a_at.Dir(), wszName, dwAccess, dwShare, dwDisposition,
                                      dwOptions, nullptr);
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED &&
        a_eAccess == OS_PLATFILEACCESS_NONE && !OsPlatFileModeCreates(a_eMode))
    {
        // An entry whose times the user may read but not set is opened to read them.
        h = g_oswin32sys.pfnOpenAt(a_at.Dir(), wszName, dwAccess & ~FILE_WRITE_ATTRIBUTES, dwShare,
                                   dwDisposition, dwOptions, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE)
    {
        return h;
    }
    BY_HANDLE_FILE_INFORMATION info;
    DWORD dwError = ERROR_SUCCESS;
    const bool bInfo = ::GetFileInformationByHandle(h, &info) != FALSE;
    const DWORD dwAttributes = bInfo ? info.dwFileAttributes : 0;
    const bool bDirectory = (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool bWrites = (dwAccess & (FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0 && !bDirectory;
    if (!bInfo)
    {
        dwError = ::GetLastError();
    }
    else if (!bFollow && (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    {
        dwError = ERROR_CANT_RESOLVE_FILENAME;
    }
    else if ((dwAttributes & FILE_ATTRIBUTE_DEVICE) != 0 ||
             (!bDirectory && ::GetFileType(h) != FILE_TYPE_DISK))
    {
        dwError = ERROR_INVALID_FUNCTION;
    }
    else if (a_at.Shared() && bWrites && !OsWin32FileIsOwn(h))
    {
        dwError = ERROR_ACCESS_DENIED;
    }
    else if (OsPlatFileModeCreates(a_eMode) && (info.nFileSizeHigh != 0 || info.nFileSizeLow != 0))
    {
        FILE_END_OF_FILE_INFO end = {};
        if (!g_oswin32sys.pfnSetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof(end)))
        {
            dwError = ::GetLastError();
        }
    }
    if (dwError == ERROR_SUCCESS)
    {
        return h;
    }
    g_oswin32sys.pfnCloseHandle(h);
    ::SetLastError(dwError);
    return INVALID_HANDLE_VALUE;
}

} // namespace

EOSPLATOPEN OsPlatFileOpen(const char* a_szPath, EOSPLATFILEMODE a_eMode,
                           EOSPLATFILEACCESS a_eAccess, EOSPLATFILESHARE a_eShare,
                           OSPLATFILE* a_phFile)
{
    *a_phFile = OS_PLATFILE_INVALID;
    const OsWin32At at(OS_PLATDIR_CURRENT, a_szPath);
    HANDLE h = INVALID_HANDLE_VALUE;
    if (at.Ok() && at.Self() && a_eMode != OS_PLATFILEMODE_DIRECTORY)
    {
        ::SetLastError(ERROR_ACCESS_DENIED);
    }
    else if (at.Ok())
    {
        // A name whose deletion is pending (a temporary file being closed) frees up at once.
        for (int32_t lAttempt = 0; lAttempt < OS_PLATFILE_OPEN_ATTEMPTS; ++lAttempt)
        {
            h = OsWin32OpenEntry(at, a_eMode, a_eAccess, a_eShare);
            if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_DELETE_PENDING)
            {
                break;
            }
            ::Sleep(1);
        }
    }
    if (!OsWin32Result(h != INVALID_HANDLE_VALUE))
    {
        return OsPlatFileOpenStatus(OsPlatGetLastError());
    }
    *a_phFile = OsWin32Int(h);
    return OS_PLATOPEN_DONE;
}

bool OsPlatFileRead(OSPLATFILE a_hFile, void* a_pvDst, size_t a_sizeBytes, size_t* a_psizeRead)
{
    DWORD dwRead = 0;
    const bool bOk = g_oswin32sys.pfnReadFile(
                         OsWin32Handle(a_hFile), a_pvDst,
                         a_sizeBytes > c_dwChunk ? c_dwChunk : static_cast<DWORD>(a_sizeBytes),
                         &dwRead, nullptr) != FALSE;
    *a_psizeRead = bOk ? dwRead : 0;
    return OsWin32Result(bOk);
}

bool OsPlatFileWriteAll(OSPLATFILE a_hFile, const void* a_pvData, size_t a_sizeBytes,
                        size_t* a_psizeWritten)
{
    const char* pch = static_cast<const char*>(a_pvData);
    *a_psizeWritten = 0;
    while (*a_psizeWritten < a_sizeBytes)
    {
        const size_t sizeLeft = a_sizeBytes - *a_psizeWritten;
        DWORD dwWritten = 0;
        if (!g_oswin32sys.pfnWriteFile(OsWin32Handle(a_hFile), pch + *a_psizeWritten,
                                       sizeLeft > c_dwChunk ? c_dwChunk
                                                            : static_cast<DWORD>(sizeLeft),
                                       &dwWritten, nullptr))
        {
            return OsWin32Result(false);
        }
        if (dwWritten == 0)
        {
            ::SetLastError(ERROR_DISK_FULL);
            return OsWin32Result(false);
        }
        *a_psizeWritten += dwWritten;
    }
    return OsWin32Result(true);
}

bool OsPlatFileSeek(OSPLATFILE a_hFile, int64_t a_i64Distance, EOSPLATSEEK a_eOrigin,
                    uint64_t* a_pu64Position)
{
    const DWORD dwMethod = a_eOrigin == OS_PLATSEEK_BEGIN     ? FILE_BEGIN
                           : a_eOrigin == OS_PLATSEEK_CURRENT ? FILE_CURRENT
                                                              : FILE_END;
    LARGE_INTEGER liDistance;
    liDistance.QuadPart = a_i64Distance;
    LARGE_INTEGER liPosition = {};
    const bool bOk =
        ::SetFilePointerEx(OsWin32Handle(a_hFile), liDistance, &liPosition, dwMethod) != FALSE;
    if (a_pu64Position != nullptr)
    {
        *a_pu64Position = bOk ? static_cast<uint64_t>(liPosition.QuadPart) : 0;
    }
    return OsWin32Result(bOk);
}

bool OsPlatFileSize(OSPLATFILE a_hFile, uint64_t* a_pu64Bytes)
{
    LARGE_INTEGER liSize = {};
    const bool bOk = ::GetFileSizeEx(OsWin32Handle(a_hFile), &liSize) != FALSE;
    *a_pu64Bytes = bOk ? static_cast<uint64_t>(liSize.QuadPart) : 0;
    return OsWin32Result(bOk);
}

bool OsPlatFileSetEnd(OSPLATFILE a_hFile)
{
    return OsWin32Result(g_oswin32sys.pfnSetEndOfFile(OsWin32Handle(a_hFile)) != FALSE);
}

bool OsPlatFileGetTimes(OSPLATFILE a_hFile, int64_t* a_pi64Accessed, int64_t* a_pi64Modified)
{
    FILETIME ftAccessed = {};
    FILETIME ftModified = {};
    const bool bOk =
        ::GetFileTime(OsWin32Handle(a_hFile), nullptr, &ftAccessed, &ftModified) != FALSE;
    *a_pi64Accessed = bOk ? OsWin32FileTimeToNs(ftAccessed) : 0;
    *a_pi64Modified = bOk ? OsWin32FileTimeToNs(ftModified) : 0;
    return OsWin32Result(bOk);
}

bool OsPlatFileSetTimes(OSPLATFILE a_hFile, int64_t a_i64Accessed, int64_t a_i64Modified)
{
    // Zero leaves a time as it is; the attributes stay as well.
    const FILETIME ftAccessed = OsWin32NsToFileTime(a_i64Accessed);
    const FILETIME ftModified = OsWin32NsToFileTime(a_i64Modified);
    FILE_BASIC_INFO basic = {};
    basic.LastAccessTime.LowPart = ftAccessed.dwLowDateTime;
    basic.LastAccessTime.HighPart = static_cast<LONG>(ftAccessed.dwHighDateTime);
    basic.LastWriteTime.LowPart = ftModified.dwLowDateTime;
    basic.LastWriteTime.HighPart = static_cast<LONG>(ftModified.dwHighDateTime);
    return OsWin32Result(g_oswin32sys.pfnSetFileInformationByHandle(OsWin32Handle(a_hFile),
                                                                    FileBasicInfo, &basic,
                                                                    sizeof(basic)) != FALSE);
}

bool OsPlatFileDeleteIfSame(OSPLATFILE a_hFile, const char* a_szPath)
{
    // The deletion goes through the open handle, so it can never take another file put under the
    // name; it is asked for only while the name still names this very file.
    const HANDLE hFile = OsWin32Handle(a_hFile);
    const OsWin32At at(OS_PLATDIR_CURRENT, a_szPath);
    const HANDLE hName =
        at.Ok() && !at.Self()
            ? g_oswin32sys.pfnOpenAt(at.Dir(), at.Name(), FILE_READ_ATTRIBUTES, c_dwShareAll,
                                     FILE_OPEN, FILE_OPEN_REPARSE_POINT, nullptr)
            : INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION infoFile;
    BY_HANDLE_FILE_INFORMATION infoName;
    const bool bSame = hName != INVALID_HANDLE_VALUE &&
                       ::GetFileInformationByHandle(hFile, &infoFile) &&
                       ::GetFileInformationByHandle(hName, &infoName) &&
                       infoFile.dwVolumeSerialNumber == infoName.dwVolumeSerialNumber &&
                       infoFile.nFileIndexHigh == infoName.nFileIndexHigh &&
                       infoFile.nFileIndexLow == infoName.nFileIndexLow;
    if (hName != INVALID_HANDLE_VALUE)
    {
        g_oswin32sys.pfnCloseHandle(hName);
    }
    if (!bSame)
    {
        return OsWin32Result(true);
    }
    return OsWin32Result(OsWin32DeleteByHandle(hFile));
}

namespace
{

// True when the handle was opened to write: its region locks are then exclusive.
bool OsWin32HandleWrites(HANDLE a_h)
{
    PUBLIC_OBJECT_BASIC_INFORMATION basic = {};
    ULONG ulBytes = 0;
    return NT_SUCCESS(
               ::NtQueryObject(a_h, ObjectBasicInformation, &basic, sizeof(basic), &ulBytes)) &&
           (basic.GrantedAccess & (FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
}

} // namespace

EOSPLATLOCK OsPlatFileLockRegion(OSPLATFILE a_hFile, uint64_t a_u64Offset, uint64_t a_u64Size)
{
    // The system's region locks belong to the open and never wait here. They are mandatory:
    // besides other locks they also keep out other opens' reads and writes of the region.
    const HANDLE h = OsWin32Handle(a_hFile);
    OVERLAPPED overlapped = {};
    overlapped.Offset = static_cast<DWORD>(a_u64Offset);
    overlapped.OffsetHigh = static_cast<DWORD>(a_u64Offset >> 32);
    const DWORD dwFlags =
        LOCKFILE_FAIL_IMMEDIATELY | (OsWin32HandleWrites(h) ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (OsWin32Result(g_oswin32sys.pfnLockFileEx(h, dwFlags, 0, static_cast<DWORD>(a_u64Size),
                                                 static_cast<DWORD>(a_u64Size >> 32),
                                                 &overlapped) != FALSE))
    {
        return OS_PLATLOCK_DONE;
    }
    const int32_t lError = OsPlatGetLastError();
    return lError == ERROR_LOCK_VIOLATION || lError == ERROR_IO_PENDING ? OS_PLATLOCK_BUSY
                                                                        : OS_PLATLOCK_FAILED;
}

bool OsPlatFileUnlockRegion(OSPLATFILE a_hFile, uint64_t a_u64Offset, uint64_t a_u64Size)
{
    OVERLAPPED overlapped = {};
    overlapped.Offset = static_cast<DWORD>(a_u64Offset);
    overlapped.OffsetHigh = static_cast<DWORD>(a_u64Offset >> 32);
    return OsWin32Result(::UnlockFileEx(OsWin32Handle(a_hFile), 0, static_cast<DWORD>(a_u64Size),
                                        static_cast<DWORD>(a_u64Size >> 32), &overlapped) != FALSE);
}

bool OsPlatFileKeepMode(const char* a_szOriginal, OSPLATFILE a_hFile)
{
    // The rights are the original's access list, set on the open file as they stand there
    // (inherited entries are worked out anew from the directory, which is the same).
    const OsWin32At at(OS_PLATDIR_CURRENT, a_szOriginal);
    if (at.Ok() && at.Self())
    {
        ::SetLastError(ERROR_ACCESS_DENIED);
    }
    const HANDLE h = at.Ok() && !at.Self()
                         ? OsWin32OpenRegularAt(at.Dir(), at.Name(), READ_CONTROL, c_dwShareAll,
                                                FILE_OPEN, nullptr, false)
                         : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE)
    {
        return OsWin32Result(false);
    }
    PACL pacl = nullptr;
    PSECURITY_DESCRIPTOR psd = nullptr;
    const DWORD dwRead = ::GetSecurityInfo(h, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                           nullptr, &pacl, nullptr, &psd);
    g_oswin32sys.pfnCloseHandle(h);
    if (dwRead != ERROR_SUCCESS)
    {
        return OsWin32ErrorResult(dwRead);
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD dwRevision = 0;
    const bool bProtected = ::GetSecurityDescriptorControl(psd, &control, &dwRevision) &&
                            (control & SE_DACL_PROTECTED) != 0;
    const DWORD dwWritten = g_oswin32sys.pfnSetSecurityInfo(
        OsWin32Handle(a_hFile), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | (bProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                : UNPROTECTED_DACL_SECURITY_INFORMATION),
        nullptr, nullptr, pacl, nullptr);
    ::LocalFree(psd);
    return OsWin32ErrorResult(dwWritten);
}

bool OsPlatFileRename(const char* a_szFrom, const char* a_szTo)
{
    // Renamed by its handle in one step, the new name's entry (a link as itself) replaced.
    const OsWin32At atFrom(OS_PLATDIR_CURRENT, a_szFrom);
    const OsWin32At atTo(OS_PLATDIR_CURRENT, a_szTo);
    if (atFrom.Ok() && atTo.Ok() && (atFrom.Self() || atTo.Self()))
    {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return OsWin32Result(false);
    }
    const HANDLE h =
        atFrom.Ok() && atTo.Ok()
            ? g_oswin32sys.pfnOpenAt(atFrom.Dir(), atFrom.Name(), DELETE | FILE_READ_ATTRIBUTES,
                                     c_dwShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, nullptr)
            : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE)
    {
        return OsWin32Result(false);
    }
    if (!g_oswin32sys.pfnRenameAt(h, atTo.Dir(), atTo.Name(), TRUE))
    {
        OsWin32CloseKeepError(h);
        return OsWin32Result(false);
    }
    return OsWin32Result(g_oswin32sys.pfnCloseHandle(h) != FALSE);
}
