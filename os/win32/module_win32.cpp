// The running program file, the libraries loaded in the process and the version the system
// keeps in a module file.
#include <cstring>

#include "os_plat.h"
#include "os_win32.h"

#include <psapi.h>

namespace
{

// Modules listed without a heap block; a process with more is listed into one.
constexpr DWORD OS_WIN32_MODULES = 256;
// Signature of the fixed part of a version record.
constexpr DWORD OS_WIN32_VERSION_SIGNATURE = 0xFEEF04BD;

// The full path of a module in UTF-16, into a_wszDst (OS_WIN32_PATH_UNITS units); false when it
// can not be read or was cut (the system cuts a path that does not fit and says so only by
// filling the whole buffer).
bool OsWin32ModuleFileName(HMODULE a_hmodule, wchar_t* a_wszDst)
{
    const DWORD dwUnits = ::GetModuleFileNameW(a_hmodule, a_wszDst, OS_WIN32_PATH_UNITS);
    if (dwUnits == 0)
    {
        return OsWin32Result(false);
    }
    if (dwUnits >= OS_WIN32_PATH_UNITS)
    {
        a_wszDst[0] = L'\0';
        return OsWin32ErrorResult(ERROR_INSUFFICIENT_BUFFER);
    }
    return OsWin32ErrorResult(ERROR_SUCCESS);
}

// The program file as the process found it at its first question: read once, as its name does
// not change while the process runs.
struct OsWin32Program
{
    wchar_t wszPath[OS_WIN32_PATH_UNITS];
    int32_t lError; // of the read, 0 when it succeeded
};

OsWin32Program OsWin32ProgramRead()
{
    OsWin32Program program = {};
    OsWin32ModuleFileName(nullptr, program.wszPath);
    program.lError = OsPlatGetLastError();
    return program;
}

// The file name of a path: what follows its last separator.
const wchar_t* OsWin32FileName(const wchar_t* a_wszPath)
{
    const wchar_t* pwszName = a_wszPath;
    for (const wchar_t* pwsz = a_wszPath; *pwsz != L'\0'; ++pwsz)
    {
        if (*pwsz == L'\\' || *pwsz == L'/')
        {
            pwszName = pwsz + 1;
        }
    }
    return pwszName;
}

// The modules of the process, in a_ahmoduleLocal or in a heap block (Modules() is then the
// block); Count() is 0 when they can not be listed.
class OsWin32ModuleList
{
public:
    OsWin32ModuleList() : m_phmoduleHeap(nullptr), m_dwCount(0)
    {
        const HANDLE hProcess = ::GetCurrentProcess();
        DWORD dwNeeded = 0;
        if (!::K32EnumProcessModules(hProcess, m_ahmodule, sizeof(m_ahmodule), &dwNeeded))
        {
            return;
        }
        // Libraries loaded meanwhile by other threads: try a few times with room for them.
        for (int32_t lTry = 0; lTry < 4 && dwNeeded > sizeof(m_ahmodule); ++lTry)
        {
            OsPlatMemHeapFree(m_phmoduleHeap);
            const DWORD dwRoom = dwNeeded + 16 * sizeof(HMODULE);
            m_phmoduleHeap = static_cast<HMODULE*>(OsPlatMemHeapAlloc(dwRoom));
            if (m_phmoduleHeap == nullptr ||
                !::K32EnumProcessModules(hProcess, m_phmoduleHeap, dwRoom, &dwNeeded))
            {
                return;
            }
            if (dwNeeded <= dwRoom)
            {
                m_dwCount = dwNeeded / sizeof(HMODULE);
                return;
            }
        }
        if (dwNeeded <= sizeof(m_ahmodule))
        {
            m_dwCount = dwNeeded / sizeof(HMODULE);
        }
    }
    ~OsWin32ModuleList() { OsPlatMemHeapFree(m_phmoduleHeap); }
    OsWin32ModuleList(const OsWin32ModuleList&) = delete;
    OsWin32ModuleList& operator=(const OsWin32ModuleList&) = delete;

