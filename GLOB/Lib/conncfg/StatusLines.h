#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <functional>
#include <string>

// Where the connection configurations report: the transfer status window,
// which the user interface binds (it may be called from any thread), and
// error boxes.
namespace korqdev {

using StatusLineSink = std::function<void(const std::string& line)>;

// Binds the status lines of the process; an empty sink drops them. Returns
// the sink bound before.
ZEB_EXPORT StatusLineSink SetStatusLineSink(StatusLineSink sink);
ZEB_EXPORT void AppendStatusLine(const std::string& line);

// The text of a result code in the process's default language.
std::string ErrorText(uint32_t code);

// The text of a result code in a box on the user-interface thread; off it
// the text is logged, as no box may be shown there.
ZEB_EXPORT void ShowErrorBox(uint32_t code);

}  // namespace korqdev
