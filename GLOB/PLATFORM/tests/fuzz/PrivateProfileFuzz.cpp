// The INI layer on a file of the input's bytes: every section and key is
// read in each form, then a key is written and must read back, and a key and
// a section are removed.

#include "PLATFORM/profile/PrivateProfile.h"

#include "PLATFORM/testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Enough names to cover a seed; a file of thousands of keys says no more.
constexpr size_t kMaxNames = 64;

void ReadEverything(const std::string& file)
{
    const std::vector<std::string> sections = plat::GetPrivateProfileSectionNames(file);
    for (size_t s = 0; s < sections.size() && s < kMaxNames; ++s) {
        const std::vector<std::string> keys = plat::GetPrivateProfileKeyNames(sections[s], file);
        for (size_t k = 0; k < keys.size() && k < kMaxNames; ++k) {
            const std::string value = plat::GetPrivateProfileString(sections[s], keys[k], "", file);
            char buffer[8];
            const uint32_t n = plat::GetPrivateProfileString(sections[s], keys[k], "", buffer, sizeof buffer, file);
            if (n >= sizeof buffer || value.compare(0, n, buffer, n) != 0)
                __builtin_trap();
            plat::GetPrivateProfileInt(sections[s], keys[k], -1, file);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::testing::TempDir folder;
    const std::string file =
        folder.Write("fuzz.ini", std::string(reinterpret_cast<const char*>(data), size));
    ReadEverything(file);

    const std::vector<std::string> sections = plat::GetPrivateProfileSectionNames(file);
    const std::string section = sections.empty() ? "New" : sections.front();
    if (plat::WritePrivateProfileString(section, "FuzzKey", "v", file) &&
        plat::GetPrivateProfileString(section, "fuzzkey", "", file) != "v")
        __builtin_trap();
    const std::vector<std::string> keys = plat::GetPrivateProfileKeyNames(section, file);
    if (!keys.empty())
        plat::DeletePrivateProfileKey(section, keys.front(), file);
    plat::DeletePrivateProfileSection(section, file);
    ReadEverything(file);
    return 0;
}
