// Bounded text functions: every copy, append and format of the layer goes through these.
// Capacities count destination elements including the terminator; failures are logged.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "os_types.h"

#define OS_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))

void SStrCpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc);
void SStrNcpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count);
void SStrCat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc);
void SStrNcat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count);
void SStrTrim(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc);

void SMbsCpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc);
void SMbsNcpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count);
void SMbsCat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc);
void SMbsNcat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count);

// Formatting. Besides the standard conversions: %S and %ls take a char16_t text (printed as
// UTF-8), %hs a narrow one, %p prints upper-case hex zero-padded to pointer width, %I64d/%I64u/
// %I64x take 64-bit values; %n is refused. Return the characters written or -1.
int SStrPrintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
    OS_PRINTF_LIKE(3, 4);
int SMbsPrintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
    OS_PRINTF_LIKE(3, 4);
int SStrVprintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, va_list a_valist)
    OS_PRINTF_LIKE(3, 0);
int SStrCatf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...) OS_PRINTF_LIKE(3, 4);

char* SStrGet(char* a_szDst, uint32_t a_u32Size);

void SWcsCpy(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc);
void SWcsNcpy(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc,
              uint32_t a_u32Count);
void SWcsCat(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc);
void SWcsNcat(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc,
              uint32_t a_u32Count);
// Wide format: %S and %hs take a narrow (UTF-8) text, %ls and %s a char16_t text.
int SWcsPrintf(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszFormat, ...);

const char* StrNstr(const char* a_szText, const char* a_szPattern, uint32_t a_u32Max);
char* SStrTok(char* a_szText, const char* a_szDelimiters, char** a_ppszContext);
char16_t* SWcsTok(char16_t* a_wszText, const char16_t* a_wszDelimiters,
                  char16_t** a_ppwszContext);

char* SStrFromNum(int32_t a_lValue, char* a_szDst, uint32_t a_u32Size, int32_t a_lRadix);
char* SStrFromNum64(int64_t a_i64Value, char* a_szDst, uint32_t a_u32Size, int32_t a_lRadix);
int32_t PtrToStr(char* a_szDst, uint32_t a_lValueSizeInBytes, uint32_t a_u32Value);

uint32_t SStrHexToNum(const char* a_szText);
uint32_t SStrNHexToNum(const char* a_szText, uint32_t a_u32Max);
uint64_t SStrHexToNum64(const char* a_szText);

int32_t SStrLen(const char* a_szText, uint32_t a_u32Max);
int32_t SStrWideLen(const char* a_szText);
const char* SStrSkipSpace(const char* a_szSrc);
const char* SStrSkipToSpace(const char* a_szSrc);
int SStrWildMatch(const char* a_szPattern, const char* a_szText);
void SStrFromVersion(char* a_szDst, uint32_t a_u32Size, const char* a_szVersion);
