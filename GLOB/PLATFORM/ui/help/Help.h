#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <functional>
#include <string>

// Online help: windows ask to show a help file at a topic id. No help content
// ships, so until a program binds a viewer the request is only logged. GUI
// thread only.
namespace plat {

using HelpHandler = std::function<void(const std::string& helpFile, uint32_t helpId)>;

// An empty handler restores the default, which logs the request.
ZEB_EXPORT void SetHelpHandler(HelpHandler handler);
ZEB_EXPORT void ShowHelp(const std::string& helpFile, uint32_t helpId);

// The application's own help file, used when a window has none of its own.
ZEB_EXPORT void SetAppHelpFile(const std::string& helpFile);
ZEB_EXPORT std::string GetAppHelpFile();

}  // namespace plat
