// Languages of the layer and text conversion.
#include "os_coslocale.h"

#include <cstdlib>
#include <cstring>

#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_cossync.h"
#include "os_utfblock.h"
#include "os_plat.h"

COsLocale* s_poslocale = nullptr;

namespace
{

// ---- the language table ----

struct OsLanguageLookup
{
    int32_t lCanonical;             // the row the layer really uses; OS_LANGUAGE_END ends the table
    const char* szName;             // L_ll_ccc
    int32_t lLanguageId;            // Windows language identifier, 0x270F where there is none
    int32_t lCodePage;              // ANSI code page of narrow text in this language
    const char* szTwainCapLanguage; // name of the TWAIN language constant
    const char* szRuntimeLanguage;  // name for the runtime's locale functions, ??? where none
    const char* szCountry;          // three-letter country code, ??? where none
};

// Every language lookup of the layer reads this one table.
constexpr OsLanguageLookup s_oslanguagelookup[] = {
    {0, "", 0, 0, "0", "0", "0"},                                                            // 0
    {1, "", 0, 0, "0", "0", "0"},                                                            // 1
    {49, "L_AF_XXX", 0x0036, 1252, "TWLG_AFRIKAANS", "???", "???"},                          // 2
    {49, "L_SQ_ALB", 0x001C, 1250, "TWLG_ALBANIA", "???", "???"},                            // 3
    {49, "L_AR_XXX", 0x0001, 1256, "TWLG_ARABIC", "???", "???"},                             // 4
    {49, "L_AR_DZA", 0x1401, 1256, "TWLG_ARABIC_ALGERIA", "???", "???"},                     // 5
    {49, "L_AR_BHR", 0x3C01, 1256, "TWLG_ARABIC_BAHRAIN", "???", "???"},                     // 6
    {49, "L_AR_EGY", 0x0C01, 1256, "TWLG_ARABIC_EGYPT", "???", "???"},                       // 7
    {49, "L_AR_IRQ", 0x0801, 1256, "TWLG_ARABIC_IRAQ", "???", "???"},                        // 8
    {49, "L_AR_JOR", 0x2C01, 1256, "TWLG_ARABIC_JORDAN", "???", "???"},                      // 9
    {49, "L_AR_KWT", 0x3401, 1256, "TWLG_ARABIC_KUWAIT", "???", "???"},                      // 10
    {49, "L_AR_LBN", 0x3001, 1256, "TWLG_ARABIC_LEBANON", "???", "???"},                     // 11
    {49, "L_AR_LBY", 0x1001, 1256, "TWLG_ARABIC_LIBYA", "???", "???"},                       // 12
    {49, "L_AR_MAR", 0x1801, 1256, "TWLG_ARABIC_MOROCCO", "???", "???"},                     // 13
    {49, "L_AR_OMN", 0x2001, 1256, "TWLG_ARABIC_OMAN", "???", "???"},                        // 14
    {49, "L_AR_QAT", 0x4001, 1256, "TWLG_ARABIC_QATAR", "???", "???"},                       // 15
    {49, "L_AR_SAU", 0x0401, 1256, "TWLG_ARABIC_SAUDIARABIA", "???", "???"},                 // 16
    {49, "L_AR_SYR", 0x2801, 1256, "TWLG_ARABIC_SYRIA", "???", "???"},                       // 17
    {49, "L_AR_TUN", 0x1C01, 1256, "TWLG_ARABIC_TUNISIA", "???", "???"},                     // 18
    {49, "L_AR_ARE", 0x3801, 1256, "TWLG_ARABIC_UAE", "???", "???"},                         // 19
    {49, "L_AR_YEM", 0x2401, 1256, "TWLG_ARABIC_YEMEN", "???", "???"},                       // 20
    {49, "L_EU_ZZZ", 0x004D, 1252, "TWLG_ASSAMESE", "???", "???"},                           // 21
    {49, "L_EU_XXX", 0x002D, 1252, "TWLG_BASQUE", "???", "???"},                             // 22
    {49, "L_EU_ZZZ", 0x0045, 1252, "TWLG_BENGALI", "???", "???"},                            // 23
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_BIHARI", "???", "???"},                             // 24
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_BODO", "???", "???"},                               // 25
    {49, "L_BG_BGR", 0x0002, 1251, "TWLG_BULGARIAN", "???", "???"},                          // 26
    {49, "L_XX_XXX", 0x0023, 1251, "TWLG_BELARUSIAN", "???", "???"},                         // 27
    {49, "L_CA_XXX", 0x0003, 1252, "TWLG_CATALAN", "???", "???"},                            // 28
    {29, "L_CH_CHN", 0x0004, 936, "TWLG_CHINESE", "chinese-simplified", "chn"},              // 29
    {34, "L_CH_HKG", 0x0C04, 950, "TWLG_CHINESE_HONGKONG", "chinese-traditional", "twn"},    // 30
    {29, "L_CH_PRC", 0x0804, 936, "TWLG_CHINESE_PRC", "chinese-simplified", "chn"},          // 31
    {29, "L_CH_CHN", 0x0804, 936, "TWLG_CHINESE_SIMPLIFIED", "chinese-simplified", "chn"},   // 32
    {29, "L_CH_SGP", 0x1004, 936, "TWLG_CHINESE_SINGAPORE", "chinese-simplified", "sgp"},    // 33
    {34, "L_CH_TWN", 0x0404, 950, "TWLG_CHINESE_TAIWAN", "chinese-traditional", "twn"},      // 34
    {34, "L_CH_TWN", 0x0404, 950, "TWLG_CHINESE_TRADITIONAL", "chinese-traditional", "twn"}, // 35
    {49, "L_HR_HRV", 0x001A, 1250, "TWLG_CROATIA", "???", "???"},                            // 36
    {37, "L_CS_CZE", 0x0405, 1250, "TWLG_CZECH", "czech", "cze"},                            // 37
    {49, "L_DA_DNK", 0x0006, 1252, "TWLG_DANISH", "danish", "dnk"},                          // 38
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_DOGRI", "???", "???"},                              // 39
    {40, "L_NL_NLD", 0x0413, 1252, "TWLG_DUTCH", "dutch", "nld"},                            // 40
    {40, "L_NL_BEL", 0x0813, 1252, "TWLG_DUTCH_BELGIAN", "dutch", "bel"},                    // 41
    {49, "L_EN_USA", 0x0009, 1252, "TWLG_ENGLISH", "english", "???"},                        // 42
    {49, "L_EN_AUS", 0x0C09, 1252, "TWLG_ENGLISH_AUSTRALIAN", "english", "aus"},             // 43
    {49, "L_EN_CAN", 0x1009, 1252, "TWLG_ENGLISH_CANADIAN", "english", "can"},               // 44
    {49, "L_EN_IRL", 0x1809, 1252, "TWLG_ENGLISH_IRELAND", "english", "irl"},                // 45
    {49, "L_EN_NZL", 0x1409, 1252, "TWLG_ENGLISH_NEWZEALAND", "english", "nzl"},             // 46
    {49, "L_EN_ZAF", 0x1C09, 1252, "TWLG_ENGLISH_SOUTHAFRICA", "english", "zaf"},            // 47
    {49, "L_EN_GBR", 0x0809, 1252, "TWLG_ENGLISH_UK", "english", "gbr"},                     // 48
    {49, "L_EN_USA", 0x0409, 1252, "TWLG_ENGLISH_USA", "english", "usa"},                    // 49
    {49, "L_ET_EST", 0x0025, 1257, "TWLG_ESTONIAN", "???", "est"},                           // 50
    {49, "L_FO_FRO", 0x0038, 1250, "TWLG_FAEROESE", "???", "???"},                           // 51
    {49, "L_XX_XXX", 0x0029, 1256, "TWLG_FARSI", "???", "???"},                              // 52
    {49, "L_FI_FIN", 0x000B, 1252, "TWLG_FINNISH", "finnish", "fin"},                        // 53
    {54, "L_FR_FRA", 0x040C, 1252, "TWLG_FRENCH", "french", "fra"},                          // 54
    {54, "L_FR_BEL", 0x080C, 1252, "TWLG_FRENCH_BELGIAN", "french-belgian", "bel"},          // 55
    {54, "L_FR_CAN", 0x0C0C, 1252, "TWLG_FRENCH_CANADIAN", "french-canadian", "can"},        // 56
    {54, "L_FR_LUX", 0x140C, 1252, "TWLG_FRENCH_LUXEMBOURG", "french", "lux"},               // 57
    {54, "L_FR_CHE", 0x100C, 1252, "TWLG_FRENCH_SWISS", "french-swiss", "che"},              // 58
    {59, "L_DE_DEU", 0x0407, 1252, "TWLG_GERMAN", "german", "deu"},                          // 59
    {59, "L_DE_AUT", 0x0C07, 1252, "TWLG_GERMAN_AUSTRIAN", "german-austrian", "aut"},        // 60
    {59, "L_DE_LIE", 0x1407, 1252, "TWLG_GERMAN_LIECHTENSTEIN", "german", "lie"},            // 61
    {59, "L_DE_LUX", 0x1007, 1252, "TWLG_GERMAN_LUXEMBOURG", "german", "lux"},               // 62
    {59, "L_DE_CHE", 0x0807, 1252, "TWLG_GERMAN_SWISS", "german-swiss", "che"},              // 63
    {64, "L_EL_GRC", 0x0408, 1253, "TWLG_GREEK", "greek", "grc"},                            // 64
    {49, "L_EU_ZZZ", 0x0047, 1252, "TWLG_GUJARATI", "???", "???"},                           // 65
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_HARYANVI", "???", "???"},                           // 66
    {49, "L_HE_ISR", 0x000D, 1255, "TWLG_HEBREW", "???", "???"},                             // 67
    {49, "L_EU_ZZZ", 0x0039, 1252, "TWLG_HINDI", "???", "???"},                              // 68
    {49, "L_HU_HUN", 0x000E, 1250, "TWLG_HUNGARIAN", "hungarian", "hun"},                    // 69
    {49, "L_IS_ISL", 0x000F, 1252, "TWLG_ICELANDIC", "icelandic", "isl"},                    // 70
    {49, "L_ID_IDN", 0x0021, 1252, "TWLG_INDONESIAN", "???", "???"},                         // 71
    {72, "L_IT_ITA", 0x0410, 1252, "TWLG_ITALIAN", "italian", "ita"},                        // 72
    {72, "L_IT_CHE", 0x0810, 1252, "TWLG_ITALIAN_SWISS", "italian-swiss", "che"},            // 73
    {74, "L_JA_JPN", 0x0411, 932, "TWLG_JAPANESE", "japanese", "jpn"},                       // 74
    {49, "L_EU_ZZZ", 0x004B, 1252, "TWLG_KANNADA", "???", "???"},                            // 75
    {49, "L_EU_ZZZ", 0x0060, 1252, "TWLG_KASHMIRI", "???", "???"},                           // 76
    {77, "L_KO_KOR", 0x0412, 949, "TWLG_KOREAN", "korean", "kor"},                           // 77
    {49, "L_KO_XXX", 0x0412, 1361, "TWLG_KOREAN_JOHAB", "korean", "???"},                    // 78
    {49, "L_LV_LVA", 0x0026, 1257, "TWLG_LATVIAN", "???", "???"},                            // 79
    {49, "L_LT_LTU", 0x0027, 1257, "TWLG_LITHUANIAN", "???", "???"},                         // 80
    {49, "L_EU_ZZZ", 0x004C, 1252, "TWLG_MALAYALAM", "???", "???"},                          // 81
    {49, "L_EU_ZZZ", 0x004E, 1252, "TWLG_MARATHI", "???", "???"},                            // 82
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_MARWARI", "???", "???"},                            // 83
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_MEGHALAYAN", "???", "???"},                         // 84
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_MIZO", "???", "???"},                               // 85
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_NAGA", "???", "???"},                               // 86
    {49, "L_NO_NOR", 0x0014, 1252, "TWLG_NORWEGIAN", "norwegian", "nor"},                    // 87
    {49, "L_NB_NOR", 0x0414, 1252, "TWLG_NORWEGIAN_BOKMAL", "norwegian-bokmal", "nor"},      // 88
    {49, "L_NN_NOR", 0x0814, 1252, "TWLG_NORWEGIAN_NYNORSK", "norwegian-nynorsk", "nor"},    // 89
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_ORISSI", "???", "???"},                             // 90
    {91, "L_PL_POL", 0x0015, 1250, "TWLG_POLISH", "polish", "pol"},                          // 91
    {92, "L_PT_PRT", 0x0816, 1250, "TWLG_PORTUGUESE", "portuguese", "prt"},                  // 92
    {93, "L_PT_BRA", 0x0416, 1252, "TWLG_PORTUGUESE_BRAZIL", "portuguese-brazil", "bra"},    // 93
    {49, "L_EU_ZZZ", 0x0046, 1252, "TWLG_PUNJABI", "???", "???"},                            // 94
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_PUSHTU", "???", "???"},                             // 95
    {49, "L_RO_ROU", 0x0018, 1250, "TWLG_ROMANIAN", "???", "???"},                           // 96
    {97, "L_RU_RUS", 0x0419, 1251, "TWLG_RUSSIAN", "russian", "rus"},                        // 97
    {49, "L_EU_ZZZ", 0x0C1A, 1252, "TWLG_SERBIAN_CYRILLIC", "???", "???"},                   // 98
    {49, "L_SR_YUG", 0x081A, 1250, "TWLG_SERBIAN_LATIN", "???", "???"},                      // 99
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_SIKKIMI", "???", "???"},                            // 100
    {49, "L_SK_SVK", 0x001B, 1250, "TWLG_SLOVAK", "slovak", "svk"},                          // 101
    {49, "L_SL_SVN", 0x0024, 1250, "TWLG_SLOVENIAN", "???", "???"},                          // 102
    {103, "L_ES_ESP", 0x040A, 1252, "TWLG_SPANISH", "spanish", "esp"},                       // 103
    {103, "L_ES_MEX", 0x080A, 1252, "TWLG_SPANISH_MEXICAN", "spanish-mexican", "mex"},       // 104
    {103, "L_ES_ESP", 0x0C0A, 1252, "TWLG_SPANISH_MODERN", "spanish-modern", "esp"},         // 105
    {49, "L_SV_SWE", 0x041D, 1252, "TWLG_SWEDISH", "swedish", "swe"},                        // 106
    {49, "L_EU_ZZZ", 0x081D, 1252, "TWLG_SWEDISH_FINLAND", "swedish", "???"},                // 107
    {49, "L_EU_ZZZ", 0x0049, 1252, "TWLG_TAMIL", "???", "???"},                              // 108
    {49, "L_EU_ZZZ", 0x004A, 1252, "TWLG_TELUGU", "???", "???"},                             // 109
    {49, "L_TH_THA", 0x001E, 874, "TWLG_THAI", "???", "???"},                                // 110
    {49, "L_EU_ZZZ", 0x270F, 1252, "TWLG_TRIPURI", "???", "???"},                            // 111
    {112, "L_TR_TUR", 0x041F, 1254, "TWLG_TURKISH", "turkish", "tur"},                       // 112
    {49, "L_UK_UKR", 0x0022, 1251, "TWLG_UKRANIAN", "???", "???"},                           // 113
    {49, "L_EU_ZZZ", 0x0020, 1252, "TWLG_URDU", "???", "???"},                               // 114
    {49, "L_EU_ZZZ", 0x002A, 1252, "TWLG_VIETNAMESE", "???", "???"},                         // 115
    {116, "", 0, 0, "", "", ""},                                                             // 116
};

constexpr int32_t OS_LANGUAGE_ROWS = sizeof(s_oslanguagelookup) / sizeof(s_oslanguagelookup[0]);
static_assert(OS_LANGUAGE_ROWS == OS_LANGUAGE_END + 1, "one row per EOSLANGUAGE value");
static_assert(s_oslanguagelookup[OS_LANGUAGE_END].lCanonical == OS_LANGUAGE_END,
              "the last row ends the table");

constexpr int32_t OS_LANGUAGE_JAPANESE = 74;
constexpr uint32_t OS_LANGUAGE_NAME_SIZE = 16;  // "L_" and a short name of up to 13 characters
constexpr uint32_t OS_LANGUAGE_SHORT_SIZE = 32; // the short name GetSupportedName returns

inline bool OsLanguageValid(int32_t a_lLanguage)
{
    return a_lLanguage >= 0 && a_lLanguage <= OS_LANGUAGE_LAST;
}

// The first row of each lookup. Row 1 stands for automatic detection and carries no language
// data (an empty name, identifier 0, "0" as TWAIN name), so lookups by a field start after it.
constexpr int32_t OS_LANGUAGE_FIRST = OS_LANGUAGE_AUTO + 1;

inline bool OsLanguageInTable(int32_t a_lLanguage)
{
    return s_oslanguagelookup[a_lLanguage].lCanonical != OS_LANGUAGE_END;
}

// The short name of a row: its name without "L_".
inline const char* OsLanguageShortName(int32_t a_lLanguage)
{
    const char* szName = s_oslanguagelookup[a_lLanguage].szName;
    return szName[0] == '\0' ? szName : szName + 2;
}

void OsLanguageTrace(int32_t a_lLanguage, int32_t a_lLanguageId)
{
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "s_oslanguagelookup[%d]: lLanguageId=0x%x szTwainCapLanguage=<%s>",
               a_lLanguage, static_cast<uint32_t>(a_lLanguageId),
               s_oslanguagelookup[a_lLanguage].szTwainCapLanguage);
}

