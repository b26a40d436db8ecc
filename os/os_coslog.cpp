// The process-wide text log: one line per message, appended with a single write.
#include "os_coslog.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <new>

#include "os_cossync.h"
#include "os_costhread.h"
#include "os_costime.h"
#include "os_plat.h"

COsLog* s_poslog = nullptr;

namespace
{

constexpr size_t OS_LOG_LINE_SIZE = 1024 * 1024;

// The message text is formatted here while the write lock is held.
char s_szLogLine[OS_LOG_LINE_SIZE];

// Set while the calling thread is inside the writer: a routine that logs from there is dropped.
thread_local bool t_bLogBusy = false;

} // namespace

class COsLogImpl
{
public:
    volatile int32_t m_lWriteLock;
    uint32_t m_u32Debug;
    int32_t m_bSuspended;
    std::atomic<int32_t> m_lSequence;
    uint8_t m_lStateDefault;
    char m_szUniqueName[OS_NAME_SIZE];
    char m_szLogFile[OS_PATH_SIZE];
};

namespace
{

// The module column: the source file's base name, lower case, without its extension.
void OsLogModuleName(const char* a_szFile, char* a_szModule, size_t a_sizeModule)
{
    const char* szBase = a_szFile == nullptr ? "" : a_szFile;
    for (const char* psz = szBase; *psz != '\0'; ++psz)
    {
        if (*psz == '/' || *psz == '\\')
        {
            szBase = psz + 1;
        }
    }
    const char* szDot = std::strrchr(szBase, '.');
    size_t sizeLength =
        szDot == nullptr ? std::strlen(szBase) : static_cast<size_t>(szDot - szBase);
    if (sizeLength >= a_sizeModule)
    {
        sizeLength = a_sizeModule - 1;
    }
    for (size_t s = 0; s < sizeLength; ++s)
    {
        a_szModule[s] = static_cast<char>(std::tolower(static_cast<unsigned char>(szBase[s])));
    }
    a_szModule[sizeLength] = '\0';
}

char OsLogLevelChar(uint32_t a_eoslogflag)
{
    switch (a_eoslogflag)
    {
    case OS_LOGFLAG_ERROR:
        return 'E';
    case OS_LOGFLAG_ASSERT:
        return 'A';
    case OS_LOGFLAG_PRINT:
        return 'P';
    default:
        return '.';
    }
}

void OsLogSetPath(COsLogImpl* a_pimpl, const char* a_szLogFile)
{
    a_pimpl->m_szLogFile[0] = '\0';
    if (a_szLogFile != nullptr)
    {
        SStrCpy(a_pimpl->m_szLogFile, sizeof(a_pimpl->m_szLogFile), a_szLogFile);
    }
    for (char* psz = a_pimpl->m_szLogFile; *psz != '\0'; ++psz)
    {
        if (*psz == '/' || *psz == '\\')
        {
            *psz = OS_PATH_SEP;
        }
    }
    a_pimpl->m_bSuspended = a_pimpl->m_szLogFile[0] == '\0';
}

void OsLogWrite(COsLogImpl* a_pimpl, const char* a_szFile, int32_t a_lLine, uint32_t a_eoslogflag,
                int32_t a_lLastError, const char* a_szFormat, va_list a_valist)
{
    char szModule[OS_PATH_SIZE];
    OsLogModuleName(a_szFile, szModule, sizeof(szModule));
    OsTimeRecord timerecord = {};
    OsTimeGetLocal(&timerecord, 0);

    OsSpinLock(&a_pimpl->m_lWriteLock);
    const int32_t lSequence = ++a_pimpl->m_lSequence;
    int iPrefix = SMbsPrintf(s_szLogLine, sizeof(s_szLogLine),
                             "%.5d %.2d%.2d%.2d%.3d %-32.32s %5d %5d T%04llu S%d V%c ", lSequence,
                             timerecord.wHour, timerecord.wMinute, timerecord.wSecond,
                             timerecord.wMilliseconds, szModule, a_lLine, a_lLastError,
                             static_cast<unsigned long long>(OsThreadGetCurrentThreadId()),
                             a_pimpl->m_lStateDefault, OsLogLevelChar(a_eoslogflag));
    if (iPrefix < 0)
    {
        OsSpinUnlock(&a_pimpl->m_lWriteLock);
        return;
    }
    size_t sizeLine = static_cast<size_t>(iPrefix);
    int iText = SStrVprintf(s_szLogLine + sizeLine,
                            static_cast<uint32_t>(sizeof(s_szLogLine) - sizeLine - 2), a_szFormat,
                            a_valist);
    if (iText >= 0)
    {
        sizeLine += static_cast<size_t>(iText);
    }
    else
    {
        sizeLine -= 1; // the prefix alone, its trailing blank replaced by the line end
    }
    s_szLogLine[sizeLine++] = '\r';
    s_szLogLine[sizeLine++] = '\n';
    OsPlatFileAppend(a_pimpl->m_szLogFile, s_szLogLine, sizeLine);
    OsSpinUnlock(&a_pimpl->m_lWriteLock);
}

} // namespace

