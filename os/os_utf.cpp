// The UTF-8/UTF-16 codec: a leaf that logs nothing and uses no other module, so the platform
// layers may use it too.
#include "os_utf.h"

#include <climits>
#include <cstring>

#include "os_utfblock.h"

uint32_t OsUtf8Next(const char* a_psz, size_t a_sizeAvail, uint32_t* a_pu32Used)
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
        return OS_UTF_REPLACEMENT;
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
        return OS_UTF_REPLACEMENT;
    }
    for (uint32_t u32 = 1; u32 <= u32Need; ++u32)
    {
        // A missing or unexpected byte ends the maximal subpart read so far; it is not consumed.
        if (u32 >= a_sizeAvail || pb[u32] < bLow || pb[u32] > bHigh)
        {
            *a_pu32Used = u32;
            return OS_UTF_REPLACEMENT;
        }
        u32Code = (u32Code << 6) | (pb[u32] & 0x3Fu);
        bLow = 0x80;
        bHigh = 0xBF;
    }
    *a_pu32Used = u32Need + 1;
    return u32Code;
}

uint32_t OsUtf16Next(const char16_t* a_pwsz, size_t a_sizeAvail, uint32_t* a_pu32Used)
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
    return OS_UTF_REPLACEMENT;
}

uint32_t OsUtf8Put(uint32_t a_u32CodePoint, char* a_psz)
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

uint32_t OsUtf16Put(uint32_t a_u32CodePoint, char16_t* a_pwsz)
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

