// Last system error, the system-call table and the running module.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

namespace
{

// Keeps one error value per thread and holds the replaceable table of system calls that the layer
// goes through. Wrappers pass their outcome to OsPosixResult, which records errno or clears the
// value.
thread_local int32_t t_lLastError = 0;

int OsPosixOpen(const char* a_szPath, int a_iFlags, mode_t a_mode)
{
    // Close-on-exec is set as the file opens, so a program started by another thread can't inherit
    // the descriptor.
    return ::open(a_szPath, a_iFlags | O_CLOEXEC, a_mode);
}

const OsPosixSys c_osposixsysDefault = {
    OsPosixOpen, ::read,  ::write,          ::close,  ::fsync, ::rename, ::unlink,
    ::mkdir,     ::rmdir, ::pthread_create, ::calloc, ::mmap,  ::munmap, ::mprotect};

} // namespace

OsPosixSys g_osposixsys = c_osposixsysDefault;

void OsPosixSysReset()
{
    g_osposixsys = c_osposixsysDefault;
}

bool OsPosixResult(bool a_bOk)
{
    // Errno is read here, so a failed call must be reported before another call can overwrite it.
    t_lLastError = a_bOk ? 0 : errno;
    return a_bOk;
}

int32_t OsPlatGetLastError()
{
    return t_lLastError;
}

void OsPlatSetLastError(int32_t a_lError)
{
    t_lLastError = a_lError;
}

bool OsPlatModulePath(char* a_szDst, size_t a_sizeDst)
{
    if (a_szDst == nullptr || a_sizeDst == 0)
    {
        return false;
    }
    a_szDst[0] = '\0';
    ssize_t sLength = ::readlink("/proc/self/exe", a_szDst, a_sizeDst);
    // readlink adds no terminator and cuts long paths silently, so a length equal to the buffer
    // size is refused: 16 bytes hold at most 15 characters.
    if (!OsPosixResult(sLength > 0) || static_cast<size_t>(sLength) >= a_sizeDst)
    {
        a_szDst[0] = '\0';
        return false;
    }
    a_szDst[sLength] = '\0';
    return true;
}

void* OsPlatModuleMain()
{
    // The program's own handle; every dlopen of the null name yields the same one.
    void* pvModule = ::dlopen(nullptr, RTLD_LAZY);
    OsPosixResult(pvModule != nullptr);
    return pvModule;
}

int32_t OsPlatCpuCount()
{
    long lCount = ::sysconf(_SC_NPROCESSORS_ONLN);
    // A sysconf failure gives -1, which becomes one processor.
    return lCount < 1 ? 1 : (lCount > INT32_MAX ? INT32_MAX : static_cast<int32_t>(lCount));
}
