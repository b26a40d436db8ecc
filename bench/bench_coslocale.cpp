// Text conversions against their peers doing the same work: UTF-8 to UTF-16 and back on a
// 260-byte ASCII path, a path with one two-byte character in five and 64 KiB of CJK text, against
// ICU's conversions with substitution (where ICU is installed) and glibc's iconv with a handle
// opened once; code page 1252 both ways against iconv. On Windows, which has neither, the peer is
// the system's own conversion (MultiByteToWideChar and WideCharToMultiByte). Every conversion
// reads a terminated source, so the peers measure its length as well. No case starts a thread:
// all measure a process with one thread.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "os_bench.h"
#include "os_coslocale.h"

#if defined(OS_BENCH_ICU)
#include <unicode/ustring.h>
#endif

namespace
{

// Chosen when a case is registered and passed to it as its argument; BenchUtf8 turns the value
// into the text.
enum EOSBENCHTEXT : int32_t
{
    OS_BENCHTEXT_ASCII = 0,
    OS_BENCHTEXT_PATH = 1,
    OS_BENCHTEXT_CJK = 2
};

// A 260-byte ASCII path.
std::string BenchAsciiPath()
{
    // The prefix is 26 bytes long, so the first letter added below is 'a' + 26 % 26 = 'a'.
    std::string str = "/var/lib/trq_corva/common/";
    while (str.size() < 260)
    {
        str += static_cast<char>('a' + str.size() % 26);
        // A slash follows whenever the length reaches a multiple of 13: the letter that makes it
        // 39 is followed by a slash as byte 40. The second test matters at the end, since 260 is
        // also a multiple of 13 and a slash there would make 261 bytes.
        if (str.size() % 13 == 0 && str.size() < 259)
        {
            str += '/';
        }
    }
    str.resize(260);
    return str;
}

// About 260 bytes, one character in five taken from Latin-1 and Latin Extended-A (two bytes).
std::string BenchPath20()
{
    static const char* const c_aszTwoByte[] = {"\xC3\xA9", "\xC3\xBC", "\xC3\x9F", "\xC5\x82",
                                               "\xC4\x8D", "\xC3\xB1", "\xC3\xA5", "\xC5\xBE"};
    std::string str;
    // s counts characters while the limit counts bytes. Five characters take 4 + 2 = 6 bytes, so
    // the loop stops at exactly 258 bytes after 43 groups, or 215 characters.
    for (size_t s = 0; str.size() < 258; ++s)
    {
        if (s % 5 == 4)
        {
            // s / 5 is the number of the group, so successive groups walk through the eight
            // entries in turn: s = 4 takes entry 0, s = 9 entry 1, s = 44 entry 0 again.
            str += c_aszTwoByte[(s / 5) % 8];
        }
        else
        {
            // Character 0 and every twentieth after it is a slash, so the text starts like an
            // absolute path. These positions never meet the two-byte ones, where s % 5 is 4.
            str += s % 20 == 0 ? '/' : static_cast<char>('a' + s % 26);
        }
    }
    return str;
}

// 64 KiB of CJK ideographs (three bytes each).
std::string BenchCjk()
{
    std::string str;
    char sz[4];
    // Testing for room for three more bytes keeps the last character whole: 21,845 characters fill
    // 65,535 bytes, one short of 64 KiB.
    for (uint32_t u32 = 0; str.size() + 3 <= 65536; ++u32)
    {
        // The code points stay within 0x4E00 to 0x9DFF, all three bytes long in UTF-8. 7919 shares
        // no factor with 0x5000, so all 20,480 values appear before one repeats, and neighbours
        // lie far apart: 0x4E00 is followed by 0x6CEF.
        const uint32_t u32Used = OsUtf8Put(0x4E00 + (u32 * 7919) % 0x5000, sz);
        // Appended by count, so sz needs no terminator.
        str.append(sz, u32Used);
    }
    return str;
}

std::string BenchUtf8(EOSBENCHTEXT a_eosbenchtext)
{
    switch (a_eosbenchtext)
    {
    case OS_BENCHTEXT_ASCII:
        return BenchAsciiPath();
    case OS_BENCHTEXT_PATH:
        return BenchPath20();
    default:
        return BenchCjk();
    }
}

std::u16string BenchUtf16(EOSBENCHTEXT a_eosbenchtext)
{
    const std::string str = BenchUtf8(a_eosbenchtext);
    // UTF-16 never needs more units than UTF-8 has bytes (a four-byte character becomes two
    // units), so one unit per byte plus one for the terminator is enough.
    std::u16string wstr(str.size() + 1, u'\0');
    const int32_t lUnits =
        OsUtf8ToUtf16(&wstr[0], static_cast<uint32_t>(wstr.size()), str.c_str(), -1);
    // A negative result gives an empty text; cast directly to size_t it would ask for an enormous
    // string.
    wstr.resize(lUnits < 0 ? 0 : static_cast<size_t>(lUnits));
    return wstr;
}

// About 260 bytes of Western European text in code page 1252, one letter in five accented.
std::string BenchCp1252()
{
    static const char c_achAccented[] = "\xE9\xE8\xE0\xFC\xF6\xE7\xF1\xDF\xC9\x80";
    std::string str;
    for (size_t s = 0; str.size() < 260; ++s)
    {
        // Each character is one byte, so the text ends at exactly 260 bytes, 52 of them from the
        // table. The index cycles through its ten entries: s = 4 takes entry 0, s = 49 entry 9, s
        // = 54 entry 0 again.
        str += s % 5 == 4 ? c_achAccented[(s / 5) % 10] : static_cast<char>('a' + s % 26);
    }
    return str;
}

std::u16string BenchCp1252Utf16()
{
    const std::string str = BenchCp1252();
    std::u16string wstr(str.size() + 1, u'\0');
    OsLocaleCodePageToUtf16(1252, &wstr[0], static_cast<uint32_t>(wstr.size()), str.c_str(), -1);
    // In code page 1252 one byte becomes one UTF-16 unit, so the length is known from the source:
    // 260 units, without the extra place for the terminator.
    wstr.resize(str.size());
    return wstr;
}

// The callers pass the size of the source without its terminator. The same ASCII path thus counts
// 260 bytes from UTF-8 but 520 from UTF-16, so rates compare between peers of one direction, not
// between directions.
void BenchBytes(benchmark::State& a_state, size_t a_sizeBytes)
{
    a_state.SetBytesProcessed(static_cast<int64_t>(a_state.iterations()) *
                              static_cast<int64_t>(a_sizeBytes));
}

// ---- UTF-8 to UTF-16 ----

void BM_Utf8ToUtf16_ours(benchmark::State& a_state, EOSBENCHTEXT a_eosbenchtext)
{
    const std::string str = BenchUtf8(a_eosbenchtext);
    // Room for the worst case, ASCII: 260 bytes become 260 units and a terminator, within 262.
    std::vector<char16_t> vwch(str.size() + 2);
    const uint32_t u32Size = static_cast<uint32_t>(vwch.size());
    for (auto _ : a_state)
    {
        const char* sz = str.c_str();
        // Makes the compiler treat the pointer as unknown in each iteration, so it cannot measure
        // or convert the text once and reuse the result.
        benchmark::DoNotOptimize(sz);
        benchmark::DoNotOptimize(COsLocale::CopyStringFromUtf8(vwch.data(), u32Size, sz));
        // Makes the written buffer count as observed; otherwise the stores into it could be
        // dropped.
        benchmark::ClobberMemory();
    }
    BenchBytes(a_state, str.size());
}

#if defined(OS_BENCH_ICU)
void BM_Utf8ToUtf16_icu(benchmark::State& a_state, EOSBENCHTEXT a_eosbenchtext)
{
    const std::string str = BenchUtf8(a_eosbenchtext);
    std::vector<UChar> vwch(str.size() + 2);
    const int32_t lSize = static_cast<int32_t>(vwch.size());
    for (auto _ : a_state)
    {
        const char* sz = str.c_str();
        benchmark::DoNotOptimize(sz);
        int32_t lLength = 0;
        // Reset for each call, because ICU functions return at once when they are handed a code
        // that already holds a failure.
        UErrorCode uerr = U_ZERO_ERROR;
        // The length -1 lets ICU find the terminator itself. Malformed input would become U+FFFD,
        // and the null pointer declines the count of such replacements.
        u_strFromUTF8WithSub(vwch.data(), lSize, &lLength, sz, -1, 0xFFFD, nullptr, &uerr);
        benchmark::DoNotOptimize(lLength);
        benchmark::ClobberMemory();
    }
    BenchBytes(a_state, str.size());
}
#endif

// ---- UTF-16 to UTF-8 ----

void BM_Utf16ToUtf8_ours(benchmark::State& a_state, EOSBENCHTEXT a_eosbenchtext)
{
    const std::u16string wstr = BenchUtf16(a_eosbenchtext);
    // One UTF-16 unit takes at most three bytes in UTF-8; a surrogate pair takes four for its two
    // units. The CJK text needs this in full: 21,845 units become 65,535 bytes.
    std::vector<char> vch(wstr.size() * 3 + 2);
    const uint32_t u32Size = static_cast<uint32_t>(vch.size());
    for (auto _ : a_state)
    {
        const char16_t* wsz = wstr.c_str();
        benchmark::DoNotOptimize(wsz);
        benchmark::DoNotOptimize(COsLocale::CopyUtf8FromString(vch.data(), u32Size, wsz, -1));
        benchmark::ClobberMemory();
    }
    // Counts the UTF-16 source in bytes, two per unit, as the peers of this direction do.
    BenchBytes(a_state, wstr.size() * sizeof(char16_t));
}

#if defined(OS_BENCH_ICU)
void BM_Utf16ToUtf8_icu(benchmark::State& a_state, EOSBENCHTEXT a_eosbenchtext)
{
    const std::u16string wstr = BenchUtf16(a_eosbenchtext);
    std::vector<char> vch(wstr.size() * 3 + 2);
    const int32_t lSize = static_cast<int32_t>(vch.size());
    for (auto _ : a_state)
    {
        // Passing char16_t text without a cast relies on UChar being char16_t, as it is in ICU's
        // C++ interface by default.
        const UChar* wsz = wstr.c_str();
        benchmark::DoNotOptimize(wsz);
        int32_t lLength = 0;
        UErrorCode uerr = U_ZERO_ERROR;
        u_strToUTF8WithSub(vch.data(), lSize, &lLength, wsz, -1, 0xFFFD, nullptr, &uerr);
        benchmark::DoNotOptimize(lLength);
        benchmark::ClobberMemory();
    }
    BenchBytes(a_state, wstr.size() * sizeof(char16_t));
}
#endif

// ---- code page 1252 ----

void BM_Cp1252ToUtf16_ours(benchmark::State& a_state)
{
    const std::string str = BenchCp1252();
    std::vector<char16_t> vwch(str.size() + 2);
    const uint32_t u32Size = static_cast<uint32_t>(vwch.size());
    // Built before the loop, so its construction is not timed, just as the iconv peer opens its
    // handle beforehand. The UTF cases need no object, since they call static functions.
    COsLocale oslocale;
    for (auto _ : a_state)
    {
        const char* sz = str.c_str();
        benchmark::DoNotOptimize(sz);
        benchmark::DoNotOptimize(oslocale.CopyUnicodeFromString(vwch.data(), u32Size, sz));
        benchmark::ClobberMemory();
    }
    BenchBytes(a_state, str.size());
}

void BM_Utf16ToCp1252_ours(benchmark::State& a_state)
{
    const std::u16string wstr = BenchCp1252Utf16();
    // One byte per unit suffices here, as the text was made from code page 1252: 260 bytes and a
    // terminator within 262.
    std::vector<char> vch(wstr.size() + 2);
    const uint32_t u32Size = static_cast<uint32_t>(vch.size());
    COsLocale oslocale;
    for (auto _ : a_state)
    {
        const char16_t* wsz = wstr.c_str();
        benchmark::DoNotOptimize(wsz);
        benchmark::DoNotOptimize(oslocale.CopyStringFromUnicode(vch.data(), u32Size, wsz));
        benchmark::ClobberMemory();
    }
    BenchBytes(a_state, wstr.size() * sizeof(char16_t));
}

// ---- the system's conversions ----

#if defined(_WIN32)

// One conversion by the system into UTF-16; the call measures the terminated source itself.
void BenchWinapiToUtf16(benchmark::State& a_state, UINT a_uCodePage, const std::string& a_str)
{
    std::vector<wchar_t> vwch(a_str.size() + 2);
    // The size is given in wide characters, not bytes, as MultiByteToWideChar expects.
    const int iSize = static_cast<int>(vwch.size());
    for (auto _ : a_state)
    {
        const char* sz = a_str.c_str();
        benchmark::DoNotOptimize(sz);
        benchmark::DoNotOptimize(::MultiByteToWideChar(a_uCodePage, 0, sz, -1, vwch.data(), iSize));
        benchmark::ClobberMemory();
    }
    BenchBytes(a_state, a_str.size());
}

// One conversion by the system from UTF-16 into a buffer of a_sizeDst bytes.
void BenchWinapiFromUtf16(benchmark::State& a_state, UINT a_uCodePage, const std::u16string& a_wstr,
                          size_t a_sizeDst)
{
    std::vector<char> vch(a_sizeDst);
    const int iSize = static_cast<int>(vch.size());
    for (auto _ : a_state)
    {
        // wchar_t and char16_t are both 16 bits wide on Windows, so the cast changes only the
        // type, not the data.
        const wchar_t* wsz = reinterpret_cast<const wchar_t*>(a_wstr.c_str());
        benchmark::DoNotOptimize(wsz);
        // The last two arguments, the default character and the flag for its use, must be null for
        // CP_UTF8, or the call fails; the code page 1252 case passes the same.
        benchmark::DoNotOptimize(
            ::WideCharToMultiByte(a_uCodePage, 0, wsz, -1, vch.data(), iSize, nullptr, nullptr));
        benchmark::ClobberMemory();
    }
    BenchBytes(a_state, a_wstr.size() * sizeof(char16_t));
}

void BM_Utf8ToUtf16_winapi(benchmark::State& a_state, EOSBENCHTEXT a_eosbenchtext)
{
    BenchWinapiToUtf16(a_state, CP_UTF8, BenchUtf8(a_eosbenchtext));
}

void BM_Utf16ToUtf8_winapi(benchmark::State& a_state, EOSBENCHTEXT a_eosbenchtext)
{
    const std::u16string wstr = BenchUtf16(a_eosbenchtext);
    // The buffer is sized as in the case of ours, three bytes per unit and two spare, so both work
    // with the same room.
    BenchWinapiFromUtf16(a_state, CP_UTF8, wstr, wstr.size() * 3 + 2);
}

void BM_Cp1252ToUtf16_winapi(benchmark::State& a_state)
{
    BenchWinapiToUtf16(a_state, 1252, BenchCp1252());
}

void BM_Utf16ToCp1252_winapi(benchmark::State& a_state)
{
    const std::u16string wstr = BenchCp1252Utf16();
    BenchWinapiFromUtf16(a_state, 1252, wstr, wstr.size() + 2);
}

#else

// Counts units up to the terminator. wcslen cannot do this, as wchar_t is usually 32 bits wide
// outside Windows. The iconv cases call it inside the timed loop, because iconv takes a length and
// the other peers measure theirs too.
size_t BenchWcsLen(const char16_t* a_pwsz)
{
    const char16_t* pwsz = a_pwsz;
    while (*pwsz != 0)
    {
        ++pwsz;
    }
    return static_cast<size_t>(pwsz - a_pwsz);
}

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The byte order is named outright because plain "UTF-16" makes glibc put a byte order mark in
// front of its output, which would add a unit the other peers do not write.
const char c_szBenchUtf16[] = "UTF-16LE";
#else
const char c_szBenchUtf16[] = "UTF-16BE";
#endif

// One conversion with a handle opened once: reset, convert the whole text, terminate.
size_t BenchIconv(iconv_t a_hiconv, const void* a_pvSrc, size_t a_sizeSrc, void* a_pvDst,
                  size_t a_sizeDst)
{
    ::iconv(a_hiconv, nullptr, nullptr, nullptr, nullptr);
    // iconv takes a non-const pointer to its input but only reads the text. It advances pIn, pOut
    // and both sizes; these are local copies, so the caller's values stay as they were.
    char* pIn = static_cast<char*>(const_cast<void*>(a_pvSrc));
    char* pOut = static_cast<char*>(a_pvDst);
    size_t sizeOut = a_sizeDst;
    ::iconv(a_hiconv, &pIn, &a_sizeSrc, &pOut, &sizeOut);
    // iconv lowers sizeOut by what it writes, so the difference is the output in bytes. The ASCII
    // path into UTF-16 has 522 bytes of room and leaves 2, giving 520.
    return a_sizeDst - sizeOut;
}

void BM_Utf8ToUtf16_iconv(benchmark::State& a_state, EOSBENCHTEXT a_eosbenchtext)
{
    const std::string str = BenchUtf8(a_eosbenchtext);
    std::vector<char16_t> vwch(str.size() + 2);
    // iconv_open takes the target encoding first and the source second.
    const iconv_t hiconv = ::iconv_open(c_szBenchUtf16, "UTF-8");
    for (auto _ : a_state)
    {
        const char* sz = str.c_str();
        benchmark::DoNotOptimize(sz);
        // One unit of the buffer is held back from iconv, which writes no terminator of its own;
        // the line after the call puts it there.
        const size_t sizeBytes = BenchIconv(hiconv, sz, std::strlen(sz), vwch.data(),
                                            (vwch.size() - 1) * sizeof(char16_t));
        // The result is in bytes and the index in units: 520 bytes put the terminator at unit 260.
        vwch[sizeBytes / sizeof(char16_t)] = 0;
        benchmark::ClobberMemory();
    }
    ::iconv_close(hiconv);
    BenchBytes(a_state, str.size());
}

void BM_Utf16ToUtf8_iconv(benchmark::State& a_state, EOSBENCHTEXT a_eosbenchtext)
{
    const std::u16string wstr = BenchUtf16(a_eosbenchtext);
    std::vector<char> vch(wstr.size() * 3 + 2);
    const iconv_t hiconv = ::iconv_open("UTF-8", c_szBenchUtf16);
    for (auto _ : a_state)
    {
        const char16_t* wsz = wstr.c_str();
        benchmark::DoNotOptimize(wsz);
        // Both lengths are in bytes, hence two per unit for the source; one byte of the target is
        // kept for the terminator.
        const size_t sizeBytes = BenchIconv(hiconv, wsz, BenchWcsLen(wsz) * sizeof(char16_t),
                                            vch.data(), vch.size() - 1);
        vch[sizeBytes] = 0;
        benchmark::ClobberMemory();
    }
    ::iconv_close(hiconv);
    BenchBytes(a_state, wstr.size() * sizeof(char16_t));
}

void BM_Cp1252ToUtf16_iconv(benchmark::State& a_state)
{
    const std::string str = BenchCp1252();
    std::vector<char16_t> vwch(str.size() + 2);
    const iconv_t hiconv = ::iconv_open(c_szBenchUtf16, "CP1252");
    for (auto _ : a_state)
    {
        const char* sz = str.c_str();
        benchmark::DoNotOptimize(sz);
        // The target has room for 261 units and the 260 bytes of text fill 260 of them, so the
        // conversion never runs out of space.
        const size_t sizeBytes = BenchIconv(hiconv, sz, std::strlen(sz), vwch.data(),
                                            (vwch.size() - 1) * sizeof(char16_t));
        vwch[sizeBytes / sizeof(char16_t)] = 0;
        benchmark::ClobberMemory();
    }
    ::iconv_close(hiconv);
    BenchBytes(a_state, str.size());
}

void BM_Utf16ToCp1252_iconv(benchmark::State& a_state)
{
    const std::u16string wstr = BenchCp1252Utf16();
    std::vector<char> vch(wstr.size() + 2);
    const iconv_t hiconv = ::iconv_open("CP1252", c_szBenchUtf16);
    for (auto _ : a_state)
    {
        const char16_t* wsz = wstr.c_str();
        benchmark::DoNotOptimize(wsz);
        const size_t sizeBytes = BenchIconv(hiconv, wsz, BenchWcsLen(wsz) * sizeof(char16_t),
                                            vch.data(), vch.size() - 1);
        // The target has one byte per character, so the byte count is the index of the terminator
        // without any division.
        vch[sizeBytes] = 0;
        benchmark::ClobberMemory();
    }
    ::iconv_close(hiconv);
    BenchBytes(a_state, wstr.size() * sizeof(char16_t));
}

#endif

} // namespace

