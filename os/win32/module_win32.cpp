// The program file and the loaded libraries (stub until the section is written).
#include "os_plat.h"
#include "os_win32.h"

bool OsPlatModulePath(char* a_szDst, size_t a_sizeDst)
{
    if (a_szDst != nullptr && a_sizeDst > 0)
        a_szDst[0] = '\0';
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
void* OsPlatModuleMain()
{
    return nullptr;
}
bool OsPlatLibraryLoaded(const char*)
{
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
bool OsPlatModuleVersion(const char*, uint32_t a_au32Version[4])
{
    for (int i = 0; i < 4; ++i)
        a_au32Version[i] = 0;
    return OsWin32ErrorResult(ERROR_CALL_NOT_IMPLEMENTED);
}
