/*
 * Gives one file interface to two sources: an open descriptor, served by CFile, and a read-only
 * memory buffer with its own position. Most methods first ask which mode holds; in buffer mode,
 * calls that would change the content are refused. MapIt and UnMapIt share one counted view of the
 * file, and the mapping constructor feeds that view into buffer mode. Copying, line reading and
 * profile lookup build on these basics.
 */
#include "WVS/mmfile/MMFile.h"

#include "PLATFORM/files/FileSnapshot.h"
#include "PLATFORM/files/MemoryMap.h"
#include "PLATFORM/files/TempFile.h"
#include "PLATFORM/text/Ascii.h"
#include "WVS/log/Log.h"
#include "WVS/mmfile/ProfileScan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {
constexpr unsigned kLineBlock = 1024;   // ReadLn reads this much at a time
constexpr unsigned kCopyBlock = 32768;  // CopyFromFile copies in blocks of this size
// INI text is small; a lookup does not read a bigger file into memory.
constexpr uint64_t kMaxProfileText = 64 << 20;

plat::ViewProtection ProtectionFor(uint32_t access)
{
    // The value is compared as a whole, so a combination of access flags ends in the read-write
    // case.
    if (access == FILE_MAP_COPY)
        return plat::ViewProtection::writeCopy;
    if (access == FILE_MAP_READ)
        return plat::ViewProtection::readOnly;
    return plat::ViewProtection::readWrite;
}
}  // namespace

CMMFile::CMMFile() = default;

CMMFile::CMMFile(int hFile) : CFile(hFile) {}

CMMFile::CMMFile(const char* path, unsigned flags) : CFile(path, flags), m_bReadOnly(ReadOnlyFlags(flags)) {}

CMMFile::CMMFile(void* buffer, uint32_t length)
{
    if (!buffer)
        throw CFileException(CFileException::generic, -1);
    // Only the pointer is kept, so the caller's memory must outlive its use here.
    EnterBufferMode(buffer, length);
    m_bReadOnly = true;
}

CMMFile::CMMFile(const char* path, unsigned flags, uint32_t access, void*& view, bool deferMapping)
    : CFile(path, flags), m_bReadOnly(ReadOnlyFlags(flags))
{
    view = nullptr;
    if (deferMapping)
        return;
    unsigned length = 0;
    // When nothing could be mapped, for instance because the file is empty, the object stays in
    // file mode and reads go through the descriptor.
    MapIt(access, view, &length);
    if (view)
        EnterBufferMode(view, length);
}

CMMFile::~CMMFile()
{
    LeaveBufferMode();
    ReleaseView();
}

void CMMFile::InitMMFStuff()
{
    m_bReadOnly = false;
    m_view = nullptr;
    m_viewLength = 0;
    m_mapCount = 0;
    LeaveBufferMode();
}

bool CMMFile::ReadOnlyFlags(unsigned flags) { return !(flags & (modeWrite | modeReadWrite)); }

void CMMFile::EnterBufferMode(const void* data, uint32_t length)
{
    m_buffer = static_cast<const uint8_t*>(data);
    m_bufferLength = length;
    m_bufferPos = 0;
}

void CMMFile::LeaveBufferMode()
{
    m_buffer = nullptr;
    m_bufferLength = 0;
    m_bufferPos = 0;
}

void CMMFile::ReleaseView()
{
    plat::UnmapView(m_view, m_viewLength);
    m_view = nullptr;
    m_viewLength = 0;
    m_mapCount = 0;
}

uint32_t CMMFile::GetPosition() const { return InBufferMode() ? m_bufferPos : CFile::GetPosition(); }

uint32_t CMMFile::GetLength() const { return InBufferMode() ? m_bufferLength : CFile::GetLength(); }

std::string CMMFile::GetFileName() const { return InBufferMode() ? std::string() : CFile::GetFileName(); }

std::string CMMFile::GetFileTitle() const { return InBufferMode() ? std::string() : CFile::GetFileTitle(); }

std::string CMMFile::GetFilePath() const { return InBufferMode() ? std::string() : CFile::GetFilePath(); }

bool CMMFile::Open(const char* path, unsigned flags, CFileException* error)
{
    if (InBufferMode()) {
        if (error) {
            error->m_cause = CFileException::generic;
            error->m_lOsError = 0;
            error->m_strFileName.clear();
        }
        return false;
    }
    if (!CFile::Open(path, flags, error))
        return false;
    // Set only after a successful open, so a failed one leaves the earlier state.
    m_bReadOnly = ReadOnlyFlags(flags);
    return true;
}

