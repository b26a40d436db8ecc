// The process-wide text log: construction and re-targeting, admission and module filters, the
// per-thread slots, the header block and the line writer.
#include "os_coslog.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "os_cosmem.h"
#include "os_cosfile.h"
#include "os_cossync.h"
#include "os_costhread.h"
#include "os_costime.h"
#include "os_plat.h"

COsLog* s_poslog = nullptr;

namespace
{

constexpr int32_t OS_LOG_SLOTS = 64;
constexpr int32_t OS_LOG_FILTER_TOKENS = 31;
constexpr size_t OS_LOG_BUFFER_SIZE = 1024 * 1024;
constexpr size_t OS_LOG_LINE_SIZE = 4096;
// Room in front of a slot's line for its sequence number: "%.5d " of any 32-bit value.
constexpr size_t OS_LOG_SEQUENCE_ROOM = 12;
const char c_szNoneProvided[] = "(none provided)";
// The line prefix: the sequence number, then the stamp (time, module, line, last error, thread,
// state, level).
const char c_szSequenceFormat[] = "%.5d ";
const char c_szStampFormat[] = "%.2d%.2d%.2d%.3d %-32.32s %5d %5d T%04llu S%d V%c ";

// The layer-wide message buffer. It is shared by every log object, so the lock that guards it
// and each file write is layer-wide too.
char s_szLogBuffer[OS_LOG_BUFFER_SIZE];
volatile int32_t s_lWriteLock = 0;

// Filter presets: a token is replaced by a list of modules.
const struct
{
    const char* szToken;
    const char* szModules;
} c_alogpreset[] = {{"TWAIN", "trqdat twn_ db_cdbdatum "},
                    {"WIRE", "trqhal trqprot "},
                    {"XML", "twn_ctwngui img_cimgmanta "}};

} // namespace

// The working state of one logging thread; only its owner uses the fields after the claim.
struct OsLogSlot
{
    std::atomic<uint64_t> u64ThreadId; // owner; 0 = free
    char chLevel;
    int32_t lLastError;
    int32_t lLine;
    OsTimeRecord timerecord;
    char szModule[OS_PATH_SIZE];
    char szPath[OS_PATH_SIZE];  // the log path this line goes to
    bool bPathOwn;              // it is the last-resort file: opened only as the user's own
    uint64_t u64PathGeneration; // the path generation szPath was copied at; 0 = none
    // The open directory of szPath, kept while the path stays: each line opens the file by its
    // name in it, so a directory renamed or swapped for another one after it was opened never
    // redirects a line. bDirShared: others may change it, so only the user's own file is taken.
    bool bDirOpen;
    bool bDirShared;
    OSPLATDIR hDir;
    // The message line, formatted outside the write lock behind the room for its sequence
    // number.
    char szLine[OS_LOG_LINE_SIZE];
};

class COsLogImpl
{
public:
    volatile int32_t m_lSlotLock;
    std::atomic<uint32_t> m_u32Debug;
    // Changed by Configure while other threads format lines.
    std::atomic<uint8_t*> m_pbState;
    std::atomic<bool> m_bAssert;
    std::atomic<bool> m_bDebugDirPending;
    // Module filter: tokens of m_szFilter; changed and read under m_lSlotLock while not empty.
    const char* m_apszFilter[OS_LOG_FILTER_TOKENS + 1];
    std::atomic<int32_t> m_lFilterTokens;
    char m_szFilter[OS_LOG_FILTER_SIZE];
    // The log path in force, and whether it is the last-resort file in the temporary directory
    // (every open of it checks that the file is the user's own); read and changed under the
    // write lock. The generation counts the changes, so a slot copies the path only when it
    // changed.
    char m_szLogFile[OS_PATH_SIZE];
    bool m_bLogFileOwn;
    std::atomic<uint64_t> m_u64PathGeneration;
    // The mask and the filter text as given (presets expanded by Configure), shown in the start
    // line; read and changed under the write lock, like the log path.
    uint32_t m_u32DebugGiven;
    char m_szDebugFilter[OS_LOG_FILTER_SIZE];
    std::atomic<int32_t> m_bOption100;
    char m_szUniqueName[OS_NAME_SIZE];
    bool m_bSystemInfo;
    std::atomic<bool> m_bAppend;
    bool m_bAppInfo;
    bool m_bDllInfo;
    bool m_bRestartPending;
    // A write left part of a line in the file (a full disk): the next write ends that line
    // first. Under the write lock.
    bool m_bLineOpen;
    int32_t m_lSequence;
    std::atomic<int32_t> m_bFlushAlways;
    std::atomic<int32_t> m_bSuspended;
    std::atomic<int32_t> m_bProbing; // looking for directories: other messages are dropped
    std::atomic<int32_t> m_bExtra;
    std::atomic<bool> m_bDirFound;
    std::atomic<bool> m_bErrorsOnly;
    // What the configuration has the log show (SetShown); the build and the version under the
    // write lock.
    char m_szBuild[OS_NUMBER_SIZE * 2];
    uint32_t m_au32ModuleVersion[4];
    std::atomic<int32_t> m_lDisplayLength;
    OsLogSlot m_aslot[OS_LOG_SLOTS];
    // Slots are claimed from the first on: those below this count have been used, the others
    // never touched (their pages never faulted in). Under m_lSlotLock.
    int32_t m_lSlotsUsed;
    uint8_t m_lStateDefault;
};

// The object is its zero bytes until the constructor fills in what differs, so it comes from
// the system's zero pages and only the parts in use are ever touched. It reports its own
// creation and deletion in the log, which is why it does not go through OSMEMNEW.
static_assert(std::is_trivially_default_constructible_v<COsLogImpl> &&
                  std::is_trivially_destructible_v<COsLogImpl>,
              "the zero bytes of a fresh block are the log object's initial state");

