// The user's language and measurement system, and the double-byte code pages through the
// system's converters.
#include <climits>
#include <cstring>

#include "os_plat.h"
#include "os_plat_locale_common.h"
#include "os_utf.h"
#include "os_win32.h"

namespace
{

constexpr int32_t OS_WIN32_LANGID_ENGLISH_US = 0x0409;

// The page's record when the layer converts it and the system knows it; null otherwise.
const OsPlatDbcs* OsWin32DbcsFind(int32_t a_lCodePage)
{
    size_t sizeIndex = 0;
    const OsPlatDbcs* pdbcs = OsPlatDbcsFind(a_lCodePage, &sizeIndex);
    return pdbcs != nullptr && ::IsValidCodePage(static_cast<UINT>(a_lCodePage)) ? pdbcs : nullptr;
}

// Records a failed conversion.
int32_t OsWin32ConvertFail(DWORD a_dwError)
{
    OsWin32ErrorResult(a_dwError);
    return -1;
}

// The page's record for a conversion of a_sizeSrc elements into a_sizeDst, or null when there
// is nothing to convert, with the call's result in *a_plResult: 0 for an empty text (recorded as
// a success), -1 for a page not converted, sizes the system does not take, or no room at all.
const OsPlatDbcs* OsWin32ConvertStart(int32_t a_lCodePage, size_t a_sizeSrc, size_t a_sizeDst,
                                      int32_t* a_plResult)
{
    const OsPlatDbcs* pdbcs = OsWin32DbcsFind(a_lCodePage);
    if (pdbcs == nullptr || a_sizeSrc > INT_MAX || a_sizeDst > INT_MAX)
    {
        *a_plResult = OsWin32ConvertFail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (a_sizeSrc == 0)
    {
        OsWin32ErrorResult(ERROR_SUCCESS);
        *a_plResult = 0;
        return nullptr;
    }
    // The system measures instead of converting into a destination of no room.
    if (a_sizeDst == 0)
    {
        *a_plResult = OsWin32ConvertFail(ERROR_INSUFFICIENT_BUFFER);
        return nullptr;
    }
    return pdbcs;
}

// Appends a_sizeUnits elements to the destination; false when they do not fit.
template <typename T>
bool OsWin32Append(const T* a_p, size_t a_size, T* a_pDst, size_t a_sizeDst, size_t* a_psizeAt)
{
    if (a_sizeDst - *a_psizeAt < a_size)
    {
        return false;
    }
    std::memcpy(a_pDst + *a_psizeAt, a_p, a_size * sizeof(T));
    *a_psizeAt += a_size;
    return true;
}

// One character at a time, for a text with bytes that have no mapping: each becomes '?'.
int32_t OsWin32DbcsToUtf16Each(const OsPlatDbcs& a_dbcs, const char* a_pSrc, size_t a_sizeSrc,
                               char16_t* a_pwDst, size_t a_sizeDst)
{
    const UINT uCodePage = static_cast<UINT>(a_dbcs.lCodePage);
    size_t sizeAt = 0;
    for (size_t sizeIn = 0; sizeIn < a_sizeSrc;)
    {
        const size_t sizeChar = OsPlatDbcsCharLength(
            a_dbcs, reinterpret_cast<const uint8_t*>(a_pSrc + sizeIn), a_sizeSrc - sizeIn);
        wchar_t awch[2];
        int iUnits = ::MultiByteToWideChar(uCodePage, MB_ERR_INVALID_CHARS, a_pSrc + sizeIn,
                                           static_cast<int>(sizeChar), awch, 2);
        if (iUnits <= 0)
        {
            awch[0] = L'?';
            iUnits = 1;
        }
        if (!OsWin32Append(reinterpret_cast<const char16_t*>(awch), static_cast<size_t>(iUnits),
                           a_pwDst, a_sizeDst, &sizeAt))
        {
            return OsWin32ConvertFail(ERROR_INSUFFICIENT_BUFFER);
        }
        sizeIn += sizeChar;
    }
    OsWin32ErrorResult(ERROR_SUCCESS);
    return static_cast<int32_t>(sizeAt);
}

// One character at a time, for a text with characters that have no mapping: each becomes one
// '?', a surrogate pair included.
int32_t OsWin32DbcsFromUtf16Each(const OsPlatDbcs& a_dbcs, const char16_t* a_pwSrc,
                                 size_t a_sizeSrc, char* a_pDst, size_t a_sizeDst)
{
    const UINT uCodePage = static_cast<UINT>(a_dbcs.lCodePage);
    size_t sizeAt = 0;
    for (size_t sizeIn = 0; sizeIn < a_sizeSrc;)
    {
        uint32_t u32Units = 1;
        OsUtf16Next(a_pwSrc + sizeIn, a_sizeSrc - sizeIn, &u32Units);
        char ach[8];
        BOOL bDefault = FALSE;
        int iBytes = ::WideCharToMultiByte(
            uCodePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(a_pwSrc + sizeIn),
            static_cast<int>(u32Units), ach, sizeof(ach), "?", &bDefault);
        if (iBytes <= 0 || bDefault)
        {
            ach[0] = '?';
            iBytes = 1;
        }
        if (!OsWin32Append(ach, static_cast<size_t>(iBytes), a_pDst, a_sizeDst, &sizeAt))
        {
            return OsWin32ConvertFail(ERROR_INSUFFICIENT_BUFFER);
        }
        sizeIn += u32Units;
    }
    OsWin32ErrorResult(ERROR_SUCCESS);
    return static_cast<int32_t>(sizeAt);
}

} // namespace

int32_t OsPlatLocaleUiLanguage()
{
    const LANGID langid = ::GetUserDefaultUILanguage();
    OsWin32ErrorResult(ERROR_SUCCESS);
    return langid == 0 ? OS_WIN32_LANGID_ENGLISH_US : static_cast<int32_t>(langid);
}

char OsPlatLocaleMeasurement()
{
    wchar_t wszMeasure[2] = {};
    if (!OsWin32Result(::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, wszMeasure, 2) > 0))
    {
        return '\0';
    }
    return wszMeasure[0] == L'0' || wszMeasure[0] == L'1' ? static_cast<char>(wszMeasure[0]) : '\0';
}

