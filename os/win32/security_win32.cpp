// Access rights: descriptors converted from their text in the system's descriptor language, kept
// with the record that objects are created with, and given to directories by handle.
#include "os_plat.h"
#include "os_win32.h"

#include <sddl.h>

struct OsPlatSecurity
{
    PSECURITY_DESCRIPTOR psd;       // from the text, freed with LocalFree
    SECURITY_ATTRIBUTES attributes; // handles made with it are never inherited
    PACL paclDacl;                  // inside psd
    PACL paclSacl;                  // inside psd, or null
    bool bLabel;                    // the system list carries a mandatory label
};

namespace
{

// True when the access list holds a mandatory label.
bool OsWin32HasLabel(PACL a_pacl)
{
    for (DWORD dw = 0; a_pacl != nullptr && dw < a_pacl->AceCount; ++dw)
    {
        void* pvAce = nullptr;
        if (::GetAce(a_pacl, dw, &pvAce) &&
            static_cast<const ACE_HEADER*>(pvAce)->AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE)
        {
            return true;
        }
    }
    return false;
}

} // namespace

OsPlatSecurity* OsPlatSecurityCreate(const char* a_szText, uint32_t a_u32Mode, bool a_bInherit)
{
    // The text says everything here: the permission bits and the inheritance stand for it only
    // where the system has no descriptor language.
    (void)a_u32Mode;
    (void)a_bInherit;
    const OsWin32Wide wide(a_szText);
    PSECURITY_DESCRIPTOR psd = nullptr;
    if (!wide.Ok() || !::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                          wide.Get(), SDDL_REVISION_1, &psd, nullptr))
    {
        OsWin32Result(false);
        return nullptr;
    }
    BOOL bDaclPresent = FALSE;
    BOOL bSaclPresent = FALSE;
    BOOL bDefaulted = FALSE;
    PACL paclDacl = nullptr;
    PACL paclSacl = nullptr;
    auto* psecurity = static_cast<OsPlatSecurity*>(
        g_oswin32sys.pfnHeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(OsPlatSecurity)));
    if (psecurity == nullptr ||
        !::GetSecurityDescriptorDacl(psd, &bDaclPresent, &paclDacl, &bDefaulted) ||
        !::GetSecurityDescriptorSacl(psd, &bSaclPresent, &paclSacl, &bDefaulted))
    {
        const DWORD dwError = psecurity == nullptr ? ERROR_NOT_ENOUGH_MEMORY : ::GetLastError();
        if (psecurity != nullptr)
        {
            ::HeapFree(::GetProcessHeap(), 0, psecurity);
        }
        ::LocalFree(psd);
        OsWin32ErrorResult(dwError);
        return nullptr;
    }
    psecurity->psd = psd;
    psecurity->attributes.nLength = sizeof(SECURITY_ATTRIBUTES);
    psecurity->attributes.lpSecurityDescriptor = psd;
    psecurity->attributes.bInheritHandle = FALSE;
    psecurity->paclDacl = bDaclPresent ? paclDacl : nullptr;
    psecurity->paclSacl = bSaclPresent ? paclSacl : nullptr;
    psecurity->bLabel = bSaclPresent && OsWin32HasLabel(paclSacl);
    OsWin32Result(true);
    return psecurity;
}

void OsPlatSecurityFree(OsPlatSecurity* a_psecurity)
{
    if (a_psecurity != nullptr)
    {
        ::LocalFree(a_psecurity->psd);
        ::HeapFree(::GetProcessHeap(), 0, a_psecurity);
    }
}

SECURITY_ATTRIBUTES* OsWin32SecurityAttributes(const OsPlatSecurity* a_psecurity)
{
    return a_psecurity == nullptr ? nullptr
                                  : const_cast<SECURITY_ATTRIBUTES*>(&a_psecurity->attributes);
}

bool OsPlatSecurityApply(const char* a_szPath, const OsPlatSecurity* a_psecurity)
{
    if (a_psecurity == nullptr)
    {
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    // The rights are for directories: the entry is opened as itself (a reparse point is not
    // followed) and must be a real directory. A label is written with the owner's right.
    const OsWin32At at(OS_PLATDIR_CURRENT, a_szPath);
    const DWORD dwAccess =
        READ_CONTROL | WRITE_DAC | FILE_READ_ATTRIBUTES | (a_psecurity->bLabel ? WRITE_OWNER : 0);
    const HANDLE h =
        at.Ok() ? g_oswin32sys.pfnOpenAt(at.Dir(), at.Name(), dwAccess,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         FILE_OPEN, FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT,
                                         nullptr)
                : INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION fileinfo;
    const bool bInfo = h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &fileinfo);
    if (bInfo && (fileinfo.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    {
        ::SetLastError(ERROR_CANT_RESOLVE_FILENAME);
    }
    if (!bInfo || (fileinfo.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    {
        if (h != INVALID_HANDLE_VALUE)
        {
            OsWin32CloseKeepError(h);
        }
        return OsWin32Result(false);
    }
    // The access list and, where the text has one, the label; owner and group stay.
    const SECURITY_INFORMATION info =
        DACL_SECURITY_INFORMATION | (a_psecurity->bLabel ? LABEL_SECURITY_INFORMATION : 0);
    const DWORD dwError = g_oswin32sys.pfnSetSecurityInfo(
        h, SE_FILE_OBJECT, info, nullptr, nullptr, a_psecurity->paclDacl,
        a_psecurity->bLabel ? a_psecurity->paclSacl : nullptr);
    if (dwError != ERROR_SUCCESS)
    {
        g_oswin32sys.pfnCloseHandle(h);
        return OsWin32ErrorResult(dwError);
    }
    return OsWin32Result(g_oswin32sys.pfnCloseHandle(h) != FALSE);
}
