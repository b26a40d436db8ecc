// Data resources of a module: the resource store appended to the module's file, on every platform.
// Get and FindFirst read its trailer and blocks with the file object, Update writes the whole new
// file beside the original and renames it over it. A module's version is the system's version
// information where the system keeps one, else the store's "VERSION".
#define OS_LOG_MODULE "os_cosresource.cpp"
#include "os_cosresource.h"

#include <atomic>
#include <cstring>

#include "os_cosfile.h"
#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cosresourceimpl.h"
#include "os_cosstring.h"
#include "os_cossync.h"
#include "os_plat.h"

namespace
{

// Capacity of the name list. A store holds at most 62 names of at most 31 characters, so the list
// never fills up; the append below stays bounded all the same.
constexpr uint32_t OS_RESOURCE_NAMELIST_SIZE = 4096;
static_assert(OS_RESOURCE_SLOTS * OS_RESOURCE_NAME_SIZE + 1 <= OS_RESOURCE_NAMELIST_SIZE,
              "every name of a full store fits the list");
constexpr uint32_t OS_RESOURCE_VERSION_SIZE = 16;
// Bytes moved per read and write while a file is rewritten.
constexpr uint32_t OS_RESOURCE_COPY_SIZE = 64 * 1024;
// Names tried for the new file beside the original.
constexpr int32_t OS_RESOURCE_TEMP_TRIES = 16;
const char c_szVersionName[] = "VERSION";

std::atomic<uint32_t> s_u32ResourceTemp{0};

} // namespace

class COsResourceImpl
{
public:
    const void* m_pvData;  // the fetched bytes (m_pvBlock or m_szVersion); null when empty
    uint32_t m_lSize;      // their count; 0 for a version text
    void* m_pvBlock;       // the buffer a fetched resource was read into
    bool m_bBlockManaged;  // m_pvBlock came from the memory manager
    char* m_pszNames;      // the name list: names one after another, ended by an empty one
    bool m_bNamesManaged;  // m_pszNames came from the memory manager
    char* m_pszNameCursor; // where FindNext takes the next name from
    char m_szVersion[OS_RESOURCE_VERSION_SIZE];
};