namespace
{

// Decodes one character of at least two bytes at a_pb: the common two- and three-byte forms
// directly, everything else (four bytes, ill-formed input) through the general reader.
inline uint32_t OsUtf8Multi(const uint8_t* a_pb, size_t a_sizeLeft, uint32_t* a_pu32Used)
{
    const uint32_t b0 = a_pb[0];
    if (b0 < 0xE0)
    {
        const uint32_t u32Trail1 = a_sizeLeft >= 2 ? a_pb[1] ^ 0x80u : 0xFF;
        if (b0 >= 0xC2 && u32Trail1 < 0x40)
        {
            *a_pu32Used = 2;
            return ((b0 & 0x1Fu) << 6) | u32Trail1;
        }
    }
    else if (b0 < 0xF0 && a_sizeLeft >= 3)
    {
        // Continuation bytes that give neither an overlong form nor a surrogate.
        const uint32_t u32Trail1 = a_pb[1] ^ 0x80u;
        const uint32_t u32Trail2 = a_pb[2] ^ 0x80u;
        const uint32_t u32Code = ((b0 & 0x0Fu) << 12) | (u32Trail1 << 6) | u32Trail2;
        if ((u32Trail1 | u32Trail2) < 0x40 && u32Code >= 0x800 && (u32Code & 0xF800u) != 0xD800)
        {
            *a_pu32Used = 3;
            return u32Code;
        }
    }
    return OsUtf8Next(reinterpret_cast<const char*>(a_pb), a_sizeLeft, a_pu32Used);
}

// Decodes a run of well-formed three-byte characters (most of CJK text) four bytes at a time;
// returns the units written. Stops before anything else and where fewer than four bytes are left.
template <bool t_bWrite>
size_t OsUtf8Run3(const uint8_t** a_ppb, const uint8_t* a_pbEnd, char16_t* a_pwsz)
{
    const uint8_t* pb = *a_ppb;
    size_t sizeOut = 0;
    while (a_pbEnd - pb >= 4)
    {
        const uint32_t u32 = OsUtfLoad4(pb);
        if ((u32 & 0xC0C0F0u) != 0x8080E0u)
        {
            break;
        }
        const uint32_t u32Code =
            ((u32 & 0x0Fu) << 12) | ((u32 >> 2) & 0x0FC0u) | ((u32 >> 16) & 0x3Fu);
        if (u32Code < 0x800 || (u32Code & 0xF800u) == 0xD800)
        {
            break;
        }
        if (t_bWrite)
        {
            a_pwsz[sizeOut] = static_cast<char16_t>(u32Code);
        }
        ++sizeOut;
        pb += 3;
    }
    *a_ppb = pb;
    return sizeOut;
}

// Converts UTF-8 to UTF-16 (t_bWrite) or only counts the units. The destination has room for
// a_sizeMax units, at least the count: runs of ASCII are widened eight bytes at a time where
// eight units fit, and the units past the run are overwritten afterwards.
template <bool t_bWrite>
size_t OsUtf8Walk(const uint8_t* a_pb, const uint8_t* a_pbEnd, char16_t* a_pwsz, size_t a_sizeMax)
{
    size_t sizeOut = 0;
    while (a_pb < a_pbEnd)
    {
        const size_t sizeLeft = static_cast<size_t>(a_pbEnd - a_pb);
        if (*a_pb < 0x80)
        {
            if (sizeLeft >= 8 && (!t_bWrite || a_sizeMax - sizeOut >= 8))
            {
                const uint64_t u64High = OsUtfLoad8(a_pb) & OS_UTF_HIGHBITS;
                if (t_bWrite)
                {
                    for (size_t s = 0; s < 8; ++s)
                    {
                        a_pwsz[sizeOut + s] = a_pb[s];
                    }
                }
                const size_t sizeAscii =
                    u64High == 0 ? 8 : static_cast<size_t>(__builtin_ctzll(u64High)) / 8;
                a_pb += sizeAscii;
                sizeOut += sizeAscii;
                continue;
            }
            if (t_bWrite)
            {
                a_pwsz[sizeOut] = *a_pb;
            }
            ++a_pb;
            ++sizeOut;
            continue;
        }
        if ((*a_pb & 0xF0u) == 0xE0)
        {
            const size_t sizeRun =
                OsUtf8Run3<t_bWrite>(&a_pb, a_pbEnd, t_bWrite ? a_pwsz + sizeOut : nullptr);
            if (sizeRun != 0)
            {
                sizeOut += sizeRun;
                continue;
            }
        }
        uint32_t u32Used = 1;
        const uint32_t u32Code = OsUtf8Multi(a_pb, sizeLeft, &u32Used);
        a_pb += u32Used;
        if (u32Code < 0x10000)
        {
            if (t_bWrite)
            {
                a_pwsz[sizeOut] = static_cast<char16_t>(u32Code);
            }
            ++sizeOut;
            continue;
        }
        if (t_bWrite)
        {
            OsUtf16Put(u32Code, a_pwsz + sizeOut);
        }
        sizeOut += 2;
    }
    return sizeOut;
}

// Converts UTF-16 to UTF-8 (t_bWrite) or only counts the bytes, ASCII four units at a time.
template <bool t_bWrite>
size_t OsUtf16Walk(const char16_t* a_pwsz, const char16_t* a_pwszEnd, uint8_t* a_pb)
{
    size_t sizeOut = 0;
    while (a_pwsz < a_pwszEnd)
    {
        const uint32_t u32Unit = *a_pwsz;
        const size_t sizeLeft = static_cast<size_t>(a_pwszEnd - a_pwsz);
        if (u32Unit < 0x80)
        {
            if (sizeLeft >= 4)
            {
                const uint64_t u64 = OsUtfLoad4(a_pwsz);
                if ((u64 & OS_UTF_HIGHUNITS) == 0)
                {
                    if (t_bWrite)
                    {
                        a_pb[sizeOut] = static_cast<uint8_t>(u64);
                        a_pb[sizeOut + 1] = static_cast<uint8_t>(u64 >> 16);
                        a_pb[sizeOut + 2] = static_cast<uint8_t>(u64 >> 32);
                        a_pb[sizeOut + 3] = static_cast<uint8_t>(u64 >> 48);
                    }
                    a_pwsz += 4;
                    sizeOut += 4;
                    continue;
                }
            }
            if (t_bWrite)
            {
                a_pb[sizeOut] = static_cast<uint8_t>(u32Unit);
            }
            ++a_pwsz;
            ++sizeOut;
            continue;
        }
        if (u32Unit < 0x800)
        {
            if (t_bWrite)
            {
                a_pb[sizeOut] = static_cast<uint8_t>(0xC0 | (u32Unit >> 6));
                a_pb[sizeOut + 1] = static_cast<uint8_t>(0x80 | (u32Unit & 0x3F));
            }
            ++a_pwsz;
            sizeOut += 2;
            continue;
        }
        if ((u32Unit & 0xF800u) != 0xD800)
        {
            // A run of three-byte characters (most of CJK text).
            uint32_t u32 = u32Unit;
            do
            {
                if (t_bWrite)
                {
                    a_pb[sizeOut] = static_cast<uint8_t>(0xE0 | (u32 >> 12));
                    a_pb[sizeOut + 1] = static_cast<uint8_t>(0x80 | ((u32 >> 6) & 0x3F));
                    a_pb[sizeOut + 2] = static_cast<uint8_t>(0x80 | (u32 & 0x3F));
                }
                ++a_pwsz;
                sizeOut += 3;
            } while (a_pwsz < a_pwszEnd && (u32 = *a_pwsz) >= 0x800 && (u32 & 0xF800u) != 0xD800);
            continue;
        }
        uint32_t u32Used = 0;
        const uint32_t u32Code = OsUtf16Next(a_pwsz, sizeLeft, &u32Used);
        a_pwsz += u32Used;
        if (t_bWrite)
        {
            OsUtf8Put(u32Code, reinterpret_cast<char*>(a_pb + sizeOut));
        }
        sizeOut += OsUtf8Units(u32Code);
    }
    return sizeOut;
}

} // namespace

