// Keyed access to INI profiles: a cache of eight files as cleaned line lists, read, set, delete
// and the write back.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include "os_coscfg.h"

#include <cstring>

#include "os_coscfgimpl.h"
#include "os_coscfgtags.h"
#include "os_cosfile.h"
#include "os_cosfileimpl.h"
#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_cossync.h"
#include "os_plat.h"

namespace
{

constexpr uint32_t c_u32None = UINT32_MAX;

const char c_szByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t c_sizeByteOrderMark = sizeof(c_szByteOrderMark) - 1;

// ---- lines on memory ----

uint32_t OsCfgProfileLineLength(const OsCfgProfile* a_posprofile, uint32_t a_u32Line)
{
    return static_cast<uint32_t>(std::strlen(a_posprofile->achContent + a_u32Line));
}

uint32_t OsCfgProfileNextLine(const OsCfgProfile* a_posprofile, uint32_t a_u32Line)
{
    return a_u32Line + OsCfgProfileLineLength(a_posprofile, a_u32Line) + 1;
}

bool OsCfgProfileIsHeader(const char* a_szLine, const char* a_szSection, size_t a_sizeSection)
{
    return a_szLine[0] == '[' &&
           SStrNICmp(a_szLine + 1, a_szSection, static_cast<uint32_t>(a_sizeSection)) == 0 &&
           a_szLine[a_sizeSection + 1] == ']' && a_szLine[a_sizeSection + 2] == '\0';
}

// A line that starts with the key directly followed by '='.
bool OsCfgProfileIsKey(const char* a_szLine, const char* a_szKey, size_t a_sizeKey)
{
    return SStrNICmp(a_szLine, a_szKey, static_cast<uint32_t>(a_sizeKey)) == 0 &&
           a_szLine[a_sizeKey] == '=';
}

// Not a comment, and holds '=': a key line for the insertion point and the writer alike.
bool OsCfgProfileIsKeyLine(const char* a_szLine)
{
    return a_szLine[0] != ';' && std::strchr(a_szLine, '=') != nullptr;
}

// The header line of the first section of the name, or c_u32None.
uint32_t OsCfgProfileFindSection(const OsCfgProfile* a_posprofile, const char* a_szSection)
{
    const size_t sizeSection = std::strlen(a_szSection);
    for (uint32_t u32Line = 0; u32Line < a_posprofile->u32Used;
         u32Line = OsCfgProfileNextLine(a_posprofile, u32Line))
    {
        if (OsCfgProfileIsHeader(a_posprofile->achContent + u32Line, a_szSection, sizeSection))
        {
            return u32Line;
        }
    }
    return c_u32None;
}

// The section's lines run from the one after its header to the next line starting with '['.
uint32_t OsCfgProfileSectionEnd(const OsCfgProfile* a_posprofile, uint32_t a_u32Begin)
{
    uint32_t u32Line = a_u32Begin;
    while (u32Line < a_posprofile->u32Used && a_posprofile->achContent[u32Line] != '[')
    {
        u32Line = OsCfgProfileNextLine(a_posprofile, u32Line);
    }
    return u32Line;
}

uint32_t OsCfgProfileFindKey(const OsCfgProfile* a_posprofile, uint32_t a_u32Begin,
                             uint32_t a_u32End, const char* a_szKey)
{
    const size_t sizeKey = std::strlen(a_szKey);
    if (sizeKey == 0)
    {
        return c_u32None;
    }
    for (uint32_t u32Line = a_u32Begin; u32Line < a_u32End;
         u32Line = OsCfgProfileNextLine(a_posprofile, u32Line))
    {
        if (OsCfgProfileIsKey(a_posprofile->achContent + u32Line, a_szKey, sizeKey))
        {
            return u32Line;
        }
    }
    return c_u32None;
}

// Where a new key line of the section goes: after its last key line, else after its header.
uint32_t OsCfgProfileAfterLastKey(const OsCfgProfile* a_posprofile, uint32_t a_u32Begin,
                                  uint32_t a_u32End)
{
    uint32_t u32After = a_u32Begin;
    for (uint32_t u32Line = a_u32Begin; u32Line < a_u32End;)
    {
        const uint32_t u32Next = OsCfgProfileNextLine(a_posprofile, u32Line);
        if (OsCfgProfileIsKeyLine(a_posprofile->achContent + u32Line))
        {
            u32After = u32Next;
        }
        u32Line = u32Next;
    }
    return u32After;
}

// A line as the writer sees it.
struct OsCfgProfileLine
{
    char chFirst;
    bool bEqual; // holds '='
    size_t sizeLength;
};

// A change of whole lines: a_u32Removed bytes of lines at u32At give way to the lines described.
struct OsCfgProfileSplice
{
    uint32_t u32At;
    uint32_t u32Removed;
    int32_t lLines;
    OsCfgProfileLine aline[2];
};

// The writer's blank-line rule, fed one line at a time: a blank line before a section header but
// the first, and before a non-key line that follows key lines.
class COsCfgProfileBlanks
{
public:
    bool Before(char a_chFirst, bool a_bEqual)
    {
        const bool bKey = a_chFirst != ';' && a_bEqual;
        const bool bHeader = a_chFirst == '[';
        bool bBlank = false;
        if (bHeader)
        {
            ++m_lHeaders;
        }
        if (m_lHeaders > 1)
        {
            bBlank = true;
            m_lHeaders = 1;
            m_bKeys = false;
        }
        else if (!bKey && m_bKeys)
        {
            bBlank = true;
            m_lHeaders = bHeader ? 1 : 0;
            m_bKeys = false;
        }
        if (bKey)
        {
            m_bKeys = true;
        }
        return bBlank;
    }

private:
    int32_t m_lHeaders = 0;
    bool m_bKeys = false;
};

// Calls a_fn(line text or null, line) for every line of the profile as the splice (when given)
// would leave it; the splice's own lines come without text.
template <class Fn>
void OsCfgProfileEachLine(const OsCfgProfile* a_posprofile, const OsCfgProfileSplice* a_psplice,
                          Fn a_fn)
{
    auto eachStored = [&](uint32_t a_u32Begin, uint32_t a_u32End)
    {
        for (uint32_t u32Line = a_u32Begin; u32Line < a_u32End;)
        {
            const char* szLine = a_posprofile->achContent + u32Line;
            const size_t sizeLength = std::strlen(szLine);
            a_fn(szLine,
                 OsCfgProfileLine{szLine[0], std::memchr(szLine, '=', sizeLength) != nullptr,
                                  sizeLength});
            u32Line += static_cast<uint32_t>(sizeLength) + 1;
        }
    };
    if (a_psplice == nullptr)
    {
        eachStored(0, a_posprofile->u32Used);
        return;
    }
    eachStored(0, a_psplice->u32At);
    for (int32_t l = 0; l < a_psplice->lLines; ++l)
    {
        a_fn(static_cast<const char*>(nullptr), a_psplice->aline[l]);
    }
    eachStored(a_psplice->u32At + a_psplice->u32Removed, a_posprofile->u32Used);
}

// A first line that starts with the bytes of a byte-order mark needs a mark of its own in front
// when written, or loading would take its bytes for the mark.
bool OsCfgProfileNeedsMark(const OsCfgProfile* a_posprofile, const OsCfgProfileSplice* a_psplice)
{
    uint32_t u32First = 0;
    if (a_psplice != nullptr && a_psplice->u32At == 0)
    {
        if (a_psplice->lLines > 0)
        {
            return false; // a header, or a key line of a section: never first otherwise
        }
        u32First = a_psplice->u32Removed;
    }
    return u32First < a_posprofile->u32Used &&
           std::memcmp(a_posprofile->achContent + u32First, c_szByteOrderMark,
                       c_sizeByteOrderMark) == 0;
}

// Bytes of the written file after the splice.
size_t OsCfgProfileWrittenSize(const OsCfgProfile* a_posprofile,
                               const OsCfgProfileSplice* a_psplice)
{
    COsCfgProfileBlanks blanks;
    size_t sizeTotal = OsCfgProfileNeedsMark(a_posprofile, a_psplice) ? c_sizeByteOrderMark : 0;
    OsCfgProfileEachLine(a_posprofile, a_psplice,
                         [&](const char*, const OsCfgProfileLine& a_line)
                         {
                             if (blanks.Before(a_line.chFirst, a_line.bEqual))
                             {
                                 sizeTotal += 2;
                             }
                             sizeTotal += a_line.sizeLength + 2;
                         });
    return sizeTotal;
}

// Replaces a_u32Removed bytes at a_u32At by room for a_sizeInserted bytes (moving the rest of
// the content) and returns where they go; the bytes from the new end on are zero again. The
// caller has checked that the result fits.
char* OsCfgProfileMakeRoom(OsCfgProfile* a_posprofile, uint32_t a_u32At, uint32_t a_u32Removed,
                           size_t a_sizeInserted)
{
    const uint32_t u32Inserted = static_cast<uint32_t>(a_sizeInserted);
    char* pchAt = a_posprofile->achContent + a_u32At;
    const uint32_t u32Tail = a_posprofile->u32Used - a_u32At - a_u32Removed;
    std::memmove(pchAt + u32Inserted, pchAt + a_u32Removed, u32Tail);
    const uint32_t u32Used = a_posprofile->u32Used - a_u32Removed + u32Inserted;
    if (u32Used < a_posprofile->u32Used)
    {
        std::memset(a_posprofile->achContent + u32Used, 0, a_posprofile->u32Used - u32Used);
    }
    a_posprofile->u32Used = u32Used;
    a_posprofile->bDirty = 1;
    return pchAt;
}

char* OsCfgProfilePut(char* a_pchDst, const char* a_pchSrc, size_t a_sizeBytes)
{
    std::memcpy(a_pchDst, a_pchSrc, a_sizeBytes);
    return a_pchDst + a_sizeBytes;
}

// The line of the key within the first section of the name, or c_u32None.
uint32_t OsCfgProfileFindKeyLine(const OsCfgProfile* a_posprofile, const char* a_szSection,
                                 const char* a_szKey)
{
    const uint32_t u32Header = OsCfgProfileFindSection(a_posprofile, a_szSection);
    if (u32Header == c_u32None)
    {
        return c_u32None;
    }
    const uint32_t u32Begin = OsCfgProfileNextLine(a_posprofile, u32Header);
    const uint32_t u32End = OsCfgProfileSectionEnd(a_posprofile, u32Begin);
    return OsCfgProfileFindKey(a_posprofile, u32Begin, u32End, a_szKey);
}

} // namespace

