// The file object: opening with the layer's modes and sharing, reads and writes, the position,
// formatted writes through a print buffer, byte-region locks and the file's times.
#define OS_LOG_MODULE "os_cosfile.cpp"

#include "os_cosfile.h"

#include <cstring>

#include "os_cosfileimpl.h"
#include "os_coslog.h"
#include "os_cosmem.h"
#include "os_cosstring.h"
#include "os_costime.h"
#include "os_plat.h"

// A COsFile owns one COsFileImpl, which keeps the handle, the stored name, the print buffer and
// the table of held regions. Open fills in the handle, the calls that touch the file refuse to run
// until it has, and Close puts the object back in its closed state so it can be opened again.
// Printf passes through Vprintf to Write, and TestLock is built from Lock and Unlock. Open and
// SetFilePointer64 cast the public enum values straight to the platform's types, so these asserts
// stop the build if the two sets of numbers drift apart.
static_assert(static_cast<int32_t>(OS_FILEOPEN_DIRECTORY) == OS_PLATFILEMODE_DIRECTORY &&
                  static_cast<int32_t>(OS_FILEOPEN_TEMPORARY) == OS_PLATFILEMODE_TEMPORARY &&
                  static_cast<int32_t>(OS_FILEOPEN_CREATE) == OS_PLATFILEMODE_CREATE,
              "the open modes pass to the platform layer as they are");
// Open tests the access value against OS_FILEACCESS_NONE as the highest one allowed, so the
// position of that value matters as well as its match with the platform's.
static_assert(static_cast<int32_t>(OS_FILEACCESS_NONE) == OS_PLATFILEACCESS_NONE &&
                  static_cast<int32_t>(OS_FILEACCESS_READWRITE) == OS_PLATFILEACCESS_READWRITE,
              "the access values pass to the platform layer as they are");
static_assert(static_cast<int32_t>(OS_FILESHARE_NONE) == OS_PLATFILESHARE_NONE &&
                  static_cast<int32_t>(OS_FILESHARE_READWRITE) == OS_PLATFILESHARE_READWRITE,
              "the share values pass to the platform layer as they are");
static_assert(static_cast<int32_t>(OS_FILEPOINTER_BEGIN) == OS_PLATSEEK_BEGIN &&
                  static_cast<int32_t>(OS_FILEPOINTER_END) == OS_PLATSEEK_END,
              "the origins pass to the platform layer as they are");

