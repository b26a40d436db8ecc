// The locale object and the text conversions of the layer.
#define OS_LOG_MODULE "os_coslocale.cpp"

#include "os_coslocale.h"

#include <cstring>

#include "os_coslog.h"
#include "os_cosstring.h"
#include "os_cossync.h"
#include "os_utfblock.h"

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

// How a conversion uses its destination and treats its source.
constexpr uint32_t OS_LOCALE_COPY_WHOLE = 0x0;     // the whole capacity
constexpr uint32_t OS_LOCALE_COPY_HOLDBACK = 0x1;  // the last element is never written
constexpr uint32_t OS_LOCALE_COPY_EMPTYZERO = 0x2; // an empty source gives 0, without a message

// The message of a null pointer names the parameter: a_sz... for narrow text, a_wsz... for
// UTF-16.
template <typename CharT> constexpr const char* OsLocaleDstNull()
{
    return sizeof(CharT) == 1 ? "a_szDst is null..." : "a_wszDst is null...";
}

template <typename CharT> constexpr const char* OsLocaleSrcNull()
{
    return sizeof(CharT) == 1 ? "a_szSrc is null..." : "a_wszSrc is null...";
}

// The result of a conversion: the elements written with the terminator, or 0.
inline int32_t OsLocaleCount(int32_t a_lUnits)
{
    return a_lUnits < 0 || a_lUnits == INT32_MAX ? 0 : a_lUnits + 1;
}

// One conversion of the layer. Checks the pointers, logging at a_eoslogflag (a null source leaves
// the destination empty); then a_fnConvert(capacity) converts and returns the elements written
// without the terminator, or -1. A failure empties the destination and a_fnFailed logs the
// conversion's own message.
template <typename DstT, typename SrcT, typename ConvertT, typename FailedT>
int32_t OsLocaleCopy(DstT* a_pDst, uint32_t a_u32Size, const SrcT* a_pSrc, uint32_t a_eoslogflag,
                     uint32_t a_u32Copy, ConvertT a_fnConvert, FailedT a_fnFailed)
{
    if (a_pDst == nullptr)
    {
        OSLOG(a_eoslogflag, "%s", OsLocaleDstNull<DstT>());
        return 0;
    }
    if (a_pSrc == nullptr)
    {
        OsUtfFail(a_pDst, a_u32Size);
        OSLOG(a_eoslogflag, "%s", OsLocaleSrcNull<SrcT>());
        return 0;
    }
    if ((a_u32Copy & OS_LOCALE_COPY_EMPTYZERO) != 0 && a_pSrc[0] == 0)
    {
        OsUtfFail(a_pDst, a_u32Size);
        return 0;
    }
    const bool bHoldBack = (a_u32Copy & OS_LOCALE_COPY_HOLDBACK) != 0 && a_u32Size != 0;
    const int32_t lWritten = a_fnConvert(bHoldBack ? a_u32Size - 1 : a_u32Size);
    if (lWritten < 0)
    {
        OsUtfFail(a_pDst, a_u32Size);
        a_fnFailed();
    }
    return OsLocaleCount(lWritten);
}

// The conversions between UTF-8 and a code page take turns on one buffer per direction.
char16_t s_wszUtf8FromMultibyte[OS_LOCALE_INTERMEDIATE_UNITS];
volatile int32_t s_lLockUtf8FromMultibyte = 0;
char16_t s_wszMultibyteFromUtf8[OS_LOCALE_INTERMEDIATE_UNITS];
volatile int32_t s_lLockMultibyteFromUtf8 = 0;

