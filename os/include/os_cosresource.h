// Data resources of a module: fetching one by name, listing the names, and writing one into a file.
// On this platform a module's resources are the resource store appended to its file
// (docs/resource-store.md); they are read and written with plain file I/O.
#pragma once

#include <cstdint>

#include "os_types.h"

// The one resource type handled: raw application data.
enum EOSRESOURCETYPE : int32_t
{
    OS_RESOURCETYPE_DATA = 1
};

// Module names: null is the process's executable, OS_RESOURCE_LOCAL the running module (the file
// that holds this layer), any other text a file name.
constexpr char OS_RESOURCE_LOCAL[] = "OsResourceGetLocal";

class COsResourceImpl;

class COsResource
{
public:
    COsResource();
    ~COsResource();
    COsResource(const COsResource&) = delete;
    COsResource& operator=(const COsResource&) = delete;

    // Fetches one resource (the name is cut to 31 characters). For a file named by the caller the
    // name "VERSION" gives that file's version instead: four dot-separated numbers as text, GetSize
    // 0, empty when the file has none. A second Get before Release is refused.
    EOSSTS Get(const char* a_szModule, const char* a_szResourceName,
               EOSRESOURCETYPE a_eosresourcetype);
    // The fetched bytes, valid until Release or destruction; null when nothing is held.
    const void* GetData();
    uint32_t GetSize();
    // Forgets the fetched resource; harmless when nothing is held. The name list stays.
    EOSSTS Release();

    // Lists the names of the module's data resources: the first one, then one per FindNext;
    // OS_STS_NOTFOUND when there is none (no more). Names are cut to the caller's buffer.
    EOSSTS FindFirst(const char* a_szModule, char* a_szName, uint32_t a_u32Size);
    EOSSTS FindNext(char* a_szName, uint32_t a_u32Size);
    EOSSTS FindClose();

    // Writes a_u32Size bytes as the resource a_szResourceName of the file, replacing one of that
    // name; a size of 0 or null data removes it. The file is rewritten beside itself and renamed
    // over the original, so a failure leaves it as it was. On this platform a module's resources
    // are its appended store whatever a_bAppend says. A successful update leaves the object
    // empty, as Release does.
    EOSSTS Update(const char* a_szFilename, const char* a_szResourceName,
                  EOSRESOURCETYPE a_eosresourcetype, uint32_t a_u32Size, const void* a_pvData,
                  int32_t a_bAppend);

    COsResourceImpl* m_posresourceimpl;
};

// The file version of a module (major, minor, patch, build) from its "VERSION" resource, which
// holds the packed number major * 1000000 + minor * 10000 + patch * 100 + build in decimal digits.
// OS_STS_NOTFOUND (and zeros) when the module carries none or a malformed one.
EOSSTS OsResourceVersion(const char* a_szModule, uint32_t a_au32Version[4]);