namespace
{

// Time between two attempts of a lock, and the least budget.
constexpr int32_t c_lLockStepMs = 100;

// Shared by the methods that find no implementation object. It only logs; the caller still has to
// return its own failure value.
void OsFileReportNull()
{
    OSLOG(OS_LOGFLAG_ASSERT, "m_posfileimpl is null...");
}

void OsFileReportClosed()
{
    OSLOG(OS_LOGFLAG_ERROR, "Need to open a file first...");
}

// The handle alone decides whether the file is open. It dereferences the pointer, so a null
// implementation has to be ruled out before the call.
bool OsFileIsOpen(const COsFileImpl* a_pimpl)
{
    return a_pimpl->m_hFile != OS_PLATFILE_INVALID;
}

// Valid values run from 1 up to the given last one, so 0 and negative values are refused. A new
// enum value added after the current last one is rejected until the callers pass the new end of
// the range.
template <typename E> bool OsFileInRange(E a_e, int32_t a_lLast)
{
    return static_cast<int32_t>(a_e) >= 1 && static_cast<int32_t>(a_e) <= a_lLast;
}

// Turns the platform's open result into a layer status. A result without a case of its own becomes
// OS_STS_FAIL, so a new platform result needs a case here if callers are to tell it apart.
EOSSTS OsFileOpenStatus(EOSPLATOPEN a_eosplatopen)
{
    switch (a_eosplatopen)
    {
    case OS_PLATOPEN_DONE:
        return OS_STS_SUCCESS;
    case OS_PLATOPEN_NOFILE:
        return OS_STS_NOFILE;
    case OS_PLATOPEN_DENIED:
        return OS_STS_ACCESSDENIED;
    case OS_PLATOPEN_INUSE:
        return OS_STS_INUSE;
    case OS_PLATOPEN_CANNOTMAKE:
        return OS_STS_CREATEFAILED;
    default:
        return OS_STS_FAIL;
    }
}

// The print buffer comes from the memory manager, or from the heap while there is none.
char* OsFilePrintfAlloc(COsFileImpl* a_pimpl)
{
    // Remembers which manager supplies the buffer, null standing for the heap. OsFilePrintfFree
    // relies on this to hand the buffer back to where it came from, even if s_posmem has changed
    // in between.
    a_pimpl->m_posmemPrintf = s_posmem;
    // The size is read at this moment only. A later change of m_u32PrintfSize does not resize the
    // buffer, which is why SetPrintfSize has to free it.
    void* pv = s_posmem != nullptr ? s_posmem->OsMemAlloc(a_pimpl->m_u32PrintfSize, OS_LOG_MODULE,
                                                          __LINE__, OS_LOGFLAG_VIRTUAL, 1, "printf")
                                   : OsPlatMemHeapAlloc(a_pimpl->m_u32PrintfSize);
    return static_cast<char*>(pv);
}

// A buffer of a memory manager that has gone since is left to it: only that manager knew it.
void OsFilePrintfFree(COsFileImpl* a_pimpl)
{
    if (a_pimpl->m_pszPrintf == nullptr)
    {
        return;
    }
    // Heap memory is recognised by the recorded null manager, not by the present s_posmem: a
    // manager that appeared after the allocation must not be given a heap block.
    if (a_pimpl->m_posmemPrintf == nullptr)
    {
        OsPlatMemHeapFree(a_pimpl->m_pszPrintf);
    }
    else if (a_pimpl->m_posmemPrintf == s_posmem)
    {
        s_posmem->OsMemFree(a_pimpl->m_pszPrintf, OS_LOG_MODULE, __LINE__, OS_LOGFLAG_VIRTUAL, 1);
    }
    // Clearing the pointer makes a second call harmless and tells Vprintf to allocate again on its
    // next use.
    a_pimpl->m_pszPrintf = nullptr;
    a_pimpl->m_posmemPrintf = nullptr;
}

// The slot that holds exactly this region, or -1.
int32_t OsFileFindLock(const COsFileImpl* a_pimpl, uint32_t a_u32Offset, uint32_t a_u32Size)
{
    // Only an exact match of offset and size counts. With {100, 50} held, a search for 100 and 50
    // finds its slot, while 100 and 20 gives -1 although the bytes overlap. Free slots hold {0,
    // 0}, so searching for 0 and 0 returns the first free one.
    for (int32_t l = 0; l < OS_FILE_LOCK_SLOTS; ++l)
    {
        const OsFileLock& oslock = a_pimpl->m_aoslock[l];
        if (oslock.u32Size == a_u32Size && oslock.u32Offset == a_u32Offset)
        {
            return l;
        }
    }
    return -1;
}

// Checks what every region operation needs: the implementation, an open file, a region.
EOSSTS OsFileCheckRegion(const COsFileImpl* a_pimpl, uint32_t a_u32Size)
{
    // The pointer is used without a test, so callers must rule out null first, as Lock and Unlock
    // do.
    if (!OsFileIsOpen(a_pimpl))
    {
        OsFileReportClosed();
        return OS_STS_FAIL;
    }
    // Size 0 is the mark of a free slot in the lock table. A region of that size could not be told
    // from an empty slot, so it is refused before the table is touched.
    if (a_u32Size == 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_sizetRegion must be greater than zero...");
        return OS_STS_FAIL;
    }
    return OS_STS_SUCCESS;
}

} // namespace

COsFile::COsFile() : m_posfileimpl(OSMEMNEW(COsFileImpl)) {}

// Closes before deleting, so that the handle, a temporary file and the print buffer are dealt with
// while the implementation still exists. The status of Close is dropped here; a caller that must
// know whether its data was kept calls Close itself and checks the result.
COsFile::~COsFile()
{
    if (m_posfileimpl == nullptr)
    {
        return;
    }
    Close();
    OSMEMDELETE(m_posfileimpl);
}

