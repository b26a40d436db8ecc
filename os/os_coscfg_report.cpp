// The configuration report: the environment, the system information, every configuration value
// and every directory, as a text file with CR LF line ends.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include <cstdarg>
#include <cstring>

#include "os_coscfg.h"
#include "os_coscfgimpl.h"
#include "os_coscfgtags.h"
#include "os_cosfile.h"
#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_costime.h"
#include "os_plat.h"

namespace
{

// Capacity of TRQ_OSCFGDIR.
constexpr size_t OS_CFG_REPORTDIR_SIZE = 1024;
// Widths of the labels: values of the store, items of the system information, directories.
constexpr size_t OS_CFG_REPORT_VALUEWIDTH = 48;
// Width of the dotted leader in the system information. The value follows the dots with nothing
// between them, so a label must stay shorter than this. The longest in the table,
// OS_CFGINFO_OS_KERNELVERSIONSTRING, has 33 characters and leaves five dots.
constexpr size_t OS_CFG_REPORT_INFOWIDTH = 38;
// The longest member name in the directory table has 32 characters, so every " = <" there starts
// in the same column.
constexpr size_t OS_CFG_REPORT_FIELDWIDTH = 36;
// The last tag of section 1 in the report.
constexpr int32_t OS_CFG_REPORT_MAINTAGS = 170;

// The report on its way to the file, written in pieces of the buffer's size; the first failed
// write ends the writing.
struct OsCfgReportOut
{
    // Borrowed from OsCfgReport, which opens the file before the first section runs and closes it
    // after the last flush.
    COsFile* posfile;
    // Bytes of szBuffer that are filled and not yet written. The buffer holds no terminator, so
    // this count alone says where its data ends.
    size_t sizeUsed;
    // Sticky: once set, nothing resets it. The sections need no checks of their own, because
    // adding then does nothing and OsCfgReport looks at the flag once at the end.
    bool bFailed;
    char szBuffer[4096];
};

// Also runs when the buffer is empty or a write has failed, and then writes nothing. The count
// goes back to zero in either case, so after a failure the buffered bytes are dropped and not
// tried again.
void OsCfgReportFlush(OsCfgReportOut& a_out)
{
    if (!a_out.bFailed && a_out.sizeUsed > 0)
    {
        uint32_t u32Written = 0;
        a_out.bFailed = a_out.posfile->Write(a_out.szBuffer, static_cast<uint32_t>(a_out.sizeUsed),
                                             &u32Written) != OS_STS_SUCCESS;
    }
    a_out.sizeUsed = 0;
}

void OsCfgReportAdd(OsCfgReportOut& a_out, const char* a_pData, size_t a_sizeBytes)
{
    // Example: with 4000 bytes buffered, a text of 5000 first gives 96 bytes to fill the buffer,
    // then after a flush 4096, and after another flush the last 808, which stay buffered.
    while (a_sizeBytes > 0 && !a_out.bFailed)
    {
        // A full buffer is written only when another byte needs room, so up to 4096 bytes can
        // remain after the last call. The loop condition is then tested again, which stops the
        // copying if this flush failed.
        if (a_out.sizeUsed == sizeof(a_out.szBuffer))
        {
            OsCfgReportFlush(a_out);
            continue;
        }
        size_t sizePiece = sizeof(a_out.szBuffer) - a_out.sizeUsed;
        sizePiece = sizePiece < a_sizeBytes ? sizePiece : a_sizeBytes;
        std::memcpy(a_out.szBuffer + a_out.sizeUsed, a_pData, sizePiece);
        a_out.sizeUsed += sizePiece;
        a_pData += sizePiece;
        a_sizeBytes -= sizePiece;
    }
}

// A text as the layer's formatting prints it: a null text reads "(null)".
void OsCfgReportText(OsCfgReportOut& a_out, const char* a_szText)
{
    const char* szText = a_szText != nullptr ? a_szText : "(null)";
    OsCfgReportAdd(a_out, szText, std::strlen(szText));
}

// The text padded on the right to the width (a longer text is not cut).
void OsCfgReportPadded(OsCfgReportOut& a_out, const char* a_szText, size_t a_sizeWidth,
                       char a_chPad)
{
    OsCfgReportText(a_out, a_szText);
    // Padding goes through OsCfgReportAdd one character at a time, which is cheap because it only
    // fills the buffer. "m_szHomeDirectory" has 17 characters, so a width of 36 adds 19. The label
    // must not be null here: its length is taken directly, without the "(null)" replacement.
    for (size_t size = std::strlen(a_szText); size < a_sizeWidth; ++size)
    {
        OsCfgReportAdd(a_out, &a_chPad, 1);
    }
}

// A short formatted piece: numbers and labels of fixed size.
void OsCfgReportFormat(OsCfgReportOut& a_out, const char* a_szFormat, ...) OS_PRINTF_LIKE(2, 3);
// Only for pieces known to fit in 128 bytes. Values of unknown length go through OsCfgReportText,
// which has no such limit.
void OsCfgReportFormat(OsCfgReportOut& a_out, const char* a_szFormat, ...)
{
    char szPiece[128];
    va_list valist;
    va_start(valist, a_szFormat);
    const int iLength = SStrVprintf(szPiece, sizeof(szPiece), a_szFormat, valist);
    va_end(valist);
    // A formatting error fails the whole report instead of leaving a line without its number.
    if (iLength < 0)
    {
        a_out.bFailed = true;
        return;
    }
    OsCfgReportAdd(a_out, szPiece, static_cast<size_t>(iLength));
}

// "%-48s <%s>\r\n" of a label and a value, whatever their length.
void OsCfgReportValue(OsCfgReportOut& a_out, const char* a_szLabel, const char* a_szValue)
{
    // A label of 48 characters or more gets no padding, but the " <" still separates it from the
    // value.
    OsCfgReportPadded(a_out, a_szLabel, OS_CFG_REPORT_VALUEWIDTH, ' ');
    OsCfgReportText(a_out, " <");
    OsCfgReportText(a_out, a_szValue);
    OsCfgReportText(a_out, ">\r\n");
}

// ---- the sections ----

void OsCfgReportEnvironment(OsCfgReportOut& a_out)
{
    OsCfgReportText(a_out,
                    "\r\n*** Environmentals ***************************************\r\n\r\n");
    // The environment may grow between measuring and copying: measure again and retry.
    char* pszCopy = nullptr;
    // The first call asks only for the size; the second copies and reports the size it needs. If
    // 3000 bytes were measured and the copy now needs 3050, the block is freed and the next try
    // measures again. A failed allocation also uses up one of the four tries, and the loop ends
    // with the pointer still null if none succeeds.
    for (int32_t lTry = 0; lTry < 4 && pszCopy == nullptr; ++lTry)
    {
        const size_t sizeCopy = OsPlatEnvSnapshot(nullptr, 0);
        pszCopy = static_cast<char*>(OsPlatMemHeapAlloc(sizeCopy));
        if (pszCopy != nullptr && OsPlatEnvSnapshot(pszCopy, sizeCopy) > sizeCopy)
        {
            OsPlatMemHeapFree(pszCopy);
            pszCopy = nullptr;
        }
    }
    if (pszCopy == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "OsMemAlloc failed...");
        // With the flag set, the sections that follow add nothing, and OsCfgReport deletes the
        // temporary file and returns OS_STS_FAIL.
        a_out.bFailed = true;
        return;
    }
    // The block is a run of terminated strings closed by an empty one: "A=1", "B=2", "" gives two
    // lines. The step of length plus one passes over each terminator.
    for (const char* psz = pszCopy; *psz != '\0'; psz += std::strlen(psz) + 1)
    {
        OsCfgReportText(a_out, psz);
        OsCfgReportText(a_out, "\r\n");
    }
    OsPlatMemHeapFree(pszCopy);
}

