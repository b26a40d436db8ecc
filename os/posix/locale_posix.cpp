// The user's language and measurement system from the locale variables, and the double-byte
// code pages through the C library's converters.
#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "os_plat.h"
#include "os_plat_locale_common.h"
#include "os_posix.h"

namespace
{

// ---- locale names ----

constexpr int32_t OS_POSIX_LANGID_ENGLISH_US = 0x0409;
// Longest locale name the layer reads; a longer value names no locale.
constexpr size_t OS_POSIX_LOCALE_NAME_SIZE = 64;

// Windows language identifiers by language code and territory; an empty territory gives the
// identifier for the language alone. Only languages of the layer's language table are listed:
// every other language ends in English anyway.
struct OsPosixLanguageId
{
    const char* szLanguage;
    const char* szTerritory;
    int32_t lLanguageId;
};

const OsPosixLanguageId c_aosposixlanguageid[] = {
    {"af", "", 0x0436},   {"sq", "", 0x041C},   {"ar", "", 0x0401},   {"ar", "IQ", 0x0801},
    {"ar", "EG", 0x0C01}, {"ar", "LY", 0x1001}, {"ar", "DZ", 0x1401}, {"ar", "MA", 0x1801},
    {"ar", "TN", 0x1C01}, {"ar", "OM", 0x2001}, {"ar", "YE", 0x2401}, {"ar", "SY", 0x2801},
    {"ar", "JO", 0x2C01}, {"ar", "LB", 0x3001}, {"ar", "KW", 0x3401}, {"ar", "AE", 0x3801},
    {"ar", "BH", 0x3C01}, {"ar", "QA", 0x4001}, {"as", "", 0x044D},   {"eu", "", 0x042D},
    {"bn", "", 0x0445},   {"bg", "", 0x0402},   {"be", "", 0x0423},   {"ca", "", 0x0403},
    {"zh", "", 0x0804},   {"zh", "TW", 0x0404}, {"zh", "HK", 0x0C04}, {"zh", "SG", 0x1004},
    {"zh", "MO", 0x1404}, {"hr", "", 0x041A},   {"cs", "", 0x0405},   {"da", "", 0x0406},
    {"nl", "", 0x0413},   {"nl", "BE", 0x0813}, {"en", "", 0x0409},   {"en", "GB", 0x0809},
    {"en", "AU", 0x0C09}, {"en", "CA", 0x1009}, {"en", "NZ", 0x1409}, {"en", "IE", 0x1809},
    {"en", "ZA", 0x1C09}, {"en", "JM", 0x2009}, {"en", "BZ", 0x2809}, {"en", "TT", 0x2C09},
    {"en", "ZW", 0x3009}, {"en", "PH", 0x3409}, {"en", "IN", 0x4009}, {"en", "MY", 0x4409},
    {"en", "SG", 0x4809}, {"et", "", 0x0425},   {"fo", "", 0x0438},   {"fa", "", 0x0429},
    {"fi", "", 0x040B},   {"fr", "", 0x040C},   {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C},
    {"fr", "CH", 0x100C}, {"fr", "LU", 0x140C}, {"fr", "MC", 0x180C}, {"de", "", 0x0407},
    {"de", "CH", 0x0807}, {"de", "AT", 0x0C07}, {"de", "LU", 0x1007}, {"de", "LI", 0x1407},
    {"el", "", 0x0408},   {"gu", "", 0x0447},   {"he", "", 0x040D},   {"hi", "", 0x0439},
    {"hu", "", 0x040E},   {"is", "", 0x040F},   {"id", "", 0x0421},   {"it", "", 0x0410},
    {"it", "CH", 0x0810}, {"ja", "", 0x0411},   {"kn", "", 0x044B},   {"ks", "", 0x0460},
    {"ko", "", 0x0412},   {"lv", "", 0x0426},   {"lt", "", 0x0427},   {"ml", "", 0x044C},
    {"mr", "", 0x044E},   {"nb", "", 0x0414},   {"no", "", 0x0414},   {"nn", "", 0x0814},
    {"or", "", 0x0448},   {"pl", "", 0x0415},   {"pt", "", 0x0416},   {"pt", "PT", 0x0816},
    {"pa", "", 0x0446},   {"ps", "", 0x0463},   {"ro", "", 0x0418},   {"ru", "", 0x0419},
    {"sr", "", 0x0C1A},   {"sk", "", 0x041B},   {"sl", "", 0x0424},   {"es", "", 0x0C0A},
    {"es", "MX", 0x080A}, {"es", "GT", 0x100A}, {"es", "CR", 0x140A}, {"es", "PA", 0x180A},
    {"es", "DO", 0x1C0A}, {"es", "VE", 0x200A}, {"es", "CO", 0x240A}, {"es", "PE", 0x280A},
    {"es", "AR", 0x2C0A}, {"es", "EC", 0x300A}, {"es", "CL", 0x340A}, {"es", "UY", 0x380A},
    {"es", "PY", 0x3C0A}, {"es", "BO", 0x400A}, {"es", "SV", 0x440A}, {"es", "HN", 0x480A},
    {"es", "NI", 0x4C0A}, {"es", "PR", 0x500A}, {"es", "US", 0x540A}, {"sv", "", 0x041D},
    {"sv", "FI", 0x081D}, {"ta", "", 0x0449},   {"te", "", 0x044A},   {"th", "", 0x041E},
    {"tr", "", 0x041F},   {"uk", "", 0x0422},   {"ur", "", 0x0420},   {"vi", "", 0x042A},
};
// Serbian written in Latin letters (the "@latin" modifier).
constexpr int32_t OS_POSIX_LANGID_SERBIAN_LATIN = 0x081A;

// The parts of a locale name language[_territory][.codeset][@modifier].
struct OsPosixLocaleName
{
    char szLanguage[8];
    char szTerritory[8];
    char szModifier[16];
};

// Copies the characters up to one of a_szStops (or the end) into a_szDst, changed to lower or
// upper case; false when they do not fit. *a_ppsz moves past the copied characters.
bool OsPosixLocalePart(const char** a_ppsz, const char* a_szStops, bool a_bUpper, char* a_szDst,
                       size_t a_sizeDst)
{
    size_t size = 0;
    const char* psz = *a_ppsz;
    while (*psz != '\0' && std::strchr(a_szStops, *psz) == nullptr)
    {
        if (size + 1 >= a_sizeDst)
        {
            return false;
        }
        char ch = *psz++;
        if (a_bUpper && ch >= 'a' && ch <= 'z')
        {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
        else if (!a_bUpper && ch >= 'A' && ch <= 'Z')
        {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
        a_szDst[size++] = ch;
    }
    a_szDst[size] = '\0';
    *a_ppsz = psz;
    return true;
}

bool OsPosixLocaleSplit(const char* a_szName, OsPosixLocaleName* a_pname)
{
    std::memset(a_pname, 0, sizeof(*a_pname));
    const char* psz = a_szName;
    if (!OsPosixLocalePart(&psz, "_.@", false, a_pname->szLanguage, sizeof(a_pname->szLanguage)))
    {
        return false;
    }
    if (*psz == '_')
    {
        ++psz;
        if (!OsPosixLocalePart(&psz, ".@", true, a_pname->szTerritory,
                               sizeof(a_pname->szTerritory)))
        {
            return false;
        }
    }
    psz = std::strchr(psz, '@');
    if (psz == nullptr)
    {
        return true;
    }
    ++psz;
    return OsPosixLocalePart(&psz, "", false, a_pname->szModifier, sizeof(a_pname->szModifier));
}

// The first of the variables that is set and not empty, as the C library picks the locale of a
// category. An empty result when none is set; a value too long for the buffer is refused as a
// whole (empty, true), so it decides but names no locale.
bool OsPosixLocaleVariable(const char* const* a_aszNames, size_t a_sizeNames, char* a_szDst,
                           size_t a_sizeDst)
{
    for (size_t s = 0; s < a_sizeNames; ++s)
    {
        size_t sizeLength = 0;
        if (!OsPlatEnvGet(a_aszNames[s], a_szDst, a_sizeDst, &sizeLength) || sizeLength == 0)
        {
            continue;
        }
        if (sizeLength >= a_sizeDst)
        {
            a_szDst[0] = '\0';
        }
        return true;
    }
    a_szDst[0] = '\0';
    return false;
}

int32_t OsPosixLanguageIdFromName(const char* a_szName)
{
    OsPosixLocaleName name;
    if (a_szName[0] == '\0' || !OsPosixLocaleSplit(a_szName, &name))
    {
        return OS_POSIX_LANGID_ENGLISH_US;
    }
    if (std::strcmp(name.szLanguage, "sr") == 0 && std::strcmp(name.szModifier, "latin") == 0)
    {
        return OS_POSIX_LANGID_SERBIAN_LATIN;
    }
    int32_t lLanguageOnly = OS_POSIX_LANGID_ENGLISH_US;
    for (const OsPosixLanguageId& id : c_aosposixlanguageid)
    {
        if (std::strcmp(id.szLanguage, name.szLanguage) != 0)
        {
            continue;
        }
        if (std::strcmp(id.szTerritory, name.szTerritory) == 0)
        {
            return id.lLanguageId;
        }
        if (id.szTerritory[0] == '\0')
        {
            lLanguageOnly = id.lLanguageId;
        }
    }
    return lLanguageOnly;
}

// The measurement system follows the territory: U.S. units in the few territories that use
// them, metric everywhere else and in the C locale. The locale files are not loaded: the C
// library would read LOCPATH from the environment outside the layer's lock.
char OsPosixMeasurementFromName(const char* a_szName)
{
    static const char* const c_aszUsTerritories[] = {"US", "LR", "MM"};
    OsPosixLocaleName name;
    if (a_szName[0] == '\0' || !OsPosixLocaleSplit(a_szName, &name))
    {
        return '0';
    }
    for (const char* szTerritory : c_aszUsTerritories)
    {
        if (std::strcmp(szTerritory, name.szTerritory) == 0)
        {
            return '1';
        }
    }
    return '0';
}

// ---- double-byte code pages ----

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const char c_szPosixUtf16[] = "UTF-16LE";
#else
const char c_szPosixUtf16[] = "UTF-16BE";
#endif

const iconv_t c_iconvNone = reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1));

// Records a_iError as the last system error and reports a failed conversion.
int32_t OsPosixConvertFail(int a_iError)
{
    errno = a_iError;
    OsPosixResult(false);
    return -1;
}

// Converters of the calling thread, opened on first use and closed when the thread ends:
// a converter carries state, so threads never share one.
class OsPosixIconvCache
{
public:
    OsPosixIconvCache()
    {
        for (size_t s = 0; s < OS_PLATDBCS_COUNT; ++s)
        {
            m_aiconv[s][0] = c_iconvNone;
            m_aiconv[s][1] = c_iconvNone;
        }
    }
    ~OsPosixIconvCache()
    {
        for (size_t s = 0; s < OS_PLATDBCS_COUNT; ++s)
        {
            for (iconv_t hiconv : m_aiconv[s])
            {
                if (hiconv != c_iconvNone)
                {
                    ::iconv_close(hiconv);
                }
            }
        }
    }
    OsPosixIconvCache(const OsPosixIconvCache&) = delete;
    OsPosixIconvCache& operator=(const OsPosixIconvCache&) = delete;