namespace
{

// The slot the calling thread used last, for the log object it used it with.
thread_local const COsLogImpl* t_pimplSlot = nullptr;
thread_local int32_t t_lSlot = -1;
// Set while the calling thread is inside the log: a routine that logs from there (a string
// function that fails while a line is formatted) is dropped, echo included, so the writer never
// waits for a lock it holds itself.
thread_local bool t_bInLog = false;

// ---- small helpers ----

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

// The module column: the source file's base name, lower case, without its extension.
void OsLogModuleName(const char* a_szFile, char* a_szModule, size_t a_sizeModule)
{
    const char* szBase = a_szFile == nullptr ? "" : a_szFile;
    const char* szDot = nullptr;
    const char* psz = szBase;
    for (; *psz != '\0'; ++psz)
    {
        if (*psz == '/' || *psz == '\\')
        {
            szBase = psz + 1;
            szDot = nullptr;
        }
        else if (*psz == '.')
        {
            szDot = psz;
        }
    }
    size_t sizeLength = static_cast<size_t>((szDot == nullptr ? psz : szDot) - szBase);
    if (sizeLength >= a_sizeModule)
    {
        sizeLength = a_sizeModule - 1;
    }
    for (size_t s = 0; s < sizeLength; ++s)
    {
        a_szModule[s] = SStrLowerChar(szBase[s]);
    }
    a_szModule[sizeLength] = '\0';
}

// Splits the filter text at blanks into the token table.
void OsLogFilterTokens(COsLogImpl* a_pimpl)
{
    int32_t lTokens = 0;
    char* pszContext = nullptr;
    for (char* pszToken = SStrTok(a_pimpl->m_szFilter, " \t", &pszContext);
         pszToken != nullptr && lTokens < OS_LOG_FILTER_TOKENS;
         pszToken = SStrTok(nullptr, " \t", &pszContext))
    {
        a_pimpl->m_apszFilter[lTokens++] = pszToken;
    }
    a_pimpl->m_apszFilter[lTokens] = nullptr;
    a_pimpl->m_lFilterTokens = lTokens;
}

// A module passes when the table is empty, or when it contains an inclusion token (or there is
// none) and no exclusion token ("~" followed by the text to exclude).
bool OsLogFilterPasses(COsLogImpl* a_pimpl, const char* a_szModule)
{
    if (a_pimpl->m_lFilterTokens.load(std::memory_order_acquire) == 0)
    {
        return true;
    }
    bool bInclusion = false;
    bool bIncluded = false;
    bool bExcluded = false;
    OsSpinLock(&a_pimpl->m_lSlotLock);
    for (const char* const* ppszToken = a_pimpl->m_apszFilter; *ppszToken != nullptr; ++ppszToken)
    {
        const char* szToken = *ppszToken;
        if (szToken[0] == '~')
        {
            bExcluded = bExcluded || (szToken[1] != '\0' && std::strstr(a_szModule, szToken + 1));
            continue;
        }
        bInclusion = true;
        bIncluded = bIncluded || std::strstr(a_szModule, szToken) != nullptr;
    }
    OsSpinUnlock(&a_pimpl->m_lSlotLock);
    return (!bInclusion || bIncluded) && !bExcluded;
}

// Copies a text that the write lock guards; false (and nothing copied) when it does not fit.
bool OsLogCopyLocked(const char* a_szSrc, char* a_szDst, uint32_t a_u32Size)
{
    OsSpinLock(&s_lWriteLock);
    const bool bFits = std::strlen(a_szSrc) < a_u32Size;
    if (bFits)
    {
        SStrCpy(a_szDst, a_u32Size, a_szSrc);
    }
    OsSpinUnlock(&s_lWriteLock);
    return bFits;
}

// Sets the log path in force, under the write lock; each slot copies it with its next line.
void OsLogSetLogFile(COsLogImpl* a_pimpl, const char* a_szPath, bool a_bOwn)
{
    SStrCpy(a_pimpl->m_szLogFile, sizeof(a_pimpl->m_szLogFile), a_szPath);
    a_pimpl->m_bLogFileOwn = a_bOwn;
    a_pimpl->m_u64PathGeneration.fetch_add(1, std::memory_order_release);
}

// A variable that is set, not empty and fits; the log reads the environment through the seam,
// below the configuration's functions.
bool OsLogEnv(const char* a_szName, char* a_szDst, size_t a_sizeDst)
{
    size_t sizeLength = 0;
    const int32_t lError = OsPlatGetLastError();
    const bool bSet = OsPlatEnvGet(a_szName, a_szDst, a_sizeDst, &sizeLength);
    OsPlatSetLastError(lError);
    return bSet && a_szDst[0] != '\0';
}

// "<dir>/trq_<UTC time>.log" when TRQ_LOGDIR is set and not empty.
void OsLogApplyLogDir(char* a_szPath)
{
    char szDirectory[OS_PATH_SIZE];
    if (!OsLogEnv("TRQ_LOGDIR", szDirectory, sizeof(szDirectory)))
    {
        return;
    }
    OsTimeRecord timerecord = {};
    char szTime[OS_TIME_TEXT_SIZE] = "";
    OsTimeGetSystem(&timerecord);
    OsTimeToString(&timerecord, szTime, sizeof(szTime));
    SStrPrintf(a_szPath, OS_PATH_SIZE, "%s%ctrq_%s.log", szDirectory, OS_PATH_SEP, szTime);
}

// The name of the directory above the running program's directory, lower case.
void OsLogProgramTag(char* a_szTag, size_t a_sizeTag)
{
    char szProgram[OS_PATH_SIZE];
    a_szTag[0] = '\0';
    if (!OsPlatModulePath(szProgram, sizeof(szProgram)))
    {
        return;
    }
    SStrLower(szProgram);
    for (int32_t l = 0; l < 2; ++l)
    {
        char* pszSeparator = std::strrchr(szProgram, OS_PATH_SEP);
        if (pszSeparator == nullptr)
        {
            return;
        }
        *pszSeparator = '\0';
    }
    const char* pszSeparator = std::strrchr(szProgram, OS_PATH_SEP);
    SStrCpy(a_szTag, static_cast<uint32_t>(a_sizeTag),
            pszSeparator == nullptr ? szProgram : pszSeparator + 1);
}

// The "@NAME@REST" form: the value of the environment variable NAME (or ".") followed by REST.
// False when the text is not of that form.
bool OsLogExpandAt(const char* a_szLogFile, char* a_szPath)
{
    const char* pszLastAt = std::strrchr(a_szLogFile, '@');
    if (pszLastAt == nullptr || pszLastAt == a_szLogFile)
    {
        return false;
    }
    char szName[OS_PATH_SIZE] = "";
    const size_t sizeName = static_cast<size_t>(pszLastAt - (a_szLogFile + 1));
    if (sizeName < sizeof(szName))
    {
        std::memcpy(szName, a_szLogFile + 1, sizeName);
        szName[sizeName] = '\0';
    }
    char szValue[OS_PATH_SIZE];
    if (szName[0] == '\0' || !OsLogEnv(szName, szValue, sizeof(szValue)))
    {
        SStrCpy(szValue, sizeof(szValue), ".");
    }
    if (SStrPrintf(a_szPath, OS_PATH_SIZE, "%s%s", szValue, pszLastAt + 1) < 0)
    {
        a_szPath[0] = '\0';
    }
    return true;
}

// The log path of the constructor: "@" form with extension cut and program tag, separators
// normalised, and TRQ_LOGDIR applied to the "@" form.
void OsLogResolveInitial(const char* a_szLogFile, char* a_szPath)
{
    a_szPath[0] = '\0';
    if (a_szLogFile == nullptr)
    {
        return;
    }
    if (!OsLogExpandAt(a_szLogFile, a_szPath))
    {
        SStrCpy(a_szPath, OS_PATH_SIZE, a_szLogFile);
        OsFilePathNormalize(a_szPath, OS_PATH_SEP);
        return;
    }
    OsFilePathNormalize(a_szPath, OS_PATH_SEP);
    // The extension is cut only within the last component.
    char* pszDot = std::strrchr(a_szPath, '.');
    const char* pszSeparator = std::strrchr(a_szPath, OS_PATH_SEP);
    if (pszDot != nullptr && (pszSeparator == nullptr || pszDot > pszSeparator))
    {
        *pszDot = '\0';
    }
    char szTag[OS_PATH_SIZE];
    OsLogProgramTag(szTag, sizeof(szTag));
    SStrCatf(a_szPath, OS_PATH_SIZE, "_%s.log", szTag);
    OsLogApplyLogDir(a_szPath);
}

// The log path of Configure: "@" form without further changes; TRQ_LOGDIR for every name. The
// path in force named again (as GetLogFilename hands it out) is taken as it is: it was resolved
// already, and an "@" in it belongs to a directory's name.
void OsLogResolveConfigured(const COsLogImpl* a_pimpl, const char* a_szLogFile, char* a_szPath)
{
    char szInForce[OS_PATH_SIZE];
    OsLogCopyLocked(a_pimpl->m_szLogFile, a_szPath, OS_PATH_SIZE);
    SStrCpy(szInForce, sizeof(szInForce), a_szPath);
    OsFilePathNormalize(szInForce, OS_PATH_SEP);
    if (a_szPath[0] == '\0' || std::strcmp(a_szLogFile, szInForce) != 0)
    {
        if (!OsLogExpandAt(a_szLogFile, a_szPath))
        {
            SStrCpy(a_szPath, OS_PATH_SIZE, a_szLogFile);
        }
    }
    OsLogApplyLogDir(a_szPath);
}

// The last component of a log path: its file's name (a bare name lives in the current directory).
const char* OsLogFileName(const char* a_szPath)
{
    const char* pszSeparator = std::strrchr(a_szPath, OS_PATH_SEP);
    return pszSeparator == nullptr ? a_szPath : pszSeparator + 1;
}

// The directory part of a log path and its file's name; false when the path names no file.
bool OsLogSplitPath(const char* a_szPath, char* a_szDirectory, const char** a_ppszName)
{
    *a_ppszName = OsLogFileName(a_szPath);
    const size_t sizeOffset = static_cast<size_t>(*a_ppszName - a_szPath);
    if (sizeOffset == 0)
    {
        SStrCpy(a_szDirectory, OS_PATH_SIZE, ".");
    }
    else
    {
        // The separator goes, the root's own stays.
        SStrCpy(a_szDirectory, OS_PATH_SIZE, a_szPath);
        a_szDirectory[sizeOffset == 1 ? 1 : sizeOffset - 1] = '\0';
    }
    return **a_ppszName != '\0';
}

// Opens the directory of the path into the slot (creating missing levels when asked); true when
// the slot holds it.
bool OsLogSlotOpenDirectory(OsLogSlot* a_pslot, bool a_bCreate)
{
    if (a_pslot->bDirOpen)
    {
        return true;
    }
    char szDirectory[OS_PATH_SIZE];
    const char* pszName = nullptr;
    if (!OsLogSplitPath(a_pslot->szPath, szDirectory, &pszName))
    {
        return false;
    }
    a_pslot->hDir = OsPlatDirOpenPath(szDirectory, a_bCreate, &a_pslot->bDirShared);
    a_pslot->bDirOpen = a_pslot->hDir != OS_PLATDIR_INVALID;
    return a_pslot->bDirOpen;
}

void OsLogSlotCloseDirectory(OsLogSlot* a_pslot)
{
    if (a_pslot->bDirOpen)
    {
        OsPlatDirClose(a_pslot->hDir);
        a_pslot->bDirOpen = false;
    }
}

// ---- slots ----

void OsLogSlotClear(OsLogSlot* a_pslot)
{
    a_pslot->chLevel = '.';
    a_pslot->lLastError = 0;
    a_pslot->lLine = 0;
    a_pslot->timerecord = OsTimeRecord{};
    a_pslot->szModule[0] = '\0';
    a_pslot->szPath[0] = '\0';
    a_pslot->bPathOwn = false;
    a_pslot->u64PathGeneration = 0;
    OsLogSlotCloseDirectory(a_pslot);
}

// Copies the log path in force into the slot when it changed since the slot's last copy.
void OsLogSlotPath(COsLogImpl* a_pimpl, OsLogSlot* a_pslot)
{
    if (a_pslot->u64PathGeneration == a_pimpl->m_u64PathGeneration.load(std::memory_order_acquire))
    {
        return;
    }
    OsLogSlotCloseDirectory(a_pslot);
    OsSpinLock(&s_lWriteLock);
    SStrCpy(a_pslot->szPath, sizeof(a_pslot->szPath), a_pimpl->m_szLogFile);
    a_pslot->bPathOwn = a_pimpl->m_bLogFileOwn;
    a_pslot->u64PathGeneration = a_pimpl->m_u64PathGeneration.load(std::memory_order_relaxed);
    OsSpinUnlock(&s_lWriteLock);
}

// The calling thread's slot: the one it used last, the one it owns, or the first that is free
// or whose owner has ended (claimed under the slot lock and cleared). Null when all 64 belong
// to live threads.
OsLogSlot* OsLogSlotOf(COsLogImpl* a_pimpl)
{
    const uint64_t u64ThreadId = OsThreadGetCurrentThreadId();
    if (t_pimplSlot == a_pimpl && t_lSlot >= 0 &&
        a_pimpl->m_aslot[t_lSlot].u64ThreadId.load(std::memory_order_acquire) == u64ThreadId)
    {
        return &a_pimpl->m_aslot[t_lSlot];
    }
    OsLogSlot* pslotFound = nullptr;
    OsSpinLock(&a_pimpl->m_lSlotLock);
    for (int32_t l = 0; l < a_pimpl->m_lSlotsUsed && pslotFound == nullptr; ++l)
    {
        if (a_pimpl->m_aslot[l].u64ThreadId.load(std::memory_order_relaxed) == u64ThreadId)
        {
            pslotFound = &a_pimpl->m_aslot[l];
        }
    }
    for (int32_t l = 0; l < OS_LOG_SLOTS && pslotFound == nullptr; ++l)
    {
        OsLogSlot* pslot = &a_pimpl->m_aslot[l];
        // Acquire pairs with the owner's release after each message, so the claim sees the
        // last writes of an owner that has ended.
        const uint64_t u64Owner = pslot->u64ThreadId.load(std::memory_order_acquire);
        if (u64Owner == 0 || !OsThreadExists(u64Owner))
        {
            OsLogSlotClear(pslot);
            pslot->u64ThreadId.store(u64ThreadId, std::memory_order_release);
            pslotFound = pslot;
            a_pimpl->m_lSlotsUsed = l + 1 > a_pimpl->m_lSlotsUsed ? l + 1 : a_pimpl->m_lSlotsUsed;
        }
    }
    OsSpinUnlock(&a_pimpl->m_lSlotLock);
    if (pslotFound != nullptr)
    {
        t_pimplSlot = a_pimpl;
        t_lSlot = static_cast<int32_t>(pslotFound - a_pimpl->m_aslot);
    }
    return pslotFound;
}

// ---- admission ----

bool OsLogAdmits(const COsLogImpl* a_pimpl, uint32_t a_eoslogflag)
{
    if (a_pimpl->m_bSuspended.load(std::memory_order_relaxed) != 0 ||
        a_pimpl->m_bProbing.load(std::memory_order_relaxed) != 0)
    {
        return false;
    }
    if (a_eoslogflag == OS_LOGFLAG_EXTRA)
    {
        return a_pimpl->m_bExtra.load(std::memory_order_relaxed) != 0;
    }
    const bool bErrorOrAssert =
        a_eoslogflag == OS_LOGFLAG_ERROR || a_eoslogflag == OS_LOGFLAG_ASSERT;
    if (a_pimpl->m_bErrorsOnly.load(std::memory_order_relaxed) && !bErrorOrAssert &&
        a_eoslogflag != OS_LOGFLAG_PRINT)
    {
        return false;
    }
    if (bErrorOrAssert)
    {
        return true;
    }
    const uint32_t u32Debug = a_pimpl->m_u32Debug.load(std::memory_order_relaxed);
    if ((u32Debug & OS_LOGDEBUG_FOCUSONLY) != 0)
    {
        return a_eoslogflag == OS_LOGFLAG_FOCUS;
    }
    if ((u32Debug & OS_LOGDEBUG_MEMORYONLY) != 0)
    {
        return a_eoslogflag == 0x100 || a_eoslogflag == 0x1100 || a_eoslogflag == 0x8100 ||
               a_eoslogflag == 0x8200;
    }
    return true;
}

// ---- writing ----

// Formats the stamp, the prefix after the sequence number, with the slot's fields; a stamp-free
// line shows zeros for the time and the last error.
size_t OsLogStamp(const COsLogImpl* a_pimpl, const OsLogSlot* a_pslot, bool a_bStampFree,
                  char* a_szDst, size_t a_sizeDst)
{
    const OsTimeRecord timerecord = a_bStampFree ? OsTimeRecord{} : a_pslot->timerecord;
    const uint8_t* pbState = a_pimpl->m_pbState;
    const int iLength =
        SMbsPrintf(a_szDst, static_cast<uint32_t>(a_sizeDst), c_szStampFormat, timerecord.wHour,
                   timerecord.wMinute, timerecord.wSecond, timerecord.wMilliseconds,
                   a_pslot->szModule, a_pslot->lLine, a_bStampFree ? 0 : a_pslot->lLastError,
                   static_cast<unsigned long long>(OsThreadGetCurrentThreadId()),
                   pbState == nullptr ? 0 : *pbState, a_pslot->chLevel);
    return iLength < 0 ? 0 : static_cast<size_t>(iLength);
}

// Formats the prefix of a header line with the given sequence number into the shared buffer.
size_t OsLogPrefix(const COsLogImpl* a_pimpl, const OsLogSlot* a_pslot, int32_t a_lSequence)
{
    const int iSequence =
        SMbsPrintf(s_szLogBuffer, sizeof(s_szLogBuffer), c_szSequenceFormat, a_lSequence);
    if (iSequence < 0)
    {
        return 0;
    }
    const size_t sizeStamp = OsLogStamp(a_pimpl, a_pslot, false, s_szLogBuffer + iSequence,
                                        sizeof(s_szLogBuffer) - static_cast<size_t>(iSequence));
    return sizeStamp == 0 ? 0 : static_cast<size_t>(iSequence) + sizeStamp;
}

// Writes a line with one write. A line that reached the file only in part (a full disk) is ended
// before the next one, so that one starts on a line of its own; while that end can not be
// written either, lines are dropped rather than glued to the broken one.
bool OsLogWriteBuffer(COsLogImpl* a_pimpl, OSPLATFILE a_hFile, const char* a_pchLine,
                      size_t a_sizeLine, uint32_t a_eoslogflag)
{
    size_t sizeWritten = 0;
    if (a_pimpl->m_bLineOpen)
    {
        if (!OsPlatFileWrite(a_hFile, "\r\n", 2, &sizeWritten))
        {
            return false;
        }
        a_pimpl->m_bLineOpen = false;
    }
    const bool bWritten = OsPlatFileWrite(a_hFile, a_pchLine, a_sizeLine, &sizeWritten);
    a_pimpl->m_bLineOpen = !bWritten && sizeWritten > 0;
    if (a_pimpl->m_bFlushAlways.load(std::memory_order_relaxed) != 0 || (a_eoslogflag & 0x10) != 0)
    {
        OsPlatFileFlush(a_hFile);
    }
    return bWritten;
}

// One header line: the triggering message's prefix with its own sequence number and a text.
void OsLogHeaderLine(COsLogImpl* a_pimpl, const OsLogSlot* a_pslot, OSPLATFILE a_hFile,
                     const char* a_szFormat, ...) OS_PRINTF_LIKE(4, 5);

void OsLogHeaderLine(COsLogImpl* a_pimpl, const OsLogSlot* a_pslot, OSPLATFILE a_hFile,
                     const char* a_szFormat, ...)
{
    size_t sizeLine = OsLogPrefix(a_pimpl, a_pslot, a_pimpl->m_lSequence);
    va_list valist;
    va_start(valist, a_szFormat);
    const int iText =
        SStrVprintf(s_szLogBuffer + sizeLine,
                    static_cast<uint32_t>(sizeof(s_szLogBuffer) - sizeLine), a_szFormat, valist);
    va_end(valist);
    if (iText > 0)
    {
        sizeLine += static_cast<size_t>(iText);
        OsLogWriteBuffer(a_pimpl, a_hFile, s_szLogBuffer, sizeLine, 0);
    }
}

// Under the write lock.
void OsLogModuleInfo(COsLogImpl* a_pimpl, const OsLogSlot* a_pslot, OSPLATFILE a_hFile,
                     const char* a_szWhat)
{
    // The build text and the file version as the configuration handed them over (services
    // start read the version): the resource is never read here, under the write lock. The
    // package text is still empty.
    const char* szBuild = a_pimpl->m_szBuild;
    const char* szPackage = "";
    const uint32_t* au32Version = a_pimpl->m_au32ModuleVersion;
    char szPath[OS_PATH_SIZE];
    const bool bPath = OsPlatModulePath(szPath, sizeof(szPath));
    ++a_pimpl->m_lSequence;
    OsLogHeaderLine(a_pimpl, a_pslot, a_hFile,
                    "### %s <%s> internal=%d.%d.%d.%d build=%s package=%s\r\n", a_szWhat,
                    bPath ? szPath : c_szNoneProvided, static_cast<int32_t>(au32Version[0]),
                    static_cast<int32_t>(au32Version[1]), static_cast<int32_t>(au32Version[2]),
                    static_cast<int32_t>(au32Version[3]), szBuild, szPackage);
}

void OsLogSystemInfo(COsLogImpl* a_pimpl, const OsLogSlot* a_pslot, OSPLATFILE a_hFile)
{
    OsPlatSystemFacts facts;
    OsPlatSystemFactsGet(&facts);
    ++a_pimpl->m_lSequence;
    OsLogHeaderLine(
        a_pimpl, a_pslot, a_hFile,
        "### systemInfo <arch:%d ps:%d pmask:0x%08x ncpu:%d cputype:%d cpulevel:%d cpurev:%d"
        " bits:proc-%d/mach-%d spd:~%d pid:%llu pmem:%lld/%lld vmem:%lld/%lld memload:%d"
        " proc-affinity:0x%p sys-affinity:0x%p integrity:%s>\r\n",
        facts.lArchitecture, static_cast<int32_t>(facts.u32PageSize),
        static_cast<uint32_t>(facts.u64ActiveProcessorMask), facts.lProcessors,
        facts.lProcessorType, facts.lProcessorLevel, facts.lProcessorRevision, facts.lProcessBits,
        facts.lMachineBits, facts.lMhz,
        static_cast<unsigned long long>(OsThreadGetCurrentProcessId()),
        static_cast<long long>(facts.i64TotalPhysical),
        static_cast<long long>(facts.i64AvailablePhysical),
        static_cast<long long>(facts.i64TotalVirtual),
        static_cast<long long>(facts.i64AvailableVirtual), facts.lMemoryLoad,
        reinterpret_cast<void*>(static_cast<uintptr_t>(facts.u64ProcessAffinity)),
        reinterpret_cast<void*>(static_cast<uintptr_t>(facts.u64SystemAffinity)),
        OsThreadGetIntegrityName(OsThreadGetIntegrity()));
    a_pimpl->m_bSystemInfo = true;
    OsPlatOsVersion osversion;
    OsPlatOsVersionGet(&osversion);
    ++a_pimpl->m_lSequence;
    OsLogHeaderLine(
        a_pimpl, a_pslot, a_hFile,
        "### osInfo <Os:%s Major:%d Minor:%d Build:%d/0x%08x Platform:%d Info:[%s]>\r\n",
        osversion.szName, osversion.lMajor, osversion.lMinor, osversion.lBuild,
        static_cast<uint32_t>(osversion.lBuild), osversion.lPlatform, osversion.szInfo);
}

// The header block: the start line after a restart, then the facts written once per object.
void OsLogHeader(COsLogImpl* a_pimpl, const OsLogSlot* a_pslot, OSPLATFILE a_hFile)
{
    if (a_pimpl->m_bRestartPending)
    {
        a_pimpl->m_bRestartPending = false;
        a_pimpl->m_lSequence = 0;
        // A truncation that fails (the file system refuses it) leaves the old lines in place:
        // the start line follows them, and nothing of the new run is lost.
        if (!a_pimpl->m_bAppend && OsPlatFileTruncate(a_hFile))
        {
            a_pimpl->m_bLineOpen = false;
        }
        const OsTimeRecord& t = a_pslot->timerecord;
        OsLogHeaderLine(a_pimpl, a_pslot, a_hFile,
                        "### (%04d/%02d/%02d %02d:%02d:%02d.%03d) Debug=%d DebugFilter=<%s> "
                        "Version=~%s\r\n",
                        t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds,
                        static_cast<int32_t>(a_pimpl->m_u32DebugGiven), a_pimpl->m_szDebugFilter,
                        OS_LAYER_VERSION);
    }
    if (!a_pimpl->m_bSystemInfo)
    {
        OsLogSystemInfo(a_pimpl, a_pslot, a_hFile);
    }
    if (!a_pimpl->m_bAppInfo)
    {
        a_pimpl->m_bAppInfo = true;
        OsLogModuleInfo(a_pimpl, a_pslot, a_hFile, "appInfo");
    }
    if (!a_pimpl->m_bDllInfo && OsPlatModuleMain() != nullptr)
    {
        a_pimpl->m_bDllInfo = true;
        OsLogModuleInfo(a_pimpl, a_pslot, a_hFile, "dllInfo");
    }
}

// The message line in the slot's buffer, formatted outside the write lock behind the room for
// its sequence number: stamp, text and CR LF. 0 when the text does not fit there (or can not be
// formatted): the line is then made in the shared buffer under the lock.
size_t OsLogSlotLine(const COsLogImpl* a_pimpl, OsLogSlot* a_pslot, bool a_bStampFree,
                     size_t* a_psizeStamp, const char* a_szFormat, va_list a_valist)
    OS_PRINTF_LIKE(5, 0);

size_t OsLogSlotLine(const COsLogImpl* a_pimpl, OsLogSlot* a_pslot, bool a_bStampFree,
                     size_t* a_psizeStamp, const char* a_szFormat, va_list a_valist)
{
    char* pszLine = a_pslot->szLine + OS_LOG_SEQUENCE_ROOM;
    const size_t sizeRoom = sizeof(a_pslot->szLine) - OS_LOG_SEQUENCE_ROOM;
    const size_t sizeStamp = OsLogStamp(a_pimpl, a_pslot, a_bStampFree, pszLine, sizeRoom);
    *a_psizeStamp = sizeStamp;
    if (sizeStamp == 0)
    {
        return 0;
    }
    const int iText = SStrVprintf(
        pszLine + sizeStamp, static_cast<uint32_t>(sizeRoom - sizeStamp - 2), a_szFormat, a_valist);
    if (iText < 0)
    {
        return 0;
    }
    size_t sizeLine = sizeStamp + static_cast<size_t>(iText);
    pszLine[sizeLine++] = '\r';
    pszLine[sizeLine++] = '\n';
    return sizeLine;
}

// Under the write lock: puts the sequence number in front of the slot's line and answers where
// the line starts.
const char* OsLogSlotLineNumbered(OsLogSlot* a_pslot, int32_t a_lSequence, size_t* a_psizeLine)
{
    char szSequence[OS_LOG_SEQUENCE_ROOM + 1];
    const int iSequence =
        SMbsPrintf(szSequence, sizeof(szSequence), c_szSequenceFormat, a_lSequence);
    if (iSequence < 0)
    {
        *a_psizeLine = 0;
        return nullptr;
    }
    char* pszLine = a_pslot->szLine + OS_LOG_SEQUENCE_ROOM - iSequence;
    std::memcpy(pszLine, szSequence, static_cast<size_t>(iSequence));
    *a_psizeLine += static_cast<size_t>(iSequence);
    return pszLine;
}

// Under the write lock: the line of a text that does not fit the slot, in the shared buffer: the
// prefix, the text cut to the space left, CR LF; the prefix alone when the text can not be
// formatted.
size_t OsLogSharedLine(const OsLogSlot* a_pslot, int32_t a_lSequence, size_t a_sizeStamp,
                       const char* a_szFormat, va_list a_valist) OS_PRINTF_LIKE(4, 0);

size_t OsLogSharedLine(const OsLogSlot* a_pslot, int32_t a_lSequence, size_t a_sizeStamp,
                       const char* a_szFormat, va_list a_valist)
{
    const int iSequence =
        SMbsPrintf(s_szLogBuffer, sizeof(s_szLogBuffer), c_szSequenceFormat, a_lSequence);
    if (iSequence < 0)
    {
        return 0;
    }
    size_t sizeLine = static_cast<size_t>(iSequence);
    std::memcpy(s_szLogBuffer + sizeLine, a_pslot->szLine + OS_LOG_SEQUENCE_ROOM, a_sizeStamp);
    sizeLine += a_sizeStamp;
    const int iText = SStrVprintfCut(s_szLogBuffer + sizeLine,
                                     static_cast<uint32_t>(sizeof(s_szLogBuffer) - sizeLine - 2),
                                     a_szFormat, a_valist);
    sizeLine = iText >= 0 ? sizeLine + static_cast<size_t>(iText) : sizeLine - 1;
    s_szLogBuffer[sizeLine++] = '\r';
    s_szLogBuffer[sizeLine++] = '\n';
    return sizeLine;
}

// Opens a log path for appending; the last-resort file only when it is the user's own.
OSPLATFILE OsLogOpenPath(const char* a_szPath, bool a_bOwn)
{
    return a_bOwn ? OsPlatFileOpenAppendOwn(a_szPath) : OsPlatFileOpenAppend(a_szPath);
}

// Opens the slot's file by its name in the slot's directory; the last-resort file by its path.
OSPLATFILE OsLogOpenSlotFile(OsLogSlot* a_pslot)
{
    if (a_pslot->bPathOwn)
    {
        return OsPlatFileOpenAppendOwn(a_pslot->szPath);
    }
    return a_pslot->bDirOpen ? OsPlatFileOpenAppendAt(a_pslot->hDir, OsLogFileName(a_pslot->szPath),
                                                      a_pslot->bDirShared)
                             : OS_PLATFILE_INVALID;
}

// Opens the slot's log file; when that fails, its directory is opened again with missing levels
// created, then the last-resort file in the temporary directory is taken. That directory is open
// to every user, so the file there is taken only as the user's own: never through a link, never
// one that someone else planted. Changes the path in force when it falls back.
OSPLATFILE OsLogOpen(COsLogImpl* a_pimpl, OsLogSlot* a_pslot)
{
    OSPLATFILE hFile = OsLogOpenSlotFile(a_pslot);
    if (hFile != OS_PLATFILE_INVALID)
    {
        return hFile;
    }
    if (!a_pslot->bPathOwn)
    {
        a_pimpl->m_bProbing = 1;
        OsLogSlotCloseDirectory(a_pslot);
        OsLogSlotOpenDirectory(a_pslot, true);
        a_pimpl->m_bProbing = 0;
        hFile = OsLogOpenSlotFile(a_pslot);
        if (hFile != OS_PLATFILE_INVALID)
        {
            return hFile;
        }
    }
    // The slot's path is its own from here on; the next line copies the one in force again.
    OsLogSlotCloseDirectory(a_pslot);
    a_pslot->u64PathGeneration = 0;
    char szTemp[OS_PATH_SIZE];
    if (OsPlatTempDirectory(szTemp, sizeof(szTemp)) &&
        SStrPrintf(a_pslot->szPath, OS_PATH_SIZE, "%s%c%s.log", szTemp, OS_PATH_SEP,
                   a_pimpl->m_szUniqueName) > 0)
    {
        hFile = OsPlatFileOpenAppendOwn(a_pslot->szPath);
    }
    a_pslot->bPathOwn = true;
    OsSpinLock(&s_lWriteLock);
    if (hFile == OS_PLATFILE_INVALID)
    {
        a_pimpl->m_bSuspended = 1;
    }
    else
    {
        OsLogSetLogFile(a_pimpl, a_pslot->szPath, true);
    }
    OsSpinUnlock(&s_lWriteLock);
    return hFile;
}

// The slot's directory must be open before its line is written. Until that has once succeeded
// in this log, a directory that is missing drops the message; messages of other threads are
// dropped while it looks.
bool OsLogDirectoryReady(COsLogImpl* a_pimpl, OsLogSlot* a_pslot)
{
    if (a_pslot->bPathOwn || a_pslot->bDirOpen)
    {
        return true;
    }
    if (a_pimpl->m_bDirFound.load(std::memory_order_acquire))
    {
        // Found once: a slot that can not open it goes on to create it.
        OsLogSlotOpenDirectory(a_pslot, false);
        return true;
    }
    a_pimpl->m_bProbing = 1;
    const bool bFound = OsLogSlotOpenDirectory(a_pslot, false);
    a_pimpl->m_bProbing = 0;
    if (bFound)
    {
        a_pimpl->m_bDirFound = true;
    }
    return bFound;
}

// TRQ_DEBUGDIR, once after construction and each Configure: the log moves to a file named
// after the local time in that directory.
void OsLogDebugDirectory(COsLogImpl* a_pimpl, OsLogSlot* a_pslot)
{
    bool bPending = true;
    if (!a_pimpl->m_bDebugDirPending.compare_exchange_strong(bPending, false))
    {
        return;
    }
    char szDirectory[OS_PATH_SIZE];
    a_pimpl->m_bProbing = 1;
    const bool bSet = OsLogEnv("TRQ_DEBUGDIR", szDirectory, sizeof(szDirectory));
    if (bSet)
    {
        bool bShared = false;
        const OSPLATDIR hDir = OsPlatDirOpenPath(szDirectory, true, &bShared);
        if (hDir != OS_PLATDIR_INVALID)
        {
            OsPlatDirClose(hDir);
        }
    }
    a_pimpl->m_bProbing = 0;
    if (!bSet)
    {
        return;
    }
    char szTime[OS_TIME_TEXT_SIZE] = "";
    OsTimeToString(&a_pslot->timerecord, szTime, sizeof(szTime));
    OsLogSlotCloseDirectory(a_pslot);
    a_pslot->u64PathGeneration = 0;
    if (SStrPrintf(a_pslot->szPath, OS_PATH_SIZE, "%s%c%s.log", szDirectory, OS_PATH_SEP, szTime) <
        0)
    {
        return;
    }
    OsSpinLock(&s_lWriteLock);
    OsLogSetLogFile(a_pimpl, a_pslot->szPath, false);
    OsSpinUnlock(&s_lWriteLock);
}

// Writes the message line into the open file. Stamp and text are formatted in the slot before
// the write lock is taken; under it the header block, the sequence number and the write, so the
// lines are in the file in the order of their numbers.
void OsLogWriteLine(COsLogImpl* a_pimpl, OsLogSlot* a_pslot, OSPLATFILE a_hFile,
                    uint32_t a_eoslogflag, const char* a_szFormat, va_list a_valist)
    OS_PRINTF_LIKE(5, 0);

void OsLogWriteLine(COsLogImpl* a_pimpl, OsLogSlot* a_pslot, OSPLATFILE a_hFile,
                    uint32_t a_eoslogflag, const char* a_szFormat, va_list a_valist)
{
    const bool bStampFree =
        (a_pimpl->m_u32Debug.load(std::memory_order_relaxed) & OS_LOGDEBUG_STAMPFREE) != 0;
    size_t sizeStamp = 0;
    va_list valist;
    va_copy(valist, a_valist);
    size_t sizeLine = OsLogSlotLine(a_pimpl, a_pslot, bStampFree, &sizeStamp, a_szFormat, valist);
    va_end(valist);

    OsSpinLock(&s_lWriteLock);
    OsLogHeader(a_pimpl, a_pslot, a_hFile);
    a_pimpl->m_lSequence = bStampFree ? 0 : a_pimpl->m_lSequence + 1;
    const char* pchLine = s_szLogBuffer;
    if (sizeLine > 0)
    {
        pchLine = OsLogSlotLineNumbered(a_pslot, a_pimpl->m_lSequence, &sizeLine);
    }
    else if (sizeStamp > 0)
    {
        sizeLine = OsLogSharedLine(a_pslot, a_pimpl->m_lSequence, sizeStamp, a_szFormat, a_valist);
    }
    if (sizeLine > 0)
    {
        OsLogWriteBuffer(a_pimpl, a_hFile, pchLine, sizeLine, a_eoslogflag);
    }
    OsSpinUnlock(&s_lWriteLock);
}

// Writes one admitted message of the calling thread.
void OsLogWrite(COsLogImpl* a_pimpl, OsLogSlot* a_pslot, uint32_t a_eoslogflag,
                const char* a_szFormat, va_list a_valist) OS_PRINTF_LIKE(4, 0);

void OsLogWrite(COsLogImpl* a_pimpl, OsLogSlot* a_pslot, uint32_t a_eoslogflag,
                const char* a_szFormat, va_list a_valist)
{
    const uint32_t u32Debug = a_pimpl->m_u32Debug.load(std::memory_order_relaxed);
    if ((u32Debug & OS_LOGDEBUG_FLUSH) != 0)
    {
        a_pimpl->m_bFlushAlways = 1;
        a_pimpl->m_u32Debug.fetch_and(~static_cast<uint32_t>(OS_LOGDEBUG_FLUSH));
    }
    OsTimeGetLocal(&a_pslot->timerecord, 0);

    OsLogSlotPath(a_pimpl, a_pslot);
    if (a_pslot->szPath[0] == '\0' || a_pimpl->m_bSuspended != 0 ||
        !OsLogDirectoryReady(a_pimpl, a_pslot))
    {
        return;
    }
    if (a_pimpl->m_bDebugDirPending.load(std::memory_order_relaxed))
    {
        OsLogDebugDirectory(a_pimpl, a_pslot);
    }
    const OSPLATFILE hFile = OsLogOpen(a_pimpl, a_pslot);
    if (hFile == OS_PLATFILE_INVALID)
    {
        return;
    }
    OsLogWriteLine(a_pimpl, a_pslot, hFile, a_eoslogflag, a_szFormat, a_valist);
    OsPlatFileClose(hFile);
}

// Opens the log file, flushes it and closes it again.
void OsLogFlushFile(COsLogImpl* a_pimpl)
{
    char szPath[OS_PATH_SIZE];
    OsSpinLock(&s_lWriteLock);
    SStrCpy(szPath, sizeof(szPath), a_pimpl->m_szLogFile);
    const bool bOwn = a_pimpl->m_bLogFileOwn;
    OsSpinUnlock(&s_lWriteLock);
    if (szPath[0] == '\0')
    {
        return;
    }
    const OSPLATFILE hFile = OsLogOpenPath(szPath, bOwn);
    if (hFile != OS_PLATFILE_INVALID)
    {
        OsPlatFileFlush(hFile);
        OsPlatFileClose(hFile);
    }
}

// An assert is echoed to the standard error stream while the mask is not zero.
void OsLogAssertEcho(COsLogImpl* a_pimpl, const char* a_szFile, int32_t a_lLine,
                     const char* a_szFormat)
{
    if (a_pimpl->m_u32Debug.load(std::memory_order_relaxed) != 0)
    {
        char szEcho[1024];
        const int iLength = SMbsPrintf(szEcho, sizeof(szEcho), "<%s> <%d> <%s>\r\n",
                                       a_szFile == nullptr ? "" : a_szFile, a_lLine, a_szFormat);
        if (iLength > 0)
        {
            OsPlatStderrWrite(szEcho, static_cast<size_t>(iLength));
        }
    }
    OsLogFlushFile(a_pimpl);
}

// The filter of Configure: presets expanded, tokens that do not fit left out, lower case.
void OsLogConfigureFilter(COsLogImpl* a_pimpl, const char* a_szDebugFilter)
{
    char szDebugFilter[OS_LOG_FILTER_SIZE] = "";
    if (a_szDebugFilter != nullptr)
    {
        char szCopy[OS_LOG_FILTER_SIZE];
        SStrNcpy(szCopy, sizeof(szCopy), a_szDebugFilter, sizeof(szCopy) - 1);
        char* pszContext = nullptr;
        for (char* pszToken = SStrTok(szCopy, " \t", &pszContext); pszToken != nullptr;
             pszToken = SStrTok(nullptr, " \t", &pszContext))
        {
            char szAppend[OS_LOG_FILTER_SIZE];
            SStrPrintf(szAppend, sizeof(szAppend), "%s ", pszToken);
            for (const auto& preset : c_alogpreset)
            {
                if (SStrICmp(pszToken, preset.szToken) == 0)
                {
                    SStrCpy(szAppend, sizeof(szAppend), preset.szModules);
                }
            }
            if (std::strlen(szDebugFilter) + std::strlen(szAppend) < sizeof(szDebugFilter))
            {
                SStrCat(szDebugFilter, sizeof(szDebugFilter), szAppend);
            }
        }
        char* pszLastBlank = std::strrchr(szDebugFilter, ' ');
        if (pszLastBlank != nullptr)
        {
            *pszLastBlank = '\0';
        }
    }
    OsSpinLock(&s_lWriteLock);
    SStrCpy(a_pimpl->m_szDebugFilter, sizeof(a_pimpl->m_szDebugFilter), szDebugFilter);
    OsSpinUnlock(&s_lWriteLock);
    if (a_szDebugFilter != nullptr)
    {
        OsSpinLock(&a_pimpl->m_lSlotLock);
        SStrCpy(a_pimpl->m_szFilter, sizeof(a_pimpl->m_szFilter), szDebugFilter);
        SStrLower(a_pimpl->m_szFilter);
        OsLogFilterTokens(a_pimpl);
        OsSpinUnlock(&a_pimpl->m_lSlotLock);
    }
}

// Option bits of the mask: each sets its flag; those taken out do not stay in the mask.
uint32_t OsLogOptionBits(COsLogImpl* a_pimpl, uint32_t a_u32Debug, bool a_bConfigure)
{
    if ((a_u32Debug & OS_LOGDEBUG_OPTION100) != 0)
    {
        a_pimpl->m_bOption100 = 1;
        a_u32Debug &= ~static_cast<uint32_t>(OS_LOGDEBUG_OPTION100);
    }
    if (a_bConfigure && (a_u32Debug & OS_LOGDEBUG_APPEND) != 0)
    {
        a_pimpl->m_bAppend = true;
        a_u32Debug &= ~static_cast<uint32_t>(OS_LOGDEBUG_APPEND);
    }
    if ((a_u32Debug & OS_LOGDEBUG_EXTRA) != 0)
    {
        a_pimpl->m_bExtra = 1;
        a_u32Debug &= ~static_cast<uint32_t>(OS_LOGDEBUG_EXTRA);
    }
    if ((a_u32Debug & OS_LOGDEBUG_ERRORSONLY) != 0)
    {
        a_pimpl->m_bErrorsOnly = true;
    }
    return a_u32Debug;
}

} // namespace

