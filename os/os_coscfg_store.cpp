// The configuration store: values addressed by section and tag, the defaults procedure, the
// profile file reader and the environment snapshot.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include "os_coscfg.h"

#include <array>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "os_coscfgimpl.h"
#include "os_coscfgtags.h"
#include "os_cosfile.h"
#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cosstring.h"
#include "os_plat.h"

// Keeps configuration values as plain text pointers in a table of sections by tags and fills that
// table in layers: constants, the shared profile file, directories, brand texts, file names and
// program flags. Reads and writes meet in ValueSlot, which chooses between the built-in table and
// one that a host passes in through its context string. The slots own no text: a value points at a
// literal, a member of the implementation or the file buffer, and must outlive its slot.
// SetDefaults runs the layers, and their order decides which text a tag ends up with. COsCfg
// forwards to the implementation and answers with an empty text, null or a failure status when
// there is none.
COsCfg* s_poscfg = nullptr;
char s_szZeduVorivVersion[32];

// The list macro expands to one row per section, and the extra row with the null name is where
// OsCfgTableNumber stops.
const OsCfgTableEntry s_aoscfgsection[OS_CFG_SECTIONNAMES + 1] = {
#define OS_CFGSECTION_ENTRY(e, name, number) {name, number},
    OS_CFGSECTION_LIST(OS_CFGSECTION_ENTRY)
#undef OS_CFGSECTION_ENTRY
        {nullptr, 0}};

// Built like the section table. OsCfgTagName walks it by the count OS_CFG_TAGNAMES, the name
// lookup by its end row, so both the count and the end row must hold.
const OsCfgTableEntry s_aoscfgtag[OS_CFG_TAGNAMES + 1] = {
#define OS_CFGTAG_ENTRY(e, name, number) {name, number},
    OS_CFGTAG_LIST(OS_CFGTAG_ENTRY)
#undef OS_CFGTAG_ENTRY
        {nullptr, 0}};

