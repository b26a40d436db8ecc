// One child process per thread object, finding processes, power and the process's integrity.
#define OS_LOG_MODULE "os_costhread.cpp"

#include <atomic>
#include <cstdarg>

#include "os_coscfg.h"
#include "os_cosconfigured.h"
#include "os_cosfile.h"
#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_costhread.h"
#include "os_costhreadimpl.h"
#include "os_plat.h"

// Starts, polls, waits for and kills the one child process a thread object may have, and adds a
// process search, a timed suspend and a cached integrity level. Spawn copies the argument texts
// into a buffer kept in the object's pod, points a vector at them and stores the started child's
// record in the pod. There m_hProcess is zeroed as soon as the child's end is noticed, while
// m_processinformation holds the record until the next Spawn or OsThreadSpawnRelease closes it.
std::atomic<int32_t> s_lThreadIntegrity{0};

namespace
{

// Capacity of the argument texts of one Spawn, and of its argument vector.
constexpr uint32_t OS_SPAWN_COMMAND_SIZE = 8192;
// Counts the variadic texts read, not vector entries: with OS_SPAWN_NOQUOTES one text can add many
// words, hence the separate limit below.
constexpr int32_t OS_SPAWN_ARGUMENTS = 8;
constexpr int32_t OS_SPAWN_VECTOR = 256;
// How often, and how many milliseconds apart, OS_SPAWN_CHECKSTART looks at the child.
constexpr int32_t OS_SPAWN_CHECKS = 10;
constexpr int32_t OS_SPAWN_CHECK_MS = 10;
// Bounds the wait in KillSpawned, so a child that is slow to end holds the caller for about five
// seconds at most.
constexpr int32_t OS_SPAWN_KILL_WAIT_MS = 5000;
// How long OsPowerSuspend lets the system settle after it resumed.
constexpr int32_t OS_POWER_SETTLE_MS = 2000;

// Reverses the cast made in Spawn: the pod stores the platform record as an integer, so pass only
// a value that came from there.
OsPlatProcess* OsThreadChild(uint64_t a_hProcess)
{
    return reinterpret_cast<OsPlatProcess*>(static_cast<uintptr_t>(a_hProcess));
}

// The argument texts of a Spawn, laid out one after another in the command buffer, and the
// vector that points to them.
struct OsSpawnVector
{
    char* pszText;
    // Bytes taken so far, closing zeros included, and so the offset of the next text. It never
    // exceeds OS_SPAWN_COMMAND_SIZE, which keeps the subtraction in OsSpawnVectorAdd from
    // wrapping.
    uint32_t u32Used;
    int32_t lCount;
    // The extra slot holds the closing null pointer when all 256 entries are taken.
    const char* apszArgv[OS_SPAWN_VECTOR + 1];
};

// Appends one text of a_u32Length bytes as the next argument; false when it does not fit.
bool OsSpawnVectorAdd(OsSpawnVector* a_pvector, const char* a_szText, uint32_t a_u32Length)
{
    // The comparison is >= to leave a byte for the closing zero: with 8000 bytes used, 192 remain,
    // so a text of 191 bytes fits and one of 192 is refused.
    if (a_pvector->lCount >= OS_SPAWN_VECTOR ||
        a_u32Length >= OS_SPAWN_COMMAND_SIZE - a_pvector->u32Used)
    {
        return false;
    }
    char* psz = a_pvector->pszText + a_pvector->u32Used;
    // Copies by count, because a word cut out of a longer text has no zero at its end.
    for (uint32_t u32 = 0; u32 < a_u32Length; ++u32)
    {
        psz[u32] = a_szText[u32];
    }
    psz[a_u32Length] = '\0';
    a_pvector->u32Used += a_u32Length + 1;
    a_pvector->apszArgv[a_pvector->lCount++] = psz;
    // Ends the vector after every addition, so it is a valid null-terminated list at any moment.
    a_pvector->apszArgv[a_pvector->lCount] = nullptr;
    return true;
}

uint32_t OsSpawnLength(const char* a_szText)
{
    uint32_t u32Length = 0;
    while (a_szText[u32Length] != '\0')
    {
        ++u32Length;
    }
    return u32Length;
}

bool OsSpawnIsBlank(char a_ch)
{
    return a_ch == ' ' || a_ch == '\t';
}

// One further argument: whole, or split into its words.
bool OsSpawnVectorArgument(OsSpawnVector* a_pvector, const char* a_szArgument, bool a_bSplit)
{
    if (!a_bSplit)
    {
        return OsSpawnVectorAdd(a_pvector, a_szArgument, OsSpawnLength(a_szArgument));
    }
    // Cuts at spaces and tabs only; quote characters get no special treatment. "-a  b" gives "-a"
    // and "b", and a text of blanks alone adds nothing.
    const char* psz = a_szArgument;
    for (;;)
    {
        while (OsSpawnIsBlank(*psz))
        {
            ++psz;
        }
        if (*psz == '\0')
        {
            return true;
        }
        uint32_t u32Length = 0;
        while (psz[u32Length] != '\0' && !OsSpawnIsBlank(psz[u32Length]))
        {
            ++u32Length;
        }
        // Words added before the failure stay in the vector, so a false result means the whole
        // vector must be dropped, as Spawn does.
        if (!OsSpawnVectorAdd(a_pvector, psz, u32Length))
        {
            return false;
        }
        psz += u32Length;
    }
}

// The command buffer, taken on first use from the memory manager (the heap without one).
char* OsSpawnCommandBuffer(OsThreadPod& a_pod)
{
    // Later Spawns reuse the buffer and overwrite it from the start, since each begins with a
    // zeroed OsSpawnVector.
    if (a_pod.m_pszCommand != nullptr)
    {
        return a_pod.m_pszCommand;
    }
    // Remembers the source of the memory, because s_posmem may differ by the time
    // OsThreadSpawnRelease has to give it back.
    a_pod.m_posmemCommand = s_posmem;
    void* pv = s_posmem != nullptr
                   ? s_posmem->OsMemAlloc(OS_SPAWN_COMMAND_SIZE, OS_LOG_MODULE, __LINE__,
                                          OS_LOGFLAG_NORMAL, 1, "spawn command")
                   : OsPlatMemHeapAlloc(OS_SPAWN_COMMAND_SIZE);
    a_pod.m_pszCommand = static_cast<char*>(pv);
    return a_pod.m_pszCommand;
}

// The argument vector: the program, then the further arguments up to the first null or empty
// one. False when it does not fit the command buffer.
bool OsSpawnBuildVector(OsSpawnVector* a_pvector, const char* a_szProgram, int32_t a_lSpawnFlags,
                        va_list a_valist)
{
    if (!OsSpawnVectorAdd(a_pvector, a_szProgram, OsSpawnLength(a_szProgram)))
    {
        return false;
    }
    const bool bSplit = (a_lSpawnFlags & OS_SPAWN_NOQUOTES) != 0;
    for (int32_t l = 0; l < OS_SPAWN_ARGUMENTS; ++l)
    {
        // A call with fewer than eight further texts must close its list with a null or empty one,
        // otherwise va_arg reads arguments that were never passed. A ninth text is ignored, and an
        // empty argument cannot be handed to the child.
        const char* szArgument = va_arg(a_valist, const char*);
        if (szArgument == nullptr || szArgument[0] == '\0')
        {
            break;
        }
        if (!OsSpawnVectorArgument(a_pvector, szArgument, bSplit))
        {
            return false;
        }
    }
    return true;
}

// Shared by all thread objects and read only for the debug trace.
OsConfiguredText s_osconfiguredDesktop;

// The desktop the child would be started on, for the debug trace: without a configured one it
// is the system's default desktop.
void OsSpawnDesktop(int32_t a_lSpawnFlags, char (&a_szDesktop)[OS_CONFIGURED_SIZE])
{
    if ((a_lSpawnFlags & OS_SPAWN_NODESKTOP) != 0)
    {
        SStrCpy(a_szDesktop, sizeof(a_szDesktop), "(none)");
        return;
    }
    if (!OsConfiguredTextGet(&s_osconfiguredDesktop, a_szDesktop) || a_szDesktop[0] == '\0')
    {
        SStrCpy(a_szDesktop, sizeof(a_szDesktop), "WinSta0\\Default");
    }
}

void OsSpawnTraceStart(int32_t a_lSpawnFlags, const OsSpawnVector& a_vector,
                       const char* a_szDirectory)
{
    if (!OsLogDebugOn())
    {
        return;
    }
    // The vector shown as a command line; what does not fit the trace is left out.
    char szCommand[1024] = "";
    // The quotes just show where each argument starts and ends; the child receives the vector, not
    // this text.
    for (int32_t l = 0; l < a_vector.lCount; ++l)
    {
        SStrCatf(szCommand, sizeof(szCommand), "\"%s\" ", a_vector.apszArgv[l]);
    }
    OSLOG(OS_LOGFLAG_DEBUG, "Spawn: a_lSpawnFlags...0x%08x", static_cast<uint32_t>(a_lSpawnFlags));
    OSLOG(OS_LOGFLAG_DEBUG, "Spawn: command.........%s", szCommand);
    OSLOG(OS_LOGFLAG_DEBUG, "Spawn: directory.......%s",
          a_szDirectory != nullptr ? a_szDirectory : "(none)");
    char szDesktop[OS_CONFIGURED_SIZE];
    OsSpawnDesktop(a_lSpawnFlags, szDesktop);
    OSLOG(OS_LOGFLAG_DEBUG, "Spawn: desktop.........%s", szDesktop);
    // A child gets no creation attributes here.
    OSLOG(OS_LOGFLAG_DEBUG, "Spawn: attributes......0x%08x", 0u);
}

void OsSpawnTraceStarted(const OsThreadProcessInformation& a_processinformation)
{
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Spawn: dwProcessId.....%u",
               static_cast<uint32_t>(a_processinformation.u64ProcessId));
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Spawn: dwThreadId......%u",
               static_cast<uint32_t>(a_processinformation.u64ThreadId));
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Spawn: hProcess........%p",
               reinterpret_cast<void*>(static_cast<uintptr_t>(a_processinformation.hProcess)));
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "Spawn: hThread.........%p",
               reinterpret_cast<void*>(static_cast<uintptr_t>(a_processinformation.hThread)));
}