// The row of the user's interface language: its identifier in full, else its primary language
// (the low 8 bits), else English (United States).
EOSLANGUAGE OsLanguageDetect()
{
    const int32_t lUiLanguage = OsPlatLocaleUiLanguage();
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "GetUserDefaultUILanguage=0x%x",
               static_cast<uint32_t>(lUiLanguage));
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Pass #1...primary and sublanguage");
    for (int32_t l = OS_LANGUAGE_FIRST; OsLanguageInTable(l); ++l)
    {
        const int32_t lLanguageId = s_oslanguagelookup[l].lLanguageId;
        OsLanguageTrace(l, lLanguageId);
        if (lLanguageId == lUiLanguage)
        {
            return static_cast<EOSLANGUAGE>(l);
        }
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Pass #2...primary only");
    for (int32_t l = OS_LANGUAGE_FIRST; OsLanguageInTable(l); ++l)
    {
        const int32_t lPrimary = s_oslanguagelookup[l].lLanguageId & 0xFF;
        OsLanguageTrace(l, lPrimary);
        if (lPrimary == (lUiLanguage & 0xFF))
        {
            return static_cast<EOSLANGUAGE>(l);
        }
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "We don't natively support this language, going to english...");
    return OS_LANGUAGE_ENGLISH_UNITED_STATES;
}

} // namespace

