/*
 * Gathers text in a buffer, passes it to a temporary file in blocks and renames that file at the
 * end. A non-empty m_tempPath means there is a temporary file to remove, so it is emptied once the
 * rename has succeeded. Failures while writing or closing go through Fail, which discards the file
 * before it throws.
 */
#include "KORPROJECT/measdata/ExportTextFile.h"

#include "PLATFORM/profile/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace {
constexpr size_t kBufferSize = 65536;

CFileException FromErrno(const std::string& path)
{
    const int error = errno;
    return CFileException(CFileException::OsErrorToCause(error), error, path);
}
}  // namespace

ExportTextFile::~ExportTextFile()
{
    Discard();
}

void ExportTextFile::Open(const std::string& path)
{
    Discard();
    // What exports killed half-way left there goes first.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    plat::RemoveOrphanedTempFiles(folder.empty() ? "." : folder);
    // The rename would replace even a write-protected file, so the target itself is checked first.
    const int fd = plat::IsWritableOrMissing(path) ? plat::CreateSiblingTempFile(path, m_tempPath) : -1;
    if (fd < 0) {
        const CFileException error = FromErrno(path);
        m_tempPath.clear();  // not ours
        throw error;
    }
    m_path = path;
    m_file.m_hFile = fd;
    m_file.m_bCloseOnDelete = true;
    m_file.m_strFileName = path;
    m_buffer.clear();
    // The size is tested after a whole character: at 65535 bytes a "\n" brings the buffer to
    // 65537.
    m_buffer.reserve(kBufferSize + 2);
}

void ExportTextFile::Write(std::string_view text)
{
    for (const char c : text) {
        if (c == '\n')
            m_buffer.push_back('\r');
        m_buffer.push_back(c);
        if (m_buffer.size() >= kBufferSize)
            Flush();
    }
}

void ExportTextFile::Flush()
{
    try {
        if (!m_buffer.empty())
            m_file.Write(m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
    } catch (const CFileException& error) {
        Fail(error);
    }
    m_buffer.clear();
}

void ExportTextFile::Close()
{
    if (!m_file.IsOpen())
        return;
    Flush();
    try {
        m_file.Flush();  // on disk before it takes the name
        m_file.Close();
    } catch (const CFileException& error) {
        Fail(error);
    }
    // FromErrno takes errno before Fail runs Discard, whose calls could change it.
    if (std::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        Fail(FromErrno(m_path));
    m_tempPath.clear();
}

void ExportTextFile::Fail(const CFileException& error)
{
    Discard();
    // The error is thrown anew with the target's path, so that the message names the file the user
    // knows.
    throw CFileException(error.m_cause, error.m_lOsError, m_path);
}

void ExportTextFile::Discard()
{
    m_buffer.clear();
    if (m_file.IsOpen()) {
        try {
            m_file.Close();
        } catch (const CFileException&) {
            // The file goes anyway.
        }
    }
    if (!m_tempPath.empty())
        std::remove(m_tempPath.c_str());
    m_tempPath.clear();
}
