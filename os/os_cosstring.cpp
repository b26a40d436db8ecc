// Bounded text functions and the layer's formatting engine.
#include "os_cosstring.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "os_utf.h"
#include "os_coslog.h"
#include "os_plat.h"

namespace
{

// ---- small helpers ----

inline bool OsStrIsSpace(char a_ch)
{
    return a_ch == ' ' || (a_ch >= '\t' && a_ch <= '\r');
}

// Length of a text, or a_sizeMax when no terminator lies within a_sizeMax elements.
inline size_t OsStrNLen(const char* a_sz, size_t a_sizeMax)
{
    const void* pv = std::memchr(a_sz, 0, a_sizeMax);
    return pv == nullptr ? a_sizeMax : static_cast<size_t>(static_cast<const char*>(pv) - a_sz);
}

inline size_t OsStrNLen(const char16_t* a_wsz, size_t a_sizeMax)
{
    size_t s = 0;
    while (s < a_sizeMax && a_wsz[s] != 0)
    {
        ++s;
    }
    return s;
}

inline size_t OsStrLength(const char* a_sz)
{
    return std::strlen(a_sz);
}

inline size_t OsStrLength(const char16_t* a_wsz)
{
    return OsStrNLen(a_wsz, SIZE_MAX);
}

// The copy and append core shared by the narrow and the wide functions. The source may lie
// inside the destination: its length is known before anything moves, and memmove does the rest.
// Both return false when the result does not fit; the caller logs and empties dst.
template <typename CharT>
bool OsStrCopy(CharT* a_pDst, uint32_t a_u32Size, const CharT* a_pSrc, size_t a_sizeCount)
{
    const size_t sizeSrc = OsStrNLen(a_pSrc, a_sizeCount < a_u32Size ? a_sizeCount : a_u32Size);
    if (sizeSrc >= a_u32Size)
    {
        return false;
    }
    std::memmove(a_pDst, a_pSrc, sizeSrc * sizeof(CharT));
    a_pDst[sizeSrc] = 0;
    return true;
}

template <typename CharT>
bool OsStrAppend(CharT* a_pDst, uint32_t a_u32Size, const CharT* a_pSrc, size_t a_sizeCount)
{
    const size_t sizeDst = OsStrNLen(a_pDst, a_u32Size);
    if (sizeDst >= a_u32Size)
    {
        return false; // no terminator within the capacity
    }
    return OsStrCopy(a_pDst + sizeDst, static_cast<uint32_t>(a_u32Size - sizeDst), a_pSrc,
                     a_sizeCount);
}

// ---- the formatting engine ----

constexpr uint32_t OS_FMT_LEFT = 0x1;
constexpr uint32_t OS_FMT_PLUS = 0x2;
constexpr uint32_t OS_FMT_SPACE = 0x4;
constexpr uint32_t OS_FMT_ALT = 0x8;
constexpr uint32_t OS_FMT_ZERO = 0x10;

// Widths and precisions beyond this are refused: no buffer of the layer comes near it.
constexpr int32_t OS_FMT_MAXFIELD = 0x7FFFFFF;

enum EOSFMTLEN : uint8_t
{
    OS_FMTLEN_NONE,
    OS_FMTLEN_HH,
    OS_FMTLEN_H,
    OS_FMTLEN_L,
    OS_FMTLEN_LL,
    OS_FMTLEN_Z,
    OS_FMTLEN_J,
    OS_FMTLEN_T,
    OS_FMTLEN_LONGDOUBLE,
    OS_FMTLEN_I64,
    OS_FMTLEN_I32,
    OS_FMTLEN_IPTR
};

struct OsFmtSpec
{
    uint32_t u32Flags;
    int32_t lWidth;     // 0 when none
    int32_t lPrecision; // -1 when none
    EOSFMTLEN eosfmtlen;
    char chConversion;
};

// The output: a_u32Size - 1 elements of room, the last one kept for the terminator. In cut
// mode a text or padding that does not fit is cut to the room left, any other piece that does
// not fit is left out, and the output ends there (bFull).
template <typename CharT> struct OsFmtOut
{
    CharT* pDst;
    uint32_t u32Limit;
    uint32_t u32Pos;
    bool bCut;
    bool bFull;

    // Room for a_sizeCount more elements, or null when they do not fit.
    CharT* Claim(size_t a_sizeCount)
    {
        if (a_sizeCount > u32Limit - u32Pos)
        {
            bFull = true;
            return nullptr;
        }
        CharT* p = pDst + u32Pos;
        u32Pos += static_cast<uint32_t>(a_sizeCount);
        return p;
    }

    // How many of a_sizeCount elements of a text to write: all, or in cut mode what fits.
    size_t Fit(size_t a_sizeCount)
    {
        const size_t sizeRoom = u32Limit - u32Pos;
        if (!bCut || a_sizeCount <= sizeRoom)
        {
            return a_sizeCount;
        }
        bFull = true;
        return sizeRoom;
    }

    bool Fill(CharT a_ch, size_t a_sizeCount)
    {
        const size_t sizeCount = Fit(a_sizeCount);
        CharT* p = Claim(sizeCount);
        if (p == nullptr)
        {
            return false;
        }
        for (size_t s = 0; s < sizeCount; ++s)
        {
            p[s] = a_ch;
        }
        return true;
    }

    // ASCII (digits, signs, prefixes) into the output.
    bool Ascii(const char* a_psz, size_t a_sizeCount)
    {
        CharT* p = Claim(a_sizeCount);
        if (p == nullptr)
        {
            return false;
        }
        if constexpr (sizeof(CharT) == 1)
        {
            std::memcpy(p, a_psz, a_sizeCount);
        }
        else
        {
            for (size_t s = 0; s < a_sizeCount; ++s)
            {
                p[s] = static_cast<CharT>(a_psz[s]);
            }
        }
        return true;
    }
};

const char s_szFmtDigitPairs[] = "00010203040506070809"
                                 "10111213141516171819"
                                 "20212223242526272829"
                                 "30313233343536373839"
                                 "40414243444546474849"
                                 "50515253545556575859"
                                 "60616263646566676869"
                                 "70717273747576777879"
                                 "80818283848586878889"
                                 "90919293949596979899";

// Writes the digits of a_u64Value backwards ending at a_pszEnd; returns the first digit.
// Radix 10 takes two digits per step; other radixes use a_pszDigits (lower or upper case).
char* OsFmtDigits(uint64_t a_u64Value, uint32_t a_u32Radix, const char* a_pszDigits, char* a_pszEnd)
{
    char* psz = a_pszEnd;
    if (a_u32Radix != 10)
    {
        do
        {
            *--psz = a_pszDigits[a_u64Value % a_u32Radix];
            a_u64Value /= a_u32Radix;
        } while (a_u64Value != 0);
        return psz;
    }
    while (a_u64Value >= 100)
    {
        const uint32_t u32Pair = static_cast<uint32_t>(a_u64Value % 100) * 2;
        a_u64Value /= 100;
        *--psz = s_szFmtDigitPairs[u32Pair + 1];
        *--psz = s_szFmtDigitPairs[u32Pair];
    }
    if (a_u64Value >= 10)
    {
        const uint32_t u32Pair = static_cast<uint32_t>(a_u64Value) * 2;
        *--psz = s_szFmtDigitPairs[u32Pair + 1];
        *--psz = s_szFmtDigitPairs[u32Pair];
        return psz;
    }
    *--psz = static_cast<char>('0' + a_u64Value);
    return psz;
}

const char s_szFmtLower[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char s_szFmtUpper[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// One integer conversion with the C rules for sign, prefix, precision and padding.
template <typename CharT>
bool OsFmtInteger(OsFmtOut<CharT>& a_out, const OsFmtSpec& a_spec, uint64_t a_u64Magnitude,
                  bool a_bNegative)
{
    char szDigits[24]; // 22 octal digits hold 64 bits
    char* pszEnd = szDigits + sizeof(szDigits);
    uint32_t u32Radix = 10;
    const char* pszAlphabet = s_szFmtLower;
    char szPrefix[2] = {0, 0};
    size_t sizePrefix = 0;
    switch (a_spec.chConversion)
    {
    case 'x':
        u32Radix = 16;
        break;
    case 'X':
        u32Radix = 16;
        pszAlphabet = s_szFmtUpper;
        break;
    case 'o':
        u32Radix = 8;
        break;
    default:
        break;
    }
    char* pszDigits = OsFmtDigits(a_u64Magnitude, u32Radix, pszAlphabet, pszEnd);
    if (a_spec.lPrecision == 0 && a_u64Magnitude == 0)
    {
        pszDigits = pszEnd; // an explicit zero precision prints no digit for zero
    }
    const size_t sizeDigits = static_cast<size_t>(pszEnd - pszDigits);
    size_t sizeZeros = a_spec.lPrecision > 0 && static_cast<size_t>(a_spec.lPrecision) > sizeDigits
                           ? static_cast<size_t>(a_spec.lPrecision) - sizeDigits
                           : 0;
    if (a_spec.chConversion == 'd' || a_spec.chConversion == 'i')
    {
        if (a_bNegative)
        {
            szPrefix[sizePrefix++] = '-';
        }
        else if (a_spec.u32Flags & OS_FMT_PLUS)
        {
            szPrefix[sizePrefix++] = '+';
        }
        else if (a_spec.u32Flags & OS_FMT_SPACE)
        {
            szPrefix[sizePrefix++] = ' ';
        }
    }
    else if ((a_spec.u32Flags & OS_FMT_ALT) && u32Radix == 16 && a_u64Magnitude != 0)
    {
        szPrefix[sizePrefix++] = '0';
        szPrefix[sizePrefix++] = a_spec.chConversion;
    }
    else if ((a_spec.u32Flags & OS_FMT_ALT) && u32Radix == 8 && sizeZeros == 0 &&
             (sizeDigits == 0 || *pszDigits != '0'))
    {
        sizeZeros = 1; // the alternative octal form starts with 0
    }
    size_t sizeTotal = sizePrefix + sizeZeros + sizeDigits;
    const size_t sizeWidth = static_cast<size_t>(a_spec.lWidth);
    if ((a_spec.u32Flags & (OS_FMT_ZERO | OS_FMT_LEFT)) == OS_FMT_ZERO && a_spec.lPrecision < 0 &&
        sizeWidth > sizeTotal)
    {
        sizeZeros += sizeWidth - sizeTotal;
        sizeTotal = sizeWidth;
    }
    const size_t sizePad = sizeWidth > sizeTotal ? sizeWidth - sizeTotal : 0;
    const bool bLeft = (a_spec.u32Flags & OS_FMT_LEFT) != 0;
    return (bLeft || a_out.Fill(' ', sizePad)) && a_out.Ascii(szPrefix, sizePrefix) &&
           a_out.Fill('0', sizeZeros) && a_out.Ascii(pszDigits, sizeDigits) &&
           (!bLeft || a_out.Fill(' ', sizePad));
}

int64_t OsFmtArgSigned(EOSFMTLEN a_eosfmtlen, va_list* a_pva)
{
    switch (a_eosfmtlen)
    {
    case OS_FMTLEN_HH:
        return static_cast<signed char>(va_arg(*a_pva, int));
    case OS_FMTLEN_H:
        return static_cast<short>(va_arg(*a_pva, int));
    case OS_FMTLEN_L:
        return va_arg(*a_pva, long);
    case OS_FMTLEN_LL:
    case OS_FMTLEN_LONGDOUBLE:
        return va_arg(*a_pva, long long);
    case OS_FMTLEN_Z:
        return va_arg(*a_pva, std::make_signed_t<size_t>);
    case OS_FMTLEN_J:
        return va_arg(*a_pva, intmax_t);
    case OS_FMTLEN_T:
        return va_arg(*a_pva, ptrdiff_t);
    case OS_FMTLEN_I64:
        return va_arg(*a_pva, int64_t);
    case OS_FMTLEN_IPTR:
        return va_arg(*a_pva, intptr_t);
    case OS_FMTLEN_I32:
    case OS_FMTLEN_NONE:
    default:
        return va_arg(*a_pva, int);
    }
}

uint64_t OsFmtArgUnsigned(EOSFMTLEN a_eosfmtlen, va_list* a_pva)
{
    switch (a_eosfmtlen)
    {
    case OS_FMTLEN_HH:
        return static_cast<unsigned char>(va_arg(*a_pva, unsigned int));
    case OS_FMTLEN_H:
        return static_cast<unsigned short>(va_arg(*a_pva, unsigned int));
    case OS_FMTLEN_L:
        return va_arg(*a_pva, unsigned long);
    case OS_FMTLEN_LL:
    case OS_FMTLEN_LONGDOUBLE:
        return va_arg(*a_pva, unsigned long long);
    case OS_FMTLEN_Z:
        return va_arg(*a_pva, size_t);
    case OS_FMTLEN_J:
        return va_arg(*a_pva, uintmax_t);
    case OS_FMTLEN_T:
        return static_cast<std::make_unsigned_t<ptrdiff_t>>(va_arg(*a_pva, ptrdiff_t));
    case OS_FMTLEN_I64:
        return va_arg(*a_pva, uint64_t);
    case OS_FMTLEN_IPTR:
        return va_arg(*a_pva, uintptr_t);
    case OS_FMTLEN_I32:
    case OS_FMTLEN_NONE:
    default:
        return va_arg(*a_pva, unsigned int);
    }
}

inline uint32_t OsFmtNext(const char* a_psz, size_t a_sizeAvail, uint32_t* a_pu32Used)
{
    if (static_cast<uint8_t>(*a_psz) < 0x80)
    {
        *a_pu32Used = 1;
        return static_cast<uint8_t>(*a_psz);
    }
    return OsUtf8Next(a_psz, a_sizeAvail, a_pu32Used);
}

inline uint32_t OsFmtNext(const char16_t* a_pwsz, size_t a_sizeAvail, uint32_t* a_pu32Used)
{
    return OsUtf16Next(a_pwsz, a_sizeAvail, a_pu32Used);
}

inline uint32_t OsFmtUnits(uint32_t a_u32Code, char*)
{
    return OsUtf8Units(a_u32Code);
}

inline uint32_t OsFmtUnits(uint32_t a_u32Code, char16_t*)
{
    return OsUtf16Units(a_u32Code);
}

inline uint32_t OsFmtPut(uint32_t a_u32Code, char* a_psz)
{
    return OsUtf8Put(a_u32Code, a_psz);
}

inline uint32_t OsFmtPut(uint32_t a_u32Code, char16_t* a_pwsz)
{
    return OsUtf16Put(a_u32Code, a_pwsz);
}

// A text of a_sizeSrc elements into the output, cut to the precision (in output elements,
// never inside a character) and padded to the width. A text of the output's own width is
// copied as it is; the other width is converted between UTF-8 and UTF-16.
template <typename CharT, typename SrcT>
bool OsFmtText(OsFmtOut<CharT>& a_out, const OsFmtSpec& a_spec, const SrcT* a_pSrc,
               size_t a_sizeSrc)
{
    const size_t sizeLimit =
        a_spec.lPrecision < 0 ? SIZE_MAX : static_cast<size_t>(a_spec.lPrecision);
    size_t sizeOut = 0;
    size_t sizeUsed = 0;
    if constexpr (sizeof(CharT) == sizeof(SrcT))
    {
        sizeOut = sizeUsed = a_sizeSrc < sizeLimit ? a_sizeSrc : sizeLimit;
    }
    else
    {
        while (sizeUsed < a_sizeSrc)
        {
            uint32_t u32Used = 0;
            const uint32_t u32Code = OsFmtNext(a_pSrc + sizeUsed, a_sizeSrc - sizeUsed, &u32Used);
            const uint32_t u32Units = OsFmtUnits(u32Code, static_cast<CharT*>(nullptr));
            if (u32Units > sizeLimit - sizeOut)
            {
                break;
            }
            sizeOut += u32Units;
            sizeUsed += u32Used;
        }
    }
    const size_t sizeWidth = static_cast<size_t>(a_spec.lWidth);
    const size_t sizePad = sizeWidth > sizeOut ? sizeWidth - sizeOut : 0;
    const bool bLeft = (a_spec.u32Flags & OS_FMT_LEFT) != 0;
    if (!bLeft && !a_out.Fill(' ', sizePad))
    {
        return false;
    }
    if constexpr (sizeof(CharT) == sizeof(SrcT))
    {
        sizeOut = a_out.Fit(sizeOut);
    }
    CharT* p = a_out.Claim(sizeOut);
    if (p == nullptr)
    {
        return false;
    }
    if constexpr (sizeof(CharT) == sizeof(SrcT))
    {
        std::memcpy(p, a_pSrc, sizeOut * sizeof(CharT));
    }
    else
    {
        for (size_t s = 0; s < sizeUsed;)
        {
            uint32_t u32Used = 0;
            const uint32_t u32Code = OsFmtNext(a_pSrc + s, sizeUsed - s, &u32Used);
            p += OsFmtPut(u32Code, p);
            s += u32Used;
        }
    }
    return !bLeft || a_out.Fill(' ', sizePad);
}

template <typename CharT, typename SrcT>
bool OsFmtString(OsFmtOut<CharT>& a_out, const OsFmtSpec& a_spec, const SrcT* a_pSrc)
{
    if (a_pSrc == nullptr)
    {
        static const char s_szNull[] = "(null)";
        return OsFmtText(a_out, a_spec, s_szNull, sizeof(s_szNull) - 1);
    }
    if (a_spec.lPrecision < 0)
    {
        return OsFmtText(a_out, a_spec, a_pSrc, OsStrLength(a_pSrc));
    }
    // A precision bounds the read of a text of the output's width; a converted text may need
    // more source elements than output elements, so it is read to its terminator.
    const size_t sizeSrc = sizeof(CharT) == sizeof(SrcT)
                               ? OsStrNLen(a_pSrc, static_cast<size_t>(a_spec.lPrecision))
                               : OsStrLength(a_pSrc);
    return OsFmtText(a_out, a_spec, a_pSrc, sizeSrc);
}

// Floating point goes to the C library one conversion at a time; the format handed over is
// rebuilt here from the parsed flags and numbers only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename CharT>
bool OsFmtFloat(OsFmtOut<CharT>& a_out, const OsFmtSpec& a_spec, va_list* a_pva)
{
    char szFormat[48];
    char* psz = szFormat;
    *psz++ = '%';
    static const char s_szFlags[] = "-+ #0";
    for (uint32_t u32 = 0; u32 < 5; ++u32)
    {
        if (a_spec.u32Flags & (1u << u32))
        {
            *psz++ = s_szFlags[u32];
        }
    }
    char szNumber[16];
    char* pszNumberEnd = szNumber + sizeof(szNumber);
    if (a_spec.lWidth > 0)
    {
        const char* pszWidth =
            OsFmtDigits(static_cast<uint64_t>(a_spec.lWidth), 10, s_szFmtLower, pszNumberEnd);
        std::memcpy(psz, pszWidth, static_cast<size_t>(pszNumberEnd - pszWidth));
        psz += pszNumberEnd - pszWidth;
    }
    if (a_spec.lPrecision >= 0)
    {
        *psz++ = '.';
        const char* pszPrecision =
            OsFmtDigits(static_cast<uint64_t>(a_spec.lPrecision), 10, s_szFmtLower, pszNumberEnd);
        std::memcpy(psz, pszPrecision, static_cast<size_t>(pszNumberEnd - pszPrecision));
        psz += pszNumberEnd - pszPrecision;
    }
    const bool bLong = a_spec.eosfmtlen == OS_FMTLEN_LONGDOUBLE;
    if (bLong)
    {
        *psz++ = 'L';
    }
    *psz++ = a_spec.chConversion;
    *psz = '\0';

    char szLocal[512];
    char* pszTarget = szLocal;
    size_t sizeTarget = sizeof(szLocal);
    if constexpr (sizeof(CharT) == 1)
    {
        // Narrow output: straight into the destination, terminator room included.
        pszTarget = a_out.pDst + a_out.u32Pos;
        sizeTarget = static_cast<size_t>(a_out.u32Limit - a_out.u32Pos) + 1;
    }
    const int i = bLong
                      ? std::snprintf(pszTarget, sizeTarget, szFormat, va_arg(*a_pva, long double))
                      : std::snprintf(pszTarget, sizeTarget, szFormat, va_arg(*a_pva, double));
    if (i < 0 || static_cast<size_t>(i) >= sizeTarget)
    {
        return false;
    }
    if constexpr (sizeof(CharT) == 1)
    {
        a_out.u32Pos += static_cast<uint32_t>(i);
        return true;
    }
    else
    {
        return a_out.Ascii(szLocal, static_cast<size_t>(i));
    }
}
#pragma GCC diagnostic pop

// Reads a run of decimal digits; false when the number exceeds the largest field.
template <typename CharT> bool OsFmtNumber(const CharT** a_pp, int32_t* a_plValue)
{
    const CharT* p = *a_pp;
    int32_t lValue = 0;
    while (*p >= '0' && *p <= '9')
    {
        lValue = lValue * 10 + static_cast<int32_t>(*p - '0');
        if (lValue > OS_FMT_MAXFIELD)
        {
            return false;
        }
        ++p;
    }
    *a_pp = p;
    *a_plValue = lValue;
    return true;
}

// Parses flags, width, precision, length and conversion after a '%'. '*' takes its number from
// the arguments; a negative width means left alignment, a negative precision none.
template <typename CharT> bool OsFmtParse(const CharT** a_pp, OsFmtSpec* a_pspec, va_list* a_pva)
{
    const CharT* p = *a_pp;
    a_pspec->u32Flags = 0;
    a_pspec->lWidth = 0;
    a_pspec->lPrecision = -1;
    a_pspec->eosfmtlen = OS_FMTLEN_NONE;
    for (;; ++p)
    {
        uint32_t u32Flag;
        switch (*p)
        {
        case '-':
            u32Flag = OS_FMT_LEFT;
            break;
        case '+':
            u32Flag = OS_FMT_PLUS;
            break;
        case ' ':
            u32Flag = OS_FMT_SPACE;
            break;
        case '#':
            u32Flag = OS_FMT_ALT;
            break;
        case '0':
            u32Flag = OS_FMT_ZERO;
            break;
        default:
            u32Flag = 0;
            break;
        }
        if (u32Flag == 0)
        {
            break;
        }
        a_pspec->u32Flags |= u32Flag;
    }
    if (*p == '*')
    {
        const int iWidth = va_arg(*a_pva, int);
        ++p;
        if (iWidth < -OS_FMT_MAXFIELD || iWidth > OS_FMT_MAXFIELD)
        {
            return false;
        }
        if (iWidth < 0)
        {
            a_pspec->u32Flags |= OS_FMT_LEFT;
        }
        a_pspec->lWidth = iWidth < 0 ? -iWidth : iWidth;
    }
    else if (!OsFmtNumber(&p, &a_pspec->lWidth))
    {
        return false;
    }
    if (*p == '.')
    {
        ++p;
        if (*p == '*')
        {
            const int iPrecision = va_arg(*a_pva, int);
            ++p;
            if (iPrecision > OS_FMT_MAXFIELD)
            {
                return false;
            }
            a_pspec->lPrecision = iPrecision < 0 ? -1 : iPrecision;
        }
        else if (!OsFmtNumber(&p, &a_pspec->lPrecision))
        {
            return false;
        }
    }
    switch (*p)
    {
    case 'h':
        ++p;
        a_pspec->eosfmtlen = *p == 'h' ? OS_FMTLEN_HH : OS_FMTLEN_H;
        p += *p == 'h' ? 1 : 0;
        break;
    case 'l':
        ++p;
        a_pspec->eosfmtlen = *p == 'l' ? OS_FMTLEN_LL : OS_FMTLEN_L;
        p += *p == 'l' ? 1 : 0;
        break;
    case 'z':
        ++p;
        a_pspec->eosfmtlen = OS_FMTLEN_Z;
        break;
    case 'j':
        ++p;
        a_pspec->eosfmtlen = OS_FMTLEN_J;
        break;
    case 't':
        ++p;
        a_pspec->eosfmtlen = OS_FMTLEN_T;
        break;
    case 'L':
        ++p;
        a_pspec->eosfmtlen = OS_FMTLEN_LONGDOUBLE;
        break;
    case 'I':
        ++p;
        if (p[0] == '6' && p[1] == '4')
        {
            p += 2;
            a_pspec->eosfmtlen = OS_FMTLEN_I64;
        }
        else if (p[0] == '3' && p[1] == '2')
        {
            p += 2;
            a_pspec->eosfmtlen = OS_FMTLEN_I32;
        }
        else
        {
            a_pspec->eosfmtlen = OS_FMTLEN_IPTR;
        }
        break;
    default:
        break;
    }
    const uint32_t u32Conversion = static_cast<std::make_unsigned_t<CharT>>(*p);
    if (u32Conversion == 0 || u32Conversion >= 0x80)
    {
        return false; // the format ends inside the conversion, or names no conversion
    }
    a_pspec->chConversion = static_cast<char>(u32Conversion);
    *a_pp = p + 1;
    return true;
}

// Text and character arguments: which ones are wide depends on the width of the format.
// Narrow format: %s %hs %hc %c narrow; %S %ls %lc %C wide. Wide format: %s %ls %c %lc wide;
// %S %hs %hc %C narrow (%lS and %lC wide).
template <typename CharT> bool OsFmtWideArgument(const OsFmtSpec& a_spec)
{
    const bool bLower = a_spec.chConversion == 's' || a_spec.chConversion == 'c';
    const EOSFMTLEN eosfmtlen = a_spec.eosfmtlen;
    if constexpr (sizeof(CharT) == 1)
    {
        return bLower ? eosfmtlen == OS_FMTLEN_L : eosfmtlen != OS_FMTLEN_H;
    }
    else
    {
        return bLower ? eosfmtlen != OS_FMTLEN_H : eosfmtlen == OS_FMTLEN_L;
    }
}

template <typename CharT>
bool OsFmtCharacter(OsFmtOut<CharT>& a_out, OsFmtSpec a_spec, va_list* a_pva)
{
    const int iChar = va_arg(*a_pva, int);
    a_spec.lPrecision = -1;
    if (OsFmtWideArgument<CharT>(a_spec))
    {
        const char16_t wch = static_cast<char16_t>(iChar);
        return OsFmtText(a_out, a_spec, &wch, 1);
    }
    const char ch = static_cast<char>(iChar);
    return OsFmtText(a_out, a_spec, &ch, 1);
}

template <typename CharT>
bool OsFmtConvert(OsFmtOut<CharT>& a_out, const OsFmtSpec& a_spec, va_list* a_pva)
{
    switch (a_spec.chConversion)
    {
    case 'd':
    case 'i':
    {
        const int64_t i64Value = OsFmtArgSigned(a_spec.eosfmtlen, a_pva);
        const uint64_t u64Magnitude =
            i64Value < 0 ? 0 - static_cast<uint64_t>(i64Value) : static_cast<uint64_t>(i64Value);
        return OsFmtInteger(a_out, a_spec, u64Magnitude, i64Value < 0);
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        return OsFmtInteger(a_out, a_spec, OsFmtArgUnsigned(a_spec.eosfmtlen, a_pva), false);
    case 'p':
    {
        // Upper-case hexadecimal, zero-padded to the pointer's width, no prefix.
        OsFmtSpec fmtspec = a_spec;
        fmtspec.chConversion = 'X';
        fmtspec.u32Flags &= OS_FMT_LEFT;
        fmtspec.lPrecision = static_cast<int32_t>(2 * sizeof(void*));
        return OsFmtInteger(a_out, fmtspec, reinterpret_cast<uintptr_t>(va_arg(*a_pva, void*)),
                            false);
    }
    case 'c':
    case 'C':
        return OsFmtCharacter(a_out, a_spec, a_pva);
    case 's':
    case 'S':
        if (OsFmtWideArgument<CharT>(a_spec))
        {
            return OsFmtString(a_out, a_spec, va_arg(*a_pva, const char16_t*));
        }
        return OsFmtString(a_out, a_spec, va_arg(*a_pva, const char*));
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return OsFmtFloat(a_out, a_spec, a_pva);
    case '%':
        return a_out.Fill('%', 1);
    default:
        return false; // %n and everything unknown
    }
}

// Formats into a_pDst (capacity a_u32Size > 0). Returns the elements written without the
// terminator, or -1 with a_pDst emptied when the format is malformed or the text does not fit
// (with a_bCut, a text that does not fit is cut instead).
template <typename CharT>
int OsFmtFormat(CharT* a_pDst, uint32_t a_u32Size, const CharT* a_pFormat, va_list* a_pva,
                bool a_bCut = false)
{
    OsFmtOut<CharT> out = {a_pDst, a_u32Size - 1, 0, a_bCut, false};
    const CharT* p = a_pFormat;
    for (;;)
    {
        const CharT* pRun = p;
        while (*p != 0 && *p != '%')
        {
            ++p;
        }
        if (p != pRun)
        {
            const CharT* pRunEnd = pRun + out.Fit(static_cast<size_t>(p - pRun));
            CharT* pOut = out.Claim(static_cast<size_t>(pRunEnd - pRun));
            if (pOut == nullptr)
            {
                break;
            }
            // The runs between conversions are mostly a few characters: no library call.
            while (pRun != pRunEnd)
            {
                *pOut++ = *pRun++;
            }
            if (out.bFull)
            {
                break;
            }
        }
        if (*p == 0)
        {
            if (out.u32Pos > static_cast<uint32_t>(INT32_MAX))
            {
                break;
            }
            a_pDst[out.u32Pos] = 0;
            return static_cast<int>(out.u32Pos);
        }
        ++p;
        OsFmtSpec fmtspec;
        if (!OsFmtParse(&p, &fmtspec, a_pva) || !OsFmtConvert(out, fmtspec, a_pva) || out.bFull)
        {
            break;
        }
    }
    if (out.bCut && out.bFull && out.u32Pos <= static_cast<uint32_t>(INT32_MAX))
    {
        a_pDst[out.u32Pos] = 0;
        return static_cast<int>(out.u32Pos);
    }
    a_pDst[0] = 0;
    return -1;
}

int OsFmtFormatList(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, va_list a_valist,
                    bool a_bCut = false)
{
    va_list valist;
    va_copy(valist, a_valist);
    const int i = OsFmtFormat(a_szDst, a_u32Size, a_szFormat, &valist, a_bCut);
    va_end(valist);
    return i;
}

// Number to text in a radix of 2 to 36, lower-case digits; a minus sign only in radix 10.
// Returns false when the radix is out of range or the text does not fit.
bool OsStrFromNumber(uint64_t a_u64Bits, bool a_bNegative, char* a_szDst, uint32_t a_u32Size,
                     int32_t a_lRadix)
{
    if (a_lRadix < 2 || a_lRadix > 36)
    {
        return false;
    }
    const bool bSign = a_bNegative && a_lRadix == 10;
    const uint64_t u64Magnitude = bSign ? 0 - a_u64Bits : a_u64Bits;
    char szDigits[72];
    char* pszEnd = szDigits + sizeof(szDigits);
    char* pszDigits =
        OsFmtDigits(u64Magnitude, static_cast<uint32_t>(a_lRadix), s_szFmtLower, pszEnd);
    if (bSign)
    {
        *--pszDigits = '-';
    }
    const size_t sizeText = static_cast<size_t>(pszEnd - pszDigits);
    if (sizeText >= a_u32Size)
    {
        return false;
    }
    std::memcpy(a_szDst, pszDigits, sizeText);
    a_szDst[sizeText] = '\0';
    return true;
}

inline int32_t OsStrHexDigit(char a_ch)
{
    if (a_ch >= '0' && a_ch <= '9')
    {
        return a_ch - '0';
    }
    if (a_ch >= 'a' && a_ch <= 'f')
    {
        return a_ch - 'a' + 10;
    }
    if (a_ch >= 'A' && a_ch <= 'F')
    {
        return a_ch - 'A' + 10;
    }
    return -1;
}

// Hexadecimal text after an optional 0x prefix, at most a_sizeMax digits, low 64 bits kept.
uint64_t OsStrHexToNumber(const char* a_szText, size_t a_sizeMax)
{
    if (a_szText == nullptr)
    {
        return 0;
    }
    const char* psz = a_szText;
    if (psz[0] == '0' && (psz[1] == 'x' || psz[1] == 'X'))
    {
        psz += 2;
    }
    uint64_t u64Value = 0;
    for (size_t s = 0; s < a_sizeMax; ++s)
    {
        const int32_t lDigit = OsStrHexDigit(psz[s]);
        if (lDigit < 0)
        {
            break;
        }
        u64Value = (u64Value << 4) | static_cast<uint64_t>(lDigit);
    }
    return u64Value;
}

// One character of a text, for the tokenizers: a UTF-8 sequence or a UTF-16 surrogate pair is
// one character; an ill-formed part counts as the bytes the decoder consumed.
inline uint32_t OsStrCharLength(const char* a_psz)
{
    if (static_cast<uint8_t>(*a_psz) < 0x80)
    {
        return 1;
    }
    uint32_t u32Used = 1;
    OsUtf8Next(a_psz, OsStrNLen(a_psz, 4), &u32Used);
    return u32Used;
}

inline uint32_t OsStrCharLength(const char16_t* a_pwsz)
{
    uint32_t u32Used = 1;
    OsUtf16Next(a_pwsz, a_pwsz[0] == 0 ? 1 : 2, &u32Used);
    return u32Used;
}

// Length of the character at a_p when it is one of the delimiters, else 0.
template <typename CharT> uint32_t OsStrDelimiter(const CharT* a_p, const CharT* a_pDelimiters)
{
    const uint32_t u32Length = OsStrCharLength(a_p);
    for (const CharT* pDelimiter = a_pDelimiters; *pDelimiter != 0;)
    {
        const uint32_t u32Delimiter = OsStrCharLength(pDelimiter);
        if (u32Delimiter == u32Length &&
            std::memcmp(pDelimiter, a_p, u32Length * sizeof(CharT)) == 0)
        {
            return u32Length;
        }
        pDelimiter += u32Delimiter;
    }
    return 0;
}

template <typename CharT>
CharT* OsStrTokenize(CharT* a_pText, const CharT* a_pDelimiters, CharT** a_ppContext)
{
    CharT* p = a_pText != nullptr ? a_pText : *a_ppContext;
    if (p == nullptr)
    {
        return nullptr;
    }
    for (uint32_t u32; *p != 0 && (u32 = OsStrDelimiter(p, a_pDelimiters)) != 0;)
    {
        p += u32;
    }
    if (*p == 0)
    {
        *a_ppContext = p;
        return nullptr;
    }
    CharT* pToken = p;
    while (*p != 0)
    {
        const uint32_t u32 = OsStrDelimiter(p, a_pDelimiters);
        if (u32 != 0)
        {
            *p = 0;
            *a_ppContext = p + u32;
            return pToken;
        }
        p += OsStrCharLength(p);
    }
    *a_ppContext = p;
    return pToken;
}

// Decimal text to a 32-bit number as the C library's atol reads it: leading white space, a
// sign, digits up to the first other character; out-of-range values saturate.
int32_t OsStrToInt32(const char* a_szText)
{
    const char* psz = a_szText;
    while (OsStrIsSpace(*psz))
    {
        ++psz;
    }
    const bool bNegative = *psz == '-';
    if (*psz == '-' || *psz == '+')
    {
        ++psz;
    }
    int64_t i64Value = 0;
    for (; *psz >= '0' && *psz <= '9'; ++psz)
    {
        if (i64Value <= INT32_MAX)
        {
            i64Value = i64Value * 10 + (*psz - '0');
        }
    }
    i64Value = bNegative ? -i64Value : i64Value;
    if (i64Value > INT32_MAX)
    {
        return INT32_MAX;
    }
    return i64Value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(i64Value);
}

} // namespace

// ---- copy and append ----

void SStrCpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szSrc == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrCpy failed...%p %u %p", static_cast<void*>(a_szDst),
              a_u32Size, static_cast<const void*>(a_szSrc));
        return;
    }
    if (!OsStrCopy(a_szDst, a_u32Size, a_szSrc, SIZE_MAX))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrCpy failed...<%s>", a_szSrc);
        a_szDst[0] = '\0';
    }
}

void SStrNcpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szSrc == nullptr || a_u32Count == 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrNcpy failed...%p %u %p %u", static_cast<void*>(a_szDst),
              a_u32Size, static_cast<const void*>(a_szSrc), a_u32Count);
        return;
    }
    if (!OsStrCopy(a_szDst, a_u32Size, a_szSrc, a_u32Count))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrNcpy failed...<%s>", a_szSrc);
        a_szDst[0] = '\0';
    }
}

void SStrCat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szSrc == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrCat failed...%p %u %p", static_cast<void*>(a_szDst),
              a_u32Size, static_cast<const void*>(a_szSrc));
        return;
    }
    if (!OsStrAppend(a_szDst, a_u32Size, a_szSrc, SIZE_MAX))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrCat failed...<%s>", a_szSrc);
        a_szDst[0] = '\0';
    }
}

void SStrNcat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szSrc == nullptr || a_u32Count == 0)
    {
        // The size is printed as a pointer-sized number, as this message always has.
        OSLOG(OS_LOGFLAG_ASSERT, "SStrNcat failed...%p %p %p %u", static_cast<void*>(a_szDst),
              reinterpret_cast<void*>(static_cast<uintptr_t>(a_u32Size)),
              static_cast<const void*>(a_szSrc), a_u32Count);
        return;
    }
    if (!OsStrAppend(a_szDst, a_u32Size, a_szSrc, a_u32Count))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrNcat failed...<%s>", a_szSrc);
        a_szDst[0] = '\0';
    }
}

