/*
 * Decides by ranges of command values what each kind of interface offers and what it runs.
 * RunsCommand states the kinds that differ and leaves the rest to CarriesCommand, so a change
 * there reaches both answers.
 */
#include "Lib/commands/CommandTables.h"

namespace korqdev {
namespace {

bool Within(uint32_t command, uint32_t first, uint32_t last) { return command >= first && command <= last; }

bool RemoteTransmission(uint32_t command)
{
    return command == cmdRemoteStopTransmission || command == cmdRemoteStartTransmission;
}

}  // namespace

bool CarriesCommand(CommCmdInterfaceTp kind, uint32_t command)
{
    switch (kind) {
    case CommCmdInterfaceSerial:
        return Within(command, 1, 21);
    case CommCmdInterfaceFixedSerial:
        // Leaves out 6 to 10, which RunsCommand still accepts for this kind.
        return Within(command, 1, 5) || Within(command, 11, 21);
    case CommCmdInterfaceModem:
        return Within(command, 1, 10) || command == cmdIdentification || Within(command, 17, 21);
    case CommCmdInterfaceProfibusDP:
        return Within(command, 1, 10) || Within(command, 18, 21);
    case CommCmdInterfaceRedirector:
        return Within(command, 1, 10) || command == cmdIdentification || Within(command, 18, 21) ||
               RemoteTransmission(command);
    default:
        return false;
    }
}

bool RunsCommand(CommCmdInterfaceTp kind, uint32_t command)
{
    switch (kind) {
    case CommCmdInterfaceFixedSerial:
        return Within(command, 1, 21);
    case CommCmdInterfaceProfibusDP:
        // 18 and 19 are offered by CarriesCommand but not run.
        return Within(command, 1, 10) || Within(command, 20, 21);
    default:
        // Serial, modem and redirector run exactly what they carry; an unknown kind gets false.
        return CarriesCommand(kind, command);
    }
}

}  // namespace korqdev