namespace
{

void OsResourceReportNull()
{
    OSLOG(OS_LOGFLAG_ASSERT, "m_posresourceimpl is null...");
}

// A zero-filled block: from the memory manager while there is one, else from the heap.
void* OsResourceAlloc(size_t a_sizetBytes, bool* a_pbManaged, const char* a_szName)
{
    *a_pbManaged = s_posmem != nullptr;
    if (*a_pbManaged)
    {
        return s_posmem->OsMemAlloc(a_sizetBytes, OS_LOG_MODULE, __LINE__, OS_LOGFLAG_NORMAL, 1,
                                    a_szName);
    }
    return OsPlatMemHeapAlloc(a_sizetBytes);
}

void OsResourceFree(void* a_pvBlock, bool a_bManaged)
{
    if (a_pvBlock == nullptr)
    {
        return;
    }
    if (!a_bManaged)
    {
        OsPlatMemHeapFree(a_pvBlock);
        return;
    }
    if (s_posmem != nullptr)
    {
        s_posmem->OsMemFree(a_pvBlock, OS_LOG_MODULE, __LINE__, OS_LOGFLAG_NORMAL, 1);
    }
}

bool OsResourceIsOwnModule(const char* a_szModule)
{
    return a_szModule == nullptr || std::strcmp(a_szModule, OS_RESOURCE_LOCAL) == 0;
}

// The file that holds a module's resources. The layer is a static library, so the running module is
// the program file itself.
bool OsResourceModulePath(const char* a_szModule, char (&a_szPath)[OS_PATH_SIZE])
{
    a_szPath[0] = '\0';
    if (OsResourceIsOwnModule(a_szModule))
    {
        return OsPlatModulePath(a_szPath, sizeof(a_szPath));
    }
    if (a_szModule[0] == '\0' || std::strlen(a_szModule) >= sizeof(a_szPath))
    {
        return false;
    }
    SStrCpy(a_szPath, sizeof(a_szPath), a_szModule);
    return true;
}

// Reads exactly a_u64Size bytes from the file's position.
bool OsResourceReadExact(COsFile& a_osfile, void* a_pvDst, uint64_t a_u64Size)
{
    uint8_t* pb = static_cast<uint8_t*>(a_pvDst);
    while (a_u64Size > 0)
    {
        const uint32_t u32Ask = a_u64Size < OS_RESOURCE_COPY_SIZE ? static_cast<uint32_t>(a_u64Size)
                                                                  : OS_RESOURCE_COPY_SIZE;
        uint32_t u32Read = 0;
        if (a_osfile.Read(pb, u32Ask, &u32Read) != OS_STS_SUCCESS || u32Read == 0 ||
            u32Read > u32Ask)
        {
            return false;
        }
        pb += u32Read;
        a_u64Size -= u32Read;
    }
    return true;
}

bool OsResourceReadAt(COsFile& a_osfile, uint64_t a_u64Offset, void* a_pvDst, uint64_t a_u64Size)
{
    return a_osfile.SetFilePointer64(OS_FILEPOINTER_BEGIN, static_cast<int64_t>(a_u64Offset)) ==
               OS_STS_SUCCESS &&
           OsResourceReadExact(a_osfile, a_pvDst, a_u64Size);
}

// Reads the store of an open file: its size and its checked trailer. False when the trailer can not
// be read.
bool OsResourceReadStore(COsFile& a_osfile, uint64_t* a_pu64Size, OsResourceStore* a_posstore,
                         EOSRESOURCESTORE* a_peosresourcestore)
{
    uint8_t abTrailer[OS_RESOURCE_TRAILER_SIZE] = {};
    if (a_osfile.Size64(a_pu64Size) != OS_STS_SUCCESS)
    {
        return false;
    }
    if (*a_pu64Size >= OS_RESOURCE_TRAILER_SIZE &&
        !OsResourceReadAt(a_osfile, *a_pu64Size - OS_RESOURCE_TRAILER_SIZE, abTrailer,
                          OS_RESOURCE_TRAILER_SIZE))
    {
        return false;
    }
    *a_peosresourcestore = OsResourceStoreParse(abTrailer, *a_pu64Size, a_posstore);
    return true;
}

// Opens a module's file for reading and reads its store. OS_STS_NOFILE when the file can not be
// opened or its trailer read, OS_STS_FAIL for a damaged store (logged), else success (a file
// without a store has an empty one).
EOSSTS OsResourceOpenStore(const char* a_szPath, COsFile& a_osfile, OsResourceStore* a_posstore)
{
    if (a_osfile.Open(a_szPath, OS_FILEOPEN_EXISTING, OS_FILEACCESS_READ, OS_FILESHARE_READWRITE) !=
        OS_STS_SUCCESS)
    {
        return OS_STS_NOFILE;
    }
    uint64_t u64Size = 0;
    EOSRESOURCESTORE eosresourcestore = OS_RESOURCESTORE_NONE;
    if (!OsResourceReadStore(a_osfile, &u64Size, a_posstore, &eosresourcestore))
    {
        return OS_STS_NOFILE;
    }
    if (eosresourcestore == OS_RESOURCESTORE_DAMAGED)
    {
        OSLOG(OS_LOGFLAG_ERROR, "damaged resource store...<%s>", a_szPath);
        return OS_STS_FAIL;
    }
    return OS_STS_SUCCESS;
}

// The running module's store as first read. The program file can not be written while it runs,
// and a file renamed over its name is no longer the running module, so the store stays true for
// the process's life: a name it lacks is known missing without opening the file again.
struct OsResourceOwn
{
    volatile int32_t lLock;
    bool bKnown;
    OsResourceStore osstore;
};
OsResourceOwn s_osresourceown;

// True when the running module's store is known and lacks the name.
bool OsResourceOwnLacks(const char* a_szModule, const char* a_szName)
{
    if (!OsResourceIsOwnModule(a_szModule))
    {
        return false;
    }
    OsSpinLock(&s_osresourceown.lLock);
    const bool bLacks =
        s_osresourceown.bKnown && OsResourceStoreFind(s_osresourceown.osstore, a_szName) < 0;
    OsSpinUnlock(&s_osresourceown.lLock);
    return bLacks;
}

// Opens a module's file (its path in a_szPath) and reads its store, as OsResourceOpenStore; the
// running module's store is kept.
EOSSTS OsResourceOpenModule(const char* a_szModule, char (&a_szPath)[OS_PATH_SIZE],
                            COsFile& a_osfile, OsResourceStore* a_posstore)
{
    if (!OsResourceModulePath(a_szModule, a_szPath))
    {
        return OS_STS_NOFILE;
    }
    const EOSSTS eossts = OsResourceOpenStore(a_szPath, a_osfile, a_posstore);
    if (eossts == OS_STS_SUCCESS && OsResourceIsOwnModule(a_szModule))
    {
        OsSpinLock(&s_osresourceown.lLock);
        s_osresourceown.osstore = *a_posstore;
        s_osresourceown.bKnown = true;
        OsSpinUnlock(&s_osresourceown.lLock);
    }
    return eossts;
}

// Reads a small resource of a module into a_pvDst (capacity a_u32Capacity); false when the file,
// its store or the resource is missing, or the resource is larger.
bool OsResourceReadSmall(const char* a_szModule, const char* a_szName, void* a_pvDst,
                         uint32_t a_u32Capacity, uint32_t* a_pu32Size)
{
    char szPath[OS_PATH_SIZE];
    COsFile osfile;
    OsResourceStore osstore;
    if (OsResourceOwnLacks(a_szModule, a_szName) ||
        OsResourceOpenModule(a_szModule, szPath, osfile, &osstore) != OS_STS_SUCCESS)
    {
        return false;
    }
    const int32_t lFound = OsResourceStoreFind(osstore, a_szName);
    if (lFound < 0 || osstore.aentry[lFound].u64Size > a_u32Capacity)
    {
        return false;
    }
    const OsResourceEntry& entry = osstore.aentry[lFound];
    *a_pu32Size = static_cast<uint32_t>(entry.u64Size);
    return OsResourceReadAt(osfile, entry.u64Offset, a_pvDst, entry.u64Size);
}

// Creates the new file beside the original under a name of its own; O_EXCL-style, so nothing
// planted under the name is ever written.
OSPLATFILE OsResourceTempCreate(const char* a_szPath, char (&a_szTemp)[OS_PATH_SIZE])
{
    const unsigned long long ullProcess = OsPlatProcessId();
    for (int32_t lTry = 0; lTry < OS_RESOURCE_TEMP_TRIES; ++lTry)
    {
        const uint32_t u32Number = s_u32ResourceTemp.fetch_add(1);
        if (SStrPrintf(a_szTemp, sizeof(a_szTemp), "%s.%llx-%x.tmp", a_szPath, ullProcess,
                       u32Number) < 0)
        {
            return OS_PLATFILE_INVALID;
        }
        const OSPLATFILE hTemp = OsPlatFileCreateNew(a_szTemp);
        if (hTemp != OS_PLATFILE_INVALID)
        {
            return hTemp;
        }
    }
    return OS_PLATFILE_INVALID;
}

// Writes one piece of the new file: bytes in memory, or bytes copied from the old file.
bool OsResourceWritePiece(OSPLATFILE a_hTemp, COsFile& a_osfileOld, const OsResourcePiece& a_piece,
                          uint8_t* a_pbBuffer)
{
    size_t sizeWritten = 0;
    if (a_piece.pvData != nullptr)
    {
        return OsPlatFileWriteAll(a_hTemp, a_piece.pvData, a_piece.u64Size, &sizeWritten);
    }
    if (a_piece.u64Size > 0 &&
        a_osfileOld.SetFilePointer64(OS_FILEPOINTER_BEGIN, static_cast<int64_t>(a_piece.u64From)) !=
            OS_STS_SUCCESS)
    {
        return false;
    }
    for (uint64_t u64Left = a_piece.u64Size; u64Left > 0;)
    {
        const uint32_t u32Chunk = u64Left < OS_RESOURCE_COPY_SIZE ? static_cast<uint32_t>(u64Left)
                                                                  : OS_RESOURCE_COPY_SIZE;
        if (!OsResourceReadExact(a_osfileOld, a_pbBuffer, u32Chunk) ||
            !OsPlatFileWriteAll(a_hTemp, a_pbBuffer, u32Chunk, &sizeWritten))
        {
            return false;
        }
        u64Left -= u32Chunk;
    }
    return true;
}

// Writes the planned file beside the original, makes it durable and renames it over the original.
// Any failure removes the new file and leaves the original as it was.
EOSSTS OsResourceReplace(const char* a_szPath, COsFile& a_osfileOld, const OsResourcePlan& a_osplan,
                         const void* a_pvData)
{
    char szTemp[OS_PATH_SIZE];
    const OSPLATFILE hTemp = OsResourceTempCreate(a_szPath, szTemp);
    if (hTemp == OS_PLATFILE_INVALID)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Write failed...<%s>", a_szPath);
        return OS_STS_FAIL;
    }
    bool bManaged = false;
    uint8_t* pbBuffer =
        static_cast<uint8_t*>(OsResourceAlloc(OS_RESOURCE_COPY_SIZE, &bManaged, "resource copy"));
    if (pbBuffer == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "OsMemAlloc failed...<%s>", a_szPath);
    }
    uint8_t abTrailer[OS_RESOURCE_TRAILER_SIZE];
    OsResourcePiece aospiece[OS_RESOURCE_PIECES];
    const int32_t lPieces = OsResourcePlanPieces(a_osplan, a_pvData, abTrailer, aospiece);
    // The new file takes the original's access rights before any byte goes into it.
    bool bDone = pbBuffer != nullptr && OsPlatFileKeepMode(a_szPath, hTemp);
    for (int32_t l = 0; bDone && l < lPieces; ++l)
    {
        bDone = OsResourceWritePiece(hTemp, a_osfileOld, aospiece[l], pbBuffer);
    }
    OsResourceFree(pbBuffer, bManaged);
    bDone = bDone && OsPlatFileFlush(hTemp);
    a_osfileOld.Close();
    bDone = bDone && OsPlatFileRename(szTemp, a_szPath);
    if (!bDone)
    {
        OsPlatFileDeleteIfSame(hTemp, szTemp);
        OsPlatFileClose(hTemp);
        OSLOG(OS_LOGFLAG_ERROR, "Write failed...<%s>", a_szPath);
        return OS_STS_FAIL;
    }
    if (!OsPlatFileClose(hTemp))
    {
        OSLOG(OS_LOGFLAG_ERROR, "Write failed...<%s>", a_szPath);
        return OS_STS_FAIL;
    }
    return OS_STS_SUCCESS;
}

} // namespace

