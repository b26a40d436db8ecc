// The configuration object's implementation, shared by the files of the configuration module.
#pragma once

#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_cosstring.h"

// Hands the log and the modules below the configuration what they take from it: the log's build
// text, module version and display length of logged data; the temporary and report directories,
// the children's desktop and the forced measurement system. Called whenever one of them may have
// changed.
void OsCfgHandDown();

// Process-wide state of start and stop, kept by the configuration module.
extern char s_szUniqueName[OS_NAME_SIZE];
extern char s_szCallersUniqueName[OS_NAME_SIZE];
extern char s_szRootPath[OS_PATH_SIZE];
extern char s_szOsServicesArguments[OS_ARGUMENTS_SIZE];
extern bool s_bOsServicesArgumentsOwner;

// Capacity of the profile file buffer; a profile is read up to one byte less.
constexpr int32_t OS_CFG_FILEDATA_SIZE = 65536;

// Process-wide copy of ZEDUVORIV_VERSION, the value of ZeduVorivVersion; stop clears it.
extern char s_szZeduVorivVersion[32];

// Entry of the optional just-in-time debugging library: takes a text, answers a text.
typedef const char* (*OSCFGJITENTRYPROC)(const char* a_szTask);

class COsFile;

// Created zero-filled by the configuration object, which it serves.
class COsCfgImpl
{
public:
    // ---- values ----
    // The stored text, or the empty text out of range or when nothing is stored.
    const char* GetValue(int32_t a_lSection, int32_t a_lTag) const;
    // Stores the pointer; OS_STS_BADARG where GetValue would answer the empty text.
    EOSSTS SetValue(int32_t a_lSection, int32_t a_lTag, const char* a_szValue);
    const char* GetValueByName(const char* a_szSection, const char* a_szTag) const;
    // Copies the text into the storage that backs the tag and points the tag to it.
    EOSSTS SetValueCopy(int32_t a_lSection, int32_t a_lTag, const char* a_szValue);
    // Hands down again (OsCfgHandDown) when the value set is one of those handed down and this
    // is the process's configuration; a_lTag 0 stands for every value.
    void OsCfgHandDownChanged(int32_t a_lSection, int32_t a_lTag) const;
    // The host's own sections and tags from the addresses in the context text.
    void SetDynamicArea(const char* a_szContext);

    // ---- construction and defaults ----
    // The storage defaults of construction (timeouts longer under a debugger).
    void SetStorageDefaults();
    EOSSTS SetDefaults();
    // Directory setup: the full form with a null root out, else the query form.
    EOSSTS SetDirectories(char* a_szRootOut, uint32_t a_u32RootSize, char* a_szModelOut,
                          uint32_t a_u32ModelSize, char* a_szAboveOut, uint32_t a_u32AboveSize,
                          char* a_szBrandRootOut, uint32_t a_u32BrandRootSize);
    void OsCfgBrandLoad();
    // The brand of TRQ_COMPANYNAMESHORT, when it names the root directory and is longer than the
    // built-in name, leaves the layout no room: it is refused (logged, kept for the user) and the
    // brand loaded again without it. False when there is no such brand to refuse.
    bool OsCfgBrandRefuseLong();
    // Says again that the brand of the environment is refused, for a log that had no file when
    // the brand was loaded.
    void OsCfgBrandCheckAgain();
    void OsCfgLogHousekeeping();
    // A utility or an application's utility: its directories follow its log file.
    bool IsUtility() const
    {
        return m_eoscfgentity == OS_CFGENTITY_UTILITY || m_eoscfgentity == OS_CFGENTITY_APPUTILITY;
    }

    // ---- profile file ----
    // Reads a regular file of at most OS_CFG_FILEDATA_SIZE - 1 bytes into m_szFileData and
    // stores its known keys. OS_STS_NOFILE when it cannot be opened (or is no regular file).
    EOSSTS LoadFile(const char* a_szFilename);
    // The same on bytes already in memory.
    EOSSTS LoadBuffer(const void* a_pvData, size_t a_sizetBytes);

    // ---- environment snapshot ----
    const COsCfg::OsCfgEnvPair* GetEnvironment();
    void FreeEnvironment();

    // ---- configuration report ----
    // Writes the report into the directory; null means the log directory of this object.
    EOSSTS OsCfgReport(const char* a_szDirectory);

    // ---- failures the program shows its user ----
    // Keeps one line of the defaults run's failures (cut to fit, a control character shown as
    // '?'); beyond OS_CFG_FAILURES lines are dropped. Nothing is logged: the caller logs.
    void OsCfgFailure(const char* a_szFormat, ...) OS_PRINTF_LIKE(2, 3);

    // ---- fields ----
    const char* m_apszValue[OS_CFG_SECTIONS][OS_CFG_TAGS];

