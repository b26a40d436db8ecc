// The system information's refusals and the configuration report's files.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "../os/os_coscfgimpl.h"
#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_cosfile.h"
#include "os_plat.h"
#include "os_testcoscfg.h"
#include "os_testutil.h"

// Checks what the system information accessors refuse and where and how OsCfgReport writes its
// text file. The report tests work in a scratch directory, fix TRQ_OSCFGDIR first because it
// decides the target, then build a run object and call the report through its Cfg(). They judge
// the result from outside, by return code, captured log, file names and file content. The last
// test goes through OsServicesStart instead, so it also borrows the global argument pointer and
// has to give it back.
TEST(CfgInfo, RefusedIndexesAndNumbers)
{
    OsTestLog log;
    const int32_t lCount = OsCfgInfoProcessorCount();
    ASSERT_GT(lCount, 0);
    // lCount is the first index past the end. On a machine with 8 processors the loop tries 8, 11
    // and -1, and the first message reads "Unsupported...8 >= 8". The negative index gets the same
    // wording, "-1 >= 8".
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
        // This pointer type fits the two accessors returning int32_t. The 64-bit and text
        // accessors return other types, so they are checked separately after the loop.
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
        // Index 0 is in range, since the count was asserted to be above zero, so the refusal here
        // comes from the number alone.
        EXPECT_EQ(0, refused.pfnAccessor(refused.eoscfginfo, 0));
        // The line end closes the number: without it, a logged 39 would also satisfy a search for
        // 3.
        EXPECT_TRUE(log.Contains("Unsupported..." + std::to_string(refused.eoscfginfo) + "\r\n"))
            << refused.eoscfginfo;
    }
    EXPECT_EQ(0, OsCfgInfoNumber64(OS_CFGINFO_OS_KERNELVERSIONSTRING, 0));
    EXPECT_EQ(nullptr, OsCfgInfoText(OS_CFGINFO_CPU_MHZ, 0));
    EXPECT_TRUE(log.Contains("Unsupported...31\r\n"));
}

TEST(CfgReport, HostArea)
{
    // The null name ends each table, and 1000 is the base that section and tag numbers are counted
    // from.
    static const OsCfgTableEntry c_asection[] = {{"HostOne", 1001}, {nullptr, 1000}};
    static const OsCfgTableEntry c_atag[] = {{"Alpha", 1001}, {"Gamma", 1003}, {nullptr, 1000}};
    // Rows 1000 and 1001, columns 1000 to 1002: the table names two tags, so the area has three
    // columns, and tag 1002 has no name.
    const char* apszData[2 * 3] = {};
    // Row 1001 - 1000 = 1 and column 1001 - 1000 = 1 give element 4 of 6. The other elements stay
    // null, and a null value is reported as <>.
    apszData[1 * 3 + 1] = "one alpha";
    char szContext[256];
    // The context carries addresses as hex text, not the contents, so the tables and the data must
    // stay alive until the report is written. The tags take 79 characters and three 64-bit
    // addresses at most 48, so 127 plus the terminator fit.
    snprintf(szContext, sizeof(szContext),
             "<cfgsectionptr>%" PRIxPTR "</cfgsectionptr><cfgtagptr>%" PRIxPTR
             "</cfgtagptr><cfgdataptr>%" PRIxPTR "</cfgdataptr>",
             reinterpret_cast<uintptr_t>(c_asection), reinterpret_cast<uintptr_t>(c_atag),
             reinterpret_cast<uintptr_t>(apszData));
    OsTestDir dir;
    OsTestEnv envDir("TRQ_OSCFGDIR", nullptr);
    OsTestCfgReportRun run(dir.Path(), OS_CFGENTITY_APPLICATION, szContext);
    ASSERT_EQ(OS_STS_SUCCESS, run.Cfg().OsCfgReport(dir.Path().c_str()));
    const std::string strReport = OsTestReadFile(dir.Join("trqoscfg.txt"));
    // The unnamed tag 1002 appears as its offset, 0x000002. Gamma would be column 3, outside the
    // three columns 0 to 2, so it must not appear. Running the expected text on to the next
    // heading makes an extra row fail the search.
    const std::string strLocal = "\r\n*** Local Items *************************************\r\n"
                                 "\r\n[HostOne]\r\n"
                                 "Alpha                                            <one alpha>\r\n"
                                 "0x000002                                         <>\r\n"
                                 "\r\n*** Directories";
    EXPECT_NE(std::string::npos, strReport.find(strLocal)) << strReport;
}