void SStrTrim(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szSrc == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrTrim failed...%p %u %p", static_cast<void*>(a_szDst),
              a_u32Size, static_cast<const void*>(a_szSrc));
        return;
    }
    const char* pszFirst = a_szSrc;
    while (OsStrIsSpace(*pszFirst))
    {
        ++pszFirst;
    }
    const char* pszEnd = pszFirst + std::strlen(pszFirst);
    while (pszEnd > pszFirst && OsStrIsSpace(pszEnd[-1]))
    {
        --pszEnd;
    }
    const size_t sizeRun = static_cast<size_t>(pszEnd - pszFirst);
    if (sizeRun >= a_u32Size)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrTrim failed...<%s>", a_szSrc);
        return; // dst stays as it was
    }
    std::memmove(a_szDst, pszFirst, sizeRun);
    a_szDst[sizeRun] = '\0';
}

void SMbsCpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    SStrCpy(a_szDst, a_u32Size, a_szSrc);
}

void SMbsNcpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count)
{
    SStrNcpy(a_szDst, a_u32Size, a_szSrc, a_u32Count);
}

void SMbsCat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    SStrCat(a_szDst, a_u32Size, a_szSrc);
}

void SMbsNcat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count)
{
    SStrNcat(a_szDst, a_u32Size, a_szSrc, a_u32Count);
}

