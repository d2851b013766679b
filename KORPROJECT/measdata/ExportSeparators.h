#pragma once

#include "PLATFORM/text/LocaleTimeSeparators.h"

#include <string>

namespace measdata {

// The date and time separators of the text export: the environment's time
// locale unless pinned. Its decimal separator is CNumString's.
plat::TimeSeparators ExportTimeSeparators();

// Pins all three separators of the text export (tests); Unpin returns the
// date and time separators to the environment's.
void PinExportSeparators(const std::string& date, const std::string& time, const std::string& decimal);
void UnpinExportSeparators();

}  // namespace measdata
