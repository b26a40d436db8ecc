// The configuration object's implementation, shared by the files of the configuration module.
#pragma once

#include "os_coscfg.h"
#include "os_coscfgtags.h"

// Capacity of the profile file buffer; a profile is read up to one byte less.
constexpr int32_t OS_CFG_FILEDATA_SIZE = 65536;

// Process-wide copy of ZEDUVORIV_VERSION, the value of ZeduVorivVersion; stop clears it.
extern char s_szZeduVorivVersion[32];

// Entry of the optional just-in-time debugging library: takes a text, answers a text.
typedef const char* (*OSCFGJITENTRYPROC)(const char* a_szTask);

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
    void OsCfgLogHousekeeping();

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

    void* m_posfileLogLock; // the log lock file's object, once the file layer offers one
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