// ---- formatting ----

int SStrVprintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, va_list a_valist)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szFormat == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrVprintf failed...%p %u %p", static_cast<void*>(a_szDst),
              a_u32Size, static_cast<const void*>(a_szFormat));
        return -1;
    }
    const int i = OsFmtFormatList(a_szDst, a_u32Size, a_szFormat, a_valist);
    if (i < 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrVprintf failed...<%s>", a_szFormat);
    }
    return i;
}

int SStrVprintfCut(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, va_list a_valist)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szFormat == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrVprintfCut failed...%p %u %p", static_cast<void*>(a_szDst),
              a_u32Size, static_cast<const void*>(a_szFormat));
        return -1;
    }
    const int i = OsFmtFormatList(a_szDst, a_u32Size, a_szFormat, a_valist, true);
    if (i < 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrVprintfCut failed...<%s>", a_szFormat);
    }
    return i;
}

int SStrPrintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szFormat == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrPrintf failed...%p %u %p", static_cast<void*>(a_szDst),
              a_u32Size, static_cast<const void*>(a_szFormat));
        return -1;
    }
    va_list valist;
    va_start(valist, a_szFormat);
    const int i = OsFmtFormat(a_szDst, a_u32Size, a_szFormat, &valist);
    va_end(valist);
    if (i < 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrPrintf failed...<%s>", a_szFormat);
        return -1;
    }
    OsPlatSetLastError(0);
    return i;
}

int SMbsPrintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szFormat == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SMbsPrintf failed...%p %u %p", static_cast<void*>(a_szDst),
              a_u32Size, static_cast<const void*>(a_szFormat));
        return -1;
    }
    va_list valist;
    va_start(valist, a_szFormat);
    const int i = OsFmtFormat(a_szDst, a_u32Size, a_szFormat, &valist);
    va_end(valist);
    if (i < 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SMbsPrintf failed...<%s>", a_szFormat);
    }
    return i;
}

int SStrCatf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_szFormat == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrCatf failed...%p %u %p", static_cast<void*>(a_szDst),
              a_u32Size, static_cast<const void*>(a_szFormat));
        return -1;
    }
    const size_t sizeDst = OsStrNLen(a_szDst, a_u32Size);
    if (sizeDst >= a_u32Size)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrCatf failed...<%s>", a_szFormat);
        a_szDst[0] = '\0'; // no terminator within the capacity
        return -1;
    }
    va_list valist;
    va_start(valist, a_szFormat);
    const int i = OsFmtFormat(a_szDst + sizeDst, static_cast<uint32_t>(a_u32Size - sizeDst),
                              a_szFormat, &valist);
    va_end(valist);
    if (i < 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrCatf failed...<%s>", a_szFormat);
        return -1;
    }
    return static_cast<int>(sizeDst + static_cast<size_t>(i));
}

