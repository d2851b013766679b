#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

struct MeasValItemTp;

// "Values.log": with "ValueLogging" in section "Settings" of the application
// profile nonzero, every delivered measured value is appended as one line to
// that file in the current folder, for tracing a device's deliveries.
namespace korqdev {

// The switch, read from the profile on the first call of the process only.
ZEB_EXPORT bool ValueLoggingOn();

// "<description>\t<PNU>\t<sub-index>\t<request>\t<value %f>\t<local time>\t<seconds>\t<ms>\r\n"
ZEB_EXPORT std::string ValueLogLine(const std::string& description, const MeasValItemTp& item,
                                    uint32_t request);

// Appends the item's line in one write, the file begun with its header line;
// false when the file cannot be written.
ZEB_EXPORT bool AppendToValueLog(const std::string& description, const MeasValItemTp& item,
                                 uint32_t request);

namespace detail {
// Makes the next ValueLoggingOn read the profile again; for tests.
ZEB_EXPORT void ForgetValueLoggingSwitch();
}  // namespace detail

}  // namespace korqdev
