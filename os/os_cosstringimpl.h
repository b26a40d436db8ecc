// What the files of the string module share: the bounded length, the argument check of the
// functions that write into a destination, and the formatting engine's digit writer, which the
// number conversions use too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Length of a text, or a_sizeMax when no terminator lies within a_sizeMax elements.
inline size_t OsStrNLen(const char* a_sz, size_t a_sizeMax)
{
    const void* pv = std::memchr(a_sz, 0, a_sizeMax);
    return pv == nullptr ? a_sizeMax : static_cast<size_t>(static_cast<const char*>(pv) - a_sz);
}

inline size_t OsStrNLen(const char16_t* a_wsz, size_t a_sizeMax)
{
    size_t s = 0;
    while (s < a_sizeMax && a_wsz[s] != 0)
    {
        ++s;
    }
    return s;
}

// True when the destination, its size and the source (or the format) are all given; otherwise
// logs "<a_szFunction> failed..." with the three and answers false.
bool OsStrArgumentsValid(const char* a_szFunction, const void* a_pvDst, uint32_t a_u32Size,
                         const void* a_pvSrc);

// Lower-case digits and letters of the radixes up to 36.
extern const char s_szFmtLower[];

// Writes the digits of a_u64Value in a radix of 2 to 36 backwards ending at a_pszEnd, taken from
// a_pszDigits (s_szFmtLower or an upper-case alphabet); returns the first digit.
char* OsFmtDigits(uint64_t a_u64Value, uint32_t a_u32Radix, const char* a_pszDigits,
                  char* a_pszEnd);
