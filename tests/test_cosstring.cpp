/*
 * Checks the bounded string functions for char and char16_t text: copying, appending, trimming,
 * formatting, searching, splitting, number conversion and reading lines from standard input. Much
 * of the checking is table-driven: a test walks an array of cases, calls the function under test
 * and compares the buffer and the returned value with the expected ones. Where a failure should be
 * reported, an OsTestLog is declared ahead of the failing call and then searched for the exact
 * message text. Many formatting cases take the C library's snprintf as the reference instead of a
 * fixed text. Calls within a test often build on the buffer, tokenizer context, last system error
 * or standard input left by the call before, so their order matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "os_cosstring.h"
#include "os_plat.h"
#include "os_testplat.h"
#include "os_testutil.h"

namespace
{

// ---- copy and append ----

enum EOSTESTOP
{
    // Failure texts print the enumerator as a number, so 0 stands for this one and 3 for the last.
    OS_TESTOP_CPY,
    OS_TESTOP_NCPY,
    OS_TESTOP_CAT,
    OS_TESTOP_NCAT
};

// One call and its result, shared by the narrow and the wide run. The texts must be ASCII, because
// the wide run widens them byte by byte.
struct CopyCase
{
    EOSTESTOP eostestop;
    const char* szDst;
    // Capacity passed to the function, in elements and including the terminator. It can be smaller
    // than the real buffer, which leaves room to detect a write beyond it.
    uint32_t u32Size;
    const char* szSrc;
    // Read by the two counted operations only; the table sets it to 0 for the others.
    uint32_t u32Count;
    const char* szExpected;
};

// Makes the one call the case names. The destination must already hold the case's initial text,
// since the append functions continue from it.
void RunNarrow(const CopyCase& a_copycase, char* a_szDst)
{
    switch (a_copycase.eostestop)
    {
    case OS_TESTOP_CPY:
        SStrCpy(a_szDst, a_copycase.u32Size, a_copycase.szSrc);
        break;
    case OS_TESTOP_NCPY:
        SStrNcpy(a_szDst, a_copycase.u32Size, a_copycase.szSrc, a_copycase.u32Count);
        break;
    case OS_TESTOP_CAT:
        SStrCat(a_szDst, a_copycase.u32Size, a_copycase.szSrc);
        break;
    case OS_TESTOP_NCAT:
        SStrNcat(a_szDst, a_copycase.u32Size, a_copycase.szSrc, a_copycase.u32Count);
        break;
    }
}

// Turns each byte into one char16_t without decoding UTF-8, which is correct for ASCII only.
std::u16string Widen(const char* a_sz)
{
    return std::u16string(a_sz, a_sz + std::strlen(a_sz));
}

void RunWide(const CopyCase& a_copycase, char16_t* a_wszDst)
{
    // A named local keeps the pointer from c_str() valid during the call in the switch.
    const std::u16string wstrSrc = Widen(a_copycase.szSrc);
    switch (a_copycase.eostestop)
    {
    case OS_TESTOP_CPY:
        SWcsCpy(a_wszDst, a_copycase.u32Size, wstrSrc.c_str());
        break;
    case OS_TESTOP_NCPY:
        SWcsNcpy(a_wszDst, a_copycase.u32Size, wstrSrc.c_str(), a_copycase.u32Count);
        break;
    case OS_TESTOP_CAT:
        SWcsCat(a_wszDst, a_copycase.u32Size, wstrSrc.c_str());
        break;
    case OS_TESTOP_NCAT:
        SWcsNcat(a_wszDst, a_copycase.u32Size, wstrSrc.c_str(), a_copycase.u32Count);
        break;
    }
}

// A result fits when its length plus the terminator is at most the size: "abc" needs 4, so size 4
// succeeds and size 3 leaves an empty text. A count beyond the source's length is harmless: "ab"
// with count 100 copies two characters. For the counted append, "ab" plus two characters fills
// size 5 exactly, while a count of 3 would need 6.
const CopyCase c_acopycase[] = {
    {OS_TESTOP_CPY, "old", 4, "abc", 0, "abc"},
    {OS_TESTOP_CPY, "old", 3, "abc", 0, ""},
    {OS_TESTOP_CPY, "old", 1, "", 0, ""},
    {OS_TESTOP_NCPY, "old", 8, "abcdef", 3, "abc"},
    {OS_TESTOP_NCPY, "old", 4, "abcdef", 3, "abc"}, // count of size - 1 always fits
    {OS_TESTOP_NCPY, "old", 4, "abcdef", 4, ""},
    {OS_TESTOP_NCPY, "old", 4, "ab", 100, "ab"},
    {OS_TESTOP_CAT, "ab", 5, "cd", 0, "abcd"},
    {OS_TESTOP_CAT, "ab", 4, "cd", 0, ""}, // the whole destination is emptied
    {OS_TESTOP_CAT, "", 3, "cd", 0, "cd"},
    {OS_TESTOP_NCAT, "ab", 5, "cdef", 2, "abcd"},
    {OS_TESTOP_NCAT, "ab", 5, "cdef", 3, ""},
    {OS_TESTOP_NCAT, "ab", 5, "c", 9, "abc"},
};

} // namespace

TEST(StrCopy, NarrowAndWideCases)
{
    for (const CopyCase& copycase : c_acopycase)
    {
        const std::string strCase = std::to_string(copycase.eostestop) + " <" + copycase.szDst +
                                    "> " + std::to_string(copycase.u32Size) + " <" +
                                    copycase.szSrc + "> " + std::to_string(copycase.u32Count);
        // Must stay larger than the biggest guard index, which is 8 for the case with size 8.
        char szDst[16];
        // The filler makes a stray write visible: the element at the guard index must still be '#'
        // after the call. For size 1 with "old" the guard is 4, because the initial text itself
        // occupies elements 0 to 3.
        std::memset(szDst, '#', sizeof(szDst));
        std::strcpy(szDst, copycase.szDst);
        // The first element the function may not touch.
        const size_t sizeGuard =
            std::max<size_t>(copycase.u32Size, std::strlen(copycase.szDst) + 1);
        RunNarrow(copycase, szDst);
        EXPECT_STREQ(copycase.szExpected, szDst) << strCase;
        EXPECT_EQ('#', szDst[sizeGuard]) << strCase;

        char16_t wszDst[16];
        std::fill(std::begin(wszDst), std::end(wszDst), u'#');
        const std::u16string wstrDst = Widen(copycase.szDst);
        // The extra element copies the terminator; without it the '#' filler would become part of
        // the initial text.
        std::copy(wstrDst.c_str(), wstrDst.c_str() + wstrDst.size() + 1, wszDst);
        RunWide(copycase, wszDst);
        EXPECT_EQ(Widen(copycase.szExpected), std::u16string(wszDst)) << strCase;
        EXPECT_EQ(u'#', wszDst[sizeGuard]) << strCase;
    }
}

TEST(StrCopy, PathSizedBufferAndMessages)
{
    OsTestLog ostestlog;
    // The two lengths below pin the capacity to 260: 259 characters plus the terminator must fit,
    // and 260 must not.
    char szPath[OS_PATH_SIZE];
    const std::string str259(259, 'p');
    SStrCpy(szPath, sizeof(szPath), str259.c_str());
    EXPECT_EQ(str259, szPath);
    const std::string str260(260, 'q');
    SStrCpy(szPath, sizeof(szPath), str260.c_str());
    EXPECT_STREQ("", szPath);
    EXPECT_TRUE(ostestlog.Contains("VA SStrCpy failed...<" + str260 + ">"));

    // The multibyte-named form reports as its twin does.
    std::strcpy(szPath, "abc");
    // "abc" and "de" need 6 elements with the terminator, one more than the 5 given.
    SMbsCat(szPath, 5, "de");
    EXPECT_STREQ("", szPath);
    EXPECT_TRUE(ostestlog.Contains("VA SStrCat failed...<de>"));

    // The expected text has sixteen zeros for the null pointer, so it presumes 8-byte pointers.
    SStrCat(nullptr, 5, "x");
    EXPECT_TRUE(ostestlog.Contains("SStrCat failed...0000000000000000 5 "));
    char16_t wsz[4] = u"ab";
    // Four characters and a terminator exceed the capacity of 4. The log line must carry the wide
    // source as UTF-8, so each of the two non-ASCII letters appears as two bytes.
    SWcsCpy(wsz, 4, u"gr\u00FC\u00DF");
    EXPECT_EQ(0, wsz[0]);
    EXPECT_TRUE(ostestlog.Contains("SWcsCpy failed...<gr\xC3\xBC\xC3\x9F>"));
}

// A destination with no terminator within its capacity is never read past the capacity.
TEST(StrCopy, UnterminatedDestinationIsEmptied)
{
    OsTestLog ostestlog;
    char szDst[8];
    std::memset(szDst, 'x', sizeof(szDst));
    // All eight elements are 'x', so there is no end to append at. The call has to fail and leave
    // an empty, terminated text.
    SStrCat(szDst, sizeof(szDst), "a");
    EXPECT_STREQ("", szDst);
    std::memset(szDst, 'x', sizeof(szDst));
    SStrNcat(szDst, sizeof(szDst), "a", 1);
    EXPECT_STREQ("", szDst);
    std::memset(szDst, 'x', sizeof(szDst));
    // Emptying applies here because there is no valid text to keep; an append that merely does not
    // fit leaves the old text in place, as CatfAppendsAndKeepsTextOnFailure checks.
    EXPECT_EQ(-1, SStrCatf(szDst, sizeof(szDst), "%d", 1));
    EXPECT_STREQ("", szDst);
    char16_t wszDst[4] = {u'x', u'x', u'x', u'x'};
    SWcsCat(wszDst, 4, u"a");
    EXPECT_EQ(0, wszDst[0]);
    EXPECT_TRUE(ostestlog.Contains("SStrCat failed...<a>"));
}

namespace
{

// A pointer as the layer's %p prints it: upper-case hex, zero-padded to the pointer's width.
std::string PointerText(const void* a_pv)
{
    char sz[32];
    // Two digits per byte give 16 for an 8-byte pointer. The cast is needed because '*' reads an
    // int.
    std::snprintf(sz, sizeof(sz), "%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<uintptr_t>(a_pv));
    return sz;
}

// The log line that ends with the message, or empty.
std::string LogLine(const std::string& a_strLog, const std::string& a_strMessage)
{
    // The space before and the line end after make the message match as the whole tail of a line,
    // so a longer message that merely starts the same way is not accepted.
    const size_t sizeMessage = a_strLog.find(" " + a_strMessage + "\r\n");
    if (sizeMessage == std::string::npos)
    {
        return "";
    }
    // Searching backwards from the match finds the end of the previous line. In "A\r\nT x\r\n"
    // with the message "x", the match is at 4 and the newline at 2, so the line starts at 3 and
    // the result is "T x".
    const size_t sizeNewline = a_strLog.rfind('\n', sizeMessage);
    const size_t sizeStart = sizeNewline == std::string::npos ? 0 : sizeNewline + 1;
    return a_strLog.substr(sizeStart, sizeMessage + 1 + a_strMessage.size() - sizeStart);
}

} // namespace

// Each copy and append function logs under its own name, in its own form: a result that does not
// fit shows the source; refused arguments (a zero count among them) show the destination, the
// size, the source and the count, and leave the destination as it was.
TEST(StrCopy, MessagesOfEachFunction)
{
    OsTestLog ostestlog;
    const char szSrc[] = "cdef";
    const char16_t wszSrc[] = u"cdef";
    // Capacity 4 is one short for "cdef" and its terminator, so each of the eight calls that
    // follow fails for lack of room. The appends start from an empty text and fail for the same
    // reason.
    char szDst[4] = "";
    char16_t wszDst[4] = u"";
    SStrCpy(szDst, 4, szSrc);
    SStrNcpy(szDst, 4, szSrc, 4);
    SStrCat(szDst, 4, szSrc);
    SStrNcat(szDst, 4, szSrc, 4);
    SWcsCpy(wszDst, 4, wszSrc);
    SWcsNcpy(wszDst, 4, wszSrc, 4);
    SWcsCat(wszDst, 4, wszSrc);
    SWcsNcat(wszDst, 4, wszSrc, 4);

    // The failed calls emptied both buffers. A known text is put back so that the checks after the
    // refused calls can prove that they wrote nothing.
    std::strcpy(szDst, "ab");
    // Three elements are the two letters and the terminator.
    std::copy_n(u"ab", 3, wszDst);
    // From here each call has one unusable argument: a null pointer, a zero size or a zero count.
    SStrCpy(nullptr, 4, szSrc);
    SStrNcpy(szDst, 4, szSrc, 0);
    SStrCat(szDst, 0, szSrc);
    SStrNcat(szDst, 4, szSrc, 0);
    SWcsCpy(wszDst, 4, nullptr);
    SWcsNcpy(wszDst, 4, wszSrc, 0);
    SWcsCat(nullptr, 4, wszSrc);
    SWcsNcat(wszDst, 4, wszSrc, 0);
    EXPECT_STREQ("ab", szDst);
    EXPECT_EQ(u"ab", std::u16string(wszDst));

    // The messages contain addresses that differ from run to run, so the expected texts are built
    // from the actual pointers.
    const std::string strNull = PointerText(nullptr);
    const std::string strDst = PointerText(szDst);
    const std::string strSrc = PointerText(szSrc);
    const std::string strWideDst = PointerText(wszDst);
    const std::string strWideSrc = PointerText(wszSrc);
    const std::string c_astrMessage[] = {
        "SStrCpy failed...<cdef>",
        "SStrNcpy failed...<cdef>",
        "SStrCat failed...<cdef>",
        "SStrNcat failed...<cdef>",
        "SWcsCpy failed...<cdef>",
        "SWcsNcpy failed...<cdef>",
        "SWcsCat failed...<cdef>",
        "SWcsNcat failed...<cdef>",
        "SStrCpy failed..." + strNull + " 4 " + strSrc,
        "SStrNcpy failed..." + strDst + " 4 " + strSrc + " 0",
        "SStrCat failed..." + strDst + " 0 " + strSrc,
        // SStrNcat alone prints the size as a pointer-sized number.
        "SStrNcat failed..." + strDst + " " + PointerText(reinterpret_cast<void*>(4)) + " " +
            strSrc + " 0",
        "SWcsCpy failed..." + strWideDst + " 4 " + strNull,
        "SWcsNcpy failed..." + strWideDst + " 4 " + strWideSrc + " 0",
        "SWcsCat failed..." + strNull + " 4 " + strWideSrc,
        "SWcsNcat failed..." + strWideDst + " 4 " + strWideSrc + " 0",
    };
    const std::string strLog = ostestlog.Text();
    for (const std::string& strMessage : c_astrMessage)
    {
        // Failing to find the line yields an empty string, so a mismatch anywhere in the message,
        // including its end, fails here and names the message.
        EXPECT_NE("", LogLine(strLog, "VA " + strMessage)) << strMessage;
    }
}

// Source and destination share one buffer, and each step works on the text the previous step left.
TEST(StrCopy, SourceInsideDestination)
{
    char sz[16] = "abcdef";
    SStrCpy(sz, sizeof(sz), sz + 2);
    EXPECT_STREQ("cdef", sz);
    // Appending a text to itself overwrites its terminator with the first copied character, so a
    // loop that ran until it met the source's terminator would not stop there. The source's length
    // has to be known before writing.
    SStrCat(sz, sizeof(sz), sz);
    EXPECT_STREQ("cdefcdef", sz);
    // Element 5 starts the "def" at the end of "cdefcdef", so that tail is appended once more.
    SStrCat(sz, sizeof(sz), sz + 5);
    EXPECT_STREQ("cdefcdefdef", sz);
    // The destination lies two elements above the source, with 14 of the 16 elements left. A plain
    // forward copy would read characters it had just written and give "cdcdcdc" instead of
    // "cdcdefc".
    SStrNcpy(sz + 2, 14, sz, 5);
    EXPECT_STREQ("cdcdefc", sz);
    char szTrim[16] = "  in place ";
    SStrTrim(szTrim, sizeof(szTrim), szTrim);
    EXPECT_STREQ("in place", szTrim);
}

TEST(StrTrim, Cases)
{
    struct TrimCase
    {
        const char* szSrc;
        uint32_t u32Size;
        const char* szExpected;
    };
    // The capacity has to hold only the trimmed text: " abc " fits in 4. " abcd " does not, and
    // the destination then keeps its old content, unlike the copy functions, which empty it.
    const TrimCase c_atrimcase[] = {
        {"  a b  ", 8, "a b"},         {"   ", 8, ""},      {"", 8, ""},
        {"\t\r\n\v\fx\f", 8, "x"},     {" abc ", 4, "abc"}, {" abcd ", 4, "untouched"},
        {"\xA0x\xA0", 8, "\xA0x\xA0"}, // only the ASCII white space is trimmed
    };
    for (const TrimCase& trimcase : c_atrimcase)
    {
        // Refilled for each case so that a destination left alone can be told from an emptied one.
        char szDst[16] = "untouched";
        SStrTrim(szDst, trimcase.u32Size, trimcase.szSrc);
        EXPECT_STREQ(trimcase.szExpected, szDst) << "<" << trimcase.szSrc << ">";
    }
}

// ---- formatting ----

namespace
{

// Formats with the engine and with the C library, for formats of a table.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... Args> void ExpectAsCLibrary(const char* a_szFormat, Args... a_args)
{
    // Large enough for the longest output used, 1e300 with "%f", which takes 308 characters.
    // Output must fit, because snprintf returns the needed length on truncation whereas SStrPrintf
    // returns -1.
    char szExpected[512];
    char szActual[512];
    // The arguments go through "..." unchecked, so the caller must pass types that match the
    // format.
    const int iExpected = std::snprintf(szExpected, sizeof(szExpected), a_szFormat, a_args...);
    const int iActual = SStrPrintf(szActual, sizeof(szActual), a_szFormat, a_args...);
    // The length check also covers what the text comparison cannot see: "%c" with the value 0
    // writes a terminator, and EXPECT_STREQ stops there.
    EXPECT_EQ(iExpected, iActual) << a_szFormat;
    EXPECT_STREQ(szExpected, szActual) << a_szFormat;
}
#pragma GCC diagnostic pop

} // namespace

TEST(StrFormat, IntegersAsCLibrary)
{
    const char* c_aszFormat[] = {
        "%d",    "%i",      "%5d",    "%-5d|",   "%05d",  "%+d",    "% d",   "%+ d",   "%.3d",
        "%8.3d", "%-8.3d|", "%08.3d", "%.0d",    "%+.0d", "%u",     "%x",    "%X",     "%#x",
        "%#X",   "%08x",    "%#010x", "%-#10x|", "%o",    "%#o",    "%#.0o", "%#5.3o", "%hd",
        "%hhd",  "%hu",     "%hhx",   "%c",      "%-3c|", "%%%d%%", "%ld",   "%lx",
    };
    // The large values exercise the narrowing of "%hd" and "%hhd": 65537 prints as 1 and 255 as
    // -1. INT_MIN has no positive counterpart in int, so negating it to print its digits would
    // overflow.
    const int c_aiValue[] = {0, 1, -1, 7, -42, 255, 65537, INT_MIN, INT_MAX};
    for (const char* szFormat : c_aszFormat)
    {
        for (int iValue : c_aiValue)
        {
            if (std::strcmp(szFormat, "%#.0o") == 0 && iValue == 0)
            {
                continue; // checked below: C libraries disagree there
            }
            // The l formats need a real long, whose width differs between platforms; passing an
            // int there would be undefined.
            if (std::strchr(szFormat, 'l') != nullptr)
            {
                ExpectAsCLibrary(szFormat, static_cast<long>(iValue));
            }
            else
            {
                ExpectAsCLibrary(szFormat, iValue);
            }
        }
    }
    // '#' with 'o' makes the first digit a zero, so a zero with precision 0 is "0", as the C
    // standard says (mingw-w64's library prints nothing there).
    char szZero[8];
    EXPECT_EQ(1, SStrPrintf(szZero, sizeof(szZero), "%#.0o", 0));
    EXPECT_STREQ("0", szZero);
    // All of these receive a long long, so the j, z and t entries match their argument only where
    // those types have eight bytes.
    const char* c_aszFormat64[] = {"%lld", "%22lld", "%-+25lld|", "%llx", "%#llo",
                                   "%llu", "%jd",    "%zu",       "%td",  "%.20llX"};
    const long long c_aiValue64[] = {0, -1, LLONG_MIN, LLONG_MAX, 1234567890123LL};
    for (const char* szFormat : c_aszFormat64)
    {
        for (long long llValue : c_aiValue64)
        {
            ExpectAsCLibrary(szFormat, llValue);
        }
    }
}

TEST(StrFormat, StarsStringsAndFloatsAsCLibrary)
{
    // A negative width from '*' means left alignment with the absolute value, so -12 pads 42 on
    // the right to twelve characters. A negative precision counts as absent. With 3 for both,
    // "text" becomes "tex"; with -12 it stays whole and is padded.
    const int c_aiNumber[] = {-12, -1, 0, 3, 12};
    for (int iWidth : c_aiNumber)
    {
        ExpectAsCLibrary("%*d|", iWidth, 42);
        ExpectAsCLibrary("%.*d|", iWidth, 42);
        ExpectAsCLibrary("%*.*s|", iWidth, iWidth, "text");
        ExpectAsCLibrary("%-*.*x|", iWidth, iWidth, 0xBEEF);
    }
    // The last string has 40 characters, so "%-32.32s" must cut it, while the shorter ones are
    // padded to 32.
    const char* c_aszString[] = {"", "abc", "a longer module name of forty characters"};
    const char* c_aszStringFormat[] = {"%s", "%10s|", "%-10s|", "%.2s", "%-32.32s|", "%.0s"};
    for (const char* szFormat : c_aszStringFormat)
    {
        for (const char* szValue : c_aszString)
        {
            ExpectAsCLibrary(szFormat, szValue);
        }
    }
    const char* c_aszFloatFormat[] = {"%f",    "%.3e", "%10.2f|", "%-10g|", "%+.1f",
                                      "%#.0f", "%G",   "%a",      "%08.2f"};
    // 1e300 makes "%f" print 301 digits before the point, and 1e-7 vanishes to zero at its default
    // six decimals.
    const double c_adValue[] = {0.0, -1.5, 3.14159265, 1e300, 1e-7};
    for (const char* szFormat : c_aszFloatFormat)
    {
        for (double dValue : c_adValue)
        {
            ExpectAsCLibrary(szFormat, dValue);
        }
    }
    // A long double may be wider than a double, so the L has to change how the argument is
    // fetched.
    ExpectAsCLibrary("%.3Lf", 2.5L);
}

// The prefix of every log line, with realistic values.
TEST(StrFormat, LogPrefixAsCLibrary)
{
    ExpectAsCLibrary("%.5d %.2d%.2d%.2d%.3d %-32.32s %5d %5d T%04llu S%d V%c ", 42, 9, 5, 7, 31,
                     "os_cosstring", 1234, 0, 4711ULL, 9, 'A');
    // Minimum widths and precisions do not cut numbers: 123456 and 100000 print in full in
    // five-digit fields. Only the name is limited, to its first 32 characters.
    ExpectAsCLibrary("%.5d %.2d%.2d%.2d%.3d %-32.32s %5d %5d T%04llu S%d V%c ", 123456, 23, 59, 59,
                     999, "a_module_name_longer_than_thirty_two_characters", -5, 100000, 12ULL, 9,
                     '.');
}

TEST(StrFormat, PointerIsUpperCaseAndPadded)
{
    char sz[64];
    // The value 0xabc has three digits, so the rest of the pointer's width is zeros: 13 of them
    // for 8-byte pointers.
    const std::string strZeros(2 * sizeof(void*) - 3, '0');
    EXPECT_EQ(static_cast<int>(2 * sizeof(void*)),
              SStrPrintf(sz, sizeof(sz), "%p", reinterpret_cast<void*>(0xabc)));
    EXPECT_EQ(strZeros + "ABC", sz);
    SStrPrintf(sz, sizeof(sz), "%p", static_cast<void*>(nullptr));
    EXPECT_EQ(std::string(2 * sizeof(void*), '0'), sz);
    // The width of 20 is filled with spaces on the right, after the zero-padded digits; the zeros
    // belong to the pointer and not to the field.
    SStrPrintf(sz, sizeof(sz), "[%-20p]", reinterpret_cast<void*>(0xabc));
    EXPECT_EQ("[" + strZeros + "ABC" + std::string(20 - 2 * sizeof(void*), ' ') + "]", sz);
}

// Conversions the compiler's format check does not know in this sense.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas" // a compiler that lacks a group below skips it
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#pragma GCC diagnostic ignored "-Wformat-overflow"
TEST(StrFormat, WindowsStyleConversions)
{
    char sz[64];
    // Nineteen digits and the sign make 20.
    EXPECT_EQ(20, SStrPrintf(sz, sizeof(sz), "%I64d", INT64_MIN));
    EXPECT_STREQ("-9223372036854775808", sz);
    SStrPrintf(sz, sizeof(sz), "%I64u %I64x %I64X", UINT64_MAX, int64_t(0xabcdef123), int64_t(255));
    EXPECT_STREQ("18446744073709551615 abcdef123 FF", sz);
    SStrPrintf(sz, sizeof(sz), "%I32d %Iu", -7, size_t(9));
    EXPECT_STREQ("-7 9", sz);

    // A char16_t text in a narrow format prints as UTF-8; the precision never cuts a character.
    EXPECT_EQ(9, SStrPrintf(sz, sizeof(sz), "%S|%ls", u"gr\u00FC", u"\U0001F600"));
    // The result counts bytes: four for the first text, one for the bar and four for the emoji, 9
    // in all.
    EXPECT_STREQ("gr\xC3\xBC|\xF0\x9F\x98\x80", sz);
    // Precision and width count UTF-8 bytes. Precision 5 takes "a" and one euro sign, 4 bytes,
    // since a second would reach 7. The two-byte letter gets four spaces in a width of 6.
    // Precision 2 has no room for the three-byte euro sign, so only the five spaces remain.
    SStrPrintf(sz, sizeof(sz), "[%.5S][%6S][%-5.2ls]", u"a\u20AC\u20AC", u"\u00FC", u"\u20AC");
    EXPECT_STREQ("[a\xE2\x82\xAC][    \xC3\xBC][     ]", sz);
    SStrPrintf(sz, sizeof(sz), "%hs %S %lc", "narrow", static_cast<const char16_t*>(nullptr),
               u'\u00E9');
    EXPECT_STREQ("narrow (null) \xC3\xA9", sz);

    // In a wide format %s, %ls and %c are wide; %S, %hs and %hc narrow.
    char16_t wsz[64];
    // The result counts char16_t units, so the emoji adds 2 and the total is 28. The byte 0xFF is
    // not valid UTF-8 and turns into U+FFFD, after which the conversion goes on.
    EXPECT_EQ(28, SWcsPrintf(wsz, 64, u"%s|%ls|%S|%hs|%c%hc|%d|%.2f", u"wide", u"\U0001F600",
                             "na\xC3\xAFve", "x\xFFy", u'\u20AC', 'z', -5, 2.5));
    EXPECT_EQ(std::u16string(u"wide|\U0001F600|na\u00EFve|x\uFFFDy|\u20ACz|-5|2.50"),
              std::u16string(wsz));
    EXPECT_EQ(-1, SWcsPrintf(wsz, 4, u"%S", "abcd"));
    EXPECT_EQ(0, wsz[0]);
}
#pragma GCC diagnostic pop

TEST(StrFormat, RefusedFormatsAndOverflow)
{
    OsTestLog ostestlog;
    char sz[8];
    // The value proves that "%n" is refused without writing through the pointer.
    int iCount = 77;
    std::strcpy(sz, "old");
    // The "ab" before the refused conversion must not survive either; the buffer ends up empty.
    EXPECT_EQ(-1, SStrPrintf(sz, sizeof(sz), "ab%n", &iCount));
    EXPECT_STREQ("", sz);
    EXPECT_EQ(77, iCount);
    EXPECT_TRUE(ostestlog.Contains("VA SStrPrintf failed...<ab%n>"));

    // Each entry ends inside a conversion, except "%y", whose letter is not a known one. None may
    // be printed literally or be completed by reading past the format's end.
    const char* c_aszMalformed[] = {"%", "abc%", "%5", "%.", "%l", "%y", "%I6", "%ll"};
    for (const char* szFormat : c_aszMalformed)
    {
        std::strcpy(sz, "old");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        EXPECT_EQ(-1, SMbsPrintf(sz, sizeof(sz), szFormat, 1)) << szFormat;
#pragma GCC diagnostic pop
        EXPECT_STREQ("", sz) << szFormat;
    }
    // Seven characters and the terminator use the eight elements exactly; a width of 8 is the
    // first that fails.
    EXPECT_EQ(7, SStrPrintf(sz, sizeof(sz), "%7d", 1));
    EXPECT_EQ(-1, SStrPrintf(sz, sizeof(sz), "%8d", 1));
    EXPECT_STREQ("", sz);
    EXPECT_EQ(-1, SStrPrintf(sz, sizeof(sz), "%s", "12345678"));
    // "10000000000.000000" has 18 characters, so the floating-point path must respect the capacity
    // too.
    EXPECT_EQ(-1, SStrPrintf(sz, sizeof(sz), "%f", 1e10));
    EXPECT_STREQ("", sz);
    EXPECT_EQ(-1, SStrPrintf(nullptr, 8, "x"));
    EXPECT_TRUE(ostestlog.Contains("SStrPrintf failed...0000000000000000 8 "));
}

TEST(StrFormat, LastSystemError)
{
    char sz[8];
    // A nonzero value shows who resets the last system error: SStrPrintf clears it on success,
    // while SMbsPrintf leaves it alone.
    OsPlatSetLastError(5);
    EXPECT_EQ(3, SStrPrintf(sz, sizeof(sz), "%s", "abc"));
    EXPECT_EQ(0, OsPlatGetLastError());
    OsPlatSetLastError(5);
    EXPECT_EQ(3, SMbsPrintf(sz, sizeof(sz), "%s", "abc"));
    EXPECT_EQ(5, OsPlatGetLastError());
    // The 5 set before the SMbsPrintf call is still in place, so this shows that a failing
    // SStrPrintf leaves the error as it was.
    EXPECT_EQ(-1, SStrPrintf(sz, sizeof(sz), "%s", "too long here"));
    EXPECT_EQ(5, OsPlatGetLastError());
}

// The formatting functions log under the string module's name, as the copy functions do, so a
// log filter on the module takes both.
TEST(StrFormat, MessagesUnderTheModuleName)
{
    OsTestLog ostestlog;
    char sz[4];
    SStrCpy(sz, sizeof(sz), "abcd");
    EXPECT_EQ(-1, SStrPrintf(sz, sizeof(sz), "%s", "abcd"));
    const std::string strLog = ostestlog.Text();
    // The log prefix pads the module name to 32 characters: the 12 of the name and 20 spaces. The
    // spaces around the field keep a longer name from matching.
    const std::string strModule = " os_cosstring" + std::string(20, ' ') + " ";
    for (const char* szMessage : {"SStrCpy failed...<abcd>", "SStrPrintf failed...<%s>"})
    {
        const std::string strLine = LogLine(strLog, std::string("VA ") + szMessage);
        EXPECT_NE(std::string::npos, strLine.find(strModule)) << szMessage << "\n" << strLine;
    }
}

namespace
{

// The argument numbers name the format as the third parameter and the values from the fourth on.
int CallVprintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
    OS_PRINTF_LIKE(3, 4);

// SStrVprintf takes a va_list, which only a variadic function can create, hence this small
// wrapper.
int CallVprintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
{
    va_list valist;
    va_start(valist, a_szFormat);
    const int i = SStrVprintf(a_szDst, a_u32Size, a_szFormat, valist);
    va_end(valist);
    return i;
}

} // namespace

// Each formatting function, and the trim, logs under its own name: refused arguments show the
// destination, the size and the format (or the source); a text that does not fit shows the
// format.
TEST(StrFormat, MessagesOfEachFunction)
{
    OsTestLog ostestlog;
    char sz[4] = "";
    char16_t wsz[4] = u"";
    // Four characters and a terminator exceed the capacity of 4. The format is a named array
    // because its address is needed again for the expected messages.
    const char szFormat[] = "abcd";
    const char16_t wszFormat[] = u"abcd";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    EXPECT_EQ(-1, SStrPrintf(sz, sizeof(sz), szFormat));
    EXPECT_EQ(-1, SMbsPrintf(sz, sizeof(sz), szFormat));
    EXPECT_EQ(-1, SStrCatf(sz, sizeof(sz), szFormat));
    EXPECT_EQ(-1, CallVprintf(sz, sizeof(sz), szFormat));
    // The null destination selects the other message form, which prints the format's address and
    // not its text.
    EXPECT_EQ(-1, SStrPrintf(nullptr, 4, szFormat));
    EXPECT_EQ(-1, SMbsPrintf(nullptr, 4, szFormat));
    EXPECT_EQ(-1, SStrCatf(nullptr, 4, szFormat));
    EXPECT_EQ(-1, CallVprintf(nullptr, 4, szFormat));
#pragma GCC diagnostic pop
    EXPECT_EQ(-1, SWcsPrintf(wsz, 4, wszFormat));
    EXPECT_EQ(-1, SWcsPrintf(nullptr, 4, wszFormat));
    // The trim has no format; the array serves as its source, so the same address is expected in
    // the message.
    SStrTrim(nullptr, 4, szFormat);

    const std::string strRefused = "failed..." + PointerText(nullptr) + " 4 ";
    const std::string strFormat = PointerText(szFormat);
    const std::string c_astrMessage[] = {
        "SStrPrintf failed...<abcd>",
        "SMbsPrintf failed...<abcd>",
        "SStrCatf failed...<abcd>",
        "SStrVprintf failed...<abcd>",
        "SWcsPrintf failed...<abcd>",
        "SStrPrintf " + strRefused + strFormat,
        "SMbsPrintf " + strRefused + strFormat,
        "SStrCatf " + strRefused + strFormat,
        "SStrVprintf " + strRefused + strFormat,
        "SWcsPrintf " + strRefused + PointerText(wszFormat),
        "SStrTrim " + strRefused + strFormat,
    };
    const std::string strLog = ostestlog.Text();
    for (const std::string& strMessage : c_astrMessage)
    {
        EXPECT_NE("", LogLine(strLog, "VA " + strMessage)) << strMessage;
    }
}

TEST(StrFormat, CatfAppendsAndKeepsTextOnFailure)
{
    char sz[6] = "ab";
    // The result is the length of the whole text, 3 for "ab7", and not the number of characters
    // added.
    EXPECT_EQ(3, SStrCatf(sz, sizeof(sz), "%d", 7));
    EXPECT_STREQ("ab7", sz);
    EXPECT_EQ(5, SStrCatf(sz, sizeof(sz), "%s", "cd"));
    EXPECT_STREQ("ab7cd", sz);
    // Adding nothing to a full buffer still succeeds and returns the length of 5.
    EXPECT_EQ(5, SStrCatf(sz, sizeof(sz), "%s", ""));
    // The buffer is full, so one more character fails; the text stays, unlike after a failed
    // SStrCat, which empties the destination.
    EXPECT_EQ(-1, SStrCatf(sz, sizeof(sz), "%c", 'x'));
    EXPECT_STREQ("ab7cd", sz);
}

// ---- search, tokens and matching ----

TEST(StrNstr, Cases)
{
    struct NstrCase
    {
        const char* szText;
        const char* szPattern;
        uint32_t u32Max;
        int iOffset; // -1: not found
    };
    // A match must lie entirely within the maximum: "ab" in "aab" ends at element 3, so a maximum
    // of 2 misses it. An empty pattern is found in an empty text but not in "a". In "xyxyz" the
    // attempt at 0 fails on its third character, and the search must still find the match at 2.
    const NstrCase c_anstrcase[] = {
        {"aab", "ab", 3, 1},    {"aab", "ab", 2, -1},   {"aab", "ab", 100, 1},
        {"", "", 1, 0},         {"", "", 0, -1},        {"a", "", 5, -1},
        {"abc", "abcd", 9, -1}, {"xyxyz", "xyz", 5, 2}, {"xyxyz", "xyz", 4, -1},
    };
    for (const NstrCase& nstrcase : c_anstrcase)
    {
        // The comparison below is between addresses, so it checks where the match starts and not
        // just its text.
        const char* psz = StrNstr(nstrcase.szText, nstrcase.szPattern, nstrcase.u32Max);
        EXPECT_EQ(nstrcase.iOffset < 0 ? nullptr : nstrcase.szText + nstrcase.iOffset, psz)
            << nstrcase.szText << " " << nstrcase.szPattern << " " << nstrcase.u32Max;
    }
    // The bound also holds for a text without a terminator.
    const char achText[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(achText + 2, StrNstr(achText, "cd", 4));
    // The "d" matches the last element; comparing the "e" would mean reading beyond the array.
    EXPECT_EQ(nullptr, StrNstr(achText, "de", 4));
}

TEST(StrTok, SplitsWithoutCuttingCharacters)
{
    // Leading, doubled and trailing delimiters must not produce empty tokens. The position is
    // carried in pszContext, and a null text means to continue from there.
    char szText[] = ",a,b;c,d;;";
    char* pszContext = nullptr;
    EXPECT_STREQ("a", SStrTok(szText, ",;", &pszContext));
    EXPECT_STREQ("b;c", SStrTok(nullptr, ",", &pszContext)); // delimiters may change
    EXPECT_STREQ("d", SStrTok(nullptr, ",;", &pszContext));
    // Only delimiters are left, so the result is null, and it stays null when asked again.
    EXPECT_EQ(nullptr, SStrTok(nullptr, ",;", &pszContext));
    EXPECT_EQ(nullptr, SStrTok(nullptr, ",;", &pszContext));

    // The delimiter e-grave shares its first byte with e-acute, which must stay whole.
    char szUtf8[] = "x\xC3\xA9y\xC3\xA8z";
    // The two letters are C3 A9 and C3 A8. Treating the delimiters as single bytes would split at
    // the shared C3 and leave broken UTF-8.
    EXPECT_STREQ("x\xC3\xA9y", SStrTok(szUtf8, "\xC3\xA8", &pszContext));
    EXPECT_STREQ("z", SStrTok(nullptr, "\xC3\xA8", &pszContext));

    // The same case for surrogate pairs: both emojis start with the unit D83D and differ only in
    // the second unit.
    char16_t wszText[] = u"a\U0001F601b\U0001F600c";
    char16_t* pwszContext = nullptr;
    EXPECT_EQ(std::u16string(u"a\U0001F601b"),
              std::u16string(SWcsTok(wszText, u"\U0001F600", &pwszContext)));
    EXPECT_EQ(std::u16string(u"c"), std::u16string(SWcsTok(nullptr, u"\U0001F600", &pwszContext)));

    // A refusal is logged by both, with the delimiters and the context.
    OsTestLog ostestlog;
    EXPECT_EQ(nullptr, SStrTok(szText, nullptr, &pszContext));
    EXPECT_TRUE(ostestlog.Contains("SStrTok failed...0000000000000000 "));
    EXPECT_EQ(nullptr, SWcsTok(nullptr, nullptr, &pwszContext));
    EXPECT_TRUE(ostestlog.Contains("SWcsTok failed...0000000000000000 "));
    const char16_t* pwszDelimiters = u",";
    // Without a context there is nowhere to keep the position, so the call is refused even though
    // text and delimiters are valid.
    EXPECT_EQ(nullptr, SWcsTok(wszText, pwszDelimiters, nullptr));
    char szExpected[64];
    snprintf(szExpected, sizeof(szExpected), "SWcsTok failed...%016" PRIXPTR " 0000000000000000",
             reinterpret_cast<uintptr_t>(pwszDelimiters));
    EXPECT_TRUE(ostestlog.Contains(szExpected)) << ostestlog.Text();
}

TEST(StrWildMatch, Cases)
{
    struct WildCase
    {
        const char* szPattern;
        const char* szText;
        bool bMatch;
    };
    // The pattern must cover the whole text, so "log_*.txt" rejects a text that goes on after
    // ".txt". A star may have to take more after a failed attempt: for "*ab" on "aab" it first
    // tries nothing, then one "a". Matching is case-sensitive, and '?' needs exactly one
    // character.
    const WildCase c_awildcase[] = {
        {"*.dll", "a.dll", true},
        {"a?d", "abd", true},
        {"a*", "", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*ab", "aab", true},
        {"*a*a", "banana", true},
        {"A", "a", false},
        {"a**", "a", true},
        {"?", "", false},
        {"*?", "x", true},
        {"log_*.txt", "log_1.txt.bak", false},
    };
    for (const WildCase& wildcase : c_awildcase)
    {
        // SStrWildMatch returns 0 for a match, as strcmp does for equality.
        EXPECT_EQ(wildcase.bMatch, SStrWildMatch(wildcase.szPattern, wildcase.szText) == 0)
            << wildcase.szPattern << " " << wildcase.szText;
    }
}

// ---- numbers ----

TEST(StrNumbers, FromNum)
{
    struct NumCase
    {
        int64_t i64Value;
        int32_t lRadix;
        const char* szExpected32;
        const char* szExpected64;
    };
    // Only radix 10 prints a sign. In the others a negative value shows its bits, so -1 in radix
    // 16 has eight or sixteen f's depending on the width, which is why there are two expected
    // texts. Radixes 1 and 37 lie outside 2 to 36 and give an empty text.
    const NumCase c_anumcase[] = {
        {0, 10, "0", "0"},
        {-42, 10, "-42", "-42"},
        {INT32_MIN, 10, "-2147483648", "-2147483648"},
        {-1, 16, "ffffffff", "ffffffffffffffff"},
        {255, 2, "11111111", "11111111"},
        {35, 36, "z", "z"},
        {-8, 8, "37777777770", "1777777777777777777770"},
        {5, 1, "", ""},
        {5, 37, "", ""},
    };
    for (const NumCase& numcase : c_anumcase)
    {
        char sz[32] = "old";
        // Compares addresses: the function returns its buffer, even when the radix is refused.
        EXPECT_EQ(sz, SStrFromNum(static_cast<int32_t>(numcase.i64Value), sz, sizeof(sz),
                                  numcase.lRadix));
        EXPECT_STREQ(numcase.szExpected32, sz) << numcase.i64Value << " " << numcase.lRadix;
        EXPECT_EQ(sz, SStrFromNum64(numcase.i64Value, sz, sizeof(sz), numcase.lRadix));
        EXPECT_STREQ(numcase.szExpected64, sz) << numcase.i64Value << " " << numcase.lRadix;
    }
    // The longest decimal text is 20 characters, sign included, plus the terminator; 20 elements
    // are one too few.
    char sz[21];
    SStrFromNum64(INT64_MIN, sz, sizeof(sz), 10);
    EXPECT_STREQ("-9223372036854775808", sz);
    SStrFromNum64(INT64_MIN, sz, 20, 10);
    EXPECT_STREQ("", sz);
    OsTestLog ostestlog;
    EXPECT_EQ(sz, SStrFromNum(-123, sz, 4, 10));
    EXPECT_STREQ("", sz);
    EXPECT_TRUE(ostestlog.Contains("VA SStrFromNum failed...<-123>"));
    // With no capacity there is no room even for a terminator, so null is returned instead of the
    // buffer.
    EXPECT_EQ(nullptr, SStrFromNum(1, sz, 0, 10));
}

TEST(StrNumbers, PtrToStr)
{
    OsTestLog ostestlog;
    // Eight hex digits and the terminator need 9 elements. The return value is the number of
    // characters written, or 0 on failure.
    char sz[9] = "old";
    EXPECT_EQ(0, PtrToStr(sz, 8, 0xabcd));
    EXPECT_STREQ("", sz);
    EXPECT_TRUE(ostestlog.Contains("VA a_lValueSizeInBytes too small..."));
    EXPECT_EQ(8, PtrToStr(sz, 9, 0xabcd));
    EXPECT_STREQ("0000abcd", sz);
    EXPECT_EQ(8, PtrToStr(sz, 9, 0xFEDCBA98u));
    EXPECT_STREQ("fedcba98", sz);
    EXPECT_EQ(0, PtrToStr(nullptr, 9, 1));
}

TEST(StrNumbers, HexToNum)
{
    struct HexCase
    {
        const char* szText;
        uint32_t u32Expected;
    };
    // Parsing stops at the first character that is not a hex digit, and a leading space counts as
    // one, giving 0. Extra digits push the oldest out at the top, so nine digits keep the last
    // eight.
    const HexCase c_ahexcase[] = {
        {"0x1F", 31},
        {"1f", 31},
        {"1fz", 31},
        {"zz", 0},
        {"0X", 0},
        {"", 0},
        {"0xg", 0},
        {" 1", 0},
        {"123456789", 0x23456789},
        {"DeadBeef", 0xDEADBEEF},
    };
    for (const HexCase& hexcase : c_ahexcase)
    {
        EXPECT_EQ(hexcase.u32Expected, SStrHexToNum(hexcase.szText)) << hexcase.szText;
    }
    // Seventeen digits keep the last sixteen, by the same rule as for 32 bits.
    EXPECT_EQ(0xFFFFFFFFFFFFFFF1ull, SStrHexToNum64("0xFFFFFFFFFFFFFFFF1"));
    // The count covers digits after the prefix: two digits of "0x1234" give 0x12.
    EXPECT_EQ(0x12u, SStrNHexToNum("0x1234", 2));
    EXPECT_EQ(0u, SStrNHexToNum("1234", 0));
    EXPECT_EQ(0u, SStrHexToNum(nullptr));
}

TEST(StrNumbers, FromVersion)
{
    struct VersionCase
    {
        const char* szVersion;
        const char* szExpected;
    };
    // Digits are taken in pairs from the right, and what remains is the first part: 2030405 is 2,
    // 03, 04, 05. Zero parts at the end are dropped, but two parts stay, so 2030000 gives "2.3". A
    // leading space is skipped and the number ends at the first other character.
    const VersionCase c_aversioncase[] = {
        {"2030405", "2.3.4.5"},          {"2030400", "2.3.4"}, {"2030000", "2.3"},
        {" 123456789x", "123.45.67.89"}, {"4310000", "4.31"},  {"99", "0.0.0.99"},
    };
    for (const VersionCase& versioncase : c_aversioncase)
    {
        char sz[32];
        SStrFromVersion(sz, sizeof(sz), versioncase.szVersion);
        EXPECT_STREQ(versioncase.szExpected, sz) << versioncase.szVersion;
    }
    OsTestLog ostestlog;
    char sz[8];
    // A zero version still yields a text but is also logged, in contrast to the failures above
    // that empty the buffer.
    SStrFromVersion(sz, sizeof(sz), "0");
    EXPECT_STREQ("0.0", sz);
    EXPECT_TRUE(ostestlog.Contains("VE version is zero...<0>"));
}

// ---- lengths and spaces ----

TEST(StrLen, BoundedAndNeverReadsPastTheMaximum)
{
    OsTestLog ostestlog;
    // The maximum includes the terminator, so 4 is just enough for "abc".
    EXPECT_EQ(3, SStrLen("abc", 4));
    EXPECT_EQ(-1, SStrLen(nullptr, 4));
    // Exactly the maximum, no terminator: the message may show these four bytes and no more.
    const char achShort[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(-1, SStrLen(achShort, sizeof(achShort)));
    // The text is right-aligned in a field of 16: twelve spaces and the four bytes that may be
    // read.
    EXPECT_TRUE(ostestlog.Contains("VA SStrLen failed...<            wxyz>"));
    const char achLong[20] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                              'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    EXPECT_EQ(-1, SStrLen(achLong, sizeof(achLong)));
    // The shown part ends after 16 characters, although 20 are readable.
    EXPECT_TRUE(ostestlog.Contains("SStrLen failed...<0123456789abcdef>"));
}

TEST(StrLen, WideLen)
{
    EXPECT_EQ(0, SStrWideLen(""));
    EXPECT_EQ(3, SStrWideLen("abc"));
    // Counts the char16_t units the UTF-8 text would need: one for the letter and two for the
    // emoji.
    EXPECT_EQ(3, SStrWideLen("\xC3\xBC\xF0\x9F\x98\x80"));
    // The invalid byte counts as one unit. The literal is split because "\xFFb" would be read as a
    // single hex escape.
    EXPECT_EQ(3, SStrWideLen("a\xFF"
                             "b"));
}

TEST(StrSpace, SkipSpaceAndSkipToSpace)
{
    const char* szText = " \t\n\v\f\rword rest";
    // Six white space characters precede the word, which ends four later at element 10.
    EXPECT_EQ(szText + 6, SStrSkipSpace(szText));
    EXPECT_EQ(szText + 10, SStrSkipToSpace(szText + 6));
    // The byte 0xA0 is not ASCII white space, so it is treated as part of the word. With no space
    // to find, the second call stops at the terminator, element 5.
    const char* szNoSpace = "\xA0word";
    EXPECT_EQ(szNoSpace, SStrSkipSpace(szNoSpace));
    EXPECT_EQ(szNoSpace + 5, SStrSkipToSpace(szNoSpace));
    OsTestLog ostestlog;
    EXPECT_EQ(nullptr, SStrSkipSpace(nullptr));
    EXPECT_EQ(nullptr, SStrSkipToSpace(nullptr));
    EXPECT_TRUE(ostestlog.Contains("VA a_szSrc is null..."));
}

// ---- standard input ----

TEST(StrGet, RemovesOnlyTheLineEnd)
{
    OsTestDir ostestdir;
    const std::string strFile = ostestdir.Join("input.txt");
    // Binary mode, here and when reading back, keeps the "\r\n" as two bytes on platforms that
    // would translate it.
    FILE* pfile = std::fopen(strFile.c_str(), "wb");
    ASSERT_NE(nullptr, pfile);
    std::fputs("line one\r\nabcdefghij\n\nlast", pfile);
    std::fclose(pfile);
    // Asserted because the reads below would otherwise use the real standard input.
    ASSERT_NE(nullptr, std::freopen(strFile.c_str(), "rb", stdin));

    char sz[64];
    EXPECT_EQ(sz, SStrGet(sz, sizeof(sz)));
    EXPECT_STREQ("line one", sz);
    EXPECT_EQ(sz, SStrGet(sz, 5)); // a line cut by the capacity keeps its characters
    EXPECT_STREQ("abcd", sz);
    // Picks up the remainder of the line that the capacity of 5 cut after four characters.
    EXPECT_EQ(sz, SStrGet(sz, sizeof(sz)));
    EXPECT_STREQ("efghij", sz);
    // An empty line is a success with an empty text; null is left for the end of input and for a
    // null buffer.
    EXPECT_EQ(sz, SStrGet(sz, sizeof(sz)));
    EXPECT_STREQ("", sz);
    // The last line has no line end and must still be returned whole.
    EXPECT_EQ(sz, SStrGet(sz, sizeof(sz)));
    EXPECT_STREQ("last", sz);
    EXPECT_EQ(nullptr, SStrGet(sz, sizeof(sz)));
    EXPECT_EQ(nullptr, SStrGet(nullptr, sizeof(sz)));
    // Closes the test's input file and leaves standard input at once at its end for whatever runs
    // later.
    EXPECT_NE(nullptr, std::freopen(OsTestNullDevice(), "rb", stdin));
}

TEST(StrCase, AsciiFoldingOnly)
{
    const struct
    {
        const char* sz1;
        const char* sz2;
        uint32_t u32Max;
        // Expected sign only, since the size of a nonzero result is not fixed.
        int iSign;
    } c_acase[] = {
        {"DesktopDirectory", "desktopdirectory", UINT32_MAX, 0},
        {"abc", "abd", UINT32_MAX, -1},
        {"abd", "ABC", UINT32_MAX, 1},
        {"ab", "abc", UINT32_MAX, -1},
        {"TRQ_X", "trq_y", 4, 0},
        {"TRQ_X", "trq_y", 5, -1},
        {"\xc3\x84", "\xc3\xa4", UINT32_MAX, -1}, // only ASCII letters fold
        {"", "", UINT32_MAX, 0},
    };
    for (const auto& casecase : c_acase)
    {
        const int iResult = SStrNICmp(casecase.sz1, casecase.sz2, casecase.u32Max);
        // Reduces the result to -1, 0 or 1: a result of -7 gives 0 - 1.
        EXPECT_EQ(casecase.iSign, (iResult > 0) - (iResult < 0)) << casecase.sz1 << casecase.sz2;
        if (casecase.u32Max == UINT32_MAX)
        {
            // Without a limit, both functions must return the very same value and not just the
            // same sign.
            EXPECT_EQ(iResult, SStrICmp(casecase.sz1, casecase.sz2));
        }
    }
    // An array and not a pointer to a literal, because the text is changed in place.
    char szText[] = "Os_CosMem.CPP";
    SStrLower(szText);
    EXPECT_STREQ("os_cosmem.cpp", szText);
}
