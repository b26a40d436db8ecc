// Process and thread ids.
#include <cstdio>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

uint64_t OsPlatProcessId()
{
    return static_cast<uint64_t>(::getpid());
}

uint64_t OsPlatThreadId()
{
    // The kernel's thread id, read once per thread.
    thread_local uint64_t t_u64ThreadId = static_cast<uint64_t>(::syscall(SYS_gettid));
    return t_u64ThreadId;
}

bool OsPlatThreadIdExists(uint64_t a_u64ThreadId)
{
    if (a_u64ThreadId == 0 || a_u64ThreadId > 0x7fffffffu)
    {
        return false;
    }
    char szPath[64];
    std::snprintf(szPath, sizeof(szPath), "/proc/self/task/%llu",
                  static_cast<unsigned long long>(a_u64ThreadId));
    struct stat st;
    return ::stat(szPath, &st) == 0;
}
