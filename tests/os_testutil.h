// Shared helpers of the test binaries: temporary directories, file reading, native paths and
// a log object writing into a temporary file.
#pragma once

#include <functional>
#include <string>

#include "os_coslog.h"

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

private:
    std::string m_strPath;
};

std::string OsTestReadFile(const std::string& a_strPath);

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

// How long a test waits for something that should happen at once: generous, because the
// machine may be slow and shared, and tests never assert on speed.
constexpr int32_t c_lPatienceMs = 20000;

// Polls until a_fnDone answers true; false after c_lPatienceMs.
bool WaitUntil(const std::function<bool()>& a_fnDone);

// Puts the POSIX layer's system-call table back at the end of a scope, whatever the test did to
// it: a test replaces entries of g_osposixsys to make system calls fail.
class OsTestSysGuard
{
public:
    OsTestSysGuard() = default;
    ~OsTestSysGuard();
    OsTestSysGuard(const OsTestSysGuard&) = delete;
    OsTestSysGuard& operator=(const OsTestSysGuard&) = delete;
};