// Checks all arguments before touching any state, then opens into a local handle and stores it
// only on success. After a failure the object is still closed and can be used for another attempt,
// but the stored name may already have changed.
EOSSTS COsFile::Open(const char* a_szFilename, EOSFILEOPEN a_eosfileopen,
                     EOSFILEACCESS a_eosfileaccess, EOSFILESHARE a_eosfileshare)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (a_szFilename == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szFilename is null...");
        return OS_STS_BADARG;
    }
    if (!OsFileInRange(a_eosfileopen, OS_FILEOPEN_DIRECTORY))
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_eosfileopen is bad...");
        return OS_STS_BADARG;
    }
    if (!OsFileInRange(a_eosfileaccess, OS_FILEACCESS_NONE))
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_eosfileaccess is bad...");
        return OS_STS_BADARG;
    }
    if (!OsFileInRange(a_eosfileshare, OS_FILESHARE_READWRITE))
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_eosfileshare is bad...");
        return OS_STS_BADARG;
    }
    COsFileImpl* pimpl = m_posfileimpl;
    // Opening again would lose the open handle (and a temporary file's name with it).
    if (OsFileIsOpen(pimpl))
    {
        OSLOG(OS_LOGFLAG_ERROR, "file is already open, close it first...<%s>", pimpl->m_szFilename);
        return OS_STS_FAIL;
    }
    // A name that does not fit is refused whole, never opened in shortened form.
    if (std::strlen(a_szFilename) >= static_cast<size_t>(OS_PATH_SIZE))
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szFilename is too long...%u",
              static_cast<uint32_t>(std::strlen(a_szFilename)));
        pimpl->m_szFilename[0] = '\0';
        return OS_STS_BADARG;
    }
    // Clears the last error so that the value logged after a failed open is not left over from an
    // earlier call.
    OsPlatSetLastError(0);
    // The separators are normalized in the object's own copy, so the caller's string stays as it
    // is. This copy is the name that is opened, logged, deleted for a temporary file and returned
    // by GetName.
    SStrCpy(pimpl->m_szFilename, OS_PATH_SIZE, a_szFilename);
    OsFilePathNormalize(pimpl->m_szFilename, OS_PATH_SEP);
    OSPLATFILE hFile = OS_PLATFILE_INVALID;
    const EOSSTS eossts = OsFileOpenStatus(
        OsPlatFileOpen(pimpl->m_szFilename, static_cast<EOSPLATFILEMODE>(a_eosfileopen),
                       static_cast<EOSPLATFILEACCESS>(a_eosfileaccess),
                       static_cast<EOSPLATFILESHARE>(a_eosfileshare), &hFile));
    if (eossts != OS_STS_SUCCESS)
    {
        OSLOGDEBUG(OS_LOGFLAG_DEBUG, "open failed...%d %d %d %d %d <%s>", eossts,
                   OsPlatGetLastError(), a_eosfileopen, a_eosfileaccess, a_eosfileshare,
                   pimpl->m_szFilename);
        // The returned status carries the reason, so no last error is left behind for later code
        // to mistake for its own.
        OsPlatSetLastError(0);
        return eossts;
    }
    // Handle and delete flag are set together, and only here, so the flag can be true only for a
    // file that was opened as temporary.
    pimpl->m_hFile = hFile;
    pimpl->m_bDeleteOnClose = a_eosfileopen == OS_FILEOPEN_TEMPORARY;
    return OS_STS_SUCCESS;
}

