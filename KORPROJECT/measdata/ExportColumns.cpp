/*
 * Builds column headings from the characteristic texts of a channel's result value, one form for
 * row tables and one for event lists.
 */
#include "KORPROJECT/measdata/ExportColumns.h"

#include "VASKO32/result/VkResultValue.h"

namespace measdata {

std::string CyclicColumnTitle(uint16_t type, uint8_t index)
{
    VkResultValue value(ChannelId(type, index));
    std::string title;
    // Text 3 is left out here; the section export uses it as the section name.
    for (const int kind : {0, 1, 2, 4}) {
        const std::string text = value.GetStrChar(kind);
        if (!text.empty())
            title += " " + text;
    }
    return title;
}

std::string EventColumnTitle(uint16_t type, uint8_t index)
{
    VkResultValue value(ChannelId(type, index));
    return value.GetStrChar(0) + " " + value.GetStrChar(1) + " " + value.GetStrChar(2);
}

}  // namespace measdata