COsLog::COsLog(const char* a_szUniqueName, const char* a_szLogFile, uint32_t a_u32Debug,
               const char* a_szDebugFilter)
    : m_poslogimpl(static_cast<COsLogImpl*>(OsMemObjectAlloc(sizeof(COsLogImpl))))
{
    COsLogImpl* pimpl = m_poslogimpl;
    if (pimpl == nullptr)
    {
        return;
    }
    pimpl->m_lStateDefault = 9;
    pimpl->m_pbState = &pimpl->m_lStateDefault;
    SStrCpy(pimpl->m_szUniqueName, sizeof(pimpl->m_szUniqueName),
            a_szUniqueName == nullptr ? "" : a_szUniqueName);
    pimpl->m_bDebugDirPending = true;

    // The echo of asserts is on unless TRQ_ASSERT holds zero.
    char szAssert[OS_NUMBER_SIZE];
    pimpl->m_bAssert = !OsLogEnv("TRQ_ASSERT", szAssert, sizeof(szAssert)) ||
                       std::strtol(szAssert, nullptr, 10) != 0;

    pimpl->m_u32DebugGiven = a_u32Debug;
    OsLogResolveInitial(a_szLogFile, pimpl->m_szLogFile);
    pimpl->m_u64PathGeneration = 1;

    if (a_szDebugFilter != nullptr)
    {
        SStrCpy(pimpl->m_szFilter, sizeof(pimpl->m_szFilter), a_szDebugFilter);
        SStrCpy(pimpl->m_szDebugFilter, sizeof(pimpl->m_szDebugFilter), a_szDebugFilter);
        OsLogFilterTokens(pimpl);
    }
    pimpl->m_bRestartPending = true;
    pimpl->m_lSequence = -1;
    pimpl->m_bSuspended = pimpl->m_szLogFile[0] == '\0';
    pimpl->m_u32Debug = OsLogOptionBits(pimpl, a_u32Debug, false);
}

