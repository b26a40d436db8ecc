// The running program file and the libraries loaded in the process.
#include <cerrno>
#include <dlfcn.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

bool OsPlatModulePath(char* a_szDst, size_t a_sizeDst)
{
    if (a_szDst == nullptr || a_sizeDst == 0)
    {
        return false;
    }
    a_szDst[0] = '\0';
    const ssize_t sLength = g_osposixsys.pfnReadlink("/proc/self/exe", a_szDst, a_sizeDst);
    if (!OsPosixResult(sLength > 0))
    {
        return false;
    }
    if (static_cast<size_t>(sLength) >= a_sizeDst)
    {
        a_szDst[0] = '\0';
        errno = ENAMETOOLONG;
        return OsPosixResult(false);
    }
    a_szDst[sLength] = '\0';
    return true;
}

void* OsPlatModuleMain()
{
    // The program's own handle; every dlopen of the null name yields the same one.
    void* pvModule = ::dlopen(nullptr, RTLD_LAZY);
    if (pvModule == nullptr)
    {
        errno = ENOENT;
    }
    OsPosixResult(pvModule != nullptr);
    return pvModule;
}

bool OsPlatLibraryLoaded(const char* a_szName)
{
    void* pvLibrary = ::dlopen(a_szName, RTLD_LAZY | RTLD_NOLOAD);
    if (pvLibrary == nullptr)
    {
        // dlopen reports through dlerror, not errno.
        errno = ENOENT;
        return OsPosixResult(false);
    }
    ::dlclose(pvLibrary);
    return OsPosixResult(true);
}
