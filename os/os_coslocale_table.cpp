// The language table of the layer and the lookups over it: selection, detection and names.
#define OS_LOG_MODULE "os_coslocale.cpp"

#include "os_coslocale.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "os_coscfg.h"
#include "os_cosconfigured.h"
#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_plat.h"

namespace
{

// ---- the language table ----

struct OsLanguageLookup
{
    // SetLanguage stores the row this leads to, not the row that was asked for. Row 30 (L_CH_HKG)
    // holds 34, so Hong Kong Chinese runs as L_CH_TWN; a row the layer uses directly holds its own
    // index, as 34 does.
    int32_t lCanonical;             // the row the layer really uses; OS_LANGUAGE_END ends the table
    // Names repeat, and a lookup by name returns the first row that carries one: L_EN_USA stands
    // in rows 42 and 49 and is found at 42, L_ES_ESP in rows 103 and 105 and is found at 103.
    const char* szName;             // L_ll_ccc
    // Not unique either: 0x0804 stands in rows 31 and 32, and the lookups by identifier settle on
    // the lower row. Row order therefore decides the result.
    int32_t lLanguageId;            // Windows language identifier, 0x270F where there is none
    // GetCodePage hands this to the text conversions, but for the canonical row: with Arabic
    // selected (1256 here) the layer has moved on to row 49 and converts with 1252.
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

// Counts the rows from the initialiser, 0 to 116, which makes 117. GetCanonicalLanguage also uses
// it as the limit on its steps.
constexpr int32_t OS_LANGUAGE_ROWS = sizeof(s_oslanguagelookup) / sizeof(s_oslanguagelookup[0]);
// Rows are indexed directly by the language value, so a new value needs its row at the same
// position. This check catches a missing or extra row, but not two rows that changed places.
static_assert(OS_LANGUAGE_ROWS == OS_LANGUAGE_END + 1, "one row per EOSLANGUAGE value");
// The lookups have no bound of their own and stop at the row whose lCanonical is OS_LANGUAGE_END.
// Without that row they would read past the end of the array.
static_assert(s_oslanguagelookup[OS_LANGUAGE_END].lCanonical == OS_LANGUAGE_END,
              "the last row ends the table");

// Row index of L_JA_JPN, used by SetLanguage for the spelling "jp_jpn". It has to follow the row
// if rows are inserted before it.
constexpr int32_t OS_LANGUAGE_JAPANESE = 74;
// 2 characters of prefix, 13 of short name and 1 terminator make the 16 bytes.
constexpr uint32_t OS_LANGUAGE_NAME_SIZE = 16;  // "L_" and a short name of up to 13 characters
constexpr uint32_t OS_LANGUAGE_SHORT_SIZE = 32; // the short name GetSupportedName returns

// The range check to pass before a value from a caller indexes the table. Rows 0 and 1 pass as
// well although they carry no language data, so callers that need a real language must deal with
// them separately.
inline bool OsLanguageValid(int32_t a_lLanguage)
{
    return a_lLanguage >= 0 && a_lLanguage <= OS_LANGUAGE_LAST;
}

// The first row of each lookup. Row 1 stands for automatic detection and carries no language
// data (an empty name, identifier 0, "0" as TWAIN name), so lookups by a field start after it.
constexpr int32_t OS_LANGUAGE_FIRST = OS_LANGUAGE_AUTO + 1;

// Reads the row without checking the index, so it suits a loop that counts up from
// OS_LANGUAGE_FIRST and stops at the first false. It is no test for an arbitrary value;
// OsLanguageValid is.
inline bool OsLanguageInTable(int32_t a_lLanguage)
{
    return s_oslanguagelookup[a_lLanguage].lCanonical != OS_LANGUAGE_END;
}

// The short name of a row: its name without "L_".
inline const char* OsLanguageShortName(int32_t a_lLanguage)
{
    // "L_DE_DEU" gives "DE_DEU". The result points into the table's own text, so nothing has to be
    // freed.
    const char* szName = s_oslanguagelookup[a_lLanguage].szName;
    // An empty name has no prefix to skip: adding 2 to it would point beyond its terminator.
    return szName[0] == '\0' ? szName : szName + 2;
}

// The identifier is passed in rather than read from the row, because the second pass of the
// detection compares, and so logs, only the low 8 bits.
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
    // Read once, so that both passes look for the same identifier.
    const int32_t lUiLanguage = OsPlatLocaleUiLanguage();
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "GetUserDefaultUILanguage=0x%x",
               static_cast<uint32_t>(lUiLanguage));
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Pass #1...primary and sublanguage");
    // The full comparison must cover the whole table before the looser one starts. 0x0404 matches
    // row 34 (L_CH_TWN, code page 950) here; by its low byte 0x04 alone it would stop at row 29
    // (L_CH_CHN, code page 936).
    for (int32_t l = OS_LANGUAGE_FIRST; OsLanguageInTable(l); ++l)
    {
        const int32_t lLanguageId = s_oslanguagelookup[l].lLanguageId;
        OsLanguageTrace(l, lLanguageId);
        if (lLanguageId == lUiLanguage)
        {
            // The row is returned as found, not its canonical row; SetLanguage does that step
            // afterwards.
            return static_cast<EOSLANGUAGE>(l);
        }
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Pass #2...primary only");
    // Reached when no row has the exact identifier. The first row with the same low byte wins:
    // 0x2C0A has no row of its own, its low byte is 0x0A, and the first row with that byte is 103
    // (0x040A, L_ES_ESP).
    for (int32_t l = OS_LANGUAGE_FIRST; OsLanguageInTable(l); ++l)
    {
        // The mask is applied to both sides, since table identifiers may carry a sublanguage in
        // the upper bits: 0x040A becomes 0x0A.
        const int32_t lPrimary = s_oslanguagelookup[l].lLanguageId & 0xFF;
        OsLanguageTrace(l, lPrimary);
        if (lPrimary == (lUiLanguage & 0xFF))
        {
            return static_cast<EOSLANGUAGE>(l);
        }
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "We don't natively support this language, going to english...");
    // The detection has no failure result, so SetLanguage can use what it returns without a
    // further check.
    return OS_LANGUAGE_ENGLISH_UNITED_STATES;
}

} // namespace