COsLocale::COsLocale() : m_eoslanguage(OS_LANGUAGE_ENGLISH_UNITED_STATES)
{
    s_poslocale = this;
}

COsLocale::~COsLocale()
{
    if (s_poslocale == this)
    {
        s_poslocale = nullptr;
    }
}

// ---- code pages <-> UTF-16 ----

namespace
{

// Characters of the bytes 0x80 to 0xFF of the single-byte code pages; 0 marks a byte without
// one. Bytes below 0x80 are ASCII in every page. These follow the pages' standard mappings
// without best-fit additions.
constexpr uint16_t c_au16Cp874[128] = {
    0x20AC, 0x0000, 0x0000, 0x0000, 0x0000, 0x2026, 0x0000, 0x0000, // 0x80
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, // 0x88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, // 0x98
    0x00A0, 0x0E01, 0x0E02, 0x0E03, 0x0E04, 0x0E05, 0x0E06, 0x0E07, // 0xA0
    0x0E08, 0x0E09, 0x0E0A, 0x0E0B, 0x0E0C, 0x0E0D, 0x0E0E, 0x0E0F, // 0xA8
    0x0E10, 0x0E11, 0x0E12, 0x0E13, 0x0E14, 0x0E15, 0x0E16, 0x0E17, // 0xB0
    0x0E18, 0x0E19, 0x0E1A, 0x0E1B, 0x0E1C, 0x0E1D, 0x0E1E, 0x0E1F, // 0xB8
    0x0E20, 0x0E21, 0x0E22, 0x0E23, 0x0E24, 0x0E25, 0x0E26, 0x0E27, // 0xC0
    0x0E28, 0x0E29, 0x0E2A, 0x0E2B, 0x0E2C, 0x0E2D, 0x0E2E, 0x0E2F, // 0xC8
    0x0E30, 0x0E31, 0x0E32, 0x0E33, 0x0E34, 0x0E35, 0x0E36, 0x0E37, // 0xD0
    0x0E38, 0x0E39, 0x0E3A, 0x0000, 0x0000, 0x0000, 0x0000, 0x0E3F, // 0xD8
    0x0E40, 0x0E41, 0x0E42, 0x0E43, 0x0E44, 0x0E45, 0x0E46, 0x0E47, // 0xE0
    0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E4D, 0x0E4E, 0x0E4F, // 0xE8
    0x0E50, 0x0E51, 0x0E52, 0x0E53, 0x0E54, 0x0E55, 0x0E56, 0x0E57, // 0xF0
    0x0E58, 0x0E59, 0x0E5A, 0x0E5B, 0x0000, 0x0000, 0x0000, 0x0000, // 0xF8
};
constexpr uint16_t c_au16Cp1250[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 0x88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // 0xF8
};
constexpr uint16_t c_au16Cp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // 0xF8
};
constexpr uint16_t c_au16Cp1252[128] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000, // 0x88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178, // 0x98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // 0xA8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // 0xB8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // 0xC0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // 0xC8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // 0xD0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, // 0xD8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // 0xE0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // 0xE8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // 0xF0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, // 0xF8
};
constexpr uint16_t c_au16Cp1253[128] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x0000, 0x2030, 0x0000, 0x2039, 0x0000, 0x0000, 0x0000, 0x0000, // 0x88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0000, 0x2122, 0x0000, 0x203A, 0x0000, 0x0000, 0x0000, 0x0000, // 0x98
    0x00A0, 0x0385, 0x0386, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x0000, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015, // 0xA8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F, // 0xB8
    0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, // 0xC0
    0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F, // 0xC8
    0x03A0, 0x03A1, 0x0000, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, // 0xD0
    0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF, // 0xD8
    0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, // 0xE0
    0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, // 0xE8
    0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7, // 0xF0
    0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0x0000, // 0xF8
};
constexpr uint16_t c_au16Cp1254[128] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x0000, 0x0000, // 0x88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x0000, 0x0178, // 0x98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // 0xA8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // 0xB8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // 0xC0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // 0xC8
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // 0xD0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF, // 0xD8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // 0xE0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // 0xE8
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // 0xF0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF, // 0xF8
};
constexpr uint16_t c_au16Cp1255[128] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0000, 0x2039, 0x0000, 0x0000, 0x0000, 0x0000, // 0x88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0000, 0x203A, 0x0000, 0x0000, 0x0000, 0x0000, // 0x98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AA, 0x00A5, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x00D7, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // 0xA8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x00B9, 0x00F7, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // 0xB8
    0x05B0, 0x05B1, 0x05B2, 0x05B3, 0x05B4, 0x05B5, 0x05B6, 0x05B7, // 0xC0
    0x05B8, 0x05B9, 0x0000, 0x05BB, 0x05BC, 0x05BD, 0x05BE, 0x05BF, // 0xC8
    0x05C0, 0x05C1, 0x05C2, 0x05C3, 0x05F0, 0x05F1, 0x05F2, 0x05F3, // 0xD0
    0x05F4, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, // 0xD8
    0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7, // 0xE0
    0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF, // 0xE8
    0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7, // 0xF0
    0x05E8, 0x05E9, 0x05EA, 0x0000, 0x0000, 0x200E, 0x200F, 0x0000, // 0xF8
};
constexpr uint16_t c_au16Cp1256[128] = {
    0x20AC, 0x067E, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0679, 0x2039, 0x0152, 0x0686, 0x0698, 0x0688, // 0x88
    0x06AF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x06A9, 0x2122, 0x0691, 0x203A, 0x0153, 0x200C, 0x200D, 0x06BA, // 0x98
    0x00A0, 0x060C, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x06BE, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // 0xA8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x00B9, 0x061B, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x061F, // 0xB8
    0x06C1, 0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627, // 0xC0
    0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F, // 0xC8
    0x0630, 0x0631, 0x0632, 0x0633, 0x0634, 0x0635, 0x0636, 0x00D7, // 0xD0
    0x0637, 0x0638, 0x0639, 0x063A, 0x0640, 0x0641, 0x0642, 0x0643, // 0xD8
    0x00E0, 0x0644, 0x00E2, 0x0645, 0x0646, 0x0647, 0x0648, 0x00E7, // 0xE0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0649, 0x064A, 0x00EE, 0x00EF, // 0xE8
    0x064B, 0x064C, 0x064D, 0x064E, 0x00F4, 0x064F, 0x0650, 0x00F7, // 0xF0
    0x0651, 0x00F9, 0x0652, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x06D2, // 0xF8
};
constexpr uint16_t c_au16Cp1257[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x0000, 0x2030, 0x0000, 0x2039, 0x0000, 0x00A8, 0x02C7, 0x00B8, // 0x88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0000, 0x2122, 0x0000, 0x203A, 0x0000, 0x00AF, 0x02DB, 0x0000, // 0x98
    0x00A0, 0x0000, 0x00A2, 0x00A3, 0x00A4, 0x0000, 0x00A6, 0x00A7, // 0xA0
    0x00D8, 0x00A9, 0x0156, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00C6, // 0xA8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00F8, 0x00B9, 0x0157, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00E6, // 0xB8
    0x0104, 0x012E, 0x0100, 0x0106, 0x00C4, 0x00C5, 0x0118, 0x0112, // 0xC0
    0x010C, 0x00C9, 0x0179, 0x0116, 0x0122, 0x0136, 0x012A, 0x013B, // 0xC8
    0x0160, 0x0143, 0x0145, 0x00D3, 0x014C, 0x00D5, 0x00D6, 0x00D7, // 0xD0
    0x0172, 0x0141, 0x015A, 0x016A, 0x00DC, 0x017B, 0x017D, 0x00DF, // 0xD8
    0x0105, 0x012F, 0x0101, 0x0107, 0x00E4, 0x00E5, 0x0119, 0x0113, // 0xE0
    0x010D, 0x00E9, 0x017A, 0x0117, 0x0123, 0x0137, 0x012B, 0x013C, // 0xE8
    0x0161, 0x0144, 0x0146, 0x00F3, 0x014D, 0x00F5, 0x00F6, 0x00F7, // 0xF0
    0x0173, 0x0142, 0x015B, 0x016B, 0x00FC, 0x017C, 0x017E, 0x02D9, // 0xF8
};

