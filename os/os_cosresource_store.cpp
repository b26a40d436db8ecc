// The resource store appended to a file, on memory: checking a trailer read from disk,
// planning a change and composing the new trailer. The trailer is outside input: every record
// is checked before any offset in it is used.
#define OS_LOG_MODULE "os_cosresource.cpp"
#include "os_cosresourceimpl.h"

#include <cstring>

#include "os_cosstring.h"

namespace
{

// Byte positions of the fields within one record; the name starts at byte 0. Parsing and composing
// share these constants, so both directions keep the same layout.
constexpr uint32_t OS_RESOURCE_OFFSET_FIELD = 32;
constexpr uint32_t OS_RESOURCE_SIZE_FIELD = 40;
constexpr uint32_t OS_RESOURCE_RESERVED_FIELD = 48;
constexpr int32_t OS_RESOURCE_MARKER_RECORD = OS_RESOURCE_RECORDS - 1;
constexpr int32_t OS_RESOURCE_FIRST_RECORD = OS_RESOURCE_SLOTS; // record of store entry 0

// Reads the lowest byte first, so the result does not depend on the byte order or alignment of the
// host. Bytes 01 02 followed by six zeros give 0x0201, which is 513.
uint64_t OsResourceGet64(const uint8_t* a_pb)
{
    uint64_t u64 = 0;
    for (int32_t l = 7; l >= 0; --l)
    {
        u64 = (u64 << 8) | a_pb[l];
    }
    return u64;
}

// Exact inverse of OsResourceGet64: byte l receives bits 8*l to 8*l+7.
void OsResourcePut64(uint8_t* a_pb, uint64_t a_u64)
{
    for (int32_t l = 0; l < 8; ++l)
    {
        a_pb[l] = static_cast<uint8_t>(a_u64 >> (8 * l));
    }
}

bool OsResourceAllZero(const uint8_t* a_pb, uint32_t a_u32Size)
{
    for (uint32_t u32 = 0; u32 < a_u32Size; ++u32)
    {
        if (a_pb[u32] != 0)
        {
            return false;
        }
    }
    return true;
}

const uint8_t* OsResourceRecord(const uint8_t* a_pbTrailer, int32_t a_lRecord)
{
    return a_pbTrailer + static_cast<uint32_t>(a_lRecord) * OS_RESOURCE_RECORD_SIZE;
}

// Reads the used records 62 down to 1 into the store; false when the list has a gap, a name
// without its terminator or with bytes after it, or a reserved field that is not zero. Free
// records must be all zero. A valid trailer is thus exactly the one its store composes.
bool OsResourceReadRecords(const uint8_t* a_pbTrailer, OsResourceStore* a_posstore)
{
    bool bEnded = false;
    for (int32_t lRecord = OS_RESOURCE_FIRST_RECORD; lRecord >= 1; --lRecord)
    {
        const uint8_t* pbRecord = OsResourceRecord(a_pbTrailer, lRecord);
        // The first name byte alone decides whether a record is free, so an empty name can never
        // belong to a used record.
        if (pbRecord[0] == 0)
        {
            if (!OsResourceAllZero(pbRecord, OS_RESOURCE_RECORD_SIZE))
            {
                return false;
            }
            // Records are filled downward without gaps, so after one free record all lower ones
            // must be free too. A used record found later fails the bEnded test below.
            bEnded = true;
            continue;
        }
        const size_t sizeName =
            strnlen(reinterpret_cast<const char*>(pbRecord), OS_RESOURCE_NAME_SIZE);
        if (bEnded || sizeName == OS_RESOURCE_NAME_SIZE ||
            !OsResourceAllZero(pbRecord + sizeName,
                               OS_RESOURCE_NAME_SIZE - static_cast<uint32_t>(sizeName)) ||
            !OsResourceAllZero(pbRecord + OS_RESOURCE_RESERVED_FIELD, 8))
        {
            return false;
        }
        // Relies on the caller having zeroed lCount. The loop visits OS_RESOURCE_SLOTS records, so
        // no more entries than that are stored, and record 62 becomes entry 0, record 61 entry 1.
        OsResourceEntry& entry = a_posstore->aentry[a_posstore->lCount++];
        std::memcpy(entry.szName, pbRecord, OS_RESOURCE_NAME_SIZE);
        entry.u64Offset = OsResourceGet64(pbRecord + OS_RESOURCE_OFFSET_FIELD);
        entry.u64Size = OsResourceGet64(pbRecord + OS_RESOURCE_SIZE_FIELD);
    }
    return true;
}

// The data blocks follow one another from the first entry's offset and end exactly where the
// trailer starts. Each size is compared with what is left, so no sum can overflow.
bool OsResourceBlocksAddUp(OsResourceStore* a_posstore, uint64_t a_u64End)
{
    // With no entries there is no block offset to start from, so everything before the trailer
    // counts as the file's own content.
    if (a_posstore->lCount == 0)
    {
        a_posstore->u64Content = a_u64End;
        return true;
    }
    uint64_t u64Position = a_posstore->aentry[0].u64Offset;
    if (u64Position > a_u64End)
    {
        return false;
    }
    a_posstore->u64Content = u64Position;
    for (int32_t l = 0; l < a_posstore->lCount; ++l)
    {
        const OsResourceEntry& entry = a_posstore->aentry[l];
        // The subtraction cannot wrap, because u64Position never exceeds a_u64End at this point.
        // With the end at 1000 and the position at 900, a size of 100 passes and 101 is rejected.
        if (entry.u64Offset != u64Position || entry.u64Size > a_u64End - u64Position)
        {
            return false;
        }
        u64Position += entry.u64Size;
    }
    return u64Position == a_u64End;
}

} // namespace

