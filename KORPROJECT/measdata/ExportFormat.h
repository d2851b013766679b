#pragma once

#include "VASKO32/time/VkTime.h"

#include <cstdint>
#include <string>

// Text pieces of the exports and the dump; numbers always in the C locale.
namespace measdata {

// printf in the C locale, whatever locale the process has.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A stored value (a float widened to double) with the fewest significant
// digits that read back to the same float, in CNumString's layout: no
// exponent, no thousands separators, the decimal separator given.
std::string StoredValueText(double value, const std::string& decimalSeparator);

// The decimal separator CNumString writes with the system's separators.
std::string SystemDecimalSeparator();

// "9.12.2026" (day, month, four-digit year) and "09:47:31" of the UTC time,
// with the separator given; the time with milliseconds after a further one.
std::string DateText(const VkTime& time, const std::string& separator);
std::string TimeText(const VkTime& time, const std::string& separator);
std::string TimeTextWithMilliseconds(const VkTime& time, const std::string& separator,
                                     const std::string& millisecondSeparator);

// Each character that file names may not hold becomes '^' and two lowercase
// hex digits.
std::string EscapeFileName(const std::string& name);

// The file-system path of an export file named in Windows-1252, in the folder
// of the chosen data file.
std::string OutputPath(const std::string& dataPath, const std::string& fileName);

}  // namespace measdata
