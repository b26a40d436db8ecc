// Services start and stop, the configuration store and the layer's XML-like tag reader.
#pragma once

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

class COsCfgImpl;

class COsCfg
{
public:
    COsCfg(const char* a_szUniqueName, EOSCFGENTITY a_eoscfgentity, const char* a_szContext,
           const OsCfgVersion* a_posversion);
    ~COsCfg();
    COsCfg(const COsCfg&) = delete;
    COsCfg& operator=(const COsCfg&) = delete;

    // The stored text, or the empty text when the numbers are out of range or nothing is stored.
    const char* GetValue(int32_t a_lSection, int32_t a_lTag) const;
    EOSSTS SetValue(int32_t a_lSection, int32_t a_lTag, const char* a_szValue);

    COsCfgImpl* m_poscfgimpl;
};

extern COsCfg* s_poscfg;

// The program's identity text; each program of the suite defines it.
extern const char* g_pszOsServicesArguments;

// Process-wide state of start and stop.
extern char s_szUniqueName[OS_NAME_SIZE];
extern char s_szCallersUniqueName[OS_NAME_SIZE];
extern char s_szRootPath[OS_PATH_SIZE];
extern char s_szOsServicesArguments[OS_ARGUMENTS_SIZE];
extern bool s_bOsServicesArgumentsOwner;

void OsServicesStart(const char* a_szContext);
void OsServicesStop();

// The layer's module handle: the running program unless a library replaced it.
void* OsCfgGetModule();
