// Memory: the process heap, the global heap with movable blocks, and committed pages.
#include "os_plat.h"
#include "os_win32.h"

namespace
{

// Page size and allocation granularity, read once.
const SYSTEM_INFO& OsWin32SystemInfo()
{
    static const SYSTEM_INFO s_si = []
    {
        SYSTEM_INFO si;
        ::GetSystemInfo(&si);
        return si;
    }();
    return s_si;
}

// The process heap, read once: every block of the layer comes from it.
HANDLE OsWin32ProcessHeap()
{
    static const HANDLE s_hHeap = ::GetProcessHeap();
    return s_hHeap;
}

} // namespace

uint32_t OsPlatMemPageSize()
{
    return OsWin32SystemInfo().dwPageSize;
}

uint32_t OsPlatMemGranularity()
{
    return OsWin32SystemInfo().dwAllocationGranularity;
}

void* OsPlatMemHeapAlloc(size_t a_sizeBytes)
{
    void* pv = g_oswin32sys.pfnHeapAlloc(OsWin32ProcessHeap(), HEAP_ZERO_MEMORY, a_sizeBytes);
    // The heap sets no last error when it fails: a failed block is a lack of memory.
    OsPlatSetLastError(pv != nullptr ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY);
    return pv;
}

void OsPlatMemHeapFree(void* a_pvMem)
{
    if (a_pvMem != nullptr)
    {
        ::HeapFree(OsWin32ProcessHeap(), 0, a_pvMem);
    }
}

void* OsPlatMemGlobalAlloc(size_t a_sizeBytes, bool a_bMovable)
{
    const UINT uFlags = GMEM_ZEROINIT | (a_bMovable ? GMEM_MOVEABLE : GMEM_FIXED);
    HGLOBAL hMem = g_oswin32sys.pfnGlobalAlloc(uFlags, a_sizeBytes);
    OsWin32Result(hMem != nullptr);
    return hMem;
}

void* OsPlatMemGlobalLock(void* a_handle)
{
    void* pv = ::GlobalLock(a_handle);
    OsWin32Result(pv != nullptr);
    return pv;
}

void OsPlatMemGlobalUnlock(void* a_handle)
{
    // False with no error means the block is no longer locked, which is the goal.
    ::SetLastError(ERROR_SUCCESS);
    const BOOL bLocked = ::GlobalUnlock(a_handle);
    OsWin32Result(bLocked != FALSE || ::GetLastError() == ERROR_SUCCESS);
}

size_t OsPlatMemGlobalSize(void* a_handle)
{
    if (a_handle == nullptr)
    {
        OsPlatSetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const SIZE_T sizeBlock = ::GlobalSize(a_handle);
    OsWin32Result(sizeBlock != 0);
    return sizeBlock;
}

void OsPlatMemGlobalFree(void* a_handle)
{
    if (a_handle != nullptr)
    {
        OsWin32Result(::GlobalFree(a_handle) == nullptr);
    }
}

void* OsPlatMemVirtualAlloc(size_t a_sizeBytes, size_t* a_psizeRegion)
{
    *a_psizeRegion = 0;
    const size_t sizePage = OsPlatMemPageSize();
    if (a_sizeBytes == 0 || a_sizeBytes > SIZE_MAX - (sizePage - 1))
    {
        OsPlatSetLastError(a_sizeBytes == 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const size_t sizeRegion = (a_sizeBytes + sizePage - 1) & ~(sizePage - 1);
    void* pv =
        g_oswin32sys.pfnVirtualAlloc(nullptr, sizeRegion, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!OsWin32Result(pv != nullptr))
    {
        return nullptr;
    }
    *a_psizeRegion = sizeRegion;
    return pv;
}

bool OsPlatMemVirtualProtect(void* a_pvRegion, size_t a_sizeRegion, bool a_bReadOnly)
{
    DWORD dwOld = 0;
    const DWORD dwProtect = a_bReadOnly ? PAGE_READONLY : PAGE_READWRITE;
    return OsWin32Result(
        g_oswin32sys.pfnVirtualProtect(a_pvRegion, a_sizeRegion, dwProtect, &dwOld) != FALSE);
}

bool OsPlatMemVirtualFree(void* a_pvRegion, size_t a_sizeRegion)
{
    // A region is released whole, from its base: the system takes no size for that.
    (void)a_sizeRegion;
    return OsWin32Result(g_oswin32sys.pfnVirtualFree(a_pvRegion, 0, MEM_RELEASE) != FALSE);
}