    const HMODULE* Modules() const
    {
        return m_phmoduleHeap != nullptr ? m_phmoduleHeap : m_ahmodule;
    }
    DWORD Count() const { return m_dwCount; }

private:
    HMODULE m_ahmodule[OS_WIN32_MODULES];
    HMODULE* m_phmoduleHeap;
    DWORD m_dwCount;
};

// True when the names are equal as the file system compares them: without regard to case.
bool OsWin32NameEqual(const wchar_t* a_wsz1, const wchar_t* a_wsz2)
{
    return ::CompareStringOrdinal(a_wsz1, -1, a_wsz2, -1, TRUE) == CSTR_EQUAL;
}

// The fixed part of a version record, checked: the record comes from a file.
bool OsWin32VersionFixed(const void* a_pvRecord, uint32_t a_au32Version[4])
{
    VS_FIXEDFILEINFO* pfixed = nullptr;
    UINT uBytes = 0;
    if (!::VerQueryValueW(a_pvRecord, L"\\", reinterpret_cast<void**>(&pfixed), &uBytes) ||
        pfixed == nullptr || uBytes < sizeof(VS_FIXEDFILEINFO) ||
        pfixed->dwSignature != OS_WIN32_VERSION_SIGNATURE)
    {
        return OsWin32ErrorResult(ERROR_RESOURCE_TYPE_NOT_FOUND);
    }
    a_au32Version[0] = HIWORD(pfixed->dwFileVersionMS);
    a_au32Version[1] = LOWORD(pfixed->dwFileVersionMS);
    a_au32Version[2] = HIWORD(pfixed->dwFileVersionLS);
    a_au32Version[3] = LOWORD(pfixed->dwFileVersionLS);
    return OsWin32ErrorResult(ERROR_SUCCESS);
}

} // namespace

bool OsPlatModulePath(char* a_szDst, size_t a_sizeDst)
{
    if (a_szDst == nullptr || a_sizeDst == 0)
    {
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    a_szDst[0] = '\0';
    static const OsWin32Program s_program = OsWin32ProgramRead();
    if (s_program.lError != 0)
    {
        OsPlatSetLastError(s_program.lError);
        return false;
    }
    return OsWin32Narrow(s_program.wszPath, a_szDst, a_sizeDst) &&
           OsWin32ErrorResult(ERROR_SUCCESS);
}

void* OsPlatModuleMain()
{
    const HMODULE hmodule = ::GetModuleHandleW(nullptr);
    OsWin32Result(hmodule != nullptr);
    return hmodule;
}

bool OsPlatLibraryLoaded(const char* a_szName)
{
    if (a_szName == nullptr || a_szName[0] == '\0')
    {
        return OsWin32ErrorResult(ERROR_INVALID_PARAMETER);
    }
    OsWin32Wide wszName(a_szName);
    if (!wszName.Ok())
    {
        return OsWin32ErrorResult(ERROR_MOD_NOT_FOUND);
    }
    // The process's own list of modules: asking the loader by name would add ".dll" to a name
    // without an extension. A plain file name matches the file name of a module, a name with a
    // directory its whole path; unlike elsewhere, without regard to case, as the system's file
    // names compare. The program itself is no library.
    const bool bPath = OsWin32FileName(wszName.Get()) != wszName.Get();
    for (wchar_t* pwsz = wszName.Edit(); *pwsz != L'\0'; ++pwsz)
    {
        *pwsz = *pwsz == L'/' ? L'\\' : *pwsz;
    }
    const OsWin32ModuleList modules;
    if (modules.Count() == 0)
    {
        return OsWin32Result(false);
    }
    const HMODULE hmoduleMain = ::GetModuleHandleW(nullptr);
    wchar_t wszLoaded[OS_WIN32_PATH_UNITS];
    for (DWORD dw = 0; dw < modules.Count(); ++dw)
    {
        const HMODULE hmodule = modules.Modules()[dw];
        if (hmodule == hmoduleMain || !OsWin32ModuleFileName(hmodule, wszLoaded))
        {
            continue;
        }
        const wchar_t* wszLoadedName = bPath ? wszLoaded : OsWin32FileName(wszLoaded);
        if (OsWin32NameEqual(wszLoadedName, wszName.Get()))
        {
            return OsWin32ErrorResult(ERROR_SUCCESS);
        }
    }
    return OsWin32ErrorResult(ERROR_MOD_NOT_FOUND);
}

bool OsPlatModuleVersion(const char* a_szPath, uint32_t a_au32Version[4])
{
    std::memset(a_au32Version, 0, 4 * sizeof(uint32_t));
    OsWin32Wide wszPath(a_szPath);
    if (!wszPath.Ok())
    {
        return false;
    }
    DWORD dwHandle = 0;
    const DWORD dwBytes = ::GetFileVersionInfoSizeW(wszPath.Get(), &dwHandle);
    if (dwBytes == 0)
    {
        return OsWin32Result(false);
    }
    void* pvRecord = OsPlatMemHeapAlloc(dwBytes);
    if (pvRecord == nullptr)
    {
        return false;
    }
    const bool bOk = OsWin32Result(g_oswin32sys.pfnGetFileVersionInfoW(wszPath.Get(), 0, dwBytes,
                                                                       pvRecord) != FALSE) &&
                     OsWin32VersionFixed(pvRecord, a_au32Version);
    OsPlatMemHeapFree(pvRecord);
    return bOk;
}
