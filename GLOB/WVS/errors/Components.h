#pragma once

#include "PLATFORM/Export.h"
#include "WVS/errors/ResultCode.h"

namespace zebutil {

// Name of a predefined component (ids 0 to 19); null for any other id.
const char* PredefinedComponentName(int32_t id);

// Error-text file name of a predefined component; null for any other id.
ZEB_EXPORT const char* CompIDToFN(unsigned short id);

// Key of a language in the error-text files; "UK" outside 1 to 8.
const char* LanguageKey(int32_t language);

// The language of a key ("GR", "UK", ...; case matters), or LangDefault.
LanguageID LanguageOfKey(const char* key);

// The language of the index the remote interfaces send (0 German, 1 French,
// 2 English, 3 Dutch, 4 Italian, 6 Spanish, 7 Finnish, 8 Hungarian); any
// other index, 5 among them, gives the default language.
ZEB_EXPORT LanguageID LanguageOfIndex(int32_t index);

}  // namespace zebutil
