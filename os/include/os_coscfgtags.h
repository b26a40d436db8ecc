// Sections and tags of the configuration store. Each list below is the one place where names and
// numbers are written down: the name tables, the enumerations and the report labels are all
// expanded from it, in list order. Name lookups take the first match in that order.
#pragma once

#include <cstdint>

// X(ENUM, name, number): the sections. OS_CFGSECTION_ with ENUM appended is the enumerator and
// the section's label in the configuration report.
#define OS_CFGSECTION_LIST(X)                                                                      \
    X(MAIN, "dsIdentity", 1)                                                                       \
    X(BRAND, "Brand", 2)                                                                           \
    X(SIMULATION, "Simulation", 3)                                                                 \
    X(SUPPORTEDSIZES, "SupportedSizes", 4)                                                         \
    X(TRQ_ALL, "TRQ_ALL.DS", 5)

// The JPEG quantisation pair of one quality step: QQ with at least two digits for the enumerator,
// Q as written in the name.
#define OS_CFGTAG_JPEG(X, QQ, Q)                                                                   \
    X(JPEGQUANTIZATION_Y_##QQ, "JpegQuantization_Y_" #Q, 172 + (Q) / 5 * 2)                        \
    X(JPEGQUANTIZATION_CBCR_##QQ, "JpegQuantization_CbCr_" #Q, 173 + (Q) / 5 * 2)

// The supported sizes N0 to N50.
#define OS_CFGTAG_N(X, NUM) X(N##NUM, "N" #NUM, 214 + (NUM))

// X(ENUM, name, number): the 262 tags, valid in every section; OS_CFGTAG_ with ENUM appended is
// the enumerator (and the report's label of the JPEG tags). Numbers 62 and 171 have no name;
// DesktopDirectory names 6 (the shared desktop, 7, is reachable by number only).
#define OS_CFGTAG_LIST(X)                                                                          \
    X(HOMEDIRECTORY, "HomeDirectory", 1)                                                           \
    X(HOMENAME, "HomeName", 2)                                                                     \
    X(ROOTCOMMONDIRECTORY, "RootCommonDirectory", 3)                                               \
    X(ROOTCOMMONDIRECTORYSHARED, "RootCommonDirectoryShared", 4)                                   \
    X(SYSTEMDIRECTORY, "SystemDirectory", 22)                                                      \
    X(COMMONDIRECTORY, "CommonDirectory", 5)                                                       \
    X(DESKTOPDIRECTORY, "DesktopDirectory", 6)                                                     \
    X(SHAREDDESKTOPDIRECTORY, "DesktopDirectory", 7)                                               \
    X(TMPDIRECTORY, "TmpDirectory", 23)                                                            \
    X(USERDIRECTORY, "UserDirectory", 8)                                                           \
    X(DRIVERDIRECTORY, "DriverDirectory", 9)                                                       \
    X(USERROOTDIRECTORY, "UserRootDirectory", 13)                                                  \
    X(USERROOTDIRECTORYSHARED, "UserRootDirectoryShared", 14)                                      \
    X(DEVICEDIRECTORYSHARED, "DeviceDirectoryShared", 15)                                          \
    X(LOGDIRECTORY, "LogDirectory", 12)                                                            \
    X(ROOTPATH, "RootPath", 10)                                                                    \
    X(ROOTPATHSHARED, "RootPathShared", 11)                                                        \
    X(MODELDIRECTORY, "ModelDirectory", 16)                                                        \
    X(MODELDIRECTORYREAL, "ModelDirectoryReal", 17)                                                \
    X(MULTIMEDIADIRECTORY, "MultimediaDirectory", 18)                                              \
    X(LOCALLOWDIRECTORY, "LocalLowDirectory", 19)                                                  \
    X(DRIVERNAME, "DriverName", 20)                                                                \
    X(DRIVERPATH, "DriverPath", 21)                                                                \
    X(PRETTYFAMILYNAME, "PrettyFamilyName", 24)                                                    \
    X(OSNAME, "OsName", 25)                                                                        \
    X(OSPLATFORM, "OsPlatform", 26)                                                                \
    X(OSVERSION, "OsVersion", 27)                                                                  \
    X(OSBUILD, "OsBuild", 28)                                                                      \
    X(DEFAULTLANGUAGE, "DefaultLanguage", 29)                                                      \
    X(CONST_INI, "CONST.INI", 30)                                                                  \
    X(CONST_INI_SHARED, "CONST.INI.SHARED", 31)                                                    \
    X(TRQ_LOG, "TRQ.LOG", 32)                                                                      \
    X(SETUP001_INI, "SETUP001.INI", 33)                                                            \
    X(RAMSCAN_TXT, "RAMSCAN.TXT", 34)                                                              \
    X(DEBUG, "Debug", 35)                                                                          \
    X(DEBUGFILTER, "DebugFilter", 36)                                                              \
    X(DEBUGREQUEST, "DebugRequest", 37)                                                            \
    X(DEBUGDISPLAYLENGTH, "DebugDisplayLength", 38)                                                \
    X(SIMFLATBED, "simflatbed", 39)                                                                \
    X(SIMMODEL, "simmodel", 40)                                                                    \
    X(SIMULATION, "simulation", 41)                                                                \
    X(SIMPRINTER, "simprinter", 42)                                                                \
    X(SIMPRINTERHIRES, "simprinterhires", 43)                                                      \
    X(SIMIASUPPORTED, "simiasupported", 44)                                                        \
    X(SIMBACKGROUNDWHITE, "simbackgroundwhite", 45)                                                \
    X(SIMADDBORDER, "simaddborder", 46)                                                            \
    X(SIMALLOWSMALLERBWRES, "simallowsmallerbwres", 47)                                            \
    X(VERSION_MAJORNUM, "Version.MajorNum", 48)                                                    \
    X(VERSION_MINORNUM, "Version.MinorNum", 49)                                                    \
    X(VERSION_PATCHNUM, "Version.PatchNum", 50)                                                    \
    X(VERSION_BUILDNUM, "Version.BuildNum", 51)                                                    \
    X(VERSION_DAY, "Version.Day", 52)                                                              \
    X(VERSION_MONTH, "Version.Month", 53)                                                          \
    X(VERSION_YEAR, "Version.Year", 54)                                                            \
    X(VERSION_INFO, "Version.Info", 55)                                                            \
    X(MANUFACTURER, "Manufacturer", 56)                                                            \
    X(ZEDUVORIVVERSION, "ZeduVorivVersion", 57)                                                    \
    X(MANTA_LOGDEBUG, "MANTA_LOGDEBUG", 58)                                                        \
    X(MANTA_LOGFILTER, "MANTA_LOGFILTER", 59)                                                      \
    X(MANTA_LOGFLUSH, "MANTA_LOGFLUSH", 60)                                                        \
    X(MANTA_LOGPATH, "MANTA_LOGPATH", 61)                                                          \
    X(LOGBACKUP, "LogBackup", 63)                                                                  \
    X(APPLICATIONWHQL, "ApplicationWhql", 154)                                                     \
    X(APPLICATIONSCANTWAIN, "ApplicationScanTwain", 161)                                           \
    X(APPLICATIONQUICKPRESS, "ApplicationQuickpress", 162)                                         \
    X(EVENTSSAVED, "EventsSaved", 64)                                                              \
    X(EVENTSFILENAME, "EventsFilename", 65)                                                        \
    X(EVENTSLOGPATH, "EventsLogpath", 66)                                                          \
    X(EVENTSRELATIVETIME, "EventsRelativeTime", 67)                                                \
    X(FIRMWAREDIRECTORY, "FirmwareDirectory", 68)                                                  \
    X(FIRMWAREFILENAME, "FirmwareFilename", 69)                                                    \
    X(FIXTWBOOL, "FixTwBool", 70)                                                                  \
    X(MAGIC, "Magic", 78)                                                                          \
    X(OLDPOLARITY, "OldPolarity", 79)                                                              \
    X(ORIENTATION, "Orientation", 80)                                                              \
    X(SKIPIAVALIDATION, "SkipIAValidation", 134)                                                   \
    X(FORCESKIPUSBSTRINGS, "ForceSkipUsbStrings", 135)                                             \
    X(UNDEFINEDIMAGESIZE, "UndefinedImageSize", 81)                                                \
    X(FORCEACCESS, "ForceAccess", 82)                                                              \
    X(FORCEALLOWCRASH, "ForceAllowCrash", 83)                                                      \
    X(FORCEALLOWREARONLY, "ForceAllowRearOnly", 84)                                                \
    X(FORCEAUTOSCANTRUE, "ForceAutoScanTrue", 85)                                                  \
    X(FORCECOMPRESSION, "ForceCompression", 86)                                                    \
    X(FORCEDELAYADFFORFLATBED, "ForceDelayAdfForFlatbed", 87)                                      \
    X(FORCEDESKTOP, "ForceDesktop", 88)                                                            \
    X(FORCEDEVICEFILENAME, "ForceDeviceFilename", 89)                                              \
    X(FORCEDEVICESELECT, "ForceDeviceSelect", 90)                                                  \
    X(FORCEDISCONNECTPASS, "ForceDisconnectPass", 91)                                              \
    X(FORCEDISPLAYWARMUPPROGRESS, "ForceDisplayWarmupProgress", 92)                                \
    X(FORCEDOWNLOADCALLBACKS, "ForceDownloadCallBacks", 93)                                        \
    X(FORCEFEEDERLOADED, "ForceFeederLoaded", 94)                                                  \
    X(FORCEFILECHUNKSIZE, "ForceFileChunkSize", 95)                                                \
    X(FORCEFILECREATIONMASK, "ForceFileCreationMask", 96)                                          \
    X(FORCEGUI, "ForceGUI", 71)                                                                    \
    X(FORCEGUIMODAL, "ForceGuiModal", 72)                                                          \
    X(FORCEGUISOCKETS, "ForceGuiSockets", 73)                                                      \
    X(FORCEMANTACALL, "ForceMantaCall", 97)                                                        \
    X(FORCEMANTAOFF, "ForceMantaOff", 98)                                                          \
    X(FORCEIMAGECACHEMEMORY, "ForceImageCacheMemory", 74)                                          \
    X(FORCEIMAGECACHESIZE, "ForceImageCacheSize", 75)                                              \
    X(FORCEIMAGEDUMP, "ForceImageDump", 99)                                                        \
    X(FORCEIMAGEDUMP2, "ForceImageDump2", 100)                                                     \
    X(FORCEINQUIRYPRODUCT, "ForceInquiryProduct", 76)                                              \
    X(FORCEINQUIRYVENDOR, "ForceInquiryVendor", 77)                                                \
    X(FORCELANGUAGE, "ForceLanguage", 101)                                                         \
    X(FORCEQUARNELMAXMEMORY, "ForceQuarnelMaxMemory", 102)                                         \
    X(FORCEMAXCHUNKUSB, "ForceMaxChunkUsb", 103)                                                   \
    X(FORCEMAXCHUNKSOCKET, "ForceMaxChunkSocket", 104)                                             \
    X(FORCEMAXCHUNK1394, "ForceMaxChunk1394", 105)                                                 \
    X(FORCEMAXMSG, "ForceMaxMsg", 106)                                                             \
    X(FORCEMEMORYALLOCATEHEIGHT, "ForceMemoryAllocateHeight", 107)                                 \
    X(FORCEMEMORYMAP, "ForceMemoryMap", 108)                                                       \
    X(FORCEMEMSETACCESS, "ForceMemSetAccess", 109)                                                 \
    X(FORCEMODELNAME, "ForceModelName", 110)                                                       \
    X(FORCEMODELNUMBER, "ForceModelNumber", 111)                                                   \
    X(FORCENETRETRY, "ForceNetRetry", 112)                                                         \
    X(FORCENETTIMEOUTCOMMAND, "ForceNetTimeoutCommand", 113)                                       \
    X(FORCENETTIMEOUTIMAGEFIRSTCCD, "ForceNetTimeoutImageFirstCcd", 114)                           \
    X(FORCENETTIMEOUTIMAGEFIRSTCIS, "ForceNetTimeoutImageFirstCis", 115)                           \
    X(FORCENETTIMEOUTIMAGENEXT, "ForceNetTimeoutImageNext", 116)                                   \
    X(FORCEFJORDSTREAM, "ForceFjordStream", 117)                                                   \
    X(FORCEOPENUSB16K, "ForceOpenUsb16K", 118)                                                     \
    X(FORCEPAUSETIMEOUT, "ForcePauseTimeout", 119)                                                 \
    X(FORCEPLAYSOUND, "ForcePlaySound", 120)                                                       \
    X(FORCEPORTDATA, "ForcePortData", 121)                                                         \
    X(FORCEPORTGUI, "ForcePortGui", 122)                                                           \
    X(FORCEPORTNEGOTIATE, "ForcePortNegotiate", 123)                                               \
    X(FORCEPORTTWAIN, "ForcePortTwain", 124)                                                       \
    X(FORCEPRODUCTNAME, "ForceProductName", 125)                                                   \
    X(FORCEPROGRAMNAME, "ForceProgramName", 126)                                                   \
    X(FORCERAWTIFFFILES, "ForceRawTiffFiles", 127)                                                 \
    X(FORCEREGISTRYNOTIFICATIONRETRY, "ForceRegistryNotificationRetry", 128)                       \
    X(FORCEREMEMBERPAGECOUNT, "ForceRememberPageCount", 129)                                       \
    X(FORCEREPEATPLATEN, "ForceRepeatPlaten", 130)                                                 \
    X(FORCESETUP001, "ForceSetup001", 131)                                                         \
    X(FORCESHOWUI, "ForceShowUi", 132)                                                             \
    X(FORCESIMULATEPATTERN, "ForceSimulatePattern", 133)                                           \
    X(FORCESOCKETMONITORTIMEOUT, "ForceSocketMonitorTimeout", 136)                                 \
    X(FORCESTARTDELAY, "ForceStartDelay", 137)                                                     \
    X(FORCETHREADAFFINITY, "ForceThreadAffinity", 138)                                             \
    X(FORCETIFFVERSION, "ForceTiffVersion", 139)                                                   \
    X(FORCEUNITSBEHAVIOR, "ForceUnitsBehavior", 140)                                               \
    X(FORCEUNITSINCHES, "ForceUnitsInches", 141)                                                   \
    X(FORCEUSBMONITORTIMEOUT, "ForceUsbMonitorTimeout", 142)                                       \
    X(FORCEUSBPIPEBULKIN, "ForceUsbPipeBulkIn", 143)                                               \
    X(FORCEUSBPIPEBULKOUT, "ForceUsbPipeBulkOut", 144)                                             \
    X(FORCEUSBPIPEINTERRUPT, "ForceUsbPipeInterrupt", 145)                                         \
    X(FORCEUSBWIRE, "ForceUsbWire", 146)                                                           \
    X(FORCEVERSION, "ForceVersion", 147)                                                           \
    X(FORCEMEASUREMENT, "ForceMeasurement", 148)                                                   \
    OS_CFGTAG_JPEG(X, 00, 0)                                                                       \
    OS_CFGTAG_JPEG(X, 05, 5)                                                                       \
    OS_CFGTAG_JPEG(X, 10, 10)                                                                      \
    OS_CFGTAG_JPEG(X, 15, 15)                                                                      \
    OS_CFGTAG_JPEG(X, 20, 20)                                                                      \
    OS_CFGTAG_JPEG(X, 25, 25)                                                                      \
    OS_CFGTAG_JPEG(X, 30, 30)                                                                      \
    OS_CFGTAG_JPEG(X, 35, 35)                                                                      \
    OS_CFGTAG_JPEG(X, 40, 40)                                                                      \
    OS_CFGTAG_JPEG(X, 45, 45)                                                                      \
    OS_CFGTAG_JPEG(X, 50, 50)                                                                      \
    OS_CFGTAG_JPEG(X, 55, 55)                                                                      \
    OS_CFGTAG_JPEG(X, 60, 60)                                                                      \
    OS_CFGTAG_JPEG(X, 65, 65)                                                                      \
    OS_CFGTAG_JPEG(X, 70, 70)                                                                      \
    OS_CFGTAG_JPEG(X, 75, 75)                                                                      \
    OS_CFGTAG_JPEG(X, 80, 80)                                                                      \
    OS_CFGTAG_JPEG(X, 85, 85)                                                                      \
    OS_CFGTAG_JPEG(X, 90, 90)                                                                      \
    OS_CFGTAG_JPEG(X, 95, 95)                                                                      \
    OS_CFGTAG_JPEG(X, 100, 100)                                                                    \
    OS_CFGTAG_N(X, 0)                                                                              \
    OS_CFGTAG_N(X, 1) OS_CFGTAG_N(X, 2) OS_CFGTAG_N(X, 3) OS_CFGTAG_N(X, 4) OS_CFGTAG_N(           \
        X, 5) OS_CFGTAG_N(X, 6) OS_CFGTAG_N(X, 7) OS_CFGTAG_N(X, 8) OS_CFGTAG_N(X, 9)              \
        OS_CFGTAG_N(X, 10) OS_CFGTAG_N(X, 11) OS_CFGTAG_N(X, 12) OS_CFGTAG_N(X, 13) OS_CFGTAG_N(   \
            X, 14) OS_CFGTAG_N(X, 15) OS_CFGTAG_N(X, 16) OS_CFGTAG_N(X, 17) OS_CFGTAG_N(X, 18)     \
            OS_CFGTAG_N(X, 19) OS_CFGTAG_N(X, 20) OS_CFGTAG_N(X, 21) OS_CFGTAG_N(                  \
                X, 22) OS_CFGTAG_N(X, 23) OS_CFGTAG_N(X, 24) OS_CFGTAG_N(X, 25) OS_CFGTAG_N(X, 26) \
                OS_CFGTAG_N(X, 27) OS_CFGTAG_N(X, 28) OS_CFGTAG_N(X, 29) OS_CFGTAG_N(X, 30)        \
                    OS_CFGTAG_N(X, 31) OS_CFGTAG_N(X, 32) OS_CFGTAG_N(X, 33) OS_CFGTAG_N(          \
                        X, 34) OS_CFGTAG_N(X, 35) OS_CFGTAG_N(X, 36) OS_CFGTAG_N(X, 37)            \
                        OS_CFGTAG_N(X, 38) OS_CFGTAG_N(X, 39) OS_CFGTAG_N(X, 40) OS_CFGTAG_N(      \
                            X, 41) OS_CFGTAG_N(X, 42) OS_CFGTAG_N(X, 43) OS_CFGTAG_N(X, 44)        \
                            OS_CFGTAG_N(X, 45) OS_CFGTAG_N(X, 46) OS_CFGTAG_N(X, 47) OS_CFGTAG_N(  \
                                X, 48) OS_CFGTAG_N(X, 49) OS_CFGTAG_N(X, 50) X(APPLICATION,        \
                                                                               "Application", 149) \
                                X(APPLICATIONTRQTST, "ApplicationTrqtst",                          \
                                  152) X(APPLICATIONMIRTH, "ApplicationMirth",                     \
                                         150) X(APPLICATIONIMAGING, "ApplicationImaging", 151)     \
                                    X(APPLICATIONPAGECHECK, "ApplicationPagecheck",                \
                                      153) X(APPLICATIONHALDEN, "ApplicationHalden",               \
                                             155) X(APPLICATIONPSP, "ApplicationPsp", 156)         \
                                        X(APPLICATIONRILLOW, "ApplicationRillow",                  \
                                          157) X(APPLICATIONNESTDESK, "ApplicationNestdesk", 158)  \
                                            X(APPLICATIONPHOTOSHOP, "ApplicationPhotoshop",        \
                                              159) X(APPLICATIONXSANE, "ApplicationXsane",         \
                                                     160) X(COMPANYNAME, "CompanyName", 163)       \
                                                X(COMPANYNAMESHORT, "CompanyNameShort",            \
                                                  164) X(COPYRIGHT, "Copyright", 165)              \
                                                    X(PRODUCTFAMILY, "ProductFamily", 166)         \
                                                        X(PRODUCTNAME, "ProductName", 167)         \
                                                            X(URLCOMPANY, "UrlCompany", 168)       \
                                                                X(URLSUPPORT, "UrlSupport", 169)   \
                                                                    X(MACMFGIDENTITY,              \
                                                                      "MacMfgIdentity", 170)

// The fixed int32_t base lets a variable of this type hold any 32-bit number, so a host's section
// numbers from 1001 can be cast to it although they have no enumerator here. The enum is unscoped,
// so its values pass without a cast to the int32_t section parameters of COsCfg::GetValue and
// SetValue. Unscoped names also land in the surrounding scope, and the prefix keeps them apart:
// SIMULATION is in both lists and becomes OS_CFGSECTION_SIMULATION (3) here and
// OS_CFGTAG_SIMULATION (41) below. No section is numbered 0, which leaves 0 free as the "not
// found" answer of OsCfgSectionNumber.
enum EOSCFGSECTION : int32_t
{
// Every macro handed to a list must take the same three arguments, so name is accepted here
// although an enumerator has no use for the text. Because e is an operand of ##, the preprocessor
// pastes it as written and does not expand it first; a build that defines a macro with the same
// spelling as a row's ENUM word therefore does not change the enumerator. The comma at the end
// belongs to the macro, since the rows in the list have no separator of their own, and C++ allows
// the one left after the last enumerator.
#define OS_CFGSECTION_ENUM(e, name, number) OS_CFGSECTION_##e = (number),
    // The list macro receives the name of another macro and applies it to each row. The first row,
    // X(MAIN, "dsIdentity", 1), becomes OS_CFGSECTION_MAIN = (1), and the last one gives
    // OS_CFGSECTION_TRQ_ALL = (5). Each value comes from the row and not from its position, so
    // moving a row leaves the enumerators as they are and changes only the table order and with it
    // the first match of a name lookup. The macro is undefined right after its use, so that it
    // does not leak into the files that include this header.
    OS_CFGSECTION_LIST(OS_CFGSECTION_ENUM)
#undef OS_CFGSECTION_ENUM
};

// The values run from 1 to 264, and 264 (N50) is also OS_CFG_TAGS in os_coscfg.h, so a new tag
// with a higher number has to be weighed against that limit as well. A repeated ENUM word stops
// the build, but a repeated number does not: C++ lets two enumerators share a value, and both
// would then address the same setting. Check a new number against the whole list, because the rows
// are not sorted by number; SYSTEMDIRECTORY (22), for example, stands between 4 and 5.
enum EOSCFGTAG : int32_t
{
// The parentheses matter more here than for the sections, because some rows pass an expression and
// not a plain number: N7 arrives as 214 + (7) and becomes OS_CFGTAG_N7 = (221). The pasting also
// protects short, common words such as DEBUG. If a build defines DEBUG as 1, the row still gives
// OS_CFGTAG_DEBUG = (35), since an operand of ## is not expanded beforehand. A macro that used e
// without # or ## would lose that protection and see the 1 instead.
#define OS_CFGTAG_ENUM(e, name, number) OS_CFGTAG_##e = (number),
    // The helper rows unfold here too. OS_CFGTAG_JPEG with 75 gives 75 / 5 * 2 = 30, worked from
    // left to right in integers, so the Y tag is 172 + 30 = 202 and the CbCr tag 203. A step must
    // be a multiple of 5: 7 / 5 * 2 is 2, which would land on the numbers of step 5 (174 and 175).
    // The range is also full at its upper end. Step 100 takes 212 and 213, and N0 starts at 214,
    // so a step 105 would collide with N0 and N1.
    OS_CFGTAG_LIST(OS_CFGTAG_ENUM)
#undef OS_CFGTAG_ENUM
    // The tag without a name that holds the user interface's timeout.
    OS_CFGTAG_UITIMEOUT = 62
};

// One entry of a section or tag table: a name and its number. The built-in tables end with a
// null name and number 0; a host's own tables (numbers from 1001) end with a null name and 1000.
struct OsCfgTableEntry
{
    // In the built-in tables this points to the string literal of the list row, which lives as
    // long as the program or library that contains it. The structure holds only the pointer and
    // frees nothing, so whoever supplies a host table must keep its texts alive for as long as the
    // table is in use. A null pointer is the end mark, so a loop over a table has to test the name
    // before it compares it. An empty text is not an end mark, as it is still a non-null pointer.
    const char* szName;
    // This is the number that the store's functions take, not the position of the entry in its
    // table. The number in an end entry belongs to no section or tag: 0 and 1000 are both outside
    // the numbers in use, since the built-in ones start at 1 and a host's at 1001. A search by
    // number should therefore stop at the null name before it looks at this field; otherwise a
    // search for 0 or 1000 would match the end entry and hand back its null name as if it were a
    // result.
    int32_t lNumber;
};

// Counts the rows of OS_CFGSECTION_LIST without the end entry, and has to be changed by hand
// together with the list, because nothing here derives it. With the value too small, an
// initialiser that holds all rows and the end entry has more elements than the declared array and
// does not compile. With the value too large, the compiler accepts it and fills the remaining
// entries with null names and zeros. It equals OS_CFG_SECTIONS because the sections are numbered 1
// to 5 without a gap and each has a name.
constexpr int32_t OS_CFG_SECTIONNAMES = 5;
// The sum behind it is 169 single rows (numbers 1 to 170 without 62), 42 JPEG rows (21 quality
// steps with two rows each) and 51 rows for N0 to N50, which makes 262. It is two less than the
// highest number, 264, because 62 and 171 have no row. Use it for the size of the name table only,
// never as the upper limit of a tag number: N49 (263) and N50 (264) are valid tags above it. A new
// quality step raises it by two, any other new row by one.
constexpr int32_t OS_CFG_TAGNAMES = 262;
// First number of a host's own sections and tags; a host's tables end with this number.
constexpr int32_t OS_CFG_DYNAMICBASE = 1000;

// The built-in tables, in list order, each with its end entry.
extern const OsCfgTableEntry s_aoscfgsection[OS_CFG_SECTIONNAMES + 1];
// The table has 263 entries, the last one being the end entry. An entry's index says nothing about
// its number, so going from a number to a name takes a search: index 0 holds number 1, index 4
// holds SystemDirectory with number 22, and index 5 holds CommonDirectory with number 5. The word
// extern is needed on these declarations because a const array at namespace scope is otherwise
// private to its source file; the file that defines the tables has to see this header, or repeat
// extern, for the others to link against them.
extern const OsCfgTableEntry s_aoscfgtag[OS_CFG_TAGNAMES + 1];

// Number of a section or tag name (compared ignoring case, first match), or 0.
int32_t OsCfgSectionNumber(const char* a_szName);
// No section is asked for, because a tag name means the same number in every section. The result 0
// can not be mistaken for a tag, as the lowest number is 1, so callers should test for it before
// they use the number. Names and numbers do not convert back and forth in every case:
// "DesktopDirectory" gives 6, its first row, while number 7 carries the same name, so turning 7
// into a name and back ends at 6. Tag 62 is never returned for a built-in name; code has to use
// OS_CFGTAG_UITIMEOUT for it.
int32_t OsCfgTagNumber(const char* a_szName);
// The first name of a tag number, or null when it has none.
const char* OsCfgTagName(int32_t a_lTag);
