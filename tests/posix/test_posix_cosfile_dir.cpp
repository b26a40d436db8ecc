// Directories where only POSIX systems tell: FIFOs, links, modes, another user, and faults of the
// POSIX layer's system calls while walks run.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "os_cosfile.h"
#include "os_plat.h"
#include "os_testcosfile.h"
#include "os_testplat.h"
#include "os_testposix.h"
#include "os_testutil.h"

namespace
{

// Reads the entry with lstat, so a link gives its own mode and not its target's. A missing entry
// gives 0, so a comparison with a full mode such as 0644 also proves that the entry is there.
mode_t Mode(const std::string& a_strPath)
{
    struct stat st;
    return ::lstat(a_strPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Opens, writes, closes and then sets the mode. The mode given to open is cut by the umask, so the
// chmod at the end makes it exact. A read-only file such as 0444 can still be filled here, because
// the mode of a file being created does not limit the descriptor that creates it.
bool MakeFile(const std::string& a_strPath, const std::string& a_strText = "text",
              mode_t a_mode = 0644)
{
    const int fd = ::open(a_strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, a_mode);
    if (fd < 0)
    {
        return false;
    }
    // A short write counts as a failure, so a test does not go on with a truncated file.
    const bool bOk =
        ::write(fd, a_strText.data(), a_strText.size()) == static_cast<ssize_t>(a_strText.size());
    // The close stands first in the chain so that the descriptor is released even when the write
    // failed.
    return ::close(fd) == 0 && bOk && ::chmod(a_strPath.c_str(), a_mode) == 0;
}

// An existing directory makes this fail, so a leftover shows up in the set-up. The mode 0755 is
// still subject to the umask, unlike the one MakeFile sets.
bool MakeDir(const std::string& a_strPath)
{
    return ::mkdir(a_strPath.c_str(), 0755) == 0;
}

// Runs a_fn in a child as the unprivileged user 65534 (as the caller itself when that is not
// root) and returns its exit code; c_iOsTestNoUser when the user can not be taken on.
int RunAsNobody(const std::function<int()>& a_fn)
{
    return ::geteuid() == 0 ? OsTestRunUnprivileged(a_fn) : OsTestRunInChild(a_fn);
}

// A directory below the test directory that the unprivileged user owns.
std::string NobodyDir(const OsTestDir& a_dir)
{
    // An empty string is the failure result, which the caller has to check before joining names to
    // it.
    const std::string strWork = a_dir.Join("work");
    // The test directory gets 0755 so that the other user can pass through it to reach "work". The
    // change of owner is needed only as root: otherwise RunAsNobody stays with the caller, who
    // already owns the new directory.
    if (::chmod(a_dir.Path().c_str(), 0755) != 0 || !MakeDir(strWork) ||
        (::geteuid() == 0 && ::chown(strWork.c_str(), 65534, 65534) != 0))
    {
        return std::string();
    }
    return strWork;
}

// Faults for the system-call table.
int s_iMkdirError = 0;
// Stands in for the table's mkdirat and creates nothing. The error comes from s_iMkdirError,
// because the signature leaves no room for it; a test sets the variable before it calls the code
// under test.
int MkdirFails(int, const char*, mode_t)
{
    errno = s_iMkdirError;
    return -1;
}

int s_iRenameError = 0;
// Same pattern as MkdirFails. FileMove picks the error by the fallback it wants to reach: EINVAL
// for the one by link, EXDEV for the one by copy.
int RenameFails(int, const char*, int, const char*, unsigned int)
{
    errno = s_iRenameError;
    return -1;
}

// Fails before a single byte is written, as a disk with no space left would.
ssize_t WriteFull(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

// Really writes, but only half of what was asked, so the caller has to loop over the rest. A
// request of 5 bytes proceeds as 2, 1, 1 and 1. A single byte is written whole, since 1 / 2 is 0
// and the loop would make no progress.
ssize_t WriteHalf(int a_fd, const void* a_pv, size_t a_size)
{
    return ::write(a_fd, a_pv, a_size > 1 ? a_size / 2 : a_size);
}

// Lets all writes succeed and fails at the flush, the last point at which a copy can learn that
// its data did not reach the disk.
int FsyncFails(int)
{
    errno = EIO;
    return -1;
}

// The swap of a directory for a link to a directory outside the tree, done by a hook of the
// system-call table at the moment the walk reaches the directory.
struct Swap
{
    const char* szWhen; // the name whose open or unlink triggers the swap
    std::string strDir; // the directory swapped out
    // The directory lives on under this name, so a descriptor opened before the swap still leads
    // to it and to its files.
    std::string strMoved;
    std::string strOutside;
    // Limits the swap to one time per case. A second rename would move the link itself and fail
    // the expectations in SwapNow.
    bool bDone;
};
Swap s_swap;

// Compares the whole name handed to the system call, so a call that names the entry relative to
// its directory, such as "b", triggers the swap, while one with a full path would not.
void SwapNow(const char* a_szName)
{
    if (!s_swap.bDone && std::strcmp(a_szName, s_swap.szWhen) == 0)
    {
        s_swap.bDone = true;
        // The rename has to come first: symlink fails with EEXIST while the directory still holds
        // the name.
        EXPECT_EQ(0, ::rename(s_swap.strDir.c_str(), s_swap.strMoved.c_str()));
        EXPECT_EQ(0, ::symlink(s_swap.strOutside.c_str(), s_swap.strDir.c_str()));
    }
}

// Swaps before the real open, so the open already meets the link where the walk had seen a
// directory.
int OpenatSwapping(int a_fd, const char* a_szName, int a_iFlags, mode_t a_mode)
{
    SwapNow(a_szName);
    return ::openat(a_fd, a_szName, a_iFlags | O_CLOEXEC, a_mode);
}

// Swaps at the removal of a file, when its directory has been entered. A descriptor follows the
// directory through the rename, so an unlink relative to it hits the moved file, while one by full
// path would go through the new link.
int UnlinkatSwapping(int a_fd, const char* a_szName, int a_iFlags)
{
    SwapNow(a_szName);
    return ::unlinkat(a_fd, a_szName, a_iFlags);
}

} // namespace

// ---- enumeration ----

TEST(FileFind, ListsDotsFirstThenNamesInByteOrderWithTheirKinds)
{
    OsTestDir dir;
    // Mode 0444 is expected as OS_FILEACCESS_READ below whoever runs the test, also for root, who
    // could write the file all the same.
    ASSERT_TRUE(MakeFile(dir.Join("b.txt"), "bb", 0444));
    ASSERT_TRUE(MakeFile(dir.Join("A.TXT"), "12345"));
    ASSERT_TRUE(MakeDir(dir.Join("c")));
    // On POSIX the backslash is an ordinary byte in a name, so this makes one file and not a path
    // of two levels.
    ASSERT_TRUE(MakeFile(dir.Join("x\\y")));
    ASSERT_EQ(0, ::mkfifo(dir.Join("p").c_str(), 0644));
    // 2001-02-03 04:05:06.789 UTC written, 1970-01-01 read.
    const struct timespec atimespec[2] = {{0, 0}, {981173106, 789000000}};
    // utimensat takes the access time first and the modification time second. The 789000000
    // nanoseconds must come back as 789 milliseconds.
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, dir.Join("A.TXT").c_str(), atimespec, 0));

    // The rows stand in the order in which the enumeration must deliver them. Byte order puts
    // "A.TXT" before "b.txt", because 'A' is 0x41 and 'b' is 0x62.
    const struct
    {
        const char* szName;
        const char* szLower;
        uint32_t u32Type;
        uint32_t u32Access;
        // False means that szFullPath must be empty.
        bool bFullPath;
    } aexpected[] = {
        {".", ".", OS_FILETYPE_DIRECTORY, OS_FILEACCESS_READWRITE, true},
        {"..", "..", OS_FILETYPE_DIRECTORY, OS_FILEACCESS_READWRITE, true},
        {"A.TXT", "a.txt", OS_FILETYPE_FILE, OS_FILEACCESS_READWRITE, true},
        {"b.txt", "b.txt", OS_FILETYPE_FILE, OS_FILEACCESS_READ, true},
        {"c", "c", OS_FILETYPE_DIRECTORY, OS_FILEACCESS_READWRITE, true},
        {"p", "p", OS_FILETYPE_SYSTEM, OS_FILEACCESS_READWRITE, true},
        // A name holding a separator is never joined into a path.
        {"x\\y", "x\\y", OS_FILETYPE_SYSTEM, OS_FILEACCESS_READWRITE, false},
    };
    OsFileInfo osfileinfo;
    // The first call delivers row one, and the OsFileFindNext at the end of the loop body fetches
    // the entry for the next row. After the last row eossts therefore holds the result of the call
    // past the end.
    EOSSTS eossts = OsFileFindFirst(OsTestJoin(dir.Path(), "*").c_str(), &osfileinfo);
    for (const auto& e : aexpected)
    {
        ASSERT_EQ(OS_STS_SUCCESS, eossts) << e.szName;
        EXPECT_STREQ(e.szName, osfileinfo.szFilename);
        EXPECT_STREQ(e.szLower, osfileinfo.szFilenameLower);
        EXPECT_EQ(e.bFullPath ? OsTestJoin(dir.Path(), e.szName) : std::string(),
                  osfileinfo.szFullPath);
        EXPECT_EQ(e.u32Type, osfileinfo.u32OsFileType) << e.szName;
        EXPECT_EQ(e.u32Access, osfileinfo.u32OsFileAccess) << e.szName;
        if (std::strcmp(e.szName, "A.TXT") == 0)
        {
            EXPECT_EQ(5u, osfileinfo.u32Size);
            const OsTimeRecord& m = osfileinfo.ostimerecordModified;
            EXPECT_EQ((std::vector<int>{2001, 2, 3, 4, 5, 6, 789}),
                      (std::vector<int>{m.wYear, m.wMonth, m.wDay, m.wHour, m.wMinute, m.wSecond,
                                        m.wMilliseconds}));
            EXPECT_EQ(1970, osfileinfo.ostimerecordAccessed.wYear);
        }
        EXPECT_NE(nullptr, osfileinfo.hFind);
        // Plants an error before the call, so that the 0 expected after the loop proves that
        // reaching the end cleared it.
        OsPlatSetLastError(5);
        eossts = OsFileFindNext(&osfileinfo);
    }
    // The end closes the enumeration and clears the last error.
    EXPECT_EQ(OS_STS_NOFILE, eossts);
    EXPECT_EQ(nullptr, osfileinfo.hFind);
    EXPECT_EQ(0, OsPlatGetLastError());
    // Asking again after the end, with the handle already null, has to give the same answer.
    EXPECT_EQ(OS_STS_NOFILE, OsFileFindNext(&osfileinfo));

    // Patterns match names byte for byte.
    EXPECT_EQ(std::vector<std::string>{"b.txt"}, OsTestFindNames(OsTestJoin(dir.Path(), "*.txt")));
    // "b.txt" fits with 'b' for the first mark and 'x' for the second. "A.TXT" does not, since a
    // small t in the pattern does not match a capital T.
    EXPECT_EQ(std::vector<std::string>{"b.txt"}, OsTestFindNames(OsTestJoin(dir.Path(), "?.t?t")));
    EXPECT_EQ(std::vector<std::string>{}, OsTestFindNames(OsTestJoin(dir.Path(), "*.none")));
}

TEST(FileExists, FindsEntriesLinksAndPatterns)
{
    OsTestDir dir;
    ASSERT_TRUE(MakeFile(dir.Join("a.txt")));
    // The target "gone" is not created, so the link counts as existing by its own entry and not by
    // what it points to.
    ASSERT_EQ(0, ::symlink(dir.Join("gone").c_str(), dir.Join("dangling").c_str()));
    // A path with wildcards exists when a name matches it, so "*.txt" gives 1 through a.txt and
    // "*.x" gives 0. A trailing slash on a directory does no harm, and the empty path gives 0.
    const struct
    {
        std::string strPath;
        int32_t lExpected;
    } acase[] = {
        {dir.Path(), 1},
        {dir.Path() + "/", 1},
        {dir.Join("a.txt"), 1},
        {dir.Join("dangling"), 1},
        {dir.Join("missing"), 0},
        {OsTestJoin(dir.Path(), "*.txt"), 1},
        {OsTestJoin(dir.Path(), "*.x"), 0},
        {"/", 1},
        {"", 0},
    };
    for (const auto& c : acase)
    {
        EXPECT_EQ(c.lExpected, OsFileExists(c.strPath.c_str())) << c.strPath;
    }
    OsTestLog log;
    EXPECT_EQ(0, OsFileExists(nullptr));
    EXPECT_TRUE(log.Contains("a_szFilename is NULL"));
}

// ---- deletion ----

TEST(FileDelete, UnprivilegedTreeWithReadOnlyPartsAndALinkOut)
{
    OsTestDir dir;
    const std::string strWork = NobodyDir(dir);
    ASSERT_FALSE(strWork.empty());
    // Root passes over permission bits, so the read-only parts would prove nothing under it. The
    // work runs in a child process, where a failed expectation would not reach this one; it
    // therefore reports by exit code, a different number for each step.
    const int iResult = RunAsNobody(
        [&]
        {
            const std::string strTree = OsTestJoin(strWork, "tree");
            const std::string strOutside = OsTestJoin(strWork, "outside");
            // "inner.txt" has to be made before "rodir" becomes 0555, because this user can not
            // create entries in it afterwards. The same bits forbid unlinking there, so the delete
            // can succeed only if it gives the directory its write permission back.
            const bool bBuilt =
                MakeDir(strTree) && MakeDir(strOutside) &&
                MakeFile(OsTestJoin(strOutside, "keep")) &&
                MakeDir(OsTestJoin(strOutside, "inner")) &&
                MakeFile(OsTestJoin(strTree, "ro.txt"), "r", 0444) &&
                MakeFile(OsTestJoin(strTree, ".hidden")) && MakeDir(OsTestJoin(strTree, "rodir")) &&
                MakeFile(OsTestJoin(OsTestJoin(strTree, "rodir"), "inner.txt")) &&
                ::chmod(OsTestJoin(strTree, "rodir").c_str(), 0555) == 0 &&
                MakeDir(OsTestJoin(strTree, "sub")) &&
                MakeDir(OsTestJoin(OsTestJoin(strTree, "sub"), "sub2")) &&
                MakeFile(OsTestJoin(OsTestJoin(OsTestJoin(strTree, "sub"), "sub2"), "deep.txt")) &&
                ::symlink(strOutside.c_str(), OsTestJoin(strTree, "link").c_str()) == 0;
            if (!bBuilt)
            {
                return 1;
            }
            if (OsFileDelete(strTree.c_str(), OS_FILETYPE_DIRECTORY, true) != OS_STS_SUCCESS)
            {
                return 2;
            }
            if (OsTestExists(strTree))
            {
                return 3;
            }
            // The link inside the tree must be removed as a link: the directory it points to keeps
            // both its file and its subdirectory.
            return OsTestExists(OsTestJoin(strOutside, "keep")) &&
                           OsTestExists(OsTestJoin(strOutside, "inner"))
                       ? 0
                       : 4;
        });
    // Checked before the result is judged, since a system that does not allow the change of user
    // says nothing about the delete.
    if (iResult == c_iOsTestNoUser)
    {
        GTEST_SKIP() << "can not run as user 65534";
    }
    EXPECT_EQ(0, iResult) << "1 build, 2 status, 3 tree left, 4 outside touched";
}

TEST(FileDelete, ADirectorySwappedForALinkNeverLeadsOutOfTheTree)
{
    // Two moments are tried: the swap as the walk opens "b", and the swap as it unlinks "x.txt"
    // inside the "b" it has already entered.
    const struct
    {
        const char* szWhen;
        bool bOnOpen;
    } acase[] = {{"b", true}, {"x.txt", false}};
    for (const auto& c : acase)
    {
        OsTestDir dir;
        OsTestSysGuard guard;
        const std::string strTree = dir.Join("tree");
        // s_swap is shared by the hooks and outlives a case, so it is filled anew here, with bDone
        // back to false. Without that the second case would not swap at all.
        s_swap = {c.szWhen, OsTestJoin(strTree, "b"), dir.Join("moved"), dir.Join("outside"),
                  false};
        // The outside directory holds an "x.txt" too. A walk that went through the link would find
        // the very name it wants to remove, and the loss of that file would give it away.
        ASSERT_TRUE(MakeDir(strTree) && MakeFile(OsTestJoin(strTree, "a.txt")) &&
                    MakeDir(s_swap.strDir) && MakeFile(OsTestJoin(s_swap.strDir, "x.txt")) &&
                    MakeDir(s_swap.strOutside) && MakeFile(OsTestJoin(s_swap.strOutside, "keep")) &&
                    MakeFile(OsTestJoin(s_swap.strOutside, "x.txt")));
        if (c.bOnOpen)
        {
            g_osposixsys.pfnOpenat = OpenatSwapping;
        }
        else
        {
            g_osposixsys.pfnUnlinkat = UnlinkatSwapping;
        }
        EXPECT_EQ(OS_STS_FAIL, OsFileDelete(strTree.c_str(), OS_FILETYPE_DIRECTORY, true))
            << c.szWhen;
        // Proves that the hook was reached. Without it the checks on the outside files could pass
        // because nothing had been swapped.
        EXPECT_TRUE(s_swap.bDone) << c.szWhen;
        EXPECT_TRUE(OsTestExists(OsTestJoin(s_swap.strOutside, "keep"))) << c.szWhen;
        EXPECT_TRUE(OsTestExists(OsTestJoin(s_swap.strOutside, "x.txt"))) << c.szWhen;
        // "a.txt" sorts before "b", so its absence shows that the delete was really under way when
        // the swap came.
        EXPECT_FALSE(OsTestExists(OsTestJoin(strTree, "a.txt"))) << c.szWhen;
    }
}

TEST(FileDelete, ASystemEntryStopsTheDeletionOfEverythingAboveIt)
{
    // Both entries are of the kind that the enumeration reports as OS_FILETYPE_SYSTEM: a FIFO, and
    // a file whose name holds a backslash.
    const struct
    {
        const char* szEntry;
        bool bFifo;
    } acase[] = {{"p", true}, {"x\\y", false}};
    for (const auto& c : acase)
    {
        OsTestDir dir;
        const std::string strTree = dir.Join("t");
        // The names fix the path of the walk: "a.txt", then into "d", where "a.txt" precedes both
        // "p" and "x\y". The walk stops there, so "e" and "z.txt" are not reached.
        const std::string strD = OsTestJoin(strTree, "d");
        const std::string strEntry = OsTestJoin(strD, c.szEntry);
        ASSERT_TRUE(MakeDir(strTree) && MakeFile(OsTestJoin(strTree, "a.txt")) && MakeDir(strD) &&
                    MakeFile(OsTestJoin(strD, "a.txt")) && MakeDir(OsTestJoin(strTree, "e")) &&
                    MakeFile(OsTestJoin(OsTestJoin(strTree, "e"), "f.txt")) &&
                    MakeFile(OsTestJoin(strTree, "z.txt")));
        ASSERT_TRUE(c.bFifo ? ::mkfifo(strEntry.c_str(), 0644) == 0 : MakeFile(strEntry));
        EXPECT_EQ(OS_STS_FAIL, OsFileDelete(strTree.c_str(), OS_FILETYPE_DIRECTORY, true));
        // Depth first in name order: what came before the entry is gone, the rest stays.
        EXPECT_FALSE(OsTestExists(OsTestJoin(strTree, "a.txt")));
        EXPECT_FALSE(OsTestExists(OsTestJoin(strD, "a.txt")));
        EXPECT_TRUE(OsTestExists(strEntry));
        EXPECT_TRUE(OsTestExists(OsTestJoin(OsTestJoin(strTree, "e"), "f.txt")));
        EXPECT_TRUE(OsTestExists(OsTestJoin(strTree, "z.txt")));
    }
}

TEST(FileDelete, EdgeCases)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("file.txt");
    const std::string strEmpty = dir.Join("empty");
    const std::string strFull = dir.Join("full");
    const std::string strLink = dir.Join("link");
    ASSERT_TRUE(MakeFile(strFile) && MakeDir(strEmpty) && MakeDir(strFull) &&
                MakeFile(OsTestJoin(strFull, "f")));
    ASSERT_EQ(0, ::symlink(strFull.c_str(), strLink.c_str()));
    // The rows share one set of entries and run in order. The refusals come first and must leave
    // everything in place; the deletions that succeed stand at the end, and "full" goes last
    // because earlier rows check the file in it.
    const struct
    {
        std::string strPath;
        // The kind has to fit the entry. OS_FILETYPE_NONE leaves it open: the link is refused as a
        // directory but removed under NONE.
        EOSFILETYPE eosfiletype;
        bool bRecursive;
        EOSSTS eossts;
        std::string strGone; // gone afterwards
        std::string strKept; // still there afterwards
    } acase[] = {
        {dir.Join("missing"), OS_FILETYPE_NONE, true, OS_STS_FAIL, "", dir.Path()},
        {OsTestJoin(dir.Path(), "*"), OS_FILETYPE_FILE, false, OS_STS_BADARG, "", strFile},
        {strFile, OS_FILETYPE_DIRECTORY, true, OS_STS_FAIL, "", strFile},
        {strEmpty, OS_FILETYPE_FILE, false, OS_STS_FAIL, "", strEmpty},
        {strFull, OS_FILETYPE_DIRECTORY, false, OS_STS_FAIL, "", OsTestJoin(strFull, "f")},
        {"", OS_FILETYPE_DIRECTORY, true, OS_STS_BADARG, "", dir.Path()},
        {"/", OS_FILETYPE_DIRECTORY, true, OS_STS_BADARG, "", dir.Path()},
        {"//", OS_FILETYPE_NONE, true, OS_STS_BADARG, "", dir.Path()},
        {".", OS_FILETYPE_DIRECTORY, true, OS_STS_BADARG, "", dir.Path()},
        {OsTestJoin(strFull, ".."), OS_FILETYPE_DIRECTORY, true, OS_STS_BADARG, "", strFull},
        // A link is a file here: never walked, removed as the link.
        {strLink, OS_FILETYPE_DIRECTORY, true, OS_STS_FAIL, "", strLink},
        {strLink, OS_FILETYPE_NONE, true, OS_STS_SUCCESS, strLink, OsTestJoin(strFull, "f")},
        {strEmpty, OS_FILETYPE_DIRECTORY, false, OS_STS_SUCCESS, strEmpty, dir.Path()},
        {strFile, OS_FILETYPE_FILE, false, OS_STS_SUCCESS, strFile, dir.Path()},
        {strFull + "/", OS_FILETYPE_DIRECTORY, true, OS_STS_SUCCESS, strFull, dir.Path()},
    };
    for (const auto& c : acase)
    {
        EXPECT_EQ(c.eossts, OsFileDelete(c.strPath.c_str(), c.eosfiletype, c.bRecursive))
            << "<" << c.strPath << "> " << c.eosfiletype;
        // An empty strGone means that the row expects nothing to vanish, so the check is passed
        // over.
        EXPECT_TRUE(c.strGone.empty() || !OsTestExists(c.strGone)) << c.strGone;
        EXPECT_TRUE(OsTestExists(c.strKept)) << c.strKept;
    }
    OsTestLog log;
    EXPECT_EQ(OS_STS_BADARG, OsFileDelete(nullptr, OS_FILETYPE_FILE, false));
    EXPECT_TRUE(log.Contains("a_szFilename is null..."));
}

