/*
 * Logs the error text an expression holds, with the caller's name; an empty text logs nothing.
 */
#include "WVS/regexp/RegExpLog.h"

#include "WVS/log/Log.h"
#include "WVS/regexp/RegExp.h"

#include <string>

void LogMatchError(const CRegExp& expression, const char* caller)
{
    const std::string error = expression.GetErrorString();
    if (!error.empty())
        zebutil::LogErr("%s: CRegExp::Match: %s", caller, error.c_str());
}
