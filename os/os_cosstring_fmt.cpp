// The layer's formatting engine and the formatting functions built on it.
#define OS_LOG_MODULE "os_cosstring.cpp"

#include "os_cosstring.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "os_cosstringimpl.h"
#include "os_utf.h"
#include "os_coslog.h"
#include "os_plat.h"

// ---- digits, shared with the number conversions ----

namespace
{

// Entry n takes the two characters at 2 * n and 2 * n + 1: for 47 these are offsets 94 and 95. The
// string has to keep all 100 pairs in ascending order.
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

} // namespace

const char s_szFmtLower[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Radix 10 takes two digits per step; other radixes use a_pszDigits (lower or upper case).
char* OsFmtDigits(uint64_t a_u64Value, uint32_t a_u32Radix, const char* a_pszDigits, char* a_pszEnd)
{
    // The digits are written backwards from a_pszEnd and the start is returned; no terminator is
    // added, so the caller takes the length as a_pszEnd minus the result. The buffer before
    // a_pszEnd must hold the longest number of the radix, 64 digits for radix 2.
    char* psz = a_pszEnd;
    if (a_u32Radix != 10)
    {
        // The loop runs at least once, so that zero gives the digit "0" and not an empty text.
        do
        {
            *--psz = a_pszDigits[a_u64Value % a_u32Radix];
            a_u64Value /= a_u32Radix;
        } while (a_u64Value != 0);
        return psz;
    }
    // 12345 leaves the pair 45, then 123 leaves 23, then the remaining 1 is written alone below.
    // The low digit of a pair goes in first because the text grows towards the front.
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

namespace
{

// ---- the formatting engine ----

constexpr uint32_t OS_FMT_LEFT = 0x1;
// The flag bits follow the order of the characters "-+ #0" in OsFmtFloat, which finds the
// character for bit n at index n. Changing a value here means changing that string as well.
constexpr uint32_t OS_FMT_PLUS = 0x2;
constexpr uint32_t OS_FMT_SPACE = 0x4;
constexpr uint32_t OS_FMT_ALT = 0x8;
constexpr uint32_t OS_FMT_ZERO = 0x10;

// Widths and precisions beyond this are refused: no buffer of the layer comes near it.
constexpr int32_t OS_FMT_MAXFIELD = 0x7FFFFFF;

// The length modifier of a conversion. It decides which type is taken from the argument list and,
// for texts and characters, whether the argument is narrow or wide.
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

// One parsed conversion: OsFmtParse fills it and OsFmtConvert and the functions below it read it.
// lWidth is not negative after parsing, since a negative '*' width becomes OS_FMT_LEFT, so it can
// be cast to size_t.
struct OsFmtConversion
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
    // u32Pos does not pass u32Limit, so u32Limit - u32Pos is the room left and cannot wrap around.
    // The element at u32Limit is the one kept for the terminator.
    uint32_t u32Limit;
    uint32_t u32Pos;
    bool bCut;
    bool bFull;

    // Room for a_sizeCount more elements, or null when they do not fit.
    CharT* Claim(size_t a_sizeCount)
    {
        // All or nothing: when the elements do not fit, the position stays where it is and no part
        // of the piece is written. A request for 0 elements succeeds even in a full output.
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
        // Outside cut mode the full count is returned even when it is too large; the Claim that
        // follows then fails and with it the formatting.
        if (!bCut || a_sizeCount <= sizeRoom)
        {
            return a_sizeCount;
        }
        bFull = true;
        return sizeRoom;
    }

    // Writes a_ch repeatedly, for padding and leading zeros. In cut mode a shortened fill still
    // returns true, with bFull telling the caller to stop afterwards.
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
                // Digits, signs and prefixes are ASCII, whose codes are the same in UTF-16, so
                // widening each character is enough.
                p[s] = static_cast<CharT>(a_psz[s]);
            }
        }
        return true;
    }
};

