#pragma once

#include "PLATFORM/Export.h"

#include <QString>

#include <string>
#include <string_view>

// Text lives as Windows-1252 bytes and becomes a QString only where it meets
// Qt. Every byte value round-trips: the five bytes Windows-1252 leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control
// characters of the same number.
namespace plat {

ZEB_EXPORT QString Cp1252ToQString(std::string_view bytes);

// A character Windows-1252 cannot hold becomes '?'.
ZEB_EXPORT std::string QStringToCp1252(const QString& text);

}  // namespace plat
