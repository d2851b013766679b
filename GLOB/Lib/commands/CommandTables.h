#pragma once

#include "Lib/commands/CommCmdInterface.h"

// Which device commands each kind of comm-command interface carries. The two
// tables differ where the kinds' answers do: fixed serial runs the measuring
// commands it does not offer, Profibus offers login and logout it does not run.
namespace korqdev {

// What CanExecuteCommand answers.
ZEB_EXPORT bool CarriesCommand(CommCmdInterfaceTp kind, uint32_t command);
// Whether ExecuteCommand runs the command; otherwise it answers 0x4000A.
ZEB_EXPORT bool RunsCommand(CommCmdInterfaceTp kind, uint32_t command);

}  // namespace korqdev
