// Private to the file module and its tests: the state behind a COsFile.
#pragma once

#include <cstdint>

#include "os_plat_file.h"
#include "os_types.h"

class COsMem;

// Regions a file object may hold locked at once.
constexpr int32_t OS_FILE_LOCK_SLOTS = 64;
// Capacity of the print buffer after construction (bytes, terminator included).
constexpr uint32_t OS_FILE_PRINTF_SIZE = 65536;

// One region locked through the object; a size of 0 marks a free slot.
struct OsFileLock
{
    uint32_t u32Offset;
    uint32_t u32Size;
};

class COsFileImpl
{
public:
    // The name given to the last Open that got as far as the system, normalised.
    char m_szFilename[OS_PATH_SIZE] = {};
    OsFileLock m_aoslock[OS_FILE_LOCK_SLOTS] = {};
    uint32_t m_u32PrintfSize = OS_FILE_PRINTF_SIZE;
    // The print buffer, made by the first formatted write.
    char* m_pszPrintf = nullptr;
    OSPLATFILE m_hFile = OS_PLATFILE_INVALID;
    // A library loaded through the object, and whether the object frees it.
    void* m_hLibrary = nullptr;
    int32_t m_bFreeLibrary = 0;
    // The file was opened as temporary: its name goes at the close.
    bool m_bDeleteOnClose = false;
    // The memory manager the print buffer came from; null when it came from the heap (no
    // manager existed then).
    COsMem* m_posmemPrintf = nullptr;
};
