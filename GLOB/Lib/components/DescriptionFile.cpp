/*
 * Finds the passage of a plain text file that belongs to one page and one language. A container
 * name picks a header format, the language code completes it to a header line, and the reader
 * collects the text under that line. A name without a section gives an empty format, which stays
 * empty through the next step and makes the reader return without opening the file.
 */
#include "Lib/components/DescriptionFile.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/files/WholeFile.h"
#include "PLATFORM/system/ModulePath.h"

namespace korqdev {
namespace {

// A description text is a few pages; anything far larger is not one.
constexpr size_t kMaxDescriptionBytes = 4 * 1024 * 1024;

}  // namespace

std::string DescriptionFilePath()
{
    // The function passes its own address, so the folder is that of the module holding this code
    // and not that of the host program.
    return plat::ModuleDir(reinterpret_cast<const void*>(&DescriptionFilePath)) + "/KorQDev.txt";
}

std::string ContainerSectionFormat(const std::string& containerName)
{
    const std::pair<uint32_t, const char*> sections[] = {
        {kStrDevice, kDeviceSection},
        {kStrBasics, "[%s_BASICS]"},
        {kStrContinuous, "[%s_CONTINUOUS]"},
        {kStrEvent, "[%s_EVENT]"},
    };
    for (const auto& [name, format] : sections)
        if (containerName == LoadResString(name))
            return format;
    return {};
}

std::string SectionHeader(const std::string& format, const std::string& language)
{
    std::string header = format;
    const size_t at = header.find("%s");
    if (at != std::string::npos)
        header.replace(at, 2, language);
    return header;
}

std::string ReadDescription(const std::string& file, const std::string& header)
{
    std::string bytes;
    if (header.empty() ||
        plat::ReadWholeFile(file, bytes, kMaxDescriptionBytes) != plat::FileRead::Ok)
        return {};
    std::string text;
    bool inside = false;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        // The CR has to go before the header comparison; otherwise "[GR_DEVICE]\r" in a CRLF file
        // would not equal "[GR_DEVICE]".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inside = line == header;
            continue;
        }
        if (inside)
            text += line + "\r\n";
    }
    return text;
}

}  // namespace korqdev
