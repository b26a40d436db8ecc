/*
 * Gives the tests temporary directories, files, environment settings, logs, services and child
 * processes. Most of it is scoped: a constructor changes global state such as s_poslog, the
 * services' arguments or an environment variable, and the destructor puts the former value back,
 * so nested objects must end in reverse order. A global test environment also points the data root
 * at a temporary directory before the tests run. Waiting goes through WaitUntil or the platform's
 * process wait, both limited by c_lPatienceMs.
 */
#include "os_testutil.h"

#include "os_coscfg.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <thread>

#include "os_build.h"
#include "os_plat.h"

// The default identity of a test program; OsTestServices swaps this pointer for its own text while
// it lives.
const char* g_pszOsServicesArguments = "<arguments>\n"
                                       "\t<uniquename>ostest</uniquename>\n"
                                       "\t<entity>application</entity>\n"
                                       "</arguments>";

OsTestDir::OsTestDir()
{
    // A new name of random characters, made by its owner alone.
    static std::mt19937_64 s_random(std::random_device{}() ^ OsPlatProcessId());
    const std::filesystem::path pathTemp = std::filesystem::temp_directory_path();
    for (int iTry = 0; iTry < 100 && m_strPath.empty(); ++iTry)
    {
        std::string strName = "ostest.";
        for (int i = 0; i < 6; ++i)
        {
            strName += "abcdefghijklmnopqrstuvwxyz0123456789"[s_random() % 36];
        }
        std::error_code ec;
        const std::filesystem::path path = pathTemp / strName;
        // False when the name already exists, so a directory made by someone else is never
        // adopted; the loop then tries another name. After 100 failures the path stays empty.
        if (std::filesystem::create_directory(path, ec))
        {
            std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
            m_strPath = path.string();
        }
    }
}

OsTestDir::~OsTestDir()
{
    std::error_code ec;
    if (!m_strPath.empty())
    {
        // The error code overload does not throw, which a destructor must not do; what can't be
        // removed stays behind.
        std::filesystem::remove_all(m_strPath, ec);
    }
}

namespace
{

// Every test program keeps the suite's data root in a directory of its own, removed at its
// end: no test writes below the machine-wide folder. Children started by a test inherit it.
class OsTestAppData : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A value already set is kept, so a child process shares its parent's data root and does
        // not remove it.
        if (!OsTestEnvHas("TRQ_APPDATADIR"))
        {
            m_pdir = new OsTestDir;
            OsPlatEnvSet("TRQ_APPDATADIR", m_pdir->Path().c_str());
        }
    }
    void TearDown() override
    {
        delete m_pdir;
        m_pdir = nullptr;
    }

private:
    // Stays null when the data root was inherited; TearDown then deletes nothing.
    OsTestDir* m_pdir = nullptr;
};

::testing::Environment* const s_penvAppData =
    ::testing::AddGlobalTestEnvironment(new OsTestAppData);

} // namespace

std::string OsTestDir::Join(const std::string& a_strName) const
{
    return OsTestJoin(m_strPath, a_strName);
}

std::string OsTestDir::Write(const std::string& a_strName, const std::string& a_strBytes) const
{
    const std::string strPath = Join(a_strName);
    OsTestWriteFile(strPath, a_strBytes);
    return strPath;
}

std::filesystem::path OsTestPath(const std::string& a_strPath)
{
    // Reads the bytes as UTF-8 on every platform, where a path built from a plain string would
    // take the ANSI code page on Windows.
    return std::filesystem::u8path(a_strPath);
}

std::string OsTestJoin(const std::string& a_strDirectory, const std::string& a_strName)
{
    return a_strDirectory + OS_PATH_SEP + a_strName;
}