// Tells a file without a store from one whose marker is present but whose records are
// inconsistent. In both cases the store comes back empty with u64Content covering the whole file;
// a_pbTrailer is not read when the file is shorter than a trailer.
EOSRESOURCESTORE OsResourceStoreParse(const uint8_t* a_pbTrailer, uint64_t a_u64FileSize,
                                      OsResourceStore* a_posstore)
{
    std::memset(a_posstore, 0, sizeof(*a_posstore));
    a_posstore->u64Content = a_u64FileSize;
    if (a_u64FileSize < OS_RESOURCE_TRAILER_SIZE)
    {
        return OS_RESOURCESTORE_NONE;
    }
    const uint8_t* pbMarker = OsResourceRecord(a_pbTrailer, OS_RESOURCE_MARKER_RECORD);
    if (std::memcmp(pbMarker, c_szOsResourceMarker, OS_RESOURCE_MARKER_SIZE) != 0)
    {
        return OS_RESOURCESTORE_NONE;
    }
    // The order matters: the block check needs the entries that OsResourceReadRecords has just
    // filled in, and the size test above keeps the subtraction from wrapping.
    const bool bValid =
        OsResourceAllZero(pbMarker + OS_RESOURCE_MARKER_SIZE,
                          OS_RESOURCE_RECORD_SIZE - OS_RESOURCE_MARKER_SIZE) &&
        OsResourceAllZero(OsResourceRecord(a_pbTrailer, 0), OS_RESOURCE_RECORD_SIZE) &&
        OsResourceReadRecords(a_pbTrailer, a_posstore) &&
        OsResourceBlocksAddUp(a_posstore, a_u64FileSize - OS_RESOURCE_TRAILER_SIZE);
    if (!bValid)
    {
        // The record reader may have stored some entries before it failed, so they are dropped
        // again.
        std::memset(a_posstore, 0, sizeof(*a_posstore));
        a_posstore->u64Content = a_u64FileSize;
        return OS_RESOURCESTORE_DAMAGED;
    }
    return OS_RESOURCESTORE_VALID;
}

// Cuts a name to OS_RESOURCE_NAME_SIZE - 1 characters and fills the rest with zeros, the form
// OsResourceReadRecords demands. Returns false for a null or empty name, with the buffer zeroed.
bool OsResourceNameCut(const char* a_szName, char (&a_szCut)[OS_RESOURCE_NAME_SIZE])
{
    std::memset(a_szCut, 0, sizeof(a_szCut));
    if (a_szName == nullptr || a_szName[0] == '\0')
    {
        return false;
    }
    const size_t sizeName = strnlen(a_szName, OS_RESOURCE_NAME_SIZE - 1);
    std::memcpy(a_szCut, a_szName, sizeName);
    return true;
}

