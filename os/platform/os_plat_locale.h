// Platform seam, section "locale": the user's language and measurement system, and double-byte
// code pages.
#pragma once

#include <cstddef>
#include <cstdint>

// Windows language identifier (primary language in the low 10 bits, sublanguage above) of the
// user's interface language; English (United States), 0x0409, when nothing is known.
int32_t OsPlatLocaleUiLanguage();
// The measurement system of the user's locale as Windows answers it: '0' metric, '1' U.S.;
// any other character is an answer the caller does not know.
char OsPlatLocaleMeasurement();
// The double-byte code pages (932, 936, 949, 950, 1361): true when the platform converts it.
bool OsPlatLocaleDbcsAvailable(int32_t a_lCodePage);
// Converts a_sizeSrc bytes of a double-byte code page to UTF-16, or back. Nothing is
// terminated. Return the elements written, or -1 when the result does not fit in a_sizeDst or
// the page is not available. A byte sequence or a character without a mapping becomes '?'; a
// character is never cut.
int32_t OsPlatLocaleDbcsToUtf16(int32_t a_lCodePage, const char* a_pSrc, size_t a_sizeSrc,
                                char16_t* a_pwDst, size_t a_sizeDst);
int32_t OsPlatLocaleDbcsFromUtf16(int32_t a_lCodePage, const char16_t* a_pwSrc, size_t a_sizeSrc,
                                  char* a_pDst, size_t a_sizeDst);
