// Private header of the POSIX platform layer.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>

// The risky system calls go through this table so that tests can inject faults (disk full,
// EINTR, EACCES) without root tricks. The defaults are the C library's functions.
struct OsPosixSys
{
    int (*pfnOpen)(const char* a_szPath, int a_iFlags, mode_t a_mode);
    ssize_t (*pfnRead)(int a_fd, void* a_pvBuffer, size_t a_sizeBytes);
    ssize_t (*pfnWrite)(int a_fd, const void* a_pvBuffer, size_t a_sizeBytes);
    int (*pfnClose)(int a_fd);
    int (*pfnFsync)(int a_fd);
    int (*pfnRename)(const char* a_szFrom, const char* a_szTo);
    int (*pfnUnlink)(const char* a_szPath);
    int (*pfnMkdir)(const char* a_szPath, mode_t a_mode);
    int (*pfnRmdir)(const char* a_szPath);
    int (*pfnThreadCreate)(pthread_t* a_pthread, const pthread_attr_t* a_pattr,
                           void* (*a_pfnStart)(void*), void* a_pvArg);
    void* (*pfnCalloc)(size_t a_sizeCount, size_t a_sizeBytes);
    void* (*pfnMmap)(void* a_pvAddress, size_t a_sizeBytes, int a_iProtection, int a_iFlags,
                     int a_fd, off_t a_offset);
    int (*pfnMunmap)(void* a_pvAddress, size_t a_sizeBytes);
    int (*pfnMprotect)(void* a_pvAddress, size_t a_sizeBytes, int a_iProtection);
};
extern OsPosixSys g_osposixsys;
// Restores the table to the C library's functions.
void OsPosixSysReset();

// Records errno (or 0) as the calling thread's last system error and passes a_bOk through.
bool OsPosixResult(bool a_bOk);