int32_t OsResourceStoreFind(const OsResourceStore& a_osstore, const char* a_szName)
{
    // The search name is cut just as stored names are, so an overlong name still finds its entry.
    // Names that differ only beyond the cut therefore denote the same resource.
    char szName[OS_RESOURCE_NAME_SIZE];
    if (!OsResourceNameCut(a_szName, szName))
    {
        return -1;
    }
    for (int32_t l = 0; l < a_osstore.lCount; ++l)
    {
        if (SStrICmp(a_osstore.aentry[l].szName, szName) == 0)
        {
            return l;
        }
    }
    return -1;
}

// Works on a copy of the store, which must not lie inside a_posplan because the plan is cleared
// first. The result is usable only on OS_STS_SUCCESS: bChange may already be set and entries
// altered when it fails.
EOSSTS OsResourcePlanMake(const OsResourceStore& a_osstore, const char* a_szName,
                          uint64_t a_u64Size, bool a_bRemove, OsResourcePlan* a_posplan)
{
    std::memset(a_posplan, 0, sizeof(*a_posplan));
    a_posplan->osstore = a_osstore;
    a_posplan->lTarget = -1;
    OsResourceStore& osstore = a_posplan->osstore;
    for (int32_t l = 0; l < osstore.lCount; ++l)
    {
        // The old offsets are kept here because the entries get new ones below, while the
        // unchanged data must still be read from its old place.
        a_posplan->au64Source[l] = osstore.aentry[l].u64Offset;
    }
    const int32_t lFound = OsResourceStoreFind(osstore, a_szName);
    if (lFound < 0 && a_bRemove)
    {
        // Removing a name that is not there succeeds with bChange left false.
        return OS_STS_SUCCESS;
    }
    a_posplan->bChange = true;
    if (lFound >= 0 && a_bRemove)
    {
        // Every later entry moves one place toward the first, so the list stays contiguous.
        for (int32_t l = lFound; l + 1 < osstore.lCount; ++l)
        {
            // Entry and source offset must move together. Removing B from A, B, C puts C and its
            // old offset at index 1, and index 2 is then cleared.
            osstore.aentry[l] = osstore.aentry[l + 1];
            a_posplan->au64Source[l] = a_posplan->au64Source[l + 1];
        }
        --osstore.lCount;
        std::memset(&osstore.aentry[osstore.lCount], 0, sizeof(OsResourceEntry));
        a_posplan->au64Source[osstore.lCount] = 0;
    }
    else if (lFound >= 0)
    {
        // A replaced resource keeps its place in the list and its stored name; only its size
        // changes.
        a_posplan->lTarget = lFound;
    }
    else
    {
        // A full store refuses new names only; replacing and removing still work.
        if (osstore.lCount == OS_RESOURCE_SLOTS)
        {
            return OS_STS_FAIL;
        }
        a_posplan->lTarget = osstore.lCount++;
        OsResourceNameCut(a_szName, osstore.aentry[a_posplan->lTarget].szName);
    }
    if (a_posplan->lTarget >= 0)
    {
        osstore.aentry[a_posplan->lTarget].u64Size = a_u64Size;
    }
    // New offsets from the start of the data blocks; the trailer must fit behind them too.
    uint64_t u64Position = osstore.u64Content;
    for (int32_t l = 0; l < osstore.lCount; ++l)
    {
        // With content of 1000 bytes and sizes 10 and 20, the offsets become 1000 and 1010. If the
        // first is then removed, the second gets offset 1000 while its source stays 1010.
        osstore.aentry[l].u64Offset = u64Position;
        if (__builtin_add_overflow(u64Position, osstore.aentry[l].u64Size, &u64Position))
        {
            return OS_STS_FAIL;
        }
    }
    uint64_t u64End = 0;
    return __builtin_add_overflow(u64Position, OS_RESOURCE_TRAILER_SIZE, &u64End) ? OS_STS_FAIL
                                                                                  : OS_STS_SUCCESS;
}