// Selects both the OsCfgInfo function that reads an item and the format that prints it. LOAD is
// read like NUMBER but printed as unsigned.
enum EOSCFGREPORTKIND : int32_t
{
    OS_CFGREPORTKIND_TEXT,
    OS_CFGREPORTKIND_NUMBER64,
    OS_CFGREPORTKIND_LOAD,
    OS_CFGREPORTKIND_NUMBER,
    OS_CFGREPORTKIND_FLAG
};

struct OsCfgReportInfoRow
{
    EOSCFGINFO eoscfginfo;
    const char* szLabel;
    EOSCFGREPORTKIND eoskind;
};

// The enumerator and its printed label come from the same token, so they cannot drift apart. The
// kind is still chosen by hand and must suit the item.
#define OS_CFG_REPORT_INFO(e, kind)                                                                \
    {                                                                                              \
        OS_CFGINFO_##e, "OS_CFGINFO_" #e, OS_CFGREPORTKIND_##kind                                  \
    }

// The order of the rows is the order of the lines in the report.
const OsCfgReportInfoRow c_aoscfgreportinforow[] = {
    OS_CFG_REPORT_INFO(OS_BUILDSTRING, TEXT), OS_CFG_REPORT_INFO(OS_NAMESTRING, TEXT),
    OS_CFG_REPORT_INFO(OS_VERSIONSTRING, TEXT), OS_CFG_REPORT_INFO(OS_KERNELVERSIONSTRING, TEXT),
    OS_CFG_REPORT_INFO(MEM_TOTALPHYSICAL, NUMBER64),
    OS_CFG_REPORT_INFO(MEM_AVAILABLEPHYSICAL, NUMBER64),
    OS_CFG_REPORT_INFO(MEM_TOTALVIRTUAL, NUMBER64),
    OS_CFG_REPORT_INFO(MEM_AVAILABLEVIRTUAL, NUMBER64),
    OS_CFG_REPORT_INFO(MEM_TOTALPAGEFILE, NUMBER64),
    OS_CFG_REPORT_INFO(MEM_AVAILABLEPAGEFILE, NUMBER64), OS_CFG_REPORT_INFO(MEM_LOAD, LOAD),
    OS_CFG_REPORT_INFO(CPU_CACHESIZE, NUMBER), OS_CFG_REPORT_INFO(CPU_FAMILY, NUMBER),
    OS_CFG_REPORT_INFO(CPU_IS_3DNOW, FLAG), OS_CFG_REPORT_INFO(CPU_IS_FPU, FLAG),
    OS_CFG_REPORT_INFO(CPU_IS_HYPERTHREADING, FLAG), OS_CFG_REPORT_INFO(CPU_IS_MMX, FLAG),
    OS_CFG_REPORT_INFO(CPU_IS_POPCNT, FLAG), OS_CFG_REPORT_INFO(CPU_IS_SSE, FLAG),
    OS_CFG_REPORT_INFO(CPU_IS_SSE2, FLAG), OS_CFG_REPORT_INFO(CPU_IS_SSE3, FLAG),
    OS_CFG_REPORT_INFO(CPU_IS_SSE41, FLAG), OS_CFG_REPORT_INFO(CPU_IS_SSE42, FLAG),
    OS_CFG_REPORT_INFO(CPU_IS_SSE4A, FLAG), OS_CFG_REPORT_INFO(CPU_LEVEL, NUMBER),
    OS_CFG_REPORT_INFO(CPU_MACHINEBITS, NUMBER), OS_CFG_REPORT_INFO(CPU_MHZ, NUMBER),
    OS_CFG_REPORT_INFO(CPU_MODEL, NUMBER), OS_CFG_REPORT_INFO(CPU_MODELSTRING, TEXT),
    OS_CFG_REPORT_INFO(CPU_PROCESSBITS, NUMBER), OS_CFG_REPORT_INFO(CPU_STEPPING, NUMBER),
    OS_CFG_REPORT_INFO(CPU_TOTAL, NUMBER), OS_CFG_REPORT_INFO(CPU_VENDORSTRING, TEXT),
    // The operating system once more at the end.
    OS_CFG_REPORT_INFO(OS_BUILDSTRING, TEXT), OS_CFG_REPORT_INFO(OS_NAMESTRING, TEXT),
    OS_CFG_REPORT_INFO(OS_VERSIONSTRING, TEXT), OS_CFG_REPORT_INFO(OS_KERNELVERSIONSTRING, TEXT)};