// In memory-buffer mode every origin, also the end, adds the offset to it;
// the result must lie within the buffer.
uint32_t CMMFile::Seek(int32_t offset, unsigned from)
{
    if (!InBufferMode())
        return CFile::Seek(offset, from);
    // With 100 bytes, Seek(-10, end) gives 90, and Seek(1, end) throws. An unknown origin becomes
    // -1 and is refused whatever the offset. The sum is 64-bit, so a large position plus an offset
    // cannot overflow.
    const int64_t origin = from == begin ? 0 : from == current ? m_bufferPos : from == end ? m_bufferLength : -1;
    const int64_t target = origin + offset;
    if (origin < 0 || target < 0 || target > int64_t(m_bufferLength))
        throw CFileException(CFileException::badSeek, -1);
    m_bufferPos = uint32_t(target);
    return m_bufferPos;
}

void CMMFile::SetLength(uint32_t length)
{
    if (InBufferMode())
        throw CNotSupportedException();
    CFile::SetLength(length);
}

unsigned CMMFile::Read(void* buffer, unsigned count)
{
    if (!InBufferMode())
        return CFile::Read(buffer, count);
    // The position never passes the length, so the subtraction cannot wrap. At position 90 of 100
    // a request for 32 yields 10 bytes, and at the end it yields 0.
    const unsigned n = std::min(count, m_bufferLength - m_bufferPos);
    std::memcpy(buffer, m_buffer + m_bufferPos, n);
    m_bufferPos += n;
    return n;
}

unsigned CMMFile::Read(void* buffer, unsigned count, bool& complete)
{
    const unsigned n = Read(buffer, count);
    complete = n == count;
    return n;
}

unsigned CMMFile::Read(void* buffer, unsigned count, int& complete)
{
    bool done = false;
    const unsigned n = Read(buffer, count, done);
    complete = done;
    return n;
}

void CMMFile::Write(const void* buffer, unsigned count)
{
    if (InBufferMode())
        throw CNotSupportedException();
    CFile::Write(buffer, count);
}

void CMMFile::Flush()
{
    if (!InBufferMode())
        CFile::Flush();
}

void CMMFile::Close()
{
    // In buffer mode this ends only that mode. A view made by the mapping constructor is still
    // held afterwards, until the next Close or the destructor releases it.
    if (InBufferMode()) {
        LeaveBufferMode();
        return;
    }
    // The view must go first, because InitMMFStuff clears the pointer without unmapping.
    ReleaseView();
    InitMMFStuff();
    CFile::Close();
}

void CMMFile::MapIt(uint32_t access, void*& view, unsigned* length)
{
    view = nullptr;
    unsigned ignored = 0;
    unsigned& mappedLength = length ? *length : ignored;
    mappedLength = 0;

    if (InBufferMode()) {
        // The buffer is handed out for reading only; other kinds of access get null and length 0.
        // No count is kept, and UnMapIt ignores this mode too.
        if (access == FILE_MAP_READ) {
            view = const_cast<uint8_t*>(m_buffer);
            mappedLength = m_bufferLength;
        }
        return;
    }
    // Later callers get the existing view with the protection chosen by the first call, and each
    // raises the count that UnMapIt lowers.
    if (m_view) {
        // The mapped length, not the file's present one: the view ends there.
        view = m_view;
        mappedLength = m_viewLength;
        ++m_mapCount;
        return;
    }
    if (!IsOpen())
        return;
    if (!m_bReadOnly) {
        // A failed flush does not stop the mapping, which then shows what the file holds.
        try {
            Flush();
        } catch (const CFileException&) {
        }
    }

    const plat::ViewProtection protection = ProtectionFor(access);
    const int64_t size = plat::FileSize(m_hFile);
    // A mapping of length zero is not possible, so an empty file gives a null view without a log
    // line.
    if (size == 0)
        return;
    if (size < 0 || size > int64_t(UINT32_MAX) || !plat::DescriptorAllows(m_hFile, protection)) {
        zebutil::LogMsgLn("CMMFile::MapIt: CreateFileMapping gescheitert");
        return;
    }
    void* mapped = plat::MapView(m_hFile, size_t(size), protection);
    if (!mapped) {
        zebutil::LogMsgLn("CMMFile::MapIt: MapViewOfFile gescheitert");
        return;
    }
    m_view = mapped;
    m_viewLength = uint32_t(size);
    m_mapCount = 1;
    view = m_view;
    mappedLength = m_viewLength;
}

void CMMFile::UnMapIt()
{
    if (InBufferMode() || !m_view)
        return;
    // After two MapIt calls the first UnMapIt lowers the count to 1 and keeps the view; the second
    // releases it, and pointers into it become invalid.
    if (--m_mapCount <= 0)
        ReleaseView();
}

bool CMMFile::CreateTempFile(const char* prefix)
{
    if (InBufferMode() || IsOpen())
        return false;
    std::string path;
    const int fd = plat::CreateTempFile(prefix, path);
    if (fd < 0)
        return false;
    Adopt(fd, path);
    m_bReadOnly = false;
    return true;
}

