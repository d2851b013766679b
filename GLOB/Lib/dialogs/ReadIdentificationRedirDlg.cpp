#include "Lib/dialogs/ReadIdentificationRedirDlg.h"

#include "COMM/core/CommResults.h"
#include "Lib/commands/RedirectorCommCmdInterface.h"
#include "Lib/commands/RemoteCommand.h"
#include "WVS/memory/GlbMem.h"

using namespace korqdev;

uint32_t CReadIdentificationRedirDlg::FetchIdentification(std::string& answer)
{
    CGlbMem payload;
    const uint32_t result = m_pRedirector->SendRemoteCommand(cmdIdentification, nullptr, &payload);
    if (result != comm::kOk)
        return result;
    RemoteCommandReply reply;
    const uint32_t remote = RemoteCommandResult(result, payload, reply);
    if (remote != comm::kOk)
        return remote;
    // The text as the remote side stored it: up to its terminating zero, if any.
    answer = reply.text.substr(0, reply.text.find('\0'));
    return comm::kOk;
}