COsLog::~COsLog()
{
    if (m_poslogimpl != nullptr && GetDebug() != 0)
    {
        OsLogPrintf(this, __FILE__, __LINE__, OS_LOGFLAG_DEBUG, "mem>>> addr:%p delete-object",
                    static_cast<void*>(m_poslogimpl));
    }
    if (s_poslog == this)
    {
        s_poslog = nullptr;
    }
    if (m_poslogimpl != nullptr)
    {
        for (int32_t l = 0; l < m_poslogimpl->m_lSlotsUsed; ++l)
        {
            OsLogSlotCloseDirectory(&m_poslogimpl->m_aslot[l]);
        }
    }
    OsMemObjectFree(m_poslogimpl);
    m_poslogimpl = nullptr;
}

EOSSTS COsLog::Configure(const char* a_szLogFile, uint32_t a_u32Debug, const char* a_szDebugFilter,
                         uint8_t* a_pbState)
{
    COsLogImpl* pimpl = m_poslogimpl;
    if (pimpl == nullptr)
    {
        return OS_STS_FAIL;
    }
    pimpl->m_bDebugDirPending = true;
    char szPath[OS_PATH_SIZE] = "";
    if (a_szLogFile != nullptr)
    {
        OsLogResolveConfigured(pimpl, a_szLogFile, szPath);
    }
    // The filter first: another thread's start line of the new file shows the new filter.
    OsLogConfigureFilter(pimpl, a_szDebugFilter);

    OsSpinLock(&s_lWriteLock);
    if (a_szLogFile == nullptr && pimpl->m_szLogFile[0] == '\0')
    {
        pimpl->m_bSuspended = 1;
        OsSpinUnlock(&s_lWriteLock);
        return OS_STS_SUCCESS;
    }
    if (a_szLogFile == nullptr)
    {
        pimpl->m_bRestartPending = false;
    }
    else if (!pimpl->m_bRestartPending && std::strcmp(szPath, pimpl->m_szLogFile) != 0)
    {
        pimpl->m_bRestartPending = true;
    }
    if (a_szLogFile != nullptr && std::strcmp(szPath, pimpl->m_szLogFile) != 0)
    {
        OsLogSetLogFile(pimpl, szPath, false);
    }
    // A path that ends up empty leaves nothing to write to.
    pimpl->m_bSuspended = pimpl->m_szLogFile[0] == '\0';
    pimpl->m_u32DebugGiven = a_u32Debug;
    // The option flags and the state pointer are read by writers under the write lock.
    pimpl->m_u32Debug = OsLogOptionBits(pimpl, a_u32Debug, true);
    if (a_pbState != nullptr)
    {
        pimpl->m_pbState = a_pbState;
    }
    OsSpinUnlock(&s_lWriteLock);

    if (pimpl->m_u32Debug != 0)
    {
        OsLogPrintf(this, __FILE__, __LINE__, OS_LOGFLAG_PRINT, "### OsServicesStart...");
    }
    return OS_STS_SUCCESS;
}