// Text in a code page to UTF-8 through the intermediate buffer of that direction.
int32_t OsLocaleUtf8FromCodePage(int32_t a_lCodePage, char* a_szDst, uint32_t a_u32DstBytes,
                                 const char* a_szSrc)
{
    OsSpinLock(&s_lLockUtf8FromMultibyte);
    std::memset(s_wszUtf8FromMultibyte, 0, sizeof(s_wszUtf8FromMultibyte));
    const int32_t lUnits = OsLocaleCodePageToUtf16(a_lCodePage, s_wszUtf8FromMultibyte,
                                                   OS_LOCALE_INTERMEDIATE_UNITS - 1, a_szSrc, -1);
    const int32_t lBytes =
        lUnits < 0 ? -1 : OsUtf16ToUtf8(a_szDst, a_u32DstBytes, s_wszUtf8FromMultibyte, lUnits);
    OsSpinUnlock(&s_lLockUtf8FromMultibyte);
    return lBytes;
}

// UTF-8 to text in a code page through the intermediate buffer of that direction.
int32_t OsLocaleCodePageFromUtf8(int32_t a_lCodePage, char* a_szDst, uint32_t a_u32DstBytes,
                                 const char* a_szSrc)
{
    OsSpinLock(&s_lLockMultibyteFromUtf8);
    std::memset(s_wszMultibyteFromUtf8, 0, sizeof(s_wszMultibyteFromUtf8));
    const int32_t lUnits =
        OsUtf8ToUtf16(s_wszMultibyteFromUtf8, OS_LOCALE_INTERMEDIATE_UNITS - 1, a_szSrc, -1);
    const int32_t lBytes = lUnits < 0 ? -1
                                      : OsLocaleUtf16ToCodePage(a_lCodePage, a_szDst, a_u32DstBytes,
                                                                s_wszMultibyteFromUtf8, lUnits);
    OsSpinUnlock(&s_lLockMultibyteFromUtf8);
    return lBytes;
}

} // namespace

int32_t COsLocale::CopyStringFromUtf8(char16_t* a_wszDst, uint32_t a_u32Size, const char* a_szSrc)
{
    return OsLocaleCopy(
        a_wszDst, a_u32Size, a_szSrc, OS_LOGFLAG_ASSERT, OS_LOCALE_COPY_HOLDBACK,
        [&](uint32_t a_u32Units) { return OsUtf8ToUtf16(a_wszDst, a_u32Units, a_szSrc, -1); },
        [&] { OSLOG(OS_LOGFLAG_ASSERT, "CopyStringFromUtf8 failed <%s>", a_szSrc); });
}

int32_t COsLocale::CopyUtf8FromString(char* a_szDst, uint32_t a_u32Size, const char16_t* a_wszSrc,
                                      int32_t a_lSrcUnits)
{
    return OsLocaleCopy(
        a_szDst, a_u32Size, a_wszSrc, OS_LOGFLAG_ASSERT, OS_LOCALE_COPY_HOLDBACK,
        [&](uint32_t a_u32Bytes)
        { return OsUtf16ToUtf8(a_szDst, a_u32Bytes, a_wszSrc, a_lSrcUnits); },
        [] { OSLOG(OS_LOGFLAG_ASSERT, "WideCharToMultiByte failed..."); });
}

int32_t COsLocale::CopyUnicodeFromString(char16_t* a_wszDst, uint32_t a_u32Size,
                                         const char* a_szSrc) const
{
    return OsLocaleCopy(
        a_wszDst, a_u32Size, a_szSrc, OS_LOGFLAG_ERROR, OS_LOCALE_COPY_WHOLE,
        [&](uint32_t a_u32Units)
        { return OsLocaleCodePageToUtf16(GetCodePage(), a_wszDst, a_u32Units, a_szSrc, -1); },
        [&] { OSLOG(OS_LOGFLAG_ERROR, "CopyUnicodeFromString failed <%s>", a_szSrc); });
}

int32_t COsLocale::CopyStringFromUnicode(char* a_szDst, uint32_t a_u32Size,
                                         const char16_t* a_wszSrc) const
{
    return OsLocaleCopy(
        a_szDst, a_u32Size, a_wszSrc, OS_LOGFLAG_ERROR, OS_LOCALE_COPY_WHOLE,
        [&](uint32_t a_u32Bytes)
        { return OsLocaleUtf16ToCodePage(GetCodePage(), a_szDst, a_u32Bytes, a_wszSrc, -1); },
        [&] { OSLOGWIDE(OS_LOGFLAG_ERROR, "CopyStringFromUnicode failed <%S>", a_wszSrc); });
}

