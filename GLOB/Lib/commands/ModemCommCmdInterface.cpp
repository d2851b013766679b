/*
 * Reaches a device over a dialled line: CarriesCommand decides which commands the kind takes and
 * RunOfKind runs them, while the open keeps a line that still holds instead of dialling again.
 */
#include "Lib/commands/ModemCommCmdInterface.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "Lib/commands/CommandTables.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQDevConnection.h"
#include "PLATFORM/dialogs/WaitCursor.h"

using namespace korqdev;

bool CModemCommCmdInterface::CanExecuteCommand(CommCmdTp command)
{
    return CarriesCommand(GetInterfaceType(), command);
}

uint32_t CModemCommCmdInterface::ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text)
{
    return RunOfKind(command, silent, text);
}

uint32_t CModemCommCmdInterface::Open(bool)
{
    CWaitCursor wait;
    CKorQDevConnection* conn = Connection();
    CConnectionCfg* cfg = m_pDevice ? m_pDevice->GetConnectionCfg() : nullptr;
    if (!conn || !cfg)
        return kNotSupported;
    CPort* port = nullptr;
    conn->GetInfo(port);
    // The line is usable only while it is this device's call and whole.
    if (port && port->IsOpen() && port->GetActiveConnection() == conn) {
        DWORD code = 0;
        if (!port->LineBroken(code))
            return comm::kOk;
        // A broken line can still count as open, so the port is closed before the configuration
        // opens it anew.
        port->Close();
    }
    return cfg->Open();
}
