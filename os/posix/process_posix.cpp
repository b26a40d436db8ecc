// The running process, child processes started with an argument vector, the process list, and
// the service and power control that this system does not offer.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/capability.h>
#include <new>
#include <sys/single_threaded.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os_plat.h"
#include "os_posix.h"

uint64_t OsPlatProcessId()
{
    return static_cast<uint64_t>(::getpid());
}

bool OsPlatProcessSingleThreaded()
{
    return __libc_single_threaded != 0;
}

// Root, or a process holding the capability to override file access checks, counts as high.
bool OsPlatIntegrityHigh()
{
    if (::geteuid() == 0)
    {
        return OsPosixResult(true);
    }
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct adata[_LINUX_CAPABILITY_U32S_3] = {};
    if (!OsPosixResult(::syscall(SYS_capget, &header, adata) == 0))
    {
        return false;
    }
    return (adata[CAP_DAC_OVERRIDE / 32].effective & (1u << (CAP_DAC_OVERRIDE % 32))) != 0;
}

// ---- Child processes ------------------------------------------------------------------------

struct OsPlatProcess
{
    pid_t pid;
    int fdPid; // a descriptor that becomes readable when the child ends; -1 without one
    bool bReaped;
    uint32_t u32ExitCode;
};

namespace
{

// How often a wait without a process descriptor looks at the child.
constexpr int32_t c_lProcessPollMs = 10;

// The environment as a vector, in one block: the texts, then the pointers. Null on failure.
char** OsPosixEnvironmentVector()
{
    for (int32_t lTry = 0; lTry < 4; ++lTry)
    {
        const size_t sizeTexts = OsPlatEnvSnapshot(nullptr, 0);
        size_t sizeEntries = 0;
        // The texts may grow between measuring and copying: every entry takes at least two
        // bytes, which bounds the count of pointers the copy can need.
        const size_t sizePointers = (sizeTexts / 2 + 1) * sizeof(char*);
        char* pBlock = static_cast<char*>(OsPlatMemHeapAlloc(sizePointers + sizeTexts));
        if (pBlock == nullptr)
        {
            return nullptr;
        }
        char** ppszVector = reinterpret_cast<char**>(pBlock);
        char* pszTexts = pBlock + sizePointers;
        if (OsPlatEnvSnapshot(pszTexts, sizeTexts) > sizeTexts)
        {
            OsPlatMemHeapFree(pBlock);
            continue;
        }
        for (char* psz = pszTexts; *psz != '\0'; psz += std::strlen(psz) + 1)
        {
            ppszVector[sizeEntries++] = psz;
        }
        ppszVector[sizeEntries] = nullptr;
        return ppszVector;
    }
    errno = EAGAIN;
    return nullptr;
}

// Runs the program; the child's pid, or -1 with errno set.
pid_t OsPosixSpawnChild(const char* a_szPath, char* const* a_apszArgv, const char* a_szDirectory)
{
    char** ppszEnvironment = OsPosixEnvironmentVector();
    if (ppszEnvironment == nullptr)
    {
        return -1;
    }
    posix_spawn_file_actions_t fileactions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&fileactions);
    ::posix_spawnattr_init(&attr);
    // The child starts clean: no descriptor of ours beyond the standard three (descriptors of
    // other code may lack close-on-exec), default signal handling, nothing blocked.
    int iError = ::posix_spawn_file_actions_addclosefrom_np(&fileactions, 3);
    if (iError == 0 && a_szDirectory != nullptr)
    {
        iError = ::posix_spawn_file_actions_addchdir_np(&fileactions, a_szDirectory);
    }
    sigset_t sigsetDefault;
    sigset_t sigsetEmpty;
    ::sigfillset(&sigsetDefault);
    ::sigemptyset(&sigsetEmpty);
    if (iError == 0)
    {
        ::posix_spawnattr_setsigdefault(&attr, &sigsetDefault);
        ::posix_spawnattr_setsigmask(&attr, &sigsetEmpty);
        iError = ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    pid_t pid = -1;
    if (iError == 0)
    {
        iError = g_osposixsys.pfnPosixSpawn(&pid, a_szPath, &fileactions, &attr, a_apszArgv,
                                            ppszEnvironment);
    }
    ::posix_spawnattr_destroy(&attr);
    ::posix_spawn_file_actions_destroy(&fileactions);
    OsPlatMemHeapFree(ppszEnvironment);
    if (iError != 0)
    {
        errno = iError;
        return -1;
    }
    return pid;
}

uint32_t OsPosixExitCode(int a_iStatus)
{
    if (WIFEXITED(a_iStatus))
    {
        return static_cast<uint32_t>(WEXITSTATUS(a_iStatus));
    }
    return WIFSIGNALED(a_iStatus) ? 128u + static_cast<uint32_t>(WTERMSIG(a_iStatus)) : 0u;
}

// Reaps the child when it has ended; with a_bBlock waits for that. False while it runs (or on
// a failure, with errno set).
bool OsPosixReap(OsPlatProcess* a_pprocess, bool a_bBlock)
{
    int iStatus = 0;
    const pid_t pid = OsPosixRetry(
        [&] { return g_osposixsys.pfnWaitpid(a_pprocess->pid, &iStatus, a_bBlock ? 0 : WNOHANG); });
    if (pid == a_pprocess->pid)
    {
        a_pprocess->bReaped = true;
        a_pprocess->u32ExitCode = OsPosixExitCode(iStatus);
        return true;
    }
    if (pid < 0 && errno == ECHILD)
    {
        // Someone else reaped it (a host that ignores SIGCHLD lets the system do so): it ended,
        // and its exit code is lost.
        a_pprocess->bReaped = true;
        a_pprocess->u32ExitCode = UINT32_MAX;
        return true;
    }
    if (pid == 0)
    {
        errno = 0;
    }
    return false;
}

// Polls until the child ends, without a process descriptor.
EOSPLATWAIT OsPosixWaitPolling(OsPlatProcess* a_pprocess, int32_t a_lMilliseconds)
{
    const int64_t i64Start = OsPlatMonotonicMs();
    for (;;)
    {
        if (OsPosixReap(a_pprocess, false))
        {
            return OS_PLATWAIT_SIGNALLED;
        }
        if (errno != 0)
        {
            return OS_PLATWAIT_FAILED;
        }
        const int64_t i64Left = a_lMilliseconds < 0
                                    ? c_lProcessPollMs
                                    : a_lMilliseconds - (OsPlatMonotonicMs() - i64Start);
        if (i64Left <= 0)
        {
            return OS_PLATWAIT_TIMEOUT;
        }
        OsPlatSleepMs(
            static_cast<int32_t>(i64Left < c_lProcessPollMs ? i64Left : c_lProcessPollMs));
    }
}

// Waits on the process descriptor, which becomes readable when the child ends.
EOSPLATWAIT OsPosixWaitDescriptor(OsPlatProcess* a_pprocess, int32_t a_lMilliseconds)
{
    const int64_t i64Start = OsPlatMonotonicMs();
    for (;;)
    {
        int64_t i64Left = -1;
        if (a_lMilliseconds >= 0)
        {
            i64Left = a_lMilliseconds - (OsPlatMonotonicMs() - i64Start);
            i64Left = i64Left < 0 ? 0 : i64Left;
        }
        struct pollfd pollfdChild = {a_pprocess->fdPid, POLLIN, 0};
        const int iReady = g_osposixsys.pfnPoll(&pollfdChild, 1, static_cast<int>(i64Left));
        if (iReady < 0 && errno == EINTR)
        {
            continue;
        }
        if (iReady < 0)
        {
            return OS_PLATWAIT_FAILED;
        }
        if (iReady == 0)
        {
            return OS_PLATWAIT_TIMEOUT;
        }
        if ((pollfdChild.revents & POLLNVAL) != 0)
        {
            errno = EBADF;
            return OS_PLATWAIT_FAILED;
        }
        return OsPosixReap(a_pprocess, true) ? OS_PLATWAIT_SIGNALLED : OS_PLATWAIT_FAILED;
    }
}

void OsPosixProcessFree(OsPlatProcess* a_pprocess)
{
    if (a_pprocess->fdPid >= 0)
    {
        g_osposixsys.pfnClose(a_pprocess->fdPid);
    }
    delete a_pprocess;
}

// The waiter of a child whose record was released while it ran.
uint32_t OsPosixReaper(void* a_pvProcess)
{
    OsPlatProcess* pprocess = static_cast<OsPlatProcess*>(a_pvProcess);
    OsPosixReap(pprocess, true);
    OsPosixProcessFree(pprocess);
    return 0;
}

} // namespace

