/*
 * Carries parameter texts to and from the device model, which works on a CFile, by way of a
 * temporary file. MadeText lets the model write and then reads the result back by path; TakeText
 * writes the bytes first and then lets the model read them. In both, the ParameterFile on the
 * stack removes the file on return.
 */
#include "Lib/commands/ParameterFile.h"

#include "PLATFORM/files/FileException.h"
#include "PLATFORM/files/TempFile.h"
#include "WVS/log/Log.h"

#include <filesystem>

namespace korqdev {
namespace {

constexpr unsigned kReadBlock = 4096;

}  // namespace

ParameterFile::ParameterFile()
{
    std::string path;
    const int fd = plat::CreateTempFile("Kor", path);
    if (fd < 0) {
        zebutil::LogErr("ParameterFile: no temporary file");
        return;
    }
    // Set only once the file exists: Made() tests the path, so after a failed creation writing,
    // reading back and cleaning up do nothing.
    m_Path = path;
    m_File.m_hFile = fd;
    m_File.m_bCloseOnDelete = true;
    m_File.SetFilePath(path.c_str());
}

ParameterFile::~ParameterFile()
{
    if (!Made())
        return;
    // An exception leaving the destructor would end the program, so a failed close is only logged
    // and the removal reports through an error code.
    try {
        m_File.Close();
    } catch (const CFileException&) {
        zebutil::LogErr("ParameterFile: closing failed");
    }
    std::error_code ignored;
    std::filesystem::remove(m_Path, ignored);
}

bool ParameterFile::Write(const std::string& bytes) { return Made() && WriteWhole(m_File, bytes); }

bool ParameterFile::ReadBack(std::string& bytes) { return Made() && ReadWhole(m_Path, bytes); }

bool WriteWhole(CFile& file, const std::string& bytes)
{
    try {
        file.SetLength(0);
        file.SeekToBegin();
        file.Write(bytes.data(), unsigned(bytes.size()));
        file.Flush();
        // A reader given this same handle, as in TakeText, must begin at the text and not at its
        // end.
        file.SeekToBegin();
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

bool ReadWhole(const std::string& path, std::string& bytes)
{
    try {
        CFile file;
        if (!file.Open(path.c_str(), CFile::modeRead))
            return false;
        std::string read;
        char block[kReadBlock];
        for (unsigned n; (n = file.Read(block, kReadBlock)) > 0;)
            read.append(block, n);
        file.Close();
        // Handed over only after the whole read, so a failure halfway leaves the caller's bytes as
        // they were.
        bytes = std::move(read);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

uint32_t MadeText(const std::function<uint32_t(CFile&)>& make, std::string& bytes)
{
    ParameterFile file;
    if (!file.Made())
        return kParameterFileUnreadable;
    const uint32_t made = make(file.File());
    if (made != 0)
        return made;
    return file.ReadBack(bytes) ? 0 : kParameterFileUnreadable;
}

uint32_t TakeText(const std::function<uint32_t(CFile&)>& read, const std::string& bytes)
{
    ParameterFile file;
    if (!file.Write(bytes))
        return kParameterFileUnreadable;
    return read(file.File());
}

}  // namespace korqdev
