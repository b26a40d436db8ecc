// Bounded text functions: copy, append, trim, search, tokens, numbers and lengths. The
// formatting engine and the formatting functions are in os_cosstring_fmt.cpp.
#include "os_cosstring.h"

#include <cstdio>
#include <cstring>

#include "os_cosstringimpl.h"
#include "os_utf.h"
#include "os_coslog.h"

namespace
{

// ---- small helpers ----

inline bool OsStrIsSpace(char a_ch)
{
    // The range from '\t' to '\r' is the codes 9 to 13: tab, line feed, vertical tab, form feed
    // and carriage return. A byte from 0x80 up is not a space, whether char is signed or not.
    return a_ch == ' ' || (a_ch >= '\t' && a_ch <= '\r');
}

// The copy and append core shared by the narrow and the wide functions. The source may lie
// inside the destination: its length is known before anything moves, and memmove does the rest.
// Both return false when the result does not fit; the caller logs and empties dst.
template <typename CharT>
bool OsStrCopy(CharT* a_pDst, uint32_t a_u32Size, const CharT* a_pSrc, size_t a_sizeCount)
{
    // The scan stops at the smaller of count and capacity, so a long source is not read further
    // than needed. With a capacity of 4, "abc" gives 3 and fits, "abcd" gives 4 and is refused; a
    // count of 3 turns "abcd" into "abc".
    const size_t sizeSrc = OsStrNLen(a_pSrc, a_sizeCount < a_u32Size ? a_sizeCount : a_u32Size);
    if (sizeSrc >= a_u32Size)
    {
        return false;
    }
    // The terminator is written after the move: with an overlapping source, writing it first could
    // overwrite source characters not copied yet.
    std::memmove(a_pDst, a_pSrc, sizeSrc * sizeof(CharT));
    a_pDst[sizeSrc] = 0;
    return true;
}

// Finds the end of the text in dst and copies to there with the room that is left. With a capacity
// of 8 and "abc" in dst, OsStrCopy sees 5 elements, so at most 4 more characters fit before the
// terminator.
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

// What a copy or append function does: copy or append, the whole source or up to a count.
enum EOSSTRCOPY : uint8_t
{
    OS_STRCOPY_CPY,
    OS_STRCOPY_NCPY,
    OS_STRCOPY_CAT,
    OS_STRCOPY_NCAT
};

// The argument checks of a copy or append function; the message names a_szFunction.
template <typename CharT>
bool OsStrCopyArgumentsValid(const char* a_szFunction, EOSSTRCOPY a_eosstrcopy, const CharT* a_pDst,
                             uint32_t a_u32Size, const CharT* a_pSrc, uint32_t a_u32Count)
{
    // The uncounted functions pass 0 as their count, so it must not be tested for them; they use
    // the check shared with the other text functions.
    if (a_eosstrcopy == OS_STRCOPY_CPY || a_eosstrcopy == OS_STRCOPY_CAT)
    {
        return OsStrArgumentsValid(a_szFunction, a_pDst, a_u32Size, a_pSrc);
    }
    // For the counted functions a count of 0 is an argument error like a null pointer: it is
    // logged and dst is left unchanged, not emptied.
    if (a_pDst != nullptr && a_u32Size != 0 && a_pSrc != nullptr && a_u32Count != 0)
    {
        return true;
    }
    if (sizeof(CharT) == 1 && a_eosstrcopy == OS_STRCOPY_NCAT)
    {
        // SStrNcat prints the size as a pointer-sized number, as its message always has.
        OSLOG(OS_LOGFLAG_ASSERT, "%s failed...%p %p %p %u", a_szFunction,
              static_cast<const void*>(a_pDst),
              reinterpret_cast<void*>(static_cast<uintptr_t>(a_u32Size)),
              static_cast<const void*>(a_pSrc), a_u32Count);
        return false;
    }
    OSLOG(OS_LOGFLAG_ASSERT, "%s failed...%p %u %p %u", a_szFunction,
          static_cast<const void*>(a_pDst), a_u32Size, static_cast<const void*>(a_pSrc),
          a_u32Count);
    return false;
}

// The copy and append functions of both widths. A result that does not fit is logged with the
// source, naming a_szFunction, and leaves dst empty. a_u32Count is read by the counted jobs only.
template <typename CharT>
void OsStrCopyJob(const char* a_szFunction, EOSSTRCOPY a_eosstrcopy, CharT* a_pDst,
                  uint32_t a_u32Size, const CharT* a_pSrc, uint32_t a_u32Count)
{
    if (!OsStrCopyArgumentsValid(a_szFunction, a_eosstrcopy, a_pDst, a_u32Size, a_pSrc, a_u32Count))
    {
        return;
    }
    const bool bCounted = a_eosstrcopy == OS_STRCOPY_NCPY || a_eosstrcopy == OS_STRCOPY_NCAT;
    // SIZE_MAX stands for no count; OsStrCopy then bounds its scan by the capacity alone.
    const size_t sizeCount = bCounted ? a_u32Count : SIZE_MAX;
    const bool bFits = a_eosstrcopy == OS_STRCOPY_CPY || a_eosstrcopy == OS_STRCOPY_NCPY
                           ? OsStrCopy(a_pDst, a_u32Size, a_pSrc, sizeCount)
                           : OsStrAppend(a_pDst, a_u32Size, a_pSrc, sizeCount);
    if (bFits)
    {
        return;
    }
    if constexpr (sizeof(CharT) == 1)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "%s failed...<%s>", a_szFunction, a_pSrc);
    }
    else
    {
        OSLOGWIDE(OS_LOGFLAG_ASSERT, "%s failed...<%S>", a_szFunction, a_pSrc);
    }
    // This comes after the message because the source may lie inside dst: emptying dst first could
    // wipe the text to be logged. A failed append therefore loses the text that was in dst before,
    // too.
    a_pDst[0] = 0;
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
    // Subtracting from 0 in unsigned arithmetic gives the magnitude without signed overflow, for
    // the lowest 64-bit value as well: its bits 0x8000000000000000 stay the same and read as
    // 9223372036854775808.
    const uint64_t u64Magnitude = bSign ? 0 - a_u64Bits : a_u64Bits;
    // The longest text is 64 digits in radix 2. The digits are built backwards from the end of the
    // buffer, which leaves room in front for the sign.
    char szDigits[72];
    char* pszEnd = szDigits + sizeof(szDigits);
    char* pszDigits =
        OsFmtDigits(u64Magnitude, static_cast<uint32_t>(a_lRadix), s_szFmtLower, pszEnd);
    if (bSign)
    {
        *--pszDigits = '-';
    }
    const size_t sizeText = static_cast<size_t>(pszEnd - pszDigits);
    // Equal is already too long, since the terminator needs an element as well: "-42" needs a
    // capacity of 4. On failure a_szDst is untouched here and the caller empties it.
    if (sizeText >= a_u32Size)
    {
        return false;
    }
    std::memcpy(a_szDst, pszDigits, sizeText);
    a_szDst[sizeText] = '\0';
    return true;
}

