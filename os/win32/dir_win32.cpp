// Directories: probing, creating and removing one level, the system's folders, walking trees
// through open directories, copying and moving, the absolute form of paths, and the walk that
// every path below a folder that other users may write goes through.
#include "os_plat.h"
#include "os_plat_dir_common.h"
#include "os_utf.h"
#include "os_win32.h"

#include <knownfolders.h>
#include <ntsecapi.h>
#include <shlobj.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace
{

// Access of the levels of a walk, and of an open directory that is also listed.
constexpr DWORD c_dwWalkAccess = FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
constexpr DWORD c_dwDirAccess = c_dwWalkAccess | FILE_LIST_DIRECTORY;
// Nothing this layer opens keeps others from reading, writing, renaming or deleting it.
constexpr DWORD c_dwShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Room for a path's text in UTF-8.
constexpr size_t c_sizePathText = OS_WIN32_PATH_UNITS * 3;
// Bytes read from a directory per call, and copied per read and write.
constexpr DWORD c_dwListingChunk = 16384;
constexpr DWORD c_dwCopyChunk = 65536;
// The rights that let a holder add entries to a directory, and those that let a holder remove
// or rename its entries, or the directory itself, or change who may.
constexpr DWORD c_dwAddRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
constexpr DWORD c_dwChangeRights =
    FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

bool OsWin32IsSeparator(char a_ch)
{
    return a_ch == '\\' || a_ch == '/';
}

// The attributes and identity of an open entry; false (last error set) when they can not be
// read.
bool OsWin32Info(HANDLE a_h, BY_HANDLE_FILE_INFORMATION* a_pinfo)
{
    return ::GetFileInformationByHandle(a_h, a_pinfo) != FALSE;
}

// Checks what an open handle is: a directory, and with a_bNoReparse not a reparse point. On a
// refusal the handle is closed, INVALID_HANDLE_VALUE returned and the last error set.
HANDLE OsWin32CheckDirectory(HANDLE a_h, bool a_bNoReparse)
{
    if (a_h == INVALID_HANDLE_VALUE)
    {
        return a_h;
    }
    BY_HANDLE_FILE_INFORMATION info;
    DWORD dwError = ERROR_SUCCESS;
    if (!OsWin32Info(a_h, &info))
    {
        dwError = ::GetLastError();
    }
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    {
        dwError = ERROR_DIRECTORY;
    }
    else if (a_bNoReparse && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    {
        dwError = ERROR_CANT_RESOLVE_FILENAME;
    }
    if (dwError == ERROR_SUCCESS)
    {
        return a_h;
    }
    g_oswin32sys.pfnCloseHandle(a_h);
    ::SetLastError(dwError);
    return INVALID_HANDLE_VALUE;
}

// The effective user and the well-known accounts that may change what they like, read once.
struct OsWin32Sids
{
    alignas(8) BYTE abUser[SECURITY_MAX_SID_SIZE];
    alignas(8) BYTE abOwner[SECURITY_MAX_SID_SIZE];
    alignas(8) BYTE abSystem[SECURITY_MAX_SID_SIZE];
    alignas(8) BYTE abAdministrators[SECURITY_MAX_SID_SIZE];
    alignas(8) BYTE abInstaller[SECURITY_MAX_SID_SIZE];
    bool bUser;
    bool bOwner;
};

bool OsWin32TokenSid(HANDLE a_hToken, TOKEN_INFORMATION_CLASS a_eClass, BYTE* a_pbSid)
{
    alignas(8) BYTE abInfo[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD dwBytes = 0;
    if (!::GetTokenInformation(a_hToken, a_eClass, abInfo, sizeof(abInfo), &dwBytes))
    {
        return false;
    }
    const PSID psid = a_eClass == TokenUser ? reinterpret_cast<TOKEN_USER*>(abInfo)->User.Sid
                                            : reinterpret_cast<TOKEN_OWNER*>(abInfo)->Owner;
    return ::CopySid(SECURITY_MAX_SID_SIZE, a_pbSid, psid) != FALSE;
}

OsWin32Sids OsWin32SidsRead()
{
    OsWin32Sids sids = {};
    HANDLE hToken = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hToken))
    {
        sids.bUser = OsWin32TokenSid(hToken, TokenUser, sids.abUser);
        sids.bOwner = OsWin32TokenSid(hToken, TokenOwner, sids.abOwner);
        ::CloseHandle(hToken);
    }
    DWORD dwBytes = SECURITY_MAX_SID_SIZE;
    ::CreateWellKnownSid(WinLocalSystemSid, nullptr, sids.abSystem, &dwBytes);
    dwBytes = SECURITY_MAX_SID_SIZE;
    ::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sids.abAdministrators, &dwBytes);
    // The account that owns the system's own folders.
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID psidInstaller = nullptr;
    if (::AllocateAndInitializeSid(&authority, 6, 80, 956008885u, 3418522649u, 1831038044u,
                                   1853292631u, 2271478464u, 0, 0, &psidInstaller))
    {
        ::CopySid(SECURITY_MAX_SID_SIZE, sids.abInstaller, psidInstaller);
        ::FreeSid(psidInstaller);
    }
    return sids;
}

const OsWin32Sids& OsWin32SidsGet()
{
    static const OsWin32Sids s_sids = OsWin32SidsRead();
    return s_sids;
}

bool OsWin32SidIs(PSID a_psid, const BYTE* a_pbSid)
{
    return ::IsValidSid(const_cast<BYTE*>(a_pbSid)) &&
           ::EqualSid(a_psid, const_cast<BYTE*>(a_pbSid)) != FALSE;
}

// True for the effective user (the token's user or default owner).
bool OsWin32SidIsEffective(PSID a_psid)
{
    const OsWin32Sids& sids = OsWin32SidsGet();
    return (sids.bUser && OsWin32SidIs(a_psid, sids.abUser)) ||
           (sids.bOwner && OsWin32SidIs(a_psid, sids.abOwner));
}

// True for the effective user, the system, the administrators and the system's installer.
bool OsWin32SidTrusted(PSID a_psid)
{
    const OsWin32Sids& sids = OsWin32SidsGet();
    return a_psid != nullptr &&
           (OsWin32SidIsEffective(a_psid) || OsWin32SidIs(a_psid, sids.abSystem) ||
            OsWin32SidIs(a_psid, sids.abAdministrators) || OsWin32SidIs(a_psid, sids.abInstaller));
}

bool OsWin32IsDotDot(const char* a_szName, size_t a_sizeName)
{
    return a_sizeName == 2 && a_szName[0] == '.' && a_szName[1] == '.';
}

