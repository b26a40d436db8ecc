// Services start and stop, the configuration store and the layer's XML-like tag reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os_types.h"

// Version block of the program: major, minor, patch, build, day, month, year.
enum EOSCFGVERSION : int32_t
{
    OS_CFGVERSION_MAJOR = 0,
    OS_CFGVERSION_MINOR,
    OS_CFGVERSION_PATCH,
    OS_CFGVERSION_BUILD,
    OS_CFGVERSION_DAY,
    OS_CFGVERSION_MONTH,
    OS_CFGVERSION_YEAR,
    OS_CFGVERSION_COUNT
};
struct OsCfgVersion
{
    char aszPart[OS_CFGVERSION_COUNT][OS_NUMBER_SIZE];
};

constexpr int32_t OS_CFG_SECTIONS = 5;
constexpr int32_t OS_CFG_TAGS = 264;
// Failures of a defaults run kept for the program's user, and the capacity of each line.
constexpr int32_t OS_CFG_FAILURES = 4;
constexpr uint32_t OS_CFG_FAILURE_SIZE = 1024;

class COsCfgImpl;

// The configuration store: every setting as a text, addressed by section and tag (numbers as in
// os_coscfgtags.h, or a host's own from 1001) or by their names, ignoring case.
class COsCfg
{
public:
    // One variable of the environment snapshot; the table ends with a null name.
    struct OsCfgEnvPair
    {
        const char* szName;
        const char* szValue;
    };

    // Builds every value: defaults, directory layout, brand, system facts and the profile. The
    // context may carry a host's own tables ("<cfgsectionptr>", "<cfgtagptr>", "<cfgdataptr>"
    // with hexadecimal addresses).
    COsCfg(const char* a_szUniqueName, EOSCFGENTITY a_eoscfgentity, const char* a_szContext,
           const OsCfgVersion* a_posversion);
    ~COsCfg();
    COsCfg(const COsCfg&) = delete;
    COsCfg& operator=(const COsCfg&) = delete;

    // The stored text, or the empty text when the numbers are out of range or nothing is stored.
    const char* GetValue(int32_t a_lSection, int32_t a_lTag) const;
    const char* GetValueByName(const char* a_szSection, const char* a_szTag) const;
    // Stores the pointer, which must outlive the object (a constant text); OS_STS_BADARG out of
    // range.
    EOSSTS SetValue(int32_t a_lSection, int32_t a_lTag, const char* a_szValue);
    // Copies the text into the configuration's own storage behind the tag (a directory, file
    // name, number or brand text of section 1) and points the tag to it. OS_STS_BADARG for a tag
    // without such storage, OS_STS_NOMEMORY when the text does not fit (nothing changes).
    EOSSTS SetValueCopy(int32_t a_lSection, int32_t a_lTag, const char* a_szValue);
    // Rebuilds every value from scratch, reading the profile again.
    EOSSTS SetDefaults();
    // A snapshot of the process environment, replaced by the next call; null on failure.
    const OsCfgEnvPair* GetEnvironment();
    // The program's version: packed ("03010012") or dotted ("3.1.0.12").
    const char* OsCfgVersionText(bool a_bDotted);

    // The profile functions below on a given file.
    EOSSTS ProfileRead(const char* a_szFilename, const char* a_szSection, const char* a_szKey,
                       char* a_szValue, uint32_t a_u32Size);
    EOSSTS ProfileWrite(const char* a_szFilename, const char* a_szSection, const char* a_szKey,
                        const char* a_szValue);
    EOSSTS ProfileDelete(const char* a_szFilename, const char* a_szSection, const char* a_szKey);
    EOSSTS ProfileFlush(const char* a_szFilename);
    // The configuration's own const.ini: the per-user file (CONST.INI) where it exists, else the
    // shared one (CONST.INI.SHARED). The first change copies the shared file to the per-user
    // name; only the per-user file is written.
    EOSSTS ConstIniRead(const char* a_szSection, const char* a_szKey, char* a_szValue,
                        uint32_t a_u32Size);
    EOSSTS ConstIniWrite(const char* a_szSection, const char* a_szKey, const char* a_szValue);
    EOSSTS ConstIniFlush();
    // Writes the configuration report into the directory (null: the log directory).
    EOSSTS OsCfgReport(const char* a_szDirectory);
    // The failures of the last defaults run that the program's user must see, since the log may
    // go with the directories (a refused brand or data folder, a data root too long or not made):
    // one line each, without a line end or a control character, in the order they happened;
    // null past the last.
    const char* GetFailure(int32_t a_lIndex) const;