// Whichever call of the walk fails, the delete says so and the tree's top stays; a delete that
// reports success (a walk that found another way) leaves nothing.
TEST(FileDelete, AFailingSystemCallStopsTheWalk)
{
    const struct
    {
        EOSPOSIXSYS eosposixsys;
        int iError;
    } c_acase[] = {{OS_POSIXSYS_Openat, EACCES},
                   {OS_POSIXSYS_Getdents, EIO},
                   {OS_POSIXSYS_Unlinkat, EIO},
                   {OS_POSIXSYS_Fstatat, EIO}};
    for (const auto& c : c_acase)
    {
        int32_t lFailures = 0;
        // Fails the first call of the kind, then in a fresh tree the second, and so on up to the
        // sixth. Where the walk makes fewer calls than that, the fault does not strike and the
        // delete succeeds.
        for (uint32_t u32Nth = 1; u32Nth <= 6; ++u32Nth)
        {
            SCOPED_TRACE(std::string(g_aszOsPosixSysName[c.eosposixsys]) + " call " +
                         std::to_string(u32Nth));
            OsTestDir dir;
            const std::string strTree = dir.Join("t");
            ASSERT_TRUE(MakeDir(strTree) && MakeDir(OsTestJoin(strTree, "sub")) &&
                        MakeFile(OsTestJoin(OsTestJoin(strTree, "sub"), "f")));
            EOSSTS eossts = OS_STS_SUCCESS;
            {
                // The fault and the delete share this block, and the tree is looked at after the
                // guard has gone out of scope.
                OsTestSysGuard guard;
                OsTestSysFailNth(c.eosposixsys, u32Nth, c.iError);
                eossts = OsFileDelete(strTree.c_str(), OS_FILETYPE_DIRECTORY, true);
            }
            // Ties the status to the tree in both directions: success demands that the top is
            // gone, failure that it is still there.
            EXPECT_EQ(eossts == OS_STS_SUCCESS, !OsTestExists(strTree));
            EXPECT_TRUE(eossts == OS_STS_SUCCESS || eossts == OS_STS_FAIL);
            lFailures += eossts == OS_STS_FAIL ? 1 : 0;
        }
        // At least one of the six rounds has to fail. Otherwise the fault did not reach the walk
        // and the comparison above proved nothing about it.
        EXPECT_GT(lFailures, 0) << g_aszOsPosixSysName[c.eosposixsys];
    }
}

