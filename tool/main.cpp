// hearthkeep: prepares the suite's shared, writable data root for all users of the machine and
// removes the per-program subtree that this preparation leaves behind for the tool itself.
#include <cstdio>

#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_cosfile.h"
#include "os_cosstring.h"

const char* g_pszOsServicesArguments = "<arguments>\n"
                                       "\t<uniquename>hearthkeep</uniquename>\n"
                                       "\t<entity>application</entity>\n"
                                       "</arguments>";

int main(int argc, char** argv)
{
    if (argc > 1)
    {
        SetEnv("TRQ_COMPANYNAMESHORT", argv[1]);
    }
    SetEnv("TRQ_FORCESETACCESS", "1");

    OsServicesStart(nullptr);

    // The log goes with the subtree: what went wrong is said where the person running the tool
    // sees it. The exit code stays 0.
    if (s_poscfg != nullptr)
    {
        for (int32_t l = 0; s_poscfg->GetFailure(l) != nullptr; ++l)
        {
            std::fprintf(stderr, "hearthkeep: %s\n", s_poscfg->GetFailure(l));
        }
    }

    // The tree goes from the data root down, which every user may write: no link is followed.
    char szRootDirectory[OS_PATH_SIZE] = "";
    char szUserRootDirectory[OS_PATH_SIZE] = "";
    if (s_poscfg != nullptr)
    {
        SStrCpy(szRootDirectory, sizeof(szRootDirectory),
                s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_ROOTPATH));
        SStrCpy(szUserRootDirectory, sizeof(szUserRootDirectory),
                s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_USERROOTDIRECTORY));
    }

    OsServicesStop();

    OsFileDeleteBelow(szRootDirectory, szUserRootDirectory, OS_FILETYPE_DIRECTORY, true);
    return 0;
}
