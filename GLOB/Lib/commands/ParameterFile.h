#pragma once

#include "PLATFORM/files/File.h"

#include <functional>
#include <string>

// A parameter text on its way between a device and a recorder: a new file
// "Kor..." in the temporary folder, removed when its owner goes, on every path.
namespace korqdev {

inline constexpr uint32_t kParameterFileUnreadable = 0x10A;

class ParameterFile {
public:
    ParameterFile();
    ~ParameterFile();
    ParameterFile(const ParameterFile&) = delete;
    ParameterFile& operator=(const ParameterFile&) = delete;

    // Whether the file was made.
    bool Made() const { return !m_Path.empty(); }
    // The file, open for reading and writing, with its path.
    CFile& File() { return m_File; }

    // Replaces the contents by the bytes and goes back to the start; false on failure.
    bool Write(const std::string& bytes);
    // Opens the file by its path anew (a writer may have replaced it) and
    // reads it whole; false when it cannot be opened or read.
    bool ReadBack(std::string& bytes);

private:
    std::string m_Path;
    CFile m_File;
};

// Replaces a file's contents by the bytes and goes back to its start; false on failure.
bool WriteWhole(CFile& file, const std::string& bytes);
// A file read whole by its path (a writer may have replaced it); false when
// it cannot be opened or read.
bool ReadWhole(const std::string& path, std::string& bytes);

// A text the device model writes, read back whole.
uint32_t MadeText(const std::function<uint32_t(CFile&)>& make, std::string& bytes);
// Hands the device model a text through a file of its own.
uint32_t TakeText(const std::function<uint32_t(CFile&)>& read, const std::string& bytes);

}  // namespace korqdev
