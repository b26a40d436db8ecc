// The system information as the POSIX layer gathers it (uname, /proc, sysconf, the processor
// identification) and the report where only POSIX systems tell: its golden layout, links, faults.
#include <gtest/gtest.h>

#include <cerrno>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_cosfile.h"
#include "os_plat.h"
#include "os_testcoscfg.h"
#include "os_testposix.h"
#include "os_testutil.h"

extern char** environ;

namespace
{

// The number after "<key>:" in a /proc text; -1 when absent.
long long ProcNumber(const std::string& a_strText, const std::string& a_strKey)
{
    std::smatch match;
    if (!std::regex_search(a_strText, match, std::regex("(^|\n)" + a_strKey + "\\s*:\\s*(\\d+)")))
    {
        return -1;
    }
    return std::stoll(match[2]);
}

// The text after "<key>:" on the first line of /proc/cpuinfo that has it.
#if defined(__x86_64__) || defined(__i386__)
// The processor's brand text from the identification instruction, leading blanks skipped.
std::string CpuidBrand()
{
    char szBrand[49] = {};
    for (uint32_t u32 = 0; u32 < 3; ++u32)
    {
        uint32_t au32[4] = {};
        __get_cpuid(0x80000002u + u32, &au32[0], &au32[1], &au32[2], &au32[3]);
        std::memcpy(szBrand + u32 * 16, au32, 16);
    }
    const char* psz = szBrand;
    while (*psz == ' ')
    {
        ++psz;
    }
    return psz;
}
#endif

std::string CpuinfoText(const std::string& a_strKey)
{
    std::smatch match;
    const std::string strCpuinfo = OsTestReadFile("/proc/cpuinfo");
    if (!std::regex_search(strCpuinfo, match, std::regex("(^|\n)" + a_strKey + "\\s*: ?([^\n]*)")))
    {
        return "";
    }
    return match[2];
}

void* CallocRefused(size_t, size_t)
{
    errno = ENOMEM;
    return nullptr;
}

// A full disk for the report file; the log goes on writing.
ssize_t WriteReportDiskFull(int a_fd, const void* a_pv, size_t a_sizeBytes)
{
    char szLink[64];
    char szTarget[OS_PATH_SIZE] = "";
    snprintf(szLink, sizeof(szLink), "/proc/self/fd/%d", a_fd);
    const ssize_t sLength = readlink(szLink, szTarget, sizeof(szTarget) - 1);
    if (sLength > 0 && std::string(szTarget, sLength).find("trqoscfg") != std::string::npos)
    {
        errno = ENOSPC;
        return -1;
    }
    return write(a_fd, a_pv, a_sizeBytes);
}

// Opens of /proc files through the system-call table, counted.
int32_t s_lProcOpens = 0;

int OpenCountingProc(const char* a_szPath, int a_iFlags, mode_t a_mode)
{
    s_lProcOpens += std::strncmp(a_szPath, "/proc/", 6) == 0 ? 1 : 0;
    return open(a_szPath, a_iFlags | O_CLOEXEC, a_mode);
}

ssize_t ReadlinkRefused(const char*, char*, size_t)
{
    errno = EACCES;
    return -1;
}

// The record is gathered again from scratch for the test, and once more after it.
class InfoFresh
{
public:
    InfoFresh() { OsCfgInfoFree(); }
    ~InfoFresh() { OsCfgInfoFree(); }
};

} // namespace