TEST(CfgReport, FileNames)
{
    OsTestDir dir;
    const std::string strOther = dir.Join("elsewhere");
    OsTestEnv envDir("TRQ_OSCFGDIR", nullptr);
    {
        OsTestCfgReportRun run(dir.Path(), OS_CFGENTITY_UTILITY);
        // The model directory's name becomes the suffix of the file name, here through the
        // configuration value and in the next block through the member itself.
        run.Cfg().SetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_MODELDIRECTORYREAL, "abc");
        // The directory is made when it is missing.
        EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().OsCfgReport(strOther.c_str()));
        EXPECT_TRUE(std::filesystem::exists(strOther + OsTestNative("/trqoscfg_abc.txt")));
    }
    {
        OsTestCfgReportRun run(dir.Path(), OS_CFGENTITY_APPUTILITY);
        snprintf(run.Impl().m_szModelDirectoryReal, OS_PATH_SIZE, "%s", "real");
        // With no directory given, the report goes to the one the run was built with.
        EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().OsCfgReport(nullptr));
        EXPECT_TRUE(std::filesystem::exists(dir.Join("trqoscfg_real.txt")));
    }
    // With TRQ_OSCFGDIR every report gets a file of its own, named after the time.
    OsTestDir dirReports;
    OsTestEnv envReports("TRQ_OSCFGDIR", dirReports.Path().c_str());
    OsTestCfgReportRun run(dir.Path());
    EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().OsCfgReport(nullptr));
    // The name comes from the time, so the pause gives the second report a different one. With
    // equal names there would be one file and the count of two below would fail.
    OsPlatSleepMs(20);
    EXPECT_EQ(OS_STS_SUCCESS, run.Cfg().OsCfgReport(nullptr));
    std::vector<std::string> vstrNames;
    OsFileInfo osfileinfo = {};
    for (EOSSTS eossts = OsFileFindFirst(dirReports.Join("*").c_str(), &osfileinfo);
         eossts == OS_STS_SUCCESS; eossts = OsFileFindNext(&osfileinfo))
    {
        // The pattern * also finds the "." and ".." directories, which must not be counted as
        // reports.
        if (osfileinfo.u32OsFileType == OS_FILETYPE_FILE)
        {
            vstrNames.push_back(osfileinfo.szFilename);
        }
    }
    OsFileFindClose(&osfileinfo);
    ASSERT_EQ(2u, vstrNames.size());
    for (const std::string& strName : vstrNames)
    {
        EXPECT_TRUE(std::regex_match(strName, std::regex("trqoscfg_\\d{17}\\.txt"))) << strName;
    }
}