int CMMFile::AddBlock(const void* data, unsigned count)
{
    if (InBufferMode())
        return 0;
    // CopyBlocksFrom relies on success here: a 65536-byte source fills two blocks, and its third
    // read delivers 0 bytes.
    if (count == 0)
        return 1;
    try {
        SeekToEnd();
        Write(data, count);
        return 1;
    } catch (const CFileException&) {
        return 0;
    }
}

int CMMFile::CopyFromFile(CFile& source)
{
    if (InBufferMode())
        return 0;
    if (!source.IsOpen()) {
        zebutil::LogMsgLn("CMMFile::CopyFromFile - Source File Not Open");
        return 0;
    }
    try {
        return CopyBlocksFrom(source);
    } catch (const CFileException& e) {
        zebutil::LogMsgLn("CMMFile::CopyFromFile - copy failed (cause %d, OS error %d, %s)", e.m_cause,
                          int(e.m_lOsError), e.m_strFileName.c_str());
    } catch (const CNotSupportedException&) {
        zebutil::LogMsgLn("CMMFile::CopyFromFile - copy failed (not supported)");
    }
    return 0;
}

int CMMFile::CopyBlocksFrom(CFile& source)
{
    // Taken before the source is rewound, so that a completed copy can put it back.
    const uint32_t position = source.GetPosition();
    if (!IsOpen() && !CreateTempFile("PQ_")) {
        zebutil::LogMsgLn("CMMFile::CopyFromFile - CreateTempFile failed");
        return 0;
    }
    source.SeekToBegin();
    SeekToBegin();
    // AddBlock appends at the end, so without this the copy would land behind the old content.
    SetLength(0);
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const unsigned n = source.Read(block.data(), kCopyBlock);
        if (!AddBlock(block.data(), n)) {
            zebutil::LogMsgLn("CMMFile::CopyFromFile - WriteFile failed");
            return 0;
        }
        if (n < kCopyBlock)
            break;
    }
    source.Seek(int32_t(position), begin);
    return 1;
}

// Only the bytes actually read count: what lies behind a short read is not
// part of the file.
unsigned CMMFile::ReadLn(std::string& line, bool& atEnd)
{
    line.clear();
    atEnd = false;
    char block[kLineBlock];
    // Reads ahead one block and later seeks back over what the line did not use. From "\nab\ncd"
    // the first call returns "ab", consumes 3 bytes and goes back 3; the next skips the line end
    // and returns "cd" with atEnd set.
    const unsigned read = Read(block, kLineBlock);
    const bool full = read == kLineBlock;

    unsigned start = 0;
    // Line ends are skipped in front of a line, not behind it, so blank lines are not reported.
    while (start < read && plat::IsLineEnd(block[start]))
        ++start;
    unsigned consumed;
    if (start == read) {
        // A full block of nothing but line ends gives an empty line without atEnd, so callers must
        // test the flag, not the text.
        atEnd = !full;
        consumed = read;
    } else if (block[start] == '\0') {
        atEnd = true;
        consumed = start + 1;
    } else {
        unsigned end = start;
        while (end < read && block[end] && !plat::IsLineEnd(block[end]))
            ++end;
        line.assign(block + start, end - start);
        // A line longer than the block comes in pieces: 1500 characters arrive as 1024 and then
        // 476. If the file ends exactly with a full block, the following call returns an empty
        // line and sets atEnd.
        atEnd = end == read && !full;
        consumed = end;
    }
    if (read > consumed)
        Seek(-int32_t(read - consumed), current);
    return consumed;
}

// An open file is read afresh for each lookup instead of through a view:
// another program may have shrunk it, and the view would fault behind the
// new end. Only a caller's buffer is scanned where it lies.
uint32_t CMMFile::GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                   uint32_t size)
{
    std::optional<std::string> found;
    // The descriptor is tested first, so a file opened by the mapping constructor is also read
    // afresh although buffer mode is on.
    if (IsOpen()) {
        if (const std::optional<std::string> text = plat::ReadFileSnapshot(m_hFile, kMaxProfileText))
            found = zebutil::FindProfileValue(*text, section, key);
        else
            zebutil::LogSysErr("CMMFile::GetProfileString - ReadFile failed");
    } else if (InBufferMode()) {
        found = zebutil::FindProfileValue({reinterpret_cast<const char*>(m_buffer), m_bufferLength}, section, key);
    }

    // The default passes through the same unquoting as a found value, and a null default counts as
    // empty text.
    const std::string value = zebutil::UnquoteProfileValue(found ? *found : defaultValue ? defaultValue : "");
    if (!buffer || size == 0)
        return 0;
    // One byte is kept for the terminator: a 10-character value and a size of 8 copy 7 characters
    // and return 7.
    const uint32_t n = std::min<uint32_t>(uint32_t(value.size()), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}
