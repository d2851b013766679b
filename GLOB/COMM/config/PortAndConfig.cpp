#include "COMM/config/EscapedText.h"
#include "COMM/config/PropertyMap.h"
#include "WVS/regexp/RegExp.h"

namespace {

// Everything before the first '(' and everything after it.
const char* const kNameAndRest = "^([^\\(]*)\\((.*)$";

// A ')' is escaped when an odd run of backslashes stands before it.
bool EndsWithOddBackslashes(const std::string& text)
{
    size_t run = 0;
    while (run < text.size() && text[text.size() - 1 - run] == '\\')
        ++run;
    return run % 2 == 1;
}

}  // namespace

void ParsePortAndConfig(const char* text, std::string& name, std::string& config)
{
    name.clear();
    config.clear();
    CRegExpEx expression(kNameAndRest);
    if (!text || !expression.Match(text))
        return;
    name = expression[1];
    const std::string rest = expression[2];

    std::string escaped;
    size_t pos = 0;
    for (;;) {
        const size_t close = rest.find(')', pos);
        escaped.append(rest, pos, close == std::string::npos ? std::string::npos : close - pos);
        if (close == std::string::npos || !EndsWithOddBackslashes(escaped))
            break;
        escaped += ')';
        pos = close + 1;
    }
    config = comm::Unescape(escaped, ")");
}