namespace
{

// ---- the tag list checked while compiling: 262 names, every number once but 62 and 171 ----

constexpr int32_t c_alTagNumber[] = {
#define OS_CFGTAG_NUMBER(e, name, number) (number),
    OS_CFGTAG_LIST(OS_CFGTAG_NUMBER)
#undef OS_CFGTAG_NUMBER
};
// A shorter list would compile without this check and leave zeroed rows at the end of s_aoscfgtag.
static_assert(sizeof(c_alTagNumber) / sizeof(c_alTagNumber[0]) == OS_CFG_TAGNAMES,
              "the tag list holds 262 names");

// Counts how often each number occurs and compares the counts with what is expected. Element 0 of
// the counters stays unused, so a tag number is its own index.
constexpr bool OsCfgTagNumbersComplete()
{
    int32_t alSeen[OS_CFG_TAGS + 1] = {};
    for (int32_t lNumber : c_alTagNumber)
    {
        // Tested before the number serves as an index into alSeen.
        if (lNumber < 1 || lNumber > OS_CFG_TAGS)
        {
            return false;
        }
        ++alSeen[lNumber];
    }
    for (int32_t l = 1; l <= OS_CFG_TAGS; ++l)
    {
        // The two gaps must stay unused and every other number must occur exactly once: a
        // duplicate counts 2, a forgotten number 0, and either one stops the build.
        const int32_t lExpected = (l == 62 || l == 171) ? 0 : 1;
        if (alSeen[l] != lExpected)
        {
            return false;
        }
    }
    return true;
}
// 262 names plus the two gaps make 264 the highest number. Since no number repeats, no two names
// share a slot in the value table.
static_assert(OsCfgTagNumbersComplete(), "every tag number 1 to 264 but 62 and 171 has one name");
static_assert(OS_CFGTAG_USERROOTDIRECTORY == 13 && OS_CFGTAG_DEBUG == 35 &&
                  OS_CFGTAG_JPEGQUANTIZATION_CBCR_100 == 213 && OS_CFGTAG_N50 == 264,
              "tag numbers as listed");

constexpr int32_t c_lMain = OS_CFGSECTION_MAIN;
// Entries a host's table may hold before its end entry.
constexpr int32_t c_lDynamicMax = 65536;

// ---- names ----

bool OsCfgTableEnd(const OsCfgTableEntry& a_entry)
{
    // An entry with the base number ends the table even if it has a name, so a host's own entries
    // need other numbers.
    return a_entry.szName == nullptr || a_entry.lNumber == OS_CFG_DYNAMICBASE;
}

// Number of the first entry with this name, or 0. Built-in and host tables alike end at a null
// name or the number 1000.
int32_t OsCfgTableNumber(const OsCfgTableEntry* a_pTable, const char* a_szName)
{
    // A null name counts as not found, so GetValueByName answers a null section or tag with the
    // empty text.
    if (a_pTable == nullptr || a_szName == nullptr)
    {
        return 0;
    }
    // The bound limits the walk through a host's table that has no end entry among its first 65536
    // rows.
    for (int32_t l = 0; l < c_lDynamicMax && !OsCfgTableEnd(a_pTable[l]); ++l)
    {
        // Case does not matter, and of two entries with the same name the first one wins.
        if (SStrICmp(a_pTable[l].szName, a_szName) == 0)
        {
            return a_pTable[l].lNumber;
        }
    }
    return 0;
}

// Counts the rows before the end entry. The table must not be null; SetDynamicArea checks that
// before it calls.
int32_t OsCfgTableNamed(const OsCfgTableEntry* a_pTable)
{
    int32_t l = 0;
    while (l < c_lDynamicMax && !OsCfgTableEnd(a_pTable[l]))
    {
        ++l;
    }
    return l;
}

// ---- paths ----

// a_szDst = a_szBase, separator, a_szName, normalised. Nothing is formed below an empty base (no
// layout yet), and a result that does not fit is empty, never cut.
void OsCfgPathJoin(char* a_szDst, const char* a_szBase, const char* a_szName)
{
    // Emptied before the base is looked at, so the early return leaves an empty path. The
    // destination must therefore not be the same buffer as the base, and it needs room for
    // OS_PATH_SIZE characters.
    a_szDst[0] = '\0';
    if (a_szBase[0] == '\0')
    {
        return;
    }
    // Each step empties the path when it does not fit; the name is never appended to nothing.
    OsFilePathCopy(a_szDst, OS_PATH_SIZE, a_szBase);
    if (a_szDst[0] != '\0')
    {
        OsFilePathAppend(a_szDst, OS_PATH_SIZE, a_szName);
    }
}

// Makes a directory end in exactly one added separator. A path that already ends in one is left
// alone, so SetDefaults can run again over the same members, and an empty path stays empty instead
// of turning into the root.
void OsCfgAppendSeparator(char* a_szPath)
{
    const size_t sizeLength = std::strlen(a_szPath);
    if (sizeLength == 0 || a_szPath[sizeLength - 1] == OS_PATH_SEP)
    {
        return;
    }
    const char szSep[2] = {OS_PATH_SEP, '\0'};
    SStrCat(a_szPath, OS_PATH_SIZE, szSep);
}

// Returns a pointer into the argument, not a copy. Only OS_PATH_SEP counts as a separator, so the
// path has to be normalised first; a path that ends in a separator gives the empty text.
const char* OsCfgFilePart(const char* a_szPath)
{
    const char* pszSep = std::strrchr(a_szPath, OS_PATH_SEP);
    return pszSep == nullptr ? a_szPath : pszSep + 1;
}

// ---- constant defaults ----

struct OsCfgDefault
{
    int32_t lSection;
    int32_t lTag;
    // Only the pointer goes into the value table, so the text has to live as long as the program,
    // as a literal does.
    const char* szValue;
};

// The two lines join into one text of 128 digits, the byte 01 repeated 64 times. The Y and CBCR
// tables of step 100 share it; dividing by 1 leaves the coefficients at their full size.
const char c_szJpegOnes[] = "0101010101010101010101010101010101010101010101010101010101010101"
                            "0101010101010101010101010101010101010101010101010101010101010101";

// Stored before the profile is read, so a profile line for the same section and tag replaces the
// row's text. A slot without a value reads as empty as well, so the rows with an empty text read
// the same as no row at all.
const OsCfgDefault c_aosdefault[] = {
    {c_lMain, OS_CFGTAG_DEBUGREQUEST, "0"},
    {c_lMain, OS_CFGTAG_MANTA_LOGDEBUG, "0"},
    {c_lMain, OS_CFGTAG_MANTA_LOGFLUSH, "0"},
    {c_lMain, OS_CFGTAG_FIXTWBOOL, "0"},
    {c_lMain, OS_CFGTAG_FORCEGUISOCKETS, "0"},
    {c_lMain, OS_CFGTAG_FORCEIMAGECACHESIZE, "0"},
    {c_lMain, OS_CFGTAG_MAGIC, "0"},
    {c_lMain, OS_CFGTAG_FORCEACCESS, "0"},
    {c_lMain, OS_CFGTAG_FORCEALLOWCRASH, "0"},
    {c_lMain, OS_CFGTAG_FORCEAUTOSCANTRUE, "0"},
    {c_lMain, OS_CFGTAG_FORCECOMPRESSION, "0"},
    {c_lMain, OS_CFGTAG_FORCEDELAYADFFORFLATBED, "0"},
    {c_lMain, OS_CFGTAG_FORCEDEVICEFILENAME, "0"},
    {c_lMain, OS_CFGTAG_FORCEDEVICESELECT, "0"},
    {c_lMain, OS_CFGTAG_FORCEDISCONNECTPASS, "0"},
    {c_lMain, OS_CFGTAG_FORCEMANTACALL, "0"},
    {c_lMain, OS_CFGTAG_FORCEMANTAOFF, "0"},
    {c_lMain, OS_CFGTAG_FORCEMAXCHUNKUSB, "0"},
    {c_lMain, OS_CFGTAG_FORCEMAXCHUNKSOCKET, "0"},
    {c_lMain, OS_CFGTAG_FORCEMAXCHUNK1394, "0"},
    {c_lMain, OS_CFGTAG_FORCEMEMORYALLOCATEHEIGHT, "0"},
    {c_lMain, OS_CFGTAG_FORCEMEMORYMAP, "0"},
    {c_lMain, OS_CFGTAG_FORCEMEMSETACCESS, "0"},
    {c_lMain, OS_CFGTAG_FORCEMODELNUMBER, "0"},
    {c_lMain, OS_CFGTAG_FORCEPORTGUI, "0"},
    {c_lMain, OS_CFGTAG_FORCEPORTTWAIN, "0"},
    {c_lMain, OS_CFGTAG_FORCERAWTIFFFILES, "0"},
    {c_lMain, OS_CFGTAG_FORCEREMEMBERPAGECOUNT, "0"},
    {c_lMain, OS_CFGTAG_FORCEREPEATPLATEN, "0"},
    {c_lMain, OS_CFGTAG_SKIPIAVALIDATION, "0"},
    {c_lMain, OS_CFGTAG_FORCESKIPUSBSTRINGS, "0"},
    {c_lMain, OS_CFGTAG_FORCESTARTDELAY, "0"},
    {c_lMain, OS_CFGTAG_FORCETHREADAFFINITY, "0"},
    {c_lMain, OS_CFGTAG_FORCEUSBPIPEBULKOUT, "0"},
    {c_lMain, OS_CFGTAG_FORCEUSBWIRE, "0"},
    {c_lMain, OS_CFGTAG_FORCEVERSION, "0"},
    {c_lMain, OS_CFGTAG_FORCEMEASUREMENT, "0"},
    {c_lMain, OS_CFGTAG_APPLICATIONMIRTH, "0"},
    {c_lMain, OS_CFGTAG_APPLICATIONIMAGING, "0"},
    {c_lMain, OS_CFGTAG_APPLICATIONTRQTST, "0"},
    {c_lMain, OS_CFGTAG_APPLICATIONPAGECHECK, "0"},
    {c_lMain, OS_CFGTAG_APPLICATIONHALDEN, "0"},
    {c_lMain, OS_CFGTAG_APPLICATIONPSP, "0"},
    {c_lMain, OS_CFGTAG_APPLICATIONRILLOW, "0"},
    {c_lMain, OS_CFGTAG_APPLICATIONNESTDESK, "0"},
    {c_lMain, OS_CFGTAG_APPLICATIONPHOTOSHOP, "0"},
    {c_lMain, OS_CFGTAG_APPLICATIONXSANE, "0"},
    {c_lMain, OS_CFGTAG_APPLICATIONSCANTWAIN, "0"},
    {OS_CFGSECTION_SIMULATION, OS_CFGTAG_SIMFLATBED, "0"},
    {OS_CFGSECTION_SIMULATION, OS_CFGTAG_SIMMODEL, "0"},
    {c_lMain, OS_CFGTAG_OLDPOLARITY, "1"},
    {c_lMain, OS_CFGTAG_ORIENTATION, "1"},
    {c_lMain, OS_CFGTAG_UNDEFINEDIMAGESIZE, "1"},
    {c_lMain, OS_CFGTAG_FORCEALLOWREARONLY, "1"},
    {c_lMain, OS_CFGTAG_FORCEDISPLAYWARMUPPROGRESS, "1"},
    {c_lMain, OS_CFGTAG_FORCEFEEDERLOADED, "1"},
    {c_lMain, OS_CFGTAG_FORCEFJORDSTREAM, "1"},
    {c_lMain, OS_CFGTAG_FORCEOPENUSB16K, "1"},
    {c_lMain, OS_CFGTAG_FORCESETUP001, "1"},
    {c_lMain, OS_CFGTAG_FORCESHOWUI, "1"},
    {c_lMain, OS_CFGTAG_FORCESIMULATEPATTERN, "1"},
    {c_lMain, OS_CFGTAG_FORCEUNITSINCHES, "1"},
    {c_lMain, OS_CFGTAG_FORCEUSBPIPEINTERRUPT, "1"},
    {c_lMain, OS_CFGTAG_FORCENETRETRY, "2"},
    {c_lMain, OS_CFGTAG_FORCEUNITSBEHAVIOR, "2"},
    {c_lMain, OS_CFGTAG_FORCEUSBPIPEBULKIN, "2"},
    {c_lMain, OS_CFGTAG_LOGBACKUP, "3"},
    {c_lMain, OS_CFGTAG_FORCETIFFVERSION, "7"},
    {c_lMain, OS_CFGTAG_FORCEMAXMSG, "10"},
    {c_lMain, OS_CFGTAG_FORCEREGISTRYNOTIFICATIONRETRY, "10"},
    {c_lMain, OS_CFGTAG_EVENTSRELATIVETIME, "-1"},
    {c_lMain, OS_CFGTAG_FORCEGUIMODAL, "-1"},
    {c_lMain, OS_CFGTAG_FORCELANGUAGE, "-1"},
    {c_lMain, OS_CFGTAG_EVENTSSAVED, "500"},
    {c_lMain, OS_CFGTAG_FORCENETTIMEOUTCOMMAND, "5000"},
    {c_lMain, OS_CFGTAG_FORCEPAUSETIMEOUT, "5000"},
    {c_lMain, OS_CFGTAG_FORCENETTIMEOUTIMAGENEXT, "10000"},
    {c_lMain, OS_CFGTAG_FORCENETTIMEOUTIMAGEFIRSTCIS, "40000"},
    {c_lMain, OS_CFGTAG_FORCENETTIMEOUTIMAGEFIRSTCCD, "70000"},
    {c_lMain, OS_CFGTAG_FORCEFILECREATIONMASK, "511"},
    {c_lMain, OS_CFGTAG_FORCEFILECHUNKSIZE, "16777216"},
    {c_lMain, OS_CFGTAG_FORCEIMAGECACHEMEMORY, "177592500"},
    {c_lMain, OS_CFGTAG_FORCEQUARNELMAXMEMORY, "1800000000"},
    {c_lMain, OS_CFGTAG_ZEDUVORIVVERSION, "00000000"},
    {c_lMain, OS_CFGTAG_FORCEDESKTOP, "WinSta0\\Default"},
    {OS_CFGSECTION_SIMULATION, OS_CFGTAG_SIMULATION, "false"},
    {c_lMain, OS_CFGTAG_VERSION_INFO, ""},
    {c_lMain, OS_CFGTAG_MANUFACTURER, ""},
    {c_lMain, OS_CFGTAG_MANTA_LOGFILTER, ""},
    {c_lMain, OS_CFGTAG_MANTA_LOGPATH, ""},
    {c_lMain, OS_CFGTAG_EVENTSFILENAME, ""},
    {c_lMain, OS_CFGTAG_EVENTSLOGPATH, ""},
    {c_lMain, OS_CFGTAG_FIRMWAREDIRECTORY, ""},
    {c_lMain, OS_CFGTAG_FIRMWAREFILENAME, ""},
    {c_lMain, OS_CFGTAG_FORCEGUI, ""},
    {c_lMain, OS_CFGTAG_FORCEINQUIRYPRODUCT, ""},
    {c_lMain, OS_CFGTAG_FORCEINQUIRYVENDOR, ""},
    {c_lMain, OS_CFGTAG_FORCEIMAGEDUMP, ""},
    {c_lMain, OS_CFGTAG_FORCEIMAGEDUMP2, ""},
    {c_lMain, OS_CFGTAG_FORCEMODELNAME, ""},
    {c_lMain, OS_CFGTAG_FORCEPLAYSOUND, ""},
    {c_lMain, OS_CFGTAG_FORCEPRODUCTNAME, ""},
    {c_lMain, OS_CFGTAG_FORCEPROGRAMNAME, ""},
    // The JPEG quantisation tables: 64 bytes as 128 upper-case hexadecimal digits. The other
    // quality steps are empty.
    {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_Y_40,
     "29292929323C4A5C2929292D353F4D6029292F363E4A586B292D36424E5B6C8032353E4E6072879F3C3F4A5B7"
     "28CA9CA4A4D586C87A9D1FF5C606B809FCAFFFF"},
    {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_CBCR_40,
     "0C202020252B343F202023282E353E4A20272E3945505C6934373E4B5C70859B4D4F57657893B3D86E717A89A"
     "0C1EBFF9EA2ACBFDBFFFFFFE5EAF7FFFFFFFFFF"},
    {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_Y_50,
     "0C1114212A354356111421252D38475A1421272E3743536721252E3B4856677D2A2D37485A6E839D353843566"
     "E89A7CA4347536783A7D1FF565A677D9DCAFFFF"},
    {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_CBCR_50,
     "0C1818181B21273018181A1E22282F37181D222B343C454F27292F3845546474393B414B5A6E86A253555B677"
     "890B1DA7779818FA4C2ECFFACAFB9CBE6FFFFFF"},
    {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_Y_80,
     "0C0D0E12181E26310D0E1215192028330E12161A1F262F3A12151A2128303A4618191F28333E4A591E2026303"
     "E4D5E7226282F3A4A5E769231333A46597292B9"},
    {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_CBCR_80,
     "0C12121215181E24121214171A1E232A12161A20272D343C1E1F232A343F4B582B2D31394453657A3E40454E5"
     "B6D85A45A5B616C7C92B2DB82848C99ADCAF3FF"},
    {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_Y_90,
     "08090A0B0E12171D090A0B0D0F13181F0A0B0D1013171C230B0D1014181D232A0E0F13181F252D3512131"
     "71D252F394517181C232D3947581D1F232A3545586F"},
    {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_CBCR_90,
     "0B0B0B0B0C0F12160B0B0C0E101215190B0D1013171B1F241213151A1F262D351A1B1E2229323D4A2627292"
     "F3641506336373B414A586B844E4F545C687A92B3"},
    {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_Y_100, c_szJpegOnes},
    {OS_CFGSECTION_TRQ_ALL, OS_CFGTAG_JPEGQUANTIZATION_CBCR_100, c_szJpegOnes},
};

// Programs that get their own flag, by the file name part of the program (ignoring case).
struct OsCfgProgram
{
    // Compared with the whole file name, not with a part of it: "paint shop pro" matches only a
    // program name without an extension.
    const char* szFile;
    // The tag that SetProgram sets to "1". Several files may share one tag, as pictorial.exe and
    // corvaimg.exe do.
    int32_t lTag;
};
const OsCfgProgram c_aosprogram[] = {
    {"kelvane.exe", OS_CFGTAG_APPLICATIONMIRTH},
    {"pictorial.exe", OS_CFGTAG_APPLICATIONIMAGING},
    {"corvaimg.exe", OS_CFGTAG_APPLICATIONIMAGING},
    {"trqtst.exe", OS_CFGTAG_APPLICATIONTRQTST},
    {"pagecheck.exe", OS_CFGTAG_APPLICATIONPAGECHECK},
    {"halden.exe", OS_CFGTAG_APPLICATIONHALDEN},
    {"psp.exe", OS_CFGTAG_APPLICATIONPSP},
    {"paint shop pro", OS_CFGTAG_APPLICATIONPSP},
    {"rillow.exe", OS_CFGTAG_APPLICATIONRILLOW},
    {"nestdesk.exe", OS_CFGTAG_APPLICATIONNESTDESK},
    {"photoshop.exe", OS_CFGTAG_APPLICATIONPHOTOSHOP},
    {"fabro.exe", OS_CFGTAG_APPLICATIONQUICKPRESS},
};

// ---- the members behind tags ----

// Uses of a tag backed by a member (bits). SetValueCopy copies into every member but those
// marked c_u32NoCopy; the others tell which step of the defaults points the tag at its member.
constexpr uint32_t c_u32CopyOnly = 0x0;
constexpr uint32_t c_u32Storage = 0x1;   // before the profile is read
constexpr uint32_t c_u32Directory = 0x2; // after the profile, whatever it said
constexpr uint32_t c_u32Brand = 0x4;     // after the profile, when the member is not empty
// SetValueCopy passes over such rows, so a copy to one of these tags ends in OS_STS_BADARG.
constexpr uint32_t c_u32NoCopy = 0x8;

// A tag of the main section, the text member behind it with its capacity, and its uses.
struct OsCfgStorage
{
    int32_t lTag;
    // Points into the implementation object, or at s_szZeduVorivVersion, so a row must not be kept
    // longer than that object.
    char* szStorage;
    // Includes the terminator: a capacity of 32 takes a text of 31 characters.
    uint32_t u32Size;
    // The bits combine: the driver path is a directory tag and refuses copies too.
    uint32_t u32Use;
};

// Taking the array by reference lets the compiler supply the capacity, so it follows the member's
// declaration. A plain pointer does not match the parameter and fails to compile.
template <size_t N>
OsCfgStorage OsCfgStored(int32_t a_lTag, char (&a_szStorage)[N], uint32_t a_u32Use)
{
    return {a_lTag, a_szStorage, static_cast<uint32_t>(N), a_u32Use};
}

// Every tag of the main section that a member backs, each once. The driver's name has no member
// of its own (it is the file name part inside the library path).
auto OsCfgStorageTable(COsCfgImpl* a_pimpl)
{
    // The rows hold addresses inside this one object, which is why the table is built on each call
    // and is not a constant.
    COsCfgImpl& impl = *a_pimpl;
    auto& aszVersion = impl.m_szVersion.aszPart;
    // The number of elements is deduced from the rows, so a new row needs no count changed
    // elsewhere.
    return std::array{
        OsCfgStored(OS_CFGTAG_HOMEDIRECTORY, impl.m_szHomeDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_HOMENAME, impl.m_szProgramFileName, c_u32Directory),
        OsCfgStored(OS_CFGTAG_ROOTCOMMONDIRECTORY, impl.m_szRootCommonDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_ROOTCOMMONDIRECTORYSHARED, impl.m_szSharedRootCommonDirectory,
                    c_u32Directory),
        OsCfgStored(OS_CFGTAG_COMMONDIRECTORY, impl.m_szCommonDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_DESKTOPDIRECTORY, impl.m_szDesktopDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_SHAREDDESKTOPDIRECTORY, impl.m_szSharedDesktopDirectory,
                    c_u32Directory),
        OsCfgStored(OS_CFGTAG_USERDIRECTORY, impl.m_szUserDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_DRIVERDIRECTORY, impl.m_szDriverDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_ROOTPATH, impl.m_szRootWriteableDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_ROOTPATHSHARED, impl.m_szSharedRootWriteableDirectory,
                    c_u32Directory),
        OsCfgStored(OS_CFGTAG_LOGDIRECTORY, impl.m_szLogDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_USERROOTDIRECTORY, impl.m_szUserRootDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_USERROOTDIRECTORYSHARED, impl.m_szSharedUserRootDirectory,
                    c_u32Directory),
        OsCfgStored(OS_CFGTAG_DEVICEDIRECTORYSHARED, impl.m_szSharedDeviceDirectory,
                    c_u32Directory),
        OsCfgStored(OS_CFGTAG_MODELDIRECTORY, impl.m_szModelDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_MODELDIRECTORYREAL, impl.m_szModelDirectoryReal, c_u32Directory),
        OsCfgStored(OS_CFGTAG_MULTIMEDIADIRECTORY, impl.m_szMultimediaDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_LOCALLOWDIRECTORY, impl.m_szLocalLowDirectory, c_u32Directory),
        // The driver's name points into the library path: a copy would leave it stale.
        OsCfgStored(OS_CFGTAG_DRIVERPATH, impl.m_szLibraryPath, c_u32Directory | c_u32NoCopy),
        OsCfgStored(OS_CFGTAG_SYSTEMDIRECTORY, impl.m_szSystemDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_TMPDIRECTORY, impl.m_szTmpDirectory, c_u32Directory),
        OsCfgStored(OS_CFGTAG_CONST_INI, impl.m_szConfigFilename, c_u32CopyOnly),
        OsCfgStored(OS_CFGTAG_CONST_INI_SHARED, impl.m_szSharedConfigFilename, c_u32CopyOnly),
        OsCfgStored(OS_CFGTAG_TRQ_LOG, impl.m_szLogFilename, c_u32CopyOnly),
        OsCfgStored(OS_CFGTAG_SETUP001_INI, impl.m_szGuiFilename, c_u32CopyOnly),
        OsCfgStored(OS_CFGTAG_RAMSCAN_TXT, impl.m_szSimulatorFilename, c_u32CopyOnly),
        OsCfgStored(OS_CFGTAG_DEBUG, impl.m_szLogDebug, c_u32Storage),
        OsCfgStored(OS_CFGTAG_DEBUGFILTER, impl.m_szLogFilter, c_u32Storage),
        OsCfgStored(OS_CFGTAG_DEBUGDISPLAYLENGTH, impl.m_szDebugDisplayLength, c_u32Storage),
        OsCfgStored(OS_CFGTAG_VERSION_MAJORNUM, aszVersion[OS_CFGVERSION_MAJOR], c_u32Storage),
        OsCfgStored(OS_CFGTAG_VERSION_MINORNUM, aszVersion[OS_CFGVERSION_MINOR], c_u32Storage),
        OsCfgStored(OS_CFGTAG_VERSION_PATCHNUM, aszVersion[OS_CFGVERSION_PATCH], c_u32Storage),
        OsCfgStored(OS_CFGTAG_VERSION_BUILDNUM, aszVersion[OS_CFGVERSION_BUILD], c_u32Storage),
        OsCfgStored(OS_CFGTAG_VERSION_DAY, aszVersion[OS_CFGVERSION_DAY], c_u32Storage),
        OsCfgStored(OS_CFGTAG_VERSION_MONTH, aszVersion[OS_CFGVERSION_MONTH], c_u32Storage),
        OsCfgStored(OS_CFGTAG_VERSION_YEAR, aszVersion[OS_CFGVERSION_YEAR], c_u32Storage),
        OsCfgStored(OS_CFGTAG_ZEDUVORIVVERSION, s_szZeduVorivVersion, c_u32CopyOnly),
        OsCfgStored(OS_CFGTAG_UITIMEOUT, impl.m_szUiTimeout, c_u32Storage),
        OsCfgStored(OS_CFGTAG_FORCESOCKETMONITORTIMEOUT, impl.m_szForceSocketMonitorTimeout,
                    c_u32Storage),
        OsCfgStored(OS_CFGTAG_FORCEUNITSBEHAVIOR, impl.m_szUnitsBehavior, c_u32CopyOnly),
        OsCfgStored(OS_CFGTAG_FORCEUSBMONITORTIMEOUT, impl.m_szForceUsbMonitorTimeout,
                    c_u32Storage),
        OsCfgStored(OS_CFGTAG_APPLICATION, impl.m_szApplication, c_u32CopyOnly),
        OsCfgStored(OS_CFGTAG_COMPANYNAME, impl.m_szCompanyName, c_u32Brand),
        // The manufacturer shows the company name; a copy goes through CompanyName.
        OsCfgStored(OS_CFGTAG_MANUFACTURER, impl.m_szCompanyName, c_u32Brand | c_u32NoCopy),
        OsCfgStored(OS_CFGTAG_COMPANYNAMESHORT, impl.m_szCompanyNameShort, c_u32Brand),
        OsCfgStored(OS_CFGTAG_COPYRIGHT, impl.m_szCopyright, c_u32Brand),
        OsCfgStored(OS_CFGTAG_PRODUCTFAMILY, impl.m_szProductFamily, c_u32Brand),
        OsCfgStored(OS_CFGTAG_PRODUCTNAME, impl.m_szProductName, c_u32Brand),
        OsCfgStored(OS_CFGTAG_URLCOMPANY, impl.m_szUrlCompany, c_u32Brand),
        OsCfgStored(OS_CFGTAG_URLSUPPORT, impl.m_szUrlSupport, c_u32Brand),
        OsCfgStored(OS_CFGTAG_MACMFGIDENTITY, impl.m_szMacMfgIdentity, c_u32Brand),
    };
}

// Points the tags of one use at their members; brand tags only when the member holds a text.
void OsCfgPointStored(COsCfgImpl* a_pimpl, uint32_t a_u32Use)
{
    // The table is a temporary that the loop keeps alive until it ends.
    for (const OsCfgStorage& osstorage : OsCfgStorageTable(a_pimpl))
    {
        // An empty brand member leaves the text of the constants or the profile in place, whereas
        // storage and directory tags are pointed at their members even when those are empty. The
        // comparison with c_u32Brand expects the caller to pass a single use.
        if ((osstorage.u32Use & a_u32Use) == 0 ||
            (a_u32Use == c_u32Brand && osstorage.szStorage[0] == '\0'))
        {
            continue;
        }
        a_pimpl->SetValue(c_lMain, osstorage.lTag, osstorage.szStorage);
    }
}

} // namespace

