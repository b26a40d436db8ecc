// Shared by both platform layers, section "dir": the list of a directory's names and the shape of
// unique file names. Platform-free and without system calls; for the layers only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os_plat_dir.h"

// One name of a listing: where its text starts and its kind.
struct OsPlatDirName
{
    uint32_t u32Offset;
    EOSPLATENTRY eosplatentry;
};

// The names of a listing: their records, and their texts one after the other, each terminated.
// Offsets into the text are 32-bit. The layer that made the list frees its two blocks.
struct OsPlatDirNames
{
    OsPlatDirName* aosplatdirname;
    uint32_t u32Count;
    uint32_t u32Capacity;
    char* pchText;
    size_t sizeText;
    size_t sizeTextCapacity;
};

// The layer's heap: moves the block *a_ppv (null at first) to a new one of a_sizeNew bytes that
// begins with its first a_sizeOld bytes; false, the block kept, when memory runs out.
typedef bool (*OSPLATDIRGROW)(void** a_ppv, size_t a_sizeOld, size_t a_sizeNew);

// Adds one name to the list; false when memory runs out (the only failure) or the list would
// pass its 32-bit bounds. No error is recorded: the layer sets its own.
bool OsPlatDirNamesAdd(OsPlatDirNames* a_pnames, const char* a_szName, EOSPLATENTRY a_eosplatentry,
                       OSPLATDIRGROW a_pfnGrow);
// Puts the names in the listing's order: "." and ".." first, then the others byte-wise.
void OsPlatDirNamesSort(OsPlatDirNames* a_pnames);

// A unique name is the caller's stem, random characters and a suffix; the names tried before
// giving up.
constexpr size_t OS_PLATDIR_UNIQUE_CHARS = 6;
constexpr int OS_PLATDIR_UNIQUE_ATTEMPTS = 100;
constexpr char OS_PLATDIR_UNIQUE_SUFFIX[] = ".tmp";

// Places the suffix after room for the random characters behind the stem a_szPath, whose length
// goes to *a_psizeStem; false, the path unchanged, when the whole name does not fit a_sizePath.
bool OsPlatDirUniqueRoom(char* a_szPath, size_t a_sizePath, size_t* a_psizeStem);
// Random bytes for a unique name where the system's random source gives none: the clock's
// reading and the process id, mixed.
void OsPlatDirUniqueMix(uint64_t a_u64Clock, uint64_t a_u64Process,
                        unsigned char (&a_abRandom)[OS_PLATDIR_UNIQUE_CHARS]);
// Writes the random characters (letters and digits) that the bytes stand for.
void OsPlatDirUniqueSpell(const unsigned char (&a_abRandom)[OS_PLATDIR_UNIQUE_CHARS],
                          char* a_pchDst);
