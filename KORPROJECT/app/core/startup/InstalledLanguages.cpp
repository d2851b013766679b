/*
 * Fills the profile's language list from the tables that lie beside the program. The known
 * languages are tried in table order, and those that Installed confirms get consecutive numbers.
 */
#include "KORPROJECT/app/core/startup/InstalledLanguages.h"

#include "KORPROJECT/app/core/dialogs/LanguageEntry.h"
#include "KORPROJECT/app/core/startup/ProgramFiles.h"
#include "PLATFORM/files/WholeFile.h"
#include "PLATFORM/profile/AppProfile.h"

namespace korproject {

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kCount = "LanguageCount";
constexpr const char* kBuiltIn = "GR";

struct KnownLanguage {
    const char* code;
    const char* name;  // in its own language, Windows-1252
};

// The literal is split after \xE7 because the "a" that follows would be read as a further hex
// digit.
constexpr KnownLanguage kKnownLanguages[] = {
    {"GR", "Deutsch"}, {"UK", "English"},    {"FR", "Fran\xE7" "ais"}, {"ES", "Espa\xF1ol"},
    {"IT", "Italiano"}, {"NL", "Nederlands"}, {"SF", "Suomi"},          {"HU", "Magyar"},
};

bool Installed(const std::string& programPath, const std::string& code)
{
    if (code == kBuiltIn) return true;
    const std::string base = LanguageBase(programPath, code);
    // An unknown program path gives an empty base; without the check a file named ".lng" in the
    // current folder would count.
    return !base.empty() && plat::RegularFileOpens(base + ".lng");
}

}  // namespace

void OfferInstalledLanguages(const std::string& programPath)
{
    // Read as text, so a stored "0" also counts as present.
    if (!plat::GetProfileString(kSettings, kCount, "").empty()) return;
    int32_t count = 0;
    for (const KnownLanguage& language : kKnownLanguages) {
        if (!Installed(programPath, language.code)) continue;
        plat::WriteProfileString(kSettings, LanguageEntryKey(++count), std::string(language.code) + "," + language.name);
    }
    // Written after the entries, so a run that breaks off earlier leaves no count and the next
    // start fills the list again.
    plat::WriteProfileInt(kSettings, kCount, count);
}

}  // namespace korproject
