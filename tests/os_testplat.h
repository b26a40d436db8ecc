// What the tests do differently on each platform, in one place: a function run in a child
// process, a check run as an unprivileged user, and the rights of a directory read back. One
// implementation per platform (os_testplat_posix.cpp, os_testplat_win32.cpp).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Runs a_fn in a child process and returns its answer as the child's exit code (0 to 255);
// -1 when the child could not be started or did not end within c_lPatienceMs (it is then
// ended). Faults put into the platform layer's system-call table there stay in the child.
// POSIX forks; elsewhere the test binary runs the current test again as a child, which runs
// the test's steps up to this call and then a_fn alone, so call it before the test changes
// anything the child must not see twice.
int OsTestRunInChild(const std::function<int()>& a_fn);

// The exit code of a check that could not take on the unprivileged user.
constexpr int c_iOsTestNoUser = 77;
// Runs a_fn in a child process as an unprivileged user (POSIX: uid and gid 65534, no
// supplementary groups) and returns its exit code; c_iOsTestNoUser when no such user can be
// taken on (not root, or a platform where the tests have no second user), -1 when the child
// failed. OsTestNoUserReason() tells the skip's reason.
int OsTestRunUnprivileged(const std::function<int()>& a_fn);
const char* OsTestNoUserReason();

// The rights of a directory as one text, never through a link: POSIX its mode in octal and its
// access and default lists as stored ("0777 access:<hex> default:<hex>"), Windows the
// discretionary list and label of its descriptor in the system's descriptor language. Empty
// when it can not be read.
std::string OsTestDirRights(const std::string& a_strPath);

// True under Wine, which runs the Windows build here but lacks some of the system's behaviour: it
// keeps no access list of a file (only permission bits), follows Unix symbolic links where a
// reparse point would stop a walk, and fires no hardware breakpoint. Tests that need one of these
// skip there, naming the limitation; false elsewhere.
bool OsTestUnderWine();

// The system's name as the configuration reports it (its OsName): "linux", or the name of the
// Windows version the program is told it runs on ("Win7", "Win8", ...).
std::string OsTestOsName();

// The running program's argument vector as UTF-8, its name first: POSIX the bytes it was given,
// Windows the C runtime's parse of the wide command line (the narrow vector holds the ANSI code
// page).
std::vector<std::string> OsTestArguments();

// What the system's converter of code page 932 makes of the single byte 0x80: '?' where it has
// no mapping (glibc), U+0080 where the system's own table keeps one (Windows).
char16_t OsTestCp932Byte80();

// Why a test can not choose the user's language and measurement system through LC_ALL, the
// LC_ category variables and LANG: Windows takes them from the user's settings, which a test
// does not change. Null where the environment decides them (POSIX).
const char* OsTestNoLocaleReason();

// The platform layer's name of the system: "linux", "windows".
const char* OsTestPlatformName();

// What a program file's name ends in: "" or ".exe".
const char* OsTestProgramSuffix();

// A text written to a standard stream as GoogleTest's capture of that stream gives it back:
// Windows reads the capture in text mode, which turns each CR LF into LF.
std::string OsTestCaptured(const std::string& a_strWritten);

// True where sharing is the system's share modes (Windows), which also limit the access a later
// open may ask for: a file shared for writing only can not be opened again for reading. False
// where sharing is a lock on the whole file (POSIX), exclusive for "share none" and shared for
// the other modes, whatever the access.
bool OsTestShareLimitsAccess();

// Sets a directory's last access and last write time, nanoseconds since 1970 UTC; false when
// the directory can not be opened or changed.
bool OsTestSetDirTime(const std::string& a_strPath, int64_t a_i64Ns);

// The system's empty device, for a stream that is to read nothing ("/dev/null", "NUL").
const char* OsTestNullDevice();

// The system's own UTC calendar of a time in seconds since 1970, as a reference for the time
// module's arithmetic; false where the system does not convert it (Windows: before 1970 and
// after 3000), and the caller then leaves that time out.
bool OsTestSystemUtc(int64_t a_i64Seconds, std::tm* a_ptm);