void OsCfgProfileParse(OsCfgProfile* a_posprofile, size_t a_sizeRead)
{
    char* pch = a_posprofile->achContent;
    const bool bPartial = a_sizeRead > OS_CFG_PROFILE_SIZE;
    const size_t sizeRaw = bPartial ? OS_CFG_PROFILE_SIZE : a_sizeRead;
    size_t sizeIn = 0;
    if (sizeRaw >= c_sizeByteOrderMark &&
        std::memcmp(pch, c_szByteOrderMark, c_sizeByteOrderMark) == 0)
    {
        sizeIn = c_sizeByteOrderMark;
    }
    // The lines are built in place: no byte is written before it has been read.
    size_t sizeOut = 0;
    size_t sizeLineStart = 0;
    for (; sizeIn < sizeRaw; ++sizeIn)
    {
        const char ch = pch[sizeIn];
        if (ch == '\r')
        {
            continue;
        }
        if (ch == '\n' || ch == '\0')
        {
            if (sizeOut > sizeLineStart)
            {
                pch[sizeOut++] = '\0';
                sizeLineStart = sizeOut;
            }
            continue;
        }
        pch[sizeOut++] = ch;
    }
    if (sizeOut > sizeLineStart)
    {
        // The last line of a cut file may be cut too: only whole lines are kept.
        if (bPartial)
        {
            sizeOut = sizeLineStart;
        }
        else
        {
            pch[sizeOut++] = '\0';
        }
    }
    std::memset(pch + sizeOut, 0, sizeof(a_posprofile->achContent) - sizeOut);
    a_posprofile->u32Used = static_cast<uint32_t>(sizeOut);
    a_posprofile->bPartial = bPartial ? 1 : 0;
    a_posprofile->bDirty = 0;
}

