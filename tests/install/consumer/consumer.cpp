// A program of the suite built against the installed services layer: it starts the services,
// prints the layer's version and the data root it was given, and stops them again.
#include "os_build.h"
#include "os_coscfg.h"
#include "os_coscfgtags.h"

#include <cstdio>

const char* g_pszOsServicesArguments = "<arguments>\n"
                                       "\t<uniquename>consumer</uniquename>\n"
                                       "\t<entity>application</entity>\n"
                                       "</arguments>";

int main()
{
    OsServicesStart(nullptr);
    if (s_poscfg == nullptr)
    {
        std::puts("consumer: the services did not start");
        return 1;
    }
    std::printf("consumer %s: root %s\n", OS_LAYER_VERSION,
                s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_ROOTPATH));
    OsServicesStop();
    return 0;
}
