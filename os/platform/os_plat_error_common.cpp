// The calling thread's last system error, kept alike by both layers: each records its own error
// numbers here.
#include "os_plat.h"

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
