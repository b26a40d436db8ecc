// Platform seam, section "module": the running program file and the libraries loaded in the
// process.
#pragma once

#include <cstddef>
#include <cstdint>

// Full path of the running program file; false when it can not be read or does not fit.
bool OsPlatModulePath(char* a_szDst, size_t a_sizeDst);
// Handle of the running program (usable with the library functions of later modules).
void* OsPlatModuleMain();
// True when a shared library of this name is loaded in the process: a plain file name matches
// the file name of a loaded object (as the loader found it, case-sensitive), a name with a
// directory the whole path it was loaded from. Only the process's list of loaded objects is
// read, no file is opened. False (EINVAL) for a null or empty name.
bool OsPlatLibraryLoaded(const char* a_szName);
// The version the system keeps for a module file (major, minor, patch, build), where the system
// keeps one; false, and zeros, where it keeps none (the layer's resource store then carries it)
// or the file has none.
bool OsPlatModuleVersion(const char* a_szPath, uint32_t a_au32Version[4]);
