// Bounded text functions (first cut: copy and format only).
#include "os_cosstring.h"

#include <cstdio>
#include <cstring>

void SStrCpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szSrc == nullptr)
    {
        return;
    }
    size_t sizeLength = std::strlen(a_szSrc);
    if (sizeLength + 1 > a_u32Size)
    {
        a_szDst[0] = '\0';
        return;
    }
    std::memmove(a_szDst, a_szSrc, sizeLength + 1);
}

int SStrVprintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, va_list a_valist)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szFormat == nullptr)
    {
        return -1;
    }
    int i = std::vsnprintf(a_szDst, a_u32Size, a_szFormat, a_valist);
    if (i < 0 || static_cast<uint32_t>(i) >= a_u32Size)
    {
        a_szDst[0] = '\0';
        return -1;
    }
    return i;
}

int SMbsPrintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
{
    va_list valist;
    va_start(valist, a_szFormat);
    int i = SStrVprintf(a_szDst, a_u32Size, a_szFormat, valist);
    va_end(valist);
    return i;
}

int SStrPrintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
{
    va_list valist;
    va_start(valist, a_szFormat);
    int i = SStrVprintf(a_szDst, a_u32Size, a_szFormat, valist);
    va_end(valist);
    return i;
}