void OsCfgProfileLoadBuffer(OsCfgProfile* a_posprofile, const void* a_pvData, size_t a_sizeData)
{
    const size_t sizeCopy = a_sizeData > OS_CFG_PROFILE_SIZE ? OS_CFG_PROFILE_SIZE + 1 : a_sizeData;
    if (sizeCopy > 0)
    {
        std::memcpy(a_posprofile->achContent, a_pvData, sizeCopy);
    }
    OsCfgProfileParse(a_posprofile, a_sizeData);
}

const char* OsCfgProfileFind(const OsCfgProfile* a_posprofile, const char* a_szSection,
                             const char* a_szKey)
{
    const uint32_t u32Line = OsCfgProfileFindKeyLine(a_posprofile, a_szSection, a_szKey);
    if (u32Line == c_u32None)
    {
        return nullptr;
    }
    return a_posprofile->achContent + u32Line + std::strlen(a_szKey) + 1;
}

EOSSTS OsCfgProfileSetKey(OsCfgProfile* a_posprofile, const char* a_szSection, const char* a_szKey,
                          const char* a_szValue)
{
    if (a_posprofile->bPartial)
    {
        return OS_STS_NOMEMORY;
    }
    const size_t sizeSection = std::strlen(a_szSection);
    const size_t sizeKey = std::strlen(a_szKey);
    const size_t sizeValue = std::strlen(a_szValue);
    const OsCfgProfileLine lineKey = {a_szKey[0], true, sizeKey + 1 + sizeValue};
    OsCfgProfileSplice splice = {a_posprofile->u32Used, 0, 1, {lineKey, {}}};
    const uint32_t u32Header = OsCfgProfileFindSection(a_posprofile, a_szSection);
    uint32_t u32Line = c_u32None;
    if (u32Header == c_u32None)
    {
        const bool bEqual = std::memchr(a_szSection, '=', sizeSection) != nullptr;
        splice.lLines = 2;
        splice.aline[0] = {'[', bEqual, sizeSection + 2};
        splice.aline[1] = lineKey;
    }
    else
    {
        const uint32_t u32Begin = OsCfgProfileNextLine(a_posprofile, u32Header);
        const uint32_t u32End = OsCfgProfileSectionEnd(a_posprofile, u32Begin);
        u32Line = OsCfgProfileFindKey(a_posprofile, u32Begin, u32End, a_szKey);
        if (u32Line != c_u32None)
        {
            splice.u32At = u32Line;
            splice.u32Removed = OsCfgProfileLineLength(a_posprofile, u32Line) + 1;
            splice.aline[0].chFirst = a_posprofile->achContent[u32Line];
        }
        else if (u32End < a_posprofile->u32Used)
        {
            splice.u32At = OsCfgProfileAfterLastKey(a_posprofile, u32Begin, u32End);
        }
    }
    if (OsCfgProfileWrittenSize(a_posprofile, &splice) > OS_CFG_PROFILE_SIZE)
    {
        return OS_STS_NOMEMORY;
    }
    if (u32Line != c_u32None)
    {
        // Only the value changes; the key keeps the letter case it has in the file.
        const uint32_t u32Value = u32Line + static_cast<uint32_t>(sizeKey) + 1;
        const uint32_t u32OldValue = OsCfgProfileLineLength(a_posprofile, u32Value);
        std::memcpy(OsCfgProfileMakeRoom(a_posprofile, u32Value, u32OldValue, sizeValue), a_szValue,
                    sizeValue);
        return OS_STS_SUCCESS;
    }
    size_t sizeInserted = sizeKey + 1 + sizeValue + 1;
    if (splice.lLines == 2)
    {
        sizeInserted += sizeSection + 3;
    }
    char* pch = OsCfgProfileMakeRoom(a_posprofile, splice.u32At, 0, sizeInserted);
    if (splice.lLines == 2)
    {
        pch = OsCfgProfilePut(pch, "[", 1);
        pch = OsCfgProfilePut(pch, a_szSection, sizeSection);
        pch = OsCfgProfilePut(pch, "]", 2);
    }
    pch = OsCfgProfilePut(pch, a_szKey, sizeKey);
    pch = OsCfgProfilePut(pch, "=", 1);
    OsCfgProfilePut(pch, a_szValue, sizeValue + 1);
    return OS_STS_SUCCESS;
}

