// Access rights: the descriptors given to directories, events and mutexes that every user of the
// suite shares, and applying the directory descriptor to an existing path.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include "os_coscfg.h"

#include <cstring>

#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_plat.h"

namespace
{

// Full rights for everyone: directories pass them on to what is created inside; the files behind
// events and mutexes are read and written, never run.
const OsCfgSecurityDescriptor c_aosdescriptor[] = {{0777, true}, {0666, false}, {0666, false}};
enum : size_t
{
    c_sizeDirectory,
    c_sizeEvent,
    c_sizeMutex,
    c_sizeRecords
};

OsCfgSecurityAttributes s_aosattributes[c_sizeRecords];

// The processor count stands for "the system facts can be read"; without them nothing is
// prepared or applied.
bool OsCfgSecuritySystemKnown()
{
    const int32_t lProcessors = OsPlatCpuCount();
    if (lProcessors <= 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "Unsupported...%ld >= %ld", 0L, static_cast<long>(lProcessors));
        return false;
    }
    return true;
}

} // namespace

void OsCfgSecurityPrepare(const char* a_szUniqueName)
{
    (void)a_szUniqueName;
    std::memset(s_aosattributes, 0, sizeof(s_aosattributes));
    // Every Linux system gets the rights (the integrity label has no equivalent and is skipped).
    // A system whose facts can not be read keeps the unlabelled descriptors, as before.
    OsCfgSecuritySystemKnown();
    for (size_t s = 0; s < c_sizeRecords; ++s)
    {
        s_aosattributes[s].posdescriptor = &c_aosdescriptor[s];
        s_aosattributes[s].bInheritHandle = false;
    }
}

const OsCfgSecurityAttributes* OsCfgSecurityDirectory()
{
    return &s_aosattributes[c_sizeDirectory];
}

const OsCfgSecurityAttributes* OsCfgSecurityEvent()
{
    return &s_aosattributes[c_sizeEvent];
}

const OsCfgSecurityAttributes* OsCfgSecurityMutex()
{
    return &s_aosattributes[c_sizeMutex];
}

int32_t OsCfgSecurityApply(const char* a_szPath, int32_t a_lMode)
{
    if (!OsCfgSecuritySystemKnown() || a_lMode != 3)
    {
        return 0;
    }
    const OsCfgSecurityDescriptor* posdescriptor = s_aosattributes[c_sizeDirectory].posdescriptor;
    if (a_szPath == nullptr || posdescriptor == nullptr)
    {
        return 1;
    }
    // A path that does not fit is refused, never applied to a shortened name.
    char szPath[OS_PATH_SIZE];
    if (std::strlen(a_szPath) >= sizeof(szPath))
    {
        return 1;
    }
    SStrCpy(szPath, sizeof(szPath), a_szPath);
    size_t sizeLength = std::strlen(szPath);
    while (sizeLength > 1 && (szPath[sizeLength - 1] == '/' || szPath[sizeLength - 1] == '\\'))
    {
        szPath[--sizeLength] = '\0';
    }
    if (szPath[0] == '\0')
    {
        return 1;
    }
    return OsPlatSecurityApply(szPath, posdescriptor->u32Mode, posdescriptor->bInherit) ? 0 : 1;
}

void OsCfgSecurityFree()
{
    std::memset(s_aosattributes, 0, sizeof(s_aosattributes));
}