TEST(CfgReport, RefusedWithoutADirectoryOrWhenTheNameDoesNotFit)
{
    OsTestLog log;
    OsTestEnv envDir("TRQ_OSCFGDIR", nullptr);
    const std::string strRootReport = OsTestNative("/trqoscfg.txt");
    // A report may already lie at the root from elsewhere, so the test compares before and after
    // rather than demanding that there is none.
    const bool bRootReport = std::filesystem::exists(strRootReport);
    {
        // Before the directory layout exists there is no log directory: nothing is written, and
        // above all not at the root.
        OsTestCfgReportRun run("");
        EXPECT_EQ(OS_STS_CREATEFAILED, run.Cfg().OsCfgReport(nullptr));
        EXPECT_EQ(OS_STS_CREATEFAILED, run.Cfg().OsCfgReport(""));
        EXPECT_TRUE(log.Contains("Error creating...<>"));
    }
    EXPECT_EQ(bRootReport, std::filesystem::exists(strRootReport));

    OsTestDir dir;
    // With one separator the path comes to 249 characters whatever the scratch path's length: 20 +
    // 1 + 228, for example. The directory itself can be made, but adding the report's name makes
    // it too long. The scratch path must stay under 248 characters, or the unsigned subtraction
    // wraps.
    const std::string strLong = dir.Join(std::string(248 - dir.Path().size(), 'd'));
    ASSERT_TRUE(std::filesystem::create_directory(strLong));
    OsTestCfgReportRun run(strLong);
    EXPECT_EQ(OS_STS_CREATEFAILED, run.Cfg().OsCfgReport(nullptr));
    EXPECT_TRUE(log.Contains("Error creating...<" + strLong + ">"));
    // remove takes a directory away only when it is empty, so success shows that no file was left
    // in it.
    EXPECT_TRUE(std::filesystem::remove(strLong)) << "nothing was written under a shortened name";
    {
        OsTestEnv envLong("TRQ_OSCFGDIR", strLong.c_str());
        // The variable wins over the directory passed in, and its failure does not fall back to
        // that directory, although a report would fit there.
        EXPECT_EQ(OS_STS_CREATEFAILED, run.Cfg().OsCfgReport(dir.Path().c_str()));
    }
    EXPECT_TRUE(std::filesystem::exists(dir.Path()));
    EXPECT_FALSE(std::filesystem::exists(dir.Join("trqoscfg.txt")));
}

TEST(CfgReport, ReplacesALongerReportWhole)
{
    OsTestDir dir;
    OsTestEnv envDir("TRQ_OSCFGDIR", nullptr);
    const std::string strFile = dir.Join("trqoscfg.txt");
    // The temporary stream is closed at the end of this statement, so the full 1,048,576 bytes are
    // in the file before the report opens it.
    std::ofstream(strFile, std::ios::binary) << std::string(1 << 20, 'x');
    OsTestCfgReportRun run(dir.Path());
    ASSERT_EQ(OS_STS_SUCCESS, run.Cfg().OsCfgReport(nullptr));
    const std::string strReport = OsTestReadFile(strFile);
    // A single x proves nothing, because the report has its own, as in 0x000002. A run of 65 can
    // only be left over from the old content.
    EXPECT_EQ(std::string::npos, strReport.find('x' + std::string(64, 'x')));
    // The last line pads the name to 37 characters, and "= <>", the dashes and two line ends add
    // 11, which makes 48. Comparing the very end of the file shows that no old tail follows.
    EXPECT_EQ("m_szProductName                      = <>\r\n---\r\n",
              strReport.substr(strReport.size() - 48));
}

TEST(CfgReport, StartWithDebugLoggingReportsIntoTheLogDirectory)
{
    // The report of the first directory setup lands in the new log directory, never at the root.
    const std::string strIdentity =
        "<arguments><uniquename>cfgreport</uniquename><entity>application</entity></arguments>";
    const char* pszPrevious = g_pszOsServicesArguments;
    // The global points into strIdentity's buffer, so the string must live until the pointer is
    // put back.
    g_pszOsServicesArguments = strIdentity.c_str();
    OsTestEnv envDir("TRQ_OSCFGDIR", nullptr);
    OsTestEnv envDebug("TRQ_DEBUG", "");
    const std::string strRootReport = OsTestNative("/trqoscfg.txt");
    const bool bRootReport = std::filesystem::exists(strRootReport);
    OsServicesStart(nullptr);
    ASSERT_NE(nullptr, s_poscfg);
    // The value is copied into a string because it is needed after OsServicesStop.
    const std::string strLogDirectory =
        s_poscfg->GetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_LOGDIRECTORY);
    OsServicesStop();
    // Restored ahead of the remaining assertions: a failing ASSERT leaves the test at once, and
    // the global would then point into a destroyed string.
    g_pszOsServicesArguments = pszPrevious;
    EXPECT_EQ(bRootReport, std::filesystem::exists(strRootReport));
    ASSERT_FALSE(strLogDirectory.empty());
    EXPECT_TRUE(std::filesystem::exists(strLogDirectory + OsTestNative("/trqoscfg.txt")))
        << strLogDirectory;
}