// Value of one hexadecimal digit in either case, or -1 for any other character, the terminator
// included; that is what ends the loop in OsStrHexToNumber.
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
        // The prefix does not count against a_sizeMax: "0x1234" with a maximum of 2 reads the
        // digits 1 and 2 and gives 0x12.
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
        // Each digit moves the value up by four bits, and bits pushed out at the top are lost
        // without a message: 17 digits keep the last 16.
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
    // The decoder gets at most 4 bytes, the longest UTF-8 sequence, and fewer when the terminator
    // comes earlier, so a sequence cut off at the end of the text does not lead it past the
    // terminator.
    OsUtf8Next(a_psz, OsStrNLen(a_psz, 4), &u32Used);
    return u32Used;
}

// The second unit is offered to the decoder only when the first is not the terminator; a surrogate
// pair then counts as 2 units.
inline uint32_t OsStrCharLength(const char16_t* a_pwsz)
{
    uint32_t u32Used = 1;
    OsUtf16Next(a_pwsz, a_pwsz[0] == 0 ? 1 : 2, &u32Used);
    return u32Used;
}

// Length of the character at a_p when it is one of the delimiters, else 0.
template <typename CharT> uint32_t OsStrDelimiter(const CharT* a_p, const CharT* a_pDelimiters)
{
    // Lengths are compared before bytes, so a delimiter matches a whole character only. A byte
    // that merely occurs inside a longer UTF-8 sequence does not split the text there.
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

// Works in place like strtok_s: the delimiter after a token is overwritten with a terminator and
// *a_ppContext remembers where to go on. The first call passes the text, later calls pass null
// with the same context. "a,,b" with "," gives "a", then "b", then null: runs of delimiters yield
// no empty tokens.
template <typename CharT>
CharT* OsStrTokenize(CharT* a_pText, const CharT* a_pDelimiters, CharT** a_ppContext)
{
    CharT* p = a_pText != nullptr ? a_pText : *a_ppContext;
    if (p == nullptr)
    {
        return nullptr;
    }
    // Skips the delimiters in front of the token. The test for the terminator comes first, as
    // OsStrDelimiter expects a character to look at.
    for (uint32_t u32; *p != 0 && (u32 = OsStrDelimiter(p, a_pDelimiters)) != 0;)
    {
        p += u32;
    }
    // Only delimiters were left. The context stays on the terminator, so further calls with a null
    // text return null again.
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
        // Advances by a whole character, so the next comparison cannot start in the middle of a
        // multi-byte sequence or a surrogate pair.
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
        // Once the value exceeds INT32_MAX no more digits are added, which keeps the 64-bit sum
        // far from overflow however long the text is. "99999999999" stops growing at 9999999999
        // and saturates below.
        if (i64Value <= INT32_MAX)
        {
            i64Value = i64Value * 10 + (*psz - '0');
        }
    }
    // The sign is applied in 64 bits, where 2147483648 can be held and negated; "-2147483648" thus
    // comes out exactly and not as a saturated value.
    i64Value = bNegative ? -i64Value : i64Value;
    if (i64Value > INT32_MAX)
    {
        return INT32_MAX;
    }
    return i64Value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(i64Value);
}

} // namespace