// May be called on a closed file or without an implementation, and then reports success. The
// printf size is not reset, so it carries over to the next file opened with this object.
EOSSTS COsFile::Close()
{
    COsFileImpl* pimpl = m_posfileimpl;
    if (pimpl == nullptr)
    {
        return OS_STS_SUCCESS;
    }
    EOSSTS eossts = OS_STS_SUCCESS;
    if (OsFileIsOpen(pimpl))
    {
        // The name goes while the file is still held, so no other open takes it in between.
        if (pimpl->m_bDeleteOnClose && !OsPlatFileDeleteIfSame(pimpl->m_hFile, pimpl->m_szFilename))
        {
            OSLOG(OS_LOGFLAG_ERROR, "deleting the temporary file failed...%d <%s>",
                  OsPlatGetLastError(), pimpl->m_szFilename);
        }
        // A close that fails may have lost written data.
        if (!OsPlatFileClose(pimpl->m_hFile))
        {
            OSLOG(OS_LOGFLAG_ERROR, "closing the file failed...%d <%s>", OsPlatGetLastError(),
                  pimpl->m_szFilename);
            eossts = OS_STS_FAIL;
        }
        // The handle is dropped even when the close failed, so it is never passed to the platform
        // a second time and the object can open another file.
        pimpl->m_hFile = OS_PLATFILE_INVALID;
        pimpl->m_bDeleteOnClose = false;
        // The close released every region lock of the file.
        std::memset(pimpl->m_aoslock, 0, sizeof(pimpl->m_aoslock));
    }
    OsFilePrintfFree(pimpl);
    return eossts;
}

bool COsFile::IsOpen()
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return false;
    }
    return OsFileIsOpen(m_posfileimpl);
}

// With an implementation present, the count is zeroed before the other checks, so it is valid
// after a refused call too. A null buffer is refused even for zero bytes. A closed file gives
// OS_STS_BADARG here, whereas Lock, GetName and the time methods give OS_STS_FAIL.
EOSSTS COsFile::Read(void* a_pBuffer, uint32_t a_u32Bytes, uint32_t* a_pu32Read)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (a_pu32Read != nullptr)
    {
        *a_pu32Read = 0;
    }
    if (a_pBuffer == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_pBuffer is NULL...");
        return OS_STS_BADARG;
    }
    if (!OsFileIsOpen(m_posfileimpl))
    {
        OsFileReportClosed();
        return OS_STS_BADARG;
    }
    size_t sizeRead = 0;
    const bool bRead = OsPlatFileRead(m_posfileimpl->m_hFile, a_pBuffer, a_u32Bytes, &sizeRead);
    // The count is handed over before the result is judged, so after a failed read the caller
    // still sees what the platform reported as read.
    if (a_pu32Read != nullptr)
    {
        *a_pu32Read = static_cast<uint32_t>(sizeRead);
    }
    return bRead ? OS_STS_SUCCESS : OS_STS_FAIL;
}

// Follows the same rules as Read for the count, a null buffer and a closed file. After a failure
// the count tells how much the platform reported as written, so part of the data may already be in
// the file.
EOSSTS COsFile::Write(const void* a_pBuffer, uint32_t a_u32Bytes, uint32_t* a_pu32Written)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (a_pu32Written != nullptr)
    {
        *a_pu32Written = 0;
    }
    if (a_pBuffer == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_pBuffer is NULL...");
        return OS_STS_BADARG;
    }
    if (!OsFileIsOpen(m_posfileimpl))
    {
        OsFileReportClosed();
        return OS_STS_BADARG;
    }
    size_t sizeWritten = 0;
    const bool bWritten =
        OsPlatFileWriteAll(m_posfileimpl->m_hFile, a_pBuffer, a_u32Bytes, &sizeWritten);
    if (a_pu32Written != nullptr)
    {
        *a_pu32Written = static_cast<uint32_t>(sizeWritten);
    }
    return bWritten ? OS_STS_SUCCESS : OS_STS_FAIL;
}

// Wraps the arguments in a va_list for Vprintf and returns its result: the number of bytes
// written, or -1.
int32_t COsFile::Printf(const char* a_szFormat, ...)
{
    if (a_szFormat == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szFormat is null...");
        return -1;
    }
    va_list valist;
    va_start(valist, a_szFormat);
    const int32_t lWritten = Vprintf(a_szFormat, valist);
    va_end(valist);
    return lWritten;
}