    // The converter from (a_bToUtf16) or to the page, in its initial state; c_iconvNone when
    // the system has none.
    iconv_t Get(const OsPlatDbcs& a_dbcs, size_t a_sizeIndex, bool a_bToUtf16)
    {
        iconv_t& hiconv = m_aiconv[a_sizeIndex][a_bToUtf16 ? 1 : 0];
        if (hiconv == c_iconvNone)
        {
            const char* szPage = a_dbcs.szName;
            hiconv = a_bToUtf16 ? ::iconv_open(c_szPosixUtf16, szPage)
                                : ::iconv_open(szPage, c_szPosixUtf16);
            return hiconv;
        }
        ::iconv(hiconv, nullptr, nullptr, nullptr, nullptr);
        return hiconv;
    }

private:
    iconv_t m_aiconv[OS_PLATDBCS_COUNT][2];
};

OsPosixIconvCache& OsPosixIconvThread()
{
    thread_local OsPosixIconvCache t_cache;
    return t_cache;
}

// UTF-16 units of a character without a mapping: a whole pair, else one unit.
size_t OsPosixUtf16BadLength(const char16_t* a_pw, size_t a_sizeLeft)
{
    const bool bHigh = a_pw[0] >= 0xD800 && a_pw[0] <= 0xDBFF;
    return bHigh && a_sizeLeft >= 2 && a_pw[1] >= 0xDC00 && a_pw[1] <= 0xDFFF ? 2 : 1;
}

} // namespace

