#include "WVS/errors/ErrTextFiles.h"

#include "WVS/mmfile/MMFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <exception>

namespace zebutil {
namespace {

constexpr uint32_t kValueSize = 512;

std::string Value(CMMFile& file, const std::string& section, const char* key)
{
    char value[kValueSize] = "";
    file.GetProfileString(section.c_str(), key, "", value, sizeof value);
    return value;
}

}  // namespace

std::string ReadErrTextFile(const std::string& path, const std::string& section, const char* key)
{
    try {
        CMMFile file;
        if (!file.Open(path.c_str(), CFile::modeRead))
            return {};
        return Value(file, section, key);
    } catch (const std::exception&) {
        return {};  // an unreadable file gives no text; the lookup goes on
    }
}

std::string ReadErrTextBuffer(const std::string& text, const std::string& section, const char* key)
{
    try {
        CMMFile file(const_cast<void*>(static_cast<const void*>(text.data())), static_cast<uint32_t>(text.size()));
        return Value(file, section, key);
    } catch (const std::exception&) {
        return {};
    }
}

bool FileOpens(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char block[32768];
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0)
        bytes.append(block, static_cast<size_t>(n));
    close(fd);
    return n == 0;
}

}  // namespace zebutil