    char m_szSystemDirectory[OS_PATH_SIZE];
    char m_szHomeDirectory[OS_PATH_SIZE];
    char m_szLibraryPath[OS_PATH_SIZE];
    char m_szSharedRootWriteableDirectory[OS_PATH_SIZE];
    char m_szSharedRootCommonDirectory[OS_PATH_SIZE];
    char m_szSharedUserRootDirectory[OS_PATH_SIZE];
    char m_szSharedCommonDirectory[OS_PATH_SIZE];
    char m_szSharedDeviceDirectory[OS_PATH_SIZE];
    char m_szSharedUserDirectory[OS_PATH_SIZE];
    char m_szRootWriteableDirectory[OS_PATH_SIZE];
    char m_szRootCommonDirectory[OS_PATH_SIZE];
    char m_szUserRootDirectory[OS_PATH_SIZE];
    char m_szCommonDirectory[OS_PATH_SIZE];
    char m_szUserDirectory[OS_PATH_SIZE];
    char m_szDriverDirectory[OS_PATH_SIZE];
    char m_szLogDirectory[OS_PATH_SIZE];
    char m_szFwDirectory[OS_PATH_SIZE];
    char m_szMantaDirectory[OS_PATH_SIZE];
    char m_szUiDirectory[OS_PATH_SIZE];
    char m_szTmpDirectory[OS_PATH_SIZE];
    char m_szSimulatorFilename[OS_PATH_SIZE];
    char m_szConfigFilenameConstIni[OS_PATH_SIZE];
    char m_szConfigFilename[OS_PATH_SIZE];
    char m_szSharedConfigFilenameConstIni[OS_PATH_SIZE];
    char m_szSharedConfigFilename[OS_PATH_SIZE];
    char m_szLogFilename[OS_PATH_SIZE];
    char m_szGuiFilename[OS_PATH_SIZE];
    char m_szDesktopDirectory[OS_PATH_SIZE];
    char m_szSharedDesktopDirectory[OS_PATH_SIZE];
    char m_szMultimediaDirectory[OS_PATH_SIZE];
    char m_szVirtualizedDirectory[OS_PATH_SIZE];
    char m_szLocalLowDirectory[OS_PATH_SIZE];
    char m_szApplication[OS_PATH_SIZE];

    char m_szFudge[128]; // the program's unique name
    char m_szRootDirectory[OS_PATH_SIZE];
    char m_szModelDirectory[OS_PATH_SIZE];
    char m_szModelDirectoryReal[OS_PATH_SIZE];
    char m_szProgramFileName[OS_PATH_SIZE];
    const char* m_szLibraryName; // the file name part inside m_szLibraryPath
    char m_szLogTimeStamp[OS_PATH_SIZE];
    char m_szTmp[3 * OS_PATH_SIZE]; // path scratch: 260 bytes, then 260 UTF-16 units
    char m_szFileData[OS_CFG_FILEDATA_SIZE];
    // Bytes at the start of m_szFileData that profiles wrote since the last defaults; the rest is
    // zero, and untouched.
    size_t m_sizeFileDataUsed;

    char m_szUnitsBehavior[10];
    char m_szLogDebug[OS_NUMBER_SIZE];
    char m_szLogFilter[128];
    char m_szDebugDisplayLength[OS_NUMBER_SIZE];
    char m_szForceSocketMonitorTimeout[OS_NUMBER_SIZE];
    char m_szForceUsbMonitorTimeout[OS_NUMBER_SIZE];
    char m_szUiTimeout[OS_NUMBER_SIZE];

    char m_szCompanyName[OS_PATH_SIZE];
    char m_szCompanyNameShort[OS_PATH_SIZE];
    char m_szCopyright[OS_PATH_SIZE];
    char m_szProductFamily[OS_PATH_SIZE];
    char m_szProductName[OS_PATH_SIZE];
    char m_szUrlCompany[OS_PATH_SIZE];
    char m_szUrlSupport[OS_PATH_SIZE];
    char m_szMacMfgIdentity[OS_PATH_SIZE];

    char m_aszFailure[OS_CFG_FAILURES][OS_CFG_FAILURE_SIZE];
    int32_t m_lFailures; // lines of m_aszFailure in use, from the start of the defaults run
    bool m_bBrandLong;   // the defaults run refused the variable's brand as too long

    COsFile* m_posfileLogLock; // holds the log directory's log.lock while this object lives
    EOSCFGENTITY m_eoscfgentity;
    EOSSTS m_eosstsLogDirectory;

    int32_t m_lDynamicSections; // named sections of the host plus one; 0 without a host area
    int32_t m_lDynamicTags;
    const OsCfgTableEntry* m_pDynamicSections;
    const OsCfgTableEntry* m_pDynamicTags;
    const char** m_ppDynamicData;

    COsCfg::OsCfgEnvPair* m_pEnvironmentPairs;
    char* m_pEnvironmentCopy;
    bool m_bEnvironmentManaged; // the two blocks came from the memory manager

    OsCfgVersion m_szVersion;

    void* m_posfileJit; // the loaded library's object, once the file layer offers one
    void* m_pvJitMemory;
    OSCFGJITENTRYPROC m_pfnJitEntry;