// Base 0 lets the text choose its notation: "16" is 16, "0x10" is 16 and "010" is 8. A text
// without a leading number gives 0.
int32_t OsCfgNumber(const char* a_szText)
{
    return static_cast<int32_t>(std::strtol(a_szText, nullptr, 0));
}

// For the version parts, which may have leading zeros: "08" is 8 here, while OsCfgNumber would
// take it for octal and stop at the 8 with 0.
int32_t OsCfgDecimal(const char* a_szText)
{
    return static_cast<int32_t>(std::strtol(a_szText, nullptr, 10));
}

// ---- tables ----

int32_t OsCfgSectionNumber(const char* a_szName)
{
    // 0 means an unknown name. It can not be mistaken for a section because ValueSlot accepts
    // numbers from 1 on.
    return OsCfgTableNumber(s_aoscfgsection, a_szName);
}

int32_t OsCfgTagNumber(const char* a_szName)
{
    return OsCfgTableNumber(s_aoscfgtag, a_szName);
}

// Searches by number because the numbers have gaps and can not index the table directly. The
// result is null, not the empty text, for 62, 171 and the host's tags.
const char* OsCfgTagName(int32_t a_lTag)
{
    for (int32_t l = 0; l < OS_CFG_TAGNAMES; ++l)
    {
        if (s_aoscfgtag[l].lNumber == a_lTag)
        {
            return s_aoscfgtag[l].szName;
        }
    }
    return nullptr;
}