// Shared check of destination, capacity and source or format. It writes nothing to the
// destination, so a caller that returns on false leaves the buffer as it was.
bool OsStrArgumentsValid(const char* a_szFunction, const void* a_pvDst, uint32_t a_u32Size,
                         const void* a_pvSrc)
{
    if (a_pvDst != nullptr && a_u32Size != 0 && a_pvSrc != nullptr)
    {
        return true;
    }
    OSLOG(OS_LOGFLAG_ASSERT, "%s failed...%p %u %p", a_szFunction, a_pvDst, a_u32Size, a_pvSrc);
    return false;
}

// ---- copy and append ----

void SStrCpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    OsStrCopyJob("SStrCpy", OS_STRCOPY_CPY, a_szDst, a_u32Size, a_szSrc, 0);
}

void SStrNcpy(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count)
{
    OsStrCopyJob("SStrNcpy", OS_STRCOPY_NCPY, a_szDst, a_u32Size, a_szSrc, a_u32Count);
}

void SStrCat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    OsStrCopyJob("SStrCat", OS_STRCOPY_CAT, a_szDst, a_u32Size, a_szSrc, 0);
}

void SStrNcat(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc, uint32_t a_u32Count)
{
    OsStrCopyJob("SStrNcat", OS_STRCOPY_NCAT, a_szDst, a_u32Size, a_szSrc, a_u32Count);
}

