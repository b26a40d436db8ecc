// Outcomes recorded as the calling thread's last system error, and what the system's error numbers
// mean to the layer.
#include "os_plat.h"
#include "os_win32.h"

// Reads the thread's last error itself, so call it directly after the system call it reports on;
// another call in between could replace the code. Success records 0, which clears an earlier
// failure.
bool OsWin32Result(bool a_bOk)
{
    OsPlatSetLastError(a_bOk ? 0 : static_cast<int32_t>(::GetLastError()));
    return a_bOk;
}

// For an outcome whose code the caller already knows: ERROR_INVALID_PARAMETER is recorded and
// gives false, ERROR_SUCCESS records 0 and gives true, so callers can return the result directly.
bool OsWin32ErrorResult(DWORD a_dwError)
{
    OsPlatSetLastError(static_cast<int32_t>(a_dwError));
    return a_dwError == ERROR_SUCCESS;
}

EOSPLATERROR OsPlatErrorKind(int32_t a_lError)
{
    switch (a_lError)
    {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return OS_PLATERROR_NOTFOUND;
    case ERROR_DIRECTORY:
        return OS_PLATERROR_NOTDIRECTORY;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_PRIVILEGE_NOT_HELD:
        return OS_PLATERROR_ACCESSDENIED;
    // OsPlatEnvGet ends here when a 4-byte value meets a 4-byte buffer, as the terminator needs a
    // fifth.
    case ERROR_INSUFFICIENT_BUFFER:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
    case ERROR_MORE_DATA:
        return OS_PLATERROR_TOOLONG;
    case ERROR_DIR_NOT_EMPTY:
        return OS_PLATERROR_NOTEMPTY;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return OS_PLATERROR_INUSE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
        return OS_PLATERROR_NOSPACE;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return OS_PLATERROR_EXISTS;
    default:
        // 0 and ERROR_ENVVAR_NOT_FOUND land here too, so the kind alone does not prove a failure.
        return OS_PLATERROR_OTHER;
    }
}
