// Status codes, program kinds, log levels and the fixed capacities shared by every module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os_build.h"

// Result of every service operation; callers compare with OS_STS_SUCCESS.
enum EOSSTS : int32_t
{
    OS_STS_SUCCESS = 0,
    OS_STS_FAIL = 1,
    OS_STS_NOMEMORY = 2,
    OS_STS_BADARG = 3,
    OS_STS_BUSY = 4,
    OS_STS_TIMEOUT = 5,
    OS_STS_NOTFOUND = 6,
    OS_STS_LOCKED = 9,
    OS_STS_UNLOCKED = 10,
    OS_STS_ABANDONED = 13,
    OS_STS_NOFILE = 0x101,
    OS_STS_ACCESSDENIED = 0x102,
    OS_STS_CREATEFAILED = 0x103,
    OS_STS_INUSE = 0x104,
    OS_STS_EXISTS = 0x105,
    OS_STS_PENDING = 0x106
};

// Kind of program that starts the layer, from the identity text's entity word.
enum EOSCFGENTITY : int32_t
{
    OS_CFGENTITY_NONE = 0,
    OS_CFGENTITY_APPLICATION = 1,
    OS_CFGENTITY_DRIVER = 2,
    OS_CFGENTITY_UTILITY = 3,
    OS_CFGENTITY_APPUTILITY = 4,
    OS_CFGENTITY_DLL = 5
};

// Level of a log message; also the tracking flag of an allocation.
enum EOSLOGFLAG : uint32_t
{
    OS_LOGFLAG_ERROR = 0x1,
    OS_LOGFLAG_TRACE = 0x2,
    OS_LOGFLAG_DEBUG = 0x4,
    OS_LOGFLAG_FOCUS = 0x8,
    OS_LOGFLAG_EXTRA = 0x20,
    OS_LOGFLAG_ASSERT = 0x40,
    OS_LOGFLAG_PRINT = 0x80,
    OS_LOGFLAG_NORMAL = 0x100,
    OS_LOGFLAG_VIRTUAL = 0x1100
};

// Fixed capacities (bytes, terminator included).
constexpr int32_t OS_PATH_SIZE = 260;
constexpr int32_t OS_NAME_SIZE = 64;
constexpr int32_t OS_NUMBER_SIZE = 16;
constexpr int32_t OS_ARGUMENTS_SIZE = 2048;

// The source file name a module passes to the log, which prints it as the module column. A
// module split into several files defines OS_LOG_MODULE (its main file's name) before including
// any header of the layer, so all its files log under one module name.
#ifndef OS_LOG_MODULE
#define OS_LOG_MODULE __FILE__
#endif
