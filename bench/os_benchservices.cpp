// A program of the suite that only starts and stops the services: what every such program pays
// before and after its own work.
#include "os_coscfg.h"

int main()
{
    OsServicesStart(nullptr);
    OsServicesStop();
    return 0;
}