// Selects the language that the getters and the code page conversions work with. A rejected
// argument leaves the current selection as it was.
EOSSTS COsLocale::SetLanguage(EOSLANGUAGE a_eoslanguage)
{
    if (!OsLanguageValid(a_eoslanguage))
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetLanguage bad arg...");
        return OS_STS_BADARG;
    }
    // Every accepted value up to OS_LANGUAGE_AUTO asks for detection, so row 0 behaves like row 1.
    // Both rows hold code page 0 and an empty name and must not become the selected language.
    const EOSLANGUAGE eoslanguage =
        a_eoslanguage <= OS_LANGUAGE_AUTO ? OsLanguageDetect() : a_eoslanguage;
    // Storing the canonical row keeps the getters to a plain table access. Asking for row 60
    // (L_DE_AUT) stores 59, and GetName then returns "L_DE_DEU".
    m_eoslanguage = GetCanonicalLanguage(eoslanguage);
    return OS_STS_SUCCESS;
}

// Takes a short name without "L_", such as "fr_can", turns it into the table's form and passes the
// row found to the other overload. On each failure the selected language stays unchanged.
EOSSTS COsLocale::SetLanguage(const char* a_szName)
{
    if (a_szName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetLanguage bad arg...");
        return OS_STS_BADARG;
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "SetLanguage(%s)", a_szName);
    // This comparison is case-sensitive and comes before the table search, because row 1, which
    // stands for detection, has an empty name and could not be found by one.
    if (std::strcmp(a_szName, "auto") == 0)
    {
        return SetLanguage(OS_LANGUAGE_AUTO);
    }
    // The table spells Japanese "L_JA_JPN", so this spelling would match no row. "ja_jpn" needs no
    // special case and reaches row 74 through the search.
    if (std::strcmp(a_szName, "jp_jpn") == 0)
    {
        return SetLanguage(static_cast<EOSLANGUAGE>(OS_LANGUAGE_JAPANESE));
    }
    // A name that does not fit names no row: it must not end as an empty name.
    const uint32_t u32Prefix = 2;
    // The limit is 16 - 2 = 14 bytes, room for 13 characters and the terminator once the prefix is
    // in front. Checking before the copy keeps an overlong name from being cut or emptied and then
    // searched for.
    if (SStrLen(a_szName, OS_LANGUAGE_NAME_SIZE - u32Prefix) < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetLanguage name too long...<%s>", a_szName);
        return OS_STS_FAIL;
    }
    char szName[OS_LANGUAGE_NAME_SIZE];
    // Builds the full name in place: "en_gbr" becomes "l_en_gbr" and then "L_EN_GBR". An empty
    // argument leaves just "L_", which is the name of no row.
    SStrCpy(szName, sizeof(szName), "l_");
    SStrCat(szName, sizeof(szName), a_szName);
    for (char* psz = szName; *psz != '\0'; ++psz)
    {
        *psz = SStrUpperChar(*psz);
    }
    const EOSLANGUAGE eoslanguage = GetLanguageFromName(szName);
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "eoslanguage = %d", static_cast<int32_t>(eoslanguage));
    // An unknown name is an error for the caller and does not fall back to English, unlike the
    // detection and GetSupportedName.
    if (eoslanguage == OS_LANGUAGE_DETECT)
    {
        return OS_STS_FAIL;
    }
    // Going through the other overload applies the canonical step here too: "en_gbr" is found at
    // row 48 and stored as 49.
    return SetLanguage(eoslanguage);
}