// ---- creation ----

TEST(FileCreateDirectory, AFailedLevelGivesItsKindAndClearsTheLastError)
{
    const struct
    {
        int iError;
        EOSSTS eossts;
    } acase[] = {{EACCES, OS_STS_ACCESSDENIED}, {ENOENT, OS_STS_NOFILE}, {EIO, OS_STS_FAIL}};
    OsTestDir dir;
    for (const auto& c : acase)
    {
        OsTestSysGuard guard;
        s_iMkdirError = c.iError;
        g_osposixsys.pfnMkdirat = MkdirFails;
        // Neither "x" nor "y" exists, so the call has to create a level and meets the failing
        // mkdirat. The status must reflect the error of that system call.
        EXPECT_EQ(c.eossts, OsFileCreateDirectory(OsTestJoin(dir.Join("x"), "y").c_str(), nullptr))
            << c.iError;
        EXPECT_EQ(0, OsPlatGetLastError());
    }
}

// ---- access ----

TEST(FileSetAccess, ReadOnlyAndBackThroughATreeNeverThroughALink)
{
    OsTestDir dir;
    // MakeDir depends on the umask, and the exact modes below need 022: with 077, for example, a
    // directory would start as 0700 and not as 0755. The umask belongs to the whole process, so
    // the old value is kept to be put back at the end.
    const mode_t modeUmask = ::umask(022);
    const std::string strTree = dir.Join("t");
    const std::string strSub = OsTestJoin(strTree, "sub");
    const std::string strOutside = dir.Join("outside");
    ASSERT_TRUE(MakeDir(strTree) && MakeFile(OsTestJoin(strTree, "f")) && MakeDir(strSub) &&
                MakeFile(OsTestJoin(strSub, "g")) && MakeFile(strOutside));
    ASSERT_EQ(0, ::symlink(strOutside.c_str(), OsTestJoin(strTree, "link").c_str()));

    EXPECT_EQ(OS_STS_SUCCESS, OsFileSetAccess(strTree.c_str(), OS_FILEACCESS_READ, true, 0));
    for (const std::string& str :
         {strTree, OsTestJoin(strTree, "f"), strSub, OsTestJoin(strSub, "g")})
    {
        // 0222 covers the write bits of owner, group and others. A file of 0644 has 0200 of them,
        // which must be gone.
        EXPECT_EQ(0u, Mode(str) & 0222) << str;
    }
    // The tree holds a link to this file, so an unchanged mode shows that the recursion did not
    // follow it.
    EXPECT_EQ(0644u, Mode(strOutside));
    OsFileInfo osfileinfo;
    ASSERT_EQ(OS_STS_SUCCESS, OsFileFindFirst(OsTestJoin(strTree, "f").c_str(), &osfileinfo));
    EXPECT_EQ(static_cast<uint32_t>(OS_FILEACCESS_READ), osfileinfo.u32OsFileAccess);
    // This enumeration is not run to its end, which would have closed it, so it is closed here.
    OsFileFindClose(&osfileinfo);

    // Gives the write permission back through directories that are read-only by now. The file
    // returns to 0644 and the directory to 0755, so group and others gain no write bit.
    EXPECT_EQ(OS_STS_SUCCESS, OsFileSetAccess(strTree.c_str(), OS_FILEACCESS_READWRITE, true, 0));
    EXPECT_EQ(0644u, Mode(OsTestJoin(strSub, "g")));
    EXPECT_EQ(0755u, Mode(strSub));

    // Without recursion only the entry itself; a link is refused and its target left alone.
    EXPECT_EQ(OS_STS_SUCCESS, OsFileSetAccess(strSub.c_str(), OS_FILEACCESS_READ, false, 0));
    EXPECT_EQ(0555u, Mode(strSub));
    EXPECT_EQ(0644u, Mode(OsTestJoin(strSub, "g")));
    EXPECT_EQ(OS_STS_FAIL,
              OsFileSetAccess(OsTestJoin(strTree, "link").c_str(), OS_FILEACCESS_READ, false, 0));
    EXPECT_EQ(0644u, Mode(strOutside));

    OsTestLog log;
    // OS_FILEACCESS_WRITE alone is refused, and the mode checked next shows that the refusal came
    // before any change to the top directory.
    EXPECT_EQ(OS_STS_BADARG, OsFileSetAccess(strTree.c_str(), OS_FILEACCESS_WRITE, true, 0));
    EXPECT_EQ(0755u, Mode(strTree));
    EXPECT_EQ(OS_STS_NOFILE,
              OsFileSetAccess(dir.Join("missing").c_str(), OS_FILEACCESS_READ, false, 0));
    EXPECT_TRUE(log.Contains("Can't find file to set its access: " + dir.Join("missing")));
    EXPECT_EQ(OS_STS_BADARG, OsFileSetAccess(nullptr, OS_FILEACCESS_READ, false, 0));
    ::umask(modeUmask);
}