COsLog::COsLog(const char* a_szUniqueName, const char* a_szLogFile, uint32_t a_u32Debug,
               const char* a_szDebugFilter)
    : m_poslogimpl(new (std::nothrow) COsLogImpl())
{
    (void)a_szDebugFilter;
    if (m_poslogimpl == nullptr)
    {
        return;
    }
    m_poslogimpl->m_lSequence = -1;
    m_poslogimpl->m_lStateDefault = 9;
    m_poslogimpl->m_u32Debug = a_u32Debug;
    if (a_szUniqueName != nullptr)
    {
        SStrCpy(m_poslogimpl->m_szUniqueName, sizeof(m_poslogimpl->m_szUniqueName), a_szUniqueName);
    }
    OsLogSetPath(m_poslogimpl, a_szLogFile);
}

COsLog::~COsLog()
{
    if (m_poslogimpl != nullptr && m_poslogimpl->m_u32Debug != 0)
    {
        OsLogPrintf(this, __FILE__, __LINE__, OS_LOGFLAG_DEBUG, "mem>>> addr:%p delete-object",
                    static_cast<void*>(m_poslogimpl));
    }
    if (s_poslog == this)
    {
        s_poslog = nullptr;
    }
    delete m_poslogimpl;
    m_poslogimpl = nullptr;
}

EOSSTS COsLog::Configure(const char* a_szLogFile, uint32_t a_u32Debug, const char* a_szDebugFilter,
                         uint8_t* a_pbState)
{
    (void)a_szDebugFilter;
    (void)a_pbState;
    if (m_poslogimpl == nullptr)
    {
        return OS_STS_FAIL;
    }
    m_poslogimpl->m_u32Debug = a_u32Debug;
    if (a_szLogFile != nullptr)
    {
        OsLogSetPath(m_poslogimpl, a_szLogFile);
    }
    return OS_STS_SUCCESS;
}

uint32_t COsLog::GetDebug() const
{
    return m_poslogimpl == nullptr ? 0 : m_poslogimpl->m_u32Debug;
}

void COsLog::SetDebug(uint32_t a_u32Debug)
{
    if (m_poslogimpl != nullptr)
    {
        m_poslogimpl->m_u32Debug = a_u32Debug;
    }
}

int32_t COsLog::Suspend(int32_t a_bSuspend)
{
    if (m_poslogimpl == nullptr)
    {
        return 1;
    }
    const int32_t bPrevious = m_poslogimpl->m_bSuspended;
    m_poslogimpl->m_bSuspended = a_bSuspend;
    return bPrevious;
}

EOSSTS COsLog::GetLogFilename(char* a_szDst, uint32_t a_u32Size) const
{
    if (m_poslogimpl == nullptr)
    {
        return OS_STS_FAIL;
    }
    if (a_szDst == nullptr || std::strlen(m_poslogimpl->m_szLogFile) + 1 > a_u32Size)
    {
        return OS_STS_BADARG;
    }
    std::memcpy(a_szDst, m_poslogimpl->m_szLogFile, std::strlen(m_poslogimpl->m_szLogFile) + 1);
    return OS_STS_SUCCESS;
}

void OsLogPrintf(COsLog* a_poslog, const char* a_szFile, int32_t a_lLine, uint32_t a_eoslogflag,
                 const char* a_szFormat, ...)
{
    if (a_poslog == nullptr || a_poslog->m_poslogimpl == nullptr)
    {
        return;
    }
    const int32_t lLastError = OsPlatGetLastError();
    COsLogImpl* pimpl = a_poslog->m_poslogimpl;
    if (!pimpl->m_bSuspended && !t_bLogBusy && a_szFormat != nullptr)
    {
        t_bLogBusy = true;
        va_list valist;
        va_start(valist, a_szFormat);
        OsLogWrite(pimpl, a_szFile, a_lLine, a_eoslogflag, lLastError, a_szFormat, valist);
        va_end(valist);
        t_bLogBusy = false;
    }
    OsPlatSetLastError(lLastError);
}
