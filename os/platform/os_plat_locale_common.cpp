// The double-byte code pages both layers convert.
#include "os_plat_locale_common.h"

namespace
{

// Tests bytes against two lead and two trail ranges per code page. OsPlatDbcsFind looks up a
// page's record, and OsPlatDbcsCharLength takes that record to measure one character at a time.
const OsPlatDbcs c_aosplatdbcs[OS_PLATDBCS_COUNT] = {
    {932, "CP932", 0x81, 0x9F, 0xE0, 0xFC, 0x40, 0x7E, 0x80, 0xFC},
    {936, "CP936", 0x81, 0xFE, 0x81, 0xFE, 0x40, 0x7E, 0x80, 0xFE},
    {949, "CP949", 0x81, 0xFE, 0x81, 0xFE, 0x41, 0x7A, 0x81, 0xFE},
    {950, "CP950", 0x81, 0xFE, 0x81, 0xFE, 0x40, 0x7E, 0xA1, 0xFE},
    {1361, "JOHAB", 0x84, 0xD3, 0xD8, 0xF9, 0x31, 0x7E, 0x81, 0xFE},
};

inline bool OsPlatInRange(uint8_t a_b, uint8_t a_bLow, uint8_t a_bHigh)
{
    return a_b >= a_bLow && a_b <= a_bHigh;
}

} // namespace

const OsPlatDbcs* OsPlatDbcsFind(int32_t a_lCodePage, size_t* a_psizeIndex)
{
    for (size_t s = 0; s < OS_PLATDBCS_COUNT; ++s)
    {
        if (c_aosplatdbcs[s].lCodePage == a_lCodePage)
        {
            *a_psizeIndex = s;
            return &c_aosplatdbcs[s];
        }
    }
    // *a_psizeIndex stays unwritten here, so it counts only with a non-null result.
    return nullptr;
}

size_t OsPlatDbcsCharLength(const OsPlatDbcs& a_dbcs, const uint8_t* a_pb, size_t a_sizeLeft)
{
    const bool bLead = OsPlatInRange(a_pb[0], a_dbcs.bLeadLow1, a_dbcs.bLeadHigh1) ||
                       OsPlatInRange(a_pb[0], a_dbcs.bLeadLow2, a_dbcs.bLeadHigh2);
    // A lead byte at the end of the text counts alone, and a_pb[1] is not read. Page 932: 0x81
    // 0x40 gives 2, while 0x81 0x20 gives 1.
    if (!bLead || a_sizeLeft < 2)
    {
        return 1;
    }
    const bool bTrail = OsPlatInRange(a_pb[1], a_dbcs.bTrailLow1, a_dbcs.bTrailHigh1) ||
                        OsPlatInRange(a_pb[1], a_dbcs.bTrailLow2, a_dbcs.bTrailHigh2);
    return bTrail ? 2 : 1;
}
