// Languages of the layer and text conversion.
#include "os_coslocale.h"

#include <cstring>

COsLocale* s_poslocale = nullptr;

COsLocale::COsLocale() : m_eoslanguage(OS_LANGUAGE_ENGLISH_UNITED_STATES)
{
    s_poslocale = this;
}

COsLocale::~COsLocale()
{
    if (s_poslocale == this)
    {
        s_poslocale = nullptr;
    }
}

// ---- UTF-8 <-> UTF-16 ----

namespace
{

constexpr uint64_t OS_LOCALE_HIGHBITS = 0x8080808080808080ull;

// True when the next eight bytes are all ASCII.
inline bool OsLocaleAscii8(const uint8_t* a_pb)
{
    uint64_t u64;
    std::memcpy(&u64, a_pb, sizeof(u64));
    return (u64 & OS_LOCALE_HIGHBITS) == 0;
}

inline size_t OsLocaleWcsLen(const char16_t* a_pwsz)
{
    const char16_t* pwsz = a_pwsz;
    while (*pwsz != 0)
    {
        ++pwsz;
    }
    return static_cast<size_t>(pwsz - a_pwsz);
}

// Empties the destination (when there is one) and reports failure.
template <typename CharT> int32_t OsLocaleFail(CharT* a_pDst, uint32_t a_u32DstUnits)
{
    if (a_pDst != nullptr && a_u32DstUnits != 0)
    {
        a_pDst[0] = 0;
    }
    return -1;
}

int32_t OsLocaleResult(size_t a_sizeUnits)
{
    return a_sizeUnits > static_cast<size_t>(INT32_MAX) ? -1 : static_cast<int32_t>(a_sizeUnits);
}

size_t OsLocaleUtf8Count16(const uint8_t* a_pb, const uint8_t* a_pbEnd)
{
    size_t sizeUnits = 0;
    while (a_pb < a_pbEnd)
    {
        if (a_pbEnd - a_pb >= 8 && OsLocaleAscii8(a_pb))
        {
            a_pb += 8;
            sizeUnits += 8;
            continue;
        }
        if (*a_pb < 0x80)
        {
            ++a_pb;
            ++sizeUnits;
            continue;
        }
        uint32_t u32Used = 0;
        const uint32_t u32Code = OsLocaleUtf8Next(reinterpret_cast<const char*>(a_pb),
                                                  static_cast<size_t>(a_pbEnd - a_pb), &u32Used);
        a_pb += u32Used;
        sizeUnits += OsLocaleUtf16Units(u32Code);
    }
    return sizeUnits;
}

size_t OsLocaleUtf16Count8(const char16_t* a_pwsz, const char16_t* a_pwszEnd)
{
    size_t sizeBytes = 0;
    while (a_pwsz < a_pwszEnd)
    {
        if (*a_pwsz < 0x80)
        {
            ++a_pwsz;
            ++sizeBytes;
            continue;
        }
        uint32_t u32Used = 0;
        const uint32_t u32Code =
            OsLocaleUtf16Next(a_pwsz, static_cast<size_t>(a_pwszEnd - a_pwsz), &u32Used);
        a_pwsz += u32Used;
        sizeBytes += OsLocaleUtf8Units(u32Code);
    }
    return sizeBytes;
}

} // namespace