// Lets go of the previous child, which has ended (or was let go while running).
void OsSpawnForget(OsThreadPod& a_pod)
{
    // Closes through m_processinformation because m_hProcess is already 0 once the child's end was
    // noticed. Clearing both afterwards keeps the same record from being closed twice.
    OsPlatProcessClose(OsThreadChild(a_pod.m_processinformation.hProcess));
    a_pod.m_processinformation = {};
    a_pod.m_hProcess = 0;
}

// Looks whether the child ended at once; only a failed wait is a failure.
EOSSTS OsSpawnCheckStart(OsPlatProcess* a_pprocess, const char* a_szProgram)
{
    for (int32_t l = 0; l < OS_SPAWN_CHECKS; ++l)
    {
        switch (OsPlatProcessWait(a_pprocess, OS_SPAWN_CHECK_MS, nullptr))
        {
        case OS_PLATWAIT_TIMEOUT:
            // A child still running after the first 10 ms counts as started, so the normal case
            // costs a single wait.
            return OS_STS_SUCCESS;
        case OS_PLATWAIT_SIGNALLED:
            OSLOG(OS_LOGFLAG_ERROR, "WAIT_OBJECT_0...%u <%s>", static_cast<uint32_t>(l),
                  a_szProgram);
            // Leaves only the switch: the loop looks again, up to ten times, and an ended child
            // still yields success.
            break;
        default:
            OSLOG(OS_LOGFLAG_ERROR, "WAIT_FAILED...<%s>", a_szProgram);
            return OS_STS_FAIL;
        }
    }
    return OS_STS_SUCCESS;
}

