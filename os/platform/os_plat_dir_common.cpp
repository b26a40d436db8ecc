// The list of a directory's names and the shape of unique file names, shared by both layers;
// the seam's accessors of a listing.
#include <algorithm>
#include <cstring>

#include "os_plat.h"
#include "os_plat_dir_common.h"

namespace
{

// "." first, ".." second, every other name after them.
int OsPlatDotRank(const char* a_szName)
{
    // Names such as ".git" or "..." rank 2 like any other; a_szName[2] is read only once [1] is
    // known to be a dot, so the check stays within the terminated text.
    if (a_szName[0] != '.')
    {
        return 2;
    }
    if (a_szName[1] == '\0')
    {
        return 0;
    }
    return a_szName[1] == '.' && a_szName[2] == '\0' ? 1 : 2;
}

bool OsPlatNamesRecordRoom(OsPlatDirNames* a_pnames, OSPLATDIRGROW a_pfnGrow)
{
    if (a_pnames->u32Count < a_pnames->u32Capacity)
    {
        return true;
    }
    // Doubling a capacity above this would wrap the 32-bit count to a smaller one.
    if (a_pnames->u32Capacity > UINT32_MAX / 2)
    {
        return false;
    }
    const uint32_t u32Capacity = a_pnames->u32Capacity == 0 ? 64 : a_pnames->u32Capacity * 2;
    void* pv = a_pnames->aosplatdirname;
    // The grow call works on a local copy of the pointer and is told only the bytes in use, so a
    // failure leaves the list's own block and capacity as they were.
    if (!a_pfnGrow(&pv, static_cast<size_t>(a_pnames->u32Count) * sizeof(OsPlatDirName),
                   static_cast<size_t>(u32Capacity) * sizeof(OsPlatDirName)))
    {
        return false;
    }
    a_pnames->aosplatdirname = static_cast<OsPlatDirName*>(pv);
    a_pnames->u32Capacity = u32Capacity;
    return true;
}

bool OsPlatNamesTextRoom(OsPlatDirNames* a_pnames, size_t a_sizeName, OSPLATDIRGROW a_pfnGrow)
{
    if (a_pnames->sizeText + a_sizeName <= a_pnames->sizeTextCapacity)
    {
        return true;
    }
    // Offsets into the text are 32-bit.
    const size_t sizeCapacity =
        std::max(a_pnames->sizeTextCapacity * 2, a_pnames->sizeText + a_sizeName + 1024);
    void* pv = a_pnames->pchText;
    // Capping the capacity here is what makes the narrowing of sizeText to a 32-bit offset in
    // OsPlatDirNamesAdd lossless. Growth at least doubles: an empty list given "." (2 bytes) gets
    // 1026, then 2052.
    if (sizeCapacity > UINT32_MAX || !a_pfnGrow(&pv, a_pnames->sizeText, sizeCapacity))
    {
        return false;
    }
    a_pnames->pchText = static_cast<char*>(pv);
    a_pnames->sizeTextCapacity = sizeCapacity;
    return true;
}

} // namespace

// Room for both the record and the text is secured before anything is written, so a failed add
// leaves count and text untouched, though the record block may have grown.
bool OsPlatDirNamesAdd(OsPlatDirNames* a_pnames, const char* a_szName, EOSPLATENTRY a_eosplatentry,
                       OSPLATDIRGROW a_pfnGrow)
{
    const size_t sizeName = std::strlen(a_szName) + 1;
    if (!OsPlatNamesRecordRoom(a_pnames, a_pfnGrow) ||
        !OsPlatNamesTextRoom(a_pnames, sizeName, a_pfnGrow))
    {
        return false;
    }
    std::memcpy(a_pnames->pchText + a_pnames->sizeText, a_szName, sizeName);
    // The offset is taken before sizeText advances: ".", ".." and "a" added in turn start at 0, 2
    // and 5. Offsets, unlike pointers, stay right when the text block moves.
    a_pnames->aosplatdirname[a_pnames->u32Count++] = {static_cast<uint32_t>(a_pnames->sizeText),
                                                      a_eosplatentry};
    a_pnames->sizeText += sizeName;
    return true;
}