EOSSTS OsCfgProfileDeleteKey(OsCfgProfile* a_posprofile, const char* a_szSection,
                             const char* a_szKey)
{
    if (a_posprofile->bPartial)
    {
        return OS_STS_NOMEMORY;
    }
    const uint32_t u32Line = OsCfgProfileFindKeyLine(a_posprofile, a_szSection, a_szKey);
    if (u32Line == c_u32None)
    {
        return OS_STS_SUCCESS;
    }
    const OsCfgProfileSplice splice = {
        u32Line, OsCfgProfileLineLength(a_posprofile, u32Line) + 1, 0, {}};
    if (OsCfgProfileWrittenSize(a_posprofile, &splice) > OS_CFG_PROFILE_SIZE)
    {
        return OS_STS_NOMEMORY;
    }
    OsCfgProfileMakeRoom(a_posprofile, splice.u32At, splice.u32Removed, 0);
    return OS_STS_SUCCESS;
}

size_t OsCfgProfileRender(const OsCfgProfile* a_posprofile, char* a_pDst, size_t a_sizeDst)
{
    const size_t sizeTotal = OsCfgProfileWrittenSize(a_posprofile, nullptr);
    if (a_pDst == nullptr || sizeTotal > a_sizeDst)
    {
        return sizeTotal;
    }
    COsCfgProfileBlanks blanks;
    char* pch = a_pDst;
    if (OsCfgProfileNeedsMark(a_posprofile, nullptr))
    {
        pch = OsCfgProfilePut(pch, c_szByteOrderMark, c_sizeByteOrderMark);
    }
    OsCfgProfileEachLine(a_posprofile, nullptr,
                         [&](const char* a_szLine, const OsCfgProfileLine& a_line)
                         {
                             if (blanks.Before(a_line.chFirst, a_line.bEqual))
                             {
                                 pch = OsCfgProfilePut(pch, "\r\n", 2);
                             }
                             pch = OsCfgProfilePut(pch, a_szLine, a_line.sizeLength);
                             pch = OsCfgProfilePut(pch, "\r\n", 2);
                         });
    return sizeTotal;
}

// ---- the cache of files ----

