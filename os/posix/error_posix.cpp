// The calling thread's last system error.
#include "os_plat.h"
#include "os_posix.h"

namespace
{

thread_local int32_t t_lLastError = 0;

} // namespace

int32_t OsPlatGetLastError()
{
    return t_lLastError;
}

void OsPlatSetLastError(int32_t a_lError)
{
    t_lLastError = a_lError;
}

bool OsPosixResult(bool a_bOk)
{
    t_lLastError = a_bOk ? 0 : errno;
    return a_bOk;
}

bool OsPosixPthreadResult(int a_iResult)
{
    if (a_iResult != 0)
    {
        errno = a_iResult;
    }
    return OsPosixResult(a_iResult == 0);
}
