// UTF-8 <-> UTF-16: the codec of the layer. A leaf: it logs nothing and needs no other module,
// so both the modules and the platform layers use it.
#pragma once

#include <cstddef>
#include <cstdint>
// Ill-formed input is never refused: every maximal ill-formed UTF-8 subsequence and every lone
// surrogate becomes U+FFFD. A surrogate pair is never split.

constexpr uint32_t OS_UTF_REPLACEMENT = 0xFFFD;

// Converts a_lSrcBytes bytes of a_szSrc (-1: up to its terminator) to UTF-16. Returns the units
// written, terminator not counted; with a null destination, the units the text needs. The
// destination is always terminated, so it needs one unit more than the result. -1 when the
// source is null or the text and its terminator do not fit (the destination is then empty).
int32_t OsUtf8ToUtf16(char16_t* a_wszDst, uint32_t a_u32DstUnits, const char* a_szSrc,
                      int32_t a_lSrcBytes);
// The reverse: a_lSrcUnits units of a_wszSrc (-1: up to its terminator) to UTF-8 bytes.
int32_t OsUtf16ToUtf8(char* a_szDst, uint32_t a_u32DstBytes, const char16_t* a_wszSrc,
                      int32_t a_lSrcUnits);

// One character at a time. The readers take at least one element (a_sizeAvail >= 1), return the
// code point (U+FFFD for ill-formed input) and store the elements used in *a_pu32Used.
uint32_t OsUtf8Next(const char* a_psz, size_t a_sizeAvail, uint32_t* a_pu32Used);
uint32_t OsUtf16Next(const char16_t* a_pwsz, size_t a_sizeAvail, uint32_t* a_pu32Used);
// The writers store a valid code point (not a surrogate) and return the elements written.
uint32_t OsUtf8Put(uint32_t a_u32CodePoint, char* a_psz);
uint32_t OsUtf16Put(uint32_t a_u32CodePoint, char16_t* a_pwsz);

inline uint32_t OsUtf8Units(uint32_t a_u32CodePoint)
{
    return a_u32CodePoint < 0x80      ? 1
           : a_u32CodePoint < 0x800   ? 2
           : a_u32CodePoint < 0x10000 ? 3
                                      : 4;
}

inline uint32_t OsUtf16Units(uint32_t a_u32CodePoint)
{
    return a_u32CodePoint < 0x10000 ? 1 : 2;
}