namespace
{

// The one lock of the cache: held through every operation, around slots and entries alike.
volatile int32_t s_lProfileLock = 0;
OsCfgProfile* s_aoscfgprofile[OS_CFG_PROFILES];
// Numbers the new copies written beside the profiles.
uint32_t s_u32ProfileCopy = 0;
// Names tried for a new copy before the write back gives up.
constexpr int32_t c_lCopyAttempts = 16;

class COsCfgProfileLock
{
public:
    COsCfgProfileLock() { OsSpinLock(&s_lProfileLock); }
    ~COsCfgProfileLock() { OsSpinUnlock(&s_lProfileLock); }
    COsCfgProfileLock(const COsCfgProfileLock&) = delete;
    COsCfgProfileLock& operator=(const COsCfgProfileLock&) = delete;
};

int32_t OsCfgProfileSlot(const char* a_szFilename)
{
    for (int32_t l = 0; l < OS_CFG_PROFILES && s_aoscfgprofile[l] != nullptr; ++l)
    {
        // Paths are compared exactly: the file systems here tell letter cases apart.
        if (std::strcmp(s_aoscfgprofile[l]->szFilename, a_szFilename) == 0)
        {
            return l;
        }
    }
    return -1;
}

int32_t OsCfgProfileFreeSlot()
{
    int32_t l = 0;
    while (l < OS_CFG_PROFILES && s_aoscfgprofile[l] != nullptr)
    {
        ++l;
    }
    return l;
}

enum EOSCFGPROFILEOPEN : int32_t
{
    OS_CFGPROFILEOPEN_DONE,
    OS_CFGPROFILEOPEN_MISSING, // no file of the name
    OS_CFGPROFILEOPEN_FAILED   // there, but it can not be opened
};

// Opens the profile for reading and writing, else for reading only.
EOSCFGPROFILEOPEN OsCfgProfileOpenFile(COsFile* a_posfile, const char* a_szFilename)
{
    EOSSTS eossts = a_posfile->Open(a_szFilename, OS_FILEOPEN_EXISTING, OS_FILEACCESS_READWRITE,
                                    OS_FILESHARE_READWRITE);
    if (eossts == OS_STS_SUCCESS)
    {
        return OS_CFGPROFILEOPEN_DONE;
    }
    if (eossts == OS_STS_NOFILE)
    {
        return OS_CFGPROFILEOPEN_MISSING;
    }
    eossts =
        a_posfile->Open(a_szFilename, OS_FILEOPEN_EXISTING, OS_FILEACCESS_READ, OS_FILESHARE_READ);
    if (eossts != OS_STS_SUCCESS)
    {
        OsPlatSetLastError(0);
        return eossts == OS_STS_NOFILE ? OS_CFGPROFILEOPEN_MISSING : OS_CFGPROFILEOPEN_FAILED;
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "profile opened readonly...<%s>", a_szFilename);
    return OS_CFGPROFILEOPEN_DONE;
}

// Loads the entry from the open file: its time and size first, then at most one byte more than a
// profile may have. A file that can not be read whole is kept partial with no time, so the next
// access tries again.
void OsCfgProfileFill(OsCfgProfile* a_posprofile, COsFile* a_posfile)
{
    a_posprofile->i64FileTime = OsCfgFileTime(a_posfile);
    uint64_t u64Size = 0;
    bool bRead = a_posfile->Size64(&u64Size) == OS_STS_SUCCESS;
    a_posprofile->u64FileSize = u64Size;
    const size_t sizeWanted = OS_CFG_PROFILE_SIZE + 1;
    size_t sizeRead = 0;
    while (bRead && sizeRead < sizeWanted)
    {
        uint32_t u32Read = 0;
        bRead = a_posfile->Read(a_posprofile->achContent + sizeRead,
                                static_cast<uint32_t>(sizeWanted - sizeRead),
                                &u32Read) == OS_STS_SUCCESS;
        if (u32Read == 0)
        {
            break;
        }
        sizeRead += u32Read;
    }
    OsCfgProfileParse(a_posprofile, bRead ? sizeRead : 0);
    if (!bRead)
    {
        OSLOG(OS_LOGFLAG_ERROR, "ReadFile failed...<%s>", a_posprofile->szFilename);
        OsPlatSetLastError(0);
        a_posprofile->bPartial = 1;
        a_posprofile->i64FileTime = 0;
        a_posprofile->u64FileSize = 0;
    }
}

// An entry that has no file behind it: empty, so that a set can create the file; or, when the
// file is there but can not be opened, partial, so that nothing overwrites what was not read.
void OsCfgProfileClear(OsCfgProfile* a_posprofile, EOSCFGPROFILEOPEN a_eopen)
{
    OsCfgProfileParse(a_posprofile, 0);
    a_posprofile->bPartial = a_eopen == OS_CFGPROFILEOPEN_FAILED ? 1 : 0;
    a_posprofile->i64FileTime = 0;
    a_posprofile->u64FileSize = 0;
}

// Brings a cached entry up to date: a file changed on disk (time or size) is loaded again. A file
// that can not be opened leaves the cache as it is.
void OsCfgProfileRefresh(OsCfgProfile* a_posprofile)
{
    COsFile osfile;
    if (OsCfgProfileOpenFile(&osfile, a_posprofile->szFilename) != OS_CFGPROFILEOPEN_DONE)
    {
        return;
    }
    uint64_t u64Size = 0;
    const int64_t i64Time = OsCfgFileTime(&osfile);
    if (osfile.Size64(&u64Size) == OS_STS_SUCCESS && i64Time != 0 &&
        i64Time == a_posprofile->i64FileTime && u64Size == a_posprofile->u64FileSize)
    {
        osfile.Close();
        return;
    }
    if (a_posprofile->bDirty)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "we're reloading over a dirty profile...<%s>",
              a_posprofile->szFilename);
    }
    OsCfgProfileFill(a_posprofile, &osfile);
    osfile.Close();
}

// Writes the bytes into a new file beside the profile (a name of its own, never an existing
// file or link), syncs it and renames it over the profile. On any failure the new file goes and
// the profile stays as it was. *a_pi64Time receives the new file's last write time.
EOSSTS OsCfgProfileReplace(const char* a_szFilename, const char* a_pchData, size_t a_sizeData,
                           int64_t* a_pi64Time)
{
    char szCopy[OS_PATH_SIZE];
    OSPLATFILE hFile = OS_PLATFILE_INVALID;
    for (int32_t l = 0; l < c_lCopyAttempts && hFile == OS_PLATFILE_INVALID; ++l)
    {
        const int iLength =
            SStrPrintf(szCopy, sizeof(szCopy), "%s.%llx.%x.tmp", a_szFilename,
                       static_cast<unsigned long long>(OsPlatProcessId()), ++s_u32ProfileCopy);
        if (iLength < 0 || iLength >= static_cast<int>(sizeof(szCopy)))
        {
            break;
        }
        hFile = OsPlatFileCreateNew(szCopy);
    }
    if (hFile == OS_PLATFILE_INVALID)
    {
        OSLOG(OS_LOGFLAG_DEBUG, "Could not truncate the file, it might be readonly...<%s>",
              a_szFilename);
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    size_t sizeWritten = 0;
    int64_t i64Accessed = 0;
    const bool bReplaced = OsPlatFileWriteAll(hFile, a_pchData, a_sizeData, &sizeWritten) &&
                           OsPlatFileFlush(hFile) &&
                           OsPlatFileGetTimes(hFile, &i64Accessed, a_pi64Time) &&
                           OsPlatFileRename(szCopy, a_szFilename);
    if (!bReplaced)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Could not write the profile...%d <%s>", OsPlatGetLastError(),
              a_szFilename);
        OsPlatFileDeleteIfSame(hFile, szCopy);
    }
    // The data is on the device already: a failing close loses nothing.
    OsPlatFileClose(hFile);
    OsPlatSetLastError(0);
    return bReplaced ? OS_STS_SUCCESS : OS_STS_FAIL;
}