uint32_t COsLog::GetDebug() const
{
    return m_poslogimpl == nullptr ? 0 : m_poslogimpl->m_u32Debug.load(std::memory_order_relaxed);
}

void COsLog::SetDebug(uint32_t a_u32Debug)
{
    if (m_poslogimpl != nullptr)
    {
        m_poslogimpl->m_u32Debug = a_u32Debug;
    }
}

void COsLog::GetLogFilename(char* a_szDst) const
{
    GetLogFilename(a_szDst, OS_PATH_SIZE);
}

EOSSTS COsLog::GetLogFilename(char* a_szDst, uint32_t a_u32Size) const
{
    if (m_poslogimpl == nullptr)
    {
        return OS_STS_FAIL;
    }
    if (a_szDst == nullptr)
    {
        return OS_STS_BADARG;
    }
    if (!OsLogCopyLocked(m_poslogimpl->m_szLogFile, a_szDst, a_u32Size))
    {
        return OS_STS_BADARG;
    }
    OsFilePathNormalize(a_szDst, OS_PATH_SEP);
    return OS_STS_SUCCESS;
}

EOSSTS COsLog::GetDebugFilter(char* a_szDst, uint32_t a_u32Size) const
{
    if (m_poslogimpl == nullptr)
    {
        return OS_STS_FAIL;
    }
    if (a_szDst == nullptr)
    {
        return OS_STS_BADARG;
    }
    return OsLogCopyLocked(m_poslogimpl->m_szDebugFilter, a_szDst, a_u32Size) ? OS_STS_SUCCESS
                                                                              : OS_STS_BADARG;
}

