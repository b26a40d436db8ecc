// Shared by both platform layers, section "file": what the general open makes of its mode and of
// an error. Platform-free and without system calls; for the layers only.
#pragma once

#include <cstdint>

#include "os_plat_file.h"

// How often an open tries again when a deleting close of a temporary file holds the name or took
// it from under the open.
constexpr int32_t OS_PLATFILE_OPEN_ATTEMPTS = 4;

// True for the modes that create the file and empty an existing one (CREATE, TEMPORARY).
bool OsPlatFileModeCreates(EOSPLATFILEMODE a_eMode);
// What a failed open reports for the system error it failed with.
EOSPLATOPEN OsPlatFileOpenStatus(int32_t a_lError);
