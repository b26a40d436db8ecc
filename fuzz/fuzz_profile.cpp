// Fuzzes the profile cache's line lists: the input is a profile file's bytes. After loading, a
// few sections and keys are read, one key is set and one deleted, and the writer's bytes are
// loaded again. The lines must keep their layout throughout (non-empty, terminated, zeros after
// the last), a value read must lie inside the lines, a value set must read back, and what the
// writer wrote must load as the same lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "os_coscfgimpl.h"

namespace
{

OsCfgProfile* OsFuzzProfile(int32_t a_lIndex)
{
    static OsCfgProfile* s_aposprofile[2] = {new OsCfgProfile(), new OsCfgProfile()};
    return s_aposprofile[a_lIndex];
}

void OsFuzzCheckLayout(const OsCfgProfile* a_posprofile)
{
    static const char c_achZero[sizeof(a_posprofile->achContent)] = {};
    const uint32_t u32Used = a_posprofile->u32Used;
    if (u32Used >= sizeof(a_posprofile->achContent) ||
        std::memcmp(a_posprofile->achContent + u32Used, c_achZero,
                    sizeof(a_posprofile->achContent) - u32Used) != 0)
    {
        __builtin_trap(); // bytes after the end of the lines
    }
    for (uint32_t u32Line = 0; u32Line < u32Used;)
    {
        const size_t sizeLine = std::strlen(a_posprofile->achContent + u32Line);
        if (sizeLine == 0)
        {
            __builtin_trap(); // an empty line before the end
        }
        u32Line += static_cast<uint32_t>(sizeLine) + 1;
    }
}

const char* OsFuzzFind(const OsCfgProfile* a_posprofile, const char* a_szSection,
                       const char* a_szKey)
{
    const char* szValue = OsCfgProfileFind(a_posprofile, a_szSection, a_szKey);
    if (szValue != nullptr && (szValue < a_posprofile->achContent ||
                               szValue > a_posprofile->achContent + a_posprofile->u32Used))
    {
        __builtin_trap(); // a value outside the lines
    }
    return szValue;
}

// The first header's name and the first key of the profile, as a caller could name them (what
// the public functions would refuse is left empty).
void OsFuzzNames(const OsCfgProfile* a_posprofile, std::string* a_pstrSection,
                 std::string* a_pstrKey)
{
    for (uint32_t u32Line = 0;
         u32Line < a_posprofile->u32Used && (a_pstrSection->empty() || a_pstrKey->empty());)
    {
        const char* szLine = a_posprofile->achContent + u32Line;
        const size_t sizeLine = std::strlen(szLine);
        u32Line += static_cast<uint32_t>(sizeLine) + 1;
        const char* pszClose = std::strchr(szLine, ']');
        if (a_pstrSection->empty() && sizeLine >= 2 && szLine[0] == '[' &&
            pszClose == szLine + sizeLine - 1)
        {
            a_pstrSection->assign(szLine + 1, sizeLine - 2);
        }
        const char* pszEqual = std::strchr(szLine, '=');
        if (a_pstrKey->empty() && pszEqual != nullptr && pszEqual != szLine && szLine[0] != '[' &&
            szLine[0] != ';')
        {
            a_pstrKey->assign(szLine, static_cast<size_t>(pszEqual - szLine));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pbData, size_t a_sizeData)
{
    OsCfgProfile* posprofile = OsFuzzProfile(0);
    OsCfgProfileLoadBuffer(posprofile, a_pbData, a_sizeData);
    OsFuzzCheckLayout(posprofile);

    std::string strSection;
    std::string strKey;
    OsFuzzNames(posprofile, &strSection, &strKey);
    const char* const c_aszSection[] = {"a", "dsIdentity", "", strSection.c_str()};
    const char* const c_aszKey[] = {"k", "Debug", "x y", strKey.empty() ? "k" : strKey.c_str()};
    for (const char* szSection : c_aszSection)
    {
        for (const char* szKey : c_aszKey)
        {
            OsFuzzFind(posprofile, szSection, szKey);
        }
    }

    const char* szSection = strSection.c_str();
    const char* szKey = c_aszKey[3];
    const bool bPartial = posprofile->bPartial != 0;
    const EOSSTS eosstsSet = OsCfgProfileSetKey(posprofile, szSection, szKey, "fuzzed value");
    OsFuzzCheckLayout(posprofile);
    if (eosstsSet == OS_STS_SUCCESS)
    {
        const char* szValue = OsFuzzFind(posprofile, szSection, szKey);
        if (bPartial || szValue == nullptr || std::strcmp(szValue, "fuzzed value") != 0 ||
            OsCfgProfileRender(posprofile, nullptr, 0) > OS_CFG_PROFILE_SIZE)
        {
            __builtin_trap(); // a set that does not read back, or a profile grown too large
        }
    }
    OsCfgProfileDeleteKey(posprofile, "a", "k");
    OsFuzzCheckLayout(posprofile);

    static char s_achWritten[OS_CFG_PROFILE_SIZE];
    const size_t sizeWritten = OsCfgProfileRender(posprofile, s_achWritten, sizeof(s_achWritten));
    if (posprofile->bPartial || sizeWritten > sizeof(s_achWritten))
    {
        return 0;
    }
    OsCfgProfile* posprofileAgain = OsFuzzProfile(1);
    OsCfgProfileLoadBuffer(posprofileAgain, s_achWritten, sizeWritten);
    if (posprofileAgain->u32Used != posprofile->u32Used ||
        std::memcmp(posprofileAgain->achContent, posprofile->achContent, posprofile->u32Used) != 0)
    {
        __builtin_trap(); // the written file loads as other lines
    }
    return 0;
}