#undef OS_CFG_REPORT_INFO

void OsCfgReportInfo(OsCfgReportOut& a_out)
{
    OsCfgReportText(a_out,
                    "\r\n*** CFG Info *********************************************\r\n\r\n");
    for (const OsCfgReportInfoRow& row : c_aoscfgreportinforow)
    {
        OsCfgReportPadded(a_out, row.szLabel, OS_CFG_REPORT_INFOWIDTH, '.');
        // There is no default case, so a new kind needs its own case here; without one its rows
        // would show a label and dots but no value.
        switch (row.eoskind)
        {
        case OS_CFGREPORTKIND_TEXT:
            OsCfgReportText(a_out, OsCfgInfoText(row.eoscfginfo, 0));
            break;
        case OS_CFGREPORTKIND_NUMBER64:
            // The cast makes the argument match "%llu" also on platforms where the 64-bit type is
            // a plain long.
            OsCfgReportFormat(
                a_out, "%llu",
                static_cast<unsigned long long>(OsCfgInfoNumber64(row.eoscfginfo, 0)));
            break;
        case OS_CFGREPORTKIND_LOAD:
            OsCfgReportFormat(a_out, "%u",
                              static_cast<uint32_t>(OsCfgInfoNumber(row.eoscfginfo, 0)));
            break;
        case OS_CFGREPORTKIND_NUMBER:
            OsCfgReportFormat(a_out, "%d", OsCfgInfoNumber(row.eoscfginfo, 0));
            break;
        case OS_CFGREPORTKIND_FLAG:
            OsCfgReportFormat(a_out, "%d", OsCfgInfoFlag(row.eoscfginfo, 0));
            break;
        }
        OsCfgReportText(a_out, "\r\n");
    }
}