// Formats the whole text into the print buffer first and then sends it through Write in one call.
// The buffer is allocated on first use and kept for later calls until SetPrintfSize or Close frees
// it.
int32_t COsFile::Vprintf(const char* a_szFormat, va_list a_valist)
{
    COsFileImpl* pimpl = m_posfileimpl;
    if (pimpl == nullptr)
    {
        OsFileReportNull();
        return -1;
    }
    if (a_szFormat == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_szFormat is null...");
        return -1;
    }
    // Tested before the allocation, so a closed file never gets a print buffer.
    if (!OsFileIsOpen(pimpl))
    {
        OsFileReportClosed();
        return -1;
    }
    if (pimpl->m_pszPrintf == nullptr)
    {
        pimpl->m_pszPrintf = OsFilePrintfAlloc(pimpl);
        if (pimpl->m_pszPrintf == nullptr)
        {
            OSLOG(OS_LOGFLAG_ASSERT, "OsMemAlloc failed...");
            return -1;
        }
    }
    // Nothing to write, or a text that does not fit the buffer, writes nothing.
    const int iLength =
        SStrVprintf(pimpl->m_pszPrintf, pimpl->m_u32PrintfSize, a_szFormat, a_valist);
    // An empty result counts as a failure too: formatting "%s" with an empty string returns -1,
    // not 0.
    if (iLength <= 0)
    {
        return -1;
    }
    uint32_t u32Written = 0;
    // The upper bound on the count also protects the terminator stored below, which uses the count
    // as its index. When Write fails, -1 is returned even if some bytes reached the file.
    if (Write(pimpl->m_pszPrintf, static_cast<uint32_t>(iLength), &u32Written) != OS_STS_SUCCESS ||
        u32Written == 0 || u32Written > static_cast<uint32_t>(iLength))
    {
        return -1;
    }
    // Ends the buffer after the part that was written: with 12 bytes written, index 12 gets the
    // terminator.
    pimpl->m_pszPrintf[u32Written] = '\0';
    return static_cast<int32_t>(u32Written);
}

// Returns the previous size so a caller can restore it later, or -1 without an implementation.
// Nothing is allocated here, so a size that cannot be had shows up only when the next Vprintf
// fails.
int32_t COsFile::SetPrintfSize(uint32_t a_u32Size)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return -1;
    }
    const uint32_t u32Previous = m_posfileimpl->m_u32PrintfSize;
    m_posfileimpl->m_u32PrintfSize = a_u32Size;
    OsFilePrintfFree(m_posfileimpl);
    return static_cast<int32_t>(u32Previous);
}

// The result is zeroed before the open check, so a closed file yields 0 along with OS_STS_BADARG.
// A null pointer gives OS_STS_FAIL and is logged as an assert.
EOSSTS COsFile::Size64(uint64_t* a_pu64Bytes)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (a_pu64Bytes == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_pu64Bytes is null...");
        return OS_STS_FAIL;
    }
    *a_pu64Bytes = 0;
    if (!OsFileIsOpen(m_posfileimpl))
    {
        OsFileReportClosed();
        return OS_STS_BADARG;
    }
    return OsPlatFileSize(m_posfileimpl->m_hFile, a_pu64Bytes) ? OS_STS_SUCCESS : OS_STS_FAIL;
}

// Gets the size through Size64 and narrows it. The 32-bit result can express up to 4294967295
// bytes; Size64 is the call for larger files.
EOSSTS COsFile::Size(uint32_t* a_psizetBytes)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (a_psizetBytes == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_psizetBytes is null...");
        return OS_STS_FAIL;
    }
    uint64_t u64Bytes = 0;
    const EOSSTS eossts = Size64(&u64Bytes);
    *a_psizetBytes = static_cast<uint32_t>(u64Bytes);
    return eossts;
}

EOSSTS COsFile::GetFilePointer(uint32_t* a_psizetBytes)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (a_psizetBytes == nullptr)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_psizetBytes is NULL...");
        return OS_STS_BADARG;
    }
    *a_psizetBytes = 0;
    if (!OsFileIsOpen(m_posfileimpl))
    {
        OsFileReportClosed();
        return OS_STS_BADARG;
    }
    uint64_t u64Position = 0;
    // Seeking by 0 from the current position moves nothing and is used only to have the position
    // reported.
    const bool bDone = OsPlatFileSeek(m_posfileimpl->m_hFile, 0, OS_PLATSEEK_CURRENT, &u64Position);
    *a_psizetBytes = static_cast<uint32_t>(u64Position);
    return bDone ? OS_STS_SUCCESS : OS_STS_FAIL;
}