// ---- values ----

const char** COsCfgImpl::ValueSlot(int32_t a_lSection, int32_t a_lTag) const
{
    // One place turns the const lookup into the slot that SetValue also writes.
    COsCfgImpl* pimpl = const_cast<COsCfgImpl*>(this);
    // Both numbers must be in the host's range. A host tag in a built-in section falls through to
    // the range check below and is refused.
    if (a_lSection >= OS_CFG_DYNAMICBASE && a_lTag >= OS_CFG_DYNAMICBASE)
    {
        const int32_t lRow = a_lSection - OS_CFG_DYNAMICBASE;
        const int32_t lColumn = a_lTag - OS_CFG_DYNAMICBASE;
        // Without a host area the row count is 0 and each host number is refused.
        if (m_lDynamicSections == 0 || lRow >= m_lDynamicSections || lColumn >= m_lDynamicTags)
        {
            return nullptr;
        }
        // The data lie row by row. With 5 columns, section 1002 and tag 1003 become row 2 and
        // column 3, so the slot is 2 * 5 + 3 = 13. The cast comes first so that the product is
        // formed in size_t.
        return &pimpl->m_ppDynamicData[static_cast<size_t>(lRow) * m_lDynamicTags + lColumn];
    }
    if (a_lSection < 1 || a_lSection > OS_CFG_SECTIONS || a_lTag < 1 || a_lTag > OS_CFG_TAGS)
    {
        return nullptr;
    }
    // Numbers start at 1 and the array at 0: tag 13, the user root directory, is column 12.
    return &pimpl->m_apszValue[a_lSection - 1][a_lTag - 1];
}

// A refused number and a slot without a value both read as the empty text, so callers may look at
// the first character without a null check. They can not tell the two cases apart.
const char* COsCfgImpl::GetValue(int32_t a_lSection, int32_t a_lTag) const
{
    const char** ppszSlot = ValueSlot(a_lSection, a_lTag);
    return (ppszSlot == nullptr || *ppszSlot == nullptr) ? "" : *ppszSlot;
}

// Stores the pointer and copies nothing, so the caller keeps the text alive and unchanged;
// SetValueCopy is there for short-lived texts. Null is accepted and makes the slot read as empty.
EOSSTS COsCfgImpl::SetValue(int32_t a_lSection, int32_t a_lTag, const char* a_szValue)
{
    const char** ppszSlot = ValueSlot(a_lSection, a_lTag);
    if (ppszSlot == nullptr)
    {
        return OS_STS_BADARG;
    }
    *ppszSlot = a_szValue;
    // Comes after the slot is written, so that OsCfgHandDown runs with the new value in place.
    OsCfgHandDownChanged(a_lSection, a_lTag);
    return OS_STS_SUCCESS;
}

// Calls OsCfgHandDown when a changed tag is one of the handful listed here. Tag 0 names no slot;
// COsCfg::SetDefaults passes it to say that any of them may have changed. The range test relies on
// the version tags from major to build having consecutive numbers.
void COsCfgImpl::OsCfgHandDownChanged(int32_t a_lSection, int32_t a_lTag) const
{
    const bool bHanded =
        a_lSection == c_lMain &&
        (a_lTag == 0 || a_lTag == OS_CFGTAG_DEBUGDISPLAYLENGTH ||
         (a_lTag >= OS_CFGTAG_VERSION_MAJORNUM && a_lTag <= OS_CFGTAG_VERSION_BUILDNUM) ||
         a_lTag == OS_CFGTAG_TMPDIRECTORY || a_lTag == OS_CFGTAG_LOGDIRECTORY ||
         a_lTag == OS_CFGTAG_FORCEDESKTOP || a_lTag == OS_CFGTAG_FORCEMEASUREMENT);
    // Only the implementation behind the current global object hands values down; one whose front
    // object has been replaced stays silent.
    if (bHanded && s_poscfg != nullptr && s_poscfg->m_poscfgimpl == this)
    {
        OsCfgHandDown();
    }
}

int32_t COsCfgImpl::DynamicNumber(const OsCfgTableEntry* a_pTable, const char* a_szName) const
{
    // A row count of 0 is the mark for "no host area", so the table pointer is not used then.
    return m_lDynamicSections == 0 ? 0 : OsCfgTableNumber(a_pTable, a_szName);
}