// Writes a changed entry back; it stays changed when that fails.
EOSSTS OsCfgProfileSave(OsCfgProfile* a_posprofile)
{
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "trying to write profile...<%s>", a_posprofile->szFilename);
    if (a_posprofile->bPartial)
    {
        OSLOG(OS_LOGFLAG_ERROR, "profile is not loaded whole, not written...<%s>",
              a_posprofile->szFilename);
        return OS_STS_NOMEMORY;
    }
    if (!a_posprofile->bDirty)
    {
        return OS_STS_SUCCESS;
    }
    const size_t sizeData = OsCfgProfileRender(a_posprofile, nullptr, 0);
    char* pchData = static_cast<char*>(OsPlatMemHeapAlloc(sizeData + 1));
    if (pchData == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "calloc failed...<%s>", a_posprofile->szFilename);
        return OS_STS_NOMEMORY;
    }
    OsCfgProfileRender(a_posprofile, pchData, sizeData);
    int64_t i64Time = 0;
    const EOSSTS eossts =
        OsCfgProfileReplace(a_posprofile->szFilename, pchData, sizeData, &i64Time);
    OsPlatMemHeapFree(pchData);
    if (eossts != OS_STS_SUCCESS)
    {
        return eossts;
    }
    a_posprofile->bDirty = 0;
    a_posprofile->i64FileTime = i64Time;
    a_posprofile->u64FileSize = sizeData;
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "profile successfully written...<%s>", a_posprofile->szFilename);
    return OS_STS_SUCCESS;
}

void OsCfgProfileRelease(OsCfgProfile* a_posprofile)
{
    if (a_posprofile->bDirty)
    {
        OSLOG(OS_LOGFLAG_ERROR, "unsaved profile changes dropped...<%s>", a_posprofile->szFilename);
    }
    OsPlatMemHeapFree(a_posprofile);
}

// Makes room when every slot holds another file: each changed entry is written back and each
// saved entry freed. An entry whose write back fails stays, with an error line, so no change is
// lost; the entries kept move to the front. Returns the first free slot (OS_CFG_PROFILES when
// every write back failed).
int32_t OsCfgProfileEvict()
{
    int32_t lKept = 0;
    for (int32_t l = 0; l < OS_CFG_PROFILES; ++l)
    {
        OsCfgProfile* posprofile = s_aoscfgprofile[l];
        s_aoscfgprofile[l] = nullptr;
        if (posprofile->bDirty && OsCfgProfileSave(posprofile) != OS_STS_SUCCESS)
        {
            OSLOG(OS_LOGFLAG_ERROR, "profile could not be written, kept in the cache...<%s>",
                  posprofile->szFilename);
            s_aoscfgprofile[lKept++] = posprofile;
            continue;
        }
        OsCfgProfileRelease(posprofile);
    }
    return lKept;
}

// The entry of the file, brought up to date or loaded into a new slot; null when no entry can
// be had.
OsCfgProfile* OsCfgProfileEntry(const char* a_szFilename)
{
    const int32_t lSlot = OsCfgProfileSlot(a_szFilename);
    if (lSlot >= 0)
    {
        OsCfgProfileRefresh(s_aoscfgprofile[lSlot]);
        return s_aoscfgprofile[lSlot];
    }
    int32_t lFree = OsCfgProfileFreeSlot();
    if (lFree == OS_CFG_PROFILES)
    {
        lFree = OsCfgProfileEvict();
    }
    if (lFree == OS_CFG_PROFILES)
    {
        OSLOG(OS_LOGFLAG_ERROR, "s_aoscfgprofile is full...sorry...<%s>", a_szFilename);
        return nullptr;
    }
    auto* posprofile = static_cast<OsCfgProfile*>(OsPlatMemHeapAlloc(sizeof(OsCfgProfile)));
    if (posprofile == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "calloc failed...<%s>", a_szFilename);
        return nullptr;
    }
    SStrCpy(posprofile->szFilename, sizeof(posprofile->szFilename), a_szFilename);
    COsFile osfile;
    const EOSCFGPROFILEOPEN eopen = OsCfgProfileOpenFile(&osfile, a_szFilename);
    if (eopen == OS_CFGPROFILEOPEN_DONE)
    {
        OsCfgProfileFill(posprofile, &osfile);
        osfile.Close();
    }
    else
    {
        OsCfgProfileClear(posprofile, eopen);
    }
    s_aoscfgprofile[lFree] = posprofile;
    return posprofile;
}

// ---- arguments ----

bool OsCfgProfileNull(const void* a_pv, const char* a_szMessage)
{
    if (a_pv == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "%s", a_szMessage);
        return true;
    }
    return false;
}

// The file name normalised into a_szName; a name that is empty or does not fit is refused.
bool OsCfgProfileName(const char* a_szFilename, char* a_szName)
{
    const size_t sizeName = std::strlen(a_szFilename);
    if (sizeName == 0 || sizeName >= static_cast<size_t>(OS_PATH_SIZE))
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szFilename is empty or too long...%u",
              static_cast<uint32_t>(sizeName));
        return false;
    }
    std::memcpy(a_szName, a_szFilename, sizeName + 1);
    OsFilePathNormalize(a_szName, OS_PATH_SEP);
    return true;
}