OsPlatProcess* OsPlatProcessSpawn(const char* a_szPath, const char* const* a_apszArgv,
                                  const char* a_szDirectory)
{
    // The working directory changes before the program is looked up: a relative path with a
    // directory in it is made absolute first.
    char szAbsolute[PATH_MAX];
    const char* szPath = a_szPath;
    if (a_szDirectory != nullptr && a_szPath[0] != '/' && std::strchr(a_szPath, '/') != nullptr)
    {
        if (!OsPlatPathAbsolute(a_szPath, szAbsolute, sizeof(szAbsolute)))
        {
            return nullptr;
        }
        szPath = szAbsolute;
    }
    OsPlatProcess* pprocess = new (std::nothrow) OsPlatProcess{-1, -1, false, 0};
    if (pprocess == nullptr)
    {
        errno = ENOMEM;
        OsPosixResult(false);
        return nullptr;
    }
    // posix_spawn takes the vector as writable pointers; it writes nothing through them.
    pprocess->pid = OsPosixSpawnChild(szPath, const_cast<char* const*>(a_apszArgv), a_szDirectory);
    if (pprocess->pid < 0)
    {
        delete pprocess;
        OsPosixResult(false);
        return nullptr;
    }
    // The child is not reaped before this, so its id can not name another process yet. Without
    // process descriptors (an old kernel) the waits poll.
    pprocess->fdPid = g_osposixsys.pfnPidfdOpen(pprocess->pid, 0);
    OsPosixResult(true);
    return pprocess;
}