    COsCfgImpl* m_poscfgimpl;
};

extern COsCfg* s_poscfg;

// The program's identity text; each program of the suite defines it.
extern const char* g_pszOsServicesArguments;

// Unwraps a value written in the _T("...") text macro and turns "0" and "NULL" into the empty
// text, in place.
void OsCfgCleanValue(char* a_szValue);

void OsServicesStart(const char* a_szContext);
void OsServicesStop();

// ---- hand-over of the services arguments ----

// The text between "<tag>" and "</tag>" of an XML-like text; absent, or too long for the
// destination, reads as empty.
void OsCfgTagValue(const char* a_szText, const char* a_szTag, char* a_szDst, uint32_t a_u32Size);
// Fills s_szOsServicesArguments for the programs this one starts or loads; any text may be null.
// Nothing happens when the identity text holds "<inherit>false</inherit>". With a configuration
// object the log path and model are stored as its LogDirectory and ModelDirectory and the text
// shows its values; a given level is added to the log's debug mask, and the text shows the mask
// (without a log, the level). A value holding '<' (OS_STS_BADARG) or a text that does not fit
// (OS_STS_NOMEMORY) is refused and the text stays as it was.
EOSSTS OsServicesArgumentsBuild(const char* a_szLogPath, const char* a_szModel,
                                const char* a_szLevel, const char* a_szRootPath,
                                bool a_bFromInterfaceOpen);
// Writes the text into this thread's variable, TRQ_OSSERVICESARGUMENTS and (through the wide
// interface) TRQ_OSSERVICESARGUMENTSUNICODE; the status of the last write.
EOSSTS OsServicesArgumentsPublish();
// Reads the inherited text (one holding "<arguments>" and "</arguments>") from this thread's
// variable, else the narrow, else the wide shared one; a null destination or size 0 reads into
// s_szOsServicesArguments. TRQ_OSSERVICESARGUMENTSDISABLED starting with '1' deletes it and the
// three variables first. OS_STS_NOTFOUND, with an empty destination, when there is none.
EOSSTS OsServicesArgumentsRead(char* a_szDst, uint32_t a_u32Size);
// Deletes this thread's variable, and the shared ones when this process owns the chain.
void OsServicesArgumentsWithdraw();
// Deletes every variable whose name starts with TRQ_OSSERVICESARGUMENTS, in any letter case,
// whoever set it (services stop).
void OsServicesArgumentsRemoveAll();
// Prepares and publishes the text for an interface opened inside a host, when the context holds
// "<interfaceopen>": its log below the caller's directories, its level from the context or the
// debug key of its const.ini.
void OsServicesInterfaceOpen(const char* a_szContext);

// The layer's module handle: the running program unless a library replaced it.
void* OsCfgGetModule();
// The module's file version (major, minor, patch, build) as services start read it from its
// "VERSION" resource; false, and zeros, while it carries none or services never started.
bool OsCfgGetModuleVersion(uint32_t a_au32Version[4]);

// ---- profiles ----

// Keyed access to INI profiles through a process-wide cache of eight files; sections and keys
// match ignoring case, the first section of a name only. A file changed on disk is loaded again
// (unsaved changes give way, with an assert line); changes stay in the cache until flushed.
// Null arguments give OS_STS_BADARG; an empty key, a key with a line break or '=' or starting with
// '[' or ';', a section with a line break or ']' and a value with a line break are refused with
// OS_STS_FAIL. A file longer than 128 KiB, or one that could not be read whole, is read only: set,
// delete and flush answer OS_STS_NOMEMORY, as does a change that would make the written file
// longer than that.

// Reads the key's value into a_szValue (capacity a_u32Size). OS_STS_FAIL with an empty
// destination when the file, the section or the key is missing, or the value does not fit.
EOSSTS OsCfgProfileRead(const char* a_szFilename, const char* a_szSection, const char* a_szKey,
                        char* a_szValue, uint32_t a_u32Size);
// Sets the key in the cached file: its line, else a new line in the section, else a new section.
EOSSTS OsCfgProfileWrite(const char* a_szFilename, const char* a_szSection, const char* a_szKey,
                         const char* a_szValue);
// Removes the key's line; a missing section or key is no failure.
EOSSTS OsCfgProfileDelete(const char* a_szFilename, const char* a_szSection, const char* a_szKey);
// Writes the cached file back when it changed: into a new file beside it, synced, then renamed
// over it. On a failure the old file stays as it was and the changes stay unsaved.
EOSSTS OsCfgProfileFlush(const char* a_szFilename);

