// Directories and paths (not written yet).
#include "os_plat.h"
#include "os_win32.h"

struct OsPlatDirNames
{
    uint32_t u32Count;
};

bool OsPlatPathExists(const char* /*a_szPath*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatPathIsDirectory(const char* /*a_szPath*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatDirCreate(const char* /*a_szPath*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatDirRemove(const char* /*a_szPath*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatTempDirectory(char* /*a_szDst*/, size_t /*a_sizeDst*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatDirKnownFolder(EOSPLATFOLDER /*a_eosplatfolder*/, char* /*a_szDst*/,
                          size_t /*a_sizeDst*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

OSPLATDIR OsPlatDirOpen(OSPLATDIR /*a_hDir*/, const char* /*a_szName*/, bool /*a_bFollow*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATDIR_INVALID;
}

OSPLATDIR OsPlatDirOpenPath(const char* /*a_szPath*/, bool /*a_bCreate*/, bool* /*a_pbShared*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return OS_PLATDIR_INVALID;
}

bool OsPlatDirClose(OSPLATDIR /*a_hDir*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatDirStat(OSPLATDIR /*a_hDir*/, const char* /*a_szName*/,
                   OsPlatDirEntry* /*a_posplatdirentry*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

OsPlatDirNames* OsPlatDirReadNames(OSPLATDIR /*a_hDir*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

uint32_t OsPlatDirNamesCount(const OsPlatDirNames* /*a_posplatdirnames*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}

const char* OsPlatDirNamesAt(const OsPlatDirNames* /*a_posplatdirnames*/, uint32_t /*a_u32Index*/,
                             EOSPLATENTRY* /*a_peosplatentry*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

void OsPlatDirNamesFree(OsPlatDirNames* /*a_posplatdirnames*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
}

bool OsPlatDirUnlink(OSPLATDIR /*a_hDir*/, const char* /*a_szName*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatDirRemoveAt(OSPLATDIR /*a_hDir*/, const char* /*a_szName*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatDirCreateAt(OSPLATDIR /*a_hDir*/, const char* /*a_szName*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatDirMakeWritable(OSPLATDIR /*a_hDir*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatDirSetReadOnly(OSPLATDIR /*a_hDir*/, const char* /*a_szName*/, bool /*a_bReadOnly*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatDirCopyFile(OSPLATDIR /*a_hSrcDir*/, const char* /*a_szSrc*/, OSPLATDIR /*a_hDstDir*/,
                       const char* /*a_szDst*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

size_t OsPlatPathRootLength(const char* /*a_szPath*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}

bool OsPlatPathMove(const char* /*a_szSrc*/, const char* /*a_szDst*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatPathAbsolute(const char* /*a_szPath*/, char* /*a_szDst*/, size_t /*a_sizeDst*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatPathCreateUnique(char* /*a_szPath*/, size_t /*a_sizePath*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatDirGetCurrent(char* /*a_szDst*/, size_t /*a_sizeDst*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool OsPlatDirSetCurrent(const char* /*a_szPath*/)
{
    OsPlatSetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}
