/*
 * Wraps the interface of one kind, chosen at construction, and forwards questions, commands and
 * exchanges to it. The commands therefore run with the inner object's own open, login and logout.
 * The wrapper itself opens and closes nothing.
 */
#include "Lib/commands/CongreteCommCmdInterface.h"

#include "Lib/commands/DummyCommCmdInterface.h"
#include "Lib/commands/ModemCommCmdInterface.h"
#include "Lib/commands/PBCommCmdInterface.h"
#include "Lib/commands/RedirectorCommCmdInterface.h"
#include "Lib/commands/SerialCommCmdInterface.h"
#include "Lib/connection/DeviceResults.h"

using namespace korqdev;

namespace {

// A kind without a case gets the dummy, so the result is never null and the forwarding methods
// need no check.
std::unique_ptr<CCommCmdInterface> MakeInterface(CKorDeviceAccess* device, CommCmdInterfaceTp kind)
{
    switch (kind) {
    case CommCmdInterfaceSerial: return std::make_unique<CSerialCommCmdInterface>(device);
    case CommCmdInterfaceProfibusDP: return std::make_unique<CPBCommCmdInterface>(device);
    case CommCmdInterfaceModem: return std::make_unique<CModemCommCmdInterface>(device);
    case CommCmdInterfaceRedirector: return std::make_unique<CRedirectorCommCmdInterface>(device);
    case CommCmdInterfaceFixedSerial: return std::make_unique<CFixedSerialCommCmdInterface>(device);
    default: return std::make_unique<CDummyCommCmdInterface>(device);
    }
}

}  // namespace

CCongreteCommCmdInterface::CCongreteCommCmdInterface(CKorDeviceAccess* device, CommCmdInterfaceTp kind)
    : CCommCmdInterface(device), m_pInterface(MakeInterface(device, kind))
{
}

CCongreteCommCmdInterface::~CCongreteCommCmdInterface() = default;

bool CCongreteCommCmdInterface::CanExecuteCommand(CommCmdTp command)
{
    return m_pInterface->CanExecuteCommand(command);
}

uint32_t CCongreteCommCmdInterface::ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text)
{
    return m_pInterface->ExecuteCommand(command, silent, text);
}

CommCmdInterfaceTp CCongreteCommCmdInterface::GetInterfaceType() { return m_pInterface->GetInterfaceType(); }

// Forwarded rather than inherited: the base version would call this class's Open, which answers
// kNotSupported.
uint32_t CCongreteCommCmdInterface::GetLastStatus(KorQStatus** out) { return m_pInterface->GetLastStatus(out); }

// Forwarded for the same reason, so that the step is framed by the inner interface's Open.
uint32_t CCongreteCommCmdInterface::Exchange(const std::function<uint32_t()>& step)
{
    return m_pInterface->Exchange(step);
}

// A direct call is refused; opening goes through ExecuteCommand with cmdOpen, which the inner
// interface answers.
uint32_t CCongreteCommCmdInterface::Open(bool) { return kNotSupported; }

uint32_t CCongreteCommCmdInterface::Close(bool) { return kNotSupported; }