// The report's label of a built-in tag: its name in the list, as the enumerator is spelled.
const char* OsCfgReportTagLabel(int32_t a_lTag)
{
    struct OsCfgTagLabel
    {
        int32_t lNumber;
        const char* szLabel;
    };
// Expands the tag list into number and label pairs. The label is built from the enumerator, and
// the list's own name for the tag is not used, so a tag added to the list appears here without
// further work.
#define OS_CFG_REPORT_TAGLABEL(e, name, number) {(number), "OS_CFGTAG_" #e},
    static const OsCfgTagLabel s_aoscfgtaglabel[] = {OS_CFGTAG_LIST(OS_CFG_REPORT_TAGLABEL)};
#undef OS_CFG_REPORT_TAGLABEL
    for (const OsCfgTagLabel& label : s_aoscfgtaglabel)
    {
        if (label.lNumber == a_lTag)
        {
            return label.szLabel;
        }
    }
    // Empty and not null, because the caller pads the label and takes its length. A number missing
    // from the list then shows as a blank label column before its value.
    return "";
}

// The name of a host's section or tag, or null when its table has none for the number.
const char* OsCfgReportDynamicName(const OsCfgTableEntry* a_pTable, int32_t a_lNumber)
{
    // The table ends at the entry whose name is null, so that entry must be present, and the table
    // pointer itself must not be null. If a number occurs twice, the first entry gives the name.
    for (const OsCfgTableEntry* pentry = a_pTable; pentry->szName != nullptr; ++pentry)
    {
        if (pentry->lNumber == a_lNumber)
        {
            return pentry->szName;
        }
    }
    return nullptr;
}