COsResource::COsResource() : m_posresourceimpl(OSMEMNEW(COsResourceImpl))
{
    OsPlatSetLastError(0);
}

COsResource::~COsResource()
{
    if (m_posresourceimpl == nullptr)
    {
        return;
    }
    Release();
    FindClose();
    OSMEMDELETE(m_posresourceimpl);
}

EOSSTS COsResource::Get(const char* a_szModule, const char* a_szResourceName,
                        EOSRESOURCETYPE a_eosresourcetype)
{
    COsResourceImpl* pimpl = m_posresourceimpl;
    if (pimpl == nullptr)
    {
        OsResourceReportNull();
        return OS_STS_FAIL;
    }
    if (pimpl->m_pvData != nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "this osresource is already in use...");
        return OS_STS_FAIL;
    }
    if (a_szResourceName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szResourceName is NULL...");
        return OS_STS_BADARG;
    }
    if (a_szResourceName[0] == '\0')
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szResourceName is empty...");
        return OS_STS_BADARG;
    }
    // Another file's "VERSION" is its version number as text.
    if (!OsResourceIsOwnModule(a_szModule) && std::strcmp(a_szResourceName, c_szVersionName) == 0)
    {
        std::memset(pimpl->m_szVersion, 0, sizeof(pimpl->m_szVersion));
        pimpl->m_pvData = pimpl->m_szVersion;
        pimpl->m_lSize = 0;
        uint32_t au32Version[4];
        if (OsResourceVersion(a_szModule, au32Version) == OS_STS_SUCCESS)
        {
            SStrPrintf(pimpl->m_szVersion, sizeof(pimpl->m_szVersion), "%u.%u.%u.%u",
                       au32Version[0], au32Version[1], au32Version[2], au32Version[3]);
        }
        OsPlatSetLastError(0);
        return OS_STS_SUCCESS;
    }
    if (a_eosresourcetype != OS_RESOURCETYPE_DATA)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "Unrecognized resource type: %d",
              static_cast<int32_t>(a_eosresourcetype));
        return OS_STS_FAIL;
    }

    char szPath[OS_PATH_SIZE];
    COsFile osfile;
    OsResourceStore osstore;
    const bool bLacks = OsResourceOwnLacks(a_szModule, a_szResourceName);
    if (!bLacks && OsResourceOpenModule(a_szModule, szPath, osfile, &osstore) != OS_STS_SUCCESS)
    {
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    const int32_t lFound = bLacks ? -1 : OsResourceStoreFind(osstore, a_szResourceName);
    if (lFound < 0)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "FindResource failed...<%s>", a_szResourceName);
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    const OsResourceEntry& entry = osstore.aentry[lFound];
    if (entry.u64Size > UINT32_MAX)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "LoadResource failed...<%s>", a_szResourceName);
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    // An empty resource still gets a block, so that a held resource always has data.
    bool bManaged = false;
    void* pvBlock = OsResourceAlloc(entry.u64Size > 0 ? entry.u64Size : 1, &bManaged, "resource");
    if (pvBlock == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "OsMemAlloc failed...");
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    if (!OsResourceReadAt(osfile, entry.u64Offset, pvBlock, entry.u64Size))
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "LoadResource failed...<%s>", a_szResourceName);
        OsResourceFree(pvBlock, bManaged);
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    pimpl->m_pvBlock = pvBlock;
    pimpl->m_bBlockManaged = bManaged;
    pimpl->m_pvData = pvBlock;
    pimpl->m_lSize = static_cast<uint32_t>(entry.u64Size);
    return OS_STS_SUCCESS;
}

