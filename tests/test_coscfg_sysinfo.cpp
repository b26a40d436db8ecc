#include <gtest/gtest.h>

#include <cerrno>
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
#include "os_posix.h"
#include "os_testutil.h"

extern char** environ;

namespace
{

// A configuration object of its own whose log directory is the given one; s_poscfg is restored
// at the end.
class CfgRun
{
public:
    explicit CfgRun(const std::string& a_strLogDirectory,
                    EOSCFGENTITY a_eoscfgentity = OS_CFGENTITY_APPLICATION,
                    const char* a_szContext = nullptr)
        : m_poscfgPrevious(s_poscfg), m_oscfg("cfgreport", a_eoscfgentity, a_szContext, nullptr)
    {
        snprintf(Impl().m_szLogDirectory, OS_PATH_SIZE, "%s", a_strLogDirectory.c_str());
    }
    ~CfgRun() { s_poscfg = m_poscfgPrevious; }
    COsCfg& Cfg() { return m_oscfg; }
    COsCfgImpl& Impl() { return *m_oscfg.m_poscfgimpl; }

private:
    COsCfg* m_poscfgPrevious;
    COsCfg m_oscfg;
};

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

// The record is gathered again from scratch for the test, and once more after it.
class InfoFresh
{
public:
    InfoFresh() { OsCfgInfoFree(); }
    ~InfoFresh() { OsCfgInfoFree(); }
};

} // namespace

// ---- the system information ----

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
    EXPECT_EQ(CpuinfoText("model name"), OsCfgInfoText(OS_CFGINFO_CPU_MODELSTRING, 0));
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
TEST(CfgInfo, FeatureFlagsAsTheKernelReportsThem)
{
    const std::string strFlags = " " + CpuinfoText("flags") + " ";
    const struct
    {
        EOSCFGINFO eoscfginfo;
        const char* szFlag;
    } c_aflag[] = {{OS_CFGINFO_CPU_IS_FPU, "fpu"},      {OS_CFGINFO_CPU_IS_MMX, "mmx"},
                   {OS_CFGINFO_CPU_IS_SSE, "sse"},      {OS_CFGINFO_CPU_IS_SSE2, "sse2"},
                   {OS_CFGINFO_CPU_IS_SSE3, "pni"},     {OS_CFGINFO_CPU_IS_SSSE3, "ssse3"},
                   {OS_CFGINFO_CPU_IS_SSE41, "sse4_1"}, {OS_CFGINFO_CPU_IS_SSE42, "sse4_2"},
                   {OS_CFGINFO_CPU_IS_SSE4A, "sse4a"},  {OS_CFGINFO_CPU_IS_POPCNT, "popcnt"},
                   {OS_CFGINFO_CPU_IS_3DNOW, "3dnow"},  {OS_CFGINFO_CPU_IS_HYPERTHREADING, "ht"}};
    for (const auto& flag : c_aflag)
    {
        const int32_t lExpected =
            strFlags.find(std::string(" ") + flag.szFlag + " ") != std::string::npos ? 1 : 0;
        EXPECT_EQ(lExpected, OsCfgInfoNumber64(flag.eoscfginfo, 0)) << flag.szFlag;
        if (flag.eoscfginfo != OS_CFGINFO_CPU_IS_SSSE3)
        {
            EXPECT_EQ(lExpected, OsCfgInfoFlag(flag.eoscfginfo, 0)) << flag.szFlag;
            EXPECT_EQ(lExpected, OsCfgInfoNumber(flag.eoscfginfo, 0)) << flag.szFlag;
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

TEST(CfgInfo, RefusedIndexesAndNumbers)
{
    OsTestLog log;
    const int32_t lCount = OsCfgInfoProcessorCount();
    ASSERT_GT(lCount, 0);
    for (const int32_t lIndex : {lCount, lCount + 3, -1})
    {
        EXPECT_EQ(0, OsCfgInfoFlag(OS_CFGINFO_CPU_IS_FPU, lIndex));
        EXPECT_EQ(0, OsCfgInfoNumber(OS_CFGINFO_CPU_TOTAL, lIndex));
        EXPECT_EQ(0, OsCfgInfoNumber64(OS_CFGINFO_MEM_TOTALPHYSICAL, lIndex));
        EXPECT_EQ(nullptr, OsCfgInfoText(OS_CFGINFO_OS_NAMESTRING, lIndex));
        const std::string strMessage =
            "Unsupported..." + std::to_string(lIndex) + " >= " + std::to_string(lCount);
        EXPECT_TRUE(log.Contains(strMessage)) << strMessage;
    }
    // Each accessor serves its own numbers only.
    const struct
    {
        int32_t (*pfnAccessor)(EOSCFGINFO, int32_t);
        EOSCFGINFO eoscfginfo;
    } c_arefused[] = {{OsCfgInfoFlag, OS_CFGINFO_CPU_FAMILY},
                      {OsCfgInfoFlag, OS_CFGINFO_CPU_IS_SSSE3},
                      {OsCfgInfoNumber, OS_CFGINFO_MEM_TOTALPHYSICAL},
                      {OsCfgInfoNumber, OS_CFGINFO_CPU_IS_SSSE3},
                      {OsCfgInfoNumber, OS_CFGINFO_CPU_MODELSTRING},
                      {OsCfgInfoNumber, static_cast<EOSCFGINFO>(39)}};
    for (const auto& refused : c_arefused)
    {
        EXPECT_EQ(0, refused.pfnAccessor(refused.eoscfginfo, 0));
        EXPECT_TRUE(log.Contains("Unsupported..." + std::to_string(refused.eoscfginfo) + "\r\n"))
            << refused.eoscfginfo;
    }
    EXPECT_EQ(0, OsCfgInfoNumber64(OS_CFGINFO_OS_KERNELVERSIONSTRING, 0));
    EXPECT_EQ(nullptr, OsCfgInfoText(OS_CFGINFO_CPU_MHZ, 0));
    EXPECT_TRUE(log.Contains("Unsupported...31\r\n"));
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

    // Freed, it is gathered again.
    OsCfgInfoFree();
    EXPECT_EQ(sysconf(_SC_NPROCESSORS_ONLN), OsCfgInfoProcessorCount());
}

TEST(CfgInfo, ConfigurationNamesTheOperatingSystem)
{
    OsTestDir dir;
    CfgRun run(dir.Path());
    EXPECT_STREQ("linux", run.Cfg().GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_OSNAME));
}