int32_t COsLog::Suspend(int32_t a_bSuspend)
{
    return m_poslogimpl == nullptr ? 1 : m_poslogimpl->m_bSuspended.exchange(a_bSuspend);
}

void COsLog::Flush()
{
    if (m_poslogimpl != nullptr)
    {
        OsLogFlushFile(m_poslogimpl);
    }
}

void COsLog::SetAssert(bool a_bAssert)
{
    if (m_poslogimpl != nullptr)
    {
        m_poslogimpl->m_bAssert = a_bAssert;
    }
}

uint8_t COsLog::GetState() const
{
    if (m_poslogimpl == nullptr)
    {
        return 0;
    }
    const uint8_t* pbState = m_poslogimpl->m_pbState;
    return pbState == nullptr ? 1 : *pbState;
}

void COsLog::SetState(uint8_t a_bState)
{
    uint8_t* pbState = m_poslogimpl == nullptr ? nullptr : m_poslogimpl->m_pbState.load();
    if (pbState != nullptr)
    {
        *pbState = a_bState;
    }
}

uint8_t COsLog::GetStateValue() const
{
    const uint8_t* pbState = m_poslogimpl == nullptr ? nullptr : m_poslogimpl->m_pbState.load();
    if (pbState == nullptr)
    {
        return 0;
    }
    const uint8_t bState = *pbState;
    return bState == 9 ? 0 : (bState == 0 ? 1 : bState);
}