const char* COsCfgImpl::GetValueByName(const char* a_szSection, const char* a_szTag) const
{
    // The host's tables are asked first, but they count only when both names are found there. A
    // host section combined with a built-in tag name is looked up in the built-in lists instead.
    const int32_t lDynamicSection = DynamicNumber(m_pDynamicSections, a_szSection);
    const int32_t lDynamicTag = DynamicNumber(m_pDynamicTags, a_szTag);
    if (lDynamicSection != 0 && lDynamicTag != 0)
    {
        return GetValue(lDynamicSection, lDynamicTag);
    }
    const int32_t lSection = OsCfgSectionNumber(a_szSection);
    const int32_t lTag = OsCfgTagNumber(a_szTag);
    if (lSection == 0 || lTag == 0)
    {
        return "";
    }
    return GetValue(lSection, lTag);
}

// Finds the member behind the tag, copies the text into it and points the slot there, so the
// caller's buffer may go away afterwards. Only the main section has such members.
EOSSTS COsCfgImpl::SetValueCopy(int32_t a_lSection, int32_t a_lTag, const char* a_szValue)
{
    if (a_szValue == nullptr || a_lSection != c_lMain)
    {
        return OS_STS_BADARG;
    }
    for (const OsCfgStorage& osstorage : OsCfgStorageTable(this))
    {
        if (osstorage.lTag != a_lTag || (osstorage.u32Use & c_u32NoCopy) != 0)
        {
            continue;
        }
        // The terminator needs a byte too, so a length equal to the capacity is already too long.
        // The value is then refused whole: member and slot keep what they had.
        if (std::strlen(a_szValue) >= osstorage.u32Size)
        {
            OSLOG(OS_LOGFLAG_ERROR, "SetValueCopy value too long...%d %u", a_lTag,
                  osstorage.u32Size);
            return OS_STS_NOMEMORY;
        }
        SStrCpy(osstorage.szStorage, osstorage.u32Size, a_szValue);
        // The slot may still point at a literal or into the profile, so it has to be turned to the
        // member. Going through SetValue also takes care of handing the value down.
        return SetValue(a_lSection, a_lTag, osstorage.szStorage);
    }
    // Reached when no row has this tag or when its row refuses copies.
    return OS_STS_BADARG;
}

// ---- the host's own sections and tags ----

namespace
{

// The address written in hexadecimal right after the tag, or null.
const void* OsCfgContextAddress(const char* a_szContext, const char* a_szTag)
{
    // The first occurrence counts. The address belongs to this process, so the context has to be
    // written by code that runs in it.
    const char* pszTag = std::strstr(a_szContext, a_szTag);
    if (pszTag == nullptr)
    {
        return nullptr;
    }
    // A number of 0 becomes a null pointer, which the caller treats like a missing tag.
    return reinterpret_cast<const void*>(
        static_cast<uintptr_t>(SStrHexToNum64(pszTag + std::strlen(a_szTag))));
}

} // namespace

// Takes over the host's area completely or not at all: it needs three addresses and at least one
// name in each table.
void COsCfgImpl::SetDynamicArea(const char* a_szContext)
{
    // Cleared first, so that an incomplete context leaves no host area behind, not even one set by
    // an earlier call.
    m_lDynamicSections = 0;
    m_lDynamicTags = 0;
    m_pDynamicSections = nullptr;
    m_pDynamicTags = nullptr;
    m_ppDynamicData = nullptr;
    const auto* pSections =
        static_cast<const OsCfgTableEntry*>(OsCfgContextAddress(a_szContext, "<cfgsectionptr>"));
    const auto* pTags =
        static_cast<const OsCfgTableEntry*>(OsCfgContextAddress(a_szContext, "<cfgtagptr>"));
    const char** ppData = static_cast<const char**>(
        const_cast<void*>(OsCfgContextAddress(a_szContext, "<cfgdataptr>")));
    if (pSections == nullptr || pTags == nullptr || ppData == nullptr)
    {
        return;
    }
    const int32_t lSections = OsCfgTableNamed(pSections);
    const int32_t lTags = OsCfgTableNamed(pTags);
    if (lSections == 0 || lTags == 0)
    {
        return;
    }
    // Only pointers are kept. The host still owns the tables and the data, and they must outlive
    // this object.
    m_pDynamicSections = pSections;
    m_pDynamicTags = pTags;
    m_ppDynamicData = ppData;
    // One more than the names, because index 0 belongs to the base number: 4 names numbered 1001
    // to 1004 use indexes 1 to 4 and need 5 rows. The host's data therefore needs (sections + 1) *
    // (tags + 1) pointers.
    m_lDynamicSections = lSections + 1;
    m_lDynamicTags = lTags + 1;
}

// ---- profile file ----

EOSSTS COsCfgImpl::LoadFile(const char* a_szFilename)
{
    if (a_szFilename == nullptr)
    {
        return OS_STS_NOFILE;
    }
    size_t sizeRead = 0;
    // One byte of the buffer stays free for the terminator that ParseFileData writes behind the
    // data.
    const EOSPLATREAD eosplatread =
        OsPlatFileReadRegular(a_szFilename, m_szFileData, sizeof(m_szFileData) - 1, &sizeRead);
    // Reported separately from a failed read, because SetDefaults takes a missing profile as a
    // normal case.
    if (eosplatread == OS_PLATREAD_NOFILE)
    {
        return OS_STS_NOFILE;
    }
    if (eosplatread != OS_PLATREAD_DONE)
    {
        // What did arrive is not kept: no value may point at half a file.
        std::memset(m_szFileData, 0, sizeRead);
        OSLOG(OS_LOGFLAG_ERROR, "ReadFile failed...<%s>", a_szFilename);
        OsPlatSetLastError(0);
        return OS_STS_FAIL;
    }
    ParseFileData(sizeRead);
    return OS_STS_SUCCESS;
}

// Parses a profile that is already in memory, in the same way as LoadFile. Null with 0 bytes is
// accepted and acts like an empty profile, which sets no value.
EOSSTS COsCfgImpl::LoadBuffer(const void* a_pvData, size_t a_sizetBytes)
{
    if (a_pvData == nullptr && a_sizetBytes != 0)
    {
        return OS_STS_BADARG;
    }
    // Longer data is cut to one byte less than the buffer, the room ParseFileData needs for its
    // terminator.
    const size_t sizeCopy =
        a_sizetBytes < sizeof(m_szFileData) - 1 ? a_sizetBytes : sizeof(m_szFileData) - 1;
    // memcpy must not be given a null pointer, not even for 0 bytes.
    if (sizeCopy > 0)
    {
        std::memcpy(m_szFileData, a_pvData, sizeCopy);
    }
    ParseFileData(sizeCopy);
    return OS_STS_SUCCESS;
}

// A section line: the name runs to the first ']' (or the line's end) and is cut there in place.
int32_t COsCfgImpl::ParseSection(char* a_szLine, bool* a_pbDynamic) const
{
    *a_pbDynamic = false;
    // Skips the '['. Text after the first ']' is ignored, so "[name] more" is the section "name".
    char* szName = a_szLine + 1;
    char* pszClose = std::strchr(szName, ']');
    if (pszClose != nullptr)
    {
        *pszClose = '\0';
    }
    // A built-in section wins over a host section of the same name. If neither knows the name the
    // result is 0, and the caller ignores lines until the next section.
    const int32_t lSection = OsCfgSectionNumber(szName);
    if (lSection != 0)
    {
        return lSection;
    }
    const int32_t lDynamic = DynamicNumber(m_pDynamicSections, szName);
    *a_pbDynamic = lDynamic != 0;
    return lDynamic;
}