class COsFile;
// Last write time of an open file in nanoseconds since 1970 (UTC), the layer's file-time unit;
// 0 when it can not be had.
int64_t OsCfgFileTime(COsFile* a_posfile);

// ---- environment and registry ----

enum EOSCFGREGISTRY : int32_t
{
    OS_CFGREGISTRY_LOCALMACHINE = 1,
    OS_CFGREGISTRY_CURRENTUSER = 2
};

// Reads a variable into a_szValue (capacity a_sizetBytes); an absent or empty variable gives the
// default (or the empty text). With a_bUtf8 the value is read through the wide interface and
// converted to UTF-8. OS_STS_NOMEMORY when the value or the default does not fit; the
// destination is then empty.
EOSSTS GetEnv(const char* a_szEnvName, const char* a_szDefault, size_t a_sizetBytes,
              char* a_szValue, bool a_bUtf8);
int32_t GetEnvBool(const char* a_szEnvName, int32_t a_bDefault);
int32_t GetEnvInt(const char* a_szEnvName, int32_t a_lDefault);
// 1 when the variable does not exist (an empty one exists).
int32_t IsEnvUnset(const char* a_szEnvName);
// Writes a narrow value; a null value deletes the variable.
EOSSTS SetEnv(const char* a_szEnvName, const char* a_szValue);
// Writes a UTF-8 value through the wide interface; a null value deletes the variable.
EOSSTS SetEnvUtf8(const char* a_szEnvName, const char* a_szValue);
// Reads a registry value; the registry is absent on this platform, so every open fails.
EOSSTS RegistryRead(EOSCFGREGISTRY a_eoscfgregistry, const char* a_szKey, char* a_szBuffer,
                    size_t a_sizetBytes, bool a_bKeepSlashes);

// ---- access rights ----

// An access descriptor: the rights the layer gives to what every user of the suite must be able
// to use (full rights for the system, the administrators, everyone and the users; on POSIX
// systems full rights for the owner, the group and everyone else).
struct OsCfgSecurityDescriptor
{
    const char* szText; // the descriptor in the system's descriptor language, label included
    uint32_t u32Mode;   // permission bits of a directory or a synchronisation object's file
    bool bInherit;      // a directory passes the rights on to what is created inside
    void* pvSystem;     // the system's prepared form; null when the system refused the text
};
// The descriptor and its attributes record; the descriptor pointer is null while none is
// prepared (objects are then created with the system's default rights).
struct OsCfgSecurityAttributes
{
    const OsCfgSecurityDescriptor* posdescriptor;
    bool bInheritHandle;
};
// Prepares the descriptors of directories, events and mutexes (services start).
void OsCfgSecurityPrepare(const char* a_szUniqueName);
const OsCfgSecurityAttributes* OsCfgSecurityDirectory();
const OsCfgSecurityAttributes* OsCfgSecurityEvent();
const OsCfgSecurityAttributes* OsCfgSecurityMutex();
// Gives the path (a directory; trailing separators are ignored) the directory descriptor's rights
// when a_lMode is 3; never through a symbolic link. 0 on success or when nothing is to be done,
// 1 on failure (also while no descriptor is prepared).
int32_t OsCfgSecurityApply(const char* a_szPath, int32_t a_lMode);
// Releases the descriptors (services stop).
void OsCfgSecurityFree();

// ---- branding and version identity ----

// The packed text "%02d%02d%02d%02d" of the configuration's major, minor, patch and build.
const char* OsCfgVersionNumber();
// The running module's "VERSION" resource as text (at most 31 bytes); null when it has none.
const char* OsCfgVersionResource();
// ---- system information ----

// Operating-system code of the system information: the Windows versions, then this layer's own
// platforms after them. Rights are applied to directories from Windows XP on, with integrity
// labels from Vista on (labels have no equivalent on Linux and are skipped there).
enum EOSCFGOS : int32_t
{
    OS_CFGOS_OTHER = 1, // a version without a row of its own
    OS_CFGOS_WINNT = 6,
    OS_CFGOS_WIN2K = 7,
    OS_CFGOS_WINXP = 8,
    OS_CFGOS_WINVISTA = 10,
    OS_CFGOS_WIN2008 = 11,
    OS_CFGOS_WIN7 = 12,
    OS_CFGOS_WIN2008R2 = 13,
    OS_CFGOS_WIN8 = 14,
    OS_CFGOS_WINBLUE = 15,
    OS_CFGOS_LINUX = 16
};