uint32_t OsLocaleUtf8Next(const char* a_psz, size_t a_sizeAvail, uint32_t* a_pu32Used)
{
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(a_psz);
    const uint8_t b0 = pb[0];
    *a_pu32Used = 1;
    if (b0 < 0x80)
    {
        return b0;
    }
    // The lead byte fixes the number of continuation bytes and the range of the first one,
    // which excludes overlong forms, encoded surrogates and values above U+10FFFF.
    uint32_t u32Need;
    uint32_t u32Code;
    uint8_t bLow = 0x80;
    uint8_t bHigh = 0xBF;
    if (b0 < 0xC2)
    {
        return OS_LOCALE_REPLACEMENT;
    }
    if (b0 < 0xE0)
    {
        u32Need = 1;
        u32Code = b0 & 0x1Fu;
    }
    else if (b0 < 0xF0)
    {
        u32Need = 2;
        u32Code = b0 & 0x0Fu;
        bLow = b0 == 0xE0 ? 0xA0 : 0x80;
        bHigh = b0 == 0xED ? 0x9F : 0xBF;
    }
    else if (b0 < 0xF5)
    {
        u32Need = 3;
        u32Code = b0 & 0x07u;
        bLow = b0 == 0xF0 ? 0x90 : 0x80;
        bHigh = b0 == 0xF4 ? 0x8F : 0xBF;
    }
    else
    {
        return OS_LOCALE_REPLACEMENT;
    }
    for (uint32_t u32 = 1; u32 <= u32Need; ++u32)
    {
        // A missing or unexpected byte ends the maximal subpart read so far; it is not consumed.
        if (u32 >= a_sizeAvail || pb[u32] < bLow || pb[u32] > bHigh)
        {
            *a_pu32Used = u32;
            return OS_LOCALE_REPLACEMENT;
        }
        u32Code = (u32Code << 6) | (pb[u32] & 0x3Fu);
        bLow = 0x80;
        bHigh = 0xBF;
    }
    *a_pu32Used = u32Need + 1;
    return u32Code;
}

uint32_t OsLocaleUtf16Next(const char16_t* a_pwsz, size_t a_sizeAvail, uint32_t* a_pu32Used)
{
    const uint32_t u32First = a_pwsz[0];
    *a_pu32Used = 1;
    if (u32First < 0xD800 || u32First > 0xDFFF)
    {
        return u32First;
    }
    if (u32First <= 0xDBFF && a_sizeAvail >= 2 && a_pwsz[1] >= 0xDC00 && a_pwsz[1] <= 0xDFFF)
    {
        *a_pu32Used = 2;
        return 0x10000 + ((u32First - 0xD800) << 10) + (a_pwsz[1] - 0xDC00u);
    }
    return OS_LOCALE_REPLACEMENT;
}

uint32_t OsLocaleUtf8Put(uint32_t a_u32CodePoint, char* a_psz)
{
    uint8_t* pb = reinterpret_cast<uint8_t*>(a_psz);
    if (a_u32CodePoint < 0x80)
    {
        pb[0] = static_cast<uint8_t>(a_u32CodePoint);
        return 1;
    }
    if (a_u32CodePoint < 0x800)
    {
        pb[0] = static_cast<uint8_t>(0xC0 | (a_u32CodePoint >> 6));
        pb[1] = static_cast<uint8_t>(0x80 | (a_u32CodePoint & 0x3F));
        return 2;
    }
    if (a_u32CodePoint < 0x10000)
    {
        pb[0] = static_cast<uint8_t>(0xE0 | (a_u32CodePoint >> 12));
        pb[1] = static_cast<uint8_t>(0x80 | ((a_u32CodePoint >> 6) & 0x3F));
        pb[2] = static_cast<uint8_t>(0x80 | (a_u32CodePoint & 0x3F));
        return 3;
    }
    pb[0] = static_cast<uint8_t>(0xF0 | (a_u32CodePoint >> 18));
    pb[1] = static_cast<uint8_t>(0x80 | ((a_u32CodePoint >> 12) & 0x3F));
    pb[2] = static_cast<uint8_t>(0x80 | ((a_u32CodePoint >> 6) & 0x3F));
    pb[3] = static_cast<uint8_t>(0x80 | (a_u32CodePoint & 0x3F));
    return 4;
}

uint32_t OsLocaleUtf16Put(uint32_t a_u32CodePoint, char16_t* a_pwsz)
{
    if (a_u32CodePoint < 0x10000)
    {
        a_pwsz[0] = static_cast<char16_t>(a_u32CodePoint);
        return 1;
    }
    const uint32_t u32 = a_u32CodePoint - 0x10000;
    a_pwsz[0] = static_cast<char16_t>(0xD800 + (u32 >> 10));
    a_pwsz[1] = static_cast<char16_t>(0xDC00 + (u32 & 0x3FF));
    return 2;
}