const void* COsResource::GetData()
{
    if (m_posresourceimpl == nullptr)
    {
        OsResourceReportNull();
        return nullptr;
    }
    return m_posresourceimpl->m_pvData;
}

uint32_t COsResource::GetSize()
{
    if (m_posresourceimpl == nullptr)
    {
        OsResourceReportNull();
        return 0;
    }
    return m_posresourceimpl->m_lSize;
}

EOSSTS COsResource::Release()
{
    COsResourceImpl* pimpl = m_posresourceimpl;
    if (pimpl == nullptr)
    {
        OsResourceReportNull();
        return OS_STS_FAIL;
    }
    OsResourceFree(pimpl->m_pvBlock, pimpl->m_bBlockManaged);
    pimpl->m_pvBlock = nullptr;
    pimpl->m_pvData = nullptr;
    pimpl->m_lSize = 0;
    return OS_STS_SUCCESS;
}

EOSSTS COsResource::FindFirst(const char* a_szModule, char* a_szName, uint32_t a_u32Size)
{
    COsResourceImpl* pimpl = m_posresourceimpl;
    if (pimpl == nullptr)
    {
        OsResourceReportNull();
        return OS_STS_FAIL;
    }
    if (a_szName == nullptr || a_u32Size == 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szName is null...");
        return OS_STS_BADARG;
    }
    a_szName[0] = '\0';
    if (pimpl->m_pszNames == nullptr)
    {
        pimpl->m_pszNames = static_cast<char*>(
            OsResourceAlloc(OS_RESOURCE_NAMELIST_SIZE, &pimpl->m_bNamesManaged, "resource names"));
        if (pimpl->m_pszNames == nullptr)
        {
            OSLOG(OS_LOGFLAG_ASSERT, "OsMemAlloc failed...");
            return OS_STS_FAIL;
        }
    }
    std::memset(pimpl->m_pszNames, 0, OS_RESOURCE_NAMELIST_SIZE);
    pimpl->m_pszNameCursor = pimpl->m_pszNames;

    char szPath[OS_PATH_SIZE];
    COsFile osfile;
    OsResourceStore osstore;
    const EOSSTS eosstsOpen = OsResourceOpenModule(a_szModule, szPath, osfile, &osstore);
    if (eosstsOpen == OS_STS_NOFILE && !OsResourceIsOwnModule(a_szModule))
    {
        OSLOG(OS_LOGFLAG_ERROR, "LoadLibraryEx failed...<%s>", a_szModule);
        return OS_STS_FAIL;
    }
    if (eosstsOpen != OS_STS_SUCCESS || osstore.lCount == 0)
    {
        return OS_STS_NOTFOUND;
    }
    char* pszEnd = pimpl->m_pszNames + OS_RESOURCE_NAMELIST_SIZE - 1; // the list's own end
    for (int32_t l = 0; l < osstore.lCount; ++l)
    {
        const size_t sizeName = std::strlen(osstore.aentry[l].szName);
        if (sizeName + 1 > static_cast<size_t>(pszEnd - pimpl->m_pszNameCursor))
        {
            break;
        }
        std::memcpy(pimpl->m_pszNameCursor, osstore.aentry[l].szName, sizeName + 1);
        pimpl->m_pszNameCursor += sizeName + 1;
    }
    pimpl->m_pszNameCursor = pimpl->m_pszNames;
    return FindNext(a_szName, a_u32Size);
}

