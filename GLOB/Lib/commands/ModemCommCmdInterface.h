#pragma once

#include "Lib/commands/SerialCommCmdInterface.h"

// A device behind a telephone modem: the open dials unless the line is
// already this device's and whole; closed as serial.
class ZEB_EXPORT CModemCommCmdInterface : public CSerialCommCmdInterface {
public:
    using CSerialCommCmdInterface::CSerialCommCmdInterface;

    bool CanExecuteCommand(CommCmdTp command) override;
    uint32_t ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text) override;
    CommCmdInterfaceTp GetInterfaceType() override { return CommCmdInterfaceModem; }
    uint32_t Open(bool silent) override;
};