// The first a_sizetBytes of m_szFileData are the profile. Every line end becomes a terminator,
// so the stored values point into the buffer; a NUL inside a line ends that line's text. A UTF-8
// byte-order mark at the very start is no part of the first line.
void COsCfgImpl::ParseFileData(size_t a_sizetBytes)
{
    // The count must be smaller than the buffer, which both callers see to by keeping one byte
    // back.
    m_szFileData[a_sizetBytes] = '\0';
    // Remembers the furthest byte written, not the latest size: a short profile loaded after a
    // long one leaves the rest of the long one behind it, and SetDefaults has to clear that too.
    if (a_sizetBytes + 1 > m_sizeFileDataUsed)
    {
        m_sizeFileDataUsed = a_sizetBytes + 1;
    }
    // 0 stands for no known section, so lines before the first section line are ignored.
    int32_t lSection = 0;
    bool bDynamic = false;
    static const char c_szByteOrderMark[] = "\xEF\xBB\xBF";
    // Without the terminator of the literal the mark is 3 bytes long.
    const size_t sizeMark = sizeof(c_szByteOrderMark) - 1;
    size_t sizeStart = 0;
    if (a_sizetBytes >= sizeMark && std::memcmp(m_szFileData, c_szByteOrderMark, sizeMark) == 0)
    {
        sizeStart = sizeMark;
    }
    while (sizeStart < a_sizetBytes)
    {
        size_t sizeEnd = sizeStart;
        // Either character ends a line, so CR LF yields an additional empty line, which is skipped
        // below.
        while (sizeEnd < a_sizetBytes && m_szFileData[sizeEnd] != '\r' &&
               m_szFileData[sizeEnd] != '\n')
        {
            ++sizeEnd;
        }
        // For a last line without a line end this is the terminator at a_sizetBytes, which is
        // still inside the buffer.
        m_szFileData[sizeEnd] = '\0';
        char* szLine = m_szFileData + sizeStart;
        // Moved on before the checks, since each continue below relies on it to reach the next
        // line.
        sizeStart = sizeEnd + 1;

        // A ';' starts a comment only as the first character of a line; further right it belongs
        // to the name or the value.
        if (szLine[0] == '\0' || szLine[0] == ';')
        {
            continue;
        }
        if (szLine[0] == '[')
        {
            lSection = ParseSection(szLine, &bDynamic);
            continue;
        }
        // The first '=' splits the line, so a value may contain more of them: "name=a=b" has the
        // value "a=b".
        char* pszEqual = std::strchr(szLine, '=');
        if (lSection == 0 || pszEqual == nullptr)
        {
            continue;
        }
        *pszEqual = '\0';
        const char* pszValue = pszEqual + 1;
        // Only blanks in front of the value are dropped. Blanks at the end stay in the value, and
        // a blank before the '=' stays in the name and keeps it from matching.
        while (*pszValue == ' ' || *pszValue == '\t')
        {
            ++pszValue;
        }
        // In a host section only the host's tags are looked up, in a built-in section only the
        // built-in ones.
        const int32_t lTag =
            bDynamic ? DynamicNumber(m_pDynamicTags, szLine) : OsCfgTagNumber(szLine);
        if (lTag != 0)
        {
            // The value is a pointer into m_szFileData. If a tag appears twice in a section the
            // later line wins.
            SetValue(lSection, lTag, pszValue);
        }
    }
}

// ---- construction and defaults ----

void COsCfgImpl::SetStorageDefaults()
{
    // Fills the members only; StoreConstantDefaults points the tags at them. The constructor runs
    // this once, so a text that SetValueCopy put into one of these members survives a later
    // SetDefaults.
    SStrCpy(m_szLogDebug, sizeof(m_szLogDebug), "0");
    m_szLogFilter[0] = '\0';
    SStrCpy(m_szDebugDisplayLength, sizeof(m_szDebugDisplayLength), "512");
    // Under a debugger, stepping through code must not trip the monitors' timeouts.
    const bool bDebugger = OsCfgIsDebuggerPresent();
    SStrCpy(m_szForceSocketMonitorTimeout, sizeof(m_szForceSocketMonitorTimeout),
            bDebugger ? "99999" : "10");
    SStrCpy(m_szForceUsbMonitorTimeout, sizeof(m_szForceUsbMonitorTimeout),
            bDebugger ? "99999" : "10");
    SStrCpy(m_szUiTimeout, sizeof(m_szUiTimeout), bDebugger ? "99999" : "0");
}

void COsCfgImpl::StoreConstantDefaults()
{
    OsCfgPointStored(this, c_u32Storage);
    // Walks consecutive tag numbers and empties every quality step. It has to run before the
    // constants, which then fill in steps 40, 50, 80, 90 and 100.
    for (int32_t lTag = OS_CFGTAG_JPEGQUANTIZATION_Y_00;
         lTag <= OS_CFGTAG_JPEGQUANTIZATION_CBCR_100; ++lTag)
    {
        SetValue(OS_CFGSECTION_TRQ_ALL, lTag, "");
    }
    for (const OsCfgDefault& osdefault : c_aosdefault)
    {
        SetValue(osdefault.lSection, osdefault.lTag, osdefault.szValue);
    }
}

// The directory tags point at the members, whatever the profile said.
void COsCfgImpl::PointDirectoryTags()
{
    OsCfgPointStored(this, c_u32Directory);
    // The name is a position inside m_szLibraryPath; while there is none the whole path stands in
    // for it.
    SetValue(c_lMain, OS_CFGTAG_DRIVERNAME,
             m_szLibraryName != nullptr ? m_szLibraryName : m_szLibraryPath);
}

// Re-targets the log to the configured file, mask and filter, as any configuration does: a new
// file restarts, the filter's presets are expanded and its tokens lower-cased. While no log file
// is configured the file in force (the identity's) is named again, so a restart still pending
// from the log's creation stays pending; an empty filter names the filter in force again. Only a
// log without any file is left as it is.
void COsCfgImpl::ConfigureLog()
{
    if (s_poslog == nullptr)
    {
        return;
    }
    // The masks are combined, so the configuration can add bits to the mask in force but not
    // remove them: 0x1 in force and "0x4" configured give 0x5.
    const uint32_t u32Debug =
        s_poslog->GetDebug() |
        static_cast<uint32_t>(OsCfgNumber(GetValue(c_lMain, OS_CFGTAG_DEBUG)));
    char szLogFile[OS_PATH_SIZE] = "";
    if (m_szLogFilename[0] != '\0')
    {
        SStrCpy(szLogFile, sizeof(szLogFile), m_szLogFilename);
    }
    else
    {
        s_poslog->GetLogFilename(szLogFile, sizeof(szLogFile));
    }
    // Read as a number of characters to test, not for null: GetValue gives the empty text when no
    // filter is set.
    const char* szFilter = GetValue(c_lMain, OS_CFGTAG_DEBUGFILTER);
    char szFilterInForce[OS_LOG_FILTER_SIZE] = "";
    if (szFilter[0] == '\0')
    {
        s_poslog->GetDebugFilter(szFilterInForce, sizeof(szFilterInForce));
        szFilter = szFilterInForce;
    }
    s_poslog->Configure(szLogFile[0] != '\0' ? szLogFile : nullptr, u32Debug, szFilter, nullptr);
}

void COsCfgImpl::PointBrandTags()
{
    OsCfgPointStored(this, c_u32Brand);
}

namespace
{

// The gui or simulator file: the profile's name (normalised), else one below the common
// directory for a utility and the user directory for everyone else.
void OsCfgFileName(COsCfgImpl* a_pimpl, int32_t a_lTag, char* a_szMember, const char* a_szName)
{
    // SetDefaults has cleared the table by now, so a text found here comes from the profile.
    const char* szValue = a_pimpl->GetValue(c_lMain, a_lTag);
    if (szValue[0] != '\0')
    {
        // Copied first because normalising works in place and should change the member, not the
        // profile's buffer.
        SStrCpy(a_szMember, OS_PATH_SIZE, szValue);
        OsFilePathNormalize(a_szMember, OS_PATH_SEP);
    }
    else
    {
        int32_t lBase = OS_CFGTAG_USERDIRECTORY;
        if (a_pimpl->m_eoscfgentity == OS_CFGENTITY_UTILITY)
        {
            lBase = OS_CFGTAG_COMMONDIRECTORY;
        }
        else if (a_pimpl->m_eoscfgentity < OS_CFGENTITY_APPLICATION ||
                 a_pimpl->m_eoscfgentity > OS_CFGENTITY_DLL)
        {
            // An entity outside the known range is logged but still gets the user directory.
            OSLOG(OS_LOGFLAG_ASSERT, "Unrecognized entity...%d",
                  static_cast<int>(a_pimpl->m_eoscfgentity));
        }
        // With an empty base directory the member becomes empty, and so does the tag.
        OsCfgPathJoin(a_szMember, a_pimpl->GetValue(c_lMain, lBase), a_szName);
    }
    a_pimpl->SetValue(c_lMain, a_lTag, a_szMember);
}

} // namespace

void COsCfgImpl::SetFileNames()
{
    OsCfgFileName(this, OS_CFGTAG_SETUP001_INI, m_szGuiFilename, "setup001.ini");
    OsCfgFileName(this, OS_CFGTAG_RAMSCAN_TXT, m_szSimulatorFilename, "ramscan.txt");
    // Applies to a name from the profile as well: if that file does not exist, the one in the home
    // directory replaces it. Whether the replacement exists is not checked here.
    if (!OsPlatPathExists(m_szSimulatorFilename))
    {
        OsCfgPathJoin(m_szSimulatorFilename, GetValue(c_lMain, OS_CFGTAG_HOMEDIRECTORY),
                      "ramscan.txt");
        SetValue(c_lMain, OS_CFGTAG_RAMSCAN_TXT, m_szSimulatorFilename);
    }
}

