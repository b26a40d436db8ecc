// File section: appends that never overwrite, sharing refused as in use, deleting only the same
// file, region locks between two opens, and renames that replace.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os_testutil.h"
#include "test_plat.h"

namespace
{

// Opens for reading and writing and checks the outcome against a_eExpected. It uses EXPECT, so a
// wrong outcome is reported and the test goes on with whatever handle came back. Calls that expect
// a refusal ignore the result.
OSPLATFILE Open(const std::string& a_strPath, EOSPLATFILEMODE a_eMode, EOSPLATFILESHARE a_eShare,
                EOSPLATOPEN a_eExpected = OS_PLATOPEN_DONE)
{
    OSPLATFILE hFile = OS_PLATFILE_INVALID;
    EXPECT_EQ(a_eExpected, OsPlatFileOpen(a_strPath.c_str(), a_eMode, OS_PLATFILEACCESS_READWRITE,
                                          a_eShare, &hFile))
        << a_strPath;
    return hFile;
}

} // namespace

// Both handles are opened while the file is empty. If each kept its own position, hB would write
// over "one " at offset 0. As appends, the texts start at 0, 4, 8 and 14, also when a third open
// by path writes in between.
TEST(PlatFile, EveryAppendLandsAtTheCurrentEnd)
{
    OsTestDir dir;
    const std::string strLog = dir.Join("a.log");
    const OSPLATFILE hA = OsPlatFileOpenAppend(strLog.c_str());
    const OSPLATFILE hB = OsPlatFileOpenAppend(strLog.c_str());
    ASSERT_NE(OS_PLATFILE_INVALID, hA);
    ASSERT_NE(OS_PLATFILE_INVALID, hB);
    EXPECT_TRUE(OsPlatFileWrite(hA, "one ", 4));
    EXPECT_TRUE(OsPlatFileWrite(hB, "two ", 4));
    EXPECT_TRUE(OsPlatFileAppend(strLog.c_str(), "three ", 6));
    size_t sizeWritten = 0;
    EXPECT_TRUE(OsPlatFileWrite(hA, "four", 4, &sizeWritten));
    EXPECT_EQ(4u, sizeWritten);
    EXPECT_TRUE(OsPlatFileClose(hA));
    EXPECT_TRUE(OsPlatFileClose(hB));
    EXPECT_EQ("one two three four", OsTestReadFile(strLog));
    // A directory under the name is refused without waiting.
    EXPECT_EQ(OS_PLATFILE_INVALID, OsPlatFileOpenAppend(dir.Path().c_str()));
}

TEST(PlatFile, ShareModesRefuseAsInUse)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("shared");
    const OSPLATFILE hAlone = Open(strFile, OS_PLATFILEMODE_CREATE, OS_PLATFILESHARE_NONE);
    // The first open shares with nobody, so it does not help the second to offer sharing: both
    // wishes are refused.
    for (const EOSPLATFILESHARE eShare : {OS_PLATFILESHARE_NONE, OS_PLATFILESHARE_READWRITE})
    {
        Open(strFile, OS_PLATFILEMODE_EXISTING, eShare, OS_PLATOPEN_INUSE);
        EXPECT_EQ(OS_PLATERROR_INUSE, PlatLastErrorKind());
    }
    // A refused creating open leaves the file as it was.
    size_t sizeWritten = 0;
    ASSERT_TRUE(OsPlatFileWriteAll(hAlone, "kept", 4, &sizeWritten));
    // The share check has to come before the creating mode touches the content; "kept" is still
    // there after the close.
    Open(strFile, OS_PLATFILEMODE_CREATE, OS_PLATFILESHARE_NONE, OS_PLATOPEN_INUSE);
    EXPECT_TRUE(OsPlatFileClose(hAlone));
    EXPECT_EQ("kept", OsTestReadFile(strFile));

    const OSPLATFILE hShared = Open(strFile, OS_PLATFILEMODE_EXISTING, OS_PLATFILESHARE_READWRITE);
    const OSPLATFILE hSecond = Open(strFile, OS_PLATFILEMODE_ALWAYS, OS_PLATFILESHARE_READWRITE);
    // The rule works in both directions: the two open handles would share, but the newcomer asks
    // to be alone and is refused.
    Open(strFile, OS_PLATFILEMODE_EXISTING, OS_PLATFILESHARE_NONE, OS_PLATOPEN_INUSE);
    EXPECT_TRUE(OsPlatFileClose(hShared));
    EXPECT_TRUE(OsPlatFileClose(hSecond));
    // A missing file has its own answer, so a caller can tell it from one that is in use.
    Open(dir.Join("missing"), OS_PLATFILEMODE_EXISTING, OS_PLATFILESHARE_NONE, OS_PLATOPEN_NOFILE);
}

