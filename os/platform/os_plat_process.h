// Platform seam, section "process": the running process, child processes, other processes,
// and the system's service and power control.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os_plat_sync.h"

uint64_t OsPlatProcessId();
// True while the process runs a single thread: a lock that only this process uses can then be
// taken without an atomic instruction, since no other thread can exist until this one makes it.
bool OsPlatProcessSingleThreaded();
// True when the process may override file access checks: the effective user is the system's
// administrator, or holds that right on its own.
bool OsPlatIntegrityHigh();

// A child process started here; opaque.
struct OsPlatProcess;
// Starts a program with an argument vector (null-terminated; each text reaches the child as it
// is, nothing is quoted or split), the calling process's environment, and no descriptor but
// standard input, output and error. A path without a separator is looked up in the search
// path. a_szDirectory, when not null, is the child's working directory. Null on failure, also
// when the program can not be run at all.
OsPlatProcess* OsPlatProcessSpawn(const char* a_szPath, const char* const* a_apszArgv,
                                  const char* a_szDirectory);
uint64_t OsPlatProcessChildId(const OsPlatProcess* a_posplatprocess);
// Waits until the child has ended (a negative time waits without limit). A child that has ended
// is reaped at once, so it never lingers; its exit code is its exit status, or 128 plus the
// signal that ended it. a_pu32ExitCode may be null.
EOSPLATWAIT OsPlatProcessWait(OsPlatProcess* a_posplatprocess, int32_t a_lMilliseconds,
                              uint32_t* a_pu32ExitCode);
// Ends the child at once (it can not choose its exit code); reaped by the next wait.
bool OsPlatProcessKill(OsPlatProcess* a_posplatprocess);
// Releases the record. A child still running goes on; a waiter of its own reaps it when it ends.
void OsPlatProcessClose(OsPlatProcess* a_posplatprocess);

// Calls a_pfnVisit with the id and image name (the program file's name, or the name the
// process gives itself where its program file can not be read) of every running process, until
// it answers true. False when the processes can not be listed.
typedef bool (*OSPLATPROCESSVISIT)(void* a_pvContext, uint64_t a_u64ProcessId,
                                   const char* a_szImage);
bool OsPlatProcessList(OSPLATPROCESSVISIT a_pfnVisit, void* a_pvContext);

// The process id of a running system service; false when the service does not run or there is
// no service manager.
bool OsPlatServiceProcessId(const char* a_szService, uint64_t* a_pu64ProcessId);
// Puts the machine to sleep (or hibernation) with a wake-up at the given time (nanoseconds since
// 1970, UTC) and returns once it has resumed; false when the system refuses or offers no such
// control.
bool OsPlatPowerSuspend(bool a_bHibernate, int64_t a_i64WakeNs);