// Entry l goes to record OS_RESOURCE_FIRST_RECORD - l, mirroring the reader. The initial clearing
// supplies the zeros that parsing requires in record 0, free records, reserved fields and after
// names.
void OsResourceTrailerCompose(const OsResourceStore& a_osstore, uint8_t* a_pbTrailer)
{
    std::memset(a_pbTrailer, 0, OS_RESOURCE_TRAILER_SIZE);
    for (int32_t l = 0; l < a_osstore.lCount; ++l)
    {
        const OsResourceEntry& entry = a_osstore.aentry[l];
        uint8_t* pbRecord = a_pbTrailer + static_cast<uint32_t>(OS_RESOURCE_FIRST_RECORD - l) *
                                              OS_RESOURCE_RECORD_SIZE;
        std::memcpy(pbRecord, entry.szName, strnlen(entry.szName, OS_RESOURCE_NAME_SIZE - 1));
        OsResourcePut64(pbRecord + OS_RESOURCE_OFFSET_FIELD, entry.u64Offset);
        OsResourcePut64(pbRecord + OS_RESOURCE_SIZE_FIELD, entry.u64Size);
    }
    std::memcpy(a_pbTrailer +
                    static_cast<uint32_t>(OS_RESOURCE_MARKER_RECORD) * OS_RESOURCE_RECORD_SIZE,
                c_szOsResourceMarker, OS_RESOURCE_MARKER_SIZE);
}

// Lists the new file's parts in writing order: own content, data blocks, trailer. A null pointer
// marks bytes taken from the existing file at the given offset. The pieces only point to a_pvData
// and a_pbTrailer, so both must stay alive until the pieces are used.
int32_t OsResourcePlanPieces(const OsResourcePlan& a_osplan, const void* a_pvData,
                             uint8_t* a_pbTrailer,
                             OsResourcePiece (&a_aospiece)[OS_RESOURCE_PIECES])
{
    const OsResourceStore& osstore = a_osplan.osstore;
    int32_t lPieces = 0;
    a_aospiece[lPieces++] = {nullptr, 0, osstore.u64Content};
    for (int32_t l = 0; l < osstore.lCount; ++l)
    {
        const uint64_t u64Size = osstore.aentry[l].u64Size;
        a_aospiece[lPieces++] = l == a_osplan.lTarget
                                    ? OsResourcePiece{a_pvData, 0, u64Size}
                                    : OsResourcePiece{nullptr, a_osplan.au64Source[l], u64Size};
    }
    // Without resources no trailer is written: the file keeps only its own content.
    if (osstore.lCount > 0)
    {
        OsResourceTrailerCompose(osstore, a_pbTrailer);
        a_aospiece[lPieces++] = {a_pbTrailer, 0, OS_RESOURCE_TRAILER_SIZE};
    }
    return lPieces;
}

// Splits a decimal number into four version parts, two digits each from the right: "1020304" gives
// 1, 2, 3, 4. On failure all four parts are zero.
bool OsResourceVersionParse(const void* a_pvData, uint32_t a_u32Size, uint32_t a_au32Version[4])
{
    std::memset(a_au32Version, 0, 4 * sizeof(uint32_t));
    const char* pch = static_cast<const char*>(a_pvData);
    uint32_t u32Digits = a_u32Size;
    // One terminating zero counted in the size is tolerated; the length test comes first so that
    // an empty input is not indexed.
    if (pch != nullptr && u32Digits > 0 && pch[u32Digits - 1] == '\0')
    {
        --u32Digits;
    }
    if (pch == nullptr || u32Digits == 0 || u32Digits > 10)
    {
        return false;
    }
    uint64_t u64Value = 0;
    for (uint32_t u32 = 0; u32 < u32Digits; ++u32)
    {
        if (pch[u32] < '0' || pch[u32] > '9')
        {
            return false;
        }
        u64Value = u64Value * 10 + static_cast<uint64_t>(pch[u32] - '0');
    }
    // Ten digits fit easily into 64 bits but can reach 9999999999, so the 32-bit range is tested
    // before narrowing.
    if (u64Value > UINT32_MAX)
    {
        return false;
    }
    const uint32_t u32Value = static_cast<uint32_t>(u64Value);
    // The first part takes all remaining digits and may exceed 99: 4294967295 gives 4294, 96, 72,
    // 95.
    a_au32Version[0] = u32Value / 1000000;
    a_au32Version[1] = u32Value % 1000000 / 10000;
    a_au32Version[2] = u32Value % 10000 / 100;
    a_au32Version[3] = u32Value % 100;
    return true;
}