// ---- move and copy ----

TEST(FileMove, NeverReplacesAnExistingDestination)
{
    // Runs the same steps over the three ways a move can take, since a fallback must keep the
    // promise of the system's rename not to replace a file.
    const struct
    {
        const char* szCase;
        int iRenameError; // 0: the system's rename
    } acase[] = {{"rename", 0}, {"link fallback", EINVAL}, {"copy fallback", EXDEV}};
    for (const auto& c : acase)
    {
        OsTestDir dir;
        OsTestSysGuard guard;
        if (c.iRenameError != 0)
        {
            s_iRenameError = c.iRenameError;
            g_osposixsys.pfnRenameat2 = RenameFails;
        }
        ASSERT_TRUE(MakeFile(dir.Join("a"), "A") && MakeFile(dir.Join("b"), "B"));
        OsTestLog log;
        // A planted error, so that the 0 expected below shows that a failed move clears it too.
        OsPlatSetLastError(5);
        EXPECT_EQ(OS_STS_FAIL, OsFileMove(dir.Join("a").c_str(), dir.Join("b").c_str()))
            << c.szCase;
        EXPECT_EQ(0, OsPlatGetLastError());
        EXPECT_TRUE(log.Contains("MoveFileW failed..."));
        EXPECT_EQ("A", OsTestReadFile(dir.Join("a"))) << c.szCase;
        EXPECT_EQ("B", OsTestReadFile(dir.Join("b"))) << c.szCase;
        // Moves the same source to a free name. This shows that the refused move left the source
        // usable and that the way under test works at all.
        EXPECT_EQ(OS_STS_SUCCESS, OsFileMove(dir.Join("a").c_str(), dir.Join("c").c_str()))
            << c.szCase;
        EXPECT_FALSE(OsTestExists(dir.Join("a")));
        EXPECT_EQ("A", OsTestReadFile(dir.Join("c"))) << c.szCase;
        // A directory moves only by the system's rename.
        ASSERT_TRUE(MakeDir(dir.Join("d")));
        EXPECT_EQ(c.iRenameError == 0 ? OS_STS_SUCCESS : OS_STS_FAIL,
                  OsFileMove(dir.Join("d").c_str(), dir.Join("e").c_str()))
            << c.szCase;
    }
    OsTestLog log;
    EXPECT_EQ(OS_STS_BADARG, OsFileMove(nullptr, "x"));
    EXPECT_EQ(OS_STS_BADARG, OsFileMove("x", nullptr));
    EXPECT_TRUE(log.Contains("a_szFilename is null..."));
    EXPECT_TRUE(log.Contains("a_szNewFilename is NULL..."));
}

