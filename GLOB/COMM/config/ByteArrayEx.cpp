#include "COMM/config/ByteArrayEx.h"

#include "WVS/regexp/RegExp.h"
#include "WVS/regexp/RegExpLog.h"

#include <cctype>

namespace {

// The first run of characters other than blank, tab, CR and LF, and the rest.
const CRegExp& ElementExpression()
{
    static const CRegExp expression("^[ \t\r\n]*([^ \t\r\n]*)[ \t\r\n]?(.*)$");
    return expression;
}

// A decimal number with an optional sign at the start of text; false when
// there is none or it does not fit a byte. What follows it is ignored.
bool LeadingByte(const std::string& text, BYTE& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t digits = i;
    long number = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        number = number * 10 + (text[i++] - '0');
        if (number > 255)
            return false;
    }
    if (i == digits || (negative && number != 0))
        return false;
    value = BYTE(number);
    return true;
}

}  // namespace

DWORD CByteArrayEx::ParseElement(std::string& rest, BYTE& value)
{
    CRegExp expression = ElementExpression();  // a copy shares the compiled program
    if (!expression.Match(rest.c_str())) {
        LogMatchError(expression, "CByteArrayEx::ParseElement");
        return comm::kInvalidArgument;
    }
    if (!LeadingByte(expression[1], value))
        return comm::kInvalidArgument;
    const std::string remaining = expression[2];  // before rest, the subject, changes
    rest = remaining;
    return comm::kOk;
}
