// Fault injection through the Windows layer's system-call table.
#pragma once

#include <cstdint>

#include "os_win32.h"

// Puts the Windows layer's system-call table back at the end of a scope, whatever the test did
// to it.
class OsTestWin32SysGuard
{
public:
    OsTestWin32SysGuard() = default;
    ~OsTestWin32SysGuard();
    OsTestWin32SysGuard(const OsTestWin32SysGuard&) = delete;
    OsTestWin32SysGuard& operator=(const OsTestWin32SysGuard&) = delete;
};

// Makes the a_u32Nth call from now on (1: the next one) of the table's entry fail with
// a_dwError, answering as a failed call of that entry does (FALSE, a null pointer,
// INVALID_HANDLE_VALUE or the error number itself); the calls before and after it go to what the
// entry held. Undone by OsTestWin32SysGuard or OsWin32SysReset.
void OsTestWin32SysFailNth(EOSWIN32SYS a_eoswin32sys, uint32_t a_u32Nth, DWORD a_dwError);
// The calls of the entry since it was last armed by OsTestWin32SysFailNth.
uint32_t OsTestWin32SysCalls(EOSWIN32SYS a_eoswin32sys);
