// The platform seam: the one interface that each platform layer (os/posix, os/win32) implements.
// Portable module code calls only these functions; no system type crosses this header, handles
// are opaque. Every function that makes a system call records the outcome as the calling
// thread's last system error (0 on success), so "clear the last error" means the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os_platdefs.h"

// ---- last system error (thread-local) ----
int32_t OsPlatGetLastError();
void OsPlatSetLastError(int32_t a_lError);

// ---- environment: one environment of bytes, every access under one lock ----
// Copies the value of a_szName into a_szDst (capacity a_sizeDst, terminated) and returns true
// when the variable exists. *a_psizeLength receives the value's length without terminator, so a
// caller sees when the value did not fit (length >= a_sizeDst); the copy is then cut.
bool OsPlatEnvGet(const char* a_szName, char* a_szDst, size_t a_sizeDst, size_t* a_psizeLength);
bool OsPlatEnvSet(const char* a_szName, const char* a_szValue);
bool OsPlatEnvUnset(const char* a_szName);
// Copies the whole environment as "NAME=VALUE" texts, each terminated, the list ended by an
// empty text. Returns the bytes the copy needs; nothing is copied when a_sizeDst is smaller.
size_t OsPlatEnvSnapshot(char* a_szDst, size_t a_sizeDst);
// The wide interface: UTF-16 names and values. *a_psizeUnits receives the value's length in
// UTF-16 units; the copy is cut (and terminated) when it does not fit.
bool OsPlatEnvGetWide(const char16_t* a_wszName, char16_t* a_wszDst, size_t a_sizeUnits,
                      size_t* a_psizeUnits);
bool OsPlatEnvSetWide(const char16_t* a_wszName, const char16_t* a_wszValue);

// ---- registry ----
// Opens a key for reading values under a root (1 local machine, 2 current user); null when it
// can not be opened (always, where the platform has no registry).
struct OsPlatRegistryKey;
OsPlatRegistryKey* OsPlatRegistryOpen(int32_t a_lRoot, const char* a_szSubkey);
bool OsPlatRegistryQuery(OsPlatRegistryKey* a_pkey, const char* a_szValueName, char* a_szDst,
                         size_t a_sizeDst);
void OsPlatRegistryClose(OsPlatRegistryKey* a_pkey);

// ---- module ----
// Full path of the running program file; false when it can not be read or does not fit.
bool OsPlatModulePath(char* a_szDst, size_t a_sizeDst);
// Handle of the running program (usable with the library functions of later modules).
void* OsPlatModuleMain();

// ---- files ----
// An open file; OS_PLATFILE_INVALID when none.
typedef intptr_t OSPLATFILE;
constexpr OSPLATFILE OS_PLATFILE_INVALID = -1;
// Opens (creating when missing) for writing at the end: every write lands at the file's current
// end, so lines of several threads and processes never overwrite each other.
OSPLATFILE OsPlatFileOpenAppend(const char* a_szPath);
// Writes the whole buffer with one write; a short write is a failure (a full disk).
bool OsPlatFileWrite(OSPLATFILE a_hFile, const void* a_pvData, size_t a_sizeBytes);
bool OsPlatFileTruncate(OSPLATFILE a_hFile);
bool OsPlatFileFlush(OSPLATFILE a_hFile);
bool OsPlatFileClose(OSPLATFILE a_hFile);
// Appends a_sizeBytes to the file (created when missing): open, one write, close.
bool OsPlatFileAppend(const char* a_szPath, const void* a_pvData, size_t a_sizeBytes);
bool OsPlatPathIsDirectory(const char* a_szPath);
// Creates one directory level; true when the directory exists afterwards.
bool OsPlatDirCreate(const char* a_szPath);
// Removes an empty directory.
bool OsPlatDirRemove(const char* a_szPath);
// The system's directory for temporary files, without a trailing separator.
bool OsPlatTempDirectory(char* a_szDst, size_t a_sizeDst);
// Writes to the standard error stream.
void OsPlatStderrWrite(const char* a_szText, size_t a_sizeBytes);

// ---- system facts ----
struct OsPlatSystemFacts
{
    int32_t lArchitecture; // 0 x86, 9 x86-64, 12 ARM64, 0xffff unknown
    uint32_t u32PageSize;
    uint64_t u64ActiveProcessorMask;
    int32_t lProcessors;
    int32_t lProcessorType;
    int32_t lProcessorLevel;
    int32_t lProcessorRevision;
    int32_t lProcessBits;
    int32_t lMachineBits;
    int32_t lMhz;
    int64_t i64TotalPhysical;
    int64_t i64AvailablePhysical;
    int64_t i64TotalVirtual;
    int64_t i64AvailableVirtual;
    int32_t lMemoryLoad; // percent of physical memory in use
    uint64_t u64ProcessAffinity;
    uint64_t u64SystemAffinity;
    bool bIntegrityHigh; // the process may override file access checks
};
bool OsPlatSystemFactsGet(OsPlatSystemFacts* a_pfacts);
struct OsPlatOsVersion
{
    char szName[16]; // the platform the layer runs on
    int32_t lMajor;
    int32_t lMinor;
    int32_t lBuild;
    int32_t lPlatform;
    char szInfo[192];
};
bool OsPlatOsVersionGet(OsPlatOsVersion* a_posversion);

