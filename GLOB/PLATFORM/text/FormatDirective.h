#pragma once

#include <cstring>
#include <string>

namespace plat {

// Widths and precisions past this are taken as this: it keeps the digit loops
// from overflowing and a formatted line from taking seconds.
constexpr int kMaxFormatWidth = 1 << 20;

// One printf directive as the project's formatter reads it, "%" to the
// conversion letter. The format check reads directives with the same parser,
// so it accepts exactly what the formatter takes.
struct FormatDirective {
    int position = 0;  // "%N$": N (0 stays an error); none: 0 and not positional
    bool positional = false;
    std::string flags;  // of "-+ #0"
    bool widthFromArgument = false;
    int widthPosition = 0;  // "*N$": N
    int width = 0;
    bool precisionGiven = false;
    bool precisionFromArgument = false;
    int precisionPosition = 0;
    int precision = 0;
    std::string length;  // of "hlLqjzt"
    char conversion = 0;

    // Whether the directive or one of its "*" takes an argument by position.
    bool TakesByPosition() const { return positional || widthPosition > 0 || precisionPosition > 0; }
};

// Reads a directive after its "%". Null when the format ends before the
// conversion letter.
const char* ReadFormatDirective(const char* at, FormatDirective& directive);

// Whether some directive of the format takes its argument by position.
bool HasPositionalDirective(const char* format);

// Calls visit(directive, read) for each directive of format in order, "%%"
// skipped; read is false for one that cannot be read, and the walk ends
// there. The walk ends too when visit returns false.
template <class Visit>
void ForEachFormatDirective(const char* format, Visit visit)
{
    for (const char* at = std::strchr(format, '%'); at; at = std::strchr(at, '%')) {
        ++at;
        if (*at == '%') {
            ++at;
            continue;
        }
        FormatDirective directive;
        const char* next = ReadFormatDirective(at, directive);
        if (!visit(directive, next != nullptr) || !next)
            return;
        at = next;
    }
}

}  // namespace plat