// The running program (or the one ForceProgramName names) and the flags of known programs.
void COsCfgImpl::SetProgram()
{
    char szProgram[OS_PATH_SIZE] = "";
    OsPlatModulePath(szProgram, sizeof(szProgram));
    OsFilePathNormalize(szProgram, OS_PATH_SEP);
    // The real program goes in first and stays unless the profile forces another name.
    SStrCpy(m_szApplication, sizeof(m_szApplication), szProgram);
    const char* szForce = GetValue(c_lMain, OS_CFGTAG_FORCEPROGRAMNAME);
    if (szForce[0] != '\0')
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Real program is...<%s>", szProgram);
        SStrCpy(m_szApplication, sizeof(m_szApplication), szForce);
        OsFilePathNormalize(m_szApplication, OS_PATH_SEP);
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Program is...<%s>", m_szApplication);
    SetValue(c_lMain, OS_CFGTAG_APPLICATION, m_szApplication);

    // Works on the normalised path, so only the last part is compared: a path ending in
    // "PhotoShop.exe" matches the row "photoshop.exe".
    const char* szFile = OsCfgFilePart(m_szApplication);
    for (const OsCfgProgram& osprogram : c_aosprogram)
    {
        if (SStrICmp(szFile, osprogram.szFile) != 0)
        {
            continue;
        }
        // Flags are only raised here. A program that is not in the list leaves them as the
        // constants or the profile set them.
        SetValue(c_lMain, osprogram.lTag, "1");
        if (osprogram.lTag == OS_CFGTAG_APPLICATIONIMAGING)
        {
            // Replaces the constant "2" and whatever the profile said, so for these programs the
            // units behavior can not be configured in the profile.
            SStrCpy(m_szUnitsBehavior, sizeof(m_szUnitsBehavior), "1");
            SetValue(c_lMain, OS_CFGTAG_FORCEUNITSBEHAVIOR, m_szUnitsBehavior);
        }
        break;
    }
}

// Adds one formatted line to the list that GetFailure reads. When the list is full further lines
// are dropped, so the earliest failures are the ones kept.
void COsCfgImpl::OsCfgFailure(const char* a_szFormat, ...)
{
    if (m_lFailures >= OS_CFG_FAILURES)
    {
        return;
    }
    char* szLine = m_aszFailure[m_lFailures++];
    va_list valist;
    va_start(valist, a_szFormat);
    SStrVprintfCut(szLine, OS_CFG_FAILURE_SIZE, a_szFormat, valist);
    va_end(valist);
    // One line, whatever a refused value holds, and nothing a terminal would act on.
    for (char* psz = szLine; *psz != '\0'; ++psz)
    {
        // As a signed char, a byte from 0x80 on would be negative and count as a control
        // character; unsigned, the bytes of UTF-8 letters are kept.
        const unsigned char by = static_cast<unsigned char>(*psz);
        if (by < 0x20 || by == 0x7f)
        {
            *psz = '?';
        }
    }
}

// Rebuilds the whole table and may be called again at run time. The steps depend on each other:
// constants before the profile, the profile before the directory and brand tags, and those before
// the file names that are built from them.
EOSSTS COsCfgImpl::SetDefaults()
{
    // A repeated call starts its own list instead of adding to the previous one.
    m_lFailures = 0;
    m_bBrandLong = false;
    OsCfgBrandLoad();
    // On failure it returns before the table is cleared, so the slots still hold their earlier
    // pointers.
    if (SetDirectories(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0) != OS_STS_SUCCESS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetDirectories failed...");
        return OS_STS_FAIL;
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Setting configuration defaults...");
    // Slots may point into the file buffer, which is zeroed next and then refilled, so they are
    // emptied first.
    std::memset(m_apszValue, 0, sizeof(m_apszValue));
    // Only what a profile wrote is cleared: the rest of the buffer is zero, and its pages stay
    // untouched while no profile needs them.
    std::memset(m_szFileData, 0, m_sizeFileDataUsed);
    // Reset only after the line above has used it; ParseFileData raises it again.
    m_sizeFileDataUsed = 0;
    StoreConstantDefaults();

    // Noted before the profile is read and compared afterwards, to see whether the profile changed
    // the version. Comparing numbers makes "08" and "8" equal.
    const int32_t lMajor = OsCfgDecimal(GetValue(c_lMain, OS_CFGTAG_VERSION_MAJORNUM));
    const int32_t lMinor = OsCfgDecimal(GetValue(c_lMain, OS_CFGTAG_VERSION_MINORNUM));
    const EOSSTS eossts = LoadFile(m_szSharedConfigFilename);
    // A missing profile is normal. After a failed read the constants stay in force and the
    // defaults carry on.
    if (eossts != OS_STS_SUCCESS && eossts != OS_STS_NOFILE)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "LoadFile failed...");
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Done setting configuration defaults...");
    m_bVersionFromProfile = lMajor != OsCfgDecimal(GetValue(c_lMain, OS_CFGTAG_VERSION_MAJORNUM)) ||
                            lMinor != OsCfgDecimal(GetValue(c_lMain, OS_CFGTAG_VERSION_MINORNUM));

    // No constant sets this tag, so a text here comes from the profile. It must be saved into both
    // members now, because PointDirectoryTags next turns the tags back to the members.
    const char* szDesktop = GetValue(c_lMain, OS_CFGTAG_DESKTOPDIRECTORY);
    if (szDesktop[0] != '\0')
    {
        SStrCpy(m_szDesktopDirectory, sizeof(m_szDesktopDirectory), szDesktop);
        SStrCpy(m_szSharedDesktopDirectory, sizeof(m_szSharedDesktopDirectory), szDesktop);
    }
    PointDirectoryTags();
    char szLogBefore[OS_PATH_SIZE] = "";
    if (s_poslog != nullptr)
    {
        s_poslog->GetLogFilename(szLogBefore, sizeof(szLogBefore));
    }
    ConfigureLog();
    // True when no file was in force before ConfigureLog, which includes having no log at all.
    if (szLogBefore[0] == '\0')
    {
        OsCfgBrandCheckAgain();
    }
    // Said once the log has its file (or its fallback): a data root the user may not write.
    if (m_eosstsLogDirectory != OS_STS_SUCCESS && m_eosstsLogDirectory != OS_STS_EXISTS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Error creating...<%s> %d", m_szLogDirectory,
              static_cast<int>(m_eosstsLogDirectory));
    }
    // After the profile, so a brand text that is not empty wins over a profile line for the same
    // tag.
    PointBrandTags();

    SetValue(c_lMain, OS_CFGTAG_TRQ_LOG, m_szLogFilename);
    OsCfgAppendSeparator(m_szFwDirectory);
    OsCfgAppendSeparator(m_szMantaDirectory);
    OsCfgAppendSeparator(m_szUiDirectory);
    // Only a driver gets this path, and only when the profile gave none.
    if (m_eoscfgentity == OS_CFGENTITY_DRIVER &&
        GetValue(c_lMain, OS_CFGTAG_MANTA_LOGPATH)[0] == '\0')
    {
        SetValue(c_lMain, OS_CFGTAG_MANTA_LOGPATH, m_szMantaDirectory);
    }
    // Reads the common, user and home directories through their tags, so PointDirectoryTags must
    // have run.
    SetFileNames();
    SetValue(c_lMain, OS_CFGTAG_OSNAME, OsCfgInfoOsName());
    SetValue(c_lMain, OS_CFGTAG_CONST_INI, m_szConfigFilename);
    SetValue(c_lMain, OS_CFGTAG_CONST_INI_SHARED, m_szSharedConfigFilename);
    // The constant "00000000" counts as not set, and so does a text that is no number. The
    // environment is asked then, with the same zeros as the fallback.
    if (OsCfgNumber(GetValue(c_lMain, OS_CFGTAG_ZEDUVORIVVERSION)) == 0)
    {
        GetEnv("ZEDUVORIV_VERSION", "00000000", sizeof(s_szZeduVorivVersion), s_szZeduVorivVersion,
               false);
        SetValue(c_lMain, OS_CFGTAG_ZEDUVORIVVERSION, s_szZeduVorivVersion);
    }
    // Needs the profile to be loaded, since ForceProgramName may come from there.
    SetProgram();
    if (OsPlatLibraryLoaded("quillwia.dll") || OsPlatLibraryLoaded("tarnwia.dll"))
    {
        SetValue(c_lMain, OS_CFGTAG_APPLICATIONWHQL, "1");
    }
    if (s_bOsServicesArgumentsOwner)
    {
        OsCfgLogHousekeeping();
    }
    return OS_STS_SUCCESS;
}

// ---- environment snapshot ----

void COsCfgImpl::FreeBlock(void* a_pvBlock) const
{
    if (a_pvBlock == nullptr)
    {
        return;
    }
    // The flag tells which allocator the block came from. Testing s_posmem instead would pick the
    // wrong one if the manager appeared or went away after the allocation.
    if (!m_bEnvironmentManaged)
    {
        OsPlatMemHeapFree(a_pvBlock);
        return;
    }
    if (s_posmem != nullptr)
    {
        s_posmem->OsMemFree(a_pvBlock, OS_LOG_MODULE, __LINE__, OS_LOGFLAG_VIRTUAL, 1);
    }
}

void COsCfgImpl::FreeEnvironment()
{
    FreeBlock(m_pEnvironmentPairs);
    FreeBlock(m_pEnvironmentCopy);
    // Cleared so that a second call frees nothing twice and GetEnvironment starts from null.
    m_pEnvironmentPairs = nullptr;
    m_pEnvironmentCopy = nullptr;
}

