// Shared by both platform layers, section "locale": the double-byte code pages the layers
// convert and the length of their characters. Platform-free and without system calls; for the
// layers only.
#pragma once

#include <cstddef>
#include <cstdint>

// A double-byte code page: its lead bytes, and the trail bytes a lead byte takes with it when
// the pair has no mapping.
struct OsPlatDbcs
{
    int32_t lCodePage;
    const char* szName; // the page's name as character-set converters know it
    uint8_t bLeadLow1, bLeadHigh1, bLeadLow2, bLeadHigh2;
    uint8_t bTrailLow1, bTrailHigh1, bTrailLow2, bTrailHigh2;
};
// How many pages the table holds: 932, 936, 949, 950 and 1361.
constexpr size_t OS_PLATDBCS_COUNT = 5;

// The page's record and its place in the table (0 to OS_PLATDBCS_COUNT - 1); null for a page
// that is not converted.
const OsPlatDbcs* OsPlatDbcsFind(int32_t a_lCodePage, size_t* a_psizeIndex);
// Bytes of the code-page character at a_pb (a_sizeLeft of them left): a lead byte takes a valid
// trail byte with it, so a pair without a mapping becomes one '?' and its trail byte is not read
// as a character of its own.
size_t OsPlatDbcsCharLength(const OsPlatDbcs& a_dbcs, const uint8_t* a_pb, size_t a_sizeLeft);
