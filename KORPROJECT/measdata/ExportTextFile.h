#pragma once

#include "PLATFORM/files/File.h"

#include <string>
#include <string_view>

// A text file of an export or dump, written through a buffer, each "\n" as
// CR LF. The bytes are written as given (Windows-1252). It is written under a
// hidden temporary name beside the file and renamed to the file's name (replacing
// one that exists) by Close, so a killed or failed export never leaves a cut
// file under that name; Open removes the temporary files of killed exports
// beside it. Failures throw CFileException naming the file.
class ExportTextFile {
public:
    ExportTextFile() = default;
    // Without Close the export failed: the temporary file goes.
    ~ExportTextFile();
    ExportTextFile(const ExportTextFile&) = delete;
    ExportTextFile& operator=(const ExportTextFile&) = delete;

    void Open(const std::string& path);
    bool IsOpen() const { return m_file.IsOpen(); }
    void Write(std::string_view text);
    // Writes what the buffer holds, closes the file and gives it its name; on
    // a failure the temporary file goes.
    void Close();

private:
    void Flush();
    void Discard();
    [[noreturn]] void Fail(const CFileException& error);

    CFile m_file;
    std::string m_path;
    std::string m_tempPath;
    std::string m_buffer;
};
