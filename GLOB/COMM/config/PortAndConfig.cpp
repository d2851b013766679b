/*
 * Splits NAME(config) at the first '(' and the first ')' that is not escaped, then removes the
 * escapes; text after that ')' is ignored.
 */
#include "COMM/config/EscapedText.h"
#include "COMM/config/PropertyMap.h"
#include "WVS/regexp/RegExp.h"
#include "WVS/regexp/RegExpLog.h"

namespace {

// Everything before the first '(' and everything after it; a backslash
// belongs to the name like any other character.
const char* const kNameAndRest = "^([^(]*)\\((.*)$";

}  // namespace

void ParsePortAndConfig(const char* text, std::string& name, std::string& config)
{
    name.clear();
    config.clear();
    CRegExpEx expression(kNameAndRest);
    if (!text)
        return;
    if (!expression.Match(text)) {
        LogMatchError(expression, "ParsePortAndConfig");
        return;
    }
    name = expression[1];
    const std::string rest = expression[2];

    std::string escaped;
    size_t pos = 0;
    // With rest a\)b) the ')' at 2 follows a backslash and is kept; the one at 4 ends the config,
    // giving a)b. Without such an end the whole rest is taken.
    for (;;) {
        const size_t close = rest.find(')', pos);
        escaped.append(rest, pos, close == std::string::npos ? std::string::npos : close - pos);
        if (close == std::string::npos || !comm::EndsInEscape(escaped))
            break;
        escaped += ')';
        pos = close + 1;
    }
    config = comm::Unescape(escaped, ")");
}