int32_t OsPlatLocaleUiLanguage()
{
    static const char* const c_aszNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    char szName[OS_POSIX_LOCALE_NAME_SIZE];
    OsPosixLocaleVariable(c_aszNames, sizeof(c_aszNames) / sizeof(c_aszNames[0]), szName,
                          sizeof(szName));
    OsPosixResult(true);
    return OsPosixLanguageIdFromName(szName);
}

char OsPlatLocaleMeasurement()
{
    static const char* const c_aszNames[] = {"LC_ALL", "LC_MEASUREMENT", "LANG"};
    char szName[OS_POSIX_LOCALE_NAME_SIZE];
    OsPosixLocaleVariable(c_aszNames, sizeof(c_aszNames) / sizeof(c_aszNames[0]), szName,
                          sizeof(szName));
    OsPosixResult(true);
    return OsPosixMeasurementFromName(szName);
}

bool OsPlatLocaleDbcsAvailable(int32_t a_lCodePage)
{
    size_t sizeIndex = 0;
    const OsPlatDbcs* pdbcs = OsPlatDbcsFind(a_lCodePage, &sizeIndex);
    if (pdbcs == nullptr)
    {
        return false;
    }
    return OsPosixIconvThread().Get(*pdbcs, sizeIndex, true) != c_iconvNone;
}

