// The error-text files: the input's bytes as a component's text file and,
// scrambled as the tool writes it, as the combined file; a fresh registry
// looks codes up in each.

#include "WVS/errors/Components.h"
#include "WVS/errors/ErrTextKey.h"
#include "WVS/errors/ErrTextRegistry.h"

#include "PLATFORM/testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace zebutil;

void LookUp(const std::string& folder)
{
    ErrTextRegistry registry;
    registry.Startup(folder.c_str());
    for (uint16_t number : {0, 17, 18}) {
        for (LanguageID language : {LangDefault, LangGR, LangUK, LangHU}) {
            const std::string text = registry.Text(MakeResultCode(CompCommSerial, number), language);
            if (text.empty() || text.size() > 511)
                __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::testing::TempDir componentFolder;
    static plat::testing::TempDir combinedFolder;
    std::string text(reinterpret_cast<const char*>(data), size);

    componentFolder.Write(CompIDToFN(CompCommSerial), text);
    LookUp(componentFolder.Path());

    ApplyErrTextKey(reinterpret_cast<uint8_t*>(text.data()), text.size());
    combinedFolder.Write("ZebErrTexts.Bin", text);
    LookUp(combinedFolder.Path());
    return 0;
}