TEST(CfgInfo, OperatingSystemFromUname)
{
    struct utsname uts;
    ASSERT_EQ(0, uname(&uts));
    int iMajor = 0, iMinor = 0, iBuild = 0;
    ASSERT_EQ(3, sscanf(uts.release, "%d.%d.%d", &iMajor, &iMinor, &iBuild));
    char szVersion[16];
    snprintf(szVersion, sizeof(szVersion), "%02d%02d", iMajor, iMinor);

    EXPECT_STREQ("linux", OsCfgInfoText(OS_CFGINFO_OS_NAMESTRING, 0));
    EXPECT_STREQ(szVersion, OsCfgInfoText(OS_CFGINFO_OS_VERSIONSTRING, 0));
    EXPECT_STREQ(szVersion, OsCfgInfoText(OS_CFGINFO_OS_KERNELVERSIONSTRING, 0));
    EXPECT_EQ(std::to_string(iBuild), OsCfgInfoText(OS_CFGINFO_OS_BUILDSTRING, 0));
    // The kernel version as a number drops one leading zero: 0601 is 601.
    EXPECT_EQ(iMajor * 100 + iMinor, OsCfgInfoNumber(OS_CFGINFO_OS_KERNELVERSIONSTRING, 0));
    EXPECT_EQ(1, OsCfgInfoNumber(OS_CFGINFO_OS_PLATFORM, 0));
    // Linux has a code of its own, above every Windows version: directories get their rights.
    EXPECT_EQ(OS_CFGOS_LINUX, OsCfgInfoNumber(OS_CFGINFO_OS_VERSIONCODE, 0));
    EXPECT_EQ(int64_t{OS_CFGOS_LINUX}, OsCfgInfoNumber64(OS_CFGINFO_OS_VERSIONCODE, 0));
    EXPECT_EQ(0, OsCfgInfoNumber(OS_CFGINFO_RESERVED5, 0));
    EXPECT_EQ(0, OsCfgInfoNumber64(OS_CFGINFO_RESERVED6, 0));
}

TEST(CfgInfo, MemoryFromProcMeminfo)
{
    const std::string strMeminfo = OsTestReadFile("/proc/meminfo");
    const long long llTotal = ProcNumber(strMeminfo, "MemTotal") * 1024;
    const long long llSwap = ProcNumber(strMeminfo, "SwapTotal") * 1024;
    ASSERT_GT(llTotal, 0);
    EXPECT_EQ(llTotal, OsCfgInfoNumber64(OS_CFGINFO_MEM_TOTALPHYSICAL, 0));
    EXPECT_EQ(llTotal + llSwap, OsCfgInfoNumber64(OS_CFGINFO_MEM_TOTALPAGEFILE, 0));
    EXPECT_EQ(int64_t{1} << 47, OsCfgInfoNumber64(OS_CFGINFO_MEM_TOTALVIRTUAL, 0));
    const int64_t i64Available = OsCfgInfoNumber64(OS_CFGINFO_MEM_AVAILABLEPHYSICAL, 0);
    EXPECT_GT(i64Available, 0);
    EXPECT_LE(i64Available, llTotal);
    EXPECT_GE(OsCfgInfoNumber64(OS_CFGINFO_MEM_AVAILABLEPAGEFILE, 0), i64Available);
    const int64_t i64Virtual = OsCfgInfoNumber64(OS_CFGINFO_MEM_AVAILABLEVIRTUAL, 0);
    EXPECT_GT(i64Virtual, 0);
    EXPECT_LT(i64Virtual, int64_t{1} << 47);
    const int32_t lLoad = OsCfgInfoNumber(OS_CFGINFO_MEM_LOAD, 0);
    EXPECT_GE(lLoad, 0);
    EXPECT_LE(lLoad, 100);
    EXPECT_EQ(lLoad == 0 ? 0 : 1, OsCfgInfoNumber64(OS_CFGINFO_MEM_LOAD, 0) == 0 ? 0 : 1);
}

TEST(CfgInfo, AvailableMemoryIsReadAnew)
{
    const int64_t i64Before = OsCfgInfoNumber64(OS_CFGINFO_MEM_AVAILABLEVIRTUAL, 0);
    // 64 MiB more address space in use shows at once; the gathered totals stay.
    const size_t sizeBlock = 64 << 20;
    size_t sizeRegion = 0;
    void* pv = OsPlatMemVirtualAlloc(sizeBlock, &sizeRegion);
    ASSERT_NE(nullptr, pv);
    const int64_t i64After = OsCfgInfoNumber64(OS_CFGINFO_MEM_AVAILABLEVIRTUAL, 0);
    OsPlatMemVirtualFree(pv, sizeRegion);
    EXPECT_LE(i64After, i64Before - static_cast<int64_t>(sizeBlock) / 2);
}

