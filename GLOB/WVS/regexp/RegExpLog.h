#pragma once

#include "PLATFORM/Export.h"

class CRegExp;

// For callers that match outside input: after a failed Match, logs the reason
// when there is one beyond "no match" (a match that gave up, say), naming the
// caller, so a refused text is never silent.
ZEB_EXPORT void LogMatchError(const CRegExp& expression, const char* caller);