int SWcsPrintf(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszFormat, ...)
{
    if (a_wszDst == nullptr || a_u32Size == 0 || a_wszFormat == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SWcsPrintf failed...%p %u %p", static_cast<void*>(a_wszDst),
              a_u32Size, static_cast<const void*>(a_wszFormat));
        return -1;
    }
    va_list valist;
    va_start(valist, a_wszFormat);
    const int i = OsFmtFormat(a_wszDst, a_u32Size, a_wszFormat, &valist);
    va_end(valist);
    if (i < 0)
    {
        OSLOGWIDE(OS_LOGFLAG_ASSERT, "SWcsPrintf failed...<%S>", a_wszFormat);
    }
    return i;
}

// ---- standard input ----

char* SStrGet(char* a_szDst, uint32_t a_u32Size)
{
    if (a_szDst == nullptr || a_u32Size == 0 || a_u32Size > static_cast<uint32_t>(INT32_MAX))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrGet failed...%p %u", static_cast<void*>(a_szDst), a_u32Size);
        return nullptr;
    }
    a_szDst[0] = '\0';
    if (std::fgets(a_szDst, static_cast<int>(a_u32Size), stdin) == nullptr)
    {
        a_szDst[0] = '\0';
        return nullptr;
    }
    // Remove the line end only: a line cut by the capacity keeps its last character.
    size_t sizeLength = std::strlen(a_szDst);
    if (sizeLength > 0 && a_szDst[sizeLength - 1] == '\n')
    {
        a_szDst[--sizeLength] = '\0';
        if (sizeLength > 0 && a_szDst[sizeLength - 1] == '\r')
        {
            a_szDst[--sizeLength] = '\0';
        }
    }
    return a_szDst;
}