TEST(CfgInfo, WhatStaysIsReadOncePerProcess)
{
    InfoFresh fresh;
    OsCfgInfoGather();
    char szProgram[OS_PATH_SIZE];
    ASSERT_TRUE(OsPlatModulePath(szProgram, sizeof(szProgram)));
    OsTestSysGuard guard;
    s_lProcOpens = 0;
    g_osposixsys.pfnOpen = OpenCountingProc;
    g_osposixsys.pfnReadlink = ReadlinkRefused;

    // Gathered anew, and asked for the facts the log's header shows: the processors, their
    // clocks, the totals, the system's version and the program come from the first reading.
    OsCfgInfoFree();
    OsCfgInfoGather();
    EXPECT_EQ(OsPlatCpuCount(), OsCfgInfoProcessorCount());
    EXPECT_GT(OsCfgInfoNumber64(OS_CFGINFO_MEM_TOTALPHYSICAL, 0), 0);
    OsPlatSystemFacts facts;
    ASSERT_TRUE(OsPlatMachineFactsGet(&facts));
    EXPECT_EQ(OsPlatCpuCount(), facts.lProcessors);
    int32_t lMhz = 0;
    OsPlatCpuMhzGet(&lMhz, 1);
    EXPECT_EQ(lMhz, OsCfgInfoNumber(OS_CFGINFO_CPU_MHZ, 0));
    OsPlatOsVersion osversion;
    EXPECT_TRUE(OsPlatOsVersionGet(&osversion));
    char szAgain[OS_PATH_SIZE];
    ASSERT_TRUE(OsPlatModulePath(szAgain, sizeof(szAgain)));
    EXPECT_STREQ(szProgram, szAgain);
    EXPECT_EQ(0, s_lProcOpens);

    // What changes is read when asked: the memory figures from meminfo and the status.
    EXPECT_GT(OsCfgInfoNumber64(OS_CFGINFO_MEM_AVAILABLEPHYSICAL, 0), 0);
    EXPECT_EQ(2, s_lProcOpens);
    ASSERT_TRUE(OsPlatSystemFactsGet(&facts));
    EXPECT_GT(facts.i64AvailablePhysical, 0);
    EXPECT_EQ(4, s_lProcOpens);
}

TEST(CfgInfo, ProcessorsFromSysconfAndCpuinfo)
{
    const long lOnline = sysconf(_SC_NPROCESSORS_ONLN);
    EXPECT_EQ(lOnline, OsCfgInfoProcessorCount());
    EXPECT_EQ(lOnline, OsCfgInfoNumber(OS_CFGINFO_CPU_TOTAL, 0));
    EXPECT_EQ(static_cast<int32_t>(sizeof(void*) * 8),
              OsCfgInfoNumber(OS_CFGINFO_CPU_PROCESSBITS, 0));
    EXPECT_EQ(64, OsCfgInfoNumber(OS_CFGINFO_CPU_MACHINEBITS, 0));
    EXPECT_EQ(0, OsCfgInfoNumber(OS_CFGINFO_CPU_LEVEL, 0));
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(CpuinfoText("vendor_id"), OsCfgInfoText(OS_CFGINFO_CPU_VENDORSTRING, 0));
    // The brand text is the instruction's own: a hypervisor may show the kernel another one.
    EXPECT_EQ(CpuidBrand(), OsCfgInfoText(OS_CFGINFO_CPU_MODELSTRING, 0));
    const int32_t lFamily = std::stoi(CpuinfoText("cpu family"));
    EXPECT_EQ(lFamily < 15 ? lFamily : 15, OsCfgInfoNumber(OS_CFGINFO_CPU_FAMILY, 0));
    // The model is the signature's own four bits, without the extended model.
    EXPECT_EQ(std::stoi(CpuinfoText("model")) & 0xf, OsCfgInfoNumber(OS_CFGINFO_CPU_MODEL, 0));
    EXPECT_EQ(std::stoi(CpuinfoText("stepping")), OsCfgInfoNumber(OS_CFGINFO_CPU_STEPPING, 0));
    EXPECT_GT(OsCfgInfoNumber(OS_CFGINFO_CPU_CACHESIZE, 0), 0);

    // Every processor has its number and its clock from its own block of /proc/cpuinfo.
    const std::string strCpuinfo = OsTestReadFile("/proc/cpuinfo");
    std::regex regexBlock("processor\\s*:\\s*(\\d+)[^]*?cpu MHz\\s*:\\s*(\\d+)");
    int32_t lBlocks = 0;
    for (std::sregex_iterator it(strCpuinfo.begin(), strCpuinfo.end(), regexBlock), end; it != end;
         ++it, ++lBlocks)
    {
        const int32_t lProcessor = std::stoi((*it)[1]);
        ASSERT_LT(lProcessor, lOnline);
        EXPECT_EQ(std::stoi((*it)[2]), OsCfgInfoNumber(OS_CFGINFO_CPU_MHZ, lProcessor))
            << lProcessor;
        EXPECT_EQ(lFamily < 15 ? lFamily : 15, OsCfgInfoNumber(OS_CFGINFO_CPU_FAMILY, lProcessor));
    }
    EXPECT_EQ(lOnline, lBlocks);
#endif
}

