// The running program file and the libraries loaded in the process.
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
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

namespace
{

struct OsPosixLibraryQuery
{
    const char* szName;
    bool bPath; // the name has a directory: compare whole paths
    bool bFound;
};

int OsPosixLibraryMatch(struct dl_phdr_info* a_pinfo, size_t a_sizeInfo, void* a_pvQuery)
{
    (void)a_sizeInfo;
    OsPosixLibraryQuery* pquery = static_cast<OsPosixLibraryQuery*>(a_pvQuery);
    const char* szLoaded = a_pinfo->dlpi_name;
    if (szLoaded == nullptr || szLoaded[0] == '\0')
    {
        // The program itself has no name in the list.
        return 0;
    }
    if (!pquery->bPath)
    {
        const char* szSlash = std::strrchr(szLoaded, '/');
        szLoaded = szSlash == nullptr ? szLoaded : szSlash + 1;
    }
    pquery->bFound = std::strcmp(szLoaded, pquery->szName) == 0;
    return pquery->bFound ? 1 : 0;
}

} // namespace

bool OsPlatLibraryLoaded(const char* a_szName)
{
    if (a_szName == nullptr || a_szName[0] == '\0')
    {
        errno = EINVAL;
        return OsPosixResult(false);
    }
    // The loader's own list of loaded objects: asking the loader by name would search the whole
    // library path for a library that is not loaded.
    OsPosixLibraryQuery query = {a_szName, std::strchr(a_szName, '/') != nullptr, false};
    ::dl_iterate_phdr(OsPosixLibraryMatch, &query);
    if (!query.bFound)
    {
        errno = ENOENT;
    }
    return OsPosixResult(query.bFound);
}