int32_t OsUtf8ToUtf16(char16_t* a_wszDst, uint32_t a_u32DstUnits, const char* a_szSrc,
                      int32_t a_lSrcBytes)
{
    if (a_szSrc == nullptr || a_lSrcBytes < -1 || (a_wszDst != nullptr && a_u32DstUnits == 0))
    {
        return OsUtfFail(a_wszDst, a_u32DstUnits);
    }
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(a_szSrc);
    const size_t sizeSrc =
        a_lSrcBytes < 0 ? std::strlen(a_szSrc) : static_cast<size_t>(a_lSrcBytes);
    const uint8_t* pbEnd = pb + sizeSrc;
    if (a_wszDst == nullptr)
    {
        return OsUtfResult(OsUtf8Walk<false>(pb, pbEnd, nullptr, 0));
    }
    // No byte gives more than one unit; only a text with more bytes than room is counted first.
    const size_t sizeMax = a_u32DstUnits - 1; // units before the terminator
    if (sizeSrc > sizeMax && OsUtf8Walk<false>(pb, pbEnd, nullptr, 0) > sizeMax)
    {
        return OsUtfFail(a_wszDst, a_u32DstUnits);
    }
    const size_t sizeOut = OsUtf8Walk<true>(pb, pbEnd, a_wszDst, sizeMax);
    a_wszDst[sizeOut] = 0;
    return OsUtfResult(sizeOut);
}

int32_t OsUtf16ToUtf8(char* a_szDst, uint32_t a_u32DstBytes, const char16_t* a_wszSrc,
                      int32_t a_lSrcUnits)
{
    if (a_wszSrc == nullptr || a_lSrcUnits < -1 || (a_szDst != nullptr && a_u32DstBytes == 0))
    {
        return OsUtfFail(a_szDst, a_u32DstBytes);
    }
    const size_t sizeSrc =
        a_lSrcUnits < 0 ? OsUtf16Length(a_wszSrc) : static_cast<size_t>(a_lSrcUnits);
    const char16_t* pwszEnd = a_wszSrc + sizeSrc;
    if (a_szDst == nullptr)
    {
        return OsUtfResult(OsUtf16Walk<false>(a_wszSrc, pwszEnd, nullptr));
    }
    // No unit gives more than three bytes; otherwise the text is counted first.
    const size_t sizeMax = a_u32DstBytes - 1; // bytes before the terminator
    if (sizeSrc > sizeMax / 3 && OsUtf16Walk<false>(a_wszSrc, pwszEnd, nullptr) > sizeMax)
    {
        return OsUtfFail(a_szDst, a_u32DstBytes);
    }
    uint8_t* pb = reinterpret_cast<uint8_t*>(a_szDst);
    const size_t sizeOut = OsUtf16Walk<true>(a_wszSrc, pwszEnd, pb);
    a_szDst[sizeOut] = 0;
    return OsUtfResult(sizeOut);
}