int32_t OsPlatLocaleDbcsToUtf16(int32_t a_lCodePage, const char* a_pSrc, size_t a_sizeSrc,
                                char16_t* a_pwDst, size_t a_sizeDst)
{
    size_t sizeIndex = 0;
    const OsPlatDbcs* pdbcs = OsPlatDbcsFind(a_lCodePage, &sizeIndex);
    const iconv_t hiconv =
        pdbcs == nullptr ? c_iconvNone : OsPosixIconvThread().Get(*pdbcs, sizeIndex, true);
    if (hiconv == c_iconvNone || a_sizeDst > INT32_MAX)
    {
        return OsPosixConvertFail(EINVAL);
    }
    char* pIn = const_cast<char*>(a_pSrc);
    size_t sizeIn = a_sizeSrc;
    char* pOut = reinterpret_cast<char*>(a_pwDst);
    size_t sizeOut = a_sizeDst * sizeof(char16_t);
    while (sizeIn > 0)
    {
        if (::iconv(hiconv, &pIn, &sizeIn, &pOut, &sizeOut) != static_cast<size_t>(-1))
        {
            break;
        }
        if (errno != EILSEQ && errno != EINVAL)
        {
            return OsPosixConvertFail(errno);
        }
        if (sizeOut < sizeof(char16_t))
        {
            return OsPosixConvertFail(E2BIG);
        }
        const char16_t wch = u'?';
        std::memcpy(pOut, &wch, sizeof(wch));
        pOut += sizeof(wch);
        sizeOut -= sizeof(wch);
        const size_t sizeBad =
            OsPlatDbcsCharLength(*pdbcs, reinterpret_cast<const uint8_t*>(pIn), sizeIn);
        pIn += sizeBad;
        sizeIn -= sizeBad;
        ::iconv(hiconv, nullptr, nullptr, nullptr, nullptr);
    }
    OsPosixResult(true);
    return static_cast<int32_t>(a_sizeDst - sizeOut / sizeof(char16_t));
}

int32_t OsPlatLocaleDbcsFromUtf16(int32_t a_lCodePage, const char16_t* a_pwSrc, size_t a_sizeSrc,
                                  char* a_pDst, size_t a_sizeDst)
{
    size_t sizeIndex = 0;
    const OsPlatDbcs* pdbcs = OsPlatDbcsFind(a_lCodePage, &sizeIndex);
    const iconv_t hiconv =
        pdbcs == nullptr ? c_iconvNone : OsPosixIconvThread().Get(*pdbcs, sizeIndex, false);
    if (hiconv == c_iconvNone || a_sizeDst > INT32_MAX)
    {
        return OsPosixConvertFail(EINVAL);
    }
    char* pIn = reinterpret_cast<char*>(const_cast<char16_t*>(a_pwSrc));
    size_t sizeIn = a_sizeSrc * sizeof(char16_t);
    char* pOut = a_pDst;
    size_t sizeOut = a_sizeDst;
    while (sizeIn > 0)
    {
        if (::iconv(hiconv, &pIn, &sizeIn, &pOut, &sizeOut) != static_cast<size_t>(-1))
        {
            break;
        }
        if (errno != EILSEQ && errno != EINVAL)
        {
            return OsPosixConvertFail(errno);
        }
        if (sizeOut < 1)
        {
            return OsPosixConvertFail(E2BIG);
        }
        *pOut++ = '?';
        --sizeOut;
        // The converter stops on a unit boundary; the units left are whole.
        const size_t sizeBad = OsPosixUtf16BadLength(reinterpret_cast<const char16_t*>(pIn),
                                                     sizeIn / sizeof(char16_t));
        pIn += sizeBad * sizeof(char16_t);
        sizeIn -= sizeBad * sizeof(char16_t);
        ::iconv(hiconv, nullptr, nullptr, nullptr, nullptr);
    }
    OsPosixResult(true);
    return static_cast<int32_t>(a_sizeDst - sizeOut);
}