bool OsPlatLocaleDbcsAvailable(int32_t a_lCodePage)
{
    return OsWin32DbcsFind(a_lCodePage) != nullptr;
}

int32_t OsPlatLocaleDbcsToUtf16(int32_t a_lCodePage, const char* a_pSrc, size_t a_sizeSrc,
                                char16_t* a_pwDst, size_t a_sizeDst)
{
    int32_t lResult = 0;
    const OsPlatDbcs* pdbcs = OsWin32ConvertStart(a_lCodePage, a_sizeSrc, a_sizeDst, &lResult);
    if (pdbcs == nullptr)
    {
        return lResult;
    }
    // The whole text at once; only a text with bytes that have no mapping goes one character at a
    // time, as the system would put its own default character for them.
    const int iUnits = ::MultiByteToWideChar(
        static_cast<UINT>(a_lCodePage), MB_ERR_INVALID_CHARS, a_pSrc, static_cast<int>(a_sizeSrc),
        reinterpret_cast<wchar_t*>(a_pwDst), static_cast<int>(a_sizeDst));
    if (iUnits > 0)
    {
        OsWin32ErrorResult(ERROR_SUCCESS);
        return iUnits;
    }
    // The system stops at the first byte without a mapping, or where its result does not fit:
    // the text may still fit once its unmapped bytes are '?'.
    const DWORD dwError = ::GetLastError();
    if (dwError != ERROR_NO_UNICODE_TRANSLATION && dwError != ERROR_INSUFFICIENT_BUFFER)
    {
        return OsWin32ConvertFail(dwError);
    }
    return OsWin32DbcsToUtf16Each(*pdbcs, a_pSrc, a_sizeSrc, a_pwDst, a_sizeDst);
}

int32_t OsPlatLocaleDbcsFromUtf16(int32_t a_lCodePage, const char16_t* a_pwSrc, size_t a_sizeSrc,
                                  char* a_pDst, size_t a_sizeDst)
{
    int32_t lResult = 0;
    const OsPlatDbcs* pdbcs = OsWin32ConvertStart(a_lCodePage, a_sizeSrc, a_sizeDst, &lResult);
    if (pdbcs == nullptr)
    {
        return lResult;
    }
    // No best-fit mappings: a character the page lacks is not replaced by a look-alike. Where the
    // system used its default character, or its result did not fit, the text goes again one
    // character at a time, so that a surrogate pair becomes one '?' and not two.
    BOOL bDefault = FALSE;
    const int iBytes = ::WideCharToMultiByte(static_cast<UINT>(a_lCodePage), WC_NO_BEST_FIT_CHARS,
                                             reinterpret_cast<const wchar_t*>(a_pwSrc),
                                             static_cast<int>(a_sizeSrc), a_pDst,
                                             static_cast<int>(a_sizeDst), "?", &bDefault);
    if (iBytes <= 0 && ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    {
        return OsWin32ConvertFail(::GetLastError());
    }
    if (iBytes <= 0 || bDefault)
    {
        return OsWin32DbcsFromUtf16Each(*pdbcs, a_pwSrc, a_sizeSrc, a_pDst, a_sizeDst);
    }
    OsWin32ErrorResult(ERROR_SUCCESS);
    return iBytes;
}