// A single-byte page in both directions: a full 256-entry table to Unicode, a direct table for
// U+0000 to U+00FF and, sorted by character, the page's characters above U+00FF.
struct OsLocaleSbcs
{
    uint16_t au16ToUnicode[256]; // '?' for a byte without a character
    uint8_t abFromLatin[256];    // '?' for a character without a byte
    uint16_t au16Above[128];
    uint8_t abAbove[128];
    uint32_t u32Above;
};

constexpr OsLocaleSbcs OsLocaleSbcsMake(const uint16_t (&a_au16High)[128])
{
    OsLocaleSbcs sbcs{};
    for (uint32_t u32 = 0; u32 < 0x100; ++u32)
    {
        sbcs.au16ToUnicode[u32] = static_cast<uint16_t>(u32);
        sbcs.abFromLatin[u32] = u32 < 0x80 ? static_cast<uint8_t>(u32) : uint8_t{'?'};
    }
    for (uint32_t u32 = 0; u32 < 0x80; ++u32)
    {
        const uint16_t u16Code = a_au16High[u32];
        const uint8_t b = static_cast<uint8_t>(0x80 + u32);
        sbcs.au16ToUnicode[b] = u16Code == 0 ? u'?' : u16Code;
        if (u16Code == 0)
        {
            continue;
        }
        if (u16Code < 0x100)
        {
            sbcs.abFromLatin[u16Code] = b;
            continue;
        }
        uint32_t u32At = sbcs.u32Above++;
        while (u32At > 0 && sbcs.au16Above[u32At - 1] > u16Code)
        {
            sbcs.au16Above[u32At] = sbcs.au16Above[u32At - 1];
            sbcs.abAbove[u32At] = sbcs.abAbove[u32At - 1];
            --u32At;
        }
        sbcs.au16Above[u32At] = u16Code;
        sbcs.abAbove[u32At] = b;
    }
    return sbcs;
}

