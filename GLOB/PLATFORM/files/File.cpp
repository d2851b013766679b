/*
 * Wraps a POSIX descriptor in an object with 32-bit lengths and positions and turns failed system
 * calls into CFileException. Open first closes what is held, then opens the path and hands the
 * descriptor to Adopt, which makes the object its owner until Close gives it up. Read and Write
 * loop over interrupted and partial calls, so callers don't see them. Failures travel through
 * errno to ThrowLastError, so nothing that changes errno may run in between.
 */
#include "PLATFORM/files/File.h"
#include "PLATFORM/files/NoSigPipeWrite.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFile::CFile() = default;

CFile::CFile(int hFile) : m_hFile(hFile) {}

CFile::CFile(const char* path, unsigned flags)
{
    CFileException error;
    if (!Open(path, flags, &error))
        throw error;
}

CFile::~CFile()
{
    // Closes directly rather than through Close, which can throw.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        ::close(m_hFile);
}

void CFile::ThrowLastError(int cause) const
{
    // errno is read first, because copying the file name may change it.
    const int error = errno;
    throw CFileException(cause >= 0 ? cause : CFileException::OsErrorToCause(error), error, m_strFileName);
}

uint32_t CFile::GetPosition() const
{
    const off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0)
        ThrowLastError();
    return uint32_t(pos);
}

std::string CFile::GetFileName() const
{
    const size_t slash = m_strFileName.rfind('/');
    return slash == std::string::npos ? m_strFileName : m_strFileName.substr(slash + 1);
}

std::string CFile::GetFileTitle() const
{
    const std::string name = GetFileName();
    const size_t dot = name.rfind('.');
    // A leading dot starts no extension: ".profile" stays whole, while "a.tar.gz" gives "a.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string CFile::GetFilePath() const { return m_strFileName; }

void CFile::SetFilePath(const char* path) { m_strFileName = path ? path : ""; }

bool CFile::Open(const char* path, unsigned flags, CFileException* error)
{
    // An open object lets go of its file first, so reopening leaks nothing.
    if (IsOpen()) {
        try {
            Close();
        } catch (const CFileException& e) {
            if (error)
                *error = e;
            return false;
        }
    }
    int oflags = O_CLOEXEC;
    // modeRead is 0 and cannot be tested, so reading is what remains when neither write bit is
    // set.
    if (flags & modeReadWrite)
        oflags |= O_RDWR;
    else if (flags & modeWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & modeCreate)
        oflags |= (flags & modeNoTruncate) ? O_CREAT : O_CREAT | O_TRUNC;

    const int fd = path ? ::open(path, oflags, 0666) : -1;
    if (fd < 0) {
        // With a null path open never ran and errno would be stale, so EINVAL is reported.
        const int osError = path ? errno : EINVAL;
        if (error) {
            error->m_cause = CFileException::OsErrorToCause(osError);
            error->m_lOsError = osError;
            error->m_strFileName = path ? path : "";
        }
        return false;
    }
    Adopt(fd, path);
    return true;
}

void CFile::Adopt(int fd, std::string path)
{
    m_hFile = fd;
    m_hSigPipeChecked = hFileNull;
    m_bCloseOnDelete = true;
    m_strFileName = std::move(path);
}

uint32_t CFile::Seek(int32_t offset, unsigned from)
{
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : from == end ? SEEK_END : -1;
    if (whence < 0) {
        errno = EINVAL;
        ThrowLastError(CFileException::badSeek);
    }
    const off_t pos = ::lseek(m_hFile, offset, whence);
    if (pos < 0)
        ThrowLastError(errno == EBADF ? CFileException::invalidFile : CFileException::badSeek);
    return uint32_t(pos);
}

void CFile::SetLength(uint32_t length)
{
    // ftruncate leaves the position alone, so it may lie past the new end; growing the file adds
    // zero bytes.
    if (::ftruncate(m_hFile, off_t(length)) != 0)
        ThrowLastError();
}

uint32_t CFile::GetLength() const
{
    struct stat st{};
    if (::fstat(m_hFile, &st) != 0)
        ThrowLastError();
    // 4294967295 bytes is the longest length reported; one byte more throws instead of wrapping to
    // 0.
    if (st.st_size > off_t(UINT32_MAX)) {
        errno = EOVERFLOW;
        ThrowLastError(CFileException::generic);
    }
    return uint32_t(st.st_size);
}

unsigned CFile::Read(void* buffer, unsigned count)
{
    unsigned done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_hFile, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowLastError();
        if (n == 0)
            break;
        done += unsigned(n);
    }
    return done;
}

void CFile::Write(const void* buffer, unsigned count)
{
    unsigned done = 0;
    while (done < count) {
        const char* from = static_cast<const char*>(buffer) + done;
        const ssize_t n = MayRaiseSigPipe() ? plat::WriteNoSigPipe(m_hFile, from, count - done)
                                            : ::write(m_hFile, from, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno. ENOSPC makes it diskFull, and throwing ends a loop
            // that would otherwise spin.
            if (n == 0)
                errno = ENOSPC;
            ThrowLastError();
        }
        done += unsigned(n);
    }
}

bool CFile::MayRaiseSigPipe()
{
    // Asked once per descriptor: a record file takes one system call a write.
    if (m_hSigPipeChecked != m_hFile) {
        m_bMayRaiseSigPipe = plat::MayRaiseSigPipe(m_hFile);
        m_hSigPipeChecked = m_hFile;
    }
    return m_bMayRaiseSigPipe;
}

void CFile::Flush()
{
    // fsync gives EINVAL for descriptors that cannot be synced, such as pipes; that does not count
    // as a failure.
    if (m_hFile != hFileNull && ::fsync(m_hFile) != 0 && errno != EINVAL)
        ThrowLastError();
}

void CFile::Close()
{
    const int fd = m_hFile;
    // The state is cleared before close runs, so even when this throws the object counts as closed
    // and the destructor cannot close a reused number.
    m_hFile = hFileNull;
    m_hSigPipeChecked = hFileNull;  // the number can come back as another kind
    m_bCloseOnDelete = false;
    std::string name = std::move(m_strFileName);
    m_strFileName.clear();
    // On Linux the descriptor is released even after EINTR, so a retry could close a file another
    // thread has just opened.
    if (fd != hFileNull && ::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        throw CFileException(CFileException::OsErrorToCause(error), error, name);
    }
}