int32_t COsLog::GetDebugDisplayLength() const
{
    return m_poslogimpl == nullptr ? 0 : m_poslogimpl->m_lDisplayLength.load();
}

void COsLog::SetShown(const char* a_szBuild, const uint32_t a_au32ModuleVersion[4],
                      int32_t a_lDisplayLength)
{
    COsLogImpl* pimpl = m_poslogimpl;
    if (pimpl == nullptr)
    {
        return;
    }
    OsSpinLock(&s_lWriteLock);
    SStrCpy(pimpl->m_szBuild, sizeof(pimpl->m_szBuild), a_szBuild == nullptr ? "" : a_szBuild);
    for (int32_t l = 0; l < 4; ++l)
    {
        pimpl->m_au32ModuleVersion[l] = a_au32ModuleVersion == nullptr ? 0 : a_au32ModuleVersion[l];
    }
    OsSpinUnlock(&s_lWriteLock);
    pimpl->m_lDisplayLength = a_lDisplayLength;
}

int32_t COsLog::GetOption100() const
{
    return m_poslogimpl == nullptr ? 0 : m_poslogimpl->m_bOption100.load();
}

int32_t COsLog::GetFlushAlways() const
{
    return m_poslogimpl == nullptr ? 0 : m_poslogimpl->m_bFlushAlways.load();
}

