#include "KORPROJECT/measdata/ExportTextFile.h"

namespace {
constexpr size_t kBufferSize = 65536;
}  // namespace

ExportTextFile::~ExportTextFile()
{
    try {
        Close();
    } catch (const CFileException&) {
        // Only an export that already failed ends without Close.
    }
}

void ExportTextFile::Open(const std::string& path)
{
    CFileException error;
    if (!m_file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite, &error))
        throw error;
    m_buffer.clear();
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
    if (!m_buffer.empty())
        m_file.Write(m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
    m_buffer.clear();
}

void ExportTextFile::Close()
{
    if (!m_file.IsOpen())
        return;
    try {
        Flush();
    } catch (const CFileException&) {
        m_buffer.clear();
        m_file.Close();
        throw;
    }
    m_file.Close();
}