TEST(FileCopy, WholeOrNothingAndNeverFromALink)
{
    OsTestDir dir;
    // The bytes repeat with a period of 251: index 35 gives 245 and index 36 gives 252 % 251 = 1.
    // A period that is no power of two makes a block that is lost, doubled or misplaced show up; a
    // shift of 4096, for example, is off by 80 in the period.
    std::string strData(200000, '\0');
    for (size_t i = 0; i < strData.size(); ++i)
    {
        strData[i] = static_cast<char>(i * 7 % 251);
    }
    const std::string strSrc = dir.Join("src");
    ASSERT_TRUE(MakeFile(strSrc, strData));
    ASSERT_EQ(0, ::symlink(strSrc.c_str(), dir.Join("link").c_str()));
    // Nobody writes to this FIFO, so a copy that opened it in the ordinary blocking way would hang
    // here instead of failing.
    ASSERT_EQ(0, ::mkfifo(dir.Join("fifo").c_str(), 0644));
    ASSERT_TRUE(MakeFile(dir.Join("old"), "old"));

    const struct
    {
        const char* szCase;
        std::string strSrc;
        // Sets the fault for the row. It runs after the guard is made and before the copy; rows
        // without a fault pass an empty function.
        std::function<void()> fnInject;
        EOSSTS eossts;
    } acase[] = {
        {"copy", strSrc, [] {}, OS_STS_SUCCESS},
        {"short writes", strSrc, [] { g_osposixsys.pfnWrite = WriteHalf; }, OS_STS_SUCCESS},
        {"full disk", strSrc, [] { g_osposixsys.pfnWrite = WriteFull; }, OS_STS_FAIL},
        {"flush fails", strSrc, [] { g_osposixsys.pfnFsync = FsyncFails; }, OS_STS_FAIL},
        {"from a link", dir.Join("link"), [] {}, OS_STS_FAIL},
        {"from a fifo", dir.Join("fifo"), [] {}, OS_STS_FAIL},
        {"missing", dir.Join("missing"), [] {}, OS_STS_FAIL},
    };
    for (const auto& c : acase)
    {
        const std::string strDst = dir.Join("dst");
        {
            OsTestSysGuard guard;
            c.fnInject();
            EXPECT_EQ(c.eossts, OsFileCopy(c.strSrc.c_str(), strDst.c_str())) << c.szCase;
            EXPECT_EQ(0, OsPlatGetLastError()) << c.szCase;
        }
        if (c.eossts == OS_STS_SUCCESS)
        {
            // Compares with EXPECT_TRUE, so a mismatch does not print 200000 bytes from both
            // sides.
            EXPECT_TRUE(OsTestReadFile(strDst) == strData) << c.szCase;
            // All rows copy to the same name and an existing destination makes a copy fail, so the
            // result has to go before the next row.
            ASSERT_EQ(0, ::unlink(strDst.c_str()));
        }
        else
        {
            // A failed copy must leave no partial destination, also when the fault strikes at the
            // flush, after the data was written.
            EXPECT_FALSE(OsTestExists(strDst)) << c.szCase;
        }
    }
    // An existing destination is refused and keeps its content.
    EXPECT_EQ(OS_STS_FAIL, OsFileCopy(strSrc.c_str(), dir.Join("old").c_str()));
    EXPECT_EQ("old", OsTestReadFile(dir.Join("old")));
    OsTestLog log;
    EXPECT_EQ(OS_STS_BADARG, OsFileCopy(nullptr, "x"));
    EXPECT_EQ(OS_STS_BADARG, OsFileCopy("x", nullptr));
}

