// The running program file and the libraries loaded in the process.
#include <cerrno>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

namespace
{

// The program file as the process found it at its first question: read once, as its name does
// not change while the process runs.
struct OsPosixProgram
{
    char szPath[PATH_MAX];
    ssize_t sLength; // of the link's text; sizeof(szPath) when it may have been cut
    int32_t lError;  // errno of the read, 0 when it succeeded
};

OsPosixProgram OsPosixProgramRead()
{
    OsPosixProgram program = {};
    program.sLength =
        g_osposixsys.pfnReadlink("/proc/self/exe", program.szPath, sizeof(program.szPath));
    program.lError = program.sLength > 0 ? 0 : errno;
    return program;
}

} // namespace

bool OsPlatModulePath(char* a_szDst, size_t a_sizeDst)
{
    if (a_szDst == nullptr || a_sizeDst == 0)
    {
        return false;
    }
    a_szDst[0] = '\0';
    static const OsPosixProgram s_program = OsPosixProgramRead();
    if (s_program.lError != 0)
    {
        OsPlatSetLastError(s_program.lError);
        return false;
    }
    const size_t sizeLength = static_cast<size_t>(s_program.sLength);
    if (sizeLength >= a_sizeDst || sizeLength >= sizeof(s_program.szPath))
    {
        errno = ENAMETOOLONG;
        return OsPosixResult(false);
    }
    std::memcpy(a_szDst, s_program.szPath, sizeLength);
    a_szDst[sizeLength] = '\0';
    return OsPosixResult(true);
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

bool OsPlatModuleVersion(const char* a_szPath, uint32_t a_au32Version[4])
{
    // Program files here carry no version information of the system's: the resource store does.
    (void)a_szPath;
    std::memset(a_au32Version, 0, 4 * sizeof(uint32_t));
    OsPlatSetLastError(ENOSYS);
    return false;
}
