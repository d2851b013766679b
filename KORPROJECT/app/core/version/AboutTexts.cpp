/*
 * Finds the texts for one user-interface language by turning a translation of the record into a
 * block name and querying that block value by value, while the version comes from the record's
 * fixed fields and needs no translation.
 */
#include "KORPROJECT/app/core/version/AboutTexts.h"

namespace korproject {

std::optional<uint16_t> VersionLanguageOf(const std::string& languageKey)
{
    if (languageKey == "GR") return 0x0407;
    if (languageKey == "UK") return 0x0809;
    if (languageKey == "FR") return 0x040C;
    if (languageKey == "ES") return 0x040A;
    return std::nullopt;
}

AboutTexts ReadAboutTexts(const VersionRecord* record, const std::string& languageKey)
{
    AboutTexts texts;
    if (!record) return texts;
    texts.version = VersionText(record);
    if (record->translations.empty()) return texts;
    // The first translation is the fallback. With a list of 0x0407 and 0x0809, "FR" asks for
    // 0x040C, matches nothing and leaves the block at "040704e4".
    std::string block = BlockName(record->translations.front());
    if (const auto wanted = VersionLanguageOf(languageKey)) {
        for (const VersionTranslation& translation : record->translations) {
            if (translation.language == *wanted) {
                block = BlockName(translation);
                break;
            }
        }
    }
    // A missing block or value turns into an empty string here.
    const auto text = [&](const char* name) { return QueryVersionText(*record, block, name).value_or(""); };
    texts.company = text("CompanyName");
    texts.fileDescription = text("FileDescription");
    texts.copyright = text("LegalCopyright");
    texts.productName = text("ProductName");
    return texts;
}

}  // namespace korproject
