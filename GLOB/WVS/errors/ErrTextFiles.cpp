/*
 * Finds one value by section and key in error-text data. The file form loads the whole file and
 * passes it to the buffer form, which parses it as a memory file; a failed read or a standard
 * exception becomes an empty string, so the caller can try its next source.
 */
#include "WVS/errors/ErrTextFiles.h"

#include "PLATFORM/files/WholeFile.h"
#include "WVS/mmfile/MMFile.h"

#include <exception>

namespace zebutil {

std::string ReadErrTextFile(const std::string& path, const std::string& section, const char* key)
{
    std::string text;
    if (plat::ReadWholeFile(path, text, kMaxErrTextFileSize) != plat::FileRead::Ok)
        return {};  // an unreadable file gives no text; the lookup goes on
    return ReadErrTextBuffer(text, section, key);
}

std::string ReadErrTextBuffer(const std::string& text, const std::string& section, const char* key)
{
    constexpr uint32_t kValueSize = 512;
    try {
        CMMFile file(const_cast<void*>(static_cast<const void*>(text.data())), static_cast<uint32_t>(text.size()));
        char value[kValueSize] = "";
        file.GetProfileString(section.c_str(), key, "", value, sizeof value);
        return value;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace zebutil
