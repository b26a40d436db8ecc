// Language, measurement and double-byte code pages (stub until the section is written).
#include "os_plat.h"
#include "os_win32.h"

int32_t OsPlatLocaleUiLanguage()
{
    return 0x0409;
}
char OsPlatLocaleMeasurement()
{
    return '\0';
}
bool OsPlatLocaleDbcsAvailable(int32_t)
{
    return false;
}
int32_t OsPlatLocaleDbcsToUtf16(int32_t, const char*, size_t, char16_t*, size_t)
{
    return -1;
}
int32_t OsPlatLocaleDbcsFromUtf16(int32_t, const char16_t*, size_t, char*, size_t)
{
    return -1;
}