int32_t COsLocale::CopyUnicodeFromMultibyte(char16_t* a_wszDst, uint32_t a_u32SizeInBytes,
                                            const char* a_szSrc) const
{
    return OsLocaleCopy(
        a_wszDst, static_cast<uint32_t>(a_u32SizeInBytes / sizeof(char16_t)), a_szSrc,
        OS_LOGFLAG_ASSERT, OS_LOCALE_COPY_WHOLE,
        [&](uint32_t a_u32Units)
        { return OsLocaleCodePageToUtf16(GetCodePage(), a_wszDst, a_u32Units, a_szSrc, -1); },
        [&] { OSLOG(OS_LOGFLAG_ASSERT, "CopyUnicodeFromMultibyte failed <%s>", a_szSrc); });
}

int32_t COsLocale::CopyMultibyteFromUnicode(char* a_szDst, uint32_t a_u32Size,
                                            const char16_t* a_wszSrc) const
{
    return OsLocaleCopy(
        a_szDst, a_u32Size, a_wszSrc, OS_LOGFLAG_ASSERT, OS_LOCALE_COPY_HOLDBACK,
        [&](uint32_t a_u32Bytes)
        { return OsLocaleUtf16ToCodePage(GetCodePage(), a_szDst, a_u32Bytes, a_wszSrc, -1); },
        [&] { OSLOGWIDE(OS_LOGFLAG_ASSERT, "CopyMultibyteFromUnicode failed <%S>", a_wszSrc); });
}

int32_t COsLocale::CopyUtf8FromMultibyte(char* a_szDst, uint32_t a_u32Size,
                                         const char* a_szSrc) const
{
    return OsLocaleCopy(
        a_szDst, a_u32Size, a_szSrc, OS_LOGFLAG_ASSERT,
        OS_LOCALE_COPY_HOLDBACK | OS_LOCALE_COPY_EMPTYZERO,
        [&](uint32_t a_u32Bytes)
        { return OsLocaleUtf8FromCodePage(GetCodePage(), a_szDst, a_u32Bytes, a_szSrc); },
        [&] { OSLOG(OS_LOGFLAG_ASSERT, "WideCharToMultiByte overflow...<%s>", a_szSrc); });
}

int32_t COsLocale::CopyMultibyteFromUtf8(char* a_szDst, uint32_t a_u32Size,
                                         const char* a_szSrc) const
{
    return OsLocaleCopy(
        a_szDst, a_u32Size, a_szSrc, OS_LOGFLAG_ASSERT,
        OS_LOCALE_COPY_HOLDBACK | OS_LOCALE_COPY_EMPTYZERO,
        [&](uint32_t a_u32Bytes)
        { return OsLocaleCodePageFromUtf8(GetCodePage(), a_szDst, a_u32Bytes, a_szSrc); },
        [&] { OSLOG(OS_LOGFLAG_ASSERT, "MultiByteToWideChar overflow...<%s>", a_szSrc); });
}

int32_t COsLocale::CopyMultibyteFromString(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    // A source that does not fit is reported by the bounded copy, which leaves the destination
    // empty.
    return OsLocaleCopy(
        a_szDst, a_u32Size, a_szSrc, OS_LOGFLAG_ASSERT, OS_LOCALE_COPY_WHOLE,
        [&](uint32_t a_u32Bytes)
        {
            SStrCpy(a_szDst, a_u32Bytes, a_szSrc);
            const bool bFits = a_u32Bytes != 0 && (a_szDst[0] != '\0' || a_szSrc[0] == '\0');
            return bFits ? static_cast<int32_t>(std::strlen(a_szDst)) : -1;
        },
        [] {});
}