#if defined(__x86_64__) || defined(__i386__)
TEST(CfgInfo, FeatureFlagsAsTheInstructionReportsThem)
{
    // The flags come from the identification instruction itself; the kernel's list may leave out
    // what it masks, so it is no measure here.
    const struct
    {
        EOSCFGINFO eoscfginfo;
        uint32_t u32Leaf;
        int iRegister; // 2 ecx, 3 edx
        int iBit;
    } c_aflag[] = {{OS_CFGINFO_CPU_IS_FPU, 1, 3, 0},
                   {OS_CFGINFO_CPU_IS_MMX, 1, 3, 23},
                   {OS_CFGINFO_CPU_IS_SSE, 1, 3, 25},
                   {OS_CFGINFO_CPU_IS_SSE2, 1, 3, 26},
                   {OS_CFGINFO_CPU_IS_HYPERTHREADING, 1, 3, 28},
                   {OS_CFGINFO_CPU_IS_SSE3, 1, 2, 0},
                   {OS_CFGINFO_CPU_IS_SSSE3, 1, 2, 9},
                   {OS_CFGINFO_CPU_IS_SSE41, 1, 2, 19},
                   {OS_CFGINFO_CPU_IS_SSE42, 1, 2, 20},
                   {OS_CFGINFO_CPU_IS_POPCNT, 1, 2, 23},
                   {OS_CFGINFO_CPU_IS_SSE4A, 0x80000001u, 2, 6},
                   {OS_CFGINFO_CPU_IS_3DNOW, 0x80000001u, 3, 31}};
    for (const auto& flag : c_aflag)
    {
        uint32_t au32[4] = {};
        __get_cpuid(flag.u32Leaf, &au32[0], &au32[1], &au32[2], &au32[3]);
        const int32_t lExpected = static_cast<int32_t>((au32[flag.iRegister] >> flag.iBit) & 1);
        EXPECT_EQ(lExpected, OsCfgInfoNumber64(flag.eoscfginfo, 0)) << flag.eoscfginfo;
        if (flag.eoscfginfo != OS_CFGINFO_CPU_IS_SSSE3)
        {
            EXPECT_EQ(lExpected, OsCfgInfoFlag(flag.eoscfginfo, 0)) << flag.eoscfginfo;
            EXPECT_EQ(lExpected, OsCfgInfoNumber(flag.eoscfginfo, 0)) << flag.eoscfginfo;
        }
    }
}
#endif

TEST(CfgInfo, ProcessorIdentification)
{
    OsCfgCpuidRecord record = {0, 0, 0, 0};
#if defined(__x86_64__) || defined(__i386__)
    ASSERT_EQ(OS_STS_SUCCESS, OsCfgCpuid(&record));
    char szVendor[13] = {};
    memcpy(szVendor, &record.u32Ebx, 4);
    memcpy(szVendor + 4, &record.u32Edx, 4);
    memcpy(szVendor + 8, &record.u32Ecx, 4);
    EXPECT_STREQ(szVendor, OsCfgInfoText(OS_CFGINFO_CPU_VENDORSTRING, 0));
#else
    EXPECT_EQ(OS_STS_FAIL, OsCfgCpuid(&record));
#endif
    const int32_t lCores = OsCfgCpuCores();
    EXPECT_GE(lCores, 1);
    EXPECT_LE(lCores, 64);
    OsTestLog log;
    EXPECT_EQ(OS_STS_FAIL, OsCfgCpuid(nullptr));
    EXPECT_TRUE(log.Contains("a_poscfgcpuidrecord is null..."));
}

