/*
 * Ties both serial device classes to the shared command code: the command table decides by
 * interface type what a device can execute, and RunOfKind executes it.
 */
#include "Lib/commands/SerialCommCmdInterface.h"

#include "Lib/commands/CommandTables.h"

using namespace korqdev;

bool CSerialCommCmdInterface::CanExecuteCommand(CommCmdTp command)
{
    return CarriesCommand(GetInterfaceType(), command);
}

uint32_t CSerialCommCmdInterface::ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text)
{
    return RunOfKind(command, silent, text);
}

// The silent flag has no effect here, nor in the fixed serial class, which inherits both methods.
uint32_t CSerialCommCmdInterface::Open(bool) { return OpenConfiguration(); }

uint32_t CSerialCommCmdInterface::Close(bool) { return CloseConfiguration(); }

bool CFixedSerialCommCmdInterface::CanExecuteCommand(CommCmdTp command)
{
    return CarriesCommand(GetInterfaceType(), command);
}

uint32_t CFixedSerialCommCmdInterface::ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text)
{
    return RunOfKind(command, silent, text);
}
