#pragma once

#include <string>

// The languages the language dialog offers are those installed with the
// program: German, whose texts are built in, and each language whose table
// lies beside the program ("<program>UK.lng").
namespace korproject {

// Writes "Settings"/"LanguageCount" and "Language1" ... ("GR,Deutsch") once,
// when the profile holds no count yet; a count that is there (an installer's
// or the user's) stays as it is.
void OfferInstalledLanguages(const std::string& programPath);

}  // namespace korproject