// Names that would not read back as the same lines are refused: a key must be a non-empty start
// of a line before its '=', a section the whole text of a header line, a value the rest of a
// line.
EOSSTS OsCfgProfileCheck(const char* a_szName, const char* a_szSection, const char* a_szKey,
                         const char* a_szValue)
{
    if (a_szKey[0] == '\0' || a_szKey[0] == '[' || a_szKey[0] == ';' ||
        std::strpbrk(a_szKey, "=\r\n") != nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "bad key...<%s>", a_szName);
        return OS_STS_FAIL;
    }
    if (std::strpbrk(a_szSection, "]\r\n") != nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "bad section...<%s>", a_szName);
        return OS_STS_FAIL;
    }
    if (a_szValue != nullptr && std::strpbrk(a_szValue, "\r\n") != nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "bad value...<%s>", a_szName);
        return OS_STS_FAIL;
    }
    return OS_STS_SUCCESS;
}

// Checks the arguments of a read, set or delete (a_szValue null for the last) and normalises the
// name.
EOSSTS OsCfgProfileArguments(const char* a_szFilename, const char* a_szSection, const char* a_szKey,
                             const char* a_szValue, bool a_bValue, char* a_szName)
{
    if (OsCfgProfileNull(a_szFilename, "a_szFilename is null...") ||
        OsCfgProfileNull(a_szSection, "a_szSection is null...") ||
        OsCfgProfileNull(a_szKey, "a_szKey is null...") ||
        (a_bValue && OsCfgProfileNull(a_szValue, "a_szValue is null...")))
    {
        return OS_STS_BADARG;
    }
    if (!OsCfgProfileName(a_szFilename, a_szName))
    {
        return OS_STS_BADARG;
    }
    return OsCfgProfileCheck(a_szName, a_szSection, a_szKey, a_szValue);
}

// A set (a_szValue not null) or a delete in the file's entry.
EOSSTS OsCfgProfileChange(const char* a_szName, const char* a_szSection, const char* a_szKey,
                          const char* a_szValue)
{
    EOSSTS eossts = OS_STS_FAIL;
    {
        COsCfgProfileLock oslock;
        OsCfgProfile* posprofile = OsCfgProfileEntry(a_szName);
        if (posprofile == nullptr)
        {
            OSLOG(OS_LOGFLAG_ERROR, "failed to create profile...<%s>", a_szName);
            return OS_STS_FAIL;
        }
        eossts = a_szValue != nullptr
                     ? OsCfgProfileSetKey(posprofile, a_szSection, a_szKey, a_szValue)
                     : OsCfgProfileDeleteKey(posprofile, a_szSection, a_szKey);
    }
    if (eossts == OS_STS_NOMEMORY)
    {
        OSLOG(OS_LOGFLAG_ERROR, "profile not changed, it is too large or was not read whole...<%s>",
              a_szName);
    }
    return eossts;
}

} // namespace

int64_t OsCfgFileTime(COsFile* a_posfile)
{
    if (a_posfile == nullptr || a_posfile->m_posfileimpl == nullptr ||
        a_posfile->m_posfileimpl->m_hFile == OS_PLATFILE_INVALID)
    {
        return 0;
    }
    int64_t i64Accessed = 0;
    int64_t i64Modified = 0;
    if (!OsPlatFileGetTimes(a_posfile->m_posfileimpl->m_hFile, &i64Accessed, &i64Modified))
    {
        OsPlatSetLastError(0);
        return 0;
    }
    return i64Modified;
}

EOSSTS OsCfgProfileRead(const char* a_szFilename, const char* a_szSection, const char* a_szKey,
                        char* a_szValue, uint32_t a_u32Size)
{
    if (OsCfgProfileNull(a_szValue, "a_szValue is null...") || a_u32Size == 0)
    {
        return OS_STS_BADARG;
    }
    a_szValue[0] = '\0';
    char szName[OS_PATH_SIZE];
    EOSSTS eossts =
        OsCfgProfileArguments(a_szFilename, a_szSection, a_szKey, nullptr, false, szName);
    if (eossts != OS_STS_SUCCESS)
    {
        return eossts;
    }
    size_t sizeValue = 0;
    {
        COsCfgProfileLock oslock;
        const OsCfgProfile* posprofile = OsCfgProfileEntry(szName);
        const char* szValue =
            posprofile == nullptr ? nullptr : OsCfgProfileFind(posprofile, a_szSection, a_szKey);
        if (szValue == nullptr)
        {
            return OS_STS_FAIL;
        }
        sizeValue = std::strlen(szValue);
        if (sizeValue < a_u32Size)
        {
            std::memcpy(a_szValue, szValue, sizeValue + 1);
            return OS_STS_SUCCESS;
        }
    }
    OSLOG(OS_LOGFLAG_ERROR, "value does not fit...%u <%s>", static_cast<uint32_t>(sizeValue),
          a_szKey);
    return OS_STS_FAIL;
}

EOSSTS OsCfgProfileWrite(const char* a_szFilename, const char* a_szSection, const char* a_szKey,
                         const char* a_szValue)
{
    char szName[OS_PATH_SIZE];
    const EOSSTS eossts =
        OsCfgProfileArguments(a_szFilename, a_szSection, a_szKey, a_szValue, true, szName);
    if (eossts != OS_STS_SUCCESS)
    {
        return eossts;
    }
    return OsCfgProfileChange(szName, a_szSection, a_szKey, a_szValue);
}

EOSSTS OsCfgProfileDelete(const char* a_szFilename, const char* a_szSection, const char* a_szKey)
{
    char szName[OS_PATH_SIZE];
    const EOSSTS eossts =
        OsCfgProfileArguments(a_szFilename, a_szSection, a_szKey, nullptr, false, szName);
    if (eossts != OS_STS_SUCCESS)
    {
        return eossts;
    }
    return OsCfgProfileChange(szName, a_szSection, a_szKey, nullptr);
}

