/*
 * Turns the memory manager's log text and counters into values a test can compare. Lines are
 * picked by a needle, and a single match is then cut down to its message.
 */
#include "os_testcosmem.h"

#include "os_cosstring.h"

std::string OsTestPtr(const void* a_pv)
{
    char sz[32];
    SStrPrintf(sz, sizeof(sz), "%p", a_pv);
    return sz;
}

std::vector<std::string> OsTestLinesWith(const std::string& a_strText,
                                         const std::string& a_strNeedle)
{
    std::vector<std::string> vstr;
    size_t sizeStart = 0;
    while (sizeStart < a_strText.size())
    {
        size_t sizeEnd = a_strText.find("\r\n", sizeStart);
        // A last line without CR LF runs to the end of the text; sizeStart then lands past it and
        // the loop stops.
        sizeEnd = sizeEnd == std::string::npos ? a_strText.size() : sizeEnd;
        const std::string strLine = a_strText.substr(sizeStart, sizeEnd - sizeStart);
        if (strLine.find(a_strNeedle) != std::string::npos)
        {
            vstr.push_back(strLine);
        }
        sizeStart = sizeEnd + 2;
    }
    return vstr;
}

std::string OsTestMessageOf(const std::string& a_strText, const std::string& a_strNeedle)
{
    const std::vector<std::string> vstr = OsTestLinesWith(a_strText, a_strNeedle);
    // Several matches give the empty text just as none does, so a message logged twice also fails
    // a comparison.
    if (vstr.size() != 1)
    {
        return "";
    }
    const size_t sizeAt = vstr[0].find("mem>>> ");
    return sizeAt == std::string::npos ? vstr[0] : vstr[0].substr(sizeAt);
}

void OsTestExpectCounters(const OsMemCounters& a_counters, uint32_t a_u32Alloc, uint32_t a_u32Free,
                          int32_t a_lCurrent, uint32_t a_u32Bytes)
{
    // EXPECT rather than ASSERT, so one call reports every counter that differs.
    EXPECT_EQ(a_u32Alloc, a_counters.u32AllocCount);
    EXPECT_EQ(a_u32Free, a_counters.u32FreeCount);
    EXPECT_EQ(a_lCurrent, a_counters.lCurrentCount);
    EXPECT_EQ(a_u32Bytes, a_counters.u32CurrentBytes);
}
