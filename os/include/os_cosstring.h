// Bounded text functions: every copy, append and format of the layer goes through these.
// Capacities count destination elements including the terminator; failures are logged.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "os_types.h"

// Copy and append. A result that does not fit, or a destination without a terminator within
// its capacity, leaves the destination empty. The source may lie inside the destination.
void SStrCpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc);
void SStrNcpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count);
void SStrCat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc);
void SStrNcat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count);
// A trimmed result that does not fit leaves the destination untouched.
void SStrTrim(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc);

// The multibyte-named forms: the same operations, messages included.
void SMbsCpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc);
void SMbsNcpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count);
void SMbsCat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc);
void SMbsNcat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count);

// Formatting. Besides the standard conversions: %S and %ls take a char16_t text (printed as
// UTF-8), %hs a narrow one, %p prints upper-case hex zero-padded to pointer width, %I64d/%I64u/
// %I64x take 64-bit values; %n is refused. Return the characters written or -1 (the destination
// is then empty). SStrPrintf sets the last system error to 0 on success; the others leave it.
int SStrPrintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...) OS_PRINTF_LIKE(3, 4);
int SMbsPrintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...) OS_PRINTF_LIKE(3, 4);
int SStrVprintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, va_list a_valist)
    OS_PRINTF_LIKE(3, 0);
// As SStrVprintf, but a text that does not fit is cut to the capacity instead of refused (a
// number or other piece that does not fit whole is left out, and the text ends before it);
// -1 only for a format that is refused.
int SStrVprintfCut(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, va_list a_valist)
    OS_PRINTF_LIKE(3, 0);
// Appends the formatted text and returns the new total length; on failure only the appended
// part is lost.
int SStrCatf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...) OS_PRINTF_LIKE(3, 4);

// One line of standard input without its line end; null at the end of input or on an error.

char* SStrGet(char* a_szDst, uint32_t a_u32Size);

void SWcsCpy(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc);
void SWcsNcpy(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc,
              uint32_t a_u32Count);
void SWcsCat(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc);
void SWcsNcat(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc,
              uint32_t a_u32Count);
// Wide format: %S and %hs take a narrow (UTF-8) text, %ls and %s a char16_t text.
int SWcsPrintf(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszFormat, ...);

// First occurrence of the pattern that ends within the first a_u32Max characters of the text.
const char* StrNstr(const char* a_szText, const char* a_szPattern, uint32_t a_u32Max);
// Reentrant tokenizers: the caller owns the context. A UTF-8 character (or a surrogate pair) is
// never cut. Null delimiters or a null context give null, with a message.
char* SStrTok(char* a_szText, const char* a_szDelimiters, char** a_ppszContext);
char16_t* SWcsTok(char16_t* a_wszText, const char16_t* a_wszDelimiters, char16_t** a_ppwszContext);

// Number to text in radix 2 to 36 (a minus sign only in radix 10). Return dst, empty when the
// radix is out of range or the text does not fit; null only for a null dst or a zero size.
char* SStrFromNum(int32_t a_lValue, char* a_szDst, uint32_t a_u32Size, int32_t a_lRadix);
char* SStrFromNum64(int64_t a_i64Value, char* a_szDst, uint32_t a_u32Size, int32_t a_lRadix);
// Exactly eight lower-case hexadecimal digits; returns 8, or 0 when the size is under 9.
int32_t PtrToStr(char* a_szDst, uint32_t a_lValueSizeInBytes, uint32_t a_u32Value);

// Hexadecimal text after an optional 0x to a number, low bits kept; never logs.
uint32_t SStrHexToNum(const char* a_szText);
uint32_t SStrNHexToNum(const char* a_szText, uint32_t a_u32Max);
uint64_t SStrHexToNum64(const char* a_szText);

// Length of a text that ends within a_u32Max bytes, else -1.
int32_t SStrLen(const char* a_szText, uint32_t a_u32Max);
// UTF-16 units of a UTF-8 text, terminator not counted.
int32_t SStrWideLen(const char* a_szText);
const char* SStrSkipSpace(const char* a_szSrc);
const char* SStrSkipToSpace(const char* a_szSrc);
// 0 when the text matches the pattern ('?' one character, '*' any run), non-zero otherwise.
int SStrWildMatch(const char* a_szPattern, const char* a_szText);

// Case folding of ASCII letters only: names matched against the layer's tables (sections, tags,
// languages, programs, variables) compare this way, whatever the locale.
inline char SStrLowerChar(char a_ch)
{
    return a_ch >= 'A' && a_ch <= 'Z' ? static_cast<char>(a_ch - 'A' + 'a') : a_ch;
}
inline char SStrUpperChar(char a_ch)
{
    return a_ch >= 'a' && a_ch <= 'z' ? static_cast<char>(a_ch - 'a' + 'A') : a_ch;
}
// Lower-cases the text in place.
void SStrLower(char* a_szText);
// Compares ignoring the case of ASCII letters: <0, 0 or >0; at most a_u32Max characters for the
// bounded form.
int SStrICmp(const char* a_sz1, const char* a_sz2);
int SStrNICmp(const char* a_sz1, const char* a_sz2, uint32_t a_u32Max);
// A packed decimal version (major * 1000000 + minor * 10000 + build * 100 + revision) as text.
void SStrFromVersion(char* a_szDst, uint32_t a_u32Size, const char* a_szVersion);
