// Shared helpers of the test binaries: temporary directories, file reading, native paths, the
// environment, child runs of the test binary and a log object writing into a temporary file.
// What differs between the platforms is in os_testplat.h.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "os_coslog.h"

struct OsPlatProcess;

// The identity text of the test programs; a test may point it elsewhere before a start.
extern const char* g_pszOsServicesArguments;

// A fresh directory below the system's temporary directory, removed with everything in it.
class OsTestDir
{
public:
    OsTestDir();
    ~OsTestDir();
    const std::string& Path() const { return m_strPath; }
    std::string Join(const std::string& a_strName) const;
    // Writes a file of the directory with these bytes, replacing it; its path.
    std::string Write(const std::string& a_strName, const std::string& a_strBytes) const;

private:
    std::string m_strPath;
};

// A UTF-8 path as the standard library's streams and file system calls take it: Windows would
// read a narrow path in its ANSI code page.
std::filesystem::path OsTestPath(const std::string& a_strPath);
// The directory's path, the native separator and the name.
std::string OsTestJoin(const std::string& a_strDirectory, const std::string& a_strName);
std::string OsTestReadFile(const std::string& a_strPath);
// Writes the bytes to the file, replacing what it held.
void OsTestWriteFile(const std::string& a_strPath, const std::string& a_strBytes);
// Whether anything stands at the path, never through a link: a dangling link exists.
bool OsTestExists(const std::string& a_strPath);
// The names of a directory's entries in the order the system lists them; empty when it can not
// be read.
std::vector<std::string> OsTestDirNames(const std::string& a_strDirectory);
// A file of tests/fixtures, as the build copies them beside the test programs.
std::string OsTestFixture(const std::string& a_strName);
// Sets a file's last access and last write time, nanoseconds since 1970 UTC (the platforms keep
// steps of 100 ns at the finest); false when the file can not be opened or changed.
bool OsTestSetFileTime(const std::string& a_strPath, int64_t a_i64Ns);

// A log object as s_poslog writing into a file of a temporary directory; restores the
// previous log object at the end.
class OsTestLog
{
public:
    explicit OsTestLog(uint32_t a_u32Debug = 0);
    ~OsTestLog();
    // What the log wrote: its file, then the file a configuration re-targeted it to.
    std::string Text() const;
    bool Contains(const std::string& a_strText) const;
    const std::string& File() const { return m_strFile; }

private:
    OsTestDir m_dir;
    std::string m_strFile;
    COsLog* m_poslog;
    COsLog* m_poslogPrevious;
};

// Starts the services with an identity text and stops them at the end.
class OsTestServices
{
public:
    explicit OsTestServices(const std::string& a_strIdentity);
    ~OsTestServices();
    OsTestServices(const OsTestServices&) = delete;
    OsTestServices& operator=(const OsTestServices&) = delete;

private:
    std::string m_strIdentity;
    const char* m_pszPrevious;
};

// Sets or clears an environment variable for the life of the object.
class OsTestEnv
{
public:
    OsTestEnv(const char* a_szName, const char* a_szValue);
    ~OsTestEnv();

private:
    std::string m_strName;
    std::string m_strOld;
    bool m_bHadOld;
};

// Points the system's temporary directory at a directory for the life of the object: TMPDIR,
// and TMP and TEMP, which Windows reads instead.
class OsTestTempEnv
{
public:
    explicit OsTestTempEnv(const std::string& a_strDirectory);

private:
    OsTestEnv m_envTmpdir;
    OsTestEnv m_envTmp;
    OsTestEnv m_envTemp;
};

// How long a test waits for something that should happen at once: generous, because the
// machine may be slow and shared, and tests never assert on speed.
constexpr int32_t c_lPatienceMs = 20000;

// Polls until a_fnDone answers true; false after c_lPatienceMs.
bool WaitUntil(const std::function<bool()>& a_fnDone);

// The path with every '/' turned into the native separator: tests write expected paths with '/'.
std::string OsTestNative(const std::string& a_strPath);

// The environment as the library sees it (the platform layer's own): a variable's value, empty
// when it is not set; whether it is set; every "NAME=VALUE" text.
std::string OsTestEnvValue(const char* a_szName);
bool OsTestEnvHas(const char* a_szName);
std::vector<std::string> OsTestEnvironment();

// The running program file's full path, as the platform layer reads it.
std::string OsTestSelfPath();

// The running test binary as ctest names it (OS_TEST_BINARY); empty outside ctest.
std::string OsTestBinary();

// A child process running a test binary (this one by default) with one test selected and an
// environment variable that tells the child test what to do; the variable is set only while
// the child starts. A child still running at the end is ended.
class OsTestChild
{
public:
    OsTestChild(const std::string& a_strTest, const char* a_szEnvName,
                const std::string& a_strEnvValue, const std::string& a_strBinary = OsTestBinary());
    ~OsTestChild();
    OsTestChild(const OsTestChild&) = delete;
    OsTestChild& operator=(const OsTestChild&) = delete;

    bool Started() const { return m_pprocess != nullptr; }
    uint64_t Id() const;
    // Waits within c_lPatienceMs; the child's exit code, -1 when it was not started or did not
    // end in time (it is then ended).
    int Wait();
    // Ends the child at once and reaps it.
    void Kill();

private:
    OsPlatProcess* m_pprocess;
    bool m_bEnded = false;
};