TEST(PlatFile, DeleteIfSameDeletesOnlyTheOpenFile)
{
    OsTestDir dir;
    const std::string strLock = dir.Join("log.lock");
    OSPLATFILE hFile = Open(strLock, OS_PLATFILEMODE_TEMPORARY, OS_PLATFILESHARE_NONE);
    // Called before the close, because the open handle is what the file under the name is compared
    // with.
    EXPECT_TRUE(OsPlatFileDeleteIfSame(hFile, strLock.c_str()));
    EXPECT_TRUE(OsPlatFileClose(hFile));
    EXPECT_FALSE(OsPlatPathExists(strLock.c_str()));

    // A file that took the name meanwhile stays.
    hFile = Open(strLock, OS_PLATFILEMODE_TEMPORARY, OS_PLATFILESHARE_READWRITE);
    const std::string strOther = dir.Join("other");
    ASSERT_TRUE(PlatWriteFile(strOther, "other"));
    std::error_code ec;
    // Puts another file under the name while hFile still stands for the first one. Where the
    // system refuses to replace an open file, this case can not arise and the test skips.
    std::filesystem::rename(strOther, strLock, ec);
    if (ec)
    {
        OsPlatFileClose(hFile);
        GTEST_SKIP() << "the system keeps the name of an open file: " << ec.message();
    }
    // The answer is true although "other" stays: it does not tell that a file was deleted, only
    // that the call did not fail.
    EXPECT_TRUE(OsPlatFileDeleteIfSame(hFile, strLock.c_str()));
    EXPECT_TRUE(OsPlatFileClose(hFile));
    EXPECT_EQ("other", OsTestReadFile(strLock));
}

// Classic POSIX record locks belong to the process, so two opens in one process would not exclude
// each other. The test demands locks that belong to the open.
TEST(PlatFile, RegionLocksExcludeEachOtherBetweenTwoOpensOfOneProcess)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("regions");
    const OSPLATFILE hA = Open(strFile, OS_PLATFILEMODE_ALWAYS, OS_PLATFILESHARE_READWRITE);
    const OSPLATFILE hB = Open(strFile, OS_PLATFILEMODE_ALWAYS, OS_PLATFILESHARE_READWRITE);
    ASSERT_EQ(OS_PLATLOCK_DONE, OsPlatFileLockRegion(hA, 0, 10));
    // The arguments are offset and length: bytes 5 to 14 overlap hA's 0 to 9. The next region, 10
    // to 19, only touches them and is granted.
    EXPECT_EQ(OS_PLATLOCK_BUSY, OsPlatFileLockRegion(hB, 5, 10));
    EXPECT_EQ(OS_PLATLOCK_DONE, OsPlatFileLockRegion(hB, 10, 10));
    // Beyond the end of the file and at offsets above 4 GiB as well.
    EXPECT_EQ(OS_PLATLOCK_DONE, OsPlatFileLockRegion(hA, UINT64_C(0x100000000), 1));
    // The offset is 2 to the power of 32, the first that does not fit in 32 bits; cut to 32 bits
    // it would become 0.
    EXPECT_EQ(OS_PLATLOCK_BUSY, OsPlatFileLockRegion(hB, UINT64_C(0x100000000), 1));
    // The unlock names the same offset and length as the lock. hA keeps its lock on the high
    // offset.
    EXPECT_TRUE(OsPlatFileUnlockRegion(hA, 0, 10));
    EXPECT_EQ(OS_PLATLOCK_DONE, OsPlatFileLockRegion(hB, 0, 5));
    // The close releases the open's locks.
    EXPECT_TRUE(OsPlatFileClose(hB));
    // hB held 0 to 4 and 10 to 19 until its close, so hA can take 0 to 19 only if the close
    // released both.
    EXPECT_EQ(OS_PLATLOCK_DONE, OsPlatFileLockRegion(hA, 0, 20));
    EXPECT_TRUE(OsPlatFileClose(hA));
}

