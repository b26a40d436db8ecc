// Paths and directory operations.
#include "os_cosfile.h"

#include "os_coslog.h"

EOSSTS OsFileDelete(const char* a_szFilename, EOSFILETYPE a_eosfiletype, bool a_bRecursive)
{
    (void)a_eosfiletype;
    (void)a_bRecursive;
    if (a_szFilename == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szFilename is null...");
        return OS_STS_BADARG;
    }
    // Deleting trees arrives with the directory operations; until then nothing is touched.
    return OS_STS_FAIL;
}
