/*
 * Checks text conversion and language selection at three levels: the free UTF-8, UTF-16 and
 * code-page functions, the COsLocale copy methods with their log messages, and the choice of
 * language and measurement unit from names, numbers and the environment. The free functions return
 * the length without the terminator, or -1 on failure, while the copy methods count the terminator
 * and return 0 on failure. Most tests walk a table of cases and print the case's name or value
 * when a check fails. Destinations are often pre-filled with '#' so that an element the conversion
 * must leave alone can be recognised afterwards. Tests that need the environment to decide the
 * locale skip that part when OsTestNoLocaleReason() gives a reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "os_coscfg.h"
#include "os_coscfgtags.h"
#include "os_coslocale.h"
#include "os_testplat.h"
#include "os_testutil.h"

namespace
{

// One text in both encodings. The well-formed table compares in both directions; the ill-formed
// table compares only from UTF-8, because U+FFFD does not lead back to the original bytes.
struct Utf8Case
{
    const char* szName;
    std::string strUtf8;
    std::u16string wstrUtf16;
};

// Converts with an explicit length, so an embedded zero would not end the source. The result and
// its terminator must fit 64 units, which limits test texts to 63 units. A failure becomes the
// visible text "<failed>", so a comparison reports it instead of building a string from a negative
// length.
std::u16string Utf8ToUtf16(const std::string& a_str)
{
    char16_t wsz[64];
    const int32_t l = OsUtf8ToUtf16(wsz, 64, a_str.data(), static_cast<int32_t>(a_str.size()));
    return l < 0 ? u"<failed>" : std::u16string(wsz, static_cast<size_t>(l));
}

// The counterpart of Utf8ToUtf16, with room for 63 bytes and a terminator. One UTF-16 unit can
// need three bytes, so a text that fits the 64-unit buffer may still be too long here.
std::string Utf16ToUtf8(const std::u16string& a_wstr)
{
    char sz[64];
    const int32_t l = OsUtf16ToUtf8(sz, 64, a_wstr.data(), static_cast<int32_t>(a_wstr.size()));
    return l < 0 ? "<failed>" : std::string(sz, static_cast<size_t>(l));
}

} // namespace

// Well-formed text converts both ways unchanged, with the counting call giving the same size.
TEST(LocaleUtf, WellFormedRoundTrip)
{
    // The long ASCII case is there for the path that handles eight bytes at once. The "edges" case
    // holds the last one-byte code point, the first and last two-byte ones, the first and last
    // three-byte ones and the last code point of all, U+10FFFF. These are the places where a wrong
    // range comparison would show.
    const Utf8Case c_acase[] = {
        {"empty", "", u""},
        {"ascii beyond eight", "plain ascii text, long enough", u"plain ascii text, long enough"},
        {"two bytes", "gr\xC3\xBC\xC3\x9F", u"gr\u00FC\u00DF"},
        {"three bytes", "\xE2\x82\xAC 5", u"\u20AC 5"},
        {"four bytes", "a\xF0\x9F\x98\x80z", u"a\U0001F600z"},
        {"edges", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         u"\u007F\u0080\u07FF\u0800\uFFFF\U0010FFFF"},
    };
    for (const Utf8Case& utf8case : c_acase)
    {
        EXPECT_EQ(utf8case.wstrUtf16, Utf8ToUtf16(utf8case.strUtf8)) << utf8case.szName;
        EXPECT_EQ(utf8case.strUtf8, Utf16ToUtf8(utf8case.wstrUtf16)) << utf8case.szName;
        // A null destination with capacity 0 asks only for the size, and -1 makes the source end
        // at its terminator. The size leaves the terminator out: the euro sign, a space and '5'
        // count as 3 units here and as 5 bytes in the check below.
        EXPECT_EQ(static_cast<int32_t>(utf8case.wstrUtf16.size()),
                  OsUtf8ToUtf16(nullptr, 0, utf8case.strUtf8.c_str(), -1))
            << utf8case.szName;
        EXPECT_EQ(static_cast<int32_t>(utf8case.strUtf8.size()),
                  OsUtf16ToUtf8(nullptr, 0, utf8case.wstrUtf16.c_str(), -1))
            << utf8case.szName;
    }
}

// Each maximal ill-formed subsequence becomes one U+FFFD; the byte that ends it starts afresh.
TEST(LocaleUtf, IllFormedUtf8BecomesReplacement)
{
    // The number of replacements follows from where a sequence stops being a possible prefix.
    // After E0 the second byte must be A0 to BF, so in E0 80 AF each byte fails by itself and
    // gives three U+FFFD. E2 82 is a valid beginning, so in "E2 82 z" both bytes together give one
    // U+FFFD and the 'z' survives. The last literal is split because 'A' would otherwise be read
    // as another hex digit of the escape.
    const Utf8Case c_acase[] = {
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead", "\xF5\xFF", u"\uFFFD\uFFFD"},
        {"truncated sequence", "\xE2\x82z", u"\uFFFDz"},
        {"truncated at the end", "z\xF0\x9F\x98", u"z\uFFFD"},
        {"lead then ascii",
         "\xC3"
         "A",
         u"\uFFFDA"},
    };
    for (const Utf8Case& utf8case : c_acase)
    {
        EXPECT_EQ(utf8case.wstrUtf16, Utf8ToUtf16(utf8case.strUtf8)) << utf8case.szName;
        EXPECT_EQ(static_cast<int32_t>(utf8case.wstrUtf16.size()),
                  OsUtf8ToUtf16(nullptr, 0, utf8case.strUtf8.c_str(), -1))
            << utf8case.szName;
    }
}

TEST(LocaleUtf, LoneSurrogatesBecomeReplacement)
{
    const std::u16string wstrHigh = {u'a', char16_t(0xD83D), u'b'};
    const std::u16string wstrLow = {char16_t(0xDE00), u'b'};
    const std::u16string wstrReversed = {char16_t(0xDE00), char16_t(0xD83D)};
    const std::u16string wstrHighAtEnd = {u'a', char16_t(0xD83D)};
    EXPECT_EQ("a\xEF\xBF\xBD"
              "b",
              Utf16ToUtf8(wstrHigh));
    EXPECT_EQ("\xEF\xBF\xBD"
              "b",
              Utf16ToUtf8(wstrLow));
    EXPECT_EQ("\xEF\xBF\xBD\xEF\xBF\xBD", Utf16ToUtf8(wstrReversed));
    EXPECT_EQ("a\xEF\xBF\xBD", Utf16ToUtf8(wstrHighAtEnd));
    // The counting call must foresee the replacement: one byte for 'a' and three for the U+FFFD
    // that stands for the high surrogate at the end.
    EXPECT_EQ(4, OsUtf16ToUtf8(nullptr, 0, wstrHighAtEnd.c_str(), -1));
}

// The destination needs room for the text and its terminator; when that is one short, the
// conversion fails and leaves an empty text rather than a cut one or half a surrogate pair.
TEST(LocaleUtf, CapacityEdge)
{
    // The '#' filler shows how far a call wrote. It is renewed before the second call, since
    // otherwise the remains of the successful conversion could pass for its result.
    char16_t wsz[8];
    std::fill(std::begin(wsz), std::end(wsz), u'#');
    // The text is one unit for 'a' and two for the surrogate pair, so with the terminator it needs
    // exactly 4. With capacity 3 the pair itself would still fit but not the terminator, and the
    // whole conversion has to fail. Element 3 then lies outside the stated capacity and must keep
    // its filler.
    EXPECT_EQ(3, OsUtf8ToUtf16(wsz, 4, "a\xF0\x9F\x98\x80", -1));
    EXPECT_EQ(std::u16string(u"a\U0001F600"), std::u16string(wsz));
    std::fill(std::begin(wsz), std::end(wsz), u'#');
    EXPECT_EQ(-1, OsUtf8ToUtf16(wsz, 3, "a\xF0\x9F\x98\x80", -1));
    EXPECT_EQ(0, wsz[0]);
    EXPECT_EQ(u'#', wsz[3]);
    // Eight ASCII bytes take the fast path: they need nine units, not eight.
    EXPECT_EQ(-1, OsUtf8ToUtf16(wsz, 8, "12345678", -1));
    EXPECT_EQ(0, wsz[0]);
    // Capacity 0 counts only together with a null destination. With a real buffer it is a failure,
    // since not even the terminator has a place.
    EXPECT_EQ(-1, OsUtf8ToUtf16(wsz, 0, "a", -1));
    EXPECT_EQ(-1, OsUtf8ToUtf16(wsz, 8, nullptr, -1));

    char sz[8];
    std::memset(sz, '#', sizeof(sz));
    // The character takes four bytes and the terminator a fifth. On failure at capacity 4 only the
    // first byte is set, to zero; the filler in the second byte shows that no part of the sequence
    // was left behind.
    EXPECT_EQ(4, OsUtf16ToUtf8(sz, 5, u"\U0001F600", -1));
    EXPECT_STREQ("\xF0\x9F\x98\x80", sz);
    std::memset(sz, '#', sizeof(sz));
    EXPECT_EQ(-1, OsUtf16ToUtf8(sz, 4, u"\U0001F600", -1));
    EXPECT_EQ('\0', sz[0]);
    EXPECT_EQ('#', sz[1]);
}

// Every capacity from one element to one more than needed, in buffers of exactly that size: the
// conversion succeeds exactly when the text and its terminator fit, and never writes outside.
TEST(LocaleUtf, EveryCapacity)
{
    // The texts mix ASCII runs with two-, three- and four-byte sequences and ill-formed bytes, so
    // that the capacity limit falls inside each kind. Several literals are split where a following
    // letter such as 'a' or 'd' would be taken as part of the hex escape.
    const std::string c_astr[] = {
        "a plain ascii text of some length",
        "/p\xC3\xA4th/w\xC3\xAFth/tw\xC3\xB6-byte/\xC3\xA7h\xC3\xA4rs",
        "\xE4\xB8\xAD\xE6\x96\x87"
        "abcdefgh\xE4\xB8\xAD\xE6\x96\x87",
        // Eight bytes left, but only six units: the ASCII run must not be widened eight at once.
        "\xE4\xB8\xAD"
        "abcd\xE4\xB8\xAD\xE6\x96\x87",
        "abcdefg\xF0\x9F\x98\x80hijklmn\xF0\x9F\x98\x80",
        "abc\xFF\xE2\x82"
        "defghijk\xC0\xAF",
    };
    for (const std::string& str : c_astr)
    {
        // The conversions into the roomy helper buffers give the expected texts. strBack can be
        // longer than the source: the last text has 16 bytes and becomes 15 units, four of them
        // U+FFFD, which make 23 bytes on the way back. The second loop therefore takes its limit
        // from strBack and not from str.
        const std::u16string wstr = Utf8ToUtf16(str);
        const std::string strBack = Utf16ToUtf8(wstr);
        // The loop begins at 1 because a real destination needs at least the terminator's element.
        // It ends at size + 1, the first capacity that succeeds: for a text of 33 units,
        // capacities 1 to 33 must fail and 34 must work.
        for (uint32_t u32 = 1; u32 <= wstr.size() + 1; ++u32)
        {
            // The vector has exactly the capacity given to the call, so a write beyond it leaves
            // the allocation, where a memory checker can notice it. Reading the result back
            // through the bare pointer also relies on the terminator, on failure as well as on
            // success.
            std::vector<char16_t> vwch(u32);
            const int32_t l = OsUtf8ToUtf16(vwch.data(), u32, str.c_str(), -1);
            const bool bFits = u32 > wstr.size();
            EXPECT_EQ(bFits ? static_cast<int32_t>(wstr.size()) : -1, l) << str << " " << u32;
            EXPECT_EQ(bFits ? wstr : std::u16string(), std::u16string(vwch.data()));
        }
        for (uint32_t u32 = 1; u32 <= strBack.size() + 1; ++u32)
        {
            std::vector<char> vch(u32);
            const int32_t l = OsUtf16ToUtf8(vch.data(), u32, wstr.c_str(), -1);
            const bool bFits = u32 > strBack.size();
            EXPECT_EQ(bFits ? static_cast<int32_t>(strBack.size()) : -1, l) << str << " " << u32;
            EXPECT_EQ(bFits ? strBack : std::string(), std::string(vch.data()));
        }
    }
}

// A counted source converts exactly its units, terminators inside it included.
TEST(LocaleUtf, CountedSource)
{
    char16_t wsz[8];
    EXPECT_EQ(2, OsUtf8ToUtf16(wsz, 8, "ab-cd", 2));
    EXPECT_EQ(std::u16string(u"ab"), std::u16string(wsz));
    EXPECT_EQ(3, OsUtf8ToUtf16(wsz, 8, "a\0b", 3));
    // The expected text needs the counted constructor; built from the pointer alone it would end
    // at the embedded zero and hold only "a".
    EXPECT_EQ(std::u16string(u"a\0b", 3), std::u16string(wsz, 3));
    // A pair cut by the count is a lone surrogate.
    char sz[8];
    // The count is in UTF-16 units and not in characters. One unit of U+1F600 is only its high
    // surrogate, which becomes the three bytes of U+FFFD.
    EXPECT_EQ(3, OsUtf16ToUtf8(sz, 8, u"\U0001F600", 1));
    EXPECT_STREQ("\xEF\xBF\xBD", sz);
}

namespace
{

// One unit for each source byte and one for the terminator is enough for the code pages used here:
// a single byte gives one unit and a double-byte character gives one unit for two bytes. As in the
// UTF helpers, a failure is turned into "<failed>".
std::u16string CodePageToUtf16(int32_t a_lCodePage, const std::string& a_str)
{
    std::vector<char16_t> vwch(a_str.size() + 1);
    const int32_t l =
        OsLocaleCodePageToUtf16(a_lCodePage, vwch.data(), static_cast<uint32_t>(vwch.size()),
                                a_str.data(), static_cast<int32_t>(a_str.size()));
    return l < 0 ? u"<failed>" : std::u16string(vwch.data(), static_cast<size_t>(l));
}

// Reserves two bytes for each unit, the longest form in the double-byte pages, and one for the
// terminator. The buffer can then never be the cause of a failure, and "<failed>" points to the
// page or the conversion.
std::string Utf16ToCodePage(int32_t a_lCodePage, const std::u16string& a_wstr)
{
    std::vector<char> vch(a_wstr.size() * 2 + 1);
    const int32_t l =
        OsLocaleUtf16ToCodePage(a_lCodePage, vch.data(), static_cast<uint32_t>(vch.size()),
                                a_wstr.data(), static_cast<int32_t>(a_wstr.size()));
    return l < 0 ? "<failed>" : std::string(vch.data(), static_cast<size_t>(l));
}

// A text as bytes of one code page and as UTF-16. Depending on the table, either member is the
// source and the other the expected result, so a pair need not hold in both directions where '?'
// stands for something without a mapping.
struct CodePageCase
{
    int32_t lCodePage;
    std::string strBytes;
    std::u16string wstrText;
};

// Lets the tests name a table row by its number, and also pass numbers outside the table such as
// -1 or 1000, which the methods must refuse by themselves.
EOSLANGUAGE Language(int32_t a_lRow)
{
    return static_cast<EOSLANGUAGE>(a_lRow);
}

// The locale variables for the life of the object; null unsets one.
class LocaleEnv
{
public:
    // The category's name is a parameter because language detection reads LC_MESSAGES and the
    // measurement unit reads LC_MEASUREMENT. LC_ALL and LANG surround both in the order of
    // precedence. Null unsets a variable, whereas an empty text sets it to nothing, and the
    // detection test uses both.
    LocaleEnv(const char* a_szAll, const char* a_szCategoryName, const char* a_szCategory,
              const char* a_szLang)
        : m_envAll("LC_ALL", a_szAll), m_envCategory(a_szCategoryName, a_szCategory),
          m_envLang("LANG", a_szLang)
    {
    }

private:
    OsTestEnv m_envAll;
    OsTestEnv m_envCategory;
    OsTestEnv m_envLang;
};

} // namespace

// Every page of the language table converts its distinctive characters both ways.
TEST(LocaleCodePage, EachPageBothWays)
{
    // The double-byte rows show how bytes are grouped. In page 932 the seven bytes give five
    // characters: 'a', two double-byte characters, the single byte B1 and a backslash. In page
    // 1361 the trail byte 0x65 is also the ASCII letter 'e', so it must be consumed with its lead
    // byte and not appear as a letter.
    const CodePageCase c_acase[] = {
        {1252, "\x80\xE9\x9F\x8A", u"\u20AC\u00E9\u0178\u0160"},
        {1250, "\x8A\xB9\xF8\xFF", u"\u0160\u0105\u0159\u02D9"},
        {1251, "\xC0\xFF\xA8\xB9", u"\u0410\u044F\u0401\u2116"},
        {1253, "\xC1\xF9\xA2\xD3", u"\u0391\u03C9\u0386\u03A3"},
        {1254, "\xD0\xFD\xDE\xF0", u"\u011E\u0131\u015E\u011F"},
        {1255, "\xE0\xFA\xA4\xFD", u"\u05D0\u05EA\u20AA\u200E"},
        {1256, "\xC7\x81\xFF\xE0", u"\u0627\u067E\u06D2\u00E0"},
        {1257, "\xC0\xFE\xFF\xA8", u"\u0104\u017E\u02D9\u00D8"},
        {874, "\xA1\xFB\x80\xDF", u"\u0E01\u0E5B\u20AC\u0E3F"},
        {932, "a\x82\xA0\x88\x9F\xB1\\", u"a\u3042\u4E9C\uFF71\\"},
        {936, "\xC4\xE3\xBA\xC3\x80", u"\u4F60\u597D\u20AC"},
        {949, "\xC7\xD1\xB1\xB9", u"\uD55C\uAD6D"},
        {950, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587"},
        {1361, "k\xD0\x65", u"k\uD55C"},
    };
    for (const CodePageCase& cpcase : c_acase)
    {
        ASSERT_TRUE(OsLocaleCodePageAvailable(cpcase.lCodePage)) << cpcase.lCodePage;
        EXPECT_EQ(cpcase.wstrText, CodePageToUtf16(cpcase.lCodePage, cpcase.strBytes))
            << cpcase.lCodePage;
        EXPECT_EQ(cpcase.strBytes, Utf16ToCodePage(cpcase.lCodePage, cpcase.wstrText))
            << cpcase.lCodePage;
    }
}

// In each single-byte page every byte with a character converts back to itself; the bytes
// without one (as many as the page's standard mapping leaves undefined) read as '?'.
TEST(LocaleCodePage, SingleBytePagesRoundTripEveryByte)
{
    // The second number is how many bytes other than '?' itself read as '?'. An exact count also
    // catches a byte that wrongly gains a character, which the round trip alone might not show.
    const struct
    {
        int32_t lCodePage;
        int iUndefined;
    } c_apage[] = {{874, 31}, {1250, 5},  {1251, 1}, {1252, 5}, {1253, 17},
                   {1254, 7}, {1255, 23}, {1256, 0}, {1257, 12}};
    std::string strAll;
    // Byte 0 is left out, so the byte with value n stands at index n - 1. The checks below use s +
    // 1 for that reason.
    for (int i = 1; i < 256; ++i)
    {
        strAll += static_cast<char>(i);
    }
    for (const auto& page : c_apage)
    {
        const std::u16string wstr = CodePageToUtf16(page.lCodePage, strAll);
        // The loop uses one index for the bytes and for the units, which holds only if each byte
        // gave exactly one unit. A different length therefore ends the test here.
        ASSERT_EQ(strAll.size(), wstr.size()) << page.lCodePage;
        int iUndefined = 0;
        for (size_t s = 0; s < wstr.size(); ++s)
        {
            const char chByte = strAll[s];
            // A '?' counts as undefined only when the byte was something else. The real question
            // mark, 0x3F, goes on to the round-trip check like other bytes.
            if (wstr[s] == u'?' && chByte != '?')
            {
                ++iUndefined;
                continue;
            }
            EXPECT_EQ(std::string(1, chByte), Utf16ToCodePage(page.lCodePage, wstr.substr(s, 1)))
                << page.lCodePage << " byte " << (s + 1);
            // Indexes below 0x7F are the bytes 0x01 to 0x7F, which must keep their ASCII value in
            // each of these pages. For example, index 0x40 holds byte 0x41 and must read as
            // U+0041.
            if (s < 0x7F)
            {
                EXPECT_EQ(static_cast<char16_t>(s + 1), wstr[s]) << page.lCodePage;
            }
        }
        EXPECT_EQ(page.iUndefined, iUndefined) << page.lCodePage;
    }
}

// Whatever has no mapping becomes one '?': no best-fit neighbour, no split pair, no stray trail
// byte read as a character of its own.
TEST(LocaleCodePage, WithoutMappingBecomesQuestionMark)
{
    // In page 932, 85 40 is a complete pair without a character and gives one '?', with the 'A'
    // after it untouched. In "82 space A" the space cannot be a trail byte, so only the lead byte
    // is replaced and the space is kept. A lead byte at the end of the text also gives one '?'.
    // The expected reading of byte 0x80 is taken from the test platform and not fixed in the
    // table.
    const CodePageCase c_acaseFromBytes[] = {
        {1252, "a\x81z\x9D", u"a?z?"},
        {1253, "\xAA\xFF", u"??"},
        {874, "\xDB\xFC", u"??"},
        {932,
         "\x80"
         "a",
         std::u16string(1, OsTestCp932Byte80()) + u"a"},
        {932,
         "\x85\x40"
         "A",
         u"?A"},
        {932, "\x82 A", u"? A"},
        {932, "a\x82", u"a?"},
        {950, "\xA4", u"?"},
    };
    for (const CodePageCase& cpcase : c_acaseFromBytes)
    {
        EXPECT_EQ(cpcase.wstrText, CodePageToUtf16(cpcase.lCodePage, cpcase.strBytes))
            << cpcase.lCodePage << " " << cpcase.strBytes;
    }
    const std::u16string wstrLoneHigh = {u'a', char16_t(0xD83D), u'b'};
    const std::u16string wstrLoneLow = {char16_t(0xDE00), u'b'};
    // U+0100 must not turn into 'A', nor U+2212 into a hyphen, although they look alike. A
    // surrogate pair is two units but one character, so U+1F600 gives a single '?', the same as a
    // lone high or low surrogate does.
    const CodePageCase c_acaseToBytes[] = {
        {1252, "A?e?", u"A\u0100e\u2212"},
        {1251, "?", u"\u00E9"},
        {1250,
         "?\xE1\xE9\xC4"
         "x",
         u"\u00C5\u00E1\u00E9\u00C4x"},
        {1252, "a?b", u"a\U0001F600b"},
        {1252, "a?b", wstrLoneHigh},
        {1254, "?b", wstrLoneLow},
        {932, "?x", u"\u00E9x"},
        {936, "a?b", u"a\U0001F600b"},
        {949, "a?b", wstrLoneHigh},
        {950, "?", u"\u3042\u0000"},
    };
    for (const CodePageCase& cpcase : c_acaseToBytes)
    {
        EXPECT_EQ(cpcase.strBytes, Utf16ToCodePage(cpcase.lCodePage, cpcase.wstrText))
            << cpcase.lCodePage << " " << cpcase.strBytes;
    }
}

// Too small a destination or an unknown page fails and leaves an empty text; a double-byte
// character is never written in half.
TEST(LocaleCodePage, FailuresLeaveEmptyDestination)
{
    // One single-byte and one double-byte page are tried with the same text. "abc" needs four
    // elements with its terminator, so capacity 3 fails; the fourth element lies outside that
    // capacity and has to keep its '#'.
    for (int32_t lCodePage : {1252, 932})
    {
        char sz[4] = {'#', '#', '#', '#'};
        EXPECT_EQ(-1, OsLocaleUtf16ToCodePage(lCodePage, sz, 3, u"abc", -1)) << lCodePage;
        EXPECT_EQ('\0', sz[0]);
        EXPECT_EQ('#', sz[3]);
        char16_t wsz[4] = {u'#', u'#', u'#', u'#'};
        EXPECT_EQ(-1, OsLocaleCodePageToUtf16(lCodePage, wsz, 3, "abc", -1)) << lCodePage;
        EXPECT_EQ(0, wsz[0]);
        EXPECT_EQ(u'#', wsz[3]);
    }
    char sz[4] = {'#', '#', '#', '#'};
    // The text is one byte for 'a', two for the Japanese character and one for the terminator. At
    // capacity 3 the call gives up the whole text and does not return the 'a' alone; at capacity 4
    // it returns 3.
    EXPECT_EQ(-1, OsLocaleUtf16ToCodePage(932, sz, 3, u"a\u3042", -1));
    EXPECT_EQ('\0', sz[0]);
    EXPECT_EQ(3, OsLocaleUtf16ToCodePage(932, sz, 4, u"a\u3042", -1));
    EXPECT_STREQ("a\x82\xA0", sz);

    char16_t wsz[8];
    // Page numbers that are known elsewhere are refused here. In particular, 0 does not select a
    // system default page, and 65001 does not open a second way to UTF-8. Availability and both
    // conversions have to agree on this.
    for (int32_t lCodePage : {0, 437, 65001, 1258})
    {
        EXPECT_FALSE(OsLocaleCodePageAvailable(lCodePage)) << lCodePage;
        EXPECT_EQ(-1, OsLocaleCodePageToUtf16(lCodePage, wsz, 8, "a", -1)) << lCodePage;
        EXPECT_EQ(-1, OsLocaleUtf16ToCodePage(lCodePage, sz, 4, u"a", -1)) << lCodePage;
    }
}

// The two UTF-8 conversions of the file functions need no instance and no log. Each holds the
// last element back: a 260-unit buffer takes a path of 258 units.
TEST(LocaleCopy, StaticConversionsHoldOneElementBack)
{
    // The condition that gives this test its meaning: with no global instance, the calls below
    // must manage through the static methods alone.
    ASSERT_EQ(nullptr, s_poslocale);
    std::vector<char16_t> vwch(261, u'#');
    const std::string str258(258, 'p');
    // 258 units and the terminator make the returned 259. They fill indexes 0 to 258, and index
    // 259, the last of the 260 the call was told about, must stay untouched. With 259 units the
    // text and terminator would need that last element, so the call returns 0 and empties the
    // text.
    EXPECT_EQ(259, COsLocale::CopyStringFromUtf8(vwch.data(), 260, str258.c_str()));
    EXPECT_EQ(std::u16string(258, u'p'), std::u16string(vwch.data()));
    EXPECT_EQ(u'#', vwch[259]);

    const std::string str259(259, 'p');
    EXPECT_EQ(0, COsLocale::CopyStringFromUtf8(vwch.data(), 260, str259.c_str()));
    EXPECT_EQ(0, vwch[0]);
    EXPECT_EQ(u'#', vwch[259]);

    // A pair needs both units before the held-back one.
    char16_t wsz[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
    EXPECT_EQ(0, COsLocale::CopyStringFromUtf8(wsz, 4, "a\xF0\x9F\x98\x80"));
    EXPECT_EQ(0, wsz[0]);
    EXPECT_EQ(u'#', wsz[3]);
    EXPECT_EQ(4, COsLocale::CopyStringFromUtf8(wsz, 5, "a\xF0\x9F\x98\x80"));
    EXPECT_EQ(std::u16string(u"a\U0001F600"), std::u16string(wsz));
    EXPECT_EQ(u'#', wsz[4]);

    char sz[8];
    std::memset(sz, '#', sizeof(sz));
    // An empty source is a success here and returns 1 for the terminator, so it can be told from a
    // failure, which returns 0.
    EXPECT_EQ(1, COsLocale::CopyUtf8FromString(sz, 8, u"", -1));
    EXPECT_EQ('\0', sz[0]);
    EXPECT_EQ('#', sz[1]);
    // Four bytes, the terminator and the held-back element make 6 the smallest sufficient size. At
    // 5 the text and terminator alone would fit, but the call still fails.
    EXPECT_EQ(5, COsLocale::CopyUtf8FromString(sz, 6, u"\U0001F600", -1));
    EXPECT_EQ('#', sz[5]);
    EXPECT_EQ(0, COsLocale::CopyUtf8FromString(sz, 5, u"\U0001F600", -1));
    EXPECT_EQ('\0', sz[0]);
    EXPECT_EQ(3, COsLocale::CopyUtf8FromString(sz, 8, u"abcdef", 2));
    EXPECT_STREQ("ab", sz);
    // Only -1 means "up to the terminator"; another negative length is refused. The next call
    // shows that a null source fails too but still empties the destination.
    EXPECT_EQ(0, COsLocale::CopyUtf8FromString(sz, 8, u"abc", -2));
    EXPECT_EQ(0, COsLocale::CopyStringFromUtf8(wsz, 6, nullptr));
    EXPECT_EQ(0, wsz[0]);
}

namespace
{

// What one conversion did to a destination of a given capacity.
struct CopyOutcome
{
    int32_t lResult;
    std::string strDst;      // the destination's text, as UTF-8
    bool bHeldBackUntouched; // the destination's last element still holds the filler
};

// Runs one conversion into a fresh buffer of '#' and records what became of it. The buffer has one
// element more than the capacity the conversion is told about. a_u32Elements must be at least 1,
// because the held-back element is looked up at a_u32Elements - 1. A UTF-16 result is converted to
// UTF-8, so that destinations of both widths can be compared with the same "abc".
template <typename CharT, typename FnT> CopyOutcome CopyInto(uint32_t a_u32Elements, FnT a_fn)
{
    std::vector<CharT> v(a_u32Elements + 1, CharT('#'));
    CopyOutcome outcome;
    outcome.lResult = a_fn(v.data());
    outcome.bHeldBackUntouched = v[a_u32Elements - 1] == CharT('#');
    if constexpr (sizeof(CharT) == 1)
    {
        outcome.strDst = reinterpret_cast<const char*>(v.data());
    }
    else
    {
        char sz[64];
        OsUtf16ToUtf8(sz, 64, reinterpret_cast<const char16_t*>(v.data()), -1);
        outcome.strDst = sz;
    }
    return outcome;
}

// Describes the capacity edge of one conversion. The test calls fnCopy with u32Fits and with one
// less. For "abc" the edge is 4, three characters and the terminator, or 5 when the conversion
// also holds its last element back. A null szMessage means that the log is not checked.
struct CapacityCase
{
    const char* szName;
    uint32_t u32Fits;      // smallest capacity that takes "abc"
    bool bHoldsBack;       // the capacity's last element is never written
    const char* szMessage; // logged when "abc" does not fit
    std::function<CopyOutcome(const COsLocale&, uint32_t)> fnCopy;
};

} // namespace

// Each conversion at the capacity edge: one element less fails, logs and leaves an empty text.
TEST(LocaleCopy, CapacityOfEachConversion)
{
    COsLocale oslocale;
    // In each row the outer lambda receives the capacity and passes it on, while the inner one
    // receives the buffer that CopyInto made. The static methods ignore the instance; the others
    // use the one created above.
    const CapacityCase c_acase[] = {
        {"CopyStringFromUtf8", 5, true, "CopyStringFromUtf8 failed <abc>",
         [](const COsLocale&, uint32_t a_u32)
         {
             return CopyInto<char16_t>(
                 a_u32, [&](char16_t* a_pwsz)
                 { return COsLocale::CopyStringFromUtf8(a_pwsz, a_u32, "abc"); });
         }},
        {"CopyUtf8FromString", 5, true, "WideCharToMultiByte failed...",
         [](const COsLocale&, uint32_t a_u32)
         {
             return CopyInto<char>(
                 a_u32, [&](char* a_psz)
                 { return COsLocale::CopyUtf8FromString(a_psz, a_u32, u"abc", -1); });
         }},
        {"CopyUnicodeFromString", 4, false, "CopyUnicodeFromString failed <abc>",
         [](const COsLocale& a_oslocale, uint32_t a_u32)
         {
             return CopyInto<char16_t>(
                 a_u32, [&](char16_t* a_pwsz)
                 { return a_oslocale.CopyUnicodeFromString(a_pwsz, a_u32, "abc"); });
         }},
        {"CopyStringFromUnicode", 4, false, "CopyStringFromUnicode failed <abc>",
         [](const COsLocale& a_oslocale, uint32_t a_u32)
         {
             return CopyInto<char>(
                 a_u32, [&](char* a_psz)
                 { return a_oslocale.CopyStringFromUnicode(a_psz, a_u32, u"abc"); });
         }},
        // Measured in bytes: four units are eight bytes.
        {"CopyUnicodeFromMultibyte", 4, false, "CopyUnicodeFromMultibyte failed <abc>",
         [](const COsLocale& a_oslocale, uint32_t a_u32)
         {
             // The size is given in bytes, with an odd one added that cannot hold another unit. At
             // capacity 3 this makes 7 bytes, which is still only three whole units, so "abc" with
             // its terminator must fail. Rounding up would write past the stated size.
             return CopyInto<char16_t>(
                 a_u32, [&](char16_t* a_pwsz)
                 { return a_oslocale.CopyUnicodeFromMultibyte(a_pwsz, a_u32 * 2 + 1, "abc"); });
         }},
        {"CopyMultibyteFromUnicode", 5, true, "CopyMultibyteFromUnicode failed <abc>",
         [](const COsLocale& a_oslocale, uint32_t a_u32)
         {
             return CopyInto<char>(
                 a_u32, [&](char* a_psz)
                 { return a_oslocale.CopyMultibyteFromUnicode(a_psz, a_u32, u"abc"); });
         }},
        {"CopyUtf8FromMultibyte", 5, true, "WideCharToMultiByte overflow...<abc>",
         [](const COsLocale& a_oslocale, uint32_t a_u32)
         {
             return CopyInto<char>(a_u32,
                                   [&](char* a_psz) {
                                       return a_oslocale.CopyUtf8FromMultibyte(a_psz, a_u32, "abc");
                                   });
         }},
        {"CopyMultibyteFromUtf8", 5, true, "MultiByteToWideChar overflow...<abc>",
         [](const COsLocale& a_oslocale, uint32_t a_u32)
         {
             return CopyInto<char>(a_u32,
                                   [&](char* a_psz) {
                                       return a_oslocale.CopyMultibyteFromUtf8(a_psz, a_u32, "abc");
                                   });
         }},
        {"CopyMultibyteFromString", 4, false, nullptr,
         [](const COsLocale&, uint32_t a_u32)
         {
             return CopyInto<char>(
                 a_u32, [&](char* a_psz)
                 { return COsLocale::CopyMultibyteFromString(a_psz, a_u32, "abc"); });
         }},
    };
    for (const CapacityCase& capcase : c_acase)
    {
        // A new log for each case ensures that the message found below was written by this
        // conversion and not by an earlier one.
        OsTestLog log;
        const CopyOutcome outcomeFits = capcase.fnCopy(oslocale, capcase.u32Fits);
        // The result includes the terminator, so "abc" gives 4 whether or not the conversion holds
        // an element back. Only the capacity needed differs.
        EXPECT_EQ(4, outcomeFits.lResult) << capcase.szName;
        EXPECT_EQ("abc", outcomeFits.strDst) << capcase.szName;
        const CopyOutcome outcomeShort = capcase.fnCopy(oslocale, capcase.u32Fits - 1);
        EXPECT_EQ(0, outcomeShort.lResult) << capcase.szName;
        EXPECT_EQ("", outcomeShort.strDst) << capcase.szName;
        if (capcase.bHoldsBack)
        {
            EXPECT_TRUE(outcomeFits.bHeldBackUntouched) << capcase.szName;
            EXPECT_TRUE(outcomeShort.bHeldBackUntouched) << capcase.szName;
        }
        if (capcase.szMessage != nullptr)
        {
            EXPECT_TRUE(log.Contains(capcase.szMessage)) << capcase.szName << "\n" << log.Text();
        }
    }
}

namespace
{

// The lines the locale module logged in a piece of log text, each as its level column and its
// message ("VA text"); lines of other modules are left out.
std::vector<std::string> LocaleLines(const std::string& a_strText)
{
    std::vector<std::string> vstr;
    std::istringstream issText(a_strText);
    std::string strLine;
    while (std::getline(issText, strLine))
    {
        std::istringstream issLine(strLine);
        // A log line starts with eight columns separated by blanks; index 2 is the module and
        // index 7 the level. A line with fewer columns leaves the rest empty, so it does not match
        // the module name unless its third column does.
        std::string astrColumn[8];
        for (std::string& strColumn : astrColumn)
        {
            issLine >> strColumn;
        }
        if (astrColumn[2] != "os_coslocale")
        {
            continue;
        }
        std::string strMessage;
        // Skips the one separator after the level column, so that the message starts at its first
        // character. The following read stops at the carriage return, which the split at the line
        // feed left at the end of the line.
        issLine.get();
        std::getline(issLine, strMessage, '\r');
        vstr.push_back(astrColumn[7] + " " + strMessage);
    }
    return vstr;
}

// How one conversion is called: into a destination of a_u32Size elements (bytes for
// CopyUnicodeFromMultibyte), or a null one, from "abc" or a null source.
typedef std::function<int32_t(const COsLocale&, void* a_pvDst, uint32_t a_u32Size, bool a_bSrc)>
    CopyCall;

// The expected log lines for the three ways a conversion can fail, each with its level in front.
// The level is part of the contract: CopyUnicodeFromString and CopyStringFromUnicode log with
// "VE", the other conversions with "VA".
struct CopyMessageCase
{
    const char* szName;
    const char* szDstNull; // the line for a null destination
    const char* szSrcNull; // the line for a null source
    const char* szFailed;  // the line when "abc" does not fit; null: no line
    CopyCall fnCopy;
};

} // namespace

// Each conversion's messages, exactly: level, text and module, one line per failure.
TEST(LocaleCopy, FailureMessagesOfEachConversion)
{
    // The calls go through void pointers so that one loop can serve destinations of both widths.
    // Each lambda casts the pointer back and picks a source of the matching type, or null.
    // CopyUnicodeFromMultibyte takes its size in bytes, so its element count is doubled.
    const CopyMessageCase c_acase[] = {
        {"CopyStringFromUtf8", "VA a_wszDst is null...", "VA a_szSrc is null...",
         "VA CopyStringFromUtf8 failed <abc>",
         [](const COsLocale&, void* a_pv, uint32_t a_u32, bool a_bSrc)
         {
             return COsLocale::CopyStringFromUtf8(static_cast<char16_t*>(a_pv), a_u32,
                                                  a_bSrc ? "abc" : nullptr);
         }},
        {"CopyUtf8FromString", "VA a_szDst is null...", "VA a_wszSrc is null...",
         "VA WideCharToMultiByte failed...",
         [](const COsLocale&, void* a_pv, uint32_t a_u32, bool a_bSrc)
         {
             return COsLocale::CopyUtf8FromString(static_cast<char*>(a_pv), a_u32,
                                                  a_bSrc ? u"abc" : nullptr, -1);
         }},
        {"CopyUnicodeFromString", "VE a_wszDst is null...", "VE a_szSrc is null...",
         "VE CopyUnicodeFromString failed <abc>",
         [](const COsLocale& a_oslocale, void* a_pv, uint32_t a_u32, bool a_bSrc)
         {
             return a_oslocale.CopyUnicodeFromString(static_cast<char16_t*>(a_pv), a_u32,
                                                     a_bSrc ? "abc" : nullptr);
         }},
        {"CopyStringFromUnicode", "VE a_szDst is null...", "VE a_wszSrc is null...",
         "VE CopyStringFromUnicode failed <abc>",
         [](const COsLocale& a_oslocale, void* a_pv, uint32_t a_u32, bool a_bSrc)
         {
             return a_oslocale.CopyStringFromUnicode(static_cast<char*>(a_pv), a_u32,
                                                     a_bSrc ? u"abc" : nullptr);
         }},
        {"CopyUnicodeFromMultibyte", "VA a_wszDst is null...", "VA a_szSrc is null...",
         "VA CopyUnicodeFromMultibyte failed <abc>",
         [](const COsLocale& a_oslocale, void* a_pv, uint32_t a_u32, bool a_bSrc)
         {
             return a_oslocale.CopyUnicodeFromMultibyte(static_cast<char16_t*>(a_pv), a_u32 * 2,
                                                        a_bSrc ? "abc" : nullptr);
         }},
        {"CopyMultibyteFromUnicode", "VA a_szDst is null...", "VA a_wszSrc is null...",
         "VA CopyMultibyteFromUnicode failed <abc>",
         [](const COsLocale& a_oslocale, void* a_pv, uint32_t a_u32, bool a_bSrc)
         {
             return a_oslocale.CopyMultibyteFromUnicode(static_cast<char*>(a_pv), a_u32,
                                                        a_bSrc ? u"abc" : nullptr);
         }},
        {"CopyUtf8FromMultibyte", "VA a_szDst is null...", "VA a_szSrc is null...",
         "VA WideCharToMultiByte overflow...<abc>",
         [](const COsLocale& a_oslocale, void* a_pv, uint32_t a_u32, bool a_bSrc)
         {
             return a_oslocale.CopyUtf8FromMultibyte(static_cast<char*>(a_pv), a_u32,
                                                     a_bSrc ? "abc" : nullptr);
         }},
        {"CopyMultibyteFromUtf8", "VA a_szDst is null...", "VA a_szSrc is null...",
         "VA MultiByteToWideChar overflow...<abc>",
         [](const COsLocale& a_oslocale, void* a_pv, uint32_t a_u32, bool a_bSrc)
         {
             return a_oslocale.CopyMultibyteFromUtf8(static_cast<char*>(a_pv), a_u32,
                                                     a_bSrc ? "abc" : nullptr);
         }},
        // A source that does not fit is reported by the bounded copy, not here.
        {"CopyMultibyteFromString", "VA a_szDst is null...", "VA a_szSrc is null...", nullptr,
         [](const COsLocale&, void* a_pv, uint32_t a_u32, bool a_bSrc)
         {
             return COsLocale::CopyMultibyteFromString(static_cast<char*>(a_pv), a_u32,
                                                       a_bSrc ? "abc" : nullptr);
         }},
    };
    COsLocale oslocale;
    OsTestLog log;
    // The log's header lines go out with the first message.
    OSLOG(OS_LOGFLAG_ERROR, "%s", "start");
    for (const CopyMessageCase& msgcase : c_acase)
    {
        // Room for two elements of either width; an emptied destination starts with a 0 byte.
        char16_t awch[8];
        const char* pchFirst = reinterpret_cast<const char*>(awch);
        std::memset(awch, '#', sizeof(awch));
        size_t sizeSeen = log.Text().size();
        // Returns the locale module's lines written since the previous call and moves the mark
        // forward. Each call uses up what it returns, so it must run exactly once after each
        // conversion; leaving one out would add that conversion's line to the next check.
        // Comparing the whole vector also catches a message logged twice.
        auto fnNewLines = [&]()
        {
            const std::string strText = log.Text();
            const std::vector<std::string> vstr = LocaleLines(strText.substr(sizeSeen));
            sizeSeen = strText.size();
            return vstr;
        };

        EXPECT_EQ(0, msgcase.fnCopy(oslocale, nullptr, 2, true)) << msgcase.szName;
        EXPECT_EQ(std::vector<std::string>{msgcase.szDstNull}, fnNewLines()) << msgcase.szName;

        // With a null source the destination is valid and must still be emptied, so a caller who
        // ignores the result does not read old text.
        EXPECT_EQ(0, msgcase.fnCopy(oslocale, awch, 2, false)) << msgcase.szName;
        EXPECT_EQ('\0', *pchFirst) << msgcase.szName;
        EXPECT_EQ(std::vector<std::string>{msgcase.szSrcNull}, fnNewLines()) << msgcase.szName;

        // The previous call emptied the buffer, so the filler has to be restored; otherwise the
        // zero byte checked below could be left over from it. Two elements are too few for "abc"
        // in each conversion, whether it holds one back or not.
        std::memset(awch, '#', sizeof(awch));
        EXPECT_EQ(0, msgcase.fnCopy(oslocale, awch, 2, true)) << msgcase.szName;
        EXPECT_EQ('\0', *pchFirst) << msgcase.szName;
        const std::vector<std::string> vstrFailed =
            msgcase.szFailed == nullptr ? std::vector<std::string>()
                                        : std::vector<std::string>{msgcase.szFailed};
        EXPECT_EQ(vstrFailed, fnNewLines()) << msgcase.szName;
    }
}

// The code-page conversions follow the current language's page; the conversions through an
// intermediate text give 0 for an empty source without a message and refuse a text that does
// not fit the intermediate buffer.
TEST(LocaleCopy, CurrentCodePageAndIntermediateText)
{
    COsLocale oslocale;
    // Choosing Russian switches the instance to page 1251. The three bytes CF F0 E8 become three
    // Cyrillic letters of two UTF-8 bytes each, so the result is 6 plus the terminator, 7; the way
    // back gives 4. The accented 'e' has no place in this page and becomes '?'.
    ASSERT_EQ(OS_STS_SUCCESS, oslocale.SetLanguage("ru_rus"));
    char sz[16];
    EXPECT_EQ(7, oslocale.CopyUtf8FromMultibyte(sz, sizeof(sz), "\xCF\xF0\xE8"));
    EXPECT_STREQ("\xD0\x9F\xD1\x80\xD0\xB8", sz);
    EXPECT_EQ(4, oslocale.CopyMultibyteFromUtf8(sz, sizeof(sz), "\xD0\x9F\xD1\x80\xD0\xB8"));
    EXPECT_STREQ("\xCF\xF0\xE8", sz);
    char16_t wsz[8];
    EXPECT_EQ(4, oslocale.CopyUnicodeFromString(wsz, 8, "\xCF\xF0\xE8"));
    EXPECT_EQ(std::u16string(u"\u041F\u0440\u0438"), std::u16string(wsz));
    EXPECT_EQ(3, oslocale.CopyStringFromUnicode(sz, sizeof(sz), u"\u0416\u00E9"));
    EXPECT_STREQ("\xC6?", sz);

    // The same instance must follow the change of language at once. In the Japanese page the two
    // bytes 82 A0 are one character of three UTF-8 bytes, which gives 3 in one direction and 4 in
    // the other, terminators included.
    ASSERT_EQ(OS_STS_SUCCESS, oslocale.SetLanguage("ja_jpn"));
    EXPECT_EQ(3, oslocale.CopyMultibyteFromUtf8(sz, sizeof(sz), "\xE3\x81\x82"));
    EXPECT_STREQ("\x82\xA0", sz);
    EXPECT_EQ(4, oslocale.CopyUtf8FromMultibyte(sz, sizeof(sz), "\x82\xA0"));
    EXPECT_STREQ("\xE3\x81\x82", sz);

    OsTestLog log;
    std::strcpy(sz, "old");
    // Unlike CopyUtf8FromString, which returns 1 for an empty text, these two return 0. The result
    // alone does not tell an empty source from a failure; only the missing log message does. The
    // old text must be cleared all the same.
    EXPECT_EQ(0, oslocale.CopyUtf8FromMultibyte(sz, sizeof(sz), ""));
    EXPECT_STREQ("", sz);
    std::strcpy(sz, "old");
    EXPECT_EQ(0, oslocale.CopyMultibyteFromUtf8(sz, sizeof(sz), ""));
    EXPECT_STREQ("", sz);
    EXPECT_EQ("", log.Text());

    // The intermediate text holds 8,190 units and its terminator.
    std::vector<char> vch(OS_LOCALE_INTERMEDIATE_UNITS + 8);
    // The destination is larger than the intermediate buffer, so only the latter can be the limit.
    // 8,190 characters and the terminator return 8,191. One more character would need the buffer's
    // last element, and the conversion then fails with a message and an empty text.
    std::string strFits(OS_LOCALE_INTERMEDIATE_UNITS - 2, 'x');
    const uint32_t u32Size = static_cast<uint32_t>(vch.size());
    EXPECT_EQ(8191, oslocale.CopyUtf8FromMultibyte(vch.data(), u32Size, strFits.c_str()));
    EXPECT_EQ(8191, oslocale.CopyMultibyteFromUtf8(vch.data(), u32Size, strFits.c_str()));
    strFits += 'x';
    EXPECT_EQ(0, oslocale.CopyUtf8FromMultibyte(vch.data(), u32Size, strFits.c_str()));
    EXPECT_EQ('\0', vch[0]);
    EXPECT_EQ(0, oslocale.CopyMultibyteFromUtf8(vch.data(), u32Size, strFits.c_str()));
    EXPECT_TRUE(log.Contains("WideCharToMultiByte overflow...<xxx"));
    EXPECT_TRUE(log.Contains("MultiByteToWideChar overflow...<xxx"));
}

// Threads converting in the same direction take turns on the shared intermediate buffer.
TEST(LocaleCopy, IntermediateBufferIsShared)
{
    COsLocale oslocale;
    ASSERT_EQ(OS_STS_SUCCESS, oslocale.SetLanguage("pl_pol"));
    // Repeats one conversion and counts the wrong results. Each thread has its own destination and
    // its own counter, so the buffer inside the locale object is the only text storage the threads
    // have in common.
    auto fnConvert =
        [&](const std::string& a_strSrc, const std::string& a_strExpected, int* a_piWrong)
    {
        char sz[512];
        for (int i = 0; i < 2000; ++i)
        {
            oslocale.CopyUtf8FromMultibyte(sz, sizeof(sz), a_strSrc.c_str());
            *a_piWrong += a_strExpected != sz ? 1 : 0;
        }
    };
    // In the Polish page byte B9 is a letter of two UTF-8 bytes, so the first text grows from 200
    // to 400 bytes, while the second stays at 300. As length and content both differ, a conversion
    // that picked up the other thread's intermediate text would not match. Both results fit the
    // 512-byte destination.
    const std::string strA(200, '\xB9');
    std::string strAExpected;
    for (int i = 0; i < 200; ++i)
    {
        strAExpected += "\xC4\x85";
    }
    const std::string strB(300, 'b');
    int iWrongA = 0;
    int iWrongB = 0;
    std::thread thread(fnConvert, strA, strAExpected, &iWrongA);
    fnConvert(strB, strB, &iWrongB);
    // The join has to come before the counters are read, and before the locale object, which the
    // lambda holds by reference, goes out of scope.
    thread.join();
    EXPECT_EQ(0, iWrongA);
    EXPECT_EQ(0, iWrongB);
}

// Here no element is held back: "abc" and its terminator fill all four bytes. A longer source is
// not cut to fit but gives 0 and an empty text, while an empty source succeeds with 1.
TEST(LocaleCopy, MultibyteFromStringIsABoundedCopy)
{
    char sz[4];
    EXPECT_EQ(4, COsLocale::CopyMultibyteFromString(sz, 4, "abc"));
    EXPECT_STREQ("abc", sz);
    EXPECT_EQ(1, COsLocale::CopyMultibyteFromString(sz, 4, ""));
    EXPECT_EQ(0, COsLocale::CopyMultibyteFromString(sz, 4, "abcd"));
    EXPECT_STREQ("", sz);
}

// A value selects its row and then the row the layer really uses; a value outside the table
// changes nothing.
TEST(LocaleLanguage, SetByValue)
{
    // Each row gives the value asked for, the status and the language in force afterwards. Row 42
    // leads to 49 and row 63 to 59, while 74 stays as it is. Row 115 is still accepted and 116 is
    // not, which marks the end of the table.
    const struct
    {
        int32_t lValue;
        EOSSTS eossts;
        int32_t lExpected;
    } c_acase[] = {
        {42, OS_STS_SUCCESS, 49},       {30, OS_STS_SUCCESS, 34},   {63, OS_STS_SUCCESS, 59},
        {74, OS_STS_SUCCESS, 74},       {105, OS_STS_SUCCESS, 103}, {2, OS_STS_SUCCESS, 49},
        {115, OS_STS_SUCCESS, 49},      {116, OS_STS_BADARG, 97},   {-1, OS_STS_BADARG, 97},
        {INT32_MIN, OS_STS_BADARG, 97}, {1000, OS_STS_BADARG, 97},
    };
    COsLocale oslocale;
    for (const auto& langcase : c_acase)
    {
        // Each case starts from row 97, so that a refused value can be seen to leave the language
        // as it was.
        ASSERT_EQ(OS_STS_SUCCESS, oslocale.SetLanguage(Language(97)));
        OsTestLog log;
        EXPECT_EQ(langcase.eossts, oslocale.SetLanguage(Language(langcase.lValue)))
            << langcase.lValue;
        EXPECT_EQ(langcase.lExpected, oslocale.GetLanguage()) << langcase.lValue;
        EXPECT_EQ(langcase.eossts == OS_STS_BADARG, log.Contains("SetLanguage bad arg..."));
    }
    // After row 63 has been chosen, the getters describe row 59, the one really in force. The
    // TWAIN name is therefore TWLG_GERMAN and not the Swiss one that belongs to row 63.
    ASSERT_EQ(OS_STS_SUCCESS, oslocale.SetLanguage(Language(63)));
    EXPECT_STREQ("L_DE_DEU", oslocale.GetName());
    EXPECT_EQ(0x0407, oslocale.GetLanguageId());
    EXPECT_EQ(1252, oslocale.GetCodePage());
    EXPECT_STREQ("TWLG_GERMAN", oslocale.GetTwainCapLanguage());
}

TEST(LocaleLanguage, SetByName)
{
    // Table names match in any mix of case, as "FR_Can" shows. The spelling "jp_jpn" is also
    // accepted, but only in exactly this form, since "Jp_jpn" fails. An unknown name gives
    // OS_STS_FAIL and a null one OS_STS_BADARG, and both leave the language unchanged.
    const struct
    {
        const char* szName;
        EOSSTS eossts;
        int32_t lExpected;
    } c_acase[] = {
        {"ja_jpn", OS_STS_SUCCESS, 74},
        {"jp_jpn", OS_STS_SUCCESS, 74},
        {"de_che", OS_STS_SUCCESS, 59},
        {"FR_Can", OS_STS_SUCCESS, 54},
        {"ch_hkg", OS_STS_SUCCESS, 34},
        {"sv_swe", OS_STS_SUCCESS, 49},
        {"xx_yyy", OS_STS_FAIL, 97},
        {"", OS_STS_FAIL, 97},
        {"Jp_jpn", OS_STS_FAIL, 97},
        {"abcdefghijklm", OS_STS_FAIL, 97},
        // Too long for the name buffer: a failure, never automatic detection (which would
        // pick Japanese here).
        {"abcdefghijklmn", OS_STS_FAIL, 97},
        {"de_deu_and_more_text", OS_STS_FAIL, 97},
        {nullptr, OS_STS_BADARG, 97},
    };
    // The environment points to Japanese, row 74, so that an unintended detection would show as 74
    // instead of the expected 97.
    LocaleEnv env(nullptr, "LC_MESSAGES", nullptr, "ja_JP.UTF-8");
    COsLocale oslocale;
    for (const auto& langcase : c_acase)
    {
        ASSERT_EQ(OS_STS_SUCCESS, oslocale.SetLanguage(Language(97)));
        const char* szName = langcase.szName == nullptr ? "(null)" : langcase.szName;
        EXPECT_EQ(langcase.eossts, oslocale.SetLanguage(langcase.szName)) << szName;
        EXPECT_EQ(langcase.lExpected, oslocale.GetLanguage()) << szName;
    }
    EXPECT_EQ(OS_STS_SUCCESS, oslocale.SetLanguage("auto"));
    // The skip comes this late so that the name table and the acceptance of "auto" are checked on
    // each platform. Only the language that detection picks depends on the environment.
    if (OsTestNoLocaleReason() != nullptr)
    {
        GTEST_SKIP() << OsTestNoLocaleReason();
    }
    EXPECT_EQ(74, oslocale.GetLanguage());
}

// Lookups by field find the first row with that field; nothing is read outside the table.
TEST(LocaleLanguage, Lookups)
{
    COsLocale oslocale;
    // Lookups return the row that carries the field and do not follow it to the supported
    // language: "l_en_usa" gives 42, although choosing that row leads to 49. Names ignore case but
    // must match completely, whereas TWAIN names are case-sensitive. 0 means that nothing was
    // found.
    EXPECT_EQ(42, oslocale.GetLanguageFromName("l_en_usa"));
    EXPECT_EQ(21, oslocale.GetLanguageFromName("L_EU_ZZZ"));
    EXPECT_EQ(0, oslocale.GetLanguageFromName("L_EN_US"));
    EXPECT_EQ(0, oslocale.GetLanguageFromName(""));
    EXPECT_EQ(63, COsLocale::GetIdFromTWAIN("TWLG_GERMAN_SWISS"));
    EXPECT_EQ(0, COsLocale::GetIdFromTWAIN("twlg_german"));
    EXPECT_EQ(0, COsLocale::GetIdFromTWAIN("0"));
    EXPECT_EQ(105, COsLocale::GetLanguageFromId(0x0C0A));
    EXPECT_EQ(24, COsLocale::GetLanguageFromId(0x270F));
    EXPECT_EQ(77, COsLocale::GetLanguageFromId(0x0412));
    EXPECT_EQ(0, COsLocale::GetLanguageFromId(0));
    EXPECT_STREQ("L_EU_ZZZ", COsLocale::GetNameFromLanguage(Language(115)));
    EXPECT_STREQ("L_AF_XXX", COsLocale::GetNameFromLanguage(Language(2)));
    EXPECT_STREQ("", COsLocale::GetNameFromLanguage(OS_LANGUAGE_AUTO));
    EXPECT_EQ(34, COsLocale::GetCanonicalLanguage(Language(30)));
    EXPECT_EQ(1, COsLocale::GetCanonicalLanguage(OS_LANGUAGE_AUTO));

    OsTestLog log;
    EXPECT_EQ(0, oslocale.GetLanguageFromName(nullptr));
    EXPECT_EQ(0, COsLocale::GetIdFromTWAIN(nullptr));
    EXPECT_TRUE(log.Contains("GetLanguageFromName bad arg..."));
    EXPECT_TRUE(log.Contains("GetIdFromTWAIN bad arg..."));
    for (int32_t lBad : {-1, 0, 116, 117, INT32_MAX, INT32_MIN})
    {
        // 0 is checked only for the name. As the lookups return 0 for "not found", passing such a
        // result on to GetNameFromLanguage gives null, and callers have to expect that.
        if (lBad != 0)
        {
            EXPECT_EQ(0, COsLocale::GetCanonicalLanguage(Language(lBad))) << lBad;
        }
        EXPECT_EQ(nullptr, COsLocale::GetNameFromLanguage(Language(lBad))) << lBad;
    }
    EXPECT_TRUE(log.Contains("GetNameFromLanguage, bad arg...116"));
    EXPECT_TRUE(log.Contains("GetNameFromLanguage, bad arg...-1"));
}

// Seventeen rows are the layer's own languages; every other row leads to one of them.
TEST(LocaleLanguage, EveryRowLeadsToASupportedLanguage)
{
    const std::vector<int32_t> c_vlSupported = {29, 34, 37, 40, 49, 54, 59,  64, 72,
                                                74, 77, 91, 92, 93, 97, 103, 112};
    for (int32_t l = 2; l <= OS_LANGUAGE_LAST; ++l)
    {
        const int32_t lCanonical = COsLocale::GetCanonicalLanguage(Language(l));
        const bool bSupported =
            std::find(c_vlSupported.begin(), c_vlSupported.end(), l) != c_vlSupported.end();
        // A row leads to itself exactly when it is in the list. Together with the next check this
        // means that one step always reaches the final row, so following a result again changes
        // nothing.
        EXPECT_EQ(bSupported, lCanonical == l) << l;
        EXPECT_NE(c_vlSupported.end(),
                  std::find(c_vlSupported.begin(), c_vlSupported.end(), lCanonical))
            << l;
        const std::string strName = COsLocale::GetNameFromLanguage(Language(l));
        // Names have the fixed form L_xx_yyy: eight characters, beginning with "L_" and with the
        // second underscore at index 4.
        EXPECT_TRUE(strName.size() == 8 && strName.compare(0, 2, "L_") == 0 && strName[4] == '_')
            << l << " " << strName;
    }
    // Each supported language converts in its own code page.
    COsLocale oslocale;
    for (int32_t l : c_vlSupported)
    {
        ASSERT_EQ(OS_STS_SUCCESS, oslocale.SetLanguage(Language(l)));
        EXPECT_TRUE(OsLocaleCodePageAvailable(oslocale.GetCodePage())) << l;
    }
}

TEST(LocaleLanguage, SupportedName)
{
    // The result is a lower-case name of a supported language, with en_usa for whatever is unknown
    // or empty. The spelling "jp_jpn", which SetLanguage accepts, is not recognised here and also
    // ends as en_usa.
    const struct
    {
        const char* szName;
        const char* szExpected;
    } c_acase[] = {
        {"de_aut", "de_deu"}, {"FR_CAN", "fr_fra"}, {"sv_swe", "en_usa"}, {"ch_hkg", "ch_twn"},
        {"ja_jpn", "ja_jpn"}, {"xx_xxx", "en_usa"}, {"", "en_usa"},       {"jp_jpn", "en_usa"},
    };
    for (const auto& namecase : c_acase)
    {
        EXPECT_STREQ(namecase.szExpected, COsLocale::GetSupportedName(namecase.szName))
            << namecase.szName;
    }
    const char szAuto[] = "auto";
    const char szEnglish[] = "en_usa";
    // These compare addresses and not texts: "auto" and a name that is already a supported one
    // come back as the caller's own pointer. Such a result is valid only as long as the argument's
    // storage.
    EXPECT_EQ(szAuto, COsLocale::GetSupportedName(szAuto));
    EXPECT_EQ(szEnglish, COsLocale::GetSupportedName(szEnglish));
    OsTestLog log;
    EXPECT_STREQ("en_usa", COsLocale::GetSupportedName(nullptr));
    EXPECT_TRUE(log.Contains("GetLanguageFromName bad arg..."));
}

// Detection reads LC_ALL, LC_MESSAGES and LANG, the first one set deciding, and matches the
// identifier in full, then by primary language, else takes English (United States).
TEST(LocaleLanguage, DetectionFromTheEnvironment)
{
    if (OsTestNoLocaleReason() != nullptr)
    {
        GTEST_SKIP() << OsTestNoLocaleReason();
    }
    // An empty variable counts as unset, so the third case gets as far as LANG. The value "C" does
    // decide, and gives English even though LANG names German. Encoding and modifier suffixes do
    // not change the language, but a name that is far too long falls back to English and is not
    // cut to its beginning.
    const struct
    {
        const char* szAll;
        const char* szMessages;
        const char* szLang;
        int32_t lExpected;
    } c_acase[] = {
        {"ru_RU.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", 97},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", 59},
        {"", "", "fr_CA.UTF-8", 54},
        {nullptr, nullptr, "de_AT.UTF-8", 59},
        {"C", nullptr, "de_DE.UTF-8", 49},
        {nullptr, nullptr, nullptr, 49},
        {nullptr, nullptr, "es_ES.UTF-8", 103}, // 0x0C0A through row 105
        {nullptr, nullptr, "es_AR.UTF-8", 103}, // 0x2C0A by primary language
        {nullptr, nullptr, "af_ZA.UTF-8", 49},  // 0x0436 by primary language: row 2
        {nullptr, nullptr, "is_IS.UTF-8", 49},  // 0x040F by primary language: row 24
        {nullptr, nullptr, "zh_HK.UTF-8", 34},
        {nullptr, nullptr, "zh_CN.GB18030", 29},
        {nullptr, nullptr, "zh_TW", 34},
        {nullptr, nullptr, "pt_PT.UTF-8", 92},
        {nullptr, nullptr, "pt_BR.UTF-8", 93},
        {nullptr, nullptr, "ja_JP.eucJP", 74},
        {nullptr, nullptr, "ko_KR.UTF-8", 77},
        {nullptr, nullptr, "it_CH.UTF-8", 72},
        {nullptr, nullptr, "nl_BE@euro", 40},
        {nullptr, nullptr, "tr_TR.UTF-8", 112},
        {nullptr, nullptr, "sr_RS@latin", 49},
        {nullptr, nullptr, "xx_YY.UTF-8", 49},
        {nullptr, nullptr, "de_DE.UTF-8@a_modifier_far_too_long_for_any_locale_name_at_all", 49},
    };
    COsLocale oslocale;
    for (const auto& envcase : c_acase)
    {
        LocaleEnv env(envcase.szAll, "LC_MESSAGES", envcase.szMessages, envcase.szLang);
        // Starts from Russian, so that a detection that changed nothing would show in the cases
        // that expect another language.
        ASSERT_EQ(OS_STS_SUCCESS, oslocale.SetLanguage(Language(97)));
        EXPECT_EQ(OS_STS_SUCCESS, oslocale.SetLanguage(OS_LANGUAGE_AUTO));
        EXPECT_EQ(envcase.lExpected, oslocale.GetLanguage())
            << (envcase.szLang == nullptr ? "(null)" : envcase.szLang);
    }
    // Follows one detection through the log. 0x2C0A has no exact match, so a second pass compares
    // only the primary language, the lower ten bits, here 0x0A. That finds row 103, whose
    // identifier is just 0x0A.
    LocaleEnv env(nullptr, "LC_MESSAGES", nullptr, "es_AR.UTF-8");
    OsTestLog log(1);
    EXPECT_EQ(OS_STS_SUCCESS, oslocale.SetLanguage(OS_LANGUAGE_DETECT));
    EXPECT_EQ(103, oslocale.GetLanguage());
    EXPECT_TRUE(log.Contains("GetUserDefaultUILanguage=0x2c0a"));
    EXPECT_TRUE(log.Contains("Pass #2...primary only"));
    EXPECT_TRUE(
        log.Contains("s_oslanguagelookup[103]: lLanguageId=0xa szTwainCapLanguage=<TWLG_SPANISH>"));
}

// U.S. units where the locale's territory uses them, metric elsewhere; the configuration value
// ForceMeasurement overrides the locale with 1 or 2.
TEST(LocaleMeasurement, FromLocaleAndConfiguration)
{
    {
        LocaleEnv env(nullptr, "LC_MEASUREMENT", nullptr, "en_US.UTF-8");
        // What the configuration does not decide is the locale's answer (U.S. here, where the
        // environment decides it: checked below).
        const int32_t lLocale = COsLocale::GetMeasurement();
        // The services keep their directories in a temporary place.
        OsTestDir dir;
        // Has to be set before the services start, so that they use the temporary directory. The
        // directory object is declared first and is therefore removed only after the variable has
        // been released.
        OsTestEnv envAppData("TRQ_APPDATADIR", dir.Path().c_str());
        OsServicesStart(nullptr);
        ASSERT_NE(nullptr, s_poscfg);
        // The setting is read as a number, so "0x1" and "01" count as 1. An empty text or a number
        // other than 1 and 2 decides nothing, and the locale's own answer stays in force.
        const struct
        {
            const char* szForced;
            int32_t lExpected;
        } c_acaseForced[] = {{"1", 1},       {"0x1", 1},    {"2", 2},
                             {"3", lLocale}, {"", lLocale}, {"01", 1}};
        for (const auto& forcedcase : c_acaseForced)
        {
            s_poscfg->SetValue(OS_CFGSECTION_MAIN, OS_CFGTAG_FORCEMEASUREMENT, forcedcase.szForced);
            EXPECT_EQ(forcedcase.lExpected, COsLocale::GetMeasurement()) << forcedcase.szForced;
        }
        // Ends the configuration before the second part, so that no forced value can cover the
        // locale's answer in the cases below.
        OsServicesStop();
    }
    if (OsTestNoLocaleReason() != nullptr)
    {
        GTEST_SKIP() << OsTestNoLocaleReason();
    }
    // 1 stands for metric and 2 for U.S. units. LC_ALL set to "C" gives metric in spite of an
    // American LANG, and LC_MEASUREMENT outweighs LANG, so American units can go with a German
    // language. The territory decides and not the language: en_GB is metric while en_LR is not.
    // With nothing set the answer is metric.
    const struct
    {
        const char* szAll;
        const char* szMeasurement;
        const char* szLang;
        int32_t lExpected;
    } c_acase[] = {
        {nullptr, nullptr, "en_US.UTF-8", 2}, {nullptr, nullptr, "de_DE.UTF-8", 1},
        {"C", nullptr, "en_US.UTF-8", 1},     {nullptr, "en_US", "de_DE.UTF-8", 2},
        {nullptr, nullptr, nullptr, 1},       {nullptr, nullptr, "en_LR", 2},
        {nullptr, nullptr, "en_GB.UTF-8", 1},
    };
    for (const auto& envcase : c_acase)
    {
        LocaleEnv env(envcase.szAll, "LC_MEASUREMENT", envcase.szMeasurement, envcase.szLang);
        EXPECT_EQ(envcase.lExpected, COsLocale::GetMeasurement())
            << (envcase.szLang == nullptr ? "(null)" : envcase.szLang);
    }
}
