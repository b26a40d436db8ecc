// The running process.
#include <sys/single_threaded.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

uint64_t OsPlatProcessId()
{
    return static_cast<uint64_t>(::getpid());
}

bool OsPlatProcessSingleThreaded()
{
    return __libc_single_threaded != 0;
}
