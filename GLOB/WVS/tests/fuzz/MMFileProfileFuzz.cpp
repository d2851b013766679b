// The mapped-file INI reader on a file of the input's bytes: values looked
// up and lines read, from the mapped file and from a memory buffer of the
// same bytes, which must agree. The section and key come from the input's
// first line ("section=key"), a few fixed ones from the test fixtures too.

#include "WVS/mmfile/MMFile.h"

#include "PLATFORM/testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Lookup(CMMFile& file, const std::string& section, const std::string& key, uint32_t size)
{
    std::vector<char> buffer(size + 1, '#');
    const uint32_t n = file.GetProfileString(section.c_str(), key.c_str(), " 'dflt' ", buffer.data(), size);
    if (size == 0)
        return {};
    if (n >= size || buffer[n] != '\0' || std::strlen(buffer.data()) != n)
        __builtin_trap();
    return std::string(buffer.data(), n);
}

std::vector<std::string> Lines(CMMFile& file, uint32_t length)
{
    std::vector<std::string> lines;
    uint64_t consumed = 0;
    bool atEnd = false;
    while (!atEnd) {
        std::string line;
        consumed += file.ReadLn(line, atEnd);
        lines.push_back(line);
        if (consumed > length || lines.size() > size_t(length) + 1)
            __builtin_trap();
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::testing::TempDir folder;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = folder.Write("profile.ini", text);

    std::vector<std::pair<std::string, std::string>> names{{"17", "GR"}, {"18", "uk"}};
    const std::string first = text.substr(0, text.find('\n'));
    const size_t eq = first.find('=');
    if (eq != std::string::npos)
        names.emplace_back(first.substr(0, eq), first.substr(eq + 1));
    const uint32_t smallSize = size ? data[0] % 8 : 0;

    CMMFile file(path.c_str(), CFile::modeRead);
    // Exactly the bytes, so over-reads are caught; a null buffer is refused.
    std::vector<char> copy(text.begin(), text.end());
    char none = 0;
    CMMFile buffer(copy.empty() ? static_cast<void*>(&none) : copy.data(), uint32_t(copy.size()));
    for (const auto& [section, key] : names) {
        for (uint32_t bufferSize : {smallSize, uint32_t(512)}) {
            if (Lookup(file, section, key, bufferSize) != Lookup(buffer, section, key, bufferSize))
                __builtin_trap();
        }
    }
    if (Lines(file, uint32_t(size)) != Lines(buffer, uint32_t(size)))
        __builtin_trap();
    return 0;
}
