// The locale object and the text conversions of the layer.
#define OS_LOG_MODULE "os_coslocale.cpp"

#include "os_coslocale.h"

#include <cstring>

#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_cossync.h"

COsLocale* s_poslocale = nullptr;

COsLocale::COsLocale() : m_eoslanguage(OS_LANGUAGE_ENGLISH_UNITED_STATES)
{
    s_poslocale = this;
}

COsLocale::~COsLocale()
{
    if (s_poslocale == this)
    {
        s_poslocale = nullptr;
    }
}

// ---- conversions of the layer ----

namespace
{

// The conversions between UTF-8 and a code page take turns on one buffer per direction.
char16_t s_wszUtf8FromMultibyte[OS_LOCALE_INTERMEDIATE_UNITS];
volatile int32_t s_lLockUtf8FromMultibyte = 0;
char16_t s_wszMultibyteFromUtf8[OS_LOCALE_INTERMEDIATE_UNITS];
volatile int32_t s_lLockMultibyteFromUtf8 = 0;

// Capacity left after the element a conversion holds back.
inline uint32_t OsLocaleHoldBack(uint32_t a_u32Size)
{
    return a_u32Size == 0 ? 0 : a_u32Size - 1;
}

template <typename CharT> inline void OsLocaleEmpty(CharT* a_pDst, uint32_t a_u32Size)
{
    if (a_pDst != nullptr && a_u32Size != 0)
    {
        a_pDst[0] = 0;
    }
}

// The result of a conversion: the elements written with the terminator, or 0.
inline int32_t OsLocaleCount(int32_t a_lUnits)
{
    return a_lUnits < 0 || a_lUnits == INT32_MAX ? 0 : a_lUnits + 1;
}

// Checks the pointers of a conversion; a null source leaves the destination empty.
template <typename DstT, typename SrcT>
bool OsLocaleArgs(DstT* a_pDst, uint32_t a_u32Size, const SrcT* a_pSrc, const char* a_szDstNull,
                  const char* a_szSrcNull, uint32_t a_eoslogflag)
{
    if (a_pDst == nullptr)
    {
        OSLOG(a_eoslogflag, "%s", a_szDstNull);
        return false;
    }
    if (a_pSrc == nullptr)
    {
        OsLocaleEmpty(a_pDst, a_u32Size);
        OSLOG(a_eoslogflag, "%s", a_szSrcNull);
        return false;
    }
    return true;
}

} // namespace

int32_t COsLocale::CopyStringFromUtf8(char16_t* a_wszDst, uint32_t a_u32Size, const char* a_szSrc)
{
    if (!OsLocaleArgs(a_wszDst, a_u32Size, a_szSrc, "a_wszDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    const int32_t lUnits = OsUtf8ToUtf16(a_wszDst, OsLocaleHoldBack(a_u32Size), a_szSrc, -1);
    if (lUnits < 0)
    {
        OsLocaleEmpty(a_wszDst, a_u32Size);
        OSLOG(OS_LOGFLAG_ASSERT, "CopyStringFromUtf8 failed <%s>", a_szSrc);
    }
    return OsLocaleCount(lUnits);
}

int32_t COsLocale::CopyUtf8FromString(char* a_szDst, uint32_t a_u32Size, const char16_t* a_wszSrc,
                                      int32_t a_lSrcUnits)
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_wszSrc, "a_szDst is null...", "a_wszSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    const int32_t lBytes =
        OsUtf16ToUtf8(a_szDst, OsLocaleHoldBack(a_u32Size), a_wszSrc, a_lSrcUnits);
    if (lBytes < 0)
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        OSLOG(OS_LOGFLAG_ASSERT, "WideCharToMultiByte failed...");
    }
    return OsLocaleCount(lBytes);
}

int32_t COsLocale::CopyUnicodeFromString(char16_t* a_wszDst, uint32_t a_u32Size,
                                         const char* a_szSrc) const
{
    if (!OsLocaleArgs(a_wszDst, a_u32Size, a_szSrc, "a_wszDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ERROR))
    {
        return 0;
    }
    const int32_t lUnits = OsLocaleCodePageToUtf16(GetCodePage(), a_wszDst, a_u32Size, a_szSrc, -1);
    if (lUnits < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "CopyUnicodeFromString failed <%s>", a_szSrc);
    }
    return OsLocaleCount(lUnits);
}

int32_t COsLocale::CopyStringFromUnicode(char* a_szDst, uint32_t a_u32Size,
                                         const char16_t* a_wszSrc) const
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_wszSrc, "a_szDst is null...", "a_wszSrc is null...",
                      OS_LOGFLAG_ERROR))
    {
        return 0;
    }
    const int32_t lBytes = OsLocaleUtf16ToCodePage(GetCodePage(), a_szDst, a_u32Size, a_wszSrc, -1);
    if (lBytes < 0)
    {
        OSLOGWIDE(OS_LOGFLAG_ERROR, "CopyStringFromUnicode failed <%S>", a_wszSrc);
    }
    return OsLocaleCount(lBytes);
}

