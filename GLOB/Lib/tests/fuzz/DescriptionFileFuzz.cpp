// The configuration description text read from outside bytes: the first byte
// chooses the section, the rest is the file. The reader must end and give
// only whole lines of the input, each ended by CR LF.

#include "Lib/components/DescriptionFile.h"

#include "PLATFORM/testing/TempDir.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::testing::TempDir folder;
    static const char* const kFormats[] = {"[%s_DEVICE]", "[%s_BASICS]", "[%s_CONTINUOUS]",
                                           "[%s_EVENT]"};
    if (size < 1)
        return 0;
    const std::string header =
        korqdev::SectionHeader(kFormats[data[0] % 4], data[0] & 4 ? "UK" : "GR");
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string text = korqdev::ReadDescription(folder.Write("KorQDev.txt", bytes), header);
    const size_t lineEnds = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (text.size() > bytes.size() + lineEnds + 2)
        __builtin_trap();  // only input lines, each with at most a CR added
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r')
            __builtin_trap();
    if (!text.empty() && text.compare(text.size() - 2, 2, "\r\n") != 0)
        __builtin_trap();
    return 0;
}
