// Fuzzes the tag reader of the identity and hand-over texts, with value cleaning on its result:
// the first input byte picks the destination capacity, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "os_coscfg.h"
#include "os_cosxml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pbData, size_t a_sizeData)
{
    if (a_sizeData == 0)
    {
        return 0;
    }
    const uint32_t u32Size = 1 + a_pbData[0];
    std::vector<char> vchText(a_pbData + 1, a_pbData + a_sizeData);
    vchText.push_back('\0');
    // Exactly the capacity, so that a write past it is caught.
    std::vector<char> vchValue(u32Size);
    static const char* const c_aszTag[][2] = {
        {"<logfile>", "</logfile>"}, {"<a>", "</a>"}, {"<![CDATA[", "]]>"}};
    for (const auto& aszTag : c_aszTag)
    {
        OsXmlGetTagValue(vchText.data(), aszTag[0], aszTag[1], vchValue.data(), u32Size);
        if (std::memchr(vchValue.data(), '\0', u32Size) == nullptr)
        {
            __builtin_trap(); // the destination must always be terminated
        }
        OsCfgCleanValue(vchValue.data());
    }
    return 0;
}