const char s_szFmtUpper[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// One integer conversion with the C rules for sign, prefix, precision and padding.
template <typename CharT>
bool OsFmtInteger(OsFmtOut<CharT>& a_out, const OsFmtConversion& a_conversion,
                  uint64_t a_u64Magnitude, bool a_bNegative)
{
    char szDigits[24]; // 22 octal digits hold 64 bits
    char* pszEnd = szDigits + sizeof(szDigits);
    uint32_t u32Radix = 10;
    const char* pszAlphabet = s_szFmtLower;
    char szPrefix[2] = {0, 0};
    size_t sizePrefix = 0;
    switch (a_conversion.chConversion)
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
    // OsFmtDigits gives "0" for zero, but the C rules want "%.0d" of 0 to be empty; width and sign
    // still apply.
    if (a_conversion.lPrecision == 0 && a_u64Magnitude == 0)
    {
        pszDigits = pszEnd; // an explicit zero precision prints no digit for zero
    }
    const size_t sizeDigits = static_cast<size_t>(pszEnd - pszDigits);
    // The precision is the least number of digits: "%.5d" of 42 has 2 digits and gets 3 zeros,
    // giving "00042". A longer number is not cut.
    size_t sizeZeros =
        a_conversion.lPrecision > 0 && static_cast<size_t>(a_conversion.lPrecision) > sizeDigits
            ? static_cast<size_t>(a_conversion.lPrecision) - sizeDigits
            : 0;
    // Signs exist for the signed conversions only; '+' wins over a space when both flags are
    // given.
    if (a_conversion.chConversion == 'd' || a_conversion.chConversion == 'i')
    {
        if (a_bNegative)
        {
            szPrefix[sizePrefix++] = '-';
        }
        else if (a_conversion.u32Flags & OS_FMT_PLUS)
        {
            szPrefix[sizePrefix++] = '+';
        }
        else if (a_conversion.u32Flags & OS_FMT_SPACE)
        {
            szPrefix[sizePrefix++] = ' ';
        }
    }
    else if ((a_conversion.u32Flags & OS_FMT_ALT) && u32Radix == 16 && a_u64Magnitude != 0)
    {
        // The prefix takes the case of the conversion, "0x" or "0X", and is left out for zero, as
        // in C.
        szPrefix[sizePrefix++] = '0';
        szPrefix[sizePrefix++] = a_conversion.chConversion;
    }
    else if ((a_conversion.u32Flags & OS_FMT_ALT) && u32Radix == 8 && sizeZeros == 0 &&
             (sizeDigits == 0 || *pszDigits != '0'))
    {
        sizeZeros = 1; // the alternative octal form starts with 0
    }
    size_t sizeTotal = sizePrefix + sizeZeros + sizeDigits;
    const size_t sizeWidth = static_cast<size_t>(a_conversion.lWidth);
    // The '0' flag turns the padding into zeros between the sign or prefix and the digits: "%08d"
    // of -42 has a total of 3, gets 5 zeros and gives "-0000042". An explicit precision or left
    // alignment switches this off, and spaces are used instead.
    if ((a_conversion.u32Flags & (OS_FMT_ZERO | OS_FMT_LEFT)) == OS_FMT_ZERO &&
        a_conversion.lPrecision < 0 && sizeWidth > sizeTotal)
    {
        sizeZeros += sizeWidth - sizeTotal;
        sizeTotal = sizeWidth;
    }
    const size_t sizePad = sizeWidth > sizeTotal ? sizeWidth - sizeTotal : 0;
    const bool bLeft = (a_conversion.u32Flags & OS_FMT_LEFT) != 0;
    // The order of the pieces is the order in the output: padding, sign or prefix, zeros, digits,
    // padding. The first one that fails ends the chain, so nothing is written after a gap.
    return (bLeft || a_out.Fill(' ', sizePad)) && a_out.Ascii(szPrefix, sizePrefix) &&
           a_out.Fill('0', sizeZeros) && a_out.Ascii(pszDigits, sizeDigits) &&
           (!bLeft || a_out.Fill(' ', sizePad));
}

// Takes the next argument as the type the modifier names and widens it with its sign. The type
// must have the size that was passed, or later arguments would be read wrongly. The list comes as
// a pointer so that the advance is seen by the caller.
int64_t OsFmtArgSigned(EOSFMTLEN a_eosfmtlen, va_list* a_pva)
{
    switch (a_eosfmtlen)
    {
    case OS_FMTLEN_HH:
        // Types shorter than int are passed as int in a variable argument list, so they are read
        // as int and narrowed afterwards: "%hhd" of 300 prints 44.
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

// The unsigned counterpart widens with zeros, so "%x" of an int -1 shows 8 digits 'f' and not 16.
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
        // The standard has no name for the unsigned form of ptrdiff_t, so the argument is read
        // signed and converted.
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

inline size_t OsStrLength(const char* a_sz)
{
    return std::strlen(a_sz);
}

inline size_t OsStrLength(const char16_t* a_wsz)
{
    return OsStrNLen(a_wsz, SIZE_MAX);
}

// These overload pairs for char and char16_t let OsFmtText convert in both directions with the
// same code. ASCII is answered here without a call to the UTF-8 decoder.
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

// The pointer parameter is unused and only selects the overload for the output's width; the caller
// passes a null pointer of that type.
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
bool OsFmtText(OsFmtOut<CharT>& a_out, const OsFmtConversion& a_conversion, const SrcT* a_pSrc,
               size_t a_sizeSrc)
{
    // SIZE_MAX stands for no precision; the subtraction in the loop below then leaves room for any
    // text.
    const size_t sizeLimit =
        a_conversion.lPrecision < 0 ? SIZE_MAX : static_cast<size_t>(a_conversion.lPrecision);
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
            // A character whose units do not all fit the precision is dropped whole, and the text
            // ends there. With "%.5S" and a wide 'a' followed by two euro signs of 3 bytes each, 1
            // + 3 = 4 bytes are taken and the second sign no longer fits.
            if (u32Units > sizeLimit - sizeOut)
            {
                break;
            }
            sizeOut += u32Units;
            sizeUsed += u32Used;
        }
    }
    const size_t sizeWidth = static_cast<size_t>(a_conversion.lWidth);
    // The padding comes from the length after conversion and precision, in output elements. That
    // is why the text is measured first and written only in a second pass: right alignment needs
    // the padding in front.
    const size_t sizePad = sizeWidth > sizeOut ? sizeWidth - sizeOut : 0;
    const bool bLeft = (a_conversion.u32Flags & OS_FMT_LEFT) != 0;
    if (!bLeft && !a_out.Fill(' ', sizePad))
    {
        return false;
    }
    if constexpr (sizeof(CharT) == sizeof(SrcT))
    {
        // Only a text of the output's own width is shortened to the room in cut mode. A converted
        // text keeps its full length here, so Claim takes it whole or refuses it.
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
        // Decodes the same source range as the measuring loop did, so it writes exactly the
        // sizeOut elements claimed above.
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

// Finds the length of the source for OsFmtText. A null argument prints as "(null)", with width and
// precision applied: "%.3s" gives "(nu". The literal is narrow and is converted for a wide output.
template <typename CharT, typename SrcT>
bool OsFmtString(OsFmtOut<CharT>& a_out, const OsFmtConversion& a_conversion, const SrcT* a_pSrc)
{
    if (a_pSrc == nullptr)
    {
        static const char s_szNull[] = "(null)";
        return OsFmtText(a_out, a_conversion, s_szNull, sizeof(s_szNull) - 1);
    }
    // Without a precision the source must be terminated, since its whole length is measured.
    if (a_conversion.lPrecision < 0)
    {
        return OsFmtText(a_out, a_conversion, a_pSrc, OsStrLength(a_pSrc));
    }
    // A precision bounds the read of a text of the output's width; a converted text may need
    // more source elements than output elements, so it is read to its terminator.
    const size_t sizeSrc = sizeof(CharT) == sizeof(SrcT)
                               ? OsStrNLen(a_pSrc, static_cast<size_t>(a_conversion.lPrecision))
                               : OsStrLength(a_pSrc);
    return OsFmtText(a_out, a_conversion, a_pSrc, sizeSrc);
}

// Floating point goes to the C library one conversion at a time; the format handed over is
// rebuilt here from the parsed flags and numbers only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename CharT>
bool OsFmtFloat(OsFmtOut<CharT>& a_out, const OsFmtConversion& a_conversion, va_list* a_pva)
{
    // The longest format is '%', 5 flags, 9 width digits, '.', 9 precision digits, 'L', the
    // conversion and the terminator: 28 characters. The limit OS_FMT_MAXFIELD is what keeps both
    // numbers at 9 digits.
    char szFormat[48];
    char* psz = szFormat;
    *psz++ = '%';
    static const char s_szFlags[] = "-+ #0";
    for (uint32_t u32 = 0; u32 < 5; ++u32)
    {
        if (a_conversion.u32Flags & (1u << u32))
        {
            *psz++ = s_szFlags[u32];
        }
    }
    char szNumber[16];
    char* pszNumberEnd = szNumber + sizeof(szNumber);
    // A width from '*' was already taken from the arguments by OsFmtParse, so it is written out as
    // digits; passing '*' on would make the C library expect one more argument.
    if (a_conversion.lWidth > 0)
    {
        const char* pszWidth =
            OsFmtDigits(static_cast<uint64_t>(a_conversion.lWidth), 10, s_szFmtLower, pszNumberEnd);
        std::memcpy(psz, pszWidth, static_cast<size_t>(pszNumberEnd - pszWidth));
        psz += pszNumberEnd - pszWidth;
    }
    // Zero is written out as well: "%.0f" differs from "%f", which the C library prints with 6
    // decimals. Only -1 means no precision.
    if (a_conversion.lPrecision >= 0)
    {
        *psz++ = '.';
        const char* pszPrecision = OsFmtDigits(static_cast<uint64_t>(a_conversion.lPrecision), 10,
                                               s_szFmtLower, pszNumberEnd);
        std::memcpy(psz, pszPrecision, static_cast<size_t>(pszNumberEnd - pszPrecision));
        psz += pszNumberEnd - pszPrecision;
    }
    const bool bLong = a_conversion.eosfmtlen == OS_FMTLEN_LONGDOUBLE;
    if (bLong)
    {
        *psz++ = 'L';
    }
    *psz++ = a_conversion.chConversion;
    *psz = '\0';

    // snprintf produces narrow text, so a wide output needs this buffer in between; Ascii then
    // widens the result into the output.
    char szLocal[512];
    char* pszTarget = szLocal;
    size_t sizeTarget = sizeof(szLocal);
    if constexpr (sizeof(CharT) == 1)
    {
        // Narrow output: straight into the destination, terminator room included.
        pszTarget = a_out.pDst + a_out.u32Pos;
        // The one element more is the place kept for the terminator, which snprintf writes itself.
        // The next piece or the final terminator overwrites it.
        sizeTarget = static_cast<size_t>(a_out.u32Limit - a_out.u32Pos) + 1;
    }
    // A float argument arrives as double, so only 'L' needs another type. Just the chosen branch
    // takes an argument from the list.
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
    // No digit at all is not an error: the value is 0 and the position stays. "%d" thus gets width
    // 0, and "%.f" gets precision 0 as in C.
    const CharT* p = *a_pp;
    int32_t lValue = 0;
    while (*p >= '0' && *p <= '9')
    {
        lValue = lValue * 10 + static_cast<int32_t>(*p - '0');
        // Checked after every digit, so the value before a step is at most 134217727 and ten times
        // that plus 9 still fits 32 bits.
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
template <typename CharT>
bool OsFmtParse(const CharT** a_pp, OsFmtConversion* a_pconversion, va_list* a_pva)
{
    const CharT* p = *a_pp;
    a_pconversion->u32Flags = 0;
    a_pconversion->lWidth = 0;
    a_pconversion->lPrecision = -1;
    a_pconversion->eosfmtlen = OS_FMTLEN_NONE;
    // Flags come in any order and may repeat. A '0' is a flag only before the width: in "%010d"
    // the first '0' is taken here, '1' ends the loop, and OsFmtNumber reads 10.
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
        a_pconversion->u32Flags |= u32Flag;
    }
    if (*p == '*')
    {
        // '*' arguments are taken here, width before precision, and the value itself later in
        // OsFmtConvert. This is the order in which the caller passes them.
        const int iWidth = va_arg(*a_pva, int);
        ++p;
        // The range check comes before the negation below, which would overflow for the lowest
        // int.
        if (iWidth < -OS_FMT_MAXFIELD || iWidth > OS_FMT_MAXFIELD)
        {
            return false;
        }
        if (iWidth < 0)
        {
            a_pconversion->u32Flags |= OS_FMT_LEFT;
        }
        a_pconversion->lWidth = iWidth < 0 ? -iWidth : iWidth;
    }
    else if (!OsFmtNumber(&p, &a_pconversion->lWidth))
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
            // Only the upper bound is needed, as any negative precision becomes -1, the mark for
            // none.
            if (iPrecision > OS_FMT_MAXFIELD)
            {
                return false;
            }
            a_pconversion->lPrecision = iPrecision < 0 ? -1 : iPrecision;
        }
        else if (!OsFmtNumber(&p, &a_pconversion->lPrecision))
        {
            return false;
        }
    }
    switch (*p)
    {
    case 'h':
        ++p;
        // The pointer already stands behind the first 'h', so this looks at the next character;
        // the line after it steps over a second 'h' if there is one.
        a_pconversion->eosfmtlen = *p == 'h' ? OS_FMTLEN_HH : OS_FMTLEN_H;
        p += *p == 'h' ? 1 : 0;
        break;
    case 'l':
        ++p;
        a_pconversion->eosfmtlen = *p == 'l' ? OS_FMTLEN_LL : OS_FMTLEN_L;
        p += *p == 'l' ? 1 : 0;
        break;
    case 'z':
        ++p;
        a_pconversion->eosfmtlen = OS_FMTLEN_Z;
        break;
    case 'j':
        ++p;
        a_pconversion->eosfmtlen = OS_FMTLEN_J;
        break;
    case 't':
        ++p;
        a_pconversion->eosfmtlen = OS_FMTLEN_T;
        break;
    case 'L':
        ++p;
        a_pconversion->eosfmtlen = OS_FMTLEN_LONGDOUBLE;
        break;
    case 'I':
        ++p;
        // The second character is read only when the first one matched, so a format ending right
        // after 'I' is not read past its terminator.
        if (p[0] == '6' && p[1] == '4')
        {
            p += 2;
            a_pconversion->eosfmtlen = OS_FMTLEN_I64;
        }
        else if (p[0] == '3' && p[1] == '2')
        {
            p += 2;
            a_pconversion->eosfmtlen = OS_FMTLEN_I32;
        }
        else
        {
            a_pconversion->eosfmtlen = OS_FMTLEN_IPTR;
        }
        break;
    default:
        break;
    }
    // The cast to unsigned matters for narrow formats where char is signed: a byte such as 0xE9
    // becomes 233 and is refused, where a negative value would turn into a huge number.
    const uint32_t u32Conversion = static_cast<std::make_unsigned_t<CharT>>(*p);
    if (u32Conversion == 0 || u32Conversion >= 0x80)
    {
        return false; // the format ends inside the conversion, or names no conversion
    }
    a_pconversion->chConversion = static_cast<char>(u32Conversion);
    *a_pp = p + 1;
    return true;
}

// Text and character arguments: which ones are wide depends on the width of the format.
// Narrow format: %s %hs %hc %c narrow; %S %ls %lc %C wide. Wide format: %s %ls %c %lc wide;
// %S %hs %hc %C narrow (%lS and %lC wide).
template <typename CharT> bool OsFmtWideArgument(const OsFmtConversion& a_conversion)
{
    const bool bLower = a_conversion.chConversion == 's' || a_conversion.chConversion == 'c';
    const EOSFMTLEN eosfmtlen = a_conversion.eosfmtlen;
    if constexpr (sizeof(CharT) == 1)
    {
        // In a narrow format "%s" is wide only with 'l', while "%S" is wide unless 'h' is given.
        // The wide branch below swaps the defaults: there "%s" is wide unless 'h' is given, and
        // "%S" only with 'l'.
        return bLower ? eosfmtlen == OS_FMTLEN_L : eosfmtlen != OS_FMTLEN_H;
    }
    else
    {
        return bLower ? eosfmtlen != OS_FMTLEN_H : eosfmtlen == OS_FMTLEN_L;
    }
}

template <typename CharT>
bool OsFmtCharacter(OsFmtOut<CharT>& a_out, OsFmtConversion a_conversion, va_list* a_pva)
{
    const int iChar = va_arg(*a_pva, int);
    // A precision has no meaning for a character, and "%.0c" would otherwise print nothing. The
    // conversion is taken by value so that this change stays local.
    a_conversion.lPrecision = -1;
    if (OsFmtWideArgument<CharT>(a_conversion))
    {
        const char16_t wch = static_cast<char16_t>(iChar);
        // The length is passed as 1 because a single character has no terminator to measure; width
        // and alignment are handled as for a text.
        return OsFmtText(a_out, a_conversion, &wch, 1);
    }
    const char ch = static_cast<char>(iChar);
    return OsFmtText(a_out, a_conversion, &ch, 1);
}

// Takes the argument of one parsed conversion and writes it. False means an unknown conversion or
// a piece that did not fit, and ends the whole formatting.
template <typename CharT>
bool OsFmtConvert(OsFmtOut<CharT>& a_out, const OsFmtConversion& a_conversion, va_list* a_pva)
{
    switch (a_conversion.chConversion)
    {
    case 'd':
    case 'i':
    {
        const int64_t i64Value = OsFmtArgSigned(a_conversion.eosfmtlen, a_pva);
        // The unsigned negation also holds for INT64_MIN, whose magnitude does not fit an int64_t.
        const uint64_t u64Magnitude =
            i64Value < 0 ? 0 - static_cast<uint64_t>(i64Value) : static_cast<uint64_t>(i64Value);
        return OsFmtInteger(a_out, a_conversion, u64Magnitude, i64Value < 0);
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        return OsFmtInteger(a_out, a_conversion, OsFmtArgUnsigned(a_conversion.eosfmtlen, a_pva),
                            false);
    case 'p':
    {
        // Upper-case hexadecimal, zero-padded to the pointer's width, no prefix.
        OsFmtConversion fmtconversion = a_conversion;
        fmtconversion.chConversion = 'X';
        // Of the flags only left alignment is kept. The precision set next supplies the leading
        // zeros: with 8-byte pointers, 0x1234 prints as 16 digits, "0000000000001234". A width
        // still pads with spaces.
        fmtconversion.u32Flags &= OS_FMT_LEFT;
        fmtconversion.lPrecision = static_cast<int32_t>(2 * sizeof(void*));
        return OsFmtInteger(a_out, fmtconversion,
                            reinterpret_cast<uintptr_t>(va_arg(*a_pva, void*)), false);
    }
    case 'c':
    case 'C':
        return OsFmtCharacter(a_out, a_conversion, a_pva);
    case 's':
    case 'S':
        if (OsFmtWideArgument<CharT>(a_conversion))
        {
            return OsFmtString(a_out, a_conversion, va_arg(*a_pva, const char16_t*));
        }
        return OsFmtString(a_out, a_conversion, va_arg(*a_pva, const char*));
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return OsFmtFloat(a_out, a_conversion, a_pva);
    case '%':
        // "%%" takes no argument, and any flags or width between the two signs are ignored.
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
    // The limit is one less than the capacity, which is why the capacity must not be 0: the
    // subtraction would wrap around to the largest value.
    OsFmtOut<CharT> out = {a_pDst, a_u32Size - 1, 0, a_bCut, false};
    const CharT* p = a_pFormat;
    for (;;)
    {
        // Each round copies the plain text up to the next '%' or the end, then handles one
        // conversion. After "a=" in "a=%d;" the number follows, and the next round copies ";" and
        // finishes.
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
            // The run was cut to the room left, so the output is complete as far as it goes and
            // the conversions after it are not evaluated.
            if (out.bFull)
            {
                break;
            }
        }
        if (*p == 0)
        {
            // The length is returned as an int, so an output longer than INT32_MAX is treated as a
            // failure.
            if (out.u32Pos > static_cast<uint32_t>(INT32_MAX))
            {
                break;
            }
            a_pDst[out.u32Pos] = 0;
            return static_cast<int>(out.u32Pos);
        }
        ++p;
        OsFmtConversion fmtconversion;
        // OsFmtParse must run first: it moves p past the conversion and takes the '*' arguments
        // before the value. bFull is tested as well because a text or padding cut to the room
        // reports success.
        if (!OsFmtParse(&p, &fmtconversion, a_pva) || !OsFmtConvert(out, fmtconversion, a_pva) ||
            out.bFull)
        {
            break;
        }
    }
    // bFull tells a text that ran out of room from a malformed format. Only the first is ended
    // here and returned with its cut length; the second empties the output in cut mode too.
    if (out.bCut && out.bFull && out.u32Pos <= static_cast<uint32_t>(INT32_MAX))
    {
        a_pDst[out.u32Pos] = 0;
        return static_cast<int>(out.u32Pos);
    }
    a_pDst[0] = 0;
    return -1;
}

// Works on a copy of the list, so the caller's list is not advanced. The copy is also needed for
// the address: where va_list is an array type, the parameter is really a pointer and &a_valist
// would have the wrong type.
int OsFmtFormatList(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, va_list a_valist,
                    bool a_bCut = false)
{
    va_list valist;
    va_copy(valist, a_valist);
    const int i = OsFmtFormat(a_szDst, a_u32Size, a_szFormat, &valist, a_bCut);
    va_end(valist);
    return i;
}

// What SStrVprintf, SStrPrintf and SMbsPrintf share: the argument checks, the formatting and
// the message on failure, which names a_szFunction.
int OsFmtPrintList(const char* a_szFunction, char* a_szDst, uint32_t a_u32Size,
                   const char* a_szFormat, va_list a_valist, bool a_bCut = false)
{
    // Invalid arguments were logged by the check itself, and the buffer is left as it was. A
    // failed formatting, in contrast, leaves it empty.
    if (!OsStrArgumentsValid(a_szFunction, a_szDst, a_u32Size, a_szFormat))
    {
        return -1;
    }
    const int i = OsFmtFormatList(a_szDst, a_u32Size, a_szFormat, a_valist, a_bCut);
    if (i < 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "%s failed...<%s>", a_szFunction, a_szFormat);
    }
    return i;
}

} // namespace

// ---- formatting ----

int SStrVprintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, va_list a_valist)
{
    return OsFmtPrintList("SStrVprintf", a_szDst, a_u32Size, a_szFormat, a_valist);
}

