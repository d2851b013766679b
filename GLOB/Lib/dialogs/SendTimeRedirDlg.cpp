/*
 * Replaces the base class's send step with a remote command carrying the time as text, while Sent
 * still stores the time and tells the user.
 */
#include "Lib/dialogs/SendTimeRedirDlg.h"

#include "COMM/core/CommResults.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/commands/RedirectorCommCmdInterface.h"
#include "Lib/commands/RemoteCommand.h"
#include "WVS/memory/GlbMem.h"

using namespace korqdev;

uint32_t CSendTimeRedirDlg::SendTime(std::time_t time, bool showMessages)
{
    // The remote side reads the text as a zero-terminated one.
    const std::string text = TimeText(kTimeToSet, time);
    CGlbMem request, payload;
    // The added 1 carries the terminating zero, so a text of 19 characters goes out as 20 bytes.
    if (!request.AddTail(text.c_str(), uint32_t(text.size() + 1)))
        return Sent(comm::kOutOfMemory, time, showMessages);
    RemoteCommandReply reply;
    const uint32_t result =
        RemoteCommandResult(m_pRedirector->SendRemoteCommand(cmdSetTime, &request, &payload), payload, reply);
    return Sent(result, time, showMessages);
}