// Each UTF case on the three texts, named after the text so that peers pair up.
#define OS_BENCH_TEXTS(a_fn)                                                                       \
    OS_BENCH_CAPTURE(a_fn, ascii_path, OS_BENCHPROCESS_ONE_THREAD, OS_BENCHTEXT_ASCII);            \
    OS_BENCH_CAPTURE(a_fn, path_20pct_two_byte, OS_BENCHPROCESS_ONE_THREAD, OS_BENCHTEXT_PATH);    \
    OS_BENCH_CAPTURE(a_fn, cjk_64k, OS_BENCHPROCESS_ONE_THREAD, OS_BENCHTEXT_CJK)

// Expands to three registrations, one per text. The macro leaves out the last semicolon, which the
// one here supplies.
OS_BENCH_TEXTS(BM_Utf8ToUtf16_ours);
#if defined(OS_BENCH_ICU)
OS_BENCH_TEXTS(BM_Utf8ToUtf16_icu);
#endif
#if defined(_WIN32)
OS_BENCH_TEXTS(BM_Utf8ToUtf16_winapi);
#else
// The system peer is iconv or the Windows conversion, never both, matching the condition under
// which each function is compiled; a case registered outside its condition would not build.
OS_BENCH_TEXTS(BM_Utf8ToUtf16_iconv);
#endif
OS_BENCH_TEXTS(BM_Utf16ToUtf8_ours);
#if defined(OS_BENCH_ICU)
OS_BENCH_TEXTS(BM_Utf16ToUtf8_icu);
#endif
#if defined(_WIN32)
OS_BENCH_TEXTS(BM_Utf16ToUtf8_winapi);
#else
OS_BENCH_TEXTS(BM_Utf16ToUtf8_iconv);
#endif
// The code page cases have a single text and take no argument, so they are registered directly,
// without the macro for the three texts.
OS_BENCH(BM_Cp1252ToUtf16_ours, OS_BENCHPROCESS_ONE_THREAD);
#if defined(_WIN32)
OS_BENCH(BM_Cp1252ToUtf16_winapi, OS_BENCHPROCESS_ONE_THREAD);
#else
OS_BENCH(BM_Cp1252ToUtf16_iconv, OS_BENCHPROCESS_ONE_THREAD);
#endif
OS_BENCH(BM_Utf16ToCp1252_ours, OS_BENCHPROCESS_ONE_THREAD);
#if defined(_WIN32)
OS_BENCH(BM_Utf16ToCp1252_winapi, OS_BENCHPROCESS_ONE_THREAD);
#else
OS_BENCH(BM_Utf16ToCp1252_iconv, OS_BENCHPROCESS_ONE_THREAD);
#endif