// The cut variant returns the length written, not the length the full text would have had as
// vsnprintf does, so the result alone does not show that text was lost.
int SStrVprintfCut(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, va_list a_valist)
{
    return OsFmtPrintList("SStrVprintfCut", a_szDst, a_u32Size, a_szFormat, a_valist, true);
}

int SStrPrintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
{
    va_list valist;
    va_start(valist, a_szFormat);
    const int i = OsFmtPrintList("SStrPrintf", a_szDst, a_u32Size, a_szFormat, valist);
    va_end(valist);
    // Success resets the platform's last error to 0; a failure leaves it alone. SMbsPrintf and the
    // functions taking a va_list do not touch it, so they are not fully interchangeable with this
    // one.
    if (i >= 0)
    {
        OsPlatSetLastError(0);
    }
    return i;
}

int SMbsPrintf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
{
    va_list valist;
    va_start(valist, a_szFormat);
    const int i = OsFmtPrintList("SMbsPrintf", a_szDst, a_u32Size, a_szFormat, valist);
    va_end(valist);
    return i;
}

int SStrCatf(char* a_szDst, uint32_t a_u32Size, const char* a_szFormat, ...)
{
    if (!OsStrArgumentsValid("SStrCatf", a_szDst, a_u32Size, a_szFormat))
    {
        return -1;
    }
    // The text already in the buffer has to end within the capacity, as the new text starts on its
    // terminator.
    const size_t sizeDst = OsStrNLen(a_szDst, a_u32Size);
    if (sizeDst >= a_u32Size)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrCatf failed...<%s>", a_szFormat);
        a_szDst[0] = '\0'; // no terminator within the capacity
        return -1;
    }
    va_list valist;
    va_start(valist, a_szFormat);
    // Only the remaining room is passed on: with a capacity of 10 and 4 characters present it is
    // 6, so 5 more fit. On failure the engine empties its own part only, which puts the terminator
    // back at sizeDst and keeps the earlier text.
    const int i = OsFmtFormat(a_szDst + sizeDst, static_cast<uint32_t>(a_u32Size - sizeDst),
                              a_szFormat, &valist);
    va_end(valist);
    if (i < 0)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrCatf failed...<%s>", a_szFormat);
        return -1;
    }
    // Returns the length of the whole text, the part that was there before included, not just the
    // number of elements added.
    return static_cast<int>(sizeDst + static_cast<size_t>(i));
}

// The capacity and the result are in char16_t units. The format is wide, so "%s" expects a
// char16_t text here and "%hs" or "%S" a narrow one, which is converted from UTF-8.
int SWcsPrintf(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszFormat, ...)
{
    if (!OsStrArgumentsValid("SWcsPrintf", a_wszDst, a_u32Size, a_wszFormat))
    {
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
