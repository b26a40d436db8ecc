// Languages of the layer and conversion between UTF-8, UTF-16 and code pages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os_types.h"
#include "os_utf.h"

// A row of the language table. Rows 0 and 1 ask for automatic detection, 2 to 115 are
// languages, 116 ends the table. Other languages than the named ones are reached by value.
enum EOSLANGUAGE : int32_t
{
    OS_LANGUAGE_DETECT = 0,
    OS_LANGUAGE_AUTO = 1,
    OS_LANGUAGE_ENGLISH_UNITED_STATES = 49,
    OS_LANGUAGE_LAST = 115,
    OS_LANGUAGE_END = 116
};

// The intermediate UTF-16 buffers of the conversions between UTF-8 and a code page.
constexpr uint32_t OS_LOCALE_INTERMEDIATE_UNITS = 8192;

class COsLocale
{
public:
    COsLocale();
    ~COsLocale();
    COsLocale(const COsLocale&) = delete;
    COsLocale& operator=(const COsLocale&) = delete;

    // ---- conversions ----
    // Each returns the elements written, terminator included, or 0 on failure (logged); a failed
    // conversion leaves the destination empty. Capacities count destination elements. Where a
    // conversion holds one element back, the last element of the destination is never written.
    // Invalid input is replaced, never refused: U+FFFD for ill-formed UTF-8 or UTF-16 read as
    // Unicode, '?' for a character or byte without a mapping in the code page.

    // UTF-8 to UTF-16, holding one unit back; works without an instance.
    static int32_t CopyStringFromUtf8(char16_t* a_wszDst, uint32_t a_u32Size, const char* a_szSrc);
    // UTF-16 (a_lSrcUnits units, -1: up to the terminator) to UTF-8, holding one byte back;
    // works without an instance.
    static int32_t CopyUtf8FromString(char* a_szDst, uint32_t a_u32Size, const char16_t* a_wszSrc,
                                      int32_t a_lSrcUnits);
    // The current code page to UTF-16, using the whole capacity.
    int32_t CopyUnicodeFromString(char16_t* a_wszDst, uint32_t a_u32Size,
                                  const char* a_szSrc) const;
    // UTF-16 to the current code page, using the whole capacity.
    int32_t CopyStringFromUnicode(char* a_szDst, uint32_t a_u32Size,
                                  const char16_t* a_wszSrc) const;
    // The current code page to UTF-16 into a destination measured in bytes.
    int32_t CopyUnicodeFromMultibyte(char16_t* a_wszDst, uint32_t a_u32SizeInBytes,
                                     const char* a_szSrc) const;
    // UTF-16 to the current code page, holding one byte back.
    int32_t CopyMultibyteFromUnicode(char* a_szDst, uint32_t a_u32Size,
                                     const char16_t* a_wszSrc) const;
    // Through an intermediate UTF-16 text of at most OS_LOCALE_INTERMEDIATE_UNITS - 1 units
    // (terminator included). An empty source gives 0 and an empty destination, without a
    // message. Concurrent calls in one direction take turns on that direction's buffer.
    int32_t CopyUtf8FromMultibyte(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc) const;
    int32_t CopyMultibyteFromUtf8(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc) const;
    // A plain bounded copy: the length of the destination plus one, or 0 when the source does
    // not fit (the destination is then empty).
    static int32_t CopyMultibyteFromString(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc);

    // ---- languages ----
    // 2 to 115 select that row, 0 and 1 detect the user's language; the row's canonical row is
    // then taken. Other values: OS_STS_BADARG, the language unchanged.
    EOSSTS SetLanguage(EOSLANGUAGE a_eoslanguage);
    // A short name such as en_usa or de_deu, or "auto". OS_STS_FAIL when no row has the name.
    EOSSTS SetLanguage(const char* a_szName);
    // A plain number would silently pick the text overload for 0: pass an EOSLANGUAGE.
    EOSSTS SetLanguage(int32_t a_lLanguage) = delete;
    EOSLANGUAGE GetLanguage() const { return m_eoslanguage; }
    const char* GetName() const;
    int32_t GetLanguageId() const;
    int32_t GetCodePage() const;
    const char* GetTwainCapLanguage() const;

    // These three lookups start at row 2 on purpose: rows 0 and 1 stand for automatic detection
    // and their fields are empty (no name, TWAIN name "0", identifier 0), which must not turn an
    // empty name, "0" or identifier 0 into "automatic".
    // First language row whose full name (L_ll_ccc) equals the text ignoring case; 0 if none.
    EOSLANGUAGE GetLanguageFromName(const char* a_szName) const;
    // First language row with exactly this TWAIN constant name; 0 if none.
    static EOSLANGUAGE GetIdFromTWAIN(const char* a_szTwainCapLanguage);
    // First language row with this language identifier; 0 if none.
    static EOSLANGUAGE GetLanguageFromId(int32_t a_lLanguageId);
    // The row's full name for 1 to 115, null otherwise.
    static const char* GetNameFromLanguage(EOSLANGUAGE a_eoslanguage);
    // The row the layer really uses for this one; 0 for a value outside 0 to 115.
    static EOSLANGUAGE GetCanonicalLanguage(EOSLANGUAGE a_eoslanguage);
    // Short name of the language the layer would use for this short name ("en_usa" when none).
    // The result lives in a buffer of the calling thread that the next call overwrites, except
    // for "auto" and "en_usa", which come back as given.
    static const char* GetSupportedName(const char* a_szName);
    // 1 for metric units, 2 for U.S. units.
    static int32_t GetMeasurement();

private:
    EOSLANGUAGE m_eoslanguage;
};

extern COsLocale* s_poslocale;

// ---- code page <-> UTF-16 ----
// The code pages of the language table: 874 and 1250 to 1257 from tables of the layer, the
// double-byte pages 932, 936, 949, 950 and 1361 through the platform. The same contract as the
// UTF-8 functions, without the counting call (the destination must not be null); -1 also for a
// code page the layer does not know. A byte or character without a mapping becomes '?'.
int32_t OsLocaleCodePageToUtf16(int32_t a_lCodePage, char16_t* a_wszDst, uint32_t a_u32DstUnits,
                                const char* a_szSrc, int32_t a_lSrcBytes);
int32_t OsLocaleUtf16ToCodePage(int32_t a_lCodePage, char* a_szDst, uint32_t a_u32DstBytes,
                                const char16_t* a_wszSrc, int32_t a_lSrcUnits);
// True when conversions with this code page are possible here.
bool OsLocaleCodePageAvailable(int32_t a_lCodePage);
