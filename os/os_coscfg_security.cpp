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

// Full rights for the system, the administrators, everyone and the users: directories pass them on
// to what is created inside; events and mutexes get their own full rights. Where the system has no
// descriptor language the permission bits stand for them (the files behind events and mutexes are
// read and written, never run).
struct OsCfgSecurityRow
{
    const char* szText;
    uint32_t u32Mode;
    bool bInherit;
};
const OsCfgSecurityRow c_arow[] = {
    {"D:(A;OICI;SDGA;;;SY)(A;OICI;SDGA;;;BA)(A;OICI;SDGA;;;WD)(A;OICI;SDGA;;;BU)", 0777, true},
    {"D:(A;OICI;0x1F0003;;;SY)(A;OICI;0x1F0003;;;BA)(A;OICI;0x1F0003;;;WD)(A;OICI;0x1F0003;;;BU)",
     0666, false},
    {"D:(A;OICI;0x1F0001;;;SY)(A;OICI;0x1F0001;;;BA)(A;OICI;0x1F0001;;;WD)(A;OICI;0x1F0001;;;BU)",
     0666, false}};
// Low mandatory level, no write-up, inherited: low-integrity processes may write too.
const char c_szLowLabel[] = "S:(ML;OICI;NW;;;LW)";
// Room for a descriptor text and its label.
constexpr size_t c_sizeText = 512;
enum : size_t
{
    c_sizeDirectory,
    c_sizeEvent,
    c_sizeMutex,
    c_sizeRecords
};
static_assert(sizeof(c_arow) / sizeof(c_arow[0]) == c_sizeRecords, "a row per record");

char s_aszText[c_sizeRecords][c_sizeText];
OsCfgSecurityDescriptor s_aosdescriptor[c_sizeRecords];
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
    OsCfgSecurityFree();
    // A system whose facts can not be read keeps the unlabelled texts. Systems with integrity
    // levels get the label; where the system has none its layer ignores it.
    const bool bLabel = OsCfgSecuritySystemKnown() &&
                        OsCfgInfoNumber(OS_CFGINFO_OS_VERSIONCODE, 0) >= OS_CFGOS_WINVISTA;
    for (size_t s = 0; s < c_sizeRecords; ++s)
    {
        SStrCpy(s_aszText[s], c_sizeText, c_arow[s].szText);
        if (bLabel)
        {
            SStrCat(s_aszText[s], c_sizeText, c_szLowLabel);
        }
        OsPlatSecurity* psecurity =
            OsPlatSecurityCreate(s_aszText[s], c_arow[s].u32Mode, c_arow[s].bInherit);
        if (psecurity == nullptr)
        {
            // The remaining records stay empty: their objects get the system's default rights.
            return;
        }
        s_aosdescriptor[s] = {s_aszText[s], c_arow[s].u32Mode, c_arow[s].bInherit, psecurity};
        s_aosattributes[s].posdescriptor = &s_aosdescriptor[s];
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
    return OsPlatSecurityApply(szPath, static_cast<const OsPlatSecurity*>(posdescriptor->pvSystem))
               ? 0
               : 1;
}

void OsCfgSecurityFree()
{
    for (OsCfgSecurityDescriptor& osdescriptor : s_aosdescriptor)
    {
        OsPlatSecurityFree(static_cast<OsPlatSecurity*>(osdescriptor.pvSystem));
    }
    std::memset(s_aosdescriptor, 0, sizeof(s_aosdescriptor));
    std::memset(s_aosattributes, 0, sizeof(s_aosattributes));
}
