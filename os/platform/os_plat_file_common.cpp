// What the general open makes of its mode and of an error, and the append of a whole buffer,
// alike in both layers.
#include "os_plat.h"
#include "os_plat_file_common.h"

bool OsPlatFileModeCreates(EOSPLATFILEMODE a_eMode)
{
    return a_eMode == OS_PLATFILEMODE_CREATE || a_eMode == OS_PLATFILEMODE_TEMPORARY;
}

EOSPLATOPEN OsPlatFileOpenStatus(int32_t a_lError)
{
    switch (OsPlatErrorKind(a_lError))
    {
    case OS_PLATERROR_NOTFOUND:
    case OS_PLATERROR_NOTDIRECTORY:
        return OS_PLATOPEN_NOFILE;
    case OS_PLATERROR_ACCESSDENIED:
        return OS_PLATOPEN_DENIED;
    case OS_PLATERROR_INUSE:
        return OS_PLATOPEN_INUSE;
    case OS_PLATERROR_NOSPACE:
        return OS_PLATOPEN_CANNOTMAKE;
    default:
        return OS_PLATOPEN_FAILED;
    }
}

bool OsPlatFileAppend(const char* a_szPath, const void* a_pvData, size_t a_sizeBytes)
{
    const OSPLATFILE hFile = OsPlatFileOpenAppend(a_szPath);
    if (hFile == OS_PLATFILE_INVALID)
    {
        return false;
    }
    const bool bWritten = OsPlatFileWrite(hFile, a_pvData, a_sizeBytes);
    // A failed write is what the caller hears of, not the close after it.
    const int32_t lError = OsPlatGetLastError();
    const bool bClosed = OsPlatFileClose(hFile);
    if (!bWritten)
    {
        OsPlatSetLastError(lError);
    }
    return bWritten && bClosed;
}
