/*
 * Checks how OsXmlGetTagValue copies the text between an opening and a closing tag into a caller's
 * buffer, and which status it returns. A table covers plain, CDATA, empty, repeated and missing
 * tags; a second test covers the limits set by the buffer size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "os_cosxml.h"

namespace
{

struct TagCase
{
    const char* szText;
    const char* szExpected;
    EOSSTS eossts;
};

} // namespace

TEST(XmlGetTagValue, Cases)
{
    const TagCase c_acase[] = {
        {"<a>value</a>", "value", OS_STS_SUCCESS},
        {"<a><![CDATA[x<y]]></a>", "x<y", OS_STS_SUCCESS},
        {"<a>open only", "", OS_STS_NOTFOUND},
        {"<a></a>", "", OS_STS_SUCCESS},
        {"<a>first</a><a>second</a>", "first", OS_STS_SUCCESS},
        {"no tag", "", OS_STS_NOTFOUND},
        // A CDATA opening without its closing keeps the last characters of the value.
        {"<a><![CDATA[abcdef</a>", "abcdef", OS_STS_SUCCESS},
        {"<a><![CDATA[</a>", "", OS_STS_SUCCESS},
        {"<a><![CDATA[]]></a>", "", OS_STS_SUCCESS},
    };
    for (const TagCase& tagcase : c_acase)
    {
        char szValue[16];
        // With 'z' in every byte the buffer holds no terminator, so the rows that expect "" pass
        // only if the call writes one itself, also on OS_STS_NOTFOUND.
        std::memset(szValue, 'z', sizeof(szValue));
        EXPECT_EQ(tagcase.eossts,
                  OsXmlGetTagValue(tagcase.szText, "<a>", "</a>", szValue, sizeof(szValue)))
            << tagcase.szText;
        EXPECT_STREQ(tagcase.szExpected, szValue) << tagcase.szText;
    }
}

TEST(XmlGetTagValue, NeverWritesPastTheDestination)
{
    char szValue[8];
    std::memset(szValue, 'z', sizeof(szValue));
    char szGuard = 'g';
    // Eight characters and the terminator need nine bytes, so size 8 yields an empty value, not a
    // cut one; seven characters fit exactly.
    EXPECT_EQ(OS_STS_NOMEMORY, OsXmlGetTagValue("<a>12345678</a>", "<a>", "</a>", szValue, 8));
    EXPECT_STREQ("", szValue);
    EXPECT_EQ('g', szGuard);
    EXPECT_EQ(OS_STS_SUCCESS, OsXmlGetTagValue("<a>1234567</a>", "<a>", "</a>", szValue, 8));
    EXPECT_STREQ("1234567", szValue);
    EXPECT_EQ(OS_STS_BADARG, OsXmlGetTagValue("<a>1</a>", "<a>", "</a>", szValue, 0));
    EXPECT_EQ(OS_STS_BADARG, OsXmlGetTagValue(nullptr, "<a>", "</a>", szValue, 8));
}