// Walks fixed ranges of tag numbers and not the values that are set, so tags without a value are
// listed too.
void OsCfgReportStore(OsCfgReportOut& a_out, const COsCfgImpl& a_impl)
{
    OsCfgReportText(a_out, "\r\n*** OS Library Items *************************************\r\n");
    OsCfgReportText(a_out, "\r\nOS_CFGSECTION_MAIN\r\n");
    char szLabel[OS_NUMBER_SIZE];
    for (int32_t lTag = 1; lTag <= OS_CFG_REPORT_MAINTAGS; ++lTag)
    {
        const char* szName = OsCfgTagName(lTag);
        if (szName == nullptr)
        {
            // A number without a name is shown in hexadecimal: tag 12 becomes "0x00000c". The
            // label buffer is reused on each pass, which works because OsCfgReportValue copies the
            // text out before the next one.
            SStrPrintf(szLabel, sizeof(szLabel), "0x%06x", static_cast<uint32_t>(lTag));
            szName = szLabel;
        }
        OsCfgReportValue(a_out, szName, a_impl.GetValue(OS_CFGSECTION_MAIN, lTag));
    }
    OsCfgReportText(a_out, "\r\nOS_CFGSECTION_SUPPORTEDSIZES\r\n");
    // Relies on the tags from N0 to N50 being consecutive, since the printed number is the
    // distance from N0: OS_CFGTAG_N0 + 7 gives "N07".
    for (int32_t lTag = OS_CFGTAG_N0; lTag <= OS_CFGTAG_N50; ++lTag)
    {
        SStrPrintf(szLabel, sizeof(szLabel), "N%02d", lTag - OS_CFGTAG_N0);
        OsCfgReportValue(a_out, szLabel, a_impl.GetValue(OS_CFGSECTION_SUPPORTEDSIZES, lTag));
    }
    OsCfgReportText(a_out, "\r\nOS_CFGSECTION_TRQ_ALL\r\n");
    // Steps through every number between the two ends, so the range covers whatever tags the list
    // places there, and the labels are looked up one by one.
    for (int32_t lTag = OS_CFGTAG_JPEGQUANTIZATION_Y_00;
         lTag <= OS_CFGTAG_JPEGQUANTIZATION_CBCR_100; ++lTag)
    {
        OsCfgReportValue(a_out, OsCfgReportTagLabel(lTag),
                         a_impl.GetValue(OS_CFGSECTION_TRQ_ALL, lTag));
    }
}

// Lists the host's own sections and tags, whose numbers lie above OS_CFG_DYNAMICBASE and whose
// names come from the tables held by the COsCfgImpl.
void OsCfgReportLocal(OsCfgReportOut& a_out, const COsCfgImpl& a_impl)
{
    if (a_impl.m_lDynamicSections == 0)
    {
        OsCfgReportText(a_out, "\r\n*** There are no local items ************************\r\n");
        return;
    }
    OsCfgReportText(a_out, "\r\n*** Local Items *************************************\r\n");
    char szLabel[OS_NUMBER_SIZE];
    // The base itself is skipped and the upper bound is exclusive: with m_lDynamicSections at 3,
    // the sections visited are base + 1 and base + 2. The tag loop below counts in the same way.
    for (int32_t lSection = OS_CFG_DYNAMICBASE + 1;
         lSection < OS_CFG_DYNAMICBASE + a_impl.m_lDynamicSections; ++lSection)
    {
        const char* szSection = OsCfgReportDynamicName(a_impl.m_pDynamicSections, lSection);
        if (szSection != nullptr)
        {
            OsCfgReportText(a_out, "\r\n[");
            OsCfgReportText(a_out, szSection);
            OsCfgReportText(a_out, "]\r\n");
        }
        else
        {
            // The number is shown without the base, so base + 2 reads "[0x000002]".
            OsCfgReportFormat(a_out, "\r\n[0x%06x]\r\n",
                              static_cast<uint32_t>(lSection - OS_CFG_DYNAMICBASE));
        }
        // Tags are not tied to a section, so each section lists the whole tag range, whether or
        // not a value is set there.
        for (int32_t lTag = OS_CFG_DYNAMICBASE + 1;
             lTag < OS_CFG_DYNAMICBASE + a_impl.m_lDynamicTags; ++lTag)
        {
            // The table is searched with the full number, base included; only the fallback label
            // takes the base off.
            const char* szTag = OsCfgReportDynamicName(a_impl.m_pDynamicTags, lTag);
            if (szTag == nullptr)
            {
                SStrPrintf(szLabel, sizeof(szLabel), "0x%06x",
                           static_cast<uint32_t>(lTag - OS_CFG_DYNAMICBASE));
                szTag = szLabel;
            }
            OsCfgReportValue(a_out, szTag, a_impl.GetValue(lSection, lTag));
        }
    }
}

