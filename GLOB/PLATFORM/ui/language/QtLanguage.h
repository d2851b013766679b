#pragma once

#include "PLATFORM/Export.h"

#include <string>

namespace plat {

// Qt's own texts (standard buttons, file and print dialogs) and its number and
// date formats in the program's language, given by its key ("GR", "UK", "FR",
// "ES", "IT", "NL", "SF", "HU"). False when Qt has no translation for it: its
// texts stay English then, the locale is set all the same. Call once the
// application object exists.
ZEB_EXPORT bool UseQtLanguage(const std::string& languageKey);

}  // namespace plat