EOSSTS COsResource::FindNext(char* a_szName, uint32_t a_u32Size)
{
    COsResourceImpl* pimpl = m_posresourceimpl;
    if (pimpl == nullptr)
    {
        OsResourceReportNull();
        return OS_STS_FAIL;
    }
    if (pimpl->m_pszNames == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "must call FindFirst first...");
        return OS_STS_FAIL;
    }
    if (a_szName == nullptr || a_u32Size == 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szName is null...");
        return OS_STS_BADARG;
    }
    char*& pszCursor = pimpl->m_pszNameCursor;
    if (pszCursor == nullptr || *pszCursor == '\0')
    {
        a_szName[0] = '\0';
        return OS_STS_NOTFOUND;
    }
    SStrNcpy(a_szName, a_u32Size, pszCursor, a_u32Size - 1);
    pszCursor += std::strlen(pszCursor) + 1;
    return OS_STS_SUCCESS;
}

EOSSTS COsResource::FindClose()
{
    COsResourceImpl* pimpl = m_posresourceimpl;
    if (pimpl == nullptr)
    {
        OsResourceReportNull();
        return OS_STS_FAIL;
    }
    OsResourceFree(pimpl->m_pszNames, pimpl->m_bNamesManaged);
    pimpl->m_pszNames = nullptr;
    pimpl->m_pszNameCursor = nullptr;
    return OS_STS_SUCCESS;
}