// One field: its name padded to the width, " = <", the value and ">"; or a separator line.
// With a_bFirstLine only the value's first line shows.
void OsCfgReportField(OsCfgReportOut& a_out, const char* a_szName, const char* a_szValue,
                      bool a_bFirstLine)
{
    // A null name marks a separator row; its value is not looked at.
    if (a_szName == nullptr)
    {
        OsCfgReportText(a_out, "---\r\n");
        return;
    }
    OsCfgReportPadded(a_out, a_szName, OS_CFG_REPORT_FIELDWIDTH, ' ');
    OsCfgReportText(a_out, " = <");
    // A null value prints as "<>" here, unlike in OsCfgReportText, where it would read "(null)".
    const char* szValue = a_szValue != nullptr ? a_szValue : "";
    // The length stops before the first CR or LF: "a=1\r\nb=2" shows as "a=1". A value without a
    // line break is shown whole, because strcspn then returns the full length.
    OsCfgReportAdd(a_out, szValue,
                   a_bFirstLine ? std::strcspn(szValue, "\r\n") : std::strlen(szValue));
    OsCfgReportText(a_out, ">\r\n");
}

// Prints the members directly, not through GetValue, so it shows what the object holds even where
// the store has a different value for the matching tag.
void OsCfgReportDirectories(OsCfgReportOut& a_out, const COsCfgImpl& a_impl)
{
    OsCfgReportText(a_out, "\r\n*** Directories *************************************\r\n\r\n");
    struct OsCfgReportFieldRow
    {
        const char* szName; // null: a separator line
        const char* szValue;
        bool bFirstLine;
    };
// Prints the member under its own name, so renaming a member also changes the report's text.
#define OS_CFG_FIELD(m)                                                                            \
    {                                                                                              \
#m, a_impl.m, false                                                                        \
    }
    // Built anew on each call and not static, because the rows point into this COsCfgImpl; a
    // static table would keep the pointers of the first object. m_szFileData has a hand-written
    // row so that only its first line is shown.
    const OsCfgReportFieldRow aoscfgreportfieldrow[] = {
        {nullptr, nullptr, false},
        OS_CFG_FIELD(m_szSystemDirectory),
        OS_CFG_FIELD(m_szHomeDirectory),
        OS_CFG_FIELD(m_szLibraryPath),
        {nullptr, nullptr, false},
        OS_CFG_FIELD(m_szSharedRootWriteableDirectory),
        OS_CFG_FIELD(m_szSharedRootCommonDirectory),
        OS_CFG_FIELD(m_szSharedUserRootDirectory),
        OS_CFG_FIELD(m_szSharedCommonDirectory),
        OS_CFG_FIELD(m_szSharedDeviceDirectory),
        OS_CFG_FIELD(m_szSharedUserDirectory),
        {nullptr, nullptr, false},
        OS_CFG_FIELD(m_szRootWriteableDirectory),
        OS_CFG_FIELD(m_szRootCommonDirectory),
        OS_CFG_FIELD(m_szUserRootDirectory),
        OS_CFG_FIELD(m_szCommonDirectory),
        OS_CFG_FIELD(m_szUserDirectory),
        OS_CFG_FIELD(m_szDriverDirectory),
        OS_CFG_FIELD(m_szLogDirectory),
        OS_CFG_FIELD(m_szFwDirectory),
        OS_CFG_FIELD(m_szMantaDirectory),
        OS_CFG_FIELD(m_szUiDirectory),
        OS_CFG_FIELD(m_szTmpDirectory),
        {nullptr, nullptr, false},
        OS_CFG_FIELD(m_szSimulatorFilename),
        {nullptr, nullptr, false},
        OS_CFG_FIELD(m_szConfigFilenameConstIni),
        OS_CFG_FIELD(m_szConfigFilename),
        OS_CFG_FIELD(m_szSharedConfigFilenameConstIni),
        OS_CFG_FIELD(m_szSharedConfigFilename),
        OS_CFG_FIELD(m_szLogFilename),
        OS_CFG_FIELD(m_szGuiFilename),
        {nullptr, nullptr, false},
        OS_CFG_FIELD(m_szDesktopDirectory),
        OS_CFG_FIELD(m_szSharedDesktopDirectory),
        OS_CFG_FIELD(m_szMultimediaDirectory),
        OS_CFG_FIELD(m_szVirtualizedDirectory),
        {nullptr, nullptr, false},
        OS_CFG_FIELD(m_szApplication),
        {nullptr, nullptr, false},
        OS_CFG_FIELD(m_szFudge),
        OS_CFG_FIELD(m_szRootDirectory),
        OS_CFG_FIELD(m_szModelDirectory),
        OS_CFG_FIELD(m_szModelDirectoryReal),
        OS_CFG_FIELD(m_szProgramFileName),
        OS_CFG_FIELD(m_szLibraryName),
        OS_CFG_FIELD(m_szLogTimeStamp),
        {nullptr, nullptr, false},
        OS_CFG_FIELD(m_szTmp),
        {"m_szFileData", a_impl.m_szFileData, true},
        OS_CFG_FIELD(m_szUnitsBehavior),
        {nullptr, nullptr, false},
        OS_CFG_FIELD(m_szLogDebug),
        OS_CFG_FIELD(m_szLogFilter),
        OS_CFG_FIELD(m_szDebugDisplayLength),
        OS_CFG_FIELD(m_szForceSocketMonitorTimeout),
        OS_CFG_FIELD(m_szForceUsbMonitorTimeout),
        OS_CFG_FIELD(m_szUiTimeout),
        {nullptr, nullptr, false},
        OS_CFG_FIELD(m_szCompanyName),
        OS_CFG_FIELD(m_szCompanyNameShort),
        OS_CFG_FIELD(m_szCopyright),
        OS_CFG_FIELD(m_szProductFamily),
        OS_CFG_FIELD(m_szProductName),
        {nullptr, nullptr, false}};
#undef OS_CFG_FIELD
    for (const OsCfgReportFieldRow& row : aoscfgreportfieldrow)
    {
        OsCfgReportField(a_out, row.szName, row.szValue, row.bFirstLine);
    }
}

