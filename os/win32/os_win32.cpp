// The system-call table of the Windows layer and the conversions every call of it needs.
#include <cstring>

#include "os_utf.h"
#include "os_win32.h"

namespace
{

const OsWin32Sys c_oswin32sysDefault = {
#define OS_WIN32_SYS_DEFAULT(Name, Result, Parameters, Default, Failure) Default,
    OS_WIN32_SYS_LIST(OS_WIN32_SYS_DEFAULT)
#undef OS_WIN32_SYS_DEFAULT
};

// Sets both the system's last error, which OsWin32Result records after a later check, and the
// layer's.
void OsWin32SetError(DWORD a_dwError)
{
    ::SetLastError(a_dwError);
    OsPlatSetLastError(static_cast<int32_t>(a_dwError));
}

} // namespace

OsWin32Sys g_oswin32sys = c_oswin32sysDefault;

const char* const g_aszOsWin32SysName[OS_WIN32SYS_COUNT] = {
#define OS_WIN32_SYS_NAME(Name, Result, Parameters, Default, Failure) #Name,
    OS_WIN32_SYS_LIST(OS_WIN32_SYS_NAME)
#undef OS_WIN32_SYS_NAME
};

void OsWin32SysReset()
{
    g_oswin32sys = c_oswin32sysDefault;
}

// wchar_t is the system's UTF-16 unit here: the codec's char16_t texts are the same bytes.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");

OsWin32Wide::OsWin32Wide(const char* a_sz)
{
    m_bOk = a_sz != nullptr &&
            OsUtf8ToUtf16(reinterpret_cast<char16_t*>(m_wsz), OS_WIN32_PATH_UNITS, a_sz, -1) >= 0;
    if (!m_bOk)
    {
        m_wsz[0] = L'\0';
        OsWin32SetError(ERROR_FILENAME_EXCED_RANGE);
    }
}

bool OsWin32Narrow(const wchar_t* a_wszSrc, char* a_szDst, size_t a_sizeDst)
{
    const uint32_t u32Dst = a_sizeDst > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(a_sizeDst);
    if (a_szDst == nullptr || a_sizeDst == 0)
    {
        OsWin32SetError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    if (a_wszSrc == nullptr ||
        OsUtf16ToUtf8(a_szDst, u32Dst, reinterpret_cast<const char16_t*>(a_wszSrc), -1) < 0)
    {
        a_szDst[0] = '\0';
        OsWin32SetError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return true;
}
