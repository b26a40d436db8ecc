// Private to the resource module, its tests and its fuzz target: the layout of the resource
// store appended to a file, the check of a trailer read from disk, and the plan that turns a
// store and one change into the pieces of the new file. All of it works on memory only.
#pragma once

#include <cstdint>

#include "os_types.h"

// The trailer at the very end of a file: 64 records of 56 bytes. Record 63 carries the marker,
// records 62 down to 1 the resources in store order, record 0 stays zero.
constexpr uint32_t OS_RESOURCE_RECORD_SIZE = 56;
constexpr int32_t OS_RESOURCE_RECORDS = 64;
constexpr uint32_t OS_RESOURCE_TRAILER_SIZE = OS_RESOURCE_RECORD_SIZE * OS_RESOURCE_RECORDS;
constexpr int32_t OS_RESOURCE_SLOTS = 62;
// A record's name field, terminator included: names have at most 31 characters.
constexpr uint32_t OS_RESOURCE_NAME_SIZE = 32;
constexpr char c_szOsResourceMarker[] = "@!@trq@!@";
constexpr uint32_t OS_RESOURCE_MARKER_SIZE = sizeof(c_szOsResourceMarker) - 1;

enum EOSRESOURCESTORE : int32_t
{
    OS_RESOURCESTORE_NONE = 0,   // no marker where the trailer would be: the file has no store
    OS_RESOURCESTORE_VALID = 1,  // a store whose every record and offset checks out
    OS_RESOURCESTORE_DAMAGED = 2 // the marker, but something else does not add up
};

// One resource: its name and where its data block lies in the file.
struct OsResourceEntry
{
    char szName[OS_RESOURCE_NAME_SIZE];
    uint64_t u64Offset;
    uint64_t u64Size;
};

// The resources of a store in store order: entry 0 is record 62, entry 1 record 61, ...
struct OsResourceStore
{
    uint64_t u64Content; // length of the file's own content, where the first data block starts
    int32_t lCount;
    OsResourceEntry aentry[OS_RESOURCE_SLOTS];
};

// Reads the trailer (the last OS_RESOURCE_TRAILER_SIZE bytes of a file of a_u64FileSize bytes)
// into *a_posstore. Without a store (a file shorter than a trailer too) the store is empty and
// the whole file is its own content; a damaged store leaves *a_posstore empty as well.
EOSRESOURCESTORE OsResourceStoreParse(const uint8_t* a_pbTrailer, uint64_t a_u64FileSize,
                                      OsResourceStore* a_posstore);
// A resource name as the store keeps it: cut to 31 characters. False for a null or empty name.
bool OsResourceNameCut(const char* a_szName, char (&a_szCut)[OS_RESOURCE_NAME_SIZE]);
// Index of the entry with that name (ignoring case, cut to 31 characters first), or -1.
int32_t OsResourceStoreFind(const OsResourceStore& a_osstore, const char* a_szName);

// How an update rewrites a file: the new store with its new offsets, and for each entry where
// its bytes come from in the old file; the target's bytes are the caller's.
struct OsResourcePlan
{
    OsResourceStore osstore;
    uint64_t au64Source[OS_RESOURCE_SLOTS];
    int32_t lTarget; // -1 when no entry takes the caller's bytes
    bool bChange;    // false when the file stays as it is (removing a name that is not there)
};

// Plans adding or replacing a_szName with a_u64Size bytes, or removing it when a_bRemove.
// OS_STS_FAIL when the store has no free record left, or the new file's size would overflow.
EOSSTS OsResourcePlanMake(const OsResourceStore& a_osstore, const char* a_szName,
                          uint64_t a_u64Size, bool a_bRemove, OsResourcePlan* a_posplan);
// Writes the trailer of a store (offsets as they are in it) into a_pbTrailer.
void OsResourceTrailerCompose(const OsResourceStore& a_osstore, uint8_t* a_pbTrailer);

// One piece of the new file, in file order: bytes of the old file (pvData null, from u64From),
// or bytes in memory (the caller's data, the new trailer).
struct OsResourcePiece
{
    const void* pvData;
    uint64_t u64From;
    uint64_t u64Size;
};
// Own content, data blocks and trailer.
constexpr int32_t OS_RESOURCE_PIECES = OS_RESOURCE_SLOTS + 2;
// Lists the pieces of the planned file into a_aospiece; returns their count. a_pbTrailer holds
// the composed trailer (written only when the new store is not empty).
int32_t OsResourcePlanPieces(const OsResourcePlan& a_osplan, const void* a_pvData,
                             uint8_t* a_pbTrailer,
                             OsResourcePiece (&a_aospiece)[OS_RESOURCE_PIECES]);

// The packed version number of a "VERSION" resource: the decimal digits of
// major * 1000000 + minor * 10000 + patch * 100 + build (optionally ended by one NUL), at most
// 4294967295. False (and zeros) for anything else.
bool OsResourceVersionParse(const void* a_pvData, uint32_t a_u32Size, uint32_t a_au32Version[4]);