// Finds the run between the outer spaces first and moves it afterwards, so a_szDst and a_szSrc may
// be the same buffer. A text of spaces only gives an empty result.
void SStrTrim(char* a_szDst, uint32_t a_u32Size, const char* a_szSrc)
{
    if (!OsStrArgumentsValid("SStrTrim", a_szDst, a_u32Size, a_szSrc))
    {
        return;
    }
    const char* pszFirst = a_szSrc;
    while (OsStrIsSpace(*pszFirst))
    {
        ++pszFirst;
    }
    const char* pszEnd = pszFirst + std::strlen(pszFirst);
    // The bound at pszFirst matters for an empty text, where pszEnd[-1] would lie before the run.
    while (pszEnd > pszFirst && OsStrIsSpace(pszEnd[-1]))
    {
        --pszEnd;
    }
    const size_t sizeRun = static_cast<size_t>(pszEnd - pszFirst);
    // The capacity has to hold only the trimmed run, not the whole source: "  ab  " fits a
    // capacity of 3.
    if (sizeRun >= a_u32Size)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrTrim failed...<%s>", a_szSrc);
        return; // dst stays as it was
    }
    std::memmove(a_szDst, pszFirst, sizeRun);
    a_szDst[sizeRun] = '\0';
}

// The SMbs functions forward to their SStr counterparts, so sizes and counts are in bytes, not
// characters, and messages name the SStr function.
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

// ---- standard input ----

