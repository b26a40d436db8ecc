// Private helpers of the text conversions: block loads and the common failure and result shapes.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint64_t OS_UTF_HIGHBITS = 0x8080808080808080ull;

// True when the next eight bytes are all ASCII.
inline bool OsUtfAscii8(const uint8_t* a_pb)
{
    uint64_t u64;
    std::memcpy(&u64, a_pb, sizeof(u64));
    return (u64 & OS_UTF_HIGHBITS) == 0;
}

// Four units a step, each read only after the one before it was not the terminator.
inline size_t OsUtf16Length(const char16_t* a_pwsz)
{
    const char16_t* pwsz = a_pwsz;
    for (;; pwsz += 4)
    {
        if (pwsz[0] == 0)
        {
            break;
        }
        if (pwsz[1] == 0)
        {
            return static_cast<size_t>(pwsz + 1 - a_pwsz);
        }
        if (pwsz[2] == 0)
        {
            return static_cast<size_t>(pwsz + 2 - a_pwsz);
        }
        if (pwsz[3] == 0)
        {
            return static_cast<size_t>(pwsz + 3 - a_pwsz);
        }
    }
    return static_cast<size_t>(pwsz - a_pwsz);
}

// Empties the destination (when there is one) and reports failure.
template <typename CharT> int32_t OsUtfFail(CharT* a_pDst, uint32_t a_u32DstUnits)
{
    if (a_pDst != nullptr && a_u32DstUnits != 0)
    {
        a_pDst[0] = 0;
    }
    return -1;
}

inline int32_t OsUtfResult(size_t a_sizeUnits)
{
    return a_sizeUnits > static_cast<size_t>(INT32_MAX) ? -1 : static_cast<int32_t>(a_sizeUnits);
}

constexpr uint64_t OS_UTF_HIGHUNITS = 0xFF80FF80FF80FF80ull;

// Eight bytes, or four UTF-16 units, as one little-endian number whatever the machine's byte
// order (the compiler makes it one load where the order matches).
inline uint64_t OsUtfLoad8(const uint8_t* a_pb)
{
    return static_cast<uint64_t>(a_pb[0]) | static_cast<uint64_t>(a_pb[1]) << 8 |
           static_cast<uint64_t>(a_pb[2]) << 16 | static_cast<uint64_t>(a_pb[3]) << 24 |
           static_cast<uint64_t>(a_pb[4]) << 32 | static_cast<uint64_t>(a_pb[5]) << 40 |
           static_cast<uint64_t>(a_pb[6]) << 48 | static_cast<uint64_t>(a_pb[7]) << 56;
}

inline uint64_t OsUtfLoad4(const char16_t* a_pwsz)
{
    return static_cast<uint64_t>(a_pwsz[0]) | static_cast<uint64_t>(a_pwsz[1]) << 16 |
           static_cast<uint64_t>(a_pwsz[2]) << 32 | static_cast<uint64_t>(a_pwsz[3]) << 48;
}

// Four bytes as one little-endian number, as OsUtfLoad8.
inline uint32_t OsUtfLoad4(const uint8_t* a_pb)
{
    return static_cast<uint32_t>(a_pb[0]) | static_cast<uint32_t>(a_pb[1]) << 8 |
           static_cast<uint32_t>(a_pb[2]) << 16 | static_cast<uint32_t>(a_pb[3]) << 24;
}