bool OsProcessImageHolds(const char* a_szImage, const char* a_szName)
{
    const uint32_t u32Name = OsSpawnLength(a_szName);
    // Tries the name at every position of the image text, so a part is enough: "svc" is found in
    // "/opt/mysvcd".
    for (const char* psz = a_szImage; *psz != '\0'; ++psz)
    {
        if (SStrNICmp(psz, a_szName, u32Name) == 0)
        {
            return true;
        }
    }
    return u32Name == 0;
}

// Carries the name into OsProcessVisit and the id back out; an id of 0 means nothing matched.
struct OsProcessSearch
{
    const char* szName;
    uint64_t u64ProcessId;
};

bool OsProcessVisit(void* a_pvSearch, uint64_t a_u64ProcessId, const char* a_szImage)
{
    OsProcessSearch* psearch = static_cast<OsProcessSearch*>(a_pvSearch);
    if (!OsProcessImageHolds(a_szImage, psearch->szName))
    {
        return false;
    }
    psearch->u64ProcessId = a_u64ProcessId;
    return true;
}

} // namespace

// Success means the child was started and recorded. With OS_SPAWN_CHECKSTART a failed wait returns
// OS_STS_FAIL although the child is already in the pod, so KillSpawned and WaitSpawned still apply
// to it.
EOSSTS COsThread::Spawn(int32_t a_lSpawnFlags, const char* a_szProgram, const char* a_szArg0, ...)
{
    if (m_posthreadimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "Spawn: m_posthreadimpl is NULL...");
        return OS_STS_FAIL;
    }
    if (a_szProgram == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Spawn: a_szProgram is NULL...");
        return OS_STS_FAIL;
    }
    // Required, and marks where the variadic list begins, but not passed on: the child's first
    // vector entry is the program path.
    if (a_szArg0 == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Spawn: a_szArg0 is NULL...");
        return OS_STS_FAIL;
    }
    // The call also zeroes m_hProcess when the earlier child has ended, which lets one object
    // spawn again and again.
    if (GetSpawnedProcess() != 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Spawn: This object already has something spawned...");
        return OS_STS_FAIL;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    // The old record has to be closed before the new one overwrites it, or its handle would be
    // lost.
    OsSpawnForget(pod);

    OsSpawnVector vector = {};
    vector.pszText = OsSpawnCommandBuffer(pod);
    if (vector.pszText == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Spawn: OsMemAlloc failed...<%s>", a_szProgram);
        return OS_STS_FAIL;
    }
    // The program path with the platform's separators; its directory (with the separator) is
    // the child's working directory.
    char szProgram[OS_PATH_SIZE];
    OsFilePathCopy(szProgram, sizeof(szProgram), a_szProgram);
    va_list valist;
    va_start(valist, a_szArg0);
    // An empty copy of a non-empty path is treated as a failed copy, and the vector is then not
    // built. The result is kept in a variable so that va_end runs on either outcome.
    const bool bVector = (szProgram[0] != '\0' || a_szProgram[0] == '\0') &&
                         OsSpawnBuildVector(&vector, szProgram, a_lSpawnFlags, valist);
    va_end(valist);
    if (!bVector)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Spawn: command does not fit...<%s>", a_szProgram);
        return OS_STS_FAIL;
    }
    char szDirectory[OS_PATH_SIZE];
    size_t sizeSeparator = 0;
    char* pszFile = nullptr;
    SStrCpy(szDirectory, sizeof(szDirectory), szProgram);
    OsFilePathSplit(szDirectory, &sizeSeparator, &pszFile);
    // pszFile points into szDirectory itself. For "/opt/app/tool" it stands at "tool", and cutting
    // there leaves "/opt/app/"; a bare "tool" starts at the buffer's beginning, so no working
    // directory is given.
    const bool bDirectory = pszFile != szDirectory;
    if (bDirectory)
    {
        *pszFile = '\0';
    }
    OsSpawnTraceStart(a_lSpawnFlags, vector, bDirectory ? szDirectory : nullptr);
    // The child inherits the environment, and with it this process's hand-over arguments.
    OsServicesArgumentsPublish();

    OsPlatProcess* pprocess =
        OsPlatProcessSpawn(szProgram, vector.apszArgv, bDirectory ? szDirectory : nullptr);
    if (pprocess == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Spawn: Failed to spawn...<%s>", a_szProgram);
        return OS_STS_FAIL;
    }
    const uint64_t u64ProcessId = OsPlatProcessChildId(pprocess);
    // From here the pod owns pprocess and OsSpawnForget closes it. There is no separate thread
    // handle, so hThread stays 0.
    pod.m_processinformation = {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pprocess)), 0,
                                u64ProcessId, u64ProcessId};
    pod.m_hProcess = pod.m_processinformation.hProcess;
    OsSpawnTraceStarted(pod.m_processinformation);
    if ((a_lSpawnFlags & OS_SPAWN_CHECKSTART) == 0)
    {
        return OS_STS_SUCCESS;
    }
    return OsSpawnCheckStart(pprocess, a_szProgram);
}

