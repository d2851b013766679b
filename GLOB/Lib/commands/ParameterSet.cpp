/*
 * Scans a parameter text line by line and stops at the first line that sets a key.
 */
#include "Lib/commands/ParameterSet.h"

namespace korqdev {
namespace {

constexpr const char* kBlanks = " \t";

bool IsKeyLine(const std::string& line)
{
    const size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string::npos || line[start] == ';' || line[start] == '[')
        return false;
    const size_t equals = line.find('=', start);
    return equals != std::string::npos && equals > start;  // a key before the "="
}

}  // namespace

bool HoldsParameters(const std::string& text)
{
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (IsKeyLine(text.substr(start, end - start)))
            return true;
        // With "\r\n" the next round starts at the "\n" and sees an empty line, which IsKeyLine
        // turns down.
        start = end + 1;
    }
    return false;
}

}  // namespace korqdev
