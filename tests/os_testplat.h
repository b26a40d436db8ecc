// What the tests do differently on each platform, in one place: a function run in a child
// process, a check run as an unprivileged user, and the rights of a directory read back. One
// implementation per platform (os_testplat_posix.cpp, os_testplat_win32.cpp).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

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

// The system's empty device, for a stream that is to read nothing ("/dev/null", "NUL").
const char* OsTestNullDevice();

// The system's own UTC calendar of a time in seconds since 1970, as a reference for the time
// module's arithmetic; false where the system does not convert it (Windows: before 1970 and
// after 3000), and the caller then leaves that time out.
bool OsTestSystemUtc(int64_t a_i64Seconds, std::tm* a_ptm);