uint64_t COsThread::GetSpawnedProcess()
{
    if (m_posthreadimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_posthreadimpl is null...");
        return 0;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    if (pod.m_hProcess == 0)
    {
        return 0;
    }
    // A wait of 0 ms only polls. Any result but a timeout, a failed wait included, counts as
    // ended; the record itself stays in m_processinformation to be closed later.
    if (OsPlatProcessWait(OsThreadChild(pod.m_hProcess), 0, nullptr) == OS_PLATWAIT_TIMEOUT)
    {
        return pod.m_hProcess;
    }
    pod.m_hProcess = 0;
    return 0;
}

EOSSTS COsThread::WaitSpawned(int32_t a_lMilliseconds)
{
    if (m_posthreadimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_posthreadimpl is null...");
        return OS_STS_FAIL;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    // Without a child there is nothing to wait for, so this succeeds at once, also when an earlier
    // call already saw the end.
    if (pod.m_hProcess == 0)
    {
        return OS_STS_SUCCESS;
    }
    if (OsPlatProcessWait(OsThreadChild(pod.m_hProcess), a_lMilliseconds, nullptr) ==
        OS_PLATWAIT_TIMEOUT)
    {
        return OS_STS_TIMEOUT;
    }
    pod.m_hProcess = 0;
    return OS_STS_SUCCESS;
}

bool COsThread::IsSpawnedRunning()
{
    if (m_posthreadimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_posthreadimpl is null...");
        return false;
    }
    // Goes through GetSpawnedProcess, so asking also makes the object forget a child that has
    // ended.
    return GetSpawnedProcess() != 0;
}

void COsThread::KillSpawned()
{
    if (m_posthreadimpl == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "m_posthreadimpl is null...");
        return;
    }
    OsThreadPod& pod = m_posthreadimpl->pod;
    if (pod.m_hProcess == 0)
    {
        return;
    }
    OsPlatProcess* pprocess = OsThreadChild(pod.m_hProcess);
    OsPlatProcessKill(pprocess);
    // The result is not looked at: after this wait the object counts as having no child, whether
    // or not the end was seen in time.
    OsPlatProcessWait(pprocess, OS_SPAWN_KILL_WAIT_MS, nullptr);
    pod.m_hProcess = 0;
}

void OsThreadSpawnRelease(COsThreadImpl* a_pimpl)
{
    OsThreadPod& pod = a_pimpl->pod;
    OsSpawnForget(pod);
    if (pod.m_pszCommand == nullptr)
    {
        return;
    }
    // The buffer goes back to where it came from. If s_posmem is no longer the manager that gave
    // it, nothing is freed and only the pointer is dropped.
    if (pod.m_posmemCommand == nullptr)
    {
        OsPlatMemHeapFree(pod.m_pszCommand);
    }
    else if (pod.m_posmemCommand == s_posmem)
    {
        s_posmem->OsMemFree(pod.m_pszCommand, OS_LOG_MODULE, __LINE__, OS_LOGFLAG_NORMAL, 1);
    }
    // With both cleared, a second release does nothing here and a later Spawn takes a new buffer.
    pod.m_pszCommand = nullptr;
    pod.m_posmemCommand = nullptr;
}

// Finds a process by part of its image name or, with a_bService set, the process of one fixed
// service, where a_szName must be non-null but is not used. The output pointer is optional and
// reads 0 after a failed lookup.
EOSSTS OsProcessFind(const char* a_szName, uint8_t a_bService, uint64_t* a_pu64ProcessId)
{
    if (a_szName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szName is null...");
        return OS_STS_FAIL;
    }
    if (a_pu64ProcessId != nullptr)
    {
        *a_pu64ProcessId = 0;
    }
    if (a_bService != 0)
    {
        uint64_t u64ProcessId = 0;
        if (!OsPlatServiceProcessId("stisvc", &u64ProcessId))
        {
            OSLOG(OS_LOGFLAG_ASSERT, "OpenSCManager failed...");
            return OS_STS_FAIL;
        }
        if (a_pu64ProcessId != nullptr)
        {
            *a_pu64ProcessId = u64ProcessId;
        }
        return OS_STS_SUCCESS;
    }
    OsProcessSearch search = {a_szName, 0};
    if (!OsPlatProcessList(OsProcessVisit, &search))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "OsMemAlloc failed...");
        return OS_STS_FAIL;
    }
    if (search.u64ProcessId == 0)
    {
        return OS_STS_FAIL;
    }
    if (a_pu64ProcessId != nullptr)
    {
        *a_pu64ProcessId = search.u64ProcessId;
    }
    return OS_STS_SUCCESS;
}