TEST(FileCopyTree, FilesAndWithTheFlagSubdirectoriesButNoLinks)
{
    OsTestDir dir;
    const std::string strSrc = dir.Join("src");
    const std::string strSub = OsTestJoin(strSrc, "sub");
    ASSERT_TRUE(
        MakeDir(strSrc) && MakeFile(OsTestJoin(strSrc, "a.txt"), "a") &&
        MakeFile(OsTestJoin(strSrc, "b.txt"), "new") && MakeDir(strSub) &&
        MakeFile(OsTestJoin(strSub, "c.txt"), "c") && MakeDir(OsTestJoin(strSub, "subsub")) &&
        MakeFile(OsTestJoin(OsTestJoin(strSub, "subsub"), "d.txt"), "d") &&
        MakeDir(dir.Join("outside")) && MakeFile(OsTestJoin(dir.Join("outside"), "secret")));
    ASSERT_EQ(0, ::symlink(dir.Join("outside").c_str(), OsTestJoin(strSrc, "link").c_str()));
    ASSERT_EQ(0, ::mkfifo(OsTestJoin(strSrc, "fifo").c_str(), 0644));

    const std::string strFlat = dir.Join("flat");
    // The destination already holds a "b.txt" with other content, which shows below whether the
    // copy replaces files.
    ASSERT_TRUE(MakeDir(strFlat) && MakeFile(OsTestJoin(strFlat, "b.txt"), "old"));
    // The call is judged by what it leaves in the destination. Without the flag "sub" is absent,
    // and the link and the FIFO are left out as well.
    OsFileCopyTree(strSrc.c_str(), strFlat.c_str(), false);
    EXPECT_EQ(std::vector<std::string>({".", "..", "a.txt", "b.txt"}),
              OsTestFindNames(OsTestJoin(strFlat, "*")));
    EXPECT_EQ("old", OsTestReadFile(OsTestJoin(strFlat, "b.txt")));

    // Neither "new" nor "deep" exists, so the copy has to create both levels of its destination.
    const std::string strDeep = OsTestJoin(dir.Join("new"), "deep");
    OsFileCopyTree(strSrc.c_str(), strDeep.c_str(), true);
    // The flag adds "sub" and what lies below it, but still neither the link, although it points
    // to a directory, nor the FIFO.
    EXPECT_EQ(std::vector<std::string>({".", "..", "a.txt", "b.txt", "sub"}),
              OsTestFindNames(OsTestJoin(strDeep, "*")));
    EXPECT_EQ(
        "d", OsTestReadFile(OsTestJoin(OsTestJoin(OsTestJoin(strDeep, "sub"), "subsub"), "d.txt")));
    EXPECT_EQ("c", OsTestReadFile(OsTestJoin(OsTestJoin(strDeep, "sub"), "c.txt")));
}

