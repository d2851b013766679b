#pragma once

#include "Lib/commands/CommCmdInterface.h"

// The interface of a device without a connection: it carries no command.
class ZEB_EXPORT CDummyCommCmdInterface : public CCommCmdInterface {
public:
    using CCommCmdInterface::CCommCmdInterface;

    bool CanExecuteCommand(CommCmdTp) override { return false; }
    uint32_t ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text) override;
    CommCmdInterfaceTp GetInterfaceType() override { return CommCmdInterfaceNone; }
    uint32_t Open(bool silent) override;
    uint32_t Close(bool silent) override;
};