// The value of a tag of section 1 when it is set, else the member it comes from: during the
// first directory setup the tags do not point to the members yet.
const char* OsCfgReportSetting(const COsCfgImpl& a_impl, int32_t a_lTag, const char* a_szMember)
{
    const char* szValue = a_impl.GetValue(OS_CFGSECTION_MAIN, a_lTag);
    return szValue[0] != '\0' ? szValue : a_szMember;
}

// The report file's name; false when there is no directory or the name does not fit.
bool OsCfgReportFilename(const COsCfgImpl& a_impl, const char* a_szDirectory, char* a_szFilename,
                         size_t a_sizeFilename)
{
    char szOsCfgDir[OS_CFG_REPORTDIR_SIZE];
    // An empty result means that no other directory was asked for, and the caller's directory
    // stays in use.
    if (GetEnv("TRQ_OSCFGDIR", nullptr, sizeof(szOsCfgDir), szOsCfgDir, false) != OS_STS_SUCCESS)
    {
        return false;
    }
    char szName[OS_PATH_SIZE];
    if (szOsCfgDir[0] != '\0')
    {
        // In the directory from the environment, the name carries the time, so reports made at
        // different times stay side by side.
        OsTimeRecord timerecord = {};
        char szTime[OS_TIME_TEXT_SIZE];
        if (OsTimeGetSystem(&timerecord) != OS_STS_SUCCESS ||
            OsTimeToString(&timerecord, szTime, sizeof(szTime)) != OS_STS_SUCCESS ||
            SStrPrintf(szName, sizeof(szName), "trqoscfg_%s.txt", szTime) < 0)
        {
            return false;
        }
        // The environment wins even over a directory that was passed explicitly to OsCfgReport.
        a_szDirectory = szOsCfgDir;
    }
    else if (a_impl.IsUtility())
    {
        // A utility's report is named after the model directory, which keeps the reports of
        // different models apart; a second report for the same model replaces the first.
        const char* szModel =
            OsCfgReportSetting(a_impl, OS_CFGTAG_MODELDIRECTORYREAL, a_impl.m_szModelDirectoryReal);
        if (SStrPrintf(szName, sizeof(szName), "trqoscfg_%s.txt", szModel) < 0)
        {
            return false;
        }
    }
    else
    {
        // The name is fixed, so each new report replaces the previous one in that directory.
        SStrCpy(szName, sizeof(szName), "trqoscfg.txt");
    }
    // The directory's length is checked against the output buffer before the copy. Whether the
    // file name still fits behind it is left to OsFilePathAppend, whose status becomes the result.
    if (a_szDirectory[0] == '\0' ||
        SStrLen(a_szDirectory, static_cast<uint32_t>(a_sizeFilename)) < 0)
    {
        return false;
    }
    SStrCpy(a_szFilename, static_cast<uint32_t>(a_sizeFilename), a_szDirectory);
    return OsFilePathAppend(a_szFilename, a_sizeFilename, szName) == OS_STS_SUCCESS;
}

} // namespace