constexpr OsLocaleSbcs c_sbcs874 = OsLocaleSbcsMake(c_au16Cp874);
constexpr OsLocaleSbcs c_sbcs1250 = OsLocaleSbcsMake(c_au16Cp1250);
constexpr OsLocaleSbcs c_sbcs1251 = OsLocaleSbcsMake(c_au16Cp1251);
constexpr OsLocaleSbcs c_sbcs1252 = OsLocaleSbcsMake(c_au16Cp1252);
constexpr OsLocaleSbcs c_sbcs1253 = OsLocaleSbcsMake(c_au16Cp1253);
constexpr OsLocaleSbcs c_sbcs1254 = OsLocaleSbcsMake(c_au16Cp1254);
constexpr OsLocaleSbcs c_sbcs1255 = OsLocaleSbcsMake(c_au16Cp1255);
constexpr OsLocaleSbcs c_sbcs1256 = OsLocaleSbcsMake(c_au16Cp1256);
constexpr OsLocaleSbcs c_sbcs1257 = OsLocaleSbcsMake(c_au16Cp1257);

const OsLocaleSbcs* OsLocaleSbcsFind(int32_t a_lCodePage)
{
    switch (a_lCodePage)
    {
    case 874:
        return &c_sbcs874;
    case 1250:
        return &c_sbcs1250;
    case 1251:
        return &c_sbcs1251;
    case 1252:
        return &c_sbcs1252;
    case 1253:
        return &c_sbcs1253;
    case 1254:
        return &c_sbcs1254;
    case 1255:
        return &c_sbcs1255;
    case 1256:
        return &c_sbcs1256;
    case 1257:
        return &c_sbcs1257;
    default:
        return nullptr;
    }
}

// The byte of a character, '?' when the page has none.
inline uint8_t OsLocaleSbcsByte(const OsLocaleSbcs& a_sbcs, uint32_t a_u32Code)
{
    if (a_u32Code < 0x100)
    {
        return a_sbcs.abFromLatin[a_u32Code];
    }
    uint32_t u32Low = 0;
    uint32_t u32High = a_sbcs.u32Above;
    while (u32Low < u32High)
    {
        const uint32_t u32Mid = (u32Low + u32High) / 2;
        if (a_sbcs.au16Above[u32Mid] < a_u32Code)
        {
            u32Low = u32Mid + 1;
        }
        else
        {
            u32High = u32Mid;
        }
    }
    return u32Low < a_sbcs.u32Above && a_sbcs.au16Above[u32Low] == a_u32Code
               ? a_sbcs.abAbove[u32Low]
               : static_cast<uint8_t>('?');
}

int32_t OsLocaleSbcsToUtf16(const OsLocaleSbcs& a_sbcs, char16_t* a_wszDst, uint32_t a_u32DstUnits,
                            const uint8_t* a_pb, size_t a_sizeSrc)
{
    // One unit per byte.
    if (a_sizeSrc >= a_u32DstUnits)
    {
        return OsUtfFail(a_wszDst, a_u32DstUnits);
    }
    size_t s = 0;
    for (; s + 8 <= a_sizeSrc; s += 8)
    {
        if (OsUtfAscii8(a_pb + s))
        {
            for (size_t sAscii = 0; sAscii < 8; ++sAscii)
            {
                a_wszDst[s + sAscii] = a_pb[s + sAscii];
            }
            continue;
        }
        for (size_t sByte = 0; sByte < 8; ++sByte)
        {
            a_wszDst[s + sByte] = a_sbcs.au16ToUnicode[a_pb[s + sByte]];
        }
    }
    for (; s < a_sizeSrc; ++s)
    {
        a_wszDst[s] = a_sbcs.au16ToUnicode[a_pb[s]];
    }
    a_wszDst[a_sizeSrc] = 0;
    return OsUtfResult(a_sizeSrc);
}

