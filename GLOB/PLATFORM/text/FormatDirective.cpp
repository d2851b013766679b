/*
 * Parses the text behind a printf "%" into a FormatDirective, in the fixed order position, flags,
 * width, precision, length, conversion letter. The helpers take a pointer into the text and return
 * the one behind what they consumed, so each stage starts where the last one stopped.
 * HasPositionalDirective runs the same parser over a whole format by way of
 * ForEachFormatDirective.
 */
#include "PLATFORM/text/FormatDirective.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of digits as a number, held at kMaxFormatWidth.
const char* ReadNumber(const char* at, int& number)
{
    number = 0;
    // Capping at every digit keeps the next product at 10 * 1048576 + 9 or less, well inside int;
    // surplus digits are still consumed.
    for (; IsDigit(*at); ++at)
        number = std::min(number * 10 + (*at - '0'), kMaxFormatWidth);
    return at;
}

// "*" with an optional "N$" behind it.
const char* ReadStar(const char* at, int& position)
{
    position = 0;
    if (IsDigit(*at)) {
        int number = 0;
        const char* end = ReadNumber(at, number);
        if (*end == '$') {
            position = number;
            return end + 1;
        }
    }
    return at;
}

}  // namespace

const char* ReadFormatDirective(const char* at, FormatDirective& directive)
{
    // Digits are a position only with "$" behind them. For "08d" the pointer stays put, so the 0
    // is read again as a flag and the 8 as the width.
    if (IsDigit(*at)) {
        int number = 0;
        const char* end = ReadNumber(at, number);
        if (*end == '$') {
            directive.positional = true;
            directive.position = number;
            at = end + 1;
        }
    }
    // strchr also finds the terminating null, so without the *at test the loop would run past the
    // end of the format.
    while (*at && std::strchr("-+ #0", *at))
        directive.flags += *at++;
    if (*at == '*') {
        directive.widthFromArgument = true;
        at = ReadStar(at + 1, directive.widthPosition);
    } else {
        at = ReadNumber(at, directive.width);
    }
    if (*at == '.') {
        directive.precisionGiven = true;
        if (at[1] == '*') {
            directive.precisionFromArgument = true;
            at = ReadStar(at + 2, directive.precisionPosition);
        } else {
            at = ReadNumber(at + 1, directive.precision);
        }
    }
    while (*at && std::strchr("hlLqjzt", *at))
        directive.length += *at++;
    if (!*at)
        return nullptr;
    directive.conversion = *at++;
    return at;
}

bool HasPositionalDirective(const char* format)
{
    bool found = false;
    ForEachFormatDirective(format, [&](const FormatDirective& directive, bool read) {
        found = read && directive.TakesByPosition();
        return read && !found;
    });
    return found;
}

}  // namespace plat
