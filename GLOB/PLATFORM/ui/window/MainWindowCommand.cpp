#include "PLATFORM/ui/window/MainWindowCommand.h"

#include <utility>

namespace {

plat::MainWindowCommandHandler& Handler()
{
    static plat::MainWindowCommandHandler handler;
    return handler;
}

}  // namespace

namespace plat {

void SetMainWindowCommandHandler(MainWindowCommandHandler handler)
{
    Handler() = std::move(handler);
}

void SendMainWindowCommand(int commandId)
{
    // A copy, so a handler that rebinds itself does not destroy the running call.
    const MainWindowCommandHandler handler = Handler();
    if (handler) handler(commandId);
}

}  // namespace plat