TEST(CfgInfo, WithoutItsTableEveryAccessorAnswersNothing)
{
    InfoFresh fresh;
    OsTestLog log;
    {
        OsTestSysGuard guard;
        g_osposixsys.pfnCalloc = CallocRefused;
        OsCfgInfoGather();
    }
    EXPECT_TRUE(log.Contains("OsMemAlloc failed..."));
    // Gathered once: asking again does not gather again.
    EXPECT_EQ(0, OsCfgInfoProcessorCount());
    EXPECT_EQ(0, OsCfgInfoNumber(OS_CFGINFO_CPU_TOTAL, 0));
    EXPECT_EQ(nullptr, OsCfgInfoText(OS_CFGINFO_OS_NAMESTRING, 0));
    EXPECT_TRUE(log.Contains("Unsupported...0 >= 0"));

    // The report still comes, with zeros and null texts.
    OsTestDir dir;
    OsTestCfgReportRun run(dir.Path());
    ASSERT_EQ(OS_STS_SUCCESS, run.Cfg().OsCfgReport(nullptr));
    const std::string strReport = OsTestReadFile(dir.Join("trqoscfg.txt"));
    EXPECT_NE(std::string::npos,
              strReport.find("OS_CFGINFO_OS_NAMESTRING..............(null)\r\n"));
    EXPECT_NE(std::string::npos, strReport.find("OS_CFGINFO_MEM_TOTALPHYSICAL..........0\r\n"));
    EXPECT_NE(std::string::npos, strReport.find("OS_CFGINFO_CPU_TOTAL..................0\r\n"));

    // Freed, it is gathered again.
    OsCfgInfoFree();
    EXPECT_EQ(sysconf(_SC_NPROCESSORS_ONLN), OsCfgInfoProcessorCount());
}

TEST(CfgInfo, ConfigurationNamesTheOperatingSystem)
{
    OsTestDir dir;
    OsTestCfgReportRun run(dir.Path());
    EXPECT_STREQ("linux", run.Cfg().GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_OSNAME));
}

// ---- the configuration report ----

namespace
{

// The report with what depends on the machine and the run replaced: the environment's lines,
// the values of the system information, and the test's own paths.
std::string Normalized(std::string a_strReport, const std::string& a_strDirectory)
{
    const std::string strEnvironment =
        "*** Environmentals ***************************************\r\n\r\n";
    const size_t sizeStart = a_strReport.find(strEnvironment);
    const size_t sizeEnd = a_strReport.find("\r\n*** CFG Info");
    if (sizeStart != std::string::npos && sizeEnd != std::string::npos)
    {
        const size_t sizeFrom = sizeStart + strEnvironment.size();
        a_strReport.replace(sizeFrom, sizeEnd - sizeFrom, "@ENVIRONMENT@\r\n");
    }
    a_strReport = std::regex_replace(a_strReport, std::regex("(OS_CFGINFO_\\w+\\.+)[^\r]*"), "$1@");
    a_strReport = std::regex_replace(a_strReport, std::regex("log\\.\\d{17}"), "log.@TIME@");
    a_strReport = std::regex_replace(a_strReport, std::regex("<\\d{17}>"), "<@TIME@>");
    char szProgram[OS_PATH_SIZE] = "";
    ssize_t sLength = readlink("/proc/self/exe", szProgram, sizeof(szProgram) - 1);
    szProgram[sLength > 0 ? sLength : 0] = '\0';
    const std::string strProgram = szProgram;
    for (const auto& replace :
         {std::make_pair(strProgram, std::string("@PROGRAM@")),
          std::make_pair(a_strDirectory, std::string("@DIRECTORY@")),
          std::make_pair(std::string(std::getenv("TRQ_APPDATADIR")), std::string("@APPDATA@")),
          std::make_pair(strProgram.substr(0, strProgram.rfind('/')), std::string("@MODULEDIR@"))})
    {
        for (size_t size = a_strReport.find(replace.first); size != std::string::npos;
             size = a_strReport.find(replace.first, size))
        {
            a_strReport.replace(size, replace.first.size(), replace.second);
        }
    }
    return a_strReport;
}

std::string WithoutCarriageReturns(const std::string& a_strText)
{
    return std::regex_replace(a_strText, std::regex("\r\n"), "\n");
}

} // namespace

