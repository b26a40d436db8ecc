// The process-wide text log. Every module reports through OsLogPrintf with its own source file
// name and line; nothing is logged while no log object exists. Each accepted message becomes one
// line, appended to the log file with a single write, so several threads and processes may log
// into one file.
#pragma once

#include <cstdint>

#include "os_cosstring.h"
#include "os_types.h"

// Debug mask bits with an effect beyond "debug logging on".
enum EOSLOGDEBUG : uint32_t
{
    OS_LOGDEBUG_APPEND = 0x2,      // a restart does not truncate the file (Configure only)
    OS_LOGDEBUG_FLUSH = 0x4,       // flush after every line
    OS_LOGDEBUG_FOCUSONLY = 0x10,  // besides errors and asserts, only focus messages
    OS_LOGDEBUG_STAMPFREE = 0x20,  // message lines without sequence, time and last error
    OS_LOGDEBUG_MEMORYONLY = 0x40, // besides errors and asserts, only memory tracking
    OS_LOGDEBUG_OPTION100 = 0x100,
    OS_LOGDEBUG_HEAPCHECK = 0x200, // the memory manager validates the heaps
    OS_LOGDEBUG_EXTRA = 0x400,     // messages of level OS_LOGFLAG_EXTRA are written
    OS_LOGDEBUG_ERRORSONLY = 0x800 // only error, assert and print messages
};

// Capacity of the filter text, terminator included.
constexpr uint32_t OS_LOG_FILTER_SIZE = 128;

class COsLogImpl;

class COsLog
{
public:
    COsLog(const char* a_szUniqueName, const char* a_szLogFile, uint32_t a_u32Debug,
           const char* a_szDebugFilter);
    ~COsLog();
    COsLog(const COsLog&) = delete;
    COsLog& operator=(const COsLog&) = delete;

    // Re-targets and re-parameterises the log; a different file name restarts the file.
    EOSSTS Configure(const char* a_szLogFile, uint32_t a_u32Debug, const char* a_szDebugFilter,
                     uint8_t* a_pbState);

    uint32_t GetDebug() const;
    // Replaces the mask; no option bit is interpreted.
    void SetDebug(uint32_t a_u32Debug);
    // Copies the log path (separators normalised) into a buffer of OS_PATH_SIZE bytes.
    void GetLogFilename(char* a_szDst) const;
    // The same with a capacity: OS_STS_BADARG when the buffer is null or too small.
    EOSSTS GetLogFilename(char* a_szDst, uint32_t a_u32Size) const;
    // Copies the filter text shown in the start line: as given to the constructor, or as the
    // last Configure left it (presets expanded). OS_STS_BADARG when the buffer is null or too
    // small.
    EOSSTS GetDebugFilter(char* a_szDst, uint32_t a_u32Size) const;
    // Sets the suspended state and returns the previous one.
    int32_t Suspend(int32_t a_bSuspend);
    void Flush();
    void SetAssert(bool a_bAssert);
    // The state byte printed in the S column (1 without a state pointer).
    uint8_t GetState() const;
    void SetState(uint8_t a_bState);
    // The state byte read as a setting: 0 while unset (9), 1 when it is 0, the byte otherwise.
    uint8_t GetStateValue() const;
    int32_t GetDebugDisplayLength() const;
    // What the configuration has the log show, handed over by it whenever one of them changes:
    // the build text of the module lines, the module's file version (four numbers), and the
    // display length of logged data. A log that was handed nothing shows an empty build text,
    // zeros and 0.
    void SetShown(const char* a_szBuild, const uint32_t a_au32ModuleVersion[4],
                  int32_t a_lDisplayLength);
    int32_t GetOption100() const;
    int32_t GetFlushAlways() const;
    int32_t GetExtra() const;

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
    OsLogPrintf(s_poslog, OS_LOG_MODULE, __LINE__, (a_eoslogflag), __VA_ARGS__)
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
