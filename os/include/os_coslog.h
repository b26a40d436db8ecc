// The process-wide text log. Every module reports through OsLogPrintf with its own source file
// name and line; nothing is logged while no log object exists.
#pragma once

#include <cstdint>

#include "os_cosstring.h"
#include "os_types.h"

class COsLogImpl;

class COsLog
{
public:
    COsLog(const char* a_szUniqueName, const char* a_szLogFile, uint32_t a_u32Debug,
           const char* a_szDebugFilter);
    ~COsLog();
    COsLog(const COsLog&) = delete;
    COsLog& operator=(const COsLog&) = delete;

    EOSSTS Configure(const char* a_szLogFile, uint32_t a_u32Debug, const char* a_szDebugFilter,
                     uint8_t* a_pbState);
    uint32_t GetDebug() const;
    void SetDebug(uint32_t a_u32Debug);
    // Sets the suspended state and returns the previous one.
    int32_t Suspend(int32_t a_bSuspend);
    EOSSTS GetLogFilename(char* a_szDst, uint32_t a_u32Size) const;

    COsLogImpl* m_poslogimpl;
};

extern COsLog* s_poslog;

void OsLogPrintf(COsLog* a_poslog, const char* a_szFile, int32_t a_lLine, uint32_t a_eoslogflag,
                 const char* a_szFormat, ...) OS_PRINTF_LIKE(5, 6);

// True when debug logging is on: callers compose debug, trace and print lines only then.
inline bool OsLogDebugOn()
{
    return s_poslog != nullptr && s_poslog->GetDebug() != 0;
}

// Logs at the caller's own source file and line.
#define OSLOG(a_eoslogflag, ...)                                                                   \
    OsLogPrintf(s_poslog, __FILE__, __LINE__, (a_eoslogflag), __VA_ARGS__)
// Logs a debug-only line (debug, trace, print): composed only while debug logging is on.
#define OSLOGDEBUG(a_eoslogflag, ...)                                                              \
    do                                                                                             \
    {                                                                                              \
        if (OsLogDebugOn())                                                                        \
        {                                                                                          \
            OSLOG((a_eoslogflag), __VA_ARGS__);                                                    \
        }                                                                                          \
    } while (0)

// Logs a line that prints a char16_t text with %S: the compiler's format check knows %S only
// as a wchar_t text, so the check is silenced for this one call.
#define OSLOGWIDE(a_eoslogflag, ...)                                                               \
    do                                                                                             \
    {                                                                                              \
        _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wformat\"")              \
            OSLOG((a_eoslogflag), __VA_ARGS__);                                                    \
        _Pragma("GCC diagnostic pop")                                                              \
    } while (0)