namespace
{

// A zero-filled block: committed pages of the memory manager when there is one, else the heap.
void* OsCfgBlockAlloc(size_t a_sizetBytes, bool a_bManaged, const char* a_szName)
{
    // Asking for a managed block requires s_posmem to exist; GetEnvironment derives the flag from
    // exactly that.
    if (a_bManaged)
    {
        return s_posmem->OsMemAlloc(a_sizetBytes, OS_LOG_MODULE, __LINE__, OS_LOGFLAG_VIRTUAL, 1,
                                    a_szName);
    }
    return OsPlatMemHeapAlloc(a_sizetBytes);
}

// The snapshot is a row of terminated texts closed by an empty one: "A=1", "B=2" and the empty
// text make 2 entries. Count before the '=' signs are cut, or names and values would count
// separately.
size_t OsCfgEnvironmentEntries(const char* a_pszCopy)
{
    size_t sizeEntries = 0;
    for (const char* psz = a_pszCopy; *psz != '\0'; psz += std::strlen(psz) + 1)
    {
        ++sizeEntries;
    }
    return sizeEntries;
}

} // namespace

// Copies the environment into one block and builds a list of name and value pointers into it. The
// object owns both, and the next call frees them, so callers must not keep the pointers beyond
// that.
const COsCfg::OsCfgEnvPair* COsCfgImpl::GetEnvironment()
{
    // Must come before the flag changes, because FreeBlock uses it to return the old blocks to
    // their own allocator.
    FreeEnvironment();
    m_bEnvironmentManaged = s_posmem != nullptr;
    // The environment may grow between measuring and copying: measure again and retry.
    size_t sizeCopy = OsPlatEnvSnapshot(nullptr, 0);
    for (int32_t lTry = 0; lTry < 4 && m_pEnvironmentCopy == nullptr; ++lTry)
    {
        char* pszCopy =
            static_cast<char*>(OsCfgBlockAlloc(sizeCopy, m_bEnvironmentManaged, "environment"));
        if (pszCopy == nullptr)
        {
            OSLOG(OS_LOGFLAG_ASSERT, "OsMemAlloc failed...");
            return nullptr;
        }
        const size_t sizeNeeded = OsPlatEnvSnapshot(pszCopy, sizeCopy);
        // The call reports the size it needs. If that exceeds the block, the copy is discarded and
        // the next try uses the new size, up to four tries.
        if (sizeNeeded <= sizeCopy)
        {
            m_pEnvironmentCopy = pszCopy;
            break;
        }
        FreeBlock(pszCopy);
        sizeCopy = sizeNeeded;
    }
    if (m_pEnvironmentCopy == nullptr)
    {
        return nullptr;
    }

    // One pair more than the entries, for the null pair at the end. Entries without a name are
    // left out later, so the list may be shorter than its block.
    const size_t sizePairs = OsCfgEnvironmentEntries(m_pEnvironmentCopy) + 1;
    m_pEnvironmentPairs = static_cast<COsCfg::OsCfgEnvPair*>(OsCfgBlockAlloc(
        sizePairs * sizeof(COsCfg::OsCfgEnvPair), m_bEnvironmentManaged, "environment pairs"));
    if (m_pEnvironmentPairs == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "OsMemAlloc failed...");
        FreeEnvironment();
        return nullptr;
    }
    size_t sizePair = 0;
    for (char* psz = m_pEnvironmentCopy; *psz != '\0';)
    {
        // Taken before the '=' is overwritten, because the step to the next entry needs the full
        // length: "PATH=/bin" has 9 characters, so the next entry starts 10 further on.
        const size_t sizeEntry = std::strlen(psz);
        char* pszEqual = std::strchr(psz, '=');
        const char* pszValue = psz + sizeEntry; // an entry without '=' has the empty value
        if (pszEqual != nullptr)
        {
            *pszEqual = '\0';
            pszValue = pszEqual + 1;
        }
        // Windows keeps entries such as "=C:=C:\dir" that begin with '='; their name is empty
        // after the cut and they are left out.
        if (psz[0] != '\0')
        {
            m_pEnvironmentPairs[sizePair++] = {psz, pszValue};
        }
        psz += sizeEntry + 1;
    }
    m_pEnvironmentPairs[sizePair] = {nullptr, nullptr};
    if (m_bEnvironmentManaged)
    {
        // Only now, since splitting the entries wrote into the copy. Heap blocks stay writable.
        s_posmem->SetAccess(m_pEnvironmentCopy, OS_MEM_ACCESS_READONLY);
        s_posmem->SetAccess(m_pEnvironmentPairs, OS_MEM_ACCESS_READONLY);
    }
    return m_pEnvironmentPairs;
}

// ---- the front object ----

COsCfg::COsCfg(const char* a_szUniqueName, EOSCFGENTITY a_eoscfgentity, const char* a_szContext,
               const OsCfgVersion* a_posversion)
    : m_poscfgimpl(nullptr)
{
    // Set before the defaults run, because OsCfgHandDownChanged hands values down only for the
    // object s_poscfg points to.
    s_poscfg = this;
    COsCfgImpl* pimpl = OSMEMNEW(COsCfgImpl);
    // The object then exists without an implementation, a state that each forwarding method checks
    // for.
    if (pimpl == nullptr)
    {
        return;
    }
    m_poscfgimpl = pimpl;
    pimpl->m_eoscfgentity = a_eoscfgentity;
    SStrCpy(pimpl->m_szFudge, sizeof(pimpl->m_szFudge),
            a_szUniqueName == nullptr ? "" : a_szUniqueName);
    pimpl->m_eosstsLogDirectory = OS_STS_PENDING;
    if (a_posversion != nullptr)
    {
        pimpl->m_szVersion = *a_posversion;
    }
    // The host's area has to be known before SetDefaults reads the profile, or the lines in the
    // host's sections would be ignored.
    if (a_szContext != nullptr && a_szContext[0] != '\0')
    {
        pimpl->SetDynamicArea(a_szContext);
    }
    // The tags point at these members and the log takes its mask and filter from them, so they
    // need their texts before SetDefaults runs.
    pimpl->SetStorageDefaults();
    pimpl->SetDefaults();
    OsPlatSetLastError(0);
}

COsCfg::~COsCfg()
{
    if (m_poscfgimpl != nullptr)
    {
        // Closing the log lock deletes it: the log directory is free for the housekeeping.
        OSMEMDELETE(m_poscfgimpl->m_posfileLogLock);
        OsCfgProfileFree();
        m_poscfgimpl->FreeEnvironment();
        OsCfgInfoFree();
        OSMEMDELETE(m_poscfgimpl);
    }
    // A newer object may have taken over the global pointer, which must then stay.
    if (s_poscfg == this)
    {
        s_poscfg = nullptr;
    }
}

const char* COsCfg::GetValue(int32_t a_lSection, int32_t a_lTag) const
{
    if (m_poscfgimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_poscfgimpl is null...");
        return "";
    }
    return m_poscfgimpl->GetValue(a_lSection, a_lTag);
}

const char* COsCfg::GetValueByName(const char* a_szSection, const char* a_szTag) const
{
    if (m_poscfgimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_poscfgimpl is null...");
        return "";
    }
    return m_poscfgimpl->GetValueByName(a_szSection, a_szTag);
}

EOSSTS COsCfg::SetValue(int32_t a_lSection, int32_t a_lTag, const char* a_szValue)
{
    if (m_poscfgimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_poscfgimpl is null...");
        return OS_STS_FAIL;
    }
    return m_poscfgimpl->SetValue(a_lSection, a_lTag, a_szValue);
}

EOSSTS COsCfg::SetValueCopy(int32_t a_lSection, int32_t a_lTag, const char* a_szValue)
{
    if (m_poscfgimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_poscfgimpl is null...");
        return OS_STS_FAIL;
    }
    return m_poscfgimpl->SetValueCopy(a_lSection, a_lTag, a_szValue);
}

EOSSTS COsCfg::SetDefaults()
{
    if (m_poscfgimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_poscfgimpl is null...");
        return OS_STS_FAIL;
    }
    const EOSSTS eossts = m_poscfgimpl->SetDefaults();
    // Tag 0 hands the values down once more after the whole pass, when the table is complete. It
    // also happens after a failed pass.
    m_poscfgimpl->OsCfgHandDownChanged(c_lMain, 0);
    return eossts;
}

// Indexes run from 0, and null marks the end, so a caller can count up until null. The text
// belongs to the object, and SetDefaults starts the list anew.
const char* COsCfg::GetFailure(int32_t a_lIndex) const
{
    if (m_poscfgimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_poscfgimpl is null...");
        return nullptr;
    }
    if (a_lIndex < 0 || a_lIndex >= m_poscfgimpl->m_lFailures)
    {
        return nullptr;
    }
    return m_poscfgimpl->m_aszFailure[a_lIndex];
}

const COsCfg::OsCfgEnvPair* COsCfg::GetEnvironment()
{
    if (m_poscfgimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_poscfgimpl is null...");
        return nullptr;
    }
    return m_poscfgimpl->GetEnvironment();
}

EOSSTS COsCfg::OsCfgReport(const char* a_szDirectory)
{
    if (m_poscfgimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_poscfgimpl is null...");
        return OS_STS_FAIL;
    }
    return m_poscfgimpl->OsCfgReport(a_szDirectory);
}
