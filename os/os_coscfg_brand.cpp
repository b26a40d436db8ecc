// Branding and version identity: the company and product texts, the root directory's name, and
// the program's version as a packed and a dotted text.
#define OS_LOG_MODULE "os_coscfg.cpp"

#include "os_coscfg.h"

#include <cstdlib>
#include <cstring>

#include "os_coscfgimpl.h"
#include "os_coscfgtags.h"
#include "os_cosfile.h"
#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cosresource.h"
#include "os_cosstring.h"
#include "os_cosxml.h"

namespace
{

const char c_szRootDirectoryDefault[] = "trq_corva";
const char c_szCompanyNameDefault[] = "Corva Company";
// The brand resource is read as text of at most this many bytes.
constexpr uint32_t c_u32BrandSize = 1024;

char s_szVersionNumber[OS_NUMBER_SIZE];
char s_szVersionResource[32];
char s_szVersionDotted[OS_NUMBER_SIZE];

// A brand names the suite's root directory, which every user may write and under which trees are
// deleted: it must be one plain path component.
bool OsCfgBrandIsValid(const char* a_szBrand, const char* a_szFrom)
{
    if (OsFilePathIsComponent(a_szBrand))
    {
        return true;
    }
    OSLOG(OS_LOGFLAG_ERROR, "Brand refused, not a plain name...%s <%s>", a_szFrom, a_szBrand);
    return false;
}

void OsCfgBrandLogLong(const char* a_szBrand)
{
    OSLOG(OS_LOGFLAG_ERROR, "Brand refused, too long for the data root...TRQ_COMPANYNAMESHORT <%s>",
          a_szBrand);
}

// Reads one tag of the brand text into a_szDst (OS_PATH_SIZE); false, and a_szDst untouched,
// when it is absent or does not fit.
bool OsCfgBrandTag(const char* a_szBrand, const char* a_szTag, char* a_szDst)
{
    char szOpen[OS_NAME_SIZE];
    char szClose[OS_NAME_SIZE];
    char szValue[OS_PATH_SIZE];
    SStrPrintf(szOpen, sizeof(szOpen), "<%s>", a_szTag);
    SStrPrintf(szClose, sizeof(szClose), "</%s>", a_szTag);
    if (OsXmlGetTagValue(a_szBrand, szOpen, szClose, szValue, sizeof(szValue)) != OS_STS_SUCCESS)
    {
        return false;
    }
    SStrCpy(a_szDst, OS_PATH_SIZE, szValue);
    return true;
}

// The running module's "BRAND" resource as text; false when it carries none.
bool OsCfgBrandResource(char (&a_szBrand)[c_u32BrandSize])
{
    COsResource osresource;
    if (osresource.Get(OS_RESOURCE_LOCAL, "BRAND", OS_RESOURCETYPE_DATA) != OS_STS_SUCCESS)
    {
        return false;
    }
    uint32_t u32Size = osresource.GetSize();
    if (u32Size >= c_u32BrandSize)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "szBrand too small...");
        u32Size = c_u32BrandSize - 1;
    }
    std::memcpy(a_szBrand, osresource.GetData(), u32Size);
    a_szBrand[u32Size] = '\0';
    osresource.Release();
    return true;
}

// The packed "%02d%02d%02d%02d" text of major, minor, patch and build of a configuration.
const char* OsCfgVersionPack(const COsCfg* a_poscfg)
{
    static const int32_t c_alTag[] = {OS_CFGTAG_VERSION_MAJORNUM, OS_CFGTAG_VERSION_MINORNUM,
                                      OS_CFGTAG_VERSION_PATCHNUM, OS_CFGTAG_VERSION_BUILDNUM};
    int32_t alPart[4] = {};
    for (size_t s = 0; s < 4; ++s)
    {
        const char* szValue =
            a_poscfg == nullptr ? "" : a_poscfg->GetValue(OS_CFGSECTION_MAIN, c_alTag[s]);
        alPart[s] = OsCfgNumber(szValue);
    }
    SStrPrintf(s_szVersionNumber, sizeof(s_szVersionNumber), "%02d%02d%02d%02d", alPart[0],
               alPart[1], alPart[2], alPart[3]);
    return s_szVersionNumber;
}

} // namespace

void COsCfgImpl::OsCfgBrandLoad()
{
    // The built-in company name fills what no earlier brand gave; what was given stays. The
    // short name has no built-in value: only the variable or the resource give one.
    if (m_szCompanyName[0] == '\0')
    {
        SStrCpy(m_szCompanyName, sizeof(m_szCompanyName), c_szCompanyNameDefault);
    }

    // A brand the layout had no room for is not taken again.
    if (!m_bBrandLong && OsCfgBrandFromEnv())
    {
        return;
    }

    SStrCpy(m_szRootDirectory, sizeof(m_szRootDirectory), c_szRootDirectoryDefault);
    char szBrand[c_u32BrandSize];
    if (!OsCfgBrandResource(szBrand))
    {
        return;
    }
    if (OsCfgBrandTag(szBrand, "companyname", m_szCompanyName))
    {
        SStrCpy(m_szProductFamily, sizeof(m_szProductFamily), "Sheet Systems");
    }
    char szShort[OS_PATH_SIZE];
    if (OsCfgBrandTag(szBrand, "companynameshort", szShort) && OsCfgBrandIsValid(szShort, "BRAND"))
    {
        SStrCpy(m_szCompanyNameShort, sizeof(m_szCompanyNameShort), szShort);
        if (SStrICmp(szShort, "Corva") != 0)
        {
            SStrCpy(m_szRootDirectory, sizeof(m_szRootDirectory), szShort);
        }
    }
    OsCfgBrandTag(szBrand, "copyright", m_szCopyright);
    OsCfgBrandTag(szBrand, "productname", m_szProductName);
    OsCfgBrandTag(szBrand, "urlcompany", m_szUrlCompany);
    OsCfgBrandTag(szBrand, "urlsupport", m_szUrlSupport);
    OsCfgBrandTag(szBrand, "macmfgidentity", m_szMacMfgIdentity);
}

