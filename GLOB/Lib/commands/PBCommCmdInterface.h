#pragma once

#include "Lib/commands/SerialCommCmdInterface.h"

// A device on Profibus DP: opened and closed as serial; the bus needs no
// login, and the commands with windows of their own do not run there.
class ZEB_EXPORT CPBCommCmdInterface : public CSerialCommCmdInterface {
public:
    using CSerialCommCmdInterface::CSerialCommCmdInterface;

    bool CanExecuteCommand(CommCmdTp command) override;
    uint32_t ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text) override;
    CommCmdInterfaceTp GetInterfaceType() override { return CommCmdInterfaceProfibusDP; }
    uint32_t Login(bool silent) override;
    uint32_t Logout(bool silent) override;
    uint32_t ShowMeasuredValues(bool silent) override;
    uint32_t CalibrateDevice(bool silent) override;
    uint32_t SetBusAddress(bool silent) override;
    uint32_t ReadDeviceState(bool silent, CGlbMem* text) override;
};
