// Files (not written yet).
#include "os_plat.h"
#include "os_win32.h"

OSPLATFILE OsPlatFileOpenAppend(const char* /*a_szPath*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATFILE_INVALID;
}

OSPLATFILE OsPlatFileOpenAppendAt(OSPLATDIR /*a_hDir*/, const char* /*a_szName*/,
                                  bool /*a_bShared*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATFILE_INVALID;
}

OSPLATFILE OsPlatFileOpenAppendOwn(const char* /*a_szPath*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATFILE_INVALID;
}

bool OsPlatFileWrite(OSPLATFILE /*a_hFile*/, const void* /*a_pvData*/, size_t /*a_sizeBytes*/,
                     size_t* /*a_psizeWritten*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileTruncate(OSPLATFILE /*a_hFile*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileFlush(OSPLATFILE /*a_hFile*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileClose(OSPLATFILE /*a_hFile*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileAppend(const char* /*a_szPath*/, const void* /*a_pvData*/, size_t /*a_sizeBytes*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

OSPLATFILE OsPlatFileCreateNew(const char* /*a_szPath*/, bool /*a_bPrivate*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATFILE_INVALID;
}

EOSPLATREAD OsPlatFileReadRegular(const char* /*a_szPath*/, void* /*a_pvDst*/, size_t /*a_sizeDst*/,
                                  size_t* /*a_psizeRead*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATREAD_NOFILE;
}

bool OsPlatStderrWrite(const char* /*a_szText*/, size_t /*a_sizeBytes*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

EOSPLATOPEN OsPlatFileOpen(const char* /*a_szPath*/, EOSPLATFILEMODE /*a_eMode*/,
                           EOSPLATFILEACCESS /*a_eAccess*/, EOSPLATFILESHARE /*a_eShare*/,
                           OSPLATFILE* /*a_phFile*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATOPEN_FAILED;
}

bool OsPlatFileRead(OSPLATFILE /*a_hFile*/, void* /*a_pvDst*/, size_t /*a_sizeBytes*/,
                    size_t* /*a_psizeRead*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileWriteAll(OSPLATFILE /*a_hFile*/, const void* /*a_pvData*/, size_t /*a_sizeBytes*/,
                        size_t* /*a_psizeWritten*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileSeek(OSPLATFILE /*a_hFile*/, int64_t /*a_i64Distance*/, EOSPLATSEEK /*a_eOrigin*/,
                    uint64_t* /*a_pu64Position*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileSize(OSPLATFILE /*a_hFile*/, uint64_t* /*a_pu64Bytes*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileSetEnd(OSPLATFILE /*a_hFile*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileGetTimes(OSPLATFILE /*a_hFile*/, int64_t* /*a_pi64Accessed*/,
                        int64_t* /*a_pi64Modified*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileSetTimes(OSPLATFILE /*a_hFile*/, int64_t /*a_i64Accessed*/,
                        int64_t /*a_i64Modified*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileDeleteIfSame(OSPLATFILE /*a_hFile*/, const char* /*a_szPath*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

EOSPLATLOCK OsPlatFileLockRegion(OSPLATFILE /*a_hFile*/, uint64_t /*a_u64Offset*/,
                                 uint64_t /*a_u64Size*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATLOCK_FAILED;
}

bool OsPlatFileUnlockRegion(OSPLATFILE /*a_hFile*/, uint64_t /*a_u64Offset*/,
                            uint64_t /*a_u64Size*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileKeepMode(const char* /*a_szOriginal*/, OSPLATFILE /*a_hFile*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatFileRename(const char* /*a_szFrom*/, const char* /*a_szTo*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}