// Converts UTF-16 to a single-byte page, one byte per character. t_bCheck tests the room before
// each byte, for a text with more units than the destination has bytes.
template <bool t_bCheck>
int32_t OsLocaleSbcsFromUtf16(const OsLocaleSbcs& a_sbcs, char* a_szDst, uint32_t a_u32DstBytes,
                              const char16_t* a_pwsz, size_t a_sizeSrc)
{
    const size_t sizeMax = a_u32DstBytes - 1; // bytes before the terminator
    const char16_t* pwszEnd = a_pwsz + a_sizeSrc;
    uint8_t* pb = reinterpret_cast<uint8_t*>(a_szDst);
    size_t sizeOut = 0;
    while (a_pwsz < pwszEnd)
    {
        if (t_bCheck && sizeOut == sizeMax)
        {
            return OsUtfFail(a_szDst, a_u32DstBytes);
        }
        // Four characters below U+0100 (most text of a Latin page) through the direct table.
        if (!t_bCheck && pwszEnd - a_pwsz >= 4)
        {
            const uint64_t u64 = OsUtfLoad4(a_pwsz);
            if ((u64 & 0xFF00FF00FF00FF00ull) == 0)
            {
                pb[sizeOut] = a_sbcs.abFromLatin[u64 & 0xFF];
                pb[sizeOut + 1] = a_sbcs.abFromLatin[(u64 >> 16) & 0xFF];
                pb[sizeOut + 2] = a_sbcs.abFromLatin[(u64 >> 32) & 0xFF];
                pb[sizeOut + 3] = a_sbcs.abFromLatin[(u64 >> 48) & 0xFF];
                a_pwsz += 4;
                sizeOut += 4;
                continue;
            }
        }
        const uint32_t u32Unit = *a_pwsz;
        if (u32Unit < 0x100)
        {
            pb[sizeOut++] = a_sbcs.abFromLatin[u32Unit];
            ++a_pwsz;
            continue;
        }
        if ((u32Unit & 0xF800u) != 0xD800)
        {
            pb[sizeOut++] = OsLocaleSbcsByte(a_sbcs, u32Unit);
            ++a_pwsz;
            continue;
        }
        // A pair or a lone surrogate: one character no single-byte page has.
        uint32_t u32Used = 0;
        OsUtf16Next(a_pwsz, static_cast<size_t>(pwszEnd - a_pwsz), &u32Used);
        a_pwsz += u32Used;
        pb[sizeOut++] = '?';
    }
    pb[sizeOut] = 0;
    return OsUtfResult(sizeOut);
}

} // namespace

bool OsLocaleCodePageAvailable(int32_t a_lCodePage)
{
    return OsLocaleSbcsFind(a_lCodePage) != nullptr || OsPlatLocaleDbcsAvailable(a_lCodePage);
}

int32_t OsLocaleCodePageToUtf16(int32_t a_lCodePage, char16_t* a_wszDst, uint32_t a_u32DstUnits,
                                const char* a_szSrc, int32_t a_lSrcBytes)
{
    if (a_wszDst == nullptr || a_u32DstUnits == 0 || a_szSrc == nullptr || a_lSrcBytes < -1)
    {
        return OsUtfFail(a_wszDst, a_u32DstUnits);
    }
    const size_t sizeSrc =
        a_lSrcBytes < 0 ? std::strlen(a_szSrc) : static_cast<size_t>(a_lSrcBytes);
    const OsLocaleSbcs* psbcs = OsLocaleSbcsFind(a_lCodePage);
    if (psbcs != nullptr)
    {
        return OsLocaleSbcsToUtf16(*psbcs, a_wszDst, a_u32DstUnits,
                                   reinterpret_cast<const uint8_t*>(a_szSrc), sizeSrc);
    }
    const int32_t lUnits =
        OsPlatLocaleDbcsToUtf16(a_lCodePage, a_szSrc, sizeSrc, a_wszDst, a_u32DstUnits - 1);
    if (lUnits < 0)
    {
        return OsUtfFail(a_wszDst, a_u32DstUnits);
    }
    a_wszDst[lUnits] = 0;
    return lUnits;
}

int32_t OsLocaleUtf16ToCodePage(int32_t a_lCodePage, char* a_szDst, uint32_t a_u32DstBytes,
                                const char16_t* a_wszSrc, int32_t a_lSrcUnits)
{
    if (a_szDst == nullptr || a_u32DstBytes == 0 || a_wszSrc == nullptr || a_lSrcUnits < -1)
    {
        return OsUtfFail(a_szDst, a_u32DstBytes);
    }
    const size_t sizeSrc =
        a_lSrcUnits < 0 ? OsUtf16Length(a_wszSrc) : static_cast<size_t>(a_lSrcUnits);
    const OsLocaleSbcs* psbcs = OsLocaleSbcsFind(a_lCodePage);
    if (psbcs != nullptr)
    {
        // No unit gives more than one byte.
        return sizeSrc < a_u32DstBytes
                   ? OsLocaleSbcsFromUtf16<false>(*psbcs, a_szDst, a_u32DstBytes, a_wszSrc, sizeSrc)
                   : OsLocaleSbcsFromUtf16<true>(*psbcs, a_szDst, a_u32DstBytes, a_wszSrc, sizeSrc);
    }
    const int32_t lBytes =
        OsPlatLocaleDbcsFromUtf16(a_lCodePage, a_wszSrc, sizeSrc, a_szDst, a_u32DstBytes - 1);
    if (lBytes < 0)
    {
        return OsUtfFail(a_szDst, a_u32DstBytes);
    }
    a_szDst[lBytes] = 0;
    return lBytes;
}

// ---- conversions of the layer ----

namespace
{

// The conversions between UTF-8 and a code page take turns on one buffer per direction.
char16_t s_wszUtf8FromMultibyte[OS_LOCALE_INTERMEDIATE_UNITS];
volatile int32_t s_lLockUtf8FromMultibyte = 0;
char16_t s_wszMultibyteFromUtf8[OS_LOCALE_INTERMEDIATE_UNITS];
volatile int32_t s_lLockMultibyteFromUtf8 = 0;

// Capacity left after the element a conversion holds back.
inline uint32_t OsLocaleHoldBack(uint32_t a_u32Size)
{
    return a_u32Size == 0 ? 0 : a_u32Size - 1;
}

template <typename CharT> inline void OsLocaleEmpty(CharT* a_pDst, uint32_t a_u32Size)
{
    if (a_pDst != nullptr && a_u32Size != 0)
    {
        a_pDst[0] = 0;
    }
}

// The result of a conversion: the elements written with the terminator, or 0.
inline int32_t OsLocaleCount(int32_t a_lUnits)
{
    return a_lUnits < 0 || a_lUnits == INT32_MAX ? 0 : a_lUnits + 1;
}

// Checks the pointers of a conversion; a null source leaves the destination empty.
template <typename DstT, typename SrcT>
bool OsLocaleArgs(DstT* a_pDst, uint32_t a_u32Size, const SrcT* a_pSrc, const char* a_szDstNull,
                  const char* a_szSrcNull, uint32_t a_eoslogflag)
{
    if (a_pDst == nullptr)
    {
        OSLOG(a_eoslogflag, "%s", a_szDstNull);
        return false;
    }
    if (a_pSrc == nullptr)
    {
        OsLocaleEmpty(a_pDst, a_u32Size);
        OSLOG(a_eoslogflag, "%s", a_szSrcNull);
        return false;
    }
    return true;
}

} // namespace

