/*
 * Passes help requests to one replaceable handler, or logs them when there is none, and remembers
 * the application's help file.
 */
#include "PLATFORM/ui/help/Help.h"

#include <QtGlobal>

#include <utility>

namespace {

plat::HelpHandler& HelpHandlerSlot()
{
    static plat::HelpHandler handler;
    return handler;
}

std::string& AppHelpFile()
{
    static std::string file;
    return file;
}

}  // namespace

namespace plat {

void SetHelpHandler(HelpHandler handler)
{
    HelpHandlerSlot() = std::move(handler);
}

void ShowHelp(const std::string& helpFile, uint32_t helpId)
{
    // A copy, so that a handler which calls SetHelpHandler does not destroy the function being
    // run.
    const HelpHandler handler = HelpHandlerSlot();
    if (handler) {
        handler(helpFile, helpId);
        return;
    }
    qInfo("Help requested: file \"%s\", id %u", helpFile.c_str(), helpId);
}

void SetAppHelpFile(const std::string& helpFile)
{
    AppHelpFile() = helpFile;
}

std::string GetAppHelpFile()
{
    return AppHelpFile();
}

}  // namespace plat
