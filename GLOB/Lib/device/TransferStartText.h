#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/time/OleDateTime.h"

#include <ctime>
#include <string>
#include <string_view>

// The text of a device's next transfer time in its parameter file, and the
// local times of the value log: one fixed form, so a file written under one
// locale reads the same under any other.
namespace korqdev {

// "07.03.2025 14:05:09".
ZEB_EXPORT std::string DateTimeText(const COleDateTime& time);

// The local calendar time of a moment.
ZEB_EXPORT COleDateTime LocalDateTime(std::time_t time);

// Reads "DD.MM.YYYY hh:mm:ss", also without the seconds or without the time,
// and ISO 8601 "YYYY-MM-DD" with "hh:mm[:ss]" after a blank or a "T". Empty
// text, as the key's default, is the current local time; any other text is
// too, with a log line.
ZEB_EXPORT COleDateTime ParseTransferStart(std::string_view text);

}  // namespace korqdev