EOSSTS OsPowerSuspend(uint8_t a_bHibernate, uint32_t a_u32Seconds)
{
    int64_t i64Seconds = 0;
    int32_t lMillisecond = 0;
    OsPlatClockNow(&i64Seconds, &lMillisecond);
    // The wake time is absolute, in nanoseconds: at 1000 s and 250 ms, a delay of 60 s gives
    // 1060250000000. The cast comes before the multiplication because a 32-bit product would wrap
    // from 5 seconds on.
    const int64_t i64WakeNs = (i64Seconds * 1000 + lMillisecond) * 1000000 +
                              static_cast<int64_t>(a_u32Seconds) * 1000000000;
    if (!OsPlatPowerSuspend(a_bHibernate != 0, i64WakeNs))
    {
        OSLOG(OS_LOGFLAG_ERROR, "SetSystemPowerState failed...%d", OsPlatGetLastError());
        return OS_STS_FAIL;
    }
    OsPlatSleepMs(OS_POWER_SETTLE_MS);
    return OS_STS_SUCCESS;
}

EOSTHREADINTEGRITY OsThreadGetIntegrity()
{
    int32_t lIntegrity = s_lThreadIntegrity.load();
    // Two first callers may both compute the level; the load and the store are atomic, so this
    // needs no lock.
    if (lIntegrity == OS_THREADINTEGRITY_UNDEFINED)
    {
        // There is no protected mode here, so the level is never a protected one.
        lIntegrity = OsPlatIntegrityHigh() ? OS_THREADINTEGRITY_HIGH : OS_THREADINTEGRITY_MEDIUM;
        s_lThreadIntegrity = lIntegrity;
    }
    return static_cast<EOSTHREADINTEGRITY>(lIntegrity);
}

const char* OsThreadGetIntegrityName(EOSTHREADINTEGRITY a_eosthreadintegrity)
{
    // Indexed by the enum's value, so the order of the texts must follow EOSTHREADINTEGRITY.
    static const char* const s_aszIntegrity[] = {
        "undefined", "protected-low",  "low",  "protected-medium",
        "medium",    "protected-high", "high", "last"};
    if (a_eosthreadintegrity < OS_THREADINTEGRITY_UNDEFINED ||
        a_eosthreadintegrity > OS_THREADINTEGRITY_LAST)
    {
        return s_aszIntegrity[0];
    }
    return s_aszIntegrity[a_eosthreadintegrity];
}

void OsThreadConfigureDesktop(const char* a_szDesktop)
{
    // Changes what OsSpawnDesktop reports in the trace; the text is not passed to
    // OsPlatProcessSpawn.
    OsConfiguredTextSet(&s_osconfiguredDesktop, a_szDesktop);
}
