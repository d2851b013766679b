#pragma once

#include <string>

// Notes the layout of the display closed last in the indicator settings
// file "KorIndi.Ini"; nothing reads it back.
bool WriteRecentlyUsedLayout(const std::string& layoutPath);