// ---- process and thread ids ----
uint64_t OsPlatProcessId();
uint64_t OsPlatThreadId();
// True when a thread with this id exists in this process.
bool OsPlatThreadIdExists(uint64_t a_u64ThreadId);

// ---- clocks and sleep ----
struct OsPlatCalendar
{
    int32_t lYear;        // full year
    int32_t lMonth;       // 1 to 12
    int32_t lDayOfWeek;   // 0 (Sunday) to 6
    int32_t lDay;         // 1 to 31
    int32_t lHour;        // 0 to 23
    int32_t lMinute;      // 0 to 59
    int32_t lSecond;      // 0 to 59 (60 on a leap second)
    int32_t lMillisecond; // 0 to 999
};
// Wall clock now: seconds since 1970-01-01 UTC and the milliseconds within that second.
void OsPlatClockNow(int64_t* a_pi64Seconds, int32_t* a_plMillisecond);
// Seconds since 1970 to local or UTC calendar time; false when the system can not convert.
bool OsPlatCalendarLocal(int64_t a_i64Seconds, OsPlatCalendar* a_pcalendar);
bool OsPlatCalendarUtc(int64_t a_i64Seconds, OsPlatCalendar* a_pcalendar);
// Monotonic milliseconds, for measuring waits.
int64_t OsPlatMonotonicMs();
void OsPlatSleepMs(int32_t a_lMilliseconds);
void OsPlatYield();

// ---- processors and affinity ----
int32_t OsPlatCpuCount();
// Process and system affinity masks (processors 0 to 63).
bool OsPlatAffinityGet(uint64_t* a_pu64Process, uint64_t* a_pu64System);

// ---- events: manual- or auto-reset, unnamed ----
struct OsPlatEvent;
enum EOSPLATWAIT : int32_t
{
    OS_PLATWAIT_SIGNALLED = 0,
    OS_PLATWAIT_TIMEOUT = 1,
    OS_PLATWAIT_FAILED = 2
};
OsPlatEvent* OsPlatEventCreate(bool a_bManualReset, bool a_bInitialState);
void OsPlatEventSet(OsPlatEvent* a_pevent);
void OsPlatEventReset(OsPlatEvent* a_pevent);
// Negative milliseconds wait without limit.
EOSPLATWAIT OsPlatEventWait(OsPlatEvent* a_pevent, int32_t a_lMilliseconds);
void OsPlatEventClose(OsPlatEvent* a_pevent);

// ---- threads ----
struct OsPlatThread;
typedef uint32_t (*OSPLATTHREADPROC)(void* a_pvArg);
// Creates a thread with the default stack size that is held before a_pfn(a_pvArg) until
// OsPlatThreadResume, so the creator can publish the handle before the thread's code runs.
OsPlatThread* OsPlatThreadCreate(OSPLATTHREADPROC a_pfn, void* a_pvArg);
void OsPlatThreadResume(OsPlatThread* a_pthread);
// True while the thread has not ended. Its exit code is kept apart from this state, so any
// 32-bit exit code is possible.
bool OsPlatThreadIsRunning(OsPlatThread* a_pthread);
// The exit code of a thread that has ended; false while it runs.
bool OsPlatThreadGetExitCode(OsPlatThread* a_pthread, uint32_t* a_pu32ExitCode);
// True when the calling thread is the thread behind the handle.
bool OsPlatThreadIsCurrent(OsPlatThread* a_pthread);
// Releases the handle: joins a thread that has ended; the calling thread itself, or a thread
// still running, is detached instead (forced termination is not available) and its record
// lives until that thread ends. A thread never resumed is let go without running its code.
void OsPlatThreadClose(OsPlatThread* a_pthread);
// Ends the calling thread with an exit code, unwinding its stack.
[[noreturn]] void OsPlatThreadExit(uint32_t a_u32ExitCode);
// Calls a_pfn(a_pvArg); true when it returned, false when an exception escaped it (the
// platform's own thread-exit unwinding is passed through). Processor faults are not
// exceptions on every platform and are not caught here.
bool OsPlatCallGuarded(OSPLATTHREADPROC a_pfn, void* a_pvArg, uint32_t* a_pu32Result);
// Ideal processor and affinity of a thread, or of the calling thread (null). The ideal
// processor is a preference only; values of 64 and above are refused; -1 reads as "none set".
bool OsPlatThreadSetIdealProcessor(OsPlatThread* a_pthread, uint32_t a_u32Processor);
int32_t OsPlatThreadGetIdealProcessor(OsPlatThread* a_pthread);
bool OsPlatThreadSetAffinity(OsPlatThread* a_pthread, uint64_t a_u64Mask);