// Uses the same zero seek as GetFilePointer but keeps all 64 bits. Its statuses differ: a null
// pointer or a closed file gives OS_STS_FAIL here and OS_STS_BADARG there.
EOSSTS COsFile::GetFilePointer64(uint64_t* a_pu64Bytes)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (a_pu64Bytes == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_pu64Bytes is NULL...");
        return OS_STS_FAIL;
    }
    *a_pu64Bytes = 0;
    if (!OsFileIsOpen(m_posfileimpl))
    {
        OsFileReportClosed();
        return OS_STS_FAIL;
    }
    return OsPlatFileSeek(m_posfileimpl->m_hFile, 0, OS_PLATSEEK_CURRENT, a_pu64Bytes)
               ? OS_STS_SUCCESS
               : OS_STS_FAIL;
}

// The distance is signed and widens without loss, so negative values keep their meaning in the
// 64-bit call, which does all the checking.
EOSSTS COsFile::SetFilePointer(EOSFILEPOINTER a_eosfilepointer, int32_t a_lDistance)
{
    return SetFilePointer64(a_eosfilepointer, a_lDistance);
}

EOSSTS COsFile::SetFilePointer64(EOSFILEPOINTER a_eosfilepointer, int64_t a_i64Distance)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (!OsFileInRange(a_eosfilepointer, OS_FILEPOINTER_END))
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_eosfilepointer is bad...");
        return OS_STS_BADARG;
    }
    if (!OsFileIsOpen(m_posfileimpl))
    {
        OsFileReportClosed();
        return OS_STS_BADARG;
    }
    // A negative distance asks for a place before the origin: -10 from OS_FILEPOINTER_END means
    // ten bytes before the end. The new position is not returned, hence the null; GetFilePointer64
    // reads it back.
    return OsPlatFileSeek(m_posfileimpl->m_hFile, a_i64Distance,
                          static_cast<EOSPLATSEEK>(a_eosfilepointer), nullptr)
               ? OS_STS_SUCCESS
               : OS_STS_FAIL;
}

// Takes no length and passes the platform only the handle, so the caller cannot name the new size
// in this call.
EOSSTS COsFile::Truncate()
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (!OsFileIsOpen(m_posfileimpl))
    {
        OsFileReportClosed();
        return OS_STS_BADARG;
    }
    return OsPlatFileSetEnd(m_posfileimpl->m_hFile) ? OS_STS_SUCCESS : OS_STS_FAIL;
}

EOSSTS COsFile::Flush()
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (!OsFileIsOpen(m_posfileimpl))
    {
        OsFileReportClosed();
        return OS_STS_BADARG;
    }
    return OsPlatFileFlush(m_posfileimpl->m_hFile) ? OS_STS_SUCCESS : OS_STS_FAIL;
}

// Returns the normalized name kept by Open, which can differ from the string the caller passed in.
// It is refused for a closed file, although the old name may still be stored.
EOSSTS COsFile::GetName(char* a_szName, size_t a_sizeName)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (a_szName == nullptr)
    {
        OSLOG(OS_LOGFLAG_ASSERT, "a_szName is null...");
        return OS_STS_FAIL;
    }
    if (!OsFileIsOpen(m_posfileimpl))
    {
        OSLOG(OS_LOGFLAG_ERROR, "file must be open to get the name...");
        return OS_STS_FAIL;
    }
    // A buffer too small for the name is left empty (the copy reports it).
    const uint32_t u32Size =
        a_sizeName > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(a_sizeName);
    SStrCpy(a_szName, u32Size, m_posfileimpl->m_szFilename);
    // The terminator needs a byte of its own: a name of 9 characters succeeds with a size of 10
    // and fails with 9. The test uses the full size_t value, not the one limited for the copy.
    return std::strlen(m_posfileimpl->m_szFilename) < a_sizeName ? OS_STS_SUCCESS : OS_STS_FAIL;
}

// ---- Times ------------------------------------------------------------------------------------

