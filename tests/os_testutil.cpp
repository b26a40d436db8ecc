#include "os_testutil.h"

#include "os_coscfg.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "os_posix.h"

const char* g_pszOsServicesArguments = "<arguments>\n"
                                       "\t<uniquename>ostest</uniquename>\n"
                                       "\t<entity>application</entity>\n"
                                       "</arguments>";

OsTestDir::OsTestDir()
{
    std::string strTemplate = (std::filesystem::temp_directory_path() / "ostest.XXXXXX").string();
    char* szPath = ::mkdtemp(strTemplate.data());
    m_strPath = szPath == nullptr ? std::string() : std::string(szPath);
}

OsTestDir::~OsTestDir()
{
    std::error_code ec;
    if (!m_strPath.empty())
    {
        std::filesystem::remove_all(m_strPath, ec);
    }
}

namespace
{

// Every test program keeps the suite's data root in a directory of its own, removed at its
// end: no test writes below the machine-wide folder. Children started by a test inherit it.
class OsTestAppData
{
public:
    OsTestAppData()
    {
        if (std::getenv("TRQ_APPDATADIR") == nullptr)
        {
            m_pdir = new OsTestDir;
            ::setenv("TRQ_APPDATADIR", m_pdir->Path().c_str(), 1);
        }
    }
    ~OsTestAppData() { delete m_pdir; }
    OsTestAppData(const OsTestAppData&) = delete;
    OsTestAppData& operator=(const OsTestAppData&) = delete;

private:
    OsTestDir* m_pdir = nullptr;
};

const OsTestAppData s_ostestappdata;

} // namespace

std::string OsTestDir::Join(const std::string& a_strName) const
{
    return m_strPath + OS_PATH_SEP + a_strName;
}

std::string OsTestReadFile(const std::string& a_strPath)
{
    std::ifstream file(a_strPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

OsTestLog::OsTestLog(uint32_t a_u32Debug) : m_poslogPrevious(s_poslog)
{
    m_strFile = m_dir.Join("test.log");
    m_poslog = new COsLog("ostest", m_strFile.c_str(), a_u32Debug, nullptr);
    s_poslog = m_poslog;
}

std::string OsTestLog::Text() const
{
    std::string strText = OsTestReadFile(m_strFile);
    char szFile[OS_PATH_SIZE] = "";
    if (s_poslog == m_poslog &&
        m_poslog->GetLogFilename(szFile, sizeof(szFile)) == OS_STS_SUCCESS && m_strFile != szFile)
    {
        strText += OsTestReadFile(szFile);
    }
    return strText;
}

OsTestLog::~OsTestLog()
{
    COsLog* poslog = s_poslog;
    s_poslog = nullptr;
    delete poslog;
    s_poslog = m_poslogPrevious;
}

bool OsTestLog::Contains(const std::string& a_strText) const
{
    return Text().find(a_strText) != std::string::npos;
}

OsTestServices::OsTestServices(const std::string& a_strIdentity)
    : m_strIdentity(a_strIdentity), m_pszPrevious(g_pszOsServicesArguments)
{
    g_pszOsServicesArguments = m_strIdentity.c_str();
    OsServicesStart(nullptr);
}

OsTestServices::~OsTestServices()
{
    OsServicesStop();
    g_pszOsServicesArguments = m_pszPrevious;
}

OsTestEnv::OsTestEnv(const char* a_szName, const char* a_szValue) : m_strName(a_szName)
{
    const char* szOld = std::getenv(a_szName);
    m_bHadOld = szOld != nullptr;
    m_strOld = m_bHadOld ? szOld : "";
    if (a_szValue == nullptr)
    {
        ::unsetenv(a_szName);
    }
    else
    {
        ::setenv(a_szName, a_szValue, 1);
    }
}

OsTestEnv::~OsTestEnv()
{
    if (m_bHadOld)
    {
        ::setenv(m_strName.c_str(), m_strOld.c_str(), 1);
    }
    else
    {
        ::unsetenv(m_strName.c_str());
    }
}

bool WaitUntil(const std::function<bool()>& a_fnDone)
{
    const auto start = std::chrono::steady_clock::now();
    while (!a_fnDone())
    {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(c_lPatienceMs))
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

OsTestSysGuard::~OsTestSysGuard()
{
    OsPosixSysReset();
}