// One component (a_sizeName bytes of UTF-8) as a terminated UTF-16 name; false (last error
// ERROR_FILENAME_EXCED_RANGE) when it does not fit.
bool OsWin32NameWide(const char* a_szName, size_t a_sizeName,
                     wchar_t (&a_wszName)[OS_WIN32_NAME_UNITS])
{
    char szName[OS_WIN32_NAME_UNITS * 3];
    if (a_sizeName >= sizeof(szName))
    {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    std::memcpy(szName, a_szName, a_sizeName);
    szName[a_sizeName] = '\0';
    if (std::strchr(szName, ':') != nullptr)
    {
        // A colon would name a stream of the file, or a device.
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (OsUtf8ToUtf16(reinterpret_cast<char16_t*>(a_wszName), OS_WIN32_NAME_UNITS, szName, -1) < 0)
    {
        a_wszName[0] = L'\0';
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    return true;
}

// Opens one directory level below a_hDir, creating it when missing and asked to; in a shared
// place a reparse point is refused, never followed.
HANDLE OsWin32WalkLevel(HANDLE a_hDir, const wchar_t* a_wszName, bool a_bShared, bool a_bCreate)
{
    const DWORD dwOptions = FILE_DIRECTORY_FILE | (a_bShared ? FILE_OPEN_REPARSE_POINT : 0);
    return OsWin32CheckDirectory(
        g_oswin32sys.pfnOpenAt(a_hDir, a_wszName, c_dwWalkAccess, c_dwShareAll,
                               a_bCreate ? FILE_OPEN_IF : FILE_OPEN, dwOptions, nullptr),
        a_bShared);
}

// Opens a directory by its text as the system resolves it (a root, or a level above every
// shared one); L"." for the current directory.
HANDLE OsWin32WalkOpenText(const char* a_szText)
{
    const OsWin32Wide wide(a_szText[0] == '\0' ? "." : a_szText);
    if (!wide.Ok())
    {
        return INVALID_HANDLE_VALUE;
    }
    return OsWin32CheckDirectory(g_oswin32sys.pfnCreateFileW(wide.Get(), c_dwWalkAccess,
                                                             c_dwShareAll, nullptr, OPEN_EXISTING,
                                                             FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                                 false);
}

// Where a walk stands: the open directory, whether others may change it, and while they may
// not, its text (for ".."): the root, then the names walked.
struct OsWin32Walk
{
    HANDLE h;
    bool bShared;
    EOSWIN32SHARE eShare;
    size_t sizeRoot;
    size_t sizeText;
    char szText[c_sizePathText];
};

void OsWin32WalkMove(OsWin32Walk* a_pwalk, HANDLE a_hNext)
{
    if (a_pwalk->h != INVALID_HANDLE_VALUE)
    {
        OsWin32CloseKeepError(a_pwalk->h);
    }
    a_pwalk->h = a_hNext;
    // Below a directory where others may only add entries, a level of a trusted owner that
    // others may not change is trusted again: no one else can rename or replace it there.
    a_pwalk->eShare = a_hNext == INVALID_HANDLE_VALUE || a_pwalk->eShare == OS_WIN32SHARE_CHANGE
                          ? OS_WIN32SHARE_CHANGE
                          : OsWin32DirShared(a_hNext);
    a_pwalk->bShared = a_pwalk->eShare != OS_WIN32SHARE_NONE;
}

// ".." above every shared level: the text loses its last name (a relative text gains "..") and
// is opened again as the system resolves it, since only trusted users can change it.
bool OsWin32WalkUp(OsWin32Walk* a_pwalk)
{
    char* psz = a_pwalk->szText;
    size_t sizeLast = a_pwalk->sizeText;
    while (sizeLast > a_pwalk->sizeRoot && psz[sizeLast - 1] != '\\')
    {
        --sizeLast;
    }
    const bool bName = a_pwalk->sizeText > a_pwalk->sizeRoot &&
                       !OsWin32IsDotDot(psz + sizeLast, a_pwalk->sizeText - sizeLast);
    if (bName)
    {
        a_pwalk->sizeText = sizeLast > a_pwalk->sizeRoot ? sizeLast - 1 : sizeLast;
    }
    else if (a_pwalk->sizeRoot == 0)
    {
        const size_t sizeAdd = a_pwalk->sizeText == 0 ? 2 : 3;
        if (a_pwalk->sizeText + sizeAdd >= sizeof(a_pwalk->szText))
        {
            ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        std::memcpy(psz + a_pwalk->sizeText, sizeAdd == 2 ? ".." : "\\..", sizeAdd);
        a_pwalk->sizeText += sizeAdd;
    }
    psz[a_pwalk->sizeText] = '\0';
    OsWin32WalkMove(a_pwalk, OsWin32WalkOpenText(psz));
    return a_pwalk->h != INVALID_HANDLE_VALUE;
}

// Adds a name walked to the text (only needed while no level is shared).
void OsWin32WalkAppend(OsWin32Walk* a_pwalk, const char* a_szName, size_t a_sizeName)
{
    const bool bSeparator = a_pwalk->sizeText > a_pwalk->sizeRoot;
    if (a_pwalk->sizeText + a_sizeName + 2 > sizeof(a_pwalk->szText))
    {
        return; // cannot happen: the text walked is never longer than the path
    }
    if (bSeparator)
    {
        a_pwalk->szText[a_pwalk->sizeText++] = '\\';
    }
    std::memcpy(a_pwalk->szText + a_pwalk->sizeText, a_szName, a_sizeName);
    a_pwalk->sizeText += a_sizeName;
    a_pwalk->szText[a_pwalk->sizeText] = '\0';
}

// Walks a_szDirs (separators '\', a root of a_sizeRoot bytes) and leaves the last level open.
bool OsWin32WalkDirs(const char* a_szDirs, size_t a_sizeRoot, bool a_bCreate, OsWin32Walk* a_pwalk)
{
    OsWin32Walk& walk = *a_pwalk;
    walk.h = INVALID_HANDLE_VALUE;
    walk.bShared = false;
    walk.eShare = OS_WIN32SHARE_NONE;
    walk.sizeRoot = a_sizeRoot;
    walk.sizeText = a_sizeRoot;
    std::memcpy(walk.szText, a_szDirs, a_sizeRoot);
    walk.szText[a_sizeRoot] = '\0';
    OsWin32WalkMove(&walk, OsWin32WalkOpenText(walk.szText));
    for (const char* psz = a_szDirs + a_sizeRoot; walk.h != INVALID_HANDLE_VALUE && *psz != '\0';)
    {
        const size_t sizeName = std::strcspn(psz, "\\");
        const char* pszName = psz;
        psz += sizeName + (psz[sizeName] == '\\' ? 1 : 0);
        if (sizeName == 0 || (sizeName == 1 && pszName[0] == '.'))
        {
            continue;
        }
        if (OsWin32IsDotDot(pszName, sizeName))
        {
            if (walk.bShared)
            {
                // Below a directory that others may change ".." leads nowhere the text says.
                OsWin32WalkMove(&walk, INVALID_HANDLE_VALUE);
                ::SetLastError(ERROR_ACCESS_DENIED);
                return false;
            }
            if (!OsWin32WalkUp(&walk))
            {
                return false;
            }
            continue;
        }
        wchar_t wszName[OS_WIN32_NAME_UNITS];
        if (!OsWin32NameWide(pszName, sizeName, wszName))
        {
            OsWin32WalkMove(&walk, INVALID_HANDLE_VALUE);
            return false;
        }
        const bool bShared = walk.bShared;
        OsWin32WalkMove(&walk, OsWin32WalkLevel(walk.h, wszName, bShared, a_bCreate));
        if (!bShared)
        {
            OsWin32WalkAppend(&walk, pszName, sizeName);
        }
    }
    return walk.h != INVALID_HANDLE_VALUE;
}

// Whether a name is "." or ".." alone.
bool OsWin32IsDots(const char* a_szName)
{
    return std::strcmp(a_szName, ".") == 0 || std::strcmp(a_szName, "..") == 0;
}

} // namespace

HANDLE WINAPI OsWin32OpenAtSystem(HANDLE a_hDir, LPCWSTR a_wszName, DWORD a_dwAccess,
                                  DWORD a_dwShare, DWORD a_dwDisposition, DWORD a_dwOptions,
                                  PSECURITY_DESCRIPTOR a_psd)
{
    const size_t sizeUnits = std::wcslen(a_wszName);
    if (sizeUnits >= OS_WIN32_NAME_UNITS)
    {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    UNICODE_STRING ustrName;
    ustrName.Buffer = const_cast<PWSTR>(a_wszName);
    ustrName.Length = static_cast<USHORT>(sizeUnits * sizeof(wchar_t));
    ustrName.MaximumLength = ustrName.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &ustrName, OBJ_CASE_INSENSITIVE, a_hDir, a_psd);
    IO_STATUS_BLOCK iosb = {};
    HANDLE h = nullptr;
    const NTSTATUS status = ::NtCreateFile(
        &h, a_dwAccess | SYNCHRONIZE, &attributes, &iosb, nullptr, FILE_ATTRIBUTE_NORMAL, a_dwShare,
        a_dwDisposition, a_dwOptions | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (!NT_SUCCESS(status))
    {
        // The system's own translation makes a pending deletion a plain refusal.
        constexpr NTSTATUS c_statusDeletePending = static_cast<NTSTATUS>(0xC0000056L);
        ::SetLastError(status == c_statusDeletePending ? ERROR_DELETE_PENDING
                                                       : ::RtlNtStatusToDosError(status));
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

void OsWin32CloseKeepError(HANDLE a_h)
{
    const DWORD dwError = ::GetLastError();
    g_oswin32sys.pfnCloseHandle(a_h);
    ::SetLastError(dwError);
}

bool OsWin32RootText(const char* a_szPath, size_t* a_psizeRoot)
{
    *a_psizeRoot = 0;
    const char* psz = a_szPath;
    const auto component = [](const char* a_psz) { return std::strcspn(a_psz, "\\/"); };
    const auto driveAt = [](const char* a_psz)
    {
        return ((a_psz[0] >= 'A' && a_psz[0] <= 'Z') || (a_psz[0] >= 'a' && a_psz[0] <= 'z')) &&
               a_psz[1] == ':';
    };
    size_t sizeRoot = 0;
    bool bOk = true;
    bool bDrive = false;
    if (OsWin32IsSeparator(psz[0]) && OsWin32IsSeparator(psz[1]))
    {
        const bool bDevice = (psz[2] == '?' || psz[2] == '.') && OsWin32IsSeparator(psz[3]);
        size_t sizeAt = bDevice ? 4 : 2;
        if (bDevice && driveAt(psz + sizeAt) && component(psz + sizeAt) == 2)
        {
            sizeRoot = sizeAt + 2;
            bDrive = true;
        }
        else
        {
            // After the device prefix only a drive or "UNC\server\share" is taken: another
            // device's name is all root.
            const size_t sizeDevice = bDevice ? component(psz + sizeAt) : 0;
            bOk = !bDevice || (sizeDevice == 3 && _strnicmp(psz + sizeAt, "UNC", 3) == 0 &&
                               OsWin32IsSeparator(psz[sizeAt + 3]));
            sizeAt += bOk && bDevice ? 4 : sizeDevice;
            const size_t sizeServer = bOk ? component(psz + sizeAt) : 0;
            const size_t sizeShare = sizeServer == 0 || psz[sizeAt + sizeServer] == '\0'
                                         ? 0
                                         : component(psz + sizeAt + sizeServer + 1);
            bOk = bOk && sizeServer > 0 && sizeShare > 0;
            sizeRoot = sizeAt + sizeServer + (sizeShare > 0 ? 1 + sizeShare : 0);
        }
    }
    else if (driveAt(psz))
    {
        sizeRoot = 2;
        bDrive = true;
    }
    *a_psizeRoot = std::min(sizeRoot, std::strlen(psz));
    if (!bOk)
    {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (sizeRoot > 0 && !OsWin32IsSeparator(psz[sizeRoot]) && (bDrive || psz[sizeRoot] != '\0'))
    {
        // "X:" and "X:name" name a place in the drive's own current directory, which a walk
        // does not start from; a share's name alone is its root.
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // The separator after the root, or the current drive's root, belongs to it.
    *a_psizeRoot = sizeRoot + (OsWin32IsSeparator(psz[sizeRoot]) ? 1 : 0);
    return true;
}

EOSWIN32SHARE OsWin32DirShared(HANDLE a_hDir)
{
    PSID psidOwner = nullptr;
    PACL pacl = nullptr;
    PSECURITY_DESCRIPTOR psd = nullptr;
    if (::GetSecurityInfo(a_hDir, SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &psidOwner,
                          nullptr, &pacl, nullptr, &psd) != ERROR_SUCCESS)
    {
        return OS_WIN32SHARE_CHANGE;
    }
    DWORD dwOthers = pacl == nullptr || !OsWin32SidTrusted(psidOwner) ? c_dwChangeRights : 0;
    for (DWORD dw = 0; (dwOthers & c_dwChangeRights) == 0 && dw < pacl->AceCount; ++dw)
    {
        void* pvAce = nullptr;
        if (!::GetAce(pacl, dw, &pvAce))
        {
            dwOthers = c_dwChangeRights;
            break;
        }
        const ACE_HEADER* pheader = static_cast<const ACE_HEADER*>(pvAce);
        // Deny entries are passed over (the judgement errs towards shared); entries that only
        // pass on to children do not apply to the directory itself.
        if (pheader->AceType != ACCESS_ALLOWED_ACE_TYPE || (pheader->AceFlags & INHERIT_ONLY_ACE))
        {
            continue;
        }
        ACCESS_ALLOWED_ACE* pace = static_cast<ACCESS_ALLOWED_ACE*>(pvAce);
        if (!OsWin32SidTrusted(reinterpret_cast<PSID>(&pace->SidStart)))
        {
            dwOthers |= pace->Mask;
        }
    }
    ::LocalFree(psd);
    if ((dwOthers & c_dwChangeRights) != 0)
    {
        return OS_WIN32SHARE_CHANGE;
    }
    return (dwOthers & c_dwAddRights) != 0 ? OS_WIN32SHARE_ADD : OS_WIN32SHARE_NONE;
}

bool OsWin32FileIsOwn(HANDLE a_hFile)
{
    BY_HANDLE_FILE_INFORMATION info;
    PSID psidOwner = nullptr;
    PSECURITY_DESCRIPTOR psd = nullptr;
    const DWORD dwNotRegular =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if (!OsWin32Info(a_hFile, &info) || (info.dwFileAttributes & dwNotRegular) != 0 ||
        info.nNumberOfLinks != 1 ||
        ::GetSecurityInfo(a_hFile, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &psidOwner, nullptr,
                          nullptr, nullptr, &psd) != ERROR_SUCCESS)
    {
        return false;
    }
    const bool bOwn = psidOwner != nullptr && OsWin32SidIsEffective(psidOwner);
    ::LocalFree(psd);
    return bOwn;
}

namespace
{

// The private descriptor: a protected access list with one entry for the effective user. The
// descriptor points at the list, so the record is built where it stays.
struct OsWin32Private
{
    SECURITY_DESCRIPTOR sd;
    alignas(8) BYTE abAcl[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE];
};

bool OsWin32PrivateBuild(OsWin32Private* a_ppriv)
{
    const OsWin32Sids& sids = OsWin32SidsGet();
    PACL pacl = reinterpret_cast<PACL>(a_ppriv->abAcl);
    return sids.bUser && ::InitializeAcl(pacl, sizeof(a_ppriv->abAcl), ACL_REVISION) &&
           ::AddAccessAllowedAce(pacl, ACL_REVISION, FILE_ALL_ACCESS,
                                 const_cast<BYTE*>(sids.abUser)) &&
           ::InitializeSecurityDescriptor(&a_ppriv->sd, SECURITY_DESCRIPTOR_REVISION) &&
           ::SetSecurityDescriptorDacl(&a_ppriv->sd, TRUE, pacl, FALSE) &&
           ::SetSecurityDescriptorControl(&a_ppriv->sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

} // namespace

PSECURITY_DESCRIPTOR OsWin32PrivateDescriptor()
{
    static OsWin32Private s_priv;
    static const bool s_bOk = OsWin32PrivateBuild(&s_priv);
    return s_bOk ? &s_priv.sd : nullptr;
}

bool OsWin32PlaceOpen(const char* a_szPath, bool a_bCreate, OsWin32Place* a_pplace)
{
    a_pplace->hDir = INVALID_HANDLE_VALUE;
    a_pplace->bShared = false;
    a_pplace->bSelf = false;
    a_pplace->wszName[0] = L'\0';
    size_t sizeLength = a_szPath == nullptr ? 0 : std::strlen(a_szPath);
    char szPath[c_sizePathText];
    if (sizeLength == 0 || sizeLength >= sizeof(szPath))
    {
        ::SetLastError(sizeLength == 0 ? ERROR_PATH_NOT_FOUND : ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    for (size_t size = 0; size <= sizeLength; ++size)
    {
        szPath[size] = a_szPath[size] == '/' ? '\\' : a_szPath[size];
    }
    size_t sizeRoot = 0;
    if (!OsWin32RootText(szPath, &sizeRoot))
    {
        return false;
    }
    while (sizeLength > sizeRoot && szPath[sizeLength - 1] == '\\')
    {
        szPath[--sizeLength] = '\0';
    }
    // The last component; the directories before it are walked. A root, "." or ".." leaves the
    // whole text to the walk and names the directory reached.
    size_t sizeLast = sizeLength;
    while (sizeLast > sizeRoot && szPath[sizeLast - 1] != '\\')
    {
        --sizeLast;
    }
    const char* pszLast = szPath + sizeLast;
    a_pplace->bSelf = *pszLast == '\0' || OsWin32IsDots(pszLast);
    if (!a_pplace->bSelf)
    {
        if (!OsWin32NameWide(pszLast, std::strlen(pszLast), a_pplace->wszName))
        {
            return false;
        }
        szPath[sizeLast] = '\0';
    }
    OsWin32Walk walk;
    if (!OsWin32WalkDirs(szPath, sizeRoot, a_bCreate, &walk))
    {
        return false;
    }
    a_pplace->hDir = walk.h;
    a_pplace->bShared = walk.bShared;
    return true;
}

void OsWin32PlaceClose(OsWin32Place* a_pplace)
{
    if (a_pplace->hDir != INVALID_HANDLE_VALUE)
    {
        OsWin32CloseKeepError(a_pplace->hDir);
    }
    a_pplace->hDir = INVALID_HANDLE_VALUE;
}

OsWin32At::OsWin32At(OSPLATDIR a_hDir, const char* a_szName, bool a_bCreate)
{
    m_bGiven = a_hDir != OS_PLATDIR_CURRENT;
    if (!m_bGiven)
    {
        m_bOk = OsWin32PlaceOpen(a_szName, a_bCreate, &m_place);
        return;
    }
    m_place.hDir = INVALID_HANDLE_VALUE;
    m_place.bShared = true;
    m_place.bSelf = a_szName != nullptr && std::strcmp(a_szName, ".") == 0;
    m_place.wszName[0] = L'\0';
    const size_t sizeName = a_szName == nullptr ? 0 : std::strlen(a_szName);
    if (a_hDir == OS_PLATDIR_INVALID || sizeName == 0 ||
        std::strcspn(a_szName, "\\/") != sizeName || std::strcmp(a_szName, "..") == 0)
    {
        ::SetLastError(a_hDir == OS_PLATDIR_INVALID       ? ERROR_INVALID_HANDLE
                       : std::strcmp(a_szName, "..") == 0 ? ERROR_ACCESS_DENIED
                                                          : ERROR_INVALID_NAME);
        m_bOk = false;
        return;
    }
    m_bOk = m_place.bSelf || OsWin32NameWide(a_szName, sizeName, m_place.wszName);
    if (m_bOk)
    {
        m_place.hDir = OsWin32Handle(a_hDir);
    }
}

OsWin32At::~OsWin32At()
{
    if (!m_bGiven)
    {
        OsWin32PlaceClose(&m_place);
    }
}

// ---- The seam ----------------------------------------------------------------------------------

namespace
{

EOSPLATENTRY OsWin32EntryKind(DWORD a_dwAttributes)
{
    if ((a_dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    {
        return OS_PLATENTRY_LINK;
    }
    if ((a_dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        return OS_PLATENTRY_DIRECTORY;
    }
    return (a_dwAttributes & FILE_ATTRIBUTE_DEVICE) != 0 ? OS_PLATENTRY_OTHER : OS_PLATENTRY_FILE;
}

void* OsWin32Alloc(size_t a_sizeBytes)
{
    void* pv = g_oswin32sys.pfnHeapAlloc(::GetProcessHeap(), 0, a_sizeBytes);
    if (pv == nullptr)
    {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return pv;
}

void OsWin32Free(void* a_pv)
{
    if (a_pv != nullptr)
    {
        ::HeapFree(::GetProcessHeap(), 0, a_pv);
    }
}

// Moves a block to a larger one of a_sizeNew bytes, keeping a_sizeOld bytes; false (the old
// block kept) when memory runs out.
bool OsWin32Grow(void** a_ppv, size_t a_sizeOld, size_t a_sizeNew)
{
    void* pv = OsWin32Alloc(a_sizeNew);
    if (pv == nullptr)
    {
        return false;
    }
    if (*a_ppv != nullptr)
    {
        std::memcpy(pv, *a_ppv, a_sizeOld);
        OsWin32Free(*a_ppv);
    }
    *a_ppv = pv;
    return true;
}

// Opens an entry as itself (a reparse point is not followed) with the access given.
HANDLE OsWin32OpenEntry(const OsWin32At& a_at, DWORD a_dwAccess, DWORD a_dwOptions)
{
    if (!a_at.Ok())
    {
        return INVALID_HANDLE_VALUE;
    }
    return g_oswin32sys.pfnOpenAt(a_at.Dir(), a_at.Name(), a_dwAccess, c_dwShareAll, FILE_OPEN,
                                  a_dwOptions | FILE_OPEN_REPARSE_POINT, nullptr);
}

// Sets or clears the read-only attribute of an open entry (opened with FILE_WRITE_ATTRIBUTES);
// the times stay as they are.
bool OsWin32SetReadOnlyAttribute(HANDLE a_h, DWORD a_dwAttributes, bool a_bReadOnly)
{
    DWORD dwNew = a_bReadOnly ? a_dwAttributes | FILE_ATTRIBUTE_READONLY
                              : a_dwAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (dwNew == a_dwAttributes)
    {
        return true;
    }
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = dwNew == 0 ? FILE_ATTRIBUTE_NORMAL : dwNew;
    return g_oswin32sys.pfnSetFileInformationByHandle(a_h, FileBasicInfo, &basic, sizeof(basic)) !=
           FALSE;
}

} // namespace

// Deletes the open entry (opened with DELETE and FILE_WRITE_ATTRIBUTES) by its handle; the
// read-only attribute, which would keep it, goes first and comes back when the delete fails.
bool OsWin32DeleteByHandle(HANDLE a_h)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!OsWin32Info(a_h, &info))
    {
        return false;
    }
    const bool bReadOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (bReadOnly && !OsWin32SetReadOnlyAttribute(a_h, info.dwFileAttributes, false))
    {
        return false;
    }
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    if (g_oswin32sys.pfnSetFileInformationByHandle(a_h, FileDispositionInfo, &disposition,
                                                   sizeof(disposition)))
    {
        return true;
    }
    const DWORD dwError = ::GetLastError();
    if (bReadOnly)
    {
        OsWin32SetReadOnlyAttribute(a_h, info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY, true);
    }
    ::SetLastError(dwError);
    return false;
}

BOOL WINAPI OsWin32RenameAtSystem(HANDLE a_h, HANDLE a_hDstDir, LPCWSTR a_wszDst, BOOL a_bReplace)
{
    // The information record as the system takes it: the flag, the directory, the name.
    const size_t sizeNameBytes = std::wcslen(a_wszDst) * sizeof(wchar_t);
    if (sizeNameBytes >= OS_WIN32_NAME_UNITS * sizeof(wchar_t))
    {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    alignas(8) BYTE abInfo[sizeof(FILE_RENAME_INFO) + OS_WIN32_NAME_UNITS * sizeof(wchar_t)];
    std::memset(abInfo, 0, sizeof(abInfo));
    FILE_RENAME_INFO* pinfo = reinterpret_cast<FILE_RENAME_INFO*>(abInfo);
    pinfo->ReplaceIfExists = a_bReplace ? TRUE : FALSE;
    pinfo->RootDirectory = a_hDstDir;
    pinfo->FileNameLength = static_cast<DWORD>(sizeNameBytes);
    std::memcpy(pinfo->FileName, a_wszDst, sizeNameBytes);
    IO_STATUS_BLOCK iosb = {};
    constexpr FILE_INFORMATION_CLASS c_eFileRenameInformation =
        static_cast<FILE_INFORMATION_CLASS>(10);
    const NTSTATUS status = ::NtSetInformationFile(
        a_h, &iosb, pinfo,
        static_cast<ULONG>(offsetof(FILE_RENAME_INFO, FileName) + sizeNameBytes + sizeof(wchar_t)),
        c_eFileRenameInformation);
    if (!NT_SUCCESS(status))
    {
        ::SetLastError(::RtlNtStatusToDosError(status));
        return FALSE;
    }
    return TRUE;
}

namespace
{

// Adds one name to the list; false when memory runs out.
bool OsWin32NamesAdd(OsPlatDirNames* a_pnames, const char* a_szName, EOSPLATENTRY a_eosplatentry)
{
    if (!OsPlatDirNamesAdd(a_pnames, a_szName, a_eosplatentry, OsWin32Grow))
    {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

// Reads every entry of the directory into the list.
bool OsWin32NamesRead(HANDLE a_hDir, OsPlatDirNames* a_pnames)
{
    void* pvBuffer = OsWin32Alloc(c_dwListingChunk);
    if (pvBuffer == nullptr)
    {
        return false;
    }
    bool bOk = true;
    for (bool bFirst = true; bOk; bFirst = false)
    {
        if (!::GetFileInformationByHandleEx(
                a_hDir, bFirst ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo, pvBuffer,
                c_dwListingChunk))
        {
            bOk = ::GetLastError() == ERROR_NO_MORE_FILES;
            break;
        }
        for (const BYTE* pb = static_cast<const BYTE*>(pvBuffer); bOk;)
        {
            const FILE_FULL_DIR_INFO* pinfo = reinterpret_cast<const FILE_FULL_DIR_INFO*>(pb);
            wchar_t wszName[OS_WIN32_NAME_UNITS];
            const size_t sizeUnits = pinfo->FileNameLength / sizeof(wchar_t);
            char szName[OS_WIN32_NAME_UNITS * 3];
            // A name that does not fit can not be named again: it is left out.
            if (sizeUnits < OS_WIN32_NAME_UNITS)
            {
                std::memcpy(wszName, pinfo->FileName, sizeUnits * sizeof(wchar_t));
                wszName[sizeUnits] = L'\0';
                bOk = !OsWin32Narrow(wszName, szName, sizeof(szName)) ||
                      OsWin32NamesAdd(a_pnames, szName, OsWin32EntryKind(pinfo->FileAttributes));
            }
            if (pinfo->NextEntryOffset == 0)
            {
                break;
            }
            pb += pinfo->NextEntryOffset;
        }
    }
    const DWORD dwError = ::GetLastError();
    OsWin32Free(pvBuffer);
    ::SetLastError(bOk ? ERROR_SUCCESS : dwError);
    return bOk;
}

// Random characters for a unique name: the system's random source, else the clock.
void OsWin32UniqueChars(char* a_pchDst)
{
    unsigned char abRandom[OS_PLATDIR_UNIQUE_CHARS];
    if (!::RtlGenRandom(abRandom, sizeof(abRandom)))
    {
        LARGE_INTEGER li = {};
        ::QueryPerformanceCounter(&li);
        OsPlatDirUniqueMix(static_cast<uint64_t>(li.QuadPart),
                           static_cast<uint64_t>(::GetCurrentProcessId()), abRandom);
    }
    OsPlatDirUniqueSpell(abRandom, a_pchDst);
}

// Copies the rest of one open file into another and flushes it.
bool OsWin32CopyData(HANDLE a_hSrc, HANDLE a_hDst)
{
    void* pvBuffer = OsWin32Alloc(c_dwCopyChunk);
    if (pvBuffer == nullptr)
    {
        return false;
    }
    bool bOk = true;
    for (;;)
    {
        DWORD dwRead = 0;
        if (!g_oswin32sys.pfnReadFile(a_hSrc, pvBuffer, c_dwCopyChunk, &dwRead, nullptr))
        {
            bOk = false;
            break;
        }
        if (dwRead == 0)
        {
            break;
        }
        DWORD dwWritten = 0;
        if (!g_oswin32sys.pfnWriteFile(a_hDst, pvBuffer, dwRead, &dwWritten, nullptr) ||
            dwWritten != dwRead)
        {
            if (dwWritten != dwRead)
            {
                ::SetLastError(ERROR_DISK_FULL);
            }
            bOk = false;
            break;
        }
    }
    const DWORD dwError = ::GetLastError();
    OsWin32Free(pvBuffer);
    ::SetLastError(dwError);
    return bOk && g_oswin32sys.pfnFlushFileBuffers(a_hDst);
}

// Strips separators at the end of a system path, never its root's own ("C:\" stays).
void OsWin32TrimSeparators(wchar_t* a_wsz)
{
    size_t sizeUnits = std::wcslen(a_wsz);
    const size_t sizeKeep = sizeUnits >= 3 && a_wsz[1] == L':' ? 3 : 1;
    while (sizeUnits > sizeKeep && (a_wsz[sizeUnits - 1] == L'\\' || a_wsz[sizeUnits - 1] == L'/'))
    {
        a_wsz[--sizeUnits] = L'\0';
    }
}

// A system path (separators at its end removed) as UTF-8 into a_szDst.
bool OsWin32PathOut(wchar_t* a_wszPath, char* a_szDst, size_t a_sizeDst)
{
    OsWin32TrimSeparators(a_wszPath);
    if (!OsWin32Narrow(a_wszPath, a_szDst, a_sizeDst))
    {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return OsWin32Result(false);
    }
    return OsWin32Result(true);
}

} // namespace

bool OsPlatPathExists(const char* a_szPath)
{
    const OsWin32Wide wide(a_szPath);
    return OsWin32Result(wide.Ok() && ::GetFileAttributesW(wide.Get()) != INVALID_FILE_ATTRIBUTES);
}

bool OsPlatPathIsDirectory(const char* a_szPath)
{
    const OsWin32Wide wide(a_szPath);
    const DWORD dwAttributes =
        wide.Ok() ? ::GetFileAttributesW(wide.Get()) : INVALID_FILE_ATTRIBUTES;
    return OsWin32Result(dwAttributes != INVALID_FILE_ATTRIBUTES) &&
           (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool OsPlatDirCreate(const char* a_szPath)
{
    return OsPlatDirCreateAt(OS_PLATDIR_CURRENT, a_szPath);
}

bool OsPlatDirRemove(const char* a_szPath)
{
    return OsPlatDirRemoveAt(OS_PLATDIR_CURRENT, a_szPath);
}

bool OsPlatTempDirectory(char* a_szDst, size_t a_sizeDst)
{
    wchar_t wszTemp[MAX_PATH + 1];
    const DWORD dwUnits = ::GetTempPathW(MAX_PATH + 1, wszTemp);
    if (dwUnits == 0 || dwUnits > MAX_PATH)
    {
        if (dwUnits > MAX_PATH)
        {
            ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        }
        if (a_sizeDst > 0)
        {
            a_szDst[0] = '\0';
        }
        return OsWin32Result(false);
    }
    return OsWin32PathOut(wszTemp, a_szDst, a_sizeDst);
}

size_t OsPlatPathRootLength(const char* a_szPath)
{
    // The root without the separator after it: "C:", "\\server\share", "\\?\C:".
    size_t sizeRoot = 0;
    if (a_szPath == nullptr)
    {
        return 0;
    }
    OsWin32RootText(a_szPath, &sizeRoot);
    while (sizeRoot > 0 && OsWin32IsSeparator(a_szPath[sizeRoot - 1]) &&
           !(sizeRoot == 1 || (sizeRoot == 2 && OsWin32IsSeparator(a_szPath[0]))))
    {
        --sizeRoot;
    }
    return sizeRoot == 1 ? 0 : sizeRoot;
}

bool OsPlatDirKnownFolder(EOSPLATFOLDER a_eosplatfolder, char* a_szDst, size_t a_sizeDst)
{
    if (a_sizeDst == 0)
    {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return OsWin32Result(false);
    }
    a_szDst[0] = '\0';
    wchar_t wszFolder[MAX_PATH + 1] = {};
    HRESULT hr = E_INVALIDARG;
    int iCsidl = -1;
    switch (a_eosplatfolder)
    {
    case OS_PLATFOLDER_COMMON_APPDATA:
        iCsidl = CSIDL_COMMON_APPDATA;
        break;
    case OS_PLATFOLDER_DESKTOP:
        iCsidl = CSIDL_DESKTOPDIRECTORY;
        break;
    case OS_PLATFOLDER_SYSTEM:
        iCsidl = CSIDL_SYSTEM;
        break;
    case OS_PLATFOLDER_WINDOWS:
        iCsidl = CSIDL_WINDOWS;
        break;
    case OS_PLATFOLDER_INTERNET_CACHE:
        iCsidl = CSIDL_INTERNET_CACHE;
        break;
    case OS_PLATFOLDER_LOCAL_LOW:
    {
        // A folder of its own kind only: it has no older number.
        PWSTR pwsz = nullptr;
        hr = ::SHGetKnownFolderPath(FOLDERID_LocalAppDataLow, 0, nullptr, &pwsz);
        if (SUCCEEDED(hr) && std::wcslen(pwsz) > MAX_PATH)
        {
            hr = HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
        }
        if (SUCCEEDED(hr))
        {
            std::wcscpy(wszFolder, pwsz);
        }
        ::CoTaskMemFree(pwsz);
        break;
    }
    default:
        break;
    }
    if (iCsidl >= 0)
    {
        hr = ::SHGetFolderPathW(nullptr, iCsidl, nullptr, SHGFP_TYPE_CURRENT, wszFolder);
    }
    if (hr != S_OK || wszFolder[0] == L'\0')
    {
        ::SetLastError(HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr)
                                                              : ERROR_PATH_NOT_FOUND);
        return OsWin32Result(false);
    }
    return OsWin32PathOut(wszFolder, a_szDst, a_sizeDst);
}

OSPLATDIR OsPlatDirOpen(OSPLATDIR a_hDir, const char* a_szName, bool a_bFollow)
{
    const OsWin32At at(a_hDir, a_szName);
    // Below a folder that others may write a link is never followed, whatever the caller asks.
    const bool bFollow = a_bFollow && !at.Shared();
    const HANDLE h = OsWin32CheckDirectory(
        at.Ok() ? g_oswin32sys.pfnOpenAt(
                      at.Dir(), at.Name(), c_dwDirAccess, c_dwShareAll, FILE_OPEN,
                      FILE_DIRECTORY_FILE | (bFollow ? 0 : FILE_OPEN_REPARSE_POINT), nullptr)
                : INVALID_HANDLE_VALUE,
        !bFollow);
    return OsWin32Result(h != INVALID_HANDLE_VALUE) ? OsWin32Int(h) : OS_PLATDIR_INVALID;
}

OSPLATDIR OsPlatDirOpenPath(const char* a_szPath, bool a_bCreate, bool* a_pbShared)
{
    // The path's own directory is walked as a level like the others, "." being the name left:
    // the place tells whether others may change the directory itself.
    *a_pbShared = true;
    char szPath[c_sizePathText];
    const size_t sizePath = a_szPath == nullptr ? 0 : std::strlen(a_szPath);
    if (sizePath == 0 || sizePath + sizeof("\\.") > sizeof(szPath))
    {
        ::SetLastError(sizePath == 0 ? ERROR_PATH_NOT_FOUND : ERROR_FILENAME_EXCED_RANGE);
        OsWin32Result(false);
        return OS_PLATDIR_INVALID;
    }
    std::memcpy(szPath, a_szPath, sizePath);
    std::memcpy(szPath + sizePath, "\\.", sizeof("\\."));
    const OsWin32At at(OS_PLATDIR_CURRENT, szPath, a_bCreate);
    const HANDLE h = OsWin32CheckDirectory(
        at.Ok() ? g_oswin32sys.pfnOpenAt(at.Dir(), L"", c_dwDirAccess, c_dwShareAll, FILE_OPEN,
                                         FILE_DIRECTORY_FILE, nullptr)
                : INVALID_HANDLE_VALUE,
        false);
    *a_pbShared = at.Shared();
    return OsWin32Result(h != INVALID_HANDLE_VALUE) ? OsWin32Int(h) : OS_PLATDIR_INVALID;
}

bool OsPlatDirClose(OSPLATDIR a_hDir)
{
    return OsWin32Result(g_oswin32sys.pfnCloseHandle(OsWin32Handle(a_hDir)) != FALSE);
}

bool OsPlatDirStat(OSPLATDIR a_hDir, const char* a_szName, OsPlatDirEntry* a_posplatdirentry)
{
    const OsWin32At at(a_hDir, a_szName);
    const HANDLE h = OsWin32OpenEntry(at, FILE_READ_ATTRIBUTES, 0);
    BY_HANDLE_FILE_INFORMATION info;
    if (h == INVALID_HANDLE_VALUE || !OsWin32Info(h, &info))
    {
        if (h != INVALID_HANDLE_VALUE)
        {
            OsWin32CloseKeepError(h);
        }
        return OsWin32Result(false);
    }
    g_oswin32sys.pfnCloseHandle(h);
    const EOSPLATENTRY eosplatentry = OsWin32EntryKind(info.dwFileAttributes);
    a_posplatdirentry->eosplatentry = eosplatentry;
    a_posplatdirentry->bReadOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    a_posplatdirentry->u64Size =
        eosplatentry == OS_PLATENTRY_FILE
            ? (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow
            : 0;
    a_posplatdirentry->i64AccessedNs = OsWin32FileTimeToNs(info.ftLastAccessTime);
    a_posplatdirentry->i64ModifiedNs = OsWin32FileTimeToNs(info.ftLastWriteTime);
    return OsWin32Result(true);
}

OsPlatDirNames* OsPlatDirReadNames(OSPLATDIR a_hDir)
{
    OsPlatDirNames* pnames = static_cast<OsPlatDirNames*>(OsWin32Alloc(sizeof(OsPlatDirNames)));
    if (pnames == nullptr)
    {
        OsWin32Result(false);
        return nullptr;
    }
    *pnames = {};
    if (!OsWin32NamesRead(OsWin32Handle(a_hDir), pnames))
    {
        const DWORD dwError = ::GetLastError();
        OsPlatDirNamesFree(pnames);
        ::SetLastError(dwError);
        OsWin32Result(false);
        return nullptr;
    }
    OsPlatDirNamesSort(pnames);
    OsWin32Result(true);
    return pnames;
}

void OsPlatDirNamesFree(OsPlatDirNames* a_posplatdirnames)
{
    if (a_posplatdirnames != nullptr)
    {
        OsWin32Free(a_posplatdirnames->aosplatdirname);
        OsWin32Free(a_posplatdirnames->pchText);
        OsWin32Free(a_posplatdirnames);
    }
}

namespace
{

// Deletes the named entry itself (never what a reparse point leads to): a_bDirectory asks for
// an empty directory or a reparse point, else anything but a directory.
bool OsWin32RemoveEntry(OSPLATDIR a_hDir, const char* a_szName, bool a_bDirectory)
{
    const OsWin32At at(a_hDir, a_szName);
    if (at.Ok() && at.Self())
    {
        // A directory is never removed through a name for itself ("." or a root).
        ::SetLastError(ERROR_ACCESS_DENIED);
        return OsWin32Result(false);
    }
    const HANDLE h = OsWin32OpenEntry(at, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                      a_bDirectory ? FILE_DIRECTORY_FILE : 0);
    BY_HANDLE_FILE_INFORMATION info;
    if (h == INVALID_HANDLE_VALUE || !OsWin32Info(h, &info))
    {
        if (h != INVALID_HANDLE_VALUE)
        {
            OsWin32CloseKeepError(h);
        }
        return OsWin32Result(false);
    }
    const bool bDirectory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    if (!a_bDirectory && bDirectory)
    {
        g_oswin32sys.pfnCloseHandle(h);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return OsWin32Result(false);
    }
    if (!OsWin32DeleteByHandle(h))
    {
        OsWin32CloseKeepError(h);
        return OsWin32Result(false);
    }
    return OsWin32Result(g_oswin32sys.pfnCloseHandle(h) != FALSE);
}

} // namespace

bool OsPlatDirUnlink(OSPLATDIR a_hDir, const char* a_szName)
{
    return OsWin32RemoveEntry(a_hDir, a_szName, false);
}

bool OsPlatDirRemoveAt(OSPLATDIR a_hDir, const char* a_szName)
{
    return OsWin32RemoveEntry(a_hDir, a_szName, true);
}

bool OsPlatDirCreateAt(OSPLATDIR a_hDir, const char* a_szName)
{
    const OsWin32At at(a_hDir, a_szName);
    if (!at.Ok() || at.Self())
    {
        // A name for the walked directory itself names a directory that exists.
        return OsWin32Result(at.Ok());
    }
    HANDLE h =
        g_oswin32sys.pfnOpenAt(at.Dir(), at.Name(), FILE_READ_ATTRIBUTES, c_dwShareAll, FILE_CREATE,
                               FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE &&
        (::GetLastError() == ERROR_ALREADY_EXISTS || ::GetLastError() == ERROR_FILE_EXISTS))
    {
        // Something is there already: only a directory (not a link to one) will do.
        h = OsWin32CheckDirectory(OsWin32OpenEntry(at, FILE_READ_ATTRIBUTES, 0), true);
        if (h == INVALID_HANDLE_VALUE)
        {
            ::SetLastError(ERROR_ALREADY_EXISTS);
        }
    }
    if (h == INVALID_HANDLE_VALUE)
    {
        return OsWin32Result(false);
    }
    return OsWin32Result(g_oswin32sys.pfnCloseHandle(h) != FALSE);
}

bool OsPlatDirMakeWritable(OSPLATDIR a_hDir)
{
    // On this system the read-only attribute is what keeps a directory's own removal.
    return OsPlatDirSetReadOnly(a_hDir, ".", false);
}

bool OsPlatDirSetReadOnly(OSPLATDIR a_hDir, const char* a_szName, bool a_bReadOnly)
{
    const OsWin32At at(a_hDir, a_szName);
    const HANDLE h = OsWin32OpenEntry(at, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0);
    BY_HANDLE_FILE_INFORMATION info;
    bool bOk = h != INVALID_HANDLE_VALUE && OsWin32Info(h, &info);
    if (bOk && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    {
        // A link's target is not ours to change.
        ::SetLastError(ERROR_CANT_RESOLVE_FILENAME);
        bOk = false;
    }
    bOk = bOk && OsWin32SetReadOnlyAttribute(h, info.dwFileAttributes, a_bReadOnly);
    if (h != INVALID_HANDLE_VALUE)
    {
        OsWin32CloseKeepError(h);
    }
    return OsWin32Result(bOk);
}

bool OsPlatDirCopyFile(OSPLATDIR a_hSrcDir, const char* a_szSrc, OSPLATDIR a_hDstDir,
                       const char* a_szDst)
{
    // Never follows a link and never opens a device: only a regular file is copied.
    const OsWin32At atSrc(a_hSrcDir, a_szSrc);
    const OsWin32At atDst(a_hDstDir, a_szDst);
    if (!atSrc.Ok() || !atDst.Ok())
    {
        return OsWin32Result(false);
    }
    const HANDLE hSrc = OsWin32OpenEntry(atSrc, FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                         FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY);
    BY_HANDLE_FILE_INFORMATION info;
    if (hSrc == INVALID_HANDLE_VALUE || !OsWin32Info(hSrc, &info))
    {
        if (hSrc != INVALID_HANDLE_VALUE)
        {
            OsWin32CloseKeepError(hSrc);
        }
        return OsWin32Result(false);
    }
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
    {
        g_oswin32sys.pfnCloseHandle(hSrc);
        ::SetLastError(ERROR_CANT_RESOLVE_FILENAME);
        return OsWin32Result(false);
    }
    // FILE_CREATE: an existing destination, a link planted under its name included, is refused.
    const HANDLE hDst = g_oswin32sys.pfnOpenAt(
        atDst.Dir(), atDst.Name(),
        FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES | DELETE, FILE_SHARE_READ,
        FILE_CREATE, FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SEQUENTIAL_ONLY,
        nullptr);
    if (hDst == INVALID_HANDLE_VALUE)
    {
        OsWin32CloseKeepError(hSrc);
        return OsWin32Result(false);
    }
    // The copy keeps the source's read-only, hidden and system attributes.
    const DWORD dwKept = info.dwFileAttributes &
                         (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = dwKept == 0 ? FILE_ATTRIBUTE_NORMAL : dwKept;
    bool bOk = OsWin32CopyData(hSrc, hDst) &&
               (dwKept == 0 || g_oswin32sys.pfnSetFileInformationByHandle(hDst, FileBasicInfo,
                                                                          &basic, sizeof(basic)));
    OsWin32CloseKeepError(hSrc);
    if (!bOk)
    {
        // The partial copy goes again.
        const DWORD dwError = ::GetLastError();
        OsWin32DeleteByHandle(hDst);
        g_oswin32sys.pfnCloseHandle(hDst);
        ::SetLastError(dwError);
        return OsWin32Result(false);
    }
    return OsWin32Result(g_oswin32sys.pfnCloseHandle(hDst) != FALSE);
}

bool OsPlatPathMove(const char* a_szSrc, const char* a_szDst)
{
    const OsWin32At atSrc(OS_PLATDIR_CURRENT, a_szSrc);
    const OsWin32At atDst(OS_PLATDIR_CURRENT, a_szDst);
    if (atSrc.Ok() && atDst.Ok() && (atSrc.Self() || atDst.Self()))
    {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return OsWin32Result(false);
    }
    const HANDLE h = OsWin32OpenEntry(atSrc, DELETE | FILE_READ_ATTRIBUTES, 0);
    if (h == INVALID_HANDLE_VALUE || !atDst.Ok())
    {
        if (h != INVALID_HANDLE_VALUE)
        {
            OsWin32CloseKeepError(h);
        }
        return OsWin32Result(false);
    }
    if (g_oswin32sys.pfnRenameAt(h, atDst.Dir(), atDst.Name(), FALSE))
    {
        return OsWin32Result(g_oswin32sys.pfnCloseHandle(h) != FALSE);
    }
    const DWORD dwError = ::GetLastError();
    BY_HANDLE_FILE_INFORMATION info;
    const bool bFile =
        OsWin32Info(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (dwError != ERROR_NOT_SAME_DEVICE || !bFile)
    {
        g_oswin32sys.pfnCloseHandle(h);
        ::SetLastError(dwError);
        return OsWin32Result(false);
    }
    // Another volume: a file moves as a copy; the copy goes again when the source can not be
    // removed.
    const bool bMoved =
        OsPlatDirCopyFile(OS_PLATDIR_CURRENT, a_szSrc, OS_PLATDIR_CURRENT, a_szDst) &&
        (OsWin32DeleteByHandle(h) || (OsPlatDirUnlink(OS_PLATDIR_CURRENT, a_szDst), false));
    const DWORD dwMoveError = ::GetLastError();
    g_oswin32sys.pfnCloseHandle(h);
    ::SetLastError(bMoved ? ERROR_SUCCESS : dwMoveError);
    return OsWin32Result(bMoved);
}

bool OsPlatPathAbsolute(const char* a_szPath, char* a_szDst, size_t a_sizeDst)
{
    const OsWin32Wide wide(a_szPath);
    wchar_t wszFull[OS_WIN32_PATH_UNITS];
    const DWORD dwUnits =
        wide.Ok() ? ::GetFullPathNameW(wide.Get(), OS_WIN32_PATH_UNITS, wszFull, nullptr) : 0;
    if (dwUnits == 0 || dwUnits >= OS_WIN32_PATH_UNITS)
    {
        if (dwUnits >= OS_WIN32_PATH_UNITS)
        {
            ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        }
        return OsWin32Result(false);
    }
    if (!OsWin32Narrow(wszFull, a_szDst, a_sizeDst))
    {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return OsWin32Result(false);
    }
    return OsWin32Result(true);
}

bool OsPlatPathCreateUnique(char* a_szPath, size_t a_sizePath)
{
    size_t sizeStem = 0;
    if (!OsPlatDirUniqueRoom(a_szPath, a_sizePath, &sizeStem))
    {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return OsWin32Result(false);
    }
    OsWin32UniqueChars(a_szPath + sizeStem);
    // The directory is reached once; each attempt names a new file in it.
    const OsWin32At at(OS_PLATDIR_CURRENT, a_szPath);
    const PSECURITY_DESCRIPTOR psd = OsWin32PrivateDescriptor();
    bool bReady = at.Ok() && !at.Self() && psd != nullptr;
    if (at.Ok() && !bReady)
    {
        ::SetLastError(at.Self() ? ERROR_INVALID_NAME : ERROR_INVALID_SECURITY_DESCR);
    }
    // The random characters are ASCII and stand before the suffix in the wide name as well.
    wchar_t wszName[OS_WIN32_NAME_UNITS];
    std::wcscpy(wszName, at.Name());
    const size_t sizeRandom =
        std::wcslen(wszName) - OS_PLATDIR_UNIQUE_CHARS - (sizeof(OS_PLATDIR_UNIQUE_SUFFIX) - 1);
    for (int iAttempt = 0; bReady && iAttempt < OS_PLATDIR_UNIQUE_ATTEMPTS; ++iAttempt)
    {
        if (iAttempt > 0)
        {
            OsWin32UniqueChars(a_szPath + sizeStem);
            for (size_t i = 0; i < OS_PLATDIR_UNIQUE_CHARS; ++i)
            {
                wszName[sizeRandom + i] = static_cast<wchar_t>(a_szPath[sizeStem + i]);
            }
        }
        // FILE_CREATE: a name that exists, a planted link included, is never taken.
        const HANDLE h = g_oswin32sys.pfnOpenAt(
            at.Dir(), wszName, FILE_WRITE_DATA | FILE_READ_ATTRIBUTES, 0, FILE_CREATE,
            FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, psd);
        if (h != INVALID_HANDLE_VALUE)
        {
            g_oswin32sys.pfnCloseHandle(h);
            return OsWin32Result(true);
        }
        bReady = ::GetLastError() == ERROR_ALREADY_EXISTS || ::GetLastError() == ERROR_FILE_EXISTS;
    }
    const DWORD dwError = ::GetLastError();
    a_szPath[sizeStem] = '\0';
    ::SetLastError(dwError);
    return OsWin32Result(false);
}

bool OsPlatDirGetCurrent(char* a_szDst, size_t a_sizeDst)
{
    wchar_t wszCurrent[OS_WIN32_PATH_UNITS];
    const DWORD dwUnits = ::GetCurrentDirectoryW(OS_WIN32_PATH_UNITS, wszCurrent);
    if (dwUnits == 0 || dwUnits >= OS_WIN32_PATH_UNITS)
    {
        if (dwUnits >= OS_WIN32_PATH_UNITS)
        {
            ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        }
        return OsWin32Result(false);
    }
    return OsWin32Result(OsWin32Narrow(wszCurrent, a_szDst, a_sizeDst));
}

bool OsPlatDirSetCurrent(const char* a_szPath)
{
    const OsWin32Wide wide(a_szPath);
    return OsWin32Result(wide.Ok() && ::SetCurrentDirectoryW(wide.Get()));
}
