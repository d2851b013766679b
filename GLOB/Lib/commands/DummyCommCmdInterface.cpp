/*
 * Answers commands, open and close alike with kNotSupported, whatever the arguments, and touches
 * neither device nor connection.
 */
#include "Lib/commands/DummyCommCmdInterface.h"

#include "Lib/connection/DeviceResults.h"

using namespace korqdev;

uint32_t CDummyCommCmdInterface::ExecuteCommand(CommCmdTp, bool, CGlbMem*) { return kNotSupported; }

uint32_t CDummyCommCmdInterface::Open(bool) { return kNotSupported; }

uint32_t CDummyCommCmdInterface::Close(bool) { return kNotSupported; }
