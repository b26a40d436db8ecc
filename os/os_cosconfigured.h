// What the configuration hands the modules below it as its values change, so that those modules
// never read the configuration object. Each module keeps its own copy; the configuration calls
// the setters when it is made, when one of these values is set and when it goes (empty values).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "os_cossync.h"

// Room for a configured text; a longer value is kept as "too long", never cut.
constexpr size_t OS_CONFIGURED_SIZE = 1024;

// A configured text, copied whole under its own lock: a reader never sees half of a new value.
struct OsConfiguredText
{
    volatile int32_t lLock;
    bool bTooLong;
    char sz[OS_CONFIGURED_SIZE];
};

inline void OsConfiguredTextSet(OsConfiguredText* a_ptext, const char* a_szValue)
{
    const size_t sizeValue = a_szValue == nullptr ? 0 : std::strlen(a_szValue);
    OsSpinLock(&a_ptext->lLock);
    a_ptext->bTooLong = sizeValue >= sizeof(a_ptext->sz);
    const size_t sizeKept = a_ptext->bTooLong ? 0 : sizeValue;
    if (sizeKept != 0)
    {
        std::memcpy(a_ptext->sz, a_szValue, sizeKept);
    }
    a_ptext->sz[sizeKept] = '\0';
    OsSpinUnlock(&a_ptext->lLock);
}

// Copies the text into a_szDst (OS_CONFIGURED_SIZE bytes); false, with an empty text, when the
// value was too long to keep.
inline bool OsConfiguredTextGet(OsConfiguredText* a_ptext, char (&a_szDst)[OS_CONFIGURED_SIZE])
{
    OsSpinLock(&a_ptext->lLock);
    const bool bTooLong = a_ptext->bTooLong;
    std::memcpy(a_szDst, a_ptext->sz, std::strlen(a_ptext->sz) + 1);
    OsSpinUnlock(&a_ptext->lLock);
    return !bTooLong;
}

// The setters, one per module.
// The directory for temporary files (MAIN TMPDIRECTORY); empty: none configured.
void OsFileConfigureTempDirectory(const char* a_szDirectory);
// The directory of memory reports (MAIN LOGDIRECTORY); empty: the system's temporary directory.
void OsMemConfigureReportDirectory(const char* a_szDirectory);
// The desktop children are started on (MAIN FORCEDESKTOP); empty: the system's default.
void OsThreadConfigureDesktop(const char* a_szDesktop);
// The forced measurement system (MAIN FORCEMEASUREMENT): 1 metric, 2 U.S., else the user's own.
void OsLocaleConfigureMeasurement(int32_t a_lMeasurement);
