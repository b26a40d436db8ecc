// Memory: the runtime heap, the global heap with movable blocks, and committed pages.
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

namespace
{

// A movable block's handle is its address with the lowest bit set: heap blocks are aligned to at
// least 8 bytes, so a handle is never the address of a block, and locking it clears the bit.
constexpr uintptr_t c_uMovableTag = 1;

void* OsPosixGlobalBlock(void* a_handle)
{
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(a_handle) & ~c_uMovableTag);
}

} // namespace

uint32_t OsPlatMemPageSize()
{
    const long lPage = ::sysconf(_SC_PAGESIZE);
    return lPage > 0 ? static_cast<uint32_t>(lPage) : 4096;
}

uint32_t OsPlatMemGranularity()
{
    // Mapped addresses and file offsets only need page alignment here.
    return OsPlatMemPageSize();
}

void* OsPlatMemHeapAlloc(size_t a_sizeBytes)
{
    void* pv = g_osposixsys.pfnCalloc(1, a_sizeBytes);
    OsPosixResult(pv != nullptr);
    return pv;
}

void OsPlatMemHeapFree(void* a_pvMem)
{
    std::free(a_pvMem);
}

void* OsPlatMemGlobalAlloc(size_t a_sizeBytes, bool a_bMovable)
{
    void* pv = OsPlatMemHeapAlloc(a_sizeBytes);
    if (pv == nullptr || !a_bMovable)
    {
        return pv;
    }
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(pv) | c_uMovableTag);
}

void* OsPlatMemGlobalLock(void* a_handle)
{
    // Blocks never move here, so locking only turns the handle into the address.
    return OsPosixGlobalBlock(a_handle);
}

void OsPlatMemGlobalUnlock(void* a_handle)
{
    (void)a_handle;
}

size_t OsPlatMemGlobalSize(void* a_handle)
{
    return a_handle == nullptr ? 0 : ::malloc_usable_size(OsPosixGlobalBlock(a_handle));
}

void OsPlatMemGlobalFree(void* a_handle)
{
    std::free(OsPosixGlobalBlock(a_handle));
}

void* OsPlatMemVirtualAlloc(size_t a_sizeBytes, size_t* a_psizeRegion)
{
    *a_psizeRegion = 0;
    const size_t sizePage = OsPlatMemPageSize();
    if (a_sizeBytes == 0 || a_sizeBytes > SIZE_MAX - (sizePage - 1))
    {
        errno = a_sizeBytes == 0 ? EINVAL : ENOMEM;
        OsPosixResult(false);
        return nullptr;
    }
    const size_t sizeRegion = (a_sizeBytes + sizePage - 1) & ~(sizePage - 1);
    void* pv = g_osposixsys.pfnMmap(nullptr, sizeRegion, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (!OsPosixResult(pv != MAP_FAILED))
    {
        return nullptr;
    }
    *a_psizeRegion = sizeRegion;
    return pv;
}

bool OsPlatMemVirtualProtect(void* a_pvRegion, size_t a_sizeRegion, bool a_bReadOnly)
{
    const int iProtection = a_bReadOnly ? PROT_READ : PROT_READ | PROT_WRITE;
    return OsPosixResult(g_osposixsys.pfnMprotect(a_pvRegion, a_sizeRegion, iProtection) == 0);
}

bool OsPlatMemVirtualFree(void* a_pvRegion, size_t a_sizeRegion)
{
    return OsPosixResult(g_osposixsys.pfnMunmap(a_pvRegion, a_sizeRegion) == 0);
}
