/*
 * Parses a status text by writing it to a temporary file, reading the listed keys back through the
 * profile reader and deleting the file, so Find later works from memory.
 */
#include "Lib/status/StatusText.h"

#include "PLATFORM/files/File.h"
#include "PLATFORM/files/FileException.h"
#include "PLATFORM/files/TempFile.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "WVS/log/Log.h"

#include <filesystem>

namespace korqdev {

std::string StatusText::ReadAll(CFile& file)
{
    std::string bytes;
    try {
        file.SeekToBegin();
        bytes.resize(file.GetLength());
        // The second resize cuts the buffer to what was really read.
        bytes.resize(file.Read(bytes.data(), unsigned(bytes.size())));
    } catch (const CFileException&) {
        bytes.clear();
    }
    return bytes;
}

StatusText::StatusText(CFile& text) : StatusText(ReadAll(text)) {}

StatusText::StatusText(const std::string& text)
{
    std::string path;
    const int fd = plat::CreateTempFile("Kor", path);
    if (fd < 0) {
        zebutil::LogErr("StatusText: no temporary file");
        // The map stays empty here, so Find gives null for each key.
        return;
    }
    try {
        CFile file(fd);
        file.m_bCloseOnDelete = true;
        file.Write(text.data(), unsigned(text.size()));
        // Closed before the lookups, which open the file by its path.
        file.Close();
        for (const char* key : kStatusKeys)
            m_Values[key] = plat::FindPrivateProfileString(kStatusSection, key, path);
    } catch (const CFileException&) {
        zebutil::LogErr("StatusText: the temporary file could not be written");
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::optional<std::string> StatusText::Find(const std::string& key) const
{
    const auto found = m_Values.find(key);
    // A key outside the list and a listed one without a value both give null.
    return found == m_Values.end() ? std::nullopt : found->second;
}

}  // namespace korqdev