int32_t COsLog::GetExtra() const
{
    return m_poslogimpl == nullptr ? 0 : m_poslogimpl->m_bExtra.load();
}

void OsLogPrintf(COsLog* a_poslog, const char* a_szFile, int32_t a_lLine, uint32_t a_eoslogflag,
                 const char* a_szFormat, ...)
{
    if (a_poslog == nullptr || a_poslog->m_poslogimpl == nullptr || a_szFormat == nullptr ||
        t_bInLog)
    {
        return;
    }
    const int32_t lLastError = OsPlatGetLastError();
    t_bInLog = true;
    COsLogImpl* pimpl = a_poslog->m_poslogimpl;
    OsLogSlot* pslot = OsLogAdmits(pimpl, a_eoslogflag) ? OsLogSlotOf(pimpl) : nullptr;
    if (pslot != nullptr)
    {
        pslot->lLastError = lLastError;
        pslot->chLevel = OsLogLevelChar(a_eoslogflag);
        pslot->lLine = a_lLine;
        OsLogModuleName(a_szFile, pslot->szModule, sizeof(pslot->szModule));
        if (a_eoslogflag == OS_LOGFLAG_ERROR || OsLogFilterPasses(pimpl, pslot->szModule))
        {
            va_list valist;
            va_start(valist, a_szFormat);
            OsLogWrite(pimpl, pslot, a_eoslogflag, a_szFormat, valist);
            va_end(valist);
        }
        pslot->u64ThreadId.store(pslot->u64ThreadId.load(std::memory_order_relaxed),
                                 std::memory_order_release);
    }
    if (a_eoslogflag == OS_LOGFLAG_ASSERT && pimpl->m_bAssert.load(std::memory_order_relaxed))
    {
        OsLogAssertEcho(pimpl, a_szFile, a_lLine, a_szFormat);
    }
    t_bInLog = false;
    OsPlatSetLastError(lLastError);
}
