// Keyed access to INI profiles: a cache of eight files as cleaned line lists, read, set, delete
// and the write back.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include "os_coscfg.h"

#include <cstring>

#include "os_coscfgimpl.h"
#include "os_coslog.h"
#include "os_cosstring.h"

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
    return a_szLine[0] == '[' && SStrNICmp(a_szLine + 1, a_szSection, a_sizeSection) == 0 &&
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

} // namespace

void OsCfgProfileParse(OsCfgProfile* a_posprofile, size_t a_sizeRead)
{
    char* pch = a_posprofile->achContent;
    const bool bTooLarge = a_sizeRead > OS_CFG_PROFILE_SIZE;
    const size_t sizeRaw = bTooLarge ? OS_CFG_PROFILE_SIZE : a_sizeRead;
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
        if (bTooLarge)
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
    a_posprofile->bTooLarge = bTooLarge ? 1 : 0;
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
    const uint32_t u32Header = OsCfgProfileFindSection(a_posprofile, a_szSection);
    if (u32Header == c_u32None)
    {
        return nullptr;
    }
    const uint32_t u32Begin = OsCfgProfileNextLine(a_posprofile, u32Header);
    const uint32_t u32End = OsCfgProfileSectionEnd(a_posprofile, u32Begin);
    const uint32_t u32Line = OsCfgProfileFindKey(a_posprofile, u32Begin, u32End, a_szKey);
    if (u32Line == c_u32None)
    {
        return nullptr;
    }
    return a_posprofile->achContent + u32Line + std::strlen(a_szKey) + 1;
}

EOSSTS OsCfgProfileSetKey(OsCfgProfile* a_posprofile, const char* a_szSection, const char* a_szKey,
                          const char* a_szValue)
{
    if (a_posprofile->bTooLarge)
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
    if (a_posprofile->bTooLarge)
    {
        return OS_STS_NOMEMORY;
    }
    const uint32_t u32Header = OsCfgProfileFindSection(a_posprofile, a_szSection);
    if (u32Header == c_u32None)
    {
        return OS_STS_SUCCESS;
    }
    const uint32_t u32Begin = OsCfgProfileNextLine(a_posprofile, u32Header);
    const uint32_t u32End = OsCfgProfileSectionEnd(a_posprofile, u32Begin);
    const uint32_t u32Line = OsCfgProfileFindKey(a_posprofile, u32Begin, u32End, a_szKey);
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