TEST(PlatFile, ReadWriteSeekSizeAndEnd)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("data");
    const OSPLATFILE hFile = Open(strFile, OS_PLATFILEMODE_CREATE, OS_PLATFILESHARE_NONE);
    size_t sizeWritten = 0;
    ASSERT_TRUE(OsPlatFileWriteAll(hFile, "0123456789", 10, &sizeWritten));
    uint64_t u64Position = 0;
    // Four bytes before the end of ten is position 6, which the call reports counted from the
    // start.
    ASSERT_TRUE(OsPlatFileSeek(hFile, -4, OS_PLATSEEK_END, &u64Position));
    EXPECT_EQ(6u, u64Position);
    char achRead[8] = {};
    size_t sizeRead = 0;
    // Only four bytes are left for a buffer of eight: a short read is a success, and the count
    // tells how much of the buffer is valid.
    ASSERT_TRUE(OsPlatFileRead(hFile, achRead, sizeof(achRead), &sizeRead));
    EXPECT_EQ("6789", std::string(achRead, sizeRead));
    // At the end of the file the read still succeeds, with a count of zero. A reading loop has to
    // stop on the count, not on a failure.
    ASSERT_TRUE(OsPlatFileRead(hFile, achRead, sizeof(achRead), &sizeRead));
    EXPECT_EQ(0u, sizeRead);
    ASSERT_TRUE(OsPlatFileSeek(hFile, 3, OS_PLATSEEK_BEGIN, nullptr));
    // Cuts the file at the current position, so the seek to 3 before it decides that "012"
    // remains.
    ASSERT_TRUE(OsPlatFileSetEnd(hFile));
    uint64_t u64Size = 0;
    ASSERT_TRUE(OsPlatFileSize(hFile, &u64Size));
    EXPECT_EQ(3u, u64Size);
    // Nanoseconds since 1970, made of whole seconds and a fraction. Both fractions are multiples
    // of 100 ns, the finest step the platforms keep, so the write time can come back exactly.
    const int64_t i64Accessed = INT64_C(1000000000) * 1000000000 + 100;
    const int64_t i64Modified = INT64_C(1262304000) * 1000000000 + 250000000;
    ASSERT_TRUE(OsPlatFileSetTimes(hFile, i64Accessed, i64Modified));
    int64_t i64AccessedRead = 0;
    int64_t i64ModifiedRead = 0;
    ASSERT_TRUE(OsPlatFileGetTimes(hFile, &i64AccessedRead, &i64ModifiedRead));
    EXPECT_EQ(i64Modified, i64ModifiedRead);
    // Closed before the file is read by name, since this handle shares it with nobody.
    EXPECT_TRUE(OsPlatFileClose(hFile));
    char achAll[16];
    EXPECT_EQ(OS_PLATREAD_DONE,
              OsPlatFileReadRegular(strFile.c_str(), achAll, sizeof(achAll), &sizeRead));
    EXPECT_EQ("012", std::string(achAll, sizeRead));
    // A directory gets the same answer as a missing file, because only regular files are read.
    EXPECT_EQ(OS_PLATREAD_NOFILE,
              OsPlatFileReadRegular(dir.Path().c_str(), achAll, sizeof(achAll), &sizeRead));
    EXPECT_EQ(OS_PLATREAD_NOFILE, OsPlatFileReadRegular(dir.Join("missing").c_str(), achAll,
                                                        sizeof(achAll), &sizeRead));
}

TEST(PlatFile, RenameReplacesAndCreateNewNeverDoes)
{
    OsTestDir dir;
    const std::string strOld = dir.Join("old");
    const std::string strNew = dir.Join("new");
    ASSERT_TRUE(PlatWriteFile(strOld, "old"));
    ASSERT_TRUE(PlatWriteFile(strNew, "new"));
    // Creating new fails on a name that is taken and leaves the content alone.
    EXPECT_EQ(OS_PLATFILE_INVALID, OsPlatFileCreateNew(strOld.c_str()));
    EXPECT_EQ("old", OsTestReadFile(strOld));
    // The first path is the source. The target "old" is replaced, which OsPlatPathMove would
    // refuse.
    EXPECT_TRUE(OsPlatFileRename(strNew.c_str(), strOld.c_str()));
    EXPECT_EQ("new", OsTestReadFile(strOld));
    EXPECT_FALSE(OsPlatPathExists(strNew.c_str()));
    // The rename has freed the name "new", so creating it succeeds this time.
    const OSPLATFILE hFile = OsPlatFileCreateNew(strNew.c_str(), true);
    ASSERT_NE(OS_PLATFILE_INVALID, hFile);
    EXPECT_TRUE(OsPlatFileWrite(hFile, "made", 4));
    EXPECT_TRUE(OsPlatFileFlush(hFile));
    EXPECT_TRUE(OsPlatFileClose(hFile));
    EXPECT_EQ("made", OsTestReadFile(strNew));
}
