// Tag values of the layer's XML-like texts.
#include "os_cosxml.h"

#include <cstring>

namespace
{

const char c_szCdataOpen[] = "<![CDATA[";
const char c_szCdataClose[] = "]]>";

} // namespace

// Plain substring search: the value runs from the first opening tag to the first closing tag after
// it, so nesting is not tracked and entities stay undecoded.
EOSSTS OsXmlGetTagValue(const char* a_szText, const char* a_szOpen, const char* a_szClose,
                        char* a_szDst, uint32_t a_u32Size)
{
    if (a_szDst == nullptr || a_u32Size == 0)
    {
        return OS_STS_BADARG;
    }
    // Emptied before the remaining checks, so every later failure leaves an empty string.
    a_szDst[0] = '\0';
    if (a_szText == nullptr || a_szOpen == nullptr || a_szClose == nullptr || a_szOpen[0] == '\0' ||
        a_szClose[0] == '\0')
    {
        return OS_STS_BADARG;
    }
    const char* szOpen = std::strstr(a_szText, a_szOpen);
    if (szOpen == nullptr)
    {
        return OS_STS_NOTFOUND;
    }
    const char* szValue = szOpen + std::strlen(a_szOpen);
    const char* szEnd = std::strstr(szValue, a_szClose);
    if (szEnd == nullptr)
    {
        return OS_STS_NOTFOUND;
    }
    // A CDATA section loses its wrapper; its closing is dropped only when it is really there.
    const size_t sizeCdataOpen = sizeof(c_szCdataOpen) - 1;
    const size_t sizeCdataClose = sizeof(c_szCdataClose) - 1;
    if (std::strncmp(szValue, c_szCdataOpen, sizeCdataOpen) == 0)
    {
        szValue += sizeCdataOpen;
        // The length test keeps the look back inside the value: "<![CDATA[x]]>" leaves four
        // characters here, and dropping three yields "x".
        if (szEnd - szValue >= static_cast<ptrdiff_t>(sizeCdataClose) &&
            std::strncmp(szEnd - sizeCdataClose, c_szCdataClose, sizeCdataClose) == 0)
        {
            szEnd -= sizeCdataClose;
        }
    }
    // An empty value succeeds; an end before the start, possible if the closing text matches
    // inside the CDATA opening, would wrap the unsigned size below.
    if (szEnd <= szValue)
    {
        return OS_STS_SUCCESS;
    }
    const size_t sizeValue = static_cast<size_t>(szEnd - szValue);
    // Equality fails too, as the terminator needs a byte: eight characters need a size of nine.
    if (sizeValue >= a_u32Size)
    {
        return OS_STS_NOMEMORY;
    }
    std::memcpy(a_szDst, szValue, sizeValue);
    a_szDst[sizeValue] = '\0';
    return OS_STS_SUCCESS;
}
