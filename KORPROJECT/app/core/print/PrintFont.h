#pragma once

#include "PLATFORM/gdi/Font.h"

#include <memory>

// The print-out's font, described by the profile section "ParPrintFont":
// "Height" in tenths of a millimetre on the printer (default 50) and "Name"
// (default "Courier New"), a fixed-pitch face.
namespace korproject {

// Reads the description and writes both keys back, so they exist after a start.
LOGFONT ReadPrintFont();

// A new font of the description; null when none can be made.
std::unique_ptr<CFont> CreatePrintFont(const LOGFONT& description);

}  // namespace korproject