// The text belongs to the constant table: the caller must not free it, and it stays valid after
// the language changes. The index is not checked here; it relies on SetLanguage storing only rows
// of the table.
const char* COsLocale::GetName() const
{
    return s_oslanguagelookup[m_eoslanguage].szName;
}

// Gives the identifier of the canonical row, which can differ from the one selected or detected:
// after "fr_che" it is 0x040C from row 54, not 0x100C from row 58.
int32_t COsLocale::GetLanguageId() const
{
    return s_oslanguagelookup[m_eoslanguage].lLanguageId;
}

// The conversions call this on each use, so a change of language alters how narrow text is read
// from then on. Text converted earlier keeps the encoding it was given.
int32_t COsLocale::GetCodePage() const
{
    return s_oslanguagelookup[m_eoslanguage].lCodePage;
}

// Names the canonical row's constant, so a language set from TWLG_FRENCH_SWISS reads back as
// TWLG_FRENCH.
const char* COsLocale::GetTwainCapLanguage() const
{
    return s_oslanguagelookup[m_eoslanguage].szTwainCapLanguage;
}

// Expects the full name with "L_", which SetLanguage adds to the short one. The row comes back as
// found, so "L_DE_CHE" gives 63 rather than 59. OS_LANGUAGE_DETECT stands for both a null name and
// an unknown one, but only the null is logged.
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

// Walks the rows like GetLanguageFromName but on the TWAIN constant's name, and with strcmp, so
// case matters: "twlg_german" is not found.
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

// Only a full match counts; there is no second pass on the primary language as in the detection.
// 0x0407 gives row 59, while 0x0007 is in no row and gives OS_LANGUAGE_DETECT.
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

// Reads the row given without the canonical step, so row 60 yields "L_DE_AUT". The text belongs to
// the table.
const char* COsLocale::GetNameFromLanguage(EOSLANGUAGE a_eoslanguage)
{
    // The lower bound is OS_LANGUAGE_AUTO, one row above what OsLanguageValid admits. Callers have
    // two special results to handle: null for a value out of range, and an empty name for
    // automatic detection.
    if (a_eoslanguage < OS_LANGUAGE_AUTO || a_eoslanguage > OS_LANGUAGE_LAST)
    {
        OSLOG(OS_LOGFLAG_ERROR, "GetNameFromLanguage, bad arg...%d",
              static_cast<int32_t>(a_eoslanguage));
        return nullptr;
    }
    return s_oslanguagelookup[a_eoslanguage].szName;
}