    bool m_bVersionFromProfile;

private:
    bool OsCfgBrandFromEnv();
    const char** ValueSlot(int32_t a_lSection, int32_t a_lTag) const;
    int32_t DynamicNumber(const OsCfgTableEntry* a_pTable, const char* a_szName) const;
    void ParseFileData(size_t a_sizetBytes);
    int32_t ParseSection(char* a_szLine, bool* a_pbDynamic) const;
    void StoreConstantDefaults();
    void PointDirectoryTags();
    void ConfigureLog();
    void PointBrandTags();
    void SetFileNames();
    void SetProgram();
    void FreeBlock(void* a_pvBlock) const;
};

// The system's name as the information items tell it, read without the processors' records.
const char* OsCfgInfoOsName();

// Base-0 value of a configuration text: decimal, "0x" hexadecimal or leading-zero octal.
int32_t OsCfgNumber(const char* a_szText);
// Decimal value: version parts such as "08" are eight.
int32_t OsCfgDecimal(const char* a_szText);

// True for an absolute path in its plain form (no "." or ".." step; a trailing separator aside)
// that fits a path buffer. A base of the layout named from outside (the data folder, a base or
// root in front of it, a caller's root) must be one: a program run as root must neither resolve
// it against its working directory nor step out of it.
bool OsCfgPathIsPlain(const char* a_szPath);

// Directory setup in its query form on a temporary implementation of a utility with the unique
// name: the root writable directory, the model name, the name above the model directory and the
// brand root (each out but the root may be null). The temporary is gone on return.
EOSSTS OsCfgDirectoriesQuery(const char* a_szUniqueName, char* a_szRootOut, uint32_t a_u32RootSize,
                             char* a_szModelOut, uint32_t a_u32ModelSize, char* a_szAboveOut,
                             uint32_t a_u32AboveSize, char* a_szBrandRootOut,
                             uint32_t a_u32BrandRootSize);

// ---- profile cache ----

// Largest profile file in bytes: a longer file is loaded only in part and never written back,
// and a change that would make the written file longer is refused.
constexpr uint32_t OS_CFG_PROFILE_SIZE = 131072;
// Files the cache holds.
constexpr int32_t OS_CFG_PROFILES = 8;

// One cached profile file. Its lines follow each other in achContent, each ended by a NUL and
// none empty; the first empty line (a NUL at a line start, at u32Used) ends them, and every byte
// from there on is zero.
struct OsCfgProfile
{
    uint8_t bDirty; // changed in the cache since it was loaded or written
    // The cache holds only part of the file (longer than OS_CFG_PROFILE_SIZE, or not readable
    // whole): it is read, never written back.
    uint8_t bPartial;
    int64_t i64FileTime;  // last write (nanoseconds since 1970) and size of the file when it was
    uint64_t u64FileSize; // loaded or written; 0 and 0 for a file that was not there
    char szFilename[OS_PATH_SIZE];
    uint32_t u32Used;
    char achContent[OS_CFG_PROFILE_SIZE + 4];
};

// Frees every cached profile (unsaved changes are dropped, each with an error line) and leaves
// the cache and its lock free.
void OsCfgProfileFree();
// The slot of the cached file (a normalised name), or -1.
int32_t OsCfgProfileCached(const char* a_szFilename);

// The lines of one profile, on memory: no lock, no file.
// Builds the lines from the a_sizeRead bytes of the file already in achContent: a UTF-8
// byte-order mark at the start is skipped, carriage returns dropped, line feeds and NULs end
// lines, empty lines vanish. More than OS_CFG_PROFILE_SIZE bytes mark the profile partial; it
// keeps the whole lines of the first OS_CFG_PROFILE_SIZE bytes.
void OsCfgProfileParse(OsCfgProfile* a_posprofile, size_t a_sizeRead);
// The same from a buffer.
void OsCfgProfileLoadBuffer(OsCfgProfile* a_posprofile, const void* a_pvData, size_t a_sizeData);
// The value of the key (the rest of its line) in the first section of the name, or null.
const char* OsCfgProfileFind(const OsCfgProfile* a_posprofile, const char* a_szSection,
                             const char* a_szKey);
// Sets the key: its first line in the section gets the value, else a line is added to the
// section, else the section is added. OS_STS_NOMEMORY (nothing changes) when the profile is
// partial or its written file would grow beyond OS_CFG_PROFILE_SIZE. Names are checked by the
// caller.
EOSSTS OsCfgProfileSetKey(OsCfgProfile* a_posprofile, const char* a_szSection, const char* a_szKey,
                          const char* a_szValue);
// Removes the key's first line in the section; a missing one changes nothing. OS_STS_NOMEMORY as
// for set.
EOSSTS OsCfgProfileDeleteKey(OsCfgProfile* a_posprofile, const char* a_szSection,
                             const char* a_szKey);
// The file's bytes as the flush writes them: lines ended by CR LF, a blank line before a section
// header but the first and before a non-key line that follows key lines. Returns their count;
// writes them only when they fit a_sizeDst.
size_t OsCfgProfileRender(const OsCfgProfile* a_posprofile, char* a_pDst, size_t a_sizeDst);
