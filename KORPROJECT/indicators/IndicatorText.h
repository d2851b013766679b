#pragma once

#include "PLATFORM/gdi/Font.h"
#include "VASKO32/time/VkTime.h"

#include <memory>
#include <string>

namespace indicators {

// "Arial" at a pixel height; the controls' font description has nothing else.
std::unique_ptr<CFont> ArialFont(int height);
// The smallest cell height in pixels that stays readable on screen: four
// fifths of the application font's line height.
int ReadableTextHeight();

// "dd.mm.yyyy" and "hh:mm:ss" of a timestamp.
std::string DateText(const VkTime& time);
std::string TimeText(const VkTime& time);

// A timestamp that was never set.
bool IsZeroTime(const VkTime& time);

}  // namespace indicators
