/*
 * Gets the status text by remote command instead of a file transfer and hands it to the base
 * class's Fill, so both kinds of device show the same fields. The progress flag has no effect
 * here.
 */
#include "Lib/status/DeviceStateRedirDlg.h"

#include "COMM/core/CommResults.h"
#include "Lib/commands/RedirectorCommCmdInterface.h"
#include "Lib/commands/RemoteCommand.h"
#include "WVS/memory/GlbMem.h"

using namespace korqdev;

uint32_t CDeviceStateRedirDlg::ReceiveStatus(CGlbMem* out, bool)
{
    CGlbMem payload;
    const uint32_t sent = m_pRedirector->SendRemoteCommand(cmdDeviceState, nullptr, &payload);
    // The payload is decoded only after a successful send.
    if (sent != comm::kOk)
        return sent;
    RemoteCommandReply reply;
    const uint32_t result = RemoteCommandResult(sent, payload, reply);
    if (result != comm::kOk)
        return result;
    Fill(reply.text);
    if (out && !out->AddTail(reply.text.data(), uint32_t(reply.text.size())))
        return comm::kOutOfMemory;
    return comm::kOk;
}
