// A language table of the input's bytes is read and set, and every format
// of the built-in table is filled with its own arguments from whatever text
// the lookup hands back: a text that reads other arguments would crash here.

#include "PLATFORM/resources/LanguageResources.h"
#include "PLATFORM/resources/LanguageTableFile.h"
#include "PLATFORM/text/CFormat.h"

#include "PLATFORM/testing/TempDir.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr const char* kModule = "FuzzTable";

enum : uint32_t { kRange = 1, kBaudrate, kPassword, kCount, kPlain, kLine };

std::string Fill(uint32_t id, ...)
{
    const std::string format = plat::FindResourceString(kModule, id).value_or(std::string());
    va_list args;
    va_start(args, id);
    std::string text = plat::VFormatCLimited(256, format.c_str(), args);
    va_end(args);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::testing::TempDir folder;
    plat::RegisterResourceModule(kModule, {{{kRange, "Bereich %6.3f und %6.3f %s"},
                                            {kBaudrate, "Baudrate\t:\t%d"},
                                            {kPassword, "Kennwort\t:\t%s"},
                                            {kCount, "%ld von %lu, %c"},
                                            {kPlain, "Fertig"},
                                            {kLine, "%d: %s"}},
                                           {},
                                           {}});
    const std::string path =
        folder.Write("FuzzTableUK.lng", std::string(reinterpret_cast<const char*>(data), size));
    std::optional<plat::LanguageTableFile> file = plat::ReadLanguageTable(path);
    if (!file)
        __builtin_trap();  // the file is there
    plat::SetLanguageTable(kModule, std::move(file->tables), [](uint32_t) {});
    Fill(kRange, 1.5, 2.5, "V");
    Fill(kBaudrate, 9600);
    Fill(kPassword, "geheim");
    Fill(kCount, 3L, 7UL, 'x');
    Fill(kPlain);
    Fill(kLine, 17, "Zeile");
    return 0;
}
