/*
 * Maps error numbers to static message texts; numbers start at 1, so the text for error n is at
 * index n - 1.
 */
#include "WVS/regexp/RegProgram.h"

namespace regexp {

const char* RegErrorText(int error)
{
    static const char* const texts[] = {
        "NULL argument to regexec",
        "corrupted regexp",
        "regexp corruption",
        "corrupted pointers",
        "internal error: bad call of regrepeat",
        "corrupted opcode",
        "NULL parm to regsub",
        "damaged regexp fed to regsub",
        "damaged match string",
        "NULL argument to regcomp",
        "regexp too big",
        "too many ()",
        "unterminated ()",
        "unmatched ()",
        "internal error: junk on end",
        "*+ operand could be empty",
        "nested *?+",
        "invalid [] range",
        "unmatched []",
        "internal error: \\0|) unexpected",
        "?+* follows nothing",
        "trailing \\",
        "internal error: strcspn 0",
        "NULL regexp",
    };
    constexpr int count = int(sizeof texts / sizeof texts[0]);
    // The order of the table is part of its meaning: inserting a text in the middle shifts the
    // numbers of those behind it. Numbers outside 1 to 24 get the fallback text.
    return error >= 1 && error <= count ? texts[error - 1] : "Unknown error";
}

}  // namespace regexp