EOSSTS OsCfgProfileFlush(const char* a_szFilename)
{
    char szName[OS_PATH_SIZE];
    if (OsCfgProfileNull(a_szFilename, "a_szFilename is null...") ||
        !OsCfgProfileName(a_szFilename, szName))
    {
        return OS_STS_BADARG;
    }
    COsCfgProfileLock oslock;
    const int32_t lSlot = OsCfgProfileSlot(szName);
    if (lSlot < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "s_aoscfgprofile is full...sorry...<%s>", szName);
        return OS_STS_FAIL;
    }
    return OsCfgProfileSave(s_aoscfgprofile[lSlot]);
}

int32_t OsCfgProfileCached(const char* a_szFilename)
{
    COsCfgProfileLock oslock;
    return OsCfgProfileSlot(a_szFilename);
}

void OsCfgProfileFree()
{
    COsCfgProfileLock oslock;
    for (OsCfgProfile*& rposprofile : s_aoscfgprofile)
    {
        if (rposprofile != nullptr)
        {
            OsCfgProfileRelease(rposprofile);
            rposprofile = nullptr;
        }
    }
}

// ---- the configuration object's shortcuts ----

namespace
{

bool OsCfgProfileHasImpl(const COsCfg* a_poscfg)
{
    if (a_poscfg->m_poscfgimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_poscfgimpl is null...");
        return false;
    }
    return true;
}

} // namespace

EOSSTS COsCfg::ProfileRead(const char* a_szFilename, const char* a_szSection, const char* a_szKey,
                           char* a_szValue, uint32_t a_u32Size)
{
    if (!OsCfgProfileHasImpl(this))
    {
        if (a_szValue != nullptr && a_u32Size > 0)
        {
            a_szValue[0] = '\0';
        }
        return OS_STS_FAIL;
    }
    return OsCfgProfileRead(a_szFilename, a_szSection, a_szKey, a_szValue, a_u32Size);
}

EOSSTS COsCfg::ProfileWrite(const char* a_szFilename, const char* a_szSection, const char* a_szKey,
                            const char* a_szValue)
{
    if (!OsCfgProfileHasImpl(this))
    {
        return OS_STS_FAIL;
    }
    return OsCfgProfileWrite(a_szFilename, a_szSection, a_szKey, a_szValue);
}

EOSSTS COsCfg::ProfileDelete(const char* a_szFilename, const char* a_szSection, const char* a_szKey)
{
    if (!OsCfgProfileHasImpl(this))
    {
        return OS_STS_FAIL;
    }
    return OsCfgProfileDelete(a_szFilename, a_szSection, a_szKey);
}

EOSSTS COsCfg::ProfileFlush(const char* a_szFilename)
{
    if (!OsCfgProfileHasImpl(this))
    {
        return OS_STS_FAIL;
    }
    return OsCfgProfileFlush(a_szFilename);
}

EOSSTS COsCfg::ConstIniRead(const char* a_szSection, const char* a_szKey, char* a_szValue,
                            uint32_t a_u32Size)
{
    if (!OsCfgProfileHasImpl(this))
    {
        if (a_szValue != nullptr && a_u32Size > 0)
        {
            a_szValue[0] = '\0';
        }
        return OS_STS_FAIL;
    }
    const char* szUser = GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_CONST_INI);
    const char* szShared = GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_CONST_INI_SHARED);
    return OsCfgProfileRead(OsPlatPathExists(szUser) ? szUser : szShared, a_szSection, a_szKey,
                            a_szValue, a_u32Size);
}

EOSSTS COsCfg::ConstIniWrite(const char* a_szSection, const char* a_szKey, const char* a_szValue)
{
    if (!OsCfgProfileHasImpl(this))
    {
        return OS_STS_FAIL;
    }
    const char* szUser = GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_CONST_INI);
    const char* szShared = GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_CONST_INI_SHARED);
    if (std::strcmp(szUser, szShared) != 0 && !OsPlatPathExists(szUser) &&
        OsPlatPathExists(szShared))
    {
        // The per-user file starts as a copy of the shared one; without it the user's file would
        // hide every shared setting.
        const EOSSTS eossts = OsFileCopy(szShared, szUser);
        if (eossts != OS_STS_SUCCESS)
        {
            OSLOG(OS_LOGFLAG_ERROR, "could not copy the shared profile...<%s>", szUser);
            return eossts;
        }
    }
    return OsCfgProfileWrite(szUser, a_szSection, a_szKey, a_szValue);
}

EOSSTS COsCfg::ConstIniFlush()
{
    if (!OsCfgProfileHasImpl(this))
    {
        return OS_STS_FAIL;
    }
    const char* szUser = GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_CONST_INI);
    const char* szShared = GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_CONST_INI_SHARED);
    char szName[OS_PATH_SIZE] = "";
    if (std::strcmp(szUser, szShared) != 0 && !OsPlatPathExists(szUser) &&
        (!OsCfgProfileName(szUser, szName) || OsCfgProfileCached(szName) < 0))
    {
        // Neither there nor changed: nothing to write. A per-user file that only the cache
        // holds (set before any file existed) is written.
        return OS_STS_SUCCESS;
    }
    return OsCfgProfileFlush(szUser);
}
