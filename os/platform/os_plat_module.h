// Platform seam, section "module": the running program file and the libraries loaded in the
// process.
#pragma once

#include <cstddef>
#include <cstdint>

// Full path of the running program file; false when it can not be read or does not fit.
bool OsPlatModulePath(char* a_szDst, size_t a_sizeDst);
// Handle of the running program (usable with the library functions of later modules).
void* OsPlatModuleMain();
// True when a shared library of this name is loaded in the process.
bool OsPlatLibraryLoaded(const char* a_szName);
