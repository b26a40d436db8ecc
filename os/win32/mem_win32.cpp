// Memory: the process heap, the global heap and committed pages.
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
    void* pv = g_oswin32sys.pfnHeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, a_sizeBytes);
    OsWin32Result(pv != nullptr);
    return pv;
}

void OsPlatMemHeapFree(void* a_pvMem)
{
    if (a_pvMem != nullptr)
    {
        ::HeapFree(::GetProcessHeap(), 0, a_pvMem);
    }
}

void* OsPlatMemGlobalAlloc(size_t, bool)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

void* OsPlatMemGlobalLock(void*)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

void OsPlatMemGlobalUnlock(void*) {}

size_t OsPlatMemGlobalSize(void*)
{
    return 0;
}

void OsPlatMemGlobalFree(void*) {}

void* OsPlatMemVirtualAlloc(size_t, size_t* a_psizeRegion)
{
    *a_psizeRegion = 0;
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

bool OsPlatMemVirtualProtect(void*, size_t, bool)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatMemVirtualFree(void*, size_t)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}