int32_t OsLocaleUtf8ToUtf16(char16_t* a_wszDst, uint32_t a_u32DstUnits, const char* a_szSrc,
                            int32_t a_lSrcBytes)
{
    if (a_szSrc == nullptr || a_lSrcBytes < -1 || (a_wszDst != nullptr && a_u32DstUnits == 0))
    {
        return OsLocaleFail(a_wszDst, a_u32DstUnits);
    }
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(a_szSrc);
    const size_t sizeSrc =
        a_lSrcBytes < 0 ? std::strlen(a_szSrc) : static_cast<size_t>(a_lSrcBytes);
    const uint8_t* pbEnd = pb + sizeSrc;
    if (a_wszDst == nullptr)
    {
        return OsLocaleResult(OsLocaleUtf8Count16(pb, pbEnd));
    }
    const size_t sizeMax = a_u32DstUnits - 1; // units before the terminator
    size_t sizeOut = 0;
    while (pb < pbEnd)
    {
        if (pbEnd - pb >= 8 && sizeMax - sizeOut >= 8 && OsLocaleAscii8(pb))
        {
            for (size_t s = 0; s < 8; ++s)
            {
                a_wszDst[sizeOut + s] = pb[s];
            }
            pb += 8;
            sizeOut += 8;
            continue;
        }
        uint32_t u32Used = 1;
        const uint32_t u32Code = *pb < 0x80
                                     ? *pb
                                     : OsLocaleUtf8Next(reinterpret_cast<const char*>(pb),
                                                        static_cast<size_t>(pbEnd - pb), &u32Used);
        if (sizeMax - sizeOut < OsLocaleUtf16Units(u32Code))
        {
            return OsLocaleFail(a_wszDst, a_u32DstUnits);
        }
        pb += u32Used;
        sizeOut += OsLocaleUtf16Put(u32Code, a_wszDst + sizeOut);
    }
    a_wszDst[sizeOut] = 0;
    return OsLocaleResult(sizeOut);
}

int32_t OsLocaleUtf16ToUtf8(char* a_szDst, uint32_t a_u32DstBytes, const char16_t* a_wszSrc,
                            int32_t a_lSrcUnits)
{
    if (a_wszSrc == nullptr || a_lSrcUnits < -1 || (a_szDst != nullptr && a_u32DstBytes == 0))
    {
        return OsLocaleFail(a_szDst, a_u32DstBytes);
    }
    const size_t sizeSrc =
        a_lSrcUnits < 0 ? OsLocaleWcsLen(a_wszSrc) : static_cast<size_t>(a_lSrcUnits);
    const char16_t* pwsz = a_wszSrc;
    const char16_t* pwszEnd = a_wszSrc + sizeSrc;
    if (a_szDst == nullptr)
    {
        return OsLocaleResult(OsLocaleUtf16Count8(pwsz, pwszEnd));
    }
    const size_t sizeMax = a_u32DstBytes - 1; // bytes before the terminator
    size_t sizeOut = 0;
    while (pwsz < pwszEnd)
    {
        if (*pwsz < 0x80)
        {
            if (sizeOut == sizeMax)
            {
                return OsLocaleFail(a_szDst, a_u32DstBytes);
            }
            a_szDst[sizeOut++] = static_cast<char>(*pwsz++);
            continue;
        }
        uint32_t u32Used = 0;
        const uint32_t u32Code =
            OsLocaleUtf16Next(pwsz, static_cast<size_t>(pwszEnd - pwsz), &u32Used);
        if (sizeMax - sizeOut < OsLocaleUtf8Units(u32Code))
        {
            return OsLocaleFail(a_szDst, a_u32DstBytes);
        }
        pwsz += u32Used;
        sizeOut += OsLocaleUtf8Put(u32Code, a_szDst + sizeOut);
    }
    a_szDst[sizeOut] = 0;
    return OsLocaleResult(sizeOut);
}