EOSSTS COsResource::Update(const char* a_szFilename, const char* a_szResourceName,
                           EOSRESOURCETYPE a_eosresourcetype, uint32_t a_u32Size,
                           const void* a_pvData, int32_t a_bAppend)
{
    // A module's resources are its appended store on this platform, whichever way is asked.
    (void)a_bAppend;
    if (m_posresourceimpl == nullptr)
    {
        OsResourceReportNull();
        return OS_STS_FAIL;
    }
    if (a_eosresourcetype != OS_RESOURCETYPE_DATA)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Unrecognized resource type: %d",
              static_cast<int32_t>(a_eosresourcetype));
        return OS_STS_FAIL;
    }
    if (a_szFilename == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szFilename is null...");
        return OS_STS_FAIL;
    }
    char szName[OS_RESOURCE_NAME_SIZE];
    if (!OsResourceNameCut(a_szResourceName, szName))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szResourceName is NULL...");
        return OS_STS_FAIL;
    }

    COsFile osfile;
    if (osfile.Open(a_szFilename, OS_FILEOPEN_EXISTING, OS_FILEACCESS_READWRITE,
                    OS_FILESHARE_READWRITE) != OS_STS_SUCCESS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "osfileBinary.Open...<%s>", a_szFilename);
        return OS_STS_FAIL;
    }
    uint64_t u64Size = 0;
    OsResourceStore osstore;
    EOSRESOURCESTORE eosresourcestore = OS_RESOURCESTORE_NONE;
    if (!OsResourceReadStore(osfile, &u64Size, &osstore, &eosresourcestore))
    {
        OSLOG(OS_LOGFLAG_ERROR, "osfileBinary.Read failed...<%s>", a_szFilename);
        return OS_STS_FAIL;
    }
    if (eosresourcestore == OS_RESOURCESTORE_DAMAGED)
    {
        OSLOG(OS_LOGFLAG_ERROR, "damaged resource store...<%s>", a_szFilename);
        return OS_STS_FAIL;
    }
    OsResourcePlan osplan;
    const bool bRemove = a_u32Size == 0 || a_pvData == nullptr;
    if (OsResourcePlanMake(osstore, szName, a_u32Size, bRemove, &osplan) != OS_STS_SUCCESS)
    {
        if (osstore.lCount == OS_RESOURCE_SLOTS)
        {
            OSLOG(OS_LOGFLAG_ERROR, "no free slots...");
        }
        else
        {
            OSLOG(OS_LOGFLAG_ERROR, "Write failed...<%s>", a_szFilename);
        }
        return OS_STS_FAIL;
    }
    if (osplan.bChange &&
        OsResourceReplace(a_szFilename, osfile, osplan, a_pvData) != OS_STS_SUCCESS)
    {
        return OS_STS_FAIL;
    }
    Release();
    return OS_STS_SUCCESS;
}

EOSSTS OsResourceVersion(const char* a_szModule, uint32_t a_au32Version[4])
{
    // The system's version information of the module where it keeps one, else the store's.
    char szPath[OS_PATH_SIZE];
    if (OsResourceModulePath(a_szModule, szPath) && OsPlatModuleVersion(szPath, a_au32Version))
    {
        return OS_STS_SUCCESS;
    }
    std::memset(a_au32Version, 0, 4 * sizeof(uint32_t));
    char achVersion[OS_RESOURCE_NAME_SIZE];
    uint32_t u32Size = 0;
    if (!OsResourceReadSmall(a_szModule, c_szVersionName, achVersion, sizeof(achVersion),
                             &u32Size) ||
        !OsResourceVersionParse(achVersion, u32Size, a_au32Version))
    {
        return OS_STS_NOTFOUND;
    }
    return OS_STS_SUCCESS;
}