EOSSTS COsFile::GetFileTimes(OsTimeRecord* a_ptimerecordAccessed,
                             OsTimeRecord* a_ptimerecordModified)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (!OsFileIsOpen(m_posfileimpl))
    {
        OsFileReportClosed();
        return OS_STS_FAIL;
    }
    int64_t i64Accessed = 0;
    int64_t i64Modified = 0;
    if (!OsPlatFileGetTimes(m_posfileimpl->m_hFile, &i64Accessed, &i64Modified))
    {
        return OS_STS_FAIL;
    }
    // The two conversions are independent. If one record fails, the other is still filled in and
    // the call as a whole reports OS_STS_FAIL. Either pointer may be null when that time is not
    // wanted.
    EOSSTS eossts = OS_STS_SUCCESS;
    if (a_ptimerecordAccessed != nullptr &&
        OsTimeFromFileTime(a_ptimerecordAccessed, i64Accessed) != OS_STS_SUCCESS)
    {
        eossts = OS_STS_FAIL;
    }
    if (a_ptimerecordModified != nullptr &&
        OsTimeFromFileTime(a_ptimerecordModified, i64Modified) != OS_STS_SUCCESS)
    {
        eossts = OS_STS_FAIL;
    }
    return eossts;
}

// The system keeps no creation time that could be set: the access and write times are set, each
// from its record where one is given, else kept.
EOSSTS COsFile::SetFileTimes(const OsTimeRecord* a_ptimerecordAccessed,
                             const OsTimeRecord* a_ptimerecordModified)
{
    if (m_posfileimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    if (!OsFileIsOpen(m_posfileimpl))
    {
        OsFileReportClosed();
        return OS_STS_FAIL;
    }
    // The platform call sets both times at once, so the present ones are read first and serve as
    // the values for a record that is not given.
    int64_t i64Accessed = 0;
    int64_t i64Modified = 0;
    if (!OsPlatFileGetTimes(m_posfileimpl->m_hFile, &i64Accessed, &i64Modified))
    {
        return OS_STS_FAIL;
    }
    // Both records are converted before anything is set, so a bad one returns with the file's
    // times unchanged, even if the other was good.
    if (a_ptimerecordAccessed != nullptr &&
        OsTimeToFileTime(a_ptimerecordAccessed, &i64Accessed) != OS_STS_SUCCESS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_ptimerecordAccessed is bad...");
        return OS_STS_BADARG;
    }
    if (a_ptimerecordModified != nullptr &&
        OsTimeToFileTime(a_ptimerecordModified, &i64Modified) != OS_STS_SUCCESS)
    {
        OSLOG(OS_LOGFLAG_ERROR, "a_ptimerecordModified is bad...");
        return OS_STS_BADARG;
    }
    return OsPlatFileSetTimes(m_posfileimpl->m_hFile, i64Accessed, i64Modified) ? OS_STS_SUCCESS
                                                                                : OS_STS_FAIL;
}

// ---- Region locks -----------------------------------------------------------------------------

EOSSTS COsFile::Lock(uint32_t a_u32Offset, uint32_t a_sizetRegion, int32_t a_lBudgetMs,
                     const char* a_szName)
{
    COsFileImpl* pimpl = m_posfileimpl;
    if (pimpl == nullptr)
    {
        OsFileReportNull();
        return OS_STS_FAIL;
    }
    const EOSSTS eosstsCheck = OsFileCheckRegion(pimpl, a_sizetRegion);
    if (eosstsCheck != OS_STS_SUCCESS)
    {
        return eosstsCheck;
    }
    // A region already held succeeds without a second platform lock or slot. Locks are therefore
    // not counted: after two calls to Lock for the same region, a single Unlock releases it.
    if (OsFileFindLock(pimpl, a_u32Offset, a_sizetRegion) >= 0)
    {
        return OS_STS_SUCCESS;
    }
    // Searching for offset 0 and size 0 finds a free slot. It is looked up before the platform
    // lock is taken, because a lock without a slot could not be found again by Unlock.
    const int32_t lFree = OsFileFindLock(pimpl, 0, 0);
    if (lFree < 0)
    {
        OSLOG(OS_LOGFLAG_ERROR, "lock slots are all full...");
        return OS_STS_FAIL;
    }
    // ceil(budget / 100) attempts, at least one, 100 ms apart and no pause after the last.
    int32_t lBudgetMs = a_lBudgetMs < c_lLockStepMs ? c_lLockStepMs : a_lBudgetMs;
    // A budget of 250 gives attempts at 250, 150 and 50, so three attempts with two pauses. A
    // budget of 200 gives two attempts, and 0 or a negative value is raised to 100 and gives one
    // attempt with no pause.
    for (;;)
    {
        const EOSPLATLOCK eosplatlock =
            OsPlatFileLockRegion(pimpl->m_hFile, a_u32Offset, a_sizetRegion);
        if (eosplatlock == OS_PLATLOCK_DONE)
        {
            // The slot is filled only once the platform lock is held, so a failed or timed-out
            // attempt leaves the table as it was.
            pimpl->m_aoslock[lFree] = {a_u32Offset, a_sizetRegion};
            return OS_STS_SUCCESS;
        }
        if (eosplatlock == OS_PLATLOCK_FAILED)
        {
            // Not another holder: waiting would not help.
            OSLOG(OS_LOGFLAG_ERROR, "locking the region failed...%d <%s>", OsPlatGetLastError(),
                  pimpl->m_szFilename);
            return OS_STS_FAIL;
        }
        if (lBudgetMs <= c_lLockStepMs)
        {
            break;
        }
        OsTimeSleep(c_lLockStepMs);
        lBudgetMs -= c_lLockStepMs;
    }
    OSLOGDEBUG(OS_LOGFLAG_DEBUG, "File is already locked...<%s>",
               a_szName != nullptr ? a_szName : "(not specified)");
    // OS_STS_BUSY is kept for a region that stayed locked through the whole budget, so callers can
    // tell it from OS_STS_FAIL, where trying again is not the answer.
    return OS_STS_BUSY;
}

// Releases only regions recorded by Lock, with exactly the same offset and size; part of a held
// region cannot be released. A region that is not held counts as success, but a closed file or
// size 0 is still an error.
EOSSTS COsFile::Unlock(uint32_t a_u32Offset, uint32_t a_sizetRegion)
{
    COsFileImpl* pimpl = m_posfileimpl;
    if (pimpl == nullptr)
    {
        return OS_STS_SUCCESS;
    }
    const EOSSTS eosstsCheck = OsFileCheckRegion(pimpl, a_sizetRegion);
    if (eosstsCheck != OS_STS_SUCCESS)
    {
        return eosstsCheck;
    }
    const int32_t lSlot = OsFileFindLock(pimpl, a_u32Offset, a_sizetRegion);
    if (lSlot < 0)
    {
        return OS_STS_SUCCESS;
    }
    OsPlatFileUnlockRegion(pimpl->m_hFile, a_u32Offset, a_sizetRegion);
    // Writing {0, 0} makes the slot free again for the search that Lock does.
    pimpl->m_aoslock[lSlot] = {0, 0};
    return OS_STS_SUCCESS;
}

// A region this object holds already stays locked: the test must not release it.
EOSSTS COsFile::TestLock(uint32_t a_u32Offset, uint32_t a_sizetRegion)
{
    // This has to be determined before Lock runs, since Lock records the region and it would then
    // look held in either case. Size 0 is left out because it would match a free slot.
    const bool bHeld = m_posfileimpl != nullptr && a_sizetRegion != 0 &&
                       OsFileFindLock(m_posfileimpl, a_u32Offset, a_sizetRegion) >= 0;
    // A budget of 0 is raised to one step, which means a single attempt and no sleep. The test
    // also needs a free slot, so with a full table it returns OS_STS_FAIL for a region not already
    // held.
    const EOSSTS eossts = Lock(a_u32Offset, a_sizetRegion, 0, nullptr);
    if (eossts == OS_STS_SUCCESS && !bHeld)
    {
        Unlock(a_u32Offset, a_sizetRegion);
    }
    // Success says the region could be locked at that moment. Unless this object held it before,
    // it is free again by now and another holder may take it, so a caller that needs the region
    // calls Lock.
    return eossts;
}