uint64_t OsPlatProcessChildId(const OsPlatProcess* a_posplatprocess)
{
    return a_posplatprocess == nullptr ? 0 : static_cast<uint64_t>(a_posplatprocess->pid);
}

EOSPLATWAIT OsPlatProcessWait(OsPlatProcess* a_posplatprocess, int32_t a_lMilliseconds,
                              uint32_t* a_pu32ExitCode)
{
    if (a_posplatprocess == nullptr)
    {
        errno = EINVAL;
        OsPosixResult(false);
        return OS_PLATWAIT_FAILED;
    }
    EOSPLATWAIT eosplatwait = OS_PLATWAIT_SIGNALLED;
    if (!a_posplatprocess->bReaped)
    {
        eosplatwait = a_posplatprocess->fdPid >= 0
                          ? OsPosixWaitDescriptor(a_posplatprocess, a_lMilliseconds)
                          : OsPosixWaitPolling(a_posplatprocess, a_lMilliseconds);
    }
    if (eosplatwait == OS_PLATWAIT_SIGNALLED && a_pu32ExitCode != nullptr)
    {
        *a_pu32ExitCode = a_posplatprocess->u32ExitCode;
    }
    OsPosixResult(eosplatwait != OS_PLATWAIT_FAILED);
    return eosplatwait;
}

bool OsPlatProcessKill(OsPlatProcess* a_posplatprocess)
{
    if (a_posplatprocess == nullptr)
    {
        errno = EINVAL;
        return OsPosixResult(false);
    }
    // An unreaped child keeps its id, so the signal can reach no other process.
    if (a_posplatprocess->bReaped)
    {
        return OsPosixResult(true);
    }
    return OsPosixResult(g_osposixsys.pfnKill(a_posplatprocess->pid, SIGKILL) == 0);
}