// Settles the directory and both file names, writes all sections into a temporary file and renames
// it to the final name. A failure before writing starts returns OS_STS_CREATEFAILED; one while
// writing, closing or renaming returns OS_STS_FAIL.
EOSSTS COsCfgImpl::OsCfgReport(const char* a_szDirectory)
{
    // No directory at all is refused: the report never lands at the file system's root.
    const char* szGiven = a_szDirectory != nullptr
                              ? a_szDirectory
                              : OsCfgReportSetting(*this, OS_CFGTAG_LOGDIRECTORY, m_szLogDirectory);
    char szDirectory[OS_PATH_SIZE];
    OsFilePathCopy(szDirectory, sizeof(szDirectory), szGiven);
    // Below the data root no level is created through a link, the root's own name included.
    const EOSSTS eossts = szDirectory[0] == '\0'
                              ? OS_STS_BADARG
                              : OsFileCreateDirectoryBelow(m_szRootWriteableDirectory, szDirectory);
    // A directory that is already there is the normal case from the second report on. An empty
    // path arrives here as OS_STS_BADARG and is reported as OS_STS_CREATEFAILED like other errors.
    if (eossts != OS_STS_SUCCESS && eossts != OS_STS_EXISTS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Error creating...<%s>", szGiven);
        return OS_STS_CREATEFAILED;
    }
    char szFilename[OS_PATH_SIZE];
    char szTemp[OS_PATH_SIZE];
    // The final name is worked out first: if that fails, OsFileTempName is not called and there is
    // no temporary file to remove.
    if (!OsCfgReportFilename(*this, szDirectory, szFilename, sizeof(szFilename)) ||
        OsFileTempName(szDirectory, szTemp, "trqoscfg", sizeof(szTemp)) != OS_STS_SUCCESS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Error creating...<%s>", szDirectory);
        return OS_STS_CREATEFAILED;
    }
    // The report holds the environment: it is written into a new file that only its owner may
    // read, which then replaces an older report whole.
    COsFile osfile;
    // Opens the file as an existing one, so OsFileTempName must already have created it and not
    // merely chosen a name.
    if (osfile.Open(szTemp, OS_FILEOPEN_EXISTING, OS_FILEACCESS_WRITE, OS_FILESHARE_NONE) !=
        OS_STS_SUCCESS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Error creating...<%s>", szFilename);
        OsFileDelete(szTemp, OS_FILETYPE_FILE, false);
        return OS_STS_CREATEFAILED;
    }
    // The buffer is left unset on purpose of sizeUsed, which starts at zero; the other members
    // must be set before the first section is written.
    OsCfgReportOut out;
    out.posfile = &osfile;
    out.sizeUsed = 0;
    out.bFailed = false;
    OsCfgReportEnvironment(out);
    OsCfgReportInfo(out);
    OsCfgReportStore(out, *this);
    OsCfgReportLocal(out, *this);
    OsCfgReportDirectories(out, *this);
    // Writes what is still buffered. Without it the end of the report, up to 4096 bytes, would be
    // missing.
    OsCfgReportFlush(out);
    // The file is closed also after a failed write, and before the rename, since some platforms
    // refuse to rename an open file. A failed close counts as a failed report because data may not
    // have reached the file.
    const bool bClosed = osfile.Close() == OS_STS_SUCCESS;
    // The order matters: the rename is tried only when all writing and the close went well, so a
    // failed or partial report does not replace an older one.
    if (out.bFailed || !bClosed || !OsPlatFileRename(szTemp, szFilename))
    {
        OSLOG(OS_LOGFLAG_ERROR, "Error writing...<%s>", szFilename);
        OsFileDelete(szTemp, OS_FILETYPE_FILE, false);
        return OS_STS_FAIL;
    }
    return OS_STS_SUCCESS;
}