// Only the records change places; the texts stay put, so each offset remains valid.
void OsPlatDirNamesSort(OsPlatDirNames* a_pnames)
{
    const char* pchText = a_pnames->pchText;
    std::sort(a_pnames->aosplatdirname, a_pnames->aosplatdirname + a_pnames->u32Count,
              [pchText](const OsPlatDirName& a_left, const OsPlatDirName& a_right)
              {
                  const char* szLeft = pchText + a_left.u32Offset;
                  const char* szRight = pchText + a_right.u32Offset;
                  const int iRankLeft = OsPlatDotRank(szLeft);
                  const int iRankRight = OsPlatDotRank(szRight);
                  // Byte order alone would put a name like "-x" before ".", since '-' is 0x2D and
                  // '.' is 0x2E.
                  if (iRankLeft != iRankRight)
                  {
                      return iRankLeft < iRankRight;
                  }
                  return std::strcmp(szLeft, szRight) < 0;
              });
}

uint32_t OsPlatDirNamesCount(const OsPlatDirNames* a_posplatdirnames)
{
    return a_posplatdirnames == nullptr ? 0 : a_posplatdirnames->u32Count;
}

// The returned text lies inside the list's own block and must not be used once the list is freed.
// An index past the end gives null and leaves the kind unwritten.
const char* OsPlatDirNamesAt(const OsPlatDirNames* a_posplatdirnames, uint32_t a_u32Index,
                             EOSPLATENTRY* a_peosplatentry)
{
    if (a_posplatdirnames == nullptr || a_u32Index >= a_posplatdirnames->u32Count)
    {
        return nullptr;
    }
    const OsPlatDirName& name = a_posplatdirnames->aosplatdirname[a_u32Index];
    if (a_peosplatentry != nullptr)
    {
        *a_peosplatentry = name.eosplatentry;
    }
    return a_posplatdirnames->pchText + name.u32Offset;
}

bool OsPlatDirUniqueRoom(char* a_szPath, size_t a_sizePath, size_t* a_psizeStem)
{
    const size_t sizeStem = std::strlen(a_szPath);
    *a_psizeStem = sizeStem;
    // The suffix's sizeof counts its terminator: a stem of 6 characters needs 6 + 6 + 5 = 17
    // bytes.
    if (sizeStem + OS_PLATDIR_UNIQUE_CHARS + sizeof(OS_PLATDIR_UNIQUE_SUFFIX) > a_sizePath)
    {
        return false;
    }
    // The stem's old terminator stays in place, so the path still reads as the bare stem until
    // OsPlatDirUniqueSpell fills the gap.
    std::memcpy(a_szPath + sizeStem + OS_PLATDIR_UNIQUE_CHARS, OS_PLATDIR_UNIQUE_SUFFIX,
                sizeof(OS_PLATDIR_UNIQUE_SUFFIX));
    return true;
}

void OsPlatDirUniqueMix(uint64_t a_u64Clock, uint64_t a_u64Process,
                        unsigned char (&a_abRandom)[OS_PLATDIR_UNIQUE_CHARS])
{
    uint64_t u64Mix = a_u64Clock * 0x9E3779B97F4A7C15ull ^ a_u64Process << 20;
    for (unsigned char& b : a_abRandom)
    {
        u64Mix = u64Mix * 6364136223846793005ull + 1442695040888963407ull;
        // The top byte is taken because the low bits of such a multiply-and-add sequence repeat
        // after short periods.
        b = static_cast<unsigned char>(u64Mix >> 56);
    }
}

// Writes exactly the random characters and no terminator; the suffix placed by OsPlatDirUniqueRoom
// ends the name.
void OsPlatDirUniqueSpell(const unsigned char (&a_abRandom)[OS_PLATDIR_UNIQUE_CHARS],
                          char* a_pchDst)
{
    static const char c_szAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (size_t i = 0; i < OS_PLATDIR_UNIQUE_CHARS; ++i)
    {
        // The subtraction leaves out the terminator, giving 62 characters: byte 200 becomes index
        // 14, 'o'.
        a_pchDst[i] = c_szAlphabet[a_abRandom[i] % (sizeof(c_szAlphabet) - 1)];
    }
}