int32_t COsLocale::CopyStringFromUtf8(char16_t* a_wszDst, uint32_t a_u32Size, const char* a_szSrc)
{
    if (!OsLocaleArgs(a_wszDst, a_u32Size, a_szSrc, "a_wszDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    const int32_t lUnits = OsUtf8ToUtf16(a_wszDst, OsLocaleHoldBack(a_u32Size), a_szSrc, -1);
    if (lUnits < 0)
    {
        OsLocaleEmpty(a_wszDst, a_u32Size);
        OSLOG(OS_LOGFLAG_ASSERT, "CopyStringFromUtf8 failed <%s>", a_szSrc);
    }
    return OsLocaleCount(lUnits);
}

int32_t COsLocale::CopyUtf8FromString(char* a_szDst, uint32_t a_u32Size, const char16_t* a_wszSrc,
                                      int32_t a_lSrcUnits)
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_wszSrc, "a_szDst is null...", "a_wszSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    const int32_t lBytes =
        OsUtf16ToUtf8(a_szDst, OsLocaleHoldBack(a_u32Size), a_wszSrc, a_lSrcUnits);
    if (lBytes < 0)
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        OSLOG(OS_LOGFLAG_ASSERT, "WideCharToMultiByte failed...");
    }
    return OsLocaleCount(lBytes);
}

int32_t COsLocale::CopyUnicodeFromString(char16_t* a_wszDst, uint32_t a_u32Size,
                                         const char* a_szSrc) const
{
    if (!OsLocaleArgs(a_wszDst, a_u32Size, a_szSrc, "a_wszDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ERROR))
    {
        return 0;
    }
    const int32_t lUnits = OsLocaleCodePageToUtf16(GetCodePage(), a_wszDst, a_u32Size, a_szSrc, -1);
    if (lUnits < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "CopyUnicodeFromString failed <%s>", a_szSrc);
    }
    return OsLocaleCount(lUnits);
}

int32_t COsLocale::CopyStringFromUnicode(char* a_szDst, uint32_t a_u32Size,
                                         const char16_t* a_wszSrc) const
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_wszSrc, "a_szDst is null...", "a_wszSrc is null...",
                      OS_LOGFLAG_ERROR))
    {
        return 0;
    }
    const int32_t lBytes = OsLocaleUtf16ToCodePage(GetCodePage(), a_szDst, a_u32Size, a_wszSrc, -1);
    if (lBytes < 0)
    {
        OSLOGWIDE(OS_LOGFLAG_ERROR, "CopyStringFromUnicode failed <%S>", a_wszSrc);
    }
    return OsLocaleCount(lBytes);
}

int32_t COsLocale::CopyUnicodeFromMultibyte(char16_t* a_wszDst, uint32_t a_u32SizeInBytes,
                                            const char* a_szSrc) const
{
    const uint32_t u32Units = a_u32SizeInBytes / sizeof(char16_t);
    if (!OsLocaleArgs(a_wszDst, u32Units, a_szSrc, "a_wszDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    const int32_t lUnits = OsLocaleCodePageToUtf16(GetCodePage(), a_wszDst, u32Units, a_szSrc, -1);
    if (lUnits < 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "CopyUnicodeFromMultibyte failed <%s>", a_szSrc);
    }
    return OsLocaleCount(lUnits);
}

int32_t COsLocale::CopyMultibyteFromUnicode(char* a_szDst, uint32_t a_u32Size,
                                            const char16_t* a_wszSrc) const
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_wszSrc, "a_szDst is null...", "a_wszSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    const int32_t lBytes =
        OsLocaleUtf16ToCodePage(GetCodePage(), a_szDst, OsLocaleHoldBack(a_u32Size), a_wszSrc, -1);
    if (lBytes < 0)
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        OSLOGWIDE(OS_LOGFLAG_ASSERT, "CopyMultibyteFromUnicode failed <%S>", a_wszSrc);
    }
    return OsLocaleCount(lBytes);
}

int32_t COsLocale::CopyUtf8FromMultibyte(char* a_szDst, uint32_t a_u32Size,
                                         const char* a_szSrc) const
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_szSrc, "a_szDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    if (a_szSrc[0] == '\0')
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        return 0;
    }
    OsSpinLock(&s_lLockUtf8FromMultibyte);
    std::memset(s_wszUtf8FromMultibyte, 0, sizeof(s_wszUtf8FromMultibyte));
    int32_t lUnits = OsLocaleCodePageToUtf16(GetCodePage(), s_wszUtf8FromMultibyte,
                                             OS_LOCALE_INTERMEDIATE_UNITS - 1, a_szSrc, -1);
    if (lUnits >= 0)
    {
        lUnits =
            OsUtf16ToUtf8(a_szDst, OsLocaleHoldBack(a_u32Size), s_wszUtf8FromMultibyte, lUnits);
    }
    OsSpinUnlock(&s_lLockUtf8FromMultibyte);
    if (lUnits < 0)
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        OSLOG(OS_LOGFLAG_ASSERT, "WideCharToMultiByte overflow...<%s>", a_szSrc);
    }
    return OsLocaleCount(lUnits);
}

int32_t COsLocale::CopyMultibyteFromUtf8(char* a_szDst, uint32_t a_u32Size,
                                         const char* a_szSrc) const
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_szSrc, "a_szDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    if (a_szSrc[0] == '\0')
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        return 0;
    }
    OsSpinLock(&s_lLockMultibyteFromUtf8);
    std::memset(s_wszMultibyteFromUtf8, 0, sizeof(s_wszMultibyteFromUtf8));
    int32_t lBytes =
        OsUtf8ToUtf16(s_wszMultibyteFromUtf8, OS_LOCALE_INTERMEDIATE_UNITS - 1, a_szSrc, -1);
    if (lBytes >= 0)
    {
        lBytes = OsLocaleUtf16ToCodePage(GetCodePage(), a_szDst, OsLocaleHoldBack(a_u32Size),
                                         s_wszMultibyteFromUtf8, lBytes);
    }
    OsSpinUnlock(&s_lLockMultibyteFromUtf8);
    if (lBytes < 0)
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        OSLOG(OS_LOGFLAG_ASSERT, "MultiByteToWideChar overflow...<%s>", a_szSrc);
    }
    return OsLocaleCount(lBytes);
}

int32_t COsLocale::CopyMultibyteFromString(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_szSrc, "a_szDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    SStrCpy(a_szDst, a_u32Size, a_szSrc);
    // The bounded copy leaves an empty destination when the source does not fit.
    if (a_u32Size == 0 || (a_szDst[0] == '\0' && a_szSrc[0] != '\0'))
    {
        return 0;
    }
    return OsLocaleCount(static_cast<int32_t>(std::strlen(a_szDst)));
}

// ---- languages ----

EOSSTS COsLocale::SetLanguage(EOSLANGUAGE a_eoslanguage)
{
    if (!OsLanguageValid(a_eoslanguage))
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetLanguage bad arg...");
        return OS_STS_BADARG;
    }
    const EOSLANGUAGE eoslanguage =
        a_eoslanguage <= OS_LANGUAGE_AUTO ? OsLanguageDetect() : a_eoslanguage;
    m_eoslanguage = GetCanonicalLanguage(eoslanguage);
    return OS_STS_SUCCESS;
}