// ---- wide copy and append ----

void SWcsCpy(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc)
{
    if (a_wszDst == nullptr || a_u32Size == 0 || a_wszSrc == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SWcsCpy failed...%p %u %p", static_cast<void*>(a_wszDst),
              a_u32Size, static_cast<const void*>(a_wszSrc));
        return;
    }
    if (!OsStrCopy(a_wszDst, a_u32Size, a_wszSrc, SIZE_MAX))
    {
        OSLOGWIDE(OS_LOGFLAG_ASSERT, "SWcsCpy failed...<%S>", a_wszSrc);
        a_wszDst[0] = 0;
    }
}

void SWcsNcpy(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc, uint32_t a_u32Count)
{
    if (a_wszDst == nullptr || a_u32Size == 0 || a_wszSrc == nullptr || a_u32Count == 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SWcsNcpy failed...%p %u %p %u", static_cast<void*>(a_wszDst),
              a_u32Size, static_cast<const void*>(a_wszSrc), a_u32Count);
        return;
    }
    if (!OsStrCopy(a_wszDst, a_u32Size, a_wszSrc, a_u32Count))
    {
        OSLOGWIDE(OS_LOGFLAG_ASSERT, "SWcsNcpy failed...<%S>", a_wszSrc);
        a_wszDst[0] = 0;
    }
}

void SWcsCat(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc)
{
    if (a_wszDst == nullptr || a_u32Size == 0 || a_wszSrc == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SWcsCat failed...%p %u %p", static_cast<void*>(a_wszDst),
              a_u32Size, static_cast<const void*>(a_wszSrc));
        return;
    }
    if (!OsStrAppend(a_wszDst, a_u32Size, a_wszSrc, SIZE_MAX))
    {
        OSLOGWIDE(OS_LOGFLAG_ASSERT, "SWcsCat failed...<%S>", a_wszSrc);
        a_wszDst[0] = 0;
    }
}

void SWcsNcat(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc, uint32_t a_u32Count)
{
    if (a_wszDst == nullptr || a_u32Size == 0 || a_wszSrc == nullptr || a_u32Count == 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SWcsNcat failed...%p %u %p %u", static_cast<void*>(a_wszDst),
              a_u32Size, static_cast<const void*>(a_wszSrc), a_u32Count);
        return;
    }
    if (!OsStrAppend(a_wszDst, a_u32Size, a_wszSrc, a_u32Count))
    {
        OSLOGWIDE(OS_LOGFLAG_ASSERT, "SWcsNcat failed...<%S>", a_wszSrc);
        a_wszDst[0] = 0;
    }
}

// ---- search and tokens ----

const char* StrNstr(const char* a_szText, const char* a_szPattern, uint32_t a_u32Max)
{
    if (a_szText == nullptr || a_szPattern == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "StrNstr failed...%p %p", static_cast<const void*>(a_szText),
              static_cast<const void*>(a_szPattern));
        return nullptr;
    }
    const size_t sizePattern = std::strlen(a_szPattern);
    if (sizePattern == 0)
    {
        return a_szText[0] == '\0' && a_u32Max != 0 ? a_szText : nullptr;
    }
    const size_t sizeText = OsStrNLen(a_szText, a_u32Max);
    if (sizePattern > sizeText)
    {
        return nullptr;
    }
    const char* pszLast = a_szText + (sizeText - sizePattern);
    for (const char* psz = a_szText; psz <= pszLast; ++psz)
    {
        psz = static_cast<const char*>(
            std::memchr(psz, a_szPattern[0], static_cast<size_t>(pszLast - psz) + 1));
        if (psz == nullptr)
        {
            return nullptr;
        }
        if (std::memcmp(psz + 1, a_szPattern + 1, sizePattern - 1) == 0)
        {
            return psz;
        }
    }
    return nullptr;
}

char* SStrTok(char* a_szText, const char* a_szDelimiters, char** a_ppszContext)
{
    if (a_szDelimiters == nullptr || a_ppszContext == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrTok failed...%p %p", static_cast<const void*>(a_szDelimiters),
              static_cast<void*>(a_ppszContext));
        return nullptr;
    }
    return OsStrTokenize(a_szText, a_szDelimiters, a_ppszContext);
}

char16_t* SWcsTok(char16_t* a_wszText, const char16_t* a_wszDelimiters, char16_t** a_ppwszContext)
{
    if (a_wszDelimiters == nullptr || a_ppwszContext == nullptr)
    {
        return nullptr;
    }
    return OsStrTokenize(a_wszText, a_wszDelimiters, a_ppwszContext);
}

// ---- numbers ----

char* SStrFromNum(int32_t a_lValue, char* a_szDst, uint32_t a_u32Size, int32_t a_lRadix)
{
    if (a_szDst == nullptr || a_u32Size == 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrFromNum failed...%p %u", static_cast<void*>(a_szDst),
              a_u32Size);
        return nullptr;
    }
    // Other radixes show the 32-bit two's complement pattern.
    const uint64_t u64Bits = a_lValue < 0 && a_lRadix == 10
                                 ? static_cast<uint64_t>(static_cast<int64_t>(a_lValue))
                                 : static_cast<uint32_t>(a_lValue);
    if (!OsStrFromNumber(u64Bits, a_lValue < 0, a_szDst, a_u32Size, a_lRadix))
    {
        char szValue[OS_NUMBER_SIZE];
        OsStrFromNumber(u64Bits, a_lValue < 0, szValue, sizeof(szValue), 10);
        OSLOG(OS_LOGFLAG_ASSERT, "SStrFromNum failed...<%s>", szValue);
        a_szDst[0] = '\0';
    }
    return a_szDst;
}