// Items of the system information; the enumerator is also the item's label in the configuration
// report.
enum EOSCFGINFO : int32_t
{
    OS_CFGINFO_OS_BUILDSTRING = 1,
    OS_CFGINFO_OS_NAMESTRING = 2,
    OS_CFGINFO_OS_VERSIONSTRING = 3,
    OS_CFGINFO_OS_KERNELVERSIONSTRING = 4,
    OS_CFGINFO_RESERVED5 = 5,
    OS_CFGINFO_RESERVED6 = 6,
    OS_CFGINFO_OS_PLATFORM = 7,
    OS_CFGINFO_OS_VERSIONCODE = 8,
    OS_CFGINFO_MEM_TOTALPHYSICAL = 9,
    OS_CFGINFO_MEM_AVAILABLEPHYSICAL = 10,
    OS_CFGINFO_MEM_TOTALVIRTUAL = 11,
    OS_CFGINFO_MEM_AVAILABLEVIRTUAL = 12,
    OS_CFGINFO_MEM_TOTALPAGEFILE = 13,
    OS_CFGINFO_MEM_AVAILABLEPAGEFILE = 14,
    OS_CFGINFO_MEM_LOAD = 15,
    OS_CFGINFO_CPU_CACHESIZE = 16,
    OS_CFGINFO_CPU_FAMILY = 17,
    OS_CFGINFO_CPU_IS_FPU = 18,
    OS_CFGINFO_CPU_IS_MMX = 19,
    OS_CFGINFO_CPU_IS_SSE = 20,
    OS_CFGINFO_CPU_IS_SSE2 = 21,
    OS_CFGINFO_CPU_IS_SSE3 = 22,
    OS_CFGINFO_CPU_IS_SSSE3 = 23,
    OS_CFGINFO_CPU_IS_SSE41 = 24,
    OS_CFGINFO_CPU_IS_SSE42 = 25,
    OS_CFGINFO_CPU_IS_SSE4A = 26,
    OS_CFGINFO_CPU_IS_POPCNT = 27,
    OS_CFGINFO_CPU_IS_3DNOW = 28,
    OS_CFGINFO_CPU_LEVEL = 29,
    OS_CFGINFO_CPU_MODEL = 30,
    OS_CFGINFO_CPU_MHZ = 31,
    OS_CFGINFO_CPU_MODELSTRING = 32,
    OS_CFGINFO_CPU_STEPPING = 33,
    OS_CFGINFO_CPU_TOTAL = 34,
    OS_CFGINFO_CPU_VENDORSTRING = 35,
    OS_CFGINFO_CPU_PROCESSBITS = 36,
    OS_CFGINFO_CPU_MACHINEBITS = 37,
    OS_CFGINFO_CPU_IS_HYPERTHREADING = 38,
};

// Registers of the processor identification instruction: eax holds the leaf and ecx the
// sub-leaf on the way in, the four results on the way out.
struct OsCfgCpuidRecord
{
    uint32_t u32Eax;
    uint32_t u32Ebx;
    uint32_t u32Ecx;
    uint32_t u32Edx;
};

// Gathers the system information once per process (later calls do nothing until it is freed).
void OsCfgInfoGather();
// Frees the information, so that the next question gathers it again (services stop).
void OsCfgInfoFree();
// The items by number, of processor a_lProcessor (0 to the count minus one). An index out of
// range, or a number the accessor does not serve, is logged and answers 0 (null for texts).
// Flags: 18 to 22, 24 to 28, 38. Numbers: 4 to 8, 15 to 22, 24 to 31, 33, 34, 36 to 38 (4 is
// the kernel version text as a decimal number). 64-bit numbers: 5 to 31, 33, 34, 36 to 38.
// Texts: 1 to 4, 32, 35. The available memory and the memory load are read anew each time.
int32_t OsCfgInfoFlag(EOSCFGINFO a_eoscfginfo, int32_t a_lProcessor);
int32_t OsCfgInfoNumber(EOSCFGINFO a_eoscfginfo, int32_t a_lProcessor);
int64_t OsCfgInfoNumber64(EOSCFGINFO a_eoscfginfo, int32_t a_lProcessor);
const char* OsCfgInfoText(EOSCFGINFO a_eoscfginfo, int32_t a_lProcessor);
// The number of processors, 0 when it is not available.
int32_t OsCfgInfoProcessorCount();
bool OsCfgIsDebuggerPresent();
// Runs the processor identification instruction; OS_STS_FAIL (and zeros) without one.
EOSSTS OsCfgCpuid(OsCfgCpuidRecord* a_poscfgcpuidrecord);
// Cores per processor package: 1 when the processor does not enumerate its caches.
int32_t OsCfgCpuCores();
