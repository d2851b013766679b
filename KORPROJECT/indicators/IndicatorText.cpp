/*
 * Creates the controls' font, derives a readable text height from the application font and formats
 * timestamps. The height needs a running QGuiApplication.
 */
#include "KORPROJECT/indicators/IndicatorText.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace indicators {

std::unique_ptr<CFont> ArialFont(int height)
{
    LOGFONT description;
    description.lfHeight = height;
    // The copy stops one short of the field's size to leave room for the terminating zero.
    std::strncpy(description.lfFaceName, "Arial", LF_FACESIZE - 1);
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(&description);
    return font;
}

int ReadableTextHeight()
{
    return static_cast<int>(std::lround(QFontMetricsF(QGuiApplication::font()).height() * 4 / 5));
}

std::string DateText(const VkTime& time)
{
    char text[32];
    // GetYear counts from 1900, so 124 prints as 2024; day and month are padded to two digits.
    std::snprintf(text, sizeof text, "%02u.%02u.%04u", unsigned(time.GetDay()), unsigned(time.GetMonth()),
                  unsigned(time.GetYear()) + 1900);
    return text;
}

std::string TimeText(const VkTime& time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(time.GetHour()), unsigned(time.GetMin()),
                  unsigned(time.GetSec()));
    return text;
}

bool IsZeroTime(const VkTime& time)
{
    return time == VkTime(0, 0);
}

}  // namespace indicators
