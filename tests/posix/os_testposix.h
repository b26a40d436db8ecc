// Fault injection through the POSIX layer's system-call table.
#pragma once

#include <cstdint>

#include "os_posix.h"

// Puts the POSIX layer's system-call table back at the end of a scope, whatever the test did to
// it: a test replaces entries of g_osposixsys to make system calls fail.
class OsTestSysGuard
{
public:
    OsTestSysGuard() = default;
    ~OsTestSysGuard();
    OsTestSysGuard(const OsTestSysGuard&) = delete;
    OsTestSysGuard& operator=(const OsTestSysGuard&) = delete;
};

// Makes the a_u32Nth call from now on (1: the next one) of the table's entry fail with a_iError,
// answering as a failed call of that entry does (-1, a null pointer, MAP_FAILED or the error
// number itself); the calls before and after it go to what the entry held. Undone by
// OsTestSysGuard or OsPosixSysReset.
void OsTestSysFailNth(EOSPOSIXSYS a_eosposixsys, uint32_t a_u32Nth, int a_iError);
// The calls of the entry since it was last armed by OsTestSysFailNth.
uint32_t OsTestSysCalls(EOSPOSIXSYS a_eosposixsys);