// Follows lCanonical from row to row until a row names itself. Row 30 leads to 34, and 34 holds
// 34, so the result is 34.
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
    // The limit matters only if an edit makes rows point at each other in a circle, which would
    // otherwise loop for good. As the table stands, one move is enough for each row.
    for (int32_t lStep = 0; lStep < OS_LANGUAGE_ROWS; ++lStep)
    {
        const int32_t lCanonical = s_oslanguagelookup[lLanguage].lCanonical;
        // The second test stops at the last good row if the next one lies outside the valid
        // languages, so the result can index the table.
        if (lCanonical == lLanguage || !OsLanguageValid(lCanonical))
        {
            break;
        }
        lLanguage = lCanonical;
    }
    return static_cast<EOSLANGUAGE>(lLanguage);
}

// Maps a requested short name to the short name of the language the layer would use, in lower
// case: "de_aut" gives "de_deu". It selects nothing and touches no locale object.
const char* COsLocale::GetSupportedName(const char* a_szName)
{
    // Static, because its address is returned to callers both for a null name and for an unknown
    // one.
    static const char c_szEnglish[] = "en_usa";
    if (a_szName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "GetLanguageFromName bad arg...");
        return c_szEnglish;
    }
    if (std::strcmp(a_szName, "auto") == 0 || std::strcmp(a_szName, c_szEnglish) == 0)
    {
        // Here the caller gets its own pointer back, so the result lives only as long as the
        // argument does.
        return a_szName;
    }
    for (int32_t l = OS_LANGUAGE_FIRST; OsLanguageInTable(l); ++l)
    {
        // The short form is compared because names arrive here without "L_". The first matching
        // row is enough, since the canonical row is looked up next.
        if (SStrICmp(OsLanguageShortName(l), a_szName) != 0)
        {
            continue;
        }
        // One buffer per thread lets threads call this at the same time without a lock. The next
        // call that reaches this point on the same thread overwrites it, so a caller that keeps
        // the name must copy it.
        thread_local char t_szSupportedName[OS_LANGUAGE_SHORT_SIZE];
        // The copy is needed because the table text is constant and in upper case, while the
        // result has to be lower case.
        SStrCpy(t_szSupportedName, sizeof(t_szSupportedName),
                OsLanguageShortName(GetCanonicalLanguage(static_cast<EOSLANGUAGE>(l))));
        for (char* psz = t_szSupportedName; *psz != '\0'; ++psz)
        {
            *psz = SStrLowerChar(*psz);
        }
        return t_szSupportedName;
    }
    // An unknown name is answered with English and no message, so a caller can not tell it from a
    // real request for English.
    return c_szEnglish;
}

namespace
{

// 0 at the start means that nothing is forced. It is atomic because one thread may configure the
// value while another reads it.
std::atomic<int32_t> s_lForcedMeasurement{0};

} // namespace

void OsLocaleConfigureMeasurement(int32_t a_lMeasurement)
{
    // Stored without a check: GetMeasurement honours only 1 and 2, so storing 0 or another number
    // hands the choice back to the system. Relaxed order is enough because no other data is
    // published with the value.
    s_lForcedMeasurement.store(a_lMeasurement, std::memory_order_relaxed);
}

int32_t COsLocale::GetMeasurement()
{
    // Loaded once into a local, so the value tested is also the value returned even if the setting
    // changes in between.
    const int32_t lForced = s_lForcedMeasurement.load(std::memory_order_relaxed);
    if (lForced == 1 || lForced == 2)
    {
        return lForced;
    }
    // The system answers with a character and the layer with a number one higher: '0' becomes 1
    // and '1' becomes 2.
    const char chMeasure = OsPlatLocaleMeasurement();
    if (chMeasure == '0')
    {
        return 1;
    }
    if (chMeasure == '1')
    {
        return 2;
    }
    // Any other character counts as a failed query. It is logged by its numeric code, as it may
    // not be printable, and the result is 2, so callers get 1 or 2 in every case.
    OSLOG(OS_LOGFLAG_ERROR, "GetLocaleInfo failed...%d", static_cast<int32_t>(chMeasure));
    return 2;
}
