// Paths and directory operations.
#include "os_cosfile.h"

#include "os_coslog.h"

char* OsFilePathNormalize(char* a_szPath, char a_chSeparator)
{
    if (a_szPath == nullptr)
    {
        return nullptr;
    }
    char* pszRead = a_szPath;
    char* pszWrite = a_szPath;
    bool bSeparator = false;
    if (a_chSeparator == '\\' && pszRead[0] == '\\' && pszRead[1] == '\\')
    {
        pszRead += 2;
        pszWrite += 2;
        bSeparator = true;
    }
    for (; *pszRead != '\0'; ++pszRead)
    {
        const bool bIsSeparator = *pszRead == '/' || *pszRead == '\\';
        if (bIsSeparator && bSeparator)
        {
            continue;
        }
        *pszWrite++ = bIsSeparator ? a_chSeparator : *pszRead;
        bSeparator = bIsSeparator;
    }
    *pszWrite = '\0';
    return a_szPath;
}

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