EOSSTS COsLocale::SetLanguage(const char* a_szName)
{
    if (a_szName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetLanguage bad arg...");
        return OS_STS_BADARG;
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "SetLanguage(%s)", a_szName);
    if (std::strcmp(a_szName, "auto") == 0)
    {
        return SetLanguage(OS_LANGUAGE_AUTO);
    }
    if (std::strcmp(a_szName, "jp_jpn") == 0)
    {
        return SetLanguage(static_cast<EOSLANGUAGE>(OS_LANGUAGE_JAPANESE));
    }
    // A name that does not fit names no row: it must not end as an empty name.
    const uint32_t u32Prefix = 2;
    if (SStrLen(a_szName, OS_LANGUAGE_NAME_SIZE - u32Prefix) < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetLanguage name too long...<%s>", a_szName);
        return OS_STS_FAIL;
    }
    char szName[OS_LANGUAGE_NAME_SIZE];
    SStrCpy(szName, sizeof(szName), "l_");
    SStrCat(szName, sizeof(szName), a_szName);
    for (char* psz = szName; *psz != '\0'; ++psz)
    {
        *psz = SStrUpperChar(*psz);
    }
    const EOSLANGUAGE eoslanguage = GetLanguageFromName(szName);
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "eoslanguage = %d", static_cast<int32_t>(eoslanguage));
    if (eoslanguage == OS_LANGUAGE_DETECT)
    {
        return OS_STS_FAIL;
    }
    return SetLanguage(eoslanguage);
}

const char* COsLocale::GetName() const
{
    return s_oslanguagelookup[m_eoslanguage].szName;
}

int32_t COsLocale::GetLanguageId() const
{
    return s_oslanguagelookup[m_eoslanguage].lLanguageId;
}

int32_t COsLocale::GetCodePage() const
{
    return s_oslanguagelookup[m_eoslanguage].lCodePage;
}

const char* COsLocale::GetTwainCapLanguage() const
{
    return s_oslanguagelookup[m_eoslanguage].szTwainCapLanguage;
}

EOSLANGUAGE COsLocale::GetLanguageFromName(const char* a_szName) const
{
    if (a_szName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "GetLanguageFromName bad arg...");
        return OS_LANGUAGE_DETECT;
    }
    for (int32_t l = OS_LANGUAGE_FIRST; OsLanguageInTable(l); ++l)
    {
        if (SStrICmp(s_oslanguagelookup[l].szName, a_szName) == 0)
        {
            return static_cast<EOSLANGUAGE>(l);
        }
    }
    return OS_LANGUAGE_DETECT;
}

EOSLANGUAGE COsLocale::GetIdFromTWAIN(const char* a_szTwainCapLanguage)
{
    if (a_szTwainCapLanguage == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "GetIdFromTWAIN bad arg...");
        return OS_LANGUAGE_DETECT;
    }
    for (int32_t l = OS_LANGUAGE_FIRST; OsLanguageInTable(l); ++l)
    {
        if (std::strcmp(s_oslanguagelookup[l].szTwainCapLanguage, a_szTwainCapLanguage) == 0)
        {
            return static_cast<EOSLANGUAGE>(l);
        }
    }
    return OS_LANGUAGE_DETECT;
}

EOSLANGUAGE COsLocale::GetLanguageFromId(int32_t a_lLanguageId)
{
    for (int32_t l = OS_LANGUAGE_FIRST; OsLanguageInTable(l); ++l)
    {
        if (s_oslanguagelookup[l].lLanguageId == a_lLanguageId)
        {
            return static_cast<EOSLANGUAGE>(l);
        }
    }
    return OS_LANGUAGE_DETECT;
}

const char* COsLocale::GetNameFromLanguage(EOSLANGUAGE a_eoslanguage)
{
    if (a_eoslanguage < OS_LANGUAGE_AUTO || a_eoslanguage > OS_LANGUAGE_LAST)
    {
        OSLOG(OS_LOGFLAG_ERROR, "GetNameFromLanguage, bad arg...%d",
              static_cast<int32_t>(a_eoslanguage));
        return nullptr;
    }
    return s_oslanguagelookup[a_eoslanguage].szName;
}

EOSLANGUAGE COsLocale::GetCanonicalLanguage(EOSLANGUAGE a_eoslanguage)
{
    if (!OsLanguageValid(a_eoslanguage))
    {
        OSLOG(OS_LOGFLAG_ERROR, "GetCanonicalLanguage, bad arg...%d",
              static_cast<int32_t>(a_eoslanguage));
        return OS_LANGUAGE_DETECT;
    }
    // Each step lands on a row of the table; a chain can not be longer than the table.
    int32_t lLanguage = a_eoslanguage;
    for (int32_t lStep = 0; lStep < OS_LANGUAGE_ROWS; ++lStep)
    {
        const int32_t lCanonical = s_oslanguagelookup[lLanguage].lCanonical;
        if (lCanonical == lLanguage || !OsLanguageValid(lCanonical))
        {
            break;
        }
        lLanguage = lCanonical;
    }
    return static_cast<EOSLANGUAGE>(lLanguage);
}

const char* COsLocale::GetSupportedName(const char* a_szName)
{
    static const char c_szEnglish[] = "en_usa";
    if (a_szName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "GetLanguageFromName bad arg...");
        return c_szEnglish;
    }
    if (std::strcmp(a_szName, "auto") == 0 || std::strcmp(a_szName, c_szEnglish) == 0)
    {
        return a_szName;
    }
    for (int32_t l = OS_LANGUAGE_FIRST; OsLanguageInTable(l); ++l)
    {
        if (SStrICmp(OsLanguageShortName(l), a_szName) != 0)
        {
            continue;
        }
        thread_local char t_szSupportedName[OS_LANGUAGE_SHORT_SIZE];
        SStrCpy(t_szSupportedName, sizeof(t_szSupportedName),
                OsLanguageShortName(GetCanonicalLanguage(static_cast<EOSLANGUAGE>(l))));
        for (char* psz = t_szSupportedName; *psz != '\0'; ++psz)
        {
            *psz = SStrLowerChar(*psz);
        }
        return t_szSupportedName;
    }
    return c_szEnglish;
}

int32_t COsLocale::GetMeasurement()
{
    if (s_poscfg != nullptr)
    {
        const int32_t lForced = static_cast<int32_t>(std::strtol(
            s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_FORCEMEASUREMENT), nullptr, 0));
        if (lForced == 1 || lForced == 2)
        {
            return lForced;
        }
    }
    const char chMeasure = OsPlatLocaleMeasurement();
    if (chMeasure == '0')
    {
        return 1;
    }
    if (chMeasure == '1')
    {
        return 2;
    }
    OSLOG(OS_LOGFLAG_ERROR, "GetLocaleInfo failed...%d", static_cast<int32_t>(chMeasure));
    return 2;
}
