// Outcomes recorded as the calling thread's last system error, and what errno values mean to the
// layer.
#include "os_plat.h"
#include "os_posix.h"

// Records 0 or the current errno and passes the outcome through, so callers can wrap it around a
// return value; nothing may disturb errno between the failing call and this one.
bool OsPosixResult(bool a_bOk)
{
    OsPlatSetLastError(a_bOk ? 0 : errno);
    return a_bOk;
}

bool OsPosixPthreadResult(int a_iResult)
{
    if (a_iResult != 0)
    {
        // Pthread functions return their error instead of setting errno.
        errno = a_iResult;
    }
    return OsPosixResult(a_iResult == 0);
}

EOSPLATERROR OsPlatErrorKind(int32_t a_lError)
{
    switch (a_lError)
    {
    case ENOENT:
        return OS_PLATERROR_NOTFOUND;
    case ENOTDIR:
        return OS_PLATERROR_NOTDIRECTORY;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:
    case ETXTBSY:
        return OS_PLATERROR_ACCESSDENIED;
    case ERANGE:
    case ENAMETOOLONG:
        return OS_PLATERROR_TOOLONG;
    case ENOTEMPTY:
        return OS_PLATERROR_NOTEMPTY;
    // On Linux the same value as EAGAIN; flock gives it for a lock held elsewhere.
    case EWOULDBLOCK:
        return OS_PLATERROR_INUSE;
    case ENOSPC:
    case EDQUOT:
        return OS_PLATERROR_NOSPACE;
    case EEXIST:
        return OS_PLATERROR_EXISTS;
    default:
        return OS_PLATERROR_OTHER;
    }
}
