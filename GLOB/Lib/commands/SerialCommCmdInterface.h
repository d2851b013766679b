#pragma once

#include "Lib/commands/CommCmdInterface.h"

// A device on a serial line of its own.
class ZEB_EXPORT CSerialCommCmdInterface : public CCommCmdInterface {
public:
    using CCommCmdInterface::CCommCmdInterface;

    bool CanExecuteCommand(CommCmdTp command) override;
    uint32_t ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text) override;
    CommCmdInterfaceTp GetInterfaceType() override { return CommCmdInterfaceSerial; }
    uint32_t Open(bool silent) override;
    uint32_t Close(bool silent) override;
};

// A device on a fixed serial cable: opened and closed as serial.
class ZEB_EXPORT CFixedSerialCommCmdInterface : public CSerialCommCmdInterface {
public:
    using CSerialCommCmdInterface::CSerialCommCmdInterface;

    bool CanExecuteCommand(CommCmdTp command) override;
    uint32_t ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text) override;
    CommCmdInterfaceTp GetInterfaceType() override { return CommCmdInterfaceFixedSerial; }
};