void OsPlatProcessClose(OsPlatProcess* a_posplatprocess)
{
    if (a_posplatprocess == nullptr)
    {
        return;
    }
    if (a_posplatprocess->bReaped || OsPosixReap(a_posplatprocess, false))
    {
        OsPosixProcessFree(a_posplatprocess);
        return;
    }
    OsPlatThread* pthread = OsPlatThreadCreate(OsPosixReaper, a_posplatprocess);
    if (pthread == nullptr)
    {
        // No waiter: the child is left to the system, which reaps it when this process ends.
        const int iError = errno;
        OsPosixProcessFree(a_posplatprocess);
        errno = iError;
        OsPosixResult(false);
        return;
    }
    OsPlatThreadResume(pthread);
    OsPlatThreadClose(pthread);
}

// ---- Other processes ------------------------------------------------------------------------

namespace
{

// The image name of a process: the file name of its program, or its own name where the program
// file can not be read (another user's process, a kernel thread).
bool OsPosixProcessImage(const char* a_szProcessId, char* a_szImage, size_t a_sizeImage)
{
    char szPath[64];
    std::snprintf(szPath, sizeof(szPath), "/proc/%s/exe", a_szProcessId);
    char szTarget[PATH_MAX];
    const ssize_t sLength = g_osposixsys.pfnReadlink(szPath, szTarget, sizeof(szTarget) - 1);
    if (sLength > 0)
    {
        szTarget[sLength] = '\0';
        const char* pszSlash = std::strrchr(szTarget, '/');
        std::snprintf(a_szImage, a_sizeImage, "%s", pszSlash == nullptr ? szTarget : pszSlash + 1);
        return true;
    }
    std::snprintf(szPath, sizeof(szPath), "/proc/%s/comm", a_szProcessId);
    if (!OsPosixProcRead(szPath, a_szImage, a_sizeImage))
    {
        return false;
    }
    a_szImage[std::strcspn(a_szImage, "\n")] = '\0';
    return true;
}

bool OsPosixIsProcessId(const char* a_szName)
{
    if (a_szName[0] < '1' || a_szName[0] > '9')
    {
        return false;
    }
    for (const char* psz = a_szName; *psz != '\0'; ++psz)
    {
        if (*psz < '0' || *psz > '9')
        {
            return false;
        }
    }
    return true;
}

} // namespace

bool OsPlatProcessList(OSPLATPROCESSVISIT a_pfnVisit, void* a_pvContext)
{
    const OSPLATDIR hProc = OsPlatDirOpen(OS_PLATDIR_CURRENT, "/proc", true);
    if (hProc == OS_PLATDIR_INVALID)
    {
        return false;
    }
    OsPlatDirNames* pnames = OsPlatDirReadNames(hProc);
    OsPlatDirClose(hProc);
    if (pnames == nullptr)
    {
        return false;
    }
    const uint32_t u32Count = OsPlatDirNamesCount(pnames);
    for (uint32_t u32 = 0; u32 < u32Count; ++u32)
    {
        const char* szName = OsPlatDirNamesAt(pnames, u32, nullptr);
        char szImage[PATH_MAX];
        // A process that ended since the listing is passed over.
        if (!OsPosixIsProcessId(szName) || !OsPosixProcessImage(szName, szImage, sizeof(szImage)))
        {
            continue;
        }
        if (a_pfnVisit(a_pvContext, std::strtoull(szName, nullptr, 10), szImage))
        {
            break;
        }
    }
    OsPlatDirNamesFree(pnames);
    return OsPosixResult(true);
}

// ---- Service and power control --------------------------------------------------------------

bool OsPlatServiceProcessId(const char* a_szService, uint64_t* a_pu64ProcessId)
{
    *a_pu64ProcessId = 0;
    pid_t pid = 0;
    if (!OsPosixResult(g_osposixsys.pfnServiceQuery(a_szService, &pid) == 0))
    {
        return false;
    }
    *a_pu64ProcessId = static_cast<uint64_t>(pid);
    return true;
}

bool OsPlatPowerSuspend(bool a_bHibernate, int64_t a_i64WakeNs)
{
    return OsPosixResult(g_osposixsys.pfnPowerSuspend(a_bHibernate ? 1 : 0, a_i64WakeNs) == 0);
}