TEST(FileBelow, ALinkAtAnyLevelStopsTheDeleteAndTheCreate)
{
    OsTestDir dir;
    OsTestDir dirOutside;
    const std::string strBase = dir.Join("root");
    std::filesystem::create_directories(dirOutside.Path() + "/a/b");
    std::filesystem::create_directories(strBase + "/real/b");
    std::filesystem::create_directory_symlink(dirOutside.Path() + "/a", strBase + "/link");
    std::filesystem::create_directory_symlink(dirOutside.Path(), dir.Join("rootlink"));
    // A link on the way, or as the base, is found while walking and gives OS_STS_FAIL. A path that
    // is wrong by its form gives OS_STS_BADARG.
    const struct
    {
        std::string strBase;
        std::string strPath;
        EOSSTS eosstsDelete;
    } c_acase[] = {
        {strBase, strBase + "/link/b", OS_STS_FAIL},                 // a link on the way
        {dir.Join("rootlink"), dir.Join("rootlink/a"), OS_STS_FAIL}, // the base is a link
        {strBase, dirOutside.Path() + "/a", OS_STS_BADARG},          // not below the base
        {strBase, strBase, OS_STS_BADARG},                           // the base itself
        {strBase, strBase + "/real/../link/b", OS_STS_BADARG},       // ".." never climbs out
    };
    for (const auto& c : c_acase)
    {
        EXPECT_EQ(c.eosstsDelete, OsFileDeleteBelow(c.strBase.c_str(), c.strPath.c_str(),
                                                    OS_FILETYPE_DIRECTORY, true))
            << c.strPath;
        // Repeated after each delete with the same base and path, whatever the row: creating
        // through the link has to be refused every time.
        EXPECT_NE(OS_STS_SUCCESS,
                  OsFileCreateDirectoryBelow(strBase.c_str(), (strBase + "/link/b/new").c_str()));
    }
    // Three of the rows aim at this directory or its parent, two by way of a link and one
    // directly, and none may have touched it.
    EXPECT_TRUE(std::filesystem::is_directory(dirOutside.Path() + "/a/b"));
    EXPECT_FALSE(std::filesystem::exists(dirOutside.Path() + "/a/b/new"));
    // Below the base, through real directories, both work.
    EXPECT_EQ(OS_STS_SUCCESS,
              OsFileCreateDirectoryBelow(strBase.c_str(), (strBase + "/real/b/c/d").c_str()));
    EXPECT_EQ(OS_STS_SUCCESS, OsFileDeleteBelow(strBase.c_str(), (strBase + "/real").c_str(),
                                                OS_FILETYPE_DIRECTORY, true));
    EXPECT_FALSE(std::filesystem::exists(strBase + "/real"));
    // The sibling link survives the delete of "real" beside it.
    EXPECT_TRUE(std::filesystem::is_symlink(strBase + "/link"));
}