int32_t COsLocale::CopyUnicodeFromMultibyte(char16_t* a_wszDst, uint32_t a_u32SizeInBytes,
                                            const char* a_szSrc) const
{
    const uint32_t u32Units = a_u32SizeInBytes / sizeof(char16_t);
    if (!OsLocaleArgs(a_wszDst, u32Units, a_szSrc, "a_wszDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    const int32_t lUnits = OsLocaleCodePageToUtf16(GetCodePage(), a_wszDst, u32Units, a_szSrc, -1);
    if (lUnits < 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "CopyUnicodeFromMultibyte failed <%s>", a_szSrc);
    }
    return OsLocaleCount(lUnits);
}

int32_t COsLocale::CopyMultibyteFromUnicode(char* a_szDst, uint32_t a_u32Size,
                                            const char16_t* a_wszSrc) const
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_wszSrc, "a_szDst is null...", "a_wszSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    const int32_t lBytes =
        OsLocaleUtf16ToCodePage(GetCodePage(), a_szDst, OsLocaleHoldBack(a_u32Size), a_wszSrc, -1);
    if (lBytes < 0)
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        OSLOGWIDE(OS_LOGFLAG_ASSERT, "CopyMultibyteFromUnicode failed <%S>", a_wszSrc);
    }
    return OsLocaleCount(lBytes);
}

int32_t COsLocale::CopyUtf8FromMultibyte(char* a_szDst, uint32_t a_u32Size,
                                         const char* a_szSrc) const
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_szSrc, "a_szDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    if (a_szSrc[0] == '\0')
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        return 0;
    }
    OsSpinLock(&s_lLockUtf8FromMultibyte);
    std::memset(s_wszUtf8FromMultibyte, 0, sizeof(s_wszUtf8FromMultibyte));
    int32_t lUnits = OsLocaleCodePageToUtf16(GetCodePage(), s_wszUtf8FromMultibyte,
                                             OS_LOCALE_INTERMEDIATE_UNITS - 1, a_szSrc, -1);
    if (lUnits >= 0)
    {
        lUnits =
            OsUtf16ToUtf8(a_szDst, OsLocaleHoldBack(a_u32Size), s_wszUtf8FromMultibyte, lUnits);
    }
    OsSpinUnlock(&s_lLockUtf8FromMultibyte);
    if (lUnits < 0)
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        OSLOG(OS_LOGFLAG_ASSERT, "WideCharToMultiByte overflow...<%s>", a_szSrc);
    }
    return OsLocaleCount(lUnits);
}

int32_t COsLocale::CopyMultibyteFromUtf8(char* a_szDst, uint32_t a_u32Size,
                                         const char* a_szSrc) const
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_szSrc, "a_szDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    if (a_szSrc[0] == '\0')
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        return 0;
    }
    OsSpinLock(&s_lLockMultibyteFromUtf8);
    std::memset(s_wszMultibyteFromUtf8, 0, sizeof(s_wszMultibyteFromUtf8));
    int32_t lBytes =
        OsUtf8ToUtf16(s_wszMultibyteFromUtf8, OS_LOCALE_INTERMEDIATE_UNITS - 1, a_szSrc, -1);
    if (lBytes >= 0)
    {
        lBytes = OsLocaleUtf16ToCodePage(GetCodePage(), a_szDst, OsLocaleHoldBack(a_u32Size),
                                         s_wszMultibyteFromUtf8, lBytes);
    }
    OsSpinUnlock(&s_lLockMultibyteFromUtf8);
    if (lBytes < 0)
    {
        OsLocaleEmpty(a_szDst, a_u32Size);
        OSLOG(OS_LOGFLAG_ASSERT, "MultiByteToWideChar overflow...<%s>", a_szSrc);
    }
    return OsLocaleCount(lBytes);
}

int32_t COsLocale::CopyMultibyteFromString(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    if (!OsLocaleArgs(a_szDst, a_u32Size, a_szSrc, "a_szDst is null...", "a_szSrc is null...",
                      OS_LOGFLAG_ASSERT))
    {
        return 0;
    }
    SStrCpy(a_szDst, a_u32Size, a_szSrc);
    // The bounded copy leaves an empty destination when the source does not fit.
    if (a_u32Size == 0 || (a_szDst[0] == '\0' && a_szSrc[0] != '\0'))
    {
        return 0;
    }
    return OsLocaleCount(static_cast<int32_t>(std::strlen(a_szDst)));
}