char* SStrFromNum64(int64_t a_i64Value, char* a_szDst, uint32_t a_u32Size, int32_t a_lRadix)
{
    if (a_szDst == nullptr || a_u32Size == 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrFromNum64 failed...%p %u", static_cast<void*>(a_szDst),
              a_u32Size);
        return nullptr;
    }
    const uint64_t u64Bits = static_cast<uint64_t>(a_i64Value);
    if (!OsStrFromNumber(u64Bits, a_i64Value < 0, a_szDst, a_u32Size, a_lRadix))
    {
        char szValue[24];
        OsStrFromNumber(u64Bits, a_i64Value < 0, szValue, sizeof(szValue), 10);
        OSLOG(OS_LOGFLAG_ASSERT, "SStrFromNum64 failed...<%s>", szValue);
        a_szDst[0] = '\0';
    }
    return a_szDst;
}

int32_t PtrToStr(char* a_szDst, uint32_t a_lValueSizeInBytes, uint32_t a_u32Value)
{
    if (a_szDst == nullptr || a_lValueSizeInBytes == 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "PtrToStr failed...%p %u", static_cast<void*>(a_szDst),
              a_lValueSizeInBytes);
        return 0;
    }
    if (a_lValueSizeInBytes < 9)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_lValueSizeInBytes too small...");
        a_szDst[0] = '\0';
        return 0;
    }
    for (int32_t l = 7; l >= 0; --l)
    {
        a_szDst[l] = s_szFmtLower[a_u32Value & 0xF];
        a_u32Value >>= 4;
    }
    a_szDst[8] = '\0';
    return 8;
}

uint32_t SStrHexToNum(const char* a_szText)
{
    return static_cast<uint32_t>(OsStrHexToNumber(a_szText, SIZE_MAX));
}

uint32_t SStrNHexToNum(const char* a_szText, uint32_t a_u32Max)
{
    return static_cast<uint32_t>(OsStrHexToNumber(a_szText, a_u32Max));
}

uint64_t SStrHexToNum64(const char* a_szText)
{
    return OsStrHexToNumber(a_szText, SIZE_MAX);
}

// ---- lengths and spaces ----

int32_t SStrLen(const char* a_szText, uint32_t a_u32Max)
{
    if (a_szText == nullptr)
    {
        return -1;
    }
    const size_t sizeLength = OsStrNLen(a_szText, a_u32Max);
    if (sizeLength < a_u32Max && sizeLength <= static_cast<size_t>(INT32_MAX))
    {
        return static_cast<int32_t>(sizeLength);
    }
    // The message shows the start of the text without reading past the maximum.
    char szStart[17];
    const size_t sizeShown = a_u32Max < 16 ? a_u32Max : 16;
    std::memcpy(szStart, a_szText, sizeShown);
    szStart[sizeShown] = '\0';
    OSLOG(OS_LOGFLAG_ASSERT, "SStrLen failed...<%16.16s>", szStart);
    return -1;
}

int32_t SStrWideLen(const char* a_szText)
{
    if (a_szText == nullptr || a_szText[0] == '\0')
    {
        return 0;
    }
    const int32_t lUnits = OsUtf8ToUtf16(nullptr, 0, a_szText, -1);
    if (lUnits < 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "MultiByteToWideChar failed <%s>", a_szText);
        return 0;
    }
    return lUnits;
}

const char* SStrSkipSpace(const char* a_szSrc)
{
    if (a_szSrc == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szSrc is null...");
        return nullptr;
    }
    while (OsStrIsSpace(*a_szSrc))
    {
        ++a_szSrc;
    }
    return a_szSrc;
}

const char* SStrSkipToSpace(const char* a_szSrc)
{
    if (a_szSrc == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szSrc is null...");
        return nullptr;
    }
    while (*a_szSrc != '\0' && !OsStrIsSpace(*a_szSrc))
    {
        ++a_szSrc;
    }
    return a_szSrc;
}

// ---- wildcards and versions ----

int SStrWildMatch(const char* a_szPattern, const char* a_szText)
{
    if (a_szPattern == nullptr || a_szText == nullptr)
    {
        return 1;
    }
    const char* pszPattern = a_szPattern;
    const char* pszText = a_szText;
    // Up to the first star every character must match in place.
    while (*pszText != '\0' && *pszPattern != '*')
    {
        if (*pszPattern != *pszText && *pszPattern != '?')
        {
            return 1;
        }
        ++pszPattern;
        ++pszText;
    }
    // After it, a mismatch goes back to just after the latest star and lets that star take one
    // more character of the text.
    const char* pszStar = nullptr;
    const char* pszRestart = nullptr;
    while (*pszText != '\0')
    {
        if (*pszPattern == '*')
        {
            if (*++pszPattern == '\0')
            {
                return 0;
            }
            pszStar = pszPattern;
            pszRestart = pszText + 1;
        }
        else if (*pszPattern == *pszText || *pszPattern == '?')
        {
            ++pszPattern;
            ++pszText;
        }
        else
        {
            pszPattern = pszStar;
            pszText = pszRestart++;
        }
    }
    while (*pszPattern == '*')
    {
        ++pszPattern;
    }
    return *pszPattern == '\0' ? 0 : 1;
}

void SStrFromVersion(char* a_szDst, uint32_t a_u32Size, const char* a_szVersion)
{
    const int32_t lVersion = a_szVersion == nullptr ? 0 : OsStrToInt32(a_szVersion);
    if (lVersion == 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "version is zero...<%s>", a_szVersion);
    }
    const int32_t lMajor = lVersion / 1000000;
    const int32_t lMinor = (lVersion % 1000000) / 10000;
    const int32_t lBuild = (lVersion % 10000) / 100;
    const int32_t lRevision = lVersion % 100;
    if (lRevision != 0)
    {
        SStrPrintf(a_szDst, a_u32Size, "%d.%d.%d.%d", lMajor, lMinor, lBuild, lRevision);
    }
    else if (lBuild != 0)
    {
        SStrPrintf(a_szDst, a_u32Size, "%d.%d.%d", lMajor, lMinor, lBuild);
    }
    else
    {
        SStrPrintf(a_szDst, a_u32Size, "%d.%d", lMajor, lMinor);
    }
}

// ---- case ----

void SStrLower(char* a_szText)
{
    for (; a_szText != nullptr && *a_szText != '\0'; ++a_szText)
    {
        *a_szText = SStrLowerChar(*a_szText);
    }
}

int SStrNICmp(const char* a_sz1, const char* a_sz2, uint32_t a_u32Max)
{
    for (uint32_t u = 0; u < a_u32Max; ++u)
    {
        const int iDiff = static_cast<unsigned char>(SStrLowerChar(a_sz1[u])) -
                          static_cast<unsigned char>(SStrLowerChar(a_sz2[u]));
        if (iDiff != 0 || a_sz1[u] == '\0')
        {
            return iDiff;
        }
    }
    return 0;
}

int SStrICmp(const char* a_sz1, const char* a_sz2)
{
    return SStrNICmp(a_sz1, a_sz2, UINT32_MAX);
}