std::string OsTestReadFile(const std::string& a_strPath)
{
    // Binary mode keeps CR LF as stored. A file that can't be opened reads as empty, the same as
    // an empty file.
    std::ifstream file(OsTestPath(a_strPath), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void OsTestWriteFile(const std::string& a_strPath, const std::string& a_strBytes)
{
    std::ofstream file(OsTestPath(a_strPath), std::ios::binary | std::ios::trunc);
    file << a_strBytes;
}

bool OsTestExists(const std::string& a_strPath)
{
    std::error_code ec;
    // Looks at the link itself, so a link whose target is gone still exists.
    return std::filesystem::exists(std::filesystem::symlink_status(OsTestPath(a_strPath), ec));
}

std::vector<std::string> OsTestDirNames(const std::string& a_strDirectory)
{
    std::vector<std::string> vstrNames;
    std::error_code ec;
    // With the error code, a directory that can't be opened gives an empty list instead of an
    // exception. The order of the names is unspecified, so sort before comparing.
    for (const auto& entry : std::filesystem::directory_iterator(OsTestPath(a_strDirectory), ec))
    {
        vstrNames.push_back(entry.path().filename().string());
    }
    return vstrNames;
}

std::string OsTestFixture(const std::string& a_strName)
{
    // Programs of tests/ have the copy beside them, those of its subdirectories one level up.
    const std::filesystem::path pathDir = std::filesystem::path(OsTestSelfPath()).parent_path();
    for (const std::filesystem::path& pathFixtures :
         {pathDir / "fixtures", pathDir.parent_path() / "fixtures"})
    {
        if (std::filesystem::is_directory(pathFixtures))
        {
            return (pathFixtures / a_strName).string();
        }
    }
    // With no fixtures directory in either place the bare name is returned, to be resolved against
    // the current directory.
    return a_strName;
}

bool OsTestSetFileTime(const std::string& a_strPath, int64_t a_i64Ns)
{
    OSPLATFILE hFile = OS_PLATFILE_INVALID;
    if (OsPlatFileOpen(a_strPath.c_str(), OS_PLATFILEMODE_EXISTING, OS_PLATFILEACCESS_WRITE,
                       OS_PLATFILESHARE_READWRITE, &hFile) != OS_PLATOPEN_DONE)
    {
        return false;
    }
    const bool bSet = OsPlatFileSetTimes(hFile, a_i64Ns, a_i64Ns);
    // Closes first, so the handle is released even when the times could not be set.
    return OsPlatFileClose(hFile) && bSet;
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
    // The log may name another file than the one it was created with, and its text is then
    // appended. The pointers are compared first because the code under test may have replaced or
    // deleted the log, and m_poslog must not be used then.
    if (s_poslog == m_poslog &&
        m_poslog->GetLogFilename(szFile, sizeof(szFile)) == OS_STS_SUCCESS && m_strFile != szFile)
    {
        strText += OsTestReadFile(szFile);
    }
    return strText;
}

OsTestLog::~OsTestLog()
{
    // Deletes the log that is current now, not m_poslog, since a test may have replaced it. The
    // global is cleared before the delete so nobody reaches a log being destroyed.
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
    // Must come before the start so that the services see this identity. The member string owns
    // the text, which keeps the pointer valid until the destructor restores the old one.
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
    // Kept apart from the value, because a variable set to the empty text and an unset one both
    // read as empty.
    m_bHadOld = OsTestEnvHas(a_szName);
    m_strOld = OsTestEnvValue(a_szName);
    if (a_szValue == nullptr)
    {
        OsPlatEnvUnset(a_szName);
    }
    else
    {
        OsPlatEnvSet(a_szName, a_szValue);
    }
}

OsTestEnv::~OsTestEnv()
{
    if (m_bHadOld)
    {
        OsPlatEnvSet(m_strName.c_str(), m_strOld.c_str());
    }
    else
    {
        OsPlatEnvUnset(m_strName.c_str());
    }
}

OsTestTempEnv::OsTestTempEnv(const std::string& a_strDirectory)
    : m_envTmpdir("TMPDIR", a_strDirectory.c_str()), m_envTmp("TMP", a_strDirectory.c_str()),
      m_envTemp("TEMP", a_strDirectory.c_str())
{
}

bool WaitUntil(const std::function<bool()>& a_fnDone)
{
    // The steady clock keeps changes of the system time out of the limit. The condition is asked
    // at least once and perhaps many times, so it must bear repeated calls.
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

std::string OsTestNative(const std::string& a_strPath)
{
    std::string strPath = a_strPath;
    for (char& ch : strPath)
    {
        ch = ch == '/' ? OS_PATH_SEP : ch;
    }
    return strPath;
}

std::string OsTestEnvValue(const char* a_szName)
{
    std::string strValue(256, '\0');
    size_t sizeLength = 0;
    if (!OsPlatEnvGet(a_szName, strValue.data(), strValue.size(), &sizeLength))
    {
        // A failed read with length 0 means there is no value; otherwise the length tells how much
        // room is needed.
        if (sizeLength == 0)
        {
            return std::string();
        }
        // Too long for the first buffer: once more with room for it.
        strValue.assign(sizeLength + 1, '\0');
        if (!OsPlatEnvGet(a_szName, strValue.data(), strValue.size(), &sizeLength))
        {
            return std::string();
        }
    }
    strValue.resize(sizeLength);
    return strValue;
}

bool OsTestEnvHas(const char* a_szName)
{
    char szValue[1];
    size_t sizeLength = 0;
    // One byte holds only the empty value. A longer one fails to fit but reports its length, which
    // proves that the variable exists.
    return OsPlatEnvGet(a_szName, szValue, sizeof(szValue), &sizeLength) || sizeLength != 0;
}

std::vector<std::string> OsTestEnvironment()
{
    // The first call only asks for the size, the second fills the buffer.
    std::string strAll(OsPlatEnvSnapshot(nullptr, 0), '\0');
    OsPlatEnvSnapshot(strAll.data(), strAll.size());
    std::vector<std::string> vstr;
    // Entries end in a zero each, and an empty entry ends the list: for "A=1", "B=2" the index
    // goes 0, 4, and stops at 8.
    for (size_t i = 0; i < strAll.size() && strAll[i] != '\0'; i += vstr.back().size() + 1)
    {
        vstr.emplace_back(strAll.c_str() + i);
    }
    return vstr;
}

std::string OsTestSelfPath()
{
    char szPath[OS_PATH_SIZE] = "";
    return OsPlatModulePath(szPath, sizeof(szPath)) ? std::string(szPath) : std::string();
}

std::string OsTestBinary()
{
    return OsTestEnvValue("OS_TEST_BINARY");
}

OsTestChild::OsTestChild(const std::string& a_strTest, const char* a_szEnvName,
                         const std::string& a_strEnvValue, const std::string& a_strBinary)
{
    const std::string strFilter = "--gtest_filter=" + a_strTest;
    const char* const apszArgv[] = {a_strBinary.c_str(), strFilter.c_str(), nullptr};
    // Set in this process just for the spawn, so that the child inherits it; the old value returns
    // when the constructor ends.
    OsTestEnv env(a_szEnvName, a_strEnvValue.c_str());
    m_pprocess =
        a_strBinary.empty() ? nullptr : OsPlatProcessSpawn(a_strBinary.c_str(), apszArgv, nullptr);
}

OsTestChild::~OsTestChild()
{
    if (m_pprocess != nullptr)
    {
        // A child nobody waited for is ended here, so none outlives its test.
        if (!m_bEnded)
        {
            Kill();
        }
        OsPlatProcessClose(m_pprocess);
    }
}

uint64_t OsTestChild::Id() const
{
    return m_pprocess == nullptr ? 0 : OsPlatProcessChildId(m_pprocess);
}

int OsTestChild::Wait()
{
    uint32_t u32ExitCode = 0;
    if (m_pprocess == nullptr)
    {
        return -1;
    }
    if (OsPlatProcessWait(m_pprocess, c_lPatienceMs, &u32ExitCode) != OS_PLATWAIT_SIGNALLED)
    {
        // A child that outlasts the limit is killed, and its result is -1, as for one that never
        // started.
        Kill();
        return -1;
    }
    m_bEnded = true;
    return static_cast<int>(u32ExitCode);
}

void OsTestChild::Kill()
{
    if (m_pprocess != nullptr && !m_bEnded && OsPlatProcessKill(m_pprocess))
    {
        // Waits without limit, which is done only after a successful kill, so the process is gone
        // before its handle is closed. The flag makes a second call do nothing.
        OsPlatProcessWait(m_pprocess, -1, nullptr);
        m_bEnded = true;
    }
}
