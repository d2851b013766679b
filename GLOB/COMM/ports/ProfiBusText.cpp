/*
 * Reads configuration numbers strictly and fetches result texts for the log.
 */
#include "COMM/ports/ProfiBusText.h"

#include "WVS/errors/ErrText.h"

namespace comm {

bool ReadDecimal(const std::string& text, unsigned long max, unsigned long& value)
{
    if (text.empty())
        return false;
    unsigned long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Checked per digit: "126" against 125 fails at its third digit, leaving value untouched.
        number = number * 10 + unsigned(c - '0');
        if (number > max)
            return false;
    }
    value = number;
    return true;
}

std::string ErrTextForLog(unsigned code, size_t limit)
{
    std::string text = zebutil::GetErrText(code, zebutil::LangDefault);
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

}  // namespace comm