char* SStrGet(char* a_szDst, uint32_t a_u32Size)
{
    // The upper bound exists because fgets takes its size as an int; a larger capacity would turn
    // negative in the cast.
    if (a_szDst == nullptr || a_u32Size == 0 || a_u32Size > static_cast<uint32_t>(INT32_MAX))
    {
        OSLOG(OS_LOGFLAG_ASSERT, "SStrGet failed...%p %u", static_cast<void*>(a_szDst), a_u32Size);
        return nullptr;
    }
    a_szDst[0] = '\0';
    if (std::fgets(a_szDst, static_cast<int>(a_u32Size), stdin) == nullptr)
    {
        // End of input or a read error before any character returns null with an empty buffer,
        // while an empty line returns a_szDst, so the two can be told apart.
        a_szDst[0] = '\0';
        return nullptr;
    }
    // Remove the line end only: a line cut by the capacity keeps its last character.
    size_t sizeLength = std::strlen(a_szDst);
    if (sizeLength > 0 && a_szDst[sizeLength - 1] == '\n')
    {
        a_szDst[--sizeLength] = '\0';
        // A '\r' is removed only when a '\n' followed it. "ab\r\n" becomes "ab", while a '\r' at
        // the end of a line without '\n' is kept.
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
    // For the wide functions capacity and count are in char16_t units, terminator included in the
    // capacity, not in bytes.
    OsStrCopyJob("SWcsCpy", OS_STRCOPY_CPY, a_wszDst, a_u32Size, a_wszSrc, 0);
}

void SWcsNcpy(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc, uint32_t a_u32Count)
{
    OsStrCopyJob("SWcsNcpy", OS_STRCOPY_NCPY, a_wszDst, a_u32Size, a_wszSrc, a_u32Count);
}

void SWcsCat(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc)
{
    OsStrCopyJob("SWcsCat", OS_STRCOPY_CAT, a_wszDst, a_u32Size, a_wszSrc, 0);
}

void SWcsNcat(char16_t* a_wszDst, uint32_t a_u32Size, const char16_t* a_wszSrc, uint32_t a_u32Count)
{
    OsStrCopyJob("SWcsNcat", OS_STRCOPY_NCAT, a_wszDst, a_u32Size, a_wszSrc, a_u32Count);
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
        // An empty pattern matches only an empty text, unlike strstr, which finds it at the start
        // of any text.
        return a_szText[0] == '\0' && a_u32Max != 0 ? a_szText : nullptr;
    }
    const size_t sizeText = OsStrNLen(a_szText, a_u32Max);
    if (sizePattern > sizeText)
    {
        return nullptr;
    }
    // The last place where the whole pattern still fits into the searched part. With "abcabd" and
    // "abd" it is index 3, so neither comparison below reads beyond a_u32Max characters.
    const char* pszLast = a_szText + (sizeText - sizePattern);
    for (const char* psz = a_szText; psz <= pszLast; ++psz)
    {
        // Jumps to the next occurrence of the first pattern character; the rest is compared only
        // there. In "abcabd", index 0 fails on 'c' against 'd', the jump leads to index 3, and
        // that matches.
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

// a_szText may be null, which means to continue from the context; only the delimiters and the
// context pointer are required. The text is modified and the tokens point into it.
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
        OSLOG(OS_LOGFLAG_ASSERT, "SWcsTok failed...%p %p",
              static_cast<const void*>(a_wszDelimiters), static_cast<void*>(a_ppwszContext));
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
    // A radix outside 2 to 36 or a text that does not fit still returns a_szDst, now empty. Null
    // is returned for a missing buffer only.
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
    // All 64 bits are handed over unchanged: radix 10 negates them for the sign, other radixes
    // show the 64-bit pattern, so -1 in radix 16 gives sixteen 'f'.
    const uint64_t u64Bits = static_cast<uint64_t>(a_i64Value);
    if (!OsStrFromNumber(u64Bits, a_i64Value < 0, a_szDst, a_u32Size, a_lRadix))
    {
        // The longest decimal text is "-9223372036854775808", 20 characters and a terminator, so
        // this second conversion for the message fits.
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
    // Exactly 8 digits and a terminator are written, whatever the value.
    if (a_lValueSizeInBytes < 9)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_lValueSizeInBytes too small...");
        a_szDst[0] = '\0';
        return 0;
    }
    // Fills from the right, taking the lowest four bits each time, so leading zeros appear by
    // themselves: 0x1A2B becomes "00001a2b".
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
    // The cast keeps the low 32 bits: more than 8 significant digits drop the leading ones, as in
    // "123456789", which gives 0x23456789.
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
    // A length equal to a_u32Max means that no terminator was found within the maximum. That is an
    // error, so a text of 5 characters needs a maximum of at least 6.
    if (sizeLength < a_u32Max && sizeLength <= static_cast<size_t>(INT32_MAX))
    {
        return static_cast<int32_t>(sizeLength);
    }
    // The message shows the start of the text without reading past the maximum.
    char szStart[17];
    // The scan found no terminator in the first a_u32Max characters, or a text longer than
    // INT32_MAX, so this many characters can be read.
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

// Stops at the first space or at the terminator, so the result can be dereferenced even when the
// text holds no space.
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
            // A star at the end of the pattern takes the rest of the text, whatever it is.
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
            // pszStar is set by now: the first loop leaves text over only when it stopped at a
            // star. For "a*bc" and "abbc", the second 'b' fails against 'c', so matching restarts
            // at "bc" in both and succeeds.
            pszPattern = pszStar;
            pszText = pszRestart++;
        }
    }
    // The text is used up; stars left in the pattern match nothing, so "ab**" matches "ab".
    // Anything else left over is a mismatch.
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

// Compares the lower-cased characters as unsigned bytes and returns their difference, so bytes
// from 0x80 up sort after ASCII. Both texts must be non-null.
int SStrNICmp(const char* a_sz1, const char* a_sz2, uint32_t a_u32Max)
{
    for (uint32_t u = 0; u < a_u32Max; ++u)
    {
        const int iDiff = static_cast<unsigned char>(SStrLowerChar(a_sz1[u])) -
                          static_cast<unsigned char>(SStrLowerChar(a_sz2[u]));
        // With no difference, a terminator in the first text means the second ends here too, so
        // neither is read further.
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
