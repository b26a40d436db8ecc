#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "os_coslocale.h"

namespace
{

struct Utf8Case
{
    const char* szName;
    std::string strUtf8;
    std::u16string wstrUtf16;
};

std::u16string Utf8ToUtf16(const std::string& a_str)
{
    char16_t wsz[64];
    const int32_t l =
        OsLocaleUtf8ToUtf16(wsz, 64, a_str.data(), static_cast<int32_t>(a_str.size()));
    return l < 0 ? u"<failed>" : std::u16string(wsz, static_cast<size_t>(l));
}

std::string Utf16ToUtf8(const std::u16string& a_wstr)
{
    char sz[64];
    const int32_t l =
        OsLocaleUtf16ToUtf8(sz, 64, a_wstr.data(), static_cast<int32_t>(a_wstr.size()));
    return l < 0 ? "<failed>" : std::string(sz, static_cast<size_t>(l));
}

} // namespace

// Well-formed text converts both ways unchanged, with the counting call giving the same size.
TEST(LocaleUtf, WellFormedRoundTrip)
{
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
        EXPECT_EQ(static_cast<int32_t>(utf8case.wstrUtf16.size()),
                  OsLocaleUtf8ToUtf16(nullptr, 0, utf8case.strUtf8.c_str(), -1))
            << utf8case.szName;
        EXPECT_EQ(static_cast<int32_t>(utf8case.strUtf8.size()),
                  OsLocaleUtf16ToUtf8(nullptr, 0, utf8case.wstrUtf16.c_str(), -1))
            << utf8case.szName;
    }
}

// Each maximal ill-formed subsequence becomes one U+FFFD; the byte that ends it starts afresh.
TEST(LocaleUtf, IllFormedUtf8BecomesReplacement)
{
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
                  OsLocaleUtf8ToUtf16(nullptr, 0, utf8case.strUtf8.c_str(), -1))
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
    EXPECT_EQ(4, OsLocaleUtf16ToUtf8(nullptr, 0, wstrHighAtEnd.c_str(), -1));
}

// The destination needs room for the text and its terminator; when that is one short, the
// conversion fails and leaves an empty text rather than a cut one or half a surrogate pair.
TEST(LocaleUtf, CapacityEdge)
{
    char16_t wsz[8];
    std::fill(std::begin(wsz), std::end(wsz), u'#');
    EXPECT_EQ(3, OsLocaleUtf8ToUtf16(wsz, 4, "a\xF0\x9F\x98\x80", -1));
    EXPECT_EQ(std::u16string(u"a\U0001F600"), std::u16string(wsz));
    std::fill(std::begin(wsz), std::end(wsz), u'#');
    EXPECT_EQ(-1, OsLocaleUtf8ToUtf16(wsz, 3, "a\xF0\x9F\x98\x80", -1));
    EXPECT_EQ(0, wsz[0]);
    EXPECT_EQ(u'#', wsz[3]);
    // Eight ASCII bytes take the fast path: they need nine units, not eight.
    EXPECT_EQ(-1, OsLocaleUtf8ToUtf16(wsz, 8, "12345678", -1));
    EXPECT_EQ(0, wsz[0]);
    EXPECT_EQ(-1, OsLocaleUtf8ToUtf16(wsz, 0, "a", -1));
    EXPECT_EQ(-1, OsLocaleUtf8ToUtf16(wsz, 8, nullptr, -1));

    char sz[8];
    std::memset(sz, '#', sizeof(sz));
    EXPECT_EQ(4, OsLocaleUtf16ToUtf8(sz, 5, u"\U0001F600", -1));
    EXPECT_STREQ("\xF0\x9F\x98\x80", sz);
    std::memset(sz, '#', sizeof(sz));
    EXPECT_EQ(-1, OsLocaleUtf16ToUtf8(sz, 4, u"\U0001F600", -1));
    EXPECT_EQ('\0', sz[0]);
    EXPECT_EQ('#', sz[1]);
}

// A counted source converts exactly its units, terminators inside it included.
TEST(LocaleUtf, CountedSource)
{
    char16_t wsz[8];
    EXPECT_EQ(2, OsLocaleUtf8ToUtf16(wsz, 8, "ab-cd", 2));
    EXPECT_EQ(std::u16string(u"ab"), std::u16string(wsz));
    EXPECT_EQ(3, OsLocaleUtf8ToUtf16(wsz, 8, "a\0b", 3));
    EXPECT_EQ(std::u16string(u"a\0b", 3), std::u16string(wsz, 3));
    // A pair cut by the count is a lone surrogate.
    char sz[8];
    EXPECT_EQ(3, OsLocaleUtf16ToUtf8(sz, 8, u"\U0001F600", 1));
    EXPECT_STREQ("\xEF\xBF\xBD", sz);
}