// The brand of TRQ_COMPANYNAMESHORT names the company and the root directory; false, with a
// refusal logged and kept for the user, when it is empty, too long for its buffer or no plain
// name.
bool COsCfgImpl::OsCfgBrandFromEnv()
{
    if (GetEnv("TRQ_COMPANYNAMESHORT", nullptr, sizeof(m_szRootDirectory), m_szRootDirectory,
               false) != OS_STS_SUCCESS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Brand refused, too long...TRQ_COMPANYNAMESHORT");
        OsCfgFailure("brand refused, too long: more than %u bytes",
                     static_cast<unsigned>(sizeof(m_szRootDirectory) - 1));
        return false;
    }
    if (m_szRootDirectory[0] == '\0')
    {
        return false;
    }
    if (!OsCfgBrandIsValid(m_szRootDirectory, "TRQ_COMPANYNAMESHORT"))
    {
        OsCfgFailure("brand refused, not a plain name: <%s>", m_szRootDirectory);
        return false;
    }
    SStrCpy(m_szCompanyName, sizeof(m_szCompanyName), m_szRootDirectory);
    SStrCpy(m_szCompanyNameShort, sizeof(m_szCompanyNameShort), m_szRootDirectory);
    return true;
}

bool COsCfgImpl::OsCfgBrandRefuseLong()
{
    char szBrand[OS_PATH_SIZE];
    // Only the variable's brand gives way, and only to a shorter built-in name.
    if (m_bBrandLong ||
        GetEnv("TRQ_COMPANYNAMESHORT", nullptr, sizeof(szBrand), szBrand, false) !=
            OS_STS_SUCCESS ||
        std::strcmp(szBrand, m_szRootDirectory) != 0 ||
        std::strlen(szBrand) <= std::strlen(c_szRootDirectoryDefault))
    {
        return false;
    }
    OsCfgBrandLogLong(szBrand);
    OsCfgFailure("brand refused, too long for the data root: <%s>", szBrand);
    m_bBrandLong = true;
    // The built-in names come back; a brand resource may still name them.
    m_szCompanyName[0] = '\0';
    m_szCompanyNameShort[0] = '\0';
    OsCfgBrandLoad();
    return true;
}

void COsCfgImpl::OsCfgBrandCheckAgain()
{
    char szBrand[OS_PATH_SIZE];
    if (GetEnv("TRQ_COMPANYNAMESHORT", nullptr, sizeof(szBrand), szBrand, false) != OS_STS_SUCCESS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "Brand refused, too long...TRQ_COMPANYNAMESHORT");
    }
    else if (szBrand[0] != '\0' && OsCfgBrandIsValid(szBrand, "TRQ_COMPANYNAMESHORT") &&
             m_bBrandLong)
    {
        OsCfgBrandLogLong(szBrand);
    }
}

const char* OsCfgVersionNumber()
{
    return OsCfgVersionPack(s_poscfg);
}

const char* OsCfgVersionResource()
{
    const int32_t bSuspended = s_poslog == nullptr ? 0 : s_poslog->Suspend(1);
    COsResource* posresource = OSMEMNEW(COsResource);
    bool bFound = false;
    if (posresource != nullptr &&
        posresource->Get(OS_RESOURCE_LOCAL, "VERSION", OS_RESOURCETYPE_DATA) == OS_STS_SUCCESS)
    {
        std::memset(s_szVersionResource, 0, sizeof(s_szVersionResource));
        uint32_t u32Size = posresource->GetSize();
        u32Size =
            u32Size < sizeof(s_szVersionResource) - 1 ? u32Size : sizeof(s_szVersionResource) - 1;
        std::memcpy(s_szVersionResource, posresource->GetData(), u32Size);
        posresource->Release();
        bFound = true;
    }
    OSMEMDELETE(posresource);
    if (s_poslog != nullptr)
    {
        s_poslog->Suspend(bSuspended);
    }
    return bFound ? s_szVersionResource : nullptr;
}

const char* COsCfg::OsCfgVersionText(bool a_bDotted)
{
    const char* szVersion = nullptr;
    if (m_poscfgimpl == nullptr || !m_poscfgimpl->m_bVersionFromProfile)
    {
        szVersion = OsCfgVersionResource();
    }
    if (szVersion == nullptr)
    {
        szVersion = OsCfgVersionPack(this);
    }
    if (!a_bDotted)
    {
        return szVersion;
    }
    SStrFromVersion(s_szVersionDotted, sizeof(s_szVersionDotted), szVersion);
    return s_szVersionDotted;
}