// ---- hardware breakpoints on a thread, by thread id (0 = the calling thread) ----
enum EOSPLATHWBP : int32_t
{
    OS_PLATHWBP_PLACED = 0,
    OS_PLATHWBP_FULL = 1,   // all four slots of the thread are in use
    OS_PLATHWBP_REFUSED = 2 // the system refused (permissions, no such thread, no support)
};
// Places a breakpoint in the first free of four slots. a_u32Access: 0 execute, 1 read or
// write, 2 write (others: execute); a_u32Length: 0..3 for 1, 2, 4, 8 bytes (others: 1).
EOSPLATHWBP OsPlatHwBpPlace(uint64_t a_u64ThreadId, uintptr_t a_uAddress, uint32_t a_u32Access,
                            uint32_t a_u32Length, uint32_t* a_pu32Slot);
bool OsPlatHwBpRemove(uint64_t a_u64ThreadId, uint32_t a_u32Slot);

// ---- memory ----
// True while the process runs a single thread: a lock that only this process uses can then be
// taken without an atomic instruction, since no other thread can exist until this one makes it.
bool OsPlatProcessSingleThreaded();
// Size of a page, and the granularity of addresses and offsets of mapped memory (bytes).
uint32_t OsPlatMemPageSize();
uint32_t OsPlatMemGranularity();
// The runtime library's heap: zero-filled blocks, null on failure.
void* OsPlatMemHeapAlloc(size_t a_sizeBytes);
void OsPlatMemHeapFree(void* a_pvMem);
// The global heap: zero-filled blocks named by handles. A fixed block's handle is its address; a
// movable block's handle gives the address only through OsPlatMemGlobalLock (which also accepts
// a fixed block's handle). The size is the block's usable size, which may exceed the request.
void* OsPlatMemGlobalAlloc(size_t a_sizeBytes, bool a_bMovable);
void* OsPlatMemGlobalLock(void* a_handle);
void OsPlatMemGlobalUnlock(void* a_handle);
size_t OsPlatMemGlobalSize(void* a_handle);
void OsPlatMemGlobalFree(void* a_handle);
// Committed read-write pages of their own; *a_psizeRegion receives the size of the region
// (whole pages). Protection and release work on the whole region.
void* OsPlatMemVirtualAlloc(size_t a_sizeBytes, size_t* a_psizeRegion);
bool OsPlatMemVirtualProtect(void* a_pvRegion, size_t a_sizeRegion, bool a_bReadOnly);
bool OsPlatMemVirtualFree(void* a_pvRegion, size_t a_sizeRegion);
// Creates a new file for writing (the memory report): never replaces an existing file and never
// follows a symbolic link. Write and close it with the file functions above.
OSPLATFILE OsPlatFileCreateNew(const char* a_szPath);

// ---- locale ----
// Windows language identifier (primary language in the low 10 bits, sublanguage above) of the
// user's interface language; English (United States), 0x0409, when nothing is known.
int32_t OsPlatLocaleUiLanguage();
// The measurement system of the user's locale as Windows answers it: '0' metric, '1' U.S.;
// any other character is an answer the caller does not know.
char OsPlatLocaleMeasurement();
// The double-byte code pages (932, 936, 949, 950, 1361): true when the platform converts it.
bool OsPlatLocaleDbcsAvailable(int32_t a_lCodePage);
// Converts a_sizeSrc bytes of a double-byte code page to UTF-16, or back. Nothing is
// terminated. Return the elements written, or -1 when the result does not fit in a_sizeDst or
// the page is not available. A byte sequence or a character without a mapping becomes '?'; a
// character is never cut.
int32_t OsPlatLocaleDbcsToUtf16(int32_t a_lCodePage, const char* a_pSrc, size_t a_sizeSrc,
                                char16_t* a_pwDst, size_t a_sizeDst);
int32_t OsPlatLocaleDbcsFromUtf16(int32_t a_lCodePage, const char16_t* a_pwSrc, size_t a_sizeSrc,
                                  char* a_pDst, size_t a_sizeDst);

// ---- configuration ----
// True when a debugger (a tracer) is attached to the process.
bool OsPlatDebuggerPresent();
enum EOSPLATREAD : int32_t
{
    OS_PLATREAD_DONE = 0,
    OS_PLATREAD_NOFILE = 1, // missing, not openable, held exclusively, or not a regular file
    OS_PLATREAD_FAILED = 2  // opened, but a read failed
};
// Reads a regular file from its start: at most a_sizeDst bytes into a_pvDst, *a_psizeRead the
// count. Never waits on a pipe or device, never takes more than the buffer holds.
EOSPLATREAD OsPlatFileReadRegular(const char* a_szPath, void* a_pvDst, size_t a_sizeDst,
                                  size_t* a_psizeRead);
// True when something exists under the path.
bool OsPlatPathExists(const char* a_szPath);
// True when a shared library of this name is loaded in the process.
bool OsPlatLibraryLoaded(const char* a_szName);
