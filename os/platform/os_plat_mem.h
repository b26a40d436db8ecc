// Platform seam, section "mem": the runtime heap, the global heap and committed pages.
#pragma once

#include <cstddef>
#include <cstdint>

// Size of a page, and the granularity of addresses and offsets of mapped memory (bytes).
uint32_t OsPlatMemPageSize();
uint32_t OsPlatMemGranularity();
// The runtime library's heap: zero-filled blocks, null on failure.
void* OsPlatMemHeapAlloc(size_t a_sizeBytes);
void OsPlatMemHeapFree(void* a_pvMem);
// The global heap: zero-filled blocks named by handles. A fixed block's handle is its address; a
// movable block's handle gives the address only through OsPlatMemGlobalLock (which also accepts
// a fixed block's handle). The size is the block's usable size, which may exceed the request.
void* OsPlatMemGlobalAlloc(size_t a_sizeBytes, bool a_bMovable);
void* OsPlatMemGlobalLock(void* a_handle);
void OsPlatMemGlobalUnlock(void* a_handle);
size_t OsPlatMemGlobalSize(void* a_handle);
void OsPlatMemGlobalFree(void* a_handle);
// Committed read-write pages of their own; *a_psizeRegion receives the size of the region
// (whole pages). Protection and release work on the whole region.
void* OsPlatMemVirtualAlloc(size_t a_sizeBytes, size_t* a_psizeRegion);
bool OsPlatMemVirtualProtect(void* a_pvRegion, size_t a_sizeRegion, bool a_bReadOnly);
bool OsPlatMemVirtualFree(void* a_pvRegion, size_t a_sizeRegion);
