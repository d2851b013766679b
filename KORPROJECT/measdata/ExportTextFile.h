#pragma once

#include "PLATFORM/files/File.h"

#include <string>
#include <string_view>

// A text file of an export or dump: created (replacing one that exists),
// written through a buffer, each "\n" as CR LF. The bytes are written as
// given (Windows-1252). Failures throw CFileException.
class ExportTextFile {
public:
    ExportTextFile() = default;
    ~ExportTextFile();
    ExportTextFile(const ExportTextFile&) = delete;
    ExportTextFile& operator=(const ExportTextFile&) = delete;

    void Open(const std::string& path);
    bool IsOpen() const { return m_file.IsOpen(); }
    void Write(std::string_view text);
    // Writes what the buffer holds and closes the file.
    void Close();

private:
    void Flush();

    CFile m_file;
    std::string m_buffer;
};