// Several directories below one base, the base opened once: each gets its own status, and one
// that fails stops none of the others.
TEST(FileBelow, SeveralDirectoriesEachWithItsStatus)
{
    OsTestDir dir;
    OsTestDir dirOutside;
    const std::string strBase = dir.Join("root");
    std::filesystem::create_directories(strBase + "/x");
    std::filesystem::create_directory_symlink(dirOutside.Path(), strBase + "/link");
    // In order: two missing levels, a path through a link, one with "..", a directory that exists
    // already, and one outside the base.
    const std::string astr[] = {strBase + "/x/y/z", strBase + "/link/new", strBase + "/x/../q",
                                strBase + "/x", dirOutside.Path() + "/w"};
    // Holds pointers into the strings of astr, which therefore must stay unchanged until the call
    // is done.
    const char* aszDirectory[5];
    for (size_t i = 0; i < 5; ++i)
    {
        aszDirectory[i] = astr[i].c_str();
    }
    EOSSTS aeossts[5] = {};
    // The result of the whole call is here the status of the second path, the first one that
    // fails; the later OS_STS_BADARG does not replace it.
    EXPECT_EQ(OS_STS_ACCESSDENIED,
              OsFileCreateDirectoriesBelow(strBase.c_str(), aszDirectory, aeossts, 5));
    // An existing directory counts as success. So does the path outside the base, which is created
    // here, whereas OsFileDeleteBelow answers such a path with OS_STS_BADARG.
    const EOSSTS aeosstsExpected[5] = {OS_STS_SUCCESS, OS_STS_ACCESSDENIED, OS_STS_BADARG,
                                       OS_STS_SUCCESS, OS_STS_SUCCESS};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(aeosstsExpected[i], aeossts[i]) << astr[i];
    }
    EXPECT_TRUE(std::filesystem::is_directory(strBase + "/x/y/z"));
    EXPECT_FALSE(std::filesystem::exists(dirOutside.Path() + "/new"));
    EXPECT_FALSE(std::filesystem::exists(strBase + "/q"));
    EXPECT_TRUE(std::filesystem::is_directory(dirOutside.Path() + "/w"));
}

// Walks keep the first directory that others may write below a trusted one open; when it is
// renamed away and made again under its name, the next walk enters the new one.
TEST(FileBelow, ASharedDirectoryMadeAgainIsTheOneEntered)
{
    OsTestDir dir;
    const std::string strShared = dir.Join("shared");
    for (const char* szName : {"a", "b"})
    {
        std::filesystem::create_directory(strShared);
        // The mode is set by chmod because create_directory is subject to the umask: with 022 the
        // directory would be 0755, and others could not write to it.
        ASSERT_EQ(0, ::chmod(strShared.c_str(), 0777));
        ASSERT_EQ(OS_STS_SUCCESS,
                  OsFileCreateDirectory((strShared + "/" + szName).c_str(), nullptr));
        // The rename takes the directory itself along, so a descriptor kept from this round now
        // leads to "old.a", and the next round makes a new directory under the old name.
        std::filesystem::rename(strShared, dir.Join(std::string("old.") + szName));
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.Join("old.a/a")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Join("old.b/b")));
    // A walk that went on with the descriptor of the first round would have put "b" here.
    EXPECT_FALSE(std::filesystem::exists(dir.Join("old.a/b")));
}