TEST(CfgReport, LayoutOfEveryLine)
{
    OsTestDir dir;
    OsTestEnv envDir("TRQ_OSCFGDIR", nullptr);
    OsTestEnv envBrand("TRQ_COMPANYNAMESHORT", nullptr); // the default brand's texts
    OsTestEnv envHome("HOME", "/home/ostest");           // the desktop below it
    OsTestCfgReportRun run(dir.Path());
    ASSERT_EQ(OS_STS_SUCCESS, run.Cfg().OsCfgReport(nullptr));
    const std::string strReport = OsTestReadFile(dir.Join("trqoscfg.txt"));

    // Every line ends with CR LF; the environment is there entry by entry, unchanged.
    EXPECT_FALSE(std::regex_search(strReport, std::regex("[^\r]\n")));
    EXPECT_EQ("\r\n", strReport.substr(strReport.size() - 2));
    for (char** ppsz = environ; *ppsz != nullptr; ++ppsz)
    {
        EXPECT_NE(std::string::npos, strReport.find("\r\n" + std::string(*ppsz) + "\r\n")) << *ppsz;
    }
    // The system information shows the accessors' values of processor 0.
    EXPECT_NE(std::string::npos,
              strReport.find("OS_CFGINFO_CPU_TOTAL.................." +
                             std::to_string(OsCfgInfoNumber(OS_CFGINFO_CPU_TOTAL, 0)) + "\r\n"));
    EXPECT_NE(std::string::npos,
              strReport.find("OS_CFGINFO_CPU_VENDORSTRING..........." +
                             std::string(OsCfgInfoText(OS_CFGINFO_CPU_VENDORSTRING, 0)) + "\r\n"));
    EXPECT_TRUE(
        std::regex_search(strReport, std::regex("\r\nOS_CFGINFO_MEM_LOAD\\.{19}\\d{1,3}\r\n")));

    const std::string strGolden = OsTestReadFile(OsTestFixture("cfgreport_golden.txt"));
    ASSERT_FALSE(strGolden.empty());
    EXPECT_EQ(strGolden, WithoutCarriageReturns(Normalized(strReport, dir.Path())));
}

TEST(CfgReport, ALinkUnderTheNameIsReplacedNeverFollowed)
{
    // The report holds the environment: it becomes a file of its own that only its owner reads,
    // whatever was planted under its name.
    OsTestLog log;
    OsTestDir dir;
    OsTestEnv envDir("TRQ_OSCFGDIR", nullptr);
    const std::string strTarget = dir.Join("target");
    const std::string strReport = dir.Join("trqoscfg.txt");
    std::ofstream(strTarget, std::ios::binary) << "keep";
    ASSERT_EQ(0, symlink(strTarget.c_str(), strReport.c_str()));
    OsTestCfgReportRun run(dir.Path());
    EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().OsCfgReport(nullptr));
    EXPECT_EQ("keep", OsTestReadFile(strTarget));
    struct stat st;
    ASSERT_EQ(0, lstat(strReport.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ(0, OsFileExists((dir.Path() + OS_PATH_SEP + "*.tmp").c_str()));
}

TEST(CfgReport, AFailedWriteIsAFailure)
{
    OsTestLog log;
    OsTestDir dir;
    OsTestEnv envDir("TRQ_OSCFGDIR", nullptr);
    OsTestCfgReportRun run(dir.Path());
    OsTestSysGuard guard;
    g_osposixsys.pfnWrite = WriteReportDiskFull;
    EXPECT_EQ(OS_STS_FAIL, run.Cfg().OsCfgReport(nullptr));
    EXPECT_TRUE(log.Contains("Error writing...<" + dir.Join("trqoscfg.txt") + ">"));
}
