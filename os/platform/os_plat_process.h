// Platform seam, section "process": the running process.
#pragma once

#include <cstddef>
#include <cstdint>

uint64_t OsPlatProcessId();
// True while the process runs a single thread: a lock that only this process uses can then be
// taken without an atomic instruction, since no other thread can exist until this one makes it.
bool OsPlatProcessSingleThreaded();
