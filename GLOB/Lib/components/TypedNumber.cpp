/*
 * Accepts user text as a decimal number, giving a float and a double read from the same
 * characters, and words the message for a permitted range.
 */
#include "Lib/components/TypedNumber.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "PLATFORM/text/Numbers.h"
#include "VASKO32/num/CNumString.h"

namespace korqdev {

std::optional<TypedNumber> ParseTyped(const std::string& text)
{
    float check = 0;
    if (!CNumString(text).CvtToFloat(&check))
        return std::nullopt;
    std::string pointed = text;
    // The copy changes, not the caller's text.
    for (char& c : pointed)
        if (c == ',')
            c = '.';
    return TypedNumber{check, plat::AtoF(pointed.c_str())};
}

std::string RangeMessage(double minimum, double maximum, const std::string& unit)
{
    return FormatRes(kStrRangeMessage, minimum, maximum, unit.c_str());
}

}  // namespace korqdev
