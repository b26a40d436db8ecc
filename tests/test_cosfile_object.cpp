/*
 * Checks COsFile from the caller's side: each call's status is compared with what the disk, the
 * log or a second COsFile on the same path shows. Case tables drive the tests of open arguments,
 * open modes and sharing, while the other tests follow one object through a sequence of calls.
 * Some tests go past the public calls to m_posfileimpl, to take the implementation away or to
 * count the lock slots in use. The test of a killed holder runs this same binary again as
 * FileChild.Hold, passes it the file through an environment variable and waits for a marker file
 * before it tries the file itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

#include "os_cosfile.h"
#include "os_cosfileimpl.h"
#include "os_plat.h"
#include "os_testcosfile.h"
#include "os_testplat.h"
#include "os_testutil.h"

// ---- Opening ----------------------------------------------------------------------------------

TEST(File, OpenChecksItsArgumentsInOrder)
{
    // Declared before the calls under test, because the messages they log are looked up in it
    // afterwards.
    OsTestLog log;
    OsTestDir dir;
    const std::string strFile = dir.Join("a.txt");
    struct Case
    {
        const char* szName;
        // Plain integers, so that a row can hold values outside the enumerations; they are cast
        // only at the call.
        int32_t lMode;
        int32_t lAccess;
        int32_t lShare;
        const char* szMessage;
    };
    // Rows with several bad arguments fix the order of the checks. The first has four and must
    // name the file name; {6, 0, 0} has three and must name the open mode; {3, 5, 0} has two and
    // must name the access. Zero is refused for mode, access and share alike.
    const Case acase[] = {
        {nullptr, 0, 0, 0, "a_szFilename is null..."},
        {strFile.c_str(), 0, 3, 4, "a_eosfileopen is bad..."},
        {strFile.c_str(), 6, 0, 0, "a_eosfileopen is bad..."},
        {strFile.c_str(), 3, 0, 4, "a_eosfileaccess is bad..."},
        {strFile.c_str(), 3, 5, 0, "a_eosfileaccess is bad..."},
        {strFile.c_str(), 3, 3, 0, "a_eosfileshare is bad..."},
        {strFile.c_str(), 3, 3, 5, "a_eosfileshare is bad..."},
    };
    for (const Case& c : acase)
    {
        COsFile osfile;
        EXPECT_EQ(OS_STS_BADARG, osfile.Open(c.szName, static_cast<EOSFILEOPEN>(c.lMode),
                                             static_cast<EOSFILEACCESS>(c.lAccess),
                                             static_cast<EOSFILESHARE>(c.lShare)))
            << c.szMessage;
        // A refused open must leave the object closed, whichever argument was at fault.
        EXPECT_FALSE(osfile.IsOpen());
        EXPECT_TRUE(log.Contains(c.szMessage)) << c.szMessage;
    }
    // Checked once after the whole table: had one of the refused opens reached the disk and
    // created the file, it would show here.
    EXPECT_FALSE(OsTestExists(strFile));
}

// Tries four open modes, each against a missing and an existing file, and compares the status, the
// object's state and the content left on disk.
TEST(File, OpenModesCreateKeepOrRefuse)
{
    OsTestDir dir;
    struct Case
    {
        EOSFILEOPEN eosfileopen;
        // When true, the file holds "old" before the open, so that kept content can be told from
        // emptied content.
        bool bExisting;
        EOSSTS eossts;
        const char* szContent; // after the open; null: no file
    };
    // EXISTING and DIRECTORY refuse a missing file and create nothing. ALWAYS creates a missing
    // file but keeps "old" in one that exists. CREATE leaves an empty file in both cases, so the
    // "old" it finds is lost.
    const Case acase[] = {
        {OS_FILEOPEN_EXISTING, false, OS_STS_NOFILE, nullptr},
        {OS_FILEOPEN_EXISTING, true, OS_STS_SUCCESS, "old"},
        {OS_FILEOPEN_ALWAYS, false, OS_STS_SUCCESS, ""},
        {OS_FILEOPEN_ALWAYS, true, OS_STS_SUCCESS, "old"},
        {OS_FILEOPEN_CREATE, false, OS_STS_SUCCESS, ""},
        {OS_FILEOPEN_CREATE, true, OS_STS_SUCCESS, ""},
        {OS_FILEOPEN_DIRECTORY, false, OS_STS_NOFILE, nullptr},
        {OS_FILEOPEN_DIRECTORY, true, OS_STS_SUCCESS, "old"},
    };
    int32_t lCase = 0;
    for (const Case& c : acase)
    {
        // A fresh name for each row, so that a file left by one row cannot serve as the existing
        // file of the next.
        const std::string strFile = dir.Join("f" + std::to_string(lCase++));
        if (c.bExisting)
        {
            OsTestFileWrite(strFile, "old");
        }
        COsFile osfile;
        // lCase was already raised when the name was built, so a failure printed with 1 belongs to
        // file f0.
        EXPECT_EQ(c.eossts, osfile.Open(strFile.c_str(), c.eosfileopen, OS_FILEACCESS_READWRITE,
                                        OS_FILESHARE_READWRITE))
            << lCase;
        EXPECT_EQ(c.eossts == OS_STS_SUCCESS, osfile.IsOpen());
        EXPECT_EQ(c.szContent != nullptr, OsTestExists(strFile)) << lCase;
        if (c.szContent != nullptr)
        {
            // osfile is still open here; sharing for reading and writing is what lets the test
            // read the file by its path at the same time.
            EXPECT_EQ(c.szContent, OsTestReadFile(strFile)) << lCase;
        }
    }
    // A missing directory on the way is a missing file too.
    COsFile osfile;
    // ALWAYS creates the file itself but not the directories leading to it.
    EXPECT_EQ(OS_STS_NOFILE, osfile.Open(dir.Join("none/a.txt").c_str(), OS_FILEOPEN_ALWAYS,
                                         OS_FILEACCESS_WRITE, OS_FILESHARE_NONE));
}

TEST(File, NameThatDoesNotFitIsRefusedNotShortened)
{
    OsTestLog log;
    OsTestDir dir;
    const std::string strDir = dir.Path() + OS_PATH_SEP;
    // The count of fill characters below is computed in size_t. With a directory path longer than
    // the buffer it would wrap to a huge number, so the test stops here first.
    ASSERT_LT(strDir.size(), 100u);
    // 259 bytes fit the name buffer with its terminator; one more does not.
    const std::string strLongest = strDir + std::string(OS_PATH_SIZE - 1 - strDir.size(), 'n');
    const std::string strTooLong = strLongest + "n";
    COsFile osfile;
    EXPECT_EQ(OS_STS_BADARG, osfile.Open(strTooLong.c_str(), OS_FILEOPEN_CREATE,
                                         OS_FILEACCESS_WRITE, OS_FILESHARE_NONE));
    EXPECT_TRUE(log.Contains("a_szFilename is too long..."));
    // A name cut to 259 bytes would be strLongest, and CREATE would have made that file. The empty
    // directory shows that the name was refused whole.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    // The same object is used again: a refused open does not spoil it for the next one.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Open(strLongest.c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_WRITE, OS_FILESHARE_NONE));
    char szName[OS_PATH_SIZE];
    EXPECT_EQ(OS_STS_SUCCESS, osfile.GetName(szName, sizeof(szName)));
    EXPECT_EQ(strLongest, szName);
}

TEST(File, OpenAgainWhileOpenIsRefusedAndKeepsTheFile)
{
    OsTestLog log;
    OsTestDir dir;
    const std::string strA = dir.Join("a");
    const std::string strB = dir.Join("b");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strA.c_str(), OS_FILEOPEN_TEMPORARY,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    // CREATE on a second name would leave strB on disk if the check for an open file came after
    // the work of opening, so the missing strB shows the order too.
    EXPECT_EQ(OS_STS_FAIL, osfile.Open(strB.c_str(), OS_FILEOPEN_CREATE, OS_FILEACCESS_READWRITE,
                                       OS_FILESHARE_NONE));
    EXPECT_TRUE(log.Contains("file is already open"));
    EXPECT_FALSE(OsTestExists(strB));
    char szName[OS_PATH_SIZE];
    ASSERT_EQ(OS_STS_SUCCESS, osfile.GetName(szName, sizeof(szName)));
    // The refused open must not have replaced the stored name either, since GetName still has to
    // answer for the first file.
    EXPECT_EQ(strA, szName);
    // The temporary file held first is still the one that goes at the close.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_FALSE(OsTestExists(strA));
}

// ---- Sharing ----------------------------------------------------------------------------------

TEST(File, SharingBetweenTwoObjects)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("shared");
    OsTestFileWrite(strFile, "data");
    struct Case
    {
        EOSFILESHARE eosfileshareFirst;
        EOSFILESHARE eosfileshareSecond;
        EOSSTS eossts;
    };
    // Sharing has to suit both sides. In the third row the first open allows readers, but the
    // second allows nobody while the first is still open, so the second is refused.
    const Case acase[] = {
        {OS_FILESHARE_NONE, OS_FILESHARE_READWRITE, OS_STS_INUSE},
        {OS_FILESHARE_NONE, OS_FILESHARE_NONE, OS_STS_INUSE},
        {OS_FILESHARE_READ, OS_FILESHARE_NONE, OS_STS_INUSE},
        {OS_FILESHARE_READ, OS_FILESHARE_READ, OS_STS_SUCCESS},
        // Shared for writing only: a reader is refused where sharing limits the access.
        {OS_FILESHARE_WRITE, OS_FILESHARE_READWRITE,
         OsTestShareLimitsAccess() ? OS_STS_INUSE : OS_STS_SUCCESS},
        {OS_FILESHARE_READWRITE, OS_FILESHARE_READ, OS_STS_SUCCESS},
    };
    for (const Case& c : acase)
    {
        // Declared inside the loop, so both objects are closed by their destructors after each row
        // and no share mode carries over into the next.
        COsFile osfileFirst;
        COsFile osfileSecond;
        // Both sides open for reading only, which leaves the share modes as the one thing that
        // differs between rows.
        ASSERT_EQ(OS_STS_SUCCESS, osfileFirst.Open(strFile.c_str(), OS_FILEOPEN_EXISTING,
                                                   OS_FILEACCESS_READ, c.eosfileshareFirst));
        EXPECT_EQ(c.eossts, osfileSecond.Open(strFile.c_str(), OS_FILEOPEN_EXISTING,
                                              OS_FILEACCESS_READ, c.eosfileshareSecond))
            << c.eosfileshareFirst << " " << c.eosfileshareSecond;
        EXPECT_EQ(c.eossts == OS_STS_SUCCESS, osfileSecond.IsOpen());
    }
}

// A creating open refused by the sharing leaves the holder's data alone.
TEST(File, CreateDoesNotEmptyAFileHeldExclusively)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("held");
    COsFile osfileHolder;
    ASSERT_EQ(OS_STS_SUCCESS, osfileHolder.Open(strFile.c_str(), OS_FILEOPEN_ALWAYS,
                                                OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    // The number of bytes written is optional; null is accepted for it.
    ASSERT_EQ(OS_STS_SUCCESS, osfileHolder.Write("data", 4, nullptr));
    // CREATE would empty the file and TEMPORARY would also delete it at the close. Both must find
    // out that the file is held before they change it.
    for (EOSFILEOPEN eosfileopen : {OS_FILEOPEN_CREATE, OS_FILEOPEN_TEMPORARY})
    {
        // Destroyed at the end of each pass. After a refused temporary open, that destructor must
        // not delete the holder's file.
        COsFile osfile;
        EXPECT_EQ(OS_STS_INUSE, osfile.Open(strFile.c_str(), eosfileopen, OS_FILEACCESS_WRITE,
                                            OS_FILESHARE_READWRITE));
    }
    // The holder shares with nobody, so it is closed before the test reads the file by its path.
    EXPECT_EQ(OS_STS_SUCCESS, osfileHolder.Close());
    EXPECT_TRUE(OsTestExists(strFile));
    EXPECT_EQ("data", OsTestReadFile(strFile));
}

// ---- Reading, writing, positions --------------------------------------------------------------

TEST(File, ReadWriteSeekTruncate)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("rw");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strFile.c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    uint32_t u32Count = 0;
    // The text is 11 bytes long; the sizes and positions below are worked out from that.
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Write("hello world", 11, &u32Count));
    EXPECT_EQ(11u, u32Count);
    uint32_t u32Size = 0;
    uint64_t u64Size = 0;
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Size(&u32Size));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Size64(&u64Size));
    EXPECT_EQ(11u, u32Size);
    EXPECT_EQ(11u, u64Size);

    char ach[16] = {};
    EXPECT_EQ(OS_STS_SUCCESS, osfile.SetFilePointer(OS_FILEPOINTER_BEGIN, 6));
    // From position 6 only 5 bytes remain, although 16 are asked for. A short read is a success,
    // and the count is what tells how much of the buffer is valid.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Read(ach, sizeof(ach), &u32Count));
    EXPECT_EQ("world", std::string(ach, u32Count));
    // At the end: success with nothing read.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Read(ach, sizeof(ach), &u32Count));
    EXPECT_EQ(0u, u32Count);

    // Six back from the end of 11 bytes is position 5, and one back from there is 4. Truncate cuts
    // the file at the current position, which leaves "hell".
    EXPECT_EQ(OS_STS_SUCCESS, osfile.SetFilePointer64(OS_FILEPOINTER_END, -6));
    uint32_t u32Position = 0;
    uint64_t u64Position = 0;
    EXPECT_EQ(OS_STS_SUCCESS, osfile.GetFilePointer(&u32Position));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.GetFilePointer64(&u64Position));
    EXPECT_EQ(5u, u32Position);
    EXPECT_EQ(5u, u64Position);
    EXPECT_EQ(OS_STS_SUCCESS, osfile.SetFilePointer(OS_FILEPOINTER_CURRENT, -1));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Truncate());
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Flush());
    // Read through the open object, since OS_FILESHARE_NONE keeps other opens out. The position
    // was at the end of the text, yet the whole of it comes back.
    EXPECT_EQ("hell", OsTestFileReadAll(osfile));

    // Before the start is refused; the position stays.
    EXPECT_EQ(OS_STS_FAIL, osfile.SetFilePointer(OS_FILEPOINTER_BEGIN, -1));
    // A position beyond 4 GiB shows its low 32 bits in the narrow query.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.SetFilePointer64(OS_FILEPOINTER_BEGIN, INT64_C(0x100000007)));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.GetFilePointer(&u32Position));
    EXPECT_EQ(7u, u32Position);
    // 0 and 4 lie outside the known origins. A bad origin is OS_STS_BADARG, while the bad offset
    // above is OS_STS_FAIL.
    for (int32_t lOrigin : {0, 4})
    {
        EXPECT_EQ(OS_STS_BADARG, osfile.SetFilePointer(static_cast<EOSFILEPOINTER>(lOrigin), 0));
        EXPECT_EQ(OS_STS_BADARG, osfile.SetFilePointer64(static_cast<EOSFILEPOINTER>(lOrigin), 0));
    }
}

TEST(File, OperationsOnAClosedObject)
{
    OsTestLog log;
    COsFile osfile;
    char ach[8];
    // Starts at 7, so that the zero expected after the refused Read shows that the count is
    // cleared and not just left alone.
    uint32_t u32 = 7;
    uint64_t u64 = 7;
    EXPECT_EQ(OS_STS_BADARG, osfile.Read(ach, sizeof(ach), &u32));
    EXPECT_EQ(0u, u32);
    EXPECT_EQ(OS_STS_BADARG, osfile.Write(ach, sizeof(ach), &u32));
    EXPECT_EQ(OS_STS_BADARG, osfile.Size(&u32));
    EXPECT_EQ(OS_STS_BADARG, osfile.Size64(&u64));
    EXPECT_EQ(OS_STS_BADARG, osfile.GetFilePointer(&u32));
    // The status differs between the narrow and the wide query here: GetFilePointer answers
    // OS_STS_BADARG and GetFilePointer64 OS_STS_FAIL. A caller that compares exact codes depends
    // on this.
    EXPECT_EQ(OS_STS_FAIL, osfile.GetFilePointer64(&u64));
    EXPECT_EQ(OS_STS_BADARG, osfile.SetFilePointer(OS_FILEPOINTER_BEGIN, 0));
    EXPECT_EQ(OS_STS_BADARG, osfile.SetFilePointer64(OS_FILEPOINTER_BEGIN, 0));
    EXPECT_EQ(OS_STS_BADARG, osfile.Truncate());
    EXPECT_EQ(OS_STS_BADARG, osfile.Flush());
    EXPECT_EQ(-1, osfile.Printf("%d", 1));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetName(ach, sizeof(ach)));
    // Closing an object that holds no file is a success, so a caller need not track whether it has
    // been closed.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_TRUE(log.Contains("Need to open a file first..."));
    EXPECT_TRUE(log.Contains("file must be open to get the name..."));
}

// Without its implementation (its creation failed) every operation answers its neutral value.
TEST(File, ObjectWithoutImplementation)
{
    OsTestLog log;
    COsFile osfile;
    // The implementation is set aside and put back in the last line, so that the destructor finds
    // it again. The checks between use EXPECT and not ASSERT: an ASSERT that failed would return
    // early and the pointer would be lost.
    COsFileImpl* pimpl = osfile.m_posfileimpl;
    osfile.m_posfileimpl = nullptr;
    char ach[8];
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    OsTimeRecord timerecord = {};
    EXPECT_EQ(OS_STS_FAIL,
              osfile.Open("x", OS_FILEOPEN_ALWAYS, OS_FILEACCESS_READ, OS_FILESHARE_READ));
    EXPECT_FALSE(osfile.IsOpen());
    EXPECT_EQ(OS_STS_FAIL, osfile.Read(ach, sizeof(ach), &u32));
    EXPECT_EQ(OS_STS_FAIL, osfile.Write(ach, sizeof(ach), &u32));
    EXPECT_EQ(-1, osfile.Printf("%d", 1));
    // -1 stands for failure here; with an implementation the call answers the previous buffer
    // size.
    EXPECT_EQ(-1, osfile.SetPrintfSize(10));
    EXPECT_EQ(OS_STS_FAIL, osfile.Size(&u32));
    EXPECT_EQ(OS_STS_FAIL, osfile.Size64(&u64));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetFilePointer(&u32));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetFilePointer64(&u64));
    EXPECT_EQ(OS_STS_FAIL, osfile.SetFilePointer(OS_FILEPOINTER_BEGIN, 0));
    EXPECT_EQ(OS_STS_FAIL, osfile.Truncate());
    EXPECT_EQ(OS_STS_FAIL, osfile.Flush());
    EXPECT_EQ(OS_STS_FAIL, osfile.GetFileTimes(&timerecord, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.SetFileTimes(&timerecord, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.Lock(0, 1, 0, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.TestLock(0, 1));
    // Unlock and Close are the two status calls that succeed here, as there is nothing left for
    // them to release.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Unlock(0, 1));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetName(ach, sizeof(ach)));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_TRUE(log.Contains("m_posfileimpl is null..."));
    osfile.m_posfileimpl = pimpl;
}

TEST(File, NullArgumentsAreRefused)
{
    OsTestLog log;
    OsTestDir dir;
    COsFile osfile;
    // Opened first, so that the refusals below come from the null argument. Read and Write answer
    // OS_STS_BADARG on a closed object as well, and only the logged message tells the two causes
    // apart.
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(dir.Join("n").c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    EXPECT_EQ(OS_STS_BADARG, osfile.Read(nullptr, 1, nullptr));
    EXPECT_EQ(OS_STS_BADARG, osfile.Write(nullptr, 1, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.Size(nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.Size64(nullptr));
    EXPECT_EQ(OS_STS_BADARG, osfile.GetFilePointer(nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetFilePointer64(nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.GetName(nullptr, 10));
    EXPECT_EQ(-1, osfile.Printf(nullptr));
    // Written as they are logged, with both null and NULL in use, so a message reworded in COsFile
    // has to be changed here too.
    for (const char* szMessage :
         {"a_pBuffer is NULL...", "a_psizetBytes is null...", "a_pu64Bytes is null...",
          "a_psizetBytes is NULL...", "a_pu64Bytes is NULL...", "a_szName is null...",
          "a_szFormat is null..."})
    {
        EXPECT_TRUE(log.Contains(szMessage)) << szMessage;
    }
}

TEST(File, GetNameNeedsRoomForTheWholeName)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("name.txt");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strFile.c_str(), OS_FILEOPEN_CREATE, OS_FILEACCESS_WRITE,
                                          OS_FILESHARE_NONE));
    // Exactly the name and its terminator. The 'x' filling makes a missing terminator visible, as
    // the name read back would then end in an extra x.
    std::string strName(strFile.size() + 1, 'x');
    EXPECT_EQ(OS_STS_SUCCESS, osfile.GetName(strName.data(), strName.size()));
    EXPECT_EQ(strFile, strName.c_str());
    // One byte short. The name is not cut to fit: the buffer is emptied, so a caller that ignores
    // the status does not go on with a wrong path.
    EXPECT_EQ(OS_STS_FAIL, osfile.GetName(strName.data(), strFile.size()));
    EXPECT_STREQ("", strName.c_str());
}

// ---- Formatted writes -------------------------------------------------------------------------

// The file is shared for reading, so that the test can read it back while it is open.
TEST(File, PrintfThroughThePrintBuffer)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("p.txt");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strFile.c_str(), OS_FILEOPEN_CREATE, OS_FILEACCESS_WRITE,
                                          OS_FILESHARE_READ));
    // "key", "=", "0042" and the newline make 3 + 1 + 4 + 1 = 9; the terminator is not counted.
    EXPECT_EQ(9, osfile.Printf("%s=%04d\n", "key", 42));
    // Output of length zero is reported as -1, the same as a failure, and not as 0.
    EXPECT_EQ(-1, osfile.Printf("%s", ""));
    // Longer than the buffer: nothing at all is written.
    const std::string strLong(OS_FILE_PRINTF_SIZE, 'L');
    EXPECT_EQ(-1, osfile.Printf("%s", strLong.c_str()));
    EXPECT_EQ("key=0042\n", OsTestReadFile(strFile));
    // The answer is the size that was in force before the call, which lets a caller restore it
    // later.
    EXPECT_EQ(static_cast<int32_t>(OS_FILE_PRINTF_SIZE),
              osfile.SetPrintfSize(2 * OS_FILE_PRINTF_SIZE));
    EXPECT_EQ(static_cast<int32_t>(strLong.size()), osfile.Printf("%s", strLong.c_str()));
    EXPECT_EQ("key=0042\n" + strLong, OsTestReadFile(strFile));
    // Four bytes hold three characters and the terminator: "four" is refused and "abc" goes
    // through.
    EXPECT_EQ(static_cast<int32_t>(2 * OS_FILE_PRINTF_SIZE), osfile.SetPrintfSize(4));
    EXPECT_EQ(-1, osfile.Printf("%s", "four"));
    EXPECT_EQ(3, osfile.Printf("%s", "abc"));
}

// ---- Temporary files --------------------------------------------------------------------------

TEST(File, TemporaryFileIsHeldAloneAndGoesAtClose)
{
    OsTestDir dir;
    const std::string strLock = dir.Join("log.lock");
    {
        // The inner block ends the holder's life before the last check, which makes its destructor
        // do the second close.
        COsFile osfileHolder;
        ASSERT_EQ(OS_STS_SUCCESS, osfileHolder.Open(strLock.c_str(), OS_FILEOPEN_TEMPORARY,
                                                    OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
        EXPECT_TRUE(OsTestExists(strLock));
        COsFile osfile;
        EXPECT_EQ(OS_STS_INUSE, osfile.Open(strLock.c_str(), OS_FILEOPEN_EXISTING,
                                            OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
        // Asking for full sharing does not help: the holder shares with nobody, and that decides.
        EXPECT_EQ(OS_STS_INUSE, osfile.Open(strLock.c_str(), OS_FILEOPEN_ALWAYS, OS_FILEACCESS_READ,
                                            OS_FILESHARE_READWRITE));
        EXPECT_EQ(OS_STS_SUCCESS, osfileHolder.Close());
        EXPECT_FALSE(OsTestExists(strLock));
        // The same object that was refused twice now answers OS_STS_NOFILE, because the holder's
        // close took the file away.
        EXPECT_EQ(OS_STS_NOFILE, osfile.Open(strLock.c_str(), OS_FILEOPEN_EXISTING,
                                             OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
        // The destructor closes as well.
        ASSERT_EQ(OS_STS_SUCCESS, osfileHolder.Open(strLock.c_str(), OS_FILEOPEN_TEMPORARY,
                                                    OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    }
    EXPECT_FALSE(OsTestExists(strLock));
}

// The close deletes the name only while it still names the file that was opened.
TEST(File, TemporaryCloseLeavesAFileThatTookItsName)
{
    OsTestDir dir;
    const std::string strName = dir.Join("t");
    const std::string strOther = dir.Join("other");
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(strName.c_str(), OS_FILEOPEN_TEMPORARY,
                                          OS_FILEACCESS_WRITE, OS_FILESHARE_NONE));
    OsTestFileWrite(strOther, "other");
    std::error_code ec;
    // On systems that allow it, the rename puts another file under the open file's name. The error
    // code form returns a refusal as a value instead of throwing, so the test can skip.
    std::filesystem::rename(strOther, strName, ec);
    if (ec)
    {
        GTEST_SKIP() << "the system keeps the name of a file held open alone: " << ec.message();
    }
    // A close that deleted by name alone would remove the file that now stands there, and the read
    // below would not find "other".
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_EQ("other", OsTestReadFile(strName));
}

namespace
{

// This test binary run as a child that holds a file until it is killed (see FileChild.Hold).
class Holder
{
public:
    // The child receives one value such as "temporary|<path>". It splits at the first '|', so the
    // word before it must not contain one, while the path may.
    Holder(const std::string& a_strFile, const std::string& a_strWhat)
        : m_strFile(a_strFile),
          m_child("FileChild.Hold", "OSTEST_FILE_HOLD", a_strWhat + "|" + a_strFile)
    {
    }

    // True once the child holds the file.
    bool Ready() const
    {
        // Waits for the marker and not for the held file itself, because that file appears at the
        // open, before the region is locked. A child that did not start gives false without the
        // wait.
        return m_child.Started() && WaitUntil([&] { return OsTestExists(m_strFile + ".ready"); });
    }
    void Kill() { m_child.Kill(); }

private:
    std::string m_strFile;
    OsTestChild m_child;
};

} // namespace

// Run as a child process by the tests below: holds the file it is given, as a temporary file
// held alone ("temporary") or opened shared with its first 16 bytes locked ("region"), until it
// is killed.
TEST(FileChild, Hold)
{
    const std::string strHold = OsTestEnvValue("OSTEST_FILE_HOLD");
    const size_t sizeBar = strHold.find('|');
    // In an ordinary run of this binary the variable carries no such value, so the test skips
    // itself and holds nothing.
    if (sizeBar == std::string::npos)
    {
        GTEST_SKIP() << "runs as a child of the tests across processes";
    }
    const std::string strFile = strHold.substr(sizeBar + 1);
    const char* szFile = strFile.c_str();
    // Only the exact word "temporary" selects the temporary file; another word leads to the shared
    // open with a region lock.
    const bool bTemporary = strHold.compare(0, sizeBar, "temporary") == 0;
    COsFile osfile;
    // If the open fails, ASSERT returns before the marker is written, so the waiting parent does
    // not mistake the child for a holder.
    ASSERT_EQ(OS_STS_SUCCESS,
              osfile.Open(szFile, bTemporary ? OS_FILEOPEN_TEMPORARY : OS_FILEOPEN_ALWAYS,
                          OS_FILEACCESS_READWRITE,
                          bTemporary ? OS_FILESHARE_NONE : OS_FILESHARE_READWRITE));
    if (!bTemporary)
    {
        ASSERT_EQ(OS_STS_SUCCESS, osfile.Lock(0, 16, 0, "child"));
    }
    // Written last: the parent acts as soon as the marker exists, so the file must be open and the
    // region locked by then.
    OsTestFileWrite(std::string(szFile) + ".ready", "");
    // A child that nobody kills wakes up after this time and ends by itself.
    OsPlatSleepMs(c_lPatienceMs);
}

// The lock file of a running program: a second process is kept out while the holder lives; once
// it is killed, its file is left behind but opens again.
TEST(File, TemporaryFileOfAKilledHolderOpensAgain)
{
    if (OsTestBinary().empty())
    {
        GTEST_SKIP() << "needs OS_TEST_BINARY (set by ctest)";
    }
    OsTestDir dir;
    const std::string strLock = dir.Join("log.lock");
    Holder holder(strLock, "temporary");
    // Without this wait the opens below could run before the child has the file, and would then
    // succeed.
    ASSERT_TRUE(holder.Ready());
    COsFile osfile;
    EXPECT_EQ(OS_STS_INUSE, osfile.Open(strLock.c_str(), OS_FILEOPEN_EXISTING,
                                        OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    // TEMPORARY has to be refused as well, or a second program could take over the lock file of a
    // running one and delete it at its close.
    EXPECT_EQ(OS_STS_INUSE, osfile.Open(strLock.c_str(), OS_FILEOPEN_TEMPORARY,
                                        OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    // The child gets no chance to close its file, so the name stays on disk.
    holder.Kill();
    // EXISTING succeeds only if the file is still there and no longer held, so this one open
    // proves both. It also leaves the file in place for the temporary open that follows.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Open(strLock.c_str(), OS_FILEOPEN_EXISTING,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Open(strLock.c_str(), OS_FILEOPEN_TEMPORARY,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    // Now the file was opened as temporary, so this close removes what the killed holder left
    // behind.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Close());
    EXPECT_FALSE(OsTestExists(strLock));
}

// ---- Region locks -----------------------------------------------------------------------------

namespace
{

// Counts the slots with a size other than zero. Zero can mark a free slot because Lock refuses an
// empty region. The object must have its implementation, which is read directly here.
int32_t SlotsUsed(const COsFile& a_osfile)
{
    int32_t lUsed = 0;
    for (const OsFileLock& oslock : a_osfile.m_posfileimpl->m_aoslock)
    {
        lUsed += oslock.u32Size != 0 ? 1 : 0;
    }
    return lUsed;
}

} // namespace

TEST(File, LockSlots)
{
    OsTestLog log;
    OsTestDir dir;
    COsFile osfile;
    ASSERT_EQ(OS_STS_SUCCESS, osfile.Open(dir.Join("slots").c_str(), OS_FILEOPEN_CREATE,
                                          OS_FILEACCESS_READWRITE, OS_FILESHARE_NONE));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Lock(0, 10, 0, nullptr));
    // Locking a region the object already holds succeeds and takes no second slot, as the count of
    // 1 shows.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Lock(0, 10, 0, nullptr));
    EXPECT_EQ(1, SlotsUsed(osfile));
    // Starts at 1 because the region at 0 already has its slot. The regions 10 to 19, 20 to 29 and
    // so on fill the rest without overlapping.
    for (uint32_t u32 = 1; u32 < OS_FILE_LOCK_SLOTS; ++u32)
    {
        ASSERT_EQ(OS_STS_SUCCESS, osfile.Lock(u32 * 10, 10, 0, nullptr));
    }
    // Far away from the regions held, so the lack of a slot is the only reason to refuse it.
    // 0xFFFFFF00 + 0xFF is 0xFFFFFFFF, which still fits in 32 bits.
    EXPECT_EQ(OS_STS_FAIL, osfile.Lock(0xFFFFFF00u, 0xFF, 0, nullptr));
    EXPECT_TRUE(log.Contains("lock slots are all full..."));
    // Never locked: nothing to do.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Unlock(5, 10));
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Unlock(10, 10));
    // The very lock refused above now fits, since unlocking 10 to 19 gave its slot back.
    EXPECT_EQ(OS_STS_SUCCESS, osfile.Lock(0xFFFFFF00u, 0xFF, 0, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.Lock(0, 0, 0, nullptr));
    EXPECT_EQ(OS_STS_FAIL, osfile.Unlock(0, 0));
    EXPECT_TRUE(log.Contains("a_sizetRegion must be greater than zero..."));
}

// Two opens of one process exclude each other's regions; a test leaves a region as it was.
TEST(File, LocksBetweenTwoOpens)
{
    OsTestDir dir;
    const std::string strFile = dir.Join("regions");
    COsFile osfileA;
    COsFile osfileB;
    for (COsFile* posfile : {&osfileA, &osfileB})
    {
        ASSERT_EQ(OS_STS_SUCCESS, posfile->Open(strFile.c_str(), OS_FILEOPEN_ALWAYS,
                                                OS_FILEACCESS_READWRITE, OS_FILESHARE_READWRITE));
    }
    // The file is never written, so the regions in this test lie past the end of an empty file;
    // locking does not need the bytes to exist.
    ASSERT_EQ(OS_STS_SUCCESS, osfileA.Lock(0, 10, 0, "a"));
    EXPECT_EQ(OS_STS_BUSY, osfileB.Lock(5, 10, 0, "b"));
    // Byte 9 is the last of A's region 0 to 9 and byte 10 the first free one, so these two tests
    // pin the end of the region.
    EXPECT_EQ(OS_STS_BUSY, osfileB.TestLock(9, 1));
    EXPECT_EQ(OS_STS_SUCCESS, osfileB.TestLock(10, 5));
    // Succeeds only if B's test of the same bytes just before left no lock of B's behind.
    EXPECT_EQ(OS_STS_SUCCESS, osfileA.Lock(10, 5, 0, "a"));
    // A's own region stays locked through its test.
    EXPECT_EQ(OS_STS_SUCCESS, osfileA.TestLock(0, 10));
    // Had A's test released the region it tried, B would get byte 0 here.
    EXPECT_EQ(OS_STS_BUSY, osfileB.Lock(0, 1, 0, "b"));
    EXPECT_EQ(OS_STS_SUCCESS, osfileA.Unlock(0, 10));
    EXPECT_EQ(OS_STS_SUCCESS, osfileB.Lock(0, 1, 0, "b"));
    // The close releases A's remaining region, and its slots with it: after opening again, A
    // does not believe it holds what B now holds.
    EXPECT_EQ(OS_STS_SUCCESS, osfileA.Close());
    EXPECT_EQ(OS_STS_SUCCESS, osfileB.Lock(10, 5, 0, "b"));
    ASSERT_EQ(OS_STS_SUCCESS, osfileA.Open(strFile.c_str(), OS_FILEOPEN_EXISTING,
                                           OS_FILEACCESS_READWRITE, OS_FILESHARE_READWRITE));
    EXPECT_EQ(0, SlotsUsed(osfileA));
    // A slot left over from the first open would make this look like a repeated lock and answer
    // success. The lock has to reach the system and meet B's.
    EXPECT_EQ(OS_STS_BUSY, osfileA.Lock(10, 5, 0, "a"));
    // An open for reading only locks too, keeping out the writers' locks.
    COsFile osfileRead;
    ASSERT_EQ(OS_STS_SUCCESS, osfileRead.Open(strFile.c_str(), OS_FILEOPEN_EXISTING,
                                              OS_FILEACCESS_READ, OS_FILESHARE_READWRITE));
    EXPECT_EQ(OS_STS_SUCCESS, osfileRead.Lock(100, 10, 0, "r"));
    // Byte 105 lies inside the reader's region 100 to 109.
    EXPECT_EQ(OS_STS_BUSY, osfileA.Lock(105, 1, 0, "a"));
}
