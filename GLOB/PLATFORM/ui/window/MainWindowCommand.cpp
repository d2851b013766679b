#include "PLATFORM/ui/window/MainWindowCommand.h"

#include <utility>

namespace {

plat::MainWindowCommandHandler& MainWindowCommandHandlerSlot()
{
    static plat::MainWindowCommandHandler handler;
    return handler;
}

}  // namespace

namespace plat {

void SetMainWindowCommandHandler(MainWindowCommandHandler handler)
{
    MainWindowCommandHandlerSlot() = std::move(handler);
}

void SendMainWindowCommand(int commandId)
{
    // A copy, so a handler that rebinds itself does not destroy the running call.
    const MainWindowCommandHandler handler = MainWindowCommandHandlerSlot();
    if (handler) handler(commandId);
}

}  // namespace plat